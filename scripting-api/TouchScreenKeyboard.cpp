#include "scripting-api/TouchScreenKeyboard.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Input/KeyboardHost.h"
#include "scripting-api/Application.h"
#include "scripting-api/ScriptString.h"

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
    return GetKeyboardHost().IsInputHidden();
}

void TouchScreenKeyboard::set_hideInput(bool value)
{
    GetKeyboardHost().SetInputHidden(value);
}

ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType, bool autocorrection,
                                                         bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false);
}

ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType, bool autocorrection,
                                                         bool multiline, bool secure)
{
    return ScriptRef<TouchScreenKeyboard>(OpenNew(text, keyboardType, autocorrection, multiline, secure));
}

TouchScreenKeyboard* TouchScreenKeyboard::OpenNew(const std::string& text, int keyboardType, bool autocorrection,
                                                  bool multiline, bool secure)
{
    auto* keyboard = new TouchScreenKeyboard();
    keyboard->m_KeyboardType = keyboardType;
    keyboard->m_Autocorrection = autocorrection;
    keyboard->m_Multiline = multiline;
    keyboard->m_Secure = secure;
    // The platform table knows types 0 to 7; others get the default keyboard.
    const unsigned type = keyboardType >= 0 && keyboardType <= 7 ? static_cast<unsigned>(keyboardType) : 0u;
    GetKeyboardHost().Create(type, autocorrection, multiline, secure, false, text.c_str(), "");
    GetKeyboardHost().Show();
    return keyboard;
}

std::string TouchScreenKeyboard::get_text() const
{
    return GetKeyboardHost().GetText();
}

void TouchScreenKeyboard::set_text(const std::string& value)
{
    GetKeyboardHost().SetText(value.c_str());
}

bool TouchScreenKeyboard::get_active() const
{
    return GetKeyboardHost().IsActive();
}

void TouchScreenKeyboard::set_active(bool value)
{
    if (value)
        GetKeyboardHost().Show();
    else
        GetKeyboardHost().Hide();
}

bool TouchScreenKeyboard::get_done() const
{
    return GetKeyboardHost().IsDone();
}

bool TouchScreenKeyboard::get_wasCanceled() const
{
    return GetKeyboardHost().WasCanceled();
}

namespace
{
std::string GetText(TouchScreenKeyboard* self)
{
    return self->get_text();
}
void SetText(TouchScreenKeyboard* self, const std::string& value)
{
    self->set_text(value);
}
bool GetActive(TouchScreenKeyboard* self)
{
    return self->get_active();
}
void SetActive(TouchScreenKeyboard* self, bool value)
{
    self->set_active(value);
}
bool GetDone(TouchScreenKeyboard* self)
{
    return self->get_done();
}
bool GetWasCanceled(TouchScreenKeyboard* self)
{
    return self->get_wasCanceled();
}
} // namespace

void TouchScreenKeyboard::Register()
{
    ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "TouchScreenKeyboard")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .AlsoCppType<TouchScreenKeyboard>();
    InternalCallBinder<TouchScreenKeyboard*>("OrvaneEngine.TouchScreenKeyboard")
        .Static<&get_isSupported>("get_isSupported")
        .Static<&get_hideInput>("get_hideInput")
        .Static<&set_hideInput>("set_hideInput")
        .Static<ScriptStringNative<&OpenNew>>("Open")
        .Instance<ScriptStringNative<&GetText>>("get_text")
        .Instance<ScriptStringNative<&SetText>>("set_text")
        .Instance<&GetActive>("get_active")
        .Instance<&SetActive>("set_active")
        .Instance<&GetDone>("get_done")
        .Instance<&GetWasCanceled>("get_wasCanceled");
}
} // namespace OrvaneEngine
