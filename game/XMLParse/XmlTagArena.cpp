/*
 * Hands out memory by moving a pointer through pages and frees it all at once when the reference
 * count reaches zero. The builder and each carved block hold a reference, so giving back a block
 * only lowers the count. When the current page is too full, a new one joins a linked list that the
 * destructor walks.
 */
#include "game/XMLParse/XmlTagArena.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <thread>

namespace XMLParse
{
namespace
{
constexpr size_t kMinPageBytes = 1024;
// Larger pages would keep more memory alive for a subtree kept out of a large document.
constexpr size_t kMaxPageBytes = 64 * 1024;

char* AlignUp(char* at, size_t align)
{
    const auto address = reinterpret_cast<uintptr_t>(at);
    // Works for powers of two only: address 13 with align 8 gives 20, masked down to 16.
    return reinterpret_cast<char*>((address + align - 1) & ~static_cast<uintptr_t>(align - 1));
}
} // namespace

XmlTagArena* XmlTagArena::Create(size_t expectedBytes, bool shared)
{
    const size_t firstPageBytes = std::clamp(expectedBytes, kMinPageBytes, kMaxPageBytes);
    // The arena object and its first page share one block, so a small document needs a single
    // allocation.
    void* block = ::operator new(sizeof(XmlTagArena) + firstPageBytes);
    return new (block) XmlTagArena(firstPageBytes, shared);
}

XmlTagArena::XmlTagArena(size_t firstPageBytes, bool shared)
    : m_Next(reinterpret_cast<char*>(this + 1)), m_End(m_Next + firstPageBytes),
      m_NextPageBytes(std::min(firstPageBytes * 2, kMaxPageBytes)), m_Shared(shared)
{
}

XmlTagArena::~XmlTagArena()
{
    for (Page* page = m_Pages; page != nullptr;)
    {
        // Read before the page is freed, because the link lies inside it.
        Page* next = page->next;
        ::operator delete(page);
        page = next;
    }
}

void* XmlTagArena::Allocate(size_t bytes, size_t align)
{
    if (!m_Shared)
        return Carve(bytes, align);
    // Carving takes a few instructions; a second carver only ever waits that long.
    while (m_Carving.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    struct Unlock
    {
        std::atomic_flag& flag;
        ~Unlock() { flag.clear(std::memory_order_release); }
    } unlock{m_Carving};
    return Carve(bytes, align);
}

void* XmlTagArena::Carve(size_t bytes, size_t align)
{
    char* at = AlignUp(m_Next, align);
    // Alignment can push at beyond m_End, so that is tested before the subtraction, which would
    // otherwise wrap to a huge size.
    if (at <= m_End && bytes <= static_cast<size_t>(m_End - at))
    {
        m_References.fetch_add(1, std::memory_order_relaxed);
        m_Next = at + bytes;
        return at;
    }
    void* block = AllocateInNewPage(bytes, align);
    m_References.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* XmlTagArena::AllocateInNewPage(size_t bytes, size_t align)
{
    // A block larger than a page gets a page of its own size.
    const size_t header = (sizeof(Page) + align - 1) & ~(align - 1);
    // Whatever is left of the previous page is abandoned.
    const size_t pageBytes = std::max(m_NextPageBytes, header + bytes);
    auto* page = static_cast<Page*>(::operator new(pageBytes));
    page->next = m_Pages;
    m_Pages = page;
    m_NextPageBytes = std::min(m_NextPageBytes * 2, kMaxPageBytes);
    char* at = reinterpret_cast<char*>(page) + header;
    m_Next = at + bytes;
    m_End = reinterpret_cast<char*>(page) + pageBytes;
    return at;
}

void XmlTagArena::Release()
{
    // Acquire and release ordering makes other threads' last uses of the memory happen before the
    // pages are freed.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    this->~XmlTagArena();
    ::operator delete(static_cast<void*>(this));
}
} // namespace XMLParse
