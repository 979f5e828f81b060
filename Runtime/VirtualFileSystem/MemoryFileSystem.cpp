/*
 * Keeps a whole directory tree in one sorted map from normalized path keys to nodes, so a path
 * query is a key lookup and a subtree is one contiguous run of keys. Open turns a node into a
 * MemoryFile stored in entry.handle, the handle-based calls forward to that object, and Close
 * destroys it and may reset the node's lock state. The mutex guards the map and the node fields;
 * reads and writes through an open file do not take it here. A file node holds one reference on
 * its data, which deletion releases and a move hands over to the destination.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

#include <cstring>

namespace
{
bool IsWriting(FilePermission permission)
{
    return permission == kFilePermissionWrite || permission == kFilePermissionReadWrite ||
           permission == kFilePermissionAppend;
}

// The key must be strictly longer than the prefix, so with prefix "a/" the key "a/b" matches,
// while "a/" itself and "ab" do not.
bool HasChildPrefix(const std::string& key, const std::string& prefix)
{
    return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

MemoryFileSystem::MemoryFileSystem(const char* mountPoint) : m_MountPoint(mountPoint != nullptr ? mountPoint : "")
{
    // Without its final slash the mount point can be joined to a key with exactly one '/', as
    // Enumerate does: "mem:/" is kept as "mem:".
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.pop_back();
    // With the root in the map under the empty key, Exists, IsDir and Parent need no special case
    // for the top level.
    m_Nodes[std::string()] = new Node(); // the root directory
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& [key, node] : m_Nodes)
    {
        // Drops only the node's own reference; a directory has no data to release.
        if (node->data != nullptr)
            node->data->Release(kMemFile);
        delete node;
    }
}

// The path must not be null. With mount point "mem:", "mem:/Afs/One/" loses the mount point, then
// the leading slash, then the trailing one, and ends as "afs/one"; the bare mount point gives the
// empty root key.
std::string MemoryFileSystem::KeyOfPath(const char* path) const
{
    const char* rest = path;
    // The mount point is compared with its case intact, before any lower-casing, and a path that
    // lacks it is taken as already relative.
    if (!m_MountPoint.empty() && strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0)
        rest = path + m_MountPoint.size();
    while (*rest == '/')
        ++rest;
    std::string key = rest;
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    ToLowerInplace(key);
    return key;
}

bool MemoryFileSystem::CanHandle(const char* path) const
{
    // An empty mount point claims nothing here, although KeyOfPath still accepts relative paths
    // for it.
    return !m_MountPoint.empty() && strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0;
}

bool MemoryFileSystem::IsAbsoluteFilePath(const char* path) const
{
    return CanHandle(path);
}

std::string MemoryFileSystem::ToAbsolute(const char* path) const
{
    return AppendPathName(m_MountPoint, path);
}

void MemoryFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

MemoryFile* MemoryFileSystem::OpenFile(FileEntryData& entry)
{
    return static_cast<MemoryFile*>(entry.handle);
}

size_t MemoryFileSystem::GetNodeCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Nodes.size();
}

// ---- Open files ----

bool MemoryFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    // The key can be built before locking because the mount point does not change after
    // construction.
    const std::string key = KeyOfPath(entry.path);
    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (IsWriting(permission))
        {
            // The reference into the map lets a missing key be inserted and filled with one
            // lookup. Parent directories are neither checked nor created.
            Node*& node = m_Nodes[key];
            if (node == nullptr)
            {
                node = new Node();
                node->data = ORVANE_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
            }
            // Directories and nodes already held for writing are refused. Current readers do not
            // stop a writer: a shared node simply becomes exclusive.
            if (node->data != nullptr && node->lockState != kFileLockExclusive)
            {
                node->lockState = kFileLockExclusive;
                file = ORVANE_NEW(MemoryFile, kMemFile)(kMemFile, node->data, permission);
            }
        }
        else if (permission == kFilePermissionRead)
        {
            auto found = m_Nodes.find(key);
            if (found != m_Nodes.end())
            {
                Node* node = found->second;
                // Any number of readers may pass, each leaving the state shared; only the
                // exclusive state of a file turns them away.
                if (node->data == nullptr || node->lockState != kFileLockExclusive)
                {
                    node->lockState = kFileLockShared;
                    file = ORVANE_NEW(MemoryFile, kMemFile)(kMemFile, node->data, kFilePermissionRead);
                }
            }
        }
    }
    // Reached for a missing file opened for reading, a directory opened for writing or a node held
    // by a writer; entry is left untouched.
    if (file == nullptr)
        return false;

    // Append starts at the end and plain write empties the file first, while read-write keeps the
    // existing content.
    bool ready = file->IsOpen();
    if (ready && permission == kFilePermissionAppend)
        ready = file->Seek(0, kFileOriginEnd);
    else if (ready && permission == kFilePermissionWrite)
        ready = file->SetLength(0);
    if (!ready)
    {
        // Gives the node back: reopening it must not find it held for writing.
        entry.handle = file;
        // Close takes the file from entry.handle, so the handle is set before this call. It also
        // clears lastError, so the error is stored afterwards.
        Close(entry);
        entry.lastError = kFileSystemErrorOther;
        return false;
    }
    entry.handler = this;
    entry.accessorHandler = this;
    entry.handle = file;
    return true;
}

bool MemoryFileSystem::Close(FileEntryData& entry)
{
    MemoryFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    // The file goes before the reference count is examined, since its own hold on the data would
    // otherwise still be counted.
    ORVANE_DELETE(file, kMemFile);
    entry.handle = nullptr;
    entry.lastError = kFileSystemErrorNone;

    Mutex::AutoLock lock(m_Mutex);
    // The node is found again by path, so entry.path must still be the one that was opened. If the
    // node was deleted meanwhile, closing still succeeds.
    auto found = m_Nodes.find(KeyOfPath(entry.path));
    if (found != m_Nodes.end())
    {
        Node* node = found->second;
        // A count of 1 means only the node refers to the data. With two readers open, the first
        // Close leaves the state as it is and the second resets it.
        if (node->data == nullptr || node->data->GetRefCount() == 1)
            node->lockState = kFileLockRelease;
    }
    return true;
}

bool MemoryFileSystem::Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = OpenFile(entry);
    // On an entry that is not open the call fails without touching bytesRead; the sequential
    // overload and both Write overloads behave alike.
    return file != nullptr && file->Read(position, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* buffer,
                             uint64_t* bytesWritten)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Write(position, size, buffer, bytesWritten);
}

bool MemoryFileSystem::Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Write(size, buffer, bytesWritten);
}

bool MemoryFileSystem::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntryData& entry)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::SetLength(FileEntryData& entry, uint64_t length)
{
    MemoryFile* file = OpenFile(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(FileEntryData& entry)
{
    // An open entry asks its file, which still works after the node was deleted; otherwise the
    // path is looked up, and a missing node or a directory counts as 0.
    if (MemoryFile* file = OpenFile(entry))
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes.find(KeyOfPath(entry.path));
    if (found == m_Nodes.end() || found->second->data == nullptr)
        return 0;
    return found->second->data->Size();
}

// ---- Paths ----

bool MemoryFileSystem::Exists(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Nodes.count(KeyOfPath(entry.path)) != 0;
}

bool MemoryFileSystem::IsDir(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes.find(KeyOfPath(entry.path));
    return found != m_Nodes.end() && found->second->data == nullptr;
}

bool MemoryFileSystem::IsLocked(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes.find(KeyOfPath(entry.path));
    // Only a writer counts as a lock; a file open for reading reports false.
    return found != m_Nodes.end() && found->second->data != nullptr && found->second->lockState == kFileLockExclusive;
}

DateTime MemoryFileSystem::LastModified(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes.find(KeyOfPath(entry.path));
    return found != m_Nodes.end() ? found->second->lastModified : DateTime();
}

bool MemoryFileSystem::Parent(FileEntryData& entry, std::string& parentPath)
{
    // parentPath is filled in even when the result is false, which means only that no node exists
    // for it.
    parentPath = DeleteLastPathNameComponent(entry.path);
    Mutex::AutoLock lock(m_Mutex);
    return m_Nodes.count(KeyOfPath(parentPath.c_str())) != 0;
}

const char* MemoryFileSystem::Filename(FileEntryData& entry)
{
    return FilenameOfPath(entry.path);
}

bool MemoryFileSystem::CreateAsFile(FileEntryData& entry)
{
    const std::string key = KeyOfPath(entry.path);
    Mutex::AutoLock lock(m_Mutex);
    // An existing file or directory under the same key is never replaced, and keys ignore case, so
    // "A.txt" blocks "a.txt".
    if (m_Nodes.count(key) != 0)
        return false;
    Node* node = new Node();
    node->data = ORVANE_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
    m_Nodes[key] = node;
    return true;
}

bool MemoryFileSystem::CreateAsDir(FileEntryData& entry)
{
    const std::string key = KeyOfPath(StandardizePathName(entry.path).c_str());
    Mutex::AutoLock lock(m_Mutex);
    if (m_Nodes.count(key) != 0)
        return false;
    m_Nodes[key] = new Node();
    return true;
}

// The iterator is invalid afterwards, so callers that walk the map must step past the node first.
void MemoryFileSystem::EraseNode(std::map<std::string, Node*>::iterator node)
{
    if (node->second->data != nullptr)
        node->second->data->Release(kMemFile);
    delete node->second;
    m_Nodes.erase(node);
}

bool MemoryFileSystem::Delete(FileEntryData& entry, bool recursive)
{
    const std::string key = KeyOfPath(entry.path);
    if (key.empty())
        return false; // the root stays
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes.find(key);
    if (found == m_Nodes.end())
        return false;
    if (found->second->data == nullptr)
    {
        const std::string prefix = key + "/";
        // Children sort together from "key/" onwards. Deleting "folder" therefore reaches
        // "folder/inner" but not "folderx", whose 'x' sorts after '/'.
        auto child = m_Nodes.lower_bound(prefix);
        const bool hasChildren = child != m_Nodes.end() && HasChildPrefix(child->first, prefix);
        if (hasChildren && !recursive)
            return false;
        // The post-increment moves child on before its old position is erased; erasing from a map
        // leaves other iterators valid.
        while (child != m_Nodes.end() && HasChildPrefix(child->first, prefix))
            EraseNode(child++);
    }
    EraseNode(m_Nodes.find(key));
    return true;
}

bool MemoryFileSystem::AtomicMove(FileEntryData& source, FileEntryData& destination)
{
    const std::string from = KeyOfPath(source.path);
    const std::string to = KeyOfPath(destination.path);
    if (from.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_Nodes.find(from);
    if (found == m_Nodes.end() || found->second->data == nullptr)
        return false;
    auto target = m_Nodes.find(to);
    if (target != m_Nodes.end())
    {
        Node* node = target->second;
        // Refuses a directory, a destination being written, and a move onto itself. Paths that
        // differ only in case share a key, so they count as the same file.
        if (node->data == nullptr || node->lockState == kFileLockExclusive || target == found)
            return false;
        node->data->Release(kMemFile);
        // The source's reference is taken over as it stands, so the count is neither raised nor
        // lowered.
        node->data = found->second->data;
    }
    else
    {
        Node* node = new Node();
        node->data = found->second->data;
        m_Nodes[to] = node;
    }
    // EraseNode would release the data that the destination now owns, so the source node is
    // removed by hand.
    delete found->second;
    m_Nodes.erase(found);
    return true;
}

bool MemoryFileSystem::Lock(FileEntryData&, FileLockMode)
{
    // Lock states change only through Open and Close; an explicit request is always refused.
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Touch(FileEntryData&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void*, uint32_t flags)
{
    const std::string key = KeyOfPath(folder);
    const bool absolute = CanHandle(folder);
    Mutex::AutoLock lock(m_Mutex);
    // A missing folder fails, but a file given as the folder succeeds with an empty list, as
    // nothing lies below its key.
    if (!key.empty() && m_Nodes.count(key) == 0)
        return false;

    const std::string prefix = key.empty() ? std::string() : key + "/";
    for (auto it = m_Nodes.lower_bound(prefix); it != m_Nodes.end(); ++it)
    {
        const std::string& candidate = it->first;
        if (candidate.empty())
            continue; // the root itself
        // Keys are sorted, so the first one without the prefix ends the subtree. The root has an
        // empty prefix and runs to the end of the map.
        if (!prefix.empty() && !HasChildPrefix(candidate, prefix))
            break;
        // A further slash marks a deeper level: below "a/", "a/b" is listed and "a/b/c" is
        // skipped.
        if (!recursive && candidate.find('/', prefix.size()) != std::string::npos)
            continue;

        // Results take the form of the request, with the mount point or relative, but their key
        // part is in lower case.
        const std::string path = absolute ? m_MountPoint + "/" + candidate : candidate;
        FileEntryInfo record;
        if (!CopyPathToBuffer(path.c_str(), path.size(), record.path))
            continue; // no node key is longer than the paths that made it
        record.isDirectory = it->second->data == nullptr;
        record.lastModified = it->second->lastModified;
        record.isHidden = false;
        record.isSymbolicLink = false;
        if (IsFilteredByEnumerationFlags(record, FilenameOfPath(record.path), flags))
            continue;
        out.push_back(record);
    }
    return true;
}
