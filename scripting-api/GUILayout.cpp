/*
 * Places immediate-mode controls automatically: each asks GUILayoutUtility for a rectangle fitting
 * its content, style and options, then hands it to the matching GUI call, which draws and handles
 * input. Most overloads only wrap text or images, pick a skin style and forward to a shared
 * function. Groups and areas nest through the utility's current group, whose direction the spaces
 * read, so each Begin needs its End. Sizes are gathered on the Layout event and rectangles handed
 * out on later ones, so a script must make the same calls in the same order on both. Window
 * contents run later, through a bound function.
 */
#include "scripting-api/GUILayout.h"

#include "scripting-api/Event.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUILayoutGroup.h"
#include "scripting-api/GUILayoutSizers.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Types.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
// The name suffixes of a toolbar's own styles, as GUI.Toolbar looks them up.
constexpr const char* kLayoutToolbarFirst = " first";
// The leading space belongs to the suffix: with a style named button, the middle one is looked up
// as "button middle".
constexpr const char* kLayoutToolbarMid = " middle";
constexpr const char* kLayoutToolbarLast = " last";

// A flexible space outweighs every stretching control (which weigh 1).
constexpr int kFlexibleSpaceWeight = 10000;

// Groups, areas, layouted windows and the measuring of grids go through this, so a null style
// there means the shared none style. Being the shared object, it can be recognised by address, as
// DoBeginGroup does.
GUIStyle* LayoutStyle(GUIStyle* style)
{
    return style != nullptr ? style : GUIStyle::get_none();
}
} // namespace

// ---- options ----

GUILayoutOption GUILayout::Width(float width)
{
    // An option is only a kind and a value. It has no effect until a layout call receives it in
    // its options list.
    return GUILayoutOption(GUILayoutOption::Type::fixedWidth, width);
}
GUILayoutOption GUILayout::Height(float height)
{
    return GUILayoutOption(GUILayoutOption::Type::fixedHeight, height);
}
GUILayoutOption GUILayout::MinWidth(float minWidth)
{
    // A minimum or maximum leaves the layout free to choose a size within the limit, while Width
    // and Height fix it.
    return GUILayoutOption(GUILayoutOption::Type::minWidth, minWidth);
}
GUILayoutOption GUILayout::MaxWidth(float maxWidth)
{
    return GUILayoutOption(GUILayoutOption::Type::maxWidth, maxWidth);
}
GUILayoutOption GUILayout::MinHeight(float minHeight)
{
    return GUILayoutOption(GUILayoutOption::Type::minHeight, minHeight);
}
GUILayoutOption GUILayout::MaxHeight(float maxHeight)
{
    return GUILayoutOption(GUILayoutOption::Type::maxHeight, maxHeight);
}
GUILayoutOption GUILayout::ExpandWidth(bool expand)
{
    // The value is an int weight and not a flag: 1 lets the control share in spare room, 0 keeps
    // it from stretching. FlexibleSpace uses the same kind of option with a far larger weight.
    return GUILayoutOption(GUILayoutOption::Type::stretchWidth, expand ? 1 : 0);
}
GUILayoutOption GUILayout::ExpandHeight(bool expand)
{
    return GUILayoutOption(GUILayoutOption::Type::stretchHeight, expand ? 1 : 0);
}

// ---- the shared parts ----

void GUILayout::DoLabel(const GUIContent* content, GUIStyle* style, const Options* options)
{
    // The same content and style go into measuring and drawing; if they differed, the label would
    // be drawn in a rectangle sized for something else.
    GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
}

