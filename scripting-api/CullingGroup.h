#pragma once
// CullingGroup (script side): a script's bounding spheres culled with a camera, reporting each
// sphere whose visibility or distance band changed. The script must Dispose it on the main
// thread; one that is dropped undisposed is logged and its engine group is destroyed later on
// the main thread (the engine may be culling it at that moment), never on the finaliser's
// thread. The engine reads the sphere array in place, so the group shares it until the next
// SetBoundingSpheres or Dispose.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Camera;
class CullingGroup;
class Transform;
struct CullingGroupEvent;

namespace OrvaneEngine
{
struct CullingGroupEvent
{
    int32_t m_Index = 0;
    uint8_t m_PrevState = 0;
    uint8_t m_ThisState = 0;
    uint8_t m_Padding[2] = {0, 0};

    static constexpr uint8_t kIsVisibleMask = 0x80;
    static constexpr uint8_t kDistanceMask = 0x7F;

    int get_index() const { return m_Index; }
    bool get_isVisible() const { return (m_ThisState & kIsVisibleMask) != 0; }
    bool get_wasVisible() const { return (m_PrevState & kIsVisibleMask) != 0; }
    bool get_hasBecomeVisible() const { return get_isVisible() && !get_wasVisible(); }
    bool get_hasBecomeInvisible() const { return get_wasVisible() && !get_isVisible(); }
    int get_currentDistance() const { return m_ThisState & kDistanceMask; }
    int get_previousDistance() const { return m_PrevState & kDistanceMask; }
};
static_assert(sizeof(CullingGroupEvent) == 8, "the engine writes the events as they are");

class CullingGroup : public MonoObject
{
public:
    using StateChanged = std::function<void(CullingGroupEvent)>;

    CullingGroup();
    // Undisposed: logs the error and hands the engine group to the main thread to destroy.
    ~CullingGroup() override;
    // Main thread: destroys the engine group at once.
    void Dispose();

    bool get_enabled() const;
    void set_enabled(bool value) const;
    ::Camera* get_targetCamera() const;
    void set_targetCamera(::Camera* camera) const;

    void SetBoundingSpheres(std::shared_ptr<std::vector<BoundingSphere>> spheres);
    void SetBoundingSphereCount(int count) const;
    void EraseSwapBack(int index) const;
    template<class T>
    static void EraseSwapBack(int index, std::vector<T>& array, int& count)
    {
        --count;
        array[static_cast<size_t>(index)] = array[static_cast<size_t>(count)];
    }
    int QueryIndices(bool visible, std::vector<int>& result, int firstIndex) const
    {
        return QueryIndices(visible, -1, 2, result, firstIndex);
    }
    int QueryIndices(int distanceIndex, std::vector<int>& result, int firstIndex) const
    {
        return QueryIndices(false, distanceIndex, 1, result, firstIndex);
    }
    int QueryIndices(bool visible, int distanceIndex, std::vector<int>& result, int firstIndex) const
    {
        return QueryIndices(visible, distanceIndex, 0, result, firstIndex);
    }
    // Both raise IndexOutOfRangeException "Sphere index is out of range.".
    bool IsVisible(int index) const;
    int GetDistance(int index) const;
    void SetBoundingDistances(const std::vector<float>& distances) const;
    void SetDistanceReferencePoint(const Vector3& point) const;
    void SetDistanceReferencePoint(::Transform* transform) const;

    const StateChanged& get_onStateChanged() const { return m_OnStateChanged; }
    void set_onStateChanged(StateChanged callback) { m_OnStateChanged = std::move(callback); }

    // The engine's batch of events after culling: the delegate once per event, in order.
    static void SendEvents(CullingGroup* group, const CullingGroupEvent* events, int count);

    // The engine group (tests); null once disposed.
    ::CullingGroup* Native() const { return m_Native; }

private:
    // The raising form: a negative first index raises IndexOutOfRangeException.
    int QueryIndices(bool visible, int distanceIndex, int options, std::vector<int>& result, int firstIndex) const;
    ::CullingGroup& NativeRef() const;

    // What the engine's callback reaches: the script group while it lives. Shared by the
    // engine group's callback and this object, and cleared before the script group goes, so
    // a cull on the main thread never calls into a finalised group.
    // The lock spans a delivery, so a group finalised on another thread waits for the
    // delivery in progress; recursive, as a delegate may drop the group it is called for.
    struct Link
    {
        std::recursive_mutex lock;
        CullingGroup* group = nullptr;
    };
    static void OnEngineEvents(void* userData, const ::CullingGroupEvent* events, int count);

    ::CullingGroup* m_Native = nullptr;
    Link* m_Link = nullptr;
    std::shared_ptr<std::vector<BoundingSphere>> m_Spheres;
    StateChanged m_OnStateChanged;
};
} // namespace OrvaneEngine
