/*
 * Builds small canvas hierarchies, runs them through a frame and checks what comes out: draws
 * recorded by the device, renderers queued on a camera, or the canvas's own batches and depths.
 * RunCanvasFrame comes first, since batches and instruction numbers are read after it; drawing or
 * emitting is then a separate call that the test makes itself. The last test needs no canvas and
 * looks only at the vertex channels of a material pass.
 */
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/UI/Tests/UITestFixture.h"

using namespace UITesting;
using UI::Canvas;

using CanvasDrawingTest = UITest;

// The nested canvas stands between two renderers that share one material, so the root cannot merge
// them across it: batch 0 is "before", batch 1 the placeholder and batch 2 "after".
TEST_F(CanvasDrawingTest, NestedCanvasesDrawAtTheirPlaceholderBatches)
{
    Canvas& root = MakeCanvas("root");
    Orvane::Material* material = MakeMaterial();
    MakeRenderer("before", &TransformOf(root), MakeQuadMesh(0, 0, 10, 10), material);
    Canvas& nested = MakeCanvas("nested", &TransformOf(root));
    MakeRenderer("inside", &TransformOf(nested), MakeQuadMesh(0, 0, 10, 10), material);
    MakeRenderer("after", &TransformOf(root), MakeQuadMesh(0, 0, 10, 10), material);
    RunCanvasFrame();
    // The nested canvas has batches of its own, which must be finished before their index buffer
    // is compared below.
    UI::WaitOnBatchGeneration(nested.GetBatches());
    ASSERT_EQ(root.GetBatches().batches.size(), 3u);
    EXPECT_TRUE(root.GetBatches().batches[1].nestedCanvas);
    UI::GetCanvasManager().RenderOverlays(0);
    // Overlays cover the whole screen.
    const RectInt viewport = device.GetViewport();
    EXPECT_EQ(std::vector<int>({viewport.x, viewport.y, viewport.width, viewport.height}),
              std::vector<int>({0, 0, 1024, 768}));
    ASSERT_EQ(device.Draws().size(), 3u);
    // The index buffer tells which canvas a draw came from. The sequence root, nested, root shows
    // that the nested canvas is drawn in the middle of its parent's batches, not after them.
    EXPECT_EQ(device.Draws()[0].indexBuffer, root.GetBatches().indexBuffer);
    EXPECT_EQ(device.Draws()[1].indexBuffer, nested.GetBatches().indexBuffer);
    EXPECT_EQ(device.Draws()[2].indexBuffer, root.GetBatches().indexBuffer);
    // Event numbering runs through the nested canvas at its place.
    EXPECT_EQ(nested.GetCanvasData().handles[0]->eventIndex, 1);
}

