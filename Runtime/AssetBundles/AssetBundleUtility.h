#pragma once
// The asset-bundle utility functions: the compatibility tests of a loaded bundle, the
// virtual path prefix under which a bundle's files appear, the loads by name and type behind
// the script API, and the listings of asset names and scenes.
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <string>
#include <vector>

// False, with the error text, for a bundle built for an older runtime (compatibility 0).
bool TestAssetBundleCompatibility(AssetBundle& bundle, const std::string& bundleName, std::string& error);
// For a file the persistent manager holds already: true with type trees, else every stored
// type hash must equal the one this runtime builds for the class or script.
bool TestAssetBundleCompatibility(const std::string& path, const std::string& bundleName, std::string& error);

// A path or bundle name as stored: A-Z lowered, backslashes as forward slashes.
std::string NormalizeAssetBundlePath(const std::string& path);

// "CAB…" and "CustomAssetBundle…" names give themselves plus "/", "BuildPlayer…" names their
// last component without extension plus "/", all others nothing.
std::string GetAssetBundlePrefix(const std::string& name);
std::string GetAbsoluteAssetBundlePrefix(const std::string& name);
bool IsSerializedFileAssetFilePath(const std::string& path);
void UnloadAssetBundleFileStreams(const std::vector<std::string>& paths);

// The object now: from memory, else read from its file; null for ID 0.
Object* ForceLoadPtr(const PPtr<Object>& reference);

// The type is the requested scripting class; an object matches when its wrapper's class is
// that class or derives from it.
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type);
void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type,
                                          std::vector<Object*>& out);
Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle);
void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::range range, ScriptingClassPtr type,
                               std::vector<Object*>& out, bool firstOnly);
void ForcePreload(AssetBundle& bundle, const AssetBundle::AssetInfo& info, bool scriptsOnly);
// Whether the object's scripting wrapper is of the class or a subclass.
bool IsObjectOfScriptingClass(Object* object, ScriptingClassPtr type);

void GetAllAssetNamesFromAssetBundle(AssetBundle& bundle, std::vector<OrvaneStr>& out);
void GetAllScenePathsFromAssetBundle(AssetBundle& bundle, std::vector<OrvaneStr>& out);
void GetAllSceneNamesFromAssetBundle(AssetBundle& bundle, std::vector<OrvaneStr>& out);
