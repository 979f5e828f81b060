#pragma once
// TouchScreenKeyboard: the platform's on-screen keyboard as a script handle. Open makes a new
// request (text, keyboard type, correction, lines, secure entry, alert look, placeholder) and
// shows the keyboard; the handle then reads what the person typed and whether they pressed Done
// or Cancel. There is one keyboard: every handle reads the shell's one keyboard. A handle owns
// one native KeyboardOnScreen until Destroy (the finaliser); without it the members answer
// false or the empty text. Registered as the script class "TouchScreenKeyboard".
//
// The text is the phone number or the code being typed: nothing here keeps or logs it.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class KeyboardOnScreen;

namespace OrvaneEngine
{
// What the constructor hands its native helper, field by field in this order.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType = 0;
    uint32_t autocorrection = 0;
    uint32_t multiline = 0;
    uint32_t secure = 0;
    uint32_t alert = 0;
};

class TouchScreenKeyboard : public MonoObject
{
public:
    static void Register();

    TouchScreenKeyboard(const std::string& text, int keyboardType, bool autocorrection, bool multiline, bool secure,
                        bool alert, const std::string& textPlaceholder);
    ~TouchScreenKeyboard() override;

    // True on the touch platforms of the runtime's table (this app is 8); tests turn it off to
    // edit in place.
    static bool get_isSupported();
    static bool IsSupportedOn(int platform);
    static void SetSupportedForTests(bool supported);
    static void ResetForTests();
    // Whether the keyboard's own one-line input box above the keys is hidden.
    static bool get_hideInput();
    static void set_hideInput(bool value);
    // Whether the shell's keyboard is up, and its area in screen pixels (x is always 0).
    static bool get_visible();
    static Rect get_area();

    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text, int keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert,
                                               const std::string& textPlaceholder);
    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text, int keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert);
    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text, int keyboardType, bool autocorrection,
                                               bool multiline, bool secure);
    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text, int keyboardType, bool autocorrection,
                                               bool multiline);
    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text, int keyboardType, bool autocorrection);
    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text, int keyboardType);
    static ScriptRef<TouchScreenKeyboard> Open(const std::string& text);

    // UTF-8; after Cancel the text the keyboard opened with.
    std::string get_text() const;
    // The same text in the keyboard's own buffer, valid until the keyboard next changes: the
    // script's text property copies it once, into its new string.
    std::string_view viewText() const;
    void set_text(const std::string& value);
    bool get_active() const;
    // True shows the keyboard again, false hides it.
    void set_active(bool value);
    bool get_done() const;
    bool get_wasCanceled() const;
    // One keyboard, on the main display.
    int get_targetDisplay() const { return 0; }
    void set_targetDisplay(int) {}

    // Frees the native keyboard; the shell's keyboard stays up. Safe to repeat.
    void Destroy();
    const KeyboardOnScreen* native() const { return m_KeyboardWrapper.get(); }

    // What the request asked for, as the platform received it (0 and false once destroyed).
    int keyboardType() const;
    bool autocorrection() const;
    bool multiline() const;
    bool secure() const;

    // Open's handle before anyone holds it: the caller keeps it, or a script's collector frees it.
    static TouchScreenKeyboard* OpenNew(const std::string& text, int keyboardType, bool autocorrection, bool multiline,
                                        bool secure);

private:
    friend void
    TouchScreenKeyboard_InternalConstructorHelper(TouchScreenKeyboard* self,
                                                  const TouchScreenKeyboard_InternalConstructorHelperArguments&,
                                                  const std::string& text, const std::string& placeholder);

    std::unique_ptr<KeyboardOnScreen> m_KeyboardWrapper;
};

// The native constructor: a new KeyboardOnScreen for the handle, shown without a further call.
void TouchScreenKeyboard_InternalConstructorHelper(
    TouchScreenKeyboard* self, const TouchScreenKeyboard_InternalConstructorHelperArguments& arguments,
    const std::string& text, const std::string& placeholder);
} // namespace OrvaneEngine
