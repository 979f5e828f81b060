#pragma once
// BaseInputModule: the base of the modules that turn raw input into UI events. A module binds
// to the event system on its own object (one placed without any does nothing and logs once),
// keeps reusable event data, and provides hover tracking along the hierarchy and the
// navigation direction of a move input.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"

#include <memory>
#include <string>
#include <vector>

namespace OrvaneEngine::EventSystems
{
class EventSystem;

class BaseInputModule : public UIBehaviour
{
public:
    BaseInputModule();
    ~BaseInputModule() override;

    virtual void Process() = 0;
    virtual AxisEventData& GetAxisEventData(float x, float y, float moveDeadZone);
    virtual BaseEventData& GetBaseEventData();
    virtual bool IsPointerOverGameObject(int pointerId) { return false; }
    virtual bool ShouldActivateModule();
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }
    virtual std::string ToString();

    // The event system on this module's object, or null. Looked up rather than held: the
    // system holds its modules, and a reference back would keep both alive forever.
    EventSystem* get_eventSystem() const;

    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& candidates);
    static MoveDirection DetermineMoveDirection(float x, float y);
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    // The nearest object on both objects' paths to their roots; null when there is none.
    static Orvane::GameObject* FindCommonRoot(Orvane::GameObject* g1, Orvane::GameObject* g2);

    void OnEnable() override;
    void OnDisable() override;

    static MonoClass* Register(MonoClass* uiBehaviour);

protected:
    // Exit along the old path and enter along the new one, each object its own event.
    void HandlePointerExitAndEnter(PointerEventData& currentPointerData, const GameObjectRef& newEnterTarget);

    std::vector<RaycastResult> m_RaycastResultCache;

private:
    ScriptRef<AxisEventData> m_AxisEventData;
    ScriptRef<BaseEventData> m_BaseEventData;
    bool m_LoggedMissingSystem = false;
};
} // namespace OrvaneEngine::EventSystems
