// CPU skinning against a double-precision reference over every bones x channels x padding
// combination, on exact-size heap arrays (the address sanitizer sees any byte past the last
// vertex); the edge cases of blending then skinning; and the strided and sprite transforms.
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Graphics/Mesh/Skinning.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace SkinningTesting
{
// An array of exactly n bytes on the heap.
struct Bytes
{
    // The 0xCD fill makes a byte that is never written stand out: four of them read as a float of
    // about -4.3e8, far from the values these tests expect.
    explicit Bytes(size_t n) : size(n), data(new uint8_t[n]) { std::memset(data.get(), 0xCD, n); }
    // The offset is in bytes, not in floats, so callers pass i * 4 for the i-th float. It has to
    // be a multiple of 4 for the cast pointer to be aligned.
    float* F(size_t byteOffset) { return reinterpret_cast<float*>(data.get() + byteOffset); }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
};

// Copying through memcpy reads a float from a byte buffer without breaking the aliasing rules and
// without needing alignment.
float ReadF(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

void WriteF(uint8_t* p, float f)
{
    std::memcpy(p, &f, 4);
}

// Draws a general affine matrix with shear, uneven scale and translation, so a kernel that assumed
// pure rotations would show up. Row 3 stays as the constructor left it; ReferenceSkin reads rows 0
// to 2 only.
Matrix4x4f RandomMatrix(std::mt19937& rng)
{
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    Matrix4x4f m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = d(rng);
    return m;
}

// The reference: the weighted sum of the bone transforms, in double.
void ReferenceSkin(const std::vector<Matrix4x4f>& bones, const int* index, const float* weight, int influenceCount,
                   const float in[3], bool point, double out[3])
{
    // Each output row is summed on its own. The weights are used as given, with no division by
    // their sum, so the kernels are held to the same rule.
    for (int r = 0; r < 3; ++r)
    {
        double sum = 0;
        for (int k = 0; k < influenceCount; ++k)
        {
            const Matrix4x4f& m = bones[static_cast<size_t>(index[k])];
            double v = double(m.Get(r, 0)) * in[0] + double(m.Get(r, 1)) * in[1] + double(m.Get(r, 2)) * in[2];
            // The translation is added before the weight is applied, so each bone's translation
            // counts only by its weight. Directions, such as normals and tangents, pass false and
            // skip it.
            if (point)
                v += m.Get(r, 3);
            sum += double(weight[k]) * v;
        }
        out[r] = sum;
    }
}

void ExpectClose(double expected, float actual, const char* what)
{
    // The tolerance is absolute up to magnitude 1 and relative above it: an expected 0.3 allows
    // 1e-5, an expected 20 allows 2e-4. The floor keeps sums that cancel to nearly zero from
    // demanding impossible precision.
    EXPECT_NEAR(expected, actual, 1e-5 * std::max(1.0, std::fabs(expected))) << what;
}

struct Combination
{
    int bones;    // 0 = no bones: the block's one matrix rotates and scales
    int channels; // 0 = P, 1 = PN, 2 = PNT
    // Four-byte words after the last channel. They only widen the stride; the test does not
    // compare their contents in the output.
    int extraWords;
};

class SkinningAgainstReference : public ::testing::TestWithParam<Combination>
{
};

TEST_P(SkinningAgainstReference, MatchesTheDoubleReferenceWithoutLeavingTheArrays)
{
    const Combination c = GetParam();
    // Channels stay below 3 and extra words below 6, so each combination gets its own repeatable
    // seed. Two bones, PN and 3 extra words give 1234 + 200 + 10 + 3 = 1447.
    std::mt19937 rng(1234u + c.bones * 100 + c.channels * 10 + c.extraWords);
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    const bool normals = c.channels >= 1, tangents = c.channels == 2;
    // PNT with 2 extra words gives 12 + 12 + 16 + 8 = 48 bytes. The stride is always a multiple of
    // 4, which lets the fill below treat the buffer as whole floats.
    const int stride = 12 + (normals ? 12 : 0) + (tangents ? 16 : 0) + 4 * c.extraWords;
    // A tangent at 24 is right only because tangents come with normals here; both offsets are
    // ignored when the channel is absent.
    const int normalOffset = 12, tangentOffset = 24;
    const int boneCount = 5;
    // One vertex is first and last at once, two is the smallest run with a following vertex, and
    // 17 is an odd count that leaves a remainder for a loop working in groups of 2, 4, 8 or 16.
    for (int vertexCount : {1, 2, 17})
    {
        Bytes src(size_t(vertexCount) * stride), dst(size_t(vertexCount) * stride);
        for (size_t i = 0; i < src.size / 4; ++i)
            *src.F(i * 4) = d(rng);
        // The random fill also hit the tangent's w, so it is overwritten with a sign. Alternating
        // it by vertex exposes a constant or a value taken from the neighbouring vertex.
        if (tangents)
            for (int v = 0; v < vertexCount; ++v)
                WriteF(src.data.get() + v * stride + tangentOffset + 12, v % 2 ? -1.0f : 1.0f);

        std::vector<Matrix4x4f> bones;
        for (int b = 0; b < boneCount; ++b)
            bones.push_back(RandomMatrix(rng));
        // All three influence formats are filled whatever the combination; compactSkin later picks
        // one.
        std::vector<int32_t> skin1(static_cast<size_t>(vertexCount));
        std::vector<BoneInfluence2> skin2(static_cast<size_t>(vertexCount));
        std::vector<BoneInfluence> skin4(static_cast<size_t>(vertexCount));
        // Indices are drawn independently, so one vertex may name the same bone twice. That is
        // valid input, and both contributions must add up.
        std::uniform_int_distribution<int> bone(0, boneCount - 1);
        // The weights are independent too and in general do not sum to 1. A kernel that
        // renormalised them, or derived the last from the others, would miss the reference.
        std::uniform_real_distribution<float> w(0.0f, 1.0f);
        for (int v = 0; v < vertexCount; ++v)
        {
            skin1[size_t(v)] = bone(rng);
            for (int k = 0; k < 2; ++k)
                skin2[size_t(v)].boneIndex[k] = bone(rng), skin2[size_t(v)].weight[k] = w(rng);
            for (int k = 0; k < 4; ++k)
                skin4[size_t(v)].boneIndex[k] = bone(rng), skin4[size_t(v)].weight[k] = w(rng);
        }

        // With no bones and no blend shapes the block still holds one matrix, which is the one
        // filled through cachedPose[0] below.
        SkinMeshInfo* info = SkinMeshInfo::Allocate(c.bones == 0 ? 0 : boneCount, 0);
        info->bonesPerVertex = c.bones;
        info->boneCount = c.bones == 0 ? 0 : boneCount;
        // The pointer is untyped, so bonesPerVertex is what tells the element type and the two
        // must agree. With 0 bones it falls through to the four-influence array, which the
        // expected values do not use.
        info->compactSkin = c.bones == 1   ? static_cast<const void*>(skin1.data())
                            : c.bones == 2 ? static_cast<const void*>(skin2.data())
                                           : static_cast<const void*>(skin4.data());
        if (c.bones == 0)
            info->cachedPose[0] = bones[0];
        else
            for (int b = 0; b < boneCount; ++b)
                info->cachedPose[b] = bones[size_t(b)];
        info->inVertices = src.data.get();
        info->outVerticesCPU = dst.data.get();
        info->inStride = info->outStride = stride;
        // An offset of -1 marks a channel the vertex does not have. The skin flags are set
        // separately, since a channel can be present and yet not be skinned.
        info->normalOffset = normals ? normalOffset : -1;
        info->tangentOffset = tangents ? tangentOffset : -1;
        info->skinNormals = normals;
        info->skinTangents = tangents;
        info->vertexCount = vertexCount;
        DeformSkinnedMesh(*info);
        // The block can go before the results are read because the source, output and influence
        // arrays belong to the test, not to the block.
        SkinMeshInfo::Deallocate(info);

        for (int v = 0; v < vertexCount; ++v)
        {
            const uint8_t* s = src.data.get() + v * stride;
            const uint8_t* o = dst.data.get() + v * stride;
            // These defaults describe one influence of full weight on matrix 0, which is what the
            // boneless case needs. One bone replaces just the index; two and four replace index,
            // weight and count.
            int index[4] = {0, 0, 0, 0};
            float weight[4] = {1, 0, 0, 0};
            int count = 1;
            if (c.bones == 1)
                index[0] = skin1[size_t(v)];
            if (c.bones == 2)
                for (int k = 0; k < 2; ++k)
                    index[k] = skin2[size_t(v)].boneIndex[k], weight[k] = skin2[size_t(v)].weight[k], count = 2;
            if (c.bones == 4)
                for (int k = 0; k < 4; ++k)
                    index[k] = skin4[size_t(v)].boneIndex[k], weight[k] = skin4[size_t(v)].weight[k], count = 4;
            float in[3];
            double ref[3];
            std::memcpy(in, s, 12);
            // Without bones only the block's 3x3 applies (no translation).
            ReferenceSkin(bones, index, weight, count, in, c.bones != 0, ref);
            for (int k = 0; k < 3; ++k)
                ExpectClose(ref[k], ReadF(o + 4 * k), "position");
            if (normals)
            {
                std::memcpy(in, s + normalOffset, 12);
                // Without bones the matrix turns positions only, and normals must come through as
                // they went in.
                if (c.bones == 0)
                    for (int k = 0; k < 3; ++k)
                        ExpectClose(in[k], ReadF(o + normalOffset + 4 * k), "normal unchanged");
                else
                {
                    // Normals go through the plain blended 3x3, with neither an inverse transpose
                    // nor a normalisation, so under these matrices their length changes.
                    ReferenceSkin(bones, index, weight, count, in, false, ref);
                    for (int k = 0; k < 3; ++k)
                        ExpectClose(ref[k], ReadF(o + normalOffset + 4 * k), "normal");
                }
            }
            if (tangents)
            {
                std::memcpy(in, s + tangentOffset, 12);
                // The tangent's direction is compared only when there are bones; the boneless case
                // checks just its w.
                if (c.bones != 0)
                {
                    ReferenceSkin(bones, index, weight, count, in, false, ref);
                    for (int k = 0; k < 3; ++k)
                        ExpectClose(ref[k], ReadF(o + tangentOffset + 4 * k), "tangent");
                }
                // Exact equality, because w is a sign to be copied: a blend would scale it by the
                // weights' sum.
                EXPECT_EQ(ReadF(s + tangentOffset + 12), ReadF(o + tangentOffset + 12)) << "handedness";
            }
        }
    }
}

// Four bone counts, three channel sets and 0 to 5 extra words make 72 combinations. The extra
// words move the stride through 4-byte steps, so vertices fall on varying alignments.
std::vector<Combination> AllCombinations()
{
    std::vector<Combination> all;
    for (int bones : {0, 1, 2, 4})
        for (int channels = 0; channels < 3; ++channels)
            for (int extra = 0; extra <= 5; ++extra)
                all.push_back({bones, channels, extra});
    return all;
}

// The test framework requires these names to be unique and made of letters, digits and
// underscores. {2, 1, 3} becomes Bones2_PN_3Extra.
std::string CombinationName(const ::testing::TestParamInfo<Combination>& i)
{
    const char* sets[] = {"P", "PN", "PNT"};
    return "Bones" + std::to_string(i.param.bones) + "_" + sets[i.param.channels] + "_" +
           std::to_string(i.param.extraWords) + "Extra";
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, SkinningAgainstReference, ::testing::ValuesIn(AllCombinations()),
                         CombinationName);

// ---- Edge cases ----

// Two bones: bone 0 moves by +x, bone 1 by +y; one vertex at the origin with normal (0, 0, 1).
struct TwoBoneBlock
{
    // The block keeps pointers to this object's own src, dst and skin, so the object must not be
    // copied or moved. In return, a test can change those members after construction and the
    // deform sees the change.
    TwoBoneBlock()
    {
        std::memset(src, 0, sizeof(src));
        std::memset(dst, 0xCD, sizeof(dst));
        src[5] = 1.0f; // normal z
        info = SkinMeshInfo::Allocate(2, 0);
        info->cachedPose[0].SetTranslate(Vector3f(4, 0, 0));
        info->cachedPose[1].SetTranslate(Vector3f(0, 8, 0));
        info->bonesPerVertex = 2;
        info->boneCount = 2;
        info->compactSkin = &skin;
        info->inVertices = src;
        info->outVerticesCPU = dst;
        info->inStride = info->outStride = 24;
        info->normalOffset = 12;
        info->tangentOffset = -1;
        info->skinNormals = true;
        info->vertexCount = 1;
    }
    // The block is released here, so a test using this fixture must not hand info to
    // DeformSkinnedMeshJob, which frees it as well.
    ~TwoBoneBlock() { SkinMeshInfo::Deallocate(info); }
    float src[6];
    float dst[6];
    BoneInfluence2 skin{{0.25f, 0.75f}, {0, 1}};
    SkinMeshInfo* info;
};

TEST(Skinning, TwoWeightsBlendTheirBonesWithoutRenormalising)
{
    struct Case
    {
        float w0, w1;
        float x, y;
    };
    // 0.25 M0 + 0.75 M1 at the origin; weights summing to 0.5 pull the vertex to the origin.
    const Case cases[] = {{0.25f, 0.75f, 1.0f, 6.0f}, {0.25f, 0.25f, 1.0f, 2.0f}, {1.0f, 0.0f, 4.0f, 0.0f}};
    for (const Case& c : cases)
    {
        TwoBoneBlock b;
        // Assigning in place is enough because compactSkin already points at this member. A fresh
        // fixture per case keeps one case's output from passing for the next one's.
        b.skin = BoneInfluence2{{c.w0, c.w1}, {0, 1}};
        b.src[0] = 0;
        DeformSkinnedMesh(*b.info);
        // The first case gives x = 0.25 * 4 = 1 and y = 0.75 * 8 = 6. The second gives y = 0.25 *
        // 8 = 2, where renormalised weights would give 4.
        EXPECT_FLOAT_EQ(c.x, b.dst[0]);
        EXPECT_FLOAT_EQ(c.y, b.dst[1]);
        EXPECT_FLOAT_EQ(0.0f, b.dst[2]);
        // A translation moves no normal, but the weights scale it.
        EXPECT_FLOAT_EQ(c.w0 + c.w1, b.dst[5]);
    }
}

TEST(Skinning, OneExactSizePositionOnlyVertexStaysInside)
{
    // 12 bytes, exactly: any 16-byte access at the vertex would leave the array.
    Bytes src(12), dst(12);
    WriteF(src.data.get(), 1.0f);
    WriteF(src.data.get() + 4, 2.0f);
    WriteF(src.data.get() + 8, 3.0f);
    const int32_t skin = 0;
    SkinMeshInfo* info = SkinMeshInfo::Allocate(1, 0);
    info->cachedPose[0].SetTranslate(Vector3f(10, 20, 30));
    info->bonesPerVertex = 1;
    info->boneCount = 1;
    info->compactSkin = &skin;
    info->inVertices = src.data.get();
    info->outVerticesCPU = dst.data.get();
    info->inStride = info->outStride = 12;
    info->normalOffset = info->tangentOffset = -1;
    info->vertexCount = 1;
    DeformSkinnedMesh(*info);
    SkinMeshInfo::Deallocate(info);
    EXPECT_FLOAT_EQ(11.0f, ReadF(dst.data.get()));
    EXPECT_FLOAT_EQ(22.0f, ReadF(dst.data.get() + 4));
    EXPECT_FLOAT_EQ(33.0f, ReadF(dst.data.get() + 8));
}

TEST(Skinning, TangentsWithoutNormalsMoveOnlyPositionsAndKeepTheSourceTangent)
{
    // Position, then tangent at 12 (the mesh has no normal).
    float src[7] = {1, 0, 0, 0, 1, 0, -1};
    float dst[7];
    std::memset(dst, 0xCD, sizeof(dst));
    const int32_t skin = 0;
    SkinMeshInfo* info = SkinMeshInfo::Allocate(1, 0);
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0), and the translation then lifts it to
    // (0, 1, 5). The angle is a rounded half pi, hence the small tolerance on the position.
    info->cachedPose[0].SetTRS(Vector3f(0, 0, 5), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f),
                               Vector3f(1, 1, 1));
    info->bonesPerVertex = 1;
    info->boneCount = 1;
    info->compactSkin = &skin;
    info->inVertices = src;
    info->outVerticesCPU = dst;
    info->inStride = info->outStride = 28;
    info->normalOffset = -1;
    info->tangentOffset = 12;
    // Asking for tangents without normals is the point of the test: the request has no effect on
    // the tangent. Had it been rotated, (0, 1, 0) would have become (-1, 0, 0).
    info->skinNormals = false;
    info->skinTangents = true;
    info->vertexCount = 1;
    DeformSkinnedMesh(*info);
    SkinMeshInfo::Deallocate(info);
    EXPECT_NEAR(0.0f, dst[0], 1e-6f);
    EXPECT_NEAR(1.0f, dst[1], 1e-6f);
    EXPECT_NEAR(5.0f, dst[2], 1e-6f);
    // Words 3 to 6 are the tangent with its w. They must be exact copies, so no tolerance is
    // given.
    for (int k = 3; k < 7; ++k)
        EXPECT_EQ(src[k], dst[k]) << "tangent word " << k;
}

