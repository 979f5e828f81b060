// Packing and unpacking of the packed bit vectors and of whole meshes: the bit layout, the bit
// counts the ranges give, what each channel decodes to, and the refusal of inconsistent data.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace CompressedMeshTests
{
namespace
{
// Copies into a std::vector so that gtest can compare the bytes with a literal list and print
// them.
std::vector<uint8_t> DataOf(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Decodes all stored items as tightly packed single floats. The check is an EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
std::vector<float> Unpacked(const PackedFloatVector& packed)
{
    std::vector<float> out(packed.m_NumItems);
    EXPECT_TRUE(packed.UnpackFloats(out.data(), 1, sizeof(float)));
    return out;
}

std::vector<uint32_t> Unpacked(const PackedIntVector& packed)
{
    std::vector<uint32_t> out(packed.m_NumItems);
    EXPECT_TRUE(packed.UnpackInts(out.data()));
    return out;
}
} // namespace

TEST(PackedBitVectorPacking, ValuesFollowEachOtherLeastSignificantBitFirst)
{
    PackedIntVector packed;
    const uint32_t values[] = {1, 2, 3};
    packed.PackInts(values, 3);
    // The largest value, 3, needs two bits. Packed, 1 + (2 << 2) + (3 << 4) gives 57, which is
    // 0x39.
    EXPECT_EQ(packed.m_BitSize, 2);
    // 01, 10, 11 from bit 0 upward; the two high bits nothing fills stay 0.
    EXPECT_EQ(DataOf(packed.m_Data), std::vector<uint8_t>({0x39}));

    // A 9-bit value straddles two bytes.
    const uint16_t wide[] = {0x1FF, 0x001};
    // Packs into the vector already used above, so this also checks that a second call replaces
    // the old size and data.
    packed.PackInts(wide, 2);
    EXPECT_EQ(packed.m_BitSize, 9);
    // The second value starts at bit 9, so its single set bit lands in bit 1 of the second byte,
    // next to the top bit of 0x1FF. Eighteen bits take three bytes, and the last one is empty.
    EXPECT_EQ(DataOf(packed.m_Data), std::vector<uint8_t>({0xFF, 0x03, 0x00}));
    uint16_t back[2];
    ASSERT_TRUE(packed.UnpackInts(back));
    EXPECT_EQ(back[0], 0x1FF);
    EXPECT_EQ(back[1], 0x001);
}

TEST(PackedBitVectorPacking, IntegersTakeTheSignificantBitsOfTheLargest)
{
    const struct
    {
        uint32_t largest;
        int bits;
    } cases[] = {{0, 0}, {1, 1}, {31, 5}, {65535, 16}, {0xFFFFFFFFu, 32}};
    for (const auto& c : cases)
    {
        PackedIntVector packed;
        // Half of the largest adds a value with a different bit pattern: for 31 the items are 0,
        // 31 and 15.
        const uint32_t values[] = {0, c.largest, c.largest / 2};
        packed.PackInts(values, 3);
        EXPECT_EQ(packed.m_BitSize, c.bits) << c.largest;
        // The size is rounded up to whole bytes: three 5-bit items are 15 bits and take 2 bytes.
        // With a largest value of 0 there are no bytes at all, yet three zeros must still come
        // back.
        EXPECT_EQ(packed.m_Data.size(), size_t((3 * c.bits + 7) / 8)) << c.largest;
        EXPECT_EQ(Unpacked(packed), std::vector<uint32_t>(values, values + 3)) << c.largest;
    }
}

// With adjustment the bit count moves by the base 2 logarithm of the range, which keeps the step
// size about the same, and the result is held between 0 and 32. Without it the given count is
// used, except that equal values need no bits.
TEST(PackedBitVectorPacking, FloatBitCountsFollowTheRange)
{
    const struct
    {
        std::vector<float> values;
        int bits;
        bool adjust;
        int expectedBits;
    } cases[] = {
        {{0.0f, 1.0f, 0.25f}, 16, true, 16},  // range 1: the base
        {{0.0f, 4.0f, 1.0f}, 16, true, 18},   // range 4: two more
        {{0.0f, 0.5f, 0.1f}, 16, true, 15},   // range 0.5: one fewer
        {{0.0f, 1e-12f}, 8, true, 0},         // the growth would go below 0
        {{0.0f, 1e30f}, 30, true, 32},        // and above 32
        {{3.0f, 3.0f, 3.0f}, 20, false, 0},   // all equal: no bits, no bytes
        {{-1.0f, 1.0f, 0.3f}, 10, false, 10}, // as given without adjustment
    };
    for (const auto& c : cases)
    {
        PackedFloatVector packed;
        packed.PackFloats(c.values.data(), 1, sizeof(float), int(c.values.size()), c.bits, c.adjust);
        EXPECT_EQ(packed.m_BitSize, c.expectedBits) << c.values[1];
        // For example three values at 18 bits are 54 bits, which round up to 7 bytes.
        EXPECT_EQ(packed.m_Data.size(), (c.values.size() * c.expectedBits + 7) / 8) << c.values[1];
    }
}

// With a range of zero nothing is stored per item, so the value comes from the header alone and
// the item count is the only record of how many to write. No rounding takes place, hence the exact
// comparison.
TEST(PackedBitVectorPacking, AllEqualValuesDecodeExactly)
{
    const float values[] = {2.5f, 2.5f, 2.5f, 2.5f};
    PackedFloatVector packed;
    packed.PackFloats(values, 1, sizeof(float), 4, 16, false);
    EXPECT_EQ(packed.m_BitSize, 0);
    EXPECT_TRUE(packed.m_Data.empty());
    EXPECT_EQ(Unpacked(packed), std::vector<float>(4, 2.5f));
}

TEST(PackedBitVectorPacking, UnitRangeAtTenBitsDecodesToStepsOfTwoOver1023)
{
    std::vector<float> values;
    for (int i = 0; i <= 40; ++i)
        values.push_back(-1.0f + i * 0.05f);
    // Adding up 0.05 steps in float may miss 1 by a little. Setting the end exactly makes the
    // range exactly 2, which the step size below relies on.
    values.back() = 1.0f;
    PackedFloatVector packed;
    packed.PackFloats(values.data(), 1, sizeof(float), int(values.size()), 10, false);
    ASSERT_EQ(packed.m_BitSize, 10);
    const std::vector<float> out = Unpacked(packed);
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The tolerance is half a step, so the packer has to round to the nearest code. For -0.95,
        // 0.05 / 2 * 1023 is 25.575, stored as 26, which decodes to about -0.94917, an error of
        // 0.0008. Cutting off to 25 would miss by more than the tolerance.
        EXPECT_NEAR(out[i], values[i], 1.0 / 1023 + 1e-6) << i;
        // Turns the decoded value back into its code, which must be close to a whole number
        // between 0 and 1023.
        const double steps = (double(out[i]) + 1.0) / (2.0 / 1023);
        EXPECT_NEAR(steps, std::round(steps), 1e-3) << i;
    }
    EXPECT_FLOAT_EQ(out.front(), -1.0f);
    EXPECT_FLOAT_EQ(out.back(), 1.0f);
}

TEST(PackedBitVectorPacking, StridedChunksAndAStartItem)
{
    // Two floats of every 16-byte record, as a packer reads a vertex channel in place.
    struct Record
    {
        float a, b, unused[2];
    };
    const Record records[3] = {{0.0f, 1.0f, {9, 9}}, {2.0f, 3.0f, {9, 9}}, {4.0f, 5.0f, {9, 9}}};
    PackedFloatVector packed;
    // Reads a and b of each record and then moves on by the 16-byte stride, so three chunks of two
    // give six items.
    packed.PackFloats(&records[0].a, 2, sizeof(Record), 3, 16, false);
    EXPECT_EQ(packed.m_NumItems, 6u);
    Record out[2] = {};
    // The start counts single floats, not records: item 2 is records[1].a. Two chunks from there
    // cover items 2 to 5, the last of them.
    ASSERT_TRUE(packed.UnpackFloats(&out[0].a, 2, sizeof(Record), 2, 2));
    EXPECT_NEAR(out[0].a, 2.0f, 1e-3);
    EXPECT_NEAR(out[1].b, 5.0f, 1e-3);
    // The gap between chunks must not be written when unpacking in place into a vertex buffer.
    EXPECT_EQ(out[0].unused[0], 0.0f);
    // Past the stored items.
    EXPECT_FALSE(packed.UnpackFloats(&out[0].a, 2, sizeof(Record), 4, 2));
}

// Each case breaks one header field of a good vector, and the unpacker must notice before it
// writes. The largest value, 8, needs four bits, so the good vector holds 2 bytes.
TEST(PackedBitVectorPacking, InconsistentHeadersAreRefused)
{
    PackedIntVector ints;
    const uint32_t values[] = {5, 6, 7, 8};
    ints.PackInts(values, 4);
    uint32_t out[16] = {};
    PackedIntVector wide = ints;
    // An item cannot be wider than the 32 bits of the output type.
    wide.m_BitSize = 40;
    EXPECT_FALSE(wide.UnpackInts(out));
    PackedIntVector truncated = ints;
    // Leaves one byte where four 4-bit items need two.
    truncated.m_Data.resize_uninitialized(truncated.m_Data.size() - 1);
    EXPECT_FALSE(truncated.UnpackInts(out));
    PackedIntVector counted = ints;
    // Sixteen items would need 8 bytes and only 2 are stored. The output array has sixteen slots,
    // so it is large enough for the claimed count.
    counted.m_NumItems = 16;
    EXPECT_FALSE(counted.UnpackInts(out));
    // Still zero after three refusals, so none of them wrote a first item before failing.
    EXPECT_EQ(out[0], 0u);
}

// ---- Quaternions ----

namespace
{
// Returns the low three bits of one packed quaternion: two bits for the index of the largest
// component and one, worth 4, for its sign. The word is copied with memcpy since the byte array
// promises no alignment for a 32-bit read.
uint32_t QuatHeader(const PackedQuatVector& packed, uint32_t index)
{
    uint32_t word;
    std::memcpy(&word, packed.m_Data.data() + 4 * index, 4);
    return word & 7;
}
} // namespace

// The largest component is not stored but rebuilt from the unit length, so its index and sign must
// be in the header. In the last case y is largest and negative, which gives 1 + 4 = 5; a negative
// w gives 3 + 4 = 7.
TEST(PackedQuatVectorPacking, HeaderNamesTheLargestComponentAndItsSign)
{
    const struct
    {
        Quaternionf q;
        uint32_t header;
    } cases[] = {
        {Quaternionf(0, 0, 0, 1), 3},
        {Quaternionf(0, 0, 0, -1), 7},
        {Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), 0}, // ties keep the earlier one
        {Quaternionf(0.1f, -0.9f, 0.3f, 0.3f), 5},
    };
    for (const auto& c : cases)
    {
        PackedQuatVector packed;
        packed.PackQuats(&c.q, 1);
        // One quaternion fills exactly 32 bits: 3 for the header, 9 for the first stored component
        // and 10 for each of the other two.
        ASSERT_EQ(packed.m_Data.size(), 4u);
        EXPECT_EQ(QuatHeader(packed, 0), c.header) << c.q.x << " " << c.q.y;
        Quaternionf out;
        ASSERT_TRUE(packed.UnpackQuats(&out));
        // Truncation costs up to one step of the 9-bit component.
        const float step = 2.0f / 511;
        // The tolerance suits the coarsest component; the 10-bit ones have about half that step.
        // The sign is checked as well, so -1 may not come back as the equivalent rotation with +1.
        EXPECT_NEAR(out.x, c.q.x, step) << c.header;
        EXPECT_NEAR(out.y, c.q.y, step) << c.header;
        EXPECT_NEAR(out.z, c.q.z, step) << c.header;
        EXPECT_NEAR(out.w, c.q.w, step) << c.header;
    }
}

