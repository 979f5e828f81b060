/*
 * Puts immediate-mode controls, toolbars, selection grids and texture drawing behind the static
 * calls scripts make. Text and image overloads wrap their argument in a GUIContent and end in one
 * overload that does the work: labels, buttons and toggles go on to the native IMGUI functions,
 * while boxes, repeat buttons and button grids handle events here. Colours, enabled, changed,
 * depth and tooltips live in the native GUI state that is also passed to those functions; the
 * current skin is a static here. A mouse press is carried from one event to the next by the hot
 * control id, so a control must ask for its id before it looks at the event.
 */
#include "scripting-api/GUI.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUIClip.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIConversions.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Material.h"
#include "scripting-api/Texture.h"

#include <algorithm>
#include <cmath>

namespace OrvaneEngine
{
namespace
{
// Written by set_skin and cleared by ResetForTests. It can hold null, so get_skin can return null
// and the style lookups below test for that.
ScriptRef<GUISkin> s_GUICurrentSkin;

// The suffixes of a toolbar's own styles for its first, middle and last buttons.
constexpr const char* kToolbarFirst = " first";
constexpr const char* kToolbarMid = " middle";
constexpr const char* kToolbarLast = " last";

// FNV-1a of a fixed name: the hints only need to differ from each other.
constexpr int GUIHintOf(const char* name)
{
    // Unsigned arithmetic is needed here: the multiplication wraps modulo 2^32 by definition,
    // where a signed int would overflow with undefined behaviour. Only the finished hash is turned
    // into an int, and it may be negative.
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c != 0; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return static_cast<int>(hash);
}

bool GUIContains(const Rect& r, const Vector2& p)
{
    return GUIRectContains(GUIRectToNative(r), Vector2f(p.x, p.y));
}

std::string TooltipToUTF8(const UTF16String* text)
{
    // A missing string and an empty one both come back as "", so callers can't tell them apart.
    if (text == nullptr || text->length == 0)
        return std::string();
    // The length counts UTF-16 units, not characters or bytes; a character outside the basic plane
    // takes two units.
    return UTF16UnitsToUTF8(std::u16string_view(reinterpret_cast<const char16_t*>(text->text), size_t(text->length)));
}

// Hands out a reference so that callers needn't test for null. That rests on
// Event::set_current(nullptr) leaving an event installed for the second get_current to find.
Event& GUICurrentEvent()
{
    Event* current = Event::get_current();
    if (current == nullptr)
    {
        // Outside the dispatcher (tests, a script's own call): the display's event.
        Event::set_current(nullptr);
        current = Event::get_current();
    }
    return *current;
}

// The id of the control that holds the mouse, 0 for none. It is returned by reference, so the
// controls below take and release the mouse by assigning to the result. It sits in the eternal
// state, not in the OnGUI state that holds colours and tooltips.
int& GUIHotControl()
{
    return GetEternalGUIState().m_HotControl;
}

GUIStyle* StyleOr(GUIStyle* style, GUIStyle* fallback)
{
    return style != nullptr ? style : fallback;
}

std::vector<ScriptRef<GUIContent>> GridContents(const std::vector<std::string>& texts)
{
    return GUIContent::Temp(texts);
}

std::vector<ScriptRef<GUIContent>> GridContents(const std::vector<ObjectRef<Texture>>& images)
{
    return GUIContent::Temp(images);
}

// Contents that are already built pass through by reference without a copy, while the two
// overloads above return new vectors. Callers bind the result to a const reference, which suits
// both.
const std::vector<ScriptRef<GUIContent>>& GridContents(const std::vector<ScriptRef<GUIContent>>& contents)
{
    return contents;
}
} // namespace

int GUI::BoxHint()
{
    static const int s_Hint = GUIHintOf("orvane.gui.box");
    return s_Hint;
}

int GUI::RepeatButtonHint()
{
    static const int s_Hint = GUIHintOf("orvane.gui.repeat-button");
    return s_Hint;
}

int GUI::ToggleHint()
{
    static const int s_Hint = GUIHintOf("orvane.gui.toggle");
    return s_Hint;
}

int GUI::ButtonGridHint()
{
    static const int s_Hint = GUIHintOf("orvane.gui.button-grid");
    return s_Hint;
}

// ---- state ----

GUISkin* GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_GUICurrentSkin.Get();
}

void GUI::set_skin(GUISkin* value)
{
    GUIUtility::CheckOnGUI();
    // Null and destroyed skins both select the default skin, which is how ClearSkin works. The
    // default may itself be null; then null is stored and MakeCurrent is skipped.
    if (value == nullptr || value->IsDestroyed())
        value = GUIUtility::GetDefaultSkin();
    s_GUICurrentSkin = ScriptRef<GUISkin>(value);
    if (value != nullptr)
        value->MakeCurrent();
}

void GUI::ClearSkin()
{
    set_skin(nullptr);
}

