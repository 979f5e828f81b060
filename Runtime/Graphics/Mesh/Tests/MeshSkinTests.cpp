// The mesh's skin without a device: bone weights and their checks, the two- and one-bone
// forms, the bone-index check and per-bone bind-pose bounds.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace MeshSkinTesting
{
// Starts the object model before each test and stops it afterwards, because MeshOf creates its
// meshes through Object::Produce.
class MeshSkinTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }

    // A mesh of n vertices at (i, 2i, 0).
    static Mesh& MeshOf(uint32_t n)
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> p(n);
        // x and y both grow with the index, so the box around a run of vertices has the first
        // vertex as its minimum and the last as its maximum. The bounds tests read their expected
        // corners straight from this: vertex 3 is (3, 6, 0).
        for (uint32_t i = 0; i < n; ++i)
            p[i] = Vector3f(float(i), float(2 * i), 0);
        mesh.SetVertices(p.data(), n);
        return mesh;
    }
    // The defaults name bones 0 and 1 in the first two places and bone 0 in the others, whatever
    // the weights are. A call that leaves b1 out therefore still refers to bone 1, even with a
    // weight of 0; tests where an unused index matters pass the indices themselves.
    static BoneInfluence Influence(float w0, float w1, float w2, float w3, int b0 = 0, int b1 = 1, int b2 = 0,
                                   int b3 = 0)
    {
        return BoneInfluence{{w0, w1, w2, w3}, {b0, b1, b2, b3}};
    }
};

// Loads one vertex per case in a single skin and then reads the reduced forms, so entry v of
// either form has to match case v. In the first case 0.6 and 0.3 are divided by their sum 0.9,
// giving 2/3 and 1/3, and the third weight of 0.1 is dropped.
TEST_F(MeshSkinTest, TheTwoBoneFormRenormalisesTheFirstTwoWeights)
{
    struct Case
    {
        BoneInfluence in;
        float w0, w1;
    };
    const Case cases[] = {
        {Influence(0.6f, 0.3f, 0.1f, 0), 0.6f / 0.9f, 0.3f / 0.9f},
        {Influence(1, 0, 0, 0), 1, 0},
        {Influence(0.25f, 0.25f, 0.25f, 0.25f), 0.5f, 0.5f},
        // No weight on the first two: the vertex follows bone 0, as the one-bone form does.
        {Influence(0, 0, 0.5f, 0.5f, 4, 5), 1, 0},
    };
    Mesh& mesh = MeshOf(4);
    std::vector<BoneInfluence> skin;
    for (const Case& c : cases)
        skin.push_back(c.in);
    ASSERT_TRUE(mesh.SetBoneWeights(skin.data(), 4));
    const auto* two = static_cast<const BoneInfluence2*>(mesh.GetSkinInfluence(2));
    const auto* one = static_cast<const int32_t*>(mesh.GetSkinInfluence(1));
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one, nullptr);
    for (int v = 0; v < 4; ++v)
    {
        EXPECT_FLOAT_EQ(two[v].weight[0], cases[v].w0) << v;
        EXPECT_FLOAT_EQ(two[v].weight[1], cases[v].w1) << v;
        // The last case has a sum of 0 over the first two weights, where a plain division would
        // give NaN. The expected result is the fixed pair 1 and 0.
        EXPECT_FALSE(std::isnan(two[v].weight[0]) || std::isnan(two[v].weight[1])) << v;
        // The reduced forms take the bone indices over unchanged, including bone 1 of a pair whose
        // second weight is 0.
        EXPECT_EQ(two[v].boneIndex[0], cases[v].in.boneIndex[0]) << v;
        EXPECT_EQ(two[v].boneIndex[1], cases[v].in.boneIndex[1]) << v;
        EXPECT_EQ(one[v], cases[v].in.boneIndex[0]) << v;
    }
    // The four-bone form is the stored weight array itself, not a copy, so the two pointers are
    // equal. There is no three-bone form, and asking for one gives null.
    EXPECT_EQ(mesh.GetSkinInfluence(4), mesh.GetBoneWeights().data());
    EXPECT_EQ(mesh.GetSkinInfluence(3), nullptr);
}

