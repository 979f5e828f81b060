/*
 * Helpers shared by the handlers for path text and listing records; they work on their arguments
 * alone and keep no state.
 */
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>

bool CopyPathToBuffer(const char* path, size_t length, char (&buffer)[kPathBufferSize])
{
    // A path of 1039 characters just fits the 1040-byte buffer with its terminator; one of 1040 is
    // refused whole.
    if (length > kMaxPathLength)
    {
        buffer[0] = '\0';
        return false;
    }
    if (length != 0)
        memcpy(buffer, path, length);
    buffer[length] = '\0';
    return true;
}

bool IsFilteredByEnumerationFlags(const FileEntryInfo& info, const char* name, uint32_t flags)
{
    if (flags == 0)
        return false;
    const bool isDir = info.isDirectory;
    // The hidden pair of flags and the visible pair never both apply: hidden directories are
    // dropped only by their own flag.
    if (info.isHidden)
    {
        if ((flags & kFileEnumerationSkipHiddenFiles) && !isDir)
            return true;
        if ((flags & kFileEnumerationSkipHiddenDirectories) && isDir)
            return true;
    }
    else
    {
        if ((flags & kFileEnumerationSkipVisibleFiles) && !isDir)
            return true;
        if ((flags & kFileEnumerationSkipVisibleDirectories) && isDir)
            return true;
    }
    const size_t length = strlen(name);
    if (flags & kFileEnumerationSkipIgnoredNames)
    {
        // The length test keeps an empty name from being read at index -1.
        if (name[0] == '.' || StrICmp(name, "cvs") == 0 || (length != 0 && name[length - 1] == '~'))
            return true;
    }
    if ((flags & kFileEnumerationSkipTemporaryFiles) && !isDir && EndsWithCaseInsensitive(name, length, ".tmp", 4))
        return true;
    return false;
}

const char* FilenameOfPath(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    // Backslashes count only when there is no '/': "a/b\c" gives "b\c".
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}
