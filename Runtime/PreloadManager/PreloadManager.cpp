/*
 * Moves operations through two queues guarded by one mutex. The loading thread picks an entry from
 * the first, shifts it to the second and performs it; the main thread's steps poll the head of the
 * second and complete it once its status says performed. The status is the hand-over between the
 * threads, and the integration semaphore holds the loading thread back after a non-parallel
 * operation. UpdatePreloading, the blocking waits and Stop drive the same single step with
 * different flags and budgets.
 */
#include "Runtime/PreloadManager/PreloadManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PreloadManager/PreloadManagerTiming.h"
#include "Runtime/Scripting/ScriptingApi.h"

#include <atomic>
#include <climits>

namespace
{
PreloadManager* s_PreloadManager = nullptr;
} // namespace

PreloadManager::PreloadManager()
{
    m_WorkSemaphore.Create();
    m_IntegrationSemaphore.Create();
    m_Thread.SetName("OrvanePreload");
    m_Thread.SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    // The loading thread waits on both semaphores, so it has to end before they are destroyed.
    Stop();
    m_WorkSemaphore.Destroy();
    m_IntegrationSemaphore.Destroy();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    operation->Retain();
    m_OperationQueue.push_back(operation);
    // One signal per operation matches the one operation the thread takes per wake. Signals sent
    // before the thread exists stay counted until it starts.
    m_WorkSemaphore.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_OperationQueue.empty() || !m_IntegrationQueue.empty();
}

PreloadManagerOperation* PreloadManager::PeekIntegrateQueue()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_IntegrationQueue.empty() ? nullptr : m_IntegrationQueue.front();
}

// ---- Loading thread ----

PreloadManagerOperation* PreloadManager::PrepareProcessingPreloadOperation()
{
    // One lock covers both queues, so nobody finds the operation in neither of them.
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_OperationQueue.empty())
        return nullptr;
    size_t chosen = 0;
    int chosenPriority = m_OperationQueue[0]->GetPriority();
    for (size_t i = 1; i < m_OperationQueue.size(); ++i)
    {
        const int priority = m_OperationQueue[i]->GetPriority();
        // Strictly greater keeps the earlier entry on a tie: priorities 0, 5, 5, 3 choose index 1.
        if (priority > chosenPriority)
        {
            chosen = i;
            chosenPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_OperationQueue[chosen];
    m_OperationQueue.erase(m_OperationQueue.begin() + static_cast<std::ptrdiff_t>(chosen));
    m_IntegrationQueue.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = PrepareProcessingPreloadOperation();
    if (operation == nullptr)
        return;
    operation->Perform();
    // Read before the status is published: from then on the main thread may complete and release
    // the operation, so SetStatus is the last use of the pointer here.
    const bool parallel = operation->GetAllowParallelExecution();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    operation->SetStatus(PreloadManagerOperation::kPerformed);
    if (!parallel)
        m_IntegrationSemaphore.WaitForSignal();
}

void* PreloadManager::Run(void* userData)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(userData);
    GetMemoryManager().SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);
    MonoThread* attached = nullptr;
    if (manager.m_DomainToAttach != nullptr)
        attached = scripting_thread_attach(manager.m_DomainToAttach);
    manager.m_DomainToAttach = nullptr;
    for (;;)
    {
        manager.m_WorkSemaphore.WaitForSignal();
        // Tested after the wake and before any work, so a quit request leaves queued operations
        // unstarted.
        if (manager.m_Thread.IsQuitSignaled())
            break;
        manager.ProcessSingleOperation();
        GetMemoryManager().ThreadTempAllocFrameMaintenance();
    }
    if (attached != nullptr)
        scripting_thread_detach(attached);
    return nullptr;
}

// ---- Main thread ----

void PreloadManager::LaunchLoadingThreadIfNeeded(bool stopping)
{
    if (m_Thread.IsRunning() || stopping)
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_OperationQueue.empty())
            return;
    }
    // A thread that ended at Stop is joined before it starts again.
    m_Thread.WaitForExit(false);
    m_DomainToAttach = scripting_domain_get();
    m_Thread.Run(&PreloadManager::Run, this, kLoadingThreadStackSize, 1);
}

