// Storage for the tags of one document. A file of a few hundred tags would otherwise make a
// few hundred trips through the process heap to build and as many to free; here the tags are
// carved from a handful of pages, and the pages go back in one step when the document's last
// tag dies. Memory is not reused while any tag of the document lives, so a kept subtree keeps
// its whole document's pages.
//
// Tags may die on any thread. A shared arena may also be carved on any thread; a private one
// only by its builder.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace XMLParse
{
class XmlTagArena
{
public:
    // An arena holding one reference, its builder's, with room for about expectedBytes first.
    static XmlTagArena* Create(size_t expectedBytes, bool shared);
    XmlTagArena(const XmlTagArena&) = delete;
    XmlTagArena& operator=(const XmlTagArena&) = delete;

    // A block that holds one more reference until it is given back through Release.
    void* Allocate(size_t bytes, size_t align);
    void AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one frees every page.
    void Release();

private:
    struct Page
    {
        Page* next;
    };

    XmlTagArena(size_t firstPageBytes, bool shared);
    void* Carve(size_t bytes, size_t align);
    ~XmlTagArena();
    void* AllocateInNewPage(size_t bytes, size_t align);

    std::atomic<size_t> m_References{1};
    // Held while carving: building two parts of one document on two threads stays safe.
    std::atomic_flag m_Carving;
    // The pages after the first, which lives in the arena's own block.
    Page* m_Pages = nullptr;
    char* m_Next = nullptr;
    char* m_End = nullptr;
    size_t m_NextPageBytes = 0;
    bool m_Shared = false;
};

// One counted reference to an arena, or none.
class XmlTagArenaRef
{
public:
    XmlTagArenaRef() = default;
    // Takes over a reference the caller holds.
    static XmlTagArenaRef Adopt(XmlTagArena* arena)
    {
        XmlTagArenaRef ref;
        ref.m_Arena = arena;
        return ref;
    }
    XmlTagArenaRef(const XmlTagArenaRef& other) : m_Arena(other.m_Arena)
    {
        if (m_Arena != nullptr)
            m_Arena->AddReference();
    }
    XmlTagArenaRef(XmlTagArenaRef&& other) noexcept : m_Arena(other.m_Arena) { other.m_Arena = nullptr; }
    XmlTagArenaRef& operator=(XmlTagArenaRef other) noexcept
    {
        std::swap(m_Arena, other.m_Arena);
        return *this;
    }
    ~XmlTagArenaRef()
    {
        if (m_Arena != nullptr)
            m_Arena->Release();
    }
    XmlTagArena* get() const { return m_Arena; }

private:
    XmlTagArena* m_Arena = nullptr;
};

// The allocator that puts a shared tag (with its reference counts) into an arena.
template<class T>
class XmlTagArenaAllocator
{
public:
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "pages are only aligned as the heap aligns");

    explicit XmlTagArenaAllocator(XmlTagArena* arena) : m_Arena(arena) {}
    template<class U>
    XmlTagArenaAllocator(const XmlTagArenaAllocator<U>& other) : m_Arena(other.arena())
    {
    }

    T* allocate(size_t n) { return static_cast<T*>(m_Arena->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T*, size_t) { m_Arena->Release(); }
    XmlTagArena* arena() const { return m_Arena; }

    template<class U>
    bool operator==(const XmlTagArenaAllocator<U>& other) const
    {
        return m_Arena == other.arena();
    }

private:
    XmlTagArena* m_Arena;
};
} // namespace XMLParse
