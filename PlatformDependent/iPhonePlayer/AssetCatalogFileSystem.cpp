/*
 * Serves asset files from memory, loading each one whole when it is opened. Open strips the mount
 * point from the entry's path, maps the rest to a file in the bundle, reads its bytes and hangs a
 * heap record of bytes and position on entry.handle. Read, Seek and Position then work on that
 * record without going back to the disk, until Close frees it and clears the handle. Size and
 * Exists also serve an entry that is not open, by asking the disk for the file.
 */
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The open-file record: the asset's bytes, held from Open to Close.
struct AssetCatalogFile
{
    std::vector<unsigned char> data;
    uint64_t position = 0;

    const unsigned char* Bytes() const { return data.empty() ? nullptr : data.data(); }
    uint64_t GetSize() const { return data.size(); }
};

// The cast holds because Open stores nothing but an AssetCatalogFile in the handle. Null means
// that the entry is not open.
AssetCatalogFile* OpenFileOf(FileEntryData& entry)
{
    return static_cast<AssetCatalogFile*>(entry.handle);
}

// The asset's file for a name below the mount point; false (with a log line) for a name that
// could reach outside the asset folder, and false when there is no bundle.
bool AssetFilePath(const char* name, std::string& path)
{
    if (name[0] == '\0')
        return false;
    // The search for ".." looks at the text and not at path components, so a name such as "a..b"
    // is refused too.
    if (std::strstr(name, "..") != nullptr || name[0] == '/' || std::strchr(name, '\\') != nullptr)
    {
        printf_console("Asset catalog: refused the asset name \"%s\" (it may not contain \"..\", start with '/' "
                       "or contain '\\')\n",
                       name);
        return false;
    }
    const char* bundle = OrvaneApplicationDir();
    if (bundle == nullptr)
        return false;
    path = std::string(bundle) + "/Assets/" + name;
    return true;
}

// Size of the asset's regular file; false when there is none.
bool StatDataAsset(const char* name, uint64_t& size)
{
    std::string path;
    struct stat info;
    if (!AssetFilePath(name, path) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

// The asset's bytes; false when the asset does not exist or cannot be read whole.
bool ReadDataAsset(const char* name, std::vector<unsigned char>& data)
{
    std::string path;
    if (!AssetFilePath(name, path))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Asking the open descriptor, not the path, ties the type and size to the very file that is
    // read below.
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok)
    {
        // A failed allocation becomes a plain false here, so the descriptor is still closed on the
        // way out.
        try
        {
            data.resize(static_cast<size_t>(info.st_size));
        }
        catch (const std::bad_alloc&)
        {
            ok = false;
        }
    }
    size_t done = 0;
    // One read may deliver less than asked, so the loop goes on from done. A result of 0 before
    // the buffer is full means the file is shorter than fstat said, and fails the asset as an
    // error does. An empty file skips the loop and succeeds.
    while (ok && done < data.size())
    {
        const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
        if (got <= 0)
            ok = false;
        else
            done += static_cast<size_t>(got);
    }
    ::close(fd);
    return ok;
}
} // namespace

const char* StripMountPoint(const char* path, const char* mountPoint)
{
    // A partial match is not undone: "readme" against "res:" loses its "re" and gives "adme".
    while (*path != '\0' && *mountPoint != '\0' && *path == *mountPoint)
    {
        ++path;
        ++mountPoint;
    }
    while (*path == '/')
        ++path;
    return path;
}

AssetCatalogFileSystemHandler* gAssetCatalogFS = nullptr;

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* mountPoint)
    : m_MountPoint(mountPoint != nullptr ? mountPoint : "")
{
}

bool AssetCatalogFileSystemHandler::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    // Opening over a live handle would lose the record it points to, so an open entry must be
    // closed first.
    if (permission != kFilePermissionRead || entry.handle != nullptr)
        return false;
    std::vector<unsigned char> data;
    // The bytes are read before the entry is touched, so a failed Open leaves it as it was.
    if (!ReadDataAsset(StripMountPoint(entry.path, m_MountPoint.c_str()), data))
        return false;
    AssetCatalogFile* file = ORVANE_NEW(AssetCatalogFile, kMemFile)();
    file->data = std::move(data);
    entry.handler = this;
    entry.accessorHandler = this;
    entry.handle = file;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer,
                                         uint64_t* bytesRead)
{
    AssetCatalogFile* file = OpenFileOf(entry);
    if (file == nullptr || file->Bytes() == nullptr)
        return false;
    uint64_t copied = 0;
    // Past the end nothing is copied and the call still succeeds with 0 bytes; the test also keeps
    // the subtraction below from wrapping. With 10 bytes held, a read of 5 at position 8 copies 2.
    if (position <= file->GetSize())
    {
        copied = std::min(size, file->GetSize() - position);
        if (copied > 0)
            std::memcpy(buffer, file->Bytes() + position, static_cast<size_t>(copied));
    }
    if (bytesRead != nullptr)
        *bytesRead = copied;
    // A read at an explicit position moves the current one too, so a sequential read continues
    // after it.
    file->position = position + copied;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    AssetCatalogFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    return Read(entry, file->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileEntryData& entry)
{
    AssetCatalogFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    ORVANE_DELETE(file, kMemFile);
    // Clearing the handle keeps a second Close from freeing the record again and lets the entry be
    // opened anew.
    entry.handle = nullptr;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    AssetCatalogFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    // A negative offset becomes a huge unsigned value that wraps back when added: position 10 with
    // offset -4 gives 6.
    const uint64_t delta = static_cast<uint64_t>(offset);
    uint64_t position;
    switch (origin)
    {
    case kFileOriginBegin:
        position = delta;
        break;
    case kFileOriginCurrent:
        position = file->position + delta;
        break;
    case kFileOriginEnd:
        // The offset counts backwards from the end: with 100 bytes, offset 10 gives position 90.
        position = file->GetSize() - delta;
        break;
    default:
        return false;
    }
    // Unsigned: a position before the start wraps around and is refused as well.
    if (position > file->GetSize())
        return false;
    file->position = position;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileEntryData& entry)
{
    AssetCatalogFile* file = OpenFileOf(entry);
    return file != nullptr ? file->position : 0;
}

// An open file answers from its loaded bytes. Otherwise 0 stands for a missing asset as well as
// for an empty one.
uint64_t AssetCatalogFileSystemHandler::Size(FileEntryData& entry)
{
    if (AssetCatalogFile* file = OpenFileOf(entry))
        return file->GetSize();
    uint64_t size = 0;
    return StatDataAsset(StripMountPoint(entry.path, m_MountPoint.c_str()), size) ? size : 0;
}

bool AssetCatalogFileSystemHandler::CanHandle(const char* path) const
{
    // Without the first test an empty mount point would match every path, since comparing zero
    // characters yields equality.
    return !m_MountPoint.empty() && std::strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0;
}

std::string AssetCatalogFileSystemHandler::ToAbsolute(const char* path) const
{
    return AppendPathName(m_MountPoint, path);
}

bool AssetCatalogFileSystemHandler::IsAbsoluteFilePath(const char* path) const
{
    return CanHandle(path);
}

void AssetCatalogFileSystemHandler::InitializeFileEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

bool AssetCatalogFileSystemHandler::Exists(FileEntryData& entry)
{
    uint64_t size = 0;
    return StatDataAsset(StripMountPoint(entry.path, m_MountPoint.c_str()), size);
}
