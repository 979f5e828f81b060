#pragma once
// Screen-point containment and pixel snapping for UI elements: pure queries on the transform
// hierarchy used by raycasts and by pixel-perfect canvases.
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rectTransform, const Camera* camera);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
Vector3f GetInheritedPixelAdjustment(const Transform& element, const Transform* canvasTransform, float scaleFactor);
float DistanceToRectangle(const Vector3f corners[4], const Vector2f& point);
float DistancePointToLineSegment(const Vector3f& point, const Vector3f& start, const Vector3f& end);
} // namespace UI
