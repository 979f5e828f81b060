/*
 * Converts between screen, world and rectangle coordinates, measures the bounds of a transform
 * subtree, and mirrors or transposes layouts. The point conversions build on each other: a screen
 * point becomes a ray, the ray meets the rectangle's plane, and the hit is taken into local space.
 * Hit testing and pixel adjustment are handed to the engine after the handles are turned into
 * native pointers. The layout flips work purely through the rectangle's getters and setters,
 * children before the parent.
 */
#include "scripting-api/RectTransformUtility.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Plane.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <limits>
#include <vector>

namespace OrvaneEngine
{
namespace
{
::UI::RectTransform* NativeRect(const RectTransformRef& rect)
{
    // Gives null when the transform is not a rectangle, and that null is passed on to the engine
    // functions.
    return dynamic_cast<::UI::RectTransform*>(UI::NativeTransform(rect));
}

const ::Camera* NativeCamera(const MonoObject* camera)
{
    return dynamic_cast<const ::Camera*>(UI::NativeOf(camera));
}
} // namespace

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransformRef& rect, const Vector2& screenPoint,
                                                        const MonoObject* camera)
{
    return ::UI::PointInRectangle(ToNative(screenPoint), NativeRect(rect), NativeCamera(camera));
}

Ray RectTransformUtility::ScreenPointToRay(const MonoObject* camera, const Vector2& screenPoint)
{
    if (const ::Camera* cam = NativeCamera(camera))
    {
        const ::Ray ray = cam->ScreenPointToRay(ToNative(screenPoint));
        return Ray(ToScript(ray.GetOrigin()), ToScript(ray.GetDirection()));
    }
    // Without a camera, screen x and y are taken as world x and y, and the ray starts at z -100
    // and runs along positive z. Rectangles further back than -100 lie behind its origin.
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100.0f), Vector3(0.0f, 0.0f, 1.0f));
}

Vector2 RectTransformUtility::WorldToScreenPoint(const MonoObject* camera, const Vector3& worldPoint)
{
    if (const ::Camera* cam = NativeCamera(camera))
    {
        const Vector3f screen = cam->WorldToScreenPoint(ToNative(worldPoint));
        return Vector2(screen.x, screen.y);
    }
    return Vector2(worldPoint.x, worldPoint.y);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransformRef& rect, const Vector2& screenPoint,
                                                              const MonoObject* camera, Vector3& worldPoint)
{
    // Set first so that the caller gets a defined value even when the result is false.
    worldPoint = Vector3(0.0f, 0.0f, 0.0f);
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    // The plane passes through the transform's position and faces along its rotated negative z
    // axis. It is unbounded, so a hit may lie outside the rectangle's edges.
    const Plane plane(rect.get_rotation() * Vector3(0.0f, 0.0f, -1.0f), rect.get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransformRef& rect, const Vector2& screenPoint,
                                                              const MonoObject* camera, Vector2& localPoint)
{
    localPoint = Vector2(0.0f, 0.0f);
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world))
        return false;
    const Vector3 local = rect.InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

