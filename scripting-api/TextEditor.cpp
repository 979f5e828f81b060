/*
 * Edits the text of one field: keeps text, caret and selection, and applies keys, mouse positions
 * and the copy buffer to them. HandleKeyEvent finds a key in a table shared by the editors, and
 * PerformOperation runs the matching method. The text is held twice, as UTF-16 units in m_Text for
 * indexing and as UTF-8 in m_Content for layout and drawing; SetUnits writes both, so edits go
 * through it. Caret and anchor (m_SelectIndex) are unit indices whose setters clamp them and keep
 * them out of surrogate pairs; the selection lies between them, in either order.
 */
#include "scripting-api/TextEditor.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/TouchScreenKeyboard.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace OrvaneEngine
{
namespace
{
using TextOp = TextEditor::TextEditOp;

// The keys of the editing operations, in binding order. '#' is Shift, '^' Control, '&' Alt.
constexpr std::array<TextEditor::KeyBinding, 37> kTextEditorKeys = {{
    {"left", TextOp::MoveLeft},
    {"right", TextOp::MoveRight},
    {"up", TextOp::MoveUp},
    {"down", TextOp::MoveDown},
    {"#left", TextOp::SelectLeft},
    {"#right", TextOp::SelectRight},
    {"#up", TextOp::SelectUp},
    {"#down", TextOp::SelectDown},
    {"delete", TextOp::Delete},
    {"backspace", TextOp::Backspace},
    {"#backspace", TextOp::Backspace},
    {"home", TextOp::MoveGraphicalLineStart},
    {"end", TextOp::MoveGraphicalLineEnd},
    {"^left", TextOp::MoveWordLeft},
    {"^right", TextOp::MoveWordRight},
    {"^up", TextOp::MoveParagraphBackward},
    {"^down", TextOp::MoveParagraphForward},
    {"&left", TextOp::MoveToEndOfPreviousWord},
    {"&right", TextOp::MoveToStartOfNextWord},
    {"&up", TextOp::MoveParagraphBackward},
    {"&down", TextOp::MoveParagraphForward},
    {"#^left", TextOp::SelectToEndOfPreviousWord},
    {"#^right", TextOp::SelectToStartOfNextWord},
    {"#^up", TextOp::SelectParagraphBackward},
    {"#^down", TextOp::SelectParagraphForward},
    {"#home", TextOp::SelectGraphicalLineStart},
    {"#end", TextOp::SelectGraphicalLineEnd},
    {"^delete", TextOp::DeleteWordForward},
    {"^backspace", TextOp::DeleteWordBack},
    {"&backspace", TextOp::DeleteLineBack},
    {"^a", TextOp::SelectAll},
    {"^x", TextOp::Cut},
    {"^c", TextOp::Copy},
    {"^v", TextOp::Paste},
    {"#delete", TextOp::Cut},
    {"^insert", TextOp::Copy},
    {"#insert", TextOp::Paste},
}};

// Built on first use, shared by every editor, never rebuilt (tests aside).
std::unique_ptr<std::vector<std::pair<ScriptRef<Event>, TextOp>>> s_TextEditorKeyActions;

constexpr char16_t kLineFeed = u'\n';
// Beyond the longest line any style lays out: the index at its right end.
constexpr float kGraphicalLineEndReach = 5000.0f;

// A character above U+FFFF takes two units, a high one and then a low one: U+1F600 is D83D DE00.
// Editing code has to treat the two as one.
bool TextEditorHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool TextEditorLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool TextEditorWhiteSpace(char16_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x205F)
        return true;
    // ICU files tab, line feed and 0x85 under control characters and not under separators, hence
    // the test by value above.
    const int8_t category = u_charType(static_cast<UChar32>(c));
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

// Text from outside (a script, the copy buffer) as UTF-16; none for bytes that are not UTF-8.
std::optional<std::u16string> TextEditorUnitsOf(const std::string& text, const char* what)
{
    // Bad bytes are refused as a whole, not replaced, and the empty result lets the caller stop
    // before it touches text or selection.
    if (!IsWellFormedUTF8(text))
    {
        WarningString(
            (std::string("TextEditor: ") + what + " is not valid UTF-8; the text is left as it was.").c_str());
        return std::nullopt;
    }
    return UTF8ToUTF16Units(text);
}
} // namespace

// m_Content is non-null from here on, as set_content puts a new object in place of null; the other
// methods use it unchecked.
TextEditor::TextEditor() : style(GUIStyle::get_none()), m_Content(new GUIContent()) {}

TextEditor::~TextEditor() = default;

// ---- properties ----

void TextEditor::set_content(GUIContent* value)
{
    // The editor keeps the caller's object and no copy, so later edits are written into that same
    // content.
    m_Content = ScriptRef<GUIContent>(value != nullptr ? value : new GUIContent());
    SetUnits(UTF8ToUTF16Units(m_Content->get_text()));
}

std::string TextEditor::get_text() const
{
    return m_Content->get_text();
}

void TextEditor::set_text(const std::string& value)
{
    if (std::optional<std::u16string> units = TextEditorUnitsOf(value, "the new text"))
        SetUnits(std::move(*units));
}

// The text goes in first because the clamping measures its new length. An index that now falls
// inside a pair moves forward past it, since it is compared with 0. The fields are written
// directly, so replacing the text doesn't by itself ask for the caret to be scrolled into view.
void TextEditor::SetUnits(std::u16string value)
{
    m_Text = std::move(value);
    m_Content->set_text(UTF16UnitsToUTF8(m_Text));
    ClampTextIndex(m_CursorIndex);
    ClampTextIndex(m_SelectIndex);
    m_CursorIndex = OffPairInside(m_CursorIndex, 0);
    m_SelectIndex = OffPairInside(m_SelectIndex, 0);
}

void TextEditor::set_position(const Rect& value)
{
    // An unchanged rectangle skips the layout work of a scroll update.
    if (m_Position == value)
        return;
    m_Position = value;
    UpdateScrollOffset();
}

void TextEditor::set_cursorIndex(int value)
{
    const int old = m_CursorIndex;
    ClampTextIndex(value);
    // The old index tells which way the caret was going, and so on which side of a pair it comes
    // out.
    m_CursorIndex = OffPairInside(value, old);
    if (m_CursorIndex != old)
        revealCursor = true;
}

// Unlike the caret's setter this one doesn't set revealCursor: the view follows the caret, not the
// anchor.
void TextEditor::set_selectIndex(int value)
{
    const int old = m_SelectIndex;
    ClampTextIndex(value);
    m_SelectIndex = OffPairInside(value, old);
}

std::u16string TextEditor::SelectedUnits() const
{
    if (!get_hasSelection())
        return std::u16string();
    // The caret may stand on either side of the anchor, so the range is put in order first.
    const int from = std::min(m_CursorIndex, m_SelectIndex);
    const int to = std::max(m_CursorIndex, m_SelectIndex);
    return m_Text.substr(size_t(from), size_t(to - from));
}

std::string TextEditor::get_SelectedText() const
{
    return UTF16UnitsToUTF8(SelectedUnits());
}

int TextEditor::OffPairInside(int index, int from) const
{
    // The two ends of the text can't split a pair, and leaving here keeps both reads below inside
    // the text.
    if (index <= 0 || index >= Length())
        return index;
    if (!TextEditorHighSurrogate(m_Text[size_t(index - 1)]) || !TextEditorLowSurrogate(m_Text[size_t(index)]))
        return index;
    // With a pair in units 1 and 2, index 2 is inside it: coming from 1 the result is 3, coming
    // from 3 it is 1. A step by one thus crosses the whole character.
    return index > from ? index + 1 : index - 1;
}

void TextEditor::MoveBoth(int index)
{
    set_cursorIndex(index);
    set_selectIndex(index);
}

void TextEditor::ClampTextIndex(int& index) const
{
    index = Mathf::Clamp(index, 0, Length());
}

GUIStyle& TextEditor::Style() const
{
    return style != nullptr ? *style : *GUIStyle::get_none();
}

// ---- focus ----

void TextEditor::OnFocus()
{
    // A multiline field starts with the caret at the top; a single-line one selects everything, so
    // that typing replaces the old value.
    if (multiline)
    {
        set_selectIndex(0);
        set_cursorIndex(0);
    }
    else
        SelectAll();
    hasFocus = true;
}

void TextEditor::OnLostFocus()
{
    hasFocus = false;
    scrollOffset = Vector2(0.0f, 0.0f);
}

// Brings hasFocus in line with the control that owns the keyboard. The two conditions exclude each
// other, and when flag and owner agree nothing happens, so it may be called at any time.
void TextEditor::DetectFocusChange()
{
    if (hasFocus && controlID != GUIUtility::get_keyboardControl())
        OnLostFocus();
    if (!hasFocus && controlID == GUIUtility::get_keyboardControl())
        OnFocus();
}

// ---- caret and selection ----

void TextEditor::MoveRight()
{
    ClearCursorPos();
    // With a selection the caret takes no step and the selection closes at its right end: 2..5
    // gives 5, whichever end the caret was on.
    if (!get_hasSelection())
    {
        set_cursorIndex(m_CursorIndex + 1);
        DetectFocusChange();
        // The anchor copies the caret's final index, as the setter may have moved it by two over a
        // pair or not at all at the text's end.
        set_selectIndex(m_CursorIndex);
    }
    else if (m_CursorIndex < m_SelectIndex)
        set_cursorIndex(m_SelectIndex);
    else
        set_selectIndex(m_CursorIndex);
}

void TextEditor::MoveLeft()
{
    // Mirrors MoveRight: a selection closes at its left end, so 2..5 gives 2.
    if (!get_hasSelection())
    {
        set_cursorIndex(m_CursorIndex - 1);
        set_selectIndex(m_CursorIndex);
    }
    else if (m_CursorIndex < m_SelectIndex)
        set_selectIndex(m_CursorIndex);
    else
        set_cursorIndex(m_SelectIndex);
    ClearCursorPos();
}

void TextEditor::MoveUp()
{
    // Closes the selection at its later end and goes up from there; MoveDown starts from the
    // earlier end.
    if (m_SelectIndex < m_CursorIndex)
        set_selectIndex(m_CursorIndex);
    else
        set_cursorIndex(m_SelectIndex);
    GrabGraphicalCursorPos();
    // The caret's pixel position is the top of its line, so one pixel higher already belongs to
    // the line above.
    cursorPixelPosition.y -= 1.0f;
    MoveBoth(Style().GetCursorStringIndex(m_Position, m_Content.Get(), cursorPixelPosition));
    if (m_CursorIndex <= 0)
        ClearCursorPos();
}

void TextEditor::MoveDown()
{
    if (m_CursorIndex < m_SelectIndex)
        set_selectIndex(m_CursorIndex);
    else
        set_cursorIndex(m_SelectIndex);
    GrabGraphicalCursorPos();
    // Measured from the top of the line, a line height plus 5 lands inside the next one: with
    // lines of 15 and the top at 30 it asks for 50, and the next line covers 45 to 60.
    cursorPixelPosition.y += Style().get_lineHeight() + 5.0f;
    MoveBoth(Style().GetCursorStringIndex(m_Position, m_Content.Get(), cursorPixelPosition));
    if (m_CursorIndex == Length())
        ClearCursorPos();
}

// Goes by line feeds in the text, while MoveGraphicalLineStart goes by the lines as laid out,
// wrapping included.
void TextEditor::MoveLineStart()
{
    int p = std::min(m_CursorIndex, m_SelectIndex);
    // Stops just behind the line feed: in "ab\ncd" index 4 goes to 3.
    while (p > 0 && m_Text[size_t(p - 1)] != kLineFeed)
        --p;
    MoveBoth(p);
}

void TextEditor::MoveLineEnd()
{
    int p = std::max(m_CursorIndex, m_SelectIndex);
    // Stops in front of the line feed, so in "ab\ncd" index 0 goes to 2.
    while (p < Length() && m_Text[size_t(p)] != kLineFeed)
        ++p;
    MoveBoth(p);
}

void TextEditor::MoveGraphicalLineStart()
{
    MoveBoth(GetGraphicalLineStart(std::min(m_CursorIndex, m_SelectIndex)));
}

void TextEditor::MoveGraphicalLineEnd()
{
    MoveBoth(GetGraphicalLineEnd(std::max(m_CursorIndex, m_SelectIndex)));
}

void TextEditor::MoveTextStart()
{
    MoveBoth(0);
}

void TextEditor::MoveTextEnd()
{
    MoveBoth(Length());
}

void TextEditor::MoveParagraphForward()
{
    set_cursorIndex(std::max(m_CursorIndex, m_SelectIndex));
    // The + 1 steps over a line feed the caret stands on; without it a second call would stay put.
    // In "ab\ncd" the caret goes from 0 to 2 and then to 5.
    if (m_CursorIndex < Length())
        MoveBoth(IndexOfEndOfLine(m_CursorIndex + 1));
}

void TextEditor::MoveParagraphBackward()
{
    set_cursorIndex(std::min(m_CursorIndex, m_SelectIndex));
    // Looking from two units back skips the line feed right before the caret, so a caret at a
    // line's start reaches the line above: in "ab\ncd" 4 goes to 3, and 3 goes to 0.
    if (m_CursorIndex > 1)
        MoveBoth(LastLineFeedAtOrBefore(m_CursorIndex - 2) + 1);
    else
        MoveBoth(0);
}

void TextEditor::MoveWordRight()
{
    set_cursorIndex(std::max(m_CursorIndex, m_SelectIndex));
    MoveBoth(FindNextSeperator(m_CursorIndex));
    ClearCursorPos();
}

void TextEditor::MoveWordLeft()
{
    set_cursorIndex(std::min(m_CursorIndex, m_SelectIndex));
    set_cursorIndex(FindPrevSeperator(m_CursorIndex));
    set_selectIndex(m_CursorIndex);
}

void TextEditor::MoveToStartOfNextWord()
{
    ClearCursorPos();
    // A selection is merely closed at its right end; the word step needs a second call.
    if (get_hasSelection())
        MoveRight();
    else
        MoveBoth(FindStartOfNextWord(m_CursorIndex));
}

void TextEditor::MoveToEndOfPreviousWord()
{
    ClearCursorPos();
    if (get_hasSelection())
        MoveLeft();
    else
        MoveBoth(FindEndOfPreviousWord(m_CursorIndex));
}

void TextEditor::SelectLeft()
{
    // SelectCurrentWord leaves the caret at the word's right end. The first step left swaps the
    // ends, so the selection grows and doesn't shrink: for a word at 4..7 the caret becomes 4, the
    // anchor 7, and the step takes the caret to 3.
    if (wordJustSelected && m_CursorIndex > m_SelectIndex)
    {
        const int caret = m_CursorIndex;
        set_cursorIndex(m_SelectIndex);
        set_selectIndex(caret);
    }
    wordJustSelected = false;
    set_cursorIndex(m_CursorIndex - 1);
}

void TextEditor::SelectRight()
{
    // The same swap for the other direction, needed when the caret is at the word's left end.
    if (wordJustSelected && m_CursorIndex < m_SelectIndex)
    {
        const int caret = m_CursorIndex;
        set_cursorIndex(m_SelectIndex);
        set_selectIndex(caret);
    }
    wordJustSelected = false;
    set_cursorIndex(m_CursorIndex + 1);
}

void TextEditor::SelectUp()
{
    // The anchor stays where it is, so unlike MoveUp nothing is closed beforehand.
    GrabGraphicalCursorPos();
    cursorPixelPosition.y -= 1.0f;
    set_cursorIndex(Style().GetCursorStringIndex(m_Position, m_Content.Get(), cursorPixelPosition));
}

void TextEditor::SelectDown()
{
    GrabGraphicalCursorPos();
    cursorPixelPosition.y += Style().get_lineHeight() + 5.0f;
    set_cursorIndex(Style().GetCursorStringIndex(m_Position, m_Content.Get(), cursorPixelPosition));
}

void TextEditor::SelectTextStart()
{
    set_cursorIndex(0);
}

void TextEditor::SelectTextEnd()
{
    set_cursorIndex(Length());
}

void TextEditor::ExpandSelectGraphicalLineStart()
{
    ClearCursorPos();
    // Extends the left end whichever side the caret is on. With anchor 4, caret 7 and a line start
    // of 0, the caret goes to 0 and the anchor to 7, so what was selected stays selected.
    // SelectGraphicalLineStart moves the caret alone and would give 0..4.
    if (m_CursorIndex < m_SelectIndex)
    {
        set_cursorIndex(GetGraphicalLineStart(m_CursorIndex));
        return;
    }
    const int caret = m_CursorIndex;
    set_cursorIndex(GetGraphicalLineStart(m_SelectIndex));
    set_selectIndex(caret);
}

void TextEditor::ExpandSelectGraphicalLineEnd()
{
    ClearCursorPos();
    // Mirrors the method above for the right end.
    if (m_CursorIndex > m_SelectIndex)
    {
        set_cursorIndex(GetGraphicalLineEnd(m_CursorIndex));
        return;
    }
    const int caret = m_CursorIndex;
    set_cursorIndex(GetGraphicalLineEnd(m_SelectIndex));
    set_selectIndex(caret);
}

void TextEditor::SelectGraphicalLineStart()
{
    ClearCursorPos();
    set_cursorIndex(GetGraphicalLineStart(m_CursorIndex));
}

void TextEditor::SelectGraphicalLineEnd()
{
    ClearCursorPos();
    set_cursorIndex(GetGraphicalLineEnd(m_CursorIndex));
}

void TextEditor::SelectWordRight()
{
    ClearCursorPos();
    // MoveWordRight moves both indices, so the anchor is kept aside and put back afterwards.
    const int anchor = m_SelectIndex;
    if (m_CursorIndex < m_SelectIndex)
    {
        // Closing the selection on the caret first makes MoveWordRight start there; otherwise it
        // would start from the later end, the anchor.
        set_selectIndex(m_CursorIndex);
        MoveWordRight();
        set_selectIndex(anchor);
        // The caret stops at the anchor and doesn't jump over it: in "ab cd" with caret 0 and
        // anchor 1 the word ends at 2, but the caret stays at 1.
        set_cursorIndex(std::min(m_CursorIndex, m_SelectIndex));
        return;
    }
    set_selectIndex(m_CursorIndex);
    MoveWordRight();
    set_selectIndex(anchor);
}

void TextEditor::SelectWordLeft()
{
    ClearCursorPos();
    const int anchor = m_SelectIndex;
    if (m_SelectIndex < m_CursorIndex)
    {
        set_selectIndex(m_CursorIndex);
        MoveWordLeft();
        set_selectIndex(anchor);
        // As in SelectWordRight, a caret coming towards the anchor stops there.
        set_cursorIndex(std::max(m_CursorIndex, m_SelectIndex));
        return;
    }
    set_selectIndex(m_CursorIndex);
    MoveWordLeft();
    set_selectIndex(anchor);
}

void TextEditor::SelectToEndOfPreviousWord()
{
    ClearCursorPos();
    set_cursorIndex(FindEndOfPreviousWord(m_CursorIndex));
}

void TextEditor::SelectToStartOfNextWord()
{
    ClearCursorPos();
    set_cursorIndex(FindStartOfNextWord(m_CursorIndex));
}

void TextEditor::SelectParagraphForward()
{
    ClearCursorPos();
    const bool wasBefore = m_CursorIndex < m_SelectIndex;
    if (m_CursorIndex >= Length())
        return;
    set_cursorIndex(IndexOfEndOfLine(m_CursorIndex + 1));
    // A shrinking selection ends empty at the anchor; the next call can then extend it on the
    // other side.
    if (wasBefore && m_CursorIndex > m_SelectIndex)
        set_cursorIndex(m_SelectIndex);
}

void TextEditor::SelectParagraphBackward()
{
    ClearCursorPos();
    const bool wasAfter = m_CursorIndex > m_SelectIndex;
    if (m_CursorIndex > 1)
    {
        set_cursorIndex(LastLineFeedAtOrBefore(m_CursorIndex - 2) + 1);
        if (wasAfter && m_CursorIndex < m_SelectIndex)
            set_cursorIndex(m_SelectIndex);
        return;
    }
    // From index 0 or 1 the anchor goes to the start together with the caret, which leaves no
    // selection.
    MoveBoth(0);
}

void TextEditor::SelectAll()
{
    set_cursorIndex(0);
    set_selectIndex(Length());
    ClearCursorPos();
}

void TextEditor::SelectNone()
{
    set_selectIndex(m_CursorIndex);
    ClearCursorPos();
}

void TextEditor::SelectCurrentWord()
{
    ClearCursorPos();
    set_selectIndex(m_CursorIndex);
    const int len = Length();
    if (len == 0)
        return;
    // A caret behind the last character stands on none, so the last one is classified.
    if (m_CursorIndex >= len)
        set_cursorIndex(len - 1);
    if (m_SelectIndex >= len)
        set_selectIndex(m_SelectIndex - 1);
    if (m_CursorIndex < m_SelectIndex)
    {
        set_cursorIndex(FindEndOfClassification(m_CursorIndex, -1));
        set_selectIndex(FindEndOfClassification(m_SelectIndex, +1));
    }
    else
    {
        // Both indices run outwards from the same character to the limits of its class: in "ab cd"
        // with the caret at 4, the caret ends at 5 and the anchor at 3.
        set_cursorIndex(FindEndOfClassification(m_CursorIndex, +1));
        set_selectIndex(FindEndOfClassification(m_SelectIndex, -1));
    }
    // Read by SelectLeft and SelectRight, which may swap the ends on their first step.
    wordJustSelected = true;
}

void TextEditor::SelectCurrentParagraph()
{
    ClearCursorPos();
    // The + 1 takes in the closing line feed: in "ab\ncd" with the caret at 1 the selection is
    // 0..3. On the last line there is none, and the setter clamps the index back to the length.
    if (m_CursorIndex < Length())
        set_cursorIndex(IndexOfEndOfLine(m_CursorIndex) + 1);
    if (m_SelectIndex != 0)
        set_selectIndex(LastLineFeedAtOrBefore(m_SelectIndex - 1) + 1);
}

// ---- editing ----

void TextEditor::RemoveUnits(int from, int to)
{
    // to is clamped against the clamped from, so a reversed range removes nothing. SetUnits
    // afterwards just clamps the indices; placing the caret is the caller's task.
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    std::u16string text = m_Text;
    text.erase(size_t(from), size_t(to - from));
    SetUnits(std::move(text));
}

bool TextEditor::DeleteSelection()
{
    ClearCursorPos();
    if (!get_hasSelection())
        return false;
    if (m_CursorIndex < m_SelectIndex)
    {
        RemoveUnits(m_CursorIndex, m_SelectIndex);
        set_selectIndex(m_CursorIndex);
    }
    else
    {
        // Kept aside because SetUnits, called through RemoveUnits, may change both indices.
        const int anchor = m_SelectIndex;
        RemoveUnits(m_SelectIndex, m_CursorIndex);
        set_cursorIndex(anchor);
    }
    return true;
}

bool TextEditor::Delete()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    if (m_CursorIndex >= Length())
        return false;
    // Both halves of a pair go together, since half a pair left behind would be a broken
    // character.
    const bool pair = m_CursorIndex + 1 < Length() && TextEditorHighSurrogate(m_Text[size_t(m_CursorIndex)]) &&
                      TextEditorLowSurrogate(m_Text[size_t(m_CursorIndex + 1)]);
    RemoveUnits(m_CursorIndex, m_CursorIndex + (pair ? 2 : 1));
    return true;
}

