/*
 * Puts checks in front of file operations: what stands at a path is looked up through
 * FileSystemEntry, and the change is made only when the answer allows it. CreateDirectoryRecursive
 * climbs until it finds an existing parent, then creates one level at each step back through
 * CreateDirectory.
 */
#include "Runtime/Utilities/FileUtilities.h"

#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

bool CreateAsDirectoryIfNotExists(const std::string& path, bool recursive)
{
    FileSystemEntry entry(path);
    if (entry.Exists())
        return entry.IsDir();
    return recursive ? CreateDirectoryRecursive(path) : entry.CreateAsDir();
}

// With only "a" present, "a/b/c" first recurses to create "a/b" and then creates its own level. An
// empty path counts as present.
bool CreateDirectoryRecursive(const std::string& path)
{
    if (path.empty())
        return true;
    FileSystemEntry entry(path);
    if (entry.IsDir())
        return true;

    const std::string parent = DeleteLastPathNameComponent(path);
    // An empty parent means a relative path of a single name, which has no level above it to
    // create.
    if (parent.empty() || FileSystemEntry(parent).IsDir())
    {
        if (entry.Exists())
            return false; // a file stands at the path
        return CreateDirectory(path);
    }
    // The parent chain of an absolute path ends at the root, which always exists.
    if (!CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectory(path);
}

bool CreateAsFileIfNotExists(const std::string& path)
{
    FileSystemEntry entry(path);
    if (entry.Exists())
        return !entry.IsDir();
    return entry.CreateAsFile();
}

bool DeleteFileOrDirectoryIfExists(const std::string& path, bool recursive)
{
    FileSystemEntry entry(path);
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

bool MoveFileOrDirectory(const std::string& source, const std::string& destination)
{
    const std::string parent = DeleteLastPathNameComponentWithAnySlash(destination);
    if (!parent.empty() && !FileSystemEntry(parent).FolderExists())
        return false;

    FileSystemEntry target(destination);
    // Renaming "Data" to "data" can find the source itself as the target on a volume that ignores
    // case, so names that differ only in case skip this test.
    if (StrICmp(source, destination) != 0 && target.FolderExists())
        return false;

    FileSystemEntry entry(source);
    return entry.Move(target, kCopyMoveKeepBackup);
}

std::string GetApplicationFolder()
{
    return FileSystemIsMounted() ? GetFileSystem().GetApplicationFolder() : std::string();
}

std::string CreateUniqueTempDirectory(const std::string& base, int attempts)
{
    for (int i = 0; i < attempts; ++i)
    {
        OrvaneGUID guid;
        guid.Init();
        // No separator is added: base "tmp/" gives a folder inside tmp, while "tmp/run-" gives a
        // folder whose name starts with "run-".
        const std::string candidate = base + GUIDToString(guid);
        FileSystemEntry entry(candidate);
        if (entry.Exists())
        {
            WarningString(Format("Temporary cache directory '%s' exists", candidate.c_str()).c_str());
            // A directory that already exists is not handed out, since something else may be using
            // it; the next try draws a new GUID.
            continue;
        }
        if (entry.CreateAsDir())
            return candidate;
        WarningString(Format("Failed to create temporary cache directory '%s'", candidate.c_str()).c_str());
    }
    return std::string();
}
