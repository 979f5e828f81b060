#pragma once
// Splitting index ranges over for-each jobs: each job gets one BlockRange of consecutive
// indices. For-each work is split into at most 16 jobs and at most 2 x workers + 2.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct BlockRange
{
    int startIndex;
    int rangeSize;
    int rangesTotal;
};
static_assert(sizeof(BlockRange) == 12, "three 32-bit words");

// 1 without worker threads; otherwise the smallest of ceil(count / minIndicesPerJob),
// 2 x workers + 2 and 16 (0 when count is 0).
int CalculateJobCountWithMinIndicesPerJob(int count, int minIndicesPerJob);
// The same for a given worker count; the form above reads the job system's.
int CalculateJobCountWithMinIndicesPerJob(int count, int minIndicesPerJob, int workerCount);
// per = ceil(count / jobCount), n = ceil(count / per); range i = {i x per, per (the last gets
// the rest), n}. Returns n; 0 when count is 0. `ranges` holds at least jobCount entries.
int ConfigureBlockRanges(BlockRange* ranges, int count, int jobCount);
int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, int count, int minIndicesPerJob);

// One job of a balanced workload: its first range and how many ranges it holds.
struct BlockRangeJob
{
    uint32_t firstRange;
    uint32_t rangeCount;
    uint32_t spare;
};

// Cuts several groups of items into ranges that fill jobs of a fixed number of indices in
// order; a new job starts when the current one is full. The caller provides the job records
// (as many as the workload can need) and calls Init first.
struct BlockRangeBalancedWorkload
{
    uint32_t currentJob;
    uint32_t placedInJob;
    uint32_t nextGroup;
    BlockRangeJob* jobs;
    uint32_t indicesPerJob;

    void Init(BlockRangeJob* jobRecords, uint32_t perJob);
    // The number of jobs used so far.
    uint32_t GetJobCount() const;
};

struct BlockRangeGroupSpan
{
    uint32_t firstRange;
    uint32_t rangeCount;
};

// Appends the ranges of one group of itemCount items (range start = offset within the group)
// and the group's number per range; a group of 0 items adds no range but takes a number.
BlockRangeGroupSpan AddGroupToWorkload(BlockRangeBalancedWorkload& workload, unsigned itemCount,
                                       dynamic_array<BlockRange>& workItems, dynamic_array<unsigned>& itemGroups);
