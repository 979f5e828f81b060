#pragma once
// Blocks of one size kept for reuse by the thread that freed them. Script objects of one type
// are made and dropped by the thousand each frame (an internal call's text result is a new
// string every call); taking the block back from this thread's list is a few instructions on
// each end, where the global operator new and delete pass through the memory manager, the
// new/delete allocator and the small-block heap's own list (without this list, about a third
// of a new string's cost). A block may be freed on another thread than made it: every block
// comes from the global operator new, so any thread's list can hold it.
//
// The list is plain thread-local data with nothing to destroy: a block freed during the
// thread's (or the process's) last destructors, after the list was emptied, goes straight back
// to the heap instead of into a list nobody will empty.
//
// Under the address sanitizer nothing is kept, as in the engine's small-block heap: every block
// goes to and from the system heap, whose quarantine, red zones and leak check then see it (a
// kept block is invisible to the leak checker's per-input counts and was reported as leaked).
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_BLOCK_CACHE_ASAN 1
#endif
#endif
#if !defined(ORVANE_BLOCK_CACHE_ASAN) && defined(__SANITIZE_ADDRESS__)
#define ORVANE_BLOCK_CACHE_ASAN 1
#endif

template<size_t BlockSize>
class ThreadBlockCache
{
    static_assert(BlockSize >= sizeof(void*), "a free block holds the next one's address");

public:
    // Enough for a frame's strings between two collections, small enough that a thread which
    // once freed a burst keeps little.
    static constexpr uint32_t kMostBlocks = 256;

    // Whether freed blocks are kept at all (not under the address sanitizer).
#if defined(ORVANE_BLOCK_CACHE_ASAN)
    static constexpr bool kKeepsBlocks = false;
#else
    static constexpr bool kKeepsBlocks = true;
#endif

    static void* Allocate()
    {
        if constexpr (!kKeepsBlocks)
            return ::operator new(BlockSize);
        Blocks& blocks = t_Blocks;
        if (FreeBlock* block = blocks.head)
        {
            blocks.head = block->next;
            --blocks.count;
            return block;
        }
        return ::operator new(BlockSize);
    }

    static void Free(void* memory) noexcept
    {
        if (memory == nullptr)
            return;
        if constexpr (!kKeepsBlocks)
        {
            ::operator delete(memory);
            return;
        }
        Blocks& blocks = t_Blocks;
        if (blocks.closed || blocks.count >= kMostBlocks)
        {
            ::operator delete(memory);
            return;
        }
        if (!blocks.armed)
            Arm();
        auto* block = ::new (memory) FreeBlock{blocks.head};
        blocks.head = block;
        ++blocks.count;
    }

    // How many blocks this thread keeps; for tests.
    static uint32_t CachedCountForTests() { return t_Blocks.count; }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    struct Blocks
    {
        FreeBlock* head;
        uint32_t count;
        bool armed;  // the thread's emptying at exit is registered
        bool closed; // emptied at the thread's exit: nothing more is kept
    };
    // Empties the thread's list when the thread ends.
    struct Drain
    {
        ~Drain()
        {
            Blocks& blocks = t_Blocks;
            blocks.closed = true;
            while (FreeBlock* block = blocks.head)
            {
                blocks.head = block->next;
                ::operator delete(block);
            }
            blocks.count = 0;
        }
    };

    static void Arm() noexcept
    {
        static thread_local Drain t_Drain;
        (void)t_Drain;
        t_Blocks.armed = true;
    }

    static inline thread_local Blocks t_Blocks{};
};
