#include "scripting-api/UI/EventSystems/ExecuteEvents.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/UI/CaughtException.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <typeinfo>

namespace OrvaneEngine::EventSystems
{
namespace
{
using HandlerList = std::vector<ScriptRef<MonoObject>>;

// Handlers are retained for the call, so one destroyed by an earlier handler stays safe to
// skip.
void GetEventList(Orvane::GameObject* target, bool (*test)(MonoObject*), HandlerList& handlers)
{
    if (target == nullptr || !target->IsActive())
        return;
    UI::PooledList<MonoObject*> components;
    UI::ScriptComponentsOf(*target, *components);
    for (MonoObject* component : *components)
        if (test(component) && UI::IsActiveOrNotBehaviour(component))
            handlers.emplace_back(component);
}

const char* DataName(const BaseEventData& data)
{
    if (dynamic_cast<const PointerEventData*>(&data) != nullptr)
        return "PointerEventData";
    if (dynamic_cast<const AxisEventData*>(&data) != nullptr)
        return "AxisEventData";
    return "BaseEventData";
}
} // namespace

bool ExecuteEvents::ExecuteImpl(Orvane::GameObject* target, BaseEventData& data, HandlerTest test, Invoker invoke,
                                void* function)
{
    UI::PooledList<ScriptRef<MonoObject>> handlers;
    GetEventList(target, test, *handlers);
    for (const ScriptRef<MonoObject>& handler : *handlers)
    {
        try
        {
            invoke(handler.Get(), data, function);
        }
        catch (const MonoException& exception)
        {
            UI::LogCaughtException(exception);
        }
    }
    return !handlers->empty();
}

int ExecuteEvents::CountHandlers(Orvane::GameObject* target, HandlerTest test)
{
    UI::PooledList<ScriptRef<MonoObject>> handlers;
    GetEventList(target, test, *handlers);
    return static_cast<int>(handlers->size());
}

Orvane::GameObject* ExecuteEvents::FindEventHandler(Orvane::GameObject* start, HandlerTest test)
{
    if (start == nullptr)
        return nullptr;
    for (Transform* t = start->QueryComponentTransform(); t != nullptr; t = t->GetParent())
    {
        Orvane::GameObject* go = t->GetGameObjectPtr();
        if (CountHandlers(go, test) != 0)
            return go;
    }
    return nullptr;
}

void ExecuteEvents::GetEventChain(Orvane::GameObject* start, std::vector<Transform*>& chain)
{
    chain.clear();
    if (start == nullptr)
        return;
    for (Transform* t = start->QueryComponentTransform(); t != nullptr; t = t->GetParent())
        chain.push_back(t);
}

std::vector<Transform*>& ExecuteEvents::TransformChain()
{
    static std::vector<Transform*> s_TransformChain = []
    {
        std::vector<Transform*> chain;
        chain.reserve(30);
        return chain;
    }();
    return s_TransformChain;
}

Orvane::GameObject* ExecuteEvents::GameObjectOfTransform(Transform* transform)
{
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

GameObjectRef ExecuteEvents::HandleOfObject(Orvane::GameObject* go)
{
    return HandleOf(go);
}

Orvane::GameObject* ExecuteEvents::NativeGameObject(const GameObjectRef& handle)
{
    return EventSystems::NativeGameObject(handle);
}

void ExecuteEvents::ThrowWrongEventData(const BaseEventData& data, const char* expected)
{
    Scripting::RaiseArgumentException("Invalid type: %s passed to event expecting %s", DataName(data), expected);
}

void ExecuteEvents::ThrowNotAHandler(const char* expected)
{
    Scripting::RaiseInvalidOperationException("Type %s expected a component implementing it", expected);
}

// ---- The handler functions ----

#define ORVANE_POINTER_FUNCTION(Name, Interface, Method)                                                               \
    ExecuteEvents::EventFunction<Interface> ExecuteEvents::Name()                                                      \
    {                                                                                                                  \
        return [](Interface& handler, BaseEventData& data)                                                             \
        { handler.Method(ValidateEventData<PointerEventData>(data)); };                                                \
    }
#define ORVANE_BASE_FUNCTION(Name, Interface, Method)                                                                  \
    ExecuteEvents::EventFunction<Interface> ExecuteEvents::Name()                                                      \
    {                                                                                                                  \
        return [](Interface& handler, BaseEventData& data) { handler.Method(data); };                                  \
    }

ORVANE_POINTER_FUNCTION(pointerEnterHandler, IPointerEnterHandler, OnPointerEnter)
ORVANE_POINTER_FUNCTION(pointerExitHandler, IPointerExitHandler, OnPointerExit)
ORVANE_POINTER_FUNCTION(pointerDownHandler, IPointerDownHandler, OnPointerDown)
ORVANE_POINTER_FUNCTION(pointerUpHandler, IPointerUpHandler, OnPointerUp)
ORVANE_POINTER_FUNCTION(pointerClickHandler, IPointerClickHandler, OnPointerClick)
ORVANE_POINTER_FUNCTION(initializePotentialDrag, IInitializePotentialDragHandler, OnInitializePotentialDrag)
ORVANE_POINTER_FUNCTION(beginDragHandler, IBeginDragHandler, OnBeginDrag)
ORVANE_POINTER_FUNCTION(dragHandler, IDragHandler, OnDrag)
ORVANE_POINTER_FUNCTION(endDragHandler, IEndDragHandler, OnEndDrag)
ORVANE_POINTER_FUNCTION(dropHandler, IDropHandler, OnDrop)
ORVANE_POINTER_FUNCTION(scrollHandler, IScrollHandler, OnScroll)
ORVANE_BASE_FUNCTION(updateSelectedHandler, IUpdateSelectedHandler, OnUpdateSelected)
ORVANE_BASE_FUNCTION(selectHandler, ISelectHandler, OnSelect)
ORVANE_BASE_FUNCTION(deselectHandler, IDeselectHandler, OnDeselect)
ORVANE_BASE_FUNCTION(submitHandler, ISubmitHandler, OnSubmit)
ORVANE_BASE_FUNCTION(cancelHandler, ICancelHandler, OnCancel)

ExecuteEvents::EventFunction<IMoveHandler> ExecuteEvents::moveHandler()
{
    return [](IMoveHandler& handler, BaseEventData& data) { handler.OnMove(ValidateEventData<AxisEventData>(data)); };
}

#undef ORVANE_POINTER_FUNCTION
#undef ORVANE_BASE_FUNCTION
} // namespace OrvaneEngine::EventSystems
