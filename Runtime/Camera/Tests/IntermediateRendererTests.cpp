/*
 * Drives the two kinds of intermediate renderer, mesh and canvas batch, from creation to deletion
 * and checks what they draw, list and hold on to. Each is added to a camera's list, or to the
 * renderer scene's list when the camera argument is null, and is then turned into queue nodes or
 * rendered straight to the fixture's device, whose recorded draws are counted. Meshes and canvases
 * reach their renderers through a list of users, which carries the news of changed bounds and
 * deletion. The renderer scene is shared state, so the fixture destroys it before and after each
 * test.
 */
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/RenderingLifecycle.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/Tests/UITestFixture.h"

#include <gtest/gtest.h>

namespace
{
using UI::Canvas;

class IntermediateRendererTest : public UITesting::UITest
{
protected:
    // The scene is dropped after the base fixture is up, so a list left over from elsewhere cannot
    // upset the exact sizes the tests ask of SceneList().
    void SetUp() override
    {
        UITest::SetUp();
        Orvane::DestroyRendererSceneForTests();
    }
    // Runs in the reverse order of SetUp: renderers still listed in the scene go while the base
    // fixture is still standing.
    void TearDown() override
    {
        Orvane::DestroyRendererSceneForTests();
        UITest::TearDown();
    }
    // A mesh of two quads, each its own sub-mesh.
    Mesh* MakeTwoSubMeshMesh()
    {
        Mesh* mesh = MakeQuadMesh(0, 0, 1, 1);
        // Both triangles reuse the four vertices of the quad, 0-1-2 and 0-2-3, so no vertex is
        // added. The sub-mesh count is raised to 2 first, because SetIndices then writes to
        // sub-mesh 1.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetSubMeshCount(2);
        mesh->SetIndices(indices, 6, 1, kPrimitiveTriangles);
        return mesh;
    }
    // Looked up on each call instead of being kept, since SetUp and TearDown destroy the scene
    // that holds the list.
    IntermediateRenderers& SceneList() { return Orvane::GetRendererScene().GetIntermediateRenderers(); }
};

TEST_F(IntermediateRendererTest, ANullMeshAddsNoRenderNodeAndDrawsNothing)
{
    // The last argument is the camera; null sends the renderer to the scene's list. Index 3 has no
    // sub-mesh count to be checked against, so it stays, unlike in the test below, where a mesh is
    // given.
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Orvane::Material>(), 0, 0, false, 3, nullptr);
    ASSERT_EQ(SceneList().size(), 1u);
    EXPECT_EQ(renderer->GetSubMeshIndex(), 3) << "without a mesh the index is kept";
    EXPECT_FALSE(renderer->AllowsBatching());
    AABB local;
    renderer->GetLocalAABB(local);
    EXPECT_EQ(local.GetExtent(), Vector3f::zero);
    RenderNodeQueue queue;
    renderer->AddAsRenderNode(queue, -1, -1, -1);
    EXPECT_TRUE(queue.nodes.empty());
    // The count is taken right before Render, so the comparison speaks of this one call and not of
    // draws made earlier.
    const size_t draws = device.Draws().size();
    renderer->Render(0, ChannelAssigns());
    EXPECT_EQ(device.Draws().size(), draws);
}

TEST_F(IntermediateRendererTest, SubMeshIndicesOutsideTheMeshBecomeZero)
{
    Mesh* mesh = MakeTwoSubMeshMesh();
    ASSERT_EQ(mesh->GetSubMeshCount(), 2);
    // With two sub-meshes the valid indices are 0 and 1. The table takes both, the first index
    // past the end (2), one far past it (7) and a negative one; the three bad ones fall back to 0.
    struct Case
    {
        int given;
        int kept;
    } cases[] = {{1, 1}, {2, 0}, {-1, 0}, {7, 0}, {0, 0}};
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* renderer =
            AddMeshIntermediateRenderer(Matrix4x4f::identity, mesh, MakeMaterial(), 0, 0, false, c.given, nullptr);
        EXPECT_EQ(renderer->GetSubMeshIndex(), c.kept) << c.given;
        EXPECT_EQ(renderer->GetSubsetIndex(5), c.kept) << "every material slot draws the one sub-mesh";
    }
    // One renderer was made per case and each enrolled itself with the mesh, hence five. Clear(2)
    // then leaves two in the list, and the three it deletes must also vanish from the mesh's
    // users, or the mesh would later notify freed renderers.
    EXPECT_EQ(mesh->GetIntermediateUsers().GetCount(), 5u);
    SceneList().Clear(2);
    EXPECT_EQ(mesh->GetIntermediateUsers().GetCount(), 2u) << "deleted renderers leave the mesh's users";
}

