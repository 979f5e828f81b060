#pragma once
// FileSystemEntry: a path and the handler that serves it, built on the stack for each
// query (no allocation). FileAccessor: an open file reached through an entry's accessor
// handler.
//
// An entry's handler is fixed when its path is set: mounting a handler later does not
// re-route existing entries. An entry does not own its open file; closing is the
// accessor's job.
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <cstdint>
#include <string>

class FileAccessor;

class FileSystemEntry : public FileEntryData
{
public:
    FileSystemEntry() = default;
    explicit FileSystemEntry(const char* path) { Set(path); }
    explicit FileSystemEntry(const std::string& path) { Set(path.c_str(), path.size()); }
    // Copies path and handlers (handle null, last error 0) and lets the handler set the copy up.
    FileSystemEntry(const FileSystemEntry& other) { CopyFrom(other); }
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    // Resets the entry, then takes the path (every '\' turned into '/') and the handler the
    // file system picks for it. A path longer than kMaxPathLength is refused with an error:
    // the entry stays empty, without a handler, and its last error is kFileSystemErrorOther.
    void Set(const char* path);
    void Set(const char* path, size_t length);
    void Set(const std::string& path) { Set(path.c_str(), path.size()); }

    const char* Path() const { return path; }
    // After the last '/', else after the last '\', else the whole path.
    const char* Filename() const;

    bool Exists();
    bool IsDir();
    bool FolderExists() { return IsDir() && Exists(); }
    bool IsLocked();
    bool CreateAsFile();
    bool CreateAsDir();
    bool Delete(bool recursive);
    bool SetFlags(uint32_t mask, uint32_t flags);
    uint64_t Size();

    // On success, with an accessor, the accessor takes over the lock's open file.
    bool Lock(FileLockMode mode, FileAccessor* accessor = nullptr);

    bool CopyTo(FileSystemEntry& destination, uint32_t flags);
    bool Move(FileSystemEntry& destination, uint32_t flags);
    bool MoveByCopying(FileSystemEntry& destination, uint32_t flags);

    bool SameHandlersAs(const FileEntryData& other) const
    {
        return handler == other.handler && accessorHandler == other.accessorHandler;
    }

private:
    void CopyFrom(const FileEntryData& other);
    void Reset();
};

// Copies the content of one file into another through two accessors (source read,
// destination created or truncated), in chunks of at most 65536 bytes through one buffer.
// True when every byte arrived and the destination closed cleanly.
bool CopyFileContents(const FileSystemEntry& source, const FileSystemEntry& destination);

class FileAccessor
{
public:
    FileAccessor() = default;
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
    virtual ~FileAccessor();

    bool Open(const FileSystemEntry& entry, FilePermission permission,
              FileAutoBehavior behavior = kFileAutoBehaviorNone);
    bool Open(const char* path, FilePermission permission, FileAutoBehavior behavior = kFileAutoBehaviorNone);

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool Write(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t Position();
    bool SetLength(uint64_t length);
    uint64_t Size();
    // True when never opened.
    bool Close();

    FileSystemEntry& GetEntry() { return m_Entry; }
    const FileSystemEntry& GetEntry() const { return m_Entry; }
    FileSystemError GetLastError() const { return m_Entry.lastError; }

private:
    friend class FileSystemEntry; // Lock hands its open file over
    FileSystemEntry m_Entry;
    bool m_Opened = false;
};
