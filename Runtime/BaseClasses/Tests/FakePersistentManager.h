/*
 * Serves object loads from two maps the test fills beforehand: a path and file ID give an instance
 * ID, and that ID gives an object, which is handed over once. Batch loads, whole-file loads and
 * unpersist requests load nothing; they are recorded or answered with a preset result.
 */
#pragma once
// Test double of the persistent manager: "files" are maps from file-local ID to an object
// the test made; reads are counted.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class FakePersistentManager : public IPersistentManager
{
public:
    // Instance ID -> object that ReadObject "loads" (entering it into the table).
    std::map<int, Object*> loadable;
    // (path, file ID) -> instance ID.
    std::map<std::pair<std::string, int64_t>, int> fileIDs;
    int readCount = 0;
    int loadFileResult = 0;
    bool doneLoadingManagers = false;
    // Holds the IDs of the latest batch only, since each LoadObjectsThreaded call replaces the
    // list.
    std::vector<int> threadedLoads;
    std::vector<std::pair<int, int>> unpersisted;

    Object* ReadObject(int instanceID) override
    {
        // Counted before the lookup, so misses and preallocations, which come through here too,
        // also add to it.
        ++readCount;
        auto found = loadable.find(instanceID);
        if (found == loadable.end())
            return nullptr;
        Object* object = found->second;
        // The ID must be set before registering, because registration gets nothing but the object
        // to take it from.
        object->SetInstanceID(instanceID);
        Object::RegisterInstanceID(object);
        // A second read of the same ID returns null, and IsObjectAvailable turns false for it.
        loadable.erase(found);
        return object;
    }
    Object* PreallocateObjectThreaded(int instanceID) override { return ReadObject(instanceID); }
    Object* GetPartiallyLoadedObject(int) override { return nullptr; }
    bool IsObjectAvailable(int instanceID) override { return loadable.count(instanceID) != 0; }
    void MakeObjectUnpersistent(int instanceID, int mode) override { unpersisted.emplace_back(instanceID, mode); }
    // File index 1, local identifier = instance ID * 10.
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& id) override
    {
        id.localSerializedFileIndex = 1;
        // Widened before multiplying: ID 300000000 gives 3000000000, which a 32-bit int cannot
        // hold.
        id.localIdentifierInFile = static_cast<int64_t>(instanceID) * 10;
    }
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& id,
                                                     int& instanceID) override
    {
        // Reverses the mapping above: 70 in file 1 gives 7, while another file index gives 0.
        instanceID = id.localSerializedFileIndex == 1 ? static_cast<int>(id.localIdentifierInFile / 10) : 0;
    }
    int GetInstanceIDFromPathAndFileID(const std::string& path, int64_t fileID) override
    {
        auto found = fileIDs.find(std::make_pair(path, fileID));
        return found == fileIDs.end() ? 0 : found->second;
    }
    void LoadObjectsThreaded(int* ids, int count) override { threadedLoads.assign(ids, ids + count); }
    int LoadFileCompletely(const std::string&) override { return loadFileResult; }
    void DoneLoadingManagers() override
    {
        doneLoadingManagers = true;
        Object::DoneLoadingManagers();
    }
};
