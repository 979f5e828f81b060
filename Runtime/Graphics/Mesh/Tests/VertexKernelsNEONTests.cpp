// The vertex transform and skinning kernels against scalar loops of the same arithmetic, bit
// for bit, over seeded random vertices; inputs are allocated to end exactly at the last vertex,
// so a read past it is caught by the address sanitizer.
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinningNEON.h"
#include "Runtime/Graphics/Mesh/Tests/VertexKernelReference.h"
#include "Runtime/Graphics/Mesh/VertexTransformNEON.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Zero checks that an empty range writes nothing; 1, 2 and 7 are short runs and 1000 a long one.
const uint32_t kCounts[] = {0, 1, 2, 7, 1000};
// Fills kernel and reference buffers alike, so a byte the kernel skips keeps this value and
// differs from the reference unless the right result happens to be the same byte.
constexpr uint8_t kUnwritten = 0xAB;

// Exactly `size` bytes on the heap (no slack for an over-read to hide in), filled with floats.
std::unique_ptr<uint8_t[]> RandomBytes(size_t size, uint32_t seed)
{
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    // A fixed seed per case makes a failing combination repeat with the same input.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    size_t i = 0;
    for (; i + 4 <= size; i += 4)
    {
        const float f = value(random);
        std::memcpy(bytes.get() + i, &f, 4);
    }
    // Fills a remainder of one to three bytes. The strides used in these tests are multiples of
    // four, so it matters just for other sizes.
    for (; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(random());
    return bytes;
}

// All elements are random, including the bottom row (3, 7, 11 and 15), which the scalar loops
// leave out of their results; a kernel that used it would disagree.
Matrix4x4f RandomMatrix(uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Matrix4x4f m;
    for (float& v : m.m_Data)
        v = value(random);
    return m;
}

// The output buffer with a guard tail: the kernel must write exactly `size` bytes.
struct Output
{
    // Adds 16 guard bytes behind the payload. With a size of 0 the whole buffer is guard, which is
    // how the empty count is checked.
    explicit Output(size_t size) : bytes(size + 16, kUnwritten), size(size) {}
    bool TailUntouched() const
    {
        // Seven vertices of 12 bytes give a size of 84, so bytes 84 to 99 must still hold the fill
        // value.
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kUnwritten)
                return false;
        return true;
    }
    std::vector<uint8_t> bytes;
    size_t size;
};

// ---- Strided transforms ----

struct StridedCase
{
    int family;       // 0 XYZ, 1 XYZN, 2 XYZNT
    uint32_t padding; // bytes after the tangent (or the copied words)
};

// Position, normal from family 1 on, copied words, tangent in family 2, then padding. Family 2
// with two words and 12 bytes of padding gives 24 + 8 + 16 + 12 = 60.
uint32_t StridedInputStride(int family, int words, uint32_t padding)
{
    return (family == 0 ? 12 : 24) + words * 4 + (family == 2 ? 16 : 0) + padding;
}

// The input stride without its padding, since output vertices follow each other directly: 48 bytes
// for family 2 with two words.
uint32_t StridedOutputStride(int family, int words)
{
    return (family == 0 ? 12 : 24) + words * 4 + (family == 2 ? 16 : 0);
}

// Picks the kernel from its family's table, where the index is the number of copied 4-byte words,
// 0 to 5 in these tests.
void RunStrided(int family, int words, const uint8_t* in, uint32_t count, const Matrix4x4f& m, uint8_t* out,
                uint32_t stride)
{
    const uint8_t* copy = in + (family == 0 ? 12 : 24);
    // One whole stride past the start of the last vertex, so it includes that vertex's padding.
    const uint8_t* end = in + size_t(count) * stride;
    if (family == 0)
        TransformNEON::TransformXYZ[words](in, end, copy, m, out, static_cast<int>(stride));
    else if (family == 1)
        TransformNEON::TransformXYZN[words](in, end, copy, m, out, static_cast<int>(stride));
    else
        TransformNEON::TransformXYZNT[words](in, end, copy, m, out, static_cast<int>(stride), copy + words * 4);
}

