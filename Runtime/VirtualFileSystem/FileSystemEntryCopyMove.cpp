// Copying and moving entries, also across handlers and devices. A move first tries the
// handler's atomic rename; otherwise it copies and deletes, optionally keeping a ".bak"
// backup of a destination it replaces, and rolls back when a step fails so that the
// source (and a replaced destination) survive every failure.
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
constexpr uint64_t kCopyChunkSize = 65536;

bool IsCrossHandlerError(FileSystemError error)
{
    return error == kFileSystemErrorCrossDevice || error == kFileSystemErrorNotSupported;
}

// Handlers without links answer "not supported"; the question leaves no error behind.
bool EntryIsSymbolicLink(FileSystemEntry& entry)
{
    const FileSystemError saved = entry.lastError;
    const bool link = entry.handler->IsSymLink(entry);
    entry.lastError = saved;
    return link;
}

void DeleteCopiedData(FileSystemEntry& source, FileSystemEntry& destination)
{
    // Nothing copied yet is nothing to clean up.
    if (destination.Exists() && !destination.Delete(true))
        ErrorString(Format("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                           source.Path(), destination.Path())
                        .c_str());
}
} // namespace

bool CopyFileContents(const FileSystemEntry& source, const FileSystemEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    if (!reader.Open(source, kFilePermissionRead) || !writer.Open(destination, kFilePermissionWrite))
        return false;
    const uint64_t size = reader.Size();
    if (size == 0)
        return writer.Close();

    dynamic_array<uint8_t> buffer(kMemFile);
    buffer.resize_uninitialized(static_cast<size_t>(size < kCopyChunkSize ? size : kCopyChunkSize));
    uint64_t written = 0;
    while (written < size)
    {
        uint64_t got = 0;
        if (!reader.Read(buffer.size(), buffer.data(), &got) || got == 0)
        {
            writer.Close();
            return false;
        }
        uint64_t put = 0;
        if (!writer.Write(got, buffer.data(), &put) || put != got)
            return false;
        written += put;
    }
    return writer.Close();
}

bool FileSystemEntry::CopyTo(FileSystemEntry& destination, uint32_t flags)
{
    if (handler == nullptr || destination.handler == nullptr)
        return false;
    if (flags & kCopyMoveDeleteDestination)
        destination.Delete(true);

    // A link is never followed: one that leads back into the tree would copy it again inside
    // itself. The handler copies it as a link; across handlers it is left out.
    if (EntryIsSymbolicLink(*this))
    {
        if (SameHandlersAs(destination))
            return handler->Copy(*this, destination);
        WarningString(Format("The symbolic link '%s' was not copied to '%s': a link is only copied within one file "
                             "system.",
                             Path(), destination.Path())
                          .c_str());
        return true;
    }

    if (IsDir())
    {
        destination.CreateAsDir();
        FileEntryInfoList list(kMemFile);
        // A listing that fails part-way would make a partial copy look complete, and a move
        // would then delete the source: it fails the copy.
        if (!handler->Enumerate(path, list, false, nullptr, 0))
            return false;
        for (const FileEntryInfo& record : list)
        {
            FileSystemEntry child(record.path);
            FileSystemEntry target(AppendPathName(destination.Path(), child.Filename()));
            if (!child.CopyTo(target, kCopyMoveDeleteDestination))
                return false;
        }
        return true;
    }

    if (SameHandlersAs(destination))
        return handler->Copy(*this, destination);
    return CopyFileContents(*this, destination);
}

bool FileSystemEntry::Move(FileSystemEntry& destination, uint32_t flags)
{
    if (handler == nullptr || destination.handler == nullptr)
        return false;
    if (SameHandlersAs(destination))
    {
        if (handler->AtomicMove(*this, destination))
            return true;
        if (!IsCrossHandlerError(lastError))
            return false;
    }
    else
    {
        lastError = kFileSystemErrorCrossDevice;
    }

    FileSystemEntry backup;
    bool hasBackup = false;
    if ((flags & (kCopyMoveDeleteDestination | kCopyMoveKeepBackup)) == kCopyMoveKeepBackup && destination.Exists())
    {
        backup.Set(AppendPathNameExtension(destination.Path(), "bak"));
        if (!backup.SameHandlersAs(destination) || backup.handler == nullptr)
        {
            destination.lastError = kFileSystemErrorCrossDevice;
            return false;
        }
        if (!destination.handler->AtomicMove(destination, backup))
            return false;
        backup.SetFlags(11, 3);
        hasBackup = true;
    }

    if (MoveByCopying(destination, flags))
    {
        if (hasBackup && !backup.Delete(true))
            ErrorString(Format("Unable to delete backup after file move operation from '%s' to '%s'.", Path(),
                               destination.Path())
                            .c_str());
        return true;
    }

    if (hasBackup && !backup.handler->AtomicMove(backup, destination))
        ErrorString(Format("Error while rolling data back after failed file move operation from '%s' to '%s'. "
                           "Backup is located at '%s'",
                           Path(), destination.Path(), backup.Path())
                        .c_str());
    return false;
}

bool FileSystemEntry::MoveByCopying(FileSystemEntry& destination, uint32_t flags)
{
    if (!CopyTo(destination, flags))
    {
        DeleteCopiedData(*this, destination);
        return false;
    }

    if (!IsDir())
    {
        if (Delete(false))
            return true;
        if (!destination.Delete(false))
            ErrorString(Format("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                               Path(), destination.Path())
                            .c_str());
        return false;
    }

    // The source directory is first renamed out of the way, so a delete that fails half-way
    // leaves what is left of it under the "tmp" name rather than a half-deleted source.
    FileSystemEntry temporary(AppendPathNameExtension(Path(), "tmp"));
    FileSystemEntry* doomed = &temporary;
    if (!temporary.SameHandlersAs(*this) || temporary.handler == nullptr)
    {
        lastError = kFileSystemErrorCrossDevice;
        doomed = this;
    }
    else if (!handler->AtomicMove(*this, temporary))
    {
        if (!IsCrossHandlerError(lastError))
        {
            DeleteCopiedData(*this, destination);
            return false;
        }
        doomed = this;
    }

    if (doomed->Delete(true))
        return true;

    lastError = doomed->lastError;
    if (!destination.CopyTo(*this, kCopyMoveRollBack))
    {
        ErrorString(Format("Error while rolling data back after failed file move operation from '%s' to '%s'. "
                           "Backup is located at '%s'",
                           Path(), destination.Path(), destination.Path())
                        .c_str());
        return false;
    }
    // The source is whole again; the copy goes, so a replaced destination can be restored.
    destination.Delete(true);
    return false;
}
