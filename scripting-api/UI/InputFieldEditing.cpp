// The input field's focus, key loop, caret movement, deletion, clipboard and pointer selection,
// and the touch keyboard's per-frame synchronisation.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Application.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Input.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/InputFieldLayout.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>

namespace OrvaneEngine::UI
{
using namespace InputFieldLayout;
using EventSystems::EventSystem;
using EventSystems::PointerEventData;

namespace
{
// The keys that KeyPressed handles by code. Letter keys are matched with their lower-case
// character literals instead.
enum KeyCode : int
{
    kBackspace = 8,
    kReturn = 13,
    kEscape = 27,
    kDelete = 127,
    kUpArrow = 273,
    kDownArrow = 274,
    kRightArrow = 275,
    kLeftArrow = 276,
    kHome = 278,
    kEnd = 279,
    kKeypadEnter = 271,
};
} // namespace

// ---- Positions ----

// Without an input manager (a field driven alone) nothing is being composed.
int InputField::CompositionLength() const
{
    if (GetManagerPtrFromContext(ManagerContext::kInputManager) == nullptr)
        return 0;
    // Counted in UTF-16 units, the measure of m_Text and its positions, and not in the bytes of
    // the UTF-8 string.
    return static_cast<int>(UTF16UnitCount(Input::get_compositionString()));
}

// Into [0, length], and off the second half of a surrogate pair.
int InputField::ClampPos(int pos) const
{
    const int length = static_cast<int>(m_Text.size());
    pos = std::clamp(pos, 0, length);
    // In a text made of one pair, position 1 becomes 0 while 0 and 2 stay, so erasing or inserting
    // at a clamped position cannot split a pair.
    if (pos > 0 && pos < length && IsHigh(m_Text[pos - 1]) && IsLow(m_Text[pos]))
        --pos;
    return pos;
}

// The stored positions may be stale (text shortened by code keeps the select position): reads
// clamp them into the text.
int InputField::caretPositionInternal() const
{
    // The composition is added after clamping, so the result can exceed the text: length 4, caret
    // 4 and a composition of 2 give 6. Code that indexes m_Text must clamp it again.
    return ClampPos(m_CaretPos) + CompositionLength();
}

void InputField::setCaretPositionInternal(int value)
{
    m_CaretPos = ClampPos(value);
}

int InputField::caretSelectPositionInternal() const
{
    return ClampPos(m_CaretSelectPos) + CompositionLength();
}

void InputField::setCaretSelectPositionInternal(int value)
{
    m_CaretSelectPos = ClampPos(value);
}

bool InputField::get_hasTextSelection() const
{
    // Both sides include the composition length, so it cancels out and composing does not count as
    // a selection.
    return caretPositionInternal() != caretSelectPositionInternal();
}

// The public caret is the select position, the end that moves when a selection is extended.
int InputField::get_caretPosition() const
{
    return m_CaretSelectPos + CompositionLength();
}

// Setting both ends to one value also drops a selection. During composition both setters ignore
// the call.
void InputField::set_caretPosition(int value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

int InputField::get_selectionAnchorPosition() const
{
    return ClampPos(m_CaretPos) + CompositionLength();
}

void InputField::set_selectionAnchorPosition(int value)
{
    // The composition is shown at m_CaretPos, so moving the anchor now would move the unfinished
    // text with it.
    if (CompositionLength() != 0)
        return;
    m_CaretPos = ClampPos(value);
}

int InputField::get_selectionFocusPosition() const
{
    return ClampPos(m_CaretSelectPos) + CompositionLength();
}

void InputField::set_selectionFocusPosition(int value)
{
    if (CompositionLength() != 0)
        return;
    m_CaretSelectPos = ClampPos(value);
}

// ---- Focus ----

bool InputField::InPlaceEditing() const
{
    return !TouchScreenKeyboard::get_isSupported();
}

// Only requests focus: the flag is picked up by the next LateUpdate, which does the work in
// ActivateInputFieldInternal, or drops the request if the field is already being edited.
void InputField::ActivateInputField()
{
    Text* text = m_TextComponent.Get();
    if (!AliveScript(text) || !text->get_font() || !IsActive() || !IsInteractable())
        return;
    // The field is still being edited but its keyboard was put away: it is brought back and given
    // the current text.
    if (m_AllowInput && m_Keyboard && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(get_text());
    }
    m_ShouldActivateNextUpdate = true;
}

// Takes the selection, opens the touch keyboard or turns on the input method, then starts editing.
// Without a live event system nothing changes and the field stays unfocused.
void InputField::ActivateInputFieldInternal()
{
    EventSystem* current = EventSystem::get_current();
    if (!AliveScript(current))
        return;
    // Selecting may come back through OnSelect and set the activation flag again; the next
    // LateUpdate clears it without a second activation, because m_AllowInput is set by then.
    if (EventSystems::NativeGameObject(current->get_currentSelectedGameObject()) != GameObjectOf(this))
        current->SetSelectedGameObject(EventSystems::GameObjectHandleOf(this));
    if (TouchScreenKeyboard::get_isSupported())
    {
        TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        const bool multiLine = m_LineType != SingleLine;
        if (m_InputType == PasswordInput)
            m_Keyboard = TouchScreenKeyboard::Open(get_text(), m_KeyboardType, false, multiLine, true);
        else
            m_Keyboard = TouchScreenKeyboard::Open(get_text(), m_KeyboardType, m_InputType == AutoCorrect, multiLine);
        MoveTextEnd(false);
    }
    else
    {
        Input::set_imeCompositionMode(1);
        OnFocus();
    }
    // Must be set before the two calls at the end: SetCaretVisible returns without it, and
    // UpdateLabel would reset the window.
    m_AllowInput = true;
    // Kept so that DeactivateInputField can restore it when editing is cancelled.
    m_TextBeforeEdit = m_Text;
    m_WasCanceled = false;
    // Drops half a pair left over from an earlier session, which would otherwise join the first
    // low half typed now.
    m_PendingHighSurrogate = 0;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::OnSelect(EventSystems::BaseEventData& eventData)
{
    Selectable::OnSelect(eventData);
    if (get_shouldActivateOnSelect())
        ActivateInputField();
}

void InputField::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != PointerEventData::InputButton::Left)
        return;
    ActivateInputField();
}

void InputField::OnSubmit(EventSystems::BaseEventData&)
{
    // While editing, submit does not ask for another activation.
    if (IsActive() && IsInteractable() && !m_AllowInput)
        m_ShouldActivateNextUpdate = true;
}

// Ends editing: hides the keyboard, restores the text after a cancel, sends the submit event and
// removes the caret. The first test makes repeated calls harmless, so one end of editing sends
// submit once even if a deselect follows.
void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    // Lets DoStateTransition pass the real states through again.
    m_HasDoneFocusTransition = false;
    m_AllowInput = false;
    m_PendingHighSurrogate = 0;
    if (Graphic* placeholder = m_Placeholder.Get(); AliveScript(placeholder))
        BehaviourRef(placeholder).set_enabled(m_Text.empty());
    if (AliveScript(m_TextComponent.Get()) && IsInteractable())
    {
        // The old text is put back before SendOnSubmit, so the event is sent with the restored
        // text in place.
        if (m_WasCanceled)
            SetTextUnits(m_TextBeforeEdit);
        if (m_Keyboard)
        {
            m_Keyboard->set_active(false);
            m_Keyboard = nullptr;
        }
        m_CaretPos = m_CaretSelectPos = 0;
        SendOnSubmit();
        Input::set_imeCompositionMode(0);
    }
    // With m_AllowInput cleared, the rebuild produces an empty mesh and the caret or highlight
    // disappears.
    MarkGeometryAsDirty();
}

