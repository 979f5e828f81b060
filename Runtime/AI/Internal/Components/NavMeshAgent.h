#pragma once
// NavMeshAgent: moves its game object over the navigation mesh. It keeps the agent's stored
// settings and mirrors them into an agent of the manager's crowd while it is in the crowd
// (enabled, a mesh loaded and its feet close enough to it), forwards the script operations to
// the crowd and the manager, and has the crowd's result written into its transform each frame:
// the position lifted by the base offset, and a yaw that turns towards the direction of travel at
// the angular speed.
//
// The feet (the point on the mesh) and the transform's pivot are related by
// pivot = feet + RS * (0, baseOffset, 0), RS the transform's rotation and scale.
#include "Runtime/AI/Internal/Components/OffMeshLinkData.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Transform;
class NavMeshPath;
class dtCrowd;
class dtQueryFilter;
struct dtCrowdAgent;
struct dtCrowdAgentParams;
struct NavMeshHit;

class NavMeshAgent : public Behaviour
{
    ORVANE_DECLARE_OBJECT(NavMeshAgent, Behaviour, 195, "NavMeshAgent")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum UpdateFlagBits : uint8_t
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
    };

    NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    static void InitializeClass();

    void Reset() override;
    void SmartReset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- the manager's side ----
    // The manager's registry index; -1 while unregistered.
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    void AddToCrowdSystem();
    void RemoveFromCrowdSystem();
    void OnNavMeshAdded();
    void OnTransformChanged(int mask);
    uint64_t GetInternalAnimationPolyRef() const;
    void SetInternalAnimationPolyRef(uint64_t ref);
    // On a job worker: writes the crowd agent's pose into the transform without notification and
    // answers the change mask to send with it (0: nothing written).
    // A transform without a parent is written in place; any other through its hierarchy.
    int UpdateTransformGetMessageMask(float deltaTime, Transform** transform);
    // The same write-back through the hierarchy whatever the transform (the reference the root
    // path must match bit for bit).
    int UpdateTransformThroughHierarchyGetMessageMask(float deltaTime, Transform** transform);
    void UpdateRotation(Transform& transform, float deltaTime);
    // How often the write-back reached this agent (a test's view of the jobs).
    int GetWriteBackCount() const { return m_WriteBackCount; }
    int GetCrowdHandle() const { return m_CrowdHandle; }
    bool InCrowd() const { return m_CrowdHandle != -1; }
    // The crowd's parameters for the current settings and world scale.
    void FillAgentParams(dtCrowdAgentParams& params) const;

    // ---- settings (each setter stores, then updates the crowd agent) ----
    float GetRadius() const { return m_Radius; }
    void SetRadius(float value);
    float GetHeight() const { return m_Height; }
    void SetHeight(float value);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float value);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float value);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float value);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float value);
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int value);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int value);
    uint32_t GetAreaMask() const { return m_WalkableMask; }
    void SetAreaMask(uint32_t mask);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool on);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool on);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool on);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset);
    bool GetUpdatePosition() const { return (m_UpdateFlags & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool on);
    bool GetUpdateRotation() const { return (m_UpdateFlags & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool on);
    // +infinity: read again from the transform at the next turn.
    float GetCachedYaw() const { return m_CachedYaw; }

    // ---- moving ----
    bool SetDestination(const Vector3f& target);
    Vector3f GetDestination() const;
    bool Warp(const Vector3f& position);
    void Move(const Vector3f& offset);
    void SetPosition(const Vector3f& pivot);
    Vector3f GetPosition() const;
    void Stop();
    void Resume();
    void ResetPath();
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetDesiredVelocity() const;
    Vector3f GetSteeringTarget() const;
    float GetRemainingDistance() const;

    // ---- paths ----
    bool SetPath(const NavMeshPath& path);
    void CopyPath(NavMeshPath& path) const;
    // NavMeshPath::Status.
    int GetPathStatus() const;
    bool PathPending() const;
    bool HasPath() const;
    bool IsPathStale() const;
    Vector3f GetEndPositionOfCurrentPath() const;
    // The script's CalculatePath: true when the path found has at least one polygon.
    bool CalculatePolygonPath(const Vector3f& target, NavMeshPath& path);

    // ---- queries along the agent ----
    bool Raycast(const Vector3f& target, NavMeshHit& hit);
    bool DistanceToEdge(NavMeshHit& hit);
    bool SamplePathPosition(int areaMask, float maxDistance, NavMeshHit& hit);
    uint32_t GetCurrentPolygonMask() const;

    // ---- area costs (this agent's filter only) ----
    void SetAreaCost(unsigned area, float cost);
    float GetAreaCost(unsigned area) const;

    // ---- off-mesh links ----
    bool IsOnOffMeshLink() const;
    bool GetCurrentOffMeshLinkData(OffMeshLinkData& out) const;
    bool GetNextOffMeshLinkData(OffMeshLinkData& out) const;
    void ActivateCurrentOffMeshLink(bool activated);
    void CompleteOffMeshLink();

private:
    // The crowd when this agent is in it, else null; name the operation to log its error.
    dtCrowd* CrowdOrNull() const;
    dtCrowd* CrowdOrError(const char* operation) const;
    const dtCrowdAgent* CrowdAgent() const;
    void UpdateActiveAgentParameters();
    void CalculateDimensionScales(float& horizontal, float& vertical) const;
    Transform& GetTransform() const;
    Vector3f FeetFromTransform() const;
    Vector3f PivotFromMeshPoint(const Vector3f& point) const;
    // UpdateRotation with the crowd agent already looked up (null: the yaw stays).
    void TurnTransform(Transform& transform, const dtCrowdAgent* agent, float deltaTime);
    // The rotation about the up axis to write this frame, the cached yaw turned (null agent: kept).
    const Quaternionf& TurnedRotation(const Transform& transform, const dtCrowdAgent* agent, float deltaTime);
    int WriteBack(float deltaTime, Transform** transform, bool throughHierarchy);
    int WriteBackToRoot(Transform& own, const dtCrowdAgent& agent, float deltaTime);
    int WriteBackThroughHierarchy(Transform& own, const dtCrowdAgent& agent, float deltaTime);
    Vector3f MeshPointFromPivot(const Vector3f& pivot) const;
    void PlaceTransformOnCrowdPosition();
    void ResetSettings();
    bool FillOffMeshLinkData(OffMeshLinkData& out, uint64_t connection) const;

    // Stored settings and run-time state, in the component's field order.
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_CachedYaw;
    // The rotation last written and the bits of the yaw it was made from: an agent that holds its
    // heading (standing, or walking straight) writes it again without a sine and cosine.
    uint32_t m_WrittenYawBits = 0;
    Quaternionf m_WrittenRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float m_Acceleration;
    float m_StoppingDistance;
    int m_CrowdHandle = -1;
    int m_RecordedLinkInstanceID = 0;
    unsigned long long m_RecordedLinkRef = 0;
    int m_ManagerHandle = -1;
    int m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_UpdateFlags = kUpdatePosition | kUpdateRotation;
    int m_WriteBackCount = 0;
};

void RegisterClass_NavMeshAgent();