TEST_F(MeshSkinTest, WithoutSkinThereIsNoInfluenceForm)
{
    Mesh& mesh = MeshOf(2);
    for (int bones : {1, 2, 4})
        EXPECT_EQ(mesh.GetSkinInfluence(bones), nullptr) << bones;
}

TEST_F(MeshSkinTest, NewWeightsRebuildTheReducedForms)
{
    Mesh& mesh = MeshOf(1);
    // Both skins put full weight on the first bone and differ just in its index, so a one-bone
    // array left over from the first skin would still say 3.
    BoneInfluence a = Influence(1, 0, 0, 0, 3), b = Influence(1, 0, 0, 0, 6);
    mesh.SetBoneWeights(&a, 1);
    // Reading the one-bone form between the two calls makes sure it has been built from the first
    // skin before the second one replaces it.
    EXPECT_EQ(*static_cast<const int32_t*>(mesh.GetSkinInfluence(1)), 3);
    mesh.SetBoneWeights(&b, 1);
    EXPECT_EQ(*static_cast<const int32_t*>(mesh.GetSkinInfluence(1)), 6);
}

TEST_F(MeshSkinTest, AWrongWeightCountIsRefusedAndTheSkinStays)
{
    Mesh& mesh = MeshOf(3);
    const BoneInfluence three[3] = {Influence(1, 0, 0, 0), Influence(1, 0, 0, 0), Influence(1, 0, 0, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(three, 3));
    CapturedLog log;
    // The array holds three entries but the count says two for three vertices. The count is what
    // gets checked, and the three weights set before stay in place.
    EXPECT_FALSE(mesh.SetBoneWeights(three, 2));
    EXPECT_TRUE(log.Contains("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                             "Mesh.vertices array."));
    EXPECT_EQ(mesh.GetBoneWeights().size(), 3u);
    // Null with a count of zero is the way to remove the skin, and is accepted although the mesh
    // has three vertices.
    EXPECT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_TRUE(mesh.GetBoneWeights().empty());
}

TEST_F(MeshSkinTest, SkinnedMeshesKeepTheSkinnedChannelsInAStreamOfTheirOwn)
{
    Mesh& mesh = MeshOf(3);
    const Vector3f n[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const Vector2f uv[3] = {Vector2f(0.25f, 0.5f), Vector2f(1, 0), Vector2f(0, 1)};
    mesh.SetNormals(n, 3);
    mesh.SetUv(0, uv, 3);
    // Without a skin the texture coordinates share stream 0 with positions and normals, so the
    // move to stream 1 seen below comes from setting the weights.
    ASSERT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0).stream, 0);
    const BoneInfluence skin[3] = {Influence(1, 0, 0, 0), Influence(1, 0, 0, 0), Influence(1, 0, 0, 0)};
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 3));
    const VertexData& v = mesh.GetVertexData();
    EXPECT_EQ(v.GetChannel(kShaderChannelVertex).stream, 0);
    EXPECT_EQ(v.GetChannel(kShaderChannelNormal).stream, 0);
    EXPECT_EQ(v.GetChannel(kShaderChannelTexCoord0).stream, 1);
    // Three vertices with two floats each, so out[0] and out[1] are the coordinates of vertex 0.
    float out[6] = {};
    mesh.ExtractUvArray(0, out, 2);
    EXPECT_EQ(out[0], 0.25f) << "the values move with the channel";
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_TRUE(mesh.GetStateBits() & Mesh::kVerticesDirty);
}

