/*
 * Declares one single-method interface per event kind, all stamped out by one macro and all
 * sharing a common base. The parameter type tells a handler which data comes with its event:
 * pointer, axis or plain base data.
 */
#pragma once
// The handler interfaces: a component receives an event kind by deriving from its interface.
// The dispatcher finds them with dynamic_cast over an object's script components.
namespace OrvaneEngine::EventSystems
{
class BaseEventData;
class AxisEventData;
class PointerEventData;

class IEventSystemHandler
{
public:
    // Makes the type polymorphic, which dynamic_cast needs, and lets a handler be deleted through
    // this base.
    virtual ~IEventSystemHandler() = default;
};

// Virtual inheritance gives a component with several handler interfaces a single
// IEventSystemHandler part. With plain inheritance a class taking both enter and exit would hold
// two, and converting it to the base would be ambiguous.
#define ORVANE_EVENT_HANDLER(Interface, Method, Data)                                                                  \
    class Interface : public virtual IEventSystemHandler                                                               \
    {                                                                                                                  \
    public:                                                                                                            \
        virtual void Method(Data& eventData) = 0;                                                                      \
    };

// Expands to class IPointerEnterHandler with the pure virtual OnPointerEnter(PointerEventData&),
// so a class deriving from it stays abstract until it overrides that method.
ORVANE_EVENT_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
ORVANE_EVENT_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
ORVANE_EVENT_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
ORVANE_EVENT_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
ORVANE_EVENT_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
ORVANE_EVENT_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
ORVANE_EVENT_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
ORVANE_EVENT_HANDLER(IDragHandler, OnDrag, PointerEventData)
ORVANE_EVENT_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
ORVANE_EVENT_HANDLER(IDropHandler, OnDrop, PointerEventData)
ORVANE_EVENT_HANDLER(IScrollHandler, OnScroll, PointerEventData)
ORVANE_EVENT_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
ORVANE_EVENT_HANDLER(ISelectHandler, OnSelect, BaseEventData)
ORVANE_EVENT_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
ORVANE_EVENT_HANDLER(IMoveHandler, OnMove, AxisEventData)
ORVANE_EVENT_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
ORVANE_EVENT_HANDLER(ICancelHandler, OnCancel, BaseEventData)

#undef ORVANE_EVENT_HANDLER
} // namespace OrvaneEngine::EventSystems