// Looks up a built-in style of the current skin by its GUISkin::BuiltinStyle number, falling back
// to the none style when there is no skin or the skin lacks that style.
GUIStyle* GUI::SkinStyle(int which)
{
    GUISkin* skin = get_skin();
    if (skin == nullptr)
        return GUIStyle::get_none();
    // The result is dropped on purpose: the call is made for its side effect and has to come
    // before GetBuiltin.
    skin->FindStyle(GUISkin::BuiltinKey(GUISkin::kBox)); // builds the cache when there is none
    return StyleOr(skin->GetBuiltin(static_cast<GUISkin::BuiltinStyle>(which)), GUIStyle::get_none());
}

Matrix4x4 GUI::get_matrix()
{
    return GUIClip::GetMatrix();
}

void GUI::set_matrix(const Matrix4x4& value)
{
    GUIClip::SetMatrix(value);
}

std::string GUI::get_tooltip()
{
    const OnGUIState& state = GetGUIState().m_OnGUIState;
    // The mouse tooltip wins whenever it is set, and the keyboard one is read only when there is
    // no mouse tooltip.
    return TooltipToUTF8(state.m_MouseTooltip ? state.m_MouseTooltip.get() : state.m_KeyTooltip.get());
}

void GUI::set_tooltip(const std::string& value)
{
    OnGUIState& state = GetGUIState().m_OnGUIState;
    const UTF16String text(value.c_str());
    // Both slots get the same text, so get_tooltip and get_mouseTooltip agree after a call,
    // whichever slot had been filled before.
    state.SetMouseTooltip(text);
    state.SetKeyTooltip(text);
}

std::string GUI::get_mouseTooltip()
{
    return TooltipToUTF8(GetGUIState().m_OnGUIState.m_MouseTooltip.get());
}

Color GUI::get_color()
{
    return GUIColorToScript(GetGUIState().m_OnGUIState.m_Color);
}

void GUI::set_color(const Color& value)
{
    GetGUIState().m_OnGUIState.m_Color = GUIColorToNative(value);
}

Color GUI::get_backgroundColor()
{
    return GUIColorToScript(GetGUIState().m_OnGUIState.m_BackgroundColor);
}

void GUI::set_backgroundColor(const Color& value)
{
    GetGUIState().m_OnGUIState.m_BackgroundColor = GUIColorToNative(value);
}

Color GUI::get_contentColor()
{
    return GUIColorToScript(GetGUIState().m_OnGUIState.m_ContentColor);
}

void GUI::set_contentColor(const Color& value)
{
    GetGUIState().m_OnGUIState.m_ContentColor = GUIColorToNative(value);
}

bool GUI::get_enabled()
{
    return GetGUIState().m_OnGUIState.m_Enabled != 0;
}

void GUI::set_enabled(bool value)
{
    GetGUIState().m_OnGUIState.m_Enabled = value ? 1 : 0;
}

bool GUI::get_changed()
{
    return GetGUIState().m_OnGUIState.m_Changed != 0;
}

void GUI::set_changed(bool value)
{
    GetGUIState().m_OnGUIState.m_Changed = value ? 1 : 0;
}

int GUI::get_depth()
{
    return GetGUIState().m_OnGUIState.m_Depth;
}

void GUI::set_depth(int value)
{
    GetGUIState().m_OnGUIState.m_Depth = value;
}

// The leading :: in the body picks the global function of the same name; without it the method
// would call itself.
void GUI::InitializeGUIClipTexture()
{
    ::InitializeGUIClipTexture();
}

void GUI::SetNextControlName(const std::string& name)
{
    GetGUIState().m_OnGUIState.SetNameOfNextKeyboardControl(name);
}

std::string GUI::GetNameOfFocusedControl()
{
    return GetGUIState().GetNameOfFocusedControl();
}

void GUI::FocusControl(const std::string& name)
{
    GetGUIState().FocusKeyboardControl(name);
}

// ---- labels, boxes, buttons, toggles ----

void GUI::DoLabel(const Rect& position, const GUIContent* content, GUIStyle* style)
{
    ::GUIContent native = NativeGUIContent(content);
    // The style is dereferenced without a test, here and in DoButton and DoToggle. The public
    // overloads keep that valid by replacing a null style through StyleOr first.
    IMGUI::GUILabel(GetGUIState(), GUIRectToNative(position), native, style->m_Native);
}

bool GUI::DoButton(const Rect& position, const GUIContent* content, GUIStyle* style)
{
    ::GUIContent native = NativeGUIContent(content);
    return IMGUI::GUIButton(GetGUIState(), GUIRectToNative(position), native, style->m_Native);
}

bool GUI::DoToggle(const Rect& position, int id, bool value, const GUIContent* content, GUIStyle* style)
{
    ::GUIContent native = NativeGUIContent(content);
    return IMGUI::GUIToggle(GetGUIState(), GUIRectToNative(position), value, native, style->m_Native, id);
}

