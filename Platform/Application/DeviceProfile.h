#pragma once
// The device the app believes it runs on: the host's own facts (uname, sysconf, /proc/meminfo,
// LANG), over which a profile file (--device FILE) can set any of them with "key = value" lines,
// so tests and runs can pose as a given phone model, system version, screen or language.
#include <string>
#include <string_view>
#include <vector>

struct DeviceFacts
{
    std::string model;         // "model": the hardware model ("iPhone7,2"); the host's machine by default
    std::string deviceName;    // "name": the user's name for the device; the host name by default
    std::string systemName;    // the host's system name (not settable)
    std::string systemVersion; // "system_version": dotted numbers, "9.1" by default
    std::string language;      // "language": a language tag ("en", "zh-Hans"); from LANG, empty for C/POSIX
    int cpuCount = 0;          // "cpu_count": online processors
    int memoryMB = 0;          // "memory_mb": physical memory in MiB
    int screenWidth = 0;       // "screen": "WIDTHxHEIGHT" in pixels; 0 leaves the shell's default
    int screenHeight = 0;
    float screenScale = 0; // "screen_scale": pixels per point; 0 leaves the shell's default
    // "camera_permission", "microphone_permission": undetermined, granted, denied or
    // restricted; "camera_answer", "microphone_answer": what the person answers when asked
    // (grant or deny). Undetermined and grant by default.
    int cameraPermission = 0; // 0 undetermined, 1 granted, 2 denied, 3 restricted
    int microphonePermission = 0;
    bool cameraAnswerGrant = true;
    // "battery_level": 0 (empty) to 1 (full); -1, the default, when the level is unknown.
    float batteryLevel = -1.0f;
    bool microphoneAnswerGrant = true;
};

namespace DeviceProfile
{
// Largest profile file accepted; a profile is a dozen lines.
constexpr size_t kMaxFileSize = 64 * 1024;

// The host's facts, the system version at its default.
DeviceFacts HostFacts();

// Applies the profile text over facts. Blank lines and lines starting with '#' are ignored. A
// line without '=', with an unknown key or with a value the key does not take is refused: the
// facts keep their value for it and a message ("line N: ...") is added to errors. True when no
// line was refused.
bool Apply(std::string_view text, DeviceFacts& facts, std::vector<std::string>* errors = nullptr);
// Apply of the file's contents; an unreadable or oversized file changes nothing and is an error.
bool ApplyFile(const std::string& path, DeviceFacts& facts, std::vector<std::string>* errors = nullptr);

// Parsers of the host's texts, kept apart so that they can be tested and fuzzed.
// MemTotal of /proc/meminfo in MiB; 0 when absent or malformed.
int MemTotalMBFromMeminfo(std::string_view meminfo);
// A POSIX locale ("zh_CN.UTF-8", "pt_BR@euro") as a language tag ("zh-CN", "pt-BR"); empty for
// null, "", "C" and "POSIX".
std::string LanguageFromLocale(const char* locale);
} // namespace DeviceProfile

// The process-wide facts: the host's, with the configured profile applied. References stay valid
// until the next ConfigureDeviceProfile, SetDeviceFactsForTests or ResetDeviceFacts.
const DeviceFacts& GetDeviceFacts();
// Recomputes the facts from the host and the profile file (empty for none); each refused line is
// logged to standard error and skipped. False, with the reason on standard error, when the file
// cannot be read or is oversized; the facts are then the host's.
bool ConfigureDeviceProfile(const std::string& path);
// Replaces the process-wide facts outright (tests).
void SetDeviceFactsForTests(const DeviceFacts& facts);
// Back to the host's facts and no profile file (tests). References returned earlier dangle.
void ResetDeviceFacts();
