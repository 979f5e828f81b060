/*
 * Runs one slider or scrollbar for the current GUI event and returns its value, changed or not. A
 * press takes the hot control and then starts a drag, pages towards the mouse or jumps to it. Drag
 * events work from what the press recorded, repaints draw the control and repeat paging while it
 * stays hot, and the release gives the hot control up. The handler holds just the inputs of a
 * call; what lasts between events is in the SliderState of the control ID and in GUI's scroll
 * fields.
 */
#include "scripting-api/SliderHandler.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUICurrentEvent.h"
#include "scripting-api/GUIRepeatClock.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Mathf.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace OrvaneEngine
{
namespace
{
// Thumbs narrower than this are still grabbed within a band this wide centred on them.
constexpr float kSliderGrabBand = 12.0f;
// The longer first delay lets a short click move a single page; a held button then repeats at most
// every 30 ms.
constexpr std::chrono::milliseconds kSliderFirstRepeat{250};
constexpr std::chrono::milliseconds kSliderNextRepeat{30};
// One page is this share of the thumb's extent.
constexpr float kSliderPageShare = 0.9f;
} // namespace

void SliderState::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "SliderState")
        .Parent(mono_orvane_defaults().objectClass)
        .CppType<SliderState>();
}

SliderHandler::SliderHandler(const Rect& position_, float value_, float size_, float start_, float end_,
                             GUIStyle* sliderStyle_, GUIStyle* thumbStyle_, bool horizontal_, int controlID_)
    : position(position_), value(value_), size(size_), start(start_), end(end_), sliderStyle(sliderStyle_),
      thumbStyle(thumbStyle_), horizontal(horizontal_), controlID(controlID_)
{
}

float SliderHandler::Handle()
{
    // The geometry reads padding and fixed sizes from both styles, so without either one the value
    // passes through.
    if (sliderStyle == nullptr || thumbStyle == nullptr)
        return value;
    switch (CurrentEventType())
    {
    case EventType::MouseDown:
        return OnMouseDown();
    case EventType::MouseUp:
        return OnMouseUp();
    case EventType::MouseDrag:
        return OnMouseDrag();
    case EventType::Repaint:
        return OnRepaint();
    default:
        return value;
    }
}

float SliderHandler::OnMouseDown()
{
    // An empty range is turned away here too, before any geometry divides by end - start.
    if (!position.Contains(CurrentEvent().get_mousePosition()) || IsEmptySlider())
        return value;
    // Side 0 means no paging is under way; OnRepaint relies on this to tell a drag from a held
    // trough.
    GUI::set_scrollTroughSide(0);
    GUIUtility::set_hotControl(controlID);
    CurrentEvent().Use();
    if (ThumbSelectionRect().Contains(CurrentEvent().get_mousePosition()))
    {
        // Grabbing the thumb changes nothing yet, so the value goes back as it came, even when the
        // drag starts from its clamped form.
        StartDraggingWithValue(ClampedCurrentValue());
        return value;
    }
    GUI::set_changed(true);
    if (SupportsPageMovements())
    {
        // A press that pages must not leave an old drag active, or the next drag event would move
        // the thumb.
        GetSliderState()->dragging = false;
        GUI::set_nextScrollStepTime(GUIRepeatClock::Now() + kSliderFirstRepeat);
        // The side is remembered so that repeats stop once the thumb has passed the mouse.
        GUI::set_scrollTroughSide(CurrentScrollTroughSide());
        return PageMovementValue();
    }
    // The drag starts from the unclamped jump while the clamped one is returned. After a jump to
    // -3 in a range from 0, the mouse has to travel 3 units before the value leaves 0, which keeps
    // the thumb aligned with the mouse.
    const float jumped = ValueForCurrentMousePosition();
    StartDraggingWithValue(jumped);
    return Clamp(jumped);
}

float SliderHandler::OnMouseDrag()
{
    if (GUIUtility::get_hotControl() != controlID)
        return value;
    SliderState* state = GetSliderState();
    if (!state->dragging)
        return value;
    GUI::set_changed(true);
    CurrentEvent().Use();
    // Measured from the press, not from the previous event, so rounding does not add up: 30 pixels
    // at 2 pixels per unit add 15 to the starting value.
    const float moved = MousePosition() - state->dragStartMousePosition;
    return Clamp(state->dragStartValue + moved / ValuesPerPixel());
}

float SliderHandler::OnMouseUp()
{
    // A release that belongs to another control is left unused for it.
    if (GUIUtility::get_hotControl() == controlID)
    {
        CurrentEvent().Use();
        GUIUtility::set_hotControl(0);
    }
    return value;
}

