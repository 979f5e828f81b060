#pragma once
// KeyboardHost: the on-screen keyboard the application shows for the engine's text input.
// The application registers its host at start-up and removes it at shut-down; without one (a
// tool, a unit test) the base class answers: the keyboard never shows, holds no text and is
// never done.
#include <string>
#include <string_view>

class KeyboardHost
{
public:
    virtual ~KeyboardHost() = default;

    // Sets the keyboard up for an edit (type 0 to 7) with its starting text and placeholder.
    virtual void Create(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                        const char* text, const char* placeholder)
    {
    }
    virtual void Show() {}
    virtual void Hide() {}
    virtual void SetText(const char* text) {}
    // The text as it stands, UTF-8, without a copy: valid until the next call of the host or the
    // next platform event, for a caller that copies it at once (a script string made from it).
    virtual std::string_view ViewText() { return std::string_view(); }
    std::string GetText() { return std::string(ViewText()); }
    virtual bool IsActive() { return false; }
    // The user pressed Done, or cancelled.
    virtual bool IsDone() { return false; }
    virtual bool WasCanceled() { return false; }
    // The keyboard's own text field is hidden (the edited text shows in the scene only).
    virtual void SetInputHidden(bool hidden) {}
    virtual bool IsInputHidden() { return false; }
    // The keyboard's area in screen pixels, y from the top; x is always 0. Nothing shown: zero.
    virtual void GetRect(float& x, float& y, float& width, float& height) { x = y = width = height = 0.0f; }
};

namespace KeyboardHostRegistry
{
// Main thread only, as the keyboard is. Read inline: a script polls four keyboard members every
// frame, and each goes through here.
extern KeyboardHost* g_Registered;
KeyboardHost& Default();
} // namespace KeyboardHostRegistry

// The registered host, else the default (logged the first time it answers after start-up or
// after the host went away).
inline KeyboardHost& GetKeyboardHost()
{
    KeyboardHost* host = KeyboardHostRegistry::g_Registered;
    return host != nullptr ? *host : KeyboardHostRegistry::Default();
}
// Not owned; null removes the host.
void SetKeyboardHost(KeyboardHost* host);
