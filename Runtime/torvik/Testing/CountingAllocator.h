#pragma once
// A heap allocator for tests that knows every block it handed out, so a test can check that
// Destroy functions return all of them, once each.
#include "Runtime/torvik/memory/Allocator.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace torvik_testing
{
class CountingAllocator final : public torvik::memory::Allocator
{
public:
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Live[p] = size;
        return p;
    }
    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Live.erase(p) != 1)
            {
                ++m_BadReleases;
                return;
            }
        }
        std::free(p);
    }
    size_t LiveCount() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Live.size();
    }
    // Blocks released twice or never made here.
    int BadReleases() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_BadReleases;
    }

private:
    mutable std::mutex m_Mutex;
    std::map<void*, uint32_t> m_Live;
    int m_BadReleases = 0;
};
} // namespace torvik_testing
