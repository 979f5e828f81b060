#include "Runtime/Allocator/PointerBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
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
}
