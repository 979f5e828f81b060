#pragma once
// The engine side of a script's touch-screen keyboard: it hands the request to the keyboard
// host (the shell's keyboard in the app) and polls it. It keeps the request's type, flags and
// placeholder; the opening text is not kept, it goes straight to the host (it is the phone
// number or the code being typed).
#include "Runtime/Input/KeyboardHost.h"
#include "Runtime/Math/Rect.h"

#include <string>
#include <string_view>

class KeyboardOnScreen
{
public:
    // Types beyond the keyboard table (0 to 7) ask for the default keyboard. The request is
    // shown at the next delivery of platform UI events.
    KeyboardOnScreen(const std::string& text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure,
                     bool alert, const std::string& placeholder);

    // Inline: a text field polls them every frame, and each is the host's answer as it is.
    bool IsVisible() const { return GetKeyboardHost().IsActive(); }
    bool isActive() const { return GetKeyboardHost().IsActive(); }
    bool isDone() const { return GetKeyboardHost().IsDone(); }
    bool wasCanceled() const { return GetKeyboardHost().WasCanceled(); }
    void setActive(bool active);
    void Hide();
    std::string getText() const { return GetKeyboardHost().GetText(); }
    // The host's text without a copy, valid until the keyboard next changes (see
    // KeyboardHost::ViewText).
    std::string_view viewText() const { return GetKeyboardHost().ViewText(); }
    void setText(const std::string& text);
    void setInputHidden(bool hidden);
    bool isInputHidden() const;
    Rectf GetRect() const;

    unsigned keyboardType() const { return m_KeyboardType; }
    bool autocorrection() const { return m_Autocorrection != 0; }
    bool multiline() const { return m_Multiline != 0; }
    bool secure() const { return m_Secure != 0; }
    bool alert() const { return m_Alert != 0; }
    const std::string& placeholder() const { return m_Placeholder; }

private:
    unsigned m_KeyboardType;
    std::string m_Placeholder;
    unsigned char m_Autocorrection;
    unsigned char m_Multiline;
    unsigned char m_Secure;
    unsigned char m_Alert;
};
