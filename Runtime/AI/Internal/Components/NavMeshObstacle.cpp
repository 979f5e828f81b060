/*
 * Turns a component's shape settings and transform into a world-space box or capsule, and decides
 * when that shape counts as changed. Setters and the transform message mark bits in m_Status;
 * UpdateState later weighs those bits against the last snapshot, raises m_Version when the world
 * shape has to be read again, and switches between moving and stationary. SnapshotTransform clears
 * the bits, so a change has to be judged before it is called. GetCarveData derives the world shape
 * from the live transform on request and stores nothing in the component.
 */
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ORVANE_IMPLEMENT_OBJECT(NavMeshObstacle, false)

namespace
{
constexpr float kObstacleMinDimension = 1e-5f;

void NavMeshObstacleTransformChanged(void* receiver, int, MessageData& data)
{
    // The void pointer is taken back to Object* first and downcast from there, so the cast stays
    // right even if the Object part does not sit at the start of the derived class.
    static_cast<NavMeshObstacle*>(static_cast<Object*>(receiver))->OnTransformChanged(data.GetInt());
}

// Rounds to the nearest thousandth, halves going up, so fitted sizes come out as short numbers:
// 0.12345 becomes 123.45, then floor(123.95) = 123, then 0.123. Floor keeps negatives on the
// nearest step too: -0.0016 gives floor(-1.1) = -2, then -0.002.
float ObstacleRound(float x)
{
    return std::floor(x / 0.001f + 0.5f) * 0.001f;
}

Vector3f ObstacleRound(const Vector3f& v)
{
    return Vector3f(ObstacleRound(v.x), ObstacleRound(v.y), ObstacleRound(v.z));
}

Vector3f ObstacleAbs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// One NaN or infinite component refuses the whole vector. The warning names the property, and the
// caller must skip its store on false.
bool AcceptObstacleInput(const Vector3f& v, const char* what, int instanceID)
{
    const bool finite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    if (!finite)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "NavMeshObstacle.%s: the value is not finite and is ignored.", what);
        DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, instanceID);
    }
    return finite;
}

void NavMeshObstacleVelocityChanged(void* receiver, int, MessageData& data)
{
    // The payload is read as a Vector3f in place, so a sender of this message must pass one. Going
    // through SetVelocity gives physics velocities the same finite check as script ones.
    const auto* velocity = reinterpret_cast<const Vector3f*>(data.data);
    static_cast<NavMeshObstacle*>(static_cast<Object*>(receiver))->SetVelocity(*velocity);
}
} // namespace

void RegisterClass_NavMeshObstacle()
{
    RegisterInitializeClassCallback(NavMeshObstacle::kClassID, &NavMeshObstacle::RegisterClass,
                                    &NavMeshObstacle::InitializeClass, nullptr, nullptr);
}

void NavMeshObstacle::InitializeClass()
{
    // The parameter type registered here has to agree with what the handler reads: an int for the
    // change mask, the message's own parameter class for the velocity.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &NavMeshObstacleTransformChanged,
                                               MessageIdentifier::kInt);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidVelocityChange, &NavMeshObstacleVelocityChanged,
                                               kDidVelocityChange.parameterClassId);
}

NavMeshObstacle::NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_Extents = Vector3f(0.5f, 0.5f, 0.5f);
    m_Carve = true;
    Reset();
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Shape = kObstacleShapeBox;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Carve = false;
    m_CarveOnlyStationary = true;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
}

