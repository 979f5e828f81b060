/*
 * Drives Mesh through its public calls and checks vertex channels, bounds, index storage,
 * sub-meshes, shared data and user notification, and also tests the triangle stripper and the
 * radix sorter on their own. Tests built on the MeshTest fixture run with the object model
 * started, which NewMesh depends on, and with MeshUserComponent registered as a class that listens
 * for mesh changes. A mesh is normally given its positions first, because the other channels and
 * the indices are checked against the vertex count. Where a refusal is expected, a CapturedLog is
 * created before the call and its text compared. For the code paths that work on several elements
 * at a time, the expected result comes from a plain loop or from separate setter calls.
 */
#include "External/Tristripper/OrvaneRevisitedRadix.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace MeshTesting
{

// Produces the mesh through the object system, so the object model must be running: the fixture
// sees to that in its SetUp, and MeshIDTest starts it by hand.
Mesh& NewMesh()
{
    return *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// x is the index itself, so a position read back tells which vertex it came from; y repeats from 0
// to 6. Vertex 8 is (8, 1, 0).
std::vector<Vector3f> Positions(uint32_t n)
{
    std::vector<Vector3f> p(n);
    for (uint32_t i = 0; i < n; ++i)
        p[i] = Vector3f(static_cast<float>(i), static_cast<float>(i % 7), 0);
    return p;
}

using Triangle = std::tuple<uint32_t, uint32_t, uint32_t>;
// A triangle in a rotation-independent form that keeps its orientation.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    // Rotates the smallest index to the front without swapping any two: (2, 0, 1) becomes (0, 1,
    // 2), while the reversed triangle (0, 2, 1) stays as it is and so compares different.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}
} // namespace MeshTesting

namespace MeshTesting
{
// A mesh user that counts what it hears and may unlink itself while it is told.
class MeshUserComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(MeshUserComponent, Orvane::Component, 1960, "MeshUserComponent")
public:
    // The list node is built with the component itself as its owner, so code walking a mesh's user
    // list can get from the node to the object to notify.
    MeshUserComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode), node(this) {}
    static void InitializeClass()
    {
        // The handler is registered for this class ID, which is what makes the cast from void
        // pointer in OnModified valid. The message is declared without a parameter, so the handler
        // leaves its data unused.
        Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyMesh, &OnModified,
                                                   MessageIdentifier::kNoParameter);
    }
    static void OnModified(void* receiver, int, MessageData&)
    {
        auto* user = static_cast<MeshUserComponent*>(receiver);
        // Counted before the unlinking, so a user that leaves the list still has the message that
        // made it leave in its count.
        ++user->heard;
        if (user->unlinkWhenTold)
            user->node.RemoveFromList();
    }
    ListNode<Object> node;
    int heard = 0;
    bool unlinkWhenTold = false;
};

void RegisterMeshTestClasses()
{
    // StartObjectModel is given a single registration function, so this one calls the common
    // registration and then adds the mesh user to it.
    ObjectModelTesting::RegisterTestClasses();
    RegisterInitializeClassCallback(MeshUserComponent::kClassID, &MeshUserComponent::RegisterClass,
                                    &MeshUserComponent::InitializeClass, nullptr, nullptr);
}

class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&RegisterMeshTestClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};
} // namespace MeshTesting

ORVANE_IMPLEMENT_OBJECT(MeshTesting::MeshUserComponent, false)

using namespace MeshTesting;

TEST_F(MeshTest, AUserMayUnlinkItselfWhileTold)
{
    Mesh& mesh = NewMesh();
    auto* users = new MeshUserComponent*[3];
    for (int i = 0; i < 3; ++i)
    {
        users[i] = static_cast<MeshUserComponent*>(
            Object::Produce(MeshUserComponent::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.AddObjectUser(users[i]->node);
    }
    // The middle one of three is chosen so that there is a linked neighbour on both sides when it
    // drops out during the walk; both neighbours must still be told.
    users[1]->unlinkWhenTold = true;
    const auto p = Positions(3);
    mesh.SetVertices(p.data(), 3);
    // The second change comes after user 1 has left. The mesh had no normals to remove, yet the
    // call still counts as a change for the users that are linked.
    mesh.SetNormals(nullptr, 0);
    EXPECT_EQ(users[0]->heard, 2);
    EXPECT_EQ(users[1]->heard, 1);
    EXPECT_EQ(users[2]->heard, 2);
    EXPECT_FALSE(users[1]->node.IsInList());
    // Frees just the array of pointers; the components were produced by the object system and are
    // not deleted here.
    delete[] users;
}

TEST_F(MeshTest, NewMeshHasOneEmptySubmeshZeroBoundsAndBothDirtyBits)
{
    Mesh& mesh = NewMesh();
    ASSERT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh.GetLocalAABB().GetExtent(), Vector3f(0, 0, 0));
    EXPECT_TRUE(mesh.CanAccessFromScript());
    EXPECT_EQ(mesh.GetStateBits() & 3, 3);
}

TEST_F(MeshTest, VertexLimitIs65536)
{
    struct Case
    {
        uint32_t count;
        bool accepted;
    };
    // Pins the boundary from both sides: 65535 is the largest count taken and 65536 the first one
    // refused. After the refusal the new mesh still has 0 vertices, so nothing is taken over in
    // part.
    for (const Case c : {Case{65535, true}, Case{65536, false}})
    {
        Mesh& mesh = NewMesh();
        const std::vector<Vector3f> p(c.count);
        CapturedLog log;
        mesh.SetVertices(p.data(), c.count);
        EXPECT_EQ(mesh.GetVertexCount(), c.accepted ? c.count : 0u);
        EXPECT_EQ(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."),
                  !c.accepted);
    }
}

TEST_F(MeshTest, ShrinkingBelowAnIndexInUseIsRefused)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(4);
    mesh.SetVertices(p.data(), 4);
    // Vertex 2 is not named, but vertex 3 is, so the highest index in use decides: at least four
    // vertices must remain.
    const uint16_t indices[3] = {0, 1, 3};
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles));
    CapturedLog log;
    // Three vertices would leave index 3 pointing past the end. The whole call is refused and the
    // mesh keeps its four vertices.
    mesh.SetVertices(p.data(), 3);
    EXPECT_TRUE(log.Contains("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                             "referenced by the triangles array."));
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
}

TEST_F(MeshTest, GrowingGivesNewVerticesWhiteColoursAndZeroNormalsAndUvs)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(5);
    mesh.SetVertices(p.data(), 3);
    const std::vector<ColorRGBA32> colors(3, ColorRGBA32(1, 2, 3, 4));
    const std::vector<Vector3f> normals(3, Vector3f(0, 1, 0));
    const std::vector<Vector2f> uvs(3, Vector2f(0.5f, 0.5f));
    mesh.SetColors(colors.data(), 3);
    mesh.SetNormals(normals.data(), 3);
    mesh.SetUv(0, uvs.data(), 3);
    // Grows the mesh from 3 to 5 vertices with the other channels already present, so their values
    // for vertices 0 to 2 must be carried over and vertices 3 and 4 filled in.
    mesh.SetVertices(p.data(), 5);
    std::vector<ColorRGBA32> c(5);
    mesh.ExtractColorArray(c.data());
    EXPECT_EQ(c[2], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(c[3], ColorRGBA32(255, 255, 255, 255));
    std::vector<float> uv(10);
    mesh.ExtractUvArray(0, uv.data(), 2);
    // Two floats per vertex: entry 4 is the u of vertex 2, the last old one, entry 6 the u of
    // vertex 3 and entry 9 the v of vertex 4, both new.
    EXPECT_EQ(uv[4], 0.5f);
    EXPECT_EQ(uv[6], 0.0f);
    EXPECT_EQ(uv[9], 0.0f);
}

TEST_F(MeshTest, SetterCountMismatchNamesTheChannel)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(4);
    mesh.SetVertices(p.data(), 4);
    const std::vector<Vector3f> normals(3);
    const std::vector<float> uvs(6);
    CapturedLog log;
    mesh.SetNormals(normals.data(), 3);
    // The arguments are channel 2, two components and three vertices, against four in the mesh.
    // Channels are numbered from 0 in the call but from 1 in the message, so channel 2 is reported
    // as uv3.
    mesh.SetUv(2, uvs.data(), 2, 3);
    EXPECT_TRUE(log.Contains("Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                             "Mesh.vertices array."));
    EXPECT_TRUE(log.Contains("Mesh.uv3 is out of bounds."));
    // The refusal comes before the channel is added, so a failed set leaves no normals channel
    // behind.
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelNormal));
}

