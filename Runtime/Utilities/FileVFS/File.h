#pragma once
// File: the engine's plain open file over the virtual file system. Closed or open; opening
// an open File first releases what it held. One thread at a time.
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class FileSystemEntry;
class FileAccessor;

class File
{
public:
    using Permission = FilePermission;
    using LockMode = FileLockMode;
    // Bit 1: no retry prompt kind (none is shown either way); bit 2: retry a failed open
    // (five attempts, 0.2 seconds apart).
    enum AutoBehavior : int32_t
    {
        kNormalBehavior = 0,
        kSilentReturnOnOpenFail = 1,
        kRetryOnOpenFail = 2,
    };

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, Permission permission, int behavior = kNormalBehavior);
    bool OpenFileSystemEntry(const FileSystemEntry& entry, Permission permission, int behavior = kNormalBehavior);
    // Logs "Closing file <path>" when the close fails; true when nothing was open.
    bool Close();

    // Reads at position; the position becomes position + bytes read.
    uint64_t Read(uint64_t position, void* buffer, uint64_t size);
    // Reads at the handler's current position.
    uint64_t Read(void* buffer, uint64_t size);
    // True when every byte was written; the position advances by the bytes written.
    bool Write(const void* buffer, uint64_t size);

    bool Lock(LockMode mode, bool wait);
    uint64_t GetFileLength();
    bool IsValid() const;
    uint64_t GetPosition() const { return m_Position; }

    static void SetCurrentDirectory(const std::string& path);
    static std::string GetCurrentDirectory();
    static void CleanupClass();

private:
    std::unique_ptr<FileSystemEntry> m_Entry;
    std::unique_ptr<FileAccessor> m_Accessor;
    uint64_t m_Position = 0;
};