TEST(Skinning, WithoutBonesTheMatrixRotatesAndScalesButDoesNotTranslate)
{
    float src[6] = {1, 2, 3, 0, 0, 1};
    float dst[6];
    SkinMeshInfo* info = SkinMeshInfo::Allocate(0, 0);
    // Asking for neither bones nor weights still yields a matrix, and the next line writes to it.
    ASSERT_NE(nullptr, info->cachedPose);
    info->cachedPose[0].SetTRS(Vector3f(100, 100, 100), Quaternionf::identity, Vector3f(2, 3, 4));
    info->inVertices = src;
    info->outVerticesCPU = dst;
    info->inStride = info->outStride = 24;
    info->normalOffset = 12;
    info->vertexCount = 1;
    DeformSkinnedMesh(*info);
    SkinMeshInfo::Deallocate(info);
    // (1, 2, 3) scaled by (2, 3, 4) is (2, 6, 12); an applied translation would make x 102. The
    // normal keeps z = 1 where scaling would give 4.
    EXPECT_FLOAT_EQ(2.0f, dst[0]);
    EXPECT_FLOAT_EQ(6.0f, dst[1]);
    EXPECT_FLOAT_EQ(12.0f, dst[2]);
    EXPECT_FLOAT_EQ(1.0f, dst[5]);
}