TEST_F(IntermediateRendererTest, AMeshRendererBecomesOneNodeWithItsSubMeshAndTheDefaultMaterialWithoutOne)
{
    Mesh* mesh = MakeTwoSubMeshMesh();
    // The 4 is the layer, the 2 the shadow casting mode that comes back below as kTwoSidedShadows,
    // and the 1 the sub-mesh, which becomes the node's subset.
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(Matrix4x4f().SetTranslate(Vector3f(1, 2, 3)), mesh,
                                                                     PPtr<Orvane::Material>(), 4, 2, true, 1, nullptr);
    RenderNodeQueue queue;
    renderer->AddAsRenderNode(queue, -1, -1, -1);
    ASSERT_EQ(queue.nodes.size(), 1u);
    // One material although the mesh has two sub-meshes: a renderer stands for a single sub-mesh.
    EXPECT_EQ(queue.nodes[0].materialCount, 1u);
    EXPECT_EQ(queue.GetSubset(0, 0), 1);
    EXPECT_EQ(queue.nodes[0].rendererType, IntermediateRenderer::kRendererType);
    EXPECT_NE(queue.nodes[0].drawCallback, nullptr);
    EXPECT_NE(queue.nodes[0].flags & RenderNodeQueue::kTwoSidedShadows, 0);
    EXPECT_FLOAT_EQ(queue.nodes[0].worldMatrix.GetPosition().y, 2.0f);
    // The default material may be absent in a test run, in which case there is nothing to fall
    // back to and the check is passed over.
    if (Orvane::Material::GetDefault() != nullptr)
    {
        EXPECT_NE(queue.GetMaterial(0, 0).shared, nullptr);
    }
}

TEST_F(IntermediateRendererTest, AMeshNodeUploadsPendingGeometryAndKeepsWhatTheMeshHeldUntilTheQueueIsCleanedUp)
{
    Mesh* mesh = MakeQuadMesh(0, 0, 1, 1);
    const Vector3f moved[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0)};
    mesh->SetVertices(moved, 4);
    // A precondition of the test: if the vertices were not pending here, finding them uploaded
    // after AddAsRenderNode would prove nothing.
    ASSERT_NE(mesh->GetStateBits() & Mesh::kVerticesDirty, 0);
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Matrix4x4f::identity, mesh, MakeMaterial(), 0, 0, false, 0, nullptr);
    RenderNodeQueue queue;
    renderer->AddAsRenderNode(queue, -1, -1, -1);
    ASSERT_EQ(queue.nodes.size(), 1u);
    EXPECT_EQ(mesh->GetStateBits() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0) << "uploaded first";
    ASSERT_GE(queue.nodes[0].rendererDataOffset, 0);
    // The node stores a byte offset into the queue's shared buffer, not a pointer. The reference
    // taken here holds only while that buffer stays put, so no further node is added before the
    // cleanup.
    const MeshRenderingData& record =
        *reinterpret_cast<const MeshRenderingData*>(queue.additionalData.data() + queue.nodes[0].rendererDataOffset);
    SharedMeshRenderingData* held = record.renderingData;
    ASSERT_EQ(held, &mesh->GetSharedMeshRenderingData());
    MeshBuffers buffers;
    EXPECT_TRUE(record.ExtractMeshBuffers(0, buffers));

    // The mesh changing afterwards does not change what the node draws.
    held->AddRef();
    // New vertices followed by CreateMesh make the mesh take up a new rendering data object,
    // because the old one is still referenced. The node goes on pointing at the old object.
    mesh->SetVertices(moved, 4);
    mesh->CreateMesh();
    EXPECT_NE(&mesh->GetSharedMeshRenderingData(), held);
    EXPECT_EQ(record.renderingData, held);
    // Cleanup drops the node's reference, which leaves the one the test took itself. Without that
    // one the count could not be read here, as the data might already be freed.
    queue.Cleanup();
    EXPECT_EQ(held->GetRefCount(), 1) << "the node's reference is given back";
    held->Release();
}