TEST_F(MeshTest, UvWithThreeComponentsAndNullNormalsRemoveTheChannel)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(2);
    mesh.SetVertices(p.data(), 2);
    const float uvw[6] = {1, 2, 3, 4, 5, 6};
    // Three components for each of two vertices, which uses all six floats.
    mesh.SetUv(0, uvw, 3, 2);
    EXPECT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0).dimension, 3);
    const std::vector<Vector3f> normals(2, Vector3f(0, 0, 1));
    mesh.SetNormals(normals.data(), 2);
    // Setting the positions, coordinates and normals marks the vertices dirty too, so the bits are
    // cleared here; the bit tested below can then only come from removing the channel.
    mesh.ClearDirtyBits();
    mesh.SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelNormal));
    EXPECT_TRUE(mesh.GetStateBits() & Mesh::kVerticesDirty);
    float back[6];
    mesh.ExtractUvArray(0, back, 3);
    // The third component of vertex 1. It must survive the removal of the normals, which changes
    // what the vertex data holds.
    EXPECT_EQ(back[5], 6.0f);
}

TEST_F(MeshTest, SameCountKeepsBoundsUntilRecalculated)
{
    Mesh& mesh = NewMesh();
    std::vector<Vector3f> p = {Vector3f(0, 0, 0), Vector3f(2, 2, 2)};
    mesh.SetVertices(p.data(), 2);
    EXPECT_EQ(mesh.GetLocalAABB().GetExtent(), Vector3f(1, 1, 1));
    p[1] = Vector3f(4, 4, 4);
    // The count stays at 2, so the box is left as it was although vertex 1 has moved to (4, 4, 4):
    // the extent remains 1 until RecalculateBounds makes it 2.
    mesh.SetVertices(p.data(), 2);
    EXPECT_EQ(mesh.GetLocalAABB().GetExtent(), Vector3f(1, 1, 1));
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetLocalAABB().GetExtent(), Vector3f(2, 2, 2));
    // Blend-shape displaced positions are part of the bounds.
    BlendShapeVertex shape;
    // The shape moves vertex 1 from (4, 4, 4) by (4, 0, 0), which takes the maximum to (8, 4, 4).
    shape.index = 1;
    shape.vertex = Vector3f(4, 0, 0);
    mesh.GetWritableBlendShapeData().vertices.push_back(shape);
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetLocalAABB().GetMax(), Vector3f(8, 4, 4));
}

// The box of new positions comes from the copy; each count puts the extremes in another lane
// of the four-at-a-time fold or in the tail after it, and a NaN component never enters the box.
TEST_F(MeshTest, BoundsOfNewPositionsMatchEveryPositionAndSubmeshIndices)
{
    // Counts up to 11 give nothing but a tail, exact groups of four, and two groups followed by a
    // tail of three.
    for (uint32_t n = 1; n <= 11; ++n)
    {
        for (uint32_t extreme = 0; extreme < n; ++extreme)
        {
            Mesh& mesh = NewMesh();
            std::vector<Vector3f> p(n, Vector3f(1, 2, 3));
            p[extreme] = Vector3f(-5, 7, -9);
            // The second extreme mirrors the first and is written after it. Where both fall on the
            // same vertex, as in the middle of an odd count, this one stands and the first is
            // gone; the expected box is computed from the final array, so it still fits.
            p[n - 1 - extreme] = Vector3f(6, -8, 10);
            // The NaN can hit an extreme: with n = 4 and extreme = 1 it lands on vertex 2 and
            // takes the -8 out of the box, so the lowest y becomes 2. From three vertices on,
            // other y values remain to form the box.
            if (n > 2)
                p[(extreme + 1) % n].y = std::numeric_limits<float>::quiet_NaN();
            mesh.SetVertices(p.data(), n);
            const float inf = std::numeric_limits<float>::infinity();
            // Starts from the inverted box, so the first real value replaces both ends. The
            // comparison of a component with itself below is false for NaN, which keeps it out of
            // the expected box.
            Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
            for (const Vector3f& q : p)
                for (int k = 0; k < 3; ++k)
                    if (q[k] == q[k])
                    {
                        lo[k] = std::min(lo[k], q[k]);
                        hi[k] = std::max(hi[k], q[k]);
                    }
            EXPECT_EQ(mesh.GetLocalAABB().GetMin(), lo) << n << " " << extreme;
            EXPECT_EQ(mesh.GetLocalAABB().GetMax(), hi) << n << " " << extreme;
            // One submesh naming every vertex gets the same box, before and after recalculating.
            std::vector<uint16_t> all(n);
            // The indices run backwards, so the first vertex and the vertex count have to come
            // from the lowest and highest index rather than from the first and last in the list.
            for (uint32_t i = 0; i < n; ++i)
                all[i] = static_cast<uint16_t>(n - 1 - i);
            // Points are used because n takes any value from 1 to 11, and a triangle list needs a
            // multiple of three.
            ASSERT_TRUE(mesh.SetIndices(all.data(), n, 0, kPrimitivePoints));
            EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 0u);
            EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, n);
            EXPECT_EQ(mesh.GetSubMesh(0).localAABB.GetMin(), lo) << n << " " << extreme;
            mesh.RecalculateBounds();
            EXPECT_EQ(mesh.GetLocalAABB().GetMax(), hi) << n << " " << extreme;
            EXPECT_EQ(mesh.GetSubMesh(0).localAABB.GetMax(), hi) << n << " " << extreme;
        }
    }
}

