#pragma once
// NavMeshAgent: the script face of a navigation agent. Destinations, warps and moves that are
// not finite are refused with a log line before the agent is asked; each read of path is a new
// path object; Stop(bool) is the retired form of Stop().
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Navigation/NavMeshPath.h"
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
    std::unique_ptr<NavMeshPath> get_path() const;
    bool SetPath(const NavMeshPath& path) const;
    // Clears the path's corners first, then calculates from the agent's position.
    bool CalculatePath(const Vector3& targetPosition, NavMeshPath& path) const;

    static void Register();
};
} // namespace OrvaneEngine
