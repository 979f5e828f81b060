/*
 * Ties an input module to the event system on its own game object and supplies the event data,
 * move directions and hover events its subclasses need. Enabling and disabling both call
 * UpdateModules on that system. The data getters reuse one cached object per kind and reset it on
 * every call. Hover tracking compares the parent chains of the old and new targets, sends exit and
 * enter events only where they differ, and records the result in the pointer's own event data.
 */
#include "scripting-api/UI/EventSystems/BaseInputModule.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/Debug.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/ExecuteEvents.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace OrvaneEngine::EventSystems
{
BaseInputModule::BaseInputModule() = default;
BaseInputModule::~BaseInputModule() = default;

// Searches the game object on every call, so a system added or replaced later is picked up. One
// already destroyed counts as absent, so callers must handle null.
EventSystem* BaseInputModule::get_eventSystem() const
{
    Orvane::GameObject* go = UI::GameObjectOf(this);
    EventSystem* system = go != nullptr ? UI::GetComponent<EventSystem>(*go) : nullptr;
    return system != nullptr && !system->IsDestroyed() ? system : nullptr;
}

void BaseInputModule::OnEnable()
{
    EventSystem* system = get_eventSystem();
    if (system == nullptr)
    {
        // Without a system nothing would ever tick this module; say so once.
        if (!m_LoggedMissingSystem)
            Debug::LogError("An input module needs an EventSystem on its own game object; it does nothing without one.",
                            GameObjectHandleOf(this));
        // Nothing here clears the flag, so enabling the module again without a system returns
        // silently.
        m_LoggedMissingSystem = true;
        return;
    }
    system->UpdateModules();
}

void BaseInputModule::OnDisable()
{
    if (EventSystem* system = get_eventSystem())
        system->UpdateModules();
}

BaseEventData& BaseInputModule::GetBaseEventData()
{
    EventSystem* system = get_eventSystem();
    // Event data is tied to the system it was built with, so a different system forces a new
    // object. Otherwise the same object is returned again, and a caller must not keep its contents
    // across calls.
    if (!m_BaseEventData || m_BaseEventData->system() != system)
        m_BaseEventData = ScriptRef<BaseEventData>(new BaseEventData(system));
    m_BaseEventData->Reset();
    return *m_BaseEventData;
}

AxisEventData& BaseInputModule::GetAxisEventData(float x, float y, float moveDeadZone)
{
    EventSystem* system = get_eventSystem();
    if (!m_AxisEventData || m_AxisEventData->system() != system)
        m_AxisEventData = ScriptRef<AxisEventData>(new AxisEventData(system));
    // Reset comes first so that nothing from the previous move is left when the new vector and
    // direction are written.
    m_AxisEventData->Reset();
    m_AxisEventData->moveVector = Vector2(x, y);
    m_AxisEventData->moveDir = DetermineMoveDirection(x, y, moveDeadZone);
    return *m_AxisEventData;
}

bool BaseInputModule::ShouldActivateModule()
{
    return IsActive();
}

std::string BaseInputModule::ToString()
{
    return GameObjectHandleOf(this).ToString();
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& candidates)
{
    // The first candidate with an object wins, so the caller's order decides. With no such
    // candidate the result is default-constructed.
    for (const RaycastResult& candidate : candidates)
        if (candidate.gameObject)
            return candidate;
    return RaycastResult();
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y)
{
    return DetermineMoveDirection(x, y, 0.6f);
}

MoveDirection BaseInputModule::DetermineMoveDirection(float x, float y, float deadZone)
{
    // Comparing squares avoids a square root. With the default 0.6, (0.3, 0.4) gives 0.25 < 0.36
    // and yields None, while (0.5, 0.4) gives 0.41 and yields Right.
    if (x * x + y * y < deadZone * deadZone)
        return MoveDirection::None;
    // The comparison is strict, so a perfect diagonal counts as vertical: (0.5, -0.5) yields Down.
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? MoveDirection::Right : MoveDirection::Left;
    return y > 0.0f ? MoveDirection::Up : MoveDirection::Down;
}

Orvane::GameObject* BaseInputModule::FindCommonRoot(Orvane::GameObject* g1, Orvane::GameObject* g2)
{
    if (g1 == nullptr || g2 == nullptr)
        return nullptr;
    // Both walks start at the objects themselves, so if g1 is an ancestor of g2 the result is g1.
    for (Transform* t1 = g1->QueryComponentTransform(); t1 != nullptr; t1 = t1->GetParent())
        for (Transform* t2 = g2->QueryComponentTransform(); t2 != nullptr; t2 = t2->GetParent())
            if (t1 == t2)
                return t1->GetGameObjectPtr();
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& currentPointerData,
                                                const GameObjectRef& newEnterTarget)
{
    if (!newEnterTarget || !currentPointerData.pointerEnter)
    {
        // Handlers may change the list: walk it moved aside, then hand its storage back.
        std::vector<GameObjectRef> hovered;
        hovered.swap(currentPointerData.hoveredObjects);
        for (const GameObjectRef& object : hovered)
            ExecuteEvents::Execute(object, currentPointerData, ExecuteEvents::pointerExitHandler());
        hovered.clear();
        // The emptied vector goes back with its capacity, and anything handlers added to the list
        // meanwhile is dropped with the local one.
        currentPointerData.hoveredObjects.swap(hovered);
        if (!newEnterTarget)
        {
            currentPointerData.pointerEnter = GameObjectRef();
            return;
        }
    }

    if (currentPointerData.pointerEnter == newEnterTarget && newEnterTarget)
        return;

    // Moving from Panel/A/Icon to Panel/B gives Panel as the common root: Icon and A get exit, B
    // gets enter, and Panel gets nothing. Without a common root both walks run to the top of their
    // hierarchies.
    Orvane::GameObject* commonRoot =
        FindCommonRoot(NativeGameObject(currentPointerData.pointerEnter), NativeGameObject(newEnterTarget));
    Transform* rootTransform = commonRoot != nullptr ? commonRoot->QueryComponentTransform() : nullptr;

    // A handler may destroy or move objects on either path, so both paths are taken as handles
    // before the first handler runs; a handle whose object is gone receives nothing.
    std::vector<GameObjectRef> exitPath;
    if (Orvane::GameObject* oldEnter = NativeGameObject(currentPointerData.pointerEnter))
        for (Transform* t = oldEnter->QueryComponentTransform(); t != nullptr && t != rootTransform; t = t->GetParent())
            exitPath.push_back(HandleOf(t));
    std::vector<GameObjectRef> enterPath;
    if (Orvane::GameObject* newEnter = NativeGameObject(newEnterTarget))
        for (Transform* t = newEnter->QueryComponentTransform(); t != nullptr && t->GetGameObjectPtr() != commonRoot;
             t = t->GetParent())
            enterPath.push_back(HandleOf(t));

    for (const GameObjectRef& object : exitPath)
    {
        ExecuteEvents::Execute(object, currentPointerData, ExecuteEvents::pointerExitHandler());
        auto& hovered = currentPointerData.hoveredObjects;
        // A handler may already have changed the list, so the object is searched for afresh and
        // may be absent.
        auto found = std::find(hovered.begin(), hovered.end(), object);
        if (found != hovered.end())
            hovered.erase(found);
    }

    // Set between the two loops, so exit handlers still see the old target and enter handlers see
    // the new one. It is also needed when the new target is an ancestor of the old one and the
    // enter path is empty.
    currentPointerData.pointerEnter = newEnterTarget;
    for (const GameObjectRef& object : enterPath)
    {
        ExecuteEvents::Execute(object, currentPointerData, ExecuteEvents::pointerEnterHandler());
        // Objects are recorded from the target upwards, whether or not a handler took the event.
        currentPointerData.hoveredObjects.push_back(object);
    }
}

MonoClass* BaseInputModule::Register(MonoClass* uiBehaviour)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                               "BaseInputModule")
        .Parent(uiBehaviour)
        .Abstract();
}
} // namespace OrvaneEngine::EventSystems
