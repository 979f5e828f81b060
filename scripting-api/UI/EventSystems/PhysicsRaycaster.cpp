#include "scripting-api/UI/EventSystems/PhysicsRaycaster.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/PhysicsQueries.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>

namespace OrvaneEngine::EventSystems
{
namespace
{
Vector3 PositionOf(const GameObjectRef& go)
{
    Orvane::GameObject* native = NativeGameObject(go);
    if (native == nullptr)
        return Vector3();
    const Vector3f p = native->GetComponentTransform().GetPosition();
    return Vector3(p.x, p.y, p.z);
}
} // namespace

CameraRef PhysicsRaycaster::get_eventCamera()
{
    if (!m_EventCamera)
    {
        Orvane::GameObject* go = UI::GameObjectOf(this);
        m_EventCamera = CameraRef::From(go != nullptr ? go->QueryComponent<::Camera>() : nullptr);
    }
    return m_EventCamera ? m_EventCamera : CameraRef::get_main();
}

int PhysicsRaycaster::get_depth()
{
    const CameraRef camera = get_eventCamera();
    return camera ? static_cast<int>(camera.get_depth()) : 0xFFFFFF;
}

int PhysicsRaycaster::get_finalEventMask()
{
    const CameraRef camera = get_eventCamera();
    return camera ? camera.get_cullingMask() & m_EventMask : kNoEventMaskSet;
}

bool PhysicsRaycaster::ComputeRay(const PointerEventData& eventData, CameraRef& camera, Ray& ray, float& distance)
{
    camera = get_eventCamera();
    if (!camera)
        return false;
    ray = camera.ScreenPointToRay(Vector3(eventData.position.x, eventData.position.y, 0.0f));
    distance = camera.get_farClipPlane() - camera.get_nearClipPlane();
    return true;
}

void PhysicsRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList)
{
    CameraRef camera;
    Ray ray;
    float distance = 0.0f;
    if (!ComputeRay(eventData, camera, ray, distance))
        return;
    std::vector<PhysicsQueryHit3D>& hits = m_Hits;
    hits.clear();
    GetPhysicsQueries().RaycastAll(ray, distance, get_finalEventMask(), hits);
    if (hits.size() > 1)
        std::stable_sort(hits.begin(), hits.end(),
                         [](const PhysicsQueryHit3D& a, const PhysicsQueryHit3D& b)
                         { return a.distance < b.distance; });
    for (const PhysicsQueryHit3D& hit : hits)
    {
        RaycastResult result;
        result.gameObject = hit.collider;
        result.raycaster = this;
        result.distance = hit.distance;
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        result.screenPosition = eventData.position;
        result.resultIndex = static_cast<float>(resultAppendList.size());
        resultAppendList.push_back(std::move(result));
    }
    hits.clear();
}

void Physics2DRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList)
{
    CameraRef camera;
    Ray ray;
    float distance = 0.0f;
    if (!ComputeRay(eventData, camera, ray, distance))
        return;
    std::vector<PhysicsQueryHit2D>& hits = m_Hits2D;
    hits.clear();
    GetPhysicsQueries().GetRayIntersectionAll(ray, distance, get_finalEventMask(), hits);
    Orvane::GameObject* cameraObject = camera.Native().GetGameObjectPtr();
    const Vector3 eye = PositionOf(HandleOf(cameraObject));
    for (const PhysicsQueryHit2D& hit : hits)
    {
        RaycastResult result;
        result.gameObject = hit.collider;
        result.raycaster = this;
        // From the camera to the hit's transform: the body's when the collider is on its child.
        result.distance = Vector3::Distance(eye, PositionOf(hit.transformObject ? hit.transformObject : hit.collider));
        result.worldPosition = Vector3(hit.point.x, hit.point.y, 0.0f);
        result.worldNormal = Vector3(hit.normal.x, hit.normal.y, 0.0f);
        result.screenPosition = eventData.position;
        result.resultIndex = static_cast<float>(resultAppendList.size());
        result.sortingLayerId = hit.hasSpriteRenderer ? hit.sortingLayerID : 0;
        result.sortingOrder = hit.hasSpriteRenderer ? hit.sortingOrder : 0;
        resultAppendList.push_back(std::move(result));
    }
    hits.clear();
}

MonoClass* PhysicsRaycaster::Register(MonoClass* baseRaycaster)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                               "PhysicsRaycaster")
        .Parent(baseRaycaster)
        .CppType<PhysicsRaycaster>();
}

MonoClass* Physics2DRaycaster::Register(MonoClass* physicsRaycaster)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.EventSystems",
                               "Physics2DRaycaster")
        .Parent(physicsRaycaster)
        .CppType<Physics2DRaycaster>();
}
} // namespace OrvaneEngine::EventSystems