// The overloads without a style take the label style of the skin. One given a null style
// explicitly does not: it ends up with the none style in the last overload.
void GUI::Label(const Rect& position, const std::string& text)
{
    Label(position, GUIContent::Temp(text), SkinStyle(GUISkin::kLabel));
}
void GUI::Label(const Rect& position, const ObjectRef<Texture>& image)
{
    Label(position, GUIContent::Temp(image), SkinStyle(GUISkin::kLabel));
}
void GUI::Label(const Rect& position, const GUIContent* content)
{
    Label(position, content, SkinStyle(GUISkin::kLabel));
}
void GUI::Label(const Rect& position, const std::string& text, GUIStyle* style)
{
    Label(position, GUIContent::Temp(text), style);
}
void GUI::Label(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style)
{
    Label(position, GUIContent::Temp(image), style);
}
void GUI::Label(const Rect& position, const GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    DoLabel(position, content, StyleOr(style, GUIStyle::get_none()));
}

void GUI::Box(const Rect& position, const std::string& text)
{
    Box(position, GUIContent::Temp(text), SkinStyle(GUISkin::kBox));
}
void GUI::Box(const Rect& position, const ObjectRef<Texture>& image)
{
    Box(position, GUIContent::Temp(image), SkinStyle(GUISkin::kBox));
}
void GUI::Box(const Rect& position, const GUIContent* content)
{
    Box(position, content, SkinStyle(GUISkin::kBox));
}
void GUI::Box(const Rect& position, const std::string& text, GUIStyle* style)
{
    Box(position, GUIContent::Temp(text), style);
}
void GUI::Box(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style)
{
    Box(position, GUIContent::Temp(image), style);
}
void GUI::Box(const Rect& position, const GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    // The id is requested on every event, before the Repaint test, so the sequence of id requests
    // doesn't depend on the kind of event being handled.
    const int id = GUIUtility::GetControlID(BoxHint(), FocusType::Passive);
    if (GUICurrentEvent().get_type() == EventType::Repaint)
        StyleOr(style, GUIStyle::get_none())->Draw(position, content, id);
}

bool GUI::Button(const Rect& position, const std::string& text)
{
    // Checked before the temporary content is made and the skin is read; the last overload checks
    // again for callers that reach it directly.
    GUIUtility::CheckOnGUI();
    return Button(position, GUIContent::Temp(text), SkinStyle(GUISkin::kButton));
}
bool GUI::Button(const Rect& position, const ObjectRef<Texture>& image)
{
    GUIUtility::CheckOnGUI();
    return Button(position, GUIContent::Temp(image), SkinStyle(GUISkin::kButton));
}
bool GUI::Button(const Rect& position, const GUIContent* content)
{
    GUIUtility::CheckOnGUI();
    return Button(position, content, SkinStyle(GUISkin::kButton));
}
bool GUI::Button(const Rect& position, const std::string& text, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    return Button(position, GUIContent::Temp(text), style);
}
bool GUI::Button(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    return Button(position, GUIContent::Temp(image), style);
}
bool GUI::Button(const Rect& position, const GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    return DoButton(position, content, StyleOr(style, GUIStyle::get_none()));
}

bool GUI::RepeatButton(const Rect& position, const std::string& text)
{
    return RepeatButton(position, GUIContent::Temp(text), SkinStyle(GUISkin::kButton));
}
bool GUI::RepeatButton(const Rect& position, const ObjectRef<Texture>& image)
{
    return RepeatButton(position, GUIContent::Temp(image), SkinStyle(GUISkin::kButton));
}
bool GUI::RepeatButton(const Rect& position, const GUIContent* content)
{
    return RepeatButton(position, content, SkinStyle(GUISkin::kButton));
}
bool GUI::RepeatButton(const Rect& position, const std::string& text, GUIStyle* style)
{
    return RepeatButton(position, GUIContent::Temp(text), style);
}
bool GUI::RepeatButton(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style)
{
    return RepeatButton(position, GUIContent::Temp(image), style);
}
bool GUI::RepeatButton(const Rect& position, const GUIContent* content, GUIStyle* style)
{
    return DoRepeatButton(position, content, StyleOr(style, GUIStyle::get_none()), FocusType::Native);
}

