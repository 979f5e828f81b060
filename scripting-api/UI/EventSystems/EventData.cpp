/*
 * Answers questions about an event from live objects instead of stored copies: the input module
 * and the selection come from the event system the data was made with, the cameras from the
 * raycaster recorded in a hit. Where that system or raycaster is missing, the getters return null
 * or an empty reference and the selection setter does nothing. The press setter keeps one step of
 * history, and registration gives these types their script classes, parents first.
 */
#include "scripting-api/UI/EventSystems/EventData.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include "scripting-api/UI/EventSystems/BaseRaycaster.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"

namespace OrvaneEngine::EventSystems
{
BaseInputModule* BaseEventData::get_currentInputModule() const
{
    return m_EventSystem != nullptr ? m_EventSystem->get_currentInputModule() : nullptr;
}

GameObjectRef BaseEventData::get_selectedObject() const
{
    return m_EventSystem != nullptr ? m_EventSystem->get_currentSelectedGameObject() : GameObjectRef();
}

void BaseEventData::set_selectedObject(const GameObjectRef& value)
{
    // Passes this object on as the event data, so the deselect and select handlers receive it
    // rather than the system's cached one.
    if (m_EventSystem != nullptr)
        m_EventSystem->SetSelectedGameObject(value, this);
}

void PointerEventData::set_pointerPress(const GameObjectRef& value)
{
    // Without this check a repeated null would erase the history. From press A, setting null gives
    // press null and last A; a second null leaves last at A instead of overwriting it with null.
    if (m_PointerPress == value)
        return;
    m_LastPress = m_PointerPress;
    m_PointerPress = value;
}

namespace
{
CameraRef CameraOf(const RaycastResult& result)
{
    BaseRaycaster* raycaster = result.LiveRaycaster();
    return raycaster != nullptr ? raycaster->get_eventCamera() : CameraRef();
}

std::string Flag(bool value)
{
    return value ? "True" : "False";
}
} // namespace

CameraRef PointerEventData::get_enterEventCamera() const
{
    return CameraOf(pointerCurrentRaycast);
}

CameraRef PointerEventData::get_pressEventCamera() const
{
    return CameraOf(pointerPressRaycast);
}

std::string PointerEventData::ToString() const
{
    return "<b>Position</b>: " + position.ToString() + "\n<b>delta</b>: " + delta.ToString() +
           "\n<b>eligibleForClick</b>: " + Flag(eligibleForClick) +
           "\n<b>pointerEnter</b>: " + pointerEnter.ToString() + "\n<b>pointerPress</b>: " + m_PointerPress.ToString() +
           "\n<b>lastPointerPress</b>: " + m_LastPress.ToString() + "\n<b>pointerDrag</b>: " + pointerDrag.ToString() +
           "\n<b>Use Drag Threshold</b>: " + Flag(useDragThreshold) + "\n<b>Current Rayast:</b>\n" +
           pointerCurrentRaycast.ToString() + "\n<b>Press Rayast:</b>\n" + pointerPressRaycast.ToString();
}
void RegisterEventDataClasses()
{
    MonoImage* ui = mono_orvane_register_image("OrvaneEngine.UI.dll");
    MonoClass* object = mono_orvane_defaults().objectClass;
    MonoClass* abstractData = ManagedClassBuilder(ui, "OrvaneEngine.EventSystems", "AbstractEventData")
                                  .Parent(object)
                                  .Abstract()
                                  .CppType<AbstractEventData>();
    // Parent of both classes below, so it has to be built before them.
    MonoClass* baseData = ManagedClassBuilder(ui, "OrvaneEngine.EventSystems", "BaseEventData")
                              .Parent(abstractData)
                              .CppType<BaseEventData>();
    ManagedClassBuilder(ui, "OrvaneEngine.EventSystems", "AxisEventData").Parent(baseData).CppType<AxisEventData>();
    ManagedClassBuilder(ui, "OrvaneEngine.EventSystems", "PointerEventData")
        .Parent(baseData)
        .CppType<PointerEventData>();
}
} // namespace OrvaneEngine::EventSystems
