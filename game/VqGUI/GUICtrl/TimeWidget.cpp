/*
 * Writes the local time into a text component, once from Awake and then from LateUpdate by
 * counting frames. Both go through SetTime, which writes nothing when LivePart yields no text.
 */
#include "game/VqGUI/GUICtrl/TimeWidget.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/UI/Text.h"

namespace VqGUI::GUICtrl
{
std::string TimeWidget::FormatLocalTime(std::time_t time)
{
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return std::string();
    char text[32];
    // A four-digit year gives 16 characters, well within the buffer. strftime returns 0 when the
    // result does not fit, which would make the string empty.
    const size_t length = std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
    return std::string(text, length);
}

void TimeWidget::SetText(OrvaneEngine::UI::Text* text)
{
    m_Text = text;
}

void TimeWidget::SetTime()
{
    if (auto* text = LivePart<OrvaneEngine::UI::Text>(m_Text))
        text->set_text(FormatLocalTime(std::time(nullptr)));
}

void TimeWidget::LateUpdate()
{
    // Counts calls, not seconds: calls 1 to 29 return early, the 30th resets the counter and
    // writes.
    m_FrameCounter += 1.0f;
    if (m_FrameCounter < kRefreshFrames)
        return;
    m_FrameCounter = 0.0f;
    SetTime();
}

MonoClass* TimeWidget::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "TimeWidget")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<TimeWidget>()
        .Method<&TimeWidget::Awake>("Awake")
        .Method<&TimeWidget::LateUpdate>("LateUpdate");
}
} // namespace VqGUI::GUICtrl
