/*
 * Turns each frame's input into UI events for two modules. For the standalone module, Process
 * first sends an update event to the selected object, then a move, submit or cancel unless an
 * earlier step used the event, and last handles touches or, without them, the mouse. The touch
 * module runs the same touch loop and nothing else. UpdateModule has to sample the mouse before
 * ShouldActivateModule can see movement. Repeat timing lives in fields that carry over between
 * frames.
 */
#include "scripting-api/UI/EventSystems/StandaloneInputModule.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/ExecuteEvents.h"
#include "scripting-api/UI/EventSystems/UIInput.h"

namespace OrvaneEngine::EventSystems
{
namespace
{
constexpr int kSkippedTouchType = 1;

// Touches of the frame through one module's press, move and drag steps; false without any.
template<class Module>
bool ProcessTouches(Module& module)
{
    UIInput& input = CurrentUIInput();
    // ProcessOneTouch is public in the base class so that this free template can call it for both
    // modules.
    const int count = input.touchCount();
    for (int i = 0; i < count; ++i)
    {
        const Touch touch = input.GetTouch(i);
        if (touch.type == kSkippedTouchType)
            continue;
        module.ProcessOneTouch(touch);
    }
    // Skipped touches count too: a frame with one touch of the skipped type handles nothing yet
    // returns true, and the standalone module then leaves the mouse alone.
    return count > 0;
}
} // namespace

// ---- Standalone ----

void StandaloneInputModule::UpdateModule()
{
    // The old position must be saved before the new sample. In the other order both fields would
    // be equal and mouse movement could not activate the module.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = CurrentUIInput().mousePosition();
}

bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    UIInput& input = CurrentUIInput();
    // One sign of use is enough: the force flag, a submit or cancel press, an axis off zero, mouse
    // movement, a left press or a touch. The |= operator does not short-circuit, so every source
    // is read on each call.
    bool shouldActivate = m_ForceModuleActive;
    shouldActivate |= input.GetButtonDown(m_SubmitButton);
    shouldActivate |= input.GetButtonDown(m_CancelButton);
    shouldActivate |= !Mathf::Approximately(input.GetAxisRaw(m_HorizontalAxis), 0.0f);
    shouldActivate |= !Mathf::Approximately(input.GetAxisRaw(m_VerticalAxis), 0.0f);
    shouldActivate |= (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
    shouldActivate |= input.GetMouseButtonDown(0);
    shouldActivate |= input.touchCount() > 0;
    return shouldActivate;
}

void StandaloneInputModule::ActivateModule()
{
    BaseInputModule::ActivateModule();
    // Both positions start equal, so movement from before the activation does not count as new.
    m_MousePosition = CurrentUIInput().mousePosition();
    m_LastMousePosition = m_MousePosition;
    EventSystem* system = get_eventSystem();
    if (system == nullptr)
        return;
    // An existing selection is kept; the system's first selected object is used only when there is
    // none. It is selected even when it already was the selection.
    GameObjectRef toSelect = system->get_currentSelectedGameObject();
    if (!toSelect)
        toSelect = system->get_firstSelectedGameObject();
    system->SetSelectedGameObject(toSelect, &GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    EventSystem* system = get_eventSystem();
    if (system == nullptr)
        return;
    // The update event goes out even when navigation events are turned off. If its handler uses
    // it, for example a text field taking the keys, neither move nor submit follows this frame.
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (system->get_sendNavigationEvents())
    {
        if (!usedEvent)
            usedEvent |= SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
    // Pointer input does not depend on usedEvent: a used navigation event does not hold back
    // touches or the mouse.
    if (!ProcessTouchEvents())
        ProcessMouseEvent(0);
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    EventSystem* system = get_eventSystem();
    if (system == nullptr || !system->get_currentSelectedGameObject())
        return false;
    BaseEventData& data = GetBaseEventData();
    ExecuteEvents::Execute(system->get_currentSelectedGameObject(), data, ExecuteEvents::updateSelectedHandler());
    return data.get_used();
}

Vector2 StandaloneInputModule::GetRawMoveVector()
{
    UIInput& input = CurrentUIInput();
    Vector2 move(input.GetAxisRaw(m_HorizontalAxis), input.GetAxisRaw(m_VerticalAxis));
    // The axis names double as button names. On the frame of the press a partial value snaps to
    // full: 0.3 becomes 1 and -0.2 becomes -1, while 0 stays 0. Later frames keep the raw value.
    if (input.GetButtonDown(m_HorizontalAxis))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (input.GetButtonDown(m_VerticalAxis))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    UIInput& input = CurrentUIInput();
    const float time = input.unscaledTime();
    const Vector2 movement = GetRawMoveVector();
    // Letting go of both axes ends the run, so the next move counts as a first one and gets the
    // long delay after it.
    if (Mathf::Approximately(movement.x, 0.0f) && Mathf::Approximately(movement.y, 0.0f))
    {
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    bool allow = input.GetButtonDown(m_HorizontalAxis) || input.GetButtonDown(m_VerticalAxis);
    // Only a positive dot product counts as the same direction. Going from (0, 1) to (1, 0) gives
    // 0, so a turn of ninety degrees starts a new run.
    const bool similarDir = Vector2::Dot(movement, m_LastMoveVector) > 0.0f;
    if (!allow)
    {
        // A fresh press passes at once; a held axis waits. With the defaults, a first move at 1.0
        // s sets the count to 1, so the second must come after 1.5 s. The count is then 2 and
        // later moves need just over 0.1 s each. A change of direction while held also waits only
        // the short interval.
        if (similarDir && m_ConsecutiveMoveCount == 1)
            allow = time > m_PrevActionTime + m_RepeatDelay;
        else
            allow = time > m_PrevActionTime + 1.0f / m_InputActionsPerSecond;
    }
    if (!allow)
        return false;

    AxisEventData& axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
    // The timing advances only when the movement resolves to a direction. Otherwise the count
    // returns to zero, and the time and vector of the last real move stay.
    if (axisEventData.moveDir != MoveDirection::None)
    {
        if (EventSystem* system = get_eventSystem())
            ExecuteEvents::Execute(system->get_currentSelectedGameObject(), axisEventData,
                                   ExecuteEvents::moveHandler());
        // Reset before the increment, so the first move in a new direction leaves the count at 1
        // and the repeat delay applies next.
        if (!similarDir)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        m_PrevActionTime = time;
        m_LastMoveVector = movement;
    }
    else
    {
        m_ConsecutiveMoveCount = 0;
    }
    return axisEventData.get_used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    EventSystem* system = get_eventSystem();
    if (system == nullptr || !system->get_currentSelectedGameObject())
        return false;
    UIInput& input = CurrentUIInput();
    // Submit and cancel share one data object, and both are sent if both buttons went down this
    // frame. The selection is read again for cancel because the submit handler may have changed
    // it.
    BaseEventData& data = GetBaseEventData();
    if (input.GetButtonDown(m_SubmitButton))
        ExecuteEvents::Execute(system->get_currentSelectedGameObject(), data, ExecuteEvents::submitHandler());
    if (input.GetButtonDown(m_CancelButton))
        ExecuteEvents::Execute(system->get_currentSelectedGameObject(), data, ExecuteEvents::cancelHandler());
    return data.get_used();
}

bool StandaloneInputModule::ProcessTouchEvents()
{
    return ProcessTouches(*this);
}

void StandaloneInputModule::ProcessMouseEvent(int id)
{
    MouseState& mouseData = GetMousePointerEventData(id);
    MouseButtonEventData& leftButtonData = mouseData.GetButtonState(PointerEventData::InputButton::Left).eventData;
    MouseButtonEventData& right = mouseData.GetButtonState(PointerEventData::InputButton::Right).eventData;
    MouseButtonEventData& middle = mouseData.GetButtonState(PointerEventData::InputButton::Middle).eventData;
    // A handler may deactivate this module, which lets go of its pointer data: the pass's data
    // are held until it ends.
    const ScriptRef<PointerEventData> held[] = {ScriptRef<PointerEventData>(leftButtonData.buttonData),
                                                ScriptRef<PointerEventData>(right.buttonData),
                                                ScriptRef<PointerEventData>(middle.buttonData)};
    // Press comes before move and drag, so a new press has reset the drag state and set its press
    // position before ProcessDrag looks at them. Only the left button's data goes through
    // ProcessMove; the other two get press and drag.
    ProcessMousePress(leftButtonData);
    ProcessMove(*leftButtonData.buttonData);
    ProcessDrag(*leftButtonData.buttonData);

    ProcessMousePress(right);
    ProcessDrag(*right.buttonData);
    ProcessMousePress(middle);
    ProcessDrag(*middle.buttonData);

    // Scrolling is read from the left button's data alone, so one turn of the wheel is sent once
    // and not once per button.
    PointerEventData& left = *leftButtonData.buttonData;
    if (!Mathf::Approximately(left.scrollDelta.get_sqrMagnitude(), 0.0f))
    {
        const GameObjectRef scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(left.pointerCurrentRaycast.gameObject);
        ExecuteEvents::ExecuteHierarchy(scrollHandler, left, ExecuteEvents::scrollHandler());
    }
}

void StandaloneInputModule::ProcessMousePress(MouseButtonEventData& data)
{
    PointerEventData& pointerEvent = *data.buttonData;
    // Copied once, so press and release work on the same object even if a handler changes the
    // raycast in between.
    const GameObjectRef currentOverGo = pointerEvent.pointerCurrentRaycast.gameObject;
    if (data.PressedThisFrame())
    {
        pointerEvent.eligibleForClick = true;
        pointerEvent.delta = Vector2(0.0f, 0.0f);
        pointerEvent.dragging = false;
        pointerEvent.useDragThreshold = true;
        // Drag distance is measured from this point, so it is fixed at the press and not updated
        // while the button is held.
        pointerEvent.pressPosition = pointerEvent.position;
        pointerEvent.pointerPressRaycast = pointerEvent.pointerCurrentRaycast;
        // Runs before the press handlers, so a selection they make is not dropped by this same
        // press.
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        ProcessPressSteps(pointerEvent, currentOverGo);
    }
    // A separate test and not an else: when both happened within one frame, the press steps run
    // first and then the release steps.
    if (data.ReleasedThisFrame())
    {
        ProcessReleaseSteps(pointerEvent, currentOverGo);
        // The object under the pointer may differ from the entered one after a release, for
        // example at the end of a drag. Hover is first cleared with an empty target and then built
        // again for the current object.
        if (!(currentOverGo == pointerEvent.pointerEnter))
        {
            HandlePointerExitAndEnter(pointerEvent, GameObjectRef());
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        }
    }
}

MonoClass* StandaloneInputModule::Register(MonoClass* pointerInputModule)
{
    // The parent class must be registered first, since it is passed in here.
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                               "StandaloneInputModule")
        .Parent(pointerInputModule)
        .CppType<StandaloneInputModule>();
}

// ---- Touch ----

void TouchInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = CurrentUIInput().mousePosition();
}

bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    return m_ForceModuleActive || CurrentUIInput().touchCount() > 0;
}

void TouchInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

void TouchInputModule::Process()
{
    if (get_eventSystem() == nullptr)
        return;
    ProcessTouches(*this);
}

std::string TouchInputModule::ToString()
{
    // Pointers appear in ascending id order, as the map keeps them; empty entries are left out.
    std::string text = "Input: Touch\n";
    for (const auto& [id, pointer] : m_PointerData)
        if (pointer)
            text += "<B>Pointer:</b> " + std::to_string(id) + "\n" + pointer->ToString() + "\n";
    return text;
}

MonoClass* TouchInputModule::Register(MonoClass* pointerInputModule)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                               "TouchInputModule")
        .Parent(pointerInputModule)
        .CppType<TouchInputModule>();
}
} // namespace OrvaneEngine::EventSystems
