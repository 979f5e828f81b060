#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"

#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/Input/KeyboardHost.h"

namespace
{
constexpr unsigned kLastKeyboardType = 7;
}

KeyboardOnScreen::KeyboardOnScreen(const std::string& text, unsigned keyboardType, bool autocorrection, bool multiline,
                                   bool secure, bool alert, const std::string& placeholder)
    : m_KeyboardType(keyboardType <= kLastKeyboardType ? keyboardType : 0u), m_Placeholder(placeholder),
      m_Autocorrection(autocorrection ? 1 : 0), m_Multiline(multiline ? 1 : 0), m_Secure(secure ? 1 : 0),
      m_Alert(alert ? 1 : 0)
{
    GetKeyboardHost().Create(m_KeyboardType, autocorrection, multiline, secure, alert, text.c_str(),
                             m_Placeholder.c_str());
    iphone::ShouldFireShowKeyboard();
}

void KeyboardOnScreen::setActive(bool active)
{
    if (active)
        GetKeyboardHost().Show();
    else
        GetKeyboardHost().Hide();
}

void KeyboardOnScreen::Hide()
{
    GetKeyboardHost().Hide();
}

void KeyboardOnScreen::setText(const std::string& text)
{
    GetKeyboardHost().SetText(text.c_str());
}

void KeyboardOnScreen::setInputHidden(bool hidden)
{
    GetKeyboardHost().SetInputHidden(hidden);
}

bool KeyboardOnScreen::isInputHidden() const
{
    return GetKeyboardHost().IsInputHidden();
}

Rectf KeyboardOnScreen::GetRect() const
{
    Rectf area{};
    GetKeyboardHost().GetRect(area.x, area.y, area.width, area.height);
    return area;
}
