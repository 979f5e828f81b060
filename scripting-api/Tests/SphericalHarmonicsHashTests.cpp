/*
 * Checks the arithmetic of two script value types, spherical harmonics and 128-bit hashes, against
 * exact results. The harmonics tests cover indexing into the 27 coefficients, lighting, equality
 * and hash codes. The hash tests cover the byte order of the text form and what parsing does with
 * odd input. No fixture is needed, because each test builds its own values.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Hash128.h"
#include "scripting-api/SphericalHarmonicsL2.h"
#include "scripting-api/Tests/ScriptMathTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Color;
using OrvaneEngine::Hash128;
using OrvaneEngine::Vector3;
using OrvaneEngine::Rendering::SphericalHarmonicsL2;

TEST(ScriptSphericalHarmonics, CombinedIndexOnly)
{
    SphericalHarmonicsL2 sh;
    // Element 26 is 2 * 9 + 8, element 12 is 0 * 9 + 12 and element 0 is 1 * 9 - 9. Only the
    // combined index has to lie in 0 to 26; the channel and the coefficient are not checked
    // separately.
    sh.coefficients[26] = 5;
    sh.coefficients[12] = 3;
    sh.coefficients[0] = 1;
    EXPECT_EQ(sh.get_Item(2, 8), 5.0f);
    EXPECT_EQ(sh.get_Item(0, 12), 3.0f); // green coefficient 3
    EXPECT_EQ(sh.get_Item(1, -9), 1.0f);
    // 3 * 9 + 0 is 27, one past the last element.
    EXPECT_THROW(sh.get_Item(3, 0), System::IndexOutOfRangeException);
    EXPECT_THROW(sh.set_Item(0, 27, 9), System::IndexOutOfRangeException);
    EXPECT_THROW(sh.set_Item(0, -1, 9), System::IndexOutOfRangeException);
    EXPECT_EQ(sh.get_Item(2, 8), 5.0f);
}

// rgb * 9 + coefficient in wrapping 32-bit arithmetic, as the script runtime computes it.
TEST(ScriptSphericalHarmonics, CombinedIndexWrapsLikeScriptIntegers)
{
    struct Case
    {
        int rgb;
        int coefficient;
        int element; // -1: refused
    };
    // In the first three rows the product is -4, so adding 4 reaches element 0, adding 30 reaches
    // 26, and adding 0 leaves -4, which is refused. In the last row the product wraps to -2^31 +
    // 9, and adding -(2^31 - 1) wraps again to 10.
    const Case cases[] = {
        {477218588, 4, 0}, // 477218588 * 9 wraps to -4
        {477218588, 30, 26},
        {477218588, 0, -1},
        {0x7FFFFFFF, 0, -1},            // wraps to 2^31 - 9
        {-0x7FFFFFFF, -0x7FFFFFFF, 10}, // both steps wrap
    };
    for (const Case& c : cases)
    {
        SphericalHarmonicsL2 sh;
        if (c.element < 0)
        {
            EXPECT_THROW(sh.get_Item(c.rgb, c.coefficient), System::IndexOutOfRangeException) << c.rgb;
            EXPECT_THROW(sh.set_Item(c.rgb, c.coefficient, 9.0f), System::IndexOutOfRangeException);
            continue;
        }
        sh.set_Item(c.rgb, c.coefficient, 9.0f);
        EXPECT_EQ(sh.coefficients[c.element], 9.0f) << c.rgb << ", " << c.coefficient;
        EXPECT_EQ(sh.get_Item(c.rgb, c.coefficient), 9.0f);
    }
}

TEST(ScriptSphericalHarmonics, AmbientAndOneDirectionalLight)
{
    SphericalHarmonicsL2 sh;
    // A leftover value, so that Clear has something to remove; without it the zero expected at
    // element 4 would prove little.
    sh.coefficients[4] = 7;
    sh.Clear();
    sh.AddAmbientLight(Color(0.5f, 0.25f, 1, 0));
    for (int i = 0; i < 27; ++i)
    {
        // Ambient light touches only the first coefficient of each channel, at 0, 9 and 18.
        const float expected = i == 0 ? 0.5f : i == 9 ? 0.25f : i == 18 ? 1.0f : 0.0f;
        EXPECT_FLOAT_BITS(sh.coefficients[i], expected) << i;
    }

    SphericalHarmonicsL2 light;
    light.Clear();
    light.AddDirectionalLight(Vector3(0, 1, 0), Color::get_white(), 0.5f);
    // 2.956793 · Y(0, 1, 0) · K per coefficient; 2, 3, 4, 5 and 7 stay 0.
    const uint32_t expected[9] = {0x3E70F0F1u, 0x3EF0F0EFu, 0, 0, 0, 0, 0xBD969697u, 0, 0xBE61E1E2u};
    // The light is white, so all three channels must match the same nine values. They are compared
    // as bits, so even a change in rounding fails.
    for (int channel = 0; channel < 3; ++channel)
    {
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(FloatBits(light.get_Item(channel, i)), expected[i]) << channel << ", " << i;
    }
}

TEST(ScriptSphericalHarmonics, ArithmeticEqualityAndHash)
{
    SphericalHarmonicsL2 a;
    for (int i = 0; i < 27; ++i)
        a.coefficients[i] = static_cast<float>(i);
    const SphericalHarmonicsL2 doubled = a * 2.0f;
    EXPECT_EQ(doubled.coefficients[13], 26.0f);
    EXPECT_TRUE(2.0f * a == doubled);
    EXPECT_TRUE(a + a == doubled);
    SphericalHarmonicsL2 withNaN = a;
    withNaN.coefficients[5] = NAN;
    // NaN differs from itself, so a value containing one is unequal even to itself, through both
    // the operator and Equals.
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_FALSE(withNaN.Equals(withNaN));
    SphericalHarmonicsL2 zero;
    SphericalHarmonicsL2 negativeZero;
    negativeZero.coefficients[3] = -0.0f;
    EXPECT_TRUE(zero == negativeZero);
    EXPECT_EQ(zero.GetHashCode(), -196692169); // 17 · 23^27, wrapped
    // The two compare equal because 0.0f == -0.0f, yet the hash code tells the sign of zero apart.
    EXPECT_NE(zero.GetHashCode(), negativeZero.GetHashCode());
}

TEST(ScriptHash128, ValidityTextAndHash)
{
    EXPECT_FALSE(Hash128().get_isValid());
    const Hash128 three(0, 0, 0, 3);
    EXPECT_TRUE(three.get_isValid());
    // Each 32-bit word is written lowest byte first, so a last word of 3 ends the text as
    // 03000000.
    EXPECT_EQ(three.ToString(), std::string(24, '0') + "03000000");
    EXPECT_EQ(Hash128(0x04030201u, 0, 0, 0).ToString().substr(0, 8), "01020304");
    // The four words share no bits, so XOR, OR and addition all give 15; this check does not tell
    // them apart.
    EXPECT_EQ(Hash128(1, 2, 4, 8).GetHashCode(), 15);
    EXPECT_TRUE(Hash128(1, 2, 3, 4) == Hash128(1, 2, 3, 4));
    EXPECT_TRUE(Hash128(1, 2, 3, 4) != Hash128(1, 2, 3, 5));
}

TEST(ScriptHash128, ParseNeverFails)
{
    struct Case
    {
        const char* text;
        Hash128 expected;
    };
    // Digits are read in pairs, one byte each, lowest byte of a word first. A character that is
    // not a hex digit counts as 0, so "1g2G" gives bytes 10 and 20, which is 0x2010. The lone "c"
    // of "ABc" is dropped, and everything past 32 digits is ignored.
    const Case cases[] = {
        {"zz", Hash128()},
        {"ABc", Hash128(0xABu, 0, 0, 0)},
        {"", Hash128()},
        {"0102030405060708090a0b0c0d0e0f10ffffffff", Hash128(0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x100F0E0Du)},
        {"1g2G", Hash128(0x2010u, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Hash128::Parse(c.text) == c.expected) << c.text;
    const Hash128 h(0xDEADBEEFu, 1, 0x80000000u, 42);
    EXPECT_TRUE(Hash128::Parse(h.ToString()) == h);
}
} // namespace
} // namespace ScriptingApiTesting
