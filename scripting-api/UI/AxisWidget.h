#pragma once
// The move, navigation and direction rules the widgets holding a value along one axis (slider,
// scrollbar) share. A widget gives get_axis, get_reverseValue, get_value, set_value,
// get_stepSize, its navigation, set_direction and the four selectable lookups.
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SelectableTypes.h"

#include <cstdint>

namespace OrvaneEngine::UI
{
// A move along the widget's axis steps the value (the other way when reversed) unless the
// navigation leads to another selectable; true when the move was the widget's, false when it
// belongs to ordinary navigation.
template<class Widget>
bool StepValueOnMove(Widget& widget, EventSystems::MoveDirection direction)
{
    using EventSystems::MoveDirection;
    const bool horizontal = widget.get_axis() == Widget::Horizontal;
    bool increase = false;
    switch (direction)
    {
    case MoveDirection::Left:
        if (!horizontal || widget.FindSelectableOnLeft() != nullptr)
            return false;
        break;
    case MoveDirection::Right:
        if (!horizontal || widget.FindSelectableOnRight() != nullptr)
            return false;
        increase = true;
        break;
    case MoveDirection::Up:
        if (horizontal || widget.FindSelectableOnUp() != nullptr)
            return false;
        increase = true;
        break;
    case MoveDirection::Down:
        if (horizontal || widget.FindSelectableOnDown() != nullptr)
            return false;
        break;
    default:
        return true;
    }
    if (widget.get_reverseValue())
        increase = !increase;
    const float step = widget.get_stepSize();
    widget.set_value(increase ? widget.get_value() + step : widget.get_value() - step);
    return true;
}

// Automatic navigation never leaves the widget along its own axis: the move steps it instead.
template<class Widget>
bool KeepsNavigationOnAxis(const Widget& widget, bool horizontalMove)
{
    return widget.get_navigation().mode == Navigation::Automatic &&
           (widget.get_axis() == Widget::Horizontal) == horizontalMove;
}

// Sets the direction and, when asked, flips the widget's own layout to match: its axes when
// the axis changed, along the axis when the reversal changed.
template<class Widget>
void SetDirectionAndLayout(Widget& widget, int32_t direction, bool includeRectLayouts)
{
    const auto oldAxis = widget.get_axis();
    const bool oldReverse = widget.get_reverseValue();
    widget.set_direction(direction);
    if (!includeRectLayouts)
        return;
    const RectTransformRef own = OwnRectTransform(&widget);
    if (widget.get_axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(own, true, true);
    if (widget.get_reverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(own, static_cast<int>(widget.get_axis()), true, true);
}
} // namespace OrvaneEngine::UI
