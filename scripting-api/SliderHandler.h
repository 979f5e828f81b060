#pragma once
// SliderHandler: the event logic every immediate-mode slider and scroll bar shares. Built per
// call from the control's rectangle, value, thumb extent, range, styles, orientation and id,
// it draws trough and thumb, follows thumb drags, jumps to a clicked spot or pages while the
// trough is held, and returns the new value. What must outlive the call (where a drag started)
// is the control's SliderState, kept under its id.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Rect.h"

namespace OrvaneEngine
{
class Event;
enum class EventType : int;
class GUIStyle;

// The drag of one slider, between its events.
class SliderState : public MonoObject
{
public:
    float dragStartMousePosition = 0.0f;
    float dragStartValue = 0.0f;
    bool dragging = false;

    static void Register();
};

struct SliderHandler
{
    SliderHandler(const Rect& position, float value, float size, float start, float end, GUIStyle* sliderStyle,
                  GUIStyle* thumbStyle, bool horizontal, int controlID);

    // The only entry point of the controls.
    float Handle();

    float OnMouseDown();
    float OnMouseDrag();
    float OnMouseUp();
    float OnRepaint();
    EventType CurrentEventType() const;
    Event& CurrentEvent() const;
    int CurrentScrollTroughSide() const;
    bool IsEmptySlider() const;
    bool SupportsPageMovements() const;
    float PageMovementValue() const;
    float PageUpMovementBound() const;
    float ValueForCurrentMousePosition() const;
    float Clamp(float value) const;
    Rect ThumbSelectionRect() const;
    void StartDraggingWithValue(float dragStartValue);
    SliderState* GetSliderState() const;
    Rect ThumbRect() const;
    Rect VerticalThumbRect() const;
    Rect HorizontalThumbRect() const;
    float ClampedCurrentValue() const;
    float MousePosition() const;
    float ValuesPerPixel() const;
    float ThumbSize() const;
    float MaxValue() const;
    float MinValue() const;

    Rect position;
    float value;
    float size;
    float start;
    float end;
    GUIStyle* sliderStyle;
    GUIStyle* thumbStyle;
    bool horizontal;
    int controlID;
};
} // namespace OrvaneEngine
