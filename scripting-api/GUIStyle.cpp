/*
 * Gives scripts a GUI style that wraps a native style record: drawing and measuring convert their
 * arguments and pass them to that record. The states and insets are handed out as views pointing
 * into the record, so a write through a view changes the style at once. The style remembers its
 * live views by raw pointer, while a state view holds its style by reference, which keeps the
 * record alive without a reference cycle. Assigning a state or inset copies values into the record
 * and leaves existing views valid. Cursor and selection colours, and styles looked up by name,
 * come from the current skin.
 */
#include "scripting-api/GUIStyle.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIConversions.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/Texture2D.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
int StyleInstanceIDOf(const ObjectRefBase& reference)
{
    return reference.GetWrapper() != nullptr ? reference.GetInstanceID() : 0;
}

// The texture is found by instance ID at every call, so nothing here keeps it alive. An ID that no
// longer leads to an object, or whose wrapper is not a Texture2D, gives an empty reference.
ObjectRef<Texture2D> StyleTextureWrapper(int instanceID)
{
    ::Object* native = PPtr<::Object>::FromInstanceID(instanceID);
    if (native == nullptr)
        return ObjectRef<Texture2D>();
    return ObjectRef<Texture2D>(dynamic_cast<Texture2D*>(Scripting::ScriptingWrapperFor(native)));
}

// The blink of the text cursor: drawn during the first half of every flash period.
Color CursorColorNow()
{
    GUISkin* skin = GUISkin::get_current();
    // With no current skin there are no settings to read, so the cursor is fully transparent.
    if (skin == nullptr)
        return Color(0, 0, 0, 0);
    const GUISettings& settings = *skin->get_settings();
    const float speed = settings.get_cursorFlashSpeed();
    // A speed of zero means a steady cursor, and returning here also keeps zero out of the fmod
    // and the division below.
    if (speed == 0.0f)
        return settings.get_cursorColor();
    TimeManager* time = GetTimeManagerPtr();
    const GUIManager* manager = GetGUIManagerPtr();
    const float now = time != nullptr ? static_cast<float>(time->GetRealtime()) : 0.0f;
    const float offset = manager != nullptr ? manager->GetCursorFlashTime(GetGUIStateCurrentDisplayIndex()) : 0.0f;
    // Subtracting the manager's flash time sets where the blink period starts. With speed 2 and
    // offset 10, time 10.6 gives 0.6 / 2 = 0.3 and the cursor shows; time 11.5 gives 0.75 and it
    // is transparent.
    return std::fmod(now - offset, speed) / speed < 0.5f ? settings.get_cursorColor() : Color(0, 0, 0, 0);
}
} // namespace

// ---- GUIStyleState ----

GUIStyleState::GUIStyleState() : m_Owned(std::make_unique<::GUIStyleState>())
{
    // m_Record is what every accessor uses. It points either at the state's own record, as here,
    // or into a style's record once GetGUIStyleState has redirected it.
    m_Record = m_Owned.get();
}

// The slot is cleared only while it still points at this view. A view detached by
// InternalOnAfterDeserialize has index -1 and must leave the slot alone, since a newer view may
// occupy it.
GUIStyleState::~GUIStyleState()
{
    // Before m_SourceStyle lets the style go: the cache slot lies inside it.
    if (m_SourceStyle != nullptr && m_StateIndex >= 0 && m_SourceStyle->m_States[m_StateIndex] == this)
        m_SourceStyle->m_States[m_StateIndex] = nullptr;
}

ScriptRef<GUIStyleState> GUIStyleState::GetGUIStyleState(GUIStyle* style, ::GUIStyleState* record)
{
    ScriptRef<GUIStyleState> view(new GUIStyleState());
    // The constructor always allocates a record, which a view does not need. Freeing it leaves
    // m_Record dangling until the next line points it into the style.
    view->m_Owned.reset();
    view->m_Record = record;
    // This reference keeps the style, and so the record inside it, alive for as long as a script
    // holds the view.
    view->m_SourceStyle = ScriptRef<GUIStyle>(style);
    return view;
}

ScriptRef<GUIStyleState> GUIStyleState::ProduceGUIStyleStateFromDeserialization(GUIStyle* style,
                                                                                ::GUIStyleState* record)
{
    // Backgrounds are looked up on every read, so nothing is resolved while loading.
    return GetGUIStyleState(style, record);
}

::GUIStyleState& GUIStyleState::Record() const
{
    if (m_Record == nullptr)
        throw System::NullReferenceException("GetRef");
    return *m_Record;
}

ObjectRef<Texture2D> GUIStyleState::get_background() const
{
    return StyleTextureWrapper(Record().m_Background.GetInstanceID());
}

