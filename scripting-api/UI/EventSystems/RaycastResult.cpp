/*
 * Tells whether a raycast hit still names live things, resets it, and prints it for debugging.
 * LiveRaycaster is the base of the other checks: get_isValid builds on it, and ToString asks
 * get_isValid first, then reads the raycaster's priorities. Validity is worked out afresh on each
 * call, so a stored result can turn invalid when its raycaster or object is destroyed.
 */
#include "scripting-api/UI/EventSystems/RaycastResult.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"

#include "scripting-api/UI/EventSystems/BaseRaycaster.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"

namespace OrvaneEngine::EventSystems
{
RaycastResult::RaycastResult() = default;
RaycastResult::RaycastResult(const RaycastResult& other) = default;
RaycastResult::RaycastResult(RaycastResult&& other) noexcept = default;
RaycastResult& RaycastResult::operator=(const RaycastResult& other) = default;
RaycastResult& RaycastResult::operator=(RaycastResult&& other) noexcept = default;
RaycastResult::~RaycastResult() = default;

BaseRaycaster* RaycastResult::LiveRaycaster() const
{
    BaseRaycaster* r = raycaster.Get();
    // The handle may still hold a script object whose engine object is gone, so a non-null pointer
    // alone is not enough.
    return r != nullptr && !r->IsDestroyed() ? r : nullptr;
}

bool RaycastResult::get_isValid() const
{
    return LiveRaycaster() != nullptr && static_cast<bool>(gameObject);
}

void RaycastResult::Clear()
{
    gameObject = GameObjectRef();
    raycaster = nullptr;
    distance = 0.0f;
    resultIndex = 0.0f;
    depth = 0;
    sortingLayerId = 0;
    sortingOrder = 0;
    worldPosition = Vector3(0.0f, 0.0f, 0.0f);
    // The normal resets to up, (0, 1, 0), while the position resets to zero.
    worldNormal = Vector3(0.0f, 1.0f, 0.0f);
    screenPosition = Vector2(0.0f, 0.0f);
}

std::string RaycastResult::ToString() const
{
    if (!get_isValid())
        return std::string();
    // Cannot be null here, since get_isValid has just found it live; the priorities below rely on
    // that.
    BaseRaycaster* r = LiveRaycaster();
    const GameObjectRef raycasterObject = GameObjectHandleOf(r);
    Orvane::GameObject* go = NativeGameObject(raycasterObject);
    // The camera is looked up on the raycaster's own game object rather than asked of the
    // raycaster.
    const CameraRef camera = CameraRef::From(go != nullptr ? go->QueryComponent<::Camera>() : nullptr);
    return "Name: " + gameObject.ToString() + "\nmodule: " + raycasterObject.ToString() +
           "\neventCamera: " + camera.ToString() + "\ndistance: " + std::to_string(distance) +
           "\nindex: " + std::to_string(resultIndex) + "\ndepth: " + std::to_string(depth) +
           "\nworldNormal: " + worldNormal.ToString() + "\nworldPosition: " + worldPosition.ToString() +
           "\nscreenPosition: " + screenPosition.ToString() +
           "\nmodule.sortOrderPriority: " + std::to_string(r->get_sortOrderPriority()) +
           "\nmodule.renderOrderPriority: " + std::to_string(r->get_renderOrderPriority()) +
           "\nsortingLayer: " + std::to_string(sortingLayerId) + "\nsortingOrder: " + std::to_string(sortingOrder);
}
} // namespace OrvaneEngine::EventSystems
