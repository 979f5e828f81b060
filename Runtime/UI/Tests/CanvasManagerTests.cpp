/*
 * Checks how the canvas manager orders its list, which canvases an overlay pass draws, how world
 * canvases reach a camera, and that the frame hooks are filled. The ordering tests read the list
 * right after a setter or AddCanvas, with no frame in between, so the order must already be up to
 * date then. The drawing tests run a frame first, because they need finished batches.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/UI/Tests/UITestFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

using namespace UITesting;
using UI::Canvas;

using CanvasManagerTest = UITest;

TEST_F(CanvasManagerTest, OverlaysAreInsertedAfterEqualOrders)
{
    UI::CanvasManager& manager = UI::GetCanvasManager();
    Canvas& a = MakeCanvas("a");
    Canvas& b = MakeCanvas("b");
    Canvas& c = MakeCanvas("c");
    // Creating a canvas already puts it in the list. Taking all three out lets the order be
    // changed off the list, so the final places come from AddCanvas alone.
    for (Canvas* canvas : {&a, &b, &c})
        manager.RemoveCanvas(canvas);
    b.SetSortingOrder(5);
    for (Canvas* canvas : {&a, &b, &c})
        manager.AddCanvas(canvas);
    // "c" has order 0 like "a", so it goes after "a" but before "b" with order 5. The render
    // orders are the resulting list positions.
    EXPECT_EQ(manager.GetCanvases(), (std::vector<Canvas*>{&a, &c, &b}));
    EXPECT_EQ(a.GetRenderOrder(), 0);
    EXPECT_EQ(b.GetRenderOrder(), 2);
    EXPECT_EQ(c.GetRenderOrder(), 1);
}

TEST_F(CanvasManagerTest, SortListOrdersEachModeAmongItsOwnPlaces)
{
    // Canvases are created in world space, so the list starts in creation order.
    Camera& camera = MakeCamera("camera");
    Canvas& w1 = MakeCanvas("w1", nullptr, Canvas::kRenderWorldSpace);
    Canvas& o5 = MakeCanvas("o5");
    Canvas& c50 = MakeCanvas("c50", nullptr, Canvas::kRenderCamera);
    Canvas& o0 = MakeCanvas("o0");
    Canvas& w2 = MakeCanvas("w2", nullptr, Canvas::kRenderWorldSpace);
    Canvas& c100 = MakeCanvas("c100", nullptr, Canvas::kRenderCamera);
    c50.SetCamera(&camera);
    c100.SetCamera(&camera);
    UI::CanvasManager& manager = UI::GetCanvasManager();
    ASSERT_EQ(manager.GetCanvases(), (std::vector<Canvas*>{&w1, &o5, &c50, &o0, &w2, &c100}));
    // Each mode keeps its own slots: world 0 and 4, overlay 1 and 3, camera 2 and 5. Order 5 moves
    // o5 to slot 3 and o0 to slot 1.
    o5.SetSortingOrder(5);
    // At distance 50 this canvas moves behind c100, which keeps its default distance, so they swap
    // slots 2 and 5.
    c50.SetPlaneDistance(50);
    EXPECT_EQ(manager.GetCanvases(), (std::vector<Canvas*>{&w1, &o0, &c100, &o5, &w2, &c50}));
}

TEST_F(CanvasManagerTest, OverlaysDrawOnlyInTheirDisplaysPass)
{
    Canvas& first = MakeCanvas("display0");
    Canvas& second = MakeCanvas("display1");
    second.SetTargetDisplay(1);
    Orvane::Material* material = MakeMaterial();
    MakeRenderer("r0", &TransformOf(first), MakeQuadMesh(0, 0, 10, 10), material);
    MakeRenderer("r1", &TransformOf(second), MakeQuadMesh(0, 0, 10, 10), material);
    RunCanvasFrame();
    UI::GetCanvasManager().RenderOverlays(1);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].indexBuffer, second.GetBatches().indexBuffer);
    EXPECT_EQ(device.GetViewport(), RectInt(0, 0, 1024, 768));
    EXPECT_FLOAT_EQ(device.GetBuiltinParamValues().GetVectorParam(kShaderVecScreenParams).z, 1.0f + 1.0f / 1024.0f);
}

TEST_F(CanvasManagerTest, EmitDataForCameraForcesADisabledCamera)
{
    Camera& camera = MakeCamera("camera");
    Canvas& canvas = MakeCanvas("world", nullptr, Canvas::kRenderWorldSpace);
    MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    RunCanvasFrame();
    camera.SetEnabled(false);
    UI::GetCanvasManager().EmitWorldGeometry();
    uint16_t sortIndex = 0;
    // Neither the general world pass nor this direct call, with false as its last argument, may
    // submit to a disabled camera; EmitDataForCamera below still does.
    canvas.EmitWorldGeometry(&camera, sortIndex, false);
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
    UI::CanvasManager::EmitDataForCamera(camera);
    // An assertion, because the next line indexes the list and casts its entry without a check.
    ASSERT_EQ(camera.GetIntermediateRenderers().size(), 1u);
    const auto& r = static_cast<const CanvasBatchIntermediateRenderer&>(camera.GetIntermediateRenderers()[0]);
    EXPECT_EQ(r.GetDistanceSortPriority(), 1);
    EXPECT_EQ(r.GetSortingKey(), 0x80008000u); // layer value 0 with bit 31 inverted, order 0 + 32768
    EXPECT_EQ(r.GetSubBatches().size(), 1u);
    EXPECT_EQ(r.GetVertexStride(), 60u);
}

TEST_F(CanvasManagerTest, ClassInitialisationFillsTheFrameHooks)
{
    EXPECT_NE(gPlayerLoopCallbacks.PreInputHook, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.WillRenderCanvases, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PreMainThreadJobHook, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PreRenderHook, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PostCameraRenderHook, nullptr);
    EXPECT_TRUE(GlobalCallbacks::Get().beforeStandaloneRender.IsRegistered(&UI::CanvasManager::EmitDataForCamera));
}
