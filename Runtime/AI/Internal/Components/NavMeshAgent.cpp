/*
 * Keeps an agent component and its counterpart in the crowd simulation in step, in both
 * directions. Settings flow from the fields through CheckConsistency and FillAgentParams into the
 * crowd; positions and headings flow back to the transform in WriteBack. The link between the two
 * is m_CrowdHandle, where -1 means the agent is not in the crowd, so nearly every operation first
 * asks CrowdOrNull or CrowdOrError. An agent must be registered with the manager before it can
 * join the crowd, and it leaves the crowd before it is unregistered. The crowd works with the feet
 * on the mesh, the transform with its pivot, and m_BaseOffset separates the two.
 */
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"

#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

ORVANE_IMPLEMENT_OBJECT(NavMeshAgent, false)

namespace
{
// Lower bound for radius and height, applied to the stored values and again after scaling, so the
// crowd is not handed a zero or negative size.
constexpr float kAgentMinDimension = 1e-5f;
constexpr float kAgentMaxSpeed = 1e15f;
// Has two uses: in m_CachedYaw it means the yaw must be read from the transform again, and as a
// returned distance or destination it means there is no answer.
constexpr float kAgentInfinity = std::numeric_limits<float>::infinity();
constexpr float kAgentPi = 3.14159265358979f;

void NavMeshAgentTransformChanged(void* receiver, int, MessageData& data)
{
    // The void pointer is turned into an Object first and only then into the agent. A cast from
    // void does no pointer adjustment, so the first cast has to name the type the pointer was
    // stored as.
    static_cast<NavMeshAgent*>(static_cast<Object*>(receiver))->OnTransformChanged(data.GetInt());
}

Vector3f AgentVector(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}

// Script input that is not finite never reaches the crowd: it is refused with one line.
void AgentWarning(const char* message, int instanceID)
{
    DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, instanceID);
}

// Passes the finite test through as its result, so a caller can test and warn in one condition. In
// conditions that test the crowd first, short-circuiting means an agent outside the crowd does not
// get this warning as well.
bool AcceptAgentInput(bool finite, const char* what, int instanceID)
{
    if (!finite)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "NavMeshAgent.%s: the value is not finite and is ignored.", what);
        DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, instanceID);
    }
    return finite;
}
} // namespace

void RegisterClass_NavMeshAgent()
{
    RegisterInitializeClassCallback(NavMeshAgent::kClassID, &NavMeshAgent::RegisterClass,
                                    &NavMeshAgent::InitializeClass, nullptr, nullptr);
}

void NavMeshAgent::InitializeClass()
{
    // From here on a moved, turned or scaled transform reaches OnTransformChanged, with the mask
    // of what changed as the message's integer.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &NavMeshAgentTransformChanged,
                                               MessageIdentifier::kInt);
}

NavMeshAgent::NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    ResetSettings();
}

NavMeshAgent::~NavMeshAgent() = default;

// Shared by the constructor and Reset. It writes the fields directly and pushes nothing to the
// crowd; that happens in UpdateActiveAgentParameters.
void NavMeshAgent::ResetSettings()
{
    m_Radius = 0.5f;
    m_Speed = 3.5f;
    m_Acceleration = 8.0f;
    m_AvoidancePriority = 50;
    m_AngularSpeed = 120.0f;
    m_StoppingDistance = 0.0f;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_WalkableMask = 0xFFFFFFFFu;
    m_ObstacleAvoidanceType = 4;
    // Not a setting but working state: after a reset the next turn has to start from the
    // transform's real rotation.
    m_CachedYaw = kAgentInfinity;
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    ResetSettings();
}

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    // The order and names of these transfers make up the stored form of the component, so a field
    // added, moved or renamed here changes how existing data is read. The values are taken as they
    // come; clamping waits for CheckConsistency.
    Super::Transfer(transfer);
    TRANSFER(m_Radius);
    TRANSFER(m_Speed);
    TRANSFER(m_Acceleration);
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    TRANSFER(m_AngularSpeed);
    TRANSFER(m_StoppingDistance);
    TRANSFER(m_AutoTraverseOffMeshLink);
    TRANSFER(m_AutoBraking);
    TRANSFER(m_AutoRepath);
    // The three booleans above take a byte each, so the stream is padded before the wider values
    // that follow.
    transfer.Align();
    TRANSFER(m_Height);
    TRANSFER(m_BaseOffset);
    TRANSFER(m_WalkableMask);
    TRANSFER(m_ObstacleAvoidanceType);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

// ---- settings ----

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    // FillAgentParams stores 99 minus this value in an unsigned byte, so a priority outside 0 to
    // 99 would wrap or exceed the range there.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    // Written as "not at least 0" so that NaN takes the lower bound too.
    m_Speed = !(m_Speed >= 0.0f) ? 0.0f : std::min(m_Speed, kAgentMaxSpeed);
    // This and the lines below keep the value only if it compares greater than the bound. NaN
    // fails every such comparison, so it ends at the bound as negative numbers do.
    m_StoppingDistance = m_StoppingDistance > 0.0f ? m_StoppingDistance : 0.0f;
    m_Acceleration = m_Acceleration > 0.0f ? m_Acceleration : 0.0f;
    m_AngularSpeed = m_AngularSpeed > 0.0f ? m_AngularSpeed : 0.0f;
    m_Height = m_Height > kAgentMinDimension ? m_Height : kAgentMinDimension;
    m_Radius = m_Radius > kAgentMinDimension ? m_Radius : kAgentMinDimension;
    // A stored offset that is not a number would place the feet nowhere.
    if (!std::isfinite(m_BaseOffset))
        m_BaseOffset = 0.0f;
}