TEST_F(IntermediateRendererTest, ADeletedMeshLeavesItsRenderersListedWithoutAMeshAndClearingDoesNotTouchIt)
{
    Mesh* mesh = MakeQuadMesh(0, 0, 1, 1);
    Camera& camera = MakeCamera("camera");
    // Passing a camera puts the renderer in that camera's own list, so the checks below look there
    // and not in SceneList().
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Matrix4x4f::identity, mesh, MakeMaterial(), 0, 0, false, 0, &camera);
    ASSERT_EQ(renderer->GetMesh(), mesh);
    // The mesh is destroyed under a renderer that is still listed. The renderer learns of it,
    // answers null for its mesh from then on and stays in the list until that is cleared.
    DestroySingleObject(mesh);
    ASSERT_EQ(camera.GetIntermediateRenderers().size(), 1u);
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    EXPECT_FALSE(renderer->AllowsBatching());
    const size_t draws = device.Draws().size();
    renderer->Render(0, ChannelAssigns());
    EXPECT_EQ(device.Draws().size(), draws);
    // The mesh's memory is gone: the sanitizer catches any touch here.
    camera.ClearIntermediateRenderers();
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
}

TEST_F(IntermediateRendererTest, LayersAbove31GoToLayer0AndMasksNeverShiftBy32)
{
    // The mask is 1 shifted by the layer that was kept: 31 gives 0x80000000 and 5 gives 0x20. For
    // 32 the layer becomes 0 first and the mask 1, since shifting a 32-bit value by 32 is
    // undefined in C++.
    struct Case
    {
        int layer;
        int kept;
        uint32_t mask;
    } cases[] = {{31, 31, 0x80000000u}, {32, 0, 1u}, {1000, 0, 1u}, {-1, 0, 1u}, {5, 5, 0x20u}};
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
            Matrix4x4f::identity, nullptr, PPtr<Orvane::Material>(), c.layer, 0, false, 0, nullptr);
        EXPECT_EQ(renderer->GetLayer(), c.kept) << c.layer;
        EXPECT_EQ(renderer->GetLayerMask(), c.mask) << c.layer;
        EXPECT_EQ(SceneList().GetSceneNodes().back().layer, static_cast<uint32_t>(c.kept));
    }
}

TEST_F(IntermediateRendererTest, InitializePlacesTheBoundsAndFlagsTheRendererVisible)
{
    const AABB local(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 0, 0));
    // This overload is handed its local bounds, so it needs no mesh. The translation moves their
    // centre to x = 10 and, without rotation or scale, leaves the extent at (1, 2, 3).
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(matrix, nullptr, local, PPtr<Orvane::Material>(), 0, 1, false, 0, nullptr);
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_FALSE(renderer->IsTransformInfoDirty());
    EXPECT_EQ(SceneList().GetBoundingBoxes()[0].GetCenter(), Vector3f(10, 0, 0));
    EXPECT_EQ(SceneList().GetBoundingBoxes()[0].GetExtent(), Vector3f(1, 2, 3));
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
}