float SliderHandler::OnRepaint()
{
    sliderStyle->Draw(position, GUIContent::get_none(), controlID);
    if (!IsEmptySlider())
        thumbStyle->Draw(ThumbRect(), GUIContent::get_none(), controlID);
    const Vector2 mouse = CurrentEvent().get_mousePosition();
    // Everything below repeats paging, which needs this control hot and the mouse still inside it.
    if (GUIUtility::get_hotControl() != controlID || !position.Contains(mouse) || IsEmptySlider())
        return value;
    if (ThumbRect().Contains(mouse))
    {
        // Paging brought the thumb under the mouse: the trough lets go.
        if (GUI::get_scrollTroughSide() != 0)
            GUIUtility::set_hotControl(0);
        return value;
    }
    const GUIRepeatTime now = GUIRepeatClock::Now();
    if (now < GUI::get_nextScrollStepTime())
        return value;
    // Once the thumb's start has crossed the mouse, the side differs and paging stops instead of
    // swinging back and forth.
    if (CurrentScrollTroughSide() != GUI::get_scrollTroughSide())
        return value;
    // Counted from now rather than from the missed time, so a late repaint gives one step and not
    // a burst.
    GUI::set_nextScrollStepTime(now + kSliderNextRepeat);
    if (!SupportsPageMovements())
        return ClampedCurrentValue();
    GetSliderState()->dragging = false;
    GUI::set_changed(true);
    return PageMovementValue();
}

EventType SliderHandler::CurrentEventType() const
{
    return CurrentEvent().GetTypeForControl(controlID);
}

Event& SliderHandler::CurrentEvent() const
{
    return GUICurrentEventOrMaster();
}

int SliderHandler::CurrentScrollTroughSide() const
{
    const Vector2 mouse = CurrentEvent().get_mousePosition();
    const Rect thumb = ThumbRect();
    const float along = horizontal ? mouse.x : mouse.y;
    const float thumbStart = horizontal ? thumb.m_XMin : thumb.m_YMin;
    // Compared with the thumb's starting edge, so a mouse inside the thumb also counts as side 1.
    return along > thumbStart ? 1 : -1;
}

bool SliderHandler::IsEmptySlider() const
{
    return start == end;
}

bool SliderHandler::SupportsPageMovements() const
{
    // A slider without an extent has no page to move by, so a press on its trough jumps instead.
    return size != 0.0f && GUI::get_usePageScrollbars();
}

float SliderHandler::PageMovementValue() const
{
    // Value 50 and size 10 make a page of 9: in a range 0 to 100 a press before the thumb gives
    // 41, one after it 59. From 100 to 0 the page is -9, so a press before the thumb gives 59,
    // again towards the start.
    const float direction = start > end ? -1.0f : 1.0f;
    const float page = size * direction * kSliderPageShare;
    const float moved = MousePosition() <= PageUpMovementBound() ? value - page : value + page;
    return Clamp(moved);
}

float SliderHandler::PageUpMovementBound() const
{
    // The thumb's far edge, made relative to the slider because MousePosition is relative too.
    const Rect thumb = ThumbRect();
    if (horizontal)
        return thumb.m_XMin + thumb.m_Width - position.m_XMin;
    return thumb.m_YMin + thumb.m_Height - position.m_YMin;
}

float SliderHandler::ValueForCurrentMousePosition() const
{
    const Rect thumb = ThumbRect();
    const float half = (horizontal ? thumb.m_Width : thumb.m_Height) * 0.5f;
    // Centres the thumb on the mouse. With no padding, size 0, a range of 0 to 100, a 110 pixel
    // trough and a 10 pixel thumb, one unit is 1 pixel, and a mouse at 55 gives (55 - 5) / 1 = 50.
    return (MousePosition() - half) / ValuesPerPixel() + start - size * 0.5f;
}

float SliderHandler::Clamp(float v) const
{
    // A value that is no number (a script's NaN, or 0 / 0 on a trough with no room) reads as
    // the start, so drags and pages go on from a real number.
    if (std::isnan(v))
        return MinValue();
    return Mathf::Clamp(v, MinValue(), MaxValue());
}

Rect SliderHandler::ThumbSelectionRect() const
{
    Rect r = ThumbRect();
    // Widening shifts the edge by half the difference to keep the centre: a thumb at 100, 4 wide,
    // becomes 96, 12 wide.
    if (r.m_Width < kSliderGrabBand)
    {
        r.m_XMin -= (kSliderGrabBand - r.m_Width) * 0.5f;
        r.m_Width = kSliderGrabBand;
    }
    if (r.m_Height < kSliderGrabBand)
    {
        r.m_YMin -= (kSliderGrabBand - r.m_Height) * 0.5f;
        r.m_Height = kSliderGrabBand;
    }
    return r;
}

