// The crash-report service client as the game code reaches it. Nothing leaves the device:
// each report is logged as an error and appended to a reports file in the log folder.
#pragma once

#include <string>

namespace Base
{
class CrashReportClient
{
public:
    static void ReportException(const std::string& name, const std::string& reason, const std::string& body);
    // The scene a report comes from, written into every report after it is set (0: none).
    static void SetSceneTag(int tag);
    static int SceneTag();
    // The reports file, or the empty text without a log folder.
    static std::string ReportsFile();

    static constexpr const char* kReportsFileName = "CrashReports.log";
};
} // namespace Base
