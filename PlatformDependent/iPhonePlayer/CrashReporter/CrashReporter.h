#pragma once
// The crash reports earlier runs left: one crash log per file in "CrashReports" of the
// caches folder, its file name the report's identifier. Frames of script code in a log of
// this very build are named after the script method. Identifiers join a fixed folder, so one that could leave it ("/",
// "\", "..") or is empty is refused with an error entry.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// "<caches>/CrashReports"; empty when there is no caches folder.
std::string GetCrashReportsFolder();

// The file names in the folder, in the order the file system lists them; none when the
// folder is missing.
std::vector<std::string> GetCrashReports();

// The report's crash time in whole seconds since 1970 (truncated) and its text, with script
// frames named. A report that cannot
// be read prints "CrashReporter: failed to init crash report\n" and leaves both untouched.
void GetCrashReportData(const std::string& identifier, double& time, std::optional<std::string>& text);

// True when the report's file was deleted.
bool RemoveCrashReport(const std::string& identifier);

// Ends the process at once, abnormally, so that the crash capture records it; no clean-up.
[[noreturn]] void CrashedCheckBellowForHintsWhy();

// Whether the identifier names a file directly inside the folder.
bool IsValidCrashReportIdentifier(const std::string& identifier);

// ---- the log's text ---------------------------------------------------------------------

// Appends the section starting at the first line that begins with the heading (that line
// first) up to the first empty line; false when no line begins with it.
bool ParseSection(const char* heading, const std::string& text, std::vector<std::string>& lines);

// The executable a log was written by: the first image of its binary-images section.
struct CrashedImage
{
    // Lowercase hexadecimal, empty when the line names none.
    std::string identifier;
    // 0x4000 when the section or the address is missing.
    uint64_t loadAddress = 0x4000;
};
CrashedImage FindCrashedImage(const std::string& text);

// The script method whose code holds a (running) address, or none.
using ManagedCodeLookup = std::optional<std::string> (*)(uint64_t address);
// Null restores the default, which names nothing: scripts are compiled into the executable
// here, so no address lies in code the scripting runtime generated.
void SetManagedCodeLookup(ManagedCodeLookup lookup);

// The log's text with the frames of script code in its backtraces named, when the log comes
// from the executable with this identifier (as lowercase hexadecimal) loaded at this address;
// otherwise the text unchanged. Every line of a rewritten text ends with a line feed.
std::string RewriteManagedFrames(const std::string& text, const std::string& runningIdentifier,
                                 uint64_t runningLoadAddress, ManagedCodeLookup lookup);
