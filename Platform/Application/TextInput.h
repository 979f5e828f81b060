#pragma once
// A headless text-input system: a single-line field and a multi-line text view (text,
// placeholder, traits, hidden flag, frame), a toolbar with Done and Cancel, the first
// responder, and a simulated system keyboard that comes up when an input becomes first
// responder and posts the system's keyboard notifications with its frame. A person (or a
// test) types, presses Return, Done or Cancel, moves or hides the keyboard through
// HeadlessKeyboard. Main thread only.
#include "Platform/Application/Touch.h"

#include <functional>
#include <string>

struct TextRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

// Notification names and the user-info key of the keyboard's final frame (a dictionary of
// "x", "y", "width", "height" in window points).
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidChangeFrameNotification;
extern const char* const kTextFieldTextDidEndEditingNotification;
extern const char* const kKeyboardFrameEndUserInfoKey;

struct TextInputTraits
{
    int keyboardType = 0;
    int autocorrectionType = 0;
    int autocapitalizationType = 0;
    int keyboardAppearance = 0;
    bool secureTextEntry = false;
};

class TextInputDelegate;
class TextToolbar;

class TextInput
{
public:
    explicit TextInput(bool multiline) : m_Multiline(multiline) {}
    virtual ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    bool IsMultiline() const { return m_Multiline; }
    std::string text;
    std::string placeholder;
    TextInputTraits traits;
    int returnKeyType = 0; // 0 default, 9 Done
    bool hidden = false;
    TextRect frame;
    TextInputDelegate* delegate = nullptr;
    // The strip with Done and Cancel: the toolbar the field sits in, or the text view's
    // accessory shown above the keyboard while it edits.
    TextToolbar* toolbar = nullptr;
    // In a superview (the engine view) or not.
    bool inSuperview = false;

    // Becomes first responder: the keyboard comes up (did-show with its frame).
    bool BecomeFirstResponder();
    // Resigns: the keyboard goes down (will-hide) and the field ends editing.
    bool ResignFirstResponder();
    bool IsFirstResponder() const;

private:
    bool m_Multiline;
};

// Done and Cancel for the editing strip.
class TextToolbar
{
public:
    // The strip as a view touches can land in.
    TouchView view;
    TextRect frame;
    bool hidden = false;
    bool inSuperview = false;
    std::function<void()> onDone;
    std::function<void()> onCancel;
};

class TextInputDelegate
{
public:
    virtual ~TextInputDelegate() = default;
    // Single line only: whether typing `replacement` over the UTF-8 byte range may go in.
    virtual bool ShouldChangeCharacters(TextInput& input, size_t start, size_t length, const std::string& replacement)
    {
        return true;
    }
    // Return in the single-line field: true lets the field take it.
    virtual bool ShouldReturn(TextInput& input) { return true; }
    // The text view is about to edit.
    virtual bool ShouldBeginEditing(TextInput& input) { return true; }
};

namespace HeadlessKeyboard
{
// The keyboard's height in points, and the window it covers the bottom of.
constexpr float kHeight = 216;
void SetWindowSize(float width, float height);
TextRect WindowSize();
// The keyboard's frame while up (zero while down).
TextRect Frame();
bool IsUp();
TextInput* FirstResponder();

// ---- A person at the keyboard ----
// Types at the end of the first responder's text; a single-line field asks its delegate.
// False when nothing has focus or the delegate refused.
bool Type(const std::string& text);
// Backspace: the last character (one UTF-8 sequence) goes; a single-line field asks its
// delegate. False when nothing was deleted.
bool DeleteBackward();
// Return in a single-line field: asks the delegate, then (when taken) the field ends editing.
void PressReturn();
// The Done and Cancel buttons of the first responder's strip; false without one.
bool PressDone();
bool PressCancel();
// The keyboard moves (a new frame, posted as a frame change) or the system hides it.
void MoveTo(const TextRect& frame);
void SystemHide();

// Tests only: no first responder, keyboard down, the default window.
void ResetForTests();
} // namespace HeadlessKeyboard
