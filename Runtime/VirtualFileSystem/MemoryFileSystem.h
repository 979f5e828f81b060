#pragma once
// MemoryFileSystem: a handler whose files live in memory as multi-block file data. Node
// keys are case-insensitive relative paths below the mount point; the empty key is the
// root directory. Several readers may share a file; a second writer is refused while one
// is open. Deleting a node while a file on it is open leaves the open file working on the
// data until it is closed.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <map>
#include <string>

class MultiBlocksMemoryFileData;
class MemoryFile;

class MemoryFileSystem : public FileSystemHandler
{
public:
    struct Node
    {
        MultiBlocksMemoryFileData* data = nullptr; // null for a directory
        DateTime lastModified;
        FileLockMode lockState = kFileLockRelease; // 8 not open, 1 reading, 2 writing
    };

    explicit MemoryFileSystem(const char* mountPoint);
    ~MemoryFileSystem() override;

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(FileEntryData& entry) override;

    // Claims the paths that begin with the mount point.
    bool CanHandle(const char* path) const override;
    std::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "Memory"; }

    bool Parent(FileEntryData& entry, std::string& parentPath) override;
    const char* Filename(FileEntryData& entry) override;
    bool IsDir(FileEntryData& entry) override;
    bool IsHidden(FileEntryData&) override { return false; }
    bool IsSymLink(FileEntryData&) override { return false; }
    DateTime LastModified(FileEntryData& entry) override;
    bool IsLocked(FileEntryData& entry) override;
    bool HasFastHash(FileEntryData&, Hash128&) override { return false; }
    bool SetFlags(FileEntryData&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool MoveToTrash(FileEntryData&) override { return false; }
    bool Target(FileEntryData&, FileSystemEntry&) override { return false; }
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData&, FileEntryData&) override { return false; }
    bool AtomicMove(FileEntryData& source, FileEntryData& destination) override;
    OrvaneGUID GetAssetGUID(FileEntryData&) override { return OrvaneGUID(); }
    bool MakeLocal(FileEntryData&, bool) override { return false; }
    bool Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void* context, uint32_t flags) override;
    bool Touch(FileEntryData& entry) override;
    bool Exists(FileEntryData& entry) override;

    // The node key of a path: the part after the mount point (when the path begins with
    // it), without leading '/' and one trailing '/', ASCII lower-cased.
    std::string KeyOfPath(const char* path) const;
    const std::string& GetMountPoint() const { return m_MountPoint; }
    size_t GetNodeCount();

private:
    static MemoryFile* OpenFile(FileEntryData& entry);
    void EraseNode(std::map<std::string, Node*>::iterator node);

    std::map<std::string, Node*> m_Nodes;
    Mutex m_Mutex;
    std::string m_MountPoint;
};
