// The automatically laid-out text fields, text areas and password fields of GUILayout.
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Input.h"

namespace OrvaneEngine
{
std::string GUILayout::TextField(const std::string& text, const Options& options)
{
    // The forms that take no length hand on -1 in its place.
    return DoTextField(text, -1, false, SkinStyle(GUISkin::kTextField), &options);
}
std::string GUILayout::TextField(const std::string& text, int maxLength, const Options& options)
{
    return DoTextField(text, maxLength, false, SkinStyle(GUISkin::kTextField), &options);
}
std::string GUILayout::TextField(const std::string& text, GUIStyle* style, const Options& options)
{
    return DoTextField(text, -1, false, style, &options);
}
std::string GUILayout::TextField(const std::string& text, int maxLength, GUIStyle* style, const Options& options)
{
    return DoTextField(text, maxLength, true, style, &options);
}

std::string GUILayout::TextArea(const std::string& text, const Options& options)
{
    // Text areas ask for multi-line editing and take the skin's text area style when the caller
    // names none.
    return DoTextField(text, -1, true, SkinStyle(GUISkin::kTextArea), &options);
}
std::string GUILayout::TextArea(const std::string& text, int maxLength, const Options& options)
{
    return DoTextField(text, maxLength, true, SkinStyle(GUISkin::kTextArea), &options);
}
std::string GUILayout::TextArea(const std::string& text, GUIStyle* style, const Options& options)
{
    return DoTextField(text, -1, true, style, &options);
}
std::string GUILayout::TextArea(const std::string& text, int maxLength, GUIStyle* style, const Options& options)
{
    return DoTextField(text, maxLength, true, style, &options);
}

// Reserves a rectangle, lets GUI::DoTextField work on the content object, then returns the text
// found in that object, so an edit reaches the caller only through the return value.
std::string GUILayout::DoTextField(const std::string& text, int maxLength, bool multiline, GUIStyle* style,
                                   const Options* options)
{
    // The ID is taken on every event, before the rectangle is reserved; keyboard focus is
    // recognised by comparing it with the control that holds the keyboard, so the calls must come
    // in the same order from event to event.
    const int id = GUIUtility::GetControlID(FocusType::Keyboard);
    const bool focused = GUIUtility::get_keyboardControl() == id;
    // A pending input-method composition widens the field while it is typed; it is never part
    // of the edited string.
    GUIContent* content = GUIContent::Temp(focused ? text + Input::get_compositionString() : text);
    const Rect rect = GUILayoutUtility::GetRect(content, style, options);
    // The content is set back to the plain text before editing. With text "ab" and composition
    // "c", the rectangle is reserved for "abc" but the field edits "ab"; without this step the
    // unfinished "c" would be handed over as part of the string.
    if (focused)
        content = GUIContent::Temp(text);
    GUI::DoTextField(rect, id, content, multiline, maxLength, style);
    return content->get_text();
}

std::string GUILayout::PasswordField(const std::string& password, char16_t maskChar, const Options& options)
{
    // The shorter forms fill in -1 for the length and the skin's text field style, and all end in
    // the last overload.
    return PasswordField(password, maskChar, -1, SkinStyle(GUISkin::kTextField), options);
}
std::string GUILayout::PasswordField(const std::string& password, char16_t maskChar, int maxLength,
                                     const Options& options)
{
    return PasswordField(password, maskChar, maxLength, SkinStyle(GUISkin::kTextField), options);
}
std::string GUILayout::PasswordField(const std::string& password, char16_t maskChar, GUIStyle* style,
                                     const Options& options)
{
    return PasswordField(password, maskChar, -1, style, options);
}
std::string GUILayout::PasswordField(const std::string& password, char16_t maskChar, int maxLength, GUIStyle* style,
                                     const Options& options)
{
    // Layout measures the masked string, so the reserved size follows what is displayed. The real
    // password goes separately to GUI::PasswordField, which needs it for editing.
    GUIContent* content = GUIContent::Temp(GUI::PasswordFieldGetStrToShow(password, maskChar));
    const Rect rect = GUILayoutUtility::GetRect(content, SkinStyle(GUISkin::kTextField), &options);
    return GUI::PasswordField(rect, password, maskChar, maxLength, style);
}
} // namespace OrvaneEngine
