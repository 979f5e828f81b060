#pragma once
// The engine's side of the physics kit's callbacks: its memory comes from the engine allocator
// under the physics label, its errors become log entries, its tasks run as jobs of the engine's
// job queue, and a completion task tells the main thread that a simulation has finished.
#include "Platform/Physics3D/PxFoundation.h"

#include <atomic>

class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;
};

class ErrorStream : public physx::PxErrorCallback
{
public:
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    void submitTask(physx::PxBaseTask& task) override;
    physx::PxU32 getWorkerCount() const override;
};

// Runs the task, then releases it.
void PhysxJobFunc(void* task);

class CompletionTask : public physx::PxLightCpuTask
{
public:
    // For one simulation: the task manager's, no continuation, one reference, not done.
    void Prepare(physx::PxTaskManager& taskManager);
    void run() override { m_Done.store(true, std::memory_order_release); }
    // It has no continuation, and once run has set the flag the main thread may prepare it for
    // the next simulation: nothing of it is touched after run.
    void release() override {}
    const char* getName() const override { return "Completion Task"; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_Done{false};
};
