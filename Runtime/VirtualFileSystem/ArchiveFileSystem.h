#pragma once
// ArchiveFileSystem: the handler that serves the files stored in mounted archives. Each node
// of each mounted archive is an item keyed by the reader's name prefix followed by the node
// path; the archive mounted last wins for equal keys. It claims only paths that begin with its
// mount point at a component boundary. An open file is an ArchiveReadFile, which keeps its
// reader alive and its storage open until it is closed.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/IFile.h"

#include <sparsehash/dense_hash_map>

#include <map>
#include <string>

class ArchiveStorageReader;

class ArchiveReadFile : public IFile
{
public:
    // Holds one reference on the reader and one storage use while open.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveStorageHeader::Node* node);
    ~ArchiveReadFile() override;

    bool IsOpen() const override { return m_Reader != nullptr; }
    bool Close() override;
    // Past the node's end: 0 bytes and false, the position unchanged.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    // From the end the offset is subtracted; the target may be the size itself, not beyond.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() const override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() const override { return m_Node->size; }
    bool Flush() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveStorageHeader::Node* m_Node;
    uint64_t m_Position = 0;
};

class ArchiveFileSystem : public FileSystemHandler
{
public:
    // What a lookup found. The node lives in the reader's directory: once the lookup's lock is
    // left, another thread may unmount and release the archive, so the node's size and flags
    // are copied, and only a retained lookup may use the reader and the node afterwards.
    struct ArchiveItem
    {
        ArchiveStorageReader* reader = nullptr;
        const ArchiveStorageHeader::Node* node = nullptr;
        uint64_t size = 0;
        uint32_t flags = 0;
    };

    explicit ArchiveFileSystem(const char* mountPoint);
    ~ArchiveFileSystem() override;

    // Mounts the archive file at a path, once per path; the reader is owned.
    bool MountArchive(const char* archivePath, const char* namePrefix);
    // Adds an initialised reader the caller keeps owning.
    bool MountArchive(ArchiveStorageReader* reader);
    bool UnmountArchive(ArchiveStorageReader* reader);
    bool HasMountedArchives();
    // With retain, the item's reader gets a reference (taken under the lock) that the caller
    // releases.
    bool FindItemByPath(const char* path, ArchiveItem& item, bool retain = false);
    // Tests: called after each lookup, outside the lock: where another thread may unmount and
    // release the archive meanwhile.
    using LookupObserver = void (*)(void* userData);
    void SetLookupObserverForTests(LookupObserver observer, void* userData);
    std::string GetLocalPath(const char* path) const;
    const std::string& GetMountPoint() const { return m_MountPoint; }

    // The data-archive factory of the virtual file system.
    static FileSystemHandler* CreateDataArchive(const std::string& mountPoint, const std::string& archivePath,
                                                std::string& error);

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData&, uint64_t) override { return false; }
    uint64_t Size(FileEntryData& entry) override;

    bool CanHandle(const char* path) const override;
    std::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override { return CanHandle(path); }
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return "Archive"; }

    bool Parent(FileEntryData& entry, std::string& parentPath) override;
    const char* Filename(FileEntryData& entry) override { return entry.path; }
    bool IsDir(FileEntryData& entry) override;
    bool IsHidden(FileEntryData&) override { return false; }
    bool IsSymLink(FileEntryData&) override { return false; }
    DateTime LastModified(FileEntryData&) override { return DateTime(); }
    bool IsLocked(FileEntryData&) override { return false; }
    bool HasFastHash(FileEntryData&, Hash128&) override { return false; }
    bool SetFlags(FileEntryData&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntryData&) override { return false; }
    bool CreateAsDir(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override { return false; }
    bool MoveToTrash(FileEntryData&) override { return false; }
    bool Target(FileEntryData&, FileSystemEntry&) override { return false; }
    bool Lock(FileEntryData&, FileLockMode) override { return false; }
    bool Copy(FileEntryData&, FileEntryData&) override { return false; }
    OrvaneGUID GetAssetGUID(FileEntryData&) override { return OrvaneGUID(); }
    bool MakeLocal(FileEntryData&, bool) override { return false; }
    bool Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void* context, uint32_t flags) override;
    bool Touch(FileEntryData&) override { return false; }
    bool Exists(FileEntryData& entry) override;

private:
    struct Djb2Hash
    {
        size_t operator()(const std::string& text) const;
    };

    void AddStorage(ArchiveStorageReader* reader);
    void RemoveStorage(ArchiveStorageReader* reader);

    std::string m_MountPoint;
    dynamic_array<ArchiveStorageReader*> m_MountedReaders;
    google::dense_hash_map<std::string, ArchiveStorageReader*, Djb2Hash> m_ReadersByPath;
    Mutex m_Mutex;
    std::map<std::string, ArchiveItem> m_Items;
    LookupObserver m_LookupObserver = nullptr;
    void* m_LookupObserverData = nullptr;
};
