#pragma once
// The physics benchmarks' task dispatcher: each task runs where it is submitted, so a row
// measures the work itself without a job queue.
#include "Platform/Physics3D/PxFoundation.h"

struct InlineCpuDispatcher : physx::PxCpuDispatcher
{
    void submitTask(physx::PxBaseTask& task) override
    {
        task.run();
        task.release();
    }
    physx::PxU32 getWorkerCount() const override { return 0; }
};
