/*
 * Keeps one focused input and one simulated keyboard in file-wide state. Gaining focus brings the
 * keyboard up and losing it takes the keyboard down, with a notification that carries the
 * keyboard's frame. The HeadlessKeyboard functions play the person typing: they act on the focused
 * input, asking a single-line input's delegate first, or run its toolbar's callbacks. Without a
 * focused input they leave all text alone.
 */
#include "Platform/Application/TextInput.h"

#include "Platform/Application/NotificationCenter.h"

const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
const char* const kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

namespace
{
TextInput* s_FirstResponder = nullptr;
TextRect s_Window = {0, 0, 320, 568};
TextRect s_Frame;
bool s_Up = false;

PlatformValue FrameInfo(const TextRect& frame)
{
    PlatformValue rect;
    rect.Set("x", static_cast<double>(frame.x));
    rect.Set("y", static_cast<double>(frame.y));
    rect.Set("width", static_cast<double>(frame.width));
    rect.Set("height", static_cast<double>(frame.height));
    PlatformValue info;
    info.Set(kKeyboardFrameEndUserInfoKey, rect);
    return info;
}

void KeyboardUp()
{
    // The keyboard sits on the window's bottom edge: in the default 568-point window its top is at
    // 568 - 216 = 352.
    s_Frame = {0, s_Window.height - HeadlessKeyboard::kHeight, s_Window.width, HeadlessKeyboard::kHeight};
    s_Up = true;
    NotificationCenter::Default().Post(kKeyboardDidShowNotification, nullptr, FrameInfo(s_Frame));
}

void KeyboardDown()
{
    // After SystemHide the input still has focus, so its later resign arrives here with the
    // keyboard already down and must not post a second will-hide.
    if (!s_Up)
        return;
    // Posted before the state is cleared, so a handler still reads the last frame from Frame().
    NotificationCenter::Default().Post(kKeyboardWillHideNotification, nullptr, FrameInfo(s_Frame));
    s_Up = false;
    s_Frame = TextRect();
}
} // namespace

TextInput::~TextInput()
{
    if (s_FirstResponder == this)
        s_FirstResponder = nullptr;
}

bool TextInput::BecomeFirstResponder()
{
    if (s_FirstResponder == this)
        return true;
    // Asked before the current input resigns, so a refusal leaves the focus where it was.
    if (m_Multiline && delegate && !delegate->ShouldBeginEditing(*this))
        return false;
    if (s_FirstResponder)
        s_FirstResponder->ResignFirstResponder();
    s_FirstResponder = this;
    KeyboardUp();
    return true;
}

bool TextInput::ResignFirstResponder()
{
    if (s_FirstResponder != this)
        return true;
    // Cleared before anything is posted: handlers see no focused input, and a handler that resigns
    // this input again returns at once.
    s_FirstResponder = nullptr;
    KeyboardDown();
    if (!m_Multiline)
        NotificationCenter::Default().Post(kTextFieldTextDidEndEditingNotification, this);
    return true;
}

bool TextInput::IsFirstResponder() const
{
    return s_FirstResponder == this;
}

namespace HeadlessKeyboard
{
void SetWindowSize(float width, float height)
{
    s_Window = {0, 0, width, height};
}

TextRect WindowSize()
{
    return s_Window;
}

TextRect Frame()
{
    return s_Frame;
}

bool IsUp()
{
    return s_Up;
}

TextInput* FirstResponder()
{
    return s_FirstResponder;
}

bool Type(const std::string& text)
{
    TextInput* input = s_FirstResponder;
    if (!input)
        return false;
    // Length 0 at the end of the text describes a pure insertion.
    if (!input->IsMultiline() && input->delegate &&
        !input->delegate->ShouldChangeCharacters(*input, input->text.size(), 0, text))
        return false;
    input->text += text;
    return true;
}

bool DeleteBackward()
{
    TextInput* input = s_FirstResponder;
    if (!input || input->text.empty())
        return false;
    // For "a" followed by C3 A9, start goes from 2 back to 1, so both bytes of the last character
    // are removed.
    size_t start = input->text.size() - 1;
    // Back over continuation bytes to the start of the last sequence.
    while (start > 0 && (static_cast<unsigned char>(input->text[start]) & 0xC0) == 0x80)
        --start;
    const size_t length = input->text.size() - start;
    if (!input->IsMultiline() && input->delegate &&
        !input->delegate->ShouldChangeCharacters(*input, start, length, std::string()))
        return false;
    input->text.erase(start);
    return true;
}

void PressReturn()
{
    TextInput* input = s_FirstResponder;
    if (!input || input->IsMultiline())
    {
        if (input)
            input->text += "\n";
        return;
    }
    if (input->delegate && !input->delegate->ShouldReturn(*input))
        return;
}

bool PressDone()
{
    TextToolbar* toolbar = s_FirstResponder ? s_FirstResponder->toolbar : nullptr;
    if (!toolbar || !toolbar->onDone)
        return false;
    toolbar->onDone();
    return true;
}

bool PressCancel()
{
    TextToolbar* toolbar = s_FirstResponder ? s_FirstResponder->toolbar : nullptr;
    if (!toolbar || !toolbar->onCancel)
        return false;
    toolbar->onCancel();
    return true;
}

void MoveTo(const TextRect& frame)
{
    // A moved keyboard counts as up, even if it was down before.
    s_Frame = frame;
    s_Up = true;
    NotificationCenter::Default().Post(kKeyboardDidChangeFrameNotification, nullptr, FrameInfo(frame));
}

void SystemHide()
{
    // Only the keyboard goes; the input keeps its focus and can still be typed into.
    KeyboardDown();
}

void ResetForTests()
{
    // Nothing is posted and the input is not told, unlike a resign.
    s_FirstResponder = nullptr;
    s_Window = {0, 0, 320, 568};
    s_Frame = TextRect();
    s_Up = false;
}
} // namespace HeadlessKeyboard
