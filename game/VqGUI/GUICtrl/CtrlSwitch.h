// A three-state switch: off, waiting (the request is out; only the waiting indicator shows)
// and on. A touch moves off → waiting → on → off; the owner sets the state a request's answer
// calls for. The knob slides to its side over half a second.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"

struct MonoImage;
struct MonoClass;

namespace VqGUI::GUICtrl
{
enum class EnumSwitchState : int
{
    Off = 0,
    On = 1,
    Waiting = 2,
};

class CtrlSwitch : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr float kKnobSeconds = 0.5f;
    static constexpr const char* kKnobTween = "CtrlSwitchKnob";

    void Awake();
    EnumSwitchState get_SwitchState() const { return m_State; }
    void set_SwitchState(EnumSwitchState state);
    void ShowAni();
    void OnTouch();

    // Set before the switch awakes (the prefab's wiring).
    void SetParts(const OrvaneEngine::RectTransformRef& onBackground,
                  const OrvaneEngine::RectTransformRef& offBackground, const OrvaneEngine::RectTransformRef& knob,
                  const OrvaneEngine::RectTransformRef& waiting);
    OrvaneEngine::Vector2 GetKnobOffPosition() const { return m_KnobOffPosition; }
    OrvaneEngine::Vector2 GetKnobOnPosition() const { return m_KnobOnPosition; }

    static MonoClass* Register(MonoImage* image);

private:
    void MoveKnob(float x);

    ScriptRef<MonoObject> m_OnBackground;
    ScriptRef<MonoObject> m_OffBackground;
    ScriptRef<MonoObject> m_Knob;
    ScriptRef<MonoObject> m_Waiting;
    OrvaneEngine::Vector2 m_KnobOffPosition;
    OrvaneEngine::Vector2 m_KnobOnPosition;
    EnumSwitchState m_State = EnumSwitchState::Off;
};
} // namespace VqGUI::GUICtrl
