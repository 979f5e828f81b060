/*
 * Turns a transform about its z axis in whole steps of game time. Awake sets the time base; each
 * Update measures from it, rotates by the steps that fit and moves the base on by just those
 * steps. A live m_Target is turned in place of the spinner's own transform.
 */
#include "game/VqGUI/GUICtrl/CtrlWaitAni.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/Debug.h"
#include "scripting-api/TransformRef.h"

#include <cmath>

namespace VqGUI::GUICtrl
{
void CtrlWaitAni::Awake()
{
    m_LastStepTime = Clock().GameTime();
}

void CtrlWaitAni::Update()
{
    // A prefab with no interval would make every frame infinitely many steps.
    if (!std::isfinite(m_StepInterval) || m_StepInterval <= 0.0f)
    {
        if (!m_WarnedInterval)
            OrvaneEngine::Debug::LogWarning("CtrlWaitAni: the step interval must be above 0; the spinner stands");
        m_WarnedInterval = true;
        return;
    }
    const float now = Clock().GameTime();
    const float elapsed = now - m_LastStepTime;
    // Written as a negated test so that a NaN time also leaves here.
    if (!(elapsed > m_StepInterval))
        return;
    const float steps = std::floor(elapsed / m_StepInterval);
    OrvaneEngine::TransformRef transform(OwnObject(this).get_transform());
    if (auto* target = LivePart<OrvaneEngine::Component>(m_Target))
        transform = OrvaneEngine::TransformRef(target);
    transform.Rotate(OrvaneEngine::Vector3(0.0f, 0.0f, steps * static_cast<float>(m_StepAngle)));
    // Keeps the unused part of a step. With 0.035 s elapsed and the defaults, 3 steps turn -15
    // degrees and the base ends 0.005 s behind now.
    m_LastStepTime = now - (elapsed - m_StepInterval * steps);
}

MonoClass* CtrlWaitAni::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "CtrlWaitAni")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<CtrlWaitAni>()
        .Method<&CtrlWaitAni::Awake>("Awake")
        .Method<&CtrlWaitAni::Update>("Update");
}
} // namespace VqGUI::GUICtrl
