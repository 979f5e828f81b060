#pragma once
// A culling group: a script's own bounding spheres, culled whenever its target camera culls.
// Each sphere's state is one byte (bit 7 visible, bits 0-6 its distance band); after the
// camera's culling the group reports every sphere whose state changed since it last reported,
// visible ones first. The spheres stay in the script's array, which never reallocates; the
// group only keeps a pointer to it and how many of its entries are in use.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Transform;

// What scripts receive per changed sphere.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t prevState;
    uint8_t thisState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the record scripts read");

constexpr uint8_t kCullingGroupVisibleBit = 0x80;
constexpr int kCullingGroupMaxBands = 127;

class CullingGroup
{
public:
    enum QueryOptions
    {
        kQueryNormal = 0,
        kQueryIgnoreVisibility = 1,
        kQueryIgnoreDistance = 2,
    };
    enum UpdateType
    {
        kUpdateNothing = 0,
        kUpdateVisibility = 1,
        kUpdateDistance = 2,
        kUpdateVisibilityAndDistance = 3,
    };
    // Where the script side receives the events of one batch, in order.
    using StateChangedCallback = void (*)(void* userData, const CullingGroupEvent* events, int count);

    // Registered (enabled) from the start.
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    bool IsEnabled() const { return m_ManagerIndex != -1; }
    void SetEnabled(bool enabled);
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }

    void SetStateChangedCallback(StateChangedCallback callback, void* userData);
    void SetTargetCamera(Camera* camera) { m_TargetCamera = camera; }
    Camera* GetTargetCamera() const { return m_TargetCamera; }

    // The script's sphere array (centre and radius), length entries; all of them in use.
    void SetBoundingSpheres(Vector4f* spheres, int length);
    // Refused with a warning above the array's length.
    void SetBoundingSphereCount(int count);
    int GetBoundingSphereCount() const { return m_SphereCount; }
    const Vector4f* GetBoundingSpheres() const { return m_BoundingSpheres; }
    void EraseSwapBack(int index);

    // Ascending, at most kCullingGroupMaxBands; refused whole otherwise.
    void SetBoundingDistances(const float* distances, int count);
    int GetBandCount() const { return static_cast<int>(m_BandThresholds.size()); }
    void SetDistanceReferencePoint(const Vector3f& point);
    void SetDistanceReferenceTransform(const Transform* transform);
    Vector3f GetEffectiveDistanceReferencePoint() const;

    bool IsVisible(int index) const { return (m_CurrentStates[index] & kCullingGroupVisibleBit) != 0; }
    int GetDistance(int index) const { return m_CurrentStates[index] & 0x7F; }
    int QueryIndices(bool visible, int distanceIndex, int options, int* result, int firstIndex, int resultSize) const;
    UpdateType GetUpdateType() const
    {
        return m_BandThresholds.empty() ? kUpdateVisibility : kUpdateVisibilityAndDistance;
    }

    // What the culling jobs read and write.
    struct BandThreshold
    {
        float lanes[4]; // the squared distance in every lane
    };
    const dynamic_array<BandThreshold, 16>& GetBandThresholds() const { return m_BandThresholds; }
    bool IsLastBandInfinite() const { return m_LastBandInfinite; }
    uint8_t* GetCurrentStates() { return m_CurrentStates.data(); }

    // After culling for the target camera: the changed visible spheres, then the others.
    void NotifyVisible();
    void NotifyInvisible();
    void SendEvents(const CullingGroupEvent* events, int count);

private:
    int m_ManagerIndex = -1;
    Camera* m_TargetCamera = nullptr;
    Vector4f* m_BoundingSpheres = nullptr;
    int m_SphereArrayLength = 0;
    int m_SphereCount = 0;
    dynamic_array<uint8_t> m_CurrentStates;
    dynamic_array<uint8_t> m_SentStates;
    Vector3f m_DistanceReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    PPtr<Transform> m_DistanceReferenceTransform;
    dynamic_array<BandThreshold, 16> m_BandThresholds;
    bool m_LastBandInfinite = false;
    StateChangedCallback m_StateChanged = nullptr;
    void* m_StateChangedUserData = nullptr;
};