bool TextEditor::Backspace()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    if (m_CursorIndex <= 0)
        return false;
    const int caret = m_CursorIndex;
    // The same test looking backwards: the low half is next to the caret and the high half before
    // it.
    const bool pair = caret >= 2 && TextEditorLowSurrogate(m_Text[size_t(caret - 1)]) &&
                      TextEditorHighSurrogate(m_Text[size_t(caret - 2)]);
    const int from = caret - (pair ? 2 : 1);
    RemoveUnits(from, caret);
    MoveBoth(from);
    ClearCursorPos();
    return true;
}

bool TextEditor::DeleteWordBack()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    const int p = FindEndOfPreviousWord(m_CursorIndex);
    // Equal only at the start of the text, as the search otherwise goes back by at least one unit.
    // In "ab cd" with the caret at 5 it gives 3, and "ab " remains.
    if (p == m_CursorIndex)
        return false;
    RemoveUnits(p, m_CursorIndex);
    MoveBoth(p);
    return true;
}

bool TextEditor::DeleteWordForward()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    const int p = FindStartOfNextWord(m_CursorIndex);
    if (m_CursorIndex >= Length())
        return false;
    // The blanks behind the word go too: in "ab cd" from 0 the text becomes "cd", and the caret
    // needs no move.
    RemoveUnits(m_CursorIndex, p);
    return true;
}

