/*
 * Builds the update manager and runs a fixed pool of worker threads that carry out task processors
 * in lockstep with their caller. Init creates a thread and a wrapper per worker, and
 * StartupThreads sets the threads going; they then sleep on their start semaphore. Run fills the
 * wrappers' tasks, wakes the workers and blocks until they have finished. Shutdown wakes them once
 * more with the quit flag set, joins them and frees both arrays, so it must not overlap a Run.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <new>

// ---- HLRTManager ----

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* memory = Geo::AlignedMalloc(sizeof(HLRTManager), alignof(HLRTManager), "HLRTManager (properties)");
    return memory != nullptr ? new (memory) HLRTManager(properties) : nullptr;
}

void HLRTManager::Release()
{
    // The object was built by placement new in AlignedMalloc memory, so the destructor is called
    // by hand and the block goes back to AlignedFree; a plain delete would use the wrong
    // allocator.
    this->~HLRTManager();
    Geo::AlignedFree(this);
}

HLRTManager::~HLRTManager()
{
    // The command thread still runs commands that reach the systems: stop it while this
    // object's overrides are still in place.
    StopWorking();
}

void HLRTManager::Update()
{
    Enlighten::MultithreadCpuUpdateManager::Update();
}

int HLRTManager::GetTextureUpdateTicks() const
{
    return Enlighten::MultithreadCpuUpdateManager::GetTextureUpdateTicks();
}

Enlighten::CpuSystem* HLRTManager::AllocateSystemInternal()
{
    void* memory = Geo::AlignedMalloc(sizeof(AtlasedSystem), alignof(AtlasedSystem), "AtlasedSystem");
    return memory != nullptr ? new (memory) AtlasedSystem() : nullptr;
}

// ---- HLRTThreadGroup ----

HLRTThreadGroup* HLRTThreadGroup::Create(int threadCount)
{
    auto* group = new HLRTThreadGroup();
    // At least one worker: 0 or -3 becomes 1, 4 stays 4.
    group->m_ThreadCount = threadCount < 1 ? 1 : threadCount;
    return group;
}

void HLRTThreadGroup::Release()
{
    delete this;
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    Shutdown();
}

void HLRTThreadGroup::Init()
{
    // A second Init ends the old workers before their slots are overwritten; on a fresh group both
    // arrays are empty and this does nothing.
    Shutdown();
    const size_t count = static_cast<size_t>(GetNumThreads());
    m_Threads.resize_uninitialized(count);
    m_ThreadData.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        m_Threads[i] = new Thread();
        m_ThreadData[i] = new TaskProcessorWrapper();
        m_ThreadData[i]->start.Create();
        m_ThreadData[i]->done.Create();
    }
    StartupThreads();
}

void HLRTThreadGroup::Shutdown()
{
    ExitThreads();
    FreeThreads();
}

void HLRTThreadGroup::StartupThreads()
{
    printf_console("Setting up %d worker threads for Enlighten.\n", static_cast<int>(m_Threads.size()));
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        TaskProcessorWrapper* wrapper = m_ThreadData[i];
        // The worker reads its thread pointer first thing, so the wrapper must be filled in before
        // the thread runs.
        wrapper->thread = m_Threads[i];
        wrapper->task = nullptr;
        wrapper->start.Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        // Below normal, applied as the thread is created: a thread changing its own priority
        // at once would race with the creating thread still filling in its handle.
        m_Threads[i]->SetPriority(kBelowNormalPriority);
        m_Threads[i]->Run(&TUpdateFunction, wrapper, 0, -1);
    }
}

void* HLRTThreadGroup::TUpdateFunction(void* data)
{
    auto* wrapper = static_cast<TaskProcessorWrapper*>(data);
    Thread& thread = *wrapper->thread;
    printf_console("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(Thread::GetCurrentThreadID()),
                   static_cast<int>(thread.GetPriority()));
    while (!thread.IsQuitSignaled())
    {
        wrapper->start.WaitForSignal();
        // ExitThreads signals start without a task, so the flag is looked at again after waking.
        if (thread.IsQuitSignaled())
            break;
        if (wrapper->task != nullptr)
            wrapper->task->Run();
        wrapper->task = nullptr;
        // Start is reset before done is signalled. The other way round, the caller could already
        // have signalled the next start, and this reset would swallow it and leave Run waiting.
        wrapper->start.Reset();
        wrapper->done.Signal();
    }
    return nullptr;
}

void HLRTThreadGroup::ExitThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        // Quit is set before the wake-up; a worker woken first could miss the flag and go back to
        // sleep, and the join would hang.
        m_Threads[i]->SignalQuit();
        m_ThreadData[i]->start.Signal();
        m_Threads[i]->WaitForExit(false);
    }
}

void HLRTThreadGroup::FreeThreads()
{
    // Needs ExitThreads first: running workers still use their thread, wrapper and semaphores.
    for (Thread* thread : m_Threads)
        delete thread;
    for (TaskProcessorWrapper* wrapper : m_ThreadData)
    {
        wrapper->start.Destroy();
        wrapper->done.Destroy();
        delete wrapper;
    }
    m_Threads.clear();
    m_ThreadData.clear();
}

void HLRTThreadGroup::Run(Enlighten::TaskProcessor* processors, const char*)
{
    // The processors array must hold one element per worker.
    for (size_t i = 0; i < m_ThreadData.size(); ++i)
    {
        m_ThreadData[i]->task = &processors[i];
        // Cleared before start is signalled, since a quick worker's done could otherwise be
        // erased.
        m_ThreadData[i]->done.Reset();
        m_ThreadData[i]->start.Signal();
    }
    for (TaskProcessorWrapper* wrapper : m_ThreadData)
        wrapper->done.WaitForSignal();
}

int HLRTThreadGroup::GetRunningThreadCount() const
{
    int running = 0;
    for (const Thread* thread : m_Threads)
        running += thread->IsRunning() ? 1 : 0;
    return running;
}
