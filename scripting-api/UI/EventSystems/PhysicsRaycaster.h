#pragma once
// PhysicsRaycaster: the objects with 3D colliders under a pointer, seen through the camera on
// its own object or else the main camera. Physics2DRaycaster does the same for 2D colliders,
// whose results sort by their sprite's sorting layer and order before distance.
#include "scripting-api/PhysicsQueries.h"
#include "scripting-api/UI/EventSystems/BaseRaycaster.h"

namespace OrvaneEngine::EventSystems
{
class PhysicsRaycaster : public BaseRaycaster
{
public:
    static constexpr int kNoEventMaskSet = -1;

    CameraRef get_eventCamera() override;
    // The camera's depth truncated; 2^24 - 1 without a camera.
    virtual int get_depth();
    // The camera's culling mask and the event mask; every layer without a camera.
    int get_finalEventMask();
    int get_eventMask() const { return m_EventMask; }
    void set_eventMask(int value) { m_EventMask = value; }
    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;

    static MonoClass* Register(MonoClass* baseRaycaster);

protected:
    // The ray and its length; false without an event camera.
    bool ComputeRay(const PointerEventData& eventData, CameraRef& camera, Ray& ray, float& distance);

private:
    CameraRef m_EventCamera;
    int m_EventMask = kNoEventMaskSet;

protected:
    std::vector<PhysicsQueryHit3D> m_Hits;
    std::vector<PhysicsQueryHit2D> m_Hits2D;
};

class Physics2DRaycaster : public PhysicsRaycaster
{
public:
    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;

    static MonoClass* Register(MonoClass* physicsRaycaster);
};
} // namespace OrvaneEngine::EventSystems
