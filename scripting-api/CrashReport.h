#pragma once
// CrashReport: the crash reports earlier runs left, oldest first. The list is read from the
// shell once per run, on first use; reports written later are not added, and removed ones
// leave it. The list is guarded by one lock, but the shell's file calls of Remove run
// outside it.
#include "Platform/ManagedRuntime/Corlib.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine
{
class CrashReport : public System::Object
{
public:
    // The runtime's date-time ticks (100 ns from 0001-01-01) of 1970-01-01 00:00.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;
    static constexpr int64_t kTicksPerSecond = 10000000;

    CrashReport(std::string identifier, int64_t time, std::optional<std::string> text);

    // A new array on every read.
    static std::vector<ScriptRef<CrashReport>> get_reports();
    // The latest report, or null.
    static ScriptRef<CrashReport> get_lastReport();
    static void RemoveAll();
    // Deletes the report's file; only when that worked does the report leave the list.
    void Remove();

    // When the crash happened, in date-time ticks without a time-zone kind.
    const int64_t time;
    // Null when the report could not be read.
    const std::optional<std::string> text;

    // The internal calls, over the shell's crash reports.
    static std::vector<std::string> GetReports();
    static void GetReportData(const std::string& identifier, double& seconds, std::optional<std::string>& text);
    static bool RemoveReport(const std::string& identifier);

    static void Register();
    // Tests only: the list is read again at the next use.
    static void ResetForTests();

private:
    static void PopulateReports();
    static int Compare(const CrashReport& a, const CrashReport& b);

    const std::string m_Identifier;
};
} // namespace OrvaneEngine