void GUIStyleState::set_background(const ObjectRef<Texture2D>& value)
{
    // Only the texture's instance ID goes into the record; an empty reference is stored as ID 0.
    Record().m_Background = PPtr<::Object>::FromInstanceID(StyleInstanceIDOf(value));
}

Color GUIStyleState::get_textColor() const
{
    const ColorRGBAf& c = Record().m_TextColor;
    return Color(c.r, c.g, c.b, c.a);
}

void GUIStyleState::set_textColor(const Color& value)
{
    Record().m_TextColor = GUIColorToNative(value);
}

void GUIStyleState::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "GUIStyleState")
        .Parent(mono_orvane_defaults().objectClass)
        .Serializable()
        .CppType<GUIStyleState>();
}

// ---- GUIStyle: construction ----

GUIStyle::GUIStyle(const GUIStyle& other) : ScriptingGUIStyle(other), m_Font(other.m_Font)
{
    // The copy starts without views. The other style's views point into the other style's record,
    // so with copied slots GetState would hand them out and edits to the copy would land in the
    // original.
    std::fill(std::begin(m_States), std::end(m_States), nullptr);
    std::fill(std::begin(m_Offsets), std::end(m_Offsets), nullptr);
}

ScriptRef<GUIStyle> GUIStyle::Copy(const GUIStyle* other)
{
    if (other == nullptr)
        throw System::NullReferenceException("GetRef");
    return ScriptRef<GUIStyle>(new GUIStyle(*other));
}

// Leads to the error style both when no skin is current and, through GetStyle, when the skin does
// not know the name.
GUIStyle* GUIStyle::FromName(const std::string& styleName)
{
    GUISkin* skin = GUISkin::get_current();
    if (skin == nullptr)
    {
        ErrorString("GUIStyle: no skin is current to look the style up in; GUI skins are current only inside OnGUI.");
        return GUISkin::get_error();
    }
    return skin->GetStyle(styleName);
}

GUIStyle* GUIStyle::get_none()
{
    // One instance, made on first use, is shared by all callers, so a change made through the
    // returned pointer shows wherever the none style is used.
    static const ScriptRef<GUIStyle> s_None(new GUIStyle());
    return s_None.Get();
}

// ---- states and insets ----

::GUIStyleState& GUIStyle::StateRecord(int index)
{
    ::GUIStyleState* states[8] = {&m_Native.m_Normal,   &m_Native.m_Hover,    &m_Native.m_Active,
                                  &m_Native.m_Focused,  &m_Native.m_OnNormal, &m_Native.m_OnHover,
                                  &m_Native.m_OnActive, &m_Native.m_OnFocused};
    // The index must be 0 to 7 and matches the slots of m_States. Adding 4 to a plain state gives
    // its "on" counterpart: 1 is hover, 5 is on-hover.
    return *states[index];
}

::RectOffset& GUIStyle::OffsetRecord(int index)
{
    ::RectOffset* offsets[4] = {&m_Native.m_Border, &m_Native.m_Margin, &m_Native.m_Padding, &m_Native.m_Overflow};
    // The index must be 0 to 3: border, margin, padding, overflow. The same index selects the
    // cached view in m_Offsets.
    return *offsets[index];
}

// Repeated reads return the same view while anyone holds it. The slot does not count as a holder;
// when the last reference goes, the view's destructor uses the index set here to empty the slot.
ScriptRef<GUIStyleState> GUIStyle::GetState(int index)
{
    if (m_States[index] != nullptr)
        return ScriptRef<GUIStyleState>(m_States[index]);
    ScriptRef<GUIStyleState> view = GUIStyleState::GetGUIStyleState(this, &StateRecord(index));
    view->m_StateIndex = index;
    m_States[index] = view.Get();
    return view;
}

void GUIStyle::SetState(int index, const GUIStyleState* value)
{
    if (value == nullptr)
        throw System::NullReferenceException("GetRef");
    // The values are copied, not the view, so value may belong to another style and later changes
    // to it do not reach this one. Views already handed out for this state show the new values.
    StateRecord(index) = value->Record();
}

ScriptRef<RectOffset> GUIStyle::GetOffset(int index)
{
    if (m_Offsets[index] != nullptr)
        return ScriptRef<RectOffset>(m_Offsets[index]);
    // The view gets the address of its cache slot, as this method does not fill the slot itself.
    return RectOffset::View(this, &OffsetRecord(index), &m_Offsets[index]);
}

void GUIStyle::SetOffset(int index, const RectOffset* value)
{
    if (value == nullptr)
        throw System::NullReferenceException("GetRef");
    OffsetRecord(index) = value->Record();
}

// ---- fonts ----

