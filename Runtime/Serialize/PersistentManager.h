#pragma once
// PersistentManager: the one owner of every opened stored object file and of the mapping
// between instance IDs and stored objects. Files open on first demand (or explicitly as
// streams), references read from a file resolve through its externals, and objects are
// produced and read into the activation queue (on any thread, invisible to the engine) until
// the main thread integrates and awakens them.
//
// Locks, always taken in this order: the load lock (files, paths, identifiers, reads), the
// integration lock (the activation queue), then the object registry's creation lock. All
// are recursive.
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class SerializedFile;
class TypeTree;
struct FileIdentifier;
class AwakeFromLoadQueue;
class Object;

struct StreamNameSpace
{
    SerializedFile* stream = nullptr;
    int64_t highestID = 0;
    std::unique_ptr<std::vector<int64_t>> destroyedObjects;
    int openResult = 0; // 0 also while never tried
    // Named only by another file's external list with a path outside the allowed places:
    // its IDs exist but the file is never opened.
    bool externalPathRefused = false;
};

struct LoadProgress
{
    using Callback = void (*)(Object& object, void* userData);
    float* progress = nullptr;
    float scale = 1.0f;
    float totalItems = 0.0f;
    float processedItems = 0.0f;
    std::vector<std::pair<Callback, void*>> callbacks;

    // Before each position: one more processed (at most the total), then the progress.
    void ItemProcessed();
};

class PersistentManager : public IPersistentManager
{
public:
    enum
    {
        kCacheBlockSize = 7168,
        kFirstInstanceIDAfterManagers = 10000,
    };
    explicit PersistentManager(int cacheCount);
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // ---- Path table (by the path-based manager) ----
    virtual int InsertFileIdentifierInternal(const FileIdentifier& file, bool create);
    virtual int InsertPathNameInternal(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathNameInternal(int index) const = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int index) const;

    // ---- Files ----
    bool LoadFileStream(const std::string& path, const std::string& absolutePath, uint32_t options,
                        uint32_t readOffset = 0, uint32_t streamLength = 0xFFFFFFFFu);
    bool UnloadStream(const std::string& path, bool dropDestroyedList = true);
    void UnloadNonDirtyStreams();
    bool IsStreamLoaded(const std::string& path);
    bool HasMemoryOrCachedSerializedFile(const std::string& path);
    // Under the load lock.
    SerializedFile* GetSerializedFileInternal(const std::string& path);
    StreamNameSpace& GetStreamNameSpaceInternal(int index);
    std::string GetLoadErrorMessageFromPath(const std::string& path);
    void SetPathRemap(const std::string& path, const std::string& absolutePath);
    std::string RemapToAbsolutePath(const std::string& path);

    // ---- Identifiers ----
    int GetInstanceIDFromPathAndFileID(const std::string& path, int64_t localID) override;
    int GetClassIDFromPathAndFileID(const std::string& path, int64_t localID);
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out);
    int GetSerializedClassID(int instanceID);
    bool IsObjectAvailable(int instanceID) override;
    void GetAllFileIDs(const std::string& path, std::vector<int64_t>& out);
    void GetAllFileIDsAndClassIDsFromPath(const std::string& path, std::vector<int64_t>& ids,
                                          std::vector<int>& classIDs);
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int>& out);
    SerializedFile* GetSerializedFileInternalIfObjectAvailable(int index, int64_t localID);
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier,
                                                             int& instanceID);
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID,
                                                             LocalSerializedObjectIdentifier& identifier);
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                     int& instanceID) override;
    void InstanceIDToLocalSerializedObjectIdentifier(int instanceID,
                                                     LocalSerializedObjectIdentifier& identifier) override;
    bool RemoveObjectsFromPath(const std::string& path);
    void MakeObjectUnpersistent(int instanceID, int mode) override;
    void DestroyFromFileInternal(int instanceID);
    void DoneLoadingManagers() override;
    void Lock() { m_LoadLock.Lock(); }
    void Unlock() { m_LoadLock.Unlock(); }

    // References written while a file is written resolve against it (its externals grow as
    // files are named); -1 ends writing. The externals' paths in local index order.
    void SetFileBeingWritten(int index) { m_WritingFile = index; }
    std::vector<std::string> GetExternalPathsOfFile(int index);
    int GetFileBeingRead() const { return m_ReadingFile; }
    Remapper& GetRemapper() { return *m_Remapper; }

    // ---- Reading objects and integration ----
    Object* ReadObject(int instanceID) override;
    Object* ReadObject(int instanceID, int mode) { return ReadObject(instanceID); }
    Object* ReadObjectThreaded(int instanceID);
    Object* PreallocateObjectThreaded(int instanceID) override;
    void LoadObjectsThreaded(int* instanceIDs, int count) override;
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress& progress);
    // True on failure.
    bool LoadFileCompletelyThreaded(const std::string& path, int64_t* localIDs, int* instanceIDs, int count,
                                    bool loadAsScene, LoadProgress& progress);
    int LoadFileCompletely(const std::string& path) override;
    void LoadRemainingPreallocatedObjectsInternal();
    void LoadAndIntegrateAllPreallocatedObjects();
    void IntegrateAllThreadedObjects();
    // Called with the integration lock held; releases it. The object, or null when it is not
    // queued with its read completed.
    Object* IntegrateObjectAndUnlockIntegrationMutexInternal(int instanceID);
    void ExtractAwakeFromLoadQueue(AwakeFromLoadQueue& queue);
    void ExtractAwakeFromLoadQueue(const int* instanceIDs, int count, AwakeFromLoadQueue& queue);
    void ExtractTimeSliceAwakeFromLoadQueue(std::vector<int>& instanceIDs);
    Object* GetFromActivationQueue(int instanceID);
    Object* GetPartiallyLoadedObject(int instanceID) override;
    size_t GetActivationQueueSize();
    void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    bool ReloadFromDisk(Object& object);
    Mutex& GetIntegrationMutex() { return m_IntegrationLock; }

    // The script step of producing a script component (its script reference and managed
    // instance) belongs to the behaviours; null leaves behaviours without it.
    using ProduceBehaviourScriptFunction = void (*)(Object& behaviour, int scriptInstanceID, Object* script);
    static void SetProduceBehaviourScriptHook(ProduceBehaviourScriptFunction hook);

