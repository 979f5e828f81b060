/*
 * Checks the login trace's size limit and the text that reports leave in the crash-report client's
 * file. The reporting test removes that file first and reads it back after its steps, so an
 * unchanged file shows that nothing was sent. The account source and the scene tag outlive the
 * test, so it clears the one and restores the other.
 */
#include "game/Base/CrashReportClient.h"
#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/Base/RemoteLog/RemoteLog.h"

#include <cstdio>

#include <gtest/gtest.h>

using Base::RemoteLog::GameLoginLog;

TEST(GameLoginLog, KeepsAppendingUntilTheTraceHoldsMoreThanItsLimit)
{
    GameLoginLog log;
    log.AddLogInfo(std::string(1000, 'a'));
    log.AddLogInfo(std::string(24, 'b')); // 1024 now: still at the limit
    log.AddLogInfo("cc");                 // appended: the trace held at most 1024
    log.AddLogInfo("d");                  // dropped
    EXPECT_EQ(log.Text().size(), 1026u);
    EXPECT_EQ(log.Text().substr(1024), "cc");
    log.ClearLogInfo();
    EXPECT_TRUE(log.Text().empty());
    log.AddLogInfo("after");
    EXPECT_EQ(log.Text(), "after");
}

namespace
{
// A file that cannot be opened reads as empty text, so the test can treat a report file that does
// not exist yet as one without reports.
std::string ReadReports()
{
    FILE* file = std::fopen(Base::CrashReportClient::ReportsFile().c_str(), "rb");
    if (file == nullptr)
        return std::string();
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}
} // namespace

TEST(GameLoginLog, ReportsTheTraceWithTheAccountOnceAndClearsIt)
{
    // Reports left by an earlier run would break the check for an empty file below.
    std::remove(Base::CrashReportClient::ReportsFile().c_str());
    GameLoginLog::SetAccountSource([] { return std::string("passport-7"); });
    GameLoginLog log;
    log.ReportLog();
    EXPECT_EQ(ReadReports(), "");

    log.AddLogInfo("connect;");
    log.AddLogInfo("timeout;");
    log.ReportLog();
    GameLoginLog::SetAccountSource(nullptr);
    const std::string reports = ReadReports();
    EXPECT_NE(reports.find(std::string(GameLoginLog::kReportName) + ": " + GameLoginLog::kReportReason),
              std::string::npos);
    EXPECT_NE(reports.find("connect;timeout;\naccount: passport-7"), std::string::npos);
    EXPECT_TRUE(log.Text().empty());
    log.ReportLog();
    // The first report emptied the trace, so a second one must leave the file as it was.
    EXPECT_EQ(ReadReports(), reports);

    Base::RemoteLog::RemoteLog::Report("");
    EXPECT_EQ(ReadReports(), reports);
    Base::RemoteLog::RemoteLog::Report("a body");
    EXPECT_NE(ReadReports().find("RemoteLog: RemoteLog\na body"), std::string::npos);

    // A report made in a tagged scene names it after its body.
    const int tag = Base::CrashReportClient::SceneTag();
    Base::CrashReportClient::SetSceneTag(11480);
    Base::RemoteLog::RemoteLog::Report("tagged");
    Base::CrashReportClient::SetSceneTag(tag);
    EXPECT_NE(ReadReports().find("RemoteLog: RemoteLog\ntagged\nscene: 11480\n"), std::string::npos);
}
