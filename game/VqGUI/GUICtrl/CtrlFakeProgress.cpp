/*
 * Drives an image's fill amount through three phases, one step per Update. BeginPg empties and
 * shows the bar, Update goes from the fast to the slow phase by itself, and FinishPg only selects
 * the last phase, which the next Update acts on.
 */
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/UI/Image.h"

namespace VqGUI::GUICtrl
{
void CtrlFakeProgress::SetFill(OrvaneEngine::UI::Image* fill)
{
    m_Fill = fill;
}

void CtrlFakeProgress::BeginPg()
{
    m_State = 0;
    // Update does nothing on a full bar, so a second run moves only because the amount is reset
    // here.
    if (auto* fill = LivePart<OrvaneEngine::UI::Image>(m_Fill))
        fill->set_fillAmount(0.0f);
    OwnObject(this).SetActive(true);
}

void CtrlFakeProgress::FinishPg()
{
    m_State = 2;
}

void CtrlFakeProgress::Update()
{
    auto* fill = LivePart<OrvaneEngine::UI::Image>(m_Fill);
    if (fill == nullptr || fill->get_fillAmount() >= 1.0f)
        return;
    // Steps add in single precision, as the image keeps its amount.
    switch (m_State)
    {
    case 0:
        // Steps count calls, not seconds: from 0 it takes about 70 of them to reach 0.7.
        fill->set_fillAmount(fill->get_fillAmount() + kFastStep);
        if (fill->get_fillAmount() >= kSlowDownPoint)
            m_State = 1;
        break;
    case 1:
        fill->set_fillAmount(fill->get_fillAmount() + kSlowStep);
        break;
    case 2:
        fill->set_fillAmount(fill->get_fillAmount() + kFinishStep);
        // The limit sits just under 1 to absorb rounding. From 0.5 the amounts are 0.7, 0.9 and
        // then past the limit, so the third step hides the bar.
        if (fill->get_fillAmount() >= 0.9999f && m_HideWhenDone)
            OwnObject(this).SetActive(false);
        break;
    default:
        break;
    }
}

MonoClass* CtrlFakeProgress::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "CtrlFakeProgress")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<CtrlFakeProgress>()
        .Method<&CtrlFakeProgress::Update>("Update");
}
} // namespace VqGUI::GUICtrl