// A refill's recalculation keeps the sub-mesh box SetIndices just folded, but only while nothing
// it was folded from has changed since: after each change below the sub-mesh boxes must be those
// of the positions their indices name now (empty where the positions are not float x 3).
TEST_F(MeshTest, ASubMeshBoxKeptFromSetIndicesFollowsEveryLaterChange)
{
    // The two sets differ in vertices 0 to 3 so that a stale box shows. Sub-mesh 0 names vertices
    // 0, 1 and 2: in the second set these span (-4, 0, -6) to (2, 5, 1), so its centre becomes
    // (-1, 2.5, -2.5) and its extent (3, 2.5, 3.5).
    const std::vector<Vector3f> before = {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(3, 3, 3)};
    const std::vector<Vector3f> after = {Vector3f(-4, 0, 0), Vector3f(1, 5, 1), Vector3f(2, 2, -6), Vector3f(3, 3, 7)};
    const uint16_t first[3] = {0, 1, 2}, second[3] = {1, 2, 3}, other[3] = {0, 3, 3};
    struct Case
    {
        const char* name;
        void (*change)(Mesh&, const std::vector<Vector3f>&, const uint16_t*);
    };
    // Each case is one way in which a kept box could go out of date: new positions, a new copy of
    // the data, another position format, new indices, or another set of sub-meshes. The first case
    // changes nothing and checks that keeping the box is right at all.
    const Case cases[] = {
        {"nothing", [](Mesh&, const std::vector<Vector3f>&, const uint16_t*) {}},
        {"positions set again", [](Mesh& m, const std::vector<Vector3f>& p, const uint16_t*)
         { m.SetVertices(p.data(), 4); }},
        {"positions written in place",
         [](Mesh& m, const std::vector<Vector3f>& p, const uint16_t*)
         {
             // Steps by the channel's stride instead of the size of a position, since the channel
             // may be interleaved with others.
             VertexData& v = m.GetWritableVertexData();
             for (uint32_t i = 0; i < 4; ++i)
                 std::memcpy(v.GetChannelDataPtr(kShaderChannelVertex) + size_t(i) * v.GetChannelStride(kShaderChannelVertex),
                             &p[i], sizeof(Vector3f));
             // Writing through the pointer does not pass through a setter, so the mesh is told
             // here that its positions have changed.
             m.SetChannelsDirty(1u << kShaderChannelVertex, false);
         }},
        {"positions written in place while a holder keeps the old ones",
         [](Mesh& m, const std::vector<Vector3f>& p, const uint16_t*)
         {
             // The extra reference makes the data shared, so the write goes to a copy while the
             // holder keeps the old positions. The sub-mesh box has to follow the mesh's own data,
             // in which vertex 0 is now at (-4, 0, 0).
             SharedMeshData* held = m.AcquireSharedMeshData();
             VertexData& v = m.GetWritableVertexData();
             std::memcpy(v.GetChannelDataPtr(kShaderChannelVertex), &p[0], sizeof(Vector3f));
             // Gives back the reference taken above; without it the old data would keep a holder
             // for good.
             held->Release();
         }},
        {"positions made half floats", [](Mesh& m, const std::vector<Vector3f>&, const uint16_t*)
         { m.CreateCustomFormatChannel(kShaderChannelVertex, kChannelFormatFloat16, 3); }},
        {"the first sub-mesh's indices set without bounds",
         [](Mesh& m, const std::vector<Vector3f>&, const uint16_t* o)
         { m.SetIndicesComplex(o, 3, 0, kPrimitiveTriangles, Mesh::k16BitIndices | Mesh::kDontRecalculateBounds); }},
        {"the second sub-mesh's indices", [](Mesh& m, const std::vector<Vector3f>&, const uint16_t* o)
         { m.SetIndices(o, 3, 1, kPrimitiveTriangles); }},
        {"sub-meshes dropped and added", [](Mesh& m, const std::vector<Vector3f>&, const uint16_t*)
         { m.SetSubMeshCount(1, false), m.SetSubMeshCount(2, false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = NewMesh();
        mesh.SetVertices(before.data(), 4);
        // The second sub-mesh must exist before its indices are set, because an index past the
        // sub-mesh count is refused.
        mesh.SetSubMeshCount(2);
        ASSERT_TRUE(mesh.SetIndices(first, 3, 0, kPrimitiveTriangles));
        ASSERT_TRUE(mesh.SetIndices(second, 3, 1, kPrimitiveTriangles));
        c.change(mesh, after, other);
        mesh.RecalculateBounds();
        // Read after the change, because one case turns the positions into half floats and then a
        // different box is expected.
        const ChannelInfo& info = mesh.GetVertexData().GetChannel(kShaderChannelVertex);
        std::vector<Vector3f> now(4);
        mesh.ExtractVertexArray(now.data());
        for (int s = 0; s < mesh.GetSubMeshCount(); ++s)
        {
            std::vector<uint32_t> indices;
            mesh.GetIndices(indices, s);
            // The default box is the expected one when the positions are not floats or the
            // sub-mesh has no indices, as for sub-mesh 1 after it was dropped and added again.
            AABB expected;
            if (info.format == kChannelFormatFloat && !indices.empty())
            {
                Vector3f lo = now[indices[0]], hi = lo;
                for (const uint32_t i : indices)
                    for (int k = 0; k < 3; ++k)
                    {
                        lo[k] = std::min(lo[k], now[i][k]);
                        hi[k] = std::max(hi[k], now[i][k]);
                    }
                // The centre and extent are halves of small whole numbers, which floats hold
                // exactly, so the comparison below can ask for equality.
                expected = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
            }
            EXPECT_EQ(mesh.GetSubMesh(s).localAABB.GetCenter(), expected.GetCenter()) << "sub-mesh " << s;
            EXPECT_EQ(mesh.GetSubMesh(s).localAABB.GetExtent(), expected.GetExtent()) << "sub-mesh " << s;
        }
    }
}

TEST_F(MeshTest, RecalculateNormalsOfOneTriangle)
{
    Mesh& mesh = NewMesh();
    // The edges from vertex 0 are (1, 0, 0) and (0, 1, 0), whose cross product is (0, 0, 1). With
    // the index order reversed the normal would point the other way.
    const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh.SetVertices(p, 3);
    const uint16_t indices[3] = {0, 1, 2};
    mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles);
    mesh.RecalculateNormals();
    const SharedMeshData& data = mesh.GetSharedMeshData();
    for (uint32_t v = 0; v < 3; ++v)
    {
        // The channel pointer is a byte pointer into the vertex data, so the normal is copied out
        // rather than read through a cast.
        Vector3f n;
        std::memcpy(&n, data.GetChannelPointer(kShaderChannelNormal, v), sizeof(n));
        EXPECT_EQ(n, Vector3f(0, 0, 1)) << v;
    }
}

TEST_F(MeshTest, CopyTransformedScalesPositionsKeepsUnitNormalsAndSourceBounds)
{
    Mesh& source = NewMesh();
    const Vector3f p[2] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const Vector3f n[2] = {Vector3f(0, 0, 1), Vector3f(0, 1, 0)};
    source.SetVertices(p, 2);
    source.SetNormals(n, 2);
    Mesh& copy = NewMesh();
    Matrix4x4f scale;
    // A uniform scale of 2 doubles the positions, and would make the normals two units long if
    // they were transformed and left as they are.
    scale.SetScale(Vector3f(2, 2, 2));
    copy.CopyTransformed(source, scale);
    std::vector<Vector3f> out(2);
    copy.ExtractVertexArray(out.data());
    EXPECT_EQ(out[0], Vector3f(2, 0, 0));
    Vector3f normal;
    std::memcpy(&normal, copy.GetSharedMeshData().GetChannelPointer(kShaderChannelNormal, 1), sizeof(normal));
    EXPECT_FLOAT_EQ(normal.y, 1.0f);
    // The box is taken over from the source, not computed from the scaled positions: its centre
    // stays at (0.5, 0.5, 0) although the copy's vertices are twice as far out.
    EXPECT_EQ(copy.GetLocalAABB().GetCenter(), source.GetLocalAABB().GetCenter());
    EXPECT_EQ(copy.GetLocalAABB().GetExtent(), source.GetLocalAABB().GetExtent());
}

TEST_F(MeshTest, InstantiatedMeshIsNamedInstanceAndMadeOnce)
{
    Mesh& mesh = NewMesh();
    mesh.SetName("Quad");
    const auto p = Positions(3);
    mesh.SetVertices(p.data(), 3);
    Mesh& owner = NewMesh();
    Mesh* first = Mesh::GetInstantiatedMesh(&mesh, owner);
    // Passing the instance back with the same owner returns it as it is, so repeated calls make no
    // further copies and the name does not gain a second suffix.
    Mesh* second = Mesh::GetInstantiatedMesh(first, owner);
    ASSERT_NE(first, &mesh);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first->GetName(), "Quad Instance");
    EXPECT_EQ(first->GetVertexCount(), 3u);
}

TEST_F(MeshTest, HeldReferenceSeesOldDataAndCountReturnsToOne)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(2);
    mesh.SetVertices(p.data(), 2);
    const ColorRGBA32 red[2] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)};
    mesh.SetColors(red, 2);
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    // One reference belongs to the mesh and one to the holder.
    EXPECT_EQ(held->GetRefCount(), 2);
    const ColorRGBA32 blue[2] = {ColorRGBA32(0, 0, 255, 255), ColorRGBA32(0, 0, 255, 255)};
    // With the data shared, the mesh moves to a copy before it writes, so the holder goes on
    // seeing red.
    mesh.SetColors(blue, 2);
    // Byte 0 of a colour is red and byte 2 is blue: the held data still starts with 255 for red,
    // and the mesh's own now has 255 in the blue place.
    EXPECT_EQ(held->GetChannelPointer(kShaderChannelColor, 0)[0], 255);
    EXPECT_EQ(mesh.GetSharedMeshData().GetChannelPointer(kShaderChannelColor, 0)[2], 255);
    held->Release();
    // After the write the mesh has its own data, which the holder was never counted on, so its
    // count is 1.
    EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), 1);
}

