#pragma once
// The engine's update manager (every system it allocates is an AtlasedSystem) and the thread
// group whose "EnlightenWorker" threads run the kit's parallel stages. Between the kit's
// command thread and the workers the semaphores are the only synchronisation: Run hands each
// worker its task processor, signals it, and waits for every done signal in order.
#include "Platform/GI/UpdateManager.h"
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

class Thread;

class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
    void Release() override;
    ~HLRTManager() override;
    void Update() override;
    bool RequiresVisibilityDataOnCpu() const override { return true; }
    int GetTextureUpdateTicks() const override;

protected:
    Enlighten::CpuSystem* AllocateSystemInternal() override;

private:
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties)
        : Enlighten::MultithreadCpuUpdateManager(properties)
    {
    }
};

class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    static HLRTThreadGroup* Create(int threadCount);
    void Release() override;
    ~HLRTThreadGroup() override;
    void Init() override;
    void Shutdown() override;
    int GetNumThreads() const override { return m_ThreadCount; }
    void Run(Enlighten::TaskProcessor* processors, const char* stageName) override;

    // The workers that have started and not exited (tests).
    int GetRunningThreadCount() const;

private:
    struct TaskProcessorWrapper
    {
        Thread* thread = nullptr;
        Enlighten::TaskProcessor* task = nullptr;
        PlatformSemaphore start;
        PlatformSemaphore done;
    };

    HLRTThreadGroup() = default;
    void StartupThreads();
    void ExitThreads();
    void FreeThreads();
    static void* TUpdateFunction(void* data);

    int m_ThreadCount = 1;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<TaskProcessorWrapper*> m_ThreadData;
};