void NavMeshObstacle::SmartReset()
{
    Super::SmartReset();
    FitExtents();
}

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Older data sized the shape by radius and height (1) or by a full size (2); what it lacks
    // takes the constructor's size.
    const bool version1 = TransferFunction::IsReading() && transfer.IsOldVersion(1);
    const bool version2 = TransferFunction::IsReading() && transfer.IsOldVersion(2);
    // These defaults stand when an old stream lacks the field. Radius 0.5 and height 2 give half
    // sizes (0.5, 1, 0.5).
    float radius = 0.5f, height = 2.0f;
    Vector3f size(1.0f, 1.0f, 1.0f);
    TRANSFER(m_Shape);
    if (version1)
    {
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
    }
    else if (version2)
        transfer.Transfer(size, "m_Size");
    else
        TRANSFER(m_Extents);
    TRANSFER(m_MoveThreshold);
    TRANSFER(m_Carve);
    TRANSFER(m_CarveOnlyStationary);
    transfer.Align();
    TRANSFER(m_Center);
    TRANSFER(m_TimeToStationary);
    // The conversion has to follow the reads above, because it overwrites the shape, the centre's
    // y and the stationary flag they may have filled. A height of 2 becomes a half height of 1
    // with the centre raised to y = 1, which puts the capsule's bottom at the local origin.
    if (version1)
    {
        m_Extents = Vector3f(radius, height / 2.0f, radius);
        m_Center.y = height / 2.0f;
        m_Shape = kObstacleShapeCapsule;
        m_CarveOnlyStationary = false;
    }
    else if (version2)
    {
        // A box halves its full size on each axis and keeps the stored centre. A capsule halves y
        // alone and lifts the centre by that half: size (1, 2, 1) gives (0.5, 1, 0.5) as a box,
        // but (1, 1, 1) with centre y = 1 as a capsule.
        if (m_Shape == kObstacleShapeBox)
            m_Extents = size * 0.5f;
        else
        {
            m_Extents = Vector3f(size.x, size.y / 2.0f, size.z);
            m_Center.y = size.y / 2.0f;
        }
        m_CarveOnlyStationary = false;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Shape != kObstacleShapeBox)
        m_Shape = kObstacleShapeCapsule;
    // !(x > limit) also takes NaN to the limit.
    if (!(m_Extents.x > kObstacleMinDimension))
        m_Extents.x = kObstacleMinDimension;
    if (!(m_Extents.y > kObstacleMinDimension))
        m_Extents.y = kObstacleMinDimension;
    if (!(m_Extents.z > kObstacleMinDimension))
        m_Extents.z = kObstacleMinDimension;
    // Zero is allowed here, unlike for the extents; UpdateState puts its own lower bound under the
    // threshold before comparing.
    if (!(m_MoveThreshold > 0.0f))
        m_MoveThreshold = 0.0f;
    if (!(m_TimeToStationary > 0.0f))
        m_TimeToStationary = 0.0f;
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded values bypass the setters, so the shape bit is set by hand; the next UpdateState then
    // raises the version and takes a new snapshot.
    m_Status |= kStatusShape;
}

void NavMeshObstacle::AddToManager()
{
    GetNavMeshManager().RegisterObstacle(*this, m_ManagerHandle);
    m_Status |= kStatusShape;
}

void NavMeshObstacle::RemoveFromManager()
{
    GetNavMeshManager().UnregisterObstacle(m_ManagerHandle);
}

// The mask's bits are not the status bits, so it can't be merged as it is: 0x08 stands for scale
// in the mask, while 8 in m_Status is kStatusShape and would count as a change whatever the
// threshold.
void NavMeshObstacle::OnTransformChanged(int mask)
{
    if (mask & 0x01)
        m_Status |= kStatusPosition;
    if (mask & 0x02)
        m_Status |= kStatusRotation;
    if (mask & 0x08)
        m_Status |= kStatusScale;
}

// ---- Settings -----------------------------------------------------------------------------

void NavMeshObstacle::SetShape(Shape shape)
{
    if (m_Shape == shape)
        return;
    m_Shape = shape;
    // Changing the shape refits centre and extents, which drops values set earlier. Set the shape
    // first, then the size.
    FitExtents();
    m_Status |= kStatusShape;
}

void NavMeshObstacle::SetCenter(const Vector3f& center)
{
    m_Center = center;
    m_Status |= kStatusShape;
}

void NavMeshObstacle::SetExtents(const Vector3f& extents)
{
    m_Extents = extents;
    m_Status |= kStatusShape;
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    if (AcceptObstacleInput(velocity, "velocity", GetInstanceID()))
        m_Velocity = velocity;
}

void NavMeshObstacle::SetRadius(float radius)
{
    // Written so that NaN fails the comparison and takes the minimum, as zero and negative radii
    // do. Both x and z are set, so this also makes a box's footprint square.
    const float r = radius > kObstacleMinDimension ? radius : kObstacleMinDimension;
    m_Extents.x = r;
    m_Extents.z = r;
    m_Status |= kStatusShape;
}

void NavMeshObstacle::SetHeight(float height)
{
    // Heights are stored halved: 2 is kept as 1, and GetHeight doubles it again.
    m_Extents.y = height > kObstacleMinDimension ? height / 2.0f : kObstacleMinDimension / 2.0f;
    m_Status |= kStatusShape;
}

