// The text editor on a style whose glyphs are 10 pixels wide on 16-pixel lines: caret moves,
// selections and edits as a table of cases, the word and line searches, the scroll-offset
// rules, the copy buffer, undo, and the key table.
#include "Platform/Application/SystemServices.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Tests/IMGUITextScriptFixture.h"
#include "scripting-api/TextEditor.h"

#include <gtest/gtest.h>

#include <set>

namespace OrvaneEngine
{
namespace
{
using EditOp = TextEditor::TextEditOp;
using EditClass = TextEditor::CharClass;

// The base fixture provides m_Style, and the editors hold that same style instead of a copy. A
// test that changes the style, as the scroll test does with the content offset, therefore changes
// how editors it has already made are measured.
class TextEditorScriptTest : public IMGUIScriptTesting::IMGUITextScriptTest
{
protected:
    // The text goes in before the two indices because an index is limited to the length of the
    // current text: set on an empty editor, a caret of 4 would become 0. The anchor is the fixed
    // end of the selection, and caret and anchor are equal when nothing is selected.
    ScriptRef<TextEditor> Editor(const char* text, int caret, int anchor, bool multiline = false)
    {
        ScriptRef<TextEditor> editor(new TextEditor());
        // Not the keyboard control, so focus checks leave the selection alone.
        editor->controlID = 4711;
        editor->style = m_Style;
        editor->multiline = multiline;
        editor->set_position(Rect(0, 0, 400, 100));
        editor->set_text(text);
        editor->set_cursorIndex(caret);
        editor->set_selectIndex(anchor);
        return editor;
    }
    // Text, caret and anchor in one string, so that a single comparison shows the whole state when
    // it fails. "hello" with the caret at 1 and the anchor at 4 gives "hello" 1,4 with the quotes
    // included.
    static std::string State(const TextEditor& editor)
    {
        return "\"" + editor.get_text() + "\" " + std::to_string(editor.get_cursorIndex()) + "," +
               std::to_string(editor.get_selectIndex());
    }
};

struct OpCase
{
    const char* name;
    const char* text;
    // Both indices count UTF-16 units although the text is written as UTF-8. In the rows with an
    // emoji after "ab", the pair therefore takes up indices 2 and 3, and "cd" starts at 4.
    int caret, anchor;
    EditOp op;
    const char* after;
    int caretAfter, anchorAfter;
    // What PerformOperation has to return: true when the text was changed. Moves, selections and
    // Copy leave it false, and so do Delete at the end of the text and a Paste of nothing.
    bool result = false;
    bool multiline = false;
    const char* copyBuffer = "";
};

TEST_F(TextEditorScriptTest, OperationsMoveSelectAndEditAsTheirCasesSay)
{
    // Vertical moves depend on the measured layout. In "abc\ndef\nghi", caret 9 and anchor 1
    // collapse onto 9, which is column 1 of the third line (8 + 1), and one line up is 4 + 1 = 5.
    // Moving down, the pair collapses onto 1 and also arrives at 5.
    const OpCase cases[] = {
        {"empty: delete", "", 0, 0, EditOp::Delete, "", 0, 0},
        {"empty: backspace", "", 0, 0, EditOp::Backspace, "", 0, 0},
        {"empty: word back", "", 0, 0, EditOp::DeleteWordBack, "", 0, 0},
        {"empty: word forward", "", 0, 0, EditOp::DeleteWordForward, "", 0, 0},
        {"empty: line back", "", 0, 0, EditOp::DeleteLineBack, "", 0, 0},
        {"it's is one word rightwards", "it's me", 0, 0, EditOp::MoveWordRight, "it's me", 4, 4},
        {"and leftwards", "it's me", 4, 4, EditOp::MoveWordLeft, "it's me", 0, 0},
        {"from a space all white space is skipped", "ab  cd", 2, 2, EditOp::MoveToStartOfNextWord, "ab  cd", 4, 4},
        {"a word then its spaces", "ab  cd", 0, 0, EditOp::MoveToStartOfNextWord, "ab  cd", 4, 4},
        {"a tab after a word is a stop", "ab\tcd", 0, 0, EditOp::MoveToStartOfNextWord, "ab\tcd", 2, 2},
        {"from a tab: the next index", "ab\tcd", 2, 2, EditOp::MoveToStartOfNextWord, "ab\tcd", 3, 3},
        {"from a line feed: the next index", "ab\ncd", 2, 2, EditOp::MoveToStartOfNextWord, "ab\ncd", 3, 3},
        {"from a carriage return: no move", "ab\rcd", 2, 2, EditOp::MoveToStartOfNextWord, "ab\rcd", 2, 2},
        {"back over spaces to the word", "ab  cd", 4, 4, EditOp::MoveToEndOfPreviousWord, "ab  cd", 0, 0},
        {"back over tabs: only one", "ab\t\tcd", 4, 4, EditOp::MoveToEndOfPreviousWord, "ab\t\tcd", 3, 3},
        {"up collapses onto the later end", "abc\ndef\nghi", 9, 1, EditOp::MoveUp, "abc\ndef\nghi", 5, 5, false, true},
        {"down collapses onto the earlier end", "abc\ndef\nghi", 1, 9, EditOp::MoveDown, "abc\ndef\nghi", 5, 5, false,
         true},
        {"paragraph back from 1 collapses to 0", "a\nb", 1, 3, EditOp::SelectParagraphBackward, "a\nb", 0, 0},
        {"paragraph back from 0 collapses to 0", "a\nb", 0, 2, EditOp::SelectParagraphBackward, "a\nb", 0, 0},
        {"paragraph back to the line start", "ab\ncd\nef", 7, 7, EditOp::SelectParagraphBackward, "ab\ncd\nef", 6, 7},
        {"paragraph forward", "ab\ncd", 0, 0, EditOp::SelectParagraphForward, "ab\ncd", 2, 0},
        {"paragraph forward moving both", "ab\ncd\nef", 0, 0, EditOp::MoveParagraphForward, "ab\ncd\nef", 2, 2},
        {"line start from the earlier end", "ab\ncd", 4, 5, EditOp::MoveLineStart, "ab\ncd", 3, 3},
        {"line end", "ab\ncd", 3, 3, EditOp::MoveLineEnd, "ab\ncd", 5, 5},
        {"graphical line start", "abc\ndef", 5, 5, EditOp::MoveGraphicalLineStart, "abc\ndef", 4, 4, false, true},
        {"graphical line end", "abc\ndef", 5, 5, EditOp::MoveGraphicalLineEnd, "abc\ndef", 7, 7, false, true},
        {"expand to the line start swaps ends", "abcdef", 4, 2, EditOp::ExpandSelectGraphicalLineStart, "abcdef", 0, 4},
        {"select a word left", "one two", 7, 7, EditOp::SelectWordLeft, "one two", 4, 7},
        {"select right", "abc", 1, 1, EditOp::SelectRight, "abc", 2, 1},
        {"select all", "abc", 1, 1, EditOp::SelectAll, "abc", 0, 3},
        {"é is a letter", "é x", 0, 0, EditOp::MoveWordRight, "é x", 1, 1},
        {"Ж and 字 are letters", "a Ж字 b", 2, 2, EditOp::MoveWordRight, "a Ж字 b", 4, 4},
        {"a surrogate pair ends a word",
         "ab\xF0\x9F\x98\x80"
         "cd",
         0, 0, EditOp::MoveWordRight,
         "ab\xF0\x9F\x98\x80"
         "cd",
         2, 2},
        {"a step right crosses the whole pair",
         "ab\xF0\x9F\x98\x80"
         "cd",
         2, 2, EditOp::MoveRight,
         "ab\xF0\x9F\x98\x80"
         "cd",
         4, 4},
        {"a step left too",
         "ab\xF0\x9F\x98\x80"
         "cd",
         4, 4, EditOp::MoveLeft,
         "ab\xF0\x9F\x98\x80"
         "cd",
         2, 2},
        {"backspace takes the pair",
         "ab\xF0\x9F\x98\x80"
         "cd",
         4, 4, EditOp::Backspace, "abcd", 2, 2, true},
        {"delete takes the pair",
         "ab\xF0\x9F\x98\x80"
         "cd",
         2, 2, EditOp::Delete, "abcd", 2, 2, true},
        {"delete a word back", "one two", 7, 7, EditOp::DeleteWordBack, "one ", 4, 4, true},
        {"delete a word forward, caret stays", "one two", 0, 0, EditOp::DeleteWordForward, "two", 0, 0, true},
        {"delete to the line start", "ab\ncd", 5, 5, EditOp::DeleteLineBack, "ab\n", 3, 3, true},
        {"delete at the end", "ab", 2, 2, EditOp::Delete, "ab", 2, 2, false},
        {"backspace the selection", "hello", 1, 4, EditOp::Backspace, "ho", 1, 1, true},
        {"cut", "hello", 4, 1, EditOp::Cut, "ho", 1, 1, true},
        {"copy reports no change", "hello", 1, 4, EditOp::Copy, "hello", 1, 4, false},
        {"paste into one line: line ends become spaces", "ab", 1, 1, EditOp::Paste, "ax y z wb", 8, 8, true, false,
         "x\r\ny\nz\rw"},
        {"paste into many lines: kept", "ab", 1, 1, EditOp::Paste, "ax\r\ny\nz\rwb", 9, 9, true, true, "x\r\ny\nz\rw"},
        {"paste of nothing", "ab", 1, 1, EditOp::Paste, "ab", 1, 1, false},
    };
    for (const OpCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The buffer outlives an editor, so it is set again for each row. Otherwise "paste of
        // nothing" would insert what the paste row before it had left there.
        GUIUtility::set_systemCopyBuffer(c.copyBuffer);
        ScriptRef<TextEditor> editor = Editor(c.text, c.caret, c.anchor, c.multiline);
        // The start is checked before the operation runs. If a setter had moved an index, the row
        // would test another starting point and its failure would point at the operation instead.
        ASSERT_EQ(editor->get_cursorIndex(), c.caret);
        ASSERT_EQ(editor->get_selectIndex(), c.anchor);
        const bool result = editor->PerformOperation(c.op);
        EXPECT_EQ(State(*editor), "\"" + std::string(c.after) + "\" " + std::to_string(c.caretAfter) + "," +
                                      std::to_string(c.anchorAfter));
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(TextEditorScriptTest, OnEmptyTextEveryMovementStaysAtZero)
{
    // Operation values run from 0 to 45. The four skipped numbers name no operation and have their
    // own test below. Paste is left out because its result depends on the copy buffer, which this
    // test does not set.
    for (int value = 0; value < 46; ++value)
    {
        const EditOp op = static_cast<EditOp>(value);
        if (value == 8 || value == 9 || value == 24 || value == 25 || op == EditOp::Paste)
            continue;
        // Even values run in a multiline editor and odd ones in a single-line editor, so both
        // modes are covered, though a given operation is tried in just one of them.
        ScriptRef<TextEditor> editor = Editor("", 0, 0, value % 2 == 0);
        editor->PerformOperation(op);
        EXPECT_EQ(State(*editor), "\"\" 0,0") << value;
    }
    ScriptRef<TextEditor> editor = Editor("", 0, 0);
    editor->SelectCurrentWord();
    EXPECT_EQ(State(*editor), "\"\" 0,0");
    // With no word to select, the flag must stay false as well as the selection staying empty.
    EXPECT_FALSE(editor->wordJustSelected);
}

TEST_F(TextEditorScriptTest, WordSearchesAndCharacterClasses)
{
    ScriptRef<TextEditor> e = Editor("it's a.b", 0, 0);
    // The apostrophe counts as part of the word, so the search passes index 2 and stops at the
    // space at 4.
    EXPECT_EQ(e->FindNextSeperator(0), 4);
    EXPECT_EQ(e->FindPrevSeperator(4), 0);
    EXPECT_EQ(e->FindPrevSeperator(0), 0);
    // a, full stop, b: three runs.
    EXPECT_EQ(e->FindEndOfClassification(5, 1), 6);
    EXPECT_EQ(e->FindEndOfClassification(6, 1), 7);
    EXPECT_EQ(e->FindEndOfClassification(7, 1), 8);
    // Searching backwards gives the first index of the run, not the index before it. The "b" at 7
    // is a run of its own and gives 7, while the apostrophe at 2 belongs to "it's" and gives 0.
    EXPECT_EQ(e->FindEndOfClassification(7, -1), 7);
    EXPECT_EQ(e->FindEndOfClassification(2, -1), 0);
    EXPECT_EQ(e->FindEndOfClassification(-1, 1), -1) << "outside the text: unchanged";
    EXPECT_EQ(e->FindEndOfClassification(99, -1), 99);

    struct ClassCase
    {
        // Classification sees one UTF-16 unit at a time, so the two halves of a surrogate pair are
        // listed separately. Both must be symbols: that is why a word ends in front of an emoji
        // and why neighbouring emoji form one run.
        char16_t c;
        EditClass expected;
    } classes[] = {{u'a', EditClass::LetterLike},
                   {u'\'', EditClass::LetterLike},
                   {u'7', EditClass::LetterLike},
                   {u'\u00E9', EditClass::LetterLike},
                   {u'\u0416', EditClass::LetterLike},
                   {u'\u5B57', EditClass::LetterLike},
                   {u'.', EditClass::Symbol},
                   {u'\u00BD', EditClass::Symbol} /* a number, not a decimal digit */,
                   {char16_t(0xD83D), EditClass::Symbol},
                   {char16_t(0xDE00), EditClass::Symbol},
                   {u' ', EditClass::WhiteSpace},
                   {u'\t', EditClass::WhiteSpace},
                   {u'\r', EditClass::WhiteSpace},
                   {u'\u0085', EditClass::WhiteSpace},
                   {u'\u00A0', EditClass::WhiteSpace},
                   {u'\u2029', EditClass::WhiteSpace},
                   {u'\u205F', EditClass::WhiteSpace}};
    for (const ClassCase& c : classes)
        EXPECT_EQ(e->ClassifyChar(c.c), c.expected) << int(c.c);
}

TEST_F(TextEditorScriptTest, SelectingTheCurrentWordAndDraggingByWordsOrParagraphs)
{
    // The literal is split before "b" because a hex escape takes in all hex digits that follow it,
    // and "\x80b" would be read as one number. The rows above split before "cd" for the same
    // reason. In UTF-16 units the pairs start at 1 and 3, and "b" is at 5.
    ScriptRef<TextEditor> e = Editor("a\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                                     "b",
                                     1, 1);
    e->SelectCurrentWord();
    // Only the last three characters of the state are compared, the caret and anchor. The caret
    // ends up after the run and the anchor at its start.
    EXPECT_EQ(State(*e).substr(State(*e).size() - 3), "5,1") << "two pairs are one run of symbols";
    EXPECT_TRUE(e->wordJustSelected);

    // Paragraph-snapped drag backwards: the anchor lands on the line feed at or before it.
    e = Editor("ab\ncd\nef", 7, 7, true);
    // Whole-word dragging is switched on while the caret is where the drag begins, then the
    // snapping unit is chosen, and then the pointer moves. The selection is later built around
    // that starting place.
    e->MouseDragSelectsWholeWords(true);
    e->DblClickSnap(TextEditor::DblClickSnapping::Paragraphs);
    e->SelectToPosition(Vector2(10, 4)); // index 1
    EXPECT_EQ(e->get_cursorIndex(), 0);
    // The line feeds are at 2 and 5. The drag began at 7, so the anchor goes back to 5 and the
    // line feed itself is part of the selection. The caret, dragged to index 1, finds no line feed
    // before it and goes to 0.
    EXPECT_EQ(e->get_selectIndex(), 5);
    e = Editor("abcd", 3, 3, true);
    e->MouseDragSelectsWholeWords(true);
    e->DblClickSnap(TextEditor::DblClickSnapping::Paragraphs);
    e->SelectToPosition(Vector2(10, 4));
    EXPECT_EQ(e->get_selectIndex(), 0) << "no line feed: the start";

    e = Editor("one two three", 5, 5);
    e->MouseDragSelectsWholeWords(true);
    e->SelectToPosition(Vector2(125, 4)); // index 12, in "three"
    // The drag began inside "two", which covers 4 to 7. Dragging right puts the anchor at the
    // start of that word and the caret at the end of "three", which is also the end of the text.
    EXPECT_EQ(e->get_cursorIndex(), 13);
    EXPECT_EQ(e->get_selectIndex(), 4);
    e->SelectToPosition(Vector2(15, 4)); // index 1 (or 2), in "one"
    EXPECT_EQ(e->get_cursorIndex(), 0);
    // When the drag turns left, the anchor changes from the start of "two" to its end. The word
    // where the drag began therefore stays selected whichever way the pointer goes.
    EXPECT_EQ(e->get_selectIndex(), 7);
}

TEST_F(TextEditorScriptTest, RevealPositionAndScrollOffsetRules)
{
    ScriptRef<TextEditor> e = Editor("abc", 1, 1);
    e->revealCursor = false;
    e->set_cursorIndex(1);
    EXPECT_FALSE(e->revealCursor) << "the same index";
    e->set_text("abcdef");
    EXPECT_FALSE(e->revealCursor) << "a new text";
    // Index 9 is past the six characters and is limited to 6. That differs from the caret's old
    // index 1, so the request to reveal the caret is raised.
    e->set_cursorIndex(9);
    EXPECT_TRUE(e->revealCursor);
    EXPECT_EQ(e->get_cursorIndex(), 6);

    // An offset that this short text would not get by itself, planted so that a recalculation can
    // be noticed.
    e->scrollOffset = Vector2(7, 0);
    e->set_position(Rect(0, 0, 400, 100));
    EXPECT_EQ(e->scrollOffset.x, 7.0f) << "an equal rectangle changes nothing";
    e->revealCursor = true;
    e->set_position(Rect(0, 0, 300, 100));
    EXPECT_EQ(e->scrollOffset.x, 0.0f) << "text narrower than the field";

    // 30 characters in a 100-pixel field: the caret at the end is brought into view.
    e = Editor("abcdefghijklmnopqrstuvwxyz0123", 0, 0);
    e->set_position(Rect(0, 0, 100, 20));
    e->set_cursorIndex(30);
    e->UpdateScrollOffset();
    // The caret is 30 * 10 = 300 pixels along and the field shows 100, so the text scrolls by 200
    // to put the caret at the right edge.
    EXPECT_EQ(e->scrollOffset.x, 200.0f);
    EXPECT_FALSE(e->revealCursor);
    // The update above cleared revealCursor. Moving the caret raises it again, which lets the next
    // update scroll back to the start.
    e->set_cursorIndex(0);
    e->UpdateScrollOffset();
    EXPECT_EQ(e->scrollOffset.x, 0.0f);
    // An offset content puts the caret left of zero: the horizontal offset may go negative.
    m_Style->set_contentOffset(Vector2(-10, -10));
    // The caret does not move here, so the setter would not ask for a reveal and the flag is
    // raised by hand. The caret is now drawn at 0 - 10 = -10, and the offset follows it there.
    e->revealCursor = true;
    e->UpdateScrollOffset();
    EXPECT_EQ(e->scrollOffset.x, -10.0f);

    // Ten lines in a 40-pixel area: a negative vertical offset becomes 0.
    e = Editor("a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 0, 0, true);
    e->set_position(Rect(0, 0, 100, 40));
    e->revealCursor = true;
    e->UpdateScrollOffset();
    EXPECT_EQ(e->scrollOffset.y, 0.0f);
    e->set_cursorIndex(18); // the tenth line
    e->UpdateScrollOffset();
    // The tenth line ends at 160 pixels. Taking off the 40 visible pixels and the 10 by which the
    // content is still shifted up leaves 110.
    EXPECT_EQ(e->scrollOffset.y, 10 * 16.0f - 40.0f - 10.0f);
    // The shift is undone because the style is shared by the editors and is not reset by making a
    // new one.
    m_Style->set_contentOffset(Vector2(0, 0));
}

TEST_F(TextEditorScriptTest, PasswordFieldsNeverReachTheCopyBufferAndBadBufferBytesAreRefused)
{
    // A known value is put in the buffer first, so that a refused copy shows as the value being
    // unchanged.
    GUIUtility::set_systemCopyBuffer("kept");
    ScriptRef<TextEditor> e = Editor("secret", 0, 6);
    e->passwordField = true;
    e->Copy();
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer(), "kept");
    // Cut must not delete what it could not copy: it returns false, and both the text and the
    // selection are kept.
    EXPECT_FALSE(e->Cut());
    EXPECT_EQ(State(*e), "\"secret\" 0,6");
    e->passwordField = false;
    e->Copy();
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer(), "secret");

    CapturedLog log;
    // 0xC3 opens a two-byte character, but "(" cannot be its second byte. Paste has to notice this
    // before it removes the selection, so "secret" stays whole and selected.
    GUIUtility::set_systemCopyBuffer("ab\xC3(");
    EXPECT_FALSE(e->Paste());
    EXPECT_EQ(State(*e), "\"secret\" 0,6");
    EXPECT_EQ(log.Count("not valid UTF-8"), 1u);

    // A carriage return followed by a line feed becomes one space. In the opposite order they are
    // two line ends and become two spaces, hence the double space before "c".
    EXPECT_EQ(TextEditor::ReplaceNewlinesWithSpaces("a\r\nb\n\rc"), "a b  c");
}

TEST_F(TextEditorScriptTest, UndoNeedsABackupAndRestoresTextCaretAndAnchor)
{
    ScriptRef<TextEditor> e = Editor("abc", 1, 2);
    EXPECT_FALSE(e->Undo());
    EXPECT_EQ(State(*e), "\"abc\" 1,2");
    // Undo goes back to the state saved here, so the backup has to be taken before the edit. The
    // replacement then puts the caret and anchor after the new text, at 1 + 3 = 4, and Undo must
    // bring back 1 and 2.
    e->SaveBackup();
    e->ReplaceSelection("XYZ");
    EXPECT_EQ(State(*e), "\"aXYZc\" 4,4");
    EXPECT_TRUE(e->Undo());
    EXPECT_EQ(State(*e), "\"abc\" 1,2");
}

TEST_F(TextEditorScriptTest, TheKeyTableHas37DistinctKeysAndCapsLockChangesNothing)
{
    const auto bindings = TextEditor::KeyBindings();
    ASSERT_EQ(bindings.size(), 37u);
    // Keys are compared as parsed events and not as strings, since two different spellings could
    // stand for the same key and leave one of the bindings unreachable.
    for (size_t i = 0; i < bindings.size(); ++i)
        for (size_t j = i + 1; j < bindings.size(); ++j)
            EXPECT_FALSE(Event::KeyboardEvent(bindings[i].key)->Equals(Event::KeyboardEvent(bindings[j].key).Get()))
                << bindings[i].key << " and " << bindings[j].key;

    for (const TextEditor::KeyBinding& binding : bindings)
    {
        SCOPED_TRACE(binding.key);
        GUIUtility::set_systemCopyBuffer("q");
        // The caret at 10 is in "three" and the anchor at 6 is in "two", so the selection crosses
        // the line feed. Word, line, selection and clipboard operations all have something to act
        // on.
        ScriptRef<TextEditor> byOperation = Editor("one two\nthree four", 10, 6, true);
        byOperation->PerformOperation(binding.op);
        const std::string bufferByOperation = GUIUtility::get_systemCopyBuffer();

        // The run by operation may have cut or copied, so the buffer is set again to give the run
        // by key the same start.
        GUIUtility::set_systemCopyBuffer("q");
        ScriptRef<TextEditor> byKey = Editor("one two\nthree four", 10, 6, true);
        ScriptRef<Event> key = Event::KeyboardEvent(binding.key);
        // Caps Lock is added to the modifiers the binding needs. The lookup has to ignore it, yet
        // leave the event exactly as it came in, which the check after the call confirms.
        const int modifiers = key->get_modifiers() | EventModifiers::CapsLock;
        key->set_modifiers(modifiers);
        EXPECT_TRUE(byKey->HandleKeyEvent(*key));
        EXPECT_EQ(key->get_modifiers(), modifiers) << "modifiers restored";
        EXPECT_EQ(State(*byKey), State(*byOperation));
        EXPECT_EQ(GUIUtility::get_systemCopyBuffer(), bufferByOperation);
    }
    ScriptRef<Event> unbound = Event::KeyboardEvent("^q");
    EXPECT_FALSE(Editor("abc", 0, 0)->HandleKeyEvent(*unbound));
}

TEST_F(TextEditorScriptTest, ValuesWithoutAnOperationOnlyLogALine)
{
    // The four gaps in the numbering, the first value past the end, and a negative one. The log is
    // captured anew for each value, so the count of one belongs to that value alone.
    for (int value : {8, 9, 24, 25, 46, -1})
    {
        CapturedLog log;
        ScriptRef<TextEditor> e = Editor("abc", 1, 1);
        EXPECT_FALSE(e->PerformOperation(static_cast<EditOp>(value)));
        EXPECT_EQ(State(*e), "\"abc\" 1,1");
        EXPECT_EQ(log.Count("no editing operation has the value " + std::to_string(value)), 1u);
    }
}

TEST_F(TextEditorScriptTest, ACompositionIsDrawnInPlaceOfTheSelectionAndTheTextComesBack)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        GTEST_SKIP() << "no input manager in this harness";
    ScriptRef<TextEditor> e = Editor("abcdef", 2, 4);
    input->SetCompositionString("xy");
    // The composed text takes the place of "cd" just for the drawing, giving "abxyef". The caret
    // stands after "y" at index 4, which is 40 pixels. Afterwards the content, the text and the
    // style's clip offset must be as they were.
    e->DrawCursor("abcdef");
    EXPECT_EQ(e->get_content()->get_text(), "abcdef");
    EXPECT_EQ(e->get_text(), "abcdef");
    EXPECT_EQ(e->cursorPixelPosition.x, 40.0f) << "the caret after the two composed characters";
    EXPECT_EQ(input->GetCompositionCursorPos().x, 40.0f);
    // The position for the input method is at the bottom of the caret's line, one line height of
    // 16 pixels down.
    EXPECT_EQ(input->GetCompositionCursorPos().y, 16.0f);
    EXPECT_EQ(m_Style->get_clipOffset().x, 0.0f);
}

TEST_F(TextEditorScriptTest, MovingTheSelectionToTheDropCaret)
{
    ScriptRef<TextEditor> e = Editor("abcdef", 1, 3); // "bc"
    e->altCursorIndex = 5;
    // The drop index refers to the text before the move. Removing "bc" shifts the index from 5 to
    // 3, and inserting there into "adef" gives "adebcf". Without the shift the text would land in
    // the wrong place. Afterwards -1 stands for no drop caret.
    e->MoveSelectionToAltCursor();
    EXPECT_EQ(e->get_text(), "adebcf");
    EXPECT_EQ(e->altCursorIndex, -1);
    e = Editor("abcdef", 4, 6); // "ef" before "a"
    // A drop in front of the selection needs no shift, because the removed text lies after it.
    e->altCursorIndex = 0;
    e->MoveSelectionToAltCursor();
    EXPECT_EQ(e->get_text(), "efabcd");
}
} // namespace
} // namespace OrvaneEngine
