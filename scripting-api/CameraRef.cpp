#include "scripting-api/CameraRef.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
CameraRef::RaycastFunction s_Raycast3D = nullptr;
CameraRef::RaycastFunction s_Raycast2D = nullptr;

GameObjectRef Cast(CameraRef::RaycastFunction raycast, const Ray& ray, float distance, int layerMask)
{
    constexpr float kMinimumDistance = 1.0f / 8388608.0f; // 2^-23
    if (raycast == nullptr || distance < kMinimumDistance || ray.get_direction().get_sqrMagnitude() == 0.0f)
        return GameObjectRef();
    return raycast(ray, distance, layerMask);
}
} // namespace

int CameraRef::get_allCamerasCount()
{
    int count = 0;
    for (const PPtr<::Camera>& entry : GetRenderManager().GetOnscreenCameras())
        count += static_cast<::Camera*>(entry) != nullptr ? 1 : 0;
    return count;
}

CameraRef CameraRef::get_main()
{
    return From(FindMainCamera());
}

CameraRef CameraRef::get_current()
{
    return From(GetRenderManager().GetCurrentCamera());
}

int CameraRef::GetAllCameras(std::vector<CameraRef>& cameras)
{
    std::vector<::Camera*> live;
    for (const PPtr<::Camera>& entry : GetRenderManager().GetOnscreenCameras())
        if (::Camera* camera = entry)
            live.push_back(camera);
    if (cameras.size() < live.size())
        ::Scripting::RaiseArgumentException("%s", kArrayTooSmallMessage);
    size_t i = 0;
    for (; i < live.size(); ++i)
        cameras[i] = CameraRef(static_cast<Object*>(::Scripting::ScriptingWrapperFor(live[i])));
    for (size_t rest = i; rest < cameras.size(); ++rest)
        cameras[rest] = CameraRef();
    return static_cast<int>(i);
}

::Camera& CameraRef::Native() const
{
    return static_cast<::Camera&>(NativeObjectOrRaise(GetWrapper()));
}

CameraRef CameraRef::From(::Camera* camera)
{
    if (camera == nullptr)
        return CameraRef();
    return CameraRef(static_cast<Object*>(::Scripting::ScriptingWrapperFor(camera)));
}

void CameraRef::set_pixelRect(const Rect& value) const
{
    Native().SetScreenViewportRect(Rectf(value.get_x(), value.get_y(), value.get_width(), value.get_height()));
}

void CameraRef::set_nearClipPlane(float value) const
{
    Native().SetNear(value);
}

void CameraRef::set_farClipPlane(float value) const
{
    Native().SetFar(value);
}

float CameraRef::get_depth() const
{
    return Native().GetDepth();
}

void CameraRef::set_depth(float value) const
{
    Native().SetDepth(value);
}

int CameraRef::get_cullingMask() const
{
    return Native().GetCullingMask();
}

void CameraRef::set_cullingMask(int value) const
{
    Native().SetCullingMask(value);
}

Vector3 CameraRef::ScreenToViewportPoint(const Vector3& position) const
{
    const Rectf rect = Native().GetCameraRect(false);
    const float x = rect.width != 0.0f ? (position.x - rect.x) / rect.width : 0.0f;
    const float y = rect.height != 0.0f ? (position.y - rect.y) / rect.height : 0.0f;
    return Vector3(x, y, position.z);
}

Rect CameraRef::get_pixelRect() const
{
    const Rectf rect = Native().GetCameraRect(false);
    return Rect(rect.x, rect.y, rect.width, rect.height);
}

float CameraRef::get_nearClipPlane() const
{
    return Native().GetNear();
}

float CameraRef::get_farClipPlane() const
{
    return Native().GetFar();
}

Ray CameraRef::ScreenPointToRay(const Vector3& position) const
{
    const ::Ray ray = Native().ScreenPointToRay(Vector2f(position.x, position.y));
    const Vector3f& origin = ray.GetOrigin();
    const Vector3f& direction = ray.GetDirection();
    return Ray(Vector3(origin.x, origin.y, origin.z), Vector3(direction.x, direction.y, direction.z));
}

GameObjectRef CameraRef::RaycastTry(const Ray& ray, float distance, int layerMask)
{
    return Cast(s_Raycast3D, ray, distance, layerMask);
}

GameObjectRef CameraRef::RaycastTry2D(const Ray& ray, float distance, int layerMask)
{
    return Cast(s_Raycast2D, ray, distance, layerMask);
}

void CameraRef::SetRaycasters(RaycastFunction physics3D, RaycastFunction physics2D)
{
    s_Raycast3D = physics3D;
    s_Raycast2D = physics2D;
}
} // namespace OrvaneEngine
