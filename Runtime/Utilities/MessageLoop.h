#pragma once
// The main thread's inbox: any thread posts jobs; the player loop runs them once per frame
// on the main thread (ExecuteQueuedJobs). The queue and its node pool are lock-free, so
// posting never blocks.
#include "Runtime/Utilities/ConcurrentFreeList.h"

class AtomicQueue;

// A posted job. Allocate it with ORVANE_NEW(YourJob, kMemMessageLoop)(...): the loop runs
// it once, then destroys it and frees it under that label.
class MessageLoopJob
{
public:
    virtual ~MessageLoopJob() = default;
    virtual void Run() = 0;
};

class MessageLoop
{
public:
    MessageLoop();
    // Pending jobs are destroyed without running: the modules they would touch are being
    // torn down.
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // Any thread. Takes ownership of job; null is ignored.
    void QueueJob(MessageLoopJob* job);

    // Main thread. Runs until the queue is empty, so jobs posted meanwhile (also by the
    // jobs themselves) run in the same call.
    void ExecuteQueuedJobs();

private:
    static void DestroyJob(MessageLoopJob* job);

    AtomicQueue* m_Queue;
    ConcurrentFreeList<AtomicNode> m_FreeNodes;
};

// Null outside run-time initialisation and clean-up.
MessageLoop* GetMessageLoop();
