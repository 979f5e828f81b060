#pragma once
// Test fixture of the persistent manager: the object model with two recording classes, the
// file system and read thread, the process-wide manager, and stored files written into a
// fresh folder under names the manager maps to them.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace PersistentManagerTesting
{
// What the recording objects saw: "awake <value> <mode>", "threaded <value>". Read it only
// while no loading thread runs.
std::vector<std::string>& Journal();

// When set, reading the fields dereferences the followed reference (a read inside a read).
extern bool gDereferenceWhileReading;
void RecordDereference(const PPtr<Object>& reference);
// When set, called with the value just read, while the object is still being read (as a
// reader that preallocates the objects it names would).
extern std::function<void(int value)> gWhileReading;

// The stored fields of both recording classes: a value, a followed reference and one that
// is not followed (no flag 64).
struct StoredFields
{
    int32_t value = 0;
    PPtr<Object> strong;
    PPtr<Object> weak;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(strong, "strong", kStrongPPtrMask);
        transfer.Transfer(weak, "weak");
        if (TransferFunction::IsReading() && gDereferenceWhileReading)
            RecordDereference(strong);
        if (TransferFunction::IsReading() && gWhileReading)
            gWhileReading(value);
    }
};
void RecordAwake(const StoredFields& fields, int mode);
void RecordThreadedAwake(const StoredFields& fields);

// Both recording classes: the stored fields, recorded awakes.
#define PERSISTENT_MANAGER_STORED_CLASS(TYPE, PARENT, CLASSID)                                                         \
    class TYPE : public PARENT                                                                                         \
    {                                                                                                                  \
        ORVANE_DECLARE_OBJECT(TYPE, PARENT, CLASSID, #TYPE)                                                            \
        ORVANE_DECLARE_OBJECT_SERIALIZE()                                                                              \
    public:                                                                                                            \
        TYPE(MemLabelIdentifier label, ObjectCreationMode mode) : PARENT(label, mode) {}                               \
        template<class TransferFunction>                                                                               \
        void Transfer(TransferFunction& transfer)                                                                      \
        {                                                                                                              \
            fields.Transfer(transfer);                                                                                 \
        }                                                                                                              \
        void AwakeFromLoad(AwakeFromLoadMode mode) override { RecordAwake(fields, mode); }                             \
        void AwakeFromLoadThreaded() override { RecordThreadedAwake(fields); }                                         \
        StoredFields fields;                                                                                           \
    };

// Class 316: an asset kind (awake queue 2); class 317: a game manager (awake queue 0).
PERSISTENT_MANAGER_STORED_CLASS(StoredThing, Object, 316)
PERSISTENT_MANAGER_STORED_CLASS(StoredManager, GameManager, 317)
#undef PERSISTENT_MANAGER_STORED_CLASS

void RegisterStoredClasses();

// An object to store: the value and the local IDs its references name (file index 0 is the
// file itself, i the external i - 1).
struct StoredObject
{
    int64_t localID;
    int value;
    int strongFile = 0;
    int64_t strongID = 0;
    int weakFile = 0;
    int64_t weakID = 0;
    int classID = 316;
};

inline StoredThing* LoadedThing(int instanceID)
{
    return dynamic_object_cast<StoredThing>(InstanceIDToObject(instanceID));
}

class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of StoredThings under the folder and maps name to it; returns the path.
    std::string WriteStoredFile(const std::string& name, const std::vector<StoredObject>& objects,
                                const std::vector<std::string>& externals = {}, int version = 15);
    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
    PersistentManager& Manager() { return GetPersistentManager(); }

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};
} // namespace PersistentManagerTesting
