#pragma once
// TouchScreenKeyboard: the platform's on-screen keyboard as a script handle. Open makes a new
// request (text, keyboard type, correction, lines, secure entry) and shows the keyboard; the
// handle then reads what the person typed and whether they pressed Done or Cancel. There is one
// keyboard: the newest handle is the one the keyboard serves. Registered as the script class
// "TouchScreenKeyboard", so scripts reach it by name as well.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <string>

namespace OrvaneEngine
{
class TouchScreenKeyboard : public MonoObject
{
public:
    static void Register();

    // True on the touch platform this build runs as; tests turn it off to edit in place.
    static bool get_isSupported();
    static void SetSupportedForTests(bool supported);
    static void ResetForTests();
    // Whether the keyboard's own one-line input box above the keys is hidden.
    static bool get_hideInput();
    static void set_hideInput(bool value);

    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text, int keyboardType, bool autocorrection,
                                               bool multiline);
    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text, int keyboardType, bool autocorrection,
                                               bool multiline, bool secure);

    // UTF-8; after Cancel the text the keyboard opened with.
    std::string get_text() const;
    void set_text(const std::string& value);
    bool get_active() const;
    // True shows the keyboard again, false hides it.
    void set_active(bool value);
    bool get_done() const;
    bool get_wasCanceled() const;

    // What the request asked for, as the platform received it.
    int keyboardType() const { return m_KeyboardType; }
    bool autocorrection() const { return m_Autocorrection; }
    bool multiline() const { return m_Multiline; }
    bool secure() const { return m_Secure; }

    // Open's handle before anyone holds it: the caller keeps it, or a script's collector frees it.
    static TouchScreenKeyboard* OpenNew(const std::string& text, int keyboardType, bool autocorrection, bool multiline,
                                        bool secure);

private:
    int m_KeyboardType = 0;
    bool m_Autocorrection = false;
    bool m_Multiline = false;
    bool m_Secure = false;
};
} // namespace OrvaneEngine
