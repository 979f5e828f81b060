#include "scripting-api/UI/LayoutRebuilder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/LayoutInterfaces.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/ObjectPool.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>
#include <memory>

namespace OrvaneEngine::UI
{
namespace
{
std::unique_ptr<ObjectPool<LayoutRebuilder>> s_Pool;
bool s_SubscribedToDriven = false;

void ReapplyListener(void*, const RectTransformRef& driven)
{
    LayoutRebuilder::ReapplyDrivenProperties(driven);
}

void ClearRebuilder(LayoutRebuilder& rebuilder)
{
    rebuilder.Clear();
}

ObjectPool<LayoutRebuilder>& RebuilderPool()
{
    if (!s_Pool)
        s_Pool = std::make_unique<ObjectPool<LayoutRebuilder>>(
            ObjectPool<LayoutRebuilder>::Action(), ObjectPool<LayoutRebuilder>::Action::Bind<&ClearRebuilder>());
    return *s_Pool;
}

::UI::RectTransform* RebuilderRect(Transform* transform)
{
    return dynamic_cast<::UI::RectTransform*>(transform);
}

RectTransformRef RebuilderHandle(Transform* transform)
{
    if (transform == nullptr)
        return RectTransformRef();
    return RectTransformRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(transform)));
}

// The active participants of one interface on the rectangle's object, in component order.
// They are held counted: the calls made on them run scripts, which may destroy any of them.
template<class I>
void ActiveComponents(Transform& rect, std::vector<ScriptRef<MonoObject>>& out)
{
    ScriptComponentsOf(rect.GetGameObject(), out);
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const ScriptRef<MonoObject>& c)
                             { return CachedDynamicCast<I>(c.Get()) == nullptr || !IsActiveOrNotBehaviour(c.Get()); }),
              out.end());
}

// Runs the action on a participant a script has not destroyed meanwhile.
template<class I>
void RunIfAlive(const ScriptRef<MonoObject>& participant, void (I::*action)())
{
    if (NativeOf(participant.Get()) != nullptr)
        (CachedDynamicCast<I>(participant.Get())->*action)();
}

// Each child in turn while the rectangle (known by its ID from before any script ran) lives:
// the scripts run may destroy it, the rectangle or other children.
template<class Step>
void ForEachChild(::UI::RectTransform* rect, int rectID, Step step)
{
    for (int i = 0; ::Object::IDToPointer(rectID) == rect && i < rect->GetChildrenCount(); ++i)
        step(RebuilderRect(&rect->GetChild(i)));
}

using ElementAction = void (ILayoutElement::*)();
using ControllerAction = void (ILayoutController::*)();

// Sizes bottom-up: children before the participants of the rectangle itself. A rectangle
// without an active participant ends the descent.
void PerformLayoutCalculation(::UI::RectTransform* rect, ElementAction action)
{
    if (rect == nullptr)
        return;
    const int rectID = rect->GetInstanceID();
    PooledList<ScriptRef<MonoObject>> elements;
    ActiveComponents<ILayoutElement>(*rect, *elements);
    if (elements->empty())
        return;
    ForEachChild(rect, rectID, [action](::UI::RectTransform* child) { PerformLayoutCalculation(child, action); });
    for (const ScriptRef<MonoObject>& element : *elements)
        RunIfAlive(element, action);
}

// Rectangles top-down: self controllers first, then the others, then the children. A
// rectangle without an active controller ends the descent.
void PerformLayoutControl(::UI::RectTransform* rect, ControllerAction action)
{
    if (rect == nullptr)
        return;
    const int rectID = rect->GetInstanceID();
    PooledList<ScriptRef<MonoObject>> controllers;
    ActiveComponents<ILayoutController>(*rect, *controllers);
    if (controllers->empty())
        return;
    for (const bool selfControllers : {true, false})
    {
        for (const ScriptRef<MonoObject>& controller : *controllers)
            if ((CachedDynamicCast<ILayoutSelfController>(controller.Get()) != nullptr) == selfControllers)
                RunIfAlive(controller, action);
    }
    ForEachChild(rect, rectID, [action](::UI::RectTransform* child) { PerformLayoutControl(child, action); });
}

