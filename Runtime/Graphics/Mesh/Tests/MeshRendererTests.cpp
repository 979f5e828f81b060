// The mesh filter and mesh renderer on game objects: the filter's mesh reaching the renderer in
// either order of adding, the renderer as a user of its mesh (edits, bounds, deletion), the
// private copy, local bounds of whole and statically batched meshes, render nodes that hold the
// mesh's data, direct draws on the recording device and the stored forms.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ObjectModelTesting;

namespace
{
// Each test gets a fresh object model and a recording device installed as the global one. Draws
// pile up in device->Draws() for the length of a test, so tests that draw more than once take its
// size first and look only at what came after.
class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModel(&RegisterTestClasses);
        device = std::make_unique<RecordingGfxDevice>();
        // The global holds a plain pointer while the unique_ptr keeps ownership, so the device has
        // to stay alive until the global is cleared in TearDown.
        SetGfxDevice(device.get());
    }
    void TearDown() override
    {
        // The object model stops while the device is still installed, so whatever the shutdown
        // releases through the device still finds one. The global pointer is cleared next, before
        // reset() frees the device, so it never dangles.
        StopObjectModel();
        SetGfxDevice(nullptr);
        device.reset();
    }

    // A quad per sub-mesh, side by side along x: sub-mesh s spans x in [2s, 2s + 1].
    static Mesh& Quads(int subMeshes, const char* name = "quads")
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.SetName(name);
        // The fourth corner is lifted to z = 1, which gives every quad a box with depth. Sub-mesh
        // s is bounded by (2s, 0, 0) and (2s + 1, 1, 1), so sub-mesh 2 spans x from 4 to 5. The
        // bounds tests rely on these numbers.
        std::vector<Vector3f> p;
        for (int s = 0; s < subMeshes; ++s)
            for (const Vector3f corner : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 1)})
                p.push_back(corner + Vector3f(2.0f * s, 0, 0));
        mesh.SetVertices(p.data(), static_cast<uint32_t>(p.size()));
        mesh.SetSubMeshCount(subMeshes);
        for (int s = 0; s < subMeshes; ++s)
        {
            // Each sub-mesh indexes its own four vertices: for s = 1, b is 4 and the triangles are
            // 4, 5, 6 and 4, 6, 7. Six 16-bit indices take 12 bytes, so sub-mesh 1 starts at index
            // byte 12, the offset the draw tests look for.
            const uint16_t b = static_cast<uint16_t>(4 * s);
            const uint16_t t[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
            mesh.SetIndices(t, 6, s, kPrimitiveTriangles);
        }
        mesh.RecalculateBounds();
        mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }
    // The list of component names ends at the first nullptr, so leaving out the second name simply
    // ends it early. Inside the fixture a plain Object(...) calls this helper, while
    // Object::Produce still reaches the class, because name lookup before :: ignores functions.
    static Orvane::GameObject& Object(const char* first, const char* second = nullptr)
    {
        return CreateGameObjectWithHideFlags("go", true, 0, "Transform", first, second, nullptr);
    }
    static AABB LocalBounds(MeshRenderer& renderer)
    {
        AABB box;
        renderer.GetLocalAABB(box);
        return box;
    }
    std::unique_ptr<RecordingGfxDevice> device;
};

// Binds just the position channel, which Quads always fills, so the tests can call Render and the
// draw callback directly.
ChannelAssigns PositionsOnly()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    return channels;
}
} // namespace

TEST_F(MeshRendererTest, TheClassesAreRegisteredUnderTheirIDsAndBases)
{
    struct Case
    {
        ClassIDType id;
        const char* name;
        ClassIDType base;
    };
    // The IDs are written as numbers rather than taken from kClassID, so a changed constant fails
    // here instead of being compared with itself.
    for (const Case c : {Case{33, "MeshFilter", 2}, Case{23, "MeshRenderer", 25}})
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(c.id);
        ASSERT_NE(rtti, nullptr) << c.name;
        EXPECT_STREQ(rtti->className, c.name);
        EXPECT_EQ(rtti->base->classID, c.base);
    }
}

// The two orders take different routes. With the filter first, the renderer has to pick up a mesh
// that was set before it existed; with the renderer first, the later SetSharedMesh has to reach a
// renderer already on the object.
TEST_F(MeshRendererTest, TheRendererHoldsTheFilterMeshWhicheverIsAddedFirst)
{
    Mesh& mesh = Quads(1);
    for (const bool filterFirst : {true, false})
    {
        SCOPED_TRACE(filterFirst ? "filter first" : "renderer first");
        Orvane::GameObject& go = Object(filterFirst ? "MeshFilter" : "MeshRenderer");
        if (filterFirst)
            Get<MeshFilter>(go).SetSharedMesh(&mesh);
        AddComponent(go, filterFirst ? "MeshRenderer" : "MeshFilter");
        if (!filterFirst)
            Get<MeshFilter>(go).SetSharedMesh(&mesh);
        EXPECT_EQ(Get<MeshRenderer>(go).GetMeshUsedForRendering(), &mesh);
        EXPECT_EQ(Get<MeshRenderer>(go).GetSharedMesh(), PPtr<Mesh>(&mesh));
    }
}

