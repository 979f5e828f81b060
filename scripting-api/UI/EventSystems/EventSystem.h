#pragma once
// EventSystem: drives UI input. It ticks the input modules on its object every frame, keeps
// one of them active and lets it process the frame, holds the selected object and changes it
// with deselect and select events, and sorts the hits of every raycaster front to back. One
// system is current at a time (process-wide, with a reset hook); only that one does anything.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/EventSystems/RaycastResult.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"

#include <memory>
#include <string>
#include <vector>

namespace OrvaneEngine::EventSystems
{
class BaseEventData;
class BaseInputModule;
class BaseRaycaster;
class PointerEventData;

class EventSystem : public UIBehaviour
{
public:
    EventSystem();
    ~EventSystem() override;

    static EventSystem* get_current();
    static void set_current(EventSystem* value);

    bool get_sendNavigationEvents() const { return m_sendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_sendNavigationEvents = value; }
    int get_pixelDragThreshold() const { return m_DragThreshold; }
    void set_pixelDragThreshold(int value) { m_DragThreshold = value; }
    const GameObjectRef& get_firstSelectedGameObject() const { return m_FirstSelected; }
    void set_firstSelectedGameObject(const GameObjectRef& value) { m_FirstSelected = value; }
    BaseInputModule* get_currentInputModule() const;
    const GameObjectRef& get_currentSelectedGameObject() const { return m_CurrentSelected; }
    GameObjectRef get_lastSelectedGameObject() const { return GameObjectRef(); }
    bool get_alreadySelecting() const { return m_SelectionGuard; }
    const std::vector<ScriptRef<BaseInputModule>>& ModulesForTests() const { return m_SystemInputModules; }

    // The active input modules of this object, in component order.
    void UpdateModules();
    // Refused with an error while a selection is already running (from a select handler).
    void SetSelectedGameObject(const GameObjectRef& selection, BaseEventData* pointer);
    void SetSelectedGameObject(const GameObjectRef& selection);
    // The hits of every active raycaster at the event's position, front to back.
    void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& raycastResults);
    bool IsPointerOverGameObject();
    bool IsPointerOverGameObject(int pointerId);

    // Negative when lhs comes first. Not a strict weak order when raycasters with and without
    // cameras mix, which SortRaycastResults tolerates.
    static int RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);
    // A merge sort: in bounds and finite for any comparison, the specified order for a
    // consistent one. The scratch list is reused between calls.
    static void SortRaycastResults(std::vector<RaycastResult>& results, std::vector<RaycastResult>& scratch);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update();
    std::string ToString() const;

    static MonoClass* Register(MonoClass* uiBehaviour);
    static void ResetForTests();

private:
    void ChangeEventModule(BaseInputModule* module);
    BaseEventData& baseEventDataCache();

    std::vector<ScriptRef<BaseInputModule>> m_SystemInputModules;
    ScriptRef<BaseInputModule> m_CurrentInputModule;
    GameObjectRef m_FirstSelected;
    GameObjectRef m_CurrentSelected;
    bool m_sendNavigationEvents = true;
    int m_DragThreshold = 5;
    bool m_SelectionGuard = false;
    ScriptRef<BaseEventData> m_DummyData;
    std::vector<RaycastResult> m_SortScratch;
    // Per-frame copies of the lists callbacks may change, kept to reuse their storage.
    std::vector<ScriptRef<BaseRaycaster>> m_RaycasterScratch;
    std::vector<ScriptRef<BaseInputModule>> m_ModuleScratch;
};
} // namespace OrvaneEngine::EventSystems