void GUILayout::DoBox(const GUIContent* content, GUIStyle* style, const Options* options)
{
    GUI::Box(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::DoButton(const GUIContent* content, GUIStyle* style, const Options* options)
{
    // The rectangle is requested on every event, whatever the button then reports. The result is
    // that of GUI::Button for this event.
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::DoRepeatButton(const GUIContent* content, GUIStyle* style, const Options* options)
{
    return GUI::RepeatButton(GUILayoutUtility::GetRect(content, style, options), content, style);
}

bool GUILayout::DoToggle(bool value, const GUIContent* content, GUIStyle* style, const Options* options)
{
    // The new state is returned and nothing is stored here, so the caller must keep it and pass it
    // in again next time.
    return GUI::Toggle(GUILayoutUtility::GetRect(content, style, options), value, content, style);
}

// ---- controls ----

void GUILayout::Label(const std::string& text, const Options& options)
{
    // Without a style the skin's label style is used, looked up on each call, so a change of skin
    // shows at the next label.
    DoLabel(GUIContent::Temp(text), SkinStyle(GUISkin::kLabel), &options);
}
void GUILayout::Label(const ObjectRef<Texture>& image, const Options& options)
{
    DoLabel(GUIContent::Temp(image), SkinStyle(GUISkin::kLabel), &options);
}
void GUILayout::Label(const GUIContent* content, const Options& options)
{
    DoLabel(content, SkinStyle(GUISkin::kLabel), &options);
}
void GUILayout::Label(const std::string& text, GUIStyle* style, const Options& options)
{
    // A style given by the caller replaces the skin's for both measuring and drawing.
    DoLabel(GUIContent::Temp(text), style, &options);
}
void GUILayout::Label(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    DoLabel(GUIContent::Temp(image), style, &options);
}
void GUILayout::Label(const GUIContent* content, GUIStyle* style, const Options& options)
{
    DoLabel(content, style, &options);
}

void GUILayout::Box(const std::string& text, const Options& options)
{
    // Boxes follow the pattern of the labels, with the skin's box style as the default.
    DoBox(GUIContent::Temp(text), SkinStyle(GUISkin::kBox), &options);
}
void GUILayout::Box(const ObjectRef<Texture>& image, const Options& options)
{
    DoBox(GUIContent::Temp(image), SkinStyle(GUISkin::kBox), &options);
}
void GUILayout::Box(const GUIContent* content, const Options& options)
{
    DoBox(content, SkinStyle(GUISkin::kBox), &options);
}
void GUILayout::Box(const std::string& text, GUIStyle* style, const Options& options)
{
    DoBox(GUIContent::Temp(text), style, &options);
}
void GUILayout::Box(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    DoBox(GUIContent::Temp(image), style, &options);
}
void GUILayout::Box(const GUIContent* content, GUIStyle* style, const Options& options)
{
    DoBox(content, style, &options);
}

bool GUILayout::Button(const std::string& text, const Options& options)
{
    // Buttons default to the skin's button style; the overloads differ only in how the content is
    // made.
    return DoButton(GUIContent::Temp(text), SkinStyle(GUISkin::kButton), &options);
}
bool GUILayout::Button(const ObjectRef<Texture>& image, const Options& options)
{
    return DoButton(GUIContent::Temp(image), SkinStyle(GUISkin::kButton), &options);
}
bool GUILayout::Button(const GUIContent* content, const Options& options)
{
    return DoButton(content, SkinStyle(GUISkin::kButton), &options);
}
bool GUILayout::Button(const std::string& text, GUIStyle* style, const Options& options)
{
    return DoButton(GUIContent::Temp(text), style, &options);
}
bool GUILayout::Button(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    return DoButton(GUIContent::Temp(image), style, &options);
}
bool GUILayout::Button(const GUIContent* content, GUIStyle* style, const Options& options)
{
    return DoButton(content, style, &options);
}

bool GUILayout::RepeatButton(const std::string& text, const Options& options)
{
    // Repeat buttons have no style of their own and share the skin's button style.
    return DoRepeatButton(GUIContent::Temp(text), SkinStyle(GUISkin::kButton), &options);
}
bool GUILayout::RepeatButton(const ObjectRef<Texture>& image, const Options& options)
{
    return DoRepeatButton(GUIContent::Temp(image), SkinStyle(GUISkin::kButton), &options);
}
bool GUILayout::RepeatButton(const GUIContent* content, const Options& options)
{
    return DoRepeatButton(content, SkinStyle(GUISkin::kButton), &options);
}
bool GUILayout::RepeatButton(const std::string& text, GUIStyle* style, const Options& options)
{
    return DoRepeatButton(GUIContent::Temp(text), style, &options);
}
bool GUILayout::RepeatButton(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    return DoRepeatButton(GUIContent::Temp(image), style, &options);
}
bool GUILayout::RepeatButton(const GUIContent* content, GUIStyle* style, const Options& options)
{
    return DoRepeatButton(content, style, &options);
}

bool GUILayout::Toggle(bool value, const std::string& text, const Options& options)
{
    // The default is the skin's toggle style. The value passed in is the present state, and the
    // result is the state after this event.
    return DoToggle(value, GUIContent::Temp(text), SkinStyle(GUISkin::kToggle), &options);
}
bool GUILayout::Toggle(bool value, const ObjectRef<Texture>& image, const Options& options)
{
    return DoToggle(value, GUIContent::Temp(image), SkinStyle(GUISkin::kToggle), &options);
}
bool GUILayout::Toggle(bool value, const GUIContent* content, const Options& options)
{
    return DoToggle(value, content, SkinStyle(GUISkin::kToggle), &options);
}
bool GUILayout::Toggle(bool value, const std::string& text, GUIStyle* style, const Options& options)
{
    return DoToggle(value, GUIContent::Temp(text), style, &options);
}
bool GUILayout::Toggle(bool value, const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    return DoToggle(value, GUIContent::Temp(image), style, &options);
}
bool GUILayout::Toggle(bool value, const GUIContent* content, GUIStyle* style, const Options& options)
{
    return DoToggle(value, content, style, &options);
}

// ---- selection controls ----

int GUILayout::Toolbar(int selected, const std::vector<std::string>& texts, const Options& options)
{
    // Each text or image becomes one content, so the number of entries is the number of buttons.
    // The style defaults to that of ordinary buttons.
    return Toolbar(selected, GUIContent::Temp(texts), SkinStyle(GUISkin::kButton), options);
}
int GUILayout::Toolbar(int selected, const std::vector<ObjectRef<Texture>>& images, const Options& options)
{
    return Toolbar(selected, GUIContent::Temp(images), SkinStyle(GUISkin::kButton), options);
}
int GUILayout::Toolbar(int selected, const std::vector<ScriptRef<GUIContent>>& contents, const Options& options)
{
    return Toolbar(selected, contents, SkinStyle(GUISkin::kButton), options);
}
int GUILayout::Toolbar(int selected, const std::vector<std::string>& texts, GUIStyle* style, const Options& options)
{
    return Toolbar(selected, GUIContent::Temp(texts), style, options);
}
int GUILayout::Toolbar(int selected, const std::vector<ObjectRef<Texture>>& images, GUIStyle* style,
                       const Options& options)
{
    return Toolbar(selected, GUIContent::Temp(images), style, options);
}
// Reserves one row for equally wide buttons: the widest button times their number, plus the outer
// margins and the gaps between. With three buttons, the widest 50, and margins of 4 on every side,
// the margins add up to 4 + 4 + 4 + 4 = 16 and the row is 166 wide.
int GUILayout::Toolbar(int selected, const std::vector<ScriptRef<GUIContent>>& contents, GUIStyle* style,
                       const Options& options)
{
    // The toolbar measures its buttons itself, each with the style it is drawn with.
    GUIStyle *first = nullptr, *mid = nullptr, *last = nullptr;
    GUI::FindStyles(style, first, mid, last, kLayoutToolbarFirst, kLayoutToolbarMid, kLayoutToolbarLast);
    const int n = int(contents.size());
    // A single button has no neighbours, so it is measured with the plain style, and the first,
    // middle and last variants come in from two buttons on.
    GUIStyle* current = n >= 2 ? first : style;
    GUIStyle* next = n >= 2 ? mid : style;
    GUIStyle* end = n >= 2 ? last : style;
    // The sum starts with the left margin of the first style. With no contents the loop does not
    // run, and the row is this margin wide and 0 high.
    float margins = float(current->m_Native.m_Margin.m_Left);
    Vector2 maxSize(0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        if (i == n - 2)
        {
            current = next;
            next = end;
        }
        if (i == n - 1)
            current = end;
        const Vector2 size = current->CalcSize(contents[size_t(i)].Get());
        // Width and height are tracked apart, so the largest width and the largest height may come
        // from different buttons.
        maxSize.x = std::max(maxSize.x, size.x);
        maxSize.y = std::max(maxSize.y, size.y);
        // Neighbouring margins overlap instead of adding up: a right margin of 4 next to a left
        // margin of 6 gives a gap of 6. Only the last button adds its right margin in full.
        if (i == n - 1)
            margins += float(current->m_Native.m_Margin.m_Right);
        else
            margins += float(std::max(current->m_Native.m_Margin.m_Right, next->m_Native.m_Margin.m_Left));
    }
    // Every button gets the width of the widest, so the sum of the single widths would be too
    // small for the row.
    const float width = maxSize.x * float(n) + margins;
    // The caller's options go in with the measured size, so a fixed or stretched width can still
    // replace it.
    const Rect rect = GUILayoutUtility::GetRect(width, maxSize.y, style, &options);
    return GUI::Toolbar(rect, selected, contents, style);
}

int GUILayout::SelectionGrid(int selected, const std::vector<std::string>& texts, int xCount, const Options& options)
{
    // As with toolbars, texts and images become contents and the skin's button style is the
    // default.
    return SelectionGrid(selected, GUIContent::Temp(texts), xCount, SkinStyle(GUISkin::kButton), options);
}
int GUILayout::SelectionGrid(int selected, const std::vector<ObjectRef<Texture>>& images, int xCount,
                             const Options& options)
{
    return SelectionGrid(selected, GUIContent::Temp(images), xCount, SkinStyle(GUISkin::kButton), options);
}
int GUILayout::SelectionGrid(int selected, const std::vector<ScriptRef<GUIContent>>& contents, int xCount,
                             const Options& options)
{
    return SelectionGrid(selected, contents, xCount, SkinStyle(GUISkin::kButton), options);
}
int GUILayout::SelectionGrid(int selected, const std::vector<std::string>& texts, int xCount, GUIStyle* style,
                             const Options& options)
{
    return SelectionGrid(selected, GUIContent::Temp(texts), xCount, style, options);
}
int GUILayout::SelectionGrid(int selected, const std::vector<ObjectRef<Texture>>& images, int xCount, GUIStyle* style,
                             const Options& options)
{
    return SelectionGrid(selected, GUIContent::Temp(images), xCount, style, options);
}
int GUILayout::SelectionGrid(int selected, const std::vector<ScriptRef<GUIContent>>& contents, int xCount,
                             GUIStyle* style, const Options& options)
{
    // The same contents and column count go to the sizer and to the grid below. They have to
    // agree, or the cells would not fit the reserved rectangle.
    const Rect rect = GUIGridSizer::GetRect(contents, xCount, LayoutStyle(style), &options);
    return GUI::SelectionGrid(rect, selected, contents, xCount, style);
}

// ---- space ----

void GUILayout::Space(float pixels)
{
    // Checked before the current group is read, since there is a layout to add to only during GUI
    // handling.
    GUIUtility::CheckOnGUI();
    // The gap runs along the direction of the innermost group: Space(20) reserves 0 by 20 in a
    // vertical group and 20 by 0 in a horizontal one.
    if (GUILayoutUtility::get_topLevel()->isVertical)
    {
        // The fixed size keeps the gap at exactly this length when the group hands out spare room
        // or runs short of it.
        const Options options{Height(pixels)};
        GUILayoutUtility::GetRect(0.0f, pixels, GUILayoutUtility::get_spaceStyle(), &options);
    }
    else
    {
        const Options options{Width(pixels)};
        GUILayoutUtility::GetRect(pixels, 0.0f, GUILayoutUtility::get_spaceStyle(), &options);
    }
}

void GUILayout::FlexibleSpace()
{
    GUIUtility::CheckOnGUI();
    // Only the stretch along the group's direction is requested, so the space does not widen a
    // vertical group or heighten a horizontal one.
    GUILayoutOption option = GUILayoutUtility::get_topLevel()->isVertical ? ExpandHeight(true) : ExpandWidth(true);
    // This replaces the weight of 1 that ExpandWidth or ExpandHeight has just set. Two flexible
    // spaces in one group weigh 10000 each and share the spare room evenly, which centres a fixed
    // control placed between them.
    option.value = kFlexibleSpaceWeight;
    const Options options{option};
    // The size asked for is 0 by 0, so the space vanishes when the group has no room to spare.
    GUILayoutUtility::GetRect(0.0f, 0.0f, GUILayoutUtility::get_spaceStyle(), &options);
}

// ---- groups ----

GUILayoutGroup* GUILayout::DoBeginGroup(bool vertical, const GUIContent* content, GUIStyle* style,
                                        const Options* options)
{
    // Null style and null content are replaced first, because the test for a background compares
    // both with the shared none objects by address.
    style = LayoutStyle(style);
    if (content == nullptr)
        content = GUIContent::get_none();
    GUILayoutGroup* g = GUILayoutUtility::BeginLayoutGroup(style, options, typeid(GUILayoutGroup));
    // The direction is set before any child is added: Space and FlexibleSpace read it from the
    // current group to choose their axis.
    g->isVertical = vertical;
    // A vertical group draws its background only with a style of its own.
    const bool background = style != GUIStyle::get_none() || (!vertical && content != GUIContent::get_none());
    // The box is drawn before the children, so it lies beneath them. A horizontal group with text
    // but no style still gets its box, while a vertical one with text alone does not.
    if (background)
        GUI::Box(g->rect, content, style);
    return g;
}

void GUILayout::BeginHorizontal(const Options& options)
{
    // All the BeginHorizontal overloads come down to DoBeginGroup with vertical set to false;
    // without arguments the group is pure layout and draws nothing.
    DoBeginGroup(false, GUIContent::get_none(), GUIStyle::get_none(), &options);
}
void GUILayout::BeginHorizontal(GUIStyle* style, const Options& options)
{
    DoBeginGroup(false, GUIContent::get_none(), style, &options);
}
void GUILayout::BeginHorizontal(const std::string& text, GUIStyle* style, const Options& options)
{
    DoBeginGroup(false, GUIContent::Temp(text), style, &options);
}
void GUILayout::BeginHorizontal(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    DoBeginGroup(false, GUIContent::Temp(image), style, &options);
}
void GUILayout::BeginHorizontal(const GUIContent* content, GUIStyle* style, const Options& options)
{
    DoBeginGroup(false, content, style, &options);
}
void GUILayout::EndHorizontal()
{
    // Closes the innermost layout group. The direction is not checked, so the order of the End
    // calls alone decides which group is closed.
    GUILayoutUtility::EndLayoutGroup();
}

void GUILayout::BeginVertical(const Options& options)
{
    // The vertical counterpart of BeginHorizontal; the flag passed first is the only difference in
    // how the group is set up.
    DoBeginGroup(true, GUIContent::get_none(), GUIStyle::get_none(), &options);
}
void GUILayout::BeginVertical(GUIStyle* style, const Options& options)
{
    DoBeginGroup(true, GUIContent::get_none(), style, &options);
}
void GUILayout::BeginVertical(const std::string& text, GUIStyle* style, const Options& options)
{
    DoBeginGroup(true, GUIContent::Temp(text), style, &options);
}
void GUILayout::BeginVertical(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    DoBeginGroup(true, GUIContent::Temp(image), style, &options);
}
void GUILayout::BeginVertical(const GUIContent* content, GUIStyle* style, const Options& options)
{
    DoBeginGroup(true, content, style, &options);
}
void GUILayout::EndVertical()
{
    // The same call as in EndHorizontal, so it must stand where the vertical group is the
    // innermost one.
    GUILayoutUtility::EndLayoutGroup();
}

// ---- areas ----

void GUILayout::BeginArea(const Rect& screenRect)
{
    // Areas without content or style are invisible: they place and clip their controls but draw no
    // background.
    BeginArea(screenRect, GUIContent::get_none(), GUIStyle::get_none());
}
void GUILayout::BeginArea(const Rect& screenRect, const std::string& text)
{
    BeginArea(screenRect, GUIContent::Temp(text), GUIStyle::get_none());
}
void GUILayout::BeginArea(const Rect& screenRect, const ObjectRef<Texture>& image)
{
    BeginArea(screenRect, GUIContent::Temp(image), GUIStyle::get_none());
}
void GUILayout::BeginArea(const Rect& screenRect, const GUIContent* content)
{
    BeginArea(screenRect, content, GUIStyle::get_none());
}
void GUILayout::BeginArea(const Rect& screenRect, GUIStyle* style)
{
    BeginArea(screenRect, GUIContent::get_none(), style);
}
void GUILayout::BeginArea(const Rect& screenRect, const std::string& text, GUIStyle* style)
{
    BeginArea(screenRect, GUIContent::Temp(text), style);
}
void GUILayout::BeginArea(const Rect& screenRect, const ObjectRef<Texture>& image, GUIStyle* style)
{
    BeginArea(screenRect, GUIContent::Temp(image), style);
}
// Opens a layout at a fixed place, independent of the group around it. Two things are opened, a
// layout area and a GUI group that clips and shifts the origin, and EndArea has to close both.
void GUILayout::BeginArea(const Rect& screenRect, const GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    style = LayoutStyle(style);
    GUILayoutGroup* g = GUILayoutUtility::BeginLayoutArea(style, typeid(GUILayoutGroup));
    // The placement is written on the Layout event only. On other events g->rect already holds the
    // computed result, and writing to it would undo the layout.
    if (GUILayoutUtility::CurrentEventType() == EventType::Layout)
    {
        // The GUI group opened below moves the origin to the area's corner, so the children have
        // to be placed from (0, 0) and not from the area's position on screen.
        g->localCoordinates = true;
        // Equal minimum and maximum pin the size: an area of 200 by 100 stays that size however
        // much or little it contains.
        g->minWidth = g->maxWidth = screenRect.m_Width;
        g->minHeight = g->maxHeight = screenRect.m_Height;
        // Only the near corner is moved to the requested position, and the far corner is kept as
        // it was. The size comes from the limits set above, not from this rectangle.
        g->rect = Rect::MinMaxRect(screenRect.m_XMin, screenRect.m_YMin, g->rect.get_xMax(), g->rect.get_yMax());
    }
    // Done on every event, so the clip is there for input as well as for drawing. Background and
    // mouse handling are those of GUI::BeginGroup.
    GUI::BeginGroup(g->rect, content, style);
}

void GUILayout::EndArea()
{
    GUIUtility::CheckOnGUI();
    if (GUILayoutUtility::CurrentEventType() == EventType::Used)
        return;
    // Layout groups and clips are kept on separate stacks. Each was pushed once by BeginArea, so
    // each is popped once here.
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndGroup();
}

// ---- windows ----

GUILayout::LayoutedWindow::LayoutedWindow(GUI::WindowFunction* f, const Rect& screenRect, const GUIContent*,
                                          const Options* options, GUIStyle* style)
    : windowFunction(f), layoutOptions(options != nullptr ? *options : Options()), hasLayoutOptions(options != nullptr),
      windowStyle(style), windowRect(screenRect)
{
}

GUILayout::LayoutedWindow::~LayoutedWindow() = default;

// Runs inside the window pass, where GUI::CallWindowDelegate has already selected the window's own
// layout tree. The current top-level group is therefore the window's, not that of the script which
// declared it.
void GUILayout::LayoutedWindow::DoWindow(int windowID)
{
    GUILayoutGroup* g = GUILayoutUtility::get_topLevel();
    // On Layout the group is described anew; on any other event the cursor goes back to the start,
    // so the function's calls receive the computed rectangles from the first one on.
    if (GUILayoutUtility::CurrentEventType() == EventType::Layout)
    {
        g->localCoordinates = true;
        // The rectangle given at the declaration is the starting point, and the caller's options
        // are applied after it.
        g->rect = windowRect;
        // A window made with a null options pointer skips this, which hasLayoutOptions records,
        // since the stored copy would merely look empty.
        if (hasLayoutOptions)
            g->ApplyOptions(&layoutOptions);
        // The flag and the id tie this group to its window, so that the layout can treat it as one
        // and tell which window it belongs to.
        g->isWindow = true;
        g->windowID = windowID;
        g->set_style(LayoutStyle(windowStyle.Get()));
    }
    else
        g->ResetCursor();
    // A null function is allowed and leaves the window without contents.
    if (windowFunction != nullptr)
        windowFunction->Invoke(windowID);
}

Rect GUILayout::Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const std::string& text,
                       const Options& options)
{
    // The title is wrapped and the window style taken from the skin at the declaration, not when
    // the contents run.
    return DoWindow(id, screenRect, func, GUIContent::Temp(text), SkinStyle(GUISkin::kWindow), &options);
}
Rect GUILayout::Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const ObjectRef<Texture>& image,
                       const Options& options)
{
    return DoWindow(id, screenRect, func, GUIContent::Temp(image), SkinStyle(GUISkin::kWindow), &options);
}
Rect GUILayout::Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const GUIContent* content,
                       const Options& options)
{
    return DoWindow(id, screenRect, func, content, SkinStyle(GUISkin::kWindow), &options);
}
Rect GUILayout::Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const std::string& text,
                       GUIStyle* style, const Options& options)
{
    return DoWindow(id, screenRect, func, GUIContent::Temp(text), style, &options);
}
Rect GUILayout::Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const ObjectRef<Texture>& image,
                       GUIStyle* style, const Options& options)
{
    return DoWindow(id, screenRect, func, GUIContent::Temp(image), style, &options);
}
Rect GUILayout::Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const GUIContent* content,
                       GUIStyle* style, const Options& options)
{
    return DoWindow(id, screenRect, func, content, style, &options);
}

