/*
 * Keeps two state bytes per sphere, the newest culling result and the one last reported, and turns
 * their differences into batches of events. The manager's jobs write new results through
 * GetCurrentStates, so the arrays here must not be resized while those jobs run. Afterwards
 * NotifyVisible has to run before NotifyInvisible, because the second pass sends whatever the
 * first one left. Being enabled means holding a slot in the manager's list, and the manager writes
 * that slot number back into the group.
 */
#include "Runtime/Camera/CullingGroup.h"

#include "Runtime/Camera/CullingGroupManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

CullingGroup::CullingGroup() : m_CurrentStates(kMemCulling), m_SentStates(kMemCulling), m_BandThresholds(kMemCulling)
{
    SetEnabled(true);
}

CullingGroup::~CullingGroup()
{
    SetEnabled(false);
}

void CullingGroup::SetEnabled(bool enabled)
{
    // The manager's add and remove set the index behind IsEnabled, so this test keeps a group from
    // being listed twice.
    if (enabled == IsEnabled())
        return;
    // The pointer getter yields null before the manager is created and after it is destroyed; a
    // group destroyed later than the manager therefore passes through here harmlessly.
    CullingGroupManager* manager = GetCullingGroupManagerPtr();
    if (manager == nullptr)
        return;
    if (enabled)
        manager->AddCullingGroup(this);
    else
        manager->RemoveCullingGroup(this);
}

void CullingGroup::SetStateChangedCallback(StateChangedCallback callback, void* userData)
{
    m_StateChanged = callback;
    m_StateChangedUserData = userData;
}

// ---- Spheres ----

void CullingGroup::SetBoundingSpheres(Vector4f* spheres, int length)
{
    m_BoundingSpheres = spheres;
    m_SphereArrayLength = spheres != nullptr && length > 0 ? length : 0;
    SetBoundingSphereCount(m_SphereArrayLength);
}

void CullingGroup::SetBoundingSphereCount(int count)
{
    // A refused count leaves the old count and states untouched.
    if (count < 0 || count > m_SphereArrayLength)
    {
        WarningString("Bounding sphere count must be less or equal to the bounding sphere array.");
        return;
    }
    // Both arrays are resized together with the count because they are indexed by sphere number.
    // Added entries are 0 in both, meaning invisible in band 0, so a new sphere causes no event
    // until culling gives it another state.
    m_CurrentStates.resize_initialized(static_cast<size_t>(count), 0);
    m_SentStates.resize_initialized(static_cast<size_t>(count), 0);
    m_SphereCount = count;
}

void CullingGroup::EraseSwapBack(int index)
{
    if (index < 0 || index >= m_SphereCount)
    {
        ErrorString("CullingGroup index is out of bounds");
        return;
    }
    // With 5 spheres and index 1, sphere 4 moves into place 1 and the count becomes 4. The sent
    // state moves along with the current one; otherwise the moved sphere would be compared with
    // the erased sphere's history. The swap also writes into the caller's own sphere array.
    const int last = --m_SphereCount;
    m_CurrentStates[index] = m_CurrentStates[last];
    m_SentStates[index] = m_SentStates[last];
    m_BoundingSpheres[index] = m_BoundingSpheres[last];
    m_CurrentStates.resize_uninitialized(static_cast<size_t>(last));
    m_SentStates.resize_uninitialized(static_cast<size_t>(last));
}

// ---- Distance bands ----

