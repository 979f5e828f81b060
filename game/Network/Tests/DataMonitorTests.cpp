#include "game/Network/DataMonitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using Network::DataMonitor;

namespace
{
struct DataMonitorTest : ::testing::Test
{
    float now = 1.0f;
    std::string folder;
    void SetUp() override
    {
        DataMonitor::ResetForTests();
        char pattern[] = "/tmp/orvane_traffic_XXXXXX";
        folder = mkdtemp(pattern);
        DataMonitor::SetLogFolder(folder);
        DataMonitor::Instance().SetClock([this] { return now; });
    }
    void TearDown() override
    {
        std::remove(DataMonitor::Instance().CurrentFileName().c_str());
        rmdir(folder.c_str());
        DataMonitor::ResetForTests();
    }
    std::string Log()
    {
        std::ifstream file(DataMonitor::Instance().CurrentFileName());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};
} // namespace

TEST_F(DataMonitorTest, SummaryFormsForNewIdsAndChangedCounts)
{
    DataMonitor& monitor = DataMonitor::Instance();
    monitor.RecvMsg(1004, 100);
    monitor.RecvMsg(1012, 8);
    monitor.RecvMsg(1004, 2048);
    const std::string first = monitor.BuildSummary();
    EXPECT_NE(first.find("id 1004 count 2 kb 2"), std::string::npos) << first;
    EXPECT_NE(first.find("id 1012 count 1 kb 0"), std::string::npos) << first;
    monitor.SaveStaInfo();
    monitor.RecvMsg(1004, 4);
    monitor.RecvMsg(1020, 4);
    const std::string second = monitor.BuildSummary();
    EXPECT_NE(second.find("id 1004 count [3]"), std::string::npos) << second;
    EXPECT_NE(second.find("id 1012 count 1 "), std::string::npos) << second; // unchanged: plain
    EXPECT_NE(second.find("id *1020* count 1 "), std::string::npos) << second;
    const std::string third = monitor.BuildSummary();
    EXPECT_NE(third.find("id 1020 count 1 "), std::string::npos) << third; // new only once
}

TEST_F(DataMonitorTest, UpdateWritesAfterTheIntervalAndClearFlushes)
{
    DataMonitor& monitor = DataMonitor::Instance();
    monitor.Clear(); // empty: writes nothing
    EXPECT_EQ(Log(), "");
    monitor.RecvMsg(1004, 10);
    now = 11.0f; // exactly the interval: not yet
    monitor.Update();
    EXPECT_EQ(Log(), "");
    now = 11.5f;
    monitor.Update();
    EXPECT_NE(Log().find("id 1004"), std::string::npos);
    monitor.RecvMsg(1005, 10);
    monitor.Clear();
    EXPECT_NE(Log().find("id *1005*"), std::string::npos);
    EXPECT_TRUE(monitor.IsEmpty());
}

TEST_F(DataMonitorTest, UnwritableFileIsReportedAndCountingGoesOn)
{
    EXPECT_FALSE(DataMonitor::WriteLogToFile(folder + "/missing/dir/file.log", "x"));
    DataMonitor::Instance().RecvMsg(1004, 10);
    EXPECT_FALSE(DataMonitor::Instance().IsEmpty());
}