protected:
    int AddStream();

private:
    struct ActivationQueue;
    struct ThreadedAwakeData;
    friend struct PersistentManagerTestAccess;

    void PostLoadStreamNameSpace(StreamNameSpace& entry, int index);
    // The file of an ID's object when the object can be read from it, else null.
    SerializedFile* FileOfAvailableObjectInternal(int instanceID, SerializedObjectIdentifier& identifier);
    int GlobalToLocalSerializedFileIndexInternal(int globalIndex);
    void CloseStream(int index, bool dropDestroyedList);
    int OpenOptionsForPath(const std::string& path) const;
    static bool IsExternalPathAllowed(const std::string& path);

    Object* ProduceObjectInternal(SerializedFile& file, const SerializedObjectIdentifier& identifier, int instanceID,
                                  int creationMode);
    // upcomingInstanceID: an ID the caller will queue soon (0 for none), whose queue slot is
    // fetched into the cache while this one is produced and read. changes, when given,
    // receives the queue's change count as the entry was handed out.
    ThreadedAwakeData* CreateThreadActivationQueueEntry(SerializedFile& file,
                                                        const SerializedObjectIdentifier& identifier, int instanceID,
                                                        bool loadStarted, int upcomingInstanceID = 0,
                                                        uint64_t* changes = nullptr);
    // entry: the queue entry the caller was handed before the read, valid only while the
    // queue's change count still equals entryChanges (else the ID is looked up again).
    void PostReadActivationQueue(int instanceID, const TypeTree* typeTree, bool didSafeRead,
                                 ThreadedAwakeData* entry = nullptr, uint64_t entryChanges = 0);
    // Produces (or finds) the queue entry, reads the object under the file being read, runs
    // the post-read step and the progress callbacks. The caller holds the load lock, and the
    // integration lock once when integrationLockHeld says so: it is let go for the read.
    Object* ReadIntoActivationQueue(SerializedFile& file, const SerializedObjectIdentifier& identifier, int instanceID,
                                    bool persistent, LoadProgress* progress, int upcomingInstanceID = 0,
                                    bool integrationLockHeld = false);

    std::deque<StreamNameSpace> m_Streams;                         // entries stay in place as files are added
    std::vector<std::vector<std::pair<int, int>>> m_GlobalToLocal; // sorted (key, value) per file
    std::vector<std::vector<std::pair<int, int>>> m_LocalToGlobal;
    std::unique_ptr<Remapper> m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemap; // sorted, case-insensitive
    int m_CacheCount;
    int m_ReadingFile = -1;
    int m_WritingFile = -1;
    std::map<std::string, int> m_StreamPaths; // path -> index
    std::unique_ptr<ActivationQueue> m_ActivationQueue;
    Mutex m_LoadLock;
    Mutex m_IntegrationLock;
    Mutex m_StreamPathLock;
};

// The process-wide manager: made by InitPathNamePersistentManager (which registers it with
// the object model), null before and after.
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerIfExists();
void InitPathNamePersistentManager();
void CleanupPersistentManager();