bool TextEditor::DeleteLineBack()
{
    if (get_hasSelection())
    {
        DeleteSelection();
        return true;
    }
    // The line feed itself is kept. In "ab\ncd" a caret at 5 gives p = 3, while a caret already at
    // 3 gives 3 and nothing is removed.
    const int p = m_CursorIndex > 0 ? LastLineFeedAtOrBefore(m_CursorIndex - 1) + 1 : 0;
    if (p == m_CursorIndex)
        return false;
    RemoveUnits(p, m_CursorIndex);
    MoveBoth(p);
    return true;
}

void TextEditor::ReplaceSelection(const std::string& replace)
{
    if (std::optional<std::u16string> units = TextEditorUnitsOf(replace, "the inserted text"))
        ReplaceSelectionUnits(*units);
}

void TextEditor::ReplaceSelectionUnits(const std::u16string& replace)
{
    // Done whatever the new text is, so inserting an empty string deletes the selection.
    DeleteSelection();
    std::u16string text = m_Text;
    text.insert(size_t(m_CursorIndex), replace);
    // Worked out before SetUnits, which may move the index it is based on.
    const int caret = m_CursorIndex + static_cast<int>(replace.size());
    SetUnits(std::move(text));
    // Forward past the insertion even where the setter's clamp sees no movement.
    set_cursorIndex(caret);
    set_selectIndex(caret);
    ClearCursorPos();
}