// Whether ActiveComponents would find any: asked on every mark of a changed graphic, so it
// stops at the first participant instead of listing them all.
template<class I>
bool HasActiveComponent(Transform& rect)
{
    const Orvane::GameObject& go = rect.GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvane::Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        MonoObject* script = component->GetCachedScriptingObject();
        if (script != nullptr && CachedDynamicCast<I>(script) != nullptr && IsActiveOrNotBehaviour(script))
            return true;
    }
    return false;
}

bool ValidLayoutGroup(Transform* parent)
{
    return parent != nullptr && HasActiveComponent<ILayoutGroupController>(*parent);
}

bool ValidController(Transform* rect)
{
    return rect != nullptr && HasActiveComponent<ILayoutController>(*rect);
}
} // namespace

void LayoutRebuilder::Initialize(const RectTransformRef& controller)
{
    m_ToRebuild = controller;
    m_CachedHashFromTransform = controller.GetHashCode();
}

void LayoutRebuilder::Clear()
{
    m_ToRebuild = RectTransformRef();
    m_CachedHashFromTransform = 0;
}

std::string LayoutRebuilder::ToString() const
{
    return "Layout rebuilder of " + (m_ToRebuild ? m_ToRebuild.ToString() : std::string("null"));
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::Layout)
        return;
    // Each pass looks the root up again: the scripts of the one before may have destroyed it.
    PerformLayoutCalculation(RebuilderRect(NativeTransform(m_ToRebuild)),
                             &ILayoutElement::CalculateLayoutInputHorizontal);
    PerformLayoutControl(RebuilderRect(NativeTransform(m_ToRebuild)), &ILayoutController::SetLayoutHorizontal);
    PerformLayoutCalculation(RebuilderRect(NativeTransform(m_ToRebuild)),
                             &ILayoutElement::CalculateLayoutInputVertical);
    PerformLayoutControl(RebuilderRect(NativeTransform(m_ToRebuild)), &ILayoutController::SetLayoutVertical);
}

void LayoutRebuilder::LayoutComplete()
{
    RebuilderPool().Release(this);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(const RectTransformRef& layoutRoot)
{
    LayoutRebuilder* rebuilder = RebuilderPool().Get();
    rebuilder->Initialize(layoutRoot);
    rebuilder->Rebuild(CanvasUpdate::Layout);
    RebuilderPool().Release(rebuilder);
}

void LayoutRebuilder::MarkLayoutForRebuild(const RectTransformRef& rect)
{
    Transform* start = NativeTransform(rect);
    if (start == nullptr)
        return;
    Transform* candidate = start;
    for (;;)
    {
        Transform* parent = RebuilderRect(candidate->GetParent());
        if (!ValidLayoutGroup(parent))
            break;
        candidate = parent;
    }
    if (candidate == start && !ValidController(start))
        return;
    MarkLayoutRootForRebuild(candidate);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(Transform* controller)
{
    if (controller == nullptr)
        return;
    LayoutRebuilder* rebuilder = RebuilderPool().Get();
    rebuilder->Initialize(RebuilderHandle(controller));
    if (!CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder))
        RebuilderPool().Release(rebuilder);
}

void LayoutRebuilder::ReapplyDrivenProperties(const RectTransformRef& driven)
{
    MarkLayoutForRebuild(driven);
}

void LayoutRebuilder::StripDisabledBehavioursFromList(std::vector<MonoObject*>& components)
{
    components.erase(
        std::remove_if(components.begin(), components.end(), [](MonoObject* c) { return !IsActiveOrNotBehaviour(c); }),
        components.end());
}

void LayoutRebuilder::StaticInitialize()
{
    if (s_SubscribedToDriven)
        return;
    RectTransformRef::add_reapplyDrivenProperties(&ReapplyListener, nullptr);
    s_SubscribedToDriven = true;
}

void LayoutRebuilder::ResetForTests()
{
    if (s_SubscribedToDriven)
        RectTransformRef::remove_reapplyDrivenProperties(&ReapplyListener, nullptr);
    s_SubscribedToDriven = false;
    s_Pool.reset();
    StaticInitialize();
}

int LayoutRebuilder::PoolCountAllForTests()
{
    return RebuilderPool().countAll();
}

int LayoutRebuilder::PoolCountInactiveForTests()
{
    return RebuilderPool().countInactive();
}
} // namespace OrvaneEngine::UI
