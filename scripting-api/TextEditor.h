#pragma once
// TextEditor: the editing state of one immediate-mode text control (the text, caret and
// selection anchor, scroll offset, drop caret, one level of undo) and every caret move,
// selection change and edit on it. Text fields keep one per control id and feed it mouse and
// key events; the editor measures and draws through the control's style and talks to the copy
// buffer and the input method's composition string.
//
// Indices count UTF-16 code units. The text is kept as UTF-16 and converted to UTF-8 only where
// scripts see it; no step, deletion or insertion leaves half of a surrogate pair behind.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace OrvaneEngine
{
class Event;
class GUIContent;
class GUIStyle;
class TouchScreenKeyboard;

class TextEditor : public MonoObject
{
public:
    enum class DblClickSnapping : uint8_t
    {
        Words = 0,
        Paragraphs = 1,
    };
    enum class CharClass : int
    {
        LetterLike = 0,
        Symbol = 1,
        WhiteSpace = 3,
    };
    // 8, 9, 24 and 25 have no operation.
    enum class TextEditOp : int
    {
        MoveLeft = 0,
        MoveRight = 1,
        MoveUp = 2,
        MoveDown = 3,
        MoveLineStart = 4,
        MoveLineEnd = 5,
        MoveTextStart = 6,
        MoveTextEnd = 7,
        MoveGraphicalLineStart = 10,
        MoveGraphicalLineEnd = 11,
        MoveWordLeft = 12,
        MoveWordRight = 13,
        MoveParagraphForward = 14,
        MoveParagraphBackward = 15,
        MoveToStartOfNextWord = 16,
        MoveToEndOfPreviousWord = 17,
        SelectLeft = 18,
        SelectRight = 19,
        SelectUp = 20,
        SelectDown = 21,
        SelectTextStart = 22,
        SelectTextEnd = 23,
        ExpandSelectGraphicalLineStart = 26,
        ExpandSelectGraphicalLineEnd = 27,
        SelectGraphicalLineStart = 28,
        SelectGraphicalLineEnd = 29,
        SelectWordLeft = 30,
        SelectWordRight = 31,
        SelectToEndOfPreviousWord = 32,
        SelectToStartOfNextWord = 33,
        SelectParagraphBackward = 34,
        SelectParagraphForward = 35,
        Delete = 36,
        Backspace = 37,
        DeleteWordBack = 38,
        DeleteWordForward = 39,
        DeleteLineBack = 40,
        Cut = 41,
        Copy = 42,
        Paste = 43,
        SelectAll = 44,
        SelectNone = 45,
    };
    // One entry of the key table: a key description as Event.KeyboardEvent reads it.
    struct KeyBinding
    {
        const char* key;
        TextEditOp op;
    };

    TextEditor();
    ~TextEditor() override;

    // ---- fields the text controls read and write ----
    ScriptRef<TouchScreenKeyboard> touchKeyboard;
    ScriptRef<GUIStyle> style;
    int controlID = 0;
    bool multiline = false;
    bool passwordField = false;
    bool hasFocus = false;
    Vector2 scrollOffset;
    bool revealCursor = false;
    Vector2 cursorPixelPosition;
    bool dragSelectsWholeWords = false;
    int dragAnchorIndex = 0;
    DblClickSnapping snapMode = DblClickSnapping::Words;
    bool wordJustSelected = false;
    int altCursorIndex = -1;
    std::optional<std::string> backupText;
    int backupCursorIndex = 0;
    int backupSelectIndex = 0;

    // ---- properties ----
    GUIContent* get_content() const { return m_Content.Get(); }
    // The editor takes the content's text as its own.
    void set_content(GUIContent* value);
    std::string get_text() const;
    // Invalid UTF-8 leaves the text as it was, with one log line.
    void set_text(const std::string& value);
    const std::u16string& Units() const { return m_Text; }
    void SetUnits(std::u16string value);
    const Rect& get_position() const { return m_Position; }
    void set_position(const Rect& value);
    int get_cursorIndex() const { return m_CursorIndex; }
    void set_cursorIndex(int value);
    int get_selectIndex() const { return m_SelectIndex; }
    void set_selectIndex(int value);
    bool get_hasSelection() const { return m_CursorIndex != m_SelectIndex; }
    std::string get_SelectedText() const;
    std::u16string SelectedUnits() const;

    // ---- focus ----
    void OnFocus();
    void OnLostFocus();
    void DetectFocusChange();

    // ---- caret and selection by keys ----
    void MoveRight();
    void MoveLeft();
    void MoveUp();
    void MoveDown();
    void MoveLineStart();
    void MoveLineEnd();
    void MoveGraphicalLineStart();
    void MoveGraphicalLineEnd();
    void MoveTextStart();
    void MoveTextEnd();
    void MoveParagraphForward();
    void MoveParagraphBackward();
    void MoveWordRight();
    void MoveWordLeft();
    void MoveToStartOfNextWord();
    void MoveToEndOfPreviousWord();
    void SelectLeft();
    void SelectRight();
    void SelectUp();
    void SelectDown();
    void SelectTextStart();
    void SelectTextEnd();
    void ExpandSelectGraphicalLineStart();
    void ExpandSelectGraphicalLineEnd();
    void SelectGraphicalLineStart();
    void SelectGraphicalLineEnd();
    void SelectWordRight();
    void SelectWordLeft();
    void SelectToEndOfPreviousWord();
    void SelectToStartOfNextWord();
    void SelectParagraphForward();
    void SelectParagraphBackward();
    void SelectAll();
    void SelectNone();
    void SelectCurrentWord();
    void SelectCurrentParagraph();
    void ClearCursorPos() { altCursorIndex = -1; }

    // ---- editing: true when the text changed ----
    bool Delete();
    bool Backspace();
    bool DeleteWordBack();
    bool DeleteWordForward();
    bool DeleteLineBack();
    bool DeleteSelection();
    bool Cut();
    bool Paste();
    // Invalid UTF-8 is refused with one log line.
    void ReplaceSelection(const std::string& replace);
    void ReplaceSelectionUnits(const std::u16string& replace);
    // Half of a surrogate pair alone is not inserted.
    void Insert(char16_t c);
    void MoveSelectionToAltCursor();

    // ---- copy buffer and undo ----
    void Copy();
    bool CanPaste() const;
    static std::string ReplaceNewlinesWithSpaces(std::string value);
    void SaveBackup();
    // False (and nothing changes) before any SaveBackup.
    bool Undo();

    // ---- mouse ----
    void MoveCursorToPosition(const Vector2& cursorPosition);
    void MoveAltCursorToPosition(const Vector2& cursorPosition);
    bool IsOverSelection(const Vector2& cursorPosition);
    void SelectToPosition(const Vector2& cursorPosition);
    void MouseDragSelectsWholeWords(bool on);
    void DblClickSnap(DblClickSnapping snapping) { snapMode = snapping; }

    // ---- layout queries ----
    void GrabGraphicalCursorPos();
    int GetGraphicalLineStart(int p);
    int GetGraphicalLineEnd(int p);
    int IndexOfEndOfLine(int startIndex) const;
    int FindNextSeperator(int startPos) const;
    int FindPrevSeperator(int startPos) const;
    int FindStartOfNextWord(int p) const;
    int FindEndOfPreviousWord(int p) const;
    int FindEndOfClassification(int p, int dir) const;
    CharClass ClassifyChar(char16_t c) const;
    static bool isLetterLikeChar(char16_t c);
    void ClampTextIndex(int& index) const;

    // ---- scrolling and drawing ----
    void UpdateScrollOffset();
    void UpdateScrollOffsetIfNeeded();
    void DrawCursor(const std::string& newText);
    // The input method's text not yet committed; empty without an input manager.
    static std::string PendingComposition();

    // ---- keys ----
    bool HandleKeyEvent(Event& e);
    bool PerformOperation(TextEditOp operation);
    static void MapKey(const std::string& key, TextEditOp action);
    static void InitKeyActions();
    // The bound keys in binding order.
    static std::span<const KeyBinding> KeyBindings();
    // Tests: the table is built again on next use.
    static void ResetKeyActionsForTests();

    static void Register();

private:
    GUIStyle& Style() const;
    int Length() const { return static_cast<int>(m_Text.size()); }
    // The index moved off the inside of a surrogate pair, towards `from`.
    int OffPairInside(int index, int from) const;
    void MoveBoth(int index);
    int LastLineFeedAtOrBefore(int index) const;
    int IndexAtPixel(const Vector2& cursorPosition);
    void RemoveUnits(int from, int to);

    ScriptRef<GUIContent> m_Content;
    std::u16string m_Text;
    Rect m_Position;
    int m_CursorIndex = 0;
    int m_SelectIndex = 0;
};
} // namespace OrvaneEngine
