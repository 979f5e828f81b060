#include "Runtime/Allocator/PointerBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

namespace
{
const void* At(uintptr_t address)
{
    return reinterpret_cast<const void*>(address);
}
} // namespace

TEST(PointerBitmap, RegisteredGranulesAreTheOnlyOnesContained)
{
    PointerBitmap bitmap;
    const uintptr_t base = 0x7f12345670;
    ASSERT_TRUE(bitmap.Register(At(base)));
    EXPECT_TRUE(bitmap.Contains(At(base)));
    // Neighbouring granules, and addresses that differ only in a high table index.
    const uintptr_t others[] = {base + 16,
                                base - 16,
                                base + (uintptr_t(1) << 13),
                                base + (uintptr_t(1) << 25),
                                base + (uintptr_t(1) << 32),
                                base + (uintptr_t(1) << 40)};
    for (uintptr_t other : others)
        EXPECT_FALSE(bitmap.Contains(At(other))) << std::hex << other;
    EXPECT_FALSE(bitmap.Contains(At(base + 8))); // not a granule start
    EXPECT_FALSE(bitmap.Contains(nullptr));
}

TEST(PointerBitmap, TablesAreFreedWhenTheirLastPointerGoes)
{
    PointerBitmap bitmap;
    std::vector<uintptr_t> addresses;
    for (int i = 0; i < 64; ++i)
        addresses.push_back(0x5500000000 + uintptr_t(i) * 4096 * 7 + (i % 3) * (uintptr_t(1) << 33));
    for (uintptr_t a : addresses)
        ASSERT_TRUE(bitmap.Register(At(a)));
    EXPECT_GT(bitmap.GetTableMemorySize(), 0u);
    ASSERT_TRUE(bitmap.Register(At(addresses[0]))); // twice: still one registration
    for (uintptr_t a : addresses)
    {
        EXPECT_TRUE(bitmap.Contains(At(a)));
        EXPECT_TRUE(bitmap.Unregister(At(a)));
        EXPECT_FALSE(bitmap.Contains(At(a)));
    }
    EXPECT_EQ(0u, bitmap.GetTableMemorySize());
    EXPECT_FALSE(bitmap.Unregister(At(addresses[0])));
}

TEST(PointerBitmap, RefusesAddressesItCannotHold)
{
    PointerBitmap bitmap;
    EXPECT_FALSE(bitmap.Register(At(0x1008)));             // not 16-byte aligned
    EXPECT_FALSE(bitmap.Register(At(uintptr_t(1) << 48))); // beyond the 48-bit address space
    EXPECT_EQ(0u, bitmap.GetTableMemorySize());

    // Nor inside a leaf that holds a pointer already, which calls find without a walk.
    const uintptr_t base = 0x7f0000004000;
    ASSERT_TRUE(bitmap.Register(At(base)));
    const size_t tables = bitmap.GetTableMemorySize();
    for (uintptr_t offset : {uintptr_t(8), uintptr_t(1), uintptr_t(24)})
    {
        EXPECT_FALSE(bitmap.Register(At(base + offset))) << offset;
        EXPECT_FALSE(bitmap.Contains(At(base + offset))) << offset;
        EXPECT_FALSE(bitmap.Unregister(At(base + offset))) << offset;
    }
    EXPECT_TRUE(bitmap.Contains(At(base)));
    EXPECT_EQ(tables, bitmap.GetTableMemorySize());
    EXPECT_TRUE(bitmap.Unregister(At(base)));
    EXPECT_EQ(0u, bitmap.GetTableMemorySize());
}

// Registrations and removals in a mixed order over addresses in one leaf, in neighbouring
// leaves and under other tables of every level: after each call the bitmap holds exactly the
// pointers still registered, and tables for exactly the address ranges that cover one of them.
TEST(PointerBitmap, AnyOrderOfCallsLeavesExactlyTheLivePointersAndTheirTables)
{
    const uintptr_t base = 0x7e5a3c000000;
    const uintptr_t offsets[] = {0,
                                 16,
                                 8176,
                                 8192,
                                 8208,
                                 16384,
                                 (uintptr_t(1) << 13) * 31,
                                 uintptr_t(1) << 18,
                                 (uintptr_t(1) << 18) + 16,
                                 uintptr_t(1) << 19,
                                 uintptr_t(1) << 25,
                                 (uintptr_t(1) << 25) + 8192,
                                 uintptr_t(1) << 32,
                                 uintptr_t(1) << 39,
                                 (uintptr_t(1) << 39) + 48};
    // Table bytes of a set of pointers: one table per distinct range each level's tables cover.
    const int coverShift[PointerBitmap::kLevelCount] = {48, 39, 32, 25, 18, 13};
    auto tableBytes = [&](const std::set<uintptr_t>& live)
    {
        size_t bytes = 0;
        for (int level = 0; level < PointerBitmap::kLevelCount; ++level)
        {
            std::set<uintptr_t> ranges;
            for (uintptr_t a : live)
                ranges.insert(a >> coverShift[level]);
            bytes += ranges.size() * PointerBitmap::GetTableSize(level);
        }
        return bytes;
    };

    PointerBitmap bitmap;
    std::set<uintptr_t> live;
    uint32_t random = 12345;
    for (int step = 0; step < 3000; ++step)
    {
        random = random * 1664525u + 1013904223u;
        const uintptr_t address = base + offsets[(random >> 8) % std::size(offsets)];
        const bool add = ((random >> 24) & 1) != 0 || live.empty();
        if (add)
        {
            ASSERT_TRUE(bitmap.Register(At(address)));
            live.insert(address);
        }
        else
        {
            ASSERT_EQ(bitmap.Unregister(At(address)), live.erase(address) == 1) << step;
        }
        for (uintptr_t offset : offsets)
            ASSERT_EQ(bitmap.Contains(At(base + offset)), live.count(base + offset) == 1)
                << "step " << step << ", offset " << std::hex << offset;
        ASSERT_EQ(bitmap.GetTableMemorySize(), tableBytes(live)) << step;
        if (step % 500 == 499)
        {
            // Emptied now and then, so the tables of every range are made again.
            for (uintptr_t a : live)
                ASSERT_TRUE(bitmap.Unregister(At(a)));
            live.clear();
            ASSERT_EQ(bitmap.GetTableMemorySize(), 0u);
        }
    }
}
