/*
 * Exercises a byte buffer that appends values at aligned offsets and enlarges its block when they
 * do not fit. Writes return the offset they used, and reads take such an offset and fail when the
 * value would run past the bytes in use. Capacity, bytes in use and growth step are followed
 * through growth, copying, assignment and clearing.
 */
#include "Runtime/Utilities/GrowableBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
TEST(GrowableBuffer, EnlargeGrowsByTheLargerOfMissingBytesAndStep)
{
    struct Case
    {
        size_t from, to, expectedGrowth;
    };
    // Growth is max(to - from, 64): 3 missing bytes still add 64, while 200 missing bytes add 200.
    // The last row shows that a call with nothing missing grows by the step too.
    const Case cases[] = {{100, 103, 64}, {100, 300, 200}, {100, 164, 64}, {100, 100, 64}};
    for (const Case& c : cases)
    {
        GrowableBuffer buffer(100, 64);
        buffer.EnlargeBuffer(c.from, c.to);
        EXPECT_EQ(buffer.GetCapacity(), 100 + c.expectedGrowth) << c.from << "->" << c.to;
    }
}

TEST(GrowableBuffer, WritesAreAlignedAndGrowTheBuffer)
{
    GrowableBuffer buffer(8, 16);
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);

    EXPECT_EQ(buffer.WriteValueType<uint8_t>(0xAB), 0u);
    EXPECT_EQ(buffer.WriteValueType<uint32_t>(0x11223344u), 4u); // padded to a multiple of 4
    EXPECT_EQ(buffer.GetData()[1], 0);                           // padding is zero
    EXPECT_EQ(buffer.GetSize(), 8u);
    EXPECT_EQ(buffer.GetCapacity(), 8u);

    // 8 + 40 does not fit: the capacity grows by the 40 missing bytes (more than the step).
    unsigned char block[40];
    for (int i = 0; i < 40; ++i)
        block[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(buffer.WriteBytes(block, sizeof(block)), 8u);
    EXPECT_EQ(buffer.GetCapacity(), 48u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);

    // One more byte: grows by the step.
    buffer.WriteValueType<uint8_t>(1);
    // 49 bytes are needed and 48 are there; the one missing byte is less than the step of 16, so
    // 48 + 16 = 64.
    EXPECT_EQ(buffer.GetCapacity(), 64u);

    uint32_t value = 0;
    ASSERT_TRUE(buffer.ReadValueType(4, value));
    EXPECT_EQ(value, 0x11223344u);
    EXPECT_EQ(buffer.GetData()[8 + 39], 39);
    // With 49 bytes in use the read would cover offsets 47 to 50.
    EXPECT_FALSE(buffer.ReadValueType(buffer.GetSize() - 2, value)); // runs past the bytes in use
    // size_t(-2) + 4 wraps round to 2, so a bounds check that simply added offset and size would
    // accept this read.
    EXPECT_FALSE(buffer.ReadValueType(size_t(-2), value));
}

TEST(GrowableBuffer, CopyHasItsOwnBlockWithTheBytesInUse)
{
    GrowableBuffer original(32, 8);
    original.WriteValueType<uint32_t>(7);
    original.WriteValueType<uint32_t>(9);
    GrowableBuffer copy(original);
    EXPECT_NE(copy.GetData(), original.GetData());
    EXPECT_EQ(copy.GetCapacity(), 32u);
    EXPECT_EQ(copy.GetGrowthStep(), 8u);
    EXPECT_EQ(copy.GetSize(), 8u);
    uint32_t value = 0;
    ASSERT_TRUE(copy.ReadValueType(4, value));
    EXPECT_EQ(value, 9u);

    // Starts with no capacity and another step, so assignment has to provide room for the eight
    // bytes.
    GrowableBuffer assigned(0, 4);
    assigned = original;
    EXPECT_EQ(assigned.GetSize(), 8u);
    ASSERT_TRUE(assigned.ReadValueType(0, value));
    EXPECT_EQ(value, 7u);
    assigned.Clear();
    EXPECT_EQ(assigned.GetSize(), 0u);
}
} // namespace
