/*
 * Forwards script calls on a navigation agent to the engine's own agent. Instance methods resolve
 * that agent through Native() first; vector arguments then pass AcceptAgentVector, which logs and
 * refuses a bad one before the agent sees it. Results come back converted: vectors through
 * ScriptAgentVector, link records through ScriptLinkDataOf, query hits through CopyNavMeshHit. No
 * state is kept here between calls. NavMeshPath, NavMeshHit and OffMeshLinkData name the
 * script-side types, and the same names with a leading :: are the engine's.
 */
#include "scripting-api/Navigation/NavMeshAgent.h"

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/Navigation/NavMesh.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace OrvaneEngine
{
namespace
{
// Gate for vectors coming from script: one NaN or infinite component refuses the whole vector. The
// call argument only names the member in the log line, whose wording stays "a position" even for
// velocities and offsets. Nothing is raised here, so the caller has to skip the engine call on
// false.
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
    // The cast is not checked at run time, so the wrapper has to belong to a navigation agent.
    // Methods fetch the reference anew and do not keep it beyond their own call.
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

// False has two sources: the agent's own answer, or a target that is not finite, in which case &&
// stops before the agent is called and its destination stays as it was. The inline set_destination
// goes through here and discards the result.
bool NavMeshAgentRef::SetDestination(const Vector3& target) const
{
    ::NavMeshAgent& agent = Native();
    return AcceptAgentVector("SetDestination", target) && agent.SetDestination(Vector3f(target.x, target.y, target.z));
}

// The agent is resolved ahead of the test, so an error raised by Native() comes before any refusal
// log. A position of (NaN, 0, 0) gives false without the agent being asked.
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

// Fills a newly made script path through CopyPathTo, which resolves the agent a second time. The
// first Native() call is there for its error alone: if it raises, no path object has been created
// yet.
ScriptRef<NavMeshPath> NavMeshAgentRef::get_path() const
{
    (void)Native();
    ScriptRef<NavMeshPath> path = Scripting::New<NavMeshPath>();
    CopyPathTo(path.Get());
    return path;
}

// Beyond the agent lookup, two things raise: a null path, and path->Native() when the script
// path's engine object has been destroyed. The agent comes first, so a call with both wrong
// reports the agent.
void NavMeshAgentRef::CopyPathTo(NavMeshPath* path) const
{
    ::NavMeshAgent& agent = Native();
    if (path == nullptr)
        RaiseNullReference();
    agent.CopyPath(path->Native());
}

bool NavMeshAgentRef::SetPath(const NavMeshPath& path) const
{
    return Native().SetPath(path.Native());
}

bool NavMeshAgentRef::SetPathObject(NavMeshPath* path) const
{
    ::NavMeshAgent& agent = Native();
    if (path == nullptr)
        RaiseNullReference();
    return agent.SetPath(path->Native());
}

// Clearing also drops the corner list cached in the path, so a later get_corners computes from the
// new result. It runs after Native(), so a failed agent lookup leaves the path untouched, but
// before the target test, so a refused target returns false with the path already cleared.
bool NavMeshAgentRef::CalculatePath(const Vector3& targetPosition, NavMeshPath& path) const
{
    (void)Native();
    path.ClearCorners();
    return CalculatePathInternal(targetPosition, &path);
}

// Does not clear the path; CalculatePath does that beforehand. A null path raises even when the
// target would be refused, since the pointer is tested first.
bool NavMeshAgentRef::CalculatePathInternal(const Vector3& targetPosition, NavMeshPath* path) const
{
    ::NavMeshAgent& agent = Native();
    if (path == nullptr)
        RaiseNullReference();
    return AcceptAgentVector("CalculatePath", targetPosition) &&
           agent.CalculatePolygonPath(Vector3f(targetPosition.x, targetPosition.y, targetPosition.z), path->Native());
}

// One setting over the engine agent's getter and setter; the agent clamps what it stores.
#define ORVANE_AGENT_SETTING(Type, name, Getter, Setter)                                                               \
    Type NavMeshAgentRef::get_##name() const                                                                           \
    {                                                                                                                  \
        return static_cast<Type>(Native().Getter());                                                                   \
    }                                                                                                                  \
    void NavMeshAgentRef::set_##name(Type value) const                                                                 \
    {                                                                                                                  \
        Native().Setter(value);                                                                                        \
    }

// Each line defines a pair, so baseOffset yields get_baseOffset and set_baseOffset. The getter
// casts the engine's type to the script's, while the setter leaves any conversion to the engine's
// parameter type. A new setting needs a line here, two declarations in the class and two bindings
// in Register().
ORVANE_AGENT_SETTING(float, baseOffset, GetBaseOffset, SetBaseOffset)
ORVANE_AGENT_SETTING(float, angularSpeed, GetAngularSpeed, SetAngularSpeed)
ORVANE_AGENT_SETTING(float, acceleration, GetAcceleration, SetAcceleration)
ORVANE_AGENT_SETTING(float, radius, GetRadius, SetRadius)
ORVANE_AGENT_SETTING(float, height, GetHeight, SetHeight)
ORVANE_AGENT_SETTING(bool, autoTraverseOffMeshLink, GetAutoTraverseOffMeshLink, SetAutoTraverseOffMeshLink)
ORVANE_AGENT_SETTING(bool, autoBraking, GetAutoBraking, SetAutoBraking)
ORVANE_AGENT_SETTING(bool, autoRepath, GetAutoRepath, SetAutoRepath)
ORVANE_AGENT_SETTING(bool, updatePosition, GetUpdatePosition, SetUpdatePosition)
ORVANE_AGENT_SETTING(bool, updateRotation, GetUpdateRotation, SetUpdateRotation)
ORVANE_AGENT_SETTING(int, obstacleAvoidanceType, GetObstacleAvoidanceType, SetObstacleAvoidanceType)
ORVANE_AGENT_SETTING(int, avoidancePriority, GetAvoidancePriority, SetAvoidancePriority)
#undef ORVANE_AGENT_SETTING

// The mask crosses as the script's int and is held as its 32 bits.
int NavMeshAgentRef::get_areaMask() const
{
    // With all 32 bits set the script sees -1, not a large positive number.
    return static_cast<int>(Native().GetAreaMask());
}

void NavMeshAgentRef::set_areaMask(int value) const
{
    // The cast keeps the bit pattern: -1 becomes 0xFFFFFFFF, every bit set, and 5 becomes bits 0
    // and 2.
    Native().SetAreaMask(static_cast<uint32_t>(value));
}

// A refused velocity leaves the agent's current one in place, and the script learns of it only
// from the log.
void NavMeshAgentRef::set_velocity(const Vector3& value) const
{
    ::NavMeshAgent& agent = Native();
    if (AcceptAgentVector("velocity", value))
        agent.SetVelocity(Vector3f(value.x, value.y, value.z));
}

// Reads the agent's position itself; set_nextPosition writes through SetPosition, so no separate
// pending value exists in this class.
Vector3 NavMeshAgentRef::get_nextPosition() const
{
    return ScriptAgentVector(Native().GetPosition());
}

void NavMeshAgentRef::set_nextPosition(const Vector3& value) const
{
    ::NavMeshAgent& agent = Native();
    if (AcceptAgentVector("nextPosition", value))
        agent.SetPosition(Vector3f(value.x, value.y, value.z));
}

Vector3 NavMeshAgentRef::get_steeringTarget() const
{
    return ScriptAgentVector(Native().GetSteeringTarget());
}

Vector3 NavMeshAgentRef::get_desiredVelocity() const
{
    return ScriptAgentVector(Native().GetDesiredVelocity());
}

Vector3 NavMeshAgentRef::get_pathEndPosition() const
{
    return ScriptAgentVector(Native().GetEndPositionOfCurrentPath());
}

bool NavMeshAgentRef::get_isOnOffMeshLink() const
{
    return Native().IsOnOffMeshLink();
}

namespace
{
// Copies field by field, so the engine's record and the script's may differ in layout. The
// positions are rebuilt because the two sides use different vector types.
OffMeshLinkData ScriptLinkDataOf(const ::OffMeshLinkData& from)
{
    OffMeshLinkData to;
    to.m_Valid = from.valid;
    to.m_Activated = from.activated;
    to.m_InstanceID = from.instanceID;
    to.m_LinkType = from.linkType;
    to.m_StartPos = Vector3(from.startPos.x, from.startPos.y, from.startPos.z);
    to.m_EndPos = Vector3(from.endPos.x, from.endPos.y, from.endPos.z);
    return to;
}
} // namespace

OffMeshLinkData NavMeshAgentRef::get_currentOffMeshLinkData() const
{
    // The engine zero-fills the record when there is no link.
    ::OffMeshLinkData data;
    Native().GetCurrentOffMeshLinkData(data);
    return ScriptLinkDataOf(data);
}

// Same steps as for the current link, with a different engine query. The local record has no
// initialiser, so the conversion depends on the engine call writing it whether or not a link lies
// ahead.
OffMeshLinkData NavMeshAgentRef::get_nextOffMeshLinkData() const
{
    ::OffMeshLinkData data;
    Native().GetNextOffMeshLinkData(data);
    return ScriptLinkDataOf(data);
}

bool NavMeshAgentRef::get_isPathStale() const
{
    return Native().IsPathStale();
}

int NavMeshAgentRef::get_pathStatus() const
{
    return Native().GetPathStatus();
}

void NavMeshAgentRef::Move(const Vector3& offset) const
{
    ::NavMeshAgent& agent = Native();
    if (AcceptAgentVector("Move", offset))
        agent.Move(Vector3f(offset.x, offset.y, offset.z));
}

void NavMeshAgentRef::CompleteOffMeshLink() const
{
    Native().CompleteOffMeshLink();
}

void NavMeshAgentRef::ActivateCurrentOffMeshLink(bool activated) const
{
    Native().ActivateCurrentOffMeshLink(activated);
}

// The hit is reset before the target is tested, so a refusal returns false with an empty hit, not
// one left over from an earlier query. After a real query the engine's record is copied whatever
// the result, so callers should go by the return value.
bool NavMeshAgentRef::Raycast(const Vector3& targetPosition, NavMeshHit& hit) const
{
    ::NavMeshAgent& agent = Native();
    hit = NavMeshHit();
    if (!AcceptAgentVector("Raycast", targetPosition))
        return false;
    ::NavMeshHit found = {};
    const bool result = agent.Raycast(Vector3f(targetPosition.x, targetPosition.y, targetPosition.z), found);
    CopyNavMeshHit(found, hit);
    return result;
}

// Takes no position from the script, so there is no finite test; the engine call behind it is
// DistanceToEdge. The reset and the unconditional copy work as in Raycast.
bool NavMeshAgentRef::FindClosestEdge(NavMeshHit& hit) const
{
    ::NavMeshAgent& agent = Native();
    hit = NavMeshHit();
    ::NavMeshHit found = {};
    const bool result = agent.DistanceToEdge(found);
    CopyNavMeshHit(found, hit);
    return result;
}

bool NavMeshAgentRef::SamplePathPosition(int areaMask, float maxDistance, NavMeshHit& hit) const
{
    ::NavMeshAgent& agent = Native();
    hit = NavMeshHit();
    // Only NaN is refused here. An infinite distance passes on to the agent, unlike the vector
    // test, which turns infinities away too.
    if (std::isnan(maxDistance))
    {
        WarningString("NavMeshAgent.SamplePathPosition: a distance that is not a number was refused.");
        return false;
    }
    ::NavMeshHit found = {};
    const bool result = agent.SamplePathPosition(areaMask, maxDistance, found);
    CopyNavMeshHit(found, hit);
    return result;
}

// A negative index reaches the agent as one past every area, which it refuses with its text.
void NavMeshAgentRef::SetAreaCost(int areaIndex, float areaCost) const
{
    // The conversion to unsigned turns -1 into 4294967295, so a single upper-bound check covers
    // negative indices as well. GetAreaCost converts the same way.
    Native().SetAreaCost(static_cast<unsigned>(areaIndex), areaCost);
}

float NavMeshAgentRef::GetAreaCost(int areaIndex) const
{
    return Native().GetAreaCost(static_cast<unsigned>(areaIndex));
}

void NavMeshAgentRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "NavMeshAgent").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // Registering the agent brings in these two classes as well. NavMeshPath is described before
    // the calls below that take a pointer to it are bound.
    NavMesh::Register();
    NavMeshPath::Register();
    // The strings are the names the script side calls, so they have to match it exactly. Calls
    // that pass a Vector3 carry an INTERNAL_ prefix, set_destination excepted. Some names differ
    // from the method: SetPathObject answers to SetPath, and Stop to StopInternal. The cast on
    // Stop picks the overload without arguments, as its bare address would be ambiguous. get_path
    // and CalculatePath are not bound themselves; CopyPathTo and CalculatePathInternal, which they
    // build on, are.
    FaceCalls("OrvaneEngine.NavMeshAgent")
        .Bind<&NavMeshAgentRef::get_destination>("INTERNAL_get_destination")
        .Bind<&NavMeshAgentRef::set_destination>("set_destination")
        .Bind<&NavMeshAgentRef::SetDestination>("INTERNAL_CALL_SetDestination")
        .Bind<&NavMeshAgentRef::Warp>("INTERNAL_CALL_Warp")
        .Bind<&NavMeshAgentRef::get_stoppingDistance>("get_stoppingDistance")
        .Bind<&NavMeshAgentRef::set_stoppingDistance>("set_stoppingDistance")
        .Bind<&NavMeshAgentRef::get_speed>("get_speed")
        .Bind<&NavMeshAgentRef::set_speed>("set_speed")
        .Bind<&NavMeshAgentRef::get_remainingDistance>("get_remainingDistance")
        .Bind<&NavMeshAgentRef::get_hasPath>("get_hasPath")
        .Bind<&NavMeshAgentRef::get_pathPending>("get_pathPending")
        .Bind<&NavMeshAgentRef::get_velocity>("INTERNAL_get_velocity")
        .Bind<static_cast<void (NavMeshAgentRef::*)() const>(&NavMeshAgentRef::Stop)>("StopInternal")
        .Bind<&NavMeshAgentRef::Resume>("Resume")
        .Bind<&NavMeshAgentRef::ResetPath>("ResetPath")
        .Bind<&NavMeshAgentRef::SetPathObject>("SetPath")
        .Bind<&NavMeshAgentRef::CopyPathTo>("CopyPathTo")
        .Bind<&NavMeshAgentRef::CalculatePathInternal>("INTERNAL_CALL_CalculatePathInternal")
        .Bind<&NavMeshAgentRef::get_baseOffset>("get_baseOffset")
        .Bind<&NavMeshAgentRef::set_baseOffset>("set_baseOffset")
        .Bind<&NavMeshAgentRef::get_angularSpeed>("get_angularSpeed")
        .Bind<&NavMeshAgentRef::set_angularSpeed>("set_angularSpeed")
        .Bind<&NavMeshAgentRef::get_acceleration>("get_acceleration")
        .Bind<&NavMeshAgentRef::set_acceleration>("set_acceleration")
        .Bind<&NavMeshAgentRef::get_radius>("get_radius")
        .Bind<&NavMeshAgentRef::set_radius>("set_radius")
        .Bind<&NavMeshAgentRef::get_height>("get_height")
        .Bind<&NavMeshAgentRef::set_height>("set_height")
        .Bind<&NavMeshAgentRef::get_autoTraverseOffMeshLink>("get_autoTraverseOffMeshLink")
        .Bind<&NavMeshAgentRef::set_autoTraverseOffMeshLink>("set_autoTraverseOffMeshLink")
        .Bind<&NavMeshAgentRef::get_autoBraking>("get_autoBraking")
        .Bind<&NavMeshAgentRef::set_autoBraking>("set_autoBraking")
        .Bind<&NavMeshAgentRef::get_autoRepath>("get_autoRepath")
        .Bind<&NavMeshAgentRef::set_autoRepath>("set_autoRepath")
        .Bind<&NavMeshAgentRef::get_updatePosition>("get_updatePosition")
        .Bind<&NavMeshAgentRef::set_updatePosition>("set_updatePosition")
        .Bind<&NavMeshAgentRef::get_updateRotation>("get_updateRotation")
        .Bind<&NavMeshAgentRef::set_updateRotation>("set_updateRotation")
        .Bind<&NavMeshAgentRef::get_areaMask>("get_areaMask")
        .Bind<&NavMeshAgentRef::set_areaMask>("set_areaMask")
        .Bind<&NavMeshAgentRef::get_obstacleAvoidanceType>("get_obstacleAvoidanceType")
        .Bind<&NavMeshAgentRef::set_obstacleAvoidanceType>("set_obstacleAvoidanceType")
        .Bind<&NavMeshAgentRef::get_avoidancePriority>("get_avoidancePriority")
        .Bind<&NavMeshAgentRef::set_avoidancePriority>("set_avoidancePriority")
        .Bind<&NavMeshAgentRef::set_velocity>("INTERNAL_set_velocity")
        .Bind<&NavMeshAgentRef::get_nextPosition>("INTERNAL_get_nextPosition")
        .Bind<&NavMeshAgentRef::set_nextPosition>("INTERNAL_set_nextPosition")
        .Bind<&NavMeshAgentRef::get_steeringTarget>("INTERNAL_get_steeringTarget")
        .Bind<&NavMeshAgentRef::get_desiredVelocity>("INTERNAL_get_desiredVelocity")
        .Bind<&NavMeshAgentRef::get_pathEndPosition>("INTERNAL_get_pathEndPosition")
        .Bind<&NavMeshAgentRef::get_isOnOffMeshLink>("get_isOnOffMeshLink")
        .Bind<&NavMeshAgentRef::get_isPathStale>("get_isPathStale")
        .Bind<&NavMeshAgentRef::get_pathStatus>("get_pathStatus")
        .Bind<&NavMeshAgentRef::Move>("INTERNAL_CALL_Move")
        .Bind<&NavMeshAgentRef::CompleteOffMeshLink>("CompleteOffMeshLink")
        .Bind<&NavMeshAgentRef::ActivateCurrentOffMeshLink>("ActivateCurrentOffMeshLink")
        .Bind<&NavMeshAgentRef::get_currentOffMeshLinkData>("GetCurrentOffMeshLinkDataInternal")
        .Bind<&NavMeshAgentRef::get_nextOffMeshLinkData>("GetNextOffMeshLinkDataInternal")
        .Bind<&NavMeshAgentRef::Raycast>("INTERNAL_CALL_Raycast")
        .Bind<&NavMeshAgentRef::FindClosestEdge>("FindClosestEdge")
        .Bind<&NavMeshAgentRef::SamplePathPosition>("SamplePathPosition")
        .Bind<&NavMeshAgentRef::SetAreaCost>("SetAreaCost")
        .Bind<&NavMeshAgentRef::GetAreaCost>("GetAreaCost")
        .Bind<&NavMeshAgentRef::SetLayerCost>("SetLayerCost")
        .Bind<&NavMeshAgentRef::GetLayerCost>("GetLayerCost");
}
} // namespace OrvaneEngine
