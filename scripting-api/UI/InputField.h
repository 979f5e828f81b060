#pragma once
// InputField: the single- and multi-line text entry control. It edits a string shown through a
// separate Text (and a placeholder graphic while empty), validates every character that enters
// it, and raises onValueChanged on each edit and onEndEdit when editing ends. On a device with an
// on-screen keyboard it opens the keyboard and mirrors its text every frame; elsewhere it reads
// the queued key events while selected. Caret and selection are drawn as a mesh on a companion
// object placed behind the text.
//
// The text is kept as UTF-16 units and every position, length and limit counts units; a
// surrogate pair is never split by a caret move, a deletion, the limit or a validator. Script
// strings are UTF-8 and converted at the property boundary.
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "scripting-api/Color.h"
#include "scripting-api/Delegate.h"
#include "scripting-api/Event.h"
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/UI/ICanvasElement.h"
#include "scripting-api/UI/Selectable.h"
#include "scripting-api/UIVertex.h"

#include <memory>
#include <string>

namespace OrvaneEngine
{
class CanvasRenderer;
class TextGenerator;
} // namespace OrvaneEngine

namespace OrvaneEngine::UI
{
class Graphic;
class Text;
class VertexHelper;

class InputField : public Selectable,
                   public EventSystems::IUpdateSelectedHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IPointerClickHandler,
                   public EventSystems::ISubmitHandler,
                   public ICanvasElement
{
public:
    enum ContentType : int32_t
    {
        Standard = 0,
        Autocorrect = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    enum InputType : int32_t
    {
        StandardInput = 0,
        AutoCorrect = 1,
        PasswordInput = 2,
    };
    enum CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        AlphanumericValidation = 3,
        PersonName = 4,
        Email = 5,
    };
    enum EditResult : int32_t
    {
        Continue = 0,
        Finish = 1,
    };
    class SubmitEvent : public Events::OrvaneEvent<std::string>
    {
    };
    class OnChangeEvent : public Events::OrvaneEvent<std::string>
    {
    };
    // (text so far, index, character) -> the character to insert, or 0 to refuse it.
    using OnValidateInput = Delegate<char16_t(const std::string&, int, char16_t)>;

    // The characters word moves stop at.
    static const char16_t kWordSeparators[6];
    // The event layer's select-all command.
    static constexpr const char* kSelectAllCommand = "SelectAll";

    InputField();
    ~InputField() override;

    // ---- Text and settings ----
    std::string get_text() const;
    void set_text(const std::string& value);
    const std::u16string& TextUnits() const { return m_Text; }
    void SetTextUnits(std::u16string value);
    bool get_isFocused() const { return m_AllowInput; }
    float get_caretBlinkRate() const { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    int get_caretWidth() const { return m_CaretWidth; }
    void set_caretWidth(int value);
    Text* get_textComponent() const;
    void set_textComponent(Text* value);
    Graphic* get_placeholder() const;
    void set_placeholder(Graphic* value);
    Color get_caretColor() const;
    void set_caretColor(const Color& value);
    bool get_customCaretColor() const { return m_CustomCaretColor; }
    void set_customCaretColor(bool value);
    Color get_selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(const Color& value);
    SubmitEvent* get_onEndEdit() const { return m_OnEndEdit.Get(); }
    void set_onEndEdit(SubmitEvent* value) { m_OnEndEdit = value; }
    OnChangeEvent* get_onValueChanged() const { return m_OnValueChanged.Get(); }
    void set_onValueChanged(OnChangeEvent* value) { m_OnValueChanged = value; }
    OnValidateInput get_onValidateInput() const { return m_OnValidateInput; }
    void set_onValidateInput(OnValidateInput value) { m_OnValidateInput = value; }
    int get_characterLimit() const { return m_CharacterLimit; }
    void set_characterLimit(int value);
    ContentType get_contentType() const { return static_cast<ContentType>(m_ContentType); }
    void set_contentType(ContentType value);
    LineType get_lineType() const { return static_cast<LineType>(m_LineType); }
    void set_lineType(LineType value);
    InputType get_inputType() const { return static_cast<InputType>(m_InputType); }
    void set_inputType(InputType value);
    int get_keyboardType() const { return m_KeyboardType; }
    void set_keyboardType(int value);
    CharacterValidation get_characterValidation() const
    {
        return static_cast<CharacterValidation>(m_CharacterValidation);
    }
    void set_characterValidation(CharacterValidation value);
    bool get_readOnly() const { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    bool get_multiLine() const { return m_LineType == MultiLineSubmit || m_LineType == MultiLineNewline; }
    char16_t get_asteriskChar() const { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_wasCanceled() const { return m_WasCanceled; }
    bool get_shouldHideMobileInput() const;
    void set_shouldHideMobileInput(bool value);
    bool get_shouldActivateOnSelect() const;
    TouchScreenKeyboard* get_keyboard() const { return m_Keyboard.Get(); }
    Mesh get_mesh();
    TextGenerator& get_cachedInputTextGenerator();

    // ---- Caret ----
    int get_caretPosition() const;
    void set_caretPosition(int value);
    int get_selectionAnchorPosition() const;
    void set_selectionAnchorPosition(int value);
    int get_selectionFocusPosition() const;
    void set_selectionFocusPosition(int value);
    // The caret and the select position differ (named apart from the selectable's selection).
    bool get_hasTextSelection() const;
    int caretPositionInternal() const;
    void setCaretPositionInternal(int value);
    int caretSelectPositionInternal() const;
    void setCaretSelectPositionInternal(int value);
    int DrawStart() const { return m_DrawStart; }
    int DrawEnd() const { return m_DrawEnd; }
    bool CaretVisible() const { return m_CaretVisible; }

    // ---- Content type and validation ----
    void EnforceContentType();
    char16_t Validate(const std::u16string& text, int pos, char16_t ch) const;
    virtual void Append(const std::u16string& input);
    virtual void Append(char16_t input);
    void Append(const std::string& utf8);
    // What the frame's keyboard step does with the keyboard's text; true when a line feed on a
    // submit-on-Return field ends editing.
    bool RebuildFromKeyboardText(const std::u16string& units);

    // ---- Focus and keys ----
    void ActivateInputField();
    void DeactivateInputField();
    void ProcessEvent(Event& e) { KeyPressed(e); }
    EditResult KeyPressed(const Event& evt);
    void SelectAll();
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveDown(bool shift, bool goToLastChar);
    std::u16string GetSelectedString() const;
    std::string get_clipboard() const;
    void set_clipboard(const std::string& value);
    void Backspace();
    void ForwardSpace();
    void Delete();

    // ---- Label and drawing ----
    void UpdateLabel();
    void ForceLabelUpdate() { UpdateLabel(); }
    bool IsSelectionVisible() const;
    void MarkGeometryAsDirty();
    // The companion object's name is the field's with this added.
    static constexpr const char* kCaretSuffix = " Input Caret";
    RectTransformRef CaretRect() const;

    // ---- Handlers ----
    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnBeginDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(EventSystems::PointerEventData& eventData) override;
    void OnUpdateSelected(EventSystems::BaseEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;
    void OnSelect(EventSystems::BaseEventData& eventData) override;
    void OnDeselect(EventSystems::BaseEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    virtual void LateUpdate();
    void OnBeforeSerialize() {}
    // The stored text becomes the field's units; a negative limit reads as none.
    void OnAfterDeserialize();

    // ---- ICanvasElement ----
    void Rebuild(CanvasUpdate update) override;
    TransformRef transform() const override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    MonoObject& ScriptObject() override { return *this; }

    static MonoClass* Register(MonoClass* selectable);

    // ---- Stored ----
    ScriptRef<Text> m_TextComponent;
    ScriptRef<Graphic> m_Placeholder;
    int32_t m_ContentType = Standard;
    int32_t m_InputType = StandardInput;
    int32_t m_AsteriskChar = '*';
    int32_t m_KeyboardType = 0;
    int32_t m_LineType = SingleLine;
    bool m_HideMobileInput = false;
    int32_t m_CharacterValidation = None;
    int32_t m_CharacterLimit = 0;
    ScriptRef<SubmitEvent> m_OnEndEdit;
    ScriptRef<OnChangeEvent> m_OnValueChanged;
    Color m_CaretColor = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
    bool m_CustomCaretColor = false;
    Color m_SelectionColor = Color(168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f);
    ScriptRef<MonoString> m_StoredText;
    float m_CaretBlinkRate = 0.85f;
    int32_t m_CaretWidth = 1;
    bool m_ReadOnly = false;

protected:
    void DoStateTransition(SelectionState state, bool instant) override;

private:
    friend struct InputFieldDrawing;
    void SetToCustom();
    void SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed);
    bool InPlaceEditing() const;
    void Insert(char16_t c);
    void InsertPair(char16_t high, char16_t low);
    char16_t ValidateOne(const std::u16string& text, int pos, char16_t c) const;
    bool HasValidator() const;
    bool ValidationEnabled() const;
    void SendOnValueChanged();
    void SendOnSubmit();
    void SendOnValueChangedAndUpdateLabel();
    void ActivateInputFieldInternal();
    void OnFocus() { SelectAll(); }
    bool IsValidChar(char16_t c) const;
    bool MayDrag(const EventSystems::PointerEventData& eventData) const;
    int FindtNextWordBegin() const;
    int FindtPrevWordBegin() const;
    int LineUpCharacterPosition(int fromPos, bool goToFirstChar);
    int LineDownCharacterPosition(int fromPos, bool goToLastChar);
    int GetCharacterIndexFromPosition(const Vector2& pos);
    // While a drag holds the pointer outside the text: the selection grows a line (or a
    // character) at a time.
    System::Collections::EnumeratorRoutine MouseDragOutsideRect(ScriptRef<EventSystems::PointerEventData> eventData);
    int GetUnclampedCharacterLineFromPosition(const Vector2& pos, TextGenerator& generator) const;
    void UpdateKeyboard();
    void CutToLimitWithCaretAtEnd();
    int ClampPos(int pos) const;
    int CompositionLength() const;
    void SetDrawRangeToContainCaretPosition(int target);
    void SetCaretVisible();
    void SetCaretActive();
    void StepCaretBlink();
    void UpdateGeometry();
    void AssignPositioningIfNeeded();
    void OnFillVBO(Mesh& mesh);
    void GenerateCaret(VertexHelper& vbo, Vector2 roundingOffset);
    void GenerateHightlight(VertexHelper& vbo, Vector2 roundingOffset);
    std::u16string TextWithComposition() const;
    void KeyLoopCharacter(char16_t c);

    std::u16string m_Text;
    std::u16string m_TextBeforeEdit;
    ScriptRef<TouchScreenKeyboard> m_Keyboard;
    OnValidateInput m_OnValidateInput;
    std::unique_ptr<TextGenerator> m_InputTextCache;
    Mesh m_Mesh = Mesh(nullptr);
    UIVertex m_CursorVerts[4];
    ScriptRef<CanvasRenderer> m_CaretRenderer;
    ScriptRef<MonoObject> m_CaretRectTransform;
    Event m_ProcessingEvent;
    int m_CaretPos = 0;
    int m_CaretSelectPos = 0;
    int m_DrawStart = 0;
    int m_DrawEnd = 0;
    float m_BlinkStartTime = 0.0f;
    char16_t m_PendingHighSurrogate = 0;
    bool m_PreventFontCallback = false;
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    ScriptRef<Coroutine> m_DragCoroutine;
    bool m_UpdateDrag = false;
    bool m_DragPositionOutOfBounds = false;
    bool m_CaretVisible = false;
    bool m_Blinking = false;
    bool m_WasCanceled = false;
    bool m_HasDoneFocusTransition = false;
};
} // namespace OrvaneEngine::UI
