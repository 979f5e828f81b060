#pragma once
// RaycastResult: one object under a pointer, as a raycaster found it. A value copied whole;
// the object and the raycaster are handles, so a result outlives what it names safely.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <string>

namespace OrvaneEngine::EventSystems
{
class BaseRaycaster;

struct RaycastResult
{
    // Out of line: the raycaster handle needs the complete class.
    RaycastResult();
    RaycastResult(const RaycastResult& other);
    RaycastResult(RaycastResult&& other) noexcept;
    RaycastResult& operator=(const RaycastResult& other);
    RaycastResult& operator=(RaycastResult&& other) noexcept;
    ~RaycastResult();

    GameObjectRef gameObject;
    ScriptRef<BaseRaycaster> raycaster;
    float distance = 0.0f;
    float resultIndex = 0.0f;
    int depth = 0;
    int sortingLayerId = 0;
    int sortingOrder = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;

    const GameObjectRef& get_gameObject() const { return gameObject; }
    void set_gameObject(const GameObjectRef& value) { gameObject = value; }
    // The raycaster, null once destroyed.
    BaseRaycaster* LiveRaycaster() const;
    bool get_isValid() const;
    void Clear();
    // Empty while not valid.
    std::string ToString() const;
};
} // namespace OrvaneEngine::EventSystems
