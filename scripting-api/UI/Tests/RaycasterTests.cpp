/*
 * Checks how pointer casts become ordered hit lists and, at the end, clicks on script handlers.
 * The tests build small scenes from text descriptions in which indentation makes a child, then
 * cast with one shared pointer event, either on a raycaster directly or through the event system,
 * which merges and sorts. Physics answers come from lists the test fills in, and the masks and
 * distances asked for are recorded for checking. Graphic hits depend on a frame having laid out
 * the canvas and on renderer depths written by hand afterwards.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/UI/CanvasScaler.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/EventTrigger.h"
#include "scripting-api/UI/EventSystems/ExecuteEvents.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/EventSystems/PhysicsRaycaster.h"
#include "scripting-api/UI/EventSystems/StandaloneInputModule.h"
#include "scripting-api/UI/GraphicRaycaster.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Tests/EventTesting.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using ES::EventTrigger;
using ES::EventTriggerType;
using ES::PointerEventData;
using ES::RaycastResult;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::UI::GraphicRaycaster;
using Strings = std::vector<std::string>;

// Fixture for the physics, trigger and end-to-end tests, and the base of the graphic ones. It owns
// the pointer event the casts read, so moving data->position is how a test aims.
class RaycasterTest : public EventHostTest
{
protected:
    // The draw order the canvas batching gives a renderer; -1 while it is not drawn.
    void Depth(const std::string& name, int depth) { Get<TestCanvasRenderer>(name).depth = depth; }
    void SetUp() override
    {
        EventHostTest::SetUp();
        data = ScriptRef<PointerEventData>(new PointerEventData(nullptr));
        data->position = Vector2(400.0f, 300.0f);
    }
    void TearDown() override
    {
        // The event is released before the host is torn down, the reverse of SetUp, so it does not
        // outlive the environment it was created in.
        data = nullptr;
        EventHostTest::TearDown();
    }
    OrvaneEngine::GameObjectRef Handle(const std::string& name) const { return ES::HandleOf(&Object(name)); }
    static void Place(Orvane::GameObject& go, float x, float y, float z)
    {
        go.GetComponentTransform().SetPosition(Vector3f(x, y, z));
    }
    // Reduces results to object names for comparison in one go. A result without an object reads
    // "null", which makes a default entry placed before the cast visible in the expected list.
    static std::vector<std::string> Names(const std::vector<RaycastResult>& results)
    {
        std::vector<std::string> names;
        for (const RaycastResult& r : results)
            names.push_back(r.gameObject ? r.gameObject.get_name() : std::string("null"));
        return names;
    }
    // Switches the engine component behind the script, so the enable and disable callbacks run as
    // in a scene. The cast is unchecked: pass only the script of a behaviour.
    static void SetEnabled(MonoObject& script, bool enabled)
    {
        static_cast<::Behaviour*>(OrvaneEngine::UI::NativeOf(&script))->SetEnabled(enabled);
    }

    ScriptRef<PointerEventData> data;
};

// ---- The registry and the physics raycasters ----

TEST_F(RaycasterTest, ARaycasterEnabledAgainIsListedOnceAtTheEnd)
{
    // Both raycasters register on being built, giving A, B. Disabling A leaves B, and enabling it
    // again appends it, giving B, A; a leftover entry would make the size 3.
    Build("A: TestRaycaster\nB: TestRaycaster");
    auto& a = Get<TestRaycaster>("A");
    SetEnabled(a, false);
    SetEnabled(a, true);
    const auto& list = ES::RaycasterManager::GetRaycasters();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Get(), &Get<TestRaycaster>("B"));
    EXPECT_EQ(list[1].Get(), &a);
}

TEST_F(RaycasterTest, ThreeDHitsAreAppendedNearestFirstWithIndicesCountingOn)
{
    MakeCamera("Eye", 0.0f);
    auto& raycaster = static_cast<ES::PhysicsRaycaster&>(AddScript(Object("Eye"), "PhysicsRaycaster"));
    Build("Far\nNear");
    // The hits are handed over farthest first, so the expected order can only come from sorting by
    // distance.
    physics.hits3D = {{Vector3(0, 0, 5), Vector3(0, 0, -1), 5.0f, Handle("Far")},
                      {Vector3(0, 0, 2), Vector3(0, 0, -1), 2.0f, Handle("Near")}};
    // One default result is already in the list. The raycaster must keep it and number its own
    // hits from the list's size, so Near gets 1 and Far gets 2.
    std::vector<RaycastResult> results(1);
    raycaster.Raycast(*data, results);
    ASSERT_EQ(Names(results), (Strings{"null", "Near", "Far"}));
    EXPECT_EQ(results[1].resultIndex, 1.0f);
    EXPECT_EQ(results[2].resultIndex, 2.0f);
    EXPECT_EQ(results[1].distance, 2.0f);
    EXPECT_EQ(results[2].worldPosition.z, 5.0f);
    // The ray runs from the near plane to the far plane, so its length is 1000 - 0.3 = 999.7 and
    // not 1000.
    EXPECT_EQ(physics.distancesAsked.back(), 1000.0f - 0.3f) << "far minus near plane";

    // An event mask of 0 leaves no layer to hit. The recorded mask shows that the 0 itself reaches
    // the physics query and is not taken as "no filter".
    raycaster.set_eventMask(0);
    results.clear();
    raycaster.Raycast(*data, results);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(physics.masksAsked.back(), 0);
}

TEST_F(RaycasterTest, WithoutItsOwnCameraARaycasterUsesTheMainOneAndWithNeitherFindsNothing)
{
    Build("R: PhysicsRaycaster\nHit");
    auto& raycaster = Get<ES::PhysicsRaycaster>("R");
    physics.hits3D = {{Vector3(), Vector3(), 1.0f, Handle("Hit")}};
    EXPECT_EQ(raycaster.get_eventCamera(), nullptr);
    // With no camera at all the depth falls back to 16777215, which is 0xFFFFFF, and the mask to
    // -1, which has every layer bit set.
    EXPECT_EQ(raycaster.get_depth(), 16777215);
    EXPECT_EQ(raycaster.get_finalEventMask(), -1);
    std::vector<RaycastResult> results;
    raycaster.Raycast(*data, results);
    EXPECT_TRUE(results.empty());

    // The camera sits on another object and is found only because it is the main one. The final
    // mask is the event mask and the culling mask combined: -1 & 0x6 = 0x6. The hit is on layer 0,
    // whose bit is 0x1, so the cast still returns nothing.
    const OrvaneEngine::CameraRef main = MakeCamera("Main", 3.0f, true);
    main.set_cullingMask(0x6);
    EXPECT_EQ(raycaster.get_eventCamera(), main);
    EXPECT_EQ(raycaster.get_depth(), 3);
    EXPECT_EQ(raycaster.get_finalEventMask(), 0x6) << "the camera's layers only; the hit's layer 0 is not one";
    raycaster.Raycast(*data, results);
    EXPECT_TRUE(results.empty());
}

TEST_F(RaycasterTest, TwoDHitsSortByTheirSpritesLayerBeforeDistance)
{
    // Far's hit names layer 22, so that layer has to exist before the results are sorted.
    GetTagManager().GetSortingLayersInternal().push_back({"Top", 22});
    Build("Sys: EventSystem");
    MakeCamera("Eye", 0.0f);
    AddScript(Object("Eye"), "Physics2DRaycaster");
    Build("Near\nFar");
    Place(Object("Near"), 0, 0, 2);
    Place(Object("Far"), 0, 0, 8);
    OrvaneEngine::PhysicsQueryHit2D near{Vector2(1, 2), Vector2(0, 1), 0.0f, Handle("Near")};
    // Both hits carry the distance 0, so the distances checked below must come from the objects'
    // positions. Far is at 8 and Near at 2, yet Far wins because its sprite's layer is compared
    // first.
    OrvaneEngine::PhysicsQueryHit2D far{Vector2(3, 4), Vector2(0, 1), 0.0f, Handle("Far"), true, 22, 0};
    physics.hits2D = {near, far};
    std::vector<RaycastResult> results;
    Get<ES::EventSystem>("Sys").RaycastAll(*data, results);
    ASSERT_EQ(Names(results), (Strings{"Far", "Near"}));
    EXPECT_EQ(results[0].sortingLayerId, 22);
    EXPECT_FLOAT_EQ(results[0].distance, 8.0f) << "from the camera to the hit object";
    EXPECT_EQ(results[1].worldPosition.x, 1.0f);
    // The world position is the 2D hit point with z = 0, not the object's z of 2.
    EXPECT_EQ(results[1].worldPosition.z, 0.0f);
}

TEST_F(RaycasterTest, ATwoDHitsDistanceRunsToItsTransformWhichMayBeItsBodys)
{
    Build("Sys: EventSystem");
    MakeCamera("Eye", 0.0f);
    AddScript(Object("Eye"), "Physics2DRaycaster");
    Build("Handle\nCart");
    Place(Object("Handle"), 0, 0, 2);
    Place(Object("Cart"), 0, 0, 6);
    OrvaneEngine::PhysicsQueryHit2D hit{Vector2(1, 2), Vector2(0, 1), 0.0f, Handle("Handle")};
    // The object that is hit and the object whose transform is measured differ here. The result
    // still names Handle, at z = 2, while its distance is Cart's 6.
    hit.transformObject = Handle("Cart");
    physics.hits2D = {hit};
    std::vector<RaycastResult> results;
    Get<ES::EventSystem>("Sys").RaycastAll(*data, results);
    ASSERT_EQ(Names(results), (Strings{"Handle"}));
    EXPECT_FLOAT_EQ(results[0].distance, 6.0f) << "from the camera to the body's transform";
}

// ---- The event trigger ----

struct TriggerListener
{
    // Written to the shared event log on each call, so the log shows which entries ran and in what
    // order.
    std::string name;
    void On(ES::BaseEventData*) { BehaviourScriptTesting::Events().push_back(name); }
};

TEST_F(RaycasterTest, TriggerEntriesOfTheEventsKindRunInListOrder)
{
    Build("T: EventTrigger");
    auto& trigger = Get<EventTrigger>("T");
    // Kept as a reference on purpose: the entries added through it below must land in the
    // trigger's own list.
    EventTrigger::EntryList& triggers = trigger.get_triggers();
    EXPECT_TRUE(triggers.empty());
    EXPECT_EQ(&trigger.get_triggers(), &triggers) << "the empty list is kept";

    // The entries store the addresses of these locals, so no event may be sent to the trigger
    // after they go out of scope.
    TriggerListener first{"first"}, second{"second"}, down{"down"}, skipped{"skipped"};
    using Action = OrvaneAction<ES::BaseEventData*>;
    // New entries come with a response and the click kind already set. Entries 0 and 2 therefore
    // answer the click, entry 1 is moved to pointer down, and entry 3 loses its response and must
    // be passed over without failing.
    triggers.resize(4);
    triggers[0].response->AddListener(Action::Bind<&TriggerListener::On>(&first));
    triggers[1].triggerType = EventTriggerType::PointerDown;
    triggers[1].response->AddListener(Action::Bind<&TriggerListener::On>(&down));
    triggers[2].response->AddListener(Action::Bind<&TriggerListener::On>(&second));
    triggers[3].response = nullptr;

    EXPECT_TRUE(ES::ExecuteEvents::Execute(&Object("T"), *data, ES::ExecuteEvents::pointerClickHandler()));
    EXPECT_EQ(TakeEvents(), (Strings{"first", "second"})) << "a new entry answers clicks";
    EXPECT_TRUE(ES::ExecuteEvents::Execute(&Object("T"), *data, ES::ExecuteEvents::scrollHandler()))
        << "a handler of every kind, also without entries";
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(RaycasterTest, ATriggerKeepsADragFromReachingTheScrollViewAboveIt)
{
    Build(R"(
View: ScrollProbe
  Item: EventTrigger
    Label
)");
    // The search climbs from Label and stops at the first object with a drag handler. An
    // EventTrigger counts as one even with no entries, so the search ends at Item and View never
    // gets the drag.
    EXPECT_EQ(ES::ExecuteEvents::GetEventHandler<ES::IDragHandler>(&Object("Label")), &Object("Item"));
}

// ---- The graphic raycaster ----

class GraphicRaycasterTest : public RaycasterTest
{
protected:
    // Casts at the shared pointer position into a list that already holds the given number of
    // default results, so a test can check that hits are appended and numbered after them.
    std::vector<RaycastResult> Cast(int already = 0)
    {
        std::vector<RaycastResult> results(static_cast<size_t>(already));
        Get<GraphicRaycaster>("Canvas").Raycast(*data, results);
        return results;
    }
    // A world-space canvas 10 units ahead of a camera at the origin looking along +z.
    void WorldCanvas(float z)
    {
        Build(R"(
Canvas: Canvas GraphicRaycaster
  G: TestCanvasRenderer TestGraphic
)");
        const OrvaneEngine::CameraRef eye = MakeCamera("Eye", 0.0f);
        auto& canvas = Get<OrvaneEngine::Canvas>("Canvas");
        canvas.set_renderMode(OrvaneEngine::Canvas::WorldSpace);
        canvas.set_worldCamera(eye);
        // At this scale 100 canvas units span one world unit, which keeps a graphic sized in
        // pixels small in front of the camera.
        Object("Canvas").GetComponentTransform().SetLocalScale(Vector3f(0.01f, 0.01f, 0.01f));
        Place(Object("Canvas"), 0.0f, 0.0f, z);
        // The frame comes before the depth, because the canvas numbers the renderers it holds and
        // the hand-set value has to be the last one written.
        Frame();
        Depth("G", 1);
    }
};

TEST_F(GraphicRaycasterTest, OnlyDrawnRaycastTargetsAreHitFrontMostFirst)
{
    Build(R"(
Canvas: Canvas GraphicRaycaster
  Back: TestCanvasRenderer TestGraphic
  Front: TestCanvasRenderer TestGraphic
  Ghost: TestCanvasRenderer TestGraphic
  Undrawn: TestCanvasRenderer TestGraphic
)");
    Frame();
    Depth("Back", 1);
    Depth("Front", 2);
    Depth("Ghost", 3);
    // The engine canvas numbers every renderer it holds; this one stands for one it does not draw.
    Depth("Undrawn", -1);
    // Ghost has the highest depth, so it would lead the list if the raycast target flag were not
    // respected.
    Get<TestGraphic>("Ghost").set_raycastTarget(false);
    const std::vector<RaycastResult> results = Cast(1);
    ASSERT_EQ(Names(results), (Strings{"null", "Front", "Back"}));
    EXPECT_EQ(results[1].resultIndex, 1.0f);
    EXPECT_EQ(results[2].resultIndex, 2.0f);
    EXPECT_GT(results[1].depth, results[2].depth);

    data->position = Vector2(900.0f, 300.0f);
    EXPECT_EQ(Names(Cast()), Strings{}) << "off the screen";
}

TEST_F(GraphicRaycasterTest, AnOverlayCanvasHasDistanceZeroAndIgnoresBlockingObjects)
{
    Build(R"(
Canvas: Canvas GraphicRaycaster
  G: TestCanvasRenderer TestGraphic
)");
    Frame();
    Depth("G", 1);
    auto& raycaster = Get<GraphicRaycaster>("Canvas");
    raycaster.set_blockingObjects(GraphicRaycaster::All);
    physics.blocking3D = true;
    // At 0.001 this object would block anything with a distance above that. The empty mask list
    // below shows that an overlay canvas does not even ask physics.
    physics.blockingHit.distance = 0.001f;
    const auto results = Cast();
    ASSERT_EQ(Names(results), Strings{"G"});
    EXPECT_EQ(results[0].distance, 0.0f);
    EXPECT_TRUE(physics.masksAsked.empty());
    EXPECT_EQ(raycaster.get_eventCamera(), nullptr);
}

TEST_F(GraphicRaycasterTest, AReversedGraphicIsHitOnlyWhenReversedGraphicsAreNotIgnored)
{
    Build(R"(
Canvas: Canvas GraphicRaycaster
  G: TestCanvasRenderer TestGraphic
)");
    // Half a turn about y shows the graphic's back to the viewer. The first cast finds nothing
    // without any setting, so ignoring reversed graphics is the default.
    Rect("G").set_localRotation(OrvaneEngine::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    Frame();
    Depth("G", 1);
    EXPECT_TRUE(Cast().empty());
    Get<GraphicRaycaster>("Canvas").set_ignoreReversedGraphics(false);
    EXPECT_EQ(Names(Cast()), Strings{"G"});
}

TEST_F(GraphicRaycasterTest, ATwoDHitReplacesTheDistanceOfANearerThreeDHit)
{
    WorldCanvas(10.0f);
    auto& raycaster = Get<GraphicRaycaster>("Canvas");
    raycaster.set_blockingObjects(GraphicRaycaster::All);
    const auto open = Cast();
    ASSERT_EQ(Names(open), Strings{"G"});
    // The canvas is 10 units from the camera and the near plane 0.3, so the distance is 10 - 0.3 =
    // 9.7.
    EXPECT_NEAR(open[0].distance, 9.7f, 0.01f) << "from the near plane to the canvas";

    physics.blocking3D = true;
    physics.blockingHit.distance = 1.0f;
    EXPECT_TRUE(Cast().empty()) << "behind a 3D object";
    // The 3D hit at 1.0 stays set. The 2D hit lies half-way along the ray, well past 9.7, and its
    // distance replaces the 3D one instead of the smaller of the two being kept.
    physics.blockingHit2D.collider = Handle("Eye");
    physics.blockingHit2D.fraction = 0.5f;
    EXPECT_EQ(Names(Cast()), Strings{"G"}) << "the 2D hit, far behind the canvas, decides";
}

TEST_F(GraphicRaycasterTest, AWorldGraphicBehindTheCameraIsSkipped)
{
    WorldCanvas(-10.0f);
    // Reversed graphics are let through, so an empty result can only be due to the canvas being
    // behind the camera.
    Get<GraphicRaycaster>("Canvas").set_ignoreReversedGraphics(false);
    EXPECT_TRUE(Cast().empty());
}

// ---- End to end ----

TEST_F(RaycasterTest, AScriptedTouchOnAGraphicInAScaledCanvasClicksItsHandlerOnce)
{
    // Twice the size in each direction that gives the scaler a factor of 1, hence the factor of 2
    // checked below.
    SetScreen(1600, 1200);
    Build(R"(
Canvas: Canvas CanvasScaler GraphicRaycaster
  Button: TestCanvasRenderer TestGraphic ButtonProbe size=200x100
  Elsewhere: TestCanvasRenderer TestGraphic ButtonProbe size=50x50
)");
    Build("Sys: EventSystem StandaloneInputModule");
    auto& scaler = Get<OrvaneEngine::UI::CanvasScaler>("Canvas");
    scaler.set_uiScaleMode(OrvaneEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // The scaled offset is 600 x 400 pixels from the centre, which puts this probe around (1400,
    // 1000), far from the touch. Its higher depth must not draw the click to it.
    Rect("Elsewhere").set_anchoredPosition(Vector2(300.0f, 200.0f));
    Frame(); // the system takes its only module
    Depth("Button", 1);
    Depth("Elsewhere", 2);
    ASSERT_EQ(Get<OrvaneEngine::Canvas>("Canvas").get_scaleFactor(), 2.0f);

    // 180 screen pixels right of the centre: inside the button only once the canvas scales it.
    input.AddTouch(3, 980.0f, 600.0f, 0);
    InputFrame();
    // AddTouch adds to the list, so it is emptied before each frame's touch; otherwise finger 3
    // would be reported twice.
    input.touches.clear();
    input.AddTouch(3, 980.0f, 600.0f, 2);
    InputFrame();
    input.touches.clear();
    input.AddTouch(3, 980.0f, 600.0f, 3);
    InputFrame();
    input.touches.clear();
    // A frame without touches follows the release, to show that it adds no second click.
    InputFrame();
    // Enter and exit events are dropped because only the press sequence and its order matter here.
    Strings presses;
    for (const std::string& e : TakeEvents())
        if (e.find(":Enter") == std::string::npos && e.find(":Exit") == std::string::npos)
            presses.push_back(e);
    EXPECT_EQ(presses, (Strings{"Button:Down", "Button:Up", "Button:Click"}));
}
} // namespace
} // namespace UITesting