TEST_F(MeshTest, FloatColoursAreStoredAsFloatAndReadBackAsBytes)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(1);
    mesh.SetVertices(p.data(), 1);
    const ColorRGBAf c(1.0f, 0.5f, 0.0f, 1.0f);
    mesh.SetColors(&c, 1);
    EXPECT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat);
    ColorRGBA32 bytes;
    mesh.ExtractColorArray(&bytes);
    // The half becomes 0.5 * 255 = 127.5, which is rounded up to 128 rather than cut to 127.
    EXPECT_EQ(bytes, ColorRGBA32(255, 128, 0, 255));
}

TEST_F(MeshTest, ClearKeepingLayoutLeavesChannelsAndOneSubmesh)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(4);
    mesh.SetVertices(p.data(), 4);
    mesh.SetSubMeshCount(2);
    // Keeping the layout drops the vertices but leaves the channel in place with a count of 0. The
    // two sub-meshes go back to the single one a new mesh has.
    mesh.Clear(true);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_TRUE(mesh.GetVertexData().HasChannel(kShaderChannelVertex));
    EXPECT_EQ(mesh.GetSubMeshCount(), 1);
    // Fills the mesh again so that the full clear has vertices and a channel to remove.
    mesh.SetVertices(p.data(), 4);
    mesh.Clear(false);
    EXPECT_EQ(mesh.GetAvailableChannels(), 0u);
}

// ---- Indices and submeshes ----

TEST_F(MeshTest, SettingMoreIndicesMovesTheFollowingSubmesh)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(10);
    mesh.SetVertices(p.data(), 10);
    mesh.SetSubMeshCount(2);
    const uint16_t a[3] = {0, 1, 2}, b[3] = {7, 8, 9}, six[6] = {0, 1, 2, 2, 3, 0};
    mesh.SetIndices(a, 3, 0, kPrimitiveTriangles);
    mesh.SetIndices(b, 3, 1, kPrimitiveTriangles);
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 6u);
    mesh.SetIndices(six, 6, 0, kPrimitiveTriangles);
    // Three 16-bit indices take 6 bytes and six take 12, so the second sub-mesh has to move up by
    // 6 bytes. Its own indices must arrive there unchanged.
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 12u);
    std::vector<uint32_t> out;
    mesh.GetIndices(out, 1);
    EXPECT_EQ(out, (std::vector<uint32_t>{7, 8, 9}));
}

