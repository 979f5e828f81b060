#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Platform/ManagedRuntime/ThreadBlockCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace ThreadBlockCacheTests
{
// A block size no runtime type uses, so each test sees only its own blocks.
using Blocks = ThreadBlockCache<24>;

// Under the address sanitizer the cache keeps nothing (every block goes to the system heap);
// the thread-sanitizer and optimised builds run these.
#define SKIP_WHERE_NOTHING_IS_KEPT()                                                               \
    if (!Blocks::kKeepsBlocks)                                                                     \
    GTEST_SKIP() << "the address-sanitizer build keeps no blocks"

void FreeAll(std::vector<void*>& blocks)
{
    for (void* block : blocks)
        Blocks::Free(block);
    blocks.clear();
}

TEST(ThreadBlockCache, AFreedBlockIsHandedOutAgainByTheSameThreadFirstFreedLast)
{
    SKIP_WHERE_NOTHING_IS_KEPT();
    void* first = Blocks::Allocate();
    void* second = Blocks::Allocate();
    const uint32_t before = Blocks::CachedCountForTests();
    Blocks::Free(first);
    Blocks::Free(second);
    EXPECT_EQ(Blocks::CachedCountForTests(), before + 2);
    EXPECT_EQ(Blocks::Allocate(), second);
    EXPECT_EQ(Blocks::Allocate(), first);
    EXPECT_EQ(Blocks::CachedCountForTests(), before);
    Blocks::Free(first);
    Blocks::Free(second);
    Blocks::Free(nullptr); // ignored
    EXPECT_EQ(Blocks::CachedCountForTests(), before + 2);
}

TEST(ThreadBlockCache, AThreadKeepsAtMostItsBoundAndReturnsTheRestToTheHeap)
{
    SKIP_WHERE_NOTHING_IS_KEPT();
    // Run on a thread of its own: its list starts empty and is emptied when it ends, which
    // the leak checker confirms.
    uint32_t kept = 0;
    std::thread worker(
        [&kept]
        {
            std::vector<void*> blocks;
            for (uint32_t i = 0; i < Blocks::kMostBlocks + 40; ++i)
                blocks.push_back(Blocks::Allocate());
            FreeAll(blocks);
            kept = Blocks::CachedCountForTests();
        });
    worker.join();
    EXPECT_EQ(kept, Blocks::kMostBlocks);
}

TEST(ThreadBlockCache, ABlockMadeOnOneThreadCanBeFreedOnAnother)
{
    SKIP_WHERE_NOTHING_IS_KEPT();
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(Blocks::Allocate());
    uint32_t kept = 0;
    std::thread worker(
        [&]
        {
            FreeAll(blocks);
            kept = Blocks::CachedCountForTests();
        });
    worker.join();
    EXPECT_EQ(kept, 8u);
}

TEST(ThreadBlockCache, ACollectedStringsBlockServesTheNextString)
{
    SKIP_WHERE_NOTHING_IS_KEPT();
    // On a thread of its own, whose list starts empty.
    void* first = nullptr;
    void* second = nullptr;
    std::string text;
    int32_t length = 0;
    std::thread worker(
        [&]
        {
            first = mono_string_new_wrapper("1380013");
            mono_gc_collect(0); // the collector held the only reference
            MonoString* next = mono_string_new_wrapper("a text too long for the string's own buffer");
            second = next;
            if (next != nullptr)
            {
                text = next->text;
                length = mono_string_length(next);
            }
            mono_gc_collect(0);
        });
    worker.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(text, "a text too long for the string's own buffer");
    EXPECT_EQ(length, 43);
}
TEST(ThreadBlockCache, UnderTheAddressSanitizerEveryFreedBlockGoesBackToTheHeap)
{
    if (Blocks::kKeepsBlocks)
        GTEST_SKIP() << "this build keeps blocks";
    void* block = Blocks::Allocate();
    Blocks::Free(block);
    EXPECT_EQ(Blocks::CachedCountForTests(), 0u);
}

#undef SKIP_WHERE_NOTHING_IS_KEPT
} // namespace ThreadBlockCacheTests
