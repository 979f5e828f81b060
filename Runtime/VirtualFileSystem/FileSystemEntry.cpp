/*
 * Binds a path to its handler and forwards file operations to it. Set cleans up the old state,
 * stores the path, asks the file system for a handler and lets that handler prepare the entry.
 * Queries about the path go through handler, while open files and sizes go through
 * accessorHandler; without the one it needs, a call returns false or 0. FileAccessor works on its
 * own copy of an entry and carries the open file in that copy's handle, which ordinary copying
 * never duplicates.
 */
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <cstring>

// ---- FileSystemEntry ----

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    // Reset would wipe the path before it could be copied if both were the same entry. For
    // different ones it must come first, so that the old handler is told before its fields are
    // overwritten.
    if (this != &other)
    {
        Reset();
        CopyFrom(other);
    }
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    Reset();
}

void FileSystemEntry::CopyFrom(const FileEntryData& other)
{
    memcpy(path, other.path, kPathBufferSize);
    path[kPathBufferSize - 1] = '\0';
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    // An open file stays with the entry that holds it; sharing the handle would let two accessors
    // close it.
    handle = nullptr;
    lastError = kFileSystemErrorNone;
    // The copy keeps the handler already chosen, with no new lookup. An entry that has only an
    // accessor handler takes a reference instead, which Reset gives back.
    if (handler != nullptr)
        handler->InitializeFileEntry(*this);
    else if (accessorHandler != nullptr)
        accessorHandler->RetainForEntry();
}

void FileSystemEntry::Reset()
{
    // This mirrors the two branches of CopyFrom and has to run before the fields are cleared,
    // since the handler receives the entry as it was.
    if (handler != nullptr)
        handler->DestroyFileEntry(*this);
    else if (accessorHandler != nullptr)
        accessorHandler->ReleaseForEntry();
    path[0] = '\0';
    handler = nullptr;
    accessorHandler = nullptr;
    handle = nullptr;
    lastError = kFileSystemErrorNone;
}

void FileSystemEntry::Set(const char* text)
{
    Set(text, text != nullptr ? strlen(text) : 0);
}

void FileSystemEntry::Set(const char* text, size_t length)
{
    // The text must not point into this entry's own path, because Reset empties that buffer before
    // the copy below.
    Reset();
    if (text == nullptr)
        return;
    if (!CopyPathToBuffer(text, length, path))
    {
        ErrorString(
            Format("Path is too long (%zu characters, at most %zu allowed): '%.64s...'", length, kMaxPathLength, text)
                .c_str());
        lastError = kFileSystemErrorOther;
        return;
    }
    // Has to precede the lookup, since handlers compare prefixes: "archive:\a" becomes
    // "archive:/a" and only then matches the bundle root.
    ConvertSeparatorsToOrvane(path);
    // The path is kept without a handler, and mounting a file system later does not supply one;
    // Set has to be called again.
    if (!FileSystemIsMounted())
        return;
    handler = GetFileSystem().GetHandlerForPath(path);
    if (handler != nullptr)
        handler->InitializeFileEntry(*this);
}

const char* FileSystemEntry::Filename() const
{
    return FilenameOfPath(path);
}

bool FileSystemEntry::Exists()
{
    // False therefore also covers an entry without a handler, and lastError is not changed in that
    // case.
    return handler != nullptr && handler->Exists(*this);
}

bool FileSystemEntry::IsDir()
{
    return handler != nullptr && handler->IsDir(*this);
}

bool FileSystemEntry::IsLocked()
{
    return handler != nullptr && handler->IsLocked(*this);
}

bool FileSystemEntry::CreateAsFile()
{
    return handler != nullptr && handler->CreateAsFile(*this);
}

bool FileSystemEntry::CreateAsDir()
{
    return handler != nullptr && handler->CreateAsDir(*this);
}

bool FileSystemEntry::Delete(bool recursive)
{
    return handler != nullptr && handler->Delete(*this, recursive);
}

bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t flags)
{
    return handler != nullptr && handler->SetFlags(*this, mask, flags);
}

uint64_t FileSystemEntry::Size()
{
    return accessorHandler != nullptr ? accessorHandler->Size(*this) : 0;
}

bool FileSystemEntry::Lock(FileLockMode mode, FileAccessor* accessor)
{
    if (handler == nullptr || !handler->Lock(*this, mode))
        return false;
    if (accessor != nullptr)
    {
        // The assignment leaves the copy's handle null, so the open file is moved over by hand.
        // Clearing it here afterwards leaves the accessor as the one holder, and m_Opened makes
        // its destructor close the file.
        accessor->m_Entry = *this;
        accessor->m_Entry.handle = handle;
        accessor->m_Opened = true;
        handle = nullptr;
    }
    return true;
}

// ---- FileAccessor ----

FileAccessor::~FileAccessor()
{
    if (m_Opened)
        Close();
}

bool FileAccessor::Open(const FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior)
{
    if (m_Opened)
    {
        // The file held so far is closed, not dropped (entry may be this accessor's own).
        const FileSystemEntry next(entry);
        Close();
        // Without this the nested call would enter the same branch again and never end.
        m_Opened = false;
        return Open(next, permission, behavior);
    }
    m_Entry = entry;
    // If the caller passed this accessor's own entry, the assignment above did nothing, so the
    // handle is cleared explicitly.
    m_Entry.handle = nullptr;
    // Set before the handler tries to open, so Close reaches the handler after a failed open as
    // well.
    m_Opened = true;
    if (m_Entry.accessorHandler == nullptr)
        return false;
    return m_Entry.accessorHandler->Open(m_Entry, permission, behavior);
}

bool FileAccessor::Open(const char* path, FilePermission permission, FileAutoBehavior behavior)
{
    const FileSystemEntry entry(path);
    return Open(entry, permission, behavior);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    // Without an accessor handler the call stops before the handler, and bytesRead keeps whatever
    // value the caller gave it.
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.accessorHandler != nullptr &&
           m_Entry.accessorHandler->Read(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Write(m_Entry, size, buffer, bytesWritten);
}

bool FileAccessor::Write(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return m_Entry.accessorHandler != nullptr &&
           m_Entry.accessorHandler->Write(m_Entry, position, size, buffer, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileOrigin origin)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    return m_Entry.accessorHandler != nullptr ? m_Entry.accessorHandler->Position(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->SetLength(m_Entry, length);
}

uint64_t FileAccessor::Size()
{
    return m_Entry.accessorHandler != nullptr ? m_Entry.accessorHandler->Size(m_Entry) : 0;
}

bool FileAccessor::Close()
{
    if (!m_Opened)
        return true;
    // An accessor whose Open found no accessor handler counts as opened, so closing it returns
    // false rather than true.
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Close(m_Entry);
}
