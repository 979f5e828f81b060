/*
 * Raises the click event for a left click or a submit, and gives a submit a short pressed look.
 * Both inputs go through Press, which ignores them while the button is inactive or not
 * interactable. OnSubmit then shows the pressed state and starts a ButtonSubmitFlash coroutine,
 * which later returns the button to its current selection state. Register sets up the script
 * classes for the event, the flash and the button itself.
 */
#include "scripting-api/UI/Button.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/EventSystems/EventData.h"

namespace OrvaneEngine::UI
{
// The submit flash: waits one fade duration of unscaled time, a frame at a time, then shows the
// state the button evaluated last. Written as a state machine, as the tweens are.
class ButtonSubmitFlash : public MonoObject, public System::Collections::IEnumerator
{
public:
    ButtonSubmitFlash() = default;
    explicit ButtonSubmitFlash(Button* button) : m_Button(button) {}

    // Each call is one step of the coroutine: true means wait another frame, false means finished.
    // With a fade of 0.1 and frames of 0.04, three calls wait (0.04, 0.08, 0.12) and the fourth
    // restores the look. A fade of 0 finishes on the first call.
    bool MoveNext() override
    {
        if (m_Step == kDone || m_Button.Get() == nullptr)
            return false;
        if (m_Step == kStart)
        {
            // Read once at the first step, so a later change to the button's colors does not alter
            // a flash already running.
            m_FadeTime = m_Button->m_Colors.fadeDuration;
            m_ElapsedTime = 0.0f;
            m_Step = kWaiting;
        }
        if (m_ElapsedTime < m_FadeTime)
        {
            m_ElapsedTime += Time::get_unscaledDeltaTime();
            return true;
        }
        m_Step = kDone;
        // Uses the state as it is now, not as it was at the submit, so a selection change during
        // the wait is respected.
        m_Button->DoStateTransition(m_Button->m_CurrentSelectionState, false);
        return false;
    }
    MonoObject* get_Current() override { return nullptr; }
    void Reset() override { throw System::InvalidOperationException("The submit flash cannot be restarted."); }

    static MonoClass* Register()
    {
        MonoClass* iEnumerator =
            mono_class_from_name(mono_orvane_image_loaded("mscorlib.dll"), "System.Collections", "IEnumerator");
        return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI",
                                   "Button/<OnFinishSubmit>c__Iterator0")
            .Parent(mono_orvane_defaults().objectClass)
            .Sealed()
            .Implements(iEnumerator)
            .CppType<ButtonSubmitFlash>()
            .Method<&ButtonSubmitFlash::MoveNext>("MoveNext", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL)
            .Method<&ButtonSubmitFlash::get_Current>("get_Current", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL);
    }

private:
    enum Step
    {
        kStart,
        kWaiting,
        kDone,
    };
    // Checked at every step, since the button may go away while the flash waits.
    ScriptRef<Button> m_Button;
    float m_FadeTime = 0.0f;
    float m_ElapsedTime = 0.0f;
    Step m_Step = kStart;
};

// The event exists before the selectable's defaults are set.
Button::Button()
{
    m_OnClick = new ButtonClickedEvent();
}

Button::~Button() = default;

void Button::Press()
{
    // A listener set may be absent, as set_onClick accepts null, so the event is tested separately
    // below.
    if (!IsActive() || !IsInteractable())
        return;
    if (m_OnClick.Get() != nullptr)
        m_OnClick->Invoke();
}

void Button::OnPointerClick(EventSystems::PointerEventData& eventData)
{
    if (eventData.button != EventSystems::PointerEventData::InputButton::Left)
        return;
    Press();
}

// The listeners run first: one that disables the button stops the pressed look and the flash.
void Button::OnSubmit(EventSystems::BaseEventData&)
{
    Press();
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(Pressed, false);
    // Every submit starts its own routine and none is stopped here, so quick submits can overlap
    // and the earliest to end restores the look first.
    MonoBehaviourRef(this).StartCoroutine(OnFinishSubmit().Get());
}

ScriptRef<MonoObject> Button::OnFinishSubmit()
{
    return ScriptRef<MonoObject>(Scripting::New<ButtonSubmitFlash>(this).Get());
}

MonoClass* Button::Register(MonoClass* selectable)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    // The event's class has to exist before the field below can be declared with it as its type.
    MonoClass* clickedEvent =
        Events::RegisterEventClass<ButtonClickedEvent>(image, "OrvaneEngine.UI", "Button/ButtonClickedEvent");
    ButtonSubmitFlash::Register();
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "Button");
    builder.Parent(selectable).CppType<Button>();
    std::vector<MonoCustomAttribute> stored;
    if (MonoClass* serializeField =
            mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "SerializeField"))
        stored.emplace_back(serializeField);
    builder.AddField({"m_OnClick", MONO_TYPE_CLASS, clickedEvent, ORVANE_SCRIPT_FIELD_OFFSET(Button, m_OnClick),
                      FIELD_ATTRIBUTE_PUBLIC, stored});
    return builder.Get();
}
} // namespace OrvaneEngine::UI