Font GUIStyle::get_font() const
{
    // Resolved from the ID in the native record, not from m_Font, so the answer agrees with what
    // is drawn. The explicit null font matters: a default-constructed Font would make a new engine
    // font.
    auto* native = dynamic_cast<TextRenderingPrivate::Font*>(
        static_cast<::Object*>(PPtr<::Object>::FromInstanceID(m_Native.m_Font.GetInstanceID())));
    return native != nullptr ? Font::Of(native) : Font(nullptr);
}

void GUIStyle::set_font(const Font& value)
{
    // Both copies must change together: the record's ID is what drawing and get_font use, and
    // m_Font is the script-side reference.
    m_Native.m_Font = PPtr<::Object>::FromInstanceID(StyleInstanceIDOf(value));
    m_Font = value;
}

float GUIStyle::get_lineHeight() const
{
    // Rounds to a whole number, in the default rounding mode with halves going to the even
    // neighbour: 15.5 and 16.5 both give 16.
    return std::nearbyint(m_Native.GetLineHeight());
}

void GUIStyle::SetDefaultFont(const Font& font)
{
    // Stays null, and is passed on as null, when the reference is empty or its ID does not lead to
    // a font.
    TextRenderingPrivate::Font* native = nullptr;
    if (font.GetWrapper() != nullptr)
        native = dynamic_cast<TextRenderingPrivate::Font*>(
            static_cast<::Object*>(PPtr<::Object>::FromInstanceID(font.GetInstanceID())));
    ::GUIStyle::SetDefaultFont(native);
}

void GUIStyle::InternalOnAfterDeserialize()
{
    // Loading fills the native record, so the script-side font has to be brought in line with it.
    m_Font = get_font();
    // The state views are made afresh from the new record on their next read; views a script
    // still holds keep showing the same record.
    for (GUIStyleState*& view : m_States)
    {
        // The index is reset before the slot is emptied, so that a view still held by a script no
        // longer touches the style's slots when it is destroyed.
        if (view != nullptr)
            view->m_StateIndex = -1;
        view = nullptr;
    }
}

// ---- drawing ----

