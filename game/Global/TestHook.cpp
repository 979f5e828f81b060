#include "game/Global/TestHook.h"

#include <vector>

namespace TestHooks
{
namespace
{
struct Entry
{
    void (*reset)(void*);
    void* hook;
};
// Hooks live in statics, made on the main thread as the code using them first runs.
std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void Add(void (*reset)(void* hook), void* hook)
{
    Entries().push_back({reset, hook});
}

void ResetAll()
{
    for (const Entry& entry : Entries())
        entry.reset(entry.hook);
}
} // namespace TestHooks
