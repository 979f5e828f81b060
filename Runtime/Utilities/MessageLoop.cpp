/*
 * Carries jobs from the posting threads to the caller of ExecuteQueuedJobs. Each job travels in a
 * pooled node whose slot 0 holds the job pointer; once the job is destroyed, the node returns to
 * the pool for a later post.
 */
#include "Runtime/Utilities/MessageLoop.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
enum
{
    kPreloadedNodes = 8
};

RuntimeStatic<MessageLoop> g_MessageLoop(kMemMessageLoop, 16, "", "",
                                         RuntimeStatic<MessageLoop>::kInitializeAtRuntimeInit, 0);
} // namespace

MessageLoop::MessageLoop() : m_Queue(CreateAtomicQueue()), m_FreeNodes(kPreloadedNodes) {}

MessageLoop::~MessageLoop()
{
    // Draining comes first: the nodes must be back in the pool before the queue is destroyed and
    // the pool cleaned up.
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        DestroyJob(static_cast<MessageLoopJob*>(node->GetData(0)));
        m_FreeNodes.Deallocate(node);
    }
    DestroyAtomicQueue(m_Queue);
    m_FreeNodes.CleanUp();
}

void MessageLoop::QueueJob(MessageLoopJob* job)
{
    if (job == nullptr)
        return;
    AtomicNode* node = m_FreeNodes.Allocate();
    if (node == nullptr)
    {
        // Out of memory (already reported): dropping the job is all that is left.
        DestroyJob(job);
        return;
    }
    node->SetData(0, job);
    m_Queue->Enqueue(node);
}

void MessageLoop::ExecuteQueuedJobs()
{
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        MessageLoopJob* job = static_cast<MessageLoopJob*>(node->GetData(0));
        job->Run();
        DestroyJob(job);
        // Returned only after Run, so a job that posts another one gets a different node.
        m_FreeNodes.Deallocate(node);
    }
}

void MessageLoop::DestroyJob(MessageLoopJob* job)
{
    if (job == nullptr)
        return;
    // The most-derived object's address: the block that was allocated.
    void* memory = dynamic_cast<void*>(job);
    // Must follow the dynamic_cast, which needs a living object.
    job->~MessageLoopJob();
    ORVANE_FREE(kMemMessageLoop, memory);
}

MessageLoop* GetMessageLoop()
{
    return g_MessageLoop.Get();
}
