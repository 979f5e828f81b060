#pragma once
// What the object model asks of the persistent manager (the owner of serialised files).
// The persistent manager registers itself here when it exists; until then, and whenever
// none is registered, objects of files cannot be loaded: every ID is "not available" and
// references keep their instance IDs as they are.
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"

#include <cstdint>
#include <string>

class Object;

class IPersistentManager
{
public:
    virtual ~IPersistentManager() = default;

    virtual Object* ReadObject(int instanceID) = 0;
    virtual Object* PreallocateObjectThreaded(int instanceID) = 0;
    virtual Object* GetPartiallyLoadedObject(int instanceID) = 0;
    virtual bool IsObjectAvailable(int instanceID) = 0;
    // mode 1 also forgets the object in its file's bookkeeping (destroy); 0 keeps the file.
    virtual void MakeObjectUnpersistent(int instanceID, int mode) = 0;
    virtual void InstanceIDToLocalSerializedObjectIdentifier(int instanceID,
                                                             LocalSerializedObjectIdentifier& identifier) = 0;
    virtual void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                             int& instanceID) = 0;
    virtual int GetInstanceIDFromPathAndFileID(const std::string& path, int64_t fileID) = 0;
    virtual void LoadObjectsThreaded(int* instanceIDs, int count) = 0;
    // Non-zero on failure.
    virtual int LoadFileCompletely(const std::string& path) = 0;
    // Moves the manager's own positive counter, then calls Object::DoneLoadingManagers.
    virtual void DoneLoadingManagers() = 0;
};

// Null when no persistent manager is registered.
IPersistentManager* GetPersistentManagerPtr();
void SetPersistentManager(IPersistentManager* manager);
