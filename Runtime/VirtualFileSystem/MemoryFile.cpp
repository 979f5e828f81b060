/*
 * Gives reference-counted content a cursor and a permission, so several open files can share the
 * same data and each keep its own position. Reads and writes without a position forward to the
 * positioned overloads, and both forms leave the cursor after the bytes transferred. Once Close
 * has cleared the data pointer, reads, writes, seeks and length changes fail and Size gives 0.
 */
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

MemoryFile::MemoryFile(MemLabelIdentifier label, MemoryFileData* data, FilePermission permission)
    : m_Data(data), m_Permission(permission), m_Label(label)
{
    // Content passed in gains a reference here; newly made content already starts with one, which
    // this file keeps.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = ORVANE_NEW(MultiBlocksMemoryFileData, label)(label);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    // Clearing the pointer lets the destructor call Close again after an explicit Close without
    // releasing twice.
    if (m_Data != nullptr)
    {
        m_Data->Release(m_Label);
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Data == nullptr || (m_Permission != kFilePermissionRead && m_Permission != kFilePermissionReadWrite))
        return false;
    *bytesRead = 0;
    // Reading at or past the end succeeds with zero bytes and leaves the cursor alone, so callers
    // detect the end by *bytesRead.
    if (position >= m_Data->Size())
        return true;
    *bytesRead = m_Data->Read(position, size, buffer);
    m_Position = position + *bytesRead;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return Read(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::Write(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    if (m_Data == nullptr || m_Permission == kFilePermissionRead)
        return false;
    *bytesWritten = m_Data->Write(position, size, buffer);
    // A short write still returns true; only *bytesWritten shows that less than size was stored.
    m_Position = position + *bytesWritten;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return Write(m_Position, size, buffer, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileOrigin origin)
{
    if (m_Data == nullptr)
        return false;
    const uint64_t size = m_Data->Size();
    uint64_t target;
    // Negative offsets work through unsigned wraparound: from position 10, offset -4 gives 6.
    if (origin == kFileOriginEnd)
        target = size - static_cast<uint64_t>(offset);
    else if (origin == kFileOriginCurrent)
        target = m_Position + static_cast<uint64_t>(offset);
    else
        target = static_cast<uint64_t>(offset);
    // Unsigned: a target before the start wraps around and fails like one past the end.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || m_Permission == kFilePermissionRead)
        return false;
    // The cursor stays where it is, even if it now lies past the end; a read from there gives zero
    // bytes.
    return m_Data->SetLength(length);
}

uint64_t MemoryFile::Size() const
{
    return m_Data != nullptr ? m_Data->Size() : 0;
}

FileSystemEntry MemoryFile::CreateFileSystemEntry(MemLabelIdentifier label, FilePermission permission, void* buffer,
                                                  uint64_t size, bool takeOwnership)
{
    SingleBlockMemoryFileData* data = ORVANE_NEW(SingleBlockMemoryFileData, label)(label, buffer, size, takeOwnership);
    // The constructor raises the count from one to two, and the Release below brings it back to
    // one.
    MemoryFile* file = ORVANE_NEW(MemoryFile, label)(label, data, permission);
    data->Release(label); // the file holds the only reference
    return IFileAdapter::CreateFileSystemEntry(label, file, true);
}
