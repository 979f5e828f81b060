#pragma once
// NavMeshAgent: the script face of a navigation agent. Destinations, warps and moves that are
// not finite are refused with a log line before the agent is asked; each read of path is a new
// path object; Stop(bool) is the retired form of Stop().
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Navigation/NavMeshHit.h"
#include "scripting-api/Navigation/NavMeshPath.h"
#include "scripting-api/Navigation/OffMeshLink.h"
#include "scripting-api/Vector3.h"

#include <memory>

class NavMeshAgent;

namespace OrvaneEngine
{
class NavMeshAgentRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    ::NavMeshAgent& Native() const;
    static NavMeshAgentRef From(::NavMeshAgent* native);

    Vector3 get_destination() const;
    void set_destination(const Vector3& value) const { SetDestination(value); }
    bool SetDestination(const Vector3& target) const;
    bool Warp(const Vector3& newPosition) const;
    float get_stoppingDistance() const;
    void set_stoppingDistance(float value) const;
    float get_speed() const;
    void set_speed(float value) const;
    float get_remainingDistance() const;
    bool get_hasPath() const;
    bool get_pathPending() const;
    Vector3 get_velocity() const;
    void Stop() const;
    void Stop(bool) const { Stop(); }
    void Resume() const;
    void ResetPath() const;
    // A new path object on every read.
    ScriptRef<NavMeshPath> get_path() const;
    // The agent's path into the given one (null raises the null-reference exception).
    void CopyPathTo(NavMeshPath* path) const;
    bool SetPath(const NavMeshPath& path) const;
    // The script form of SetPath (null raises the null-reference exception).
    bool SetPathObject(NavMeshPath* path) const;
    // Clears the path's corners first, then calculates from the agent's position.
    bool CalculatePath(const Vector3& targetPosition, NavMeshPath& path) const;
    // The calculation alone: "INTERNAL_CALL_CalculatePathInternal".
    bool CalculatePathInternal(const Vector3& targetPosition, NavMeshPath* path) const;

    // ---- Steering settings ----
    float get_baseOffset() const;
    void set_baseOffset(float value) const;
    float get_angularSpeed() const;
    void set_angularSpeed(float value) const;
    float get_acceleration() const;
    void set_acceleration(float value) const;
    float get_radius() const;
    void set_radius(float value) const;
    float get_height() const;
    void set_height(float value) const;
    bool get_autoTraverseOffMeshLink() const;
    void set_autoTraverseOffMeshLink(bool value) const;
    bool get_autoBraking() const;
    void set_autoBraking(bool value) const;
    bool get_autoRepath() const;
    void set_autoRepath(bool value) const;
    bool get_updatePosition() const;
    void set_updatePosition(bool value) const;
    bool get_updateRotation() const;
    void set_updateRotation(bool value) const;
    int get_areaMask() const;
    void set_areaMask(int value) const;
    // The retired name of areaMask.
    int get_walkableMask() const { return get_areaMask(); }
    void set_walkableMask(int value) const { set_areaMask(value); }
    int get_obstacleAvoidanceType() const;
    void set_obstacleAvoidanceType(int value) const;
    int get_avoidancePriority() const;
    void set_avoidancePriority(int value) const;

    // ---- State ----
    void set_velocity(const Vector3& value) const;
    Vector3 get_nextPosition() const;
    void set_nextPosition(const Vector3& value) const;
    Vector3 get_steeringTarget() const;
    Vector3 get_desiredVelocity() const;
    Vector3 get_pathEndPosition() const;
    bool get_isOnOffMeshLink() const;
    bool get_isPathStale() const;
    int get_pathStatus() const;
    void Move(const Vector3& offset) const;
    void CompleteOffMeshLink() const;
    void ActivateCurrentOffMeshLink(bool activated) const;
    // Zero-filled (not valid) when the agent is on no link or sees none ahead.
    OffMeshLinkData get_currentOffMeshLinkData() const;
    OffMeshLinkData get_nextOffMeshLinkData() const;

    // ---- Queries from the agent; the hit is zero-filled first ----
    bool Raycast(const Vector3& targetPosition, NavMeshHit& hit) const;
    bool FindClosestEdge(NavMeshHit& hit) const;
    bool SamplePathPosition(int areaMask, float maxDistance, NavMeshHit& hit) const;
    // An area index outside the table logs "Area index out of bounds" (the engine agent).
    void SetAreaCost(int areaIndex, float areaCost) const;
    float GetAreaCost(int areaIndex) const;
    void SetLayerCost(int layer, float cost) const { SetAreaCost(layer, cost); }
    float GetLayerCost(int layer) const { return GetAreaCost(layer); }

    static void Register();
};
} // namespace OrvaneEngine