TEST(PackedQuatVectorPacking, ATripleLongerThanUnitRebuildsZeroNotNaN)
{
    // Header 3 (w largest), all three others at their top code: each decodes as +1.
    PackedQuatVector packed;
    // Filled in by hand, because packing a unit quaternion would not give three components at
    // their maximum.
    packed.m_NumItems = 1;
    const uint32_t word = 3u | (0x1FFu << 3) | (0x3FFu << 12) | (0x3FFu << 22);
    packed.m_Data.resize_initialized(4, 0);
    std::memcpy(packed.m_Data.data(), &word, 4);
    Quaternionf out;
    ASSERT_TRUE(packed.UnpackQuats(&out));
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    // Three squares of 1 leave 1 - 3 = -2 for the last component. The square root of that would be
    // NaN, so the remainder has to be held at 0 first.
    EXPECT_EQ(out.w, 0.0f);

    // Two items need 8 bytes, while the data still holds 4.
    packed.m_NumItems = 2; // four bytes short
    EXPECT_FALSE(packed.UnpackQuats(&out));
}

// ---- Whole meshes ----

namespace
{
// Starts and stops the object model around each test. The meshes are handed out as references and
// the tests do not destroy them themselves.
class CompressedMeshTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
    Mesh& NewMesh()
    {
        return *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Four vertices of a quad with every channel the packer handles.
    Mesh& Quad()
    {
        Mesh& mesh = NewMesh();
        const Vector3f positions[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0.5f}, {-1, 1, 0}};
        // All normals have unit length, as the rebuilt z needs. Their z values are positive twice,
        // negative once and exactly 0 once, to cover both signs and the border between them.
        const Vector3f normals[] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, 0.6f, -0.8f}, {1, 0, 0}};
        // The w values alternate between 1 and -1 and the z values cover zero, negative and
        // positive, so both stored signs are exercised.
        const Vector4f tangents[] = {{1, 0, 0, 1}, {0, 1, 0, -1}, {0.6f, 0, -0.8f, 1}, {0, 0.8f, 0.6f, -1}};
        const Vector2f uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const ColorRGBA32 colors[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {10, 20, 30, 40}};
        mesh.SetVertices(positions, 4);
        mesh.SetNormals(normals, 4);
        mesh.SetTangents(tangents, 4);
        mesh.SetUv(0, uvs, 4);
        mesh.SetColors(colors, 4);
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
        return mesh;
    }
};

