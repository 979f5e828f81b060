#pragma once
// RectTransformUtility: screen points against UI rectangles, and pixel snapping, over the
// engine's UI utilities. A camera argument is the script camera (null: an overlay canvas,
// whose world space is the screen's pixels).
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
class Canvas;
class RectTransformRef;
class TransformRef;

class RectTransformUtility
{
public:
    static bool RectangleContainsScreenPoint(const RectTransformRef& rect, const Vector2& screenPoint,
                                             const MonoObject* camera = nullptr);
    // Sets the output to (0, 0); false when the point's ray misses the rectangle's plane, else
    // the hit in the rectangle's local space.
    static bool ScreenPointToLocalPointInRectangle(const RectTransformRef& rect, const Vector2& screenPoint,
                                                   const MonoObject* camera, Vector2& localPoint);
    // Sets the output to (0, 0, 0); false when the point's ray misses the rectangle's plane
    // (parallel to it, or the plane behind the ray), else the hit in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransformRef& rect, const Vector2& screenPoint,
                                                   const MonoObject* camera, Vector3& worldPoint);
    // The camera's ray through the point; without a camera, from (x, y, -100) along +z.
    static Ray ScreenPointToRay(const MonoObject* camera, const Vector2& screenPoint);
    // Without a camera the world point's x and y.
    static Vector2 WorldToScreenPoint(const MonoObject* camera, const Vector3& worldPoint);
    // The box, in root's local space, of the world corners of every active rectangle transform
    // in child's subtree (child included); zero bounds when there is none.
    static Bounds CalculateRelativeRectTransformBounds(const TransformRef& root, const TransformRef& child);
    static Bounds CalculateRelativeRectTransformBounds(const TransformRef& transform);
    // Mirrors the layout on an axis (0 or 1): the pivot, and unless keepPositioning also the
    // anchored position and anchors. Children (when recursive) are flipped first, always
    // without keeping their positioning. A null rect does nothing.
    static void FlipLayoutOnAxis(const RectTransformRef& rect, int axis, bool keepPositioning, bool recursive);
    // Swaps x and y of the pivot and size, and unless keepPositioning of the anchored position
    // and anchors.
    static void FlipLayoutAxes(const RectTransformRef& rect, bool keepPositioning, bool recursive);
    // The point or rectangle snapped to the canvas's pixel grid; unchanged for world-space canvases.
    static Vector2 PixelAdjustPoint(const Vector2& point, const TransformRef& elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(const RectTransformRef& rectTransform, Canvas* canvas);
};
} // namespace OrvaneEngine
