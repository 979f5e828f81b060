/*
 * Records which threads are attached to the scripting runtime in one process-wide table guarded by
 * a mutex. A thread is recognised by pthread_self(), so attach, detach and the attachment query
 * each act on the thread that calls them. The slot also keeps the runtime's thread object, which
 * the last detach needs.
 */
#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

#include <mutex>

namespace
{
constexpr int kScriptingThreadSlotCount = 4;

struct ScriptingThreadSlot
{
    pthread_t thread;
    MonoThread* runtimeThread;
    int count; // 0: the slot is free
};

struct ScriptingThreadTable
{
    std::mutex mutex;
    ScriptingThreadSlot slots[kScriptingThreadSlotCount] = {};
};

// A function-local static is built on first use, and the language makes that initialization
// thread-safe.
ScriptingThreadTable& ThreadTable()
{
    static ScriptingThreadTable s_Table;
    return s_Table;
}

// The caller must hold the table's mutex for as long as it uses the returned slot. The count is
// tested first because the thread field of a free slot means nothing.
ScriptingThreadSlot* FindSlotOfThread(ScriptingThreadTable& table, pthread_t thread)
{
    for (ScriptingThreadSlot& slot : table.slots)
        if (slot.count > 0 && pthread_equal(slot.thread, thread))
            return &slot;
    return nullptr;
}
} // namespace

pthread_t AttachScriptingThread(MonoDomain* domain)
{
    ScriptingThreadTable& table = ThreadTable();
    const pthread_t self = pthread_self();
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        if (ScriptingThreadSlot* existing = FindSlotOfThread(table, self))
        {
            ++existing->count;
            return self;
        }
        for (ScriptingThreadSlot& slot : table.slots)
        {
            if (slot.count != 0)
                continue;
            slot.thread = self;
            slot.runtimeThread = mono_thread_attach(domain);
            slot.count = 1;
            return self;
        }
    }
    // Logged outside the table lock: the log may be slow, and a log callback may attach.
    DebugStringToFile("Could not attach thread to the scripting runtime: all 4 thread slots are in use", 0, "",
                      __LINE__, kLogModeScriptWarning);
    return 0;
}

bool DetachScriptingThread(pthread_t)
{
    ScriptingThreadTable& table = ThreadTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    ScriptingThreadSlot* slot = FindSlotOfThread(table, pthread_self());
    if (slot == nullptr)
        return false;
    // After two attaches the count is 2. The first detach leaves 1 and the runtime is not told;
    // the second reaches 0, detaches the thread and clears the slot for reuse.
    if (--slot->count == 0)
    {
        mono_thread_detach(slot->runtimeThread);
        *slot = ScriptingThreadSlot{};
    }
    return true;
}

bool IsCurrentThreadAttachedToScripting()
{
    ScriptingThreadTable& table = ThreadTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return FindSlotOfThread(table, pthread_self()) != nullptr;
}

// Counts threads, not attaches: a thread that attached three times adds 1.
int GetAttachedScriptingThreadCount()
{
    ScriptingThreadTable& table = ThreadTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    int count = 0;
    for (const ScriptingThreadSlot& slot : table.slots)
        count += slot.count > 0 ? 1 : 0;
    return count;
}

// Clears the table without calling mono_thread_detach, whatever the counts are.
void ResetScriptingThreadAttachmentsForTests()
{
    ScriptingThreadTable& table = ThreadTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (ScriptingThreadSlot& slot : table.slots)
        slot = ScriptingThreadSlot{};
}
