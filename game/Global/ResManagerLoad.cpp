// The loading half of the resource manager: resource paths to bundle names, bundles opened from
// the cache with their dependencies, assets kept for later requests.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "scripting-api/Resources.h"
#include "scripting-api/TextAssetRef.h"

#include <algorithm>
#include <cctype>
#include <set>

using OrvaneEngine::AssetBundleRef;
using OrvaneEngine::ObjectRef;

namespace
{
std::vector<std::string> TextsOf(MonoArray* array)
{
    std::vector<std::string> texts;
    for (intptr_t i = 0; i < mono_array_length_safe(array); ++i)
        texts.push_back(Scripting::GetScriptingArrayStringElementNoRefImpl(array, i)->text);
    return texts;
}

// Decides whether a cached object may be handed out for the requested C++ type. Subclasses of the
// type match; interfaces don't count, because the last argument is false. A dead wrapper or a type
// with no managed class gives false, so the caller reports a miss instead of making a wrong cast.
bool IsOfType(const ObjectRef<>& object, const std::type_info& type)
{
    MonoObject* wrapper = object.GetWrapper();
    MonoClass* klass = mono_orvane_class_for_cpp_type(type);
    return wrapper != nullptr && klass != nullptr &&
           mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false);
}
} // namespace

// ---- Names --------------------------------------------------------------------------------

std::string ResManager::WrapAssetPath(const std::string& wrappedPath)
{
    // Asset names inside a bundle keep the caller's case and carry one more root than bundle
    // names. LoadAsset("ui/Main.prefab") looks for the asset "assets/res/ui/Main.prefab" in the
    // bundle "res/ui/main.prefab.ab".
    return std::string(kAssetRoot) + kPathSeparator + wrappedPath;
}

std::string ResManager::WrapAbPath(const std::string& path)
{
    return std::string(kBundleRoot) + kPathSeparator + path;
}

std::string ResManager::WrapSceneAbPath(const std::string& path)
{
    return std::string(kSceneRoot) + kPathSeparator + path;
}

std::string ResManager::PathToAssetBundleName(const std::string& wrappedPath)
{
    std::string name = wrappedPath;
    for (char& c : name)
    {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for bytes above 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\\')
            c = '/';
    }
    return name + kBundleExtension;
}

// Assets in a folder under the group root share one bundle named after that folder:
// "res/group/Icons/a.png" gives "res/group/icons.ab". A file directly under the group root has no
// further slash and gets its own bundle, like any other path. The prefix is compared before
// lowercasing, so "res/Group/" isn't treated as a group.
std::string ResManager::PathToAssetBundleNameEx(const std::string& wrappedPath)
{
    const std::string groupRoot = std::string(kBundleRoot) + kPathSeparator + kGroupFolder + kPathSeparator;
    if (wrappedPath.compare(0, groupRoot.size(), groupRoot) == 0)
    {
        const size_t cut = wrappedPath.find('/', groupRoot.size());
        if (cut != std::string::npos)
            return PathToAssetBundleName(wrappedPath.substr(0, cut));
    }
    return PathToAssetBundleName(wrappedPath);
}

std::string ResManager::DealFolderName(const std::string& folder)
{
    const size_t first = folder.find_first_not_of('_');
    return first == std::string::npos ? std::string() : folder.substr(first);
}

// Builds the name from the last folder and the file name only, so "a/_b/c.png" becomes
// "short/b/c.png.ab". Unlike PathToAssetBundleName, it leaves the case as given.
std::string ResManager::PathToAssetBundleNameShort(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const size_t before = folder.rfind('/');
    const std::string parent = before == std::string::npos ? folder : folder.substr(before + 1);
    return std::string(kShortPrefix) + DealFolderName(parent) + kPathSeparator + file + kBundleExtension;
}

// ---- Loads --------------------------------------------------------------------------------

namespace
{
ResManager::AssetSourceForTests& AssetSourceSlot()
{
    // A function-local static is built on first use, so setting a source doesn't depend on the
    // order in which globals are initialised.
    static ResManager::AssetSourceForTests source;
    return source;
}
} // namespace

void ResManager::SetAssetSourceForTests(AssetSourceForTests source)
{
    AssetSourceSlot() = std::move(source);
}