TEST(VertexKernelsNEON, EveryStridedKernelEqualsTheScalarLoop)
{
    // Each family tight (the last vertex ends at the allocation's end) and padded.
    const StridedCase cases[] = {{0, 0}, {0, 8}, {1, 0}, {1, 4}, {2, 0}, {2, 12}};
    for (const StridedCase& c : cases)
        for (int words = 0; words < 6; ++words)
            for (uint32_t count : kCounts)
            {
                // Names the combination in the failure message, as one test body runs 180 of them.
                SCOPED_TRACE(testing::Message() << "family " << c.family << " words " << words << " padding "
                                                << c.padding << " count " << count);
                const uint32_t stride = StridedInputStride(c.family, words, c.padding);
                const auto in = RandomBytes(size_t(count) * stride, count * 7 + words);
                const Matrix4x4f m = RandomMatrix(words + 100 * c.family);
                // The packed output size, which differs from the input size whenever the case has
                // padding.
                const size_t outSize = size_t(count) * StridedOutputStride(c.family, words);
                Output kernel(outSize), reference(outSize);
                RunStrided(c.family, words, in.get(), count, m, kernel.bytes.data(), stride);
                const uint8_t* copy = in.get() + (c.family == 0 ? 12 : 24);
                vertexref::TransformStrided(c.family, words, in.get(), count, copy, m, reference.bytes.data(), stride,
                                            copy + words * 4);
                // Comparing bytes rather than floats tells -0.0 from 0.0 and lets equal NaN
                // patterns match. The assertion ends the test at the first combination that
                // differs.
                ASSERT_EQ(std::memcmp(kernel.bytes.data(), reference.bytes.data(), outSize), 0);
                ASSERT_TRUE(kernel.TailUntouched());
            }
}

TEST(VertexKernelsNEON, TangentKernelsPlaceTheCopiedWordsBetweenNormalAndTangent)
{
    // Identity: every value comes through unchanged, so the order shows directly.
    const float vertex[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    float out[12] = {};
    // The stride is 48 bytes: position and normal in floats 0 to 5, two copied words in 6 and 7,
    // the tangent from float 8. Its w of 12 must come through as well.
    TransformNEON::TransformXYZNT[2](vertex, vertex + 12, vertex + 6, Matrix4x4f::identity, out, 48, vertex + 8);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], vertex[i]) << i;
}

TEST(VertexKernelsNEON, NormalsAreTransformedByTheUpperMatrixWithoutRenormalising)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 2.0f, m.Get(1, 1) = 2.0f, m.Get(2, 2) = 2.0f;
    m.Get(0, 3) = 5.0f; // translation moves points, not normals
    const float vertex[6] = {1, 0, 0, 0, 1, 0};
    float out[6] = {};
    // With no words to copy, the copy pointer is null; the kernel at index 0 must not need it.
    TransformNEON::TransformXYZN[0](vertex, vertex + 6, nullptr, m, out, 24);
    // The point's x is 1 · 2 + 5 = 7. The normal's y is 1 · 2 = 2, where a renormalising kernel
    // would give 1.
    const float expected[6] = {7, 0, 0, 0, 2, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

// ---- Sprites ----

TEST(VertexKernelsNEON, EverySpriteKernelEqualsTheScalarLoop)
{
    const SpriteTransformKernel kernels[3] = {s_TransformSpriteVertices_XYZ_NEON, s_TransformSpriteVertices_XYZN_NEON,
                                              s_TransformSpriteVertices_XYZNT_NEON};
    // 12 bytes of position, 4 of colour and two floats make 24; a normal adds 12 and a tangent 16
    // more.
    const uint32_t outStride[3] = {24, 36, 52};
    // Four different bytes, so a colour written in another byte order would show.
    const uint32_t color = 0x11223344u;
    for (int family = 0; family < 3; ++family)
        for (uint32_t count : kCounts)
        {
            SCOPED_TRACE(testing::Message() << "family " << family << " count " << count);
            const auto in = RandomBytes(size_t(count) * 20, count + family);
            const Matrix4x4f m = RandomMatrix(family + 7);
            const size_t outSize = size_t(count) * outStride[family];
            Output kernel(outSize), reference(outSize);
            kernels[family](in.get(), in.get() + size_t(count) * 20, m, kernel.bytes.data(), color);
            vertexref::TransformSprite(family, in.get(), count, m, reference.bytes.data(), color);
            ASSERT_EQ(std::memcmp(kernel.bytes.data(), reference.bytes.data(), outSize), 0);
            ASSERT_TRUE(kernel.TailUntouched());
        }
}

TEST(VertexKernelsNEON, ASpriteNormalIsTheNegatedThirdColumnAndItsTangentTheFirst)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(2, 2) = 3.0f; // column 2 = (0, 0, 3): the normal stays unnormalised
    m.Get(1, 0) = 0.5f; // column 0 = (1, 0.5, 0)
    const float vertex[5] = {0, 0, 0, 0.25f, 0.75f};
    // Floats 0 to 2 are the position, 3 to 5 the normal, 6 the colour, 7 and 8 the copied pair, 9
    // to 12 the tangent.
    float out[13] = {};
    s_TransformSpriteVertices_XYZNT_NEON(vertex, vertex + 5, m, out, 0xFFFFFFFFu);
    // EXPECT_EQ on floats takes -0.0 and 0.0 as equal, so the sign of the zeros is left to the
    // bitwise test above.
    const float normal[3] = {-0.0f, -0.0f, -3.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out[3 + i], normal[i]);
    uint32_t color = 0;
    // Read back as an integer: these bits form a NaN as a float, which would not equal itself.
    std::memcpy(&color, &out[6], 4);
    EXPECT_EQ(color, 0xFFFFFFFFu);
    EXPECT_EQ(out[7], 0.25f);
    EXPECT_EQ(out[8], 0.75f);
    // The first three come from column 0 unnormalised; w is the constant -1.
    const float tangent[4] = {1.0f, 0.5f, 0.0f, -1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[9 + i], tangent[i]);
}

