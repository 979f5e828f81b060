/*
 * Syncs with no job, with one job and again after it, so a job that ran twice would show in the
 * counter.
 */
#include "Runtime/WebRequest/Helpers/JobFenceHelper.h"

#include <gtest/gtest.h>

namespace
{
void Increment(void* data)
{
    ++*static_cast<int*>(data);
}

TEST(JobFenceHelper, SyncRunsTheScheduledMainThreadJobOnceAndIsANoOpOtherwise)
{
    JobFenceHelper helper;
    helper.SyncFence(); // nothing scheduled
    int count = 0;
    helper.ScheduleJob(Increment, &count);
    helper.SyncFence();
    EXPECT_EQ(count, 1);
    helper.SyncFence();
    EXPECT_EQ(count, 1);
}
} // namespace
