#pragma once
// AssetBundleManager: the registry of loaded asset bundles by name and by the scenes they
// carry, and the gathering of what must be loaded before an object. Bundles themselves are not
// built yet: no bundle is ever registered, so scene lookups answer "none" and preload lists
// hold just the given objects, sorted.
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>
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

    // The virtual path of a scene held by a registered bundle, or empty.
    std::string GetAssetBundleScenePath(const std::string& sceneName) const;

    // Replaces the IDs by the sorted list of objects to preload: with dependencies, the closure
    // over the bundles' preload tables (each object once); with scriptsOnly, script assets only.
    void CollectPreloadDataDependencies(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                                        bool scriptsOnly, dynamic_array<int>& instanceIDs);
    void AddPreloadData(int instanceID, dynamic_array<PreloadData>& list, bool scriptsOnly);
};

AssetBundleManager& GetAssetBundleManager();
