/*
 * Checks how work is divided into blocks: how many jobs a count deserves, how a count is cut into
 * contiguous ranges, and how several groups are packed into jobs of a fixed size. The first two
 * tests run tables of inputs and expected results, while the third follows one small workload
 * through to its final layout.
 */
#include "Runtime/Jobs/BlockRange.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BlockRange, JobCountFollowsTheMinimumPerJobTheWorkersAndTheCapOf16)
{
    struct Case
    {
        int count;
        int minPerJob;
        int workers;
        int expected;
    };
    // With 1000 items the worker count decides: 1 worker gives 4 jobs, 3 give 8, and 128 stop at
    // 16. With 25 items the minimum decides: 10 + 10 + 5 makes 3 jobs. A minimum of 0 acts like 1,
    // so 5 items give 5 jobs.
    const Case cases[] = {
        {1000, 10, 0, 1}, {1000, 10, 1, 4}, {1000, 10, 7, 16}, {1000, 10, 3, 8},
        {25, 10, 7, 3},   {0, 10, 7, 0},    {5, 0, 7, 5},      {1000, 10, 128, 16},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CalculateJobCountWithMinIndicesPerJob(c.count, c.minPerJob, c.workers), c.expected)
            << c.count << "/" << c.minPerJob << " with " << c.workers << " workers";
    }
}

TEST(BlockRange, ConfigureBlockRangesCutsEvenRangesAndTheLastTakesTheRest)
{
    struct Case
    {
        int count;
        int jobs;
        std::vector<int> sizes;
    };
    // Range size is the count divided by the jobs, rounded up: 10 over 4 gives 3, 3, 3 and a rest
    // of 1. With 3 items over 8 jobs just 3 ranges come back, so callers must use the returned
    // number.
    const Case cases[] = {
        {10, 4, {3, 3, 3, 1}}, {10, 3, {4, 4, 2}}, {10, 1, {10}}, {3, 8, {1, 1, 1}},
        {1, 4, {1}},           {0, 4, {}},         {7, 0, {7}}, // a job count below 1 is one job
    };
    for (const Case& c : cases)
    {
        BlockRange ranges[16];
        const int n = ConfigureBlockRanges(ranges, c.count, c.jobs);
        ASSERT_EQ(n, static_cast<int>(c.sizes.size())) << c.count << " over " << c.jobs;
        int start = 0;
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(ranges[i].startIndex, start);
            EXPECT_EQ(ranges[i].rangeSize, c.sizes[i]);
            EXPECT_EQ(ranges[i].rangesTotal, n);
            start += ranges[i].rangeSize;
        }
        EXPECT_EQ(start, c.count);
    }
}

TEST(BlockRange, WorkloadFillsJobsInOrderAcrossGroups)
{
    BlockRangeJob jobs[8];
    BlockRangeBalancedWorkload workload;
    workload.Init(jobs, 4);
    dynamic_array<BlockRange> items;
    dynamic_array<unsigned> groups;

    const BlockRangeGroupSpan a = AddGroupToWorkload(workload, 6, items, groups); // 4 | 2
    // An empty group adds no range but still uses up group index 1, so the ranges of b carry group
    // 2 and nextGroup ends at 3.
    const BlockRangeGroupSpan empty = AddGroupToWorkload(workload, 0, items, groups);
    const BlockRangeGroupSpan b = AddGroupToWorkload(workload, 5, items, groups); // 2 | 3

    EXPECT_EQ(a.firstRange, 0u);
    EXPECT_EQ(a.rangeCount, 2u);
    EXPECT_EQ(empty.firstRange, 2u);
    EXPECT_EQ(empty.rangeCount, 0u);
    EXPECT_EQ(b.firstRange, 2u);
    EXPECT_EQ(b.rangeCount, 2u);
    EXPECT_EQ(workload.nextGroup, 3u);

    struct Expected
    {
        int start;
        int size;
        unsigned group;
    };
    // Start indices count within their own group, so b begins again at 0 although its first range
    // shares job 1 with the end of a.
    const Expected expected[] = {{0, 4, 0}, {4, 2, 0}, {0, 2, 2}, {2, 3, 2}};
    ASSERT_EQ(items.size(), 4u);
    ASSERT_EQ(groups.size(), 4u);
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i].startIndex, expected[i].start) << i;
        EXPECT_EQ(items[i].rangeSize, expected[i].size) << i;
        EXPECT_EQ(groups[i], expected[i].group) << i;
    }
    // Job 0: range 0 (4 items); job 1: ranges 1-2 (2 + 2); job 2: range 3 (3 items).
    EXPECT_EQ(workload.GetJobCount(), 3u);
    EXPECT_EQ(jobs[0].firstRange, 0u);
    EXPECT_EQ(jobs[0].rangeCount, 1u);
    EXPECT_EQ(jobs[1].firstRange, 1u);
    EXPECT_EQ(jobs[1].rangeCount, 2u);
    EXPECT_EQ(jobs[2].firstRange, 3u);
    EXPECT_EQ(jobs[2].rangeCount, 1u);
}
