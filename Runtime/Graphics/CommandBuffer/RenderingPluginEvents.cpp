#include "Runtime/Graphics/CommandBuffer/RenderingPluginEvents.h"

#include <mutex>
#include <vector>

namespace RenderingPluginEvents
{
namespace
{
// Entry i has ID i + 1. Recording runs on the main thread and replay may run on the render
// thread: both go through the lock.
struct PluginEventTable
{
    std::mutex lock;
    std::vector<Callback> callbacks;
};

PluginEventTable& Table()
{
    static PluginEventTable s_Table;
    return s_Table;
}
} // namespace

uint32_t Register(Callback callback)
{
    if (callback == nullptr)
        return 0;
    PluginEventTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    for (size_t i = 0; i < table.callbacks.size(); ++i)
        if (table.callbacks[i] == callback)
            return static_cast<uint32_t>(i + 1);
    table.callbacks.push_back(callback);
    return static_cast<uint32_t>(table.callbacks.size());
}

Callback Find(uint32_t id)
{
    PluginEventTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (id == 0 || id > table.callbacks.size())
        return nullptr;
    return table.callbacks[id - 1];
}

void ResetForTests()
{
    PluginEventTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.callbacks.clear();
}
} // namespace RenderingPluginEvents
