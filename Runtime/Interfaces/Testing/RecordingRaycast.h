#pragma once
// A raycaster over one plane, y = 0, facing up, that records every ray it is asked about. Its
// hits name the collider a test gives it (null by default).
#include "Runtime/Interfaces/IRaycast.h"

#include <vector>

class RecordingRaycast : public IRaycast
{
public:
    struct Call
    {
        ::Ray ray;
        float maxDistance;
        uint32_t layerMask;
        int triggerHandling;
    };

    bool Raycast(const ::Ray& ray, float maxDistance, uint32_t layerMask, int triggerHandling,
                 ::RaycastHit& hit) override
    {
        calls.push_back(Call{ray, maxDistance, layerMask, triggerHandling});
        const float dy = ray.m_Direction.y;
        if (!(dy < 0.0f) || !(ray.m_Origin.y >= 0.0f))
            return false;
        const float distance = -ray.m_Origin.y / dy;
        if (!(distance <= maxDistance))
            return false;
        hit.point = ray.m_Origin + ray.m_Direction * distance;
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.distance = distance;
        hit.collider = collider;
        return true;
    }

    std::vector<Call> calls;
    Collider* collider = nullptr;
};