// One channel moving vertex 0 by (0, 1, 0) at full weight.
void AddLiftShape(BlendShapeData& data, uint32_t vertexCount)
{
    // The count must be at least 1, since the delta of vertex 0 is written unconditionally.
    std::vector<Vector3f> p(vertexCount);
    p[0] = Vector3f(0, 1, 0);
    // The frame sits at weight 100, so a channel weight of 100 applies the whole delta and 50
    // applies half. Only position deltas are supplied.
    AddBlendShapeFrame(data, "Lift", 100.0f, p.data(), nullptr, nullptr, vertexCount);
}

TEST(Skinning, BlendShapesApplyInTheBindPoseBeforeBones)
{
    struct Case
    {
        bool bones;
        float x, y;
    };
    // Without bones the blended vertex comes out as it is; with a bone scaling y by 2 the blend
    // offset is scaled too (blend first).
    const Case cases[] = {{false, 1.0f, 0.5f}, {true, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        BlendShapeData shapes;
        AddLiftShape(shapes, 2);
        float src[6] = {1, 0, 0, 2, 0, 0};
        float dst[6];
        const int32_t skin[2] = {0, 0};
        // The second argument reserves the blend weights, so it has to cover the blendshapeCount
        // set below.
        SkinMeshInfo* info = SkinMeshInfo::Allocate(c.bones ? 1 : 0, 1);
        info->blendshapeWeights[0] = 50.0f;
        info->blendshapeCount = 1;
        // The block only points at the shapes, so they have to outlive the deform call.
        info->blendshapes = &shapes;
        if (c.bones)
        {
            // Half the lift gives y = 0.5, which the scale then doubles to 1. Skinning first would
            // scale y = 0 and add 0.5 afterwards, so the expected 1 tells the two orders apart.
            info->cachedPose[0].SetScale(Vector3f(1, 2, 1));
            info->boneCount = 1;
            info->bonesPerVertex = 1;
            info->compactSkin = skin;
        }
        info->inVertices = src;
        info->outVerticesCPU = dst;
        info->inStride = info->outStride = 12;
        info->normalOffset = info->tangentOffset = -1;
        info->vertexCount = 2;
        DeformSkinnedMesh(*info);
        SkinMeshInfo::Deallocate(info);
        EXPECT_FLOAT_EQ(c.x, dst[0]);
        EXPECT_FLOAT_EQ(c.y, dst[1]);
        EXPECT_FLOAT_EQ(2.0f, dst[3]) << "vertex 1 has no delta";
        EXPECT_EQ(0.0f, src[1]) << "the source is never written";
    }
}

TEST(Skinning, TheJobWritesToTheGeometryOutputAndFreesItsBlockAndSharedReference)
{
    SharedMeshData* shared = SharedMeshData::Create();
    // The second reference is the one handed to the block. The test keeps the first, so the object
    // is still alive when its count is read after the job.
    shared->AddRef();
    float src[3] = {1, 2, 3};
    float mapped[3] = {};
    // Starting from -1 rather than 0 shows whether the job touched this array.
    float cpu[3] = {-1, -1, -1};
    const int32_t skin = 0;
    SkinMeshInfo* info = SkinMeshInfo::Allocate(1, 0);
    info->cachedPose[0].SetTranslate(Vector3f(1, 1, 1));
    info->bonesPerVertex = info->boneCount = 1;
    info->compactSkin = &skin;
    info->inVertices = src;
    info->outVerticesCPU = cpu;
    // With both outputs set, outVertices takes precedence and outVerticesCPU is left alone.
    info->outVertices = mapped;
    info->inStride = info->outStride = 12;
    info->normalOffset = info->tangentOffset = -1;
    info->vertexCount = 1;
    info->sharedMeshData = shared;
    // The job takes ownership of the block: info must not be used or deallocated after this call.
    DeformSkinnedMeshJob(info);
    EXPECT_FLOAT_EQ(2.0f, mapped[0]);
    EXPECT_FLOAT_EQ(4.0f, mapped[2]);
    EXPECT_FLOAT_EQ(-1.0f, cpu[0]);
    // One reference remains out of two, so the job released exactly the block's one. The test then
    // releases its own.
    EXPECT_EQ(1, shared->GetRefCount());
    shared->Release();
}

TEST(Skinning, AllocateLaysOutMatricesThenWeightsOnOneAlignedBlock)
{
    SkinMeshInfo* a = SkinMeshInfo::Allocate(3, 2);
    // The block starts on a 64-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 64);
    ASSERT_NE(nullptr, a->cachedPose);
    ASSERT_NE(nullptr, a->blendshapeWeights);
    // The weights begin right after the third matrix, with no padding between the two arrays.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(a->cachedPose + 3), reinterpret_cast<uint8_t*>(a->blendshapeWeights));
    EXPECT_TRUE(a->memAllocatedForJob);
    SkinMeshInfo::Deallocate(a);
    // One matrix is supplied for a boneless mesh only when there are no blend shapes either. With
    // two weights and no bones cachedPose is null, so code must check it before use.
    SkinMeshInfo* b = SkinMeshInfo::Allocate(0, 2);
    EXPECT_EQ(nullptr, b->cachedPose);
    SkinMeshInfo::Deallocate(b);
    // Deallocating null is allowed and does nothing the test can observe.
    SkinMeshInfo::Deallocate(nullptr);
}

// ---- Strided transformation ----

TEST(TransformVertices, DefaultsAndExtrasFollowTheFlags)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707963f), Vector3f(1, 1, 1));
    // Position then one extra word, stride 16; the extra source is its own array.
    const float src[8] = {1, 0, 0, 7, 0, 0, 1, 7};
    const uint32_t extra[2] = {0xAABBCCDDu, 0x11223344u};
    struct Case
    {
        uint32_t flags;
        int extraSize;
        uint32_t stride;
    };
    // The strides add up from 12 bytes of position: a normal adds 12, colour and uv add 4 + 8, a
    // tangent adds 16. An extra size of 7 copies one whole word only, so the last case is 12 + 4 +
    // 16 = 32.
    const Case cases[] = {
        {0, 0, 12},
        {kGfxTransformVerticesDefaultNormal, 0, 24},
        {kGfxTransformVerticesDefaultColor | kGfxTransformVerticesDefaultTexCoord, 4, 28},
        {kGfxTransformVerticesDefaultTangent, 7, 32},
    };
    for (const Case& c : cases)
    {
        Bytes out(2 * c.stride);
        // Both channel offsets are -1, so a normal or tangent in the output can come only from the
        // default flags. The source steps by 16 bytes and the extra array by 4.
        const uint32_t written =
            TransformVerticesStridedREF(out.data.get(), m, 2, reinterpret_cast<const uint8_t*>(src), -1, -1, 16,
                                        reinterpret_cast<const uint8_t*>(extra), 4, c.extraSize, c.flags);
        // The return value is the number of bytes written. A mismatch stops the test, because the
        // reads below rely on this layout.
        ASSERT_EQ(2 * c.stride, written) << c.flags;
        // Looking at the second vertex also checks the stepping through source, extra and output,
        // which the first vertex could not reveal.
        const uint8_t* v1 = out.data.get() + c.stride;
        // (0, 0, 1) turned a quarter about y is (1, 0, 0), then moved by (1, 2, 3).
        EXPECT_NEAR(2.0f, ReadF(v1), 1e-6f);
        EXPECT_NEAR(2.0f, ReadF(v1 + 4), 1e-6f);
        EXPECT_NEAR(3.0f, ReadF(v1 + 8), 1e-6f);
        // The cursor follows the output order: position, normal, colour and uv, extra words,
        // tangent. It must end exactly at the stride, so no part goes unaccounted for.
        size_t at = 12;
        if (c.flags & kGfxTransformVerticesDefaultNormal)
        {
            // The default normal (0, 0, 1) is transformed like a real one: the quarter turn about
            // y makes it (1, 0, 0), without the translation.
            EXPECT_NEAR(1.0f, ReadF(v1 + at), 1e-6f) << "N (0, 0, 1)";
            at += 12;
        }
        if (c.flags & kGfxTransformVerticesDefaultColor)
        {
            uint32_t colour;
            std::memcpy(&colour, v1 + at, 4);
            // The default colour is opaque white, and the default uv that follows it is (0, 0).
            EXPECT_EQ(0xFFFFFFFFu, colour);
            EXPECT_EQ(0.0f, ReadF(v1 + at + 4));
            EXPECT_EQ(0.0f, ReadF(v1 + at + 8));
            at += 12;
        }
        if (c.extraSize >= 4)
        {
            uint32_t word;
            std::memcpy(&word, v1 + at, 4);
            EXPECT_EQ(extra[1], word) << "the extra source steps by its own stride";
            at += 4;
        }
        if (c.flags & kGfxTransformVerticesDefaultTangent)
        {
            // The default tangent (1, 0, 0, 1) is rotated as well, so its direction equals the
            // matrix's first column, while w stays 1.
            EXPECT_NEAR(m.Get(0, 0), ReadF(v1 + at), 1e-6f);
            EXPECT_NEAR(m.Get(2, 0), ReadF(v1 + at + 8), 1e-6f);
            EXPECT_EQ(1.0f, ReadF(v1 + at + 12));
            at += 16;
        }
        EXPECT_EQ(c.stride, at);
    }
}