void NavMeshAgent::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        // Bounds centred on the pivot with extents (0.5, 1, 0.5) give radius 0.5, height 2 and
        // base offset 1, which puts the feet at the bottom of the box.
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
        SetBaseOffset(c.y + e.y);
        return;
    }
    // Without bounds to measure, the same sizes as in ResetSettings are used, but through the
    // setters, so an agent already in the crowd is updated too.
    SetRadius(0.5f);
    SetHeight(2.0f);
    SetBaseOffset(0.0f);
}

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateActiveAgentParameters();
}

// The agent is upright and round, so the larger of the two horizontal scales counts for the
// radius. Absolute values keep a mirrored transform from giving a negative size: a scale of (2, 1,
// -3) yields horizontal 3 and vertical 1.
void NavMeshAgent::CalculateDimensionScales(float& horizontal, float& vertical) const
{
    const Vector3f scale = GetTransform().GetWorldScaleLossy();
    horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    vertical = std::fabs(scale.y);
}

// Translates the fields into the crowd's form without checking them, so CheckConsistency has to
// run first, as both callers make sure.
void NavMeshAgent::FillAgentParams(dtCrowdAgentParams& params) const
{
    float horizontal = 1.0f;
    float vertical = 1.0f;
    CalculateDimensionScales(horizontal, vertical);
    const float radius = m_Radius * horizontal;
    const float height = m_Height * vertical;
    // The bound is needed again here although the fields are already clamped: a transform scaled
    // to 0 would bring the product down to 0.
    params.radius = radius > kAgentMinDimension ? radius : kAgentMinDimension;
    params.height = height > kAgentMinDimension ? height : kAgentMinDimension;
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    params.walkableMask = m_WalkableMask;
    // The scale is turned round: a lower priority number means more importance to the crowd.
    // Priority 0 becomes 99, the default 50 becomes 49 and 99 becomes 0.
    params.avoidanceImportance = static_cast<uint8_t>(99 - m_AvoidancePriority);
    uint8_t flags = 0;
    // Type 0 switches avoidance off through the flag; the type itself is passed on below in either
    // case.
    if (m_ObstacleAvoidanceType != 0)
        flags |= kObstacleAvoidance;
    if (m_AutoTraverseOffMeshLink)
        flags |= kAutoTraverseOffMeshLink;
    if (m_AutoBraking)
        flags |= kAutoBraking;
    if (m_AutoRepath)
        flags |= kAutoRepath;
    params.updateFlags = flags;
    params.obstacleAvoidanceType = static_cast<uint8_t>(m_ObstacleAvoidanceType);
}

// The common end of most setters: they store the raw value and leave the clamping and the push to
// the crowd to this method. A speed set to -1 therefore reads back as 0.
void NavMeshAgent::UpdateActiveAgentParameters()
{
    // Runs before the crowd test so that the fields are clamped even while the agent is outside
    // the crowd.
    CheckConsistency();
    dtCrowd* crowd = CrowdOrNull();
    if (crowd == nullptr)
        return;
    dtCrowdAgentParams params;
    FillAgentParams(params);
    crowd->updateAgentParameters(m_CrowdHandle, &params);
}

