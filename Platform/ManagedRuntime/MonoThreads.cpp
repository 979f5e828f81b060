/*
 * Keeps one record per attached thread, reached through a thread-local cache and also listed in
 * shared state under a mutex. Attaching fills both, detaching clears both, and a lookup reads just
 * the cache and the generation number, without the lock. A test reset frees the listed records and
 * raises the generation, which invalidates the caches it cannot reach in other threads.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <vector>

struct MonoThread
{
    pthread_t id;
};

namespace
{
struct RuntimeThreadState
{
    std::mutex mutex;
    std::vector<MonoThread*> threads;
    // A test reset frees every thread record; a thread's cached record of an older
    // generation is then no record at all.
    std::atomic<uint64_t> generation{1};
};
RuntimeThreadState& RuntimeThreads()
{
    // Never destroyed, so threads still running during static destruction can use it.
    static RuntimeThreadState* s_State = new RuntimeThreadState();
    return *s_State;
}

struct CurrentRuntimeThread
{
    MonoThread* thread = nullptr;
    uint64_t generation = 0;
};
thread_local CurrentRuntimeThread t_CurrentRuntimeThread;
} // namespace

MonoThread* mono_thread_current()
{
    const CurrentRuntimeThread& current = t_CurrentRuntimeThread;
    // After a reset moves the generation from 1 to 2, a cache holding 1 yields null and its freed
    // record is not touched.
    if (current.thread == nullptr || current.generation != RuntimeThreads().generation.load(std::memory_order_acquire))
        return nullptr;
    return current.thread;
}

MonoThread* mono_thread_attach(MonoDomain*)
{
    // Attaches are not counted: one detach undoes any number of them.
    if (MonoThread* existing = mono_thread_current())
        return existing;
    RuntimeThreadState& state = RuntimeThreads();
    auto* thread = new MonoThread{pthread_self()};
    std::lock_guard<std::mutex> lock(state.mutex);
    state.threads.push_back(thread);
    // Read under the mutex that a reset also holds, so record and generation match.
    t_CurrentRuntimeThread = {thread, state.generation.load(std::memory_order_acquire)};
    return thread;
}

void mono_thread_detach(MonoThread* thread)
{
    // Only the calling thread detaches itself.
    if (thread == nullptr || thread != mono_thread_current())
        return;
    RuntimeThreadState& state = RuntimeThreads();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.threads.erase(std::remove(state.threads.begin(), state.threads.end(), thread), state.threads.end());
    }
    delete thread;
    t_CurrentRuntimeThread = {};
}

namespace ManagedRuntimeInternal
{
void ResetThreadsForTests()
{
    RuntimeThreadState& state = RuntimeThreads();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (MonoThread* thread : state.threads)
        delete thread;
    state.threads.clear();
    state.generation.fetch_add(1, std::memory_order_acq_rel);
}
} // namespace ManagedRuntimeInternal