// Puts the skin on the mesh, packs it at level 2 and returns the weights as unpacked into a fresh
// mesh. The packed form goes out through the last parameter so that the caller can also look at
// the stored items.
std::vector<BoneInfluence> RoundTripSkin(Mesh& mesh, const std::vector<BoneInfluence>& skin, CompressedMesh& packed)
{
    mesh.SetBoneWeights(skin.data(), uint32_t(skin.size()));
    packed.Compress(mesh, CompressedMesh::GetQuality(2));
    Mesh& out = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(packed.Decompress(out));
    return out.GetBoneWeights();
}
} // namespace

// Level 0 stands for no packing and gives -1 throughout. From level 1 to 3 no count ever rises,
// and the tolerances in the tests below follow from the level 1 row.
TEST_F(CompressedMeshTest, QualityLevelsGiveTheirBitCounts)
{
    const struct
    {
        int level, position, normal, uv, color;
    } cases[] = {{0, -1, -1, -1, -1}, {1, 20, 8, 16, 8}, {2, 16, 8, 10, 6}, {3, 10, 6, 8, 4}};
    for (const auto& c : cases)
    {
        const CompressedMeshQuality q = CompressedMesh::GetQuality(c.level);
        EXPECT_EQ(q.positionBits, c.position);
        EXPECT_EQ(q.normalBits, c.normal);
        EXPECT_EQ(q.uvBits, c.uv);
        EXPECT_EQ(q.colorBits, c.color);
    }
}

