// A spinner that turns in fixed steps (−5 degrees every 0.01 s of game time by default): a
// long frame makes several steps at once and the part of a step left over counts towards the
// next frame.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

namespace VqGUI::GUICtrl
{
class CtrlWaitAni : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void Update();

    // The transform to turn; none: the spinner's own.
    void SetTarget(MonoObject* transform) { m_Target = transform; }
    void SetStep(int angle, float interval)
    {
        m_StepAngle = angle;
        m_StepInterval = interval;
    }
    float GetLastStepTime() const { return m_LastStepTime; }

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_Target;
    int m_StepAngle = -5;
    float m_StepInterval = 0.01f;
    float m_LastStepTime = 0.0f;
    bool m_WarnedInterval = false;
};
} // namespace VqGUI::GUICtrl
