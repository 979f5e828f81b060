/*
 * Lists, reads and deletes the crash reports in a folder below the caches directory, and puts
 * method names into their backtraces. GetCrashReportData checks the identifier, loads the file,
 * has it turned into a log and passes the text to RewriteManagedFrames. That step finds the
 * crashed image in the report, compares it with the running one and shifts frame addresses by the
 * difference between the two load addresses before asking the lookup. The lookup is shared state,
 * so one set through SetManagedCodeLookup affects only reports read afterwards.
 */
#include "PlatformDependent/iPhonePlayer/CrashReporter/CrashReporter.h"

#include "Platform/AppFolders/AppFolders.h"
#include "Platform/CrashReports/CrashCapture.h"
#include "Platform/CrashReports/CrashLog.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Sets time and text only on success. The time is the file's modification time in whole seconds.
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
        // An interrupted read is repeated. Another error, or an end before the expected size,
        // leaves done short and fails the report below.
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

std::optional<std::string> NoManagedCode(uint64_t)
{
    return std::nullopt;
}
// Never null: SetManagedCodeLookup puts NoManagedCode back when it is given null.
ManagedCodeLookup s_ManagedCodeLookup = &NoManagedCode;

// Lines come without their '\n', and a final '\n' adds no empty line: "a\n\nb\n" gives "a", "" and
// "b". The empty ones matter, since they end sections and backtraces.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return lines;
}

bool EndsWith(const std::string& line, const char* suffix)
{
    const size_t length = strlen(suffix);
    return line.size() >= length && line.compare(line.size() - length, length, suffix) == 0;
}

std::string Lowercase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

// Accepts "Thread 0:" and "Thread 3 Crashed:", but not "Thread 3 name:", because the colon must
// directly follow the number.
bool StartsBacktrace(const std::string& line)
{
    if (line == "Last Exception Backtrace:")
        return true;
    if (line.compare(0, 6, "Thread") == 0 && (EndsWith(line, "Highlighted:") || EndsWith(line, "Crashed:")))
        return true;
    int thread = 0;
    char colon[2];
    return sscanf(line.c_str(), "Thread %d%1[:]", &thread, colon) == 2;
}

// A frame line: number, image (one word), address; anything after them is dropped.
std::optional<std::string> RewriteFrame(const std::string& line, uint64_t slide, ManagedCodeLookup lookup)
{
    int frame = 0;
    char image[256];
    unsigned long long address = 0;
    if (sscanf(line.c_str(), "%d %255s %llx", &frame, image, &address) != 3)
        return std::nullopt;
    // The slide applies to the lookup only; the rewritten line prints the address as the report
    // has it.
    const std::optional<std::string> method = lookup(static_cast<uint64_t>(address) + slide);
    if (!method.has_value())
        return std::nullopt;
    // The longest line fits: 11 characters of number, 255 of image, 16 of address, 1023 of method
    // and 6 fixed ones make 1311, plus the terminator.
    char rewritten[1400];
    snprintf(rewritten, sizeof(rewritten), "%-3d %-34s *0x%08llx %.1023s", frame, image, address, method->c_str());
    return std::string(rewritten);
}
} // namespace

// Appends the first line that begins with the heading and what follows it up to an empty line or
// the end of the text. Without a match, lines stays unchanged and the result is false.
bool ParseSection(const char* heading, const std::string& text, std::vector<std::string>& lines)
{
    const size_t headingLength = strlen(heading);
    bool found = false;
    for (const std::string& line : SplitLines(text))
    {
        if (!found)
        {
            if (line.compare(0, headingLength, heading) != 0)
                continue;
            found = true;
            lines.push_back(line);
            continue;
        }
        if (line.empty())
            break;
        lines.push_back(line);
    }
    return found;
}

