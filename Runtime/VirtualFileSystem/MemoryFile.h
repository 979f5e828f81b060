#pragma once
// MemoryFile: an open in-memory file, holding one reference on its shared content.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/IFile.h"

class MemoryFileData;

class MemoryFile : public IFile
{
public:
    // With data: takes a reference on it. Without: a new multi-block file only this file holds.
    MemoryFile(MemLabelIdentifier label, MemoryFileData* data, FilePermission permission);
    ~MemoryFile() override;

    bool IsOpen() const override { return m_Data != nullptr; }
    // Releases the content; true.
    bool Close() override;
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    // The target may be the size itself, not beyond.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() const override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() const override;
    bool Flush() override { return true; }

    MemoryFileData* GetData() const { return m_Data; }

    // An entry without a path handler over the caller's buffer (owned with takeOwnership:
    // it must then come from ORVANE_MALLOC under label). The file goes away when the entry
    // is closed through an accessor, or else with the last copy of the entry.
    static FileSystemEntry CreateFileSystemEntry(MemLabelIdentifier label, FilePermission permission, void* buffer,
                                                 uint64_t size, bool takeOwnership);

private:
    MemoryFileData* m_Data;
    FilePermission m_Permission;
    MemLabelIdentifier m_Label;
    uint64_t m_Position = 0;
};
