#include "Runtime/Utilities/FileUtilities.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The few entry operations these utilities need, on the local disk. The engine's virtual
// file system answers the same questions for every mounted handler; these stay the local
// case of it.
struct LocalEntry
{
    explicit LocalEntry(const std::string& path) : m_Path(path) {}

    bool Exists() const
    {
        struct stat info;
        return !m_Path.empty() && lstat(m_Path.c_str(), &info) == 0;
    }

    bool IsDir() const
    {
        struct stat info;
        return !m_Path.empty() && stat(m_Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    bool CreateAsDir() const { return !m_Path.empty() && mkdir(m_Path.c_str(), 0755) == 0; }

    bool CreateAsFile() const
    {
        if (m_Path.empty())
            return false;
        int fd = open(m_Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        return close(fd) == 0;
    }

    bool Delete(bool recursive) const
    {
        std::error_code error;
        if (recursive && IsDir())
            return std::filesystem::remove_all(m_Path, error) != static_cast<std::uintmax_t>(-1) && !error;
        return std::filesystem::remove(m_Path, error) && !error;
    }

    // Replaces an existing destination file; one rename on the local disk.
    bool Move(const std::string& destination) const { return rename(m_Path.c_str(), destination.c_str()) == 0; }

    std::string m_Path;
};

} // namespace

bool CreateAsDirectoryIfNotExists(const std::string& path, bool recursive)
{
    LocalEntry entry(path);
    if (entry.Exists())
        return entry.IsDir();
    return recursive ? CreateDirectoryRecursive(path) : entry.CreateAsDir();
}

bool CreateDirectoryRecursive(const std::string& path)
{
    LocalEntry entry(path);
    if (path.empty() || entry.IsDir())
        return true;

    const std::string parent = DeleteLastPathNameComponent(path);
    if (parent.empty() || LocalEntry(parent).IsDir())
    {
        if (entry.Exists())
            return false; // a file stands at the path
        return entry.CreateAsDir();
    }
    // The parent chain of an absolute path ends at the root, which always exists.
    if (!CreateDirectoryRecursive(parent))
        return false;
    return entry.CreateAsDir();
}

bool CreateAsFileIfNotExists(const std::string& path)
{
    LocalEntry entry(path);
    if (entry.Exists())
        return !entry.IsDir();
    return entry.CreateAsFile();
}

bool DeleteFileOrDirectoryIfExists(const std::string& path, bool recursive)
{
    LocalEntry entry(path);
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

bool MoveFileOrDirectory(const std::string& source, const std::string& destination)
{
    const std::string parent = DeleteLastPathNameComponentWithAnySlash(destination);
    if (!parent.empty() && !LocalEntry(parent).IsDir())
        return false;

    LocalEntry target(destination);
    if (StrICmp(source, destination) != 0 && target.IsDir())
        return false;

    return LocalEntry(source).Move(destination);
}

std::string GetApplicationFolder()
{
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    buffer[length] = '\0';
    return DeleteLastPathNameComponent(std::string(buffer));
}

std::string CreateUniqueTempDirectory(const std::string& base, int attempts)
{
    for (int i = 0; i < attempts; ++i)
    {
        OrvaneGUID guid;
        guid.Init();
        const std::string candidate = base + GUIDToString(guid);
        LocalEntry entry(candidate);
        if (entry.Exists())
        {
            WarningString(Format("Temporary cache directory '%s' exists", candidate.c_str()).c_str());
            continue;
        }
        if (entry.CreateAsDir())
            return candidate;
        WarningString(Format("Failed to create temporary cache directory '%s'", candidate.c_str()).c_str());
    }
    return std::string();
}
