/*
 * Wraps an engine culling group so that a script can set spheres, a camera and distances, query
 * results and receive state changes. The engine group holds raw pointers to the sphere array and
 * to the Link, so both must outlive it; Dispose and the destructor's deferred job free things in
 * that order. Events run from OnEngineEvents, under the link's lock, to SendEvents and then to the
 * script's delegate. The setters and queries that need the engine group go through NativeRef,
 * which raises after Dispose.
 */
#include "scripting-api/CullingGroup.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace OrvaneEngine
{
// These checks cover size only. Pointers are reinterpreted between the paired types, so the field
// order must also be kept the same on both sides.
static_assert(sizeof(BoundingSphere) == sizeof(Vector4f), "the engine reads spheres as centre and radius");
static_assert(sizeof(CullingGroupEvent) == sizeof(::CullingGroupEvent), "one event layout on both sides");

namespace
{
// Everything an undisposed group leaves for the main thread to free: the engine group first,
// then what it read (the spheres) and its callback link.
struct PendingDestruction
{
    ::CullingGroup* native = nullptr;
    void* link = nullptr;
    // A function pointer, because Link is a private nested type of CullingGroup and cannot be
    // named here.
    void (*freeLink)(void*) = nullptr;
    std::shared_ptr<std::vector<BoundingSphere>> spheres;
};

void DestroyOnMainThread(void* userData)
{
    auto* pending = static_cast<PendingDestruction*>(userData);
    // The engine group goes first because it still refers to the link and the spheres. Deleting
    // pending at the end drops its share of the spheres.
    delete pending->native;
    pending->freeLink(pending->link);
    delete pending;
}
} // namespace

CullingGroup::CullingGroup()
{
    m_Native = new ::CullingGroup();
    m_Link = new Link();
    m_Link->group = this;
    m_Native->SetStateChangedCallback(&OnEngineEvents, m_Link);
}

CullingGroup::~CullingGroup()
{
    if (m_Native == nullptr)
        return;
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
                "likely result in a crash.");
    // From here the engine's callback finds no script group.
    {
        // Waits for a delivery running on another thread; after this, OnEngineEvents sees a null
        // group and sends nothing.
        std::lock_guard<std::recursive_mutex> guard(m_Link->lock);
        m_Link->group = nullptr;
    }
    // Takes over the engine group, link and spheres, so they stay alive after this object until
    // the job runs.
    auto* pending = new PendingDestruction{m_Native, m_Link, [](void* link) { delete static_cast<Link*>(link); },
                                           std::move(m_Spheres)};
    m_Native = nullptr;
    m_Link = nullptr;
    GetBackgroundJobQueue().ScheduleMainThreadJob(&DestroyOnMainThread, pending);
}

void CullingGroup::Dispose()
{
    // The engine group is deleted before the link and spheres it points to. With m_Native null,
    // the destructor later returns early and logs nothing.
    delete m_Native;
    m_Native = nullptr;
    delete m_Link;
    m_Link = nullptr;
    m_Spheres.reset();
}

::CullingGroup& CullingGroup::NativeRef() const
{
    if (m_Native == nullptr)
        throw System::NullReferenceException("GetRef");
    return *m_Native;
}

void CullingGroup::OnEngineEvents(void* userData, const ::CullingGroupEvent* events, int count)
{
    Link& link = *static_cast<Link*>(userData);
    std::lock_guard<std::recursive_mutex> guard(link.lock);
    if (link.group != nullptr)
        SendEvents(link.group, reinterpret_cast<const CullingGroupEvent*>(events), count);
}

void CullingGroup::SendEvents(CullingGroup* group, const CullingGroupEvent* events, int count)
{
    if (group == nullptr || !group->m_OnStateChanged)
        return;
    // A copy: the delegate may replace itself or drop the group.
    const StateChanged callback = group->m_OnStateChanged;
    for (int i = 0; i < count; ++i)
        callback(events[i]);
}

bool CullingGroup::get_enabled() const
{
    return NativeRef().IsEnabled();
}

void CullingGroup::set_enabled(bool value) const
{
    NativeRef().SetEnabled(value);
}

::Camera* CullingGroup::get_targetCamera() const
{
    return NativeRef().GetTargetCamera();
}

void CullingGroup::set_targetCamera(::Camera* camera) const
{
    NativeRef().SetTargetCamera(camera);
}

// The engine keeps the address from data(), so a vector that reallocates after this call has to be
// passed in again.
void CullingGroup::SetBoundingSpheres(std::shared_ptr<std::vector<BoundingSphere>> spheres)
{
    ::CullingGroup& native = NativeRef();
    if (!spheres)
        native.SetBoundingSpheres(nullptr, 0);
    else
        native.SetBoundingSpheres(reinterpret_cast<Vector4f*>(spheres->data()), static_cast<int>(spheres->size()));
    // Replaced only after the engine points at the new array.
    m_Spheres = std::move(spheres);
}

void CullingGroup::SetBoundingSphereCount(int count) const
{
    NativeRef().SetBoundingSphereCount(count);
}

void CullingGroup::EraseSwapBack(int index) const
{
    NativeRef().EraseSwapBack(index);
}

// The public overloads choose the filter: options 2 goes with visibility and a distance of -1, 1
// with a distance band and visible false, 0 with both. The result vector is not resized; its
// current size is the room offered.
int CullingGroup::QueryIndices(bool visible, int distanceIndex, int options, std::vector<int>& result,
                               int firstIndex) const
{
    const ::CullingGroup& native = NativeRef();
    if (firstIndex < 0)
        throw System::IndexOutOfRangeException("firstIndex must not be negative.");
    // A script's array is never null, even empty; the engine reads a null result as a request
    // for the bare count, so an empty one has to be answered here: no room, nothing written.
    if (result.empty())
        return 0;
    return native.QueryIndices(visible, distanceIndex, options, result.data(), firstIndex,
                               static_cast<int>(result.size()));
}

bool CullingGroup::IsVisible(int index) const
{
    const ::CullingGroup& native = NativeRef();
    // The limit is the engine group's count, not the size of m_Spheres. With 3 spheres, 0 to 2
    // pass and 3 raises.
    if (index < 0 || index >= native.GetBoundingSphereCount())
        throw System::IndexOutOfRangeException("Sphere index is out of range.");
    return native.IsVisible(index);
}

int CullingGroup::GetDistance(int index) const
{
    const ::CullingGroup& native = NativeRef();
    if (index < 0 || index >= native.GetBoundingSphereCount())
        throw System::IndexOutOfRangeException("Sphere index is out of range.");
    return native.GetDistance(index);
}

void CullingGroup::SetBoundingDistances(const std::vector<float>& distances) const
{
    NativeRef().SetBoundingDistances(distances.data(), static_cast<int>(distances.size()));
}

void CullingGroup::SetDistanceReferencePoint(const Vector3& point) const
{
    NativeRef().SetDistanceReferencePoint(Vector3f(point.x, point.y, point.z));
}

void CullingGroup::SetDistanceReferencePoint(::Transform* transform) const
{
    NativeRef().SetDistanceReferenceTransform(transform);
}
} // namespace OrvaneEngine
