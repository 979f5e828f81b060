/*
 * Exercises the manager that turns a label into an allocator, and the searches and reports around
 * it. Allocate picks the allocator by label, while a free or resize can search for the allocator
 * holding the block, so a wrong or absent label still reaches the owner. Many checks compare
 * statistics before and after, since other blocks may already count. Lifecycle tests follow blocks
 * across StaticInitialize and StaticDestroy, with the fallback heap serving labels other than
 * new/delete outside the active span. A thread that wants a temporary stack calls ThreadInitialize
 * and ThreadCleanup itself.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/AddressSanitizer.h"
#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/OrvaneDefaultAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/Tests/TestAllocators.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
// googletest builds a new fixture object for each test, so every TEST_F here runs with its own,
// already started manager.
class MemoryManagerTest : public ::testing::Test
{
protected:
    // Dereferences without a check, so the label must have an allocator: an unregistered custom
    // label gives null.
    BaseAllocator& AllocatorOf(MemLabelIdentifier label) { return *m_Manager->GetAllocator(label); }
    std::string NameOf(MemLabelIdentifier label) { return AllocatorOf(label).GetName(); }

    ScopedMemoryManager m_Manager;
};

// Frees the raw system-heap block behind a header block whose allocator is gone.
void FreeOrphanedHeaderBlock(void* user)
{
    // The pointer handed to users is not the one malloc returned; the header belonging to it leads
    // back to that address, which is what free needs.
    free(AllocationHeader::GetHeader(user)->GetAllocationPtr());
}

TEST_F(MemoryManagerTest, StartUpRoutesEveryLabelToItsAllocator)
{
    ASSERT_TRUE(m_Manager->IsActive());
    const char* const expectedList[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",   "ALLOC_GAMEOBJECT",
                                        "ALLOC_GFX",     "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    // Many labels share one allocator, so the list has seven entries though the table below names
    // seventeen labels.
    ASSERT_EQ(7, m_Manager->GetAllocatorCount());
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(expectedList[i], m_Manager->GetAllocatorAtIndex(i)->GetName()) << i;

    struct Case
    {
        MemLabelIdentifier label;
        const char* allocator;
    };
    const Case cases[] = {
        {kMemTempLabels, "ALLOC_DEFAULT"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemManager, "ALLOC_DEFAULT"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemParticles, "ALLOC_DEFAULT"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemShader, "ALLOC_DEFAULT"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemCulling, "ALLOC_DEFAULT"},
        {kMemEditorMetric, "ALLOC_DEFAULT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.allocator, NameOf(c.label)) << GetMemLabelName(c.label);
    // A custom label without a registered allocator and a negative label both give null rather
    // than reading outside the table.
    EXPECT_EQ(nullptr, m_Manager->GetAllocator(kMemFirstCustomLabel));
    EXPECT_EQ(nullptr, m_Manager->GetAllocator(-1));
}

TEST_F(MemoryManagerTest, LabelsAccountEveryAllocationAndFree)
{
    const MemLabelIdentifier labels[] = {kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow, kMemDefault,
                                         kMemTexture,   kMemBaseObject,   kMemProfiler,     kMemString};
    for (MemLabelIdentifier label : labels)
    {
        BaseAllocator& allocator = AllocatorOf(label);
        // Taken first because an allocator may already hold blocks once the manager is up; the
        // checks below work on differences.
        const size_t before = allocator.GetAllocatedMemorySize();
        const size_t countBefore = allocator.GetNumberOfAllocations();
        void* p = m_Manager->Allocate(1000, 16, label);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(&allocator, m_Manager->GetAllocatorContainingPtr(p)) << GetMemLabelName(label);
        // A lower bound, since an allocator may count a rounded size; after the free the figure
        // must return to exactly its start.
        EXPECT_GE(allocator.GetAllocatedMemorySize(), before + 1000) << GetMemLabelName(label);
        // Job temporaries count bytes only; thread temporaries count in each thread's stack.
        if (label != kMemTempJobAlloc && label != kMemTempAlloc)
        {
            EXPECT_EQ(countBefore + 1, allocator.GetNumberOfAllocations()) << GetMemLabelName(label);
        }
        m_Manager->Deallocate(p, label);
        EXPECT_EQ(before, allocator.GetAllocatedMemorySize()) << GetMemLabelName(label);
        EXPECT_EQ(countBefore, allocator.GetNumberOfAllocations()) << GetMemLabelName(label);
    }
    // The fallback heap served none of it.
    EXPECT_EQ(0u, m_Manager->GetFallbackAllocator()->GetNumberOfAllocations());
}

TEST_F(MemoryManagerTest, EveryAllocationIsAtLeastSixteenByteAligned)
{
    const MemLabelIdentifier labels[] = {kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow, kMemDefault,
                                         kMemNewDelete, kMemTexture,      kMemBaseObject};
    for (MemLabelIdentifier label : labels)
    {
        // Alignments below 16 are legal and are raised to 16: 0, 1, 4 and 8 end up expecting 16,
        // while 64 and 128 are kept.
        for (size_t align : {0, 1, 4, 8, 16, 64, 128})
        {
            for (size_t size : {0, 1, 3, 100})
            {
                void* p = m_Manager->Allocate(size, align, label);
                ASSERT_NE(nullptr, p);
                const size_t expected = align < 16 ? 16 : align;
                EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % expected)
                    << GetMemLabelName(label) << " align " << align;
                // Size 0 yields a real block of at least one usable byte, not null, and it has to
                // be freed like the others.
                EXPECT_GE(m_Manager->GetAllocatorContainingPtr(p)->GetPtrSize(p), size == 0 ? 1 : size);
                m_Manager->Deallocate(p, label);
            }
        }
    }
}

TEST_F(MemoryManagerTest, SizesThatWouldWrapAroundAreRefused)
{
    RecordingAllocator recorder;
    const MemLabelIdentifier label = m_Manager->AddCustomAllocator(&recorder);
    recorder.fail = true;
    // The limit leaves room for 65536 bytes plus the alignment: largestAccepted + 65536 + 16 is
    // exactly SIZE_MAX, and one byte more would wrap to 0.
    const size_t largestAccepted = SIZE_MAX - 65536 - 16;

    CapturedLog log;
    EXPECT_EQ(nullptr, m_Manager->Allocate(largestAccepted, 16, label, kAllocateOptionReturnNullIfOutOfMemory));
    EXPECT_EQ(1, recorder.requests); // passed the test and reached the allocator
    EXPECT_EQ(largestAccepted, recorder.lastSize);
    EXPECT_FALSE(log.Contains("Overflow in memory allocator."));

    EXPECT_EQ(nullptr, m_Manager->Allocate(largestAccepted + 1, 16, label));
    // The null-return option silences the out of memory report but not the overflow message, so
    // the count below is three: two allocations and the reallocation.
    EXPECT_EQ(nullptr, m_Manager->Allocate(largestAccepted + 1, 16, label, kAllocateOptionReturnNullIfOutOfMemory));
    void* p = m_Manager->Allocate(8, 16, kMemDefault);
    // A refused resize leaves p owned by the caller, which is why it is freed normally below.
    EXPECT_EQ(nullptr, m_Manager->Reallocate(p, largestAccepted + 1, 16, kMemDefault));
    EXPECT_EQ(1, recorder.requests); // refused before any allocator was asked
    EXPECT_EQ(3u, log.Count("Overflow in memory allocator.")) << log.Text();
    EXPECT_FALSE(log.Contains("Could not allocate memory"));
    m_Manager->Deallocate(p, kMemDefault);
    // The recorder is a local and dies before the fixture's manager, so its label is withdrawn
    // first; otherwise the manager would keep a dangling pointer.
    m_Manager->RemoveCustomAllocator(label);
}

TEST_F(MemoryManagerTest, FailedAllocationWritesTheOutOfMemoryReport)
{
    RecordingAllocator recorder;
    const MemLabelIdentifier label = m_Manager->AddCustomAllocator(&recorder);
    recorder.fail = true;
    {
        CapturedLog log;
        // 8 is asked for but the report says 16, because the minimum alignment has been applied by
        // the time the failure is reported.
        EXPECT_EQ(nullptr, m_Manager->Allocate(100, 8, label, 0, "Spawner.cpp", 77));
        EXPECT_TRUE(log.Contains("Could not allocate memory: System out of memory!\n"
                                 "Trying to allocate: 100B with 16 alignment. MemoryLabel: Custom\n"
                                 "Allocation happend at: Line:77 in Spawner.cpp\n"
                                 "Memory overview\n\n"
                                 "[ ALLOC_DEFAULT ] used: "))
            << log.Text();
        EXPECT_TRUE(log.Contains("[ ALLOC_TEMP_THREAD ] used: "));
    }
    {
        CapturedLog log;
        EXPECT_EQ(nullptr, m_Manager->Allocate(100, 16, label, kAllocateOptionReturnNullIfOutOfMemory));
        EXPECT_TRUE(log.Text().empty()) << log.Text();
    }
    {
        CapturedLog log;
        m_Manager->OutOfMemoryError(4096, 32, kMemTexture, 12, "Loader.cpp");
        EXPECT_TRUE(log.Contains("Trying to allocate: 4096B with 32 alignment. MemoryLabel: Texture\n")) << log.Text();
        EXPECT_TRUE(log.Contains("[ ALLOC_GFX ] used: 0B | peak: "));
    }
    m_Manager->RemoveCustomAllocator(label);
}

namespace
{
// Under real exhaustion the report's log entry cannot allocate its strings either.
void ThrowBadAllocFromLog(const std::string&, const std::string&, LogType, bool)
{
    throw std::bad_alloc();
}
} // namespace

TEST_F(MemoryManagerTest, ReportWhoseLogEntryCannotAllocateStillReturnsAndReportsAgainLater)
{
    RecordingAllocator recorder;
    const MemLabelIdentifier label = m_Manager->AddCustomAllocator(&recorder);
    recorder.fail = true;
    {
        CapturedLog log;
        GlobalCallbacks::Get().logMessage.Register(&ThrowBadAllocFromLog);
        // Starts as a non-null address so that a null afterwards can only have come from Allocate.
        void* result = &recorder;
        EXPECT_NO_THROW(result = m_Manager->Allocate(100, 8, label, 0, "Spawner.cpp", 77));
        // The callback list is reached through one global object, so the throwing callback must be
        // gone before later tests log.
        GlobalCallbacks::Get().logMessage.Unregister(&ThrowBadAllocFromLog);
        EXPECT_EQ(result, nullptr);
        // One copy of the report got out although the callback threw; a normal failure, as below,
        // leaves two.
        EXPECT_EQ(log.Count("Could not allocate memory"), 1u) << log.Text(); // the console line
    }
    {
        CapturedLog log;
        // A second failure is reported in full, so the exception did not leave the reporter marked
        // as busy or spent.
        EXPECT_EQ(nullptr, m_Manager->Allocate(100, 8, label, 0, "Spawner.cpp", 78));
        EXPECT_EQ(log.Count("Could not allocate memory"), 2u) << log.Text(); // console and log entry
    }
    m_Manager->RemoveCustomAllocator(label);
}

namespace
{
// The shell's console handler, out of memory itself on the report's first line.
int s_ConsoleHandlerCalls = 0;
// The handler is a plain function pointer with no user data, so its call count and text live in
// globals that the test resets before use.
std::string s_ConsoleHandlerText;
bool ThrowingConsoleHandler(LogType, const char* format, va_list args)
{
    // Post-increment compares the old value: the first call sees 0 and throws, and the count is
    // already 1, so later calls get through.
    if (s_ConsoleHandlerCalls++ == 0)
        throw std::bad_alloc();
    char line[4096];
    // Longer output is cut to 4095 characters plus the terminator; the searched text stands near
    // the start of the report.
    vsnprintf(line, sizeof(line), format, args);
    s_ConsoleHandlerText += line;
    return false;
}
} // namespace

TEST_F(MemoryManagerTest, AConsoleHandlerThatThrowsLeavesTheReportReturningAndTheLogEntryWritten)
{
    RecordingAllocator recorder;
    const MemLabelIdentifier label = m_Manager->AddCustomAllocator(&recorder);
    recorder.fail = true;
    s_ConsoleHandlerCalls = 0;
    s_ConsoleHandlerText.clear();
    SetLogEntryHandler(&ThrowingConsoleHandler);
    void* result = &recorder;
    EXPECT_NO_THROW(result = m_Manager->Allocate(100, 8, label, 0, "Spawner.cpp", 77));
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(result, nullptr);
    // The first call threw, so at least one more must have followed for the report to go on; the
    // text can then only come from a later call.
    EXPECT_GE(s_ConsoleHandlerCalls, 2);
    EXPECT_NE(s_ConsoleHandlerText.find("Trying to allocate: 100B"), std::string::npos) << s_ConsoleHandlerText;
    m_Manager->RemoveCustomAllocator(label);
}

// The new/delete label's small blocks come from its size-class heap, its large and over-aligned
// ones from the system heap: the owner search finds both, a reallocation under another label
// carries their bytes over, and the label keeps no statistics while they live.
TEST_F(MemoryManagerTest, NewDeleteBlocksOfEitherHeapAreFoundMovedAndUncounted)
{
    BaseAllocator& newDelete = AllocatorOf(kMemNewDelete);
    BaseAllocator& font = AllocatorOf(kMemFont);
    const size_t totalBefore = m_Manager->GetTotalAllocatedMemory();
    struct Case
    {
        size_t size;
        size_t align;
    };
    // The 100-byte block counts as over-aligned at 64 and so takes the system heap path despite
    // its size.
    for (const Case& c : {Case{40, 16}, Case{32768, 16}, Case{40000, 16}, Case{100, 64}})
    {
        SCOPED_TRACE(c.size);
        auto* p = static_cast<unsigned char*>(m_Manager->Allocate(c.size, c.align, kMemNewDelete));
        ASSERT_NE(nullptr, p);
        // 7 is odd, so i * 7 modulo 256 visits each byte value once per 256 bytes and a shifted
        // copy would show.
        for (size_t i = 0; i < c.size; ++i)
            p[i] = static_cast<unsigned char>(i * 7);
        EXPECT_EQ(&newDelete, m_Manager->GetAllocatorContainingPtr(p));
        EXPECT_GE(newDelete.GetPtrSize(p), c.size);
        EXPECT_EQ(0u, newDelete.GetAllocatedMemorySize());
        EXPECT_EQ(totalBefore, m_Manager->GetTotalAllocatedMemory());

        const size_t fontBefore = font.GetNumberOfAllocations();
        // The new label wins: the bytes are copied to the font allocator and the source is
        // released. Asking for ten bytes more leaves the full old content to compare.
        auto* q = static_cast<unsigned char*>(m_Manager->Reallocate(p, c.size + 10, 16, kMemFont));
        ASSERT_NE(nullptr, q);
        EXPECT_EQ(fontBefore + 1, font.GetNumberOfAllocations());
        EXPECT_FALSE(newDelete.Contains(p)); // freed by the owner search
        size_t differing = 0;
        for (size_t i = 0; i < c.size; ++i)
            differing += q[i] != static_cast<unsigned char>(i * 7);
        EXPECT_EQ(0u, differing);
        m_Manager->Deallocate(q, kMemFont);

        void* r = m_Manager->Allocate(c.size, c.align, kMemNewDelete);
        m_Manager->Deallocate(r); // no label: the owner search frees it
        EXPECT_FALSE(newDelete.Contains(r));
    }
    EXPECT_EQ(m_Manager->GetTotalReservedMemory() - m_Manager->GetTotalAllocatedMemory(),
              m_Manager->GetTotalUnusedReservedMemory());
}

TEST_F(MemoryManagerTest, FreeingWithTheWrongLabelFindsTheRealOwner)
{
    BaseAllocator& gfx = AllocatorOf(kMemTexture);
    void* p = m_Manager->Allocate(256, 16, kMemTexture);
    // This allocator has no other blocks yet, so absolute counts of 1 and 0 show whether the free
    // reached it.
    EXPECT_EQ(1u, gfx.GetNumberOfAllocations());
    // The label is a hint: new/delete does not hold p, so the search goes on to the graphics
    // allocator.
    m_Manager->Deallocate(p, kMemNewDelete);
    EXPECT_EQ(0u, gfx.GetNumberOfAllocations());

    void* q = m_Manager->Allocate(256, 16, kMemBaseObject);
    m_Manager->Deallocate(q); // no label at all
    EXPECT_EQ(0u, AllocatorOf(kMemBaseObject).GetNumberOfAllocations());

    // A block straight from the system heap may be freed through the manager.
    m_Manager->Deallocate(malloc(64), kMemDefault);
}

TEST_F(MemoryManagerTest, ReallocateUnderAnotherLabelMovesTheBlock)
{
    char* p = static_cast<char*>(m_Manager->Allocate(300, 16, kMemDefault));
    memset(p, 0x5D, 300);
    char* q = static_cast<char*>(m_Manager->Reallocate(p, 600, 16, kMemTexture));
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(&AllocatorOf(kMemTexture), m_Manager->GetAllocatorContainingPtr(q));
    EXPECT_EQ(0x5D, q[299]);
    EXPECT_FALSE(AllocatorOf(kMemDefault).Contains(p));
    // Same label: resized by its own allocator.
    char* r = static_cast<char*>(m_Manager->Reallocate(q, 100, 16, kMemTexture));
    EXPECT_EQ(0x5D, r[99]);
    EXPECT_EQ(nullptr, m_Manager->Reallocate(r, 0, 16, kMemTexture)); // size 0 frees
    EXPECT_EQ(0u, AllocatorOf(kMemTexture).GetNumberOfAllocations());
}

TEST_F(MemoryManagerTest, FailedReallocateLeavesTheOldBlockUntouched)
{
    RecordingAllocator recorder;
    const MemLabelIdentifier label = m_Manager->AddCustomAllocator(&recorder);
    char* p = static_cast<char*>(m_Manager->Allocate(64, 16, label));
    memset(p, 0x19, 64);
    recorder.fail = true;
    CapturedLog log;
    EXPECT_EQ(nullptr, m_Manager->Reallocate(p, 128, 16, label)); // its own allocator fails
    char* other = static_cast<char*>(m_Manager->Allocate(64, 16, kMemDefault));
    memset(other, 0x2A, 64);
    // Here the source is fine and the target refuses, so the new block has to be obtained before
    // the old one is released.
    EXPECT_EQ(nullptr, m_Manager->Reallocate(other, 128, 16, label)); // the target label fails
    EXPECT_TRUE(recorder.Contains(p));
    EXPECT_EQ(0x19, p[63]);
    EXPECT_TRUE(AllocatorOf(kMemDefault).Contains(other));
    EXPECT_EQ(0x2A, other[63]);
    recorder.fail = false;
    m_Manager->Deallocate(p, label);
    m_Manager->Deallocate(other, kMemDefault);
    m_Manager->RemoveCustomAllocator(label);
}

// A label's blocks made, resized across small and large sizes and freed in a mixed order: after
// every call its allocator's statistics are those of the blocks live, and each block keeps its
// bytes through every resize.
TEST_F(MemoryManagerTest, ALabelsStatisticsFollowAMixedRunOfAllocationsReallocationsAndFrees)
{
    const MemLabelIdentifier label = kMemFont;
    BaseAllocator& allocator = AllocatorOf(label);
    const size_t countBefore = allocator.GetNumberOfAllocations();
    const size_t bytesBefore = allocator.GetAllocatedMemorySize();
    const size_t reservedBefore = allocator.GetReservedMemorySize();
    const size_t bookKeepingBefore = allocator.GetBookKeepingMemorySize();
    const size_t sizes[] = {1, 8, 16, 24, 48, 100, 512, 3000, 9000, 70000};
    constexpr int kSlots = 48;
    unsigned char* blocks[kSlots] = {};
    size_t blockSizes[kSlots] = {};
    uint32_t random = 777;
    size_t liveBytes = 0;
    size_t liveCount = 0;
    // Each slot has its own byte, from 1 for slot 0 to 47 * 5 + 1 = 236 for slot 47; none wraps or
    // is zero.
    auto fillOf = [](int slot) { return static_cast<unsigned char>(slot * 5 + 1); };
    for (int step = 0; step < 3000; ++step)
    {
        // A linear congruential step that wraps modulo 2^32. Its low bits repeat quickly, so slot,
        // size and action are taken from bits 8, 16 and 28 upwards.
        random = random * 1664525u + 1013904223u;
        const int slot = int((random >> 8) % kSlots);
        const size_t size = sizes[(random >> 16) % std::size(sizes)];
        // An empty slot can only be filled; an occupied one is resized or freed by the parity of
        // the top four bits.
        if (blocks[slot] == nullptr)
        {
            blocks[slot] = static_cast<unsigned char*>(m_Manager->Allocate(size, 16, label));
            ASSERT_NE(nullptr, blocks[slot]);
            memset(blocks[slot], fillOf(slot), size);
            blockSizes[slot] = size;
            liveBytes += size;
            ++liveCount;
        }
        else if ((random >> 28) % 2 == 0)
        {
            unsigned char* resized = static_cast<unsigned char*>(m_Manager->Reallocate(blocks[slot], size, 16, label));
            ASSERT_NE(nullptr, resized);
            // From 3000 down to 48, kept is 48; from 48 up to 3000 it is also 48. Bytes past that
            // in a grown block are undefined, hence the refill.
            const size_t kept = std::min(size, blockSizes[slot]);
            ASSERT_EQ(fillOf(slot), resized[0]) << step;
            ASSERT_EQ(fillOf(slot), resized[kept - 1]) << step;
            memset(resized, fillOf(slot), size);
            // The old size is subtracted first; it is part of liveBytes, so the unsigned value
            // cannot go below zero.
            liveBytes = liveBytes - blockSizes[slot] + size;
            blocks[slot] = resized;
            blockSizes[slot] = size;
        }
        else
        {
            ASSERT_EQ(fillOf(slot), blocks[slot][blockSizes[slot] - 1]) << step;
            m_Manager->Deallocate(blocks[slot], label);
            blocks[slot] = nullptr;
            liveBytes -= blockSizes[slot];
            --liveCount;
        }
        ASSERT_EQ(countBefore + liveCount, allocator.GetNumberOfAllocations()) << step;
        // Exact equality: this allocator counts the requested sizes, while its per-block overhead
        // shows up in the reserved figure checked next.
        ASSERT_EQ(bytesBefore + liveBytes, allocator.GetAllocatedMemorySize()) << step;
        // With three blocks of 8, 100 and 512 bytes live, reserved must be 620 plus three
        // overheads above its start.
        ASSERT_EQ(reservedBefore + liveBytes + liveCount * OrvaneDefaultAllocator<LowLevelAllocator>::kBlockOverhead,
                  allocator.GetReservedMemorySize())
            << step;
    }
    for (int slot = 0; slot < kSlots; ++slot)
    {
        if (blocks[slot] != nullptr)
        {
            EXPECT_EQ(&allocator, m_Manager->GetAllocatorContainingPtr(blocks[slot]));
            m_Manager->Deallocate(blocks[slot], label);
        }
    }
    EXPECT_EQ(countBefore, allocator.GetNumberOfAllocations());
    EXPECT_EQ(bytesBefore, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(reservedBefore, allocator.GetReservedMemorySize());
    EXPECT_EQ(bookKeepingBefore, allocator.GetBookKeepingMemorySize());
}

TEST(MemoryManagerLifecycle, BlocksMadeBeforeStartUpGoBackToTheFallbackHeap)
{
    // false leaves the manager unstarted until the test calls StaticInitialize.
    ScopedMemoryManager manager(false);
    BaseAllocator* fallback = manager->GetFallbackAllocator();
    EXPECT_FALSE(manager->IsActive());
    // Before start-up labels such as texture, default and thread temporary resolve to the fallback
    // heap, so both blocks made below count there.
    EXPECT_EQ(fallback, manager->GetAllocator(kMemTexture));
    char* early = static_cast<char*>(manager->Allocate(100, 16, kMemDefault));
    void* earlyTemp = manager->Allocate(100, 16, kMemTempAlloc);
    memset(early, 0x4B, 100);
    EXPECT_EQ(2u, fallback->GetNumberOfAllocations());

    manager->StaticInitialize();
    ASSERT_TRUE(manager->IsActive());
    EXPECT_EQ(fallback, manager->GetAllocatorContainingPtr(early));
    // The allocator of the named label does not hold this block; the search still reaches the
    // fallback heap after start-up.
    manager->Deallocate(earlyTemp, kMemNewDelete);
    // Reallocating under a label moves it to that label's allocator.
    char* moved = static_cast<char*>(manager->Reallocate(early, 200, 16, kMemDefault));
    EXPECT_EQ(0x4B, moved[99]);
    EXPECT_EQ(0u, fallback->GetNumberOfAllocations());
    EXPECT_EQ(0u, fallback->GetReservedMemorySize());
    manager->Deallocate(moved, kMemDefault);
}

TEST(MemoryManagerLifecycle, AfterShutdownTheFallbackHeapServesAndOrphansAreLeftAlone)
{
    ScopedMemoryManager manager;
    void* live = manager->Allocate(100, 16, kMemDefault);
    void* liveTexture = manager->Allocate(100, 16, kMemTexture);
    manager->StaticDestroy();
    EXPECT_FALSE(manager->IsActive());
    EXPECT_EQ(0, manager->GetAllocatorCount());
    EXPECT_EQ(manager->GetFallbackAllocator(), manager->GetAllocator(kMemDefault));

    void* late = manager->Allocate(100, 16, kMemDefault);
    ASSERT_NE(nullptr, late);
    EXPECT_TRUE(manager->GetFallbackAllocator()->Contains(late));
    manager->Deallocate(late, kMemDefault);
    EXPECT_EQ(0u, manager->GetFallbackAllocator()->GetNumberOfAllocations());

    // Their allocators are gone: nothing owns them, and nothing is done with them.
    manager->Deallocate(live, kMemDefault);
    manager->Deallocate(liveTexture);
    // The ignored frees left the headers intact, so they can still give the raw address to
    // release.
    FreeOrphanedHeaderBlock(live);
    FreeOrphanedHeaderBlock(liveTexture);
}

// The new/delete label is served by one allocator from the manager's creation to its end, so a
// program that never starts the engine, and every static object made before start-up, gets its
// small blocks from the per-thread lists of the small-block heap, never from the fallback heap
// and its lock: on this thread and on a fresh one, before start-up, while active and after
// shutdown, and a block made in one state is freed in another.
TEST(MemoryManagerLifecycle, NewDeleteIsServedByItsOwnAllocatorInEveryState)
{
    ScopedMemoryManager manager(false);
    BaseAllocator* fallback = manager->GetFallbackAllocator();
    auto* early = static_cast<unsigned char*>(manager->Allocate(40, 16, kMemNewDelete));
    ASSERT_NE(nullptr, early);
    void* fromThread = nullptr;
    // The thread ends at once but its block stays live; it is freed by the main thread after
    // start-up.
    std::thread([&] { fromThread = manager->Allocate(24, 16, kMemNewDelete); }).join();
    ASSERT_NE(nullptr, fromThread);
    EXPECT_EQ(0u, fallback->GetNumberOfAllocations());
    // GetAllocatorContainingPtr returns the base class; the cast proves the block came from the
    // expected type before its small-block heap is queried.
    auto* newDelete = dynamic_cast<IphoneNewLabelAllocator*>(manager->GetAllocatorContainingPtr(early));
    ASSERT_NE(nullptr, newDelete);
    EXPECT_STREQ("IOS new_delete", newDelete->GetName());
    EXPECT_EQ(newDelete, manager->GetAllocatorContainingPtr(fromThread));
    if (!kAddressSanitizerMarks) // there every block is the system heap's, for the sanitizer
    {
        EXPECT_TRUE(newDelete->GetSmallBlockHeap().Owns(early));
        EXPECT_TRUE(newDelete->GetSmallBlockHeap().Owns(fromThread));
    }
    // Resized before start-up, it stays with its allocator and keeps its bytes.
    for (int i = 0; i < 40; ++i)
        early[i] = static_cast<unsigned char>(i * 5);
    early = static_cast<unsigned char*>(manager->Reallocate(early, 400, 16, kMemNewDelete));
    ASSERT_NE(nullptr, early);
    EXPECT_EQ(newDelete, manager->GetAllocatorContainingPtr(early));
    EXPECT_EQ(0u, fallback->GetNumberOfAllocations());
    int differing = 0;
    for (int i = 0; i < 40; ++i)
        differing += early[i] != static_cast<unsigned char>(i * 5);
    EXPECT_EQ(0, differing);

    manager->StaticInitialize();
    ASSERT_TRUE(manager->IsActive());
    // Start-up keeps the same object, so blocks made earlier need no handover.
    EXPECT_EQ(newDelete, manager->GetAllocator(kMemNewDelete));
    manager->Deallocate(early, kMemNewDelete);
    manager->Deallocate(fromThread); // the owner search finds it too
    EXPECT_FALSE(newDelete->Contains(early));
    EXPECT_FALSE(newDelete->Contains(fromThread));
    void* kept = manager->Allocate(100, 16, kMemNewDelete);

    manager->StaticDestroy();
    EXPECT_FALSE(manager->IsActive());
    // This allocator outlives shutdown, unlike those behind the default and texture labels, so
    // kept still has an owner and late gets the same one.
    EXPECT_EQ(newDelete, manager->GetAllocatorContainingPtr(kept));
    void* late = manager->Allocate(100, 16, kMemNewDelete);
    EXPECT_EQ(newDelete, manager->GetAllocatorContainingPtr(late));
    EXPECT_EQ(0u, fallback->GetNumberOfAllocations());
    manager->Deallocate(kept, kMemNewDelete);
    manager->Deallocate(late, kMemNewDelete);
    EXPECT_FALSE(newDelete->Contains(kept));
    EXPECT_FALSE(newDelete->Contains(late));
}

TEST(MemoryManagerLifecycle, ResetHookAllowsAnotherStartUp)
{
    ScopedMemoryManager manager;
    manager->StaticDestroy();
    manager->StaticInitialize(); // without the reset, start-up happens once
    EXPECT_FALSE(manager->IsActive());
    manager->ResetForTests();
    manager->StaticInitialize();
    ASSERT_TRUE(manager->IsActive());
    EXPECT_EQ(7, manager->GetAllocatorCount());
    void* p = manager->Allocate(100, 16, kMemTempAlloc);
    // Thread temporaries need a stack for this thread, so this shows the restart rebuilt that too,
    // not just the list of allocators.
    EXPECT_EQ(manager->GetAllocator(kMemTempAlloc), manager->GetAllocatorContainingPtr(p));
    manager->Deallocate(p, kMemTempAlloc);
    manager->ResetForTests(); // no effect while active
    EXPECT_TRUE(manager->IsActive());
}

TEST_F(MemoryManagerTest, TotalsAddUp)
{
    void* a = m_Manager->Allocate(5000, 16, kMemDefault);
    void* b = m_Manager->Allocate(700, 16, kMemTempAlloc);
    const size_t allocated = m_Manager->GetTotalAllocatedMemory();
    const size_t reserved = m_Manager->GetTotalReservedMemory();
    // Bounds, since the manager may have other blocks live; the last check can be exact because it
    // is a difference of 5000 + 700.
    EXPECT_GE(allocated, 5700u);
    EXPECT_GE(reserved, allocated);
    EXPECT_EQ(reserved - allocated, m_Manager->GetTotalUnusedReservedMemory());
    m_Manager->Deallocate(b, kMemTempAlloc);
    m_Manager->Deallocate(a, kMemDefault);
    EXPECT_EQ(allocated - 5700, m_Manager->GetTotalAllocatedMemory());
}

TEST_F(MemoryManagerTest, TempAllocationsOfAThreadWithoutAStackAllocatorOverflow)
{
    BaseAllocator& overflow = AllocatorOf(kMemTempOverflow);
    const size_t before = overflow.GetNumberOfAllocations();
    std::thread worker(
        [&]()
        {
            // This thread never called ThreadInitialize and has no stack, so the request goes to
            // the overflow label's allocator.
            void* p = m_Manager->Allocate(128, 16, kMemTempAlloc);
            EXPECT_NE(nullptr, p);
            EXPECT_EQ(before + 1, overflow.GetNumberOfAllocations());
            void* q = m_Manager->Reallocate(p, 256, 16, kMemTempAlloc);
            EXPECT_NE(nullptr, q);
            m_Manager->Deallocate(q, kMemTempAlloc);
        });
    // Joined before the count is read, and before the locals captured by reference go out of
    // scope.
    worker.join();
    EXPECT_EQ(before, overflow.GetNumberOfAllocations());
}

TEST_F(MemoryManagerTest, TempAllocationsComeFromTheCallingThreadsStack)
{
    // The cast is unchecked; it holds because the thread-temporary label is served by this type in
    // an active manager.
    auto* frameTemp = static_cast<TLSAllocator<StackAllocator>*>(&AllocatorOf(kMemTempAlloc));
    // Returns the stack of whichever thread calls it, which is why the worker asks again below.
    StackAllocator* mainStack = frameTemp->GetCurrentAllocator();
    ASSERT_NE(nullptr, mainStack);
    EXPECT_EQ(size_t(MemoryManager::kMainThreadTempAllocatorSize), mainStack->GetBlockSize());
    // The worker's stack object is made under the manager label, so this count must return to its
    // old value after ThreadCleanup.
    const size_t managerBefore = AllocatorOf(kMemManager).GetNumberOfAllocations();

    void* onMain = m_Manager->Allocate(64, 16, kMemTempAlloc);
    EXPECT_EQ(onMain, mainStack->GetTop());

    void* onWorker = nullptr;
    std::thread worker(
        [&]()
        {
            // Must run on the worker itself, as it sets up that thread's stack; 0 selects the
            // default size checked below.
            m_Manager->ThreadInitialize(0);
            StackAllocator* workerStack = frameTemp->GetCurrentAllocator();
            // ASSERT in a lambda returns from the lambda, not from the test, so the main thread
            // would carry on after the join.
            ASSERT_NE(nullptr, workerStack);
            EXPECT_NE(mainStack, workerStack);
            EXPECT_EQ(size_t(MemoryManager::kThreadTempAllocatorSize), workerStack->GetBlockSize());
            onWorker = m_Manager->Allocate(64, 16, kMemTempAlloc);
            EXPECT_EQ(onWorker, workerStack->GetTop());
            EXPECT_EQ(frameTemp, m_Manager->GetAllocatorContainingPtr(onWorker));
            EXPECT_FALSE(frameTemp->Contains(onMain)); // the main thread's block is not this thread's
            // Both threads' blocks count in the statistics.
            EXPECT_EQ(size_t(MemoryManager::kMainThreadTempAllocatorSize + MemoryManager::kThreadTempAllocatorSize),
                      frameTemp->GetReservedMemorySize());
            // Freed while its stack still exists; after ThreadCleanup the block's memory goes with
            // the stack.
            m_Manager->Deallocate(onWorker, kMemTempAlloc);
            EXPECT_TRUE(workerStack->IsEmpty());
            m_Manager->ThreadCleanup();
            EXPECT_EQ(nullptr, frameTemp->GetCurrentAllocator());
        });
    worker.join();

    EXPECT_FALSE(frameTemp->Contains(onWorker));
    EXPECT_EQ(size_t(MemoryManager::kMainThreadTempAllocatorSize), frameTemp->GetReservedMemorySize());
    EXPECT_EQ(managerBefore, AllocatorOf(kMemManager).GetNumberOfAllocations()); // its object was freed
    EXPECT_TRUE(m_Manager->IsActive()); // a worker's clean-up leaves the manager running
    m_Manager->Deallocate(onMain, kMemTempAlloc);
    EXPECT_TRUE(mainStack->IsEmpty());
}

TEST_F(MemoryManagerTest, MainThreadStackGrowsAfterAnOverflowingFrame)
{
    auto* frameTemp = static_cast<TLSAllocator<StackAllocator>*>(&AllocatorOf(kMemTempAlloc));
    StackAllocator* stack = frameTemp->GetCurrentAllocator();
    // Larger than the block: served by the main thread's fallback label, TempJobAlloc, which
    // passes it on to TempOverflow.
    void* big = m_Manager->Allocate(2 * 1024 * 1024, 16, kMemTempAlloc);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(&AllocatorOf(kMemTempJobAlloc), m_Manager->GetAllocatorContainingPtr(big));
    m_Manager->Deallocate(big, kMemTempAlloc);
    // The stack can be resized here because nothing is left on it; the overflow in this frame
    // makes it grow to 3 MiB after the 2 MiB request.
    m_Manager->FrameMaintenance(false);
    EXPECT_EQ(3u * 1024 * 1024, stack->GetBlockSize());

    m_Manager->SetTempAllocatorSize(262144);
    EXPECT_EQ(262144u, stack->GetBlockSize());
    m_Manager->ThreadTempAllocFrameMaintenance();
    EXPECT_EQ(262144u, stack->GetBlockSize());
}

TEST_F(MemoryManagerTest, CleanupFrameReportsLeakedJobTemporaries)
{
    void* job = m_Manager->Allocate(100, 16, kMemTempJobAlloc);
    {
        CapturedLog log;
        // true marks a clean-up frame; job temporaries still live at that point are logged, not
        // freed, so job is released normally afterwards.
        m_Manager->FrameMaintenance(true);
        EXPECT_TRUE(log.Contains("There are remaining Allocations on the JobTempAlloc.")) << log.Text();
    }
    m_Manager->Deallocate(job, kMemTempJobAlloc);
    CapturedLog log;
    m_Manager->FrameMaintenance(true);
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(MemoryManagerTest, SecondThreadSelectorIsReported)
{
    CapturedLog log;
    // The manager already holds the one permitted instance; constructing a second is enough to log
    // the message.
    TLSAllocator<StackAllocator> second("SECOND", m_Manager.get());
    EXPECT_TRUE(log.Contains("Only one instance of the TLS allocator is allowed because of TLS implementation"));
}

TEST(MemoryManagerCustomAllocators, SlotsAreReusedThroughTheFreeList)
{
    ScopedMemoryManager manager(false);
    RecordingAllocator a, b, c;
    EXPECT_EQ(kMemFirstCustomLabel, manager->AddCustomAllocator(&a));
    EXPECT_EQ(kMemFirstCustomLabel + 1, manager->AddCustomAllocator(&b));
    // Removing the first slot does not shift the second: labels are fixed positions, and the hole
    // is the next one handed out.
    manager->RemoveCustomAllocator(kMemFirstCustomLabel);
    EXPECT_EQ(nullptr, manager->GetAllocator(kMemFirstCustomLabel));
    EXPECT_EQ(&b, manager->GetAllocator(kMemFirstCustomLabel + 1));
    EXPECT_EQ(kMemFirstCustomLabel, manager->AddCustomAllocator(&c));
    EXPECT_EQ(&c, manager->GetAllocator(kMemFirstCustomLabel));

    // Totals and the owner search include custom allocators.
    void* p = c.Allocate(1000, 16);
    // The block was taken from c directly, not through the manager, yet the search over custom
    // slots finds it.
    EXPECT_EQ(&c, manager->GetAllocatorContainingPtr(p));
    c.Deallocate(p);

    // Slots 0 and 1 are taken. One allocator may fill many slots, so the same one takes the rest;
    // with the table full the result is -1, not a label.
    for (int i = 2; i < MemoryManager::kMaxCustomAllocators; ++i)
        EXPECT_EQ(kMemFirstCustomLabel + i, manager->AddCustomAllocator(&a));
    EXPECT_EQ(-1, manager->AddCustomAllocator(&a));
}

TEST(MemoryManagerLowLevel, CountedAllocationRefusesOverflowingProducts)
{
    CapturedLog log;
    // 2 * (SIZE_MAX / 2 + 1) wraps to 0, so without the check a huge request would turn into one
    // for no bytes.
    EXPECT_EQ(nullptr, MemoryManager::LowLevelCAllocate(2, SIZE_MAX / 2 + 1));
    EXPECT_TRUE(log.Contains("Overflow in memory allocator.")) << log.Text();
    unsigned char* zeros = static_cast<unsigned char*>(MemoryManager::LowLevelCAllocate(16, 4));
    ASSERT_NE(nullptr, zeros);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(0, zeros[i]);
    MemoryManager::LowLevelFree(zeros, 64);
    MemoryManager::LowLevelFree(nullptr, 0);
}

TEST(MemoryManagerThreaded, ManyThreadsUseTheirTemporariesConcurrently)
{
    ScopedMemoryManager manager;
    BaseAllocator* defaultAllocator = manager->GetAllocator(kMemDefault);
    const size_t defaultBefore = defaultAllocator->GetNumberOfAllocations();
    const int kThreads = 4;
    const int kRounds = 500;
    // Worker threads count faults here and the main thread checks the sum after the joins, so no
    // assertion runs on a worker.
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop changes it while the threads run; the rest is by
        // reference and outlives them through the joins.
        threads.emplace_back(
            [&, t]()
            {
                manager->ThreadInitialize(0);
                const MemLabelIdentifier labels[] = {kMemTempAlloc, kMemTempJobAlloc, kMemDefault, kMemNewDelete};
                for (int i = 0; i < kRounds; ++i)
                {
                    unsigned char* blocks[4];
                    size_t sizes[4];
                    for (int k = 0; k < 4; ++k)
                    {
                        // Now and then a temporary larger than the thread's block.
                        sizes[k] = (i % 50 == 0 && k == 0) ? 100000 : 16 + size_t((i * 13 + t * 7 + k) % 3000);
                        // Rounds 0, 50, 100 and so on ask for 100000 bytes of thread temporary;
                        // other sizes lie between 16 and 3015.
                        blocks[k] = static_cast<unsigned char*>(manager->Allocate(sizes[k], 16, labels[k]));
                        if (blocks[k] == nullptr)
                        {
                            corrupted.fetch_add(1);
                            continue;
                        }
                        // The byte is unique to thread and slot, from 1 to 3 * 4 + 3 + 1 = 16, so
                        // a block handed to two threads shows up.
                        memset(blocks[k], t * 4 + k + 1, sizes[k]);
                    }
                    for (int k = 3; k >= 0; --k)
                    {
                        if (blocks[k] == nullptr)
                            continue;
                        if (blocks[k][0] != t * 4 + k + 1 || blocks[k][sizes[k] - 1] != t * 4 + k + 1)
                            corrupted.fetch_add(1);
                        manager->Deallocate(blocks[k], labels[k]);
                    }
                    // Runs after this round's blocks are freed, so the thread's stack is empty and
                    // may change size.
                    if (i % 100 == 0)
                        manager->ThreadTempAllocFrameMaintenance();
                }
                manager->ThreadCleanup();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, corrupted.load());
    EXPECT_EQ(defaultBefore, defaultAllocator->GetNumberOfAllocations());
    EXPECT_EQ(0u, manager->GetAllocator(kMemTempJobAlloc)->GetAllocatedMemorySize());
}

#ifndef NDEBUG
// The switch belongs to one thread; freeing stays allowed, since a forbidden path may still
// release what it was given.
TEST_F(MemoryManagerTest, ForbiddenAllocationsAbortOnlyOnTheirThread)
{
    void* kept = m_Manager->Allocate(32, 16, kMemDefault);
    // Started first: creating a thread allocates.
    std::atomic<int> phase{0};
    // Written by the other thread and read after join, which orders the two, so a plain bool is
    // enough.
    bool otherThreadAllocated = false;
    std::thread other(
        [&]()
        {
            // Phase 1 says the main thread has forbidden itself; phase 2 says the other thread has
            // allocated. Waiting on both makes the ban and the allocation overlap.
            while (phase.load() != 1)
                std::this_thread::yield();
            void* p = m_Manager->Allocate(32, 16, kMemDefault);
            otherThreadAllocated = p != nullptr && !MemoryManager::AreAllocationsForbiddenOnThisThread();
            m_Manager->Deallocate(p, kMemDefault);
            phase.store(2);
        });
    MemoryManager::DisallowAllocationsOnThisThread();
    // Kept in a variable and checked after the ban is lifted, since a failing assertion may
    // allocate its message.
    const bool forbidden = MemoryManager::AreAllocationsForbiddenOnThisThread();
    phase.store(1);
    while (phase.load() != 2)
        std::this_thread::yield();
    m_Manager->Deallocate(kept, kMemDefault);
    MemoryManager::ReallowAllocationsOnThisThread();
    other.join();
    EXPECT_TRUE(forbidden);
    EXPECT_TRUE(otherThreadAllocated);
    EXPECT_FALSE(MemoryManager::AreAllocationsForbiddenOnThisThread());
    m_Manager->Deallocate(m_Manager->Allocate(32, 16, kMemDefault), kMemDefault);
}

TEST_F(MemoryManagerTest, AllocatingOrReallocatingWhileForbiddenAborts)
{
    // In this style the child process runs the test again from its start instead of continuing
    // straight from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* block = m_Manager->Allocate(32, 16, kMemDefault);
    // Lambdas without captures convert to plain function pointers, so the manager and the block
    // are passed in as arguments.
    const struct
    {
        const char* name;
        void (*request)(MemoryManager&, void*);
    } cases[] = {
        {"allocate", [](MemoryManager& manager, void*) { manager.Allocate(16, 16, kMemTexture, 0, "here.cpp", 7); }},
        {"reallocate",
         [](MemoryManager& manager, void* p) { manager.Reallocate(p, 64, 16, kMemDefault, 0, "here.cpp", 7); }},
        {"temporary", [](MemoryManager& manager, void*) { manager.Allocate(16, 16, kMemTempAlloc, 0, "here.cpp", 7); }},
    };
    for (const auto& c : cases)
    {
        // The statement runs in a child process, so the ban and the abort never reach this process
        // and block is still live here. The pattern escapes the parentheses, which would otherwise
        // group.
        EXPECT_DEATH(
            {
                MemoryManager::DisallowAllocationsOnThisThread();
                c.request(*m_Manager, block);
            },
            "allocations are forbidden on this thread \\(label [0-9]+, here.cpp:7\\)")
            << c.name;
    }
    m_Manager->Deallocate(block, kMemDefault);
}
#endif
} // namespace

namespace
{
// Asked while the program's static objects are made: an allocation there starts the memory
// manager, which gives the main thread its own allocators only if it knows it is on it. This
// file's objects are made before those of the libraries it links.
const bool g_MainThreadKnownAtStaticStart = Thread::CurrentThreadIsMainThread();
} // namespace

TEST(MemoryManagerStartTest, TheMainThreadIsKnownBeforeTheStaticObjectsOfTheProgramAreMade)
{
    // Checks the value recorded during static initialisation; asking again here would only tell
    // about the present.
    EXPECT_TRUE(g_MainThreadKnownAtStaticStart);
}