// A press inside takes the hot control and reports false. While the button is held, each Repaint
// with the mouse inside reports true, and so does a release inside. A caller can therefore see
// true many times for one press, unlike a control that answers once per click.
bool GUI::DoRepeatButton(const Rect& position, const GUIContent* content, GUIStyle* style, FocusType focusType)
{
    GUIUtility::CheckOnGUI();
    const int id = GUIUtility::GetControlID(RepeatButtonHint(), focusType, position);
    // Held by reference because Use() must act on the shared event, so that controls handled later
    // see it as consumed.
    Event& event = GUICurrentEvent();
    switch (event.GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (GUIContains(position, event.get_mousePosition()))
        {
            GUIHotControl() = id;
            event.Use();
        }
        return false;
    case EventType::MouseUp:
        // Only the control that took the press may answer the release; otherwise a drag that began
        // elsewhere and ended here would count as a click.
        if (GUIHotControl() != id)
            return false;
        // Released before the position is tested, so the mouse is let go even when the button
        // comes up outside the rectangle.
        GUIHotControl() = 0;
        event.Use();
        return GUIContains(position, event.get_mousePosition());
    case EventType::Repaint:
        style->Draw(position, content, id);
        // Sliding off the button while holding it pauses the repeat, and sliding back resumes it,
        // since the hot control stays with this id until the release.
        return id == GUIHotControl() && GUIContains(position, event.get_mousePosition());
    default:
        return false;
    }
}

bool GUI::Toggle(const Rect& position, bool value, const std::string& text)
{
    return Toggle(position, value, GUIContent::Temp(text), SkinStyle(GUISkin::kToggle));
}
bool GUI::Toggle(const Rect& position, bool value, const ObjectRef<Texture>& image)
{
    return Toggle(position, value, GUIContent::Temp(image), SkinStyle(GUISkin::kToggle));
}
bool GUI::Toggle(const Rect& position, bool value, const GUIContent* content)
{
    return Toggle(position, value, content, SkinStyle(GUISkin::kToggle));
}
bool GUI::Toggle(const Rect& position, bool value, const std::string& text, GUIStyle* style)
{
    return Toggle(position, value, GUIContent::Temp(text), style);
}
bool GUI::Toggle(const Rect& position, bool value, const ObjectRef<Texture>& image, GUIStyle* style)
{
    return Toggle(position, value, GUIContent::Temp(image), style);
}
bool GUI::Toggle(const Rect& position, bool value, const GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    const int id = GUIUtility::GetControlID(ToggleHint(), FocusType::Native, position);
    return DoToggle(position, id, value, content, StyleOr(style, GUIStyle::get_none()));
}
// Uses the id the caller already owns and requests none, so it adds nothing to the sequence of
// control ids; the overload above requests its own.
bool GUI::Toggle(const Rect& position, int id, bool value, const GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    return DoToggle(position, id, value, content, StyleOr(style, GUIStyle::get_none()));
}

// ---- toolbars and selection grids ----

namespace
{
// Lays all items out in one row by passing their number as the row length. An empty list gives a
// row length of 0, but DoButtonGrid returns for an empty list before it tests the row length, so
// no warning is raised.
template<class Items>
int ToolbarOf(const Rect& position, int selected, const Items& items, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    GUIStyle *first = nullptr, *mid = nullptr, *last = nullptr;
    // FindStyles also fills in style when it is null, so it must run before style is passed on.
    GUI::FindStyles(style, first, mid, last, kToolbarFirst, kToolbarMid, kToolbarLast);
    const auto& contents = GridContents(items);
    return GUI::DoButtonGrid(position, selected, contents, static_cast<int>(contents.size()), style, first, mid, last);
}

template<class Items>
int SelectionGridOf(const Rect& position, int selected, const Items& items, int xCount, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    // With no style given, the skin's "button" style is looked up by name. The same style then
    // serves for first, middle and last, so unlike a toolbar a grid has no special end buttons.
    if (style == nullptr)
        style = GUI::get_skin() != nullptr ? GUI::get_skin()->GetStyle("button") : GUIStyle::get_none();
    return GUI::DoButtonGrid(position, selected, GridContents(items), xCount, style, style, style, style);
}
} // namespace

int GUI::Toolbar(const Rect& position, int selected, const std::vector<std::string>& texts)
{
    return ToolbarOf(position, selected, texts, nullptr);
}
int GUI::Toolbar(const Rect& position, int selected, const std::vector<ObjectRef<Texture>>& images)
{
    return ToolbarOf(position, selected, images, nullptr);
}
int GUI::Toolbar(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents)
{
    return ToolbarOf(position, selected, contents, nullptr);
}
int GUI::Toolbar(const Rect& position, int selected, const std::vector<std::string>& texts, GUIStyle* style)
{
    return ToolbarOf(position, selected, texts, style);
}
int GUI::Toolbar(const Rect& position, int selected, const std::vector<ObjectRef<Texture>>& images, GUIStyle* style)
{
    return ToolbarOf(position, selected, images, style);
}
int GUI::Toolbar(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                 GUIStyle* style)
{
    return ToolbarOf(position, selected, contents, style);
}

