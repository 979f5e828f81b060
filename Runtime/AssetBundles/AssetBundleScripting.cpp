/*
 * Forwards script calls on a bundle to the code that does the work. Synchronous loads, the name
 * listing and unloading go through the asset-bundle helper functions, while background loads
 * become an AssetBundleLoadAssetOperation. Only Contains looks into the bundle itself.
 */
#include "Runtime/AssetBundles/AssetBundleScripting.h"

#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Utilities/Word.h"

namespace AssetBundleScripting
{
// Looks up the lowered path and loads nothing: "UI/Icon.PNG" is searched as "ui/icon.png". True
// means only that an entry exists; LoadAsset can still return null when no object there matches
// the requested type.
bool Contains(AssetBundle& bundle, const std::string& name)
{
    const AssetBundle::range found = bundle.GetPathRange(ToLower(name));
    return found.first != found.second;
}

Object* GetMainAsset(AssetBundle& bundle)
{
    return LoadMainObjectFromAssetBundle(bundle);
}

Object* LoadAsset(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type)
{
    return LoadNamedObjectFromAssetBundle(bundle, name, type);
}

std::vector<Object*> LoadAssetWithSubAssets(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type)
{
    std::vector<Object*> out;
    LoadAssetWithSubAssetFromAssetBundle(bundle, name, type, out);
    return out;
}

AssetBundleLoadAssetOperation* LoadAssetAsync(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type)
{
    // The last argument separates the two background loads: false here for the single asset, true
    // below to include sub-assets.
    return AssetBundleLoadAssetOperation::LoadAsset(bundle, name, type, false);
}

AssetBundleLoadAssetOperation* LoadAssetWithSubAssetsAsync(AssetBundle& bundle, const std::string& name,
                                                           ScriptingClassPtr type)
{
    return AssetBundleLoadAssetOperation::LoadAsset(bundle, name, type, true);
}

std::vector<OrvaneStr> GetAllAssetNames(AssetBundle& bundle)
{
    std::vector<OrvaneStr> names;
    GetAllAssetNamesFromAssetBundle(bundle, names);
    return names;
}

void Unload(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    UnloadAssetBundle(bundle, unloadAllLoadedObjects);
}
} // namespace AssetBundleScripting
