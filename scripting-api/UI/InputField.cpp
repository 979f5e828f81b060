// The input field's model: settings and their coupling through the content type, the text
// setter, character validation and the insertion path of every typed or pasted character.
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/InputFieldLayout.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Application.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Debug.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>

namespace OrvaneEngine::UI
{
// The size 6 is repeated in the header's declaration, so adding or removing a separator means
// changing both places.
const char16_t InputField::kWordSeparators[6] = {u' ', u'\t', u'\n', u'\r', u'.', u','};

namespace
{
using InputFieldLayout::IsHigh;
using InputFieldLayout::IsLow;
// Accepts ASCII digits only, so digits of other scripts fail the number, alphanumeric and e-mail
// checks.
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
// The local-part specials of an e-mail address.
constexpr std::u16string_view kEmailSpecials = u"!#$%&'*+-/=?^_`{|}~";

// The first n units of text, one less when the cut would split a surrogate pair.
std::u16string CutToUnits(const std::u16string& text, size_t n)
{
    if (text.size() <= n)
        return text;
    // With n = 3 and two letters followed by a surrogate pair, text[2] is the high half, so n
    // drops to 2 and only the letters remain. The n > 0 test keeps the index from wrapping below
    // zero.
    if (n > 0 && IsHigh(text[n - 1]))
        --n;
    return text.substr(0, n);
}
} // namespace

InputField::InputField()
{
    // Both events exist from construction, so listeners can be added before any stored data is
    // loaded. A setter can still put null in their place, which is why the senders test for it.
    m_OnEndEdit = new SubmitEvent();
    m_OnValueChanged = new OnChangeEvent();
    m_CursorVerts[0] = m_CursorVerts[1] = m_CursorVerts[2] = m_CursorVerts[3] = UIVertex::simpleVert;
}

// Defaulted here and not in the header, where TextGenerator is only forward-declared: destroying
// the unique_ptr that holds it needs the complete type.
InputField::~InputField() = default;

TransformRef InputField::transform() const
{
    return OwnRectTransform(this);
}

// ---- Text ----

std::string InputField::get_text() const
{
    return UTF16UnitsToUTF8(m_Text);
}

void InputField::set_text(const std::string& value)
{
    SetTextUnits(UTF8ToUTF16Units(value));
}

// Replaces the whole text. With a validator the text is rebuilt one character at a time, each
// checked against what has been accepted so far; without one it is only cut to the limit.
// Keyboard, caret, listeners and label then follow the accepted text, in that order.
void InputField::SetTextUnits(std::u16string value)
{
    // An unchanged text raises no event, so a listener that writes the same text back does not
    // recurse. The comparison uses the unfiltered value: an Integer field holding "12" after being
    // given "12a" processes "12a" again when it is set a second time.
    if (value == m_Text)
        return;
    if (HasValidator())
    {
        m_Text.clear();
        // Validate lets a minus through when either caret end is at 0, whatever the position.
        // Moving both ends past the start first means that in "1-2" on an Integer field the minus
        // at position 1 is refused, giving "12". The clamp further down brings the caret back to
        // the end of the accepted text.
        m_CaretPos = m_CaretSelectPos = static_cast<int>(value.size());
        // The limit bounds the units read from value, not the units accepted. With a limit of 3,
        // "a1b2" on an Integer field reads "a1b" and stores "1".
        const size_t n = m_CharacterLimit > 0 ? std::min<size_t>(m_CharacterLimit, value.size()) : value.size();
        for (size_t i = 0; i < n; ++i)
        {
            const char16_t c = value[i];
            if (IsHigh(c) && i + 1 < value.size() && IsLow(value[i + 1]))
            {
                // A pair goes in whole when both halves pass and both lie inside the count.
                const bool inside = i + 1 < n;
                const char16_t high = ValidateOne(m_Text, static_cast<int>(m_Text.size()), c);
                const char16_t low = ValidateOne(m_Text, static_cast<int>(m_Text.size()), value[i + 1]);
                if (inside && high != 0 && low != 0 && IsHigh(high) && IsLow(low))
                {
                    m_Text += high;
                    m_Text += low;
                }
                // Steps over the low half, whether the pair was taken or refused, so that it is
                // not looked at again as a lone unit.
                ++i;
                continue;
            }
            if (IsHigh(c) || IsLow(c))
                continue;
            const char16_t result = ValidateOne(m_Text, static_cast<int>(m_Text.size()), c);
            // A validator may return a different character from the one it was given. Zero refuses
            // it, and a surrogate result is dropped because it would stand in the text without its
            // partner.
            if (result != 0 && !IsHigh(result) && !IsLow(result))
                m_Text += result;
        }
    }
    else
    {
        m_Text = m_CharacterLimit > 0 ? CutToUnits(value, static_cast<size_t>(m_CharacterLimit)) : std::move(value);
    }
    // Sent after filtering, so an open keyboard receives the accepted text and not the raw value.
    if (m_Keyboard)
        m_Keyboard->set_text(get_text());
    const int length = static_cast<int>(m_Text.size());
    if (m_CaretPos > length)
        m_CaretPos = m_CaretSelectPos = length;
    SendOnValueChangedAndUpdateLabel();
}

// ---- Settings ----

void InputField::set_caretBlinkRate(float value)
{
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::set_caretWidth(int value)
{
    if (SetPropertyUtility::SetStruct(m_CaretWidth, value))
        MarkGeometryAsDirty();
}

Text* InputField::get_textComponent() const
{
    return m_TextComponent.Get();
}

void InputField::set_textComponent(Text* value)
{
    m_TextComponent = value;
}

Graphic* InputField::get_placeholder() const
{
    return m_Placeholder.Get();
}

void InputField::set_placeholder(Graphic* value)
{
    m_Placeholder = value;
}

// Without the custom flag the caret takes the colour of the text component. The field's own colour
// is then only the fallback for a missing or destroyed component.
Color InputField::get_caretColor() const
{
    if (m_CustomCaretColor)
        return m_CaretColor;
    Text* text = m_TextComponent.Get();
    return AliveScript(text) ? text->get_color() : m_CaretColor;
}

void InputField::set_caretColor(const Color& value)
{
    if (SetPropertyUtility::SetColor(m_CaretColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_customCaretColor(bool value)
{
    if (m_CustomCaretColor == value)
        return;
    m_CustomCaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_selectionColor(const Color& value)
{
    if (SetPropertyUtility::SetColor(m_SelectionColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_characterLimit(int value)
{
    // A negative limit is stored as 0, which every limit test here treats as unlimited.
    if (SetPropertyUtility::SetStruct(m_CharacterLimit, std::max(0, value)))
        UpdateLabel();
}

void InputField::set_contentType(ContentType value)
{
    if (SetPropertyUtility::SetStruct(m_ContentType, static_cast<int32_t>(value)))
        EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    // Standard and Autocorrect leave the line type open, so they survive this change. Every other
    // preset fixes it to SingleLine and has to become Custom.
    if (SetPropertyUtility::SetStruct(m_LineType, static_cast<int32_t>(value)))
        SetToCustomIfContentTypeIsNot({Standard, Autocorrect});
}

void InputField::set_inputType(InputType value)
{
    // Every preset fixes the input type, keyboard type and character validation, so changing any
    // of these three by hand turns the content type into Custom. Changing the keyboard type of a
    // Pin field, for example, keeps its password input and Integer validation but no longer counts
    // as Pin.
    if (SetPropertyUtility::SetStruct(m_InputType, static_cast<int32_t>(value)))
        SetToCustom();
}

void InputField::set_keyboardType(int value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, static_cast<int32_t>(value)))
        SetToCustom();
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterValidation, static_cast<int32_t>(value)))
        SetToCustom();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (SetPropertyUtility::SetStruct(m_AsteriskChar, static_cast<int32_t>(value)))
        UpdateLabel();
}

bool InputField::get_shouldHideMobileInput() const
{
    // The stored flag matters only on the listed platforms. Elsewhere the result is true, even
    // after the setter was given false.
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 22:
    case 23:
    case 31:
        return m_HideMobileInput;
    default:
        return true;
    }
}

void InputField::set_shouldHideMobileInput(bool value)
{
    SetPropertyUtility::SetStruct(m_HideMobileInput, value);
}

bool InputField::get_shouldActivateOnSelect() const
{
    return Application::get_platform() != 31;
}

Mesh InputField::get_mesh()
{
    // Created on first use and again after OnDisable, which destroys the mesh and leaves an empty
    // handle.
    if (!m_Mesh)
        m_Mesh = Mesh();
    return m_Mesh;
}

TextGenerator& InputField::get_cachedInputTextGenerator()
{
    if (!m_InputTextCache)
        m_InputTextCache = std::make_unique<TextGenerator>();
    return *m_InputTextCache;
}

// ---- Content type ----

void InputField::EnforceContentType()
{
    struct Row
    {
        int lineType; // -1 keeps it
        int inputType;
        int keyboardType;
        int validation;
    };
    // Indexed by ContentType, so the rows must stay in the enum's order, with one for each value
    // below Custom.
    static constexpr Row kRows[] = {
        {-1, StandardInput, 0, None},
        {-1, AutoCorrect, 0, None},
        {SingleLine, StandardInput, 4, Integer},
        {SingleLine, StandardInput, 2, Decimal},
        {SingleLine, StandardInput, 1, AlphanumericValidation},
        {SingleLine, StandardInput, 0, PersonName},
        {SingleLine, StandardInput, 7, Email},
        {SingleLine, PasswordInput, 0, None},
        {SingleLine, PasswordInput, 4, Integer},
    };
    // Custom has no row and keeps the current settings, which also ends the chain from SetToCustom
    // through set_contentType. The field is a plain integer that loading can fill, so values
    // outside the table are stopped here too.
    if (m_ContentType < 0 || m_ContentType >= Custom)
        return;
    const Row& row = kRows[m_ContentType];
    if (row.lineType >= 0)
        m_LineType = row.lineType;
    m_InputType = row.inputType;
    m_KeyboardType = row.keyboardType;
    m_CharacterValidation = row.validation;
}

void InputField::SetToCustom()
{
    if (m_ContentType != Custom)
        set_contentType(Custom);
}

void InputField::SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed)
{
    if (m_ContentType == Custom)
        return;
    for (ContentType type : allowed)
        if (m_ContentType == type)
            return;
    set_contentType(Custom);
}

// ---- Validation ----

char16_t InputField::Validate(const std::u16string& text, int pos, char16_t ch) const
{
    if (m_CharacterValidation == None || !ValidationEnabled())
        return ch;
    const int length = static_cast<int>(text.size());
    switch (m_CharacterValidation)
    {
    case Integer:
    case Decimal:
    {
        // Nothing may go in front of a leading minus: with "-5", typing 3 at position 0 is
        // refused.
        if (pos == 0 && length > 0 && text[0] == u'-')
            return 0;
        // A selection that touches the start is about to be replaced, so a minus is valid even if
        // pos is its far end. With "12" selected from 0 to 2 and the caret at 2, typing a minus is
        // accepted.
        const bool selectionAtStart = caretPositionInternal() == 0 || caretSelectPositionInternal() == 0;
        if (IsDigit(ch))
            return ch;
        if (ch == u'-' && (pos == 0 || selectionAtStart))
            return ch;
        if (ch == u'.' && m_CharacterValidation == Decimal && text.find(u'.') == std::u16string::npos)
            return ch;
        return 0;
    }
    case AlphanumericValidation:
        return IsAsciiLetter(ch) || IsDigit(ch) ? ch : 0;
    case PersonName:
    case Email:
    {
        // Empty text reads as if a space came before, so the first letter of a name becomes a
        // capital. When appending, pos equals the length and both values clamp to the final unit:
        // after "Ann " both are the space.
        const char16_t last = length > 0 ? text[std::clamp(pos, 0, length - 1)] : u' ';
        const char16_t next = length > 0 ? text[std::clamp(pos + 1, 0, length - 1)] : u'\n';
        if (m_CharacterValidation == PersonName)
        {
            if (IsUnicodeLetter(ch))
            {
                // Appending "ann lee" gives "Ann Lee", since a lower-case letter after a space is
                // raised. A capital inside a word is lowered, so "McDonald" becomes "Mcdonald",
                // while one after an apostrophe stays, as in "O'Brien".
                if (IsUnicodeLower(ch) && last == u' ')
                    return UnicodeToUpper(ch);
                if (IsUnicodeUpper(ch) && last != u' ' && last != u'\'')
                    return UnicodeToLower(ch);
                return ch;
            }
            // One apostrophe is allowed in the whole text, and not after a space or in an empty
            // field.
            if (ch == u'\'')
                return last != u' ' && last != u'\'' && next != u'\'' && text.find(u'\'') == std::u16string::npos ? ch
                                                                                                                  : 0;
            if (ch == u' ')
                return last != u' ' && last != u'\'' && next != u' ' && next != u'\'' ? ch : 0;
            return 0;
        }
        // This filters characters and does not check that the address is complete. Typing "a@@b"
        // leaves "a@b", since a second @ is refused, and a dot cannot be appended to another dot.
        if (IsAsciiLetter(ch) || IsDigit(ch))
            return ch;
        if (ch == u'@' && text.find(u'@') == std::u16string::npos)
            return ch;
        if (kEmailSpecials.find(ch) != std::u16string_view::npos)
            return ch;
        if (ch == u'.' && last != u'.' && next != u'.')
            return ch;
        return 0;
    }
    default:
        return ch;
    }
}

// The component's own enabled flag; a field not bound to an engine object validates.
bool InputField::ValidationEnabled() const
{
    auto* behaviour = dynamic_cast<::Behaviour*>(NativeOf(this));
    return behaviour == nullptr || behaviour->GetEnabled();
}

bool InputField::HasValidator() const
{
    return static_cast<bool>(m_OnValidateInput) || m_CharacterValidation != None;
}

// A callback replaces the built-in rule completely, and it is called even while the component is
// disabled. It receives the text as UTF-8, but pos still counts UTF-16 units, so pos is not a byte
// index once the text holds non-ASCII characters.
char16_t InputField::ValidateOne(const std::u16string& text, int pos, char16_t c) const
{
    if (m_OnValidateInput)
        return m_OnValidateInput(UTF16UnitsToUTF8(text), pos, c);
    if (m_CharacterValidation != None)
        return Validate(text, pos, c);
    return c;
}

// ---- Insertion ----

void InputField::Append(const std::string& utf8)
{
    // One malformed sequence refuses the whole string; no valid part of it is inserted.
    if (!IsWellFormedUTF8(utf8))
    {
        Debug::LogWarning("Input field: text that is not valid UTF-8 was refused");
        return;
    }
    Append(UTF8ToUTF16Units(utf8));
}

// Feeds the input through one character at a time, so each accepted character moves the caret and
// raises its own value-changed event. Pairs go directly to InsertPair, which means an override of
// the single-character Append does not see them.
void InputField::Append(const std::u16string& input)
{
    if (m_ReadOnly || !InPlaceEditing())
        return;
    for (size_t i = 0; i < input.size(); ++i)
    {
        const char16_t c = input[i];
        if (IsHigh(c) && i + 1 < input.size() && IsLow(input[i + 1]))
        {
            const int pos = caretPositionInternal();
            // Each half is validated on its own against the same text and position. If either one
            // is refused or changed into a non-surrogate, the whole pair is dropped.
            const char16_t high = ValidateOne(m_Text, pos, c);
            const char16_t low = ValidateOne(m_Text, pos, input[i + 1]);
            if (IsHigh(high) && IsLow(low))
                InsertPair(high, low);
            ++i;
            continue;
        }
        // Control characters below the space are dropped, except tab, line feed and carriage
        // return. The single-character Append has no such filter of its own.
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            Append(c);
    }
}

void InputField::Append(char16_t input)
{
    // Tested again because this overload is public and can be called without the string version.
    if (m_ReadOnly || !InPlaceEditing())
        return;
    // Half a pair never enters the text alone.
    if (IsHigh(input) || IsLow(input))
        return;
    const char16_t result = ValidateOne(m_Text, caretPositionInternal(), input);
    if (result == 0 || IsHigh(result) || IsLow(result))
        return;
    Insert(result);
}

void InputField::Insert(char16_t c)
{
    if (m_ReadOnly)
        return;
    // Runs before the limit test so that a replaced selection makes room: with a limit of 5 and
    // "hello" fully selected, a typed character still fits.
    Delete();
    if (m_CharacterLimit > 0 && static_cast<int>(m_Text.size()) >= m_CharacterLimit)
        return;
    const int at = ClampPos(m_CaretPos);
    m_Text.insert(m_Text.begin() + at, c);
    setCaretPositionInternal(caretPositionInternal() + 1);
    // Both ends land on the same position, so no selection remains after the insertion. Unlike
    // SetTextUnits, this path sends the event without refreshing the label itself.
    setCaretSelectPositionInternal(caretPositionInternal());
    SendOnValueChanged();
}

// A pair is one character for the limit: it goes in only when both units fit.
void InputField::InsertPair(char16_t high, char16_t low)
{
    if (m_ReadOnly)
        return;
    Delete();
    // With a limit of 4 and three units present, a pair would make five and is refused, though a
    // single character would still fit.
    if (m_CharacterLimit > 0 && static_cast<int>(m_Text.size()) + 2 > m_CharacterLimit)
        return;
    const int at = ClampPos(m_CaretPos);
    m_Text.insert(m_Text.begin() + at, {high, low});
    setCaretPositionInternal(caretPositionInternal() + 2);
    setCaretSelectPositionInternal(caretPositionInternal());
    SendOnValueChanged();
}

void InputField::SendOnValueChanged()
{
    if (m_OnValueChanged.Get() != nullptr)
        m_OnValueChanged->Invoke(get_text());
}

void InputField::SendOnSubmit()
{
    if (m_OnEndEdit.Get() != nullptr)
        m_OnEndEdit->Invoke(get_text());
}

void InputField::SendOnValueChangedAndUpdateLabel()
{
    // Listeners run first, so a change they make to the text is already in place when the label is
    // refreshed.
    SendOnValueChanged();
    UpdateLabel();
}

// ---- Life cycle ----

void InputField::OnEnable()
{
    Selectable::OnEnable();
    m_DrawStart = 0;
    m_DrawEnd = static_cast<int>(m_Text.size());
    if (CanvasRenderer* renderer = m_CaretRenderer.Get(); AliveScript(renderer))
        renderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), Texture2D::get_whiteTexture());
    if (Text* text = m_TextComponent.Get(); AliveScript(text))
    {
        // While enabled, the field follows its text component: when the component's vertices
        // become dirty, the caret geometry and the label are refreshed as well. OnDisable removes
        // both callbacks by binding the same methods to the same instance, so the two lists must
        // match.
        text->RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&InputField::MarkGeometryAsDirty>(this));
        text->RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&InputField::UpdateLabel>(this));
    }
    UpdateLabel();
}

