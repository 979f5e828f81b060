/*
 * Checks the shader decode constants that GetTextureDecodeValues returns for a usage mode and
 * colour space, first as floats, then bit for bit.
 */
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Copies the bits with memcpy, since reading a float through an integer pointer breaks the
// aliasing rules.
uint32_t DecodeBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

TEST(TextureDecodeValuesTest, EachUsageModeDecodesAsListed)
{
    // Mode 99 stands for an unknown mode and gets the same values as mode 0.
    struct Case
    {
        int mode;
        int colorSpace;
        Vector4f values;
    } cases[] = {
        {0, 0, Vector4f(1, 0.01f, 0, 0)},  {0, 1, Vector4f(1, 0.01f, 0, 0)},
        {1, 0, Vector4f(2, 0.01f, 0, 0)},  {7, 1, Vector4f(4.5947938f, 0.01f, 0, 0)},
        {2, 0, Vector4f(5, 1, 0, 0)},      {5, 1, Vector4f(34.493244f, 2.2f, 0, 0)},
        {4, 0, Vector4f(2, 0.01f, -1, 0)}, {4, 1, Vector4f(2, 0.01f, -1, 0)},
        {3, 1, Vector4f(1, 0.01f, 0, 0)},  {6, 0, Vector4f(1, 0.01f, 0, 0)},
        {99, 1, Vector4f(1, 0.01f, 0, 0)},
    };
    for (const Case& c : cases)
    {
        const Vector4f v = GetTextureDecodeValues(c.mode, c.colorSpace);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], c.values[i]) << "mode " << c.mode << " space " << c.colorSpace << " component " << i;
    }
    // The constants are the single-precision values shaders are built against.
    EXPECT_EQ(DecodeBits(GetTextureDecodeValues(0, 0).y), 0x3C23D70Au);
    // Colour space 1 raises the multiplier to the power 2.2: 2 becomes 4.5947938 here, and 5
    // becomes 34.493244 in the next line.
    EXPECT_EQ(DecodeBits(GetTextureDecodeValues(1, 1).x), 0x4093088Du);
    EXPECT_EQ(DecodeBits(GetTextureDecodeValues(2, 1).x), 0x4209F915u);
    EXPECT_EQ(DecodeBits(GetTextureDecodeValues(2, 1).y), 0x400CCCCDu);
}