TEST_F(MeshTest, IndexChecksAndMessages)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(4);
    mesh.SetVertices(p.data(), 4);
    struct Case
    {
        std::vector<uint32_t> indices;
        int subMesh;
        GfxPrimitiveType topology;
        const char* message; // null: accepted
    };
    // The cases run in turn on the same mesh, which has four vertices and one sub-mesh. Four
    // indices are wrong for triangles but make two lines; index 4 is the first past the vertices;
    // and sub-mesh 1 is the first past the count.
    const Case cases[] = {
        {{0, 1, 2, 3},
         0,
         kPrimitiveTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {{0, 1, 2, 3}, 0, kPrimitiveLines, nullptr},
        {{0, 1, 4},
         0,
         kPrimitiveTriangles,
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, "
         "VertexCount: 4"},
        {{0, 1, 2}, 1, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        const bool ok =
            mesh.SetIndices(c.indices.data(), static_cast<uint32_t>(c.indices.size()), c.subMesh, c.topology);
        EXPECT_EQ(ok, c.message == nullptr) << log.Text();
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        }
    }
    CapturedLog log;
    // A null array with a count other than zero is refused with a message instead of being read.
    EXPECT_FALSE(mesh.SetIndicesComplex(nullptr, 3, 0, kPrimitiveTriangles, 0));
    EXPECT_TRUE(log.Contains("failed setting triangles. triangles is NULL"));
}

TEST_F(MeshTest, VertexRangeAndPrimitiveCounts)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(10);
    mesh.SetVertices(p.data(), 10);
    // The order of the indices does not matter: the lowest is 5 and the highest 9, so the range
    // starts at 5 and holds 9 - 5 + 1 = 5 vertices, counting 6 and 8 although no index names them.
    const uint32_t range[3] = {5, 9, 7};
    mesh.SetIndices(range, 3, 0, kPrimitiveTriangles);
    EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 5u);
    EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 5u);
    EXPECT_EQ(GetPrimitiveCount(kPrimitiveLineStrip, 5), 4u);
    // Quads are counted as the triangles they become: seven indices make one whole quad, so two
    // triangles, and the remaining three are ignored. A line strip of five points has four lines.
    EXPECT_EQ(GetPrimitiveCount(kPrimitiveQuads, 7), 2u);
    uint32_t t[3];
    EXPECT_TRUE(mesh.ExtractTriangle(0, t));
    // The mesh has a single triangle, so number 1 is past the end and gives false.
    EXPECT_FALSE(mesh.ExtractTriangle(1, t));
}

TEST_F(MeshTest, SubmeshCountCutsAndAppends)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(6);
    mesh.SetVertices(p.data(), 6);
    mesh.SetSubMeshCount(3);
    const uint16_t a[3] = {0, 1, 2};
    for (int s = 0; s < 3; ++s)
        mesh.SetIndices(a, 3, s, kPrimitiveTriangles);
    mesh.SetSubMeshCount(1);
    // The three sub-meshes together held 18 bytes of indices; after the cut just the first one's 6
    // remain.
    EXPECT_EQ(mesh.GetSharedMeshData().GetIndexByteCount(), 6u);
    mesh.SetSubMeshCount(3);
    // Sub-meshes added later are empty and start where the existing indices end, at byte 6.
    EXPECT_EQ(mesh.GetSubMesh(2).firstByte, 6u);
    EXPECT_EQ(mesh.GetSubMesh(2).indexCount, 0u);
}

TEST_F(MeshTest, TrianglesOfListsQuadsAndStrips)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(6);
    mesh.SetVertices(p.data(), 6);
    mesh.SetSubMeshCount(2);
    const uint16_t tri[3] = {0, 1, 2}, quad[4] = {2, 3, 4, 5};
    mesh.SetIndices(tri, 3, 0, kPrimitiveTriangles);
    mesh.SetIndices(quad, 4, 1, kPrimitiveQuads);
    std::vector<uint32_t> out;
    mesh.GetTriangles(out);
    // The quad 2, 3, 4, 5 is split from its first corner into (2, 3, 4) and (2, 4, 5), which
    // follow the triangle of sub-mesh 0.
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 1, 2, 2, 3, 4, 2, 4, 5}));

    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<uint16_t> triangles;
    };
    // In 0, 1, 2, 2, 3 the windows (1, 2, 2) and (2, 2, 3) repeat an index and are skipped. In 0,
    // 1, 2, 3 the second window (1, 2, 3) comes out as (2, 1, 3), because odd windows of a strip
    // are wound the other way. Two indices make no triangle.
    const Case strips[] = {{{0, 1, 2, 2, 3}, {0, 1, 2}}, {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}}, {{0, 1}, {}}};
    for (const Case& c : strips)
    {
        std::vector<SubMesh> subMeshes(1);
        subMeshes[0].topology = kPrimitiveTriangleStrip;
        subMeshes[0].indexCount = static_cast<uint32_t>(c.strip.size());
        std::vector<uint16_t> indices = c.strip;
        // The new triangles are appended after the strip's indices, so the check below skips as
        // many entries as the strip had.
        ConvertSubMeshesToTriangles(subMeshes, indices);
        EXPECT_EQ(std::vector<uint16_t>(indices.begin() + static_cast<ptrdiff_t>(c.strip.size()), indices.end()),
                  c.triangles);
        std::vector<uint16_t> destripped;
        // The same strip goes through the separate conversion function too, which must give the
        // same triangles in the same order.
        Destripify(c.strip.data(), static_cast<uint32_t>(c.strip.size()), destripped);
        EXPECT_EQ(destripped, c.triangles);
    }
    CapturedLog log;
    const uint16_t lines[2] = {0, 1};
    // One sub-mesh of lines is enough for the message, although sub-mesh 0 still holds a triangle.
    mesh.SetIndices(lines, 2, 1, kPrimitiveLines);
    mesh.GetTriangles(out);
    EXPECT_TRUE(log.Contains("Failed getting triangles. Submesh topology is lines or points."));
}

// ---- Users ----

TEST_F(MeshTest, DeleteNotifiesIntermediateUsersAndUnlinksObjectUsers)
{
    Mesh& mesh = NewMesh();
    Mesh& user = NewMesh();
    // The node is a local that stands for a second mesh as user. The clean-up has to take it out
    // of the list, so that the list does not keep pointing at it.
    ListNode<Object> node(&user);
    mesh.AddObjectUser(node);
    mesh.MainThreadCleanup();
    EXPECT_FALSE(node.IsInList());
}

// ---- Stripifier ----

