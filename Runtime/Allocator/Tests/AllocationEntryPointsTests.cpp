#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SizeClassHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

// The entry points reach the process's manager, whatever its state in this test program.

TEST(AllocationEntryPoints, ZeroSizeGivesADistinctUsableBlock)
{
    void* a = malloc_internal(0, 16, kMemDefault, 0, "", __LINE__);
    void* b = malloc_internal(0, 16, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(a);
    ASSERT_NE(nullptr, owner);
    EXPECT_GE(owner->GetPtrSize(a), 1u);
    free_alloc_internal(a, kMemDefault);
    free_alloc_internal(b, kMemDefault);
}

TEST(AllocationEntryPoints, AlignmentIsAtLeastSixteen)
{
    for (size_t align : {1, 4, 8, 16, 64, 256})
    {
        void* p = ORVANE_MALLOC_ALIGNED(kMemUtility, 24, align);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % (align < 16 ? 16 : align)) << align;
        void* q = ORVANE_REALLOC_ALIGNED(kMemUtility, p, 2000, align);
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(q) % (align < 16 ? 16 : align)) << align;
        ORVANE_FREE(kMemUtility, q);
    }
}

TEST(AllocationEntryPoints, ReallocateKeepsContents)
{
    unsigned char* p = static_cast<unsigned char*>(ORVANE_MALLOC(kMemString, 100));
    for (int i = 0; i < 100; ++i)
        p[i] = static_cast<unsigned char>(i);
    p = static_cast<unsigned char*>(ORVANE_REALLOC(kMemString, p, 100000));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(i, p[i]);
    EXPECT_EQ(nullptr, ORVANE_REALLOC(kMemString, p, 0));             // size 0 frees
    EXPECT_EQ(nullptr, ORVANE_MALLOC_NULL(kMemString, SIZE_MAX - 8)); // refused as an overflow
}

namespace
{
struct alignas(64) Tracked
{
    explicit Tracked(int value) : m_Value(value) { ++s_Live; }
    ~Tracked() { --s_Live; }
    int m_Value;
    static inline int s_Live = 0;
};
} // namespace

TEST(AllocationEntryPoints, LabelledNewAndDeleteRunConstructorsAndAlign)
{
    Tracked* t = ORVANE_NEW(Tracked, kMemBaseObject)(7);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(7, t->m_Value);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(t) % 64);
    EXPECT_EQ(1, Tracked::s_Live);
    ORVANE_DELETE(t, kMemBaseObject);
    EXPECT_EQ(nullptr, t);
    EXPECT_EQ(0, Tracked::s_Live);
}

#if defined(ORVANE_REPLACE_GLOBAL_NEW)
// The process-wide operators route through the manager.
TEST(GlobalNewDelete, OperatorsAllocateThroughTheManager)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, b);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 16);
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(a);
    ASSERT_NE(nullptr, owner);
    EXPECT_GE(owner->GetPtrSize(a), 4u);
    ::operator delete(a);
    ::operator delete(b);

    void* aligned = ::operator new(100, std::align_val_t(128));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned) % 128);
    ::operator delete(aligned, std::align_val_t(128));

    std::vector<int> numbers(1000, 3); // standard containers work on top
    EXPECT_EQ(3000, numbers[0] * int(numbers.size()));
    EXPECT_NE(nullptr, GetMemoryManager().GetAllocatorContainingPtr(numbers.data()));
}

// Whether or not the engine has started (this test program does not start it, nor does a tool or
// a benchmark program on a library of its own), the small blocks of operator new come from the
// new/delete allocator's small-block heap, on the main thread and on a fresh one (whose list,
// far from its limit, takes each freed block back), and the fallback heap serves none of them.
TEST(GlobalNewDelete, SmallBlocksComeFromTheSmallBlockHeapWhetherOrNotTheEngineStarted)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    const size_t fallbackBefore = fallback->GetNumberOfAllocations();
    auto check = [&](bool freshThread)
    {
        for (size_t size : {size_t(8), size_t(40), size_t(1000), size_t(32768)})
        {
            void* block = ::operator new(size);
            auto* owner = dynamic_cast<IphoneNewLabelAllocator*>(manager.GetAllocatorContainingPtr(block));
            EXPECT_NE(nullptr, owner) << size;
            if (owner == nullptr)
            {
                ::operator delete(block);
                continue;
            }
            SizeClassHeap& small = owner->GetSmallBlockHeap();
            EXPECT_TRUE(small.Owns(block)) << size;
            const size_t cachedBefore = small.GetThisThreadCachedBlockCount();
            ::operator delete(block);
            if (freshThread)
            {
                EXPECT_EQ(cachedBefore + 1, small.GetThisThreadCachedBlockCount()) << size;
            }
        }
    };
    check(false);
    std::thread(check, true).join();
    EXPECT_EQ(fallbackBefore, fallback->GetNumberOfAllocations());
}

TEST(GlobalNewDelete, FailureThrowsAndTheNoThrowFormsReturnNull)
{
    volatile size_t huge = SIZE_MAX - 8; // refused by the manager's overflow test
    EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
    EXPECT_THROW(static_cast<void>(::operator new[](huge)), std::bad_alloc);
    EXPECT_EQ(nullptr, ::operator new(huge, std::nothrow));
    EXPECT_EQ(nullptr, ::operator new[](huge, std::nothrow));
}
#endif
