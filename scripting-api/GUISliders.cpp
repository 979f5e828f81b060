// The value controls of GUI: sliders, and scroll bars with their two arrow buttons. The
// dragging is the slider handler's; here the styles are chosen, the bar and buttons laid out,
// and a held arrow button steps on the repeat clock.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUICurrentEvent.h"
#include "scripting-api/GUIRepeatClock.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/SliderHandler.h"

#include <chrono>
#include <cmath>

namespace OrvaneEngine
{
namespace
{
// The arrow timing works on the shared repeat clock: the first step comes at once, the second no
// sooner than 250 ms later, and further ones at least 30 ms apart. ScrollerRepeatButton applies
// both delays.
constexpr std::chrono::milliseconds kArrowFirstRepeat{250};
constexpr std::chrono::milliseconds kArrowNextRepeat{30};

// What a scroll bar given its own bar style looks up for its other parts: the style's name
// with one of these after it.
constexpr const char* kScrollbarHandleSuffix = "thumb";
constexpr const char* kScrollbarLeftSuffix = "leftbutton";
constexpr const char* kScrollbarRightSuffix = "rightbutton";
constexpr const char* kScrollbarUpSuffix = "upbutton";
constexpr const char* kScrollbarDownSuffix = "downbutton";

GUIStyle* SliderSkinStyle(GUISkin::BuiltinStyle which)
{
    GUISkin* skin = GUI::get_skin();
    if (skin == nullptr)
        return GUIStyle::get_none();
    // The result is dropped on purpose. The call has to come before GetBuiltin because a cache
    // build also makes the built-in styles nobody gave, so a slot read earlier could still be
    // null.
    skin->FindStyle(GUISkin::BuiltinKey(GUISkin::kBox)); // builds the cache when there is none
    GUIStyle* style = skin->GetBuiltin(which);
    return style != nullptr ? style : GUIStyle::get_none();
}

// A bar style named "mybar" looks up "mybarthumb". The lookup goes through GetStyle, so a skin
// without that style yields the visible error style and a warning, unlike the arrows below, which
// may be absent.
GUIStyle* SliderNamedStyle(GUIStyle* style, const char* suffix)
{
    GUISkin* skin = GUI::get_skin();
    if (skin == nullptr || style == nullptr)
        return GUIStyle::get_none();
    return skin->GetStyle(style->get_name() + suffix);
}

// A scroll bar's arrow: a skin may have none, and then the bar has no arrows (no warning).
GUIStyle* SliderArrowStyle(GUIStyle* style, const char* suffix)
{
    GUISkin* skin = GUI::get_skin();
    GUIStyle* arrow = skin != nullptr && style != nullptr ? skin->FindStyle(style->get_name() + suffix) : nullptr;
    return arrow != nullptr ? arrow : GUIStyle::get_none();
}

// The FNV-1a of a fixed name, as the other control hints are made.
int SliderHintOf(const char* name)
{
    // The two constants are the 32-bit FNV offset basis and prime. The arithmetic relies on
    // uint32_t wrapping, and the cast to unsigned char keeps bytes above 127 from being
    // sign-extended into the upper bits.
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c != 0; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return static_cast<int>(hash);
}
} // namespace

int GUI::SliderHint()
{
    // Hashed once and then shared by sliders and scroll bars alike.
    static const int s_Hint = SliderHintOf("orvane.gui.slider");
    return s_Hint;
}

float GUI::HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue)
{
    return HorizontalSlider(position, value, leftValue, rightValue, SliderSkinStyle(GUISkin::kHorizontalSlider),
                            SliderSkinStyle(GUISkin::kHorizontalSliderThumb));
}

float GUI::HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue, GUIStyle* slider,
                            GUIStyle* thumb)
{
    // The ID is taken here and not in Slider, because Scroller also calls Slider but has already
    // taken its own ID with a different focus type. The 0.0f is the thumb size: a plain slider
    // picks a single value, not a page.
    const int id = GUIUtility::GetControlID(SliderHint(), FocusType::Native, position);
    return Slider(position, value, 0.0f, leftValue, rightValue, slider, thumb, true, id);
}

