/*
 * Turns paths into global file indexes, opens files on demand and translates object references
 * between instance IDs, global identifiers and the local indexes used inside one file.
 * GetStreamNameSpaceInternal opens a file; PostLoadStreamNameSpace then enters its externals into
 * the path table and fills the two index maps that reading and writing references search later.
 * m_Remapper ties instance IDs to a global file index and local ID. The Internal methods here rely
 * on the load lock their caller holds; it is recursive, so locking methods can call one another.
 * m_StreamPathLock guards m_StreamPaths alone and comes after the load lock.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
PersistentManager* gPathNamePersistentManager = nullptr;

// Sorted (key, value) vectors: the per-file index maps.
int PersistentIndexMapFind(const std::vector<std::pair<int, int>>& map, int key)
{
    // INT32_MIN makes the probe the smallest possible pair with this key, so the search lands on
    // the key's entry whatever its value: in {(3,1),(5,0)}, key 5 finds (5,0).
    auto it = std::lower_bound(map.begin(), map.end(), std::make_pair(key, INT32_MIN));
    return it != map.end() && it->first == key ? it->second : -1;
}

void PersistentIndexMapSet(std::vector<std::pair<int, int>>& map, int key, int value)
{
    auto it = std::lower_bound(map.begin(), map.end(), std::make_pair(key, INT32_MIN));
    // A key has one entry. A repeated key takes the new value; a new key goes in at its lower
    // bound, which keeps the order the binary search depends on.
    if (it != map.end() && it->first == key)
        it->second = value;
    else
        map.insert(it, std::make_pair(key, value));
}

bool PersistentPathRemapLess(const std::pair<std::string, std::string>& entry, const std::string& path)
{
    // Ignores case, as the equality tests in SetPathRemap and RemapToAbsolutePath do; a different
    // order here would make their searches miss entries.
    return StrICmp(entry.first, path) < 0;
}
} // namespace

// ---- Path table ----

int PersistentManager::InsertFileIdentifierInternal(const FileIdentifier& file, bool create)
{
    return InsertPathNameInternal(file.pathName, create);
}

FileIdentifier PersistentManager::PathIDToFileIdentifierInternal(int index) const
{
    FileIdentifier file;
    file.pathName = PathIDToPathNameInternal(index);
    return file;
}

int PersistentManager::AddStream()
{
    // The three containers grow in step, so one index serves them all. References to m_Streams
    // entries survive this, as it is a deque, but the index maps sit in vectors that may move:
    // look them up again after a path may have been added.
    m_Streams.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
    return int(m_Streams.size()) - 1;
}

// ---- Opening and closing files ----

int PersistentManager::OpenOptionsForPath(const std::string& path) const
{
    if (StrICmp(path, "library/orvane default resources") == 0 || StrICmp(path, "library/orvane editor resources") == 0)
        return 0x1000000;
    return 0;
}

// Accepts a relative path with no ".." component, after dropping one leading archive:/ or mem:/.
// So "archive:/a/b" is tested as "a/b" and passes, while "/a", "c:/a", "a/../b" and a bare "mem:/"
// are refused.
bool PersistentManager::IsExternalPathAllowed(const std::string& path)
{
    std::string rest = path;
    for (const char* root : {"archive:/", "mem:/"})
        if (path.rfind(root, 0) == 0)
            rest = path.substr(std::strlen(root));
    if (rest.empty() || rest[0] == '/' || rest[0] == '\\' || rest.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= rest.size())
    {
        size_t end = rest.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = rest.size();
        // Compares whole components, so a name that only contains two dots, such as "a..b",
        // passes.
        if (rest.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Returns the entry even when nothing was opened, so callers must test its stream. A failed open
// leaves the stream null and is tried again on the next request.
StreamNameSpace& PersistentManager::GetStreamNameSpaceInternal(int index)
{
    StreamNameSpace& entry = m_Streams[size_t(index)];
    // A refused path stays closed here. Callers that act on a direct request for the path clear
    // the flag before they come this far.
    if (entry.stream != nullptr || entry.externalPathRefused)
        return entry;
    const std::string path = PathIDToPathNameInternal(index);
    if (path.empty())
        return entry;
    const std::string absolute = RemapToAbsolutePath(path);
    if (!IsFileCreated(absolute))
        return entry;

    ResourceImageGroup images;
    static const char* const kResourceImageExtensions[] = {"resG", "res", "resS"};
    for (int slot = 0; slot < 2; ++slot)
    {
        const std::string imagePath = absolute + "." + kResourceImageExtensions[slot];
        if (IsFileCreated(imagePath))
            images.resourceImages[slot] = new ResourceImage(imagePath);
    }
    SerializedFile* file = new SerializedFile();
    entry.openResult = file->InitializeRead(absolute, images, kCacheBlockSize, (unsigned long)m_CacheCount,
                                            uint32_t(OpenOptionsForPath(path)), 0, 0xFFFFFFFFu);
    if (entry.openResult != 0)
    {
        file->Release();
        return entry;
    }
    // Set before the post-load step, which reads the highest ID and the externals through it.
    entry.stream = file;
    PostLoadStreamNameSpace(entry, index);
    return entry;
}

// Local index 0 is the file itself and externals[i] has local index i + 1. If file 5 names files 3
// and 9, m_LocalToGlobal[5] becomes {(0,5),(1,3),(2,9)} and m_GlobalToLocal[5] becomes
// {(3,1),(5,0),(9,2)}.
void PersistentManager::PostLoadStreamNameSpace(StreamNameSpace& entry, int index)
{
    // Only raised: the entry outlives a closing, and a higher ID it already knows must not be lost
    // on reopening.
    entry.highestID = std::max(entry.highestID, entry.stream->GetHighestID());
    const std::vector<FileIdentifier>& externals = entry.stream->GetExternals();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        // AddStream gives a new path the old table size as its index, so global >= before holds
        // just for a path first seen here.
        const int before = int(m_Streams.size());
        const int global = InsertFileIdentifierInternal(externals[i], true);
        if (global == -1)
            continue;
        // A path that a file names for the first time opens only inside the data's own places;
        // the engine's own requests for it lift the refusal.
        if (global >= before && !IsExternalPathAllowed(externals[i].pathName))
        {
            m_Streams[size_t(global)].externalPathRefused = true;
            const std::string message = "The serialized file '" + PathIDToPathNameInternal(index) +
                                        "' names the external file '" + externals[i].pathName +
                                        "', which is outside the data folders; it will not be opened.";
            WarningString(message.c_str());
        }
        // The outer vectors are indexed only after the insert above, which may have moved them. If
        // two externals share a path, both local indexes resolve to it, and the global index maps
        // back to the later one.
        PersistentIndexMapSet(m_GlobalToLocal[size_t(index)], global, int(i) + 1);
        PersistentIndexMapSet(m_LocalToGlobal[size_t(index)], int(i) + 1, global);
    }
    // Written after the externals, so a file that lists itself among them still maps its own
    // global index to 0.
    PersistentIndexMapSet(m_GlobalToLocal[size_t(index)], index, 0);
    PersistentIndexMapSet(m_LocalToGlobal[size_t(index)], 0, index);
}

SerializedFile* PersistentManager::GetSerializedFileInternal(const std::string& path)
{
    const int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return nullptr;
    // Must precede the call below, which hands back a refused entry unopened.
    m_Streams[size_t(index)].externalPathRefused = false;
    return GetStreamNameSpaceInternal(index).stream;
}

// Unlike opening on demand, this takes the absolute path, options, offset and length from the
// caller, and neither uses the path remap nor looks for resource images. It fails if the path's
// file is already open, however it was opened.
bool PersistentManager::LoadFileStream(const std::string& path, const std::string& absolutePath, uint32_t options,
                                       uint32_t readOffset, uint32_t streamLength)
{
    Mutex::AutoLock lock(m_LoadLock);
    const int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return false;
    StreamNameSpace& entry = m_Streams[size_t(index)];
    if (entry.stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    entry.externalPathRefused = false;
    if (!IsFileCreated(absolutePath))
        return false;
    SerializedFile* file = new SerializedFile();
    entry.openResult = file->InitializeRead(absolutePath, ResourceImageGroup(), kCacheBlockSize,
                                            (unsigned long)m_CacheCount, options, readOffset, streamLength);
    if (entry.openResult != 0)
    {
        file->Release();
        return false;
    }
    // Keeps UnloadNonDirtyStreams from closing the file: an open on demand would not know the
    // absolute path, options and offset given here.
    file->SetLoadedAsStream(true);
    entry.stream = file;
    PostLoadStreamNameSpace(entry, index);
    // Held only for the map, so HasMemoryOrCachedSerializedFile need not wait for a load. Taking
    // the load lock while holding this one could deadlock.
    Mutex::AutoLock pathLock(m_StreamPathLock);
    m_StreamPaths[path] = index;
    return true;
}

// The entry keeps its index and the remapper is not touched, so instance IDs that refer to the
// file remain mapped and a later request can open it again.
void PersistentManager::CloseStream(int index, bool dropDestroyedList)
{
    StreamNameSpace& entry = m_Streams[size_t(index)];
    if (dropDestroyedList)
        entry.destroyedObjects.reset();
    if (entry.stream == nullptr)
        return;
    entry.stream->Release();
    entry.stream = nullptr;
    // PostLoadStreamNameSpace builds both maps again from the externals at the next opening.
    m_GlobalToLocal[size_t(index)].clear();
    m_LocalToGlobal[size_t(index)].clear();
    Mutex::AutoLock pathLock(m_StreamPathLock);
    // The map is keyed by path, so the entry for this index is found by walking it. erase gives
    // the next iterator, since the erased one is no longer valid.
    for (auto it = m_StreamPaths.begin(); it != m_StreamPaths.end();)
        it = it->second == index ? m_StreamPaths.erase(it) : std::next(it);
}

// With dropDestroyedList false, the destroyed IDs outlive the closing and those objects stay
// hidden when the file opens again.
bool PersistentManager::UnloadStream(const std::string& path, bool dropDestroyedList)
{
    Mutex::AutoLock lock(m_LoadLock);
    const int index = InsertPathNameInternal(path, false);
    if (index == -1 || m_Streams[size_t(index)].stream == nullptr)
        return false;
    CloseStream(index, dropDestroyedList);
    return true;
}

void PersistentManager::UnloadNonDirtyStreams()
{
    Mutex::AutoLock lock(m_LoadLock);
    int closed = 0, open = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamNameSpace& entry = m_Streams[i];
        if (entry.stream == nullptr)
            continue;
        // A file with destroyed objects must stay open: closing it below drops the list, and those
        // objects would become available again at the next opening.
        const bool dirty = entry.destroyedObjects && !entry.destroyedObjects->empty();
        if (entry.stream->IsLoadedAsStream() || dirty)
        {
            ++open;
            continue;
        }
        CloseStream(int(i), true);
        ++closed;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, open);
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadLock);
    // Looks up without creating, so a mere question adds no path to the table.
    const int index = InsertPathNameInternal(path, false);
    return index != -1 && m_Streams[size_t(index)].stream != nullptr;
}

// Knows only files opened by LoadFileStream, and compares the exact spelling given there, unlike
// the path table.
bool PersistentManager::HasMemoryOrCachedSerializedFile(const std::string& path)
{
    Mutex::AutoLock pathLock(m_StreamPathLock);
    return m_StreamPaths.count(path) != 0;
}

std::string PersistentManager::GetLoadErrorMessageFromPath(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadLock);
    const int index = InsertPathNameInternal(path, true);
    int result = -1;
    if (index != -1)
    {
        // This may open the file, so openResult is read from the entry afterwards.
        GetStreamNameSpaceInternal(index);
        result = m_Streams[size_t(index)].openResult;
    }
    if (result == 0)
        return std::string();
    if (result == 1)
        return Format("Failed to load '%s' because its serialized file version is higher than what this version of "
                      "Orvane supports.",
                      path.c_str());
    return Format("Unknown error occurred while loading '%s'.", path.c_str());
}

// An empty absolutePath removes the mapping. A path that is already mapped keeps its target until
// it is removed.
void PersistentManager::SetPathRemap(const std::string& path, const std::string& absolutePath)
{
    Mutex::AutoLock lock(m_LoadLock);
    auto it = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), path, PersistentPathRemapLess);
    const bool present = it != m_PathRemap.end() && StrICmp(it->first, path) == 0;
    if (absolutePath.empty())
    {
        if (present)
            m_PathRemap.erase(it);
        return;
    }
    // The iterator is the lower bound from the search, so inserting there keeps the list sorted.
    if (!present)
        m_PathRemap.insert(it, std::make_pair(path, absolutePath));
}

// Takes the load lock even though GetStreamNameSpaceInternal already runs under it, because it can
// also be called from outside.
std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadLock);
    auto it = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), path, PersistentPathRemapLess);
    if (it != m_PathRemap.end() && StrICmp(it->first, path) == 0)
        return it->second;
    return PathToAbsolutePath(path);
}

// ---- Identifiers ----

int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int64_t localID)
{
    // Neither opens the file nor checks that the object exists; 0 means the path has no index.
    Mutex::AutoLock lock(m_LoadLock);
    const int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return 0;
    // Lifted now because a later load through the instance ID reaches the file by index, where
    // this request for the path can no longer be seen.
    m_Streams[size_t(index)].externalPathRefused = false;
    SerializedObjectIdentifier identifier;
    identifier.serializedFileIndex = index;
    identifier.localIdentifierInFile = localID;
    return m_Remapper->GetOrGenerateMemoryID(identifier);
}

int PersistentManager::GetClassIDFromPathAndFileID(const std::string& path, int64_t localID)
{
    Mutex::AutoLock lock(m_LoadLock);
    SerializedFile* file = GetSerializedFileInternal(path);
    if (file == nullptr || !file->IsAvailable(localID))
        return -1;
    return file->GetClassID(localID);
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out)
{
    Mutex::AutoLock lock(m_LoadLock);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, out);
}

// Returns the file only if it is or can be opened, holds the ID, and the ID is not on the
// destroyed list. The range check comes first, as GetStreamNameSpaceInternal indexes m_Streams
// without one.
SerializedFile* PersistentManager::GetSerializedFileInternalIfObjectAvailable(int index, int64_t localID)
{
    if (index < 0 || size_t(index) >= m_Streams.size())
        return nullptr;
    StreamNameSpace& entry = GetStreamNameSpaceInternal(index);
    if (entry.stream == nullptr || !entry.stream->IsAvailable(localID))
        return nullptr;
    if (entry.destroyedObjects && std::find(entry.destroyedObjects->begin(), entry.destroyedObjects->end(), localID) !=
                                      entry.destroyedObjects->end())
        return nullptr;
    return entry.stream;
}

int PersistentManager::GetSerializedClassID(int instanceID)
{
    Mutex::AutoLock lock(m_LoadLock);
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FileOfAvailableObjectInternal(instanceID, identifier);
    return file != nullptr ? file->GetClassID(identifier.localIdentifierInFile) : -1;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    const int classID = GetSerializedClassID(instanceID);
    if (classID == -1)
        return false;
    // A stored object also needs a class that this program knows and can instantiate, so an
    // unknown or abstract class counts as unavailable.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && !rtti->isAbstract;
}

// Appends to out and leaves out destroyed objects, which the file itself still lists.
void PersistentManager::GetAllFileIDs(const std::string& path, std::vector<int64_t>& out)
{
    Mutex::AutoLock lock(m_LoadLock);
    SerializedFile* file = GetSerializedFileInternal(path);
    if (file == nullptr)
        return;
    std::vector<int64_t> ids;
    file->GetAllFileIDs(ids);
    // The file was just opened through this path, so the path is in the table and the index cannot
    // be -1.
    const int index = InsertPathNameInternal(path, false);
    const std::vector<int64_t>* destroyed = m_Streams[size_t(index)].destroyedObjects.get();
    for (int64_t id : ids)
        if (destroyed == nullptr || std::find(destroyed->begin(), destroyed->end(), id) == destroyed->end())
            out.push_back(id);
}

void PersistentManager::GetAllFileIDsAndClassIDsFromPath(const std::string& path, std::vector<int64_t>& ids,
                                                         std::vector<int>& classIDs)
{
    Mutex::AutoLock lock(m_LoadLock);
    // Class IDs are added just for the new IDs: if ids arrives with 4 entries, the loop starts at
    // ids[4]. When the file cannot be opened nothing was appended, so the null file is never used.
    const size_t first = ids.size();
    GetAllFileIDs(path, ids);
    SerializedFile* file = GetSerializedFileInternal(path);
    for (size_t i = first; i < ids.size(); ++i)
        classIDs.push_back(file->GetClassID(ids[i]));
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int>& out)
{
    Mutex::AutoLock lock(m_LoadLock);
    const int index = InsertPathNameInternal(path, false);
    if (index != -1)
        m_Remapper->GetAllLoadedObjectsAtPath(index, out);
}

// Resolves a reference found in the file being read. With the maps of file 5 above, local index 2
// leads to global file 9, and the remapper gives the instance ID. The target file need not be
// open.
void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(
    const LocalSerializedObjectIdentifier& identifier, int& instanceID)
{
    // Set first, so a null reference, a read outside any file and a local index missing from the
    // map all give 0.
    instanceID = 0;
    if (identifier.localIdentifierInFile == 0 || m_ReadingFile == -1)
        return;
    int global = m_ReadingFile;
    if (identifier.localSerializedFileIndex != 0)
        global = PersistentIndexMapFind(m_LocalToGlobal[size_t(m_ReadingFile)], identifier.localSerializedFileIndex);
    if (global == -1)
        return;
    SerializedObjectIdentifier target;
    target.serializedFileIndex = global;
    target.localIdentifierInFile = identifier.localIdentifierInFile;
    instanceID = m_Remapper->GetOrGenerateMemoryID(target);
}

// Finds or assigns the local index of a file in the one being written. m_WritingFile must not be
// -1, which the calling method checks.
int PersistentManager::GlobalToLocalSerializedFileIndexInternal(int globalIndex)
{
    const int found = PersistentIndexMapFind(m_GlobalToLocal[size_t(m_WritingFile)], globalIndex);
    if (found != -1)
        return found;
    const FileIdentifier file = PathIDToFileIdentifierInternal(globalIndex);
    // Without an open stream, the number of entries is the next free index: the file's own entry
    // alone gives 1, then 2 after one external.
    int local = int(m_LocalToGlobal[size_t(m_WritingFile)].size());
    // Index 0 is the file itself; a file being written may not have its own entry yet.
    if (PersistentIndexMapFind(m_LocalToGlobal[size_t(m_WritingFile)], 0) == -1)
    {
        PersistentIndexMapSet(m_GlobalToLocal[size_t(m_WritingFile)], m_WritingFile, 0);
        PersistentIndexMapSet(m_LocalToGlobal[size_t(m_WritingFile)], 0, m_WritingFile);
        // Counted again because the entry for index 0 was just added; the earlier count of an
        // empty map would give an external the file's own index.
        local = int(m_LocalToGlobal[size_t(m_WritingFile)].size());
        if (globalIndex == m_WritingFile)
            return 0;
    }
    // An open stream numbers its externals itself, so its answer replaces the count.
    if (SerializedFile* stream = m_Streams[size_t(m_WritingFile)].stream)
        local = stream->AddExternalRef(file);
    // Both directions are stored: this one answers the next reference to the same file, the other
    // lets GetExternalPathsOfFile list it.
    PersistentIndexMapSet(m_GlobalToLocal[size_t(m_WritingFile)], globalIndex, local);
    PersistentIndexMapSet(m_LocalToGlobal[size_t(m_WritingFile)], local, globalIndex);
    return local;
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID,
                                                                            LocalSerializedObjectIdentifier& identifier)
{
    // The pair (0, 0) is the null reference, which remains for ID 0, for an ID the remapper does
    // not know, and when no file is being written.
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = 0;
    SerializedObjectIdentifier global;
    if (instanceID == 0 || m_WritingFile == -1 ||
        !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, global))
        return;
    identifier.localSerializedFileIndex = GlobalToLocalSerializedFileIndexInternal(global.serializedFileIndex);
    identifier.localIdentifierInFile = global.localIdentifierInFile;
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                                    int& instanceID)
{
    Mutex::AutoLock lock(m_LoadLock);
    LocalSerializedObjectIdentifierToInstanceIDInternal(identifier, instanceID);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int instanceID,
                                                                    LocalSerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_LoadLock);
    InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, identifier);
}

std::vector<std::string> PersistentManager::GetExternalPathsOfFile(int index)
{
    Mutex::AutoLock lock(m_LoadLock);
    std::vector<std::string> paths;
    // The map is sorted by local index, which gives the paths their order. Index 0 is the file
    // itself and is skipped.
    for (const auto& [local, global] : m_LocalToGlobal[size_t(index)])
        if (local > 0)
            paths.push_back(PathIDToPathNameInternal(global));
    return paths;
}

// True means that the path is in the table, even if no object was mapped to it. An open file stays
// open.
bool PersistentManager::RemoveObjectsFromPath(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadLock);
    const int index = InsertPathNameInternal(path, false);
    if (index == -1)
        return false;
    std::vector<int> removed;
    m_Remapper->RemoveCompletePathID(index, removed);
    return true;
}

// Hides the object without changing the file: the ID goes on the entry's list, which the
// availability checks consult and which makes the file dirty for UnloadNonDirtyStreams. A file
// that is not open is left alone.
void PersistentManager::DestroyFromFileInternal(int instanceID)
{
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    StreamNameSpace& entry = m_Streams[size_t(identifier.serializedFileIndex)];
    if (entry.stream == nullptr)
        return;
    if (!entry.destroyedObjects)
        entry.destroyedObjects = std::make_unique<std::vector<int64_t>>();
    entry.destroyedObjects->push_back(identifier.localIdentifierInFile);
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, int mode)
{
    Object* object = Object::IDToPointer(instanceID);
    // A null object goes on: an ID can be mapped to a stored object that is not in memory, and
    // that mapping must go too.
    if (object != nullptr && !object->IsPersistent())
        return;
    Mutex::AutoLock lock(m_LoadLock);
    // Must come before Remove, since it finds the file and local ID through the mapping that
    // Remove deletes.
    if (mode == 1)
        DestroyFromFileInternal(instanceID);
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DoneLoadingManagers()
{
    {
        Mutex::AutoLock lock(m_LoadLock);
        // Only raised: 300 becomes 10000, while 12000 stays, as lowering it could let an ID be
        // given out twice.
        if (m_Remapper->GetHighestInstanceID() < kFirstInstanceIDAfterManagers)
            m_Remapper->SetHighestInstanceID(kFirstInstanceIDAfterManagers);
    }
    // Called after the block has ended, so the lock taken there is released first.
    Object::DoneLoadingManagers();
}

// ---- The process-wide manager ----

PersistentManager& GetPersistentManager()
{
    // Makes no null test, so it may be used only between InitPathNamePersistentManager and
    // CleanupPersistentManager; at other times ask GetPersistentManagerIfExists.
    return *gPathNamePersistentManager;
}

PersistentManager* GetPersistentManagerIfExists()
{
    return gPathNamePersistentManager;
}

void InitPathNamePersistentManager()
{
    if (gPathNamePersistentManager != nullptr)
        return;
    gPathNamePersistentManager = new PathNamePersistentManager(2);
    SetPersistentManager(gPathNamePersistentManager);
}

void CleanupPersistentManager()
{
    if (gPathNamePersistentManager == nullptr)
        return;
    // Unregistered before the delete, so the object model is not left with a pointer to a
    // destroyed manager. The global pointer is cleared only afterwards, so code run by the
    // destructor can still reach the manager through it.
    SetPersistentManager(nullptr);
    delete gPathNamePersistentManager;
    gPathNamePersistentManager = nullptr;
    CleanupAsyncReadManager();
}
