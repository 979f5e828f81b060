#include "scripting-api/UI/EventSystems/PointerInputModule.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/ExecuteEvents.h"
#include "scripting-api/UI/EventSystems/UIInput.h"

#include <vector>

namespace OrvaneEngine::EventSystems
{
using FramePressState = PointerEventData::FramePressState;
using InputButton = PointerEventData::InputButton;

// ---- Mouse state ----

bool PointerInputModule::MouseButtonEventData::PressedThisFrame() const
{
    return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
}

bool PointerInputModule::MouseButtonEventData::ReleasedThisFrame() const
{
    return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
}

bool PointerInputModule::MouseState::AnyPressesThisFrame() const
{
    for (const auto& state : m_TrackedButtons)
        if (state->eventData.PressedThisFrame())
            return true;
    return false;
}

bool PointerInputModule::MouseState::AnyReleasesThisFrame() const
{
    for (const auto& state : m_TrackedButtons)
        if (state->eventData.ReleasedThisFrame())
            return true;
    return false;
}

PointerInputModule::ButtonState& PointerInputModule::MouseState::GetButtonState(InputButton button)
{
    for (const auto& state : m_TrackedButtons)
        if (state->button == button)
            return *state;
    auto state = std::make_unique<ButtonState>();
    state->button = button;
    m_TrackedButtons.push_back(std::move(state));
    return *m_TrackedButtons.back();
}

void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton,
                                                    PointerEventData* data)
{
    ButtonState& toModify = GetButtonState(button);
    toModify.eventData.buttonState = stateForMouseButton;
    toModify.eventData.buttonData = data;
}

// ---- Pointer data ----

bool PointerInputModule::GetPointerData(int id, PointerEventData*& data, bool create)
{
    auto found = m_PointerData.find(id);
    if (found != m_PointerData.end())
    {
        data = found->second.Get();
        return false;
    }
    if (!create)
    {
        data = nullptr;
        return false;
    }
    ScriptRef<PointerEventData> created(new PointerEventData(get_eventSystem()));
    created->pointerId = id;
    data = created.Get();
    m_PointerData.emplace(id, std::move(created));
    return true;
}

void PointerInputModule::RemovePointerData(PointerEventData& data)
{
    m_PointerData.erase(data.pointerId);
}

PointerEventData* PointerInputModule::GetLastPointerEventData(int id)
{
    PointerEventData* data = nullptr;
    GetPointerData(id, data, false);
    return data;
}

bool PointerInputModule::IsPointerOverGameObject(int pointerId)
{
    PointerEventData* last = GetLastPointerEventData(pointerId);
    return last != nullptr && static_cast<bool>(last->pointerEnter);
}

void PointerInputModule::RaycastInto(PointerEventData& data)
{
    if (EventSystem* system = get_eventSystem())
        system->RaycastAll(data, m_RaycastResultCache);
    data.pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();
}

PointerEventData& PointerInputModule::GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released)
{
    PointerEventData* data = nullptr;
    const bool created = GetPointerData(input.fingerId, data, true);
    data->Reset();
    pressed = created || input.phase == 0;
    released = input.phase == 4 || input.phase == 3;
    if (created)
        data->position = input.position;
    data->delta = pressed ? Vector2(0.0f, 0.0f) : input.position - data->position;
    data->position = input.position;
    data->button = InputButton::Left;
    RaycastInto(*data);
    return *data;
}

void PointerInputModule::CopyFromTo(const PointerEventData& from, PointerEventData& to)
{
    to.position = from.position;
    to.delta = from.delta;
    to.scrollDelta = from.scrollDelta;
    to.pointerCurrentRaycast = from.pointerCurrentRaycast;
    to.pointerEnter = from.pointerEnter;
}

FramePressState PointerInputModule::StateForMouseButton(int buttonId)
{
    UIInput& input = CurrentUIInput();
    const bool pressed = input.GetMouseButtonDown(buttonId);
    const bool released = input.GetMouseButtonUp(buttonId);
    if (pressed && released)
        return FramePressState::PressedAndReleased;
    if (pressed)
        return FramePressState::Pressed;
    if (released)
        return FramePressState::Released;
    return FramePressState::NotChanged;
}