float GUI::VerticalSlider(const Rect& position, float value, float topValue, float bottomValue)
{
    return VerticalSlider(position, value, topValue, bottomValue, SliderSkinStyle(GUISkin::kVerticalSlider),
                          SliderSkinStyle(GUISkin::kVerticalSliderThumb));
}

float GUI::VerticalSlider(const Rect& position, float value, float topValue, float bottomValue, GUIStyle* slider,
                          GUIStyle* thumb)
{
    const int id = GUIUtility::GetControlID(SliderHint(), FocusType::Native, position);
    return Slider(position, value, 0.0f, topValue, bottomValue, slider, thumb, false, id);
}

float GUI::Slider(const Rect& position, float value, float size, float start, float end, GUIStyle* slider,
                  GUIStyle* thumb, bool horizontal, int id)
{
    GUIUtility::CheckOnGUI();
    // Sliders and scroll bars both pass through this check, so the handler sees only finite ranges
    // and sizes. The caller has taken the control ID by now, so leaving early does not alter how
    // many IDs an event hands out.
    if (!std::isfinite(size) || !std::isfinite(start) || !std::isfinite(end))
    {
        WarningString("GUI slider: the range or thumb size is not a finite number; the slider is left as it is.");
        return value;
    }
    return SliderHandler(position, value, size, start, end, slider, thumb, horizontal, id).Handle();
}

float GUI::HorizontalScrollbar(const Rect& position, float value, float size, float leftValue, float rightValue)
{
    return Scroller(position, value, size, leftValue, rightValue, SliderSkinStyle(GUISkin::kHorizontalScrollbar),
                    SliderSkinStyle(GUISkin::kHorizontalScrollbarThumb),
                    SliderSkinStyle(GUISkin::kHorizontalScrollbarLeftButton),
                    SliderSkinStyle(GUISkin::kHorizontalScrollbarRightButton), true);
}

float GUI::HorizontalScrollbar(const Rect& position, float value, float size, float leftValue, float rightValue,
                               GUIStyle* style)
{
    // The thumb must exist under its derived name or shows as the error style; a missing arrow
    // becomes the none style.
    return Scroller(position, value, size, leftValue, rightValue, style,
                    SliderNamedStyle(style, kScrollbarHandleSuffix), SliderArrowStyle(style, kScrollbarLeftSuffix),
                    SliderArrowStyle(style, kScrollbarRightSuffix), true);
}

float GUI::VerticalScrollbar(const Rect& position, float value, float size, float topValue, float bottomValue)
{
    // The up button takes the place of Scroller's leftButton and the down button that of
    // rightButton: the first belongs to the start of the range, the second to its end.
    return Scroller(position, value, size, topValue, bottomValue, SliderSkinStyle(GUISkin::kVerticalScrollbar),
                    SliderSkinStyle(GUISkin::kVerticalScrollbarThumb),
                    SliderSkinStyle(GUISkin::kVerticalScrollbarUpButton),
                    SliderSkinStyle(GUISkin::kVerticalScrollbarDownButton), false);
}

float GUI::VerticalScrollbar(const Rect& position, float value, float size, float topValue, float bottomValue,
                             GUIStyle* style)
{
    return Scroller(position, value, size, topValue, bottomValue, style,
                    SliderNamedStyle(style, kScrollbarHandleSuffix), SliderArrowStyle(style, kScrollbarUpSuffix),
                    SliderArrowStyle(style, kScrollbarDownSuffix), false);
}

