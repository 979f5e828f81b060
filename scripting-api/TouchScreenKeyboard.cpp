#include "scripting-api/TouchScreenKeyboard.h"

#include "Classes/UI/Keyboard.h"
#include "scripting-api/Application.h"

#include <optional>

namespace OrvaneEngine
{
namespace
{
// The touch platform's code: its on-screen keyboard exists.
constexpr int kTouchPlatform = 8;
std::optional<bool> s_SupportedOverride;
} // namespace

bool TouchScreenKeyboard::get_isSupported()
{
    if (s_SupportedOverride)
        return *s_SupportedOverride;
    return Application::get_platform() == kTouchPlatform;
}

void TouchScreenKeyboard::SetSupportedForTests(bool supported)
{
    s_SupportedOverride = supported;
}

void TouchScreenKeyboard::ResetForTests()
{
    s_SupportedOverride.reset();
}

bool TouchScreenKeyboard::get_hideInput()
{
    return OrvaneKeyboard_IsInputHidden();
}

void TouchScreenKeyboard::set_hideInput(bool value)
{
    OrvaneKeyboard_SetInputHidden(value);
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType,
                                                               bool autocorrection, bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false);
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType,
                                                               bool autocorrection, bool multiline, bool secure)
{
    auto keyboard = std::make_shared<TouchScreenKeyboard>();
    keyboard->m_KeyboardType = keyboardType;
    keyboard->m_Autocorrection = autocorrection;
    keyboard->m_Multiline = multiline;
    keyboard->m_Secure = secure;
    // The platform table knows types 0 to 7; others get the default keyboard.
    const unsigned type = keyboardType >= 0 && keyboardType <= 7 ? static_cast<unsigned>(keyboardType) : 0u;
    OrvaneKeyboard_Create(type, autocorrection, multiline, secure, false, text.c_str(), "");
    OrvaneKeyboard_Show();
    return keyboard;
}

std::string TouchScreenKeyboard::get_text() const
{
    return OrvaneKeyboard_GetText();
}

void TouchScreenKeyboard::set_text(const std::string& value)
{
    OrvaneKeyboard_SetText(value.c_str());
}

bool TouchScreenKeyboard::get_active() const
{
    return OrvaneKeyboard_IsActive();
}

void TouchScreenKeyboard::set_active(bool value)
{
    if (value)
        OrvaneKeyboard_Show();
    else
        OrvaneKeyboard_Hide();
}

bool TouchScreenKeyboard::get_done() const
{
    return OrvaneKeyboard_IsDone();
}

bool TouchScreenKeyboard::get_wasCanceled() const
{
    return OrvaneKeyboard_WasCanceled();
}
} // namespace OrvaneEngine
