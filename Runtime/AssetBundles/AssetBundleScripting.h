#pragma once
// What the asset-bundle scripting API calls on a loaded bundle: names, synchronous and
// background loads, and closing it.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <string>
#include <vector>

class AssetBundle;
class AssetBundleLoadAssetOperation;
class Object;

namespace AssetBundleScripting
{
bool Contains(AssetBundle& bundle, const std::string& name);
Object* GetMainAsset(AssetBundle& bundle);
Object* LoadAsset(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type);
std::vector<Object*> LoadAssetWithSubAssets(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type);
// One reference for the caller.
AssetBundleLoadAssetOperation* LoadAssetAsync(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type);
AssetBundleLoadAssetOperation* LoadAssetWithSubAssetsAsync(AssetBundle& bundle, const std::string& name,
                                                           ScriptingClassPtr type);
std::vector<OrvaneStr> GetAllAssetNames(AssetBundle& bundle);
void Unload(AssetBundle& bundle, bool unloadAllLoadedObjects);
} // namespace AssetBundleScripting