TEST_F(MeshRendererTest, NoMeshDrawsNothingAndHasZeroBounds)
{
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    Get<MeshFilter>(go).SetSharedMesh(&Quads(1));
    MeshRenderer& renderer = Get<MeshRenderer>(go);
    // Shows that the mesh did arrive, so the zero box further down results from clearing it and
    // not from a renderer that never had one.
    EXPECT_NE(LocalBounds(renderer).GetExtent(), Vector3f(0, 0, 0));

    Get<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), nullptr);
    EXPECT_EQ(LocalBounds(renderer).GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(LocalBounds(renderer).GetExtent(), Vector3f(0, 0, 0));
    RenderNodeQueue queue;
    renderer.AddAsRenderNode(queue, -1, -1, 0);
    // The index stays at -1 when no node is added; the first node added to an empty queue gives 0,
    // as the render node test checks.
    EXPECT_EQ(renderer.GetLastNodeIndex(), -1);
    EXPECT_EQ(queue.nodes.size(), 0u);
    renderer.Render(0, PositionsOnly());
    EXPECT_TRUE(device->Draws().empty());
}

TEST_F(MeshRendererTest, MeshEditsReachTheRendererBounds)
{
    Mesh& mesh = Quads(1);
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    Get<MeshFilter>(go).SetSharedMesh(&mesh);
    MeshRenderer& renderer = Get<MeshRenderer>(go);
    ASSERT_EQ(LocalBounds(renderer).GetMax(), Vector3f(1, 1, 1));

    // Positions moved without a bounds change leave the box; RecalculateBounds tells the renderer.
    const Vector3f moved[4] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 3, 0), Vector3f(0, 3, 0)};
    mesh.SetVertices(moved, 4);
    mesh.RecalculateBounds();
    // The maximum z drops from 1 to 0 because the new positions are flat. A box merely grown to
    // include them would still reach z = 1.
    EXPECT_EQ(LocalBounds(renderer).GetMax(), Vector3f(4, 3, 0));
}

TEST_F(MeshRendererTest, DestroyingTheMeshLeavesNoCachedMeshAndNoNode)
{
    Mesh& mesh = Quads(1);
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    Get<MeshFilter>(go).SetSharedMesh(&mesh);
    MeshRenderer& renderer = Get<MeshRenderer>(go);
    // Only the mesh is destroyed and the filter is not told by the test, so the renderer has to
    // drop its cached pointer through the deletion itself. A stale pointer would be followed by
    // the calls below.
    DestroySingleObject(&mesh);
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), nullptr);
    RenderNodeQueue queue;
    renderer.AddAsRenderNode(queue, -1, -1, 0);
    EXPECT_EQ(queue.nodes.size(), 0u);
    EXPECT_EQ(LocalBounds(renderer).GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(MeshRendererTest, ThePrivateCopyGoesToTheRendererAndLeavesTheSharedMeshAlone)
{
    Mesh& shared = Quads(1, "asset");
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    MeshFilter& filter = Get<MeshFilter>(go);
    filter.SetSharedMesh(&shared);
    Mesh* copy = filter.GetInstantiatedMesh();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &shared);
    EXPECT_EQ(filter.GetInstantiatedMesh(), copy) << "made once";
    EXPECT_EQ(Get<MeshRenderer>(go).GetMeshUsedForRendering(), copy);
    // All four positions are overwritten in the copy. If it shared vertex storage with the asset,
    // vertex 1 of the asset would read (9, 9, 9) below instead of (1, 0, 0).
    const Vector3f p[4] = {Vector3f(9, 9, 9), Vector3f(9, 9, 9), Vector3f(9, 9, 9), Vector3f(9, 9, 9)};
    copy->SetVertices(p, 4);
    std::vector<Vector3f> sharedPositions(4);
    shared.ExtractVertexArray(sharedPositions.data());
    EXPECT_EQ(sharedPositions[1], Vector3f(1, 0, 0));
}

