/*
 * Counts attachments in one table with an entry per thread, guarded by one mutex. The public
 * functions take the mutex themselves, while Find and Table expect it to be held already. The
 * mutex is not recursive, so a public function must not call another one under its lock.
 */
#include "Platform/ManagedRuntime/ScriptingThreadAttach.h"

#include <mutex>
#include <vector>

namespace
{
struct Attachment
{
    pthread_t thread;
    MonoDomain* domain;
    int count;
};

std::mutex& TableMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

std::vector<Attachment>& Table()
{
    static std::vector<Attachment> s_Table;
    return s_Table;
}

// The pointer leads into the vector, so it is good only under the lock and until an entry is added
// or erased.
Attachment* Find(pthread_t thread)
{
    for (Attachment& a : Table())
        if (pthread_equal(a.thread, thread))
            return &a;
    return nullptr;
}
} // namespace

pthread_t AttachScriptingThread(MonoDomain* domain)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const pthread_t self = pthread_self();
    if (Attachment* existing = Find(self))
    {
        ++existing->count;
        return self;
    }
    Table().push_back(Attachment{self, domain, 1});
    return self;
}

bool DetachScriptingThread(pthread_t)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const pthread_t self = pthread_self();
    std::vector<Attachment>& table = Table();
    for (size_t i = 0; i < table.size(); ++i)
    {
        if (!pthread_equal(table[i].thread, self))
            continue;
        // Erasing shifts the later entries, which does no harm because the loop is left at once.
        if (--table[i].count == 0)
            table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

bool IsCurrentThreadAttachedToScripting()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    return Find(pthread_self()) != nullptr;
}

int GetAttachedScriptingThreadCount()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    return static_cast<int>(Table().size());
}

void ResetScriptingThreadAttachmentsForTests()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    Table().clear();
}