// Wraps the script's function in a LayoutedWindow and declares an ordinary GUI window with it. On
// each event GUI::CallWindowDelegate invokes the bound function, which sets up the layout group
// and then calls the script's own.
Rect GUILayout::DoWindow(int id, const Rect& screenRect, GUI::WindowFunction* func, const GUIContent* content,
                         GUIStyle* style, const Options* options)
{
    GUIUtility::CheckOnGUI();
    // The contents run after this call has returned, so the window object copies the options: the
    // caller's list is often a temporary that is gone by then.
    ScriptRef<LayoutedWindow> window(new LayoutedWindow(func, screenRect, content, options, style));
    // The window pass holds the bound function, and the function its layouted window.
    ScriptRef<GUI::WindowFunction> bound =
        GUI::WindowFunction::Make([window](int windowID) { window->DoWindow(windowID); });
    // The result is what GUI::Window gives back, the window's present rectangle. Scripts pass it
    // in again on the next call so that a dragged or resized window keeps its place.
    return GUI::Window(id, screenRect, bound.Get(), content, style);
}

// ---- scopes ----

GUILayout::HorizontalScope::HorizontalScope(const Options& options)
{
    // The group is opened in the constructor, so it starts where the scope is declared. The
    // options are needed only during this call and are not kept by the scope.
    BeginHorizontal(options);
}
GUILayout::HorizontalScope::HorizontalScope(GUIStyle* style, const Options& options)
{
    BeginHorizontal(style, options);
}
// Inside the constructor the call picks the BeginHorizontal overload that matches the arguments,
// so a scope looks and measures exactly like the paired calls.
GUILayout::HorizontalScope::HorizontalScope(const std::string& text, GUIStyle* style, const Options& options)
{
    BeginHorizontal(text, style, options);
}
GUILayout::HorizontalScope::HorizontalScope(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    BeginHorizontal(image, style, options);
}
GUILayout::HorizontalScope::HorizontalScope(const GUIContent* content, GUIStyle* style, const Options& options)
{
    BeginHorizontal(content, style, options);
}

