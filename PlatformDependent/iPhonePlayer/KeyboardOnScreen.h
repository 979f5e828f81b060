#pragma once
// The engine side of a script's touch-screen keyboard: it hands the request to the shell's
// keyboard and polls it. The request's text and options are not kept; they go straight to the
// shell.
#include "Runtime/Math/Rect.h"

#include <string>

class KeyboardOnScreen
{
public:
    // Asks the shell for the keyboard; it is shown at the next delivery of platform UI events.
    KeyboardOnScreen(const std::string& text, unsigned keyboardType, bool autocorrection, bool multiline, bool secure,
                     bool alert, const std::string& placeholder);

    bool IsVisible() const;
    bool isActive() const;
    bool isDone() const;
    bool wasCanceled() const;
    void setActive(bool active);
    void Hide();
    std::string getText() const;
    void setText(const std::string& text);
    void setInputHidden(bool hidden);
    bool isInputHidden() const;
    Rectf GetRect() const;
};