TEST_F(IntermediateRendererTest, ACanvasBatchDrawsOnePerSubBatchAndNothingWithoutOrAfterItsCanvasDies)
{
    Canvas& canvas = MakeCanvas("canvas", nullptr, Canvas::kRenderCamera);
    // Made-up addresses that must not be dereferenced; they serve as marks to be found again in
    // the recorded draws.
    GfxBuffer* vb = reinterpret_cast<GfxBuffer*>(0x10);
    GfxBuffer* ib = reinterpret_cast<GfxBuffer*>(0x20);
    CanvasBatchIntermediateRenderer* empty = AddCanvasIntermediateRenderer(
        &canvas, vb, nullptr, 24, ib, Matrix4x4f::identity, 3, AABB(), MakeMaterial(), 0, 0, false, nullptr);
    const size_t draws = device.Draws().size();
    empty->Render(0, ChannelAssigns());
    EXPECT_EQ(device.Draws().size(), draws);

    CanvasBatchIntermediateRenderer* two = AddCanvasIntermediateRenderer(
        &canvas, vb, nullptr, 24, ib, Matrix4x4f::identity, 4, AABB(), MakeMaterial(), 0, 0, false, nullptr);
    ShaderPropertySheet* sheet = ORVANE_NEW(ShaderPropertySheet, kMemShader)();
    DrawBuffersRange first;
    first.firstIndexByte = 0;
    // Six indices of two bytes take up 12 bytes, so the second range begins where the first one
    // ends.
    first.indexCount = 6;
    DrawBuffersRange second = first;
    second.firstIndexByte = 12;
    two->AddSubBatch(first, sheet);
    two->AddSubBatch(second, nullptr);
    // One reference belongs to the test and one to the first sub-batch. The second sub-batch has
    // no sheet, which is allowed and still gives a draw.
    EXPECT_EQ(sheet->GetRefCount(), 2);
    EXPECT_EQ(two->GetDistanceSortPriority(), 4);
    two->Render(0, ChannelAssigns());
    ASSERT_EQ(device.Draws().size(), draws + 2);
    EXPECT_EQ(device.Draws()[draws].indexBuffer, ib);
    EXPECT_EQ(device.Draws()[draws].stride, 24u);
    EXPECT_EQ(canvas.GetIntermediateUsers().GetCount(), 2u);

    // Sends the news of the canvas's death without destroying the canvas, so its list of users can
    // still be looked at afterwards.
    canvas.GetIntermediateUsers().NotifyAndClear(kImNotifyAssetDeleted);
    EXPECT_EQ(sheet->GetRefCount(), 1) << "the sub-batches let go of their sheets";
    EXPECT_TRUE(canvas.GetIntermediateUsers().IsEmpty());
    two->Render(0, ChannelAssigns());
    EXPECT_EQ(device.Draws().size(), draws + 2);
    sheet->Release(kMemShader);
}

// Counts what its asset tells it.
class CountingRenderer : public IntermediateRenderer
{
public:
    void Render(int, const ChannelAssigns&) override {}
    void OnAssetDeleted() override { ++deleted; }
    void OnAssetBoundsChanged() override { ++boundsChanged; }
    // Opens the base class's list node to the tests, so a renderer can be enrolled without a mesh
    // or a canvas.
    void Link(IntermediateUsers& users) { users.Add(m_UserNode); }
    bool Linked() const { return m_UserNode.IsInList(); }
    int deleted = 0;
    int boundsChanged = 0;
};

TEST_F(IntermediateRendererTest, UsersHearBoundsChangesAndDeletionAndLeaveOnlyWhenCleared)
{
    IntermediateUsers users;
    // Declared after the list, so they are destroyed before it and can still take themselves out
    // of it.
    CountingRenderer a, b;
    a.Link(users);
    b.Link(users);
    users.Notify(kImNotifyBoundsChanged);
    users.Notify(7); // not a notification
    EXPECT_EQ(a.boundsChanged, 1);
    EXPECT_EQ(b.boundsChanged, 1);
    EXPECT_EQ(a.deleted, 0);
    users.Notify(kImNotifyAssetDeleted);
    EXPECT_EQ(users.GetCount(), 2u) << "Notify alone keeps the users";
    {
        // Lives only in this block: its destructor must unlink it, or the list would hold a
        // dangling node when the next notification goes out.
        CountingRenderer c;
        c.Link(users);
        EXPECT_EQ(users.GetCount(), 3u);
    }
    EXPECT_EQ(users.GetCount(), 2u) << "a destroyed renderer leaves the list";
    users.NotifyAndClear(kImNotifyAssetDeleted);
    // One deletion came from Notify and one from NotifyAndClear, which tells the users before it
    // unlinks them.
    EXPECT_EQ(a.deleted, 2);
    EXPECT_FALSE(a.Linked());
    EXPECT_FALSE(b.Linked());
    EXPECT_EQ(users.GetCount(), 0u);
}

