#include "Runtime/Dynamics/PhysicsGlue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/LogAssert.h"

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    return ORVANE_MALLOC_ALIGNED(kMemPhysics, size, 16);
}

void NovodexAllocator::deallocate(void* ptr)
{
    ORVANE_FREE(kMemPhysics, ptr);
}

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == physx::PxErrorCode::ePERF_WARNING || code == physx::PxErrorCode::eDEBUG_WARNING)
        return;
    if (code == physx::PxErrorCode::eDEBUG_INFO)
        DebugStringToFile(message, 0, file, line, kLogModeLog);
    DebugStringToFile(message, 0, file, line, kLogModeError);
}

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    // The kit waits for its tasks through its completion task, never through this fence.
    JobFence fence;
    ScheduleJobInternal(fence, &PhysxJobFunc, &task, kHighJobPriority);
    ClearFenceWithoutSync(fence);
}

physx::PxU32 PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<physx::PxU32>(GetJobQueueThreadCount());
}

void PhysxJobFunc(void* task)
{
    auto* baseTask = static_cast<physx::PxBaseTask*>(task);
    baseTask->run();
    baseTask->release();
}

void CompletionTask::Prepare(physx::PxTaskManager& taskManager)
{
    m_Done.store(false, std::memory_order_release);
    setContinuation(taskManager, nullptr);
}
