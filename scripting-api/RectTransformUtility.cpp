#include "scripting-api/RectTransformUtility.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
::UI::RectTransform* NativeRect(const RectTransformRef& rect)
{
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
    return ::UI::PointInRectangle(AsNative(screenPoint), NativeRect(rect), NativeCamera(camera));
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransformRef& rect, const Vector2& screenPoint,
                                                              const MonoObject* camera, Vector2& localPoint)
{
    localPoint = Vector2(0.0f, 0.0f);
    ::UI::RectTransform* native = NativeRect(rect);
    if (native == nullptr)
        return false;
    Vector3f world(screenPoint.x, screenPoint.y, 0.0f);
    if (const ::Camera* cam = NativeCamera(camera))
    {
        // The ray through the point meets the rectangle's plane, or the point is refused.
        const ::Ray ray = cam->ScreenPointToRay(AsNative(screenPoint));
        const Vector3f normal = RotateVectorByQuat(native->GetRotation(), Vector3f(0.0f, 0.0f, -1.0f));
        const float facing = Dot(ray.GetDirection(), normal);
        if (std::fabs(facing) < 1e-6f)
            return false;
        const float distance = Dot(native->GetPosition() - ray.GetOrigin(), normal) / facing;
        if (!(distance >= 0.0f))
            return false;
        world = ray.GetOrigin() + ray.GetDirection() * distance;
    }
    const Vector3f local = native->InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

Vector2 RectTransformUtility::PixelAdjustPoint(const Vector2& point, const TransformRef& elementTransform,
                                               Canvas* canvas)
{
    ::UI::Canvas* native = canvas != nullptr ? canvas->Native() : nullptr;
    return AsScript(::UI::PixelAdjustPoint(AsNative(point), UI::NativeTransform(elementTransform), native));
}

Rect RectTransformUtility::PixelAdjustRect(const RectTransformRef& rectTransform, Canvas* canvas)
{
    ::UI::Canvas* native = canvas != nullptr ? canvas->Native() : nullptr;
    const Rectf r = ::UI::PixelAdjustRect(NativeRect(rectTransform), native);
    return Rect(r.x, r.y, r.width, r.height);
}
} // namespace OrvaneEngine
