/*
 * Exercises the script-side Mesh handle against the engine mesh it stands for, starting from a
 * four-vertex quad. Results are read back through the handle, through Native(), from captured log
 * text or from the text of a raised script exception. Refusals come in two kinds: some calls log a
 * message and leave the mesh as it was, others raise, and the tests state which is expected.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace meshreftests
{
using OrvaneEngine::BoneWeight;
using OrvaneEngine::CombineInstance;
using OrvaneEngine::Mesh;
using OrvaneEngine::MeshTopology;
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::Vector4;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

class MeshRefTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // A quad of four vertices with two UV channels.
    static Mesh Quad()
    {
        Mesh mesh;
        // The refusal texts checked below contain this name.
        mesh.set_name("quad");
        // Vertices go in before the UVs, since a UV list whose length differs from the vertex
        // count is not stored.
        mesh.set_vertices({Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0)});
        // Only channel 0 is filled; the UV test counts on channel 2 being absent.
        mesh.set_uv({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
        mesh.set_triangles({0, 1, 2, 2, 3, 0});
        return mesh;
    }
};

TEST_F(MeshRefTest, TheHandleWritesTheEngineMeshAndCopiesShareIt)
{
    Mesh mesh = Quad();
    const Mesh alias = mesh;
    ::Mesh& native = mesh.Native();
    EXPECT_EQ(&alias.Native(), &native);
    EXPECT_EQ(native.GetVertexCount(), 4u);
    // The setter is const because it changes the engine mesh, not the handle, so even a const copy
    // can write. These vertices lie 5 further along x than the quad's, which makes a stale box
    // visible: its centre stays at x = 0.5 until RecalculateBounds moves it to 5.5.
    alias.set_vertices({Vector3(5, 0, 0), Vector3(5, 1, 0), Vector3(6, 1, 0), Vector3(6, 0, 0)});
    EXPECT_EQ(mesh.get_vertices()[2], Vector3(6, 1, 0));
    EXPECT_EQ(mesh.get_bounds().get_center(), Vector3(0.5f, 0.5f, 0)) << "the same count keeps the box";
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.get_bounds().get_center(), Vector3(5.5f, 0.5f, 0));
    EXPECT_EQ(Mesh::Of(&native), mesh) << "one wrapper per engine mesh";
    // Destroying through one handle ends the mesh for its copies too. From here on only the
    // handles may be used, not native.
    ObjectRefBase::DestroyImmediate(mesh);
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with that type name; the message after it is left open.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { alias.get_vertexCount(); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { alias.SetUVs(0, static_cast<std::vector<Vector2>*>(nullptr)); })
                  .rfind("NullReferenceException", 0),
              0u);
}

TEST_F(MeshRefTest, ChannelsStoredPackedReadBackAsFloats)
{
    Mesh mesh = Quad();
    ::Mesh& native = mesh.Native();
    // Normals kept as four half floats each, as a loaded mesh may hold them: (0, 0, -1).
    native.CreateCustomFormatChannel(kShaderChannelNormal, kChannelFormatFloat16, 4);
    // Fetched after the channel is created, because the data pointer and the stride depend on the
    // new layout.
    VertexData& data = native.GetWritableVertexData();
    uint8_t* at = data.GetChannelDataPtr(kShaderChannelNormal);
    ASSERT_NE(at, nullptr);
    // 0xBC00 is -1 as a half float: sign bit set, biased exponent 15 for 2^0, no fraction.
    const uint16_t half[4] = {0, 0, 0xBC00, 0};
    // Steps by the channel's stride rather than by the 8 bytes of one normal, as data of other
    // channels may lie in between.
    for (uint32_t v = 0; v < 4; ++v)
        std::memcpy(at + v * data.GetChannelStride(kShaderChannelNormal), half, sizeof(half));
    EXPECT_EQ(mesh.get_normals(), std::vector<Vector3>(4, Vector3(0, 0, -1)));
    EXPECT_TRUE(mesh.get_tangents().empty()) << "a channel the mesh lacks reads as an empty array";
}

TEST_F(MeshRefTest, UVListsReadAndWriteAsTheChannelsAllow)
{
    struct Case
    {
        const char* what;
        int channel;
        bool readable;
        size_t expected;
        size_t logs;
    };
    // An absent channel and one outside the layout both give an empty list without a log; the
    // unreadable mesh empties the list too, but logs.
    const Case cases[] = {
        {"channel 0 present", 0, true, 4, 0},
        {"channel 2 absent", 2, true, 0, 0},
        {"channel 4 outside the layout", 4, true, 0, 0},
        {"channel -1 outside the layout", -1, true, 0, 0},
        {"not readable", 0, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mesh mesh = Quad();
        mesh.Native().SetIsReadable(c.readable);
        // Nine filler entries, more than the four vertices, show that GetUVs replaces the old
        // contents instead of adding to them or keeping a tail.
        std::vector<Vector3> list(9, Vector3(7, 7, 7));
        CapturedLog log;
        mesh.GetUVs(c.channel, &list);
        EXPECT_EQ(list.size(), c.expected);
        EXPECT_EQ(log.Count("Not allowed to access uv on mesh 'quad'"), c.logs);
        if (c.expected == 4)
        {
            EXPECT_EQ(list[2], Vector3(1, 1, 0)) << "two stored components, the third padded with 0";
        }
    }

    Mesh mesh = Quad();
    // A channel may be written with one vector type and read with another: (1, 2, 3, 4) read as
    // Vector2 keeps the first two components.
    std::vector<Vector4> third(4, Vector4(1, 2, 3, 4));
    mesh.SetUVs(2, &third);
    std::vector<Vector2> read;
    mesh.GetUVs(2, &read);
    EXPECT_EQ(read, std::vector<Vector2>(4, Vector2(1, 2))) << "with the channel, exactly vertexCount vectors";

    CapturedLog log;
    const std::vector<Vector2> three(3);
    mesh.SetUVs(0, &three);
    EXPECT_EQ(mesh.get_uv().size(), 4u) << "a count other than vertexCount leaves the channel";
    EXPECT_TRUE(log.Contains("Mesh.uv is out of bounds"));
    const std::vector<Vector2> none;
    {
        // A capture of its own, since the outer log already holds a text containing "Mesh".
        CapturedLog quiet;
        mesh.SetUVs(4, &third);
        EXPECT_FALSE(quiet.Contains("Mesh")) << "channel 4 does nothing and says nothing";
    }
    mesh.SetUVs(0, &none);
    EXPECT_TRUE(mesh.get_uv().empty()) << "an empty list removes the channel";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { mesh.GetUVs(0, static_cast<std::vector<Vector2>*>(nullptr)); })
                  .rfind("ArgumentException", 0),
              0u);
}

TEST_F(MeshRefTest, ReadableOnlyMembersRefuseWithTheirTextAndChangeNothing)
{
    struct Case
    {
        const char* message;
        std::function<void(const Mesh&)> call;
    };
    // The setters would leave a visible trace if let through: set_vertices({}) would empty the
    // mesh, and the index setters would leave three indices instead of six.
    const std::vector<Case> cases = {
        {"Not allowed to access vertices on mesh 'quad'", [](const Mesh& m) { m.set_vertices({}); }},
        {"Not allowed to access normals on mesh 'quad'", [](const Mesh& m) { m.get_normals(); }},
        {"Not allowed to access colors on mesh 'quad'", [](const Mesh& m) { m.get_colors32(); }},
        {"Not allowed to access triangles on mesh 'quad'",
         [](const Mesh& m) {
             m.set_triangles({0, 1, 2});
         }},
        {"Not allowed to call GetTriangles() on mesh 'quad'", [](const Mesh& m) { m.GetTriangles(0); }},
        {"Not allowed to call SetTriangles() on mesh 'quad'",
         [](const Mesh& m) {
             m.SetTriangles({0, 1, 2}, 0);
         }},
        {"Not allowed to call GetIndices() on mesh 'quad'", [](const Mesh& m) { m.GetIndices(0); }},
        {"Not allowed to call RecalculateBounds() on mesh 'quad'", [](const Mesh& m) { m.RecalculateBounds(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        Mesh mesh = Quad();
        mesh.Native().SetIsReadable(false);
        CapturedLog log;
        c.call(mesh);
        EXPECT_EQ(log.Count(c.message), 1u);
        EXPECT_EQ(mesh.get_vertexCount(), 4);
        // GetIndices is refused on an unreadable mesh as well, so the flag goes back before the
        // indices are checked; get_vertexCount above works without it.
        mesh.Native().SetIsReadable(true);
        EXPECT_EQ(mesh.GetIndices(0), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    }
}

TEST_F(MeshRefTest, SubMeshesTopologyAndTheirRefusals)
{
    Mesh mesh = Quad();
    mesh.set_subMeshCount(3);
    // Sub-mesh 2 is the last of three, so -1 and 3 below are the nearest indices outside the valid
    // range. The Triangles returned for them is a fallback, not the topology of a sub-mesh.
    mesh.SetIndices({0, 1, 2, 3}, MeshTopology::Quads, 2);
    EXPECT_EQ(mesh.GetTopology(2), MeshTopology::Quads);
    {
        CapturedLog log;
        EXPECT_EQ(mesh.GetTopology(-1), MeshTopology::Triangles);
        EXPECT_EQ(mesh.GetTopology(3), MeshTopology::Triangles);
        EXPECT_EQ(log.Count("Failed getting topology. Submesh index is out of bounds."), 2u);
    }
    {
        CapturedLog log;
        // A negative count is logged and ignored, unlike one that is too large, which raises.
        mesh.set_subMeshCount(-1);
        EXPECT_EQ(log.Count("subMeshCount can't be set to negative value"), 1u);
        EXPECT_EQ(mesh.get_subMeshCount(), 3);
    }
    mesh.set_triangles({3, 2, 1});
    EXPECT_EQ(mesh.get_subMeshCount(), 1) << "setting triangles keeps one sub-mesh";
    EXPECT_EQ(mesh.get_triangles(), (std::vector<int>{3, 2, 1}));
    CapturedLog log;
    EXPECT_TRUE(mesh.GetIndices(5).empty());
    EXPECT_TRUE(log.Contains("Submesh index is out of bounds"));
}

// Sub-mesh records are made when the count is set: a count no mesh could hold raises instead of
// asking for gigabytes, and leaves the sub-meshes as they were; counts up to the bound work.
TEST_F(MeshRefTest, SubMeshCountsNoMeshCouldHoldRaiseAndKeepTheSubMeshes)
{
    Mesh mesh = Quad();
    mesh.set_subMeshCount(3);
    mesh.SetIndices({0, 1, 2, 3}, MeshTopology::Quads, 2);
    // The last value is one above the bound; the loop after this one sets the bound itself, so
    // together they fix the limit exactly.
    for (const int count : {INT_MAX, INT_MAX - 1, Mesh::kMaxScriptSubMeshCount + 1})
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { mesh.set_subMeshCount(count); }).rfind("ArgumentException: ", 0), 0u);
        EXPECT_EQ(mesh.get_subMeshCount(), 3);
        EXPECT_EQ(mesh.GetTopology(2), MeshTopology::Quads);
        EXPECT_EQ(mesh.GetIndices(2), (std::vector<int>{0, 1, 2, 3}));
    }
    // The order matters: 4 comes last and shrinks the mesh from the bound. Sub-mesh 2 survives
    // that too, since its index is below 4.
    for (const int count : {1000, Mesh::kMaxScriptSubMeshCount, 4})
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { mesh.set_subMeshCount(count); }), "");
        EXPECT_EQ(mesh.get_subMeshCount(), count);
        EXPECT_EQ(mesh.GetIndices(2), (std::vector<int>{0, 1, 2, 3})) << "growing keeps the sub-meshes there were";
    }
}

TEST_F(MeshRefTest, BlendShapeFramesAppendOnlyToTheLastChannel)
{
    Mesh mesh = Quad();
    const std::vector<Vector3> deltas(4, Vector3(0, 0, 1));
    // Adding under the name of the last shape appends a frame to it, so these calls make shape 0,
    // "a", with weights 10 and 20, and shape 1, "b", with weight 5.
    mesh.AddBlendShapeFrame("a", 10, &deltas, nullptr, nullptr);
    mesh.AddBlendShapeFrame("a", 20, &deltas, nullptr, nullptr);
    mesh.AddBlendShapeFrame("b", 5, &deltas, nullptr, nullptr);
    EXPECT_EQ(mesh.get_blendShapeCount(), 2);
    EXPECT_EQ(mesh.GetBlendShapeFrameCount(0), 2);
    EXPECT_EQ(mesh.GetBlendShapeFrameCount(1), 1);
    EXPECT_EQ(mesh.GetBlendShapeFrameWeight(0, 1), 20.0f);
    EXPECT_EQ(mesh.GetBlendShapeIndex("b"), 1);

    struct Case
    {
        const char* raised;
        std::function<void()> call;
    };
    const std::vector<Vector3> three(3);
    std::vector<Vector3> out(4);
    // "a" is refused because "b" was added after it, and weight 5 for "b" because it equals the
    // previous weight instead of exceeding it. Index 2 is one past shapes 0 and 1, and frame 1 is
    // one past the only frame of "b".
    const std::vector<Case> cases = {
        {"ArgumentException: Blend shape name already exists",
         [&] { mesh.AddBlendShapeFrame("a", 30, &deltas, nullptr, nullptr); }},
        {"ArgumentException: Blend shape frame weight must be greather than previous frame weight",
         [&] { mesh.AddBlendShapeFrame("b", 5, &deltas, nullptr, nullptr); }},
        {"ArgumentException: AddBlendShape() input arrays size must match mesh vertex count",
         [&] { mesh.AddBlendShapeFrame("c", 1, &three, nullptr, nullptr); }},
        {"ArgumentException: Blend shape index out of range.", [&] { mesh.GetBlendShapeName(2); }},
        {"ArgumentException: Blend shape frame index out of range.", [&] { mesh.GetBlendShapeFrameWeight(1, 1); }},
        {"ArgumentException: GetBlendShapeFrameVertices() output arrays size must match mesh vertex count",
         [&]
         {
             std::vector<Vector3> short3(3);
             mesh.GetBlendShapeFrameVertices(0, 0, &short3, nullptr, nullptr);
         }},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised);
        EXPECT_EQ(mesh.get_blendShapeCount(), 2) << c.raised;
    }
    // out already has four entries, because the call rejects a list of another length rather than
    // resizing it.
    mesh.GetBlendShapeFrameVertices(0, 1, &out, nullptr, nullptr);
    EXPECT_EQ(out[3], Vector3(0, 0, 1));
}

TEST_F(MeshRefTest, BoneWeightsCompareApproximatelyWithEqualsAndExactlyWithEquals)
{
    const BoneWeight a;
    BoneWeight b;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Equals(b));
    b.weight2 = 1e-7f;
    EXPECT_TRUE(a == b) << "within the vector tolerance";
    EXPECT_FALSE(a.Equals(b));
    b.weight2 = 0;
    b.boneIndex3 = 1;
    // Bone indices are compared exactly, even by operator==; the tolerance is for weights.
    EXPECT_FALSE(a == b);
    EXPECT_EQ(b.GetHashCode(), 0) << "the fourth index is shifted right by one";
    b.boneIndex3 = 0;
    b.boneIndex1 = 1;
    b.weight0 = 1.0f;
    // Index 1 gives 1 << 2 = 4. The bits of 1.0f shifted left by 5 are cut to 0xF0000000, in
    // unsigned arithmetic so that dropping the high bits is well defined; the XOR is 0xF0000004.
    EXPECT_EQ(b.GetHashCode(), (1 << 2) ^ static_cast<int>(0x3F800000u << 5));

    Mesh mesh = Quad();
    BoneWeight w;
    w.weight0 = 1;
    w.boneIndex0 = 3;
    mesh.set_boneWeights(std::vector<BoneWeight>(4, w));
    ASSERT_EQ(mesh.get_boneWeights().size(), 4u);
    EXPECT_TRUE(mesh.get_boneWeights()[1].Equals(w));
}

TEST_F(MeshRefTest, ADestroyedCombineInputReadsAsNullAndCombinesAsNoMesh)
{
    Mesh part = Quad();
    Mesh gone = Quad();
    std::vector<CombineInstance> inputs(2);
    inputs[0].set_mesh(part);
    inputs[1].set_mesh(gone);
    // Destroyed after it was put into the input: the instance does not keep the mesh alive and
    // must show the loss when it is read.
    ObjectRefBase::DestroyImmediate(gone);
    EXPECT_EQ(inputs[1].get_mesh(), nullptr);
    EXPECT_EQ(inputs[0].get_mesh(), part);

    Mesh target;
    target.CombineMeshes(&inputs, true, false);
    EXPECT_EQ(target.get_vertexCount(), 4) << "only the live input's vertices";
    EXPECT_EQ(target.get_triangles(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
}
} // namespace meshreftests