void CullingGroup::SetBoundingDistances(const float* distances, int count)
{
    if (distances == nullptr)
        count = 0;
    // All checks come before the first write, so a refused list keeps the previous bands. The
    // limit follows from the state byte: 127 thresholds give bands 0 to 127, which just fill bits
    // 0-6.
    if (count > kCullingGroupMaxBands)
    {
        ErrorString(
            Format("CullingGroup only supports a maximum of %i bounding distances.", kCullingGroupMaxBands).c_str());
        return;
    }
    for (int i = 1; i < count; ++i)
    {
        // A NaN compares neither way: it would make the bands meaningless, so it is refused too.
        if (!(distances[i] >= distances[i - 1]))
        {
            ErrorString("CullingGroup bounding distances must be sorted in ascending order.");
            return;
        }
    }
    m_BandThresholds.resize_uninitialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const float squared = distances[i] * distances[i];
        for (float& lane : m_BandThresholds[i].lanes)
            lane = squared;
    }
    // Infinity squared stays infinite and no distance compares greater than it, so with distances
    // 10 and infinity a far sphere lands in band 1 and never in band 2.
    m_LastBandInfinite = count > 0 && std::isinf(distances[count - 1]) && distances[count - 1] > 0.0f;
}

void CullingGroup::SetDistanceReferencePoint(const Vector3f& point)
{
    m_DistanceReferencePoint = point;
    // Clearing the transform lets the fixed point take effect, since a live transform wins in
    // GetEffectiveDistanceReferencePoint.
    m_DistanceReferenceTransform = PPtr<Transform>();
}

void CullingGroup::SetDistanceReferenceTransform(const Transform* transform)
{
    m_DistanceReferenceTransform = PPtr<Transform>(const_cast<Transform*>(transform));
}

Vector3f CullingGroup::GetEffectiveDistanceReferencePoint() const
{
    if (Transform* transform = m_DistanceReferenceTransform)
        return transform->GetPosition();
    return m_DistanceReferencePoint;
}

// ---- Queries ----

int CullingGroup::QueryIndices(bool visible, int distanceIndex, int options, int* result, int firstIndex,
                               int resultSize) const
{
    int end = m_SphereCount;
    // The sum is taken in 64 bits so that a large firstIndex cannot overflow. The window holds at
    // most resultSize spheres, so no more than that are written; with a null result the matches
    // are only counted.
    if (result != nullptr && int64_t(firstIndex) + resultSize < end)
        end = firstIndex + resultSize;
    int found = 0;
    for (int i = std::max(firstIndex, 0); i < end; ++i)
    {
        // State 0x82, for example, is a visible sphere in band 2.
        const uint8_t state = m_CurrentStates[i];
        const bool visibleMatches =
            (options & kQueryIgnoreVisibility) || ((state & kCullingGroupVisibleBit) != 0) == visible;
        const bool distanceMatches = (options & kQueryIgnoreDistance) || (state & 0x7F) == distanceIndex;
        if (!visibleMatches || !distanceMatches)
            continue;
        if (result != nullptr)
            result[found] = i;
        ++found;
    }
    return found;
}

// ---- Events ----

namespace
{
template<class Select>
void CollectAndSend(CullingGroup& group, uint8_t* current, uint8_t* sent, int count, Select select)
{
    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        if (current[i] == sent[i] || !select(current[i]))
            continue;
        CullingGroupEvent event = {};
        event.index = i;
        event.prevState = sent[i];
        event.thisState = current[i];
        events.push_back(event);
        // Marking the state as sent here is what keeps the second pass from reporting this sphere
        // again. The events are already copies when the callback runs, so a handler that changes
        // the group does not disturb its batch.
        sent[i] = current[i];
    }
    group.SendEvents(events.data(), static_cast<int>(events.size()));
}
} // namespace

void CullingGroup::NotifyVisible()
{
    CollectAndSend(*this, m_CurrentStates.data(), m_SentStates.data(), m_SphereCount,
                   [](uint8_t state) { return (state & kCullingGroupVisibleBit) != 0; });
}

void CullingGroup::NotifyInvisible()
{
    // Accepts every state: spheres that are now visible were marked as sent by NotifyVisible,
    // which leaves the changed invisible ones.
    CollectAndSend(*this, m_CurrentStates.data(), m_SentStates.data(), m_SphereCount, [](uint8_t) { return true; });
}

void CullingGroup::SendEvents(const CullingGroupEvent* events, int count)
{
    if (m_StateChanged != nullptr)
        m_StateChanged(m_StateChangedUserData, events, count);
}
