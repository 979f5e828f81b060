#pragma once
// The handler interfaces of the virtual file system. FileAccessorHandler serves the
// operations on an open file; FileSystemHandler adds the operations on paths. Every
// operation answers false, zero or an empty value when it does nothing, and records the
// reason in the entry's last error where it knows one. Nothing throws.
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstdint>
#include <string>

struct Hash128;
class FileSystemEntry;

class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() = default;

    virtual bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* buffer,
                       uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntryData& entry) = 0;
    virtual bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position(FileEntryData& entry) = 0;
    virtual bool SetLength(FileEntryData& entry, uint64_t length) = 0;
    virtual uint64_t Size(FileEntryData& entry) = 0;

    // Called as an entry without a path handler starts and stops naming this handler: a
    // handler made for one entry (IFileAdapter) lives as long as the entries that name it.
    virtual void RetainForEntry() {}
    virtual void ReleaseForEntry() {}
};

using FileEntryInfoList = dynamic_array<FileEntryInfo>;

class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool CanHandle(const char* path) const = 0;
    virtual std::string ToAbsolute(const char* path) const = 0;
    virtual bool IsAbsoluteFilePath(const char* path) const = 0;
    virtual void InitializeFileEntry(FileEntryData& entry) = 0;
    virtual void DestroyFileEntry(FileEntryData& entry) = 0;
    virtual const char* Name() const = 0;

    virtual bool Parent(FileEntryData& entry, std::string& parentPath) { return false; }
    virtual const char* Filename(FileEntryData& entry) { return nullptr; }
    virtual bool IsDir(FileEntryData& entry) = 0;
    virtual bool IsHidden(FileEntryData& entry) { return NotSupported(entry); }
    virtual bool IsSymLink(FileEntryData& entry) { return NotSupported(entry); }
    virtual DateTime LastModified(FileEntryData& entry)
    {
        NotSupported(entry);
        return DateTime();
    }
    virtual bool IsLocked(FileEntryData& entry) { return NotSupported(entry); }
    virtual bool HasFastHash(FileEntryData& entry, Hash128& hash) { return false; }
    virtual bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) { return false; }
    virtual bool CreateAsFile(FileEntryData& entry) { return false; }
    virtual bool CreateAsDir(FileEntryData& entry) = 0;
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    virtual bool MoveToTrash(FileEntryData& entry)
    {
        Delete(entry, true);
        return true;
    }
    virtual bool Target(FileEntryData& entry, FileSystemEntry& target) { return NotSupported(entry); }
    virtual bool Lock(FileEntryData& entry, FileLockMode mode) { return NotSupported(entry); }
    virtual bool Copy(FileEntryData& source, FileEntryData& destination) { return NotSupported(source); }
    virtual bool AtomicMove(FileEntryData& source, FileEntryData& destination) { return NotSupported(source); }
    virtual OrvaneGUID GetAssetGUID(FileEntryData& entry) { return OrvaneGUID(); }
    virtual bool MakeLocal(FileEntryData& entry, bool flag) { return NotSupported(entry); }
    // Appends the records of folder to out (never clears it). context is passed down to
    // the listings of sub-folders unchanged.
    virtual bool Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void* context,
                           uint32_t flags) = 0;
    virtual bool Touch(FileEntryData& entry) { return NotSupported(entry); }
    virtual bool Exists(FileEntryData& entry) = 0;

protected:
    static bool NotSupported(FileEntryData& entry)
    {
        entry.lastError = kFileSystemErrorNotSupported;
        return false;
    }
};