void GUIStyle::Draw(const Rect& position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // The overloads for no content, text and image all end in the GUIContent overload with the
    // same four flags.
    Draw(position, GUIContent::get_none(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(const Rect& position, const std::string& text, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Draw(position, GUIContent::Temp(text), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(const Rect& position, const ObjectRef<Texture>& image, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Draw(position, GUIContent::Temp(image), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(const Rect& position, const GUIContent* content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    ::GUIContent native = NativeGUIContent(content);
    m_Native.Draw(GetGUIState(), GUIRectToNative(position), native, isHover, isActive, on, hasKeyboardFocus);
}

// Takes a control ID in place of the hover, active and focus flags and passes it to the native
// style along with the GUI state.
void GUIStyle::Draw(const Rect& position, const GUIContent* content, int controlID, bool on)
{
    if (content == nullptr)
    {
        ErrorString("GUIStyle.Draw: the content is null; use GUIContent.none for no content.");
        return;
    }
    ::GUIContent native = NativeGUIContent(content);
    m_Native.Draw(GetGUIState(), GUIRectToNative(position), native, controlID, on);
}

void GUIStyle::Internal_DrawPrefixLabel(GUIStyle& style, const Rect& position, const GUIContent* content, int controlID,
                                        bool on)
{
    ::GUIContent native = NativeGUIContent(content);
    style.m_Native.Draw(GetGUIState(), GUIRectToNative(position), native, controlID, on);
}

void GUIStyle::DrawCursor(const Rect& position, const GUIContent* content, int, int character)
{
    GUIState& state = GetGUIState();
    // Events of any other type return before the content is converted or the blink worked out. The
    // unnamed int parameter has no effect on the result.
    if (state.GetCurrentEvent().type != 7)
        return;
    ::GUIContent native = NativeGUIContent(content);
    // In the hidden half of the blink the native call still happens, but with a fully transparent
    // colour.
    m_Native.DrawCursor(state, GUIRectToNative(position), native, character, GUIColorToNative(CursorColorNow()));
}

void GUIStyle::DrawWithTextSelection(const Rect& position, const GUIContent* content, int controlID,
                                     int firstSelectedCharacter, int lastSelectedCharacter,
                                     bool drawSelectionAsComposition)
{
    GUIState& state = GetGUIState();
    const Color cursor = CursorColorNow();
    GUISkin* skin = GUISkin::get_current();
    // Without a current skin the fallback is the same colour that a new GUISettings starts with.
    const Color selection = skin != nullptr ? skin->get_settings()->get_selectionColor() : Color(0.5f, 0.5f, 1, 1);
    const Vector2f mouse = state.GetCurrentEvent().mousePosition;
    const Rectf rect = GUIRectToNative(position);
    // The left and top edges count as inside, the right and bottom ones do not, so two adjoining
    // fields never both hover. With x 10 and width 100, a mouse at 10 is inside and one at 110 is
    // outside.
    const bool isHover =
        rect.x <= mouse.x && mouse.x < rect.x + rect.width && rect.y <= mouse.y && mouse.y < rect.y + rect.height;
    // Active and focused are separate: active compares with the hot control, focus with the
    // keyboard control, and the two are kept in different parts of the GUI state.
    const bool isActive = controlID == state.m_EternalGUIState->m_HotControl;
    const bool hasKeyboardFocus = controlID == state.m_MultiFrameGUIState.m_KeyboardControl;
    ::GUIContent native = NativeGUIContent(content);
    m_Native.DrawWithTextSelection(state, rect, native, isHover, isActive, false, hasKeyboardFocus,
                                   drawSelectionAsComposition, firstSelectedCharacter, lastSelectedCharacter,
                                   GUIColorToNative(cursor), GUIColorToNative(selection));
}

// ---- measuring ----

Vector2 GUIStyle::GetCursorPixelPosition(const Rect& position, const GUIContent* content, int cursorStringIndex) const
{
    ::GUIContent native = NativeGUIContent(content);
    const Vector2f p = m_Native.GetCursorPixelPosition(GUIRectToNative(position), native, cursorStringIndex);
    return Vector2(p.x, p.y);
}

int GUIStyle::GetCursorStringIndex(const Rect& position, const GUIContent* content,
                                   const Vector2& cursorPixelPosition) const
{
    ::GUIContent native = NativeGUIContent(content);
    return m_Native.GetCursorStringIndex(GUIRectToNative(position), native,
                                         Vector2f(cursorPixelPosition.x, cursorPixelPosition.y));
}

Vector2 GUIStyle::CalcSize(const GUIContent* content) const
{
    ::GUIContent native = NativeGUIContent(content);
    const Vector2f size = m_Native.CalcSize(native);
    return Vector2(size.x, size.y);
}

Vector2 GUIStyle::CalcSizeWithConstraints(const GUIContent* content, const Vector2& constraints) const
{
    ::GUIContent native = NativeGUIContent(content);
    const Vector2f size = m_Native.CalcSizeWithConstraints(native, Vector2f(constraints.x, constraints.y));
    return Vector2(size.x, size.y);
}

int GUIStyle::GetNumCharactersThatFitWithinWidth(const std::string& text, float width) const
{
    // The text is measured as UTF-16, so the count is not a byte offset into the given string.
    // Passing c_str() ends the text at the first embedded null character.
    return m_Native.GetNumCharactersThatFitWithinWidth(UTF16String(text.c_str()), width);
}

float GUIStyle::CalcHeight(const GUIContent* content, float width) const
{
    ::GUIContent native = NativeGUIContent(content);
    return m_Native.CalcHeight(native, width);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent* content, float& minWidth, float& maxWidth) const
{
    ::GUIContent native = NativeGUIContent(content);
    // Both results are set first, so the caller gets defined values even for a width the native
    // call does not write.
    minWidth = maxWidth = 0.0f;
    m_Native.CalcMinMaxWidth(native, &minWidth, &maxWidth);
}

Vector2 GUIStyle::CalcScreenSize(const Vector2& contentSize)
{
    // Each axis is decided on its own: a nonzero fixed size wins unrounded and ignores content and
    // padding, otherwise padding is added and the sum rounded up. Content 50.2 wide with padding 4
    // and 6 gives 61; with a fixed width of 80 it gives 80.
    const ::RectOffset& padding = m_Native.m_Padding;
    const float width = m_Native.m_FixedWidth != 0.0f
                            ? m_Native.m_FixedWidth
                            : std::ceil(contentSize.x + float(padding.m_Left) + float(padding.m_Right));
    const float height = m_Native.m_FixedHeight != 0.0f
                             ? m_Native.m_FixedHeight
                             : std::ceil(contentSize.y + float(padding.m_Top) + float(padding.m_Bottom));
    return Vector2(width, height);
}

bool GUIStyle::get_isHeightDependantOnWidth() const
{
    // Width changes the height only if text can wrap: a fixed height settles it beforehand, and an
    // image-only style shows no text to wrap.
    return m_Native.m_FixedHeight == 0.0f && m_Native.m_WordWrap && m_Native.m_ImagePosition != kImageOnly;
}

std::string GUIStyle::ToString() const
{
    return "GUIStyle '" + m_Native.m_Name + "'";
}

void GUIStyle::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    // InternalOnAfterDeserialize is registered by name so that the runtime can reach it; without
    // that call m_Font would not follow a freshly read record.
    ManagedClassBuilder(image, "OrvaneEngine", "GUIStyle")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .Serializable()
        .CppType<GUIStyle>()
        .Method<&GUIStyle::InternalOnAfterDeserialize>("InternalOnAfterDeserialize");
}
} // namespace OrvaneEngine
