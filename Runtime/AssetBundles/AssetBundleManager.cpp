/*
 * Keeps lookup tables of loaded bundles by name and by scene, and works out which objects have to
 * be loaded along with a requested set. Registering and unloading change the tables under the
 * exclusive lock, while lookups share it. CollectPreloadDataDependencies walks the preload data
 * depth first through a bundle and its dependencies, then filters and sorts the IDs it found. The
 * tables hold plain pointers and own nothing, so a bundle must be taken out before it is
 * destroyed.
 */
#include "Runtime/AssetBundles/AssetBundleManager.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"

#include <algorithm>
#include <mutex>

namespace
{
// Dependency chains of bundles are short; a deeper one is a cycle the visited set missed or
// hostile data, and is cut rather than overflowing the loading thread's small stack.
constexpr int kMaxPreloadDepth = 256;
} // namespace

// Scripts carry sort key -1 and other objects 0, so scripts come first; after that, objects of one
// file stay together in rising identifier order. A script in file 7 sorts before an object in file
// 2, and within file 2 identifier 10 comes before 30.
bool AssetBundleManager::SortPreloadDataByIdentifier(const PreloadData& a, const PreloadData& b)
{
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    if (a.serializedFileIndex != b.serializedFileIndex)
        return a.serializedFileIndex < b.serializedFileIndex;
    return a.localIdentifierInFile < b.localIdentifierInFile;
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    std::vector<OrvaneStr> scenes;
    // The scene names are gathered before the lock is taken, so the exclusive section covers only
    // the table updates.
    GetAllSceneNamesFromAssetBundle(*bundle, scenes);
    std::vector<std::string> clashes;
    {
        std::unique_lock<std::shared_mutex> lock(m_Lock);
        const char* name = bundle->m_AssetBundleName.c_str();
        // A bundle without a name is not entered here and can be found only through its scenes. A
        // later bundle of the same name replaces the earlier one.
        if (name[0] != 0)
            m_BundlesByName[name] = bundle;
        for (const OrvaneStr& scene : scenes)
        {
            const std::string key(scene.data(), scene.size());
            // Scenes work the other way round from names: emplace keeps the first owner.
            // Registering the same bundle again finds itself as owner and is no clash.
            if (!m_BundlesByScene.emplace(key, bundle).second && m_BundlesByScene[key] != bundle)
                clashes.push_back(key);
        }
    }
    // Logged outside the lock: log callbacks may query the manager.
    for (const std::string& scene : clashes)
        WarningString(Format("Level '%s' is already registered with another AssetBundle", scene.c_str()).c_str());
}

void AssetBundleManager::UnloadAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    std::vector<OrvaneStr> scenes;
    GetAllSceneNamesFromAssetBundle(*bundle, scenes);
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    m_BundlesByName.erase(bundle->m_AssetBundleName.c_str());
    for (const OrvaneStr& scene : scenes)
    {
        auto it = m_BundlesByScene.find(std::string(scene.data(), scene.size()));
        // The entry may belong to another bundle that registered the scene first, and that one
        // must stay reachable.
        if (it != m_BundlesByScene.end() && it->second == bundle)
            m_BundlesByScene.erase(it);
    }
}

// The lock covers only the lookup. The caller has to keep the bundle loaded for as long as it uses
// the pointer.
AssetBundle* AssetBundleManager::FindAssetBundleByName(const char* name) const
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    auto it = m_BundlesByName.find(name);
    return it == m_BundlesByName.end() ? nullptr : it->second;
}

AssetBundle* AssetBundleManager::FindAssetBundleByScene(const std::string& sceneName) const
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    auto it = m_BundlesByScene.find(sceneName);
    return it == m_BundlesByScene.end() ? nullptr : it->second;
}

// Builds the path from the archive's first node and the scene name: "Level1" becomes
// "BuildPlayer-Level1" under that node's prefix. The lock is held to the end because the bundle
// and its reader are used here. An unknown scene, a bundle without storage and a directory that is
// not loaded or is empty all give an empty string.
std::string AssetBundleManager::GetAssetBundleScenePath(const std::string& sceneName) const
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    auto it = m_BundlesByScene.find(sceneName);
    if (it == m_BundlesByScene.end())
        return std::string();
    const ArchiveStorageReader* reader = it->second->GetArchiveStorage();
    if (reader == nullptr || !reader->IsDirectoryLoaded() || reader->GetDirectoryInfo().nodes.empty())
        return std::string();
    return AppendPathName(GetAbsoluteAssetBundlePrefix(reader->GetDirectoryInfo().nodes[0].path),
                          "BuildPlayer-" + sceneName);
}

void AssetBundleManager::AddPreloadData(int instanceID, dynamic_array<PreloadData>& list, bool scriptsOnly)
{
    PersistentManager& manager = GetPersistentManager();
    const int classID = manager.GetSerializedClassID(instanceID);
    if (scriptsOnly && classID != kClassMonoScript)
        return;
    PreloadData record;
    record.instanceID = instanceID;
    SerializedObjectIdentifier identifier;
    // An object without a file identifier is still added below, so it is not lost from the list.
    if (manager.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        record.serializedFileIndex = identifier.serializedFileIndex;
        record.localIdentifierInFile = identifier.localIdentifierInFile;
    }
    record.sortKey = classID == kClassMonoScript ? -1 : 0;
    list.push_back(record);
}

