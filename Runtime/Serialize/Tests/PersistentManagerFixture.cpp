/*
 * Builds stored files in memory, writes them into the fixture's folder and maps a short name to
 * each path, so that tests can load them through the process-wide manager. Loading runs the
 * recording classes' transfer and awake functions, which append lines to one shared journal.
 * Appends take a mutex, but Journal() hands out the vector without it. SetUp resets the journal
 * and hooks before starting the object model, the read manager and the persistent manager, in that
 * order; TearDown cleans up the persistent manager before the object model.
 */
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <cstring>
#include <fstream>
#include <mutex>

namespace PersistentManagerTesting
{
ORVANE_IMPLEMENT_OBJECT(StoredThing, false)
ORVANE_IMPLEMENT_OBJECT(StoredManager, false)

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(StoredThing)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(StoredManager)

bool gDereferenceWhileReading = false;
std::function<void(int value)> gWhileReading;

namespace
{
// The loading thread and the main thread both record.
std::mutex gStoredJournalMutex;

void AppendToStoredJournal(const std::string& line)
{
    std::lock_guard<std::mutex> lock(gStoredJournalMutex);
    Journal().push_back(line);
}
} // namespace

std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void RecordAwake(const StoredFields& fields, int mode)
{
    AppendToStoredJournal("awake " + std::to_string(fields.value) + " " + std::to_string(mode));
}

// The arrow operator may load the object, so this is the nested read that tests provoke. A
// reference that names nothing is recorded as null too.
void RecordDereference(const PPtr<Object>& reference)
{
    const bool found = reference.operator->() != nullptr;
    AppendToStoredJournal(std::string("dereferenced ") + (found ? "object" : "null"));
}

void RecordThreadedAwake(const StoredFields& fields)
{
    AppendToStoredJournal("threaded " + std::to_string(fields.value));
}

void RegisterStoredClasses()
{
    RegisterInitializeClassCallback(StoredThing::kClassID, &StoredThing::RegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(StoredManager::kClassID, &StoredManager::RegisterClass, nullptr, nullptr, nullptr);
}

void PersistentManagerTest::SetUp()
{
    Journal().clear();
    gDereferenceWhileReading = false;
    gWhileReading = nullptr;
    ObjectModelTesting::StartObjectModel(&RegisterStoredClasses);
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
}

void PersistentManagerTest::TearDown()
{
    // A test's hook may capture its locals by reference, and these are gone by now, so it is
    // dropped before the cleanup.
    gWhileReading = nullptr;
    CleanupPersistentManager();
    ObjectModelTesting::StopObjectModel();
    Journal().clear();
}

std::string PersistentManagerTest::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = m_Folder.Path(name);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // path is mapped and can be read.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Manager().SetPathRemap(name, path);
    return path;
}

std::string PersistentManagerTest::WriteStoredFile(const std::string& name, const std::vector<StoredObject>& objects,
                                                   const std::vector<std::string>& externals, int version)
{
    // The stored form of a reference is (file index, local ID); written here directly, without
    // a manager to resolve instance IDs.
    SerializedFileDescription description;
    description.version = version;
    for (const StoredObject& stored : objects)
    {
        StoredManager manager(kMemBaseObject, kCreateObjectDefault);
        StoredThing plain(kMemBaseObject, kCreateObjectDefault);
        const bool isManager = stored.classID == StoredManager::kClassID;
        (isManager ? manager.fields : plain.fields).value = stored.value;
        // The cast gives both arms of the conditional the common type Object&; the two classes do
        // not convert to each other.
        AddSerializedFileObject(description, isManager ? static_cast<Object&>(manager) : plain, stored.localID);
        // The references' (file index, local ID) pairs go into the bytes directly: value, then
        // each reference as i32 file index and i64 local ID.
        std::vector<uint8_t>& bytes = description.objects.back().bytes;
        // The offsets follow the order in StoredFields::Transfer: value at 0, strong at 4 and 8,
        // weak at 16 and 20, 28 bytes in total. A field added or moved there must be matched here.
        std::memcpy(bytes.data() + 4, &stored.strongFile, 4);
        std::memcpy(bytes.data() + 8, &stored.strongID, 8);
        std::memcpy(bytes.data() + 16, &stored.weakFile, 4);
        std::memcpy(bytes.data() + 20, &stored.weakID, 8);
    }
    for (const std::string& external : externals)
        description.externals.push_back({external, 0, OrvaneGUID()});
    return WriteBytes(name, WriteSerializedFile(description));
}
} // namespace PersistentManagerTesting