void TextEditor::Insert(char16_t c)
{
    // Keys deliver one unit at a time; half a pair on its own would be a broken character.
    if (TextEditorHighSurrogate(c) || TextEditorLowSurrogate(c))
        return;
    ReplaceSelectionUnits(std::u16string(1, c));
}

void TextEditor::MoveSelectionToAltCursor()
{
    // -1 means that no drop position is set.
    if (altCursorIndex == -1)
        return;
    int p = std::clamp(altCursorIndex, 0, Length());
    p = OffPairInside(p, 0);
    const std::u16string moved = SelectedUnits();
    std::u16string text = m_Text;
    // The copy is inserted before the original is deleted, so the selection still marks the right
    // units. In "abcdef" with "cd" selected and a drop at 0, the text becomes "cdabcdef", the
    // selection moves on by 2 to 4..6, and deleting it leaves "cdabef".
    text.insert(size_t(p), moved);
    const int shift = static_cast<int>(moved.size());
    const int caret = m_CursorIndex, anchor = m_SelectIndex;
    SetUnits(std::move(text));
    if (p < caret)
    {
        set_cursorIndex(caret + shift);
        set_selectIndex(anchor + shift);
    }
    DeleteSelection();
    MoveBoth(p);
    ClearCursorPos();
}

// ---- copy buffer and undo ----

