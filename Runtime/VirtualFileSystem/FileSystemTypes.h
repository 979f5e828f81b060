#pragma once
// The values that pass through the virtual file system's interfaces, and the fixed-size
// record of one path.
#include "Runtime/Utilities/DateTime.h"

#include <cstddef>
#include <cstdint>

class FileSystemHandler;
class FileAccessorHandler;

// Paths hold at most this many characters; longer paths are refused, never cut (a cut
// path names another file, and a recursive delete of it would lose data).
constexpr size_t kMaxPathLength = 1039;
constexpr size_t kPathBufferSize = kMaxPathLength + 1;

enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAccessDenied = 9,
    kFileSystemErrorCrossDevice = 10,
    kFileSystemErrorOther = 14,
    kFileSystemErrorNotSupported = 15,
};

enum FilePermission : int32_t
{
    kFilePermissionRead = 0,
    kFilePermissionWrite = 1, // creates or truncates
    kFilePermissionReadWrite = 2,
    kFilePermissionAppend = 3,
};

// Passed to a handler's Open unchanged; none of the handlers here reads it.
enum FileAutoBehavior : int32_t
{
    kFileAutoBehaviorNone = 0,
};

enum FileOrigin : int32_t
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

enum FileLockMode : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8,
};

// Records of a listing that match a set bit are dropped; 0 lists everything.
enum FileEnumerationFlag : uint32_t
{
    kFileEnumerationAll = 0,
    kFileEnumerationSkipHiddenFiles = 2,
    kFileEnumerationSkipHiddenDirectories = 4,
    kFileEnumerationSkipVisibleFiles = 8,
    kFileEnumerationSkipVisibleDirectories = 16,
    kFileEnumerationSkipIgnoredNames = 32,   // ".name", "cvs" (any case), "name~"
    kFileEnumerationSkipTemporaryFiles = 64, // files ending ".tmp" (any case)
};

enum FileSystemCopyMoveFlags : uint32_t
{
    kCopyMoveNone = 0,
    kCopyMoveDeleteDestination = 1,
    kCopyMoveKeepBackup = 2,
    kCopyMoveRollBack = 4,
};

// The state of one path; FileSystemEntry adds the path operations.
struct FileEntryData
{
    char path[kPathBufferSize] = {};
    FileSystemHandler* handler = nullptr;
    FileAccessorHandler* accessorHandler = nullptr;
    void* handle = nullptr; // the handler's open-file state; null while not open
    FileSystemError lastError = kFileSystemErrorNone;
};

// One record of a listing.
struct FileEntryInfo
{
    char path[kPathBufferSize];
    DateTime lastModified;
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden;
};

// Copies a path into a path buffer. False (buffer left empty) when the path is longer
// than kMaxPathLength.
bool CopyPathToBuffer(const char* path, size_t length, char (&buffer)[kPathBufferSize]);

// The last component of a path: after the last '/', else after the last '\', else the
// whole path.
const char* FilenameOfPath(const char* path);

// Whether a listed record is dropped by the enumeration flags. name is the record's last
// path component.
bool IsFilteredByEnumerationFlags(const FileEntryInfo& info, const char* name, uint32_t flags);
