/*
 * Checks bundles for compatibility, builds their virtual paths, and loads and lists their
 * contents. A load by name takes a range of container entries to ProcessAssetBundleEntries, which
 * alternates ForcePreload and ForceLoadPtr and keeps the objects whose scripting class fits. The
 * main asset follows a path of its own, with a preload list from AssetBundleLoadAssetOperation.
 * These loads run synchronously and leave what they load in memory, even objects that are then
 * rejected.
 */
#include "Runtime/AssetBundles/AssetBundleUtility.h"

#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
constexpr int kMonoBehaviourClassID = 114;

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text
    // isn't scanned.
    return text.rfind(prefix, 0) == 0;
}
} // namespace

bool TestAssetBundleCompatibility(AssetBundle& bundle, const std::string& bundleName, std::string& error)
{
    error.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    error = Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of "
                   "the Orvane runtime. Rebuild the AssetBundle to fix this error.",
                   bundleName.c_str());
    return false;
}

bool TestAssetBundleCompatibility(const std::string& path, const std::string& bundleName, std::string& error)
{
    error.clear();
    PersistentManager& manager = GetPersistentManager();
    // Held across the whole check because file belongs to the manager. The loop leaves by break
    // rather than return so that Unlock is always reached.
    manager.Lock();
    SerializedFile* file = manager.GetSerializedFileInternal(path);
    bool ok = true;
    if (file != nullptr && !file->HasTypeTrees())
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        for (const auto& [typeID, type] : file->GetTypes())
        {
            const bool isScript = type.scriptID.IsValid();
            // Stays zero without build settings, so any type with a non-zero stored hash then
            // fails the test.
            Hash128 expected;
            // A negative type ID with no valid script ID is checked as class 114: -1 asks for the
            // hash of 114, while 28 asks for that of 28.
            if (settings != nullptr)
                expected = isScript ? settings->GetHashOfScript(type.scriptID)
                                    : settings->GetHashOfClass(typeID >= 0 ? typeID : kMonoBehaviourClassID);
            if (expected == type.oldTypeHash)
                continue;
            error = isScript ? Format("The AssetBundle '%s' could not be loaded because it references scripts that are "
                                      "not compatible with the currently loaded ones. Rebuild the AssetBundle to fix "
                                      "this error.",
                                      bundleName.c_str())
                             : Format("The AssetBundle '%s' could not be loaded because it contains run-time classes "
                                      "of incompatible version. Rebuild the AssetBundle to fix this error.",
                                      bundleName.c_str());
            ok = false;
            break;
        }
    }
    manager.Unlock();
    return ok;
}

