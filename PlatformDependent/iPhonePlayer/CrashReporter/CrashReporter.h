#pragma once
// The crash reports earlier runs left: one text file per report in "CrashReports" of the
// caches folder, its file name the report's identifier and its modification time the time of
// the crash. Identifiers join a fixed folder, so one that could leave it ("/", "\", "..") or
// is empty is refused with an error entry.
#include <optional>
#include <string>
#include <vector>

// "<caches>/CrashReports"; empty when there is no caches folder.
std::string GetCrashReportsFolder();

// The file names in the folder, in the order the file system lists them; none when the
// folder is missing.
std::vector<std::string> GetCrashReports();

// The report's capture time in whole seconds since 1970 and its text. A report that cannot
// be read prints "CrashReporter: failed to init crash report\n" and leaves both untouched.
void GetCrashReportData(const std::string& identifier, double& time, std::optional<std::string>& text);

// True when the report's file was deleted.
bool RemoveCrashReport(const std::string& identifier);

// Ends the process at once, abnormally, so that the crash capture records it; no clean-up.
[[noreturn]] void CrashedCheckBellowForHintsWhy();

// Whether the identifier names a file directly inside the folder.
bool IsValidCrashReportIdentifier(const std::string& identifier);
