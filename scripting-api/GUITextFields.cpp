// Text fields, password fields and text areas of GUI. The text lives in the caller's variable;
// the caret, selection and scroll offset between frames live in the TextEditor kept under the
// field's control id. A touch platform hands the whole edit to its on-screen keyboard; other
// platforms edit in place with keys and the mouse.
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Event.h"
#include "scripting-api/Font.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUICurrentEvent.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/TextEditor.h"
#include "scripting-api/TouchScreenKeyboard.h"

namespace OrvaneEngine
{
namespace
{
// A tab press is recognised by its key code or by its character, because the KeyDown branch can
// meet either one without the other.
constexpr int kTabKeyCode = 9;
constexpr char16_t kTabCharacter = u'\t';
constexpr char16_t kLineFeedCharacter = u'\n';

// Falls back to the none style when there is no skin or the skin lacks the wanted style, so the
// short overloads have a style to pass on.
GUIStyle* TextFieldSkinStyle(bool area)
{
    GUISkin* skin = GUI::get_skin();
    GUIStyle* style = skin != nullptr ? (area ? skin->get_textArea() : skin->get_textField()) : nullptr;
    return style != nullptr ? style : GUIStyle::get_none();
}

// The first maxLength UTF-16 units of text (all of it when maxLength is negative), never
// ending on the first half of a surrogate pair.
std::string TextFieldCut(const std::string& text, int maxLength)
{
    if (maxLength < 0)
        return text;
    std::u16string units = UTF8ToUTF16Units(text);
    // Text within the limit goes back as the original string, without a round trip through UTF-16.
    if (units.size() <= size_t(maxLength))
        return text;
    size_t keep = size_t(maxLength);
    // The keep > 0 test guards the index for a limit of 0. For "ab" followed by one emoji (four
    // units) and a limit of 3, the third unit is a high surrogate, so keep drops to 2 and the
    // result is "ab".
    if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF)
        --keep;
    units.resize(keep);
    return UTF16UnitsToUTF8(units);
}

// Looks in the style's own font first and in the skin's font only when the style has none. With
// neither font the answer is false, so the KeyDown branch drops the character.
bool TextFieldFontHas(GUIStyle* style, char16_t c)
{
    Font font = style->get_font();
    if (font.GetWrapper() == nullptr)
    {
        GUISkin* skin = GUI::get_skin();
        if (skin != nullptr)
            font = skin->get_font();
    }
    return font.GetWrapper() != nullptr && font.HasCharacter(c);
}

// The content carries the text in and the result out. DoTextField cuts it on every event, so
// "abcdef" with a limit of 4 comes back as "abcd" even when nobody types.
std::string TextFieldEdit(const Rect& position, const std::string& text, int maxLength, GUIStyle* style, bool multiline)
{
    GUIContent* content = GUIContent::Temp(text);
    const int id = GUIUtility::GetControlID(FocusType::Keyboard, position);
    GUI::DoTextField(position, id, content, multiline, maxLength, style);
    return content->get_text();
}
} // namespace

// ---- the public forms ----

std::string GUI::TextField(const Rect& position, const std::string& text)
{
    return TextField(position, text, -1, TextFieldSkinStyle(false));
}
std::string GUI::TextField(const Rect& position, const std::string& text, int maxLength)
{
    return TextField(position, text, maxLength, TextFieldSkinStyle(false));
}
std::string GUI::TextField(const Rect& position, const std::string& text, GUIStyle* style)
{
    return TextField(position, text, -1, style);
}
std::string GUI::TextField(const Rect& position, const std::string& text, int maxLength, GUIStyle* style)
{
    return TextFieldEdit(position, text, maxLength, style, false);
}

