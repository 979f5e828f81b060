/*
 * Checks which graphics a raycast hits, and how canvas groups, dirty callbacks, colour fades and
 * pixel snapping behave, on object trees built from text. FilterProbe adds its object's name to a
 * static list when asked, so the list shows the path a raycast took from a graphic up through its
 * parents. Its static hook lets a test add or destroy objects in the middle of that walk. The list
 * and the hook are shared by all probes and outlive a test, so the fixture resets them.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/CanvasGroup.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasGroup.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ICanvasRaycastFilter.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/GraphicRaycaster.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::CanvasGroup;
using OrvaneEngine::CanvasRenderer;
using OrvaneEngine::Color;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::Graphic;

// A raycast filter that records being asked, under its object's name, and answers as set.
struct FilterProbe : OrvaneEngine::EventSystems::UIBehaviour, OrvaneEngine::ICanvasRaycastFilter
{
    bool IsRaycastLocationValid(const Vector2&, const MonoObject*) override
    {
        // The name goes in before the hook runs, because a hook may read the last entry to learn
        // which filter is being asked.
        asked().push_back(OrvaneEngine::UI::GameObjectOf(this)->GetName());
        if (onAsked())
            onAsked()();
        return answer;
    }
    static std::vector<std::string>& asked()
    {
        static std::vector<std::string> s_Asked;
        return s_Asked;
    }
    // Run after each ask when set: a filter that changes the scene while it is asked.
    static std::function<void()>& onAsked()
    {
        static std::function<void()> s_OnAsked;
        return s_OnAsked;
    }
    // Held by each probe, unlike the shared list and hook; false makes this filter refuse the
    // point.
    bool answer = true;
};

class GraphicRaycastTest : public UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        ManagedClassBuilder(m_TestImage, "Tests", "FilterProbe")
            .Parent(OrvaneEngine::EventSystems::UIBehaviour::Class())
            .CppType<FilterProbe>();
        FilterProbe::asked().clear();
        FilterProbe::onAsked() = nullptr;
    }
    void TearDown() override
    {
        // The hook may capture the fixture or a test's locals, so it is dropped before the base
        // teardown.
        FilterProbe::onAsked() = nullptr;
        UIHostTest::TearDown();
    }
    // Asks one graphic directly instead of going through GraphicRaycaster, so the canvas's other
    // graphics play no part.
    bool Hit(const std::string& graphic) { return Get<TestGraphic>(graphic).Raycast(Vector2(400, 300), nullptr); }
};

// A listener object for the dirty callbacks.
struct Counter
{
    void Count() { ++n; }
    int n = 0;
};

TEST_F(GraphicRaycastTest, TheWalkStopsAfterACanvasThatSortsOnItsOwn)
{
    Build(R"(
Top: FilterProbe
  Canvas: Canvas FilterProbe
    Sub: Canvas FilterProbe
      G: CanvasRenderer TestGraphic FilterProbe
)");
    EXPECT_TRUE(Hit("G"));
    // The walk starts at the graphic and climbs. A nested canvas without its own sorting does not
    // stop it, and neither does the root canvas, so Top is asked as well.
    EXPECT_EQ(FilterProbe::asked(), (std::vector<std::string>{"G", "Sub", "Canvas", "Top"}));

    FilterProbe::asked().clear();
    Get<OrvaneEngine::Canvas>("Sub").set_overrideSorting(true);
    EXPECT_TRUE(Hit("G"));
    EXPECT_EQ(FilterProbe::asked(), (std::vector<std::string>{"G", "Sub"}))
        << "the override canvas's own filters count";

    // Sub is now the last object asked, and its refusal still makes the graphic a miss.
    Get<FilterProbe>("Sub").answer = false;
    EXPECT_FALSE(Hit("G"));
}

// A filter that brings eight more graphics onto the canvas while the raycaster walks its
// graphics: the graphics of the walk are still tested, each once.
TEST_F(GraphicRaycastTest, GraphicsJoiningTheCanvasFromAFilterLeaveTheWalkWhole)
{
    Build(R"(
Canvas: Canvas
  A: CanvasRenderer TestGraphic FilterProbe
  B: CanvasRenderer TestGraphic
  C: CanvasRenderer TestGraphic
  D: CanvasRenderer TestGraphic
  More: -inactive
    M1: CanvasRenderer TestGraphic
    M2: CanvasRenderer TestGraphic
    M3: CanvasRenderer TestGraphic
    M4: CanvasRenderer TestGraphic
    M5: CanvasRenderer TestGraphic
    M6: CanvasRenderer TestGraphic
    M7: CanvasRenderer TestGraphic
    M8: CanvasRenderer TestGraphic
)");
    Frame();
    // Only A has a filter, so the hook runs while A is tested, and the canvas's list grows from
    // four graphics to twelve in the middle of the walk.
    FilterProbe::onAsked() = [this]
    {
        FilterProbe::onAsked() = nullptr;
        Rect("More").get_gameObject().SetActive(true);
    };
    std::vector<Graphic*> hits;
    OrvaneEngine::UI::GraphicRaycaster::Raycast(&Get<OrvaneEngine::Canvas>("Canvas"), OrvaneEngine::CameraRef(),
                                                Vector2(400, 300), hits);
    EXPECT_TRUE(Rect("More").get_gameObject().get_activeSelf());
    // Only the four graphics of the walk are checked; the test leaves open whether the eight that
    // joined are hit.
    for (const char* name : {"A", "B", "C", "D"})
    {
        EXPECT_EQ(std::count(hits.begin(), hits.end(), &Get<TestGraphic>(name)), 1) << name;
    }
}

// A filter asked during the walk up from a graphic may destroy the graphic or an object above
// it at once: the walk ends there, and a graphic destroyed so is not hit.
TEST_F(GraphicRaycastTest, AFilterDestroyingObjectsOnTheWalkEndsIt)
{
    struct Case
    {
        const char* what;
        const char* destroyer; // the object whose filter destroys, when asked
        const char* destroyed;
        std::vector<std::string> asked;
    };
    // When Mid's filter destroys Top, G and Mid go with it. Top's own filter must not be asked
    // after that, so the list ends at Mid.
    const Case cases[] = {
        {"the graphic's own filter destroys its object", "G", "G", {"G"}},
        {"a filter above destroys its own object, the graphic's parent", "Mid", "Mid", {"G", "Mid"}},
        {"a filter above destroys the top", "Mid", "Top", {"G", "Mid"}},
    };
    for (const Case& c : cases)
    {
        Build(R"(
Top: FilterProbe
  Mid: FilterProbe
    G: CanvasRenderer TestGraphic FilterProbe
)");
        FilterProbe::asked().clear();
        Orvane::GameObject& doomed = Object(c.destroyed);
        FilterProbe::onAsked() = [&doomed, &c]
        {
            // The hook runs for each filter asked. With Mid as the destroyer it lets G's ask pass
            // and acts on the next.
            if (FilterProbe::asked().back() != c.destroyer)
                return;
            FilterProbe::onAsked() = nullptr;
            DestroyObjectHighLevel(&doomed);
        };
        // The filters here all answer true, so a miss can only come from the destruction.
        EXPECT_FALSE(Hit("G")) << c.what;
        EXPECT_EQ(FilterProbe::asked(), c.asked) << c.what;
        EXPECT_EQ(FilterProbe::onAsked(), nullptr) << c.what; // the filter destroyed the object
        // The hook refers to this round's objects, so one that never fired must not stay for the
        // next round.
        FilterProbe::onAsked() = nullptr;
    }
}

// A filter asked for a later graphic may destroy graphics the raycaster has already taken: those
// are not hit, the graphics after the filter's are still tested (the canvas's list fills a place
// left with its last graphic), and the hits keep their front-to-back order.
TEST_F(GraphicRaycastTest, AFilterDestroyingGraphicsAlreadyTakenDropsThemFromTheHits)
{
    struct Case
    {
        const char* what;
        const char* destroyed;
        std::vector<std::string> hits;
    };
    // Undisturbed, the hits would be D, C, B, A, front to back. C's filter runs when A and B are
    // already taken. If A is destroyed, D as the last graphic moves into A's place in the canvas's
    // list, so a plain walk by index over that list would pass C and end without testing D.
    const Case cases[] = {
        {"the first graphic taken", "A", {"D", "C", "B"}},
        {"the graphic taken just before", "B", {"D", "C", "A"}},
        {"the parent of both taken before", "Group", {"D", "C"}},
        {"its own object, after two were taken", "C", {"D", "B", "A"}},
    };
    for (const Case& c : cases)
    {
        Build(R"(
Canvas: Canvas
  Group:
    A: CanvasRenderer TestGraphic
    B: CanvasRenderer TestGraphic
  C: CanvasRenderer TestGraphic FilterProbe
  D: CanvasRenderer TestGraphic
)");
        Frame();
        Orvane::GameObject& doomed = Object(c.destroyed);
        FilterProbe::onAsked() = [&doomed]
        {
            FilterProbe::onAsked() = nullptr;
            DestroyObjectHighLevel(&doomed);
        };
        // The graphics then live only as long as what counts them does, as between frames.
        mono_gc_collect(0);
        std::vector<Graphic*> hits;
        OrvaneEngine::UI::GraphicRaycaster::Raycast(&Get<OrvaneEngine::Canvas>("Canvas"), OrvaneEngine::CameraRef(),
                                                    Vector2(400, 300), hits);
        EXPECT_EQ(FilterProbe::onAsked(), nullptr) << c.what; // the filter was asked and destroyed
        FilterProbe::onAsked() = nullptr;
        std::vector<std::string> names;
        // The names are read through the returned pointers, so every graphic in hits must still be
        // alive.
        for (Graphic* hit : hits)
            names.push_back(OrvaneEngine::UI::GameObjectOf(hit)->GetName());
        EXPECT_EQ(names, c.hits) << c.what;
    }
}

TEST_F(GraphicRaycastTest, BelowAGroupThatIgnoresItsParentsHigherGroupsAreNotAsked)
{
    // Inner stands between G and the group on Canvas, so its ignoreParentGroups decides whether
    // the walk takes that group into account.
    Build(R"(
Canvas: Canvas CanvasGroup FilterProbe
  Inner: CanvasGroup
    G: CanvasRenderer TestGraphic
)");
    Get<CanvasGroup>("Canvas").set_blocksRaycasts(false);
    EXPECT_FALSE(Hit("G")) << "a group that lets raycasts pass refuses the point";
    Get<CanvasGroup>("Inner").set_ignoreParentGroups(true);
    FilterProbe::asked().clear();
    EXPECT_TRUE(Hit("G"));
    EXPECT_EQ(FilterProbe::asked(), (std::vector<std::string>{"Canvas"})) << "other filters are still asked";
    Get<CanvasGroup>("Inner").set_blocksRaycasts(false);
    EXPECT_FALSE(Hit("G")) << "the ignoring group itself is asked";

    OrvaneEngine::BehaviourRef(&Get<TestGraphic>("G")).set_enabled(false);
    // Set back so that the group accepts the point again; the miss below then comes only from the
    // disabled graphic.
    Get<CanvasGroup>("Inner").set_blocksRaycasts(true);
    EXPECT_FALSE(Hit("G")) << "a disabled graphic is never hit";
}

TEST_F(GraphicRaycastTest, CanvasGroupFrontsTheEngineGroup)
{
    Build("Canvas: Canvas CanvasGroup\n");
    CanvasGroup& group = Get<CanvasGroup>("Canvas");
    // Asserted because Native() is dereferenced at the end of the test.
    ASSERT_NE(group.Native(), nullptr);
    group.set_alpha(1.5f);
    EXPECT_EQ(group.get_alpha(), 1.0f) << "clamped by the engine group";
    group.set_interactable(false);
    EXPECT_FALSE(group.get_interactable());
    OrvaneEngine::BehaviourRef(&group).set_enabled(false);
    EXPECT_FALSE(group.Native()->GetEnabled());
}

TEST_F(GraphicRaycastTest, DirtyCallbacksFollowTheMarking)
{
    Build("Canvas: Canvas\n  G: CanvasRenderer TestGraphic\n");
    // The callbacks are registered after this frame, so marks from building the tree are not
    // counted.
    Frame();
    Graphic& g = Get<TestGraphic>("G");
    Counter layout, vertices, material, twice;
    g.RegisterDirtyLayoutCallback(OrvaneAction<>::Bind<&Counter::Count>(&layout));
    g.RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&Counter::Count>(&vertices));
    g.RegisterDirtyMaterialCallback(OrvaneAction<>::Bind<&Counter::Count>(&material));
    g.SetAllDirty();
    EXPECT_EQ((std::vector<int>{layout.n, vertices.n, material.n}), (std::vector<int>{1, 1, 1}));
    // A colour change marks only the vertices, so that count alone goes to 2.
    g.set_color(Color(0, 1, 0, 1));
    EXPECT_EQ((std::vector<int>{layout.n, vertices.n, material.n}), (std::vector<int>{1, 2, 1}));
    // An equal delegate, made anew, removes the registered one.
    g.UnregisterDirtyVerticesCallback(OrvaneAction<>::Bind<&Counter::Count>(&vertices));
    g.SetVerticesDirty();
    EXPECT_EQ(vertices.n, 2);
    // Combined twice, removed once: one call is left.
    g.RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&Counter::Count>(&twice));
    g.RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&Counter::Count>(&twice));
    g.UnregisterDirtyVerticesCallback(OrvaneAction<>::Bind<&Counter::Count>(&twice));
    g.SetVerticesDirty();
    EXPECT_EQ(twice.n, 1);
    OrvaneEngine::BehaviourRef(&g).set_enabled(false);
    g.SetAllDirty();
    EXPECT_EQ((std::vector<int>{layout.n, material.n}), (std::vector<int>{1, 1}))
        << "an inactive graphic calls nothing";
}

TEST_F(GraphicRaycastTest, CrossFadeAlphaTweensOnlyTheRendererAlpha)
{
    Build("Canvas: Canvas\n  G: CanvasRenderer TestGraphic\n");
    Frame();
    Graphic& g = Get<TestGraphic>("G");
    CanvasRenderer& renderer = Get<CanvasRenderer>("G");
    // Three different channel values, so a fade that touched RGB would show.
    renderer.SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    g.CrossFadeAlpha(0.5f, 1.0f, false);
    // The fade works on the renderer's colour, so the mesh needs no rebuild.
    EXPECT_FALSE(g.IsVerticesDirtyForTests());
    Frame();
    EXPECT_GT(renderer.GetColor().a, 0.5f) << "half way";
    EXPECT_LT(renderer.GetColor().a, 1.0f);
    Frames(4);
    const Color end = renderer.GetColor();
    EXPECT_FLOAT_EQ(end.a, 0.5f);
    EXPECT_FLOAT_EQ(end.r, 0.2f);
    EXPECT_FLOAT_EQ(end.g, 0.4f);
    EXPECT_FLOAT_EQ(end.b, 0.6f);
    EXPECT_EQ(g.get_color(), Color(1, 1, 1, 1)) << "the graphic's own colour stays";
    EXPECT_EQ(Graphic::CreateColorFromAlpha(0.3f), Color(0, 0, 0, 0.3f));

    // The red target 1 differs from the current 0.2, so a tween started in spite of the two false
    // flags would show.
    g.CrossFadeColor(Color(1, 0, 0, 1), 0.5f, true, false, false);
    Frames(3);
    EXPECT_FLOAT_EQ(renderer.GetColor().r, 0.2f) << "neither RGB nor alpha: nothing";
}

TEST_F(GraphicRaycastTest, PixelAdjustmentOnlyUnderAPixelPerfectCanvas)
{
    Build("Canvas: Canvas\n  G: CanvasRenderer TestGraphic size=10.3x10.3\n");
    Graphic& g = Get<TestGraphic>("G");
    EXPECT_FLOAT_EQ(g.GetPixelAdjustedRect().get_width(), 10.3f);
    EXPECT_EQ(g.PixelAdjustPoint(Vector2(1.3f, 2.6f)), Vector2(1.3f, 2.6f));
    Get<OrvaneEngine::Canvas>("Canvas").set_pixelPerfect(true);
    // A width of 10.3 around the centre runs from -5.15 to 5.15. Both edges round to whole pixels,
    // -5 and 5, which gives the width 10.
    const OrvaneEngine::Rect snapped = g.GetPixelAdjustedRect();
    EXPECT_FLOAT_EQ(snapped.get_x(), -5.0f);
    EXPECT_FLOAT_EQ(snapped.get_width(), 10.0f);
    const Vector2 point = g.PixelAdjustPoint(Vector2(1.3f, 2.6f));
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    EXPECT_FLOAT_EQ(point.y, 3.0f);
}
} // namespace
} // namespace UITesting