std::string NormalizeAssetBundlePath(const std::string& path)
{
    std::string out = ToLower(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// The match is case-sensitive and made on the start of the full name. "CAB-1f" gives "CAB-1f/",
// "BuildPlayer-Level1.sharedAssets" gives "BuildPlayer-Level1/", and "cab-1f" gives an empty
// prefix.
std::string GetAssetBundlePrefix(const std::string& name)
{
    if (StartsWith(name, "CustomAssetBundle") || StartsWith(name, "CAB"))
        return name + "/";
    if (StartsWith(name, "BuildPlayer"))
        return DeletePathNameExtension(GetLastPathNameComponent(name)) + "/";
    return std::string();
}

std::string GetAbsoluteAssetBundlePrefix(const std::string& name)
{
    return std::string(AssetBundle::kAssetBundleRootPath) + GetAssetBundlePrefix(name);
}

// Tells serialized files from other data by extension: "CAB-1f" and "x.sharedAssets" pass,
// "CAB-1f.resource" doesn't.
bool IsSerializedFileAssetFilePath(const std::string& path)
{
    const std::string extension = GetPathNameExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

void UnloadAssetBundleFileStreams(const std::vector<std::string>& paths)
{
    PersistentManager& manager = GetPersistentManager();
    for (const std::string& path : paths)
        manager.UnloadStream(path, true);
}

Object* ForceLoadPtr(const PPtr<Object>& reference)
{
    const int id = reference.GetInstanceID();
    if (id == 0)
        return nullptr;
    // Memory comes first, so an object already loaded is returned as it is instead of being read
    // again.
    if (Object* object = Object::IDToPointer(id))
        return object;
    return ReadObjectFromPersistentManager(id);
}

// A null type matches nothing rather than everything, and an object without a scripting wrapper
// never matches, so loads by type need a real class.
bool IsObjectOfScriptingClass(Object* object, ScriptingClassPtr type)
{
    if (object == nullptr || type == nullptr)
        return false;
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
    if (wrapper == nullptr)
        return false;
    ScriptingClassPtr klass = scripting_object_get_class(wrapper);
    return klass == type || scripting_class_is_subclass_of(klass, type);
}

void ForcePreload(AssetBundle& bundle, const AssetBundle::AssetInfo& info, bool scriptsOnly)
{
    dynamic_array<int> ids(kMemTempAlloc);
    bundle.AppendPreloadRange(info.preloadIndex, info.preloadSize, ids);
    // The bundle's own preload range is only the seed; this call replaces it with the sorted list
    // to load, reaching into the dependencies. The results of the loads below are ignored, so a
    // missing dependency doesn't stop the asset.
    GetAssetBundleManager().CollectPreloadDataDependencies(&bundle, bundle.m_Dependencies, scriptsOnly, ids);
    for (int id : ids)
        (void)ForceLoadPtr(PPtr<Object>::FromInstanceID(id));
}

// Script assets are loaded before the object so that its class can be resolved for the type test.
// The full preload waits until the object has matched: if a path holds a texture and then a sprite
// and a sprite is wanted, the texture itself is loaded but its other dependencies aren't pulled
// in.
void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::range range, ScriptingClassPtr type,
                               std::vector<Object*>& out, bool firstOnly)
{
    for (auto it = range.first; it != range.second; ++it)
    {
        ForcePreload(bundle, it->second, true);
        Object* object = ForceLoadPtr(it->second.asset);
        if (!IsObjectOfScriptingClass(object, type))
            continue;
        ForcePreload(bundle, it->second, false);
        out.push_back(object);
        if (firstOnly)
            return;
    }
}

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type)
{
    std::vector<Object*> out;
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), type, out, true);
    return out.empty() ? nullptr : out.front();
}

void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type,
                                          std::vector<Object*>& out)
{
    // An empty name selects the whole container, so every object of the type is returned.
    ProcessAssetBundleEntries(bundle, name.empty() ? bundle.GetAll() : bundle.GetPathRange(name), type, out, false);
}

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle)
{
    // Runs before the main asset's ID is known, so scripts may be loaded even when the result is
    // null.
    ForcePreload(bundle, bundle.m_MainAsset, true);
    dynamic_array<int> preload(kMemTempAlloc);
    const int mainID = AssetBundleLoadAssetOperation::PrepareMainAssetPreloadList(bundle, preload);
    if (mainID == 0)
        return nullptr;
    for (int id : preload)
        (void)ForceLoadPtr(PPtr<Object>::FromInstanceID(id));
    return ForceLoadPtr(PPtr<Object>::FromInstanceID(mainID));
}

void GetAllAssetNamesFromAssetBundle(AssetBundle& bundle, std::vector<OrvaneStr>& out)
{
    if (bundle.m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : bundle.m_Container)
    {
        // Entries that share a path are neighbours, so comparing with the last name is enough:
        // "a.png", "a.png", "b.png" lists two names. As out isn't cleared, a name already at its
        // end takes part too.
        if (!out.empty() && out.back() == entry.first)
            continue;
        out.push_back(entry.first);
    }
}

void GetAllScenePathsFromAssetBundle(AssetBundle& bundle, std::vector<OrvaneStr>& out)
{
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : bundle.m_Container)
        out.push_back(entry.first);
}

void GetAllSceneNamesFromAssetBundle(AssetBundle& bundle, std::vector<OrvaneStr>& out)
{
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : bundle.m_Container)
    {
        const std::string path(entry.first.data(), entry.first.size());
        // "Assets/Scenes/Level1.scene" becomes "Level1", so scenes in different folders can give
        // the same name.
        out.push_back(DeletePathNameExtension(GetLastPathNameComponent(path)));
    }
}
