#pragma once
// Closing an asset bundle: it leaves the registry, the objects loaded from its files are
// deleted or only detached from them, the bundle object goes, its files and archive close,
// and its data folder is handed back to the cache or deleted.
class AssetBundle;

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