// ---- Skinning ----

std::vector<Matrix4x4f> RandomPoses(size_t count, uint32_t seed)
{
    std::vector<Matrix4x4f> poses(count);
    // Pose i uses seed + i, so twelve poses from seed 302 take seeds 302 to 313.
    for (size_t i = 0; i < count; ++i)
        poses[i] = RandomMatrix(seed + uint32_t(i));
    return poses;
}

// Has no general definition, so an influence type without its own specialisation fails at link
// time.
template<typename Influence>
std::vector<Influence> RandomInfluences(uint32_t count, int boneCount, uint32_t seed);

template<>
std::vector<int32_t> RandomInfluences<int32_t>(uint32_t count, int boneCount, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<int32_t> out(count);
    // Indices fall in 0 to boneCount - 1; boneCount must not be zero.
    for (int32_t& index : out)
        index = static_cast<int32_t>(random() % boneCount);
    return out;
}

template<>
std::vector<BoneInfluence2> RandomInfluences<BoneInfluence2>(uint32_t count, int boneCount, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    std::vector<BoneInfluence2> out(count);
    for (BoneInfluence2& influence : out)
    {
        influence.weight[0] = weight(random);
        // The pair sums to about 1, such as 0.3 and 0.7. Both indices are drawn independently and
        // may name the same bone.
        influence.weight[1] = 1.0f - influence.weight[0];
        influence.boneIndex[0] = static_cast<int32_t>(random() % boneCount);
        influence.boneIndex[1] = static_cast<int32_t>(random() % boneCount);
    }
    return out;
}

template<>
std::vector<BoneInfluence> RandomInfluences<BoneInfluence>(uint32_t count, int boneCount, uint32_t seed)
{
    std::mt19937 random(seed);
    // Three weights of up to 0.5 each sum to anything from 0 to 1.5, so a kernel that normalised
    // them would differ from the scalar loop.
    std::uniform_real_distribution<float> weight(0.0f, 0.5f);
    std::vector<BoneInfluence> out(count);
    for (BoneInfluence& influence : out)
        for (int k = 0; k < 4; ++k)
        {
            influence.weight[k] = k == 3 ? 0.0f : weight(random); // a zero weight still takes part
            influence.boneIndex[k] = static_cast<int32_t>(random() % boneCount);
        }
    return out;
}

// The kernels are ordered by layout: positions, then with normals, then with tangents too. All
// share one function type whatever they read, so Influence must be paired with the right kernels
// and bone count by hand.
template<typename Influence>
void CheckSkinKernels(const SkinKernel (&kernels)[3], int bones)
{
    const int floatsOf[3] = {3, 6, 10};
    // Twelve poses, matching the bone count given to RandomInfluences below; a larger count there
    // would index past the poses.
    const std::vector<Matrix4x4f> poses = RandomPoses(12, 300 + bones);
    for (int layout = 0; layout < 3; ++layout)
        for (uint32_t count : kCounts)
        {
            SCOPED_TRACE(testing::Message() << bones << " bones, layout " << layout << ", count " << count);
            const int floats = floatsOf[layout];
            const size_t size = size_t(count) * floats * 4;
            const auto in = RandomBytes(size, count + layout);
            const std::vector<Influence> influences = RandomInfluences<Influence>(count, 12, count * 3 + layout);
            Output kernel(size), reference(size);
            const float* begin = reinterpret_cast<const float*>(in.get());
            kernels[layout](poses.data(), begin, begin + size_t(count) * floats, influences.data(),
                            reinterpret_cast<float*>(kernel.bytes.data()));
            vertexref::Skin(poses.data(), begin, count, floats, influences.data(),
                            reinterpret_cast<float*>(reference.bytes.data()));
            ASSERT_EQ(std::memcmp(kernel.bytes.data(), reference.bytes.data(), size), 0);
            ASSERT_TRUE(kernel.TailUntouched());
            // The table entry is the same kernel.
            Output listed(size);
            // Layouts 0, 1 and 2 ask for (false, false), (true, false) and (true, true): normals
            // from layout 1, tangents in layout 2.
            GetSkinKernelNEON(bones, layout > 0, layout == 2)(poses.data(), begin, begin + size_t(count) * floats,
                                                              influences.data(),
                                                              reinterpret_cast<float*>(listed.bytes.data()));
            // Compares whole buffers, so the guard bytes of this run are checked too.
            ASSERT_EQ(listed.bytes, kernel.bytes);
        }
}

