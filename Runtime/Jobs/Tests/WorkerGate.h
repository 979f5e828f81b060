#pragma once
// A gate that holds job workers until it is opened: tests keep every worker busy with it, so
// that the waiting thread has to run (or clear up) the work itself.
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <sched.h>
#include <vector>

struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<int> entered{0};
};

inline void WaitAtGate(void* data)
{
    Gate* gate = static_cast<Gate*>(data);
    gate->entered.fetch_add(1);
    while (!gate->open.load())
        sched_yield();
}

// Schedules one gate job per worker and returns once every worker is held at the gate. The
// returned fences complete after the gate is opened.
inline std::vector<JobFence> HoldWorkers(Gate& gate, int workers)
{
    std::vector<JobFence> held(workers);
    for (JobFence& fence : held)
        ScheduleJobInternal(fence, WaitAtGate, &gate);
    while (gate.entered.load() < workers)
        sched_yield();
    return held;
}

// Waits until exactly `awake` of the job system's workers are awake and the rest asleep, as
// workers left without work end up; false when that has not happened after a long while (half a
// minute: a loaded host may keep a worker off its core for seconds before it goes to sleep).
inline bool WaitUntilWorkersAwake(int awake)
{
    for (int polls = 0; polls < 300000; ++polls)
    {
        if (GetJobQueue().GetAwakeWorkerCount() == awake)
            return true;
        Thread::Sleep(0.0001);
    }
    return false;
}
