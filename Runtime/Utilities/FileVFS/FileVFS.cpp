/*
 * Serves each call with a FileSystemEntry or FileAccessor that lives only for that call, or with
 * the mounted file system directly; no state is kept here between calls. Functions that need the
 * file system object ask FileSystemIsMounted first, so they can be called before it is mounted.
 * Some paths are made absolute through Absolute first, while others are handed on as given.
 */
#include "Runtime/Utilities/FileVFS/FileVFS.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
// Without a mounted file system there is no current directory to apply, so the path comes back
// unchanged.
std::string Absolute(const std::string& path)
{
    return FileSystemIsMounted() ? GetFileSystem().ToAbsolute(path.c_str()) : path;
}
} // namespace

bool IsDirectoryCreated(const std::string& path)
{
    FileSystemEntry entry(Absolute(path));
    return entry.FolderExists();
}

bool IsFileCreated(const std::string& path)
{
    FileSystemEntry entry(Absolute(path));
    // Both tests are needed: a missing path is not a directory either.
    return !entry.IsDir() && entry.Exists();
}

bool IsAbsoluteFilePath(const std::string& path)
{
    return FileSystemIsMounted() && GetFileSystem().IsAbsoluteFilePath(path.c_str());
}

std::string PathToAbsolutePath(const std::string& path)
{
    return Absolute(path);
}

bool GetFolderContentsAtPath(const std::string& path, uint32_t flags, std::set<std::string>& paths)
{
    if (!FileSystemIsMounted())
        return true;
    FileEntryInfoList list(kMemFile);
    GetFileSystem().Enumerate(path.c_str(), list, false, flags);
    // Adds to whatever the set already holds, so one set can gather several folders; a path that
    // is already there is not repeated.
    for (const FileEntryInfo& record : list)
        paths.insert(record.path);
    return true;
}

bool ReadStringFromFile(std::string* text, const std::string& path)
{
    FileSystemEntry entry(path);
    const uint64_t size = entry.Size();
    FileAccessor file;
    if (!file.Open(entry, kFilePermissionRead))
        return false;
    // Resizing waits until the open has succeeded, which is what keeps the caller's text intact
    // when it fails.
    text->resize(static_cast<size_t>(size));
    uint64_t got = 0;
    // An empty file skips the read, as there is nothing to fetch, and counts as a success.
    const bool read = size == 0 || file.Read(0, size, text->data(), &got);
    file.Close();
    if (!read)
    {
        text->clear();
        return false;
    }
    return size == 0 || got == size;
}

bool WriteBytesToFile(const void* data, uint64_t size, const std::string& path)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFilePermissionWrite))
        return false;
    uint64_t written = 0;
    const bool result = file.Write(size, data, &written);
    file.Close();
    return result;
}

bool DeleteFileOrDirectory(const std::string& path)
{
    // The true asks for a recursive delete, so a folder goes together with its contents.
    return FileSystemIsMounted() && GetFileSystem().Delete(path.c_str(), true);
}

bool CreateDirectory(const std::string& path)
{
    const std::string absolute = Absolute(path);
    FileSystemEntry entry(absolute);
    // Checked before creating, so a file that stands at the path gives false without a message;
    // only a failed creation prints one.
    if (entry.Exists())
        return entry.IsDir();
    if (entry.CreateAsDir())
        return true;
    printf_console("CreateDirectory '%s' failed: %s\n", absolute.c_str(),
                   FileSystemIsMounted() ? GetFileSystem().LastErrorMessage().c_str() : "");
    return false;
}

uint64_t GetFileLength(const std::string& path)
{
    FileSystemEntry entry(path);
    return entry.Size();
}

bool SetFileFlags(const std::string& path, uint32_t mask, uint32_t flags)
{
    FileSystemEntry entry(path);
    return entry.SetFlags(mask, flags);
}

bool IsPathCreated(const std::string& path)
{
    FileSystemEntry entry(path);
    return entry.Exists();
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    FileSystemEntry entry(path);
    return entry.IsLocked();
}

bool ReadFromFile(const std::string& path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFilePermissionRead))
        return false;
    uint64_t got = 0;
    // Reading 5 bytes at position 6 of "hello world" fills the buffer with "world" and adds no
    // terminator.
    const bool result = file.Read(position, size, buffer, &got);
    file.Close();
    return result;
}
