/*
 * Gives scripts handles on the on-screen keyboard. The Open overloads fill in defaults and end in
 * the constructor, which has the native helper create the handle's KeyboardOnScreen and then shows
 * it. Members of a handle go to that object and first test that it still exists, while the static
 * properties go to the keyboard host and are shared by all handles. Script calls arrive through
 * small adapter functions near the end, which Register binds by name.
 */
#include "scripting-api/TouchScreenKeyboard.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"
#include "Runtime/Input/KeyboardHost.h"
#include "scripting-api/Application.h"
#include "scripting-api/ScriptString.h"

#include <optional>

namespace OrvaneEngine
{
namespace
{
// Has three states: empty lets the platform number decide, while a stored true or false is the
// answer on every platform. It is shared by the whole process and lasts until ResetForTests.
std::optional<bool> s_SupportedOverride;
} // namespace

// ---- Support ----

bool TouchScreenKeyboard::IsSupportedOn(int platform)
{
    // The touch players of the runtime's table: this app (8), the Android player (11) and the
    // phone and tablet players 18 to 22. The app's phone and code fields need 8.
    switch (platform)
    {
    case 8:
    case 11:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        return true;
    // A number outside the list counts as having no touch keyboard: 20 gives true, 7 gives false.
    // A new touch player must be added above.
    default:
        return false;
    }
}

bool TouchScreenKeyboard::get_isSupported()
{
    // Tests whether an override is present, not its value: a stored false enters this branch too
    // and gives false even on platform 8.
    if (s_SupportedOverride)
        return *s_SupportedOverride;
    return IsSupportedOn(Application::get_platform());
}

void TouchScreenKeyboard::SetSupportedForTests(bool supported)
{
    s_SupportedOverride = supported;
}

// Not the same as SetSupportedForTests(true), which would keep answering true on platforms outside
// the table. A test that sets the override has to call this, or later tests inherit it.
void TouchScreenKeyboard::ResetForTests()
{
    s_SupportedOverride.reset();
}

// ---- The shell's one keyboard ----

bool TouchScreenKeyboard::get_hideInput()
{
    return GetKeyboardHost().IsInputHidden();
}

// The flag lives in the host and not in a handle, so setting it through the class changes it for
// every open request.
void TouchScreenKeyboard::set_hideInput(bool value)
{
    GetKeyboardHost().SetInputHidden(value);
}

// Asks the host, whereas get_active asks one handle's native object; this one needs no handle and
// still works after Destroy.
bool TouchScreenKeyboard::get_visible()
{
    return GetKeyboardHost().IsActive();
}

Rect TouchScreenKeyboard::get_area()
{
    // The zeros are the answer if GetRect writes nothing, which gives an empty rectangle.
    float x = 0, y = 0, width = 0, height = 0;
    GetKeyboardHost().GetRect(x, y, width, height);
    // GetRect reports four values but x is dropped: a host rectangle of (12, 900, 1080, 700) comes
    // back as (0, 900, 1080, 700).
    return Rect(0.0f, y, width, height);
}

// ---- Opening ----

void TouchScreenKeyboard_InternalConstructorHelper(
    TouchScreenKeyboard* self, const TouchScreenKeyboard_InternalConstructorHelperArguments& arguments,
    const std::string& text, const std::string& placeholder)
{
    if (self == nullptr)
        return;
    // The new native object is built before the old one is released, so a second call on the same
    // handle replaces its request. Any nonzero flag counts as true, 2 as well as 1. The
    // placeholder goes last here, although the helper receives it next to the text.
    self->m_KeyboardWrapper = std::make_unique<KeyboardOnScreen>(
        text, arguments.keyboardType, arguments.autocorrection != 0, arguments.multiline != 0, arguments.secure != 0,
        arguments.alert != 0, placeholder);
}

TouchScreenKeyboard::TouchScreenKeyboard(const std::string& text, int keyboardType, bool autocorrection, bool multiline,
                                         bool secure, bool alert, const std::string& textPlaceholder)
{
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    // The field is unsigned, so a negative type wraps: -1 travels as 4294967295.
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    // Must come before setActive below, which uses the wrapper without a test; the helper skips
    // creation only for a null handle, and this is never null.
    TouchScreenKeyboard_InternalConstructorHelper(this, arguments, text, textPlaceholder);
    // The native request comes up at the next delivery of UI events; the engine's text fields
    // type into it in the frame they open it, so it is shown now as well.
    m_KeyboardWrapper->setActive(true);
}

// Defined here and not in the header because the unique_ptr needs the complete KeyboardOnScreen to
// delete it, and the header only declares that class.
TouchScreenKeyboard::~TouchScreenKeyboard()
{
    Destroy();
}

// Leaves the pointer null, which the other members test for. The handle cannot be revived by
// set_active afterwards; a new Open is needed.
void TouchScreenKeyboard::Destroy()
{
    m_KeyboardWrapper.reset();
}

// All shorter overloads end here. The new object goes straight into a ScriptRef, so the caller
// holds a counted handle and not a bare pointer as with OpenNew.
ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType, bool autocorrection,
                                                         bool multiline, bool secure, bool alert,
                                                         const std::string& textPlaceholder)
{
    return ScriptRef<TouchScreenKeyboard>(
        new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder));
}

ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType, bool autocorrection,
                                                         bool multiline, bool secure, bool alert)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, alert, std::string());
}

ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType, bool autocorrection,
                                                         bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false);
}

ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType, bool autocorrection,
                                                         bool multiline)
{
    return Open(text, keyboardType, autocorrection, multiline, false);
}

ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType, bool autocorrection)
{
    return Open(text, keyboardType, autocorrection, false);
}

ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text, int keyboardType)
{
    return Open(text, keyboardType, true);
}

