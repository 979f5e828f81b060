/*
 * Turns item counts into job counts and runs of consecutive indices. One path splits a single
 * count evenly into the caller's array. The other packs several groups into jobs of fixed size;
 * the workload carries the fill level between calls, so small groups can share a job and a large
 * one can span several.
 */
#include "Runtime/Jobs/BlockRange.h"

#include "Runtime/Jobs/JobSystem.h"

namespace
{
int CeilDiv(int a, int b)
{
    // Widened before the addition, so a count near INT_MAX does not overflow; callers keep b at 1
    // or more.
    return static_cast<int>((static_cast<long long>(a) + b - 1) / b);
}
} // namespace

int CalculateJobCountWithMinIndicesPerJob(int count, int minIndicesPerJob)
{
    return CalculateJobCountWithMinIndicesPerJob(count, minIndicesPerJob, GetJobQueueThreadCount());
}

int CalculateJobCountWithMinIndicesPerJob(int count, int minIndicesPerJob, int workerCount)
{
    if (workerCount <= 0)
        return 1;
    if (count <= 0)
        return 0;
    if (minIndicesPerJob < 1)
        minIndicesPerJob = 1;
    int jobs = CeilDiv(count, minIndicesPerJob);
    // With 3 workers this cap is 8: 1000 items at a minimum of 10 would make 100 jobs and get 8.
    const int byWorkers = 2 * workerCount + 2;
    if (jobs > byWorkers)
        jobs = byWorkers;
    if (jobs > 16)
        jobs = 16;
    return jobs;
}

int ConfigureBlockRanges(BlockRange* ranges, int count, int jobCount)
{
    if (count <= 0)
        return 0;
    if (jobCount < 1)
        jobCount = 1;
    const int per = CeilDiv(count, jobCount);
    // Rounding per up can leave fewer ranges than jobs: 10 items for 6 jobs give per = 2 and n =
    // 5; a sixth range would start past the last item.
    const int n = CeilDiv(count, per);
    for (int i = 0; i < n; ++i)
    {
        ranges[i].startIndex = i * per;
        ranges[i].rangeSize = i == n - 1 ? count - i * per : per;
        ranges[i].rangesTotal = n;
    }
    return n;
}

int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, int count, int minIndicesPerJob)
{
    return ConfigureBlockRanges(ranges, count, CalculateJobCountWithMinIndicesPerJob(count, minIndicesPerJob));
}

void BlockRangeBalancedWorkload::Init(BlockRangeJob* jobRecords, uint32_t perJob)
{
    currentJob = 0;
    placedInJob = 0;
    nextGroup = 0;
    jobs = jobRecords;
    indicesPerJob = perJob > 0 ? perJob : 1;
    jobs[0].firstRange = 0;
    jobs[0].rangeCount = 0;
    jobs[0].spare = 0;
}

uint32_t BlockRangeBalancedWorkload::GetJobCount() const
{
    return jobs[currentJob].rangeCount == 0 ? currentJob : currentJob + 1;
}

BlockRangeGroupSpan AddGroupToWorkload(BlockRangeBalancedWorkload& workload, unsigned itemCount,
                                       dynamic_array<BlockRange>& workItems, dynamic_array<unsigned>& itemGroups)
{
    BlockRangeGroupSpan span;
    span.firstRange = static_cast<uint32_t>(workItems.size());
    span.rangeCount = 0;

    unsigned offset = 0;
    while (offset < itemCount)
    {
        // A job opens only when another item needs it, so no empty record follows a full one. With
        // 4 indices per job, groups of 3 and 6 become {0, 3} and {0, 1} in job 0, {1, 4} in job 1
        // and {5, 1} in job 2.
        if (workload.placedInJob >= workload.indicesPerJob)
        {
            ++workload.currentJob;
            BlockRangeJob& job = workload.jobs[workload.currentJob];
            job.firstRange = static_cast<uint32_t>(workItems.size());
            job.rangeCount = 0;
            job.spare = 0;
            workload.placedInJob = 0;
        }
        const unsigned room = workload.indicesPerJob - workload.placedInJob;
        const unsigned left = itemCount - offset;
        const unsigned size = room < left ? room : left;

        BlockRange range;
        range.startIndex = static_cast<int>(offset);
        range.rangeSize = static_cast<int>(size);
        range.rangesTotal = 0;
        workItems.push_back(range);
        itemGroups.push_back(workload.nextGroup);

        ++workload.jobs[workload.currentJob].rangeCount;
        workload.placedInJob += size;
        offset += size;
        ++span.rangeCount;
    }
    ++workload.nextGroup;
    return span;
}
