#include "scripting-api/Navigation/NavMeshAgent.h"

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>
#include <string>

namespace OrvaneEngine
{
namespace
{
bool AcceptAgentVector(const char* call, const Vector3& v)
{
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
        return true;
    WarningString((std::string("NavMeshAgent.") + call + ": a position that is not finite was refused.").c_str());
    return false;
}

Vector3 ScriptAgentVector(const Vector3f& v)
{
    return Vector3(v.x, v.y, v.z);
}
} // namespace

::NavMeshAgent& NavMeshAgentRef::Native() const
{
    return static_cast<::NavMeshAgent&>(NativeObjectOrRaise(GetWrapper()));
}

NavMeshAgentRef NavMeshAgentRef::From(::NavMeshAgent* native)
{
    return FaceOf<NavMeshAgentRef>(native);
}

Vector3 NavMeshAgentRef::get_destination() const
{
    return ScriptAgentVector(Native().GetDestination());
}

bool NavMeshAgentRef::SetDestination(const Vector3& target) const
{
    ::NavMeshAgent& agent = Native();
    return AcceptAgentVector("SetDestination", target) && agent.SetDestination(Vector3f(target.x, target.y, target.z));
}

bool NavMeshAgentRef::Warp(const Vector3& newPosition) const
{
    ::NavMeshAgent& agent = Native();
    return AcceptAgentVector("Warp", newPosition) && agent.Warp(Vector3f(newPosition.x, newPosition.y, newPosition.z));
}

float NavMeshAgentRef::get_stoppingDistance() const
{
    return Native().GetStoppingDistance();
}

void NavMeshAgentRef::set_stoppingDistance(float value) const
{
    Native().SetStoppingDistance(value);
}

float NavMeshAgentRef::get_speed() const
{
    return Native().GetSpeed();
}

void NavMeshAgentRef::set_speed(float value) const
{
    Native().SetSpeed(value);
}

float NavMeshAgentRef::get_remainingDistance() const
{
    return Native().GetRemainingDistance();
}

bool NavMeshAgentRef::get_hasPath() const
{
    return Native().HasPath();
}

bool NavMeshAgentRef::get_pathPending() const
{
    return Native().PathPending();
}

Vector3 NavMeshAgentRef::get_velocity() const
{
    return ScriptAgentVector(Native().GetVelocity());
}

void NavMeshAgentRef::Stop() const
{
    Native().Stop();
}

void NavMeshAgentRef::Resume() const
{
    Native().Resume();
}

void NavMeshAgentRef::ResetPath() const
{
    Native().ResetPath();
}

std::unique_ptr<NavMeshPath> NavMeshAgentRef::get_path() const
{
    ::NavMeshAgent& agent = Native();
    auto path = std::make_unique<NavMeshPath>();
    agent.CopyPath(path->Native());
    return path;
}

bool NavMeshAgentRef::SetPath(const NavMeshPath& path) const
{
    return Native().SetPath(path.Native());
}

bool NavMeshAgentRef::CalculatePath(const Vector3& targetPosition, NavMeshPath& path) const
{
    ::NavMeshAgent& agent = Native();
    path.ClearCorners();
    return AcceptAgentVector("CalculatePath", targetPosition) &&
           agent.CalculatePolygonPath(Vector3f(targetPosition.x, targetPosition.y, targetPosition.z), path.Native());
}

void NavMeshAgentRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "NavMeshAgent").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