void NavMeshAgent::SetRadius(float value)
{
    m_Radius = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetHeight(float value)
{
    m_Height = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetSpeed(float value)
{
    m_Speed = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAcceleration(float value)
{
    m_Acceleration = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAngularSpeed(float value)
{
    m_AngularSpeed = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetStoppingDistance(float value)
{
    m_StoppingDistance = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAvoidancePriority(int value)
{
    m_AvoidancePriority = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int value)
{
    m_ObstacleAvoidanceType = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAreaMask(uint32_t mask)
{
    m_WalkableMask = mask;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool on)
{
    m_AutoTraverseOffMeshLink = on;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoBraking(bool on)
{
    m_AutoBraking = on;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoRepath(bool on)
{
    m_AutoRepath = on;
    UpdateActiveAgentParameters();
}

// Goes its own way because the offset is not among the crowd's parameters: the crowd agent stays
// where it is and only the transform moves. A value that is not finite leaves the old offset in
// place, where CheckConsistency would replace it with 0.
void NavMeshAgent::SetBaseOffset(float offset)
{
    if (!AcceptAgentInput(std::isfinite(offset), "baseOffset", GetInstanceID()))
        return;
    m_BaseOffset = offset;
    if (CrowdOrNull() != nullptr && GetUpdatePosition())
        PlaceTransformOnCrowdPosition();
}

void NavMeshAgent::SetUpdatePosition(bool on)
{
    m_UpdateFlags = static_cast<uint8_t>(on ? m_UpdateFlags | kUpdatePosition : m_UpdateFlags & ~kUpdatePosition);
}

void NavMeshAgent::SetUpdateRotation(bool on)
{
    // Setting the same value again must not drop the cached yaw, so an unchanged flag ends here.
    if (on == GetUpdateRotation())
        return;
    m_UpdateFlags = static_cast<uint8_t>(on ? m_UpdateFlags | kUpdateRotation : m_UpdateFlags & ~kUpdateRotation);
    // While the flag was off the transform may have been turned by others, so the next write-back
    // starts from its present rotation and not from the old yaw.
    if (on)
        m_CachedYaw = kAgentInfinity;
}

// ---- the crowd ----

dtCrowd* NavMeshAgent::CrowdOrNull() const
{
    // The handle is tested first, so a non-null result promises both a crowd and a handle to use
    // with it. Callers pass m_CrowdHandle on without testing it again.
    if (m_CrowdHandle == -1)
        return nullptr;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

// For operations that make no sense outside the crowd: the same lookup as CrowdOrNull, but a
// failure is reported on this object under the operation's name. The caller still has to handle
// the null.
dtCrowd* NavMeshAgent::CrowdOrError(const char* operation) const
{
    dtCrowd* crowd = CrowdOrNull();
    if (crowd == nullptr)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "\"%s\" can only be called on an active agent that has been placed on a NavMesh.", operation);
        ErrorStringObject(message, GetInstanceID());
    }
    return crowd;
}

const dtCrowdAgent* NavMeshAgent::CrowdAgent() const
{
    const dtCrowd* crowd = CrowdOrNull();
    return crowd != nullptr ? crowd->getAgent(m_CrowdHandle) : nullptr;
}

Transform& NavMeshAgent::GetTransform() const
{
    return GetGameObject().GetComponentTransform();
}

// The offset is given in local space, so the transform's scale and rotation apply to it. With base
// offset 1, a uniform scale of 2, no rotation and the pivot at height 5, the feet are at height 3.
Vector3f NavMeshAgent::FeetFromTransform() const
{
    return GetTransform().TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

// The way back from FeetFromTransform: the scaled and rotated offset is taken away from the point.
// In the same example feet at height 3 give 3 - (-2) = 5 for the pivot.
Vector3f NavMeshAgent::PivotFromMeshPoint(const Vector3f& point) const
{
    return GetTransform().TransformPointWithLocalOffset(point, Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

// The opposite sign of PivotFromMeshPoint, so the two undo each other as long as the transform's
// rotation and scale stay the same.
Vector3f NavMeshAgent::MeshPointFromPivot(const Vector3f& pivot) const
{
    return GetTransform().TransformPointWithLocalOffset(pivot, Vector3f(0.0f, m_BaseOffset, 0.0f));
}

void NavMeshAgent::PlaceTransformOnCrowdPosition()
{
    if (const dtCrowdAgent* agent = CrowdAgent())
        GetTransform().SetPositionWithLocalOffset(AgentVector(agent->position), Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

void NavMeshAgent::AddToManager()
{
    // Registration comes first because AddToCrowdSystem turns away an agent that is not
    // registered.
    GetNavMeshManager().RegisterAgent(*this, m_ManagerHandle);
    AddToCrowdSystem();
}

void NavMeshAgent::RemoveFromManager()
{
    // The reverse of AddToManager: the crowd agent is removed while this agent is still
    // registered.
    RemoveFromCrowdSystem();
    GetNavMeshManager().UnregisterAgent(m_ManagerHandle);
}

void NavMeshAgent::AddToCrowdSystem()
{
    // Only a registered agent joins: the mesh's clean-up reaches registered agents alone, so no
    // other may leave a crowd agent behind.
    if (!IsWorldPlaying() || !IsAddedToManager() || m_CrowdHandle != -1)
        return;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    dtCrowd* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    if (manager == nullptr || manager->GetInternalNavMesh() == nullptr || crowd == nullptr)
    {
        // The agent stays registered, so OnNavMeshAdded can try again once there is a mesh.
        AgentWarning("Failed to create agent because there is no valid NavMesh", GetInstanceID());
        return;
    }
    // Waking after a load joins before the settings are checked: stored values reach the crowd
    // only clamped.
    CheckConsistency();
    dtCrowdAgentParams params;
    FillAgentParams(params);
    // The crowd is given the feet, not the pivot: with a large base offset the pivot can be far
    // above the mesh that the agent stands on.
    const Vector3f feet = FeetFromTransform();
    if (!crowd->addAgent(m_CrowdHandle, &feet.x, &params))
    {
        // The handle was passed to addAgent to be filled in, so it is set back to -1 after a
        // failure; the rest of the class takes any other value for a live crowd agent.
        m_CrowdHandle = -1;
        AgentWarning("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    // The transform may have been turned while the agent was outside the crowd and its rotation
    // messages were ignored.
    m_CachedYaw = kAgentInfinity;
    // Each join starts the agent's own filter from the shared area costs, or from 1 for every area
    // if there are none. Costs given through SetAreaCost therefore last only until the agent next
    // leaves the crowd, which Warp also causes.
    float costs[NavMeshAreas::kAreaCount];
    const NavMeshAreas* areas = GetNavMeshAreasPtr();
    for (int area = 0; area < NavMeshAreas::kAreaCount; ++area)
        costs[area] = areas != nullptr ? areas->GetArea(area).cost : 1.0f;
    crowd->initializeAgentFilter(m_CrowdHandle, costs, NavMeshAreas::kAreaCount);
}

void NavMeshAgent::RemoveFromCrowdSystem()
{
    if (dtCrowd* crowd = CrowdOrNull())
        crowd->removeAgent(m_CrowdHandle);
    // Cleared even when no crowd was found, so a handle does not outlive the crowd it belonged to.
    m_CrowdHandle = -1;
}

void NavMeshAgent::OnNavMeshAdded()
{
    // Gives agents that found no mesh, or none close enough, another chance; those already in the
    // crowd are left alone.
    if (m_CrowdHandle == -1)
        AddToCrowdSystem();
}

void NavMeshAgent::OnTransformChanged(int mask)
{
    dtCrowd* crowd = CrowdOrNull();
    if (crowd == nullptr)
        return;
    // With position updates off the transform and the crowd agent are allowed to drift apart, so
    // moving the transform does not pull the agent along.
    if ((mask & kPositionChanged) != 0 && GetUpdatePosition())
    {
        const Vector3f feet = FeetFromTransform();
        crowd->updateAgentPosition(m_CrowdHandle, &feet.x);
    }
    // Someone else turned the transform: the cached yaw no longer describes it, and the next
    // write-back would otherwise snap it back.
    if ((mask & kRotationChanged) != 0 && GetUpdateRotation())
        m_CachedYaw = kAgentInfinity;
    // Radius and height reach the crowd multiplied by the world scale, so they have to be computed
    // and sent again.
    if ((mask & kScaleChanged) != 0)
        UpdateActiveAgentParameters();
}

uint64_t NavMeshAgent::GetInternalAnimationPolyRef() const
{
    dtCrowd* crowd = CrowdOrNull();
    const dtCrowdAgentLinkAnimation* animation = crowd != nullptr ? crowd->getAgentAnimation(m_CrowdHandle) : nullptr;
    // 0 stands for no link, both outside the crowd and while no link animation exists; callers
    // test for it.
    return animation != nullptr ? animation->linkRef : 0;
}

void NavMeshAgent::SetInternalAnimationPolyRef(uint64_t ref)
{
    if (dtCrowd* crowd = CrowdOrNull())
        crowd->setAgentAnimationPolyRef(m_CrowdHandle, ref);
}

// ---- the write-back (on a job worker) ----

int NavMeshAgent::UpdateTransformGetMessageMask(float deltaTime, Transform** transform)
{
    // Takes the short path for a transform without a parent, while the sibling below forces the
    // general one. Both return the mask of what was written and set the transform to null if the
    // agent is not in the crowd.
    return WriteBack(deltaTime, transform, false);
}

int NavMeshAgent::UpdateTransformThroughHierarchyGetMessageMask(float deltaTime, Transform** transform)
{
    return WriteBack(deltaTime, transform, true);
}

int NavMeshAgent::WriteBack(float deltaTime, Transform** transform, bool throughHierarchy)
{
    ++m_WriteBackCount;
    *transform = nullptr;
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return 0;
    // The agent and the transform are looked up once for both writes: this runs for every agent
    // every frame.
    Transform& own = GetTransform();
    *transform = &own;
    // The short path reads and writes local values as if they were world values, which holds only
    // without a parent.
    if (!throughHierarchy && own.GetParent() == nullptr)
        return WriteBackToRoot(own, *agent, deltaTime);
    return WriteBackThroughHierarchy(own, *agent, deltaTime);
}

int NavMeshAgent::WriteBackThroughHierarchy(Transform& own, const dtCrowdAgent& agent, float deltaTime)
{
    int mask = 0;
    if (GetUpdatePosition())
    {
        // The position is written before the turn, so the base offset is rotated by the rotation
        // from before this step. WriteBackToRoot keeps the same order, and has to, for the two
        // paths to agree.
        own.SetPositionWithoutNotification(
            own.TransformPointWithLocalOffset(AgentVector(agent.position), Vector3f(0.0f, -m_BaseOffset, 0.0f)));
        mask = kPositionChanged;
    }
    if (GetUpdateRotation())
    {
        TurnTransform(own, &agent, deltaTime);
        mask |= kRotationChanged;
    }
    return mask;
}

// A transform without a parent: its world position and rotation are its local ones, so the pivot
// takes one rotation of the base offset and no walk of the hierarchy, and both values are stored in
// place. The arithmetic is the hierarchy path's, operation for operation (feet minus the offset's
// point plus the position), so the two paths agree bit for bit.
int NavMeshAgent::WriteBackToRoot(Transform& own, const dtCrowdAgent& agent, float deltaTime)
{
    // Read once and tested bit by bit below, instead of through the two getters.
    const uint8_t flags = m_UpdateFlags;
    int mask = 0;
    if ((flags & kUpdatePosition) != 0)
    {
        const Vector3f position = own.GetLocalPosition();
        const Vector3f& scale = own.GetLocalScale();
        // The products with 0 are kept on purpose: a negative scale gives -0, as a full
        // component-wise scaling does, and the result stays identical to the hierarchy path's.
        const Vector3f scaledOffset(scale.x * 0.0f, scale.y * -m_BaseOffset, scale.z * 0.0f);
        const Vector3f offsetPoint = position + RotateVectorByQuat(own.GetLocalRotation(), scaledOffset);
        // With the pivot at height 5, an offset point at 3 and the feet at 3 this gives 3 - 3 + 5
        // = 5. Shortening it to the feet minus the rotated offset would round differently.
        own.GetLocalPositionField() = AgentVector(agent.position) - offsetPoint + position;
        mask = kPositionChanged;
    }
    if ((flags & kUpdateRotation) != 0)
    {
        own.GetLocalRotationField() = TurnedRotation(own, &agent, deltaTime);
        mask |= kRotationChanged;
    }
    return mask;
}

void NavMeshAgent::UpdateRotation(Transform& transform, float deltaTime)
{
    // The agent may be null here. The transform then keeps its yaw, but is still written as a pure
    // turn about the vertical axis.
    TurnTransform(transform, CrowdAgent(), deltaTime);
}

void NavMeshAgent::TurnTransform(Transform& transform, const dtCrowdAgent* agent, float deltaTime)
{
    transform.SetRotationWithoutNotification(TurnedRotation(transform, agent, deltaTime));
}

// Works out the heading for this step and advances m_CachedYaw, in radians. The result turns about
// the vertical axis alone, so any tilt of the transform is dropped. It refers to
// m_WrittenRotation, which the next call may overwrite, so callers use it at once.
const Quaternionf& NavMeshAgent::TurnedRotation(const Transform& transform, const dtCrowdAgent* agent,
                                                float deltaTime)
{
    // Reading the yaw out of the transform is needed only after something invalidated it;
    // otherwise the turn continues from the last computed value.
    if (m_CachedYaw == kAgentInfinity)
        m_CachedYaw = QuaternionToEuler(transform.GetRotation(), math::kOrderZXY).y;
    float yaw = m_CachedYaw;
    if (agent != nullptr)
    {
        const float x = agent->velocity[0];
        const float z = agent->velocity[2];
        const float speedSquared = x * x + z * z;
        // Below a speed of about 0.03 the direction of the velocity says little, so a standing
        // agent keeps its heading. The squared value is compared to save the root.
        if (speedSquared > 0.001f)
        {
            const float twoPi = 2.0f * kAgentPi;
            const float target = std::atan2(x, z);
            float d = target - yaw;
            // Brings the difference into 0 to two pi, and the next test moves the upper half below
            // 0, so the agent turns the shorter way. From yaw 3.0 to target -3.0 the difference is
            // -6.0, which becomes about 0.28: a small turn forward across the seam.
            d -= std::floor(d / twoPi) * twoPi;
            if (d > kAgentPi)
                d -= twoPi;
            const float speed = std::sqrt(speedSquared);
            // The angular speed is the upper limit, 120 degrees being about 2.09 radians per
            // second. Near the target the second term takes over and eases the turn out: at speed
            // 3.5 and 0.1 radians to go it is 0.45 per second.
            const float rate = std::min(m_AngularSpeed / 360.0f * twoPi, std::fabs(d) * (speed + 1.0f));
            // A long frame could carry the turn past the target, so the step ends at the remaining
            // angle.
            const float step = std::min(rate * deltaTime, std::fabs(d));
            yaw = d >= 0.0f ? yaw + step : yaw - step;
            m_CachedYaw = yaw;
        }
    }
    // The sine and cosine are computed again only if the yaw changed. Comparing the bits makes
    // this an exact test that also works for NaN, which is unequal to itself as a float.
    const uint32_t yawBits = std::bit_cast<uint32_t>(yaw);
    if (yawBits != m_WrittenYawBits)
    {
        m_WrittenYawBits = yawBits;
        m_WrittenRotation = Quaternionf(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
    }
    return m_WrittenRotation;
}

// ---- moving ----

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    dtCrowd* crowd = CrowdOrError("SetDestination");
    if (crowd == nullptr || !AcceptAgentInput(IsFinite(target), "SetDestination", GetInstanceID()))
        return false;
    return crowd->requestMoveTarget(m_CrowdHandle, &target.x);
}

Vector3f NavMeshAgent::GetDestination() const
{
    const dtCrowd* crowd = CrowdOrNull();
    // Outside the crowd the answer is infinity in all three components, so it cannot be mistaken
    // for a place in the world.
    if (crowd == nullptr)
        return Vector3f(kAgentInfinity, kAgentInfinity, kAgentInfinity);
    Vector3f out;
    crowd->getMoveTarget(m_CrowdHandle, &out.x);
    return out;
}

bool NavMeshAgent::Warp(const Vector3f& position)
{
    // Tested before anything is touched, so a refused position leaves the agent in the crowd where
    // it was.
    if (!AcceptAgentInput(IsFinite(position), "Warp", GetInstanceID()))
        return false;
    // Leaving and rejoining lets the agent land on any part of the mesh. The order matters: while
    // the handle is -1 the position change is ignored by OnTransformChanged, and AddToCrowdSystem
    // then reads the feet from the new transform. If no mesh is near, the transform has still
    // moved and the agent stays outside the crowd.
    RemoveFromCrowdSystem();
    GetTransform().SetPosition(position);
    AddToCrowdSystem();
    return m_CrowdHandle != -1;
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    dtCrowd* crowd = CrowdOrError("Move");
    if (crowd == nullptr || !AcceptAgentInput(IsFinite(offset), "Move", GetInstanceID()))
        return;
    const dtCrowdAgent* agent = crowd->getAgent(m_CrowdHandle);
    // The offset counts from the crowd's position, not the transform's, so repeated moves add up
    // even with position updates off.
    const Vector3f target = AgentVector(agent->position) + offset;
    crowd->moveAgent(m_CrowdHandle, &target.x);
    // The transform is placed where the crowd put the agent, which need not be the requested
    // target.
    if (GetUpdatePosition())
        PlaceTransformOnCrowdPosition();
}

void NavMeshAgent::SetPosition(const Vector3f& pivot)
{
    dtCrowd* crowd = CrowdOrNull();
    if (crowd == nullptr || !AcceptAgentInput(IsFinite(pivot), "nextPosition", GetInstanceID()))
        return;
    // Scripts speak of the pivot, the crowd of the feet; GetPosition converts the other way, so a
    // position read and set again comes back to the same mesh point.
    const Vector3f point = MeshPointFromPivot(pivot);
    crowd->moveAgent(m_CrowdHandle, &point.x);
    if (GetUpdatePosition())
        PlaceTransformOnCrowdPosition();
}

Vector3f NavMeshAgent::GetPosition() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr ? PivotFromMeshPoint(AgentVector(agent->position)) : GetTransform().GetPosition();
}

void NavMeshAgent::Stop()
{
    if (dtCrowd* crowd = CrowdOrError("Stop"))
        crowd->stopExplicit(m_CrowdHandle, true);
}

void NavMeshAgent::Resume()
{
    if (dtCrowd* crowd = CrowdOrError("Resume"))
        crowd->stopExplicit(m_CrowdHandle, false);
}

void NavMeshAgent::ResetPath()
{
    if (dtCrowd* crowd = CrowdOrError("ResetPath"))
        crowd->resetAgentPath(m_CrowdHandle);
}

Vector3f NavMeshAgent::GetVelocity() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    // Three velocities of the crowd agent are in use: this one reports the movement,
    // GetDesiredVelocity reads newVelocity, and TurnedRotation steers by velocity.
    return agent != nullptr ? AgentVector(agent->movementVelocity) : Vector3f(0.0f, 0.0f, 0.0f);
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    dtCrowd* crowd = CrowdOrNull();
    if (crowd == nullptr || !AcceptAgentInput(IsFinite(velocity), "velocity", GetInstanceID()))
        return;
    crowd->updateAgentVelocity(m_CrowdHandle, &velocity.x);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr ? AgentVector(agent->newVelocity) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
    const dtCrowd* crowd = CrowdOrNull();
    if (crowd == nullptr)
        return GetTransform().GetPosition();
    Vector3f out;
    crowd->getSteerTarget(m_CrowdHandle, &out.x);
    return out;
}

float NavMeshAgent::GetRemainingDistance() const
{
    const dtCrowd* crowd = CrowdOrError("GetRemainingDistance");
    return crowd != nullptr ? crowd->CalculateRemainingPath(m_CrowdHandle) : kAgentInfinity;
}

// ---- paths ----

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    dtCrowd* crowd = CrowdOrError("SetPath");
    if (crowd == nullptr)
        return false;
    const int count = path.GetPolygonCount();
    if (path.GetStatus() == NavMeshPath::kPathInvalid || count <= 0)
    {
        // An unusable path is not ignored: it also clears the path that the agent was following.
        ResetPath();
        return false;
    }
    crowd->setAgentPath(m_CrowdHandle, &path.GetSourcePosition().x, &path.GetTargetPosition().x, path.GetPolygonPath(),
                        std::min(count, path.GetPolygonCapacity()), path.GetStatus() == NavMeshPath::kPathPartial);
    const dtCrowdAgent* agent = crowd->getAgent(m_CrowdHandle);
    // The call above took at most as many polygons as the buffer holds, so the last one is found
    // the same way: with a count of 10 and a capacity of 8 it is index 7. The path counts as
    // accepted only if the agent's corridor now ends in that polygon.
    const uint64_t last = path.GetPolygonPath()[std::min(count, path.GetPolygonCapacity()) - 1];
    return agent->corridor.getPathCount() > 0 && agent->corridor.getLastPoly() == last;
}

void NavMeshAgent::CopyPath(NavMeshPath& path) const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
    {
        path.SetPolygonCount(0);
        path.SetStatus(NavMeshPath::kPathInvalid);
        return;
    }
    const dtPathCorridor& corridor = agent->corridor;
    const int count = corridor.getPathCount();
    // Room is made before GetPolygonPath is asked for the destination, since reserving may replace
    // the buffer.
    path.ReservePolygons(count);
    std::copy(corridor.getPath(), corridor.getPath() + count, path.GetPolygonPath());
    path.SetPolygonCount(count);
    path.SetSourcePosition(AgentVector(corridor.getPos()));
    path.SetTargetPosition(AgentVector(corridor.getTarget()));
    path.SetStatus(static_cast<NavMeshPath::Status>(GetPathStatus()));
}

int NavMeshAgent::GetPathStatus() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    // Validity is tested first, so a path that is no longer valid is reported as invalid even if
    // it is also partial.
    if (agent == nullptr || !agent->corridor.isPathValid())
        return NavMeshPath::kPathInvalid;
    return agent->corridor.isPathPartial() ? NavMeshPath::kPathPartial : NavMeshPath::kPathComplete;
}

bool NavMeshAgent::PathPending() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr && (agent->flags & AgentFlagMoveRequestPending) != 0;
}

bool NavMeshAgent::HasPath() const
{
    const dtCrowd* crowd = CrowdOrNull();
    return crowd != nullptr && crowd->hasPath(m_CrowdHandle);
}

bool NavMeshAgent::IsPathStale() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr && agent->corridor.isPathStale();
}

Vector3f NavMeshAgent::GetEndPositionOfCurrentPath() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr ? AgentVector(agent->corridor.getTarget()) : GetTransform().GetPosition();
}

bool NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath& path)
{
    dtCrowd* crowd = CrowdOrError("CalculatePolygonPath");
    if (crowd == nullptr || !IsFinite(target))
        return false;
    // The search starts at the agent's corridor position and uses its own filter, so its area mask
    // and costs count. The result only fills the given path; the agent follows it after SetPath.
    // Unlike in the other calls, a target that is not finite is refused without a warning.
    const dtCrowdAgent* agent = crowd->getAgent(m_CrowdHandle);
    const dtQueryFilter* filter = crowd->getAgentFilter(m_CrowdHandle);
    return GetNavMeshManager().CalculatePolygonPath(&path, AgentVector(agent->corridor.getPos()), target, *filter) > 0;
}

// ---- queries along the agent ----

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit& hit)
{
    dtCrowd* crowd = CrowdOrError("Raycast");
    if (crowd == nullptr || !AcceptAgentInput(IsFinite(target), "Raycast", GetInstanceID()))
        return false;
    const dtCrowdAgent* agent = crowd->getAgent(m_CrowdHandle);
    return GetNavMeshManager().Raycast(&hit, AgentVector(agent->corridor.getPos()), target,
                                       *crowd->getAgentFilter(m_CrowdHandle));
}

bool NavMeshAgent::DistanceToEdge(NavMeshHit& hit)
{
    dtCrowd* crowd = CrowdOrError("DistanceToEdge");
    if (crowd == nullptr)
        return false;
    const dtCrowdAgent* agent = crowd->getAgent(m_CrowdHandle);
    return GetNavMeshManager().DistanceToEdge(&hit, AgentVector(agent->corridor.getPos()),
                                              *crowd->getAgentFilter(m_CrowdHandle));
}

bool NavMeshAgent::SamplePathPosition(int areaMask, float maxDistance, NavMeshHit& hit)
{
    dtCrowd* crowd = CrowdOrError("SamplePathPosition");
    if (crowd == nullptr)
        return false;
    const dtCrowdAgent* agent = crowd->getAgent(m_CrowdHandle);
    // Fills the hit for the cases without a walk: distance 0 at the given point, with the flags of
    // the polygon or link the agent is on.
    const auto noWalk = [&](const float* at, bool result)
    {
        hit.position = AgentVector(at);
        hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
        hit.distance = 0.0f;
        hit.mask = int(GetCurrentPolygonMask());
        hit.hit = result ? 1 : 0;
        return result;
    };
    // Written as "not above 0" so that NaN walks nothing.
    if (!(maxDistance > 0.0f) || agent->cornerCount == 0)
        return noWalk(agent->position, false);
    // A copy, so narrowing the mask for this query does not change where the agent itself may
    // walk.
    dtQueryFilter filter = *crowd->getAgentFilter(m_CrowdHandle);
    filter.setIncludeMask(filter.getIncludeMask() & uint32_t(areaMask));
    const dtPathCorridor& corridor = agent->corridor;
    const dtNavMesh* mesh = crowd->getNavMesh();
    const uint32_t firstFlags =
        corridor.getPathCount() > 0 && mesh != nullptr ? mesh->getPolyFlags(corridor.getFirstPoly()) : 0;
    // The agent already stands on an area outside the mask, or on no known polygon, so the walk is
    // blocked at its start and reported as a hit at distance 0.
    if ((firstFlags & filter.getIncludeMask()) == 0)
        return noWalk(corridor.getPos(), true);

    NavMeshManager& manager = GetNavMeshManager();
    Vector3f previous = AgentVector(corridor.getPos());
    float walked = 0.0f;
    bool hitSomething = false;
    for (int i = 0; i < agent->cornerCount; ++i)
    {
        const Vector3f corner = AgentVector(agent->cornerVerts + 3 * i);
        const float segment = Magnitude(corner - previous);
        float remaining = maxDistance - walked;
        Vector3f end = corner;
        // The corner lies at or beyond the distance left, so the segment is cut. With a maximum of
        // 5 and segments of 3 and 4, the first is walked whole; the second has 2 left and ends
        // halfway, at 2 / 4.
        if (segment >= remaining)
        {
            end = previous + (corner - previous) * (remaining / segment);
            remaining = 0.0f;
        }
        hitSomething = manager.Raycast(&hit, previous, end, filter);
        if (hitSomething)
        {
            // The ray started at the last corner, so its distance lacks the segments before it.
            hit.distance += walked;
            return true;
        }
        // Exactly 0 only when the cut above set it, so this marks the end of an unblocked walk of
        // the full distance.
        if (remaining == 0.0f)
        {
            hit.distance = maxDistance;
            return false;
        }
        previous = end;
        walked += segment;
    }
    return false;
}

uint32_t NavMeshAgent::GetCurrentPolygonMask() const
{
    const dtCrowd* crowd = CrowdOrNull();
    const dtCrowdAgent* agent = CrowdAgent();
    const dtNavMesh* mesh = crowd != nullptr ? crowd->getNavMesh() : nullptr;
    if (agent == nullptr || mesh == nullptr)
        return 0;
    // On a link the flags come from the connection being crossed and not from the corridor's first
    // polygon. 0 means that nothing was found.
    if (agent->state == AgentStateOffMeshLink)
    {
        const uint64_t link = GetInternalAnimationPolyRef();
        const dtOffMeshConnection* connection = link != 0 ? mesh->getOffMeshConnection(link) : nullptr;
        return connection != nullptr ? connection->flags : 0;
    }
    return agent->corridor.getPathCount() > 0 ? mesh->getPolyFlags(agent->corridor.getFirstPoly()) : 0;
}

// ---- area costs ----

void NavMeshAgent::SetAreaCost(unsigned area, float cost)
{
    dtCrowd* crowd = CrowdOrError("SetAreaCost");
    if (crowd == nullptr)
        return;
    // The index is unsigned, so a negative number passed by a caller arrives as a huge one and is
    // caught by this single test.
    if (area >= NavMeshAreas::kAreaCount)
    {
        ErrorStringObject("Area index out of bounds", GetInstanceID());
        return;
    }
    if (!AcceptAgentInput(std::isfinite(cost), "SetAreaCost", GetInstanceID()))
        return;
    // Changes this agent's filter alone; the shared area costs stay as they are.
    crowd->updateAgentFilterCost(m_CrowdHandle, int(area), cost);
}

float NavMeshAgent::GetAreaCost(unsigned area) const
{
    const dtCrowd* crowd = CrowdOrError("GetAreaCost");
    if (crowd == nullptr)
        return 0.0f;
    if (area >= NavMeshAreas::kAreaCount)
    {
        ErrorStringObject("Area index out of bounds", GetInstanceID());
        return 0.0f;
    }
    return crowd->getAgentFilter(m_CrowdHandle)->getAreaCost(int(area));
}

// ---- off-mesh links ----

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr && agent->state == AgentStateOffMeshLink;
}

// Fills only what the connection itself knows. The end points are left to the callers, since a
// link being crossed takes them from the animation and a coming one from the mesh.
bool NavMeshAgent::FillOffMeshLinkData(OffMeshLinkData& out, uint64_t ref) const
{
    const dtCrowd* crowd = CrowdOrNull();
    const dtNavMesh* mesh = crowd != nullptr ? crowd->getNavMesh() : nullptr;
    const dtOffMeshConnection* connection = mesh != nullptr ? mesh->getOffMeshConnection(ref) : nullptr;
    if (connection == nullptr)
        return false;
    out.valid = 1;
    out.activated = connection->flags != 0 ? 1 : 0;
    out.linkType = connection->linkType;
    out.instanceID = int(connection->userId);
    return true;
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData& out) const
{
    out = OffMeshLinkData();
    if (!IsOnOffMeshLink())
        return false;
    dtCrowd* crowd = CrowdOrNull();
    // The crowd needs no test here: IsOnOffMeshLink is true only if an agent was found in it.
    const dtCrowdAgentLinkAnimation* animation = crowd->getAgentAnimation(m_CrowdHandle);
    if (animation == nullptr || !FillOffMeshLinkData(out, animation->linkRef))
        return false;
    out.startPos = AgentVector(animation->startPosition);
    out.endPos = AgentVector(animation->endPosition);
    return true;
}

bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData& out) const
{
    out = OffMeshLinkData();
    const dtCrowd* crowd = CrowdOrNull();
    const dtCrowdAgent* agent = CrowdAgent();
    const dtNavMesh* mesh = crowd != nullptr ? crowd->getNavMesh() : nullptr;
    if (agent == nullptr || mesh == nullptr || !agent->corridor.isPathValid() || agent->corridor.getPathCount() < 2)
        return false;
    const uint64_t* path = agent->corridor.getPath();
    // Starts at 1 because the end points are asked for with the polygon that leads onto the link,
    // path[i - 1]. The first link on the way decides the result; later ones are not looked at.
    for (int i = 1; i < agent->corridor.getPathCount(); ++i)
    {
        if (dtRefType(path[i]) != kNavRefTypeOffMesh)
            continue;
        if (!FillOffMeshLinkData(out, path[i]) ||
            mesh->getOffMeshConnectionEndPoints(path[i - 1], path[i], &out.startPos.x, &out.endPos.x) != kNavSuccess)
        {
            // The link's details may already be filled in when the end points fail, so the output
            // is emptied again and a false result comes with no half-filled data.
            out = OffMeshLinkData();
            return false;
        }
        return true;
    }
    return false;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    if (!activated)
    {
        const dtCrowd* crowd = CrowdOrNull();
        const uint64_t ref = GetInternalAnimationPolyRef();
        const dtOffMeshConnection* connection = crowd->getNavMesh()->getOffMeshConnection(ref);
        // Remembered because the agent may be on another link when it activates again. There is
        // room for one link, so turning off a second one replaces the first.
        m_RecordedLinkRef = ref;
        m_RecordedLinkInstanceID = connection != nullptr ? int(connection->userId) : 0;
    }
    // Activating re-enables the link this agent turned off last, which need not be this one.
    if (m_RecordedLinkRef != 0 || m_RecordedLinkInstanceID != 0)
    {
        // A link made by a component is switched through that component. If the recorded ID leads
        // to no such component, the connection in the mesh is switched directly by its reference.
        if (auto* link = dynamic_object_cast<OffMeshLink>(Object::IDToPointer(m_RecordedLinkInstanceID)))
            link->SetActivated(activated);
        else
            GetNavMeshManager().SetOffMeshConnectionActive(m_RecordedLinkRef, activated);
    }
    if (activated)
    {
        // Forgotten once it is turned on, so a second activation without a deactivation in between
        // does nothing.
        m_RecordedLinkRef = 0;
        m_RecordedLinkInstanceID = 0;
    }
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (dtCrowd* crowd = CrowdOrError("CompleteOffMeshLink"))
        crowd->completeOffMeshLink(m_CrowdHandle, true);
}

OffMeshLink* OffMeshLinkData::GetOffMeshLink() const
{
    // Looked up by ID on each call and not kept as a pointer; the result is null if the ID does
    // not belong to an OffMeshLink.
    return dynamic_object_cast<OffMeshLink>(Object::IDToPointer(instanceID));
}