PointerInputModule::MouseState& PointerInputModule::GetMousePointerEventData(int)
{
    PointerEventData* leftData = nullptr;
    const bool created = GetPointerData(kMouseLeftId, leftData, true);
    leftData->Reset();
    UIInput& input = CurrentUIInput();
    const Vector2 position = input.mousePosition();
    if (created)
        leftData->position = position;
    leftData->delta = position - leftData->position;
    leftData->position = position;
    leftData->scrollDelta = input.mouseScrollDelta();
    leftData->button = InputButton::Left;
    RaycastInto(*leftData);

    PointerEventData* rightData = nullptr;
    GetPointerData(kMouseRightId, rightData, true);
    CopyFromTo(*leftData, *rightData);
    rightData->button = InputButton::Right;

    PointerEventData* middleData = nullptr;
    GetPointerData(kMouseMiddleId, middleData, true);
    CopyFromTo(*leftData, *middleData);
    middleData->button = InputButton::Middle;

    m_MouseState.SetButtonState(InputButton::Left, StateForMouseButton(0), leftData);
    m_MouseState.SetButtonState(InputButton::Right, StateForMouseButton(1), rightData);
    m_MouseState.SetButtonState(InputButton::Middle, StateForMouseButton(2), middleData);
    return m_MouseState;
}

// ---- Move and drag ----

void PointerInputModule::ProcessMove(PointerEventData& pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, pointerEvent.pointerCurrentRaycast.gameObject);
}

bool PointerInputModule::ShouldStartDrag(const Vector2& pressPos, const Vector2& currentPos, float threshold,
                                         bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    return (pressPos - currentPos).get_sqrMagnitude() >= threshold * threshold;
}

void PointerInputModule::ProcessDrag(PointerEventData& pointerEvent)
{
    const bool moving = pointerEvent.IsPointerMoving();
    EventSystem* system = get_eventSystem();
    const float threshold = system != nullptr ? static_cast<float>(system->get_pixelDragThreshold()) : 0.0f;
    if (moving && pointerEvent.pointerDrag && !pointerEvent.dragging &&
        ShouldStartDrag(pointerEvent.pressPosition, pointerEvent.position, threshold, pointerEvent.useDragThreshold))
    {
        ExecuteEvents::Execute(pointerEvent.pointerDrag, pointerEvent, ExecuteEvents::beginDragHandler());
        pointerEvent.dragging = true;
    }
    if (pointerEvent.dragging && moving && pointerEvent.pointerDrag)
    {
        // A drag on another object than the pressed one cancels the click.
        if (!(pointerEvent.get_pointerPress() == pointerEvent.pointerDrag))
        {
            ExecuteEvents::Execute(pointerEvent.get_pointerPress(), pointerEvent, ExecuteEvents::pointerUpHandler());
            pointerEvent.eligibleForClick = false;
            pointerEvent.set_pointerPress(GameObjectRef());
            pointerEvent.rawPointerPress = GameObjectRef();
        }
        ExecuteEvents::Execute(pointerEvent.pointerDrag, pointerEvent, ExecuteEvents::dragHandler());
    }
}

// ---- Selection ----

void PointerInputModule::ClearSelection()
{
    // Exit handlers may destroy this module's object, or deactivate it again, which lets go of
    // the pointer data and the event data: the module, the event data and each pointer's data are
    // held to the end, and the walk goes over the pointers as they were.
    const ScriptRef<PointerInputModule> self(this);
    const ScriptRef<BaseEventData> baseEventData(&GetBaseEventData());
    std::vector<ScriptRef<PointerEventData>> pointers;
    pointers.reserve(m_PointerData.size());
    for (auto& [id, pointer] : m_PointerData)
        if (pointer)
            pointers.push_back(pointer);
    for (const ScriptRef<PointerEventData>& pointer : pointers)
        HandlePointerExitAndEnter(*pointer, GameObjectRef());
    m_PointerData.clear();
    if (EventSystem* system = get_eventSystem())
        system->SetSelectedGameObject(GameObjectRef(), baseEventData.Get());
}

void PointerInputModule::DeselectIfSelectionChanged(const GameObjectRef& currentOverGo, BaseEventData& pointerEvent)
{
    EventSystem* system = get_eventSystem();
    if (system == nullptr)
        return;
    const GameObjectRef selectHandlerGO = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (!(selectHandlerGO == system->get_currentSelectedGameObject()))
        system->SetSelectedGameObject(GameObjectRef(), &pointerEvent);
}

