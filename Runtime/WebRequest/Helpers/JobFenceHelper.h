#pragma once
// Runs one function as a main-thread job and lets the scheduling worker wait for it.
#include "Runtime/Jobs/JobFence.h"

class JobFenceHelper
{
public:
    void ScheduleJob(JobFunc* function, void* data);
    // Waits when a job was scheduled; returns at once otherwise.
    void SyncFence();

private:
    JobFence m_Fence;
};