std::string GUI::TextArea(const Rect& position, const std::string& text)
{
    // Passing true for multiline lets the desktop KeyDown branch insert a line feed, and is handed
    // on to the touch keyboard when it opens.
    return TextFieldEdit(position, text, -1, TextFieldSkinStyle(true), true);
}
std::string GUI::TextArea(const Rect& position, const std::string& text, int maxLength)
{
    return TextFieldEdit(position, text, maxLength, TextFieldSkinStyle(true), true);
}
std::string GUI::TextArea(const Rect& position, const std::string& text, GUIStyle* style)
{
    return TextFieldEdit(position, text, -1, style, true);
}
std::string GUI::TextArea(const Rect& position, const std::string& text, int maxLength, GUIStyle* style)
{
    return TextFieldEdit(position, text, maxLength, style, false);
}
std::string GUI::TextArea(const Rect& position, const GUIContent* content, int maxLength, GUIStyle* style)
{
    // The edit runs on a temporary content built from the caller's text and image, and comes back
    // only as the returned string. A null content starts as empty text.
    GUIContent* edited = content != nullptr ? GUIContent::Temp(content->get_text(), content->get_image())
                                            : GUIContent::Temp(std::string());
    const int id = GUIUtility::GetControlID(FocusType::Keyboard, position);
    DoTextField(position, id, edited, false, maxLength, style);
    return edited->get_text();
}

std::string GUI::PasswordField(const Rect& position, const std::string& password, char16_t maskChar)
{
    return PasswordField(position, password, maskChar, -1, TextFieldSkinStyle(false));
}
std::string GUI::PasswordField(const Rect& position, const std::string& password, char16_t maskChar, int maxLength)
{
    return PasswordField(position, password, maskChar, maxLength, TextFieldSkinStyle(false));
}
std::string GUI::PasswordField(const Rect& position, const std::string& password, char16_t maskChar, GUIStyle* style)
{
    return PasswordField(position, password, maskChar, -1, style);
}
std::string GUI::PasswordField(const Rect& position, const std::string& password, char16_t maskChar, int maxLength,
                               GUIStyle* style)
{
    // Checked here although DoTextField checks too, because the current event is read and the
    // changed flag cleared before that call. A throw here leaves the flag as it was.
    GUIUtility::CheckOnGUI();
    GUIContent* shown = GUIContent::Temp(PasswordFieldGetStrToShow(password, maskChar));
    // The flag is shared by all controls of the pass. Clearing it first means that a true value
    // after DoTextField can only come from this field.
    const bool wasChanged = get_changed();
    set_changed(false);
    // On a touch platform the real password travels separately as secureText: at MouseDown the
    // shown content holds mask characters, and the keyboard has to open with the password itself.
    if (TouchScreenKeyboard::get_isSupported())
        DoTextField(position, GUIUtility::GetControlID(FocusType::Keyboard), shown, false, maxLength, style, password,
                    maskChar);
    else
        DoTextField(position, GUIUtility::GetControlID(FocusType::Keyboard, position), shown, false, maxLength, style);
    // Without an edit the shown text may be nothing but mask characters, so the caller's own
    // password is returned instead.
    const std::string result = get_changed() ? shown->get_text() : password;
    // Merges the earlier flag back in. If a control before this one had changed and this field did
    // not, false or true still reports a change to the script.
    set_changed(get_changed() || wasChanged);
    return result;
}

// Masks only for Repaint, where the text is seen, and MouseDown, where the click is matched to a
// character of the text on screen. Key events get the real password, so edits apply to it.
std::string GUI::PasswordFieldGetStrToShow(const std::string& password, char16_t mask)
{
    const EventType type = GUICurrentEventOrMaster().get_type();
    if (type != EventType::Repaint && type != EventType::MouseDown)
        return password;
    // One mask per UTF-16 unit, the unit the editor works in, so caret indices mean the same in
    // both strings. The letter "a" plus one emoji is 1 + 2 units and shows three masks.
    const std::u16string masked(UTF16UnitCount(password), mask);
    return UTF16UnitsToUTF8(masked);
}

// ---- the core ----