void InputField::OnDisable()
{
    m_Blinking = false;
    DeactivateInputField();
    if (Text* text = m_TextComponent.Get(); AliveScript(text))
    {
        text->UnregisterDirtyVerticesCallback(OrvaneAction<>::Bind<&InputField::MarkGeometryAsDirty>(this));
        text->UnregisterDirtyVerticesCallback(OrvaneAction<>::Bind<&InputField::UpdateLabel>(this));
    }
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (CanvasRenderer* renderer = m_CaretRenderer.Get(); AliveScript(renderer))
        renderer->Clear();
    if (m_Mesh)
        ObjectRefBase::DestroyImmediate(m_Mesh);
    // Emptying the handle after the destruction makes get_mesh build a new mesh after the next
    // enable.
    m_Mesh = Mesh(nullptr);
    Selectable::OnDisable();
}

// The stored text arrives as a script string: it becomes the units once loaded.
void InputField::OnAfterDeserialize()
{
    // Loaded text is taken as it is: no validator, limit or event is applied. A null string leaves
    // the current text alone.
    if (m_StoredText.Get() != nullptr)
        m_Text = UTF8ToUTF16Units(m_StoredText->text);
    // Loading writes the field directly and bypasses the clamp in set_characterLimit.
    if (m_CharacterLimit < 0)
        m_CharacterLimit = 0;
}

