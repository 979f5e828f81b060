/*
 * Serves the virtual file system from a POSIX disk, with stdio streams for open files and system
 * calls for paths. Open puts a FILE* into the entry's handle and names this handler in the entry;
 * reads, writes, seeks and locks use that stream until Close takes it out. Path operations need no
 * open file and ask the disk anew on each call. The one-level listing also drives recursive
 * deletion and the lock test on folders. Children being deleted and files being copied go back
 * through FileSystemEntry, so each path finds its own handler.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
// Null while the entry is not open; callers test for that before using the stream.
FILE* Stream(const FileEntryData& entry)
{
    return static_cast<FILE*>(entry.handle);
}

// A read or write error on the stream counts as access denied.
FileSystemError StreamError(FILE* stream)
{
    return ferror(stream) ? kFileSystemErrorAccessDenied : kFileSystemErrorNone;
}

// The text of a link, at most 1023 bytes; false when it cannot be read or is longer.
bool ReadLinkText(const char* path, char (&text)[1024])
{
    const ssize_t length = readlink(path, text, sizeof(text));
    // readlink cuts long text silently and adds no terminator. A full buffer of 1024 bytes may
    // therefore be a cut link and is refused, which also leaves room for the '\0'.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(text))
        return false;
    text[length] = '\0';
    return true;
}

bool SeekStreamTo(FileEntryData& entry, FILE* stream, uint64_t position)
{
    // A position of 2^63 or more would turn negative in the signed off_t, so it is refused before
    // the cast.
    if (position > static_cast<uint64_t>(INT64_MAX) || fseeko(stream, static_cast<off_t>(position), SEEK_SET) != 0)
    {
        entry.lastError = kFileSystemErrorOther;
        return false;
    }
    return true;
}
} // namespace

// Cross-device is kept apart from the other failures so that a caller of AtomicMove can tell that
// a rename is impossible there and copy instead. Codes not listed, such as ENOTDIR, become
// kFileSystemErrorOther.
FileSystemError FileSystemErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return kFileSystemErrorNone;
    case EPERM:
    case EACCES:
        return kFileSystemErrorAccessDenied;
    case ENOENT:
        return kFileSystemErrorNotFound;
    case EXDEV:
        return kFileSystemErrorCrossDevice;
    default:
        return kFileSystemErrorOther;
    }
}

// ---- Open files ----

bool LocalFileSystemPosix::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    // 'e': the descriptor is not inherited by child processes.
    FILE* stream = nullptr;
    errno = 0;
    switch (permission)
    {
    case kFilePermissionRead:
        stream = fopen(entry.path, "rbe");
        break;
    case kFilePermissionWrite:
        stream = fopen(entry.path, "wbe");
        break;
    case kFilePermissionReadWrite:
        // "r+" keeps the contents but needs an existing file; "w+" then creates a missing one.
        stream = fopen(entry.path, "r+be");
        if (stream == nullptr)
            stream = fopen(entry.path, "w+be");
        break;
    // An append stream writes at the end of the file wherever it was moved, so the Write with a
    // position also lands there. The seek makes Position start at the file's length.
    case kFilePermissionAppend:
        stream = fopen(entry.path, "abe");
        if (stream != nullptr)
            fseeko(stream, 0, SEEK_END);
        break;
    default:
        errno = EINVAL;
        break;
    }
    // Naming this handler takes the entry over from a HandlerChain, so later reads come straight
    // here. This happens on failure too, with a null handle.
    entry.handler = this;
    entry.accessorHandler = this;
    entry.handle = stream;
    // errno counts only when there is no stream. An unknown permission arrives here as EINVAL and
    // gives kFileSystemErrorOther.
    entry.lastError = stream != nullptr ? kFileSystemErrorNone : FileSystemErrorFromErrno(errno);
    return entry.lastError == kFileSystemErrorNone;
}

// Moves the stream's own position, so a following sequential Read goes on from the end of this
// one. Reaching the end of the file is no failure: for a 10-byte file, 4 bytes at position 8 give
// 2 bytes and true, and position 20 gives 0 bytes and true.
bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                                uint64_t* bytesRead)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    *bytesRead = 0;
    if (!SeekStreamTo(entry, stream, position))
        return false;
    // Drops the error and end-of-file marks of earlier calls, so that StreamError judges this
    // transfer alone.
    clearerr(stream);
    *bytesRead = fread(buffer, 1, size, stream);
    entry.lastError = StreamError(stream);
    return entry.lastError == kFileSystemErrorNone;
}

// Unlike the Read with a position, this one answers false when no bytes came, so a loop can run
// until false. At the plain end of the file lastError is still kFileSystemErrorNone, which tells
// it from a failed read.
bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    *bytesRead = fread(buffer, 1, size, stream);
    entry.lastError = StreamError(stream);
    if (entry.lastError != kFileSystemErrorNone)
        return false;
    return *bytesRead > 0;
}

// C requires a positioning call between reading and writing on one stream. The seek here provides
// it; users of the sequential overloads call Seek themselves when they change direction.
bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t position, uint64_t size, const void* buffer,
                                 uint64_t* bytesWritten)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    *bytesWritten = 0;
    if (!SeekStreamTo(entry, stream, position))
        return false;
    return Write(entry, size, buffer, bytesWritten);
}

// True means that the stream took the bytes, which may still sit in its buffer. An error such as a
// full disk can first show in Close, so its result matters too.
bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    *bytesWritten = fwrite(buffer, 1, size, stream);
    entry.lastError = StreamError(stream);
    return entry.lastError == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::Close(FileEntryData& entry)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return true;
    // The stream is gone after fclose even if that fails, so the handle is cleared first; a second
    // Close finds null and answers true.
    entry.handle = nullptr;
    entry.lastError = kFileSystemErrorNone;
    if (fclose(stream) != 0)
        entry.lastError = FileSystemErrorFromErrno(errno);
    return entry.lastError == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return false;
    // An origin other than current or end counts as the beginning. From the end, offsets are
    // usually negative: -4 in a 10-byte file gives position 6.
    const int whence = origin == kFileOriginCurrent ? SEEK_CUR : origin == kFileOriginEnd ? SEEK_END : SEEK_SET;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileEntryData& entry)
{
    FILE* stream = Stream(entry);
    if (stream == nullptr)
        return 0;
    return static_cast<uint64_t>(static_cast<int64_t>(ftello(stream)));
}

bool LocalFileSystemPosix::SetLength(FileEntryData& entry, uint64_t length)
{
    if (length > static_cast<uint64_t>(INT64_MAX))
        return false;
    // Buffered bytes must reach the file before it is cut or extended.
    if (FILE* stream = Stream(entry))
        fflush(stream);
    // Works on the path, so the entry need not be open. An open stream keeps its position, and a
    // file made longer is filled with zero bytes.
    return truncate(entry.path, static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntryData& entry)
{
    // Bytes still buffered in an open stream count.
    if (FILE* stream = Stream(entry))
        fflush(stream);
    struct stat info;
    // A path that cannot be examined gives 0, the same as an empty file. Links are followed, so
    // the size is that of the target.
    if (stat(entry.path, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

// ---- Paths ----

std::string LocalFileSystemPosix::ToAbsolute(const char* path) const
{
    // The path must not be null. With the home folder "/home/me", "~/a" becomes "/home/me/a";
    // other relative paths are joined to the stored current directory, not to the one of the
    // process.
    if (IsAbsoluteFilePath(path))
        return path;
    if (path[0] == '~')
        return GetHomeDirectoryPath() + (path + 1);
    return AppendPathName(s_CurrentDirectory, path);
}

bool LocalFileSystemPosix::Parent(FileEntryData& entry, std::string& parentPath)
{
    std::string path = entry.path;
    ConvertSeparatorsToOrvane(path);
    // Trailing separators go first, or "a/b/" would give "a/b" instead of "a". For "/a" the parent
    // is the empty string with true; "/" and a bare name have no '/' left and give false.
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    parentPath = path.substr(0, slash);
    return true;
}

const char* LocalFileSystemPosix::Filename(FileEntryData& entry)
{
    return FilenameOfPath(entry.path);
}

bool LocalFileSystemPosix::IsDir(FileEntryData& entry)
{
    struct stat info;
    // stat follows links, so a link to a folder is a folder here, while IsSymLink looks at the
    // link itself with lstat. Both can be true for one path.
    return stat(entry.path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileEntryData& entry)
{
    struct stat info;
    return lstat(entry.path, &info) == 0 && S_ISLNK(info.st_mode);
}

DateTime LocalFileSystemPosix::LastModified(FileEntryData& entry)
{
    DateTime result;
    struct stat info;
    if (stat(entry.path, &info) == 0)
        UnixTimeToOrvaneTime(static_cast<int64_t>(info.st_mtime), result);
    return result;
}

bool LocalFileSystemPosix::IsLocked(FileEntryData& entry)
{
    struct stat info;
    // A path that does not exist is not locked.
    if (stat(entry.path, &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
    {
        // A folder counts as locked as soon as one of its entries is in use; an empty one is not.
        FileEntryInfoList list(kMemFile);
        Enumerate(entry.path, list, false, nullptr, 0);
        for (const FileEntryInfo& record : list)
        {
            // The walk never enters a link: "l -> ." alone would make it go round, and two such
            // links would make it branch without end. A link is not a file in use itself.
            if (!record.isSymbolicLink && IsFileOrDirectoryInUse(record.path))
                return true;
        }
        return false;
    }
    if (!S_ISREG(info.st_mode))
        return false;

    FileEntryData copy; // a second stream of its own on the same path
    memcpy(copy.path, entry.path, kPathBufferSize);
    // A file that cannot be opened for reading counts as locked.
    if (!Open(copy, kFilePermissionRead, kFileAutoBehaviorNone))
        return true;
    const int descriptor = fileno(Stream(copy));
    // flock locks belong to the opened stream, not to the process, so this second stream also
    // collides with a lock held through the entry itself. LOCK_NB makes the test answer at once
    // instead of waiting.
    const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(descriptor, LOCK_UN);
    Close(copy);
    return locked;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntryData& entry)
{
    // Opening for writing empties a file that already exists.
    FILE* stream = fopen(entry.path, "we");
    if (stream == nullptr)
        return false;
    fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateAsDir(FileEntryData& entry)
{
    // Creates one level only: the parent must exist, and a folder already there gives false.
    return mkdir(entry.path, 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileEntryData& entry, bool recursive)
{
    struct stat linkInfo;
    // lstat looks at the link itself, so a link whose target is missing can still be deleted.
    if (lstat(entry.path, &linkInfo) != 0)
        return false;
    // A link is removed itself; what it points to is never touched.
    if (S_ISLNK(linkInfo.st_mode))
        return unlink(entry.path) == 0;
    if (!S_ISDIR(linkInfo.st_mode))
        return unlink(entry.path) == 0;
    if (recursive)
    {
        // One level is enough, since each child folder lists its own contents when it is deleted
        // in turn.
        FileEntryInfoList list(kMemFile);
        Enumerate(entry.path, list, false, nullptr, 0);
        for (const FileEntryInfo& record : list)
        {
            FileSystemEntry child(record.path);
            child.Delete(true);
        }
    }
    // rmdir removes only empty folders. That refuses a filled folder when recursive is false, and
    // it also reports a child that could not be deleted, whose own result is not looked at above.
    return rmdir(entry.path) == 0;
}

bool LocalFileSystemPosix::Target(FileEntryData& entry, FileSystemEntry& target)
{
    // A path that is no link is its own target.
    if (!IsSymLink(entry))
    {
        target.Set(entry.path);
        return true;
    }
    char buffer[1024];
    if (!ReadLinkText(entry.path, buffer))
        return false;
    target.Set(buffer);
    return true;
}

bool LocalFileSystemPosix::Lock(FileEntryData& entry, FileLockMode mode)
{
    // Releasing also closes the file, so the entry must be opened again before further reads.
    if (mode == kFileLockRelease)
    {
        FILE* stream = Stream(entry);
        if (stream == nullptr || flock(fileno(stream), LOCK_UN) != 0)
            return false;
        return Close(entry);
    }
    if (mode != kFileLockShared && mode != kFileLockExclusive)
        return false;
    // flock needs a descriptor, so a closed entry is opened first; with this permission a missing
    // file is created.
    if (Stream(entry) == nullptr && !Open(entry, kFilePermissionReadWrite, static_cast<FileAutoBehavior>(1)))
        return false;
    // With LOCK_NB a lock held elsewhere fails at once. The entry is closed after such a refusal,
    // even if it was open before the call.
    const int operation = (mode == kFileLockShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (flock(fileno(Stream(entry)), operation) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::Copy(FileEntryData& source, FileEntryData& destination)
{
    // A link is copied as a link with the same text; following it could lead back into a
    // tree being copied.
    if (IsSymLink(source))
    {
        char text[1024];
        if (!ReadLinkText(source.path, text))
        {
            source.lastError = FileSystemErrorFromErrno(errno);
            return false;
        }
        // symlink never replaces an existing path, so a destination already there fails with
        // kFileSystemErrorOther. Errors in creating the link are recorded in the destination,
        // errors in reading it in the source.
        destination.lastError =
            symlink(text, destination.path) == 0 ? kFileSystemErrorNone : FileSystemErrorFromErrno(errno);
        return destination.lastError == kFileSystemErrorNone;
    }
    // Both paths are resolved again: either may lie in a handler laid over the disk.
    return CopyFileContents(FileSystemEntry(source.path), FileSystemEntry(destination.path));
}

bool LocalFileSystemPosix::AtomicMove(FileEntryData& source, FileEntryData& destination)
{
    // rename would resolve relative paths against the directory of the process, so both are made
    // absolute against the stored one first. An existing destination file is replaced in one step,
    // and a failure is recorded in the source.
    const std::string from = ToAbsolute(source.path);
    const std::string to = ToAbsolute(destination.path);
    source.lastError = rename(from.c_str(), to.c_str()) == 0 ? kFileSystemErrorNone : FileSystemErrorFromErrno(errno);
    return source.lastError == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::Exists(FileEntryData& entry)
{
    // Follows links, so a link whose target is missing does not exist by this test, although
    // IsSymLink is true for it.
    return access(entry.path, F_OK) == 0;
}

// ---- Listings ----

struct LocalFileSystemPosix::DirectoryChain
{
    // Device and inode together identify a directory under whatever name or link it is reached.
    dev_t device;
    ino_t inode;
    // Points into the stack frame of a caller that is still running, so the chain needs no
    // allocation and must not be stored beyond the walk.
    const DirectoryChain* parent;

    bool Contains(const struct stat& info) const
    {
        for (const DirectoryChain* link = this; link != nullptr; link = link->parent)
        {
            if (link->device == info.st_dev && link->inode == info.st_ino)
                return true;
        }
        return false;
    }
};

bool LocalFileSystemPosix::Enumerate(const char* folder, FileEntryInfoList& out, bool recursive, void* context,
                                     uint32_t flags)
{
    struct stat info;
    if (stat(folder, &info) != 0)
        return false;
    // The starting folder is the first link, so a link inside it that leads back to it is listed
    // but not entered.
    const DirectoryChain root{info.st_dev, info.st_ino, nullptr};
    return EnumerateDirectory(folder, out, recursive, context, flags, &root);
}

// Lists one folder and calls itself for those below, with one more chain link per level. A folder
// reached twice by separate branches is entered both times, because the chain holds only the way
// down, not everything visited.
bool LocalFileSystemPosix::EnumerateDirectory(const char* folder, FileEntryInfoList& out, bool recursive, void* context,
                                              uint32_t flags, const DirectoryChain* chain)
{
    DIR* directory = opendir(folder);
    if (directory == nullptr)
        return false;

    std::string prefix = folder;
    // "/a" and "/a/" both give "/a/b" for the item "b".
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';

    bool result = true;
    while (const dirent* item = readdir(directory))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;

        const std::string path = prefix + name;
        FileEntryInfo record;
        if (!CopyPathToBuffer(path.c_str(), path.size(), record.path))
        {
            // A cut path would name another entry; the record is left out and the listing fails.
            ErrorString(Format("Path is too long (%zu characters, at most %zu allowed): '%.64s...'", path.size(),
                               kMaxPathLength, path.c_str())
                            .c_str());
            result = false;
            continue;
        }
        struct stat status;
        // A link whose target is missing fails here but is still listed, as a non-directory with
        // the default time.
        const bool hasStatus = stat(record.path, &status) == 0;
        struct stat linkStatus;
        record.isDirectory = hasStatus && S_ISDIR(status.st_mode);
        record.isSymbolicLink = lstat(record.path, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        record.isHidden = name[0] == '.';
        record.lastModified = DateTime();
        if (hasStatus)
            UnixTimeToOrvaneTime(static_cast<int64_t>(status.st_mtime), record.lastModified);
        // A dropped folder is not entered either: skipping hidden directories leaves out ".git"
        // together with its contents.
        if (IsFilteredByEnumerationFlags(record, name, flags))
            continue;
        out.push_back(record);

        // A directory already on the way down (reached again through a link) is listed
        // but not entered: its contents are listed already, and entering would not end.
        if (recursive && record.isDirectory && !chain->Contains(status))
        {
            const DirectoryChain link{status.st_dev, status.st_ino, chain};
            // A subfolder that fails ends the whole listing, whereas a path that is too long skips
            // its record and lets the rest of its folder go on. Records added so far stay in out
            // either way.
            if (!EnumerateDirectory(path.c_str(), out, recursive, context, flags, &link))
            {
                closedir(directory);
                return false;
            }
        }
    }
    closedir(directory);
    return result;
}

// ---- Folders ----

std::string LocalFileSystemPosix::GetApplicationFolder() const
{
    // For the application path "/opt/app/run" this gives "/opt/app"; the contents are then in
    // "/opt/app/Data" and the managed files in "/opt/app/Data/Managed".
    return DeleteLastPathNameComponent(GetApplicationPath());
}

std::string LocalFileSystemPosix::GetApplicationContentsPath() const
{
    return AppendPathName(GetApplicationFolder(), "Data");
}

std::string LocalFileSystemPosix::GetApplicationManagedPath() const
{
    return AppendPathName(GetApplicationContentsPath(), "Managed");
}

std::string LocalFileSystemPosix::GetUserAppCacheFolder()
{
    const std::string dataFolder = GetUserAppDataFolder();
    // Without a data folder the joined path would be a bare "Caches", so the empty value is passed
    // on instead.
    if (dataFolder.empty())
        return std::string();
    const std::string caches = AppendPathName(dataFolder, "Caches");
    if (!IsDirectoryCreated(caches))
        CreateDirectory(caches);
    return caches;
}

std::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    const std::string folder = AppendPathName(home, ".config/orvane3d");
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
    {
        printf_console("Creating user config folder: %s\n", folder.c_str());
        const std::string parent = DeleteLastPathNameComponent(folder);
        // mkdir makes one level at a time, so the parent comes first; if it exists, that call
        // fails without effect. Mode 0700 keeps both folders private to the user. The path is
        // returned even if creating it failed.
        mkdir(parent.c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& bytes) const
{
    struct statvfs info;
    if (statvfs(path, &info) != 0)
    {
        printf_console("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. Both are widened before multiplying so that the product cannot overflow
    // a 32-bit type.
    bytes = static_cast<uint64_t>(info.f_frsize) * static_cast<uint64_t>(info.f_bavail);
    return true;
}

std::string LocalFileSystemPosix::GetHomeDirectoryPath() const
{
    // The lock guards the cached value, which this const method fills on first use. Later changes
    // of HOME go unnoticed once a folder is cached; an empty result is looked up again on the next
    // call.
    std::lock_guard<std::mutex> lock(m_HomeDirectoryMutex);
    if (!m_HomeDirectory.empty())
        return m_HomeDirectory;
    if (const char* home = getenv("HOME"))
    {
        m_HomeDirectory = home;
        return m_HomeDirectory;
    }
    struct passwd record;
    struct passwd* found = nullptr;
    char buffer[4096];
    // The reentrant lookup puts its strings into the local buffer, so pw_dir must be copied into
    // the member before returning. It also answers 0 when the user has no record, hence the test
    // of found.
    if (getpwuid_r(getuid(), &record, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        m_HomeDirectory = found->pw_dir;
    return m_HomeDirectory;
}