TEST_F(MeshRendererTest, ADrawnSubsetPastTheLastSubMeshDrawsTheLast)
{
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    Get<MeshFilter>(go).SetSharedMesh(&Quads(2));
    MeshRenderer& renderer = Get<MeshRenderer>(go);
    struct Case
    {
        int subset;
        uint32_t firstIndexByte;
    };
    // With two sub-meshes the last valid subset is 1, so subset 5 is drawn as subset 1 and starts
    // at the same byte, 12.
    for (const Case c : {Case{0, 0}, Case{1, 12}, Case{5, 12}})
    {
        SCOPED_TRACE(c.subset);
        const size_t before = device->Draws().size();
        renderer.Render(c.subset, PositionsOnly());
        ASSERT_EQ(device->Draws().size(), before + 1);
        EXPECT_EQ(device->Draws().back().range.firstIndexByte, c.firstIndexByte);
        EXPECT_EQ(device->Draws().back().range.indexCount, 6u);
    }
}

TEST_F(MeshRendererTest, AStaticallyBatchedRendererBoundsItsSubMeshes)
{
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    Get<MeshFilter>(go).SetSharedMesh(&Quads(3));
    MeshRenderer& renderer = Get<MeshRenderer>(go);
    struct Case
    {
        const char* name;
        std::vector<int> subsets;
        Vector3f min, max;
    };
    // The expected box is the union of the chosen sub-meshes. Sub-meshes 0 and 2 span x in [0, 1]
    // and [4, 5], which gives 0 to 5 across the gap; subset 7 is taken as sub-mesh 2, giving 4 to
    // 5.
    const Case cases[] = {
        {"one material, sub-mesh 1", {1}, Vector3f(2, 0, 0), Vector3f(3, 1, 1)},
        {"two materials, sub-meshes 0 and 2", {0, 2}, Vector3f(0, 0, 0), Vector3f(5, 1, 1)},
        {"a subset past the last takes the last", {7}, Vector3f(4, 0, 0), Vector3f(5, 1, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // There is one material slot per subset, and the count is set before the loop fills the
        // slots by index.
        renderer.SetMaterialCount(static_cast<int>(c.subsets.size()));
        for (size_t i = 0; i < c.subsets.size(); ++i)
            renderer.SetSubsetIndex(static_cast<int>(i), c.subsets[i]);
        // Called after the last index is set, so the box read next reflects the whole new set and
        // not the previous case.
        renderer.BoundsChanged();
        EXPECT_EQ(LocalBounds(renderer).GetMin(), c.min);
        EXPECT_EQ(LocalBounds(renderer).GetMax(), c.max);
        // Once subsets are assigned, the batch index is the instance ID of the mesh; a renderer
        // without them reports 0, as the render node test checks.
        EXPECT_EQ(renderer.GetStaticBatchIndex(), renderer.GetMeshUsedForRendering()->GetInstanceID());
    }
}

TEST_F(MeshRendererTest, ARenderNodeDrawsTheMeshAsItWasAndGivesItsReferencesBack)
{
    Mesh& mesh = Quads(2);
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    Get<MeshFilter>(go).SetSharedMesh(&mesh);
    MeshRenderer& renderer = Get<MeshRenderer>(go);
    EXPECT_EQ(renderer.GetStaticBatchIndex(), 0) << "not batched";
    const int before = mesh.GetSharedMeshData().GetRefCount();
    {
        // The inner scope ends the queue's life before the final reference count is read, since
        // the node's references are given back when the queue goes away.
        RenderNodeQueue queue;
        renderer.AddAsRenderNode(queue, -1, -1, 0);
        ASSERT_EQ(renderer.GetLastNodeIndex(), 0);
        const RenderNodeQueue::Node& node = queue.nodes[0];
        EXPECT_EQ(node.rendererData[0], mesh.GetMeshID());
        EXPECT_NE(mesh.GetMeshID(), 0u);
        EXPECT_EQ(mesh.GetStateBits() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0) << "uploaded for the node";
        EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), before + 1);

        // The mesh loses its second sub-mesh; the node still draws what it held.
        mesh.SetSubMeshCount(1);
        const size_t drawn = device->Draws().size();
        // Asks for subset 1 after the mesh has shrunk to one sub-mesh. Drawn from the live mesh,
        // that subset would fall back to sub-mesh 0 and start at byte 0; byte 12 shows that the
        // node used the data it had kept.
        node.drawCallback(queue, 0, PositionsOnly(), 1);
        ASSERT_EQ(device->Draws().size(), drawn + 1);
        EXPECT_EQ(device->Draws().back().range.firstIndexByte, 12u);
    }
    // Compared with 1 and not with the earlier count: the mesh alone may hold the data it has now.
    EXPECT_EQ(mesh.GetSharedMeshData().GetRefCount(), 1) << "the node's references are given back";
}

