#pragma once
// RectTransformUtility: screen points against UI rectangles, and pixel snapping, over the
// engine's UI utilities. A camera argument is the script camera (null: an overlay canvas,
// whose world space is the screen's pixels).
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"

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
    // The point or rectangle snapped to the canvas's pixel grid; unchanged for world-space canvases.
    static Vector2 PixelAdjustPoint(const Vector2& point, const TransformRef& elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(const RectTransformRef& rectTransform, Canvas* canvas);
};
} // namespace OrvaneEngine