// Describes the class and its stored fields to the managed runtime. The two event classes are
// registered first because the fields refer to them, and Text is looked up by name, so it must
// already be registered.
MonoClass* InputField::Register(MonoClass* selectable)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    MonoClass* submit = Events::RegisterEventClass<SubmitEvent>(image, "OrvaneEngine.UI", "InputField/SubmitEvent");
    MonoClass* change = Events::RegisterEventClass<OnChangeEvent>(image, "OrvaneEngine.UI", "InputField/OnChangeEvent");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "InputField");
    builder.Parent(selectable).CppType<InputField>().Method<&InputField::LateUpdate>("LateUpdate");
    MonoClass* text = mono_class_from_name(image, "OrvaneEngine.UI", "Text");
    StoredFields fields(builder);
    fields.ReceiveLoads<InputField>();
    fields.Class("m_TextComponent", text, ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_TextComponent));
    fields.Class("m_Placeholder", Graphic::Class(), ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_Placeholder));
    // Enum settings are stored as plain integers, which is why the members are int32_t and the
    // getters cast them.
    fields.Int("m_ContentType", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_ContentType));
    fields.Int("m_InputType", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_InputType));
    fields.Int("m_AsteriskChar", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_AsteriskChar));
    fields.Int("m_KeyboardType", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_KeyboardType));
    fields.Int("m_LineType", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_LineType));
    fields.Bool("m_HideMobileInput", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_HideMobileInput));
    fields.Int("m_CharacterValidation", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_CharacterValidation));
    fields.Int("m_CharacterLimit", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_CharacterLimit));
    fields.Class("m_OnEndEdit", submit, ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_OnEndEdit));
    fields.Class("m_OnValueChanged", change, ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_OnValueChanged));
    fields.EngineValue("m_CaretColor", "Color", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_CaretColor));
    fields.Bool("m_CustomCaretColor", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_CustomCaretColor));
    fields.EngineValue("m_SelectionColor", "Color", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_SelectionColor));
    // The stored name m_Text maps to m_StoredText, the script string, and not to the UTF-16 member
    // called m_Text. OnAfterDeserialize carries the content across.
    fields.String("m_Text", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_StoredText));
    fields.Float("m_CaretBlinkRate", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_CaretBlinkRate));
    fields.Int("m_CaretWidth", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_CaretWidth));
    fields.Bool("m_ReadOnly", ORVANE_SCRIPT_FIELD_OFFSET(InputField, m_ReadOnly));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