// ---- Press and release ----

void PointerInputModule::ProcessPressSteps(PointerEventData& data, const GameObjectRef& currentOverGo)
{
    GameObjectRef newPressed =
        ExecuteEvents::ExecuteHierarchy(currentOverGo, data, ExecuteEvents::pointerDownHandler());
    if (!newPressed)
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);

    const float time = CurrentUIInput().unscaledTime();
    if (newPressed == data.get_lastPress())
    {
        if (time - data.clickTime < 0.3f)
            ++data.clickCount;
        else
            data.clickCount = 1;
    }
    else
    {
        data.clickCount = 1;
    }
    data.set_pointerPress(newPressed);
    data.rawPointerPress = currentOverGo;
    data.clickTime = time;

    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
    if (data.pointerDrag)
        ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::initializePotentialDrag());
}

void PointerInputModule::ProcessReleaseSteps(PointerEventData& data, const GameObjectRef& currentOverGo)
{
    ExecuteEvents::Execute(data.get_pointerPress(), data, ExecuteEvents::pointerUpHandler());
    const GameObjectRef pointerUpHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    if (data.get_pointerPress() == pointerUpHandler && data.eligibleForClick)
        ExecuteEvents::Execute(data.get_pointerPress(), data, ExecuteEvents::pointerClickHandler());
    else if (data.pointerDrag && data.dragging)
        ExecuteEvents::ExecuteHierarchy(currentOverGo, data, ExecuteEvents::dropHandler());

    data.eligibleForClick = false;
    data.set_pointerPress(GameObjectRef());
    data.rawPointerPress = GameObjectRef();
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::endDragHandler());
    data.dragging = false;
    data.pointerDrag = GameObjectRef();
}

void PointerInputModule::ProcessTouchPress(PointerEventData& pointerEvent, bool pressed, bool released)
{
    const GameObjectRef currentOverGo = pointerEvent.pointerCurrentRaycast.gameObject;
    if (pressed)
    {
        pointerEvent.eligibleForClick = true;
        pointerEvent.delta = Vector2(0.0f, 0.0f);
        pointerEvent.dragging = false;
        pointerEvent.useDragThreshold = true;
        pointerEvent.pressPosition = pointerEvent.position;
        pointerEvent.pointerPressRaycast = pointerEvent.pointerCurrentRaycast;
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        if (!(pointerEvent.pointerEnter == currentOverGo))
        {
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            pointerEvent.pointerEnter = currentOverGo;
        }
        ProcessPressSteps(pointerEvent, currentOverGo);
    }
    if (released)
    {
        ProcessReleaseSteps(pointerEvent, currentOverGo);
        // Only the nearest exit handler at or above the entered object hears the finger lift.
        ExecuteEvents::ExecuteHierarchy(pointerEvent.pointerEnter, pointerEvent, ExecuteEvents::pointerExitHandler());
        pointerEvent.pointerEnter = GameObjectRef();
    }
}

void PointerInputModule::ProcessOneTouch(const Touch& touch)
{
    bool pressed = false;
    bool released = false;
    PointerEventData& pointer = GetTouchPointerEventData(touch, pressed, released);
    // A handler may deactivate this module, which lets go of its pointer data: the touch's data
    // are held until its pass ends.
    const ScriptRef<PointerEventData> held(&pointer);
    ProcessTouchPress(pointer, pressed, released);
    if (!released)
    {
        ProcessMove(pointer);
        ProcessDrag(pointer);
    }
    else
    {
        RemovePointerData(pointer);
    }
}

std::string PointerInputModule::ToString()
{
    std::string text = "<b>Pointer Input Module of type: </b>" + BaseInputModule::ToString() + "\n";
    for (const auto& [id, pointer] : m_PointerData)
    {
        if (!pointer)
            continue;
        text += "<B>Pointer:</b> " + std::to_string(id) + "\n" + pointer->ToString() + "\n";
    }
    return text;
}

MonoClass* PointerInputModule::Register(MonoClass* baseInputModule)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                               "PointerInputModule")
        .Parent(baseInputModule)
        .Abstract();
}
} // namespace OrvaneEngine::EventSystems