TEST_F(MeshRendererTest, StoredFormsRoundTripAndADeadMeshReadsAsNone)
{
    Mesh& streams = Quads(1, "streams");
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    MeshRenderer& renderer = Get<MeshRenderer>(go);
    renderer.SetAdditionalVertexStreams(&streams);
    Get<MeshFilter>(go).SetSharedMesh(&Quads(1));

    auto& copy =
        *static_cast<MeshRenderer*>(Object::Produce(MeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ObjectTransferTesting::ReadObject<false>(copy, ObjectTransferTesting::WriteObject(renderer));
    // The copy was never added to a game object, so its link is cleared in case the stored data
    // supplied one. The filter copy is treated the same way.
    copy.SetGameObjectInternal(nullptr);
    EXPECT_EQ(copy.GetAdditionalVertexStreams(), &streams);
    EXPECT_EQ(copy.GetSharedMesh(), PPtr<Mesh>()) << "the renderer does not store the filter's mesh";

    auto& filterCopy =
        *static_cast<MeshFilter*>(Object::Produce(MeshFilter::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ObjectTransferTesting::ReadObject<false>(filterCopy, ObjectTransferTesting::WriteObject(Get<MeshFilter>(go)));
    filterCopy.SetGameObjectInternal(nullptr);
    EXPECT_EQ(filterCopy.GetSharedMesh(), Get<MeshFilter>(go).GetSharedMesh());

    DestroySingleObject(&streams);
    // The filter copy and the original filter refer to the same mesh, so this destroys the mesh of
    // both.
    DestroySingleObject(static_cast<Mesh*>(filterCopy.GetSharedMesh()));
    // Both copies wake after their meshes are gone, which is when the dead references have to turn
    // into none.
    copy.AwakeFromLoad(kDidLoadFromDisk);
    filterCopy.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(filterCopy.GetSharedMesh().IsNull());
    EXPECT_EQ(copy.GetAdditionalVertexStreams(), nullptr);
}

TEST_F(MeshRendererTest, ABatchOfMeshRenderersDrawsEachRendererMesh)
{
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 2; ++i)
    {
        Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
        Get<MeshFilter>(go).SetSharedMesh(&Quads(1));
        renderers.push_back(&Get<MeshRenderer>(go));
    }
    std::vector<BatchInstanceData> instances(2);
    for (size_t i = 0; i < 2; ++i)
    {
        instances[i].renderer = renderers[i];
        // No render node stands behind these instances, so the batch has to find each mesh through
        // the renderer pointer.
        instances[i].nodeIndex = -1;
    }
    RenderMultipleMeshData data;
    // The batch data only points at the vector's storage, so instances must outlive the
    // RenderMultiple call and not be resized before it.
    data.instances = instances.data();
    data.instanceCount = 2;
    const size_t before = device->Draws().size();
    renderers[0]->RenderMultiple(data, PositionsOnly());
    ASSERT_GT(device->Draws().size(), before) << "the meshes come from the renderers";
    // The vertices are summed over all new draws, because the test does not fix how many draws the
    // batch uses: two quads of four vertices make 8 either way.
    uint32_t vertices = 0;
    for (size_t i = before; i < device->Draws().size(); ++i)
        vertices += device->Draws()[i].range.vertexCount;
    EXPECT_EQ(vertices, 8u) << "both quads";
}

TEST_F(MeshRendererTest, GameObjectBoundsComeFromItsRendererInWorldAndOwnSpace)
{
    Orvane::GameObject& go = Object("MeshFilter", "MeshRenderer");
    go.GetComponentTransform().SetPosition(Vector3f(5, 0, 0));
    go.GetComponentTransform().SetLocalScale(Vector3f(2, 2, 2));
    AABB box;
    EXPECT_FALSE(CalculateLocalAABB(go, box)) << "no mesh yet: empty bounds";
    EXPECT_FALSE(CalculateWorldAABB(go, box));

    Get<MeshFilter>(go).SetSharedMesh(&Quads(1));
    ASSERT_TRUE(CalculateLocalAABB(go, box));
    EXPECT_EQ(box.GetCenter(), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(box.GetExtent(), Vector3f(0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(CalculateWorldAABB(go, box));
    // The local centre 0.5 is scaled by 2 and then moved by 5 along x: 0.5 * 2 + 5 = 6, with 1 on
    // the other axes. The extent 0.5 doubles to 1 and is not affected by the position.
    EXPECT_EQ(box.GetCenter(), Vector3f(6, 1, 1));
    EXPECT_EQ(box.GetExtent(), Vector3f(1, 1, 1));

    Orvane::GameObject& bare = CreateGameObject("bare", "Transform", nullptr);
    // The box starts out non-zero, so the zero extent below proves that a failed call resets its
    // output and does not leave the old value in place.
    box = AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(CalculateLocalAABB(bare, box));
    EXPECT_EQ(box.GetExtent(), Vector3f(0, 0, 0));
}
