// The vector matrix kernels against scalar loops doing the same products and sums in the same
// order: equal bit for bit.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Matrix4x4NEON.h"
#include "Runtime/Math/Tests/MatrixProductReference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace Matrix4x4NEONTests
{
namespace
{
using MatrixTesting::ReferenceMultiply;
using MatrixTesting::SameBits;

// The same count and seed give the same matrices again. Values within 4 of zero keep the products
// far from overflow, so bit comparisons do not meet infinities or NaN.
std::vector<Matrix4x4f> RandomMatrices(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    std::vector<Matrix4x4f> out(count);
    for (Matrix4x4f& m : out)
        for (float& v : m.m_Data)
            v = value(random);
    return out;
}

// Guard matrices after the counted ones show that nothing past the count is written.
constexpr size_t kGuard = 2;
// Zero must write nothing, small and odd counts reach any leftover handling beside a grouped loop,
// and 1000 gives a long run.
const size_t kCounts[] = {0, 1, 2, 7, 1000};

TEST(Matrix4x4NEON, SingleProductsTransposesAndCopiesEqualTheScalarForms)
{
    const std::vector<Matrix4x4f> m = RandomMatrices(64, 11);
    // Takes the matrices in pairs, 32 products from 64 inputs; the bound i + 1 keeps the second
    // operand inside the vector.
    for (size_t i = 0; i + 1 < m.size(); i += 2)
    {
        Matrix4x4f out;
        MultiplyMatrices4x4_NEON(&m[i], &m[i + 1], &out);
        EXPECT_TRUE(SameBits(out, ReferenceMultiply(m[i], m[i + 1]))) << i;
        Matrix4x4f engine;
        MultiplyMatrices4x4(&m[i], &m[i + 1], &engine);
        EXPECT_TRUE(SameBits(out, engine)) << "the engine's own product, bit for bit: " << i;

        Matrix4x4f transposed;
        TransposeMatrix4x4_NEON(&m[i], &transposed);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(transposed.Get(r, c), m[i].Get(c, r));

        Matrix4x4f copy;
        CopyMatrix_NEON(m[i].GetPtr(), copy.GetPtr());
        EXPECT_TRUE(SameBits(copy, m[i]));
    }
}

TEST(Matrix4x4NEON, ProductsMayOverwriteAnInput)
{
    const std::vector<Matrix4x4f> m = RandomMatrices(3, 12);
    // Works on a copy so that the reference can still be computed from untouched inputs. A kernel
    // that stored a result column before loading all it needs from that input would differ here.
    Matrix4x4f a = m[0];
    MultiplyMatrices4x4_NEON(&a, &m[1], &a);
    EXPECT_TRUE(SameBits(a, ReferenceMultiply(m[0], m[1])));
    Matrix4x4f b = m[1];
    MultiplyMatrices4x4_NEON(&m[0], &b, &b);
    EXPECT_TRUE(SameBits(b, ReferenceMultiply(m[0], m[1])));
    Matrix4x4f t = m[2];
    TransposeMatrix4x4_NEON(&t, &t);
    // In place, element (3, 1) must be read before (1, 3) overwrites it, or both would end up with
    // the same value.
    EXPECT_EQ(t.Get(1, 3), m[2].Get(3, 1));
}

TEST(Matrix4x4NEON, ArrayProductsEqualTheScalarFormForEveryCount)
{
    for (size_t count : kCounts)
    {
        // Seeds depend on the count and differ between a and b, so an operand mix-up shows. For
        // count 0 both vectors are empty and their pointers must not be read.
        const std::vector<Matrix4x4f> a = RandomMatrices(count, 21 + count);
        const std::vector<Matrix4x4f> b = RandomMatrices(count, 31 + count);
        const Matrix4x4f base = RandomMatrices(1, 41)[0];
        const Matrix4x4f guard = RandomMatrices(1, 51)[0];
        // The whole output starts as the guard value, so a skipped element fails the first loop
        // and one written past the count fails the second.
        std::vector<Matrix4x4f> out(count + kGuard, guard);
        MultiplyMatrixArray4x4_NEON(a.data(), b.data(), out.data(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(SameBits(out[i], ReferenceMultiply(a[i], b[i]))) << count << " " << i;
        for (size_t i = count; i < out.size(); ++i)
            EXPECT_TRUE(SameBits(out[i], guard)) << "written past the count " << count;

        std::vector<Matrix4x4f> based(count + kGuard, guard);
        MultiplyMatrixArrayWithBase4x4_NEON(&base, a.data(), b.data(), based.data(), count);
        // The grouping base * (a * b) is part of the contract: float products are not associative,
        // and (base * a) * b could differ in the last bits.
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(SameBits(based[i], ReferenceMultiply(base, ReferenceMultiply(a[i], b[i]))))
                << count << " " << i;
        for (size_t i = count; i < based.size(); ++i)
            EXPECT_TRUE(SameBits(based[i], guard)) << "written past the count " << count;
    }
}

TEST(Matrix4x4NEON, APaletteIsBuiltInPlaceOverTheBoneMatrices)
{
    const std::vector<Matrix4x4f> bones = RandomMatrices(7, 61);
    const std::vector<Matrix4x4f> bindPoses = RandomMatrices(7, 62);
    const Matrix4x4f base = RandomMatrices(1, 63)[0];
    // The output array is also the first input. Each bone matrix must be read in full before its
    // slot is overwritten, and no later slot may be written early; bones keeps the originals for
    // the reference.
    std::vector<Matrix4x4f> palette = bones;
    MultiplyMatrixArrayWithBase4x4_NEON(&base, palette.data(), bindPoses.data(), palette.data(), palette.size());
    for (size_t i = 0; i < bones.size(); ++i)
        EXPECT_TRUE(SameBits(palette[i], ReferenceMultiply(base, ReferenceMultiply(bones[i], bindPoses[i])))) << i;
}
} // namespace
} // namespace Matrix4x4NEONTests
