/*
 * Formats a report, logs it, then appends it to a local file. The scene tag is process-wide state:
 * the last value set goes into later reports until it is replaced.
 */
#include "game/Base/CrashReportClient.h"

#include "game/Base/TimeStamp.h"
#include "game/Global/LogModule.h"

#include <cstdio>
#include <string>

namespace Base
{
namespace
{
int s_SceneTag = 0;
} // namespace

void CrashReportClient::SetSceneTag(int tag)
{
    s_SceneTag = tag;
}

int CrashReportClient::SceneTag()
{
    return s_SceneTag;
}

std::string CrashReportClient::ReportsFile()
{
    const std::string folder = LogModule::LogFolder();
    return folder.empty() ? std::string() : folder + "/" + kReportsFileName;
}

void CrashReportClient::ReportException(const std::string& name, const std::string& reason, const std::string& body)
{
    LogModule::Error("crash report {0}: {1}\n{2}", name, reason, body);
    const std::string path = ReportsFile();
    // Without a log folder the report exists only in the log, which was already written above.
    if (path.empty())
        return;
    // A tag of 0 adds no scene line at all.
    const std::string scene = s_SceneTag != 0 ? "scene: " + std::to_string(s_SceneTag) + "\n" : std::string();
    const std::string record =
        "[" + TimeStamp::GetUtcNowTimeStamp() + "] " + name + ": " + reason + "\n" + body + "\n" + scene + "\n";
    // Append mode keeps earlier reports; if the file cannot be opened, the file copy is silently
    // dropped.
    if (FILE* file = std::fopen(path.c_str(), "ab"))
    {
        std::fwrite(record.data(), 1, record.size(), file);
        std::fclose(file);
    }
}
} // namespace Base