TEST(TriStripper, TwoTrianglesSharingAnEdgeMakeOneStrip)
{
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::vector<uint32_t> strip;
    ASSERT_TRUE(Stripify(indices, 6, strip));
    // Window 0 is (3, 2, 1), a rotation of the input's (2, 1, 3). Window 1 is (2, 1, 0), which
    // turned over for its odd place gives (1, 2, 0), a rotation of (0, 1, 2).
    EXPECT_EQ(strip, (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(TriStripper, SeparateTrianglesJoinWithDegenerates)
{
    const uint32_t indices[6] = {0, 1, 2, 3, 4, 5};
    std::vector<uint32_t> strip;
    ASSERT_TRUE(Stripify(indices, 6, strip));
    // The second triangle (5, 3, 4) starts at entry 6. That is an even place, so its winding is
    // kept; with one 5 fewer it would start at entry 5 and come out reversed.
    EXPECT_EQ(strip, (std::vector<uint32_t>{2, 0, 1, 1, 5, 5, 5, 3, 4}));
    const std::vector<uint16_t> narrow(strip.begin(), strip.end());
    // Nine entries give seven windows, and five of them repeat an index, which leaves two
    // triangles.
    EXPECT_EQ(CountTrianglesInStrip(narrow.data(), 9), 2);
    std::vector<uint32_t> triangles;
    Destripify(narrow.data(), 9, triangles);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{2, 0, 1, 5, 3, 4}));
}

TEST(TriStripper, RefusalsAndEdges)
{
    // Starts with an entry in it, so that the check for an empty list shows that a refusal clears
    // the output.
    std::vector<uint32_t> out = {9};
    const uint32_t shared[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4}; // edge {0, 1} in three triangles
    EXPECT_FALSE(Stripify(shared, 9, out));
    EXPECT_TRUE(out.empty());
    // Fewer than three indices hold no triangle, which is a refusal and not an empty strip.
    EXPECT_FALSE(Stripify(shared, 0, out));
    EXPECT_FALSE(Stripify(shared, 2, out));
    // Trailing indices are ignored.
    const uint32_t one[5] = {0, 1, 2, 7, 8};
    ASSERT_TRUE(Stripify(one, 5, out));
    EXPECT_EQ(out.size(), 3u);
}

TEST(TriStripper, SeededGridsKeepTheirOrientedTriangles)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        // The standard fixes the sequence of this generator for a given seed, so a failing grid is
        // the same one on each run.
        std::mt19937 random(seed);
        // A 20 x 25 grid of quads, each split along a random diagonal: 1,000 triangles.
        const uint32_t w = 21;
        std::vector<uint32_t> indices;
        for (uint32_t y = 0; y < 25; ++y)
            for (uint32_t x = 0; x < 20; ++x)
            {
                // a and b are neighbours in one row of vertices, c and d the ones in the next row.
                // Both ways of splitting list the corners with the same winding, so the grid is
                // evenly oriented whichever diagonal is taken.
                const uint32_t a = y * w + x, b = a + 1, c = a + w, d = c + 1;
                if (random() & 1)
                    indices.insert(indices.end(), {a, b, d, a, d, c});
                else
                    indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        std::vector<uint32_t> strip;
        ASSERT_TRUE(Stripify(indices.data(), static_cast<uint32_t>(indices.size()), strip));
        // Narrowing loses nothing: 21 by 26 vertices make 546, so the highest index is 545.
        const std::vector<uint16_t> narrow(strip.begin(), strip.end());
        std::vector<uint32_t> back;
        Destripify(narrow.data(), static_cast<uint32_t>(narrow.size()), back);
        // A strip may give the triangles in any order and starting at any corner, hence the
        // canonical form and the sorted sets. Multisets are used so that a triangle given twice is
        // noticed too.
        std::multiset<Triangle> expected, actual;
        for (size_t i = 0; i < indices.size(); i += 3)
            expected.insert(Canonical(indices[i], indices[i + 1], indices[i + 2]));
        for (size_t i = 0; i < back.size(); i += 3)
            actual.insert(Canonical(back[i], back[i + 1], back[i + 2]));
        EXPECT_EQ(actual, expected) << seed;
    }
}

TEST_F(MeshTest, ARefillOfAnUnchangedLayoutAllocatesNothing)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(40);
    const std::vector<ColorRGBA32> colors(40);
    const std::vector<Vector2f> uvs(40);
    std::vector<uint16_t> indices;
    // v runs from 0 to 36 in steps of three, giving 13 triangles with 39 indices; vertex 39 is not
    // named by any of them.
    for (uint16_t v = 0; v + 2 < 40; v += 3)
        indices.insert(indices.end(), {v, uint16_t(v + 1), uint16_t(v + 2)});
    const auto refill = [&]()
    {
        mesh.Clear(true);
        mesh.SetVertices(p.data(), 40);
        mesh.SetColors(colors.data(), 40);
        mesh.SetUv(0, uvs.data(), 40);
        mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
    };
    // The first run is allowed to allocate while it builds the layout and the buffers. The second
    // finds them in place, since the clear at its start keeps the layout, and just that run is
    // measured.
    refill();
    // The counter belongs to the calling thread, so allocations made by other threads meanwhile do
    // not disturb the comparison. Nothing but the refill may stand between the two readings.
    const uint64_t before = MemoryManager::GetThreadAllocationRequestCount();
    refill();
    EXPECT_EQ(MemoryManager::GetThreadAllocationRequestCount(), before);
    EXPECT_EQ(mesh.GetVertexCount(), 40u);
}

TEST_F(MeshTest, HalfChannelsBecomeFloatWithoutTheCapabilityAndIteratorsFollowTheFormat)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(2);
    mesh.SetVertices(p.data(), 2);
    mesh.CreateCustomFormatChannel(kShaderChannelNormal, kChannelFormatFloat16, 4);
    // Asking for three floats where four halves are stored gives a null iterator, so the bytes are
    // not read in the wrong format.
    EXPECT_TRUE(mesh.GetChannelBegin<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3).IsNull());
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are shared by the whole process, so the old value is put back straight
    // after the one call that needs the changed one.
    const bool saved = caps.hasHalfVertexFormat;
    caps.hasHalfVertexFormat = false;
    mesh.UpdateVertexFormat();
    caps.hasHalfVertexFormat = saved;
    EXPECT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelNormal).format, kChannelFormatFloat);
    // Four halves become three floats, so the conversion changes the number of components along
    // with the format: the fourth is dropped for a normal.
    EXPECT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelNormal).dimension, 3);
    auto begin = mesh.GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    auto end = mesh.GetChannelEnd<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
    std::vector<Vector3f> read;
    for (auto it = begin; it != end; ++it)
        read.push_back(*it);
    EXPECT_EQ(read, p);
    VertexBufferData data;
    mesh.GetVertexBufferData(data);
    EXPECT_EQ(data.vertexCount, 2u);
    // The buffer points at the mesh's own vertex data, not at a copy of it.
    EXPECT_EQ(data.buffer, mesh.GetVertexData().GetDataPtr());
}

TEST(RadixSorter, SignedKeysPutNegativesFirstAndRanksCarryToTheNextKey)
{
    RadixSorter sorter;
    EXPECT_EQ(sorter.Sort(nullptr, 0).GetRanks(), nullptr);
    // The keys are passed as unsigned, with the last argument telling the sorter that they are
    // signed; compared as unsigned numbers, the two negative ones would come last. The equal keys
    // 3 at places 0 and 4 keep their order.
    const int32_t keys[5] = {3, -1, 0x7FFFFFFF, -0x7FFFFFFF, 3};
    const uint32_t* ranks = sorter.Sort(reinterpret_cast<const uint32_t*>(keys), 5, true).GetRanks();
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 5), (std::vector<uint32_t>{3, 1, 0, 4, 2}));
    // A second key sorts stably on top of the first: equal second keys keep the first order.
    const uint32_t second[5] = {0, 1, 0, 1, 0};
    // The first pass left the order 3, 1, 0, 4, 2, whose second keys are 1, 1, 0, 0, 0. Moving the
    // zeros to the front without reordering equals gives 0, 4, 2 and then 3, 1.
    ranks = sorter.Sort(second, 5, false).GetRanks();
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 5), (std::vector<uint32_t>{0, 4, 2, 3, 1}));
}

