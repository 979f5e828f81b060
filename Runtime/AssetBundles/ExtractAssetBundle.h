#pragma once
// The asset bundle a download delivers: the cached download's own, or the one its web stream
// decoded. None while the body may not be read yet, and for a body that was no bundle.
class AssetBundle;
class WWW;

AssetBundle* ExtractAssetBundle(WWW& download);