void SliderHandler::StartDraggingWithValue(float dragStartValue)
{
    SliderState* state = GetSliderState();
    // Position and value are a pair: OnMouseDrag adds the distance from the one to the other.
    state->dragStartMousePosition = MousePosition();
    state->dragStartValue = dragStartValue;
    state->dragging = true;
}

SliderState* SliderHandler::GetSliderState() const
{
    return GUIUtility::GetStateObject<SliderState>(controlID);
}

Rect SliderHandler::ThumbRect() const
{
    return horizontal ? HorizontalThumbRect() : VerticalThumbRect();
}

Rect SliderHandler::VerticalThumbRect() const
{
    const float p = ValuesPerPixel();
    const ::RectOffset& pad = sliderStyle->m_Native.m_Padding;
    const float x = position.m_XMin + float(pad.m_Left);
    const float width = position.m_Width - float(pad.m_Left) - float(pad.m_Right);
    // At 2 pixels per unit, start 0, value 30, size 10 and a thumb size of 8, the thumb begins 60
    // pixels into the padded area and is 28 long.
    if (start < end)
        return Rect(x, (ClampedCurrentValue() - start) * p + position.m_YMin + float(pad.m_Top), width,
                    size * p + ThumbSize());
    // In a reversed range the scale is negative, so value + size is the edge nearest the top and
    // -size * p is positive. From 100 to 0 at -2, value 30 and size 10 begin at (40 - 100) * -2 =
    // 120.
    return Rect(x, (ClampedCurrentValue() + size - start) * p + position.m_YMin + float(pad.m_Top), width,
                -size * p + ThumbSize());
}

Rect SliderHandler::HorizontalThumbRect() const
{
    const float p = ValuesPerPixel();
    const ::RectOffset& pad = sliderStyle->m_Native.m_Padding;
    const float y = position.m_YMin + float(pad.m_Top);
    const float height = position.m_Height - float(pad.m_Top) - float(pad.m_Bottom);
    // Same arithmetic as the vertical thumb, along x.
    if (start < end)
        return Rect((ClampedCurrentValue() - start) * p + position.m_XMin + float(pad.m_Left), y,
                    size * p + ThumbSize(), height);
    return Rect((ClampedCurrentValue() + size - start) * p + position.m_XMin + float(pad.m_Left), y,
                -size * p + ThumbSize(), height);
}

float SliderHandler::ClampedCurrentValue() const
{
    return Clamp(value);
}

float SliderHandler::MousePosition() const
{
    // Relative to the slider's corner, whereas the thumb rectangles are in the same coordinates as
    // the slider itself.
    const Vector2 mouse = CurrentEvent().get_mousePosition();
    return horizontal ? mouse.x - position.m_XMin : mouse.y - position.m_YMin;
}

// The result is pixels per unit of value: values are multiplied by it, pixel distances divided. A
// width of 216, padding of 4 on each side and a thumb of 8 leave 200 pixels, so 0 to 100 gives 2,
// and 100 to 0 gives -2. Callers need start and end to differ.
float SliderHandler::ValuesPerPixel() const
{
    const ::RectOffset& pad = sliderStyle->m_Native.m_Padding;
    if (horizontal)
        return (position.m_Width - float(pad.m_Left) - float(pad.m_Right) - ThumbSize()) / (end - start);
    return (position.m_Height - float(pad.m_Top) - float(pad.m_Bottom) - ThumbSize()) / (end - start);
}

float SliderHandler::ThumbSize() const
{
    const ::RectOffset& pad = thumbStyle->m_Native.m_Padding;
    // The length of a thumb whose size is 0: the style's fixed size if set, otherwise its padding
    // along the slider.
    if (horizontal)
        return thumbStyle->get_fixedWidth() != 0.0f ? thumbStyle->get_fixedWidth()
                                                    : float(pad.m_Left) + float(pad.m_Right);
    return thumbStyle->get_fixedHeight() != 0.0f ? thumbStyle->get_fixedHeight()
                                                 : float(pad.m_Top) + float(pad.m_Bottom);
}

float SliderHandler::MaxValue() const
{
    // The value marks the lower edge of the visible extent, so it stops one size short: 0 to 100
    // with size 10 ends at 90.
    return std::max(start, end) - size;
}

float SliderHandler::MinValue() const
{
    return std::min(start, end);
}
} // namespace OrvaneEngine