TEST(SkinningNEON, EverySkinningKernelEqualsTheScalarLoop)
{
    const SkinKernel one[3] = {s_SkinVertices_NoNormals_NEON, s_SkinVertices_NEON, s_SkinVertices_Tangents_NEON};
    const SkinKernel two[3] = {s_SkinVertices2Bones_NoNormals_NEON, s_SkinVertices2Bones_NEON,
                               s_SkinVertices2Bones_Tangents_NEON};
    const SkinKernel four[3] = {s_SkinVertices4Bones_NoNormals_NEON, s_SkinVertices4Bones_NEON,
                                s_SkinVertices4Bones_Tangents_NEON};
    CheckSkinKernels<int32_t>(one, 1);
    CheckSkinKernels<BoneInfluence2>(two, 2);
    CheckSkinKernels<BoneInfluence>(four, 4);
}

TEST(SkinningNEON, TwoEqualHalvesOfOneBoneGiveThatBonesTransform)
{
    // Three poses make index 2 the last valid one.
    const std::vector<Matrix4x4f> poses = RandomPoses(3, 400);
    const float vertex[10] = {0.5f, -1.25f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f};
    const int32_t single = 2;
    BoneInfluence2 halves;
    halves.weight[0] = halves.weight[1] = 0.5f;
    halves.boneIndex[0] = halves.boneIndex[1] = 2;
    float expected[10], blended[10];
    s_SkinVertices_Tangents_NEON(poses.data(), vertex, vertex + 10, &single, expected);
    s_SkinVertices2Bones_Tangents_NEON(poses.data(), vertex, vertex + 10, &halves, blended);
    // Allows a few units in the last place, unlike the bitwise comparisons above.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(blended[i], expected[i]) << i;
    EXPECT_EQ(blended[9], -1.0f) << "tangent w is carried through";
}

TEST(SkinningNEON, WeightsAreNotRenormalised)
{
    // Four bones of one pose with weights summing to 0.9 scale the whole transform by 0.9.
    const std::vector<Matrix4x4f> poses = RandomPoses(1, 500);
    BoneInfluence influence;
    // Every weight applies to the same pose, so the blended matrix is that pose times 0.9,
    // translation included.
    const float weights[4] = {0.4f, 0.3f, 0.1f, 0.1f};
    for (int k = 0; k < 4; ++k)
        influence.weight[k] = weights[k], influence.boneIndex[k] = 0;
    const float vertex[6] = {1.0f, 2.0f, -1.0f, 0.0f, 0.0f, 1.0f};
    const int32_t single = 0;
    float full[6], scaled[6];
    s_SkinVertices_NEON(poses.data(), vertex, vertex + 6, &single, full);
    s_SkinVertices4Bones_NEON(poses.data(), vertex, vertex + 6, &influence, scaled);
    // The weights and the sum are rounded on the way, so the result is near 0.9 times the full
    // one, not bit-equal.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(scaled[i], 0.9f * full[i], 1e-5f) << i;
}

TEST(SkinningNEON, OnlyTheKnownBoneCountsAndLayoutsHaveAKernel)
{
    // Unsupported requests are answered with null, so a caller has to test the pointer before
    // calling it.
    EXPECT_EQ(GetSkinKernelNEON(3, true, false), nullptr);
    EXPECT_EQ(GetSkinKernelNEON(0, false, false), nullptr);
    EXPECT_EQ(GetSkinKernelNEON(4, false, true), nullptr) << "tangents need normals";
    EXPECT_NE(GetSkinKernelNEON(4, true, true), nullptr);
}
} // namespace
