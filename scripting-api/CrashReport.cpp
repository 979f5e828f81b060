/*
 * Serves crash reports to scripts in two ways: as a cached, sorted list of CrashReport objects,
 * and as three internal calls that go straight to the crash reporter. The first use of the list
 * reads the identifiers, fetches each report's time and text, converts the time to ticks and sorts
 * by it. One mutex guards the cached list, and PopulateReports relies on its caller to hold it.
 * Remove deletes through the crash reporter first and edits the list afterwards.
 */
#include "scripting-api/CrashReport.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter/CrashReporter.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/ScriptStringArray.h"

#include <algorithm>
#include <mutex>

namespace OrvaneEngine
{
namespace
{
struct ReportCache
{
    std::mutex lock;
    // No value means the list has not been read yet; an empty vector means it was read and holds
    // nothing, so it is not read again.
    std::optional<std::vector<ScriptRef<CrashReport>>> reports;
};
ReportCache& Cache()
{
    static ReportCache s_Cache;
    return s_Cache;
}

// The natives scripts call; identifiers cross as script strings, a null one names no report.
MonoArray* CrashReport_GetReports()
{
    return NewScriptStringArray(CrashReport::GetReports());
}

// An unreadable report's text is a null string.
void CrashReport_GetReportData(MonoString* identifier, double& seconds, MonoString*& text)
{
    // Both outputs are set before the null check, so a null identifier yields 0 seconds and a null
    // text.
    seconds = 0.0;
    text = nullptr;
    if (identifier == nullptr)
        return;
    std::optional<std::string> reportText;
    CrashReport::GetReportData(identifier->text, seconds, reportText);
    if (reportText.has_value())
        text = ScriptStringResult(*reportText);
}

bool CrashReport_RemoveReport(MonoString* identifier)
{
    return identifier != nullptr && CrashReport::RemoveReport(identifier->text);
}
} // namespace

CrashReport::CrashReport(std::string identifier, int64_t time, std::optional<std::string> text)
    : time(time), text(std::move(text)), m_Identifier(std::move(identifier))
{
}

int CrashReport::Compare(const CrashReport& a, const CrashReport& b)
{
    if (a.time > b.time)
        return 1;
    if (a.time < b.time)
        return -1;
    return 0;
}

// The caller holds the lock.
void CrashReport::PopulateReports()
{
    ReportCache& cache = Cache();
    if (cache.reports.has_value())
        return;
    const std::vector<std::string> identifiers = GetReports();
    std::vector<ScriptRef<CrashReport>> reports;
    reports.reserve(identifiers.size());
    for (const std::string& identifier : identifiers)
    {
        double seconds = 0.0;
        std::optional<std::string> reportText;
        GetReportData(identifier, seconds, reportText);
        // The cast drops the fraction before scaling: 1.9 seconds becomes 1, which gives
        // kUnixEpochTicks + 10000000.
        const int64_t ticks = kUnixEpochTicks + static_cast<int64_t>(seconds) * kTicksPerSecond;
        reports.push_back(Scripting::New<CrashReport>(identifier, ticks, std::move(reportText)));
    }
    // Ascending time puts the newest report at the back, where get_lastReport takes it. Reports
    // with equal times keep the order in which they were listed.
    std::stable_sort(reports.begin(), reports.end(),
                     [](const ScriptRef<CrashReport>& a, const ScriptRef<CrashReport>& b)
                     { return Compare(*a, *b) < 0; });
    // Stored last, so an exception while reading leaves the cache unset and the next use starts
    // over.
    cache.reports = std::move(reports);
}

std::vector<ScriptRef<CrashReport>> CrashReport::get_reports()
{
    ReportCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.lock);
    PopulateReports();
    return *cache.reports;
}

ScriptRef<CrashReport> CrashReport::get_lastReport()
{
    ReportCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.lock);
    PopulateReports();
    if (cache.reports->empty())
        return nullptr;
    return cache.reports->back();
}

void CrashReport::RemoveAll()
{
    // get_reports returns a copy and has released the lock by the time the loop runs. Both matter:
    // Remove erases from the cached list and takes the same non-recursive mutex.
    for (const ScriptRef<CrashReport>& report : get_reports())
        report->Remove();
}

void CrashReport::Remove()
{
    if (!RemoveReport(m_Identifier))
        return;
    ReportCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.lock);
    if (!cache.reports.has_value())
        return;
    auto& reports = *cache.reports;
    reports.erase(std::remove_if(reports.begin(), reports.end(),
                                 [this](const ScriptRef<CrashReport>& report) { return report.Get() == this; }),
                  reports.end());
}

std::vector<std::string> CrashReport::GetReports()
{
    return GetCrashReports();
}

void CrashReport::GetReportData(const std::string& identifier, double& seconds, std::optional<std::string>& text)
{
    GetCrashReportData(identifier, seconds, text);
}

bool CrashReport::RemoveReport(const std::string& identifier)
{
    return RemoveCrashReport(identifier);
}

void CrashReport::Register()
{
    InternalCallBinder<void>("OrvaneEngine.CrashReport")
        .Static<&CrashReport_GetReports>("GetReports")
        .Static<&CrashReport_GetReportData>("GetReportData")
        .Static<&CrashReport_RemoveReport>("RemoveReport");
}

void CrashReport::ResetForTests()
{
    ReportCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.lock);
    cache.reports.reset();
}
} // namespace OrvaneEngine