GUILayout::VerticalScope::VerticalScope(const Options& options)
{
    // Scopes must end in the reverse order of their opening, because closing acts on the innermost
    // group. Nested C++ blocks give that order by themselves.
    BeginVertical(options);
}
GUILayout::VerticalScope::VerticalScope(GUIStyle* style, const Options& options)
{
    BeginVertical(style, options);
}
GUILayout::VerticalScope::VerticalScope(const std::string& text, GUIStyle* style, const Options& options)
{
    BeginVertical(text, style, options);
}
GUILayout::VerticalScope::VerticalScope(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options)
{
    BeginVertical(image, style, options);
}
GUILayout::VerticalScope::VerticalScope(const GUIContent* content, GUIStyle* style, const Options& options)
{
    BeginVertical(content, style, options);
}

GUILayout::AreaScope::AreaScope(const Rect& screenRect)
{
    // An area scope opens a layout area and a clip together, so positions within it count from the
    // corner of screenRect.
    BeginArea(screenRect);
}
GUILayout::AreaScope::AreaScope(const Rect& screenRect, const std::string& text)
{
    BeginArea(screenRect, text);
}
GUILayout::AreaScope::AreaScope(const Rect& screenRect, const ObjectRef<Texture>& image)
{
    BeginArea(screenRect, image);
}
GUILayout::AreaScope::AreaScope(const Rect& screenRect, const GUIContent* content)
{
    BeginArea(screenRect, content);
}
GUILayout::AreaScope::AreaScope(const Rect& screenRect, const std::string& text, GUIStyle* style)
{
    // Text and style are passed on to BeginArea, which hands them to the GUI group that draws the
    // background beneath the area's controls.
    BeginArea(screenRect, text, style);
}
GUILayout::AreaScope::AreaScope(const Rect& screenRect, const ObjectRef<Texture>& image, GUIStyle* style)
{
    BeginArea(screenRect, image, style);
}
GUILayout::AreaScope::AreaScope(const Rect& screenRect, const GUIContent* content, GUIStyle* style)
{
    BeginArea(screenRect, content, style);
}
} // namespace OrvaneEngine
