#pragma once
// BaseRaycaster: a component that answers which objects of its kind lie under a pointer. Each
// enabled raycaster is listed in the process-wide RaycasterManager, in the order they were
// enabled; the event system asks every active one and sorts all the answers.
#include "scripting-api/CameraRef.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"

#include <climits>
#include <string>
#include <vector>

namespace OrvaneEngine::EventSystems
{
class PointerEventData;
struct RaycastResult;

class BaseRaycaster : public UIBehaviour
{
public:
    virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
    virtual CameraRef get_eventCamera() = 0;
    virtual int get_priority() { return 0; }
    virtual int get_sortOrderPriority() { return INT_MIN; }
    virtual int get_renderOrderPriority() { return INT_MIN; }

    void OnEnable() override;
    void OnDisable() override;
    std::string ToString();

    // "OrvaneEngine.EventSystems.BaseRaycaster", abstract.
    static MonoClass* Register(MonoClass* uiBehaviour);
    static MonoClass* Class();
};

class RaycasterManager
{
public:
    // Listed once; a raycaster already listed keeps its place.
    static void AddRaycaster(BaseRaycaster* raycaster);
    static void RemoveRaycasters(BaseRaycaster* raycaster);
    static const std::vector<ScriptRef<BaseRaycaster>>& GetRaycasters();
    static void ResetForTests();
};
} // namespace OrvaneEngine::EventSystems
