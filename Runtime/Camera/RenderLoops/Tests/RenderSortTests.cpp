// The render sort against std::sort with the same comparison: empty and tiny inputs, the
// sizes around the first job, and a large random forward pass list; with and without workers.
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Tests/WorkerCountFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
struct IntLess
{
    bool operator()(int a, int b) const { return a < b; }
};

// Takes the vector by value, so the caller's array stays unsorted and can be compared or sorted
// again. The worker count is not chosen here; it comes from the test parameter.
std::vector<int> SortedWithJobs(std::vector<int> values)
{
    JobFence fence;
    SortRecordsMT(fence, values.data(), static_cast<int>(values.size()), IntLess());
    // The jobs write into the storage of values, so the fence must complete before the vector is
    // returned; otherwise the caller could read it half sorted.
    CompleteFenceInternal(fence);
    return values;
}

using RenderSortThreadedTest = WorkerCountTest;

TEST(RenderSortLimits, JobSlotsFollowTheCountAndNeverExceedFour)
{
    // Pairs of element count and expected limit, set on both sides of the steps: 63 gives 0 and 64
    // gives 1, then 128, 256 and 512 each add one, and 100000 stays at 4.
    const std::pair<int, int> cases[] = {{0, 0},   {1, 0},   {63, 0},  {64, 1},  {127, 1},
                                         {128, 2}, {256, 3}, {511, 3}, {512, 4}, {100000, 4}};
    for (const auto& [count, limit] : cases)
        EXPECT_EQ(qsort_internal::SortJobLimit(count), limit) << count;
    EXPECT_EQ(qsort_internal::SortDepthBudget(1), 0);
    EXPECT_EQ(qsort_internal::SortDepthBudget(1024), 20);
    // 1025 is just past a power of two and keeps the budget of 1024, 2 * 10 = 20, so the logarithm
    // rounds down; rounding up would give 22.
    EXPECT_EQ(qsort_internal::SortDepthBudget(1025), 20);
}

TEST_P(RenderSortThreadedTest, EmptyAndSingleElementArraysComeBackUnchanged)
{
    EXPECT_TRUE(SortedWithJobs({}).empty());
    EXPECT_EQ(SortedWithJobs({7}), std::vector<int>{7});
}

TEST_P(RenderSortThreadedTest, SizesAroundTheFirstJobSortLikeStdSort)
{
    std::mt19937 random(12345);
    // By the limits checked above, 63 is the last size here with no job slot, 64 and 65 get one,
    // and 600 gets all four.
    for (int count : {2, 31, 32, 33, 63, 64, 65, 600})
    {
        std::vector<int> values(static_cast<size_t>(count));
        for (int& v : values)
            v = static_cast<int>(random() % 50); // many equal keys
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedWithJobs(values), expected) << count;
        // Already sorted and reversed inputs are the pivot choice's worst cases.
        EXPECT_EQ(SortedWithJobs(expected), expected) << count;
        std::vector<int> reversed(expected.rbegin(), expected.rend());
        EXPECT_EQ(SortedWithJobs(reversed), expected) << count;
    }
}

// A comparison that makes quicksort go quadratic: the depth budget must switch to heap sort
// and still give the right order.
TEST_P(RenderSortThreadedTest, AnOrganPipeInputStillSortsWhenTheDepthBudgetRunsOut)
{
    std::vector<int> values;
    // Climbs from 0 to 999, then falls from 999 (i = 1000) back to 0 (i = 1999), so each value
    // occurs twice.
    for (int i = 0; i < 2000; ++i)
        values.push_back(i < 1000 ? i : 1999 - i);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedWithJobs(values), expected);
}

// std::sort does not preserve the order of ties, so an exact match needs tied passes to be
// identical in both compared fields.
TEST_P(RenderSortThreadedTest, FiftyThousandForwardPassesMatchStdSortWithTheSameComparison)
{
    std::mt19937 random(777);
    std::vector<RenderObjectData> objects(20000);
    for (RenderObjectData& o : objects)
    {
        // Each field draws from a small set of values, so ties are frequent and the later criteria
        // of the comparison get to decide.
        o.sortingKey = 0x80008000u + static_cast<uint32_t>(random() % 3);
        o.renderQueue = static_cast<int16_t>(2000 + random() % 3);
        // Multiples of 0.25 down to -249.75 are exact in a float, so equal draws give truly equal
        // distances.
        o.distance = -static_cast<float>(random() % 1000) * 0.25f;
        o.distanceSortPriority = static_cast<uint16_t>(random() % 4);
        o.materialSlot = static_cast<int16_t>(random() % 3);
        o.staticBatchIndex = static_cast<int32_t>(random() % 2);
    }
    std::vector<RenderPassData> passes(50000);
    for (size_t i = 0; i < passes.size(); ++i)
    {
        // 50000 passes share 20000 objects, so many have the same objectIndex and can differ only
        // in data.
        passes[i].objectIndex = static_cast<int32_t>(random() % objects.size());
        const uint32_t queue = static_cast<uint32_t>(random() % 3);
        passes[i].data = queue | ((random() % 2) ? uint32_t(kRenderPassFirst) : 0u);
    }
    // The flag is also a template argument, which must be a compile-time constant, hence the two
    // branches below.
    for (bool opaque : {true, false})
    {
        // Both copies start from the unsorted passes, so the second round does not receive the
        // first round's result.
        std::vector<RenderPassData> ours = passes;
        std::vector<RenderPassData> expected = passes;
        JobFence fence;
        if (opaque)
        {
            // The sorter points into objects, which must not be resized or destroyed before the
            // fence completes.
            RenderObjectSorter<true> less{objects.data(), true};
            SortRecordsMT(fence, ours.data(), static_cast<int>(ours.size()), less);
            std::sort(expected.begin(), expected.end(), less);
        }
        else
        {
            RenderObjectSorter<false> less{objects.data(), false};
            SortRecordsMT(fence, ours.data(), static_cast<int>(ours.size()), less);
            std::sort(expected.begin(), expected.end(), less);
        }
        CompleteFenceInternal(fence);
        // Counting gives one failure with a total instead of up to 50000 separate messages.
        size_t mismatches = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            mismatches += ours[i].objectIndex != expected[i].objectIndex || ours[i].data != expected[i].data;
        EXPECT_EQ(mismatches, 0u) << (opaque ? "opaque" : "transparent");
    }
}

// The forward orders end on the object index, so the same input gives the same order with
// any number of workers.
INSTANTIATE_TEST_SUITE_P(Workers, RenderSortThreadedTest, ::testing::Values(0, 1, 7));
} // namespace