bool PreloadManager::UpdatePreloadingSingleStep(int flags, int budgetMs)
{
    LaunchLoadingThreadIfNeeded((flags & kUpdatePreloadingStopping) != 0);
    GetAsyncUploadManager().TimeSlicedUpdate();
    if (SubstanceSystem* substance = GetSubstanceSystemPtr())
    {
        if (substance->IsProcessing())
            substance->Update((flags & kUpdatePreloadingStopping) != 0);
    }

    PreloadManagerOperation* operation = PeekIntegrateQueue();
    if (operation == nullptr)
        return false;
    // Sampled before the slices run. If Perform finishes during IntegrateTimeSliced, a result of
    // true may predate its last data, so completion waits for the next step.
    const int status = operation->GetStatus();
    if (!operation->IntegrateTimeSliced(budgetMs))
        return false;
    const bool allowActivation = operation->GetAllowSceneActivation();
    if (status != PreloadManagerOperation::kPerformed)
        return false;
    if (!allowActivation && (flags & (kUpdatePreloadingStopping | kUpdatePreloadingCompleteAll)) == 0)
        return false;

    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Removed before IntegrateMainThread, so a step made from inside it finds the next
        // operation at the head, not this one again.
        m_IntegrationQueue.erase(m_IntegrationQueue.begin());
    }
    operation->IntegrateMainThread();
    // Pairs with the wait in ProcessSingleOperation. The operation must give the same answer in
    // both places, or the two semaphore calls no longer match.
    if (!operation->GetAllowParallelExecution())
        m_IntegrationSemaphore.Signal();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    operation->SetStatus(PreloadManagerOperation::kCompleted);
    // The status comes first so that the coroutine finds IsDone true; Release comes last because
    // it may drop the final reference.
    operation->InvokeCoroutine();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_OperationQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }

    const PreloadManagerTiming& timing = GetPreloadManagerTiming();
    const int budget = timing.budgetMs(GetThreadPriority());
    const uint64_t start = timing.clockNanoseconds();
    int remaining = budget;
    while (UpdatePreloadingSingleStep(kUpdatePreloadingNormal, remaining))
    {
        remaining = budget - PreloadElapsedMs(start);
        // Tested between steps, so the first one runs whatever it costs. With 4 ms and steps of
        // 1.9 ms, the elapsed 1, 3 and 5 ms leave 3, 1 and -1, and the frame ends after three
        // operations.
        if (remaining < 1)
            break;
    }
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    CompleteAsyncOperationsWhile(nullptr);
}

void PreloadManager::CompleteAsyncOperationsWhile(bool (*pending)())
{
    const ThreadPriority saved = GetThreadPriority();
    SetThreadPriority(kHighPriority);
    while (IsLoadingOrQueued() && (pending == nullptr || pending()))
    {
        UpdatePreloadingSingleStep(kUpdatePreloadingCompleteAll, INT_MAX);
        SceneLoadingLoop();
        GetPreloadManagerTiming().sleep(0.001);
    }
    SetThreadPriority(saved);
}

void PreloadManager::Stop()
{
    // Quit is raised before the signal, so the wake finds it set. A thread parked after a
    // non-parallel operation is released by the integration steps below.
    m_Thread.SignalQuit();
    m_WorkSemaphore.Signal();
    for (;;)
    {
        bool integrationPending = false;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrationPending = !m_IntegrationQueue.empty();
        }
        if (!m_Thread.IsRunning() && !integrationPending)
            break;
        UpdatePreloadingSingleStep(kUpdatePreloadingStopping, INT_MAX);
        GetPreloadManagerTiming().sleep(0.01);
    }
    m_Thread.WaitForExit(false);
    // Signals for operations that are dropped below may still be counted; a later thread must not
    // wake for them.
    m_WorkSemaphore.Reset();

    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_OperationQueue)
        {
            // The waiting coroutine is cleaned up, not resumed, and the status stays at kQueued.
            operation->CleanupCoroutine();
            operation->Release();
        }
        m_OperationQueue.clear();
    }
    m_DomainToAttach = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerIfExists()
{
    return s_PreloadManager;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    // The destructor runs Stop, and the pointer is cleared only afterwards, so code integrated
    // during it still gets this manager.
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}

void UpdatePreloadingStep()
{
    GetPreloadManager().UpdatePreloading();
}