int GUI::SelectionGrid(const Rect& position, int selected, const std::vector<std::string>& texts, int xCount)
{
    return SelectionGridOf(position, selected, texts, xCount, nullptr);
}
int GUI::SelectionGrid(const Rect& position, int selected, const std::vector<ObjectRef<Texture>>& images, int xCount)
{
    return SelectionGridOf(position, selected, images, xCount, nullptr);
}
int GUI::SelectionGrid(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                       int xCount)
{
    return SelectionGridOf(position, selected, contents, xCount, nullptr);
}
int GUI::SelectionGrid(const Rect& position, int selected, const std::vector<std::string>& texts, int xCount,
                       GUIStyle* style)
{
    return SelectionGridOf(position, selected, texts, xCount, style);
}
int GUI::SelectionGrid(const Rect& position, int selected, const std::vector<ObjectRef<Texture>>& images, int xCount,
                       GUIStyle* style)
{
    return SelectionGridOf(position, selected, images, xCount, style);
}
int GUI::SelectionGrid(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                       int xCount, GUIStyle* style)
{
    return SelectionGridOf(position, selected, contents, xCount, style);
}

// Derives the end and middle styles of a toolbar from the name of its base style. For a style
// named "button" it looks for "button middle", "button first" and "button last". A missing middle
// falls back to the base style, and a missing first or last falls back to whatever the middle
// became, so none of the three is left unset.
void GUI::FindStyles(GUIStyle*& style, GUIStyle*& firstStyle, GUIStyle*& midStyle, GUIStyle*& lastStyle,
                     const std::string& first, const std::string& mid, const std::string& last)
{
    GUISkin* skin = get_skin();
    if (style == nullptr)
        style = skin != nullptr ? skin->get_button() : GUIStyle::get_none();
    if (style == nullptr)
        style = GUIStyle::get_none();
    const std::string name = style->get_name();
    GUIStyle* found = skin != nullptr ? skin->FindStyle(name + mid) : nullptr;
    // Has to be settled before the first and last styles, which use it as their fallback.
    midStyle = StyleOr(found, style);
    found = skin != nullptr ? skin->FindStyle(name + first) : nullptr;
    firstStyle = StyleOr(found, midStyle);
    found = skin != nullptr ? skin->FindStyle(name + last) : nullptr;
    lastStyle = StyleOr(found, midStyle);
}

// Adds up the gaps between the buttons of one row. Neighbouring margins overlap instead of adding,
// so each gap is the larger of the two that meet. The outer margins of the row are not counted.
int GUI::CalcTotalHorizSpacing(int xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                               GUIStyle* lastStyle)
{
    (void)style;
    if (xCount < 2)
        return 0;
    const ::RectOffset& first = firstStyle->m_Native.m_Margin;
    const ::RectOffset& mid = midStyle->m_Native.m_Margin;
    const ::RectOffset& last = lastStyle->m_Native.m_Margin;
    if (xCount == 2)
        return std::max(first.m_Right, last.m_Left);
    // One gap from first to middle, one from middle to last, and xCount - 3 gaps between middles.
    // With 4 buttons and all side margins 4, that is 4 + 4 + 4 * 1 = 12; with 3 buttons the last
    // term is 0.
    return std::max(first.m_Right, mid.m_Left) + std::max(mid.m_Right, last.m_Left) +
           std::max(mid.m_Left, mid.m_Right) * (xCount - 3);
}

// Walks the buttons left to right and top to bottom, returning one rectangle per button in index
// order. The rectangles are in the same coordinates as position, so the caller chooses between
// window and local space by what it passes.
std::vector<Rect> GUI::CalcMouseRects(const Rect& position, int count, int xCount, float elemWidth, float elemHeight,
                                      GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle,
                                      bool addBorders)
{
    // A negative count gives an empty list, and the loop below then doesn't run.
    std::vector<Rect> rects(static_cast<size_t>(std::max(count, 0)));
    float x = position.m_XMin, y = position.m_YMin;
    int column = 0;
    // A single button uses the plain style instead of the first style, matching the choice
    // DoButtonGrid makes when it draws.
    GUIStyle* current = count > 1 ? firstStyle : style;
    const ::RectOffset& rowMargin = style->m_Native.m_Margin;
    for (int i = 0; i < count; ++i)
    {
        Rect r(x, y, elemWidth, elemHeight);
        // Grows only the returned rectangle by the button's own margins; the step to the next
        // button stays the same, so grown rectangles may overlap.
        if (addBorders)
        {
            const ::RectOffset& m = current->m_Native.m_Margin;
            r = Rect(r.m_XMin - float(m.m_Left), r.m_YMin - float(m.m_Top), r.m_Width + m.Horizontal(),
                     r.m_Height + m.Vertical());
        }
        // Whole pixels, half to even as the rounding of the runtime does.
        const float left = std::nearbyint(r.m_XMin);
        // The right edge is rounded and the width derived from it, so buttons that share an edge
        // still meet after rounding. From x 10.4 and width 20.3, the left edge becomes 10, the
        // right edge 30.7 becomes 31, and the width is 21. The vertical values are left as they
        // are.
        r.m_Width = std::nearbyint(r.m_XMin + r.m_Width) - left;
        r.m_XMin = left;
        rects[size_t(i)] = r;
        // First and last are counted over the whole list, not per row: the button before the final
        // one is followed by the last style, and the others by the middle style.
        GUIStyle* next = i == count - 2 ? lastStyle : midStyle;
        // The gap is the larger of the two facing margins, as in CalcTotalHorizSpacing. With width
        // 100, right margin 4 and next left margin 6, x moves on by 106.
        x += elemWidth + float(std::max(current->m_Native.m_Margin.m_Right, next->m_Native.m_Margin.m_Left));
        current = next;
        if (++column >= xCount)
        {
            column = 0;
            // Uses the base style's vertical margins, as the spacing in DoButtonGrid does, so the
            // rows add up to the height shared out there.
            y += elemHeight + float(std::max(rowMargin.m_Top, rowMargin.m_Bottom));
            x = position.m_XMin;
        }
    }
    return rects;
}