TEST(TransformVertices, NormalsUseTheInverseTransposeOnlyWithItsFlag)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 1, 1));
    // A normal along (1, 1, 0) of a plane that the scale stretches along x.
    const float src[7] = {0, 0, 0, 1, 1, 0, 0};
    for (bool inverseTranspose : {false, true})
    {
        // Six floats hold position and normal. The source's seventh float only pads its stride to
        // 28 and is not copied, as no extra data is given.
        float out[6];
        TransformVerticesStridedREF(reinterpret_cast<uint8_t*>(out), m, 1, reinterpret_cast<const uint8_t*>(src), 12,
                                    -1, 28, nullptr, 0, 0,
                                    inverseTranspose ? uint32_t(kGfxTransformVerticesInverseTransposeNormals) : 0u);
        // The plain matrix takes (1, 1, 0) to (2, 1, 0); its inverse transpose takes it to (0.5,
        // 1, 0), which stays perpendicular to the stretched plane. Neither result is normalised.
        EXPECT_FLOAT_EQ(inverseTranspose ? 0.5f : 2.0f, out[3]);
        EXPECT_FLOAT_EQ(1.0f, out[4]);
    }
}

TEST(TransformVertices, TheVectorEntryFallsBackToTheSameResult)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 0, 0));
    // Position, normal and tangent with w = -1 in 10 floats, hence the offsets 12 and 24 and the
    // stride of 40.
    const float src[10] = {0, 0, 0, 0, 0, 1, 1, 0, 0, -1};
    float a[10], b[10];
    const uint32_t na = TransformVerticesStridedARM(
        reinterpret_cast<uint8_t*>(a), m, 1, reinterpret_cast<const uint8_t*>(src), 12, 24, 40, nullptr, 0, 0, 0);
    const uint32_t nb = TransformVerticesStridedREF(
        reinterpret_cast<uint8_t*>(b), m, 1, reinterpret_cast<const uint8_t*>(src), 12, 24, 40, nullptr, 0, 0, 0);
    ASSERT_EQ(40u, na);
    ASSERT_EQ(na, nb);
    EXPECT_EQ(0, std::memcmp(a, b, na));
    EXPECT_EQ(1.0f, a[0]);
    EXPECT_EQ(-1.0f, a[9]);
}