// Finds the bundle that has preload data for instanceID, asking the holder first and then the
// dependencies in their order; the first hit wins. Only a hit changes next and nextDependencies,
// which tell the walk where to go on.
bool AssetBundleManager::CollectPreloadData(int instanceID, const PreloadHolder& holder,
                                            const std::vector<ConstantString>& dependencies, dynamic_array<int>& out,
                                            PreloadHolder& next, std::vector<ConstantString>& nextDependencies)
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    const AssetBundle* first = holder.own;
    // The starting bundle comes as a pointer, which the caller must keep alive. Dependencies come
    // by name and are looked up afresh, so one unloaded between two steps is simply not found
    // instead of leaving a dangling pointer.
    if (first == nullptr && !holder.name.empty())
    {
        auto it = m_BundlesByName.find(holder.name);
        first = it == m_BundlesByName.end() ? nullptr : it->second;
    }
    if (first != nullptr && first->GetPreloadData(instanceID, out))
    {
        next = holder;
        nextDependencies = first->m_Dependencies;
        return true;
    }
    for (const ConstantString& name : dependencies)
    {
        auto it = m_BundlesByName.find(name.c_str());
        if (it != m_BundlesByName.end() && it->second->GetPreloadData(instanceID, out))
        {
            // The caller reuses next from one ID to the next. Without this reset, a pointer left
            // by an earlier hit would take precedence over the name.
            next.own = nullptr;
            next.name = it->first;
            // Copied while the lock is held, because the walk uses the list after it is released.
            nextDependencies = it->second->m_Dependencies;
            return true;
        }
    }
    return false;
}

void AssetBundleManager::CollectPreloadDataRecursively(const PreloadHolder& holder,
                                                       const std::vector<ConstantString>& dependencies,
                                                       const dynamic_array<int>& instanceIDs,
                                                       std::unordered_set<int>& visited, dynamic_array<int>& candidates,
                                                       int depth)
{
    if (depth > kMaxPreloadDepth)
        return;
    dynamic_array<int> found(kMemTempAlloc);
    PreloadHolder next;
    std::vector<ConstantString> nextDependencies;
    for (int id : instanceIDs)
    {
        // An ID is handled once, which ends cycles: if 1 needs 2 and 2 needs 1, the walk lists 1,
        // then 2, and stops.
        if (!visited.insert(id).second)
            continue;
        // The ID is listed even when its object is already in memory; only the walk into its
        // preload data is skipped then.
        candidates.push_back(id);
        LockObjectCreation();
        const bool inMemory = Object::IDToPointer(id) != nullptr;
        UnlockObjectCreation();
        if (inMemory)
            continue;
        found.clear();
        if (!CollectPreloadData(id, holder, dependencies, found, next, nextDependencies))
            continue;
        // The shared lock was released when CollectPreloadData returned, so the observer may query
        // the manager.
        if (m_PreloadWalkObserver != nullptr)
            m_PreloadWalkObserver(next.own != nullptr ? next.own->m_AssetBundleName.c_str() : next.name.c_str(),
                                  m_PreloadWalkObserverData);
        // The call below has its own buffers, so found, next and nextDependencies stay unchanged
        // until it returns and can be passed by reference.
        CollectPreloadDataRecursively(next, nextDependencies, found, visited, candidates, depth + 1);
    }
}

// instanceIDs is both input and output: it goes in as the requested objects and comes back as the
// sorted load list, holding only scripts when scriptsOnly is set.
void AssetBundleManager::CollectPreloadDataDependencies(const AssetBundle* bundle,
                                                        const std::vector<ConstantString>& dependencies,
                                                        bool scriptsOnly, dynamic_array<int>& instanceIDs)
{
    if (instanceIDs.empty())
        return;
    dynamic_array<int> candidates(kMemTempAlloc);
    if (dependencies.empty())
    {
        // Without dependencies nothing is walked, so the requested IDs are only filtered and
        // sorted, and duplicates among them stay.
        candidates = instanceIDs;
    }
    else
    {
        std::unordered_set<int> visited;
        PreloadHolder holder;
        holder.own = bundle;
        CollectPreloadDataRecursively(holder, dependencies, instanceIDs, visited, candidates, 0);
    }
    dynamic_array<PreloadData> records(kMemTempAlloc);
    for (int id : candidates)
        AddPreloadData(id, records, scriptsOnly);
    // The stable sort keeps records that are equal in all three fields in the order the walk found
    // them.
    std::stable_sort(records.begin(), records.end(), &SortPreloadDataByIdentifier);
    instanceIDs.clear();
    for (const PreloadData& record : records)
        instanceIDs.push_back(record.instanceID);
}

void AssetBundleManager::SetPreloadWalkObserverForTests(PreloadWalkObserver observer, void* userData)
{
    // These fields are not guarded by m_Lock, so they must be set while no walk is running.
    m_PreloadWalkObserver = observer;
    m_PreloadWalkObserverData = userData;
}

// Forgets the bundles without destroying them and leaves the observer in place.
void AssetBundleManager::ResetForTests()
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    m_BundlesByName.clear();
    m_BundlesByScene.clear();
}

AssetBundleManager& GetAssetBundleManager()
{
    // Made on the first call; C++ guarantees that several threads calling at once still get a
    // single instance.
    static AssetBundleManager s_Manager;
    return s_Manager;
}
