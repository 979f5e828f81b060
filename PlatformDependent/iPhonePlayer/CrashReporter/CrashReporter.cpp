#include "PlatformDependent/iPhonePlayer/CrashReporter/CrashReporter.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The largest report read whole; a capture never writes more, so a larger file is not one.
constexpr off_t kMaxReportBytes = 16 * 1024 * 1024;

// The report's path, or empty (with an error entry) for an identifier that would leave the
// folder.
std::string ReportPath(const std::string& identifier)
{
    if (!IsValidCrashReportIdentifier(identifier))
    {
        ErrorString(("CrashReporter: invalid crash report identifier '" + identifier + "'").c_str());
        return std::string();
    }
    const std::string folder = GetCrashReportsFolder();
    if (folder.empty())
        return std::string();
    return folder + "/" + identifier;
}

bool ReadReport(const std::string& path, double& time, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxReportBytes)
    {
        ::close(fd);
        return false;
    }
    std::string contents(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < contents.size())
    {
        const ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    if (done != contents.size())
        return false;
    text = std::move(contents);
    time = static_cast<double>(info.st_mtim.tv_sec);
    return true;
}
} // namespace

bool IsValidCrashReportIdentifier(const std::string& identifier)
{
    return !identifier.empty() && identifier.find('/') == std::string::npos &&
           identifier.find('\\') == std::string::npos && identifier.find("..") == std::string::npos &&
           identifier.find('\0') == std::string::npos;
}

std::string GetCrashReportsFolder()
{
    const char* caches = OrvaneCachesDir();
    if (caches == nullptr || *caches == '\0')
        return std::string();
    return std::string(caches) + "/CrashReports";
}

std::vector<std::string> GetCrashReports()
{
    std::vector<std::string> names;
    const std::string folder = GetCrashReportsFolder();
    if (folder.empty())
        return names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void GetCrashReportData(const std::string& identifier, double& time, std::optional<std::string>& text)
{
    const std::string path = ReportPath(identifier);
    double readTime = 0.0;
    std::string readText;
    if (path.empty() || !ReadReport(path, readTime, readText))
    {
        printf_console("CrashReporter: failed to init crash report\n");
        return;
    }
    time = readTime;
    text = std::move(readText);
}

bool RemoveCrashReport(const std::string& identifier)
{
    const std::string path = ReportPath(identifier);
    if (path.empty())
        return false;
    return ::unlink(path.c_str()) == 0;
}

void CrashedCheckBellowForHintsWhy()
{
    std::abort();
}