// Wherever the vector kernels take a layout they give the portable loop's bytes exactly: the
// translation is added last in both, so cancelling sums round alike.
TEST(TransformVertices, TheVectorEntryEqualsThePortableLoopBitForBit)
{
    struct Case
    {
        // A tangent appears only together with a normal in the cases below, because the tangent
        // offset is computed as if the normal were there.
        bool normal, tangent;
        int words;
    };
    const Case cases[] = {{false, false, 0}, {false, false, 3}, {true, false, 0},
                          {true, false, 5},  {true, true, 0},   {true, true, 2}};
    std::mt19937 random(2116);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    constexpr int kCount = 1000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "normal " << c.normal << " tangent " << c.tangent << " words " << c.words);
        Matrix4x4f m;
        // All 16 elements are random, so the two functions must also treat the elements outside
        // the usual affine part alike.
        for (float& v : m.m_Data)
            v = value(random);
        const int floats = 3 + (c.normal ? 3 : 0) + c.words + (c.tangent ? 4 : 0);
        std::vector<float> src(size_t(kCount) * floats);
        for (float& v : src)
            v = value(random);
        const int stride = floats * 4;
        // The extra words lie between normal and tangent. With a normal, a tangent and 2 words a
        // vertex has 12 floats: extra at byte 24, tangent at 32, stride 48.
        const int tangentOffset = c.tangent ? (6 + c.words) * 4 : -1;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(src.data());
        // The extra pointer runs inside the vertices themselves, so it steps by the same stride.
        // Input and output then share one layout, and the byte count must equal kCount * stride.
        const uint8_t* extra = c.words > 0 ? bytes + (c.normal ? 24 : 12) : nullptr;
        std::vector<uint8_t> a(size_t(kCount) * stride), b(a.size());
        const uint32_t na = TransformVerticesStridedARM(a.data(), m, kCount, bytes, c.normal ? 12 : -1, tangentOffset,
                                                        stride, extra, stride, c.words * 4, 0);
        const uint32_t nb = TransformVerticesStridedREF(b.data(), m, kCount, bytes, c.normal ? 12 : -1, tangentOffset,
                                                        stride, extra, stride, c.words * 4, 0);
        ASSERT_EQ(na, uint32_t(kCount * stride));
        ASSERT_EQ(na, nb);
        // Comparing bytes is stricter than comparing floats: it also tells 0 from -0.
        EXPECT_EQ(std::memcmp(a.data(), b.data(), na), 0);
    }
}

