#pragma once
// Toggle: an on/off selectable. Its graphic (a check mark) fades in and out with the state,
// and each change raises onValueChanged with the new state. A toggle group makes the toggles
// registered with it exclusive; a toggle joins its group's list while it is enabled.
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/UI/ICanvasElement.h"
#include "scripting-api/UI/Selectable.h"

#include <vector>

namespace OrvaneEngine::UI
{
class ToggleGroup;

class Toggle : public Selectable,
               public EventSystems::IPointerClickHandler,
               public EventSystems::ISubmitHandler,
               public ICanvasElement
{
public:
    enum ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1,
    };
    class ToggleEvent : public Events::OrvaneEvent<bool>
    {
    };

    Toggle();
    ~Toggle() override;

    bool get_isOn() const { return m_IsOn; }
    // Always raises the event when the state changes.
    void set_isOn(bool value) { Set(value, true); }
    ToggleGroup* get_group() const { return m_Group.Get(); }
    void set_group(ToggleGroup* value);
    Graphic* get_graphic() const { return m_Graphic.Get(); }
    void set_graphic(Graphic* value) { m_Graphic = value; }
    ToggleEvent* get_onValueChanged() const { return m_OnValueChanged.Get(); }
    void set_onValueChanged(ToggleEvent* value) { m_OnValueChanged = value; }
    int32_t get_toggleTransition() const { return m_ToggleTransition; }
    void set_toggleTransition(int32_t value) { m_ToggleTransition = value; }

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

    // ---- ICanvasElement: nothing to rebuild ----
    void Rebuild(CanvasUpdate) override {}
    TransformRef transform() const override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    MonoObject& ScriptObject() override { return *this; }

    static MonoClass* Register(MonoClass* selectable);

    // ---- Stored ----
    int32_t m_ToggleTransition = Fade;
    ScriptRef<Graphic> m_Graphic;
    ScriptRef<ToggleGroup> m_Group;
    ScriptRef<ToggleEvent> m_OnValueChanged;
    bool m_IsOn = false;

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();

    // The groups whose lists hold this toggle, left when it dies.
    std::vector<ScriptRef<ToggleGroup>> m_Memberships;
};
} // namespace OrvaneEngine::UI