void NavMeshObstacle::SetCarving(bool carve)
{
    if (m_Carve == carve)
        return;
    m_Carve = carve;
    // Switching carving counts as a shape change, so the version rises at the next update even if
    // nothing moved.
    m_Status |= kStatusShape;
}

void NavMeshObstacle::SetCarveOnlyStationary(bool only)
{
    if (m_CarveOnlyStationary == only)
        return;
    m_CarveOnlyStationary = only;
    m_Status |= kStatusShape;
}

void NavMeshObstacle::FitExtents()
{
    AABB bounds;
    Orvane::GameObject* go = GetGameObjectPtr();
    const bool found = go != nullptr && CalculateLocalAABB(*go, bounds);
    if (m_Shape == kObstacleShapeBox)
    {
        m_Center = found ? ObstacleRound(bounds.GetCenter()) : Vector3f(0.0f, 0.0f, 0.0f);
        m_Extents = found ? ObstacleRound(bounds.GetExtent()) : Vector3f(0.5f, 0.5f, 0.5f);
    }
    else if (m_Shape == kObstacleShapeCapsule)
    {
        if (found)
        {
            const Vector3f e = bounds.GetExtent();
            m_Center = ObstacleRound(bounds.GetCenter());
            // A capsule has one radius for x and z, so the wider side wins: half sizes (0.3, 0.9,
            // 0.5) give (0.5, 0.9, 0.5).
            const float r = ObstacleRound(std::max(ObstacleRound(e.x), ObstacleRound(e.z)));
            m_Extents = Vector3f(r, ObstacleRound(e.y), r);
        }
        else
        {
            m_Center = Vector3f(0.0f, 0.0f, 0.0f);
            m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
        }
    }
    else
    {
        DebugStringToFile("Unknown NavMeshObstacle shape", 0, "", __LINE__, kLogModeError, GetInstanceID());
        return;
    }
    m_Status |= kStatusShape;
}

// ---- World view ---------------------------------------------------------------------------

