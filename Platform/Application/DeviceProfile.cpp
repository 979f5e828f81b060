#include "Platform/Application/DeviceProfile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
constexpr const char* kDefaultSystemVersion = "9.1";
constexpr int kMaxScreenSide = 16384;

std::string_view Trim(std::string_view text)
{
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos)
        return std::string_view();
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

bool ParseInt(std::string_view text, int low, int high, int& out)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool IsPrintableText(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// "9", "9.1", "10.3.2": one to four decimal components.
bool IsSystemVersion(std::string_view text)
{
    int components = 0;
    size_t at = 0;
    while (true)
    {
        const size_t dot = text.find('.', at);
        const std::string_view part =
            text.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        int number = 0;
        if (part.empty() || part.size() > 4 || !ParseInt(part, 0, 9999, number))
            return false;
        if (++components > 4)
            return false;
        if (dot == std::string_view::npos)
            return true;
        at = dot + 1;
    }
}

bool IsLanguageTag(std::string_view text)
{
    if (text.empty() || text.size() > 35)
        return false;
    for (const char c : text)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool ParseScreen(std::string_view text, int& width, int& height)
{
    const size_t x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    int w = 0;
    int h = 0;
    if (!ParseInt(Trim(text.substr(0, x)), 1, kMaxScreenSide, w) ||
        !ParseInt(Trim(text.substr(x + 1)), 1, kMaxScreenSide, h))
        return false;
    width = w;
    height = h;
    return true;
}

bool ParseScale(std::string_view text, float& out)
{
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value <= 0 || value > 16)
        return false;
    out = value;
    return true;
}

// A level from 0 (empty) to 1 (full), or -1 for unknown.
bool ParseBatteryLevel(std::string_view text, float& out)
{
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value))
        return false;
    if (value != -1.0f && (value < 0.0f || value > 1.0f))
        return false;
    out = value;
    return true;
}

bool ParsePermission(std::string_view text, int& out)
{
    static const char* const kNames[] = {"undetermined", "granted", "denied", "restricted"};
    for (int i = 0; i < 4; ++i)
        if (text == kNames[i])
        {
            out = i;
            return true;
        }
    return false;
}

bool ParseAnswer(std::string_view text, bool& grant)
{
    if (text != "grant" && text != "deny")
        return false;
    grant = text == "grant";
    return true;
}

// Sets the fact for the key; the reason when the key or value is refused, else empty.
std::string ApplyOne(std::string_view key, std::string_view value, DeviceFacts& facts)
{
    if (key == "model")
    {
        if (!IsPrintableText(value))
            return "the model must be printable text";
        facts.model = std::string(value);
    }
    else if (key == "name")
    {
        if (!IsPrintableText(value))
            return "the name must be printable text";
        facts.deviceName = std::string(value);
    }
    else if (key == "system_version")
    {
        if (!IsSystemVersion(value))
            return "the system version must be dotted numbers such as 9.1";
        facts.systemVersion = std::string(value);
    }
    else if (key == "language")
    {
        if (!IsLanguageTag(value))
            return "the language must be a tag such as en or zh-Hans";
        facts.language = std::string(value);
    }
    else if (key == "cpu_count")
    {
        if (!ParseInt(value, 1, 4096, facts.cpuCount))
            return "the processor count must be a number from 1 to 4096";
    }
    else if (key == "memory_mb")
    {
        if (!ParseInt(value, 1, 1 << 24, facts.memoryMB))
            return "the memory must be a positive number of MiB";
    }
    else if (key == "screen")
    {
        if (!ParseScreen(value, facts.screenWidth, facts.screenHeight))
            return "the screen must be WIDTHxHEIGHT in pixels, each from 1 to 16384";
    }
    else if (key == "screen_scale")
    {
        if (!ParseScale(value, facts.screenScale))
            return "the screen scale must be a positive number up to 16";
    }
    else if (key == "battery_level")
    {
        if (!ParseBatteryLevel(value, facts.batteryLevel))
            return "the battery level must be a number from 0 to 1, or -1 for unknown";
    }
    else if (key == "camera_permission" || key == "microphone_permission")
    {
        if (!ParsePermission(value, key == "camera_permission" ? facts.cameraPermission : facts.microphonePermission))
            return "a permission is undetermined, granted, denied or restricted";
    }
    else if (key == "camera_answer" || key == "microphone_answer")
    {
        if (!ParseAnswer(value, key == "camera_answer" ? facts.cameraAnswerGrant : facts.microphoneAnswerGrant))
            return "an answer is grant or deny";
    }
    else
    {
        return "unknown key \"" + std::string(key) + "\"";
    }
    return std::string();
}

bool ReadProfile(const std::string& path, std::string& text, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "cannot open " + path;
        return false;
    }
    text.assign(DeviceProfile::kMaxFileSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > DeviceProfile::kMaxFileSize)
    {
        error = path + " is larger than " + std::to_string(DeviceProfile::kMaxFileSize) + " bytes";
        return false;
    }
    return true;
}

std::string ReadSmallFile(const char* path, size_t limit)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return std::string();
    std::string text(limit, '\0');
    const size_t got = std::fread(text.data(), 1, limit, file);
    std::fclose(file);
    text.resize(got);
    return text;
}
} // namespace

