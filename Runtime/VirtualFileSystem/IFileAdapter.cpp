#include "Runtime/VirtualFileSystem/IFileAdapter.h"

#include "Runtime/VirtualFileSystem/IFile.h"

FileSystemEntry IFileAdapter::CreateFileSystemEntry(MemLabelIdentifier label, IFile* file, bool ownsFile)
{
    FileSystemEntry entry;
    entry.accessorHandler = ORVANE_NEW(IFileAdapter, label)(label, file, ownsFile);
    return entry;
}

bool IFileAdapter::Open(FileEntryData& entry, FilePermission, FileAutoBehavior)
{
    entry.handle = m_File;
    return true;
}

bool IFileAdapter::Read(FileEntryData&, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File->Read(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntryData&, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File->Read(size, buffer, bytesRead);
}

bool IFileAdapter::Write(FileEntryData&, uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return m_File->Write(position, size, buffer, bytesWritten);
}

bool IFileAdapter::Write(FileEntryData&, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return m_File->Write(size, buffer, bytesWritten);
}

bool IFileAdapter::Seek(FileEntryData&, int64_t offset, FileOrigin origin)
{
    return m_File->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileEntryData&)
{
    return m_File->Position();
}

bool IFileAdapter::SetLength(FileEntryData&, uint64_t length)
{
    return m_File->SetLength(length);
}

uint64_t IFileAdapter::Size(FileEntryData&)
{
    return m_File->Size();
}

bool IFileAdapter::Close(FileEntryData& entry)
{
    bool result = true;
    if (m_OwnsFile)
    {
        result = m_File->Close();
        ORVANE_DELETE(m_File, m_Label);
    }
    entry.accessorHandler = nullptr;
    entry.handle = nullptr;
    const MemLabelIdentifier label = m_Label;
    IFileAdapter* self = this;
    ORVANE_DELETE(self, label);
    return result;
}