Vector3f NavMeshObstacle::GetWorldExtents() const
{
    const Transform* transform = GetGameObject().QueryComponentTransform();
    // Mirrored objects have negative scale; the absolute value keeps the half sizes positive.
    const Vector3f s = transform != nullptr ? ObstacleAbs(transform->GetWorldScaleLossy()) : Vector3f(1, 1, 1);
    if (m_Shape == kObstacleShapeCapsule)
    {
        // The radius comes from m_Extents.x and the larger horizontal scale, so the capsule stays
        // round. Scale (2, 1, -3) with extents (0.5, 1, 0.5) gives max(2, 3) * 0.5 = 1.5 and a
        // half height of 1.
        const float r = std::max(s.x, s.z) * m_Extents.x;
        return Vector3f(r, s.y * m_Extents.y, r);
    }
    return Vector3f(s.x * m_Extents.x, s.y * m_Extents.y, s.z * m_Extents.z);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const
{
    const Transform* transform = GetGameObject().QueryComponentTransform();
    if (transform == nullptr)
    {
        center = m_Center;
        axes[0] = Vector3f(1.0f, 0.0f, 0.0f);
        axes[1] = Vector3f(0.0f, 1.0f, 0.0f);
        axes[2] = Vector3f(0.0f, 0.0f, 1.0f);
        return;
    }
    center = transform->TransformPoint(m_Center);
    // The axes take the rotation alone and stay unit length; scale is carried by GetWorldExtents
    // instead.
    const Quaternionf rotation = transform->GetRotation();
    axes[0] = RotateVectorByQuat(rotation, Vector3f(1.0f, 0.0f, 0.0f));
    axes[1] = RotateVectorByQuat(rotation, Vector3f(0.0f, 1.0f, 0.0f));
    axes[2] = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
}

void NavMeshObstacle::GetCarveData(NavMeshCarveData& data) const
{
    data.shape = GetShape();
    Vector3f axes[3];
    GetWorldCenterAndAxes(data.center, axes);
    data.extents = GetWorldExtents();
    data.xAxis = axes[0];
    data.yAxis = axes[1];
    data.zAxis = axes[2];
    float world[3];
    const float extents[3] = {data.extents.x, data.extents.y, data.extents.z};
    const float x[3] = {axes[0].x, axes[0].y, axes[0].z};
    const float y[3] = {axes[1].x, axes[1].y, axes[1].z};
    const float z[3] = {axes[2].x, axes[2].y, axes[2].z};
    if (data.shape == kObstacleShapeCapsule)
        CalcCapsuleWorldExtents(world, extents, x, y, z);
    else
        CalcBoxWorldExtents(world, extents, x, y, z);
    // The helpers return half sizes along the world axes, so the bounds enclose the rotated shape
    // around its centre.
    const Vector3f half(world[0], world[1], world[2]);
    data.bounds = MinMaxAABB(data.center - half, data.center + half);
}

// ---- Movement -----------------------------------------------------------------------------

void NavMeshObstacle::SnapshotTransform()
{
    const Transform* transform = GetGameObject().QueryComponentTransform();
    if (transform != nullptr)
    {
        m_SnapshotPosition = transform->GetPosition();
        m_SnapshotRotation = transform->GetRotation();
        m_SnapshotScale = transform->GetWorldScaleLossy();
    }
    m_SnapshotExtentsSqr = SqrMagnitude(GetWorldExtents());
    // Clears the shape bit along with the rest, so later changes are measured from this pose.
    m_Status = 0;
}

// Each kind of change is tested on its own, never summed: a shift and a turn that both stay under
// the threshold do not count as a move. Bits below the threshold stay set, since this method
// changes nothing.
bool NavMeshObstacle::HasMoved(float threshold) const
{
    if (m_Status == 0)
        return false;
    if (m_Status & kStatusShape)
        return true;
    const Transform* transform = GetGameObject().QueryComponentTransform();
    if (transform == nullptr)
        return false;
    const float tt = threshold * threshold;
    if ((m_Status & kStatusPosition) && SqrMagnitude(transform->GetPosition() - m_SnapshotPosition) > tt)
        return true;
    if (m_Status & kStatusRotation)
    {
        // The angle is weighed by size, so a large obstacle reacts to a smaller turn. At scale (1,
        // 1, 1) and extents (0.5, 1, 0.5) the factors are 3 and 1.5: a distance of 0.05 gives
        // 0.01125, over the 0.01 of a 0.1 threshold, while 0.04 gives 0.0072 and does not count.
        const float a = AngularDistance(m_SnapshotRotation, transform->GetRotation());
        if (a * a * SqrMagnitude(m_SnapshotScale) * m_SnapshotExtentsSqr > tt)
            return true;
    }
    if ((m_Status & kStatusScale) &&
        SqrMagnitude(transform->GetWorldScaleLossy() - m_SnapshotScale) * m_SnapshotExtentsSqr > tt)
        return true;
    return false;
}

void NavMeshObstacle::UpdateState()
{
    // Runs before the movement tests. The snapshot clears the status, so the same edit is not
    // counted again below and does not by itself start the moving state.
    if (m_Status & kStatusShape)
    {
        ++m_Version;
        SnapshotTransform();
    }
    // Two thresholds give hysteresis: with 0.1, a resting obstacle must shift by more than 0.1 to
    // start moving, but once moving a shift over 0.01 keeps it so. The lower bound covers a
    // threshold of zero.
    const float moving = m_MoveThreshold > kObstacleMinDimension ? m_MoveThreshold : kObstacleMinDimension;
    const float still = 0.1f * m_MoveThreshold > kObstacleMinDimension ? 0.1f * m_MoveThreshold : kObstacleMinDimension;
    if (!m_CarveOnlyStationary)
    {
        if (HasMoved(moving))
        {
            ++m_Version;
            SnapshotTransform();
        }
        // Without the stationary rule the obstacle counts as stationary at all times, and each
        // move past the threshold raises the version at once.
        m_Moving = 0;
        m_StationaryTime = 0.0f;
        return;
    }
    if (m_Moving)
    {
        // Further movement restarts the clock and the snapshot but leaves the version alone, so a
        // long move raises it at its start and again once settled, not each frame.
        if (HasMoved(still))
        {
            m_StationaryTime = 0.0f;
            SnapshotTransform();
            return;
        }
        const TimeManager* time = GetTimeManagerPtr();
        m_StationaryTime += time != nullptr ? time->GetDeltaTime() : 0.0f;
        // The comparison is strict: with a limit of 0.5 and frames of 0.125 seconds, the fourth
        // still frame reaches 0.5 and the fifth ends the move.
        if (m_StationaryTime > m_TimeToStationary)
        {
            m_Moving = 0;
            ++m_Version;
        }
        return;
    }
    if (HasMoved(moving))
    {
        m_Moving = 1;
        m_StationaryTime = 0.0f;
        ++m_Version;
        SnapshotTransform();
    }
}