// Depths and pop instructions share one numbering in hierarchy order: mask 0, child 1, the mask's
// pop 2, sibling 3. Without the pop the sibling would be at 2.
TEST_F(CanvasDrawingTest, APopInstructionFollowsItsSubtree)
{
    Canvas& root = MakeCanvas("root");
    UI::CanvasRenderer& mask = MakeRenderer("mask", &TransformOf(root), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    mask.SetHasPopInstruction(true);
    UI::CanvasRenderer& child = MakeRenderer("child", &TransformOf(mask), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    UI::CanvasRenderer& sibling =
        MakeRenderer("sibling", &TransformOf(root), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    RunCanvasFrame();
    EXPECT_EQ(mask.GetRelativeDepth(), 0);
    EXPECT_EQ(child.GetRelativeDepth(), 1);
    EXPECT_EQ(mask.GetPopHandle().instructionIndex, 2);
    EXPECT_EQ(sibling.GetRelativeDepth(), 3);
}

TEST_F(CanvasDrawingTest, ATransparentCanvasDrawsOnlyItsNestedCanvases)
{
    // Built by hand because the CanvasGroup has to sit on the canvas's own object. A new canvas
    // starts in world space, so the overlay mode is set explicitly.
    Orvane::GameObject& go = CreateGameObject("root", "RectTransform", "Canvas", "CanvasGroup", nullptr);
    Canvas& root = ObjectModelTesting::Get<Canvas>(go);
    root.SetRenderMode(Canvas::kRenderOverlay);
    MakeRenderer("r", &go.GetComponentTransform(), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    Canvas& nested = MakeCanvas("nested", &go.GetComponentTransform());
    Orvane::GameObject& inner = CreateGameObject("innerGroup", "RectTransform", "CanvasGroup", nullptr);
    inner.GetComponentTransform().SetParent(&TransformOf(nested));
    // This group ignores its parents but is a sibling of "n", not an ancestor, so it must not lift
    // the alpha of the nested canvas or of "n".
    ObjectModelTesting::Get<UI::CanvasGroup>(inner).SetIgnoreParentGroups(true);
    MakeRenderer("n", &TransformOf(nested), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    ObjectModelTesting::Get<UI::CanvasGroup>(go).SetAlpha(0.0f);
    RunCanvasFrame();
    UI::WaitOnBatchGeneration(nested.GetBatches());
    EXPECT_TRUE(root.GetBatches().batches.empty());
    EXPECT_FLOAT_EQ(nested.CalculateCanvasAlpha(), 0.0f);
    UI::GetCanvasManager().RenderOverlays(0);
    EXPECT_TRUE(device.Draws().empty()); // the nested canvas inherits alpha 0 as well
}

TEST_F(CanvasDrawingTest, AWorldCanvasWithoutGeometrySubmitsNothing)
{
    Camera& camera = MakeCamera("camera");
    Canvas& world = MakeCanvas("world", nullptr, Canvas::kRenderWorldSpace);
    RunCanvasFrame();
    // Both emit steps run in the same order here and in the second half, so the quad is the one
    // thing that differs between the two results.
    UI::GetCanvasManager().EmitWorldGeometry();
    UI::CanvasManager::EmitDataForCamera(camera);
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
    // The same road with a quad on the canvas submits it: the empty result above is the
    // canvas's, not a road that never reaches the camera.
    MakeRenderer("r", &TransformOf(world), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    RunCanvasFrame();
    UI::GetCanvasManager().EmitWorldGeometry();
    UI::CanvasManager::EmitDataForCamera(camera);
    EXPECT_FALSE(camera.GetIntermediateRenderers().empty());
}

TEST_F(CanvasDrawingTest, OverlayDrawingSetsTheCanvasProjectionAndOneDrawPerSubBatch)
{
    Canvas& root = MakeCanvas("root");
    Orvane::Material* material = MakeMaterial();
    MakeRenderer("a", &TransformOf(root), MakeQuadMesh(0, 0, 10, 10), material);
    // The same material keeps "b" in the batch of "a", and its clip rectangle forces a second
    // sub-batch. The quad starts at x 20 while the rectangle ends at 5, yet a draw is still
    // expected: clipping does not drop the sub-batch.
    UI::CanvasRenderer& clipped = MakeRenderer("b", &TransformOf(root), MakeQuadMesh(20, 0, 30, 10), material);
    clipped.EnableRectClipping(Rectf(0, 0, 5, 5));
    RunCanvasFrame();
    UI::GetCanvasManager().RenderOverlays(0);
    ASSERT_EQ(device.Draws().size(), 2u); // one batch, two sub-batches (clipping differs)
    EXPECT_EQ(device.Draws()[0].stride, 60u);
    EXPECT_EQ(device.Draws()[0].propertyCount >= 4, true);
    Matrix4x4f ortho;
    // The bounds match the 1024 by 768 screen, with depth from -1000 to 1000.
    ortho.SetOrtho(0, 1024, 0, 768, -1000, 1000);
    const Matrix4x4f rootMatrix = TransformOf(root).GetLocalToWorldMatrix();
    Matrix4x4f expected;
    // The root's local-to-world matrix is applied first and the screen projection second, so the
    // matrix given to the device takes canvas space straight to clip space.
    MultiplyMatrices4x4(&ortho, &rootMatrix, &expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(device.Draws()[0].projection[i], expected[i]);
}

TEST_F(CanvasDrawingTest, ACameraCanvasIsSubmittedToItsCameraOnly)
{
    Camera& camera = MakeCamera("camera");
    Camera& other = MakeCamera("other");
    Canvas& canvas = MakeCanvas("canvas", nullptr, Canvas::kRenderCamera);
    canvas.SetCamera(&camera);
    MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    RunCanvasFrame();
    UI::GetCanvasManager().EmitScreenSpaceCameraGeometry();
    // The world pass runs as well, so the count of 1 below also shows that it does not submit a
    // camera canvas a second time.
    UI::GetCanvasManager().EmitWorldGeometry();
    EXPECT_EQ(camera.GetIntermediateRenderers().size(), 1u);
    EXPECT_TRUE(other.GetIntermediateRenderers().empty());
    EXPECT_EQ(canvas.GetIntermediateUsers().GetCount(), 1u);
    // The canvas keeps track of the renderers it has queued on cameras. Clearing the camera's list
    // must also remove them from the canvas's side, or its count would stay at 1.
    camera.ClearIntermediateRenderers();
    EXPECT_EQ(canvas.GetIntermediateUsers().GetCount(), 0u);
}

TEST_F(CanvasDrawingTest, ADeviceResetDropsTheBatchesAndTheNextUpdateRebuildsThem)
{
    Canvas& canvas = MakeCanvas("canvas");
    MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    RunCanvasFrame();
    // The buffer has to exist at this point, otherwise finding it null after the reset would prove
    // nothing.
    ASSERT_NE(canvas.GetBatches().vertexBuffer, nullptr);
    // Only the reset callbacks are invoked; the device itself stays as it is. The canvas must let
    // go of its buffers and batches in response, and nothing is marked dirty by hand before the
    // next frame.
    GfxDevice::ResetGfxDeviceDynamicResourcesCallbacks().Invoke();
    EXPECT_EQ(canvas.GetBatches().vertexBuffer, nullptr);
    EXPECT_TRUE(canvas.GetBatches().batches.empty());
    RunCanvasFrame();
    EXPECT_EQ(canvas.GetBatches().batches.size(), 1u);
}

// The UI vertex's colour and first texture coordinate reach the attributes a device binds for
// Color and TexCoord0, not those of the normal and the digit-less TexCoord.
TEST_F(CanvasDrawingTest, TheStandardPassFeedsEachUIChannelToItsVertexComponent)
{
    // The channels array is indexed by vertex component and holds the source channel feeding it.
    // Components 0, 1 and 4 are used, so the mask is 1 + 2 + 16 = 19.
    const ChannelAssigns* channels = MakeMaterial()->SetPassSlow(0, GetDefaultPassContext());
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->channels[0], kShaderChannelVertex);
    EXPECT_EQ(channels->channels[1], kShaderChannelColor);
    EXPECT_EQ(channels->channels[4], kShaderChannelTexCoord0);
    EXPECT_EQ(channels->targetMask, (1u << 0) | (1u << 1) | (1u << 4)) << "nothing on components 2 and 3";
}
