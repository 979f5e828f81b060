#include "scripting-api/UI/EventSystems/EventSystem.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/SortingLayer.h"
#include "scripting-api/UI/EventSystems/BaseInputModule.h"
#include "scripting-api/UI/EventSystems/BaseRaycaster.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/ExecuteEvents.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace OrvaneEngine::EventSystems
{
namespace
{
ScriptRef<EventSystem>& Current()
{
    static ScriptRef<EventSystem> s_Current;
    return s_Current;
}

bool IsLive(const UIBehaviour* behaviour)
{
    return behaviour != nullptr && !behaviour->IsDestroyed();
}
} // namespace

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() = default;

EventSystem* EventSystem::get_current()
{
    return Current().Get();
}

void EventSystem::set_current(EventSystem* value)
{
    Current() = value;
}

void EventSystem::ResetForTests()
{
    Current() = nullptr;
}

BaseInputModule* EventSystem::get_currentInputModule() const
{
    return m_CurrentInputModule.Get();
}

BaseEventData& EventSystem::baseEventDataCache()
{
    if (!m_DummyData)
        m_DummyData = ScriptRef<BaseEventData>(new BaseEventData(this));
    return *m_DummyData;
}

void EventSystem::UpdateModules()
{
    m_SystemInputModules.clear();
    if (Orvane::GameObject* go = UI::GameObjectOf(this))
    {
        UI::PooledList<MonoObject*> components;
        UI::ScriptComponentsOf(*go, *components);
        for (MonoObject* component : *components)
            if (auto* module = dynamic_cast<BaseInputModule*>(component))
                m_SystemInputModules.emplace_back(module);
    }
    for (size_t i = m_SystemInputModules.size(); i-- > 0;)
    {
        BaseInputModule* module = m_SystemInputModules[i].Get();
        if (!IsLive(module) || !module->IsActive())
            m_SystemInputModules.erase(m_SystemInputModules.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void EventSystem::SetSelectedGameObject(const GameObjectRef& selection, BaseEventData* pointer)
{
    if (m_SelectionGuard)
    {
        Debug::LogError("Attempting to select " + selection.ToString() + "while already selecting an object.");
        return;
    }
    m_SelectionGuard = true;
    BaseEventData& data = pointer != nullptr ? *pointer : baseEventDataCache();
    if (!(selection == m_CurrentSelected))
    {
        const GameObjectRef old = m_CurrentSelected;
        ExecuteEvents::Execute(old, data, ExecuteEvents::deselectHandler());
        m_CurrentSelected = selection;
        ExecuteEvents::Execute(m_CurrentSelected, data, ExecuteEvents::selectHandler());
    }
    m_SelectionGuard = false;
}

void EventSystem::SetSelectedGameObject(const GameObjectRef& selection)
{
    SetSelectedGameObject(selection, &baseEventDataCache());
}

// ---- Raycasts ----

int EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    BaseRaycaster* lhsModule = lhs.raycaster.Get();
    BaseRaycaster* rhsModule = rhs.raycaster.Get();
    if (lhsModule != rhsModule && lhsModule != nullptr && rhsModule != nullptr)
    {
        const CameraRef lhsCamera = lhsModule->get_eventCamera();
        const CameraRef rhsCamera = rhsModule->get_eventCamera();
        if (lhsCamera && rhsCamera)
        {
            const float lhsDepth = lhsCamera.get_depth();
            const float rhsDepth = rhsCamera.get_depth();
            if (lhsDepth != rhsDepth)
                return lhsDepth < rhsDepth ? 1 : -1;
        }
        const int lhsSort = lhsModule->get_sortOrderPriority();
        const int rhsSort = rhsModule->get_sortOrderPriority();
        if (lhsSort != rhsSort)
            return rhsSort < lhsSort ? -1 : 1;
        const int lhsRender = lhsModule->get_renderOrderPriority();
        const int rhsRender = rhsModule->get_renderOrderPriority();
        if (lhsRender != rhsRender)
            return rhsRender < lhsRender ? -1 : 1;
    }
    if (lhs.sortingLayerId != rhs.sortingLayerId)
    {
        const int rid = SortingLayer::GetLayerValueFromID(rhs.sortingLayerId);
        const int lid = SortingLayer::GetLayerValueFromID(lhs.sortingLayerId);
        if (rid != lid)
            return rid < lid ? -1 : 1;
    }
    if (lhs.sortingOrder != rhs.sortingOrder)
        return rhs.sortingOrder < lhs.sortingOrder ? -1 : 1;
    if (lhs.depth != rhs.depth)
        return rhs.depth < lhs.depth ? -1 : 1;
    if (lhs.distance != rhs.distance)
        return lhs.distance < rhs.distance ? -1 : 1;
    if (lhs.resultIndex != rhs.resultIndex)
        return lhs.resultIndex < rhs.resultIndex ? -1 : 1;
    return 0;
}

void EventSystem::SortRaycastResults(std::vector<RaycastResult>& results, std::vector<RaycastResult>& scratch)
{
    // Bottom-up merge sort: every index it touches is computed from the run widths, never from
    // what the comparison said, so an inconsistent comparison can only change the order.
    const size_t n = results.size();
    if (n < 2)
        return;
    scratch.resize(n);
    std::vector<RaycastResult>* from = &results;
    std::vector<RaycastResult>* to = &scratch;
    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t left = 0; left < n; left += 2 * width)
        {
            const size_t mid = std::min(left + width, n);
            const size_t right = std::min(left + 2 * width, n);
            size_t i = left, j = mid, k = left;
            while (i < mid && j < right)
            {
                // Equal elements keep their order: the right one moves first only when smaller.
                if (RaycastComparer((*from)[j], (*from)[i]) < 0)
                    (*to)[k++] = std::move((*from)[j++]);
                else
                    (*to)[k++] = std::move((*from)[i++]);
            }
            while (i < mid)
                (*to)[k++] = std::move((*from)[i++]);
            while (j < right)
                (*to)[k++] = std::move((*from)[j++]);
        }
        std::swap(from, to);
    }
    if (from != &results)
        for (size_t i = 0; i < n; ++i)
            results[i] = std::move((*from)[i]);
    scratch.clear();
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& raycastResults)
{
    raycastResults.clear();
    // A raycaster may enable or disable others while it casts; walk a copy of the list.
    m_RaycasterScratch = RaycasterManager::GetRaycasters();
    for (const ScriptRef<BaseRaycaster>& raycaster : m_RaycasterScratch)
    {
        BaseRaycaster* module = raycaster.Get();
        if (!IsLive(module) || !module->IsActive())
            continue;
        module->Raycast(eventData, raycastResults);
    }
    m_RaycasterScratch.clear();
    SortRaycastResults(raycastResults, m_SortScratch);
}

bool EventSystem::IsPointerOverGameObject()
{
    return IsPointerOverGameObject(-1);
}

bool EventSystem::IsPointerOverGameObject(int pointerId)
{
    BaseInputModule* module = m_CurrentInputModule.Get();
    return IsLive(module) && module->IsPointerOverGameObject(pointerId);
}

// ---- Messages ----

void EventSystem::OnEnable()
{
    if (Current() == nullptr)
        Current() = this;
}

void EventSystem::OnDisable()
{
    if (BaseInputModule* module = m_CurrentInputModule.Get())
    {
        module->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    if (Current().Get() == this)
        Current() = nullptr;
}

void EventSystem::OnDestroy()
{
    // The modules hold this system; letting go of them here breaks the cycle.
    m_SystemInputModules.clear();
    m_CurrentInputModule = nullptr;
    if (Current().Get() == this)
        Current() = nullptr;
}

void EventSystem::ChangeEventModule(BaseInputModule* module)
{
    if (m_CurrentInputModule.Get() == module)
        return;
    // Either module's handlers may destroy a module or this system: all three are held for
    // the switch, and each step checks what the one before left.
    const ScriptRef<EventSystem> self(this);
    const ScriptRef<BaseInputModule> next(module);
    if (const ScriptRef<BaseInputModule> old = m_CurrentInputModule)
    {
        // No longer current once it deactivates: a teardown of this system from its handlers
        // must not deactivate it a second time.
        m_CurrentInputModule = nullptr;
        old->DeactivateModule();
        // Disabled or destroyed meanwhile: its own teardown has run, nothing is to be switched.
        if (Current().Get() != this)
            return;
    }
    if (!IsLive(next.Get()))
        return;
    // Current while it activates, so a teardown of this system from its handlers deactivates
    // it as it would any current module.
    m_CurrentInputModule = next;
    next->ActivateModule();
    if (!IsLive(next.Get()) && m_CurrentInputModule.Get() == next.Get())
        m_CurrentInputModule = nullptr;
}

void EventSystem::Update()
{
    if (Current().Get() != this)
        return;
    // The modules' handlers may destroy this system; it is held until the frame's pass ends.
    const ScriptRef<EventSystem> self(this);
    // A destroyed module counts as none.
    if (!IsLive(m_CurrentInputModule.Get()))
        m_CurrentInputModule = nullptr;
    // Modules may enable or disable others while they tick; walk a copy.
    m_ModuleScratch = m_SystemInputModules;
    const std::vector<ScriptRef<BaseInputModule>>& modules = m_ModuleScratch;
    for (const ScriptRef<BaseInputModule>& module : modules)
        if (IsLive(module.Get()))
            module->UpdateModule();

    bool changedModule = false;
    for (const ScriptRef<BaseInputModule>& entry : modules)
    {
        BaseInputModule* module = entry.Get();
        if (!IsLive(module))
            continue;
        if (module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (m_CurrentInputModule.Get() != module)
            {
                ChangeEventModule(module);
                changedModule = true;
            }
            break;
        }
    }
    if (Current().Get() != this)
    {
        m_ModuleScratch.clear();
        return;
    }
    if (m_CurrentInputModule == nullptr)
    {
        for (const ScriptRef<BaseInputModule>& entry : modules)
        {
            BaseInputModule* module = entry.Get();
            if (IsLive(module) && module->IsModuleSupported())
            {
                ChangeEventModule(module);
                changedModule = true;
                break;
            }
        }
    }
    m_ModuleScratch.clear();
    // A handler run by the module may disable this system, which lets go of the module: it is
    // held until its pass ends.
    if (const ScriptRef<BaseInputModule> current = m_CurrentInputModule;
        !changedModule && Current().Get() == this && IsLive(current.Get()))
        current->Process();
}

std::string EventSystem::ToString() const
{
    std::string text = "<b>Selected:</b>" + m_CurrentSelected.ToString() + "\n\n\n";
    BaseInputModule* module = m_CurrentInputModule.Get();
    text += module != nullptr ? module->ToString() : "No module";
    return text;
}

MonoClass* EventSystem::Register(MonoClass* uiBehaviour)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                               "EventSystem")
        .Parent(uiBehaviour)
        .CppType<EventSystem>()
        .Method<&EventSystem::Update>("Update");
}
} // namespace OrvaneEngine::EventSystems