TEST_F(IntermediateRendererTest, CustomPropertiesAreCopiedOnlyWhenTheyDifferAndNeverIntoASharedSheet)
{
    MeshIntermediateRenderer* renderer =
        AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Orvane::Material>(), 0, 0, false, 0, nullptr);
    ShaderPropertySheet* before = renderer->GetPropertySheet();
    ShaderPropertySheet empty;
    renderer->CopyCustomPropertiesFrom(empty);
    EXPECT_EQ(renderer->GetPropertySheet(), before) << "equal content: no copy";
    EXPECT_EQ(renderer->GetCustomProperties(), before);

    // Somebody else holds the sheet (a render node, say): new values go to a private copy.
    before->AddRef();
    ShaderPropertySheet source;
    source.SetFloat(Prismel::FastPropertyName("_Value"), 2.0f);
    // Hashed so that the stored hash is current and can be compared below with that of the
    // renderer's copy.
    source.ComputeHash();
    renderer->CopyCustomPropertiesFrom(source);
    ShaderPropertySheet* after = renderer->GetPropertySheet();
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetHash(), source.GetHash());
    EXPECT_EQ(renderer->GetCustomProperties(), after);
    EXPECT_NE(before->GetHash(), source.GetHash()) << "the shared sheet kept its values";
    before->Release(kMemShader);
}

// A sheet's stored hash is what it held when last hashed: a source never hashed, or changed since,
// must still reach the renderer, and the renderer's copy carries the hash of what it holds.
TEST_F(IntermediateRendererTest, AnUnhashedOrStaleSourceSheetIsCopiedAllTheSame)
{
    const Prismel::FastPropertyName value("_Value");
    struct Case
    {
        const char* what;
        bool hashFirst; // hashed with 1, then set to 2 without hashing again
    };
    const Case cases[] = {{"never hashed", false}, {"changed since it was hashed", true}};
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
            Matrix4x4f::identity, nullptr, PPtr<Orvane::Material>(), 0, 0, false, 0, nullptr);
        ShaderPropertySheet source;
        // In this case the renderer first takes over value 1 together with its hash. The source
        // then changes to 2 while its stored hash still belongs to 1, so a comparison of stored
        // hashes alone would see no difference and leave the renderer at 1.
        if (c.hashFirst)
        {
            source.SetFloat(value, 1.0f);
            source.ComputeHash();
            renderer->CopyCustomPropertiesFrom(source);
        }
        source.SetFloat(value, 2.0f);
        renderer->CopyCustomPropertiesFrom(source);
        const ShaderPropertySheet* sheet = renderer->GetPropertySheet();
        ASSERT_NE(sheet, nullptr) << c.what;
        const int32_t offset = sheet->FindPropertyOffset(value, ShaderPropertySheet::kFloat);
        ASSERT_GE(offset, 0) << c.what;
        EXPECT_EQ(sheet->GetFloatValue(offset), 2.0f) << c.what;
        // The expected hash is worked out afresh from the content, because the source's stored one
        // is missing or out of date here.
        EXPECT_EQ(sheet->GetHash(), source.CalculateHash()) << c.what;
        EXPECT_EQ(renderer->GetCustomProperties(), sheet) << c.what;
    }
}

TEST_F(IntermediateRendererTest, TheSceneListIsClearedByTheLifecycleHook)
{
    AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Orvane::Material>(), 0, 0, false, 0, nullptr);
    ASSERT_EQ(SceneList().size(), 1u);
    ClearRendererSceneIntermediateRenderers();
    EXPECT_TRUE(SceneList().empty());
}

TEST_F(IntermediateRendererTest, AScreenSpaceCameraCanvasReachesTheCamerasResultsAsTransparentNodes)
{
    Camera& camera = MakeCamera("camera");
    Canvas& canvas = MakeCanvas("canvas", nullptr, Canvas::kRenderCamera);
    canvas.SetCamera(&camera);
    MakeRenderer("r", &UITesting::TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    // The canvas frame has to run before the geometry is emitted: the quad must have become a
    // batch by the time the canvas manager hands batches to the camera.
    RunCanvasFrame();
    UI::GetCanvasManager().EmitScreenSpaceCameraGeometry();
    ASSERT_EQ(camera.GetIntermediateRenderers().size(), 1u);
    const IntermediateRenderer& batch = camera.GetIntermediateRenderers()[0];

    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    ASSERT_EQ(results.sceneCullingOutput.visible[kCameraIntermediateRenderers].size, 1);
    ASSERT_EQ(results.nodes.size(), 1u);
    EXPECT_EQ(results.nodes[0].renderer, &batch);
    Orvane::Material* material = batch.GetMaterial(0);
    ASSERT_NE(material, nullptr);
    EXPECT_GT(material->GetActualRenderQueue(), 2500) << "drawn with the transparent objects";
    EXPECT_EQ(results.nodes[0].renderer->GetDistanceSortPriority(), 1);
}
} // namespace
