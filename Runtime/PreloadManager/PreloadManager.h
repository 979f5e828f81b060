#pragma once
// PreloadManager: the queue of asynchronous loads and the loading thread that performs them.
// The thread performs one queued operation at a time, the one of highest priority (ties to
// the first queued); the main thread integrates operations once per frame in the order the
// thread started them, within a budget set by the thread's priority. An operation whose
// activation is held back blocks every operation behind it until activation is allowed or a
// blocking wait or Stop forces it.
//
// Queue references: AddToQueue takes one; it passes from the operation queue to the
// integration queue and is dropped when the operation completes (or, for one never started,
// at Stop).
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <vector>

struct MonoDomain;

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status
    {
        kQueued = 0,
        kPerformed = 1,
        kCompleted = 2,
    };

    PreloadManagerOperation() = default;

    bool IsDone() override { return GetStatus() == kCompleted; }
    float GetProgress() override { return m_Progress; }
    int GetPriority() override { return m_Priority.load(); }
    void SetPriority(int priority) override { m_Priority.store(priority); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread; true when nothing is left to integrate in slices.
    virtual bool IntegrateTimeSliced(int budgetMs) { return true; }
    virtual void IntegrateMainThread() {}
    virtual bool MustCompleteNextFrame() { return false; }
    virtual bool GetAllowParallelExecution() const { return true; }

    int GetStatus() const { return m_Status.load(); }
    // Written after a full barrier, read without a lock.
    void SetStatus(int status) { m_Status.store(status); }
    float* GetProgressPointer() { return &m_Progress; }
    void SetProgress(float progress) { m_Progress = progress; }

private:
    std::atomic<int> m_Status{kQueued};
    std::atomic<int> m_Priority{0};
    float m_Progress = 0.0f;
};

enum UpdatePreloadingFlags
{
    kUpdatePreloadingNormal = 0,
    kUpdatePreloadingStopping = 1,    // do not launch the thread; integrate held-back operations
    kUpdatePreloadingCompleteAll = 2, // integrate held-back operations
};

class PreloadManager
{
public:
    // The loading thread's stack; sanitizer builds need far more for the same work.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr unsigned kLoadingThreadStackSize = 8u * 1024u * 1024u;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    static constexpr unsigned kLoadingThreadStackSize = 8u * 1024u * 1024u;
#else
    static constexpr unsigned kLoadingThreadStackSize = 128u * 1024u;
#endif
#else
    static constexpr unsigned kLoadingThreadStackSize = 128u * 1024u;
#endif
    static constexpr unsigned kLoadingThreadTempAllocatorSize = 262144u;

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread.
    void AddToQueue(PreloadManagerOperation* operation);

    // ---- Main thread ----
    void UpdatePreloading();
    // True when the head of the integration queue completed.
    bool UpdatePreloadingSingleStep(int flags, int budgetMs);
    void WaitForAllAsyncOperationsToComplete();
    // The same forced completion, but only while pending() holds (and something is queued):
    // operations queued behind the ones waited for are left to their frames.
    void CompleteAsyncOperationsWhile(bool (*pending)());
    bool IsLoadingOrQueued();
    void SetThreadPriority(ThreadPriority priority)
    {
        m_Thread.SetPriority(priority);
    }
    ThreadPriority GetThreadPriority() const
    {
        return m_Thread.GetPriority();
    }
    PreloadManagerOperation* PeekIntegrateQueue();
    // Integrates, with activation forced, whatever the thread finishes, lets the thread end,
    // and drops the operations it never started without completing them.
    void Stop();

    bool IsLoadingThreadRunning() const
    {
        return m_Thread.IsRunning();
    }
    const Thread& GetLoadingThread() const
    {
        return m_Thread;
    }

private:
    void LaunchLoadingThreadIfNeeded(bool stopping);
    static void* Run(void* manager);
    PreloadManagerOperation* PrepareProcessingPreloadOperation();
    void ProcessSingleOperation();

    Thread m_Thread;
    PlatformSemaphore m_WorkSemaphore;
    PlatformSemaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex; // the two arrays only
    std::vector<PreloadManagerOperation*> m_OperationQueue;
    std::vector<PreloadManagerOperation*> m_IntegrationQueue;
    MonoDomain* m_DomainToAttach = nullptr;
};

// Constructs the manager on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerIfExists();
void StopPreloadManager();
void ReleasePreloadManager();
// The player loop's step.
void UpdatePreloadingStep();
