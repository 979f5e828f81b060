/*
 * Funnels seventeen handler overrides into one private Execute, each naming its own
 * EventTriggerType. Execute walks the entry list in order and invokes the response of each entry
 * whose type matches, so several entries may share a kind. Until get_triggers or set_triggers
 * supplies a list, events arrive and nothing runs.
 */
#pragma once
// EventTrigger: a component that takes every kind of UI event and forwards each to the
// callbacks its entries configure for that kind, so a scene can wire events to any method
// without a handler class. Being a handler of every kind, it stops hierarchy dispatch at its
// object even for kinds it has no entry for.
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <memory>
#include <vector>

namespace OrvaneEngine::EventSystems
{
// Values are fixed one by one and do not follow the order of a drag: InitializePotentialDrag is 12
// and BeginDrag 13, but Drag is 5.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

// Supporting another kind takes three matching parts: the interface here, a value in
// EventTriggerType and an override that passes that value. Leaving out the override makes the
// class abstract, so it could not be created.
class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
public:
    // Callbacks get a BaseEventData pointer whatever the kind; one that needs the pointer position
    // or move direction has to cast it down to the type its handler received.
    class TriggerEvent : public Events::OrvaneEvent<BaseEventData*>
    {
    };
    struct Entry
    {
        EventTriggerType triggerType = EventTriggerType::PointerClick;
        // A new entry starts with an event object of its own, ready for callbacks. It may be set
        // to null: Execute skips such an entry.
        ScriptRef<TriggerEvent> response{new TriggerEvent()};
    };
    using EntryList = std::vector<Entry>;

    // Made empty on first read and kept.
    EntryList& get_triggers();
    // Replaces the whole list and shares it with the caller, whose later edits therefore take
    // effect. Null drops the list, and the next get_triggers makes an empty one.
    void set_triggers(std::shared_ptr<EntryList> value) { m_Triggers = std::move(value); }

    void OnPointerEnter(PointerEventData& eventData) override { Execute(EventTriggerType::PointerEnter, eventData); }
    void OnPointerExit(PointerEventData& eventData) override { Execute(EventTriggerType::PointerExit, eventData); }
    void OnPointerDown(PointerEventData& eventData) override { Execute(EventTriggerType::PointerDown, eventData); }
    void OnPointerUp(PointerEventData& eventData) override { Execute(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(PointerEventData& eventData) override { Execute(EventTriggerType::PointerClick, eventData); }
    void OnInitializePotentialDrag(PointerEventData& eventData) override
    {
        Execute(EventTriggerType::InitializePotentialDrag, eventData);
    }
    void OnBeginDrag(PointerEventData& eventData) override { Execute(EventTriggerType::BeginDrag, eventData); }
    void OnDrag(PointerEventData& eventData) override { Execute(EventTriggerType::Drag, eventData); }
    void OnEndDrag(PointerEventData& eventData) override { Execute(EventTriggerType::EndDrag, eventData); }
    void OnDrop(PointerEventData& eventData) override { Execute(EventTriggerType::Drop, eventData); }
    void OnScroll(PointerEventData& eventData) override { Execute(EventTriggerType::Scroll, eventData); }
    void OnUpdateSelected(BaseEventData& eventData) override { Execute(EventTriggerType::UpdateSelected, eventData); }
    void OnSelect(BaseEventData& eventData) override { Execute(EventTriggerType::Select, eventData); }
    void OnDeselect(BaseEventData& eventData) override { Execute(EventTriggerType::Deselect, eventData); }
    void OnMove(AxisEventData& eventData) override { Execute(EventTriggerType::Move, eventData); }
    void OnSubmit(BaseEventData& eventData) override { Execute(EventTriggerType::Submit, eventData); }
    void OnCancel(BaseEventData& eventData) override { Execute(EventTriggerType::Cancel, eventData); }

    static MonoClass* Register();

private:
    // With entries for click, enter and click, a PointerClick runs the first and third. The
    // response is held during its call, so a callback may remove its own entry.
    void Execute(EventTriggerType id, BaseEventData& eventData);

    std::shared_ptr<EntryList> m_Triggers;
};
} // namespace OrvaneEngine::EventSystems
