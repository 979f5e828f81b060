/*
 * Builds small canvas trees from indented text, runs frames and checks the clip rectangle and cull
 * state that RectMask2D gives to the renderers below it. A mask keeps a list of its targets while
 * each graphic remembers its nearest mask, and the tests check that both sides agree when objects
 * move, are disabled or change parent. Culling looks at renderers that report a move, so a test
 * calls Moved() before the frame whose culling it checks. Cull listeners are bound to the fixture
 * object and record or disturb the pass from inside.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/Clipping.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/RectMask2D.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::CanvasRenderer;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::RectMask2D;
using ClipRect = OrvaneEngine::Rect;
namespace Clipping = OrvaneEngine::UI::Clipping;

class ClippingTest : public UIHostTest
{
protected:
    CanvasRenderer& Renderer(const std::string& name) { return Get<CanvasRenderer>(name); }
    // Every renderer reports a move, so culling tests them.
    void Moved(std::initializer_list<const char*> names, bool moved = true)
    {
        // The flag stays as set over later frames, so one call is enough until a test passes
        // false.
        for (const char* name : names)
            Get<TestCanvasRenderer>(name).moved = moved;
    }

public:
    // Public because tests run in classes derived from this one, and a derived class may not form
    // a pointer to a protected member through the base name.
    void OnCull(bool culled) { cullEvents.push_back(culled); }
    // Culled, the listener switches the named object's activity, as a pool of list rows does.
    void SwitchOnCull(bool culled)
    {
        // Reacts to culling alone; an un-cull does not switch the object back.
        if (culled)
            Rect(switchName).get_gameObject().SetActive(switchTo);
    }
    std::vector<bool> cullEvents;
    // To be set, together with switchTo, before the frame that culls the graphic.
    std::string switchName;
    bool switchTo = false;
};

TEST(ClippingRectTest, RectIntersectCases)
{
    struct Case
    {
        ClipRect a, b, expected;
    };
    // Rectangles are x, y, width, height. In the first row 0 to 10 meets 5 to 15, leaving 5 to 10,
    // a size of 5. Rectangles that touch keep their place with a width of 0, while separate ones
    // give the zero rectangle.
    const Case cases[] = {
        {ClipRect(0, 0, 10, 10), ClipRect(5, 5, 10, 10), ClipRect(5, 5, 5, 5)},
        {ClipRect(0, 0, 10, 10), ClipRect(10, 0, 5, 5), ClipRect(10, 0, 0, 5)},
        {ClipRect(0, 0, 10, 10), ClipRect(20, 20, 5, 5), ClipRect(0, 0, 0, 0)},
        {ClipRect(2, 3, 4, 5), ClipRect(0, 0, 10, 10), ClipRect(2, 3, 4, 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clipping::RectIntersect(c.a, c.b), c.expected) << c.b.ToString();
    // Starts as true, so the false below must have been written by the call: no masks means no
    // valid rectangle.
    bool valid = true;
    EXPECT_EQ(Clipping::FindCullAndClipWorldRect({}, valid), ClipRect());
    EXPECT_FALSE(valid);
}

TEST_F(ClippingTest, AGraphicTakesTheMaskRectangleInCanvasSpace)
{
    Build("Canvas: Canvas\n  Clip: RectMask2D size=100x80\n    G: TestCanvasRenderer Image size=20x20\n");
    Rect("Clip").set_anchoredPosition(Vector2(30, 0));
    Moved({"G"});
    Frame();
    EXPECT_TRUE(Renderer("G").IsRectClippingForTests());
    // The mask is centred on x = 30 and is 100 wide, so it starts at 30 - 50 = -20; at 80 high it
    // starts at -40.
    EXPECT_EQ(Renderer("G").ClipRectForTests(), ClipRect(-20, -40, 100, 80));
    EXPECT_FALSE(Renderer("G").get_cull());
    EXPECT_EQ(Get<Image>("G").ClipParentForTests(), &Get<RectMask2D>("Clip"));
}

TEST_F(ClippingTest, NestedMasksClipToTheirIntersection)
{
    Build(R"(
Canvas: Canvas
  Outer: RectMask2D size=100x100
    Inner: RectMask2D size=100x100
      G: TestCanvasRenderer Image size=20x20
)");
    Rect("Inner").set_anchoredPosition(Vector2(50, 0));
    Moved({"G"});
    Frame();
    // Outer covers x from -50 to 50 and Inner from 0 to 100, which leaves 0 to 50. Vertically both
    // cover -50 to 50.
    EXPECT_EQ(Renderer("G").ClipRectForTests(), ClipRect(0, -50, 50, 100));
    EXPECT_EQ(Get<Image>("G").ClipParentForTests(), &Get<RectMask2D>("Inner")) << "the nearest mask";

    // Masks that only touch leave no area: clipping goes off and the graphic is culled.
    Rect("Inner").set_anchoredPosition(Vector2(100, 0));
    // Inner now covers x from 50 to 150 and Outer ends at 50, so the shared width is 0.
    Frame();
    EXPECT_FALSE(Renderer("G").IsRectClippingForTests());
    EXPECT_TRUE(Renderer("G").get_cull());
}

TEST_F(ClippingTest, CullFiresOnceAndAnUnmovedRendererIsNotTestedAgain)
{
    Build("Canvas: Canvas\n  Clip: RectMask2D size=100x100\n    G: TestCanvasRenderer Image size=20x20\n");
    Image& g = Get<Image>("G");
    // Kept in a variable because RemoveListener below is given the same delegate.
    const auto listener = OrvaneAction<bool>::Bind<&ClippingTest::OnCull>(this);
    g.get_onCullStateChanged()->AddListener(listener);
    Moved({"G"});
    Frame();
    EXPECT_TRUE(cullEvents.empty()) << "inside: no change";
    const int drawn = Renderer("G").GetMeshForTests().get_vertexCount();
    EXPECT_EQ(drawn, 4);

    // The mask covers x from -50 to 50 and the graphic now covers 290 to 310, fully outside.
    Rect("G").set_anchoredPosition(Vector2(300, 0));
    Frame();
    Frame();
    EXPECT_EQ(cullEvents, (std::vector<bool>{true})) << "fired once, not again for the same state";
    EXPECT_TRUE(Renderer("G").get_cull());

    // The graphic goes back inside, but without a reported move its old cull state stays.
    Moved({"G"}, false);
    Rect("G").set_anchoredPosition(Vector2(0, 0));
    Frame();
    EXPECT_TRUE(Renderer("G").get_cull()) << "a renderer that reports no move is not tested";
    Moved({"G"});
    Frame();
    EXPECT_FALSE(Renderer("G").get_cull());
    EXPECT_EQ(cullEvents, (std::vector<bool>{true, false}));
    g.get_onCullStateChanged()->RemoveListener(listener);
    Rect("G").set_anchoredPosition(Vector2(300, 0));
    Frame();
    EXPECT_EQ(cullEvents.size(), 2u) << "a removed listener hears nothing";
}

// A cull listener that makes its own graphic leave the mask, or eight more graphics join it,
// while the mask culls its targets: every target that stays is still culled in that pass.
TEST_F(ClippingTest, TargetsLeavingOrJoiningDuringCullingLeaveNoTargetUntested)
{
    struct Case
    {
        const char* switchName;
        bool switchTo;
    };
    // In the first row A switches itself off and leaves the mask; in the second it switches E on,
    // and the mask goes from four targets to twelve while it is being culled.
    const Case cases[] = {{"A", false}, {"E", true}};
    for (const Case& c : cases)
    {
        Build(R"(
Canvas: Canvas
  Clip: RectMask2D size=100x100
    A: TestCanvasRenderer Image size=20x20
    B: TestCanvasRenderer Image size=20x20
    C: TestCanvasRenderer Image size=20x20
    D: TestCanvasRenderer Image size=20x20
    E: -inactive
      E1: Image size=20x20
      E2: Image size=20x20
      E3: Image size=20x20
      E4: Image size=20x20
      E5: Image size=20x20
      E6: Image size=20x20
      E7: Image size=20x20
      E8: Image size=20x20
)");
        Moved({"A", "B", "C", "D"});
        // Settles the tree with every target inside, before the listener is attached.
        Frame();
        switchName = c.switchName;
        switchTo = c.switchTo;
        Get<Image>("A").get_onCullStateChanged()->AddListener(
            OrvaneAction<bool>::Bind<&ClippingTest::SwitchOnCull>(this));
        for (const char* name : {"A", "B", "C", "D"})
            Rect(name).set_anchoredPosition(Vector2(300, 0));
        Frame();
        // A is left out because in the first case it is no longer a target.
        for (const char* name : {"B", "C", "D"})
        {
            EXPECT_TRUE(Renderer(name).get_cull()) << name << " with " << c.switchName << " switched";
        }
        // Confirms that the switch really happened: E8 has a mask in the second case and none in
        // the first.
        EXPECT_EQ(Get<Image>("E8").ClipParentForTests() != nullptr, c.switchTo);
        Get<Image>("A").get_onCullStateChanged()->RemoveAllListeners();
        // The next round builds the same names, and lookups go by name.
        DestroyObjectHighLevel(&Object("Canvas"));
    }
}

TEST_F(ClippingTest, MovingBetweenMasksLeavesTheFirstAndJoinsTheSecond)
{
    Build(R"(
Canvas: Canvas
  A: RectMask2D size=100x100
    G: TestCanvasRenderer Image size=20x20
  B: RectMask2D size=50x50
)");
    Moved({"G"});
    Frame();
    // Culled by hand, so that the un-cull on leaving the first mask can be seen.
    Renderer("G").set_cull(true);
    Rect("G").SetParent(Rect("B"), false);
    Image& g = Get<Image>("G");
    // Both target lists change with the parent, before any frame runs.
    EXPECT_TRUE(Get<RectMask2D>("A").ClippablesForTests().empty());
    ASSERT_EQ(Get<RectMask2D>("B").ClippablesForTests().size(), 1u);
    EXPECT_EQ(g.ClipParentForTests(), &Get<RectMask2D>("B"));
    EXPECT_FALSE(Renderer("G").get_cull()) << "un-culled on leaving";
    Frame();
    EXPECT_EQ(Renderer("G").ClipRectForTests(), ClipRect(-25, -25, 50, 50));
}

TEST_F(ClippingTest, LeavingAMaskSwitchesClippingOff)
{
    struct Case
    {
        const char* how;
        // A plain function pointer, so the lambdas cannot capture and get the fixture as an
        // argument.
        void (*leave)(ClippingTest&);
    };
    const Case cases[] = {
        {"graphic disabled",
         [](ClippingTest& t) { OrvaneEngine::BehaviourRef(&t.Get<Image>("G")).set_enabled(false); }},
        {"mask disabled",
         [](ClippingTest& t) { OrvaneEngine::BehaviourRef(&t.Get<RectMask2D>("Clip")).set_enabled(false); }},
        {"no longer maskable", [](ClippingTest& t) { t.Get<Image>("G").set_maskable(false); }},
    };
    for (const Case& c : cases)
    {
        Build("Canvas: Canvas\n  Clip: RectMask2D size=100x100\n    G: TestCanvasRenderer Image size=20x20\n");
        Moved({"G"});
        Frame();
        ASSERT_TRUE(Renderer("G").IsRectClippingForTests()) << c.how;
        c.leave(*this);
        // Made for every row, so the result does not depend on which change triggers it by itself.
        Get<Image>("G").RecalculateClipping();
        Frame();
        EXPECT_FALSE(Renderer("G").IsRectClippingForTests()) << c.how;
        EXPECT_TRUE(Get<RectMask2D>("Clip").ClippablesForTests().empty()) << c.how;
        DestroyObjectHighLevel(&Object("Canvas"));
    }
}

TEST_F(ClippingTest, AMaskWithoutACanvasTurnsClippingOff)
{
    Build("Clip: RectMask2D size=100x100\n  G: TestCanvasRenderer Image size=20x20\n");
    Moved({"G"});
    // Switched on by hand; otherwise the check for clipping being off would pass without the mask
    // doing anything.
    Renderer("G").EnableRectClipping(ClipRect(0, 0, 1, 1));
    EXPECT_NO_THROW(Frame());
    EXPECT_FALSE(Renderer("G").IsRectClippingForTests());
    EXPECT_EQ(Get<RectMask2D>("Clip").get_canvasRect(), ClipRect());
}

TEST_F(ClippingTest, RaycastFilterRefusesPointsOutsideWhileEnabled)
{
    Build("Canvas: Canvas\n  Clip: RectMask2D size=100x100\n    G: TestCanvasRenderer Image size=400x400\n");
    RectMask2D& clip = Get<RectMask2D>("Clip");
    // The points are 120 apart, so a mask 100 wide cannot hold both, while the image, 400 wide,
    // can.
    const Vector2 inside(400, 300), outside(520, 300);
    EXPECT_TRUE(clip.IsRaycastLocationValid(inside, nullptr));
    EXPECT_FALSE(clip.IsRaycastLocationValid(outside, nullptr));
    // The graphic's own raycast asks the mask above it, so the point is refused although it lies
    // on the image.
    EXPECT_FALSE(Get<Image>("G").Raycast(outside, nullptr));
    OrvaneEngine::BehaviourRef(&clip).set_enabled(false);
    EXPECT_TRUE(clip.IsRaycastLocationValid(outside, nullptr));
    EXPECT_TRUE(Get<Image>("G").Raycast(outside, nullptr));
}
} // namespace
} // namespace UITesting
