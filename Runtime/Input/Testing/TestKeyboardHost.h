#pragma once
// Test host: the on-screen keyboard a test registers in place of the application's. It keeps
// what it was opened with and its text; the test types, presses Done or cancels through it.
// Registers itself while it lives.
#include "Runtime/Input/KeyboardHost.h"

#include <string>

class TestKeyboardHost : public KeyboardHost
{
public:
    TestKeyboardHost() { SetKeyboardHost(this); }
    ~TestKeyboardHost() override { SetKeyboardHost(nullptr); }
    TestKeyboardHost(const TestKeyboardHost&) = delete;
    TestKeyboardHost& operator=(const TestKeyboardHost&) = delete;

    // What the last Create asked for.
    int creates = 0;
    unsigned keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string placeholder;

    std::string text;
    bool active = false;
    bool done = false;
    bool canceled = false;
    bool inputHidden = false;
    // The area the keyboard reports while it is active.
    float areaY = 0, areaWidth = 0, areaHeight = 0;

    // The user's side; false while the keyboard is not shown.
    bool Type(const std::string& typed)
    {
        if (!active)
            return false;
        text += typed;
        return true;
    }
    bool PressDone()
    {
        if (!active)
            return false;
        done = true;
        active = false;
        return true;
    }
    bool PressCancel()
    {
        if (!active)
            return false;
        done = canceled = true;
        active = false;
        return true;
    }

    // As the shell's keyboard: a new request is active at once, its view comes up on Show.
    void Create(unsigned type, bool autocorrect, bool multi, bool isSecure, bool isAlert, const char* startText,
                const char* placeholderText) override
    {
        ++creates;
        keyboardType = type;
        autocorrection = autocorrect;
        multiline = multi;
        secure = isSecure;
        alert = isAlert;
        text = startText != nullptr ? startText : "";
        placeholder = placeholderText != nullptr ? placeholderText : "";
        done = canceled = false;
        active = true;
    }
    void Show() override { active = true; }
    void Hide() override { active = false; }
    void SetText(const char* value) override { text = value != nullptr ? value : ""; }
    std::string_view ViewText() override { return text; }
    bool IsActive() override { return active; }
    bool IsDone() override { return done; }
    bool WasCanceled() override { return canceled; }
    void SetInputHidden(bool hidden) override { inputHidden = hidden; }
    bool IsInputHidden() override { return inputHidden; }
    void GetRect(float& x, float& y, float& width, float& height) override
    {
        x = 0;
        y = active ? areaY : 0;
        width = active ? areaWidth : 0;
        height = active ? areaHeight : 0;
    }
};
