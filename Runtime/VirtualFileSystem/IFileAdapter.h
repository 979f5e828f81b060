#pragma once
// IFileAdapter: presents an IFile as a file-system entry without a path handler, so code
// that takes an entry can read an in-memory file. Opening puts the file into the entry;
// closing closes (and, when owned, destroys) the file. The adapter itself belongs to the
// entries that name it: each copy of the entry holds it, and the last one to let go destroys
// it, with an owned file that was never closed.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <atomic>

class IFile;

class IFileAdapter : public FileAccessorHandler
{
public:
    static FileSystemEntry CreateFileSystemEntry(MemLabelIdentifier label, IFile* file, bool ownsFile);

    IFileAdapter(MemLabelIdentifier label, IFile* file, bool ownsFile)
        : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
    {
    }
    ~IFileAdapter() override;

    // Once an owned file is closed, every entry still naming the adapter answers false or 0.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    // The closing entry lets go of the adapter.
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntryData& entry) override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(FileEntryData& entry) override;

    void RetainForEntry() override;
    void ReleaseForEntry() override;

private:
    void CloseOwnedFile(bool& result);

    IFile* m_File;
    MemLabelIdentifier m_Label;
    bool m_OwnsFile;
    std::atomic<int> m_Entries{0};
};
