#pragma once
// The UI test host for events: scripted input (mouse, buttons, axes, touches and the unscaled
// clock, set frame by frame), scripted physics hits, probes that record every UI event they
// receive in Events() as "<object>:<event>", and a raycaster that answers scripted hits.
//
// Probes, by the handlers they implement:
//   HoverProbe   enter, exit
//   ButtonProbe  enter, exit, down, up, click
//   ScrollProbe  initialize-potential-drag, begin-drag, drag, end-drag, scroll
//   SelectProbe  select, deselect, update-selected, move, submit, cancel
//   EventProbe   all seventeen
#include "scripting-api/PhysicsQueries.h"
#include "scripting-api/UI/EventSystems/BaseRaycaster.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"
#include "scripting-api/UI/EventSystems/RaycastResult.h"
#include "scripting-api/UI/EventSystems/UIInput.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace UITesting
{
namespace ES = OrvaneEngine::EventSystems;

class ScriptedInput : public ES::UIInput
{
public:
    OrvaneEngine::Vector2 mouse;
    OrvaneEngine::Vector2 scroll;
    bool mouseDown[3] = {};
    bool mouseUp[3] = {};
    std::set<std::string> buttonsDown;
    std::map<std::string, float> axes;
    std::vector<OrvaneEngine::Touch> touches;
    float time = 1.0f;

    // Clears what lasts one frame: presses, releases, scroll.
    void EndFrame();
    OrvaneEngine::Touch& AddTouch(int fingerId, float x, float y, int phase);

    OrvaneEngine::Vector2 mousePosition() override { return mouse; }
    OrvaneEngine::Vector2 mouseScrollDelta() override { return scroll; }
    bool GetMouseButtonDown(int button) override { return button >= 0 && button < 3 && mouseDown[button]; }
    bool GetMouseButtonUp(int button) override { return button >= 0 && button < 3 && mouseUp[button]; }
    bool GetButtonDown(const std::string& name) override { return buttonsDown.count(name) != 0; }
    float GetAxisRaw(const std::string& name) override;
    int touchCount() override { return static_cast<int>(touches.size()); }
    OrvaneEngine::Touch GetTouch(int index) override { return touches.at(static_cast<size_t>(index)); }
    float unscaledTime() override { return time; }
};

class ScriptedPhysics : public OrvaneEngine::PhysicsQueries
{
public:
    std::vector<OrvaneEngine::PhysicsQueryHit3D> hits3D;
    std::vector<OrvaneEngine::PhysicsQueryHit2D> hits2D;
    // What Raycast and Raycast2D answer: the nearest 3D hit and the first 2D hit.
    bool blocking3D = false;
    OrvaneEngine::PhysicsQueryHit3D blockingHit;
    OrvaneEngine::PhysicsQueryHit2D blockingHit2D;
    std::vector<int> masksAsked;
    std::vector<float> distancesAsked;

    void RaycastAll(const OrvaneEngine::Ray& ray, float maxDistance, int layerMask,
                    std::vector<OrvaneEngine::PhysicsQueryHit3D>& hits) override;
    bool Raycast(const OrvaneEngine::Ray& ray, OrvaneEngine::PhysicsQueryHit3D& hit, float maxDistance,
                 int layerMask) override;
    void GetRayIntersectionAll(const OrvaneEngine::Ray& ray, float maxDistance, int layerMask,
                               std::vector<OrvaneEngine::PhysicsQueryHit2D>& hits) override;
    OrvaneEngine::PhysicsQueryHit2D Raycast2D(const OrvaneEngine::Vector2& origin,
                                              const OrvaneEngine::Vector2& direction, float distance,
                                              int layerMask) override;
};

struct Recorder : ES::UIBehaviour
{
    void Record(const std::string& event);
    // The probe throws an argument exception from this event after recording it.
    std::string throwOn;
    // The probe destroys its own object at once from this event after recording it.
    std::string destroyOn;
    // Recorded in place of the object's name when set.
    std::string label;
};

struct HoverProbe : Recorder, ES::IPointerEnterHandler, ES::IPointerExitHandler
{
    void OnPointerEnter(ES::PointerEventData&) override { Record("Enter"); }
    void OnPointerExit(ES::PointerEventData&) override { Record("Exit"); }
};

struct ButtonProbe : HoverProbe, ES::IPointerDownHandler, ES::IPointerUpHandler, ES::IPointerClickHandler
{
    void OnPointerDown(ES::PointerEventData&) override { Record("Down"); }
    void OnPointerUp(ES::PointerEventData&) override { Record("Up"); }
    void OnPointerClick(ES::PointerEventData& data) override;
    std::vector<int> clickCounts;
};

struct ScrollProbe : Recorder,
                     ES::IInitializePotentialDragHandler,
                     ES::IBeginDragHandler,
                     ES::IDragHandler,
                     ES::IEndDragHandler,
                     ES::IScrollHandler
{
    void OnInitializePotentialDrag(ES::PointerEventData&) override { Record("InitializePotentialDrag"); }
    void OnBeginDrag(ES::PointerEventData&) override { Record("BeginDrag"); }
    void OnDrag(ES::PointerEventData&) override { Record("Drag"); }
    void OnEndDrag(ES::PointerEventData&) override { Record("EndDrag"); }
    void OnScroll(ES::PointerEventData&) override { Record("Scroll"); }
};

struct SelectProbe : Recorder,
                     ES::ISelectHandler,
                     ES::IDeselectHandler,
                     ES::IUpdateSelectedHandler,
                     ES::IMoveHandler,
                     ES::ISubmitHandler,
                     ES::ICancelHandler
{
    void OnSelect(ES::BaseEventData& data) override;
    void OnDeselect(ES::BaseEventData&) override { Record("Deselect"); }
    void OnUpdateSelected(ES::BaseEventData&) override { Record("UpdateSelected"); }
    void OnMove(ES::AxisEventData& data) override;
    void OnSubmit(ES::BaseEventData&) override { Record("Submit"); }
    void OnCancel(ES::BaseEventData&) override { Record("Cancel"); }
    // Selected, it selects this object in turn.
    OrvaneEngine::GameObjectRef selectOnSelect;
};

struct EventProbe : ButtonProbe, ES::IDropHandler
{
    void OnDrop(ES::PointerEventData&) override { Record("Drop"); }
};

// Answers the scripted results, each stamped with this raycaster and the index it lands at.
struct TestRaycaster : ES::BaseRaycaster
{
    void Raycast(ES::PointerEventData& eventData, std::vector<ES::RaycastResult>& results) override;
    OrvaneEngine::CameraRef get_eventCamera() override { return camera; }
    int get_sortOrderPriority() override { return sortOrder; }
    int get_renderOrderPriority() override { return renderOrder; }

    std::vector<ES::RaycastResult> answers;
    OrvaneEngine::CameraRef camera;
    int sortOrder = INT_MIN;
    int renderOrder = INT_MIN;
};

class EventHostTest : public UIHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Steps a frame, then ends the input's frame and moves its clock on by dt.
    void InputFrame(float dt = 0.1f);
    // A camera component on a new object, its pixel rectangle the screen.
    OrvaneEngine::CameraRef MakeCamera(const std::string& name, float depth, bool mainCamera = false);
    // A result naming the object; the raycaster stamps itself.
    static ES::RaycastResult Hit(Orvane::GameObject& go, float distance = 0.0f, int depth = 0);
    std::vector<std::string> TakeEvents();

    ScriptedInput input;
    ScriptedPhysics physics;
};
} // namespace UITesting
