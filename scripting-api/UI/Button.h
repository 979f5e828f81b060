#pragma once
// Button: a selectable that raises its click event on a left click or a submit. A submit also
// flashes the pressed look for one fade duration, since no pointer press drives the state then.
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/UI/Selectable.h"

namespace OrvaneEngine::UI
{
class Button : public Selectable, public EventSystems::IPointerClickHandler, public EventSystems::ISubmitHandler
{
public:
    class ButtonClickedEvent : public Events::OrvaneEvent<>
    {
    };

    Button();
    ~Button() override;

    ButtonClickedEvent* get_onClick() const { return m_OnClick.Get(); }
    void set_onClick(ButtonClickedEvent* value) { m_OnClick = value; }

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;

    static MonoClass* Register(MonoClass* selectable);

    // ---- Stored ----
    ScriptRef<ButtonClickedEvent> m_OnClick;

private:
    friend class ButtonSubmitFlash;
    void Press();
    // A new flash routine for this button, to be started as its coroutine.
    ScriptRef<MonoObject> OnFinishSubmit();
};
} // namespace OrvaneEngine::UI
