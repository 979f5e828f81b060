#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace UITesting
{
namespace
{
using OrvaneEngine::Canvas;

class CanvasBindingTest : public UIHostTest
{
protected:
    static bool Listed(const UI::Canvas* canvas)
    {
        const UI::CanvasManager::CanvasList& list = UI::GetCanvasManager().GetCanvases();
        return std::find(list.begin(), list.end(), canvas) != list.end();
    }
};

TEST_F(CanvasBindingTest, TheScriptCanvasReadsAndWritesTheEngineCanvasOfItsObject)
{
    Build(R"(
Root: Canvas
  Nested: Canvas
)");
    Canvas& root = Get<Canvas>("Root");
    Canvas& nested = Get<Canvas>("Nested");
    ASSERT_NE(root.Native(), nullptr);
    ASSERT_NE(nested.Native(), nullptr);
    EXPECT_EQ(&root.Native()->GetGameObject(), &Object("Root"));
    EXPECT_EQ(root.get_renderMode(), Canvas::ScreenSpaceOverlay) << "a script-made canvas starts as an overlay";

    nested.set_scaleFactor(3.0f);
    EXPECT_EQ(root.Native()->GetScaleFactor(), 3.0f) << "written through to the engine root";
    root.Native()->SetReferencePixelsPerUnit(40.0f);
    EXPECT_EQ(nested.get_referencePixelsPerUnit(), 40.0f) << "read from the engine root";
    EXPECT_EQ(&nested.RootCanvas(), &root);
    root.set_renderMode(Canvas::WorldSpace);
    EXPECT_EQ(root.Native()->GetOwnRenderMode(), Canvas::WorldSpace);
    EXPECT_EQ(nested.get_renderMode(), Canvas::WorldSpace);
}

TEST_F(CanvasBindingTest, EnablingTheScriptCanvasEnablesTheEngineCanvas)
{
    Build("Root: Canvas");
    Canvas& canvas = Get<Canvas>("Root");
    UI::Canvas* native = canvas.Native();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(Listed(native));
    BehaviourScriptTesting::Native(canvas).SetEnabled(false);
    EXPECT_FALSE(native->GetEnabled());
    EXPECT_FALSE(Listed(native));
    BehaviourScriptTesting::Native(canvas).SetEnabled(true);
    EXPECT_EQ(canvas.Native(), native) << "the same engine canvas, not a second one";
    EXPECT_TRUE(Listed(native));
}

void CountFrame(void* target)
{
    ++*static_cast<int*>(target);
}

TEST_F(CanvasBindingTest, TheEngineFrameFollowsTheScreenAndRaisesWillRenderCanvasesOnce)
{
    SetScreen(1000, 500);
    Build("Root: Canvas");
    Get<Canvas>("Root").set_scaleFactor(2.0f);
    int frames = 0;
    Canvas::add_willRenderCanvases(&CountFrame, &frames);
    SetScreen(1200, 800);
    Frame();
    EXPECT_EQ(frames, 1);
    const auto& rect = static_cast<const UI::RectTransform&>(Object("Root").GetComponentTransform());
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(600.0f, 400.0f)) << "the screen over the scale factor";
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2.0f, 2.0f, 1.0f));
    Canvas::remove_willRenderCanvases(&CountFrame, &frames);
    Frame();
    EXPECT_EQ(frames, 1);
}
} // namespace
} // namespace UITesting

namespace UITesting
{
namespace
{
// Until the batching drives them, a rendered frame numbers each root canvas's renderers in
// the order it draws them: depth first, only those with geometry, neither culled nor inactive.
TEST_F(CanvasBindingTest, ARenderedFrameNumbersTheRenderersOfEachRootCanvasInDrawOrder)
{
    Build(R"(
Root: Canvas
  A: CanvasRenderer TestGraphic
    B: CanvasRenderer TestGraphic
  Empty: CanvasRenderer
  Culled: CanvasRenderer TestGraphic
  Off: CanvasRenderer TestGraphic -inactive
  C: CanvasRenderer TestGraphic
Other: Canvas
  D: CanvasRenderer TestGraphic
)");
    Canvas::SetNumbersRenderersInDrawOrder(true);
    Get<OrvaneEngine::CanvasRenderer>("Culled").set_cull(true);
    Get<OrvaneEngine::CanvasRenderer>("D").set_absoluteDepthForTests(7);
    Frame();
    const auto depth = [&](const char* name) { return Get<OrvaneEngine::CanvasRenderer>(name).get_absoluteDepth(); };
    EXPECT_EQ(depth("A"), 0);
    EXPECT_EQ(depth("B"), 1) << "children right after their parent";
    EXPECT_EQ(depth("Empty"), -1) << "nothing to draw";
    EXPECT_EQ(depth("Culled"), -1);
    EXPECT_EQ(depth("Off"), -1);
    EXPECT_EQ(depth("C"), 2);
    EXPECT_EQ(depth("D"), 7) << "a depth a test set is kept";

    Object("B").Deactivate(Orvane::kNormalDeactivate);
    Frame();
    EXPECT_EQ(depth("C"), 1);

    Canvas::SetNumbersRenderersInDrawOrder(false);
    Object("B").Activate();
    Frame();
    EXPECT_EQ(depth("C"), 1) << "switched off, the depths are left alone";
}
} // namespace
} // namespace UITesting
