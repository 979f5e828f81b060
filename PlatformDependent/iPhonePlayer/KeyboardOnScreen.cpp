#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"

#include "Classes/UI/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"

KeyboardOnScreen::KeyboardOnScreen(const std::string& text, unsigned keyboardType, bool autocorrection, bool multiline,
                                   bool secure, bool alert, const std::string& placeholder)
{
    OrvaneKeyboard_Create(keyboardType, autocorrection, multiline, secure, alert, text.c_str(), placeholder.c_str());
    iphone::ShouldFireShowKeyboard();
}

bool KeyboardOnScreen::IsVisible() const
{
    return OrvaneKeyboard_IsActive();
}

bool KeyboardOnScreen::isActive() const
{
    return OrvaneKeyboard_IsActive();
}

bool KeyboardOnScreen::isDone() const
{
    return OrvaneKeyboard_IsDone();
}

bool KeyboardOnScreen::wasCanceled() const
{
    return OrvaneKeyboard_WasCanceled();
}

void KeyboardOnScreen::setActive(bool active)
{
    if (active)
        OrvaneKeyboard_Show();
    else
        OrvaneKeyboard_Hide();
}

void KeyboardOnScreen::Hide()
{
    OrvaneKeyboard_Hide();
}

std::string KeyboardOnScreen::getText() const
{
    return OrvaneKeyboard_GetText();
}

void KeyboardOnScreen::setText(const std::string& text)
{
    OrvaneKeyboard_SetText(text.c_str());
}

void KeyboardOnScreen::setInputHidden(bool hidden)
{
    OrvaneKeyboard_SetInputHidden(hidden);
}

bool KeyboardOnScreen::isInputHidden() const
{
    return OrvaneKeyboard_IsInputHidden();
}

Rectf KeyboardOnScreen::GetRect() const
{
    float x = 0, y = 0, w = 0, h = 0;
    OrvaneKeyboard_GetRect(&x, &y, &w, &h);
    return Rectf(x, y, w, h);
}