CrashedImage FindCrashedImage(const std::string& text)
{
    CrashedImage image;
    std::vector<std::string> section;
    // A failed first search adds nothing, so the same vector can serve the second heading.
    if (!ParseSection("Binary Images Description:", text, section))
        ParseSection("Binary Images:", text, section);
    if (section.size() < 2)
        return image;
    const std::string& first = section[1];
    char identifier[33] = {};
    if (sscanf(first.c_str(), "%*[^<]<%32[0-9a-fA-F]", identifier) == 1)
        image.identifier = Lowercase(identifier);
    unsigned long long address = 0;
    if (sscanf(first.c_str(), "%llx", &address) == 1)
        image.loadAddress = address;
    return image;
}

void SetManagedCodeLookup(ManagedCodeLookup lookup)
{
    s_ManagedCodeLookup = lookup != nullptr ? lookup : &NoManagedCode;
}

std::string RewriteManagedFrames(const std::string& text, const std::string& runningIdentifier,
                                 uint64_t runningLoadAddress, ManagedCodeLookup lookup)
{
    const CrashedImage crashed = FindCrashedImage(text);
    const std::string running = Lowercase(runningIdentifier);
    // Addresses can be carried over only between identical images, so without matching identifiers
    // the text is returned as it came.
    if (crashed.identifier.empty() || running.empty() || crashed.identifier != running || lookup == nullptr)
        return text;
    // Wrapping arithmetic: the running image may lie below the crashed one.
    const uint64_t slide = runningLoadAddress - crashed.loadAddress;
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    bool inBacktrace = false;
    for (const std::string& line : SplitLines(text))
    {
        // An empty line ends the backtrace. Inside it, a line that is no frame or has no known
        // method falls through and is copied unchanged, as the heading is.
        if (inBacktrace && line.empty())
            inBacktrace = false;
        else if (inBacktrace)
        {
            if (const std::optional<std::string> rewritten = RewriteFrame(line, slide, lookup))
            {
                result.append(*rewritten).append("\n");
                continue;
            }
        }
        else if (StartsBacktrace(line))
            inBacktrace = true;
        result.append(line).append("\n");
    }
    return result;
}

bool IsValidCrashReportIdentifier(const std::string& identifier)
{
    // An empty identifier would name the folder itself, and an embedded zero would cut the path
    // short when it is passed as a C string.
    return !identifier.empty() && identifier.find('/') == std::string::npos &&
           identifier.find('\\') == std::string::npos && identifier.find("..") == std::string::npos &&
           identifier.find('\0') == std::string::npos;
}

// Only builds the path and does not create the folder; empty when there is no caches directory.
std::string GetCrashReportsFolder()
{
    const char* caches = OrvaneCachesDir();
    if (caches == nullptr || *caches == '\0')
        return std::string();
    return std::string(caches) + "/CrashReports";
}

// Names come in the order readdir gives them, with no check that they are reports. A folder that
// cannot be opened gives an empty list.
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

// On failure both outputs keep their values, so a caller that passes an empty text can tell by it
// staying empty.
void GetCrashReportData(const std::string& identifier, double& time, std::optional<std::string>& text)
{
    const std::string path = ReportPath(identifier);
    double fileTime = 0.0;
    std::string bytes;
    std::optional<CrashCapture::CrashLog> log;
    if (!path.empty() && ReadReport(path, fileTime, bytes))
        log = CrashCapture::ReadCrashLog(std::move(bytes), fileTime);
    if (!log.has_value())
    {
        printf_console("CrashReporter: failed to init crash report\n");
        return;
    }
    text = RewriteManagedFrames(log->text, CrashCapture::ExecutableImageIdentifier(),
                                CrashCapture::ExecutableLoadAddress(), s_ManagedCodeLookup);
    // The fraction is dropped: 12.9 becomes 12.
    time = std::trunc(log->time);
}

// False for a refused identifier and also when unlink fails, for example because the report is
// already gone.
bool RemoveCrashReport(const std::string& identifier)
{
    const std::string path = ReportPath(identifier);
    if (path.empty())
        return false;
    return ::unlink(path.c_str()) == 0;
}

void CrashedCheckBellowForHintsWhy()
{
    // Ends the process abnormally through SIGABRT, without running destructors or exit handlers.
    std::abort();
}