// Runs through the whole chain of defaults: Open("abc") asks for type 0, autocorrection on, single
// line, not secure, no alert look and an empty placeholder.
ScriptRef<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text)
{
    return Open(text, 0);
}

// The form that scripts reach under the name "Open". It has no parameters for the alert look and
// the placeholder, so these are fixed to false and empty.
TouchScreenKeyboard* TouchScreenKeyboard::OpenNew(const std::string& text, int keyboardType, bool autocorrection,
                                                  bool multiline, bool secure)
{
    return new TouchScreenKeyboard(text, keyboardType, autocorrection, multiline, secure, false, std::string());
}

// ---- Polling ----

std::string TouchScreenKeyboard::get_text() const
{
    // Makes an owned copy, which stays valid after the text changes or the handle is destroyed;
    // the view from viewText does not.
    return std::string(viewText());
}

std::string_view TouchScreenKeyboard::viewText() const
{
    return m_KeyboardWrapper ? m_KeyboardWrapper->viewText() : std::string_view();
}

// Without a native object the text is dropped silently, and get_text goes on returning the empty
// string.
void TouchScreenKeyboard::set_text(const std::string& value)
{
    if (m_KeyboardWrapper)
        m_KeyboardWrapper->setText(value);
}

bool TouchScreenKeyboard::get_active() const
{
    return m_KeyboardWrapper && m_KeyboardWrapper->isActive();
}

void TouchScreenKeyboard::set_active(bool value)
{
    if (m_KeyboardWrapper)
        m_KeyboardWrapper->setActive(value);
}

// False also after Destroy, so a loop that waits for Done on a destroyed handle would never end;
// read the result first.
bool TouchScreenKeyboard::get_done() const
{
    return m_KeyboardWrapper && m_KeyboardWrapper->isDone();
}

bool TouchScreenKeyboard::get_wasCanceled() const
{
    return m_KeyboardWrapper && m_KeyboardWrapper->wasCanceled();
}

// The 0 of a destroyed handle equals the default type of Open(text), so it does not tell the two
// cases apart.
int TouchScreenKeyboard::keyboardType() const
{
    return m_KeyboardWrapper ? static_cast<int>(m_KeyboardWrapper->keyboardType()) : 0;
}

bool TouchScreenKeyboard::autocorrection() const
{
    return m_KeyboardWrapper && m_KeyboardWrapper->autocorrection();
}

bool TouchScreenKeyboard::multiline() const
{
    return m_KeyboardWrapper && m_KeyboardWrapper->multiline();
}

bool TouchScreenKeyboard::secure() const
{
    return m_KeyboardWrapper && m_KeyboardWrapper->secure();
}

// ---- Script binding ----

namespace
{
using Keyboard = TouchScreenKeyboard*;

// Straight from the keyboard's buffer into the new script string: the one copy of the text.
MonoString* GetText(Keyboard self)
{
    return ScriptStringResult(self->viewText());
}
void SetText(Keyboard self, const std::string& value)
{
    self->set_text(value);
}
bool GetActive(Keyboard self)
{
    return self->get_active();
}
void SetActive(Keyboard self, bool value)
{
    self->set_active(value);
}
bool GetDone(Keyboard self)
{
    return self->get_done();
}
bool GetWasCanceled(Keyboard self)
{
    return self->get_wasCanceled();
}
int GetTargetDisplay(Keyboard self)
{
    return self->get_targetDisplay();
}
// Accepts any number and keeps none: after setting 1 the getter still gives 0.
void SetTargetDisplay(Keyboard self, int value)
{
    self->set_targetDisplay(value);
}
void DestroyKeyboard(Keyboard self)
{
    self->Destroy();
}
void InternalConstructorHelper(Keyboard self, TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                               const std::string& text, const std::string& placeholder)
{
    // The script side passes the block by pointer. With a null pointer no native object is
    // created, and the handle behaves like a destroyed one.
    if (arguments != nullptr)
        TouchScreenKeyboard_InternalConstructorHelper(self, *arguments, text, placeholder);
}
void GetArea(Rect* value)
{
    if (value != nullptr)
        *value = TouchScreenKeyboard::get_area();
}
} // namespace

// Static entries take no handle, Instance entries take one first. Functions with std::string
// parameters are wrapped in ScriptStringNative, while GetText builds its script string itself.
// OpenNew is bound and not Open, because the address of an overloaded function would be ambiguous
// as a template argument.
void TouchScreenKeyboard::Register()
{
    ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "TouchScreenKeyboard")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .AlsoCppType<TouchScreenKeyboard>();
    InternalCallBinder<Keyboard>("OrvaneEngine.TouchScreenKeyboard")
        .Static<&get_isSupported>("get_isSupported")
        .Static<&get_hideInput>("get_hideInput")
        .Static<&set_hideInput>("set_hideInput")
        .Static<&get_visible>("get_visible")
        .Static<&GetArea>("INTERNAL_get_area")
        .Static<ScriptStringNative<&OpenNew>>("Open")
        .Instance<ScriptStringNative<&InternalConstructorHelper>>("TouchScreenKeyboard_InternalConstructorHelper")
        .Instance<&DestroyKeyboard>("Destroy")
        .Instance<&GetText>("get_text")
        .Instance<ScriptStringNative<&SetText>>("set_text")
        .Instance<&GetActive>("get_active")
        .Instance<&SetActive>("set_active")
        .Instance<&GetDone>("get_done")
        .Instance<&GetWasCanceled>("get_wasCanceled")
        .Instance<&GetTargetDisplay>("get_targetDisplay")
        .Instance<&SetTargetDisplay>("set_targetDisplay");
}
} // namespace OrvaneEngine