void TextEditor::Copy()
{
    // Password text never reaches the copy buffer.
    if (!get_hasSelection() || passwordField)
        return;
    GUIUtility::set_systemCopyBuffer(get_SelectedText());
}

bool TextEditor::Cut()
{
    // Refused outright, since Copy would do nothing and the deletion would then lose the text.
    if (passwordField)
        return false;
    Copy();
    return DeleteSelection();
}

bool TextEditor::Paste()
{
    std::string pasted = GUIUtility::get_systemCopyBuffer();
    if (pasted.empty())
        return false;
    // A single-line field must not receive line breaks, so they become blanks first.
    if (!multiline)
        pasted = ReplaceNewlinesWithSpaces(std::move(pasted));
    std::optional<std::u16string> units = TextEditorUnitsOf(pasted, "the copy buffer");
    // Leaves before the selection is deleted, so refused text costs the user nothing.
    if (!units)
        return false;
    ReplaceSelectionUnits(*units);
    return true;
}

bool TextEditor::CanPaste() const
{
    // Asks only whether there is text; Paste may still refuse it as invalid UTF-8.
    return !GUIUtility::get_systemCopyBuffer().empty();
}

std::string TextEditor::ReplaceNewlinesWithSpaces(std::string value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i)
    {
        // A carriage return with its line feed is one break and gives one blank: "a\r\nb\nc"
        // becomes "a b c".
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
        {
            out.push_back(' ');
            ++i;
            continue;
        }
        out.push_back(value[i] == '\n' || value[i] == '\r' ? ' ' : value[i]);
    }
    return out;
}

void TextEditor::SaveBackup()
{
    // One level is kept: a new backup overwrites the previous one.
    backupText = get_text();
    backupCursorIndex = m_CursorIndex;
    backupSelectIndex = m_SelectIndex;
}

bool TextEditor::Undo()
{
    if (!backupText)
        return false;
    // The text comes back before the indices, as their setters clamp to the current length. The
    // backup remains, so a second call restores the same state again.
    SetUnits(UTF8ToUTF16Units(*backupText));
    set_cursorIndex(backupCursorIndex);
    set_selectIndex(backupSelectIndex);
    return true;
}

// ---- mouse ----

int TextEditor::IndexAtPixel(const Vector2& cursorPosition)
{
    // The given position is relative to the visible part, while layout knows nothing of scrolling:
    // with a scroll of 40 a click at x = 10 asks for 50.
    const Vector2 at(cursorPosition.x + scrollOffset.x, cursorPosition.y + scrollOffset.y);
    return Style().GetCursorStringIndex(m_Position, m_Content.Get(), at);
}

void TextEditor::MoveCursorToPosition(const Vector2& cursorPosition)
{
    set_selectIndex(IndexAtPixel(cursorPosition));
    Event* current = Event::get_current();
    // Without Shift the caret joins the anchor and the selection closes. With Shift the caret
    // stays and the anchor alone has moved, which spans a selection up to the click.
    if (current == nullptr || !current->get_shift())
        set_cursorIndex(m_SelectIndex);
    DetectFocusChange();
}

void TextEditor::MoveAltCursorToPosition(const Vector2& cursorPosition)
{
    altCursorIndex = std::min(Length(), IndexAtPixel(cursorPosition));
    DetectFocusChange();
}

bool TextEditor::IsOverSelection(const Vector2& cursorPosition)
{
    const int i = IndexAtPixel(cursorPosition);
    // Both ends are excluded: for a selection of 2..5 only the indices 3 and 4 count as over it.
    return std::min(m_CursorIndex, m_SelectIndex) < i && i < std::max(m_CursorIndex, m_SelectIndex);
}