ObjectRef<> ResManager::LoadAssetInternal(const std::string& wrappedPath, const std::type_info& type,
                                          AssetLoadType loadType)
{
    // The test source is asked before get_Instance, so loads through it don't need a manager. The
    // requested type isn't checked on this route, and Cast is a plain static_cast, so the source
    // must return an object of the type asked for.
    if (AssetSourceSlot())
        return AssetSourceSlot()(wrappedPath);
    return get_Instance()->LoadWWWAsset(wrappedPath, type, loadType);
}

std::optional<std::vector<uint8_t>> ResManager::LoadTextAssetBytes(const std::string& path)
{
    // Checked first because LoadAsset would go through get_Instance. A caller can tell the
    // outcomes apart: nullopt means no manager or no asset, while an empty vector means the asset
    // exists but has no bytes.
    if (InstanceIfExists() == nullptr)
        return std::nullopt;
    const OrvaneEngine::TextAssetRef asset = LoadAsset<OrvaneEngine::TextAsset>(path);
    if (!asset)
        return std::nullopt;
    const ScriptRef<MonoArray> bytes = asset.get_bytes();
    const intptr_t length = bytes ? static_cast<intptr_t>(mono_array_length(bytes.Get())) : 0;
    if (length <= 0)
        return std::vector<uint8_t>();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data.get());
    return std::vector<uint8_t>(data, data + length);
}

bool ResManager::LoadAsssetScene(const std::string& scenePath)
{
    return LoadAssetSceneInternal(WrapSceneAbPath(scenePath));
}

bool ResManager::LoadAssetSceneInternal(const std::string& wrappedScenePath)
{
    ResManager* self = get_Instance();
    const std::string name = PathToAssetBundleNameEx(wrappedScenePath);
    self->LoadAssetFromFile(name, wrappedScenePath, typeid(OrvaneEngine::Object), AssetLoadType::Scene);
    // A scene load returns an empty handle whether it worked or not, so success is read from the
    // table, where LoadAssetFromFile puts an opened scene bundle.
    return self->m_LoadedBundles.count(name) != 0;
}

// The asset table is keyed by the wrapped path exactly as given, so two spellings that differ in
// case are cached separately even though they lead to the same bundle. A path cached with another
// type yields an empty handle and isn't loaded again. Failed loads aren't stored, so the next
// request tries once more.
ObjectRef<> ResManager::LoadWWWAsset(const std::string& wrappedPath, const std::type_info& type, AssetLoadType loadType)
{
    const auto known = m_LoadedAssets.find(wrappedPath);
    if (known != m_LoadedAssets.end())
        return IsOfType(known->second, type) ? known->second : ObjectRef<>();
    return LoadAssetFromFile(PathToAssetBundleNameEx(wrappedPath), wrappedPath, type, loadType);
}

ObjectRef<> ResManager::LoadAssetFromFile(const std::string& bundleName, const std::string& wrappedPath,
                                          const std::type_info& type, AssetLoadType loadType)
{
    // 1. Dependencies stay open in the table.
    if (const std::optional<std::vector<std::string>> depends = GetDependList(bundleName))
    {
        for (const std::string& name : *depends)
        {
            if (m_LoadedBundles.count(name))
                continue;
            const std::string path = FormatResCachePath(name);
            AssetBundleRef dependency =
                FileUtils::IsFileExist(path) ? AssetBundleRef::LoadFromFile(path) : AssetBundleRef();
            if (!dependency)
            {
                LogModule::LogDebug("ResManager: cannot open the dependency {0}", path);
                // One missing dependency ends the load before the bundle itself is opened.
                // Dependencies opened earlier in this loop stay in the table and are reused by the
                // next attempt.
                return ObjectRef<>();
            }
            m_LoadedBundles[name] = dependency;
        }
    }
    // 2. The bundle itself.
    const std::string path = FormatResCachePath(bundleName);
    AssetBundleRef bundle;
    // Records whether this call opened the bundle, which decides below whether the call may close
    // it or must put it in the table.
    bool openedHere = false;
    const auto open = m_LoadedBundles.find(bundleName);
    if (open != m_LoadedBundles.end() && open->second)
        bundle = open->second;
    else if (FileUtils::IsFileExist(path))
    {
        bundle = AssetBundleRef::LoadFromFile(path);
        openedHere = bool(bundle);
    }
    if (!bundle)
    {
        LogModule::LogDebug("ResManager: cannot open the bundle {0}", path);
        return ObjectRef<>();
    }
    // Multi and scene loads leave the bundle open until one of the release methods closes it. This
    // has to happen before the scene return, since LoadAssetSceneInternal looks for the entry.
    if (openedHere && loadType != AssetLoadType::Single)
        m_LoadedBundles[bundleName] = bundle;
    // 3.
    if (loadType == AssetLoadType::Scene)
        return ObjectRef<>();
    // 4. A single load closes only a bundle it opened itself: one the table holds stays open for
    // the loads that find it there.
    const std::string assetName = WrapAssetPath(wrappedPath);
    ObjectRef<> asset = bundle.LoadAsset(assetName.c_str(), AssetBundleRef::TypeOf(type));
    // Runs before the asset is checked, so a bundle opened for a missing asset is closed too. The
    // false argument leaves the asset just loaded usable.
    if (openedHere && loadType == AssetLoadType::Single)
        bundle.Unload(false);
    // 5.
    if (!asset)
    {
        LogModule::LogDebug("ResManager: no asset {0} in its bundle", wrappedPath);
        return ObjectRef<>();
    }
    m_LoadedAssets[wrappedPath] = asset;
    return asset;
}