TEST_F(MeshSkinTest, BoneIndicesAreCheckedAgainstTheBoneCount)
{
    struct Case
    {
        int badIndex;
        int boneCount;
        bool valid;
    };
    // With 5 bones index 4 is the last one allowed. Index -1 is refused however many bones there
    // are, and with 0 bones even index 0 is out of range.
    const Case cases[] = {{4, 5, true}, {7, 5, false}, {-1, 100, false}, {0, 1, true}, {0, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.badIndex << " of " << c.boneCount);
        Mesh& mesh = MeshOf(2);
        // A zero weight does not excuse the index.
        const BoneInfluence skin[2] = {Influence(1, 0, 0, 0, 0, 0, 0, 0), Influence(1, 0, 0, 0, 0, 0, c.badIndex, 0)};
        mesh.SetBoneWeights(skin, 2);
        // For 7 of 5 the answer is false here and true for 1000 bones below, so a refusal must not
        // stick for other counts. A negative index stays refused at both counts.
        EXPECT_EQ(mesh.VerifyBoneIndices(c.boneCount), c.valid);
        // The answer is cached: asked again with a larger count it follows the cache.
        if (c.badIndex < 0)
            EXPECT_FALSE(mesh.VerifyBoneIndices(1000));
        else
            EXPECT_TRUE(mesh.VerifyBoneIndices(1000));
        DestroySingleObject(&mesh);
    }
}

TEST_F(MeshSkinTest, AnIndexPastTheBindPosesLogsAndGivesNoBounds)
{
    Mesh& mesh = MeshOf(2);
    // Vertex 0 follows bone 7 while five bind poses, 0 to 4, are set. One such vertex is enough
    // for the whole result to be empty, rather than a list of five boxes with some left out.
    const BoneInfluence skin[2] = {Influence(1, 0, 0, 0, 7), Influence(1, 0, 0, 0, 0)};
    mesh.SetBoneWeights(skin, 2);
    const std::vector<Matrix4x4f> poses(5, Matrix4x4f::identity);
    mesh.SetBindposes(poses.data(), 5);
    CapturedLog log;
    EXPECT_TRUE(mesh.GetCachedBonesBounds().empty());
    EXPECT_TRUE(log.Contains("Bone influences index is not within the number of bones."));
}

TEST_F(MeshSkinTest, BoneBoundsHoldTheWeightedVerticesInBindPoseSpace)
{
    // Vertices (0,0,0), (1,2,0), (2,4,0), (3,6,0).
    Mesh& mesh = MeshOf(4);
    // Bone 0 gets vertices 0 and 1, bone 1 gets vertices 1, 2 and 3. Vertex 1 is shared half and
    // half and has to appear in both boxes.
    const BoneInfluence skin[4] = {
        Influence(1, 0, 0, 0, 0, 1),
        Influence(0.5f, 0.5f, 0, 0, 0, 1),
        Influence(1, 0, 0, 0, 1, 0),
        Influence(1, 0, 0, 0, 1, 0),
    };
    mesh.SetBoneWeights(skin, 4);
    Matrix4x4f shifted = Matrix4x4f::identity;
    // Element (0, 3) is the x translation, so bone 1 sees its vertices 10 further along x: vertex
    // 1 at (11, 2, 0) and vertex 3 at (13, 6, 0).
    shifted.Get(0, 3) = 10;
    const Matrix4x4f poses[3] = {Matrix4x4f::identity, shifted, Matrix4x4f::identity};
    mesh.SetBindposes(poses, 3);
    const std::vector<MinMaxAABB>& bounds = mesh.GetCachedBonesBounds();
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[0].GetMin(), Vector3f(0, 0, 0));
    // Vertex 1 enters at its full position although its weight here is 0.5: the weight decides
    // whether a vertex counts, not how far it reaches.
    EXPECT_EQ(bounds[0].GetMax(), Vector3f(1, 2, 0));
    EXPECT_EQ(bounds[1].GetMin(), Vector3f(11, 2, 0)) << "vertex 0 gives bone 1 no weight";
    EXPECT_EQ(bounds[1].GetMax(), Vector3f(13, 6, 0));
    // Bone 2 moves nothing: its box stays empty.
    EXPECT_EQ(bounds[2].GetMin().x, std::numeric_limits<float>::infinity());
    // A minimum of plus infinity and a maximum of minus infinity is the empty box, which the first
    // point folded in would replace on both sides.
    EXPECT_EQ(bounds[2].GetMax().x, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(bounds[2].IsValid());
}