void TextEditor::SelectToPosition(const Vector2& cursorPosition)
{
    int i = IndexAtPixel(cursorPosition);
    if (!dragSelectsWholeWords)
    {
        set_cursorIndex(i);
        return;
    }
    const int a = dragAnchorIndex;
    const int len = Length();
    if (snapMode == DblClickSnapping::Words)
    {
        if (i < a)
        {
            // Dragging left of the start selects from the word under the mouse to the end of the
            // word where the drag began: in "ab cd ef" with a = 4 and the mouse at 1, the caret
            // goes to 0 and the anchor to 5.
            set_cursorIndex(FindEndOfClassification(i, -1));
            set_selectIndex(FindEndOfClassification(a, +1));
            return;
        }
        // FindEndOfClassification returns an index outside the text unchanged, so the last
        // character is used.
        if (i >= len)
            i = len - 1;
        set_cursorIndex(FindEndOfClassification(i, +1));
        // After a word was selected a is its right end, so a - 1 lies in the word: with "cd" at
        // 3..5 the anchor becomes 3. For a = 0 the -1 comes back as it is and is clamped to 0.
        set_selectIndex(FindEndOfClassification(a - 1, -1));
        return;
    }
    // Snapping by paragraphs uses line feeds in the way the word case uses character classes.
    if (i < a)
    {
        set_cursorIndex(i > 0 ? LastLineFeedAtOrBefore(std::max(0, i - 2)) + 1 : 0);
        set_selectIndex(LastLineFeedAtOrBefore(a));
        return;
    }
    set_cursorIndex(i < len ? IndexOfEndOfLine(i) : len);
    // After a paragraph was selected a is just behind its line feed, and the - 2 looks past that
    // feed: in "ab\ncd" with a = 3 the search finds nothing and the anchor becomes 0.
    set_selectIndex(LastLineFeedAtOrBefore(std::max(0, a - 2)) + 1);
}

void TextEditor::MouseDragSelectsWholeWords(bool on)
{
    dragSelectsWholeWords = on;
    // The caret of this moment becomes the fixed point of the drag, so the word or paragraph has
    // to be selected before the call.
    dragAnchorIndex = m_CursorIndex;
}

// ---- layout queries ----

void TextEditor::GrabGraphicalCursorPos()
{
    cursorPixelPosition = Style().GetCursorPixelPosition(m_Position, m_Content.Get(), m_CursorIndex);
}

int TextEditor::GetGraphicalLineStart(int p)
{
    Vector2 point = Style().GetCursorPixelPosition(m_Position, m_Content.Get(), p);
    // Keeps the height and goes to the left edge; layout then names the first index of that line.
    point.x = 0.0f;
    return Style().GetCursorStringIndex(m_Position, m_Content.Get(), point);
}

int TextEditor::GetGraphicalLineEnd(int p)
{
    Vector2 point = Style().GetCursorPixelPosition(m_Position, m_Content.Get(), p);
    point.x += kGraphicalLineEndReach;
    return Style().GetCursorStringIndex(m_Position, m_Content.Get(), point);
}

// Gives the text's length when no line feed follows, so the last line needs no special case.
int TextEditor::IndexOfEndOfLine(int startIndex) const
{
    if (startIndex < 0)
        startIndex = 0;
    const size_t found = m_Text.find(kLineFeed, size_t(std::min(startIndex, Length())));
    return found == std::u16string::npos ? Length() : static_cast<int>(found);
}

int TextEditor::LastLineFeedAtOrBefore(int index) const
{
    // -1 stands for none, which makes the callers' + 1 yield 0, the start of the text. It also
    // keeps Length() - 1 below from being negative.
    if (Length() == 0 || index < 0)
        return -1;
    const size_t found = m_Text.rfind(kLineFeed, size_t(std::min(index, Length() - 1)));
    return found == std::u16string::npos ? -1 : static_cast<int>(found);
}

int TextEditor::FindNextSeperator(int startPos) const
{
    const int len = Length();
    // Skips the gap and then the word, so the result is a word's end: in "ab cd" 0 gives 2 and 2
    // gives 5.
    while (startPos < len && !isLetterLikeChar(m_Text[size_t(startPos)]))
        ++startPos;
    while (startPos < len && isLetterLikeChar(m_Text[size_t(startPos)]))
        ++startPos;
    return startPos;
}

int TextEditor::FindPrevSeperator(int startPos) const
{
    // The character before the caret is examined first, so the index steps back at once. In "ab
    // cd" 5 gives 3 and 3 gives 0.
    --startPos;
    if (startPos >= Length())
        startPos = Length() - 1;
    while (startPos > 0 && !isLetterLikeChar(m_Text[size_t(startPos)]))
        --startPos;
    while (startPos >= 0 && isLetterLikeChar(m_Text[size_t(startPos)]))
        --startPos;
    return startPos + 1;
}

int TextEditor::FindStartOfNextWord(int p) const
{
    const int len = Length();
    if (p >= len)
        return len;
    if (p < 0)
        p = 0;
    const char16_t c = m_Text[size_t(p)];
    const CharClass t = ClassifyChar(c);
    // Passes the rest of the run of one class, so punctuation forms a stop of its own: in "a.b" 0
    // gives 1.
    if (t != CharClass::WhiteSpace)
    {
        ++p;
        while (p < len && ClassifyChar(m_Text[size_t(p)]) == t)
            ++p;
    }
    else if (c == u'\t' || c == kLineFeed)
        return p + 1;
    if (p == len)
        return p;
    // Only a blank starts this skip: "ab  cd" goes from 0 to 4, but in "ab\tc" the caret stops at
    // 2, in front of the tab.
    if (m_Text[size_t(p)] == u' ')
    {
        while (p < len && ClassifyChar(m_Text[size_t(p)]) == CharClass::WhiteSpace)
            ++p;
    }
    return p;
}

int TextEditor::FindEndOfPreviousWord(int p) const
{
    if (p <= 0)
        return 0;
    p = std::min(p, Length()) - 1;
    // Passes blanks only; a tab or line feed ends the search and is returned as a stop of its own,
    // so "ab\n" goes from 3 to 2.
    while (p > 0 && m_Text[size_t(p)] == u' ')
        --p;
    const CharClass t = ClassifyChar(m_Text[size_t(p)]);
    if (t != CharClass::WhiteSpace)
    {
        while (p > 0 && ClassifyChar(m_Text[size_t(p - 1)]) == t)
            --p;
    }
    return p;
}

int TextEditor::FindEndOfClassification(int p, int dir) const
{
    const int len = Length();
    if (p >= len || p < 0)
        return p;
    const CharClass t = ClassifyChar(m_Text[size_t(p)]);
    do
    {
        p += dir;
        if (p < 0)
            return 0;
        if (p >= len)
            return len;
    } while (ClassifyChar(m_Text[size_t(p)]) == t);
    // Going back, the loop ends one unit before the run, and the + 1 returns to its first unit.
    // Going forward, p is already just behind the run.
    return dir == 1 ? p : p + 1;
}

