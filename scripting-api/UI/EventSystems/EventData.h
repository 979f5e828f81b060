#pragma once
// The event data every UI event carries: a used flag, the event system it belongs to, the
// navigation (axis) data and the pointer data an input module keeps per pointer across frames.
// Objects are held as handles, so one destroyed mid-gesture reads as null.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/EventSystems/RaycastResult.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <string>
#include <vector>

namespace OrvaneEngine::EventSystems
{
class EventSystem;
class BaseInputModule;

// The script classes of the event data, in "OrvaneEngine.UI.dll".
void RegisterEventDataClasses();

enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};

// Script-side objects (reference counted), so callbacks can take them as their argument.
class AbstractEventData : public MonoObject
{
public:
    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool get_used() const { return m_Used; }

protected:
    bool m_Used = false;
};

class BaseEventData : public AbstractEventData
{
public:
    // The system owns or outlives the data made for it.
    explicit BaseEventData(EventSystem* eventSystem = nullptr) : m_EventSystem(eventSystem) {}

    EventSystem* system() const { return m_EventSystem; }
    BaseInputModule* get_currentInputModule() const;
    GameObjectRef get_selectedObject() const;
    // Selects at once, sending deselect and select with this data.
    void set_selectedObject(const GameObjectRef& value);

private:
    EventSystem* m_EventSystem;
};

class AxisEventData : public BaseEventData
{
public:
    using BaseEventData::BaseEventData;
    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData
{
public:
    enum class InputButton : int32_t
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    };
    enum class FramePressState : int32_t
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3,
    };

    using BaseEventData::BaseEventData;

    const GameObjectRef& get_pointerPress() const { return m_PointerPress; }
    // A change moves the old value into lastPress; the same object again changes nothing.
    void set_pointerPress(const GameObjectRef& value);
    const GameObjectRef& get_lastPress() const { return m_LastPress; }

    std::vector<GameObjectRef> hoveredObjects;
    GameObjectRef pointerEnter;
    GameObjectRef rawPointerPress;
    GameObjectRef pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    int pointerId = -1;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector3 worldPosition;
    Vector3 worldNormal;
    float clickTime = 0.0f;
    int clickCount = 0;
    Vector2 scrollDelta;
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    // Null without a raycaster.
    CameraRef get_enterEventCamera() const;
    CameraRef get_pressEventCamera() const;
    bool IsPointerMoving() const { return delta.get_sqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.get_sqrMagnitude() > 0.0f; }
    std::string ToString() const;

private:
    GameObjectRef m_PointerPress;
    GameObjectRef m_LastPress;
};
} // namespace OrvaneEngine::EventSystems
