/*
 * Tests whether a screen point falls on a rect transform, and moves points and rects onto whole
 * pixels of a canvas. The hit test takes the four corners to world space, then either compares
 * them in 2D with the point or, given a camera, casts a ray at two triangles. Snapping adds the
 * rounding offsets of the parents, maps into canvas space, rounds there and maps back to the
 * element's space. Nothing is cached, so each call reads the transforms as they are at that
 * moment.
 */
#include "Runtime/UI/RectTransformUtility.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

namespace UI
{
namespace
{
// What one element needs to snap any number of points: matrices between its local space and the
// canvas's, and the corner of the canvas rect from which pixels are counted. The scale must not be
// zero, because snapping divides by it.
struct PixelSnapSpace
{
    float scale;
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    float originX;
    float originY;
};

// The canvas's rect transform, or null when snapping does not apply.
RectTransform* PixelSnapCanvasRect(Canvas* canvas)
{
    // The scale is read from the root canvas, so nested canvases snap to the same pixel size.
    // Refusing zero here is what lets the callers divide by it.
    if (canvas == nullptr || canvas->GetRenderMode() == Canvas::kRenderWorldSpace ||
        canvas->GetRootCanvas().GetScaleFactor() == 0.0f)
        return nullptr;
    Transform* t = canvas->GetGameObject().QueryComponentTransform();
    return t != nullptr && t->IsDerivedFrom(kClassRectTransform) ? static_cast<RectTransform*>(t) : nullptr;
}

PixelSnapSpace MakePixelSnapSpace(Transform& element, RectTransform& canvasRect, float scale)
{
    PixelSnapSpace space;
    space.scale = scale;
    const Matrix4x4f worldToCanvas = canvasRect.GetWorldToLocalMatrix();
    const Matrix4x4f elementToWorld = element.GetLocalToWorldMatrix();
    // Applied right to left: element to world, then world to canvas.
    MultiplyMatrices4x4(&worldToCanvas, &elementToWorld, &space.toCanvas);
    space.fromCanvas = space.toCanvas;
    // A singular transform has no way back: every point then maps to w = 0, that is (0, 0).
    if (!space.fromCanvas.Invert_Full())
        space.fromCanvas.SetZero();
    const Rectf r = canvasRect.GetRect();
    space.originX = r.x;
    space.originY = r.y;
    return space;
}

// The projective transform of p, or false when |w| is at most 1e-7.
bool PixelSnapProject(const Matrix4x4f& m, const Vector3f& p, Vector3f& out)
{
    const Vector4f v = m.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    if (std::fabs(v.w) <= 1e-7f)
        return false;
    out = Vector3f(v.x / v.w, v.y / v.w, v.z / v.w);
    return true;
}

// Rounds to whole steps from the canvas corner, not from zero. With scale 1 and a corner at -50.5,
// x = 3.3 becomes floor(3.3 + 50.5 + 0.5) = 54 steps, which is 3.5. If the way into canvas space
// fails, the canvas origin is snapped instead; if the way back fails, the result is (0, 0).
Vector2f SnapAdjustedPoint(const PixelSnapSpace& space, const Vector3f& adjusted)
{
    Vector3f q;
    if (!PixelSnapProject(space.toCanvas, adjusted, q))
        q = Vector3f(0, 0, 0);
    const float s = space.scale;
    q.x = (space.originX + std::floor(q.x * s - space.originX + 0.5f)) / s;
    q.y = (space.originY + std::floor(q.y * s - space.originY + 0.5f)) / s;
    Vector3f back;
    if (!PixelSnapProject(space.fromCanvas, q, back))
        return Vector2f(0, 0);
    return Vector2f(back.x, back.y);
}
} // namespace

// Projects p onto the line and clamps to the ends. For a = (0, 0), b = (10, 0) and p = (13, 4), t
// is 130 / 100 = 1.3, so the distance is taken to b and is 5.
float DistancePointToLineSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float lengthSq = SqrMagnitude(d);
    // Both ends coincide; dividing by the length would give 0 / 0.
    if (lengthSq == 0.0f)
        return Magnitude(p - a);
    const float t = Dot(d, p - a) / lengthSq;
    if (t < 0.0f)
        return Magnitude(p - a);
    if (t > 1.0f)
        return Magnitude(p - b);
    return Magnitude(p - (a + d * t));
}

