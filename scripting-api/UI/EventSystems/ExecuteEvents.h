#pragma once
// ExecuteEvents: the dispatcher of UI events. It finds, on a target object, the script
// components that implement a handler interface and may receive events (behaviours only while
// active and enabled), calls each in component order, and logs and passes over a handler
// that throws; it can also walk from an object up its parents to the first that handles an
// event. Handler lists are pooled per call, so a handler may dispatch again from inside.
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <vector>

class Transform;
namespace Orvane
{
class GameObject;
}

namespace OrvaneEngine::EventSystems
{
class ExecuteEvents
{
public:
    template<class T>
    using EventFunction = void (*)(T& handler, BaseEventData& eventData);

    // The data as a T; an argument exception naming both types when it is not one.
    template<class T>
    static T& ValidateEventData(BaseEventData& data)
    {
        if (T* typed = dynamic_cast<T*>(&data))
            return *typed;
        ThrowWrongEventData(data, EventDataName(static_cast<T*>(nullptr)));
    }

    // Every handler of T on the target; true when there was at least one, also when it threw.
    template<class T>
    static bool Execute(Orvane::GameObject* target, BaseEventData& data, EventFunction<T> function)
    {
        return ExecuteImpl(target, data, &IsHandler<T>, &Invoke<T>, reinterpret_cast<void*>(function));
    }
    template<class T>
    static bool Execute(const GameObjectRef& target, BaseEventData& data, EventFunction<T> function)
    {
        return Execute<T>(NativeGameObject(target), data, function);
    }

    // The nearest object from start upward that handled the event; null when none did.
    template<class T>
    static Orvane::GameObject* ExecuteHierarchy(Orvane::GameObject* start, BaseEventData& data,
                                                EventFunction<T> function)
    {
        GetEventChain(start, TransformChain());
        for (Transform* transform : TransformChain())
        {
            Orvane::GameObject* go = GameObjectOfTransform(transform);
            if (Execute<T>(go, data, function))
                return go;
        }
        return nullptr;
    }
    // Each object's handle is taken before its handlers run: they may destroy it.
    template<class T>
    static GameObjectRef ExecuteHierarchy(const GameObjectRef& start, BaseEventData& data, EventFunction<T> function)
    {
        GetEventChain(NativeGameObject(start), TransformChain());
        for (Transform* transform : TransformChain())
        {
            const GameObjectRef handle = HandleOfObject(GameObjectOfTransform(transform));
            if (Execute<T>(handle, data, function))
                return handle;
        }
        return GameObjectRef();
    }

    // Whether the target itself has a handler of T that would receive the event.
    template<class T>
    static bool CanHandleEvent(Orvane::GameObject* target)
    {
        return CountHandlers(target, &IsHandler<T>) != 0;
    }

    // The nearest object from start upward with a handler of T; nothing is sent.
    template<class T>
    static Orvane::GameObject* GetEventHandler(Orvane::GameObject* start)
    {
        return FindEventHandler(start, &IsHandler<T>);
    }
    template<class T>
    static GameObjectRef GetEventHandler(const GameObjectRef& start)
    {
        return HandleOfObject(GetEventHandler<T>(NativeGameObject(start)));
    }

    // The transform of start and each parent up to the top; empty for null.
    static void GetEventChain(Orvane::GameObject* start, std::vector<Transform*>& chain);

    // ---- The handler functions ----
    static EventFunction<IPointerEnterHandler> pointerEnterHandler();
    static EventFunction<IPointerExitHandler> pointerExitHandler();
    static EventFunction<IPointerDownHandler> pointerDownHandler();
    static EventFunction<IPointerUpHandler> pointerUpHandler();
    static EventFunction<IPointerClickHandler> pointerClickHandler();
    static EventFunction<IInitializePotentialDragHandler> initializePotentialDrag();
    static EventFunction<IBeginDragHandler> beginDragHandler();
    static EventFunction<IDragHandler> dragHandler();
    static EventFunction<IEndDragHandler> endDragHandler();
    static EventFunction<IDropHandler> dropHandler();
    static EventFunction<IScrollHandler> scrollHandler();
    static EventFunction<IUpdateSelectedHandler> updateSelectedHandler();
    static EventFunction<ISelectHandler> selectHandler();
    static EventFunction<IDeselectHandler> deselectHandler();
    static EventFunction<IMoveHandler> moveHandler();
    static EventFunction<ISubmitHandler> submitHandler();
    static EventFunction<ICancelHandler> cancelHandler();

private:
    using HandlerTest = bool (*)(MonoObject* component);
    using Invoker = void (*)(MonoObject* component, BaseEventData& data, void* function);

    template<class T>
    static bool IsHandler(MonoObject* component)
    {
        return dynamic_cast<T*>(component) != nullptr;
    }
    template<class T>
    static void Invoke(MonoObject* component, BaseEventData& data, void* function)
    {
        T* handler = dynamic_cast<T*>(component);
        if (handler == nullptr)
            ThrowNotAHandler(HandlerName(static_cast<T*>(nullptr)));
        reinterpret_cast<EventFunction<T>>(function)(*handler, data);
    }

    static bool ExecuteImpl(Orvane::GameObject* target, BaseEventData& data, HandlerTest test, Invoker invoke,
                            void* function);
    static int CountHandlers(Orvane::GameObject* target, HandlerTest test);
    static Orvane::GameObject* FindEventHandler(Orvane::GameObject* start, HandlerTest test);
    static std::vector<Transform*>& TransformChain();
    static Orvane::GameObject* GameObjectOfTransform(Transform* transform);
    static GameObjectRef HandleOfObject(Orvane::GameObject* go);
    static Orvane::GameObject* NativeGameObject(const GameObjectRef& handle);

    [[noreturn]] static void ThrowWrongEventData(const BaseEventData& data, const char* expected);
    [[noreturn]] static void ThrowNotAHandler(const char* expected);
    static const char* EventDataName(BaseEventData*) { return "BaseEventData"; }
    static const char* EventDataName(AxisEventData*) { return "AxisEventData"; }
    static const char* EventDataName(PointerEventData*) { return "PointerEventData"; }

#define ORVANE_HANDLER_NAME(Interface)                                                                                 \
    static const char* HandlerName(Interface*)                                                                         \
    {                                                                                                                  \
        return #Interface;                                                                                             \
    }
    ORVANE_HANDLER_NAME(IPointerEnterHandler)
    ORVANE_HANDLER_NAME(IPointerExitHandler)
    ORVANE_HANDLER_NAME(IPointerDownHandler)
    ORVANE_HANDLER_NAME(IPointerUpHandler)
    ORVANE_HANDLER_NAME(IPointerClickHandler)
    ORVANE_HANDLER_NAME(IInitializePotentialDragHandler)
    ORVANE_HANDLER_NAME(IBeginDragHandler)
    ORVANE_HANDLER_NAME(IDragHandler)
    ORVANE_HANDLER_NAME(IEndDragHandler)
    ORVANE_HANDLER_NAME(IDropHandler)
    ORVANE_HANDLER_NAME(IScrollHandler)
    ORVANE_HANDLER_NAME(IUpdateSelectedHandler)
    ORVANE_HANDLER_NAME(ISelectHandler)
    ORVANE_HANDLER_NAME(IDeselectHandler)
    ORVANE_HANDLER_NAME(IMoveHandler)
    ORVANE_HANDLER_NAME(ISubmitHandler)
    ORVANE_HANDLER_NAME(ICancelHandler)
#undef ORVANE_HANDLER_NAME
};
} // namespace OrvaneEngine::EventSystems