namespace
{
// Active rectangle transforms of the subtree in depth-first order; an inactive object hides
// its whole subtree.
void CollectActiveRects(const TransformRef& transform, std::vector<RectTransformRef>& out)
{
    if (!transform.get_gameObject().get_activeInHierarchy())
        return;
    // A plain transform is not collected, but its children are still visited, so rectangles
    // beneath it count.
    if (RectTransformRef rect = RectTransformRef::From(transform))
        out.push_back(rect);
    const int children = transform.get_childCount();
    for (int i = 0; i < children; ++i)
        CollectActiveRects(transform.GetChild(i), out);
}

// Children first, each flipped with its positioning.
template<class Flip>
void FlipChildren(const RectTransformRef& rect, Flip flip)
{
    // Unlike the collection above, this does not look beneath a child that is no rectangle: that
    // child's whole subtree stays unflipped.
    for (int i = 0; i < rect.get_childCount(); ++i)
        if (RectTransformRef child = RectTransformRef::From(rect.GetChild(i)))
            flip(child);
}

float& AxisComponent(Vector2& v, int axis)
{
    if (axis == 0)
        return v.x;
    if (axis == 1)
        return v.y;
    // The flips read the pivot through here before writing anything, so a bad axis throws with the
    // layout unchanged.
    throw System::IndexOutOfRangeException("Invalid Vector2 index!");
}

Vector2 Transposed(const Vector2& v)
{
    return Vector2(v.y, v.x);
}
} // namespace

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const TransformRef& root, const TransformRef& child)
{
    std::vector<RectTransformRef> rects;
    CollectActiveRects(child, rects);
    if (rects.empty())
        return Bounds(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    constexpr float kMax = std::numeric_limits<float>::max();
    // Starting inside out lets the first corner replace both limits without a special case.
    Vector3 lo(kMax, kMax, kMax);
    Vector3 hi(-kMax, -kMax, -kMax);
    const Matrix4x4 toRoot = root.get_worldToLocalMatrix();
    Vector3 corners[4];
    for (const RectTransformRef& rect : rects)
    {
        rect.GetWorldCorners(corners);
        for (const Vector3& corner : corners)
        {
            const Vector3 p = toRoot.MultiplyPoint3x4(corner);
            lo = Vector3::Min(p, lo);
            hi = Vector3::Max(p, hi);
        }
    }
    // Starts as a zero-size box at the low corner and grows to the high one, so (0, 0, 0) and (4,
    // 2, 0) end with centre (2, 1, 0).
    Bounds bounds(lo, Vector3(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(hi);
    return bounds;
}

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const TransformRef& transform)
{
    return CalculateRelativeRectTransformBounds(transform, transform);
}

void RectTransformUtility::FlipLayoutOnAxis(const RectTransformRef& rect, int axis, bool keepPositioning,
                                            bool recursive)
{
    if (!rect)
        return;
    // Descendants are always flipped with their positioning; keepPositioning applies only to the
    // rectangle the caller passed.
    if (recursive)
        FlipChildren(rect, [axis](const RectTransformRef& child) { FlipLayoutOnAxis(child, axis, false, true); });
    Vector2 pivot = rect.get_pivot();
    // Mirrors the pivot within the rectangle: 0.2 becomes 0.8.
    AxisComponent(pivot, axis) = 1.0f - AxisComponent(pivot, axis);
    rect.set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect.get_anchoredPosition();
    AxisComponent(position, axis) = -AxisComponent(position, axis);
    rect.set_anchoredPosition(position);
    Vector2 anchorMin = rect.get_anchorMin();
    Vector2 anchorMax = rect.get_anchorMax();
    // Saved because anchorMin is overwritten before anchorMax needs it. The two trade places as
    // they mirror, which keeps their order: 0.1 and 0.4 become 0.6 and 0.9.
    const float oldMin = AxisComponent(anchorMin, axis);
    AxisComponent(anchorMin, axis) = 1.0f - AxisComponent(anchorMax, axis);
    AxisComponent(anchorMax, axis) = 1.0f - oldMin;
    rect.set_anchorMin(anchorMin);
    rect.set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(const RectTransformRef& rect, bool keepPositioning, bool recursive)
{
    if (!rect)
        return;
    if (recursive)
        FlipChildren(rect, [](const RectTransformRef& child) { FlipLayoutAxes(child, false, true); });
    // Swaps x and y, so a size delta of (100, 30) becomes (30, 100). Pivot and size are swapped
    // even with keepPositioning, which spares only the anchored position and the anchors.
    rect.set_pivot(Transposed(rect.get_pivot()));
    rect.set_sizeDelta(Transposed(rect.get_sizeDelta()));
    if (keepPositioning)
        return;
    rect.set_anchoredPosition(Transposed(rect.get_anchoredPosition()));
    rect.set_anchorMin(Transposed(rect.get_anchorMin()));
    rect.set_anchorMax(Transposed(rect.get_anchorMax()));
}

Vector2 RectTransformUtility::PixelAdjustPoint(const Vector2& point, const TransformRef& elementTransform,
                                               Canvas* canvas)
{
    ::UI::Canvas* native = canvas != nullptr ? canvas->Native() : nullptr;
    return ToScript(::UI::PixelAdjustPoint(ToNative(point), UI::NativeTransform(elementTransform), native));
}

Rect RectTransformUtility::PixelAdjustRect(const RectTransformRef& rectTransform, Canvas* canvas)
{
    ::UI::Canvas* native = canvas != nullptr ? canvas->Native() : nullptr;
    const Rectf r = ::UI::PixelAdjustRect(NativeRect(rectTransform), native);
    return Rect(r.x, r.y, r.width, r.height);
}
} // namespace OrvaneEngine