bool TextEditor::isLetterLikeChar(char16_t c)
{
    // The apostrophe counts as a letter, which keeps "don't" one word.
    if (c == u'\'')
        return true;
    // A lone unit of a surrogate pair is of the surrogate category: a symbol.
    switch (u_charType(static_cast<UChar32>(c)))
    {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
        return true;
    // The underscore lands here, so "foo_bar" is three runs: word, symbol, word.
    default:
        return false;
    }
}

TextEditor::CharClass TextEditor::ClassifyChar(char16_t c) const
{
    if (TextEditorWhiteSpace(c))
        return CharClass::WhiteSpace;
    return isLetterLikeChar(c) ? CharClass::LetterLike : CharClass::Symbol;
}

// ---- scrolling and drawing ----

void TextEditor::UpdateScrollOffset()
{
    GUIStyle& s = Style();
    // Placed at 0, 0, the rectangle gives caret positions relative to the field's own corner,
    // which can be compared with scrollOffset.
    const Rect origin(0.0f, 0.0f, m_Position.m_Width, m_Position.m_Height);
    cursorPixelPosition = s.GetCursorPixelPosition(origin, m_Content.Get(), m_CursorIndex);
    const ::RectOffset& pad = s.m_Native.m_Padding;
    const Rect r(m_Position.m_XMin + float(pad.m_Left), m_Position.m_YMin + float(pad.m_Top),
                 m_Position.m_Width - pad.Horizontal(), m_Position.m_Height - pad.Vertical());
    const float w = s.CalcSize(m_Content.Get()).x;
    const float h = s.CalcHeight(m_Content.Get(), m_Position.m_Width);
    const float lineHeight = s.get_lineHeight();

    // Text narrower than the field is never scrolled sideways.
    if (w < m_Position.m_Width)
        scrollOffset.x = 0.0f;
    else if (revealCursor)
    {
        // Scrolls just far enough: with a caret at x = 250, a visible width of 200 and no scroll
        // yet, the offset becomes 50.
        if (cursorPixelPosition.x + 1.0f > scrollOffset.x + r.m_Width)
            scrollOffset.x = cursorPixelPosition.x - r.m_Width;
        if (cursorPixelPosition.x < scrollOffset.x + float(pad.m_Left))
            scrollOffset.x = cursorPixelPosition.x - float(pad.m_Left);
    }

    if (h < r.m_Height)
        scrollOffset.y = 0.0f;
    else if (revealCursor)
    {
        // Compares the bottom of the caret's line: with the caret at y = 100, lines of 15, a
        // visible height of 60 and a top padding of 4, 115 exceeds 64 and the offset becomes 51.
        if (cursorPixelPosition.y + lineHeight > scrollOffset.y + r.m_Height + float(pad.m_Top))
            scrollOffset.y = cursorPixelPosition.y - r.m_Height - float(pad.m_Top) + lineHeight;
        if (cursorPixelPosition.y < scrollOffset.y + float(pad.m_Top))
            scrollOffset.y = cursorPixelPosition.y - float(pad.m_Top);
    }

    // After text was removed the old offset may show empty space under the last line, so it is
    // pulled back; the next test catches a result below zero.
    if (scrollOffset.y > 0.0f && h - scrollOffset.y < r.m_Height)
        scrollOffset.y = h - r.m_Height - float(pad.m_Top) - float(pad.m_Bottom);
    if (scrollOffset.y < 0.0f)
        scrollOffset.y = 0.0f;
    // Used up once per request, so until the caret moves again a scroll made by other means isn't
    // pulled back to it.
    revealCursor = false;
}

void TextEditor::UpdateScrollOffsetIfNeeded()
{
    Event* current = Event::get_current();
    const EventType type = current != nullptr ? current->get_type() : EventType::Ignore;
    // The offset stays fixed during Layout and Repaint, so drawing doesn't shift the text in the
    // middle of a frame. Having no current event counts as any other type and updates.
    if (type != EventType::Repaint && type != EventType::Layout)
        UpdateScrollOffset();
}

void TextEditor::DrawCursor(const std::string& newText)
{
    GUIStyle& s = Style();
    std::u16string drawn = UTF8ToUTF16Units(newText);
    int caret = m_CursorIndex;
    std::u16string composition;
    const std::string pending = PendingComposition();
    if (!pending.empty())
    {
        if (std::optional<std::u16string> units = TextEditorUnitsOf(pending, "the composition string"))
            composition = std::move(*units);
    }
    if (!composition.empty())
    {
        const size_t n = drawn.size();
        // newText may be shorter than m_Text, so the indices are limited to its length before they
        // cut it.
        const size_t before = std::min(size_t(m_CursorIndex), n);
        // Never below before: a selection behind the caret is replaced, one in front of it stays.
        // With "abcd", caret 1, anchor 3 and the composition "xy", the drawn text is "axyd" and
        // the drawn caret 3.
        const size_t after = std::max(before, std::min(size_t(m_SelectIndex), n));
        drawn = drawn.substr(0, before) + composition + drawn.substr(after);
        caret += static_cast<int>(composition.size());
    }
    // The content holds the drawn text for the layout and draw calls below only; the last line of
    // the method puts the edited text back.
    m_Content->set_text(UTF16UnitsToUTF8(drawn));

    const Rect origin(0.0f, 0.0f, m_Position.m_Width, m_Position.m_Height);
    cursorPixelPosition = s.GetCursorPixelPosition(origin, m_Content.Get(), caret);

    // Other controls may use the same style object, so its offset is put back after drawing.
    const Vector2 keptOffset = s.get_contentOffset();
    s.set_contentOffset(Vector2(keptOffset.x - scrollOffset.x, keptOffset.y - scrollOffset.y));
    s.set_clipOffset(scrollOffset);
    // Gives the input method a point at the bottom of the caret's line, in the field's coordinates
    // less the scroll.
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(
            Vector2f(cursorPixelPosition.x + m_Position.m_XMin - scrollOffset.x,
                     cursorPixelPosition.y + m_Position.m_YMin + s.get_lineHeight() - scrollOffset.y));
    // While a composition is pending, the marked range is the composition and not the selection.
    if (composition.empty())
        s.DrawWithTextSelection(m_Position, m_Content.Get(), controlID, m_CursorIndex, m_SelectIndex);
    else
        s.DrawWithTextSelection(m_Position, m_Content.Get(), controlID, m_CursorIndex,
                                m_CursorIndex + static_cast<int>(composition.size()), true);
    if (altCursorIndex != -1)
        s.DrawCursor(m_Position, m_Content.Get(), controlID, altCursorIndex);

    s.set_contentOffset(keptOffset);
    s.set_clipOffset(Vector2(0.0f, 0.0f));
    m_Content->set_text(UTF16UnitsToUTF8(m_Text));
}