namespace
{
// Lets floats be compared by their bits: the ordinary comparison calls 0 and -0 equal and finds a
// NaN different from itself.
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// Builds values that arithmetic would not reliably give, such as a NaN with chosen low bits.
float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}
} // namespace

// The UI vertex's six streams go into the block in one pass, vertex by vertex in wide pieces,
// their box folded on the way. Against the channels interleaved one float at a time and
// FoldPositions run over each run of 128 vertices as they go in: the same bytes to the bit
// (NaNs with payloads, negative zeros, subnormals), and the same box to the bit, the sign of a
// zero extreme included, for counts around the groups of four, the runs of 128 and the last
// vertex (whose wide reads would pass the streams' ends).
TEST_F(MeshTest, StreamsSetInOnePassLeaveTheBytesAndBoxOfTheChannelsOneByOne)
{
    const uint32_t nan = 0x7FA00005u, quietNan = 0xFFC00123u, subnormal = 0x00000007u, minusZero = 0x80000000u;
    // The last count, 260, makes two full runs of 128 and one group of four.
    for (const uint32_t count : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 127u, 128u, 129u, 131u, 260u})
    {
        SCOPED_TRACE(count);
        std::vector<Vector3f> p(count), n(count);
        std::vector<ColorRGBA32> c(count);
        std::vector<Vector2f> u0(count), u1(count);
        std::vector<Vector4f> t(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            // x is only ever a zero of either sign, so its box is zero with a sign that
            // depends on the order the fold meets them in; y and z take a NaN now and then.
            const bool negative = (i * 7 + i / 5) % 3 == 0;
            // Vertex 0 has x = -0 and vertex 1 has x = +0, so both signs meet from two vertices
            // on. The first NaN in y is at vertex 4 and the first in z at vertex 9, so the
            // smallest counts are free of them.
            p[i] = Vector3f(FromBits(negative ? minusZero : 0u), i % 11 == 4 ? FromBits(nan) : float(i % 13) - 6.5f,
                            i % 17 == 9 ? FromBits(quietNan) : 0.25f * float(i));
            // The index is mixed into the NaN's bits, so a value written to the wrong vertex
            // changes the bytes even though it would still be a NaN.
            n[i] = Vector3f(FromBits(nan + i), FromBits(minusZero), FromBits(subnormal));
            c[i] = ColorRGBA32(uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i ^ 0x5A));
            u0[i] = Vector2f(FromBits(quietNan + i), float(i) + 0.5f);
            u1[i] = Vector2f(FromBits(minusZero | i), FromBits(nan));
            t[i] = Vector4f(1.0f, FromBits(subnormal + i), FromBits(minusZero), FromBits(nan ^ i));
        }
        Mesh& fast = NewMesh();
        Mesh& plain = NewMesh();
        // Both meshes go through the same setters in the same order and so end up with the same
        // layout, which the byte comparison relies on.
        for (Mesh* m : {&fast, &plain})
        {
            m->SetVertices(p.data(), count);
            m->SetColors(c.data(), count);
            m->SetUv(0, u0.data(), count);
            m->SetUv(1, u1.data(), count);
            m->SetNormals(n.data(), count);
            m->SetTangents(t.data(), count);
        }
        const VertexData& laid = plain.GetVertexData();
        // The size of one vertex is 12 bytes of position, 4 of colour, 8 and 8 of coordinates, 12
        // of normal and 16 of tangent, together 60. The fold further down uses this number as its
        // step.
        ASSERT_EQ(laid.GetStream(0).stride, 60u) << "the fixture must have the UI vertex's usual layout";
        // Drops the vertices but keeps the channels, so that the one-pass call writes into the
        // layout it shares with the other mesh.
        fast.Clear(true);
        const Mesh::StreamSource sources[] = {
            {kShaderChannelVertex, kChannelFormatFloat, 3, p.data()},
            {kShaderChannelColor, kChannelFormatColor, 4, c.data()},
            {kShaderChannelTexCoord0, kChannelFormatFloat, 2, u0.data()},
            {kShaderChannelTexCoord1, kChannelFormatFloat, 2, u1.data()},
            {kShaderChannelNormal, kChannelFormatFloat, 3, n.data()},
            {kShaderChannelTangent, kChannelFormatFloat, 4, t.data()},
        };
        Mesh::PositionBox folded;
        ASSERT_TRUE(fast.SetVertexStreams(count, sources, 6, folded));
        const VertexData& got = fast.GetVertexData();
        ASSERT_EQ(got.GetDataSize(), laid.GetDataSize());
        // Compares raw memory, because NaNs would fail a comparison as floats. The padding behind
        // the last vertex is included, so a wide write that runs over into it and leaves something
        // different is caught.
        EXPECT_EQ(std::memcmp(got.GetDataPtr(), laid.GetDataPtr(), laid.GetDataSize() + kVertexDataPadding), 0);
        constexpr float kInf = std::numeric_limits<float>::infinity();
        float lo[3] = {kInf, kInf, kInf}, hi[3] = {-kInf, -kInf, -kInf};
        const uint8_t* positions = laid.GetChannelDataPtr(kShaderChannelVertex);
        for (uint32_t first = 0; first < count; first += 128)
        {
            // The last run is shorter when the count is no multiple of 128: 260 gives 128, 128 and
            // 4. lo and hi are carried from run to run, so the order in which the zeros are met
            // matches the one-pass call.
            const uint32_t run = std::min(128u, count - first);
            FoldPositions(positions + size_t(first) * 60, 60, run, nullptr, run, lo, hi);
        }
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(FloatBits(folded.lo[k]), FloatBits(lo[k])) << "lo " << k;
            EXPECT_EQ(FloatBits(folded.hi[k]), FloatBits(hi[k])) << "hi " << k;
        }
    }
}

