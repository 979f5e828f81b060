/*
 * Reduces a list of rectangle masks to the one rectangle they all leave visible, by folding their
 * canvas rectangles together with RectIntersect.
 */
#include "scripting-api/UI/Clipping.h"

#include "scripting-api/UI/RectMask2D.h"

#include <algorithm>

namespace OrvaneEngine::UI::Clipping
{
Rect FindCullAndClipWorldRect(const std::vector<RectMask2D*>& rectMaskParents, bool& validRect)
{
    validRect = false;
    if (rectMaskParents.empty())
        return Rect();
    // The fold starts from the first mask's rectangle, since an all-zero start would leave nothing
    // to intersect. The loop meets that mask again, which changes nothing.
    Rect current;
    if (!rectMaskParents.front()->TryGetCanvasRect(current))
        return Rect();
    for (RectMask2D* mask : rectMaskParents)
    {
        Rect other;
        // Without a canvas there is no space to clip in: clipping goes off.
        if (!mask->TryGetCanvasRect(other))
            return Rect();
        current = RectIntersect(current, other);
    }
    if (current.get_width() <= 0.0f || current.get_height() <= 0.0f)
        return Rect();
    validRect = true;
    return Rect::MinMaxRect(current.get_x(), current.get_y(), current.get_x() + current.get_width(),
                            current.get_y() + current.get_height());
}

Rect RectIntersect(const Rect& a, const Rect& b)
{
    const float xMin = std::max(a.get_x(), b.get_x());
    const float xMax = std::min(a.get_x() + a.get_width(), b.get_x() + b.get_width());
    const float yMin = std::max(a.get_y(), b.get_y());
    const float yMax = std::min(a.get_y() + a.get_height(), b.get_y() + b.get_height());
    // Equal edges count as an overlap: x ranges 0..10 and 10..20 give a width of 0 at x = 10,
    // which FindCullAndClipWorldRect then turns down.
    if (xMax >= xMin && yMax >= yMin)
        return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    return Rect();
}
} // namespace OrvaneEngine::UI::Clipping