void InputField::OnDeselect(EventSystems::BaseEventData& eventData)
{
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

// The first press goes through and sets the flag; from then on each requested state is replaced by
// Highlighted until DeactivateInputField clears it. A focused field therefore keeps its
// highlighted look when the pointer leaves.
void InputField::DoStateTransition(SelectionState state, bool instant)
{
    if (m_HasDoneFocusTransition)
        state = Highlighted;
    else if (state == Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

// ---- Per frame ----

void InputField::LateUpdate()
{
    StepCaretBlink();
    if (m_ShouldActivateNextUpdate)
    {
        // Cleared before activating, so a request made during activation is kept for the next
        // frame.
        m_ShouldActivateNextUpdate = false;
        if (!m_AllowInput)
        {
            ActivateInputFieldInternal();
            return;
        }
    }
    // What follows serves only the touch keyboard. With in-place editing, keys arrive through
    // OnUpdateSelected.
    if (InPlaceEditing() || !m_AllowInput)
        return;
    AssignPositioningIfNeeded();
    UpdateKeyboard();
}

// Called once a frame while a touch keyboard is in use: copies its text into the field, writes
// corrections back, and ends editing when it closes, is cancelled or is done.
void InputField::UpdateKeyboard()
{
    if (!m_Keyboard || !m_Keyboard->get_active())
    {
        if (m_Keyboard)
        {
            // The last text is read before OnDeselect, because deactivation releases m_Keyboard.
            if (!m_ReadOnly)
                set_text(m_Keyboard->get_text());
            // Recorded before OnDeselect, which reads it to decide whether the earlier text is
            // restored.
            if (m_Keyboard->get_wasCanceled())
                m_WasCanceled = true;
        }
        OnDeselect(*Scripting::New<EventSystems::BaseEventData>(nullptr));
        return;
    }
    const std::string kbText = m_Keyboard->get_text();
    if (kbText != get_text())
    {
        // A read-only field overwrites whatever was typed on the keyboard.
        if (m_ReadOnly)
            m_Keyboard->set_text(get_text());
        else if (!IsWellFormedUTF8(kbText))
        {
            // Nothing the keyboard sent is taken; it is shown the field's text again.
            Debug::LogWarning("Input field: keyboard text that is not valid UTF-8 was refused");
            m_Keyboard->set_text(get_text());
        }
        else
        {
            const std::u16string units = UTF8ToUTF16Units(kbText);
            if (RebuildFromKeyboardText(units))
            {
                // The keyboard is shown the accepted text, without the line feed and within the
                // limit, before it is closed.
                m_Keyboard->set_text(get_text());
                OnDeselect(*Scripting::New<EventSystems::BaseEventData>(nullptr));
                return;
            }
            // Validation or the limit changed something. Writing the result back makes both sides
            // equal, so the same text is not processed again next frame.
            if (m_Text != units)
                m_Keyboard->set_text(get_text());
            SendOnValueChangedAndUpdateLabel();
        }
    }
    // The pointer is tested again because a listener of the change event may have ended editing
    // and released the keyboard.
    if (m_Keyboard && m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(*Scripting::New<EventSystems::BaseEventData>(nullptr));
    }
}

// The keyboard's text, taken again from the start: each unit validated (a pair as one), line
// breaks made line feeds, the limit applied, the caret at the end. True when a line feed ended
// a submit-on-Return field, with the text built before it.
bool InputField::RebuildFromKeyboardText(const std::u16string& units)
{
    // As the text setter does: the caret stands at the new text's end while it is validated, so
    // a caret left at 0 does not let a minus sign in after the first digit.
    m_CaretPos = m_CaretSelectPos = static_cast<int>(units.size());
    m_Text.clear();
    for (size_t i = 0; i < units.size(); ++i)
    {
        char16_t c = units[i];
        if (IsHigh(c) && i + 1 < units.size() && IsLow(units[i + 1]))
        {
            const int pos = static_cast<int>(m_Text.size());
            // Both halves are validated at the same position, since neither has been added yet. If
            // either comes back as something else, the whole pair is left out.
            const char16_t high = ValidateOne(m_Text, pos, c);
            const char16_t low = ValidateOne(m_Text, pos, units[i + 1]);
            if (IsHigh(high) && IsLow(low))
                m_Text += {high, low};
            ++i;
            continue;
        }
        if (c == u'\r' || c == 3)
            c = u'\n';
        c = ValidateOne(m_Text, static_cast<int>(m_Text.size()), c);
        // The text up to the break ends editing; it keeps to the limit as a whole text does.
        if (m_LineType == MultiLineSubmit && c == u'\n')
        {
            CutToLimitWithCaretAtEnd();
            return true;
        }
        // Zero means the validator refused the unit. Lone halves are dropped as well, so the text
        // holds only complete pairs.
        if (c != 0 && !IsHigh(c) && !IsLow(c))
            m_Text += c;
    }
    CutToLimitWithCaretAtEnd();
    return false;
}

// A limit of zero or less means no limit. The caret is set after the cut, so it is clamped against
// the final length.
void InputField::CutToLimitWithCaretAtEnd()
{
    if (m_CharacterLimit > 0 && static_cast<int>(m_Text.size()) > m_CharacterLimit)
    {
        size_t n = static_cast<size_t>(m_CharacterLimit);
        // With limit 3 and the units "a", "b", high, low, the cut would keep the high half alone;
        // stepping back leaves "ab".
        if (IsHigh(m_Text[n - 1]))
            --n;
        m_Text.resize(n);
    }
    setCaretSelectPositionInternal(static_cast<int>(m_Text.size()));
    setCaretPositionInternal(static_cast<int>(m_Text.size()));
}

// ---- Keys ----

void InputField::OnUpdateSelected(EventSystems::BaseEventData& eventData)
{
    if (!m_AllowInput)
        return;
    bool consumed = false;
    // Handles every waiting event in one frame, reusing a single event object, so fast typing is
    // not spread over several frames.
    while (Event::PopEvent(m_ProcessingEvent))
    {
        const EventType raw = m_ProcessingEvent.get_rawType();
        if (raw == EventType::KeyDown)
        {
            consumed = true;
            if (KeyPressed(m_ProcessingEvent) == Finish)
            {
                DeactivateInputField();
                // Events after the one that ended editing are left in the queue.
                break;
            }
        }
        else if ((raw == EventType::ValidateCommand || raw == EventType::ExecuteCommand) &&
                 m_ProcessingEvent.get_commandName() == kSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
    }
    // One refresh after the whole batch. The arrow-key moves and SelectAll only set positions, so
    // this call is what makes them visible.
    if (consumed)
        UpdateLabel();
    eventData.Use();
}

// Returns Finish when the key ends editing, otherwise Continue. Keys not handled by the switch,
// and letters without the exact modifier, fall through to KeyLoopCharacter as typed text.
InputField::EditResult InputField::KeyPressed(const Event& evt)
{
    const int modifiers = evt.get_modifiers();
    const int platform = Application::get_platform();
    // On these platforms shortcuts use the Command key, elsewhere Control.
    const bool commandIsCommand = platform == 0 || platform == 1 || platform == 3;
    const bool command = (modifiers & (commandIsCommand ? EventModifiers::Command : EventModifiers::Control)) != 0;
    const bool shift = (modifiers & EventModifiers::Shift) != 0;
    const bool alt = (modifiers & EventModifiers::Alt) != 0;
    // Alt is excluded because AltGr is often reported as Control with Alt; such a key must type
    // its character and not run a shortcut.
    const bool commandOnly = command && !alt && !shift;
    switch (evt.get_keyCode())
    {
    case kBackspace:
        Backspace();
        return Continue;
    case kDelete:
        ForwardSpace();
        return Continue;
    case kHome:
        MoveTextStart(shift);
        return Continue;
    case kEnd:
        MoveTextEnd(shift);
        return Continue;
    case 'a':
        if (commandOnly)
        {
            SelectAll();
            return Continue;
        }
        break;
    case 'c':
        if (commandOnly)
        {
            // A password field puts an empty string on the clipboard instead of its contents.
            set_clipboard(m_InputType != PasswordInput ? UTF16UnitsToUTF8(GetSelectedString()) : std::string());
            return Continue;
        }
        break;
    case 'v':
        if (commandOnly)
        {
            Append(get_clipboard());
            return Continue;
        }
        break;
    case 'x':
        if (commandOnly)
        {
            // Copied before Delete, which collapses the selection. Delete sends no change event
            // itself, so it is sent here.
            set_clipboard(m_InputType != PasswordInput ? UTF16UnitsToUTF8(GetSelectedString()) : std::string());
            Delete();
            SendOnValueChangedAndUpdateLabel();
            return Continue;
        }
        break;
    case kLeftArrow:
        MoveLeft(shift, command);
        return Continue;
    case kRightArrow:
        MoveRight(shift, command);
        return Continue;
    case kUpArrow:
        MoveUp(shift);
        return Continue;
    case kDownArrow:
        MoveDown(shift);
        return Continue;
    case kReturn:
    case kKeypadEnter:
        // Only MultiLineNewline lets Return go on as a character; the other line types finish
        // editing.
        if (m_LineType != MultiLineNewline)
            return Finish;
        break;
    case kEscape:
        // Makes DeactivateInputField restore the text from before the edit.
        m_WasCanceled = true;
        return Finish;
    default:
        break;
    }
    KeyLoopCharacter(evt.get_character());
    return Continue;
}

// A pair arrives as two key events: the first half waits for the second.
void InputField::KeyLoopCharacter(char16_t c)
{
    if (IsHigh(c))
    {
        m_PendingHighSurrogate = c;
        return;
    }
    if (IsLow(c))
    {
        const char16_t high = m_PendingHighSurrogate;
        m_PendingHighSurrogate = 0;
        // A low half with no waiting high half is dropped, so no lone half enters the text.
        if (high != 0)
            Append(std::u16string{high, c});
        return;
    }
    // Any other character breaks up the pair, so a waiting half is forgotten.
    m_PendingHighSurrogate = 0;
    // Single-line fields take neither tabs nor line breaks.
    if (!get_multiLine() && (c == u'\t' || c == u'\r' || c == u'\n'))
        return;
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    // A key event without a character during composition means the unfinished text may have
    // changed, so the label is redrawn.
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
}

// Tab and line feed pass without asking the font, since they need no glyph. Other characters are
// accepted only if the font has them.
bool InputField::IsValidChar(char16_t c) const
{
    if (c == 127)
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    Text* text = m_TextComponent.Get();
    return AliveScript(text) && text->get_font() && text->get_font().HasCharacter(c);
}

// ---- Caret movement ----

void InputField::SelectAll()
{
    // The anchor goes to the end and the focus to the start, so the window, which follows the
    // focus, shows the beginning of a long text.
    setCaretPositionInternal(static_cast<int>(m_Text.size()));
    setCaretSelectPositionInternal(0);
}

void InputField::MoveTextStart(bool shift)
{
    if (shift)
        setCaretSelectPositionInternal(0);
    else
    {
        setCaretPositionInternal(0);
        // Reads the anchor back so that both ends hold the same clamped position.
        setCaretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int length = static_cast<int>(m_Text.size());
    if (shift)
        setCaretSelectPositionInternal(length);
    else
    {
        setCaretPositionInternal(length);
        setCaretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

// Without shift, a selection is first collapsed to its right end and the caret goes no further:
// with 2 to 5 selected it lands on 5.
void InputField::MoveRight(bool shift, bool ctrl)
{
    if (get_hasTextSelection() && !shift)
    {
        const int to = std::max(caretPositionInternal(), caretSelectPositionInternal());
        setCaretSelectPositionInternal(to);
        setCaretPositionInternal(to);
        return;
    }
    int target = 0;
    if (ctrl)
        target = FindtNextWordBegin();
    else
    {
        // Over a pair in one step.
        const int from = ClampPos(caretSelectPositionInternal());
        target = from + 1;
        // Stepping by one would land inside the pair, and ClampPos would put the caret back where
        // it was, so it could never get past.
        if (from + 1 < static_cast<int>(m_Text.size()) && IsHigh(m_Text[from]) && IsLow(m_Text[from + 1]))
            target = from + 2;
    }
    if (shift)
        setCaretSelectPositionInternal(target);
    else
    {
        setCaretPositionInternal(target);
        setCaretSelectPositionInternal(target);
    }
}

// Without shift, a selection collapses to its left end. At position 0 the target is -1, which the
// setters clamp to 0.
void InputField::MoveLeft(bool shift, bool ctrl)
{
    if (get_hasTextSelection() && !shift)
    {
        const int to = std::min(caretPositionInternal(), caretSelectPositionInternal());
        setCaretSelectPositionInternal(to);
        setCaretPositionInternal(to);
        return;
    }
    // ClampPos moves a position inside a pair to its start, so one step back passes a pair.
    const int target = ctrl ? FindtPrevWordBegin() : caretSelectPositionInternal() - 1;
    if (shift)
        setCaretSelectPositionInternal(target);
    else
    {
        setCaretPositionInternal(target);
        setCaretSelectPositionInternal(target);
    }
}

// Finds the next separator and returns the position after it: with a separator at index 2 and the
// caret at 0 the result is 3. The search starts one past the caret, so a separator directly at the
// caret is skipped.
int InputField::FindtNextWordBegin() const
{
    const int length = static_cast<int>(m_Text.size());
    const int from = caretSelectPositionInternal() + 1;
    if (from >= length)
        return length;
    const size_t found = m_Text.find_first_of(std::u16string_view(kWordSeparators, 6), static_cast<size_t>(from));
    return found == std::u16string::npos ? length : static_cast<int>(found) + 1;
}

// The search starts two before the caret to pass the separator just in front of the current word.
// With separators at 2 and 5 and the caret at 6, it starts at 4, finds 2 and returns 3.
int InputField::FindtPrevWordBegin() const
{
    const int from = caretSelectPositionInternal() - 2;
    if (from < 0)
        return 0;
    // The caret value may include a composition and lie past the text, so the start is limited to
    // the last unit.
    const size_t start = std::min(static_cast<size_t>(from), m_Text.empty() ? 0 : m_Text.size() - 1);
    const size_t found = m_Text.find_last_of(std::u16string_view(kWordSeparators, 6), start);
    return found == std::u16string::npos ? 0 : static_cast<int>(found) + 1;
}

// Collapses a selection to its earlier end unless shift is held, then moves one line up; a
// single-line field goes to the start. With shift the anchor stays, so the selection grows or
// shrinks.
void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    if (get_hasTextSelection() && !shift)
    {
        const int to = std::min(caretPositionInternal(), caretSelectPositionInternal());
        setCaretPositionInternal(to);
        setCaretSelectPositionInternal(to);
    }
    const int target = get_multiLine() ? LineUpCharacterPosition(caretSelectPositionInternal(), goToFirstChar) : 0;
    if (!shift)
        setCaretPositionInternal(target);
    setCaretSelectPositionInternal(target);
}

// The mirror of MoveUp: collapses to the later end, and in a single-line field goes to the end of
// the text.
void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (get_hasTextSelection() && !shift)
    {
        const int to = std::max(caretPositionInternal(), caretSelectPositionInternal());
        setCaretPositionInternal(to);
        setCaretSelectPositionInternal(to);
    }
    const int target = get_multiLine() ? LineDownCharacterPosition(caretSelectPositionInternal(), goToLastChar)
                                       : static_cast<int>(m_Text.size());
    if (!shift)
        setCaretPositionInternal(target);
    setCaretSelectPositionInternal(target);
}

// Uses the generator that UpdateLabel filled with the whole text, so indices are positions in the
// field. Edits made since that refresh are not in it yet.
int InputField::LineUpCharacterPosition(int fromPos, bool goToFirstChar)
{
    TextGenerator& gen = get_cachedInputTextGenerator();
    if (fromPos > gen.get_characterCountVisible() || LineCount(gen) == 0)
        return 0;
    const UICharInfo origin = CharAt(gen, fromPos);
    const int line = DetermineCharacterLine(fromPos, gen);
    // On the first line the caret stays, unless the caller wants the text's start, as dragging
    // above the field does.
    if (line <= 0)
        return goToFirstChar ? 0 : fromPos;
    // Picks the first character of the line above whose cursor is at or right of the current one.
    // With x 40 and cursors at 0, 15, 30, 45 that is the fourth. A shorter line gives its last
    // position.
    const int end = LineAt(gen, line).startCharIdx - 1;
    for (int i = LineAt(gen, line - 1).startCharIdx; i < end; ++i)
        if (CharAt(gen, i).cursorPos.x >= origin.cursorPos.x)
            return i;
    return end;
}

// Same column search as LineUpCharacterPosition, one line down. A position at or past the visible
// count gives the text's length.
int InputField::LineDownCharacterPosition(int fromPos, bool goToLastChar)
{
    TextGenerator& gen = get_cachedInputTextGenerator();
    const int length = static_cast<int>(m_Text.size());
    if (fromPos >= gen.get_characterCountVisible() || LineCount(gen) == 0)
        return length;
    const UICharInfo origin = CharAt(gen, fromPos);
    const int line = DetermineCharacterLine(fromPos, gen);
    if (line + 1 >= LineCount(gen))
        return goToLastChar ? length : fromPos;
    const int end = GetLineEndPosition(gen, line + 1);
    for (int i = LineAt(gen, line + 1).startCharIdx; i < end; ++i)
        if (CharAt(gen, i).cursorPos.x >= origin.cursorPos.x)
            return i;
    return end;
}

// ---- Deletion and clipboard ----

void InputField::Delete()
{
    if (m_ReadOnly)
        return;
    // Clamping removes any composition length, so the erase stays within m_Text.
    const int caret = ClampPos(caretPositionInternal());
    const int select = ClampPos(caretSelectPositionInternal());
    if (caret == select)
        return;
    if (caret < select)
    {
        m_Text.erase(static_cast<size_t>(caret), static_cast<size_t>(select - caret));
        // Only the later end has to move; the earlier one already stands where the text was
        // removed. The selection is then empty.
        setCaretSelectPositionInternal(caret);
    }
    else
    {
        m_Text.erase(static_cast<size_t>(select), static_cast<size_t>(caret - select));
        setCaretPositionInternal(select);
    }
}

// Deletes the selection, or the character before the caret. At the start of the text it returns
// without sending a change event.
void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (get_hasTextSelection())
        Delete();
    else
    {
        const int caret = ClampPos(caretPositionInternal());
        if (caret <= 0)
            return;
        // A whole pair is removed at once: with "a", high, low and the caret at 3, the width is 2
        // and "a" remains.
        const int width = caret >= 2 && IsLow(m_Text[caret - 1]) && IsHigh(m_Text[caret - 2]) ? 2 : 1;
        m_Text.erase(static_cast<size_t>(caret - width), static_cast<size_t>(width));
        setCaretSelectPositionInternal(caret - width);
        setCaretPositionInternal(caret - width);
    }
    SendOnValueChangedAndUpdateLabel();
}

// Deletes the selection, or the character after the caret. The caret keeps its place because the
// text behind it moves up.
void InputField::ForwardSpace()
{
    if (m_ReadOnly)
        return;
    if (get_hasTextSelection())
        Delete();
    else
    {
        const int caret = ClampPos(caretPositionInternal());
        const int length = static_cast<int>(m_Text.size());
        if (caret >= length)
            return;
        const int width = caret + 1 < length && IsHigh(m_Text[caret]) && IsLow(m_Text[caret + 1]) ? 2 : 1;
        m_Text.erase(static_cast<size_t>(caret), static_cast<size_t>(width));
    }
    SendOnValueChangedAndUpdateLabel();
}

std::u16string InputField::GetSelectedString() const
{
    if (!get_hasTextSelection())
        return std::u16string();
    // Either end may come first, so the smaller one starts the substring.
    const int a = ClampPos(caretPositionInternal());
    const int b = ClampPos(caretSelectPositionInternal());
    const int from = std::min(a, b);
    return m_Text.substr(static_cast<size_t>(from), static_cast<size_t>(std::max(a, b) - from));
}

std::string InputField::get_clipboard() const
{
    return GUIUtility::get_systemCopyBuffer();
}

void InputField::set_clipboard(const std::string& value)
{
    GUIUtility::set_systemCopyBuffer(value);
}

// ---- Pointer ----

bool InputField::MayDrag(const PointerEventData& eventData) const
{
    // Shared test of the pointer handlers. While a touch keyboard is held the pointer does not
    // move the caret or select.
    return IsActive() && IsInteractable() && eventData.button == PointerEventData::InputButton::Left &&
           AliveScript(m_TextComponent.Get()) && !m_Keyboard;
}

// The first press selects the field and leaves the caret alone; a press on a field already being
// edited places the caret. With a touch keyboard the press goes through OnSelect instead.
void InputField::OnPointerDown(PointerEventData& eventData)
{
    if (!MayDrag(eventData))
        return;
    if (EventSystem* current = EventSystem::get_current(); AliveScript(current))
        current->SetSelectedGameObject(EventSystems::GameObjectHandleOf(this), &eventData);
    // Remembered before the base class handles the press, so the test below refers to the state
    // before it.
    const bool hadFocus = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    if (!InPlaceEditing() && (!m_Keyboard || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocus)
    {
        Vector2 local;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(),
                                                                 eventData.position,
                                                                 eventData.get_pressEventCamera().GetWrapper(), local);
        // The hit index counts from the first shown character: index 3 in a window that starts at
        // 10 is position 13.
        const int p = GetCharacterIndexFromPosition(local) + m_DrawStart;
        setCaretPositionInternal(p);
        setCaretSelectPositionInternal(p);
    }
    UpdateLabel();
    eventData.Use();
}

void InputField::OnBeginDrag(PointerEventData& eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(PointerEventData& eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(PointerEventData& eventData)
{
    if (!MayDrag(eventData))
        return;
    const RectTransformRef rect = m_TextComponent->get_rectTransform();
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, eventData.position,
                                                             eventData.get_pressEventCamera().GetWrapper(), local);
    // Only the focus follows the pointer. The anchor stays where the press put it, and the range
    // between them is the selection.
    setCaretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(
        rect, eventData.position, eventData.get_pressEventCamera().GetWrapper());
    // The null test keeps a single scroll routine running however many drag events arrive outside
    // the rectangle; the routine clears the reference when it ends.
    if (m_DragPositionOutOfBounds && m_DragCoroutine.Get() == nullptr)
        m_DragCoroutine =
            MonoBehaviourRef(this).StartCoroutine(MouseDragOutsideRect(ScriptRef<PointerEventData>(&eventData)));
    eventData.Use();
}

// Keeps extending the selection while the pointer rests outside the field, when no new drag events
// arrive. It stops once the drag ends, the pointer is back inside or the text component is gone.
System::Collections::EnumeratorRoutine InputField::MouseDragOutsideRect(ScriptRef<PointerEventData> eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds && AliveScript(m_TextComponent.Get()))
    {
        const RectTransformRef rect = m_TextComponent->get_rectTransform();
        Vector2 local;
        // Converted anew on each step, so the direction follows the event data's current position.
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, eventData->position,
                                                                 eventData->get_pressEventCamera().GetWrapper(), local);
        const Rect box = rect.get_rect();
        if (get_multiLine())
        {
            if (local.y > box.get_yMax())
                MoveUp(true, true);
            else if (local.y < box.get_yMin())
                MoveDown(true, true);
        }
        else if (local.x < box.get_xMin())
            MoveLeft(true, false);
        else if (local.x > box.get_xMax())
            MoveRight(true, false);
        // The moves change positions only; this scrolls the window and redraws the label.
        UpdateLabel();
        // One line every 0.1 s, or one character every 0.05 s in a single-line field.
        co_yield WaitForSeconds(get_multiLine() ? 0.1f : 0.05f);
    }
    // Lets OnDrag start a new routine the next time the pointer leaves.
    m_DragCoroutine = ScriptRef<Coroutine>();
}

// Returns an index within the shown window, because it reads the Text's own generator; callers add
// m_DrawStart. Above the first line it gives 0, below the last one the visible count.
int InputField::GetCharacterIndexFromPosition(const Vector2& pos)
{
    TextGenerator& gen = m_TextComponent->get_cachedTextGenerator();
    if (LineCount(gen) == 0)
        return 0;
    const int line = GetUnclampedCharacterLineFromPosition(pos, gen);
    if (line < 0)
        return 0;
    if (line >= LineCount(gen))
        return gen.get_characterCountVisible();
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    const int end = GetLineEndPosition(gen, line);
    const int visible = gen.get_characterCountVisible();
    for (int i = LineAt(gen, line).startCharIdx; i < end && i < visible; ++i)
    {
        const UICharInfo info = CharAt(gen, i);
        const float x = info.cursorPos.x / ppu;
        const float distToStart = pos.x - x;
        const float distToEnd = x + info.charWidth / ppu - pos.x;
        // The nearer edge decides. For a character from 10 to 18, x 13 gives this index, and x 15
        // goes on to the next one.
        if (distToStart < distToEnd)
            return i;
    }
    return end;
}

// Returns -1 for a point above the text and the line count for one below it; the caller turns both
// into positions.
int InputField::GetUnclampedCharacterLineFromPosition(const Vector2& pos, TextGenerator& gen) const
{
    if (!get_multiLine())
        return 0;
    const float y = pos.y * m_TextComponent->get_pixelsPerUnit();
    float lastBottom = 0.0f;
    const int count = LineCount(gen);
    for (int i = 0; i < count; ++i)
    {
        const UILineInfo& line = gen.get_lines()[static_cast<size_t>(i)];
        const float top = line.topY;
        const float bottom = top - static_cast<float>(line.height);
        if (y > top)
            return y > top - 0.5f * (top - lastBottom) ? i - 1 : i;
        if (y > bottom)
            return i;
        lastBottom = bottom;
    }
    return count;
}
} // namespace OrvaneEngine::UI