// 32-bit indices are checked and stored eight and sixteen at a time: the sub-mesh's vertex
// range and the refusal must not depend on where in the list the extreme index sits, and the
// stored 16-bit values are the indices themselves.
// 16-bit indices are ranged sixteen at a time in two halves, then eight, then one by one: an
// extreme (low or high, below and above 32768) in each of those places sets the sub-mesh's
// vertex range, and one past the vertices is refused wherever it sits.
TEST_F(MeshTest, NarrowIndicesAreRangedWhereverTheirExtremesSit)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(60000);
    mesh.SetVertices(p.data(), 60000);
    struct Case
    {
        uint32_t count;
        uint32_t at;      // where the extreme goes
        uint32_t extreme; // its value
        bool accepted;
    };
    // The counts are multiples of three, as triangles need, and cover each stage: in 18 indices
    // places 3 and 9 lie in the two halves of the sixteen, in 24 place 20 lies in the group of
    // eight, and in 33 place 32 is a single one left over. 32767 and 32768 lie on either side of
    // the sign bit of a 16-bit number.
    const Case cases[] = {
        {18, 3, 59999, true},   {18, 9, 59999, true},  {18, 12, 0, true},      {33, 24, 40000, true},
        {33, 31, 7, true},      {24, 20, 50000, true}, {24, 17, 2, true},      {15, 14, 32768, true},
        {15, 6, 32767, true},   {33, 32, 59999, true}, {48, 40, 60000, false}, {24, 21, 60000, false},
        {33, 32, 65535, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.count << " indices, " << k.extreme << " at " << k.at);
        std::vector<uint16_t> indices(k.count);
        // The filler stays between 1000 and 1499, so the value put in below is the lowest or
        // highest of the list: 0, 2 and 7 are under it, the others above.
        for (uint32_t i = 0; i < k.count; ++i)
            indices[i] = static_cast<uint16_t>(1000 + (i * 37) % 500);
        indices[k.at] = static_cast<uint16_t>(k.extreme);
        // Created anew for each case, so the message of an earlier refusal cannot pass for this
        // one's.
        CapturedLog log;
        mesh.SetSubMeshCount(1);
        const bool set = mesh.SetIndices(indices.data(), k.count, 0, kPrimitiveTriangles);
        EXPECT_EQ(set, k.accepted);
        if (!k.accepted)
        {
            EXPECT_NE(log.Text().find("out of bounds vertices"), std::string::npos);
            continue;
        }
        const SubMesh& sm = mesh.GetSubMesh(0);
        const uint32_t lowest = *std::min_element(indices.begin(), indices.end());
        const uint32_t highest = *std::max_element(indices.begin(), indices.end());
        // The expected range comes from a plain search through the list. In the first case it runs
        // from 1000 to 59999, which is 59000 vertices.
        EXPECT_EQ(sm.firstVertex, lowest);
        EXPECT_EQ(sm.vertexCount, highest - lowest + 1);
    }
}

TEST_F(MeshTest, WideIndicesAreRangedAndStoredWhereverTheirExtremesSit)
{
    Mesh& mesh = NewMesh();
    const auto p = Positions(60000);
    mesh.SetVertices(p.data(), 60000);
    struct Case
    {
        uint32_t count;
        uint32_t at;      // where the extreme goes
        uint32_t extreme; // its value
        bool accepted;
    };
    // The last valid index is 59999, and the refused values are ones that a careless check would
    // let through: 0x80000000 and 0xFFFFFFFF are negative when taken as signed, and 0x00010005 cut
    // to 16 bits would be the valid index 5. The check must see all 32 bits before the indices are
    // narrowed.
    const Case cases[] = {
        {3, 1, 59999, true},          {18, 0, 0, true},
        {18, 17, 32768, true},        {33, 15, 32767, true},
        {33, 16, 40000, true},        {48, 47, 59999, true},
        {48, 5, 60000, false},        {48, 47, 60000, false},
        {21, 20, 0x80000000u, false}, {24, 9, 0xFFFFFFFFu, false},
        {30, 29, 0x00010005u, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.count << " indices, " << k.extreme << " at " << k.at);
        std::vector<uint32_t> indices(k.count);
        for (uint32_t i = 0; i < k.count; ++i)
            indices[i] = 1000 + (i * 37) % 500;
        indices[k.at] = k.extreme;
        CapturedLog log;
        mesh.SetSubMeshCount(1);
        const bool set = mesh.SetIndices(indices.data(), k.count, 0, kPrimitiveTriangles);
        EXPECT_EQ(set, k.accepted);
        if (!k.accepted)
        {
            EXPECT_NE(log.Text().find("out of bounds vertices"), std::string::npos);
            continue;
        }
        const SubMesh& sm = mesh.GetSubMesh(0);
        const uint32_t lowest = *std::min_element(indices.begin(), indices.end());
        const uint32_t highest = *std::max_element(indices.begin(), indices.end());
        EXPECT_EQ(sm.firstVertex, lowest);
        EXPECT_EQ(sm.vertexCount, highest - lowest + 1);
        // Reads the stored 16-bit values back as 32-bit ones, so an index that was moved or
        // altered while being narrowed in groups would show.
        std::vector<uint32_t> back;
        mesh.GetIndices(back, 0);
        EXPECT_EQ(back, indices);
    }
}

// Meshes made and dropped while the run-time is up (as a GUI test with text does), then the
// run-time cleaned up: that destroys the allocators its memory came from. The mesh IDs must not
// stay on a table none of them can grow, nor a mesh kept across the clean-up give its ID back to
// a table that is gone. In a process of its own, so that this is the process's first start-up
// and clean-up whatever other tests ran before. Exit codes: 0 fine, 1 an error was logged, 2 the
// later meshes' IDs were not distinct and non-zero.
TEST(MeshIDTest, MeshesAfterARuntimeCleanupGetDistinctIDsAndKeptOnesGoQuietly)
{
    // This style runs the test program again for the child process instead of continuing from a
    // fork, so the statement below starts in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement must end the process itself, and both paths do so with std::_Exit, which runs
    // no destructors or exit handlers, so nothing at shutdown can change the code. The log is
    // captured from after the clean-up on, to cover the destruction of the kept mesh. The IDs of
    // 64 new meshes go into a set, whose size is 64 just when no two are equal.
    EXPECT_EXIT(
        {
            const auto awake = []
            {
                // Takes a produced mesh through the reset and awake steps of an object created
                // from code, and returns a pointer so that the caller decides when it is
                // destroyed.
                Mesh& mesh = NewMesh();
                mesh.Reset();
                mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
                return &mesh;
            };
            RuntimeInitialize();
            ObjectModelTesting::StartObjectModel(&RegisterMeshTestClasses);
            Mesh* kept = awake();
            for (int i = 0; i < 3; ++i)
                DestroySingleObject(awake());
            RuntimeCleanup();

            CapturedLog log;
            DestroySingleObject(kept);
            std::set<uint32_t> ids;
            for (int i = 0; i < 64; ++i)
                ids.insert(awake()->GetMeshID());
            ObjectModelTesting::StopObjectModel();
            if (!log.Text().empty())
                std::_Exit(1);
            std::_Exit(ids.size() == 64 && ids.count(0) == 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
