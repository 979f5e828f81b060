#include "Runtime/AssetBundles/AssetBundleManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <unordered_set>

bool AssetBundleManager::SortPreloadDataByIdentifier(const PreloadData& a, const PreloadData& b)
{
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    if (a.serializedFileIndex != b.serializedFileIndex)
        return a.serializedFileIndex < b.serializedFileIndex;
    return a.localIdentifierInFile < b.localIdentifierInFile;
}

std::string AssetBundleManager::GetAssetBundleScenePath(const std::string&) const
{
    return std::string();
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
    if (manager.InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        record.serializedFileIndex = identifier.serializedFileIndex;
        record.localIdentifierInFile = identifier.localIdentifierInFile;
    }
    record.sortKey = classID == kClassMonoScript ? -1 : 0;
    list.push_back(record);
}

void AssetBundleManager::CollectPreloadDataDependencies(const AssetBundle*,
                                                        const std::vector<ConstantString>& dependencies,
                                                        bool scriptsOnly, dynamic_array<int>& instanceIDs)
{
    if (instanceIDs.empty())
        return;
    dynamic_array<int> candidates(kMemTempAlloc);
    if (dependencies.empty())
    {
        candidates = instanceIDs;
    }
    else
    {
        // No bundle is registered, so no object's preload table is followed: the closure is the
        // given objects, each once.
        std::unordered_set<int> visited;
        for (int id : instanceIDs)
        {
            if (visited.insert(id).second)
                candidates.push_back(id);
        }
    }
    dynamic_array<PreloadData> records(kMemTempAlloc);
    for (int id : candidates)
        AddPreloadData(id, records, scriptsOnly);
    std::stable_sort(records.begin(), records.end(), &SortPreloadDataByIdentifier);
    instanceIDs.clear();
    for (const PreloadData& record : records)
        instanceIDs.push_back(record.instanceID);
}

AssetBundleManager& GetAssetBundleManager()
{
    static AssetBundleManager s_Manager;
    return s_Manager;
}
