// The automatically laid-out scroll views, sliders and scroll bars of GUILayout.
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUILayoutSizers.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"

namespace OrvaneEngine
{
namespace
{
// The texts a slider or scroll bar is measured with when it has no content of its own: the
// horizontal slider and scroll bar share one, the vertical ones are a few lines high.
constexpr const char* kHorizontalMeasure = "||||";
// Three lines of text; the scroll bar's below has four.
constexpr const char* kVerticalSliderMeasure = "|\n|\n|";
constexpr const char* kVerticalScrollbarMeasure = "|\n|\n|\n|";

// The scroll bars of a scroll view with a style: the skin's styles of these names after it.
constexpr const char* kHorizontalBarSuffix = " horizontal bar";
// The leading space is part of the name: a style called "box" looks for "box vertical bar".
constexpr const char* kVerticalBarSuffix = " vertical bar";
} // namespace

// ---- value controls ----

float GUILayout::HorizontalSlider(float value, float leftValue, float rightValue, const Options& options)
{
    // The skin's track and thumb styles are looked up on each call, so a change of skin shows in
    // the next one.
    return DoHorizontalSlider(value, leftValue, rightValue, SkinStyle(GUISkin::kHorizontalSlider),
                              SkinStyle(GUISkin::kHorizontalSliderThumb), &options);
}
// The caller's styles go through as given; no skin style replaces a null one here.
float GUILayout::HorizontalSlider(float value, float leftValue, float rightValue, GUIStyle* slider, GUIStyle* thumb,
                                  const Options& options)
{
    return DoHorizontalSlider(value, leftValue, rightValue, slider, thumb, &options);
}
float GUILayout::VerticalSlider(float value, float topValue, float bottomValue, const Options& options)
{
    return DoVerticalSlider(value, topValue, bottomValue, SkinStyle(GUISkin::kVerticalSlider),
                            SkinStyle(GUISkin::kVerticalSliderThumb), &options);
}
float GUILayout::VerticalSlider(float value, float topValue, float bottomValue, GUIStyle* slider, GUIStyle* thumb,
                                const Options& options)
{
    return DoVerticalSlider(value, topValue, bottomValue, slider, thumb, &options);
}

// Both public overloads end here. The layout supplies the rectangle first, then the plain GUI
// control is run in it; the same slider style is used for both steps, so the measured size fits
// what is drawn.
float GUILayout::DoHorizontalSlider(float value, float leftValue, float rightValue, GUIStyle* slider, GUIStyle* thumb,
                                    const Options* options)
{
    const Rect rect = GUILayoutUtility::GetRect(GUIContent::Temp(kHorizontalMeasure), slider, options);
    return GUI::HorizontalSlider(rect, value, leftValue, rightValue, slider, thumb);
}

// As for the horizontal slider, but measured with text three lines high, so that the control has
// some height without any options.
float GUILayout::DoVerticalSlider(float value, float topValue, float bottomValue, GUIStyle* slider, GUIStyle* thumb,
                                  const Options* options)
{
    const Rect rect = GUILayoutUtility::GetRect(GUIContent::Temp(kVerticalSliderMeasure), slider, options);
    return GUI::VerticalSlider(rect, value, topValue, bottomValue, slider, thumb);
}

// Fills in the skin's style and leaves the work to the overload below, which is where the
// rectangle is requested.
float GUILayout::HorizontalScrollbar(float value, float size, float leftValue, float rightValue, const Options& options)
{
    return HorizontalScrollbar(value, size, leftValue, rightValue, SkinStyle(GUISkin::kHorizontalScrollbar), options);
}
// The size argument is the extent of the bar's thumb in the units of the values, not in points;
// the room on screen comes from the style and options through GetRect.
float GUILayout::HorizontalScrollbar(float value, float size, float leftValue, float rightValue, GUIStyle* style,
                                     const Options& options)
{
    const Rect rect = GUILayoutUtility::GetRect(GUIContent::Temp(kHorizontalMeasure), style, &options);
    return GUI::HorizontalScrollbar(rect, value, size, leftValue, rightValue, style);
}
float GUILayout::VerticalScrollbar(float value, float size, float topValue, float bottomValue, const Options& options)
{
    return VerticalScrollbar(value, size, topValue, bottomValue, SkinStyle(GUISkin::kVerticalScrollbar), options);
}
// Asks for the rectangle with the four-line text, then passes the values through unchanged. The
// result is the new value, which the caller has to keep and pass in again.
float GUILayout::VerticalScrollbar(float value, float size, float topValue, float bottomValue, GUIStyle* style,
                                   const Options& options)
{
    const Rect rect = GUILayoutUtility::GetRect(GUIContent::Temp(kVerticalScrollbarMeasure), style, &options);
    return GUI::VerticalScrollbar(rect, value, size, topValue, bottomValue, style);
}

// ---- scroll views ----

Vector2 GUILayout::BeginScrollView(const Vector2& scrollPosition, const Options& options)
{
    // The two false arguments leave the bars to appear on demand instead of always.
    return BeginScrollView(scrollPosition, false, false, SkinStyle(GUISkin::kHorizontalScrollbar),
                           SkinStyle(GUISkin::kVerticalScrollbar), SkinStyle(GUISkin::kScrollView), options);
}
Vector2 GUILayout::BeginScrollView(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   const Options& options)
{
    return BeginScrollView(scrollPosition, alwaysShowHorizontal, alwaysShowVertical,
                           SkinStyle(GUISkin::kHorizontalScrollbar), SkinStyle(GUISkin::kVerticalScrollbar),
                           SkinStyle(GUISkin::kScrollView), options);
}
// Two nullptr arguments select this overload, not the one with two bools. Null bar styles are
// passed on as they are, without falling back to the skin.
Vector2 GUILayout::BeginScrollView(const Vector2& scrollPosition, GUIStyle* horizontalScrollbar,
                                   GUIStyle* verticalScrollbar, const Options& options)
{
    return BeginScrollView(scrollPosition, false, false, horizontalScrollbar, verticalScrollbar,
                           SkinStyle(GUISkin::kScrollView), options);
}
// An empty option list is passed on; the temporary lives until the call has returned.
Vector2 GUILayout::BeginScrollView(const Vector2& scrollPosition, GUIStyle* style)
{
    return BeginScrollView(scrollPosition, style, Options());
}
// Derives the two bar styles from the name of the view's style. For a style called "box" the skin
// is searched for "box horizontal bar" and "box vertical bar", and each one that is missing is
// replaced by the skin's default on its own, so a skin may define just one of them.
Vector2 GUILayout::BeginScrollView(const Vector2& scrollPosition, GUIStyle* style, const Options& options)
{
    GUISkin* skin = GUI::get_skin();
    // A null style is allowed: it gives an empty name for the search and is still passed on as the
    // background.
    const std::string name = style != nullptr ? style->get_name() : std::string();
    GUIStyle* horizontal = skin != nullptr ? skin->FindStyle(name + kHorizontalBarSuffix) : nullptr;
    GUIStyle* vertical = skin != nullptr ? skin->FindStyle(name + kVerticalBarSuffix) : nullptr;
    if (horizontal == nullptr)
        horizontal = SkinStyle(GUISkin::kHorizontalScrollbar);
    if (vertical == nullptr)
        vertical = SkinStyle(GUISkin::kVerticalScrollbar);
    return BeginScrollView(scrollPosition, false, false, horizontal, vertical, style, options);
}
Vector2 GUILayout::BeginScrollView(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, const Options& options)
{
    return BeginScrollView(scrollPosition, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                           verticalScrollbar, SkinStyle(GUISkin::kScrollView), options);
}

// The other overloads all end here. It opens a layout group for the content, then a GUI scroll
// view over that group's rectangle, and returns the scroll position the script must keep for its
// next call. EndScrollView closes both.
Vector2 GUILayout::BeginScrollView(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, GUIStyle* background,
                                   const Options& options)
{
    // Checked before a group is opened, so a call at the wrong time does not get as far as
    // changing the layout.
    GUIUtility::CheckOnGUI();
    // The options go to the scroll group below, after its scroll settings.
    auto* g =
        dynamic_cast<GUIScrollGroup*>(GUILayoutUtility::BeginLayoutGroup(background, nullptr, typeid(GUIScrollGroup)));
    // The cast yields null when the group handed back is of another type, which happens if the
    // script's calls differ between the layout event and a later one.
    if (g == nullptr)
        throw System::ArgumentException("GUILayout: a scroll view was begun where the layout event recorded another "
                                        "group (mismatched LayoutGroup).");
    // The settings are made during the layout event alone; the other events use the group as that
    // event left it.
    if (GUILayoutUtility::CurrentEventType() == EventType::Layout)
    {
        // Makes the group place its children from 0, which matches the content rectangle below
        // that also starts at 0, 0.
        g->localCoordinates = true;
        g->isVertical = true;
        // A scroll view takes spare room on both axes by default. These weights are set before the
        // options are applied, so that the script's options have the last word.
        g->stretchWidth = 1;
        g->stretchHeight = 1;
        g->verticalScrollbar = ScriptRef<GUIStyle>(verticalScrollbar);
        g->horizontalScrollbar = ScriptRef<GUIStyle>(horizontalScrollbar);
        // The always-show flags are the starting values of the group's need for each bar.
        g->needsVerticalScrollbar = alwaysShowVertical;
        g->needsHorizontalScrollbar = alwaysShowHorizontal;
        g->ApplyOptions(&options);
    }
    // The group's rectangle is the visible window and the client size is the extent of the
    // content. Scrolling moves the second within the first.
    return GUI::BeginScrollView(g->rect, scrollPosition, Rect(0.0f, 0.0f, g->clientWidth, g->clientHeight),
                                alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar,
                                background);
}

// Scroll wheel handling is on unless the caller uses the other overload to turn it off.
void GUILayout::EndScrollView()
{
    EndScrollView(true);
}

// Closes the two things BeginScrollView opened, the layout group and the GUI scroll view. Leaving
// out either call would leave the controls that follow inside the view.
void GUILayout::EndScrollView(bool handleScrollWheel)
{
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndScrollView(handleScrollWheel);
}

// ---- the scope ----

GUILayout::ScrollViewScope::ScrollViewScope(const Vector2& scroll, const Options& options)
{
    scrollPosition = BeginScrollView(scroll, options);
}
GUILayout::ScrollViewScope::ScrollViewScope(const Vector2& scroll, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                            const Options& options)
{
    scrollPosition = BeginScrollView(scroll, alwaysShowHorizontal, alwaysShowVertical, options);
}
// Bars on demand, in the caller's styles; the background comes from the skin.
GUILayout::ScrollViewScope::ScrollViewScope(const Vector2& scroll, GUIStyle* horizontalScrollbar,
                                            GUIStyle* verticalScrollbar, const Options& options)
{
    scrollPosition = BeginScrollView(scroll, horizontalScrollbar, verticalScrollbar, options);
}
// The bar styles are searched for by the name of the given style, as in the matching
// BeginScrollView.
GUILayout::ScrollViewScope::ScrollViewScope(const Vector2& scroll, GUIStyle* style, const Options& options)
{
    scrollPosition = BeginScrollView(scroll, style, options);
}
GUILayout::ScrollViewScope::ScrollViewScope(const Vector2& scroll, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                            GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                                            const Options& options)
{
    scrollPosition = BeginScrollView(scroll, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                     verticalScrollbar, options);
}
// The full form: no style is taken from the skin, so bars and background are exactly those given.
GUILayout::ScrollViewScope::ScrollViewScope(const Vector2& scroll, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                            GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                                            GUIStyle* background, const Options& options)
{
    scrollPosition = BeginScrollView(scroll, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar,
                                     verticalScrollbar, background, options);
}
} // namespace OrvaneEngine