// Returns 0 inside and otherwise the distance to the nearest edge, ignoring z. The corners must
// run in order around the shape. For a square from (0, 0) to (10, 10), the point (5, 5) has one
// edge crossing to its right and is inside; (13, 5) has none and gives 3.
float DistanceToRectangle(const Vector3f corners[4], const Vector2f& p)
{
    bool inside = false;
    // Round 0 compares the first corner with itself and changes nothing; rounds 1 to 4 cover the
    // four edges.
    for (int k = 0; k <= 4; ++k)
    {
        const Vector3f& c = corners[k % 4];
        const Vector3f& prev = corners[k == 0 ? 0 : (k - 1) % 4];
        // With a strict test on both ends, a corner exactly at the point's height is not counted
        // twice, and a horizontal edge is skipped, so the division below cannot be by zero.
        if ((p.y < c.y) != (p.y < prev.y))
        {
            const float crossing = c.x + (p.y - c.y) * (prev.x - c.x) / (prev.y - c.y);
            if (p.x < crossing)
                inside = !inside;
        }
    }
    if (inside)
        return 0.0f;
    const Vector3f point(p.x, p.y, 0.0f);
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f a(corners[k].x, corners[k].y, 0.0f);
        const Vector3f b(corners[(k + 1) % 4].x, corners[(k + 1) % 4].y, 0.0f);
        best = std::min(best, DistancePointToLineSegment(point, a, b));
    }
    return best;
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rt, const Camera* camera)
{
    if (rt == nullptr)
        return false;
    const Rectf r = rt->GetRect();
    // Listed around the outline, as DistanceToRectangle needs and so that the two triangles below
    // share the diagonal from corner 0 to corner 2.
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                           Vector3f(r.x + r.width, r.y + r.height, 0), Vector3f(r.x + r.width, r.y, 0)};
    for (Vector3f& c : corners)
        c = rt->TransformPoint(c);
    // Without a camera the world x and y of the corners are compared directly with the screen
    // point. A point exactly on an edge has distance 0 and counts as a hit.
    if (camera == nullptr)
        return DistanceToRectangle(corners, screenPoint) == 0.0f;
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
           IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
}

// Sums how far each parent below the canvas would move if its local position were rounded; the
// element itself is left out. With s = 1 and parents at x = 10.3 and 0.6, the offsets are -0.3 and
// 0.4, together 0.1. Adding 0.4999 sends an exact half down, so 10.5 becomes 10. The division
// turns pixels back into units, so s must not be zero.
Vector3f GetInheritedPixelAdjustment(const Transform& element, const Transform* canvasTransform, float s)
{
    Vector3f adjustment(0, 0, 0);
    for (const Transform* p = element.GetParent(); p != nullptr && p != canvasTransform; p = p->GetParent())
    {
        const Vector3f& local = p->GetLocalPosition();
        adjustment.x += std::floor(local.x * s + 0.4999f) - local.x * s;
        adjustment.y += std::floor(local.y * s + 0.4999f) - local.y * s;
    }
    return adjustment / s;
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    if (element == nullptr)
        return point;
    RectTransform* canvasRect = PixelSnapCanvasRect(canvas);
    if (canvasRect == nullptr)
        return point;
    const float s = canvas->GetRootCanvas().GetScaleFactor();
    const PixelSnapSpace space = MakePixelSnapSpace(*element, *canvasRect, s);
    const Vector3f a = GetInheritedPixelAdjustment(*element, canvasRect, s);
    // The parents' offset is added before projecting, while the point is still in the element's
    // local space.
    return SnapAdjustedPoint(space, Vector3f(point.x + a.x, point.y + a.y, a.z));
}

// Snaps the midpoint of each edge on its own, so size as well as position can change. With scale
// 1, a canvas corner at 0, no offsets and matching axes, x = 0.4 and width 10.3 give edges 0.4 and
// 10.7, which snap to 0 and 11: the width becomes 11.
Rectf PixelAdjustRect(RectTransform* rt, Canvas* canvas)
{
    if (rt == nullptr)
        return Rectf(0, 0, 0, 0);
    const Rectf r = rt->GetRect();
    RectTransform* canvasRect = PixelSnapCanvasRect(canvas);
    if (canvasRect == nullptr)
        return r;
    const float s = canvas->GetRootCanvas().GetScaleFactor();
    const PixelSnapSpace space = MakePixelSnapSpace(*rt, *canvasRect, s);
    const Vector3f a = GetInheritedPixelAdjustment(*rt, canvasRect, s);
    const Vector2f left = SnapAdjustedPoint(space, Vector3f(r.x + a.x, r.y + r.height / 2 + a.y, a.z));
    const Vector2f bottom = SnapAdjustedPoint(space, Vector3f(r.x + r.width / 2 + a.x, r.y + a.y, a.z));
    const Vector2f right = SnapAdjustedPoint(space, Vector3f(r.x + r.width + a.x, r.y + r.height / 2 + a.y, a.z));
    const Vector2f top = SnapAdjustedPoint(space, Vector3f(r.x + r.width / 2 + a.x, r.y + r.height + a.y, a.z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
