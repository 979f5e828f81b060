#pragma once
// AssetBundleManager: the registry of loaded asset bundles by name and by the scenes they
// carry, and the gathering of what must be loaded before an object, following preload
// tables across the bundles a bundle depends on. The manager never owns bundles. The loading
// thread reads the maps while the main thread registers and unregisters, so they sit behind a
// reader-writer lock.
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

class AssetBundle;

class AssetBundleManager
{
public:
    // One object to preload; script assets sort first (key -1), then by file and local ID.
    struct PreloadData
    {
        int instanceID = 0;
        int serializedFileIndex = 0;
        int64_t localIdentifierInFile = 0;
        int sortKey = 0;
    };
    static bool SortPreloadDataByIdentifier(const PreloadData& a, const PreloadData& b);

    // The name maps to the bundle (replacing an entry of that name); its scenes join unless a
    // scene of that name is registered already, which warns and keeps the first bundle.
    void RegisterAssetBundle(AssetBundle* bundle);
    // Drops the bundle's name entry (whichever bundle it names) and its own scene entries.
    void UnloadAssetBundle(AssetBundle* bundle);

    // The virtual path of a scene held by a registered bundle, or empty.
    std::string GetAssetBundleScenePath(const std::string& sceneName) const;
    AssetBundle* FindAssetBundleByName(const char* name) const;
    AssetBundle* FindAssetBundleByScene(const std::string& sceneName) const;

    // Replaces the IDs by the sorted list of objects to preload: with dependencies, the closure
    // over the bundles' preload tables (each object once); with scriptsOnly, script assets only.
    void CollectPreloadDataDependencies(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                                        bool scriptsOnly, dynamic_array<int>& instanceIDs);
    void AddPreloadData(int instanceID, dynamic_array<PreloadData>& list, bool scriptsOnly);

    // Tests: forget every registration.
    void ResetForTests();
    // Tests: called, outside the manager's lock, each time the walk of preload data moves on
    // into the bundle (named) that holds an object's preload range: where another thread may
    // unload that bundle meanwhile.
    using PreloadWalkObserver = void (*)(const char* bundleName, void* userData);
    void SetPreloadWalkObserverForTests(PreloadWalkObserver observer, void* userData);

private:
    // The bundle a step of the walk searches first: the caller's own bundle, or one found
    // through the registry, kept by its registered name and looked up again under the lock at
    // each use, so that a bundle unloaded meanwhile is simply not found. No bundle pointer from
    // the registry is used outside the lock.
    struct PreloadHolder
    {
        const AssetBundle* own = nullptr;
        std::string name;
    };
    // Under the lock: the object's preload IDs appended to out from the holder, else from the
    // first named dependency whose preload table holds it; that bundle becomes next, with a
    // copy of its dependency names. False when none holds it.
    bool CollectPreloadData(int instanceID, const PreloadHolder& holder,
                            const std::vector<ConstantString>& dependencies, dynamic_array<int>& out,
                            PreloadHolder& next, std::vector<ConstantString>& nextDependencies);
    void CollectPreloadDataRecursively(const PreloadHolder& holder, const std::vector<ConstantString>& dependencies,
                                       const dynamic_array<int>& instanceIDs, std::unordered_set<int>& visited,
                                       dynamic_array<int>& candidates, int depth);

    PreloadWalkObserver m_PreloadWalkObserver = nullptr;
    void* m_PreloadWalkObserverData = nullptr;
    mutable std::shared_mutex m_Lock;
    std::map<std::string, AssetBundle*> m_BundlesByName;
    std::map<std::string, AssetBundle*> m_BundlesByScene;
};

AssetBundleManager& GetAssetBundleManager();