float GUI::Scroller(const Rect& position, float value, float size, float leftValue, float rightValue, GUIStyle* slider,
                    GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton, bool horizontal)
{
    GUIUtility::CheckOnGUI();
    const int id = GUIUtility::GetControlID(SliderHint(), FocusType::Passive, position);
    // The arrows' fixed sizes are read just below even when there is no arrow, so a null style has
    // to be replaced first.
    if (leftButton == nullptr)
        leftButton = GUIStyle::get_none();
    if (rightButton == nullptr)
        rightButton = GUIStyle::get_none();

    Rect bar, decrease, increase;
    if (horizontal)
    {
        // The arrows' fixed widths are cut from the two ends and the bar gets the rest. At x 0 and
        // width 200 with arrows 16 wide, the bar starts at 16 and is 168 wide, and the right arrow
        // starts at 184.
        const float lw = leftButton->get_fixedWidth(), rw = rightButton->get_fixedWidth();
        bar = Rect(position.m_XMin + lw, position.m_YMin, position.m_Width - lw - rw, position.m_Height);
        decrease = Rect(position.m_XMin, position.m_YMin, lw, position.m_Height);
        increase = Rect(position.m_XMin + position.m_Width - rw, position.m_YMin, rw, position.m_Height);
    }
    else
    {
        const float th = leftButton->get_fixedHeight(), bh = rightButton->get_fixedHeight();
        bar = Rect(position.m_XMin, position.m_YMin + th, position.m_Width, position.m_Height - th - bh);
        decrease = Rect(position.m_XMin, position.m_YMin, position.m_Width, th);
        increase = Rect(position.m_XMin, position.m_YMin + position.m_Height - bh, position.m_Width, bh);
    }

    // Dragging is handled before the arrows, so an arrow step is added to the value the drag left,
    // and the clamp at the end covers both.
    value = Slider(bar, value, size, leftValue, rightValue, slider, thumb, horizontal, id);

    // Read after the slider and before the arrows: a release that is still MouseUp here but Used
    // after them was taken by an arrow. ScrollControlId is then cleared, so the next press steps
    // at once instead of waiting out the old delay.
    const bool wasMouseUp = GUICurrentEventOrMaster().get_type() == EventType::MouseUp;
    // Makes the first arrow move towards leftValue whichever way the range runs. For a range from
    // 100 down to 0 the sign is -1, so subtracting the signed step raises the value towards 100.
    const float sign = leftValue < rightValue ? 1.0f : -1.0f;
    if (ScrollerRepeatButton(id, decrease, leftButton))
        value -= ScrollStepSize * sign;
    if (ScrollerRepeatButton(id, increase, rightButton))
        value += ScrollStepSize * sign;
    if (wasMouseUp && GUICurrentEventOrMaster().get_type() == EventType::Used)
        ScrollControlId = 0;

    // The value is the lower edge of the visible page, so the page size comes off the upper limit:
    // range 0 to 100 with size 20 allows 0 to 80. The reversed range 100 to 0 gives the same
    // limits through the second return.
    if (leftValue < rightValue)
        return Mathf::Clamp(value, leftValue, rightValue - size);
    return Mathf::Clamp(value, rightValue, leftValue - size);
}

// Answers true once for each step to take, not for as long as the arrow is held. The button itself
// runs on every call, before the clock is looked at.
bool GUI::ScrollerRepeatButton(int scrollerID, const Rect& rect, GUIStyle* style)
{
    if (!DoRepeatButton(rect, GUIContent::get_none(), style, FocusType::Passive))
        return false;
    const GUIRepeatTime now = GUIRepeatClock::Now();
    // ScrollControlId is shared by all scroll bars and names the one being stepped. A different ID
    // means a new press, which steps immediately and starts the long delay.
    if (ScrollControlId != scrollerID)
    {
        ScrollControlId = scrollerID;
        set_nextScrollStepTime(now + kArrowFirstRepeat);
        return true;
    }
    if (now < get_nextScrollStepTime())
        return false;
    // The next step is timed from now, not from when this one was due, so a late call takes one
    // step and does not catch up. With a step due at 250 ms and a call at 300, the next is due at
    // 330.
    set_nextScrollStepTime(now + kArrowNextRepeat);
    return true;
}
} // namespace OrvaneEngine