std::string TextEditor::PendingComposition()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetCompositionString() : std::string();
}

// ---- keys ----

std::span<const TextEditor::KeyBinding> TextEditor::KeyBindings()
{
    return kTextEditorKeys;
}

void TextEditor::MapKey(const std::string& key, TextEditOp action)
{
    if (!s_TextEditorKeyActions)
        s_TextEditorKeyActions = std::make_unique<std::vector<std::pair<ScriptRef<Event>, TextOp>>>();
    ScriptRef<Event> event = Event::KeyboardEvent(key);
    // A key has one operation: mapping it again replaces the old one, so lookup order can't matter
    // between equal keys.
    for (auto& [bound, op] : *s_TextEditorKeyActions)
    {
        if (bound->Equals(event.Get()))
        {
            op = action;
            return;
        }
    }
    s_TextEditorKeyActions->emplace_back(std::move(event), action);
}

void TextEditor::InitKeyActions()
{
    // An existing table counts as complete, so the default keys are added just once.
    if (s_TextEditorKeyActions)
        return;
    for (const KeyBinding& binding : kTextEditorKeys)
        MapKey(binding.key, binding.op);
}

void TextEditor::ResetKeyActionsForTests()
{
    s_TextEditorKeyActions.reset();
}

bool TextEditor::HandleKeyEvent(Event& e)
{
    InitKeyActions();
    const int modifiers = e.get_modifiers();
    // Caps Lock is masked out so that it doesn't keep a shortcut from matching. The event's own
    // modifiers are put back below, because later handlers read the same event.
    e.set_modifiers(modifiers & ~EventModifiers::CapsLock);
    bool handled = false;
    for (const auto& [bound, op] : *s_TextEditorKeyActions)
    {
        if (bound->Equals(&e))
        {
            // The result is ignored: a matched key counts as handled even if the operation changed
            // nothing, such as Backspace at the start.
            PerformOperation(op);
            handled = true;
            break;
        }
    }
    e.set_modifiers(modifiers);
    return handled;
}

bool TextEditor::PerformOperation(TextEditOp operation)
{
    // Set even if the caret ends up where it was, so a key press brings a scrolled-away caret back
    // into view.
    revealCursor = true;
    switch (operation)
    {
    case TextOp::MoveLeft:
        MoveLeft();
        break;
    case TextOp::MoveRight:
        MoveRight();
        break;
    case TextOp::MoveUp:
        MoveUp();
        break;
    case TextOp::MoveDown:
        MoveDown();
        break;
    case TextOp::MoveLineStart:
        MoveLineStart();
        break;
    case TextOp::MoveLineEnd:
        MoveLineEnd();
        break;
    case TextOp::MoveTextStart:
        MoveTextStart();
        break;
    case TextOp::MoveTextEnd:
        MoveTextEnd();
        break;
    case TextOp::MoveGraphicalLineStart:
        MoveGraphicalLineStart();
        break;
    case TextOp::MoveGraphicalLineEnd:
        MoveGraphicalLineEnd();
        break;
    case TextOp::MoveWordLeft:
        MoveWordLeft();
        break;
    case TextOp::MoveWordRight:
        MoveWordRight();
        break;
    case TextOp::MoveParagraphForward:
        MoveParagraphForward();
        break;
    case TextOp::MoveParagraphBackward:
        MoveParagraphBackward();
        break;
    case TextOp::MoveToStartOfNextWord:
        MoveToStartOfNextWord();
        break;
    case TextOp::MoveToEndOfPreviousWord:
        MoveToEndOfPreviousWord();
        break;
    case TextOp::SelectLeft:
        SelectLeft();
        break;
    case TextOp::SelectRight:
        SelectRight();
        break;
    case TextOp::SelectUp:
        SelectUp();
        break;
    case TextOp::SelectDown:
        SelectDown();
        break;
    case TextOp::SelectTextStart:
        SelectTextStart();
        break;
    case TextOp::SelectTextEnd:
        SelectTextEnd();
        break;
    case TextOp::ExpandSelectGraphicalLineStart:
        ExpandSelectGraphicalLineStart();
        break;
    case TextOp::ExpandSelectGraphicalLineEnd:
        ExpandSelectGraphicalLineEnd();
        break;
    case TextOp::SelectGraphicalLineStart:
        SelectGraphicalLineStart();
        break;
    case TextOp::SelectGraphicalLineEnd:
        SelectGraphicalLineEnd();
        break;
    case TextOp::SelectWordLeft:
        SelectWordLeft();
        break;
    case TextOp::SelectWordRight:
        SelectWordRight();
        break;
    case TextOp::SelectToEndOfPreviousWord:
        SelectToEndOfPreviousWord();
        break;
    case TextOp::SelectToStartOfNextWord:
        SelectToStartOfNextWord();
        break;
    case TextOp::SelectParagraphBackward:
        SelectParagraphBackward();
        break;
    case TextOp::SelectParagraphForward:
        SelectParagraphForward();
        break;
    // The result tells whether the operation edited the text. Moves, selections and Copy leave the
    // switch and return false.
    case TextOp::Delete:
        return Delete();
    case TextOp::Backspace:
        return Backspace();
    case TextOp::DeleteWordBack:
        return DeleteWordBack();
    case TextOp::DeleteWordForward:
        return DeleteWordForward();
    case TextOp::DeleteLineBack:
        return DeleteLineBack();
    case TextOp::Cut:
        return Cut();
    case TextOp::Copy:
        Copy();
        break;
    case TextOp::Paste:
        return Paste();
    case TextOp::SelectAll:
        SelectAll();
        break;
    case TextOp::SelectNone:
        SelectNone();
        break;
    // A script can pass any number as the operation; an unknown one is logged and leaves text and
    // selection alone.
    default:
        Debug::Log("TextEditor: no editing operation has the value " + std::to_string(static_cast<int>(operation)) +
                   ".");
        return false;
    }
    return false;
}

void TextEditor::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "TextEditor")
        .Parent(mono_orvane_defaults().objectClass)
        .CppType<TextEditor>();
}
} // namespace OrvaneEngine