namespace DeviceProfile
{
DeviceFacts HostFacts()
{
    DeviceFacts facts;
    utsname host{};
    if (uname(&host) == 0)
    {
        facts.model = host.machine;
        facts.systemName = host.sysname;
        facts.deviceName = host.nodename;
    }
    facts.systemVersion = kDefaultSystemVersion;
    facts.language = LanguageFromLocale(std::getenv("LANG"));
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    facts.cpuCount = cpus > 0 ? static_cast<int>(cpus) : 1;
    facts.memoryMB = MemTotalMBFromMeminfo(ReadSmallFile("/proc/meminfo", 16 * 1024));
    if (facts.memoryMB == 0)
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            facts.memoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    }
    return facts;
}

bool Apply(std::string_view text, DeviceFacts& facts, std::vector<std::string>* errors)
{
    bool allTaken = true;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t newline = text.find('\n', at);
        const std::string_view line =
            Trim(text.substr(at, newline == std::string_view::npos ? std::string_view::npos : newline - at));
        at = newline == std::string_view::npos ? text.size() : newline + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        std::string reason;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            reason = "expected key = value";
        else
        {
            const std::string_view key = Trim(line.substr(0, equals));
            const std::string_view value = Trim(line.substr(equals + 1));
            reason = key.empty() ? "expected key = value" : ApplyOne(key, value, facts);
        }
        if (reason.empty())
            continue;
        allTaken = false;
        if (errors != nullptr)
            errors->push_back("line " + std::to_string(lineNumber) + ": " + reason);
    }
    return allTaken;
}

bool ApplyFile(const std::string& path, DeviceFacts& facts, std::vector<std::string>* errors)
{
    std::string text;
    std::string error;
    if (!ReadProfile(path, text, error))
    {
        if (errors != nullptr)
            errors->push_back(error);
        return false;
    }
    return Apply(text, facts, errors);
}

int MemTotalMBFromMeminfo(std::string_view meminfo)
{
    constexpr std::string_view kKey = "MemTotal:";
    size_t at = 0;
    while (at < meminfo.size())
    {
        const size_t newline = meminfo.find('\n', at);
        const std::string_view line =
            meminfo.substr(at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
        at = newline == std::string_view::npos ? meminfo.size() : newline + 1;
        if (line.substr(0, kKey.size()) != kKey)
            continue;
        std::string_view rest = Trim(line.substr(kKey.size()));
        const size_t space = rest.find(' ');
        const std::string_view number = rest.substr(0, space);
        const std::string_view unit = space == std::string_view::npos ? std::string_view() : Trim(rest.substr(space));
        unsigned long long kib = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), kib);
        if (error != std::errc() || end != number.data() + number.size() || unit != "kB")
            return 0;
        const unsigned long long mib = kib / 1024;
        return mib > 0x7fffffffULL ? 0x7fffffff : static_cast<int>(mib);
    }
    return 0;
}

std::string LanguageFromLocale(const char* locale)
{
    if (locale == nullptr)
        return std::string();
    std::string_view text(locale);
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX")
        return std::string();
    std::string tag(text);
    for (char& c : tag)
    {
        if (c == '_')
            c = '-';
    }
    return IsLanguageTag(tag) ? tag : std::string();
}
} // namespace DeviceProfile

namespace
{
struct ProcessFacts
{
    std::mutex mutex;
    std::unique_ptr<DeviceFacts> facts;
};

ProcessFacts& GetProcessFacts()
{
    static ProcessFacts process;
    return process;
}
} // namespace

const DeviceFacts& GetDeviceFacts()
{
    ProcessFacts& process = GetProcessFacts();
    std::lock_guard<std::mutex> lock(process.mutex);
    if (process.facts == nullptr)
        process.facts = std::make_unique<DeviceFacts>(DeviceProfile::HostFacts());
    return *process.facts;
}

bool ConfigureDeviceProfile(const std::string& path)
{
    ProcessFacts& process = GetProcessFacts();
    std::lock_guard<std::mutex> lock(process.mutex);
    process.facts = std::make_unique<DeviceFacts>(DeviceProfile::HostFacts());
    if (path.empty())
        return true;
    std::string text;
    std::string error;
    if (!ReadProfile(path, text, error))
    {
        std::fprintf(stderr, "Device profile: %s\n", error.c_str());
        return false;
    }
    std::vector<std::string> errors;
    DeviceProfile::Apply(text, *process.facts, &errors);
    for (const std::string& refused : errors)
        std::fprintf(stderr, "Device profile %s: %s (line ignored)\n", path.c_str(), refused.c_str());
    return true;
}

void SetDeviceFactsForTests(const DeviceFacts& facts)
{
    ProcessFacts& process = GetProcessFacts();
    std::lock_guard<std::mutex> lock(process.mutex);
    process.facts = std::make_unique<DeviceFacts>(facts);
}

void ResetDeviceFacts()
{
    ProcessFacts& process = GetProcessFacts();
    std::lock_guard<std::mutex> lock(process.mutex);
    process.facts.reset();
}
