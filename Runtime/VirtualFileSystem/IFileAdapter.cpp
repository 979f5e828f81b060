/*
 * Forwards the operations on an entry to one IFile and counts the entries that name the adapter.
 * CreateFileSystemEntry hands out the first counted entry, and the adapter deletes itself when the
 * count falls to zero. An owned file ends at Close or, failing that, in the destructor.
 */
#include "Runtime/VirtualFileSystem/IFileAdapter.h"

#include "Runtime/VirtualFileSystem/IFile.h"

FileSystemEntry IFileAdapter::CreateFileSystemEntry(MemLabelIdentifier label, IFile* file, bool ownsFile)
{
    FileSystemEntry entry;
    IFileAdapter* adapter = ORVANE_NEW(IFileAdapter, label)(label, file, ownsFile);
    // The pointer is assigned directly below, so this entry must be counted by hand; otherwise its
    // release would take the count below zero.
    adapter->RetainForEntry();
    entry.accessorHandler = adapter;
    return entry;
}

IFileAdapter::~IFileAdapter()
{
    bool ignored = true;
    CloseOwnedFile(ignored);
}

void IFileAdapter::RetainForEntry()
{
    m_Entries.fetch_add(1, std::memory_order_relaxed);
}

void IFileAdapter::ReleaseForEntry()
{
    // fetch_sub returns the old value, so 1 marks the last holder. The acquire-release order makes
    // the other holders' work visible before the deletion.
    if (m_Entries.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied first, because m_Label is destroyed with the object.
    const MemLabelIdentifier label = m_Label;
    IFileAdapter* self = this;
    ORVANE_DELETE(self, label);
}

void IFileAdapter::CloseOwnedFile(bool& result)
{
    // Close and the destructor both come here; a null file ends the second visit. A file not owned
    // stays open and usable, and result keeps the caller's value.
    if (!m_OwnsFile || m_File == nullptr)
        return;
    result = m_File->Close();
    ORVANE_DELETE(m_File, m_Label);
}

bool IFileAdapter::Open(FileEntryData& entry, FilePermission, FileAutoBehavior)
{
    entry.handle = m_File;
    return m_File != nullptr;
}

bool IFileAdapter::Read(FileEntryData&, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File != nullptr && m_File->Read(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntryData&, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File != nullptr && m_File->Read(size, buffer, bytesRead);
}

bool IFileAdapter::Write(FileEntryData&, uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return m_File != nullptr && m_File->Write(position, size, buffer, bytesWritten);
}

bool IFileAdapter::Write(FileEntryData&, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return m_File != nullptr && m_File->Write(size, buffer, bytesWritten);
}

bool IFileAdapter::Seek(FileEntryData&, int64_t offset, FileOrigin origin)
{
    return m_File != nullptr && m_File->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileEntryData&)
{
    return m_File != nullptr ? m_File->Position() : 0;
}

bool IFileAdapter::SetLength(FileEntryData&, uint64_t length)
{
    return m_File != nullptr && m_File->SetLength(length);
}

uint64_t IFileAdapter::Size(FileEntryData&)
{
    return m_File != nullptr ? m_File->Size() : 0;
}

bool IFileAdapter::Close(FileEntryData& entry)
{
    bool result = true;
    CloseOwnedFile(result);
    entry.accessorHandler = nullptr;
    entry.handle = nullptr;
    ReleaseForEntry(); // the closing entry named the adapter until now; this may be the last
    return result;
}