void GUI::DoTextField(const Rect& position, int id, GUIContent* content, bool multiline, int maxLength, GUIStyle* style,
                      const std::optional<std::string>& secureText, char16_t maskChar)
{
    if (content == nullptr)
        content = GUIContent::Temp(std::string());
    // Must come before the handlers, which call through style without a null check.
    if (style == nullptr)
        style = GUIStyle::get_none();
    // Cut before the editor is loaded, so the caret and selection work on the text that is within
    // the limit.
    if (maxLength >= 0)
        content->set_text(TextFieldCut(content->get_text(), maxLength));
    GUIUtility::CheckOnGUI();
    TextEditor* editor = GUIUtility::GetStateObject<TextEditor>(id);
    // The editor outlives the event, but its text is loaded anew from the content each time. A
    // value the script changed between events therefore replaces what the editor held.
    editor->SetUnits(UTF8ToUTF16Units(content->get_text()));
    editor->SaveBackup();
    editor->set_position(position);
    editor->style = ScriptRef<GUIStyle>(style);
    editor->multiline = multiline;
    editor->controlID = id;
    editor->DetectFocusChange();
    if (TouchScreenKeyboard::get_isSupported())
        HandleTextFieldEventForTouchscreen(position, id, content, multiline, maxLength, style, secureText, maskChar,
                                           editor);
    else
        HandleTextFieldEventForDesktop(position, id, content, multiline, maxLength, style, editor);
    // The handlers' early returns leave only the handler, so this step still follows them.
    editor->UpdateScrollOffsetIfNeeded();
}