// Returns the index of the button under the mouse, the lowest one if several overlap. Without a
// hit it gives -1, or the closest button when findNearest is set.
int GUI::GetButtonGridMouseSelection(const std::vector<Rect>& buttonRects, const Vector2& mousePos, bool findNearest)
{
    for (size_t i = 0; i < buttonRects.size(); ++i)
        if (GUIContains(buttonRects[i], mousePos))
            return static_cast<int>(i);
    if (!findNearest)
        return -1;
    // This limit is a squared distance, so a button more than about 3162 units away is not found
    // and the result stays -1 even with findNearest set. An empty list also gives -1.
    float best = 10000000.0f;
    int nearest = -1;
    for (size_t i = 0; i < buttonRects.size(); ++i)
    {
        const Rect& r = buttonRects[i];
        // Clamping the mouse into the rectangle gives its closest point. For x from 0 to 100 and a
        // mouse at 130, nx is 100 and dx is 30; within the span dx is 0.
        const float nx = std::clamp(mousePos.x, r.m_XMin, r.m_XMin + r.m_Width);
        const float ny = std::clamp(mousePos.y, r.m_YMin, r.m_YMin + r.m_Height);
        const float dx = mousePos.x - nx, dy = mousePos.y - ny;
        const float distance = dx * dx + dy * dy;
        // The strict comparison leaves a tie with the lower index.
        if (distance < best)
        {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

// Shared by toolbars and selection grids. Returns the selected index passed in, unless a press
// that this grid took is released, in which case it returns the button nearest the mouse. The
// styles must not be null, since their margins are read directly.
int GUI::DoButtonGrid(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                      int xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle)
{
    GUIUtility::CheckOnGUI();
    const int count = static_cast<int>(contents.size());
    // Both early returns come before the control id is requested, so a grid that shows nothing
    // uses up no id.
    if (count == 0)
        return selected;
    if (xCount <= 0)
    {
        WarningString("GUI button grid: the number of buttons per row must be 1 or more; nothing is drawn.");
        return selected;
    }
    const int id = GUIUtility::GetControlID(ButtonGridHint(), FocusType::Native, position);
    // Rounds up so that a partly filled row counts: 7 buttons at 3 per row give 2 + 1 = 3 rows.
    const int rows = count / xCount + (count % xCount != 0 ? 1 : 0);
    const float horizSpacing = float(CalcTotalHorizSpacing(xCount, style, firstStyle, midStyle, lastStyle));
    const ::RectOffset& margin = style->m_Native.m_Margin;
    const float vertSpacing = float(std::max(margin.m_Top, margin.m_Bottom) * (rows - 1));
    // Shares out what is left after the gaps: a width of 308 with 3 buttons and 8 of spacing gives
    // 100 each.
    float elemWidth = (position.m_Width - horizSpacing) / float(xCount);
    float elemHeight = (position.m_Height - vertSpacing) / float(rows);
    // A fixed size replaces the computed share, so the buttons may then leave part of the area
    // empty or reach past it.
    if (style->get_fixedWidth() != 0.0f)
        elemWidth = style->get_fixedWidth();
    if (style->get_fixedHeight() != 0.0f)
        elemHeight = style->get_fixedHeight();

    Event& event = GUICurrentEvent();
    const auto rectsAt = [&](const Rect& where) {
        return CalcMouseRects(where, count, xCount, elemWidth, elemHeight, style, firstStyle, midStyle, lastStyle,
                              false);
    };
    switch (event.GetTypeForControl(id))
    {
    case EventType::MouseDown:
        // The press must fall inside the whole area, but the search is for the nearest button, so
        // a press in the gap between two buttons also takes the mouse.
        if (GUIContains(position, event.get_mousePosition()) &&
            GetButtonGridMouseSelection(rectsAt(position), event.get_mousePosition(), true) != -1)
        {
            GUIHotControl() = id;
            event.Use();
        }
        break;
    case EventType::MouseDrag:
        // Drags are consumed while the grid holds the mouse; the choice itself is made on release.
        if (GUIHotControl() == id)
            event.Use();
        break;
    case EventType::MouseUp:
        if (GUIHotControl() == id)
        {
            GUIHotControl() = 0;
            event.Use();
            const std::vector<Rect> rects = rectsAt(position);
            // Set for any release that ends a press on this grid, even when the button chosen is
            // the one already selected.
            set_changed(true);
            // Nearest again: a release outside the area still picks the closest button, whereas a
            // repeat button reports nothing there.
            return GetButtonGridMouseSelection(rects, event.get_mousePosition(), true);
        }
        break;
    case EventType::Repaint:
    {
        // Read before the push, while the mouse position and the area are in the same coordinates.
        const bool inside = GUIContains(position, event.get_mousePosition());
        GUIClip::Push(position, Vector2(), Vector2(), false);
        const Rect local(0.0f, 0.0f, position.m_Width, position.m_Height);
        const std::vector<Rect> rects = rectsAt(local);
        // The mouse is in the pushed area's coordinates now.
        const Vector2 mouse = event.get_mousePosition();
        // While the grid holds the mouse the nearest button counts as hovered, which previews what
        // a release would select. Otherwise the mouse must be right over a button, and a gap gives
        // -1.
        const int hover = GetButtonGridMouseSelection(rects, mouse, id == GUIHotControl());
        // Combined with the old value so that a grid the mouse is not over doesn't erase what an
        // earlier control recorded.
        GUIUtility::set_mouseUsed(GUIUtility::get_mouseUsed() || inside);
        const bool enabled = get_enabled();
        const bool isHot = GUIHotControl() == id;
        const auto styleOf = [&](int i)
        {
            // The later tests override the earlier ones: the final button takes the last style,
            // and a lone button, being both first and final, ends with the plain style.
            GUIStyle* s = i == 0 ? firstStyle : midStyle;
            if (i == count - 1)
                s = lastStyle;
            if (count == 1)
                s = style;
            return s;
        };
        for (int i = 0; i < count; ++i)
        {
            if (i == selected)
                continue;
            // No button is highlighted while another control holds the mouse, or while the GUI is
            // disabled unless this grid already holds it.
            const bool isHover = i == hover && (enabled || isHot) && (isHot || GUIHotControl() == 0);
            styleOf(i)->Draw(rects[size_t(i)], contents[size_t(i)].Get(), isHover, isHot && enabled, false, false);
        }
        // Drawn after the others so that it lies on top where buttons overlap. An index out of
        // range, such as -1, just means that no button is shown as selected.
        if (selected >= 0 && selected < count)
        {
            const bool isHover = selected == hover && (enabled || isHot) && (isHot || GUIHotControl() == 0);
            styleOf(selected)->Draw(rects[size_t(selected)], contents[size_t(selected)].Get(), isHover, isHot, true,
                                    false);
        }
        // A null entry has no tooltip to read. For any other entry the tooltip is replaced even
        // when its own text is empty.
        if (hover >= 0 && contents[size_t(hover)] != nullptr)
            set_tooltip(contents[size_t(hover)]->get_tooltip());
        GUIClip::Pop();
        break;
    }
    default:
        break;
    }
    return selected;
}

// ---- textures ----

bool GUI::CalculateScaledTextureRects(const Rect& position, ScaleMode scaleMode, float imageAspect, Rect& outScreenRect,
                                      Rect& outSourceRect)
{
    // Aspects are width over height, so an imageAspect below destAspect means the image is
    // narrower in shape than the area.
    const float destAspect = position.m_Width / position.m_Height;
    switch (scaleMode)
    {
    case ScaleMode::StretchToFill:
        outScreenRect = position;
        outSourceRect = Rect(0, 0, 1, 1);
        return true;
    case ScaleMode::ScaleAndCrop:
        outScreenRect = position;
        if (imageAspect < destAspect)
        {
            // Keeps the full width and trims top and bottom equally. In a 200 by 100 area with
            // image aspect 1, s is 0.5 and the source is y 0.25, height 0.5.
            const float s = imageAspect / destAspect;
            outSourceRect = Rect(0.0f, (1.0f - s) * 0.5f, 1.0f, s);
        }
        else
        {
            // Keeps the full height and trims the sides. With area aspect 2 and image aspect 4, s
            // is 0.5 and the source runs from x 0.25 with width 0.5.
            const float s = destAspect / imageAspect;
            outSourceRect = Rect(0.5f - s * 0.5f, 0.0f, s, 1.0f);
        }
        return true;
    case ScaleMode::ScaleToFit:
        outSourceRect = Rect(0, 0, 1, 1);
        if (imageAspect < destAspect)
        {
            // Keeps the full height and centres the image across. A 200 by 100 area at the origin
            // with image aspect 1 gives x 50, width 100.
            const float s = imageAspect / destAspect;
            outScreenRect = Rect(position.m_XMin + position.m_Width * (1.0f - s) * 0.5f, position.m_YMin,
                                 s * position.m_Width, position.m_Height);
        }
        else
        {
            // Keeps the full width and centres the image vertically. The same area with image
            // aspect 4 gives y 25, height 50.
            const float s = destAspect / imageAspect;
            outScreenRect = Rect(position.m_XMin, position.m_YMin + position.m_Height * (1.0f - s) * 0.5f,
                                 position.m_Width, s * position.m_Height);
        }
        return true;
    default:
        // For an unknown mode the output rectangles are left untouched, so the caller must test
        // the result before using them.
        return false;
    }
}

Material* GUI::get_blendMaterial()
{
    return Material::Of(GetGUIBlendMaterial());
}

Material* GUI::get_blitMaterial()
{
    return Material::Of(GetGUIBlitMaterial());
}

// The record carries its material as an untyped pointer, and the cast here is unchecked, so it has
// to be a native Orvane::Material and not the script-side wrapper.
void GUI::DrawTextureRecord(const InternalDrawTextureArguments& a)
{
    ColorRGBA32 color(a.color[0], a.color[1], a.color[2], a.color[3]);
    DrawGUITexture(GUIRectToNative(a.screenRect), a.texture, GUIRectToNative(a.sourceRect), a.leftBorder, a.rightBorder,
                   a.topBorder, a.bottomBorder, color, static_cast<Orvane::Material*>(a.material));
}

namespace
{
InternalDrawTextureArguments GUITextureRecord(const Rect& screenRect, ::Texture* texture, const Rect& sourceRect,
                                              bool alphaBlend)
{
    InternalDrawTextureArguments record;
    record.screenRect = screenRect;
    record.texture = texture;
    record.sourceRect = sourceRect;
    // The tint is the GUI colour at the moment of the call, converted to four 8-bit channels; the
    // background and content colours play no part.
    const ColorRGBA32 color(GetGUIState().m_OnGUIState.m_Color);
    record.color[0] = color.r;
    record.color[1] = color.g;
    record.color[2] = color.b;
    record.color[3] = color.a;
    record.material = alphaBlend ? static_cast<void*>(GetGUIBlendMaterial()) : static_cast<void*>(GetGUIBlitMaterial());
    return record;
}

::Texture* GUINativeTextureOf(const ObjectRef<Texture>& image)
{
    // A reference without a wrapper is turned back before its instance id is asked for. The native
    // object is then found through that id, not through the wrapper.
    if (image.GetWrapper() == nullptr)
        return nullptr;
    return dynamic_object_cast<::Texture>(
        static_cast<::Object*>(PPtr<::Object>::FromInstanceID(image.GetInstanceID())));
}
} // namespace

void GUI::DrawTexture(const Rect& position, const ObjectRef<Texture>& image, ScaleMode scaleMode, bool alphaBlend,
                      float imageAspect)
{
    GUIUtility::CheckOnGUI();
    if (GUICurrentEvent().get_type() != EventType::Repaint)
        return;
    ::Texture* texture = GUINativeTextureOf(image);
    if (texture == nullptr)
    {
        WarningString("GUI.DrawTexture: the texture is null; nothing is drawn.");
        return;
    }
    // An aspect of exactly 0 means the texture's own: 256 by 128 gives 2. This needs the texture,
    // so the null test has to come first.
    if (imageAspect == 0.0f)
        imageAspect = float(texture->GetDataWidth()) / float(texture->GetDataHeight());
    Rect screenRect, sourceRect;
    if (!CalculateScaledTextureRects(position, scaleMode, imageAspect, screenRect, sourceRect))
        return;
    DrawTextureRecord(GUITextureRecord(screenRect, texture, sourceRect, alphaBlend));
}

// Takes the source rectangle straight from the caller, so no scale mode or aspect applies and the
// image is stretched over the whole position.
void GUI::DrawTextureWithTexCoords(const Rect& position, const ObjectRef<Texture>& image, const Rect& texCoords,
                                   bool alphaBlend)
{
    GUIUtility::CheckOnGUI();
    if (GUICurrentEvent().get_type() != EventType::Repaint)
        return;
    DrawTextureRecord(GUITextureRecord(position, GUINativeTextureOf(image), texCoords, alphaBlend));
}

void GUI::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "GUI").Parent(mono_orvane_defaults().objectClass).Sealed();
}

void GUI::ResetForTests()
{
    // Assigned directly instead of through set_skin, which would check for OnGUI and put the
    // default skin in place of null. The native GUI state, including the hot control, is not reset
    // here.
    s_GUICurrentSkin = nullptr;
    s_TooltipRect = Rect();
    s_ScrollTroughSide = 0;
    s_NextScrollStepTime = std::chrono::steady_clock::now();
    ScrollStepSize = 10.0f;
    HotTextFieldId = -1;
    ScrollControlId = 0;
}
} // namespace OrvaneEngine