// Looks only at bundles already open in memory; it doesn't open a file, and an unknown name gives
// an empty handle.
AssetBundleRef ResManager::LoadAssetBundleFromeCache(const std::string& bundleName) const
{
    const auto found = m_LoadedBundles.find(bundleName);
    return found == m_LoadedBundles.end() ? AssetBundleRef() : found->second;
}

// Without a manifest the result is nullopt, which differs from an empty list for a bundle with no
// dependencies. LoadAssetFromFile carries on in both cases, but ReleaseResources gives up on
// nullopt.
std::optional<std::vector<std::string>> ResManager::GetDependList(const std::string& bundleName) const
{
    if (!m_Manifest)
        return std::nullopt;
    return TextsOf(m_Manifest.GetAllDependencies(bundleName).Get());
}

// Expects a wrapped path such as "res/ui/Main.prefab", since no root is added here. For a path in
// a group folder this closes the bundle of the whole group. Dependencies stay open, and assets
// already in the asset table are still served from there.
void ResManager::ReleaseSingleAssetBundle(const std::string& path)
{
    const auto found = m_LoadedBundles.find(PathToAssetBundleNameEx(path));
    if (found == m_LoadedBundles.end())
        return;
    if (found->second)
        found->second.Unload(false);
    m_LoadedBundles.erase(found);
}

void ResManager::ReleaseResources(const std::string& scenePath)
{
    if (scenePath.empty())
    {
        for (auto& [name, bundle] : m_LoadedBundles)
        {
            if (bundle)
                bundle.Unload(false);
        }
        m_LoadedBundles.clear();
    }
    else
    {
        const std::string name = PathToAssetBundleNameEx(WrapSceneAbPath(scenePath));
        const std::optional<std::vector<std::string>> depends = GetDependList(name);
        // Without a manifest the scene's dependencies are unknown, so nothing is closed and the
        // asset table is left as it was.
        if (!depends)
            return;
        std::set<std::string> keep(depends->begin(), depends->end());
        // The scene's own bundle is added to its dependencies so that the sweep below doesn't
        // close it.
        keep.insert(name);
        for (auto it = m_LoadedBundles.begin(); it != m_LoadedBundles.end();)
        {
            if (keep.count(it->first))
            {
                ++it;
                continue;
            }
            if (it->second)
                it->second.Unload(false);
            it = m_LoadedBundles.erase(it);
        }
    }
    // Assets from the kept bundles are forgotten as well and load again on the next request. An
    // entry left here could hand out an object that the following unload has removed.
    m_LoadedAssets.clear();
    ReleaseGc();
}

void ResManager::ReleaseGc()
{
    OrvaneEngine::Resources::UnloadUnusedAssets();
}

void ResManager::DestroyResource(OrvaneEngine::GameObjectRef& object, bool immediate)
{
    if (!object)
        return;
    if (immediate)
        OrvaneEngine::ObjectRefBase::DestroyImmediate(object);
    else
        OrvaneEngine::ObjectRefBase::Destroy(object);
    // Emptying the caller's handle makes a second call with it return at the first check, even
    // when the destruction itself is deferred.
    object = OrvaneEngine::GameObjectRef();
}
