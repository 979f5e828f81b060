#include "game/Base/RemoteLog/GameLoginLog.h"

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