// A vertex's weights are whole numbers that add up to 31, and storing stops once that sum is
// reached. At most three are written, as a fourth is the remainder: 0.4, 0.3, 0.2 and 0.1 become
// 12, 9 and 6, and the last is 31 - 27 = 4. Its bone index is still stored, so that case has three
// weights but four bones.
TEST_F(CompressedMeshTest, SkinWeightsStoreIn31thsAndDecodeTheirRemainders)
{
    const struct
    {
        BoneInfluence influence;
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        float decoded[4];
    } cases[] = {
        {{{0.5f, 0.5f, 0, 0}, {3, 7, 0, 0}}, {15, 16}, {3, 7}, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{{0.4f, 0.3f, 0.2f, 0.1f}, {1, 2, 3, 4}}, {12, 9, 6}, {1, 2, 3, 4}, {12 / 31.f, 9 / 31.f, 6 / 31.f, 4 / 31.f}},
        {{{1, 0, 0, 0}, {5, 6, 7, 8}}, {31}, {5}, {1, 0, 0, 0}},
        // Weights that do not add up to 1 are normalised first; none at all go to bone 0.
        {{{1, 1, 0, 0}, {2, 4, 0, 0}}, {15, 16}, {2, 4}, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{{0, 0, 0, 0}, {9, 9, 9, 9}}, {31}, {0}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        Mesh& mesh = Quad();
        // All four vertices share one influence, so the expected streams are the same short
        // pattern four times over.
        const std::vector<BoneInfluence> skin(4, c.influence);
        CompressedMesh packed;
        const std::vector<BoneInfluence> out = RoundTripSkin(mesh, skin, packed);
        std::vector<uint32_t> expectedWeights, expectedBones;
        for (int v = 0; v < 4; ++v)
        {
            expectedWeights.insert(expectedWeights.end(), c.weights.begin(), c.weights.end());
            expectedBones.insert(expectedBones.end(), c.bones.begin(), c.bones.end());
        }
        EXPECT_EQ(Unpacked(packed.m_Weights), expectedWeights) << c.weights[0];
        EXPECT_EQ(Unpacked(packed.m_BoneIndices), expectedBones) << c.weights[0];
        ASSERT_EQ(out.size(), 4u);
        for (int s = 0; s < 4; ++s)
        {
            // Checks the last vertex, which is right only if the three before it used up the right
            // number of weights and bones.
            EXPECT_FLOAT_EQ(out[3].weight[s], c.decoded[s]) << c.weights[0] << " slot " << s;
            // Bones of unused slots are not stored, so there is nothing to compare. The test also
            // keeps c.bones from being read past its end, since it may hold a single entry.
            if (c.decoded[s] != 0)
            {
                EXPECT_EQ(uint32_t(out[3].boneIndex[s]), c.bones[size_t(s)]) << c.weights[0];
            }
        }
    }
}

TEST_F(CompressedMeshTest, AWeightWalkStaysInsideTheSkinAndTheStoredItems)
{
    Mesh& mesh = Quad();
    CompressedMesh packed;
    // The quad has no skin, so the weight and bone streams are set by hand below.
    packed.Compress(mesh, CompressedMesh::GetQuality(1));
    const uint32_t bones[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    packed.m_BoneIndices.PackInts(bones, 10);
    // Ten vertices' worth of weights for four vertices: the walk stops at the fourth.
    std::vector<uint32_t> many(10, 31);
    // Each 31 completes a vertex by itself and uses one bone, so the fourth vertex gets the fourth
    // bone index, 4, and the other six weights are ignored.
    packed.m_Weights.PackInts(many.data(), 10);
    Mesh& out = NewMesh();
    ASSERT_TRUE(packed.Decompress(out));
    ASSERT_EQ(out.GetBoneWeights().size(), 4u);
    EXPECT_EQ(out.GetBoneWeights()[3].boneIndex[0], 4);
    // One vertex's worth: the others keep all their weight on bone 0.
    const uint32_t one[] = {31};
    packed.m_Weights.PackInts(one, 1);
    // Unpacks into the same mesh again, so the weights of the first pass must not survive on the
    // vertices the short stream does not reach.
    ASSERT_TRUE(packed.Decompress(out));
    EXPECT_EQ(out.GetBoneWeights()[0].boneIndex[0], 1);
    EXPECT_EQ(out.GetBoneWeights()[2].weight[0], 1.0f);
    EXPECT_EQ(out.GetBoneWeights()[2].boneIndex[0], 0);
}

TEST_F(CompressedMeshTest, ChannelsComeBackWithinTheirSteps)
{
    Mesh& source = Quad();
    CompressedMesh packed;
    packed.Compress(source, CompressedMesh::GetQuality(1));
    EXPECT_EQ(packed.m_UVInfo, 0x5u); // uv0, two dimensions
    // One sign per normal, 1 for a z above 0. The z values 1, 0.8, -0.8 and 0 give 1, 1, 0, 0.
    EXPECT_EQ(Unpacked(packed.m_NormalSigns), std::vector<uint32_t>({1, 1, 0, 0}));
    // Two signs per tangent, first z and then w. The third tangent has z -0.8 and w 1, which gives
    // 0, 1.
    EXPECT_EQ(Unpacked(packed.m_TangentSigns), std::vector<uint32_t>({0, 1, 0, 0, 0, 1, 1, 0}));
    Mesh& out = NewMesh();
    ASSERT_TRUE(packed.Decompress(out));
    ASSERT_EQ(out.GetVertexCount(), 4u);
    EXPECT_EQ(out.GetAvailableChannels(), source.GetAvailableChannels());
    std::vector<Vector3f> p(4), q(4), n(4), m(4);
    std::vector<Vector4f> t(4), u(4);
    source.ExtractVertexArray(p.data());
    out.ExtractVertexArray(q.data());
    source.ExtractNormalArray(n.data());
    out.ExtractNormalArray(m.data());
    source.ExtractTangentArray(t.data());
    out.ExtractTangentArray(u.data());
    std::vector<ColorRGBA32> c(4), d(4);
    source.ExtractColorArray(c.data());
    out.ExtractColorArray(d.data());
    for (int v = 0; v < 4; ++v)
    {
        for (int k = 0; k < 3; ++k)
        {
            // The positions span -1 to 1, so one step at 20 bits is 2 / (2^20 - 1), about
            // 0.000002.
            EXPECT_NEAR(q[v][k], p[v][k], 2.0 / ((1 << 20) - 1)) << v;
            // Much looser than for positions: normals have only 8 bits, and the z rebuilt from x
            // and y carries the errors of both.
            EXPECT_NEAR(m[v][k], n[v][k], 0.02) << v;
            EXPECT_NEAR(u[v][k], t[v][k], 0.02) << v;
        }
        // Exact, because w is stored only as a sign and comes back as 1 or -1.
        EXPECT_EQ(u[v].w, t[v].w) << v;
        EXPECT_EQ(out.GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatColor);
        EXPECT_NEAR(d[v].r, c[v].r, 1) << v;
        EXPECT_NEAR(d[v].a, c[v].a, 1) << v;
    }
    // The normal whose z is exactly 0 stored sign 0 and comes back with z 0 or below.
    EXPECT_LE(m[3].z, 0.0f);
    // Indices are packed as integers, so they return without loss.
    EXPECT_EQ(out.GetSharedMeshData().GetIndices(), source.GetSharedMeshData().GetIndices());
}

TEST_F(CompressedMeshTest, AColourOutsideZeroToOneMakesTheChannelFloat)
{
    Mesh& mesh = Quad();
    // Only the first red value lies outside 0 to 1, and that must be enough to switch the whole
    // channel.
    const ColorRGBAf colors[] = {{1.5f, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1}};
    mesh.SetColors(colors, 4);
    CompressedMesh packed;
    packed.Compress(mesh, CompressedMesh::GetQuality(1));
    Mesh& out = NewMesh();
    ASSERT_TRUE(packed.Decompress(out));
    const ChannelInfo& color = out.GetVertexData().GetChannel(kShaderChannelColor);
    // A byte colour could not hold 1.5 and would lose the overbright red.
    EXPECT_EQ(color.format, kChannelFormatFloat);
    EXPECT_EQ(color.dimension, 4);
    std::vector<ColorRGBAf> back(4);
    out.ExtractColorArray(back.data());
    EXPECT_NEAR(back[0].r, 1.5f, 0.01f);
}

TEST_F(CompressedMeshTest, OlderUvDataWithFourValuesPerVertexIsTwoChannels)
{
    Mesh& mesh = Quad();
    CompressedMesh packed;
    packed.Compress(mesh, CompressedMesh::GetQuality(1));
    // Sixteen floats for four vertices are four per vertex. The first eight are uv0 of all
    // vertices and the next eight uv1, so the channels follow one another and are not interleaved.
    std::vector<float> uvs(16, 0.25f);
    uvs[8] = 0.75f; // uv1 of vertex 0
    packed.m_UV.PackFloats(uvs.data(), 1, sizeof(float), 16, 16, true);
    // With no channel description, the number of values per vertex has to decide the layout.
    packed.m_UVInfo = 0;
    Mesh& out = NewMesh();
    ASSERT_TRUE(packed.Decompress(out));
    EXPECT_EQ(out.GetVertexData().GetChannel(kShaderChannelTexCoord0).dimension, 2);
    EXPECT_EQ(out.GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 2);
    std::vector<Vector2f> uv1(4);
    out.ExtractUvArray(1, &uv1[0].x, 2);
    EXPECT_NEAR(uv1[0].x, 0.75f, 1e-4);
}

// Each entry below damages one part of a good packed mesh. Validate must reject it, and Decompress
// must give up before it changes a target that already holds data.
TEST_F(CompressedMeshTest, InconsistentDataIsRefusedAndTheMeshKept)
{
    const auto source = [this]()
    {
        CompressedMesh packed;
        packed.Compress(Quad(), CompressedMesh::GetQuality(1));
        return packed;
    };
    // Three signs for four normals.
    const auto signsShort = [](CompressedMesh& p)
    {
        const uint32_t signs[] = {1, 1, 0};
        p.m_NormalSigns.PackInts(signs, 3);
    };
    const auto truncated = [](CompressedMesh& p) { p.m_Vertices.m_Data.resize_uninitialized(5); };
    const auto tooWide = [](CompressedMesh& p) { p.m_Triangles.m_BitSize = 40; };
    // Eleven floats do not divide into whole positions of three.
    const auto notThrees = [](CompressedMesh& p) { p.m_Vertices.m_NumItems = 11; };
    // The second group of four bits declares another channel with two dimensions, so sixteen
    // floats are expected while only eight are stored.
    const auto uvShort = [](CompressedMesh& p) { p.m_UVInfo = 0x5 | (0x5 << 4); };
    const auto bonesShort = [](CompressedMesh& p)
    {
        // Four full weights mean four vertices with one bone each, but there are only three bone
        // indices.
        const uint32_t weights[] = {31, 31, 31, 31}, bones[] = {1, 2, 3};
        p.m_Weights.PackInts(weights, 4);
        p.m_BoneIndices.PackInts(bones, 3);
    };
    const auto hugeWithoutBytes = [](CompressedMesh& p)
    {
        // Items of zero bits need no bytes, so a check of the data length alone would accept this
        // count of about a billion indices.
        p.m_Triangles.m_NumItems = 0x40000000;
        p.m_Triangles.m_BitSize = 0;
    };
    const std::function<void(CompressedMesh&)> breaks[] = {signsShort, truncated,  tooWide,         notThrees,
                                                           uvShort,    bonesShort, hugeWithoutBytes};
    for (size_t i = 0; i < std::size(breaks); ++i)
    {
        CompressedMesh packed = source();
        // Shows that the packed mesh is good beforehand, so the refusal below is due to the
        // damage.
        ASSERT_TRUE(packed.Validate());
        breaks[i](packed);
        EXPECT_FALSE(packed.Validate()) << i;
        Mesh& kept = Quad();
        // Created after the Validate call above, so the count covers the message from Decompress
        // alone.
        CapturedLog log;
        EXPECT_FALSE(packed.Decompress(kept)) << i;
        EXPECT_EQ(log.Count("Corrupt compressed mesh"), 1u) << i;
        EXPECT_EQ(kept.GetVertexCount(), 4u) << i;
        // Six 16-bit indices take 12 bytes, so the index buffer is still that of the quad.
        EXPECT_EQ(kept.GetSharedMeshData().GetIndexByteCount(), 12u) << i;
    }
}
} // namespace CompressedMeshTests