// Only MouseDown and Repaint do anything here. A tap opens the keyboard, and each Repaint polls
// it: typed text reaches the content while the keyboard is open, but the changed flag is raised
// only once it is done.
void GUI::HandleTextFieldEventForTouchscreen(const Rect& position, int id, GUIContent* content, bool multiline,
                                             int maxLength, GUIStyle* style,
                                             const std::optional<std::string>& secureText, char16_t maskChar,
                                             TextEditor* editor)
{
    Event& event = GUICurrentEventOrMaster();
    switch (event.get_type())
    {
    case EventType::MouseDown:
    {
        if (!position.Contains(event.get_mousePosition()))
            return;
        GUIUtility::set_hotControl(id);
        // Only the field tapped last holds a keyboard.
        if (HotTextFieldId != -1 && HotTextFieldId != id)
            GUIUtility::GetStateObject<TextEditor>(HotTextFieldId)->touchKeyboard = nullptr;
        HotTextFieldId = id;
        if (GUIUtility::get_keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        editor->touchKeyboard = TouchScreenKeyboard::Open(secureText ? *secureText : content->get_text(), 0, true,
                                                          multiline, secureText.has_value());
        event.Use();
        return;
    }
    case EventType::Repaint:
    {
        if (editor->touchKeyboard != nullptr)
        {
            const std::string typed = editor->touchKeyboard->get_text();
            // Checked before the cut, which converts the text to UTF-16 and back. A bad string
            // leaves the content as it came in.
            if (IsWellFormedUTF8(typed))
                content->set_text(TextFieldCut(typed, maxLength));
            else
                WarningString("GUI text field: the keyboard's text is not valid UTF-8; the field keeps its text.");
            // The last text was taken just above, so dropping the keyboard here loses nothing.
            if (editor->touchKeyboard->get_done())
            {
                editor->touchKeyboard = nullptr;
                set_changed(true);
            }
        }
        // The masked text is in the content only while it is drawn. The plain text is put back
        // afterwards, because the caller reads its result from the same object.
        const std::string text = content->get_text();
        if (secureText)
            content->set_text(PasswordFieldGetStrToShow(text, maskChar));
        style->Draw(position, content, id, false);
        content->set_text(text);
        return;
    }
    default:
        return;
    }
}

// Each branch edits the TextEditor and notes in changed whether the text must be written back. The
// common tail after the switch does that; branches that return instead of breaking skip it.
void GUI::HandleTextFieldEventForDesktop(const Rect& position, int id, GUIContent* content, bool multiline,
                                         int maxLength, GUIStyle* style, TextEditor* editor)
{
    Event& event = GUICurrentEventOrMaster();
    bool changed = false;
    switch (event.get_type())
    {
    case EventType::MouseDown:
    {
        if (!position.Contains(event.get_mousePosition()))
            break;
        // Taking the hot control ties later MouseDrag and MouseUp events to this field, as both
        // branches compare against it.
        GUIUtility::set_hotControl(id);
        GUIUtility::set_keyboardControl(id);
        editor->hasFocus = true;
        editor->MoveCursorToPosition(event.get_mousePosition());
        GUISkin* skin = get_skin();
        GUISettings* settings = skin != nullptr ? skin->get_settings() : nullptr;
        // The caret was placed by the click above, and the word is selected from there. Without a
        // skin or settings, double and triple clicks only move the caret.
        if (event.get_clickCount() == 2 && settings != nullptr && settings->get_doubleClickSelectsWord())
        {
            editor->SelectCurrentWord();
            editor->DblClickSnap(TextEditor::DblClickSnapping::Words);
            editor->MouseDragSelectsWholeWords(true);
        }
        if (event.get_clickCount() == 3 && settings != nullptr && settings->get_tripleClickSelectsLine())
        {
            editor->SelectCurrentParagraph();
            editor->MouseDragSelectsWholeWords(true);
            editor->DblClickSnap(TextEditor::DblClickSnapping::Paragraphs);
        }
        event.Use();
        break;
    }
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() != id)
            break;
        if (event.get_shift())
            editor->MoveCursorToPosition(event.get_mousePosition());
        else
            editor->SelectToPosition(event.get_mousePosition());
        event.Use();
        break;
    case EventType::MouseUp:
        if (GUIUtility::get_hotControl() != id)
            break;
        // Ends the whole-word dragging that a double or triple click switched on, so the next
        // plain drag does not inherit it.
        editor->MouseDragSelectsWholeWords(false);
        GUIUtility::set_hotControl(0);
        event.Use();
        break;
    case EventType::KeyDown:
    {
        if (GUIUtility::get_keyboardControl() != id)
            return;
        // The editor gets the key first. Whatever it reports as handled counts as a change, even
        // if the text stays the same.
        if (editor->HandleKeyEvent(event))
        {
            event.Use();
            changed = true;
            content->set_text(editor->get_text());
            break;
        }
        const char16_t c = event.get_character();
        // Tab moves focus elsewhere, and a lone line feed ends a single-line edit: both stay
        // unused for whoever handles them.
        if (event.get_keyCode() == kTabKeyCode || c == kTabCharacter)
            return;
        // With Alt held, a line feed goes into a single-line field as well.
        if (c == kLineFeedCharacter && !multiline && !event.get_alt())
            return;
        // A line feed is accepted without asking the font. Another character the font lacks
        // matches neither branch, so the event stays unused and the text unchanged.
        if (c != 0 && (c == kLineFeedCharacter || TextFieldFontHas(style, c)))
        {
            editor->Insert(c);
            changed = true;
        }
        else if (c == 0)
        {
            // A key event without a character while a composition is pending removes the selected
            // text, which the composition is about to replace.
            if (!TextEditor::PendingComposition().empty())
            {
                editor->ReplaceSelectionUnits(std::u16string());
                changed = true;
            }
            event.Use();
        }
        break;
    }
    case EventType::Repaint:
        if (GUIUtility::get_keyboardControl() != id)
            style->Draw(position, content, id, false);
        else
            editor->DrawCursor(content->get_text());
        break;
    default:
        break;
    }

    // Read after the switch, because a MouseDown may just have given this field the keyboard.
    if (GUIUtility::get_keyboardControl() == id)
        GUIUtility::set_textFieldInput(true);
    if (changed)
    {
        set_changed(true);
        // The limit is applied again after the edit. With a limit of 3 and "abc", typing "d" at
        // the end makes "abcd" in the editor and "abc" in the content.
        content->set_text(TextFieldCut(editor->get_text(), maxLength));
        event.Use();
    }
}
} // namespace OrvaneEngine