TEST(TransformVertices, SpriteVerticesGetColourUvAndTheFacingNormal)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0, 0, 2));
    // Two vertices of position and uv.
    const float sprite[10] = {1, 2, 0, 0.25f, 0.75f, 3, 4, 0, 1, 1};
    struct Case
    {
        bool normal, tangent;
        // Position, colour and uv take 12 + 4 + 8 = 24 bytes; the normal adds 12 and the tangent
        // 16.
        uint32_t stride;
    };
    for (const Case& c : {Case{false, false, 24}, Case{true, false, 36}, Case{true, true, 52}})
    {
        Bytes out(2 * c.stride);
        // The input length is passed in bytes, not vertices: 40 bytes at 20 per sprite vertex make
        // two.
        ASSERT_EQ(2 * c.stride, TransformSpriteVerticesNEON(out.data.get(), m, sizeof(sprite),
                                                            reinterpret_cast<const uint8_t*>(sprite), 0x80402010u,
                                                            c.normal, c.tangent));
        const uint8_t* v0 = out.data.get();
        EXPECT_EQ(1.0f, ReadF(v0));
        EXPECT_EQ(2.0f, ReadF(v0 + 8));
        size_t at = 12;
        if (c.normal)
        {
            // The normal is (0, 0, -1) under this pure translation. It sits before the colour,
            // whereas the tangent comes after the uv.
            EXPECT_EQ(-1.0f, ReadF(v0 + at + 8));
            at += 12;
        }
        uint32_t colour;
        std::memcpy(&colour, v0 + at, 4);
        // One colour is passed for the whole call and must arrive with its bits unchanged.
        EXPECT_EQ(0x80402010u, colour);
        EXPECT_EQ(0.25f, ReadF(v0 + at + 4));
        EXPECT_EQ(0.75f, ReadF(v0 + at + 8));
        at += 12;
        if (c.tangent)
        {
            // The generated tangent is along +x with w = -1, unlike the w of 1 in the strided
            // default.
            EXPECT_EQ(1.0f, ReadF(v0 + at));
            EXPECT_EQ(-1.0f, ReadF(v0 + at + 12));
            at += 16;
        }
        EXPECT_EQ(c.stride, at);
    }
}
} // namespace SkinningTesting
