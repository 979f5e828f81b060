#pragma once
// Test doubles for the allocator tests: a low-level allocator whose failures can be
// switched on, a recording allocator for custom labels, and a separate memory manager.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

// System heap with a switch: while failMalloc is set, Malloc returns null.
struct FailingLowLevelAllocator
{
    static inline bool failMalloc = false;
    static inline int mallocCalls = 0;

    static void* Malloc(size_t size)
    {
        ++mallocCalls;
        return failMalloc ? nullptr : malloc(size);
    }
    static void* Realloc(void* ptr, size_t size, size_t) { return failMalloc ? nullptr : realloc(ptr, size); }
    static void Free(void* ptr, size_t) { free(ptr); }

    struct Scope
    {
        Scope() { failMalloc = false, mallocCalls = 0; }
        ~Scope() { failMalloc = false; }
    };
};

// Serves requests from the system heap (until told to fail) and remembers the last request.
class RecordingAllocator : public BaseAllocator
{
public:
    RecordingAllocator() : BaseAllocator("RECORDING") {}
    ~RecordingAllocator() override
    {
        for (auto& entry : m_Live)
            free(entry.first);
    }

    void* Allocate(size_t size, size_t align) override
    {
        lastSize = size, lastAlign = align, ++requests;
        if (fail)
            return nullptr;
        void* p = nullptr;
        if (posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, size) != 0)
            return nullptr;
        m_Live[p] = size;
        return p;
    }
    void* Reallocate(void* ptr, size_t size, size_t align) override
    {
        lastSize = size, ++requests;
        if (fail)
            return nullptr;
        void* p = Allocate(size, align);
        if (p != nullptr && ptr != nullptr)
        {
            const size_t old = GetPtrSize(ptr);
            memcpy(p, ptr, old < size ? old : size);
            Deallocate(ptr);
        }
        return p;
    }
    void Deallocate(void* ptr) override
    {
        if (m_Live.erase(ptr) != 0)
            free(ptr);
    }
    bool Contains(const void* ptr) const override { return m_Live.count(const_cast<void*>(ptr)) != 0; }
    size_t GetPtrSize(const void* ptr) const override
    {
        auto it = m_Live.find(const_cast<void*>(ptr));
        return it != m_Live.end() ? it->second : 0;
    }

    bool fail = false;
    size_t lastSize = 0;
    size_t lastAlign = 0;
    int requests = 0;

private:
    std::map<void*, size_t> m_Live;
};

// A memory manager of its own, started up (unless asked not to) and shut down with the scope.
class ScopedMemoryManager
{
public:
    explicit ScopedMemoryManager(bool startUp = true) : m_Startup(MemoryManager::GetStartupMemorySize())
    {
        m_Manager = std::make_unique<MemoryManager>(m_Startup.data(), m_Startup.size());
        if (startUp)
            m_Manager->StaticInitialize();
    }
    ~ScopedMemoryManager()
    {
        if (m_Manager->IsActive())
            m_Manager->StaticDestroy();
    }

    MemoryManager& operator*() { return *m_Manager; }
    MemoryManager* operator->() { return m_Manager.get(); }
    MemoryManager* get() { return m_Manager.get(); }

private:
    std::vector<char> m_Startup;
    std::unique_ptr<MemoryManager> m_Manager;
};