TEST_F(MeshSkinTest, BoneBoundsIncludeEveryBlendShapeDelta)
{
    Mesh& mesh = MeshOf(2);
    const BoneInfluence skin[2] = {Influence(1, 0, 0, 0, 0), Influence(1, 0, 0, 0, 1)};
    mesh.SetBoneWeights(skin, 2);
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    mesh.SetBindposes(poses, 2);
    BlendShapeData& shapes = mesh.GetWritableBlendShapeData();
    // Vertex 0 lies at the origin, so the two shapes take it to (0, 5, 0) and (-3, 0, 0), and bone
    // 0's box runs from (-3, 0, 0) to (0, 5, 0). Vertex 1 has zero deltas in both, so bone 1's box
    // stays the single point (1, 2, 0).
    const Vector3f up[2] = {Vector3f(0, 5, 0), Vector3f(0, 0, 0)};
    const Vector3f left[2] = {Vector3f(-3, 0, 0), Vector3f(0, 0, 0)};
    AddBlendShapeFrame(shapes, "up", 100, up, nullptr, nullptr, 2);
    AddBlendShapeFrame(shapes, "left", 100, left, nullptr, nullptr, 2);
    // An entry past the vertices is ignored.
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(99, 99, 99), {}, {}, 2});
    const std::vector<MinMaxAABB>& bounds = mesh.GetCachedBonesBounds();
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[0].GetMin(), Vector3f(-3, 0, 0));
    EXPECT_EQ(bounds[0].GetMax(), Vector3f(0, 5, 0));
    EXPECT_EQ(bounds[1].GetMin(), Vector3f(1, 2, 0));
    EXPECT_EQ(bounds[1].GetMax(), Vector3f(1, 2, 0));
}

TEST_F(MeshSkinTest, BoneBoundsOfALargeMeshWithBlendShapesMatchThoseWithoutShapesWhenDeltasAreZero)
{
    // 400 vertices take the heap path for the corner arrays; a shape whose only entry moves a
    // vertex by nothing leaves every box as the plain computation gives it.
    Mesh& mesh = MeshOf(400);
    std::vector<BoneInfluence> skin(400);
    for (uint32_t v = 0; v < 400; ++v)
        skin[v] = Influence(1, 0, 0, 0, int(v % 3));
    mesh.SetBoneWeights(skin.data(), 400);
    const Matrix4x4f poses[3] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    mesh.SetBindposes(poses, 3);
    // Taken as a copy, because the cache is cleared and filled again before the two results are
    // compared.
    const std::vector<MinMaxAABB> plain = mesh.GetCachedBonesBounds();
    mesh.GetWritableBlendShapeData().vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 0), {}, {}, 5});
    // The boxes were cached before the shape entry went in, so the cache is dropped to have them
    // computed anew with the shape present.
    mesh.ClearSkinCache();
    const std::vector<MinMaxAABB>& shaped = mesh.GetCachedBonesBounds();
    ASSERT_EQ(shaped.size(), 3u);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ(shaped[b].GetMin(), plain[b].GetMin()) << b;
        EXPECT_EQ(shaped[b].GetMax(), plain[b].GetMax()) << b;
    }
    // Bone 2 owns the vertices with v % 3 == 2, of which 398 is the last below 400; its y is 2 *
    // 398 = 796.
    EXPECT_EQ(plain[2].GetMax(), Vector3f(398, 796, 0));
}
} // namespace MeshSkinTesting
