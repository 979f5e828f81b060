#include "scripting-api/Navigation/NavMeshObstacle.h"

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace OrvaneEngine
{
namespace
{
bool AcceptObstacleValues(const char* member, std::initializer_list<float> values)
{
    for (float value : values)
    {
        if (!std::isfinite(value))
        {
            WarningString(
                (std::string("NavMeshObstacle.") + member + ": a value that is not finite was refused.").c_str());
            return false;
        }
    }
    return true;
}

Vector3 ScriptObstacleVector(const Vector3f& v)
{
    return Vector3(v.x, v.y, v.z);
}
} // namespace

::NavMeshObstacle& NavMeshObstacleRef::Native() const
{
    return static_cast<::NavMeshObstacle&>(NativeObjectOrRaise(GetWrapper()));
}

float NavMeshObstacleRef::get_height() const
{
    return Native().GetHeight();
}

void NavMeshObstacleRef::set_height(float value) const
{
    ::NavMeshObstacle& native = Native();
    if (AcceptObstacleValues("height", {value}))
        native.SetHeight(value);
}

float NavMeshObstacleRef::get_radius() const
{
    return Native().GetRadius();
}

void NavMeshObstacleRef::set_radius(float value) const
{
    ::NavMeshObstacle& native = Native();
    if (AcceptObstacleValues("radius", {value}))
        native.SetRadius(value);
}

float NavMeshObstacleRef::get_carvingMoveThreshold() const
{
    return Native().GetMoveThreshold();
}

void NavMeshObstacleRef::set_carvingMoveThreshold(float value) const
{
    ::NavMeshObstacle& native = Native();
    if (AcceptObstacleValues("carvingMoveThreshold", {value}))
        native.SetMoveThreshold(value);
}

float NavMeshObstacleRef::get_carvingTimeToStationary() const
{
    return Native().GetTimeToStationary();
}

void NavMeshObstacleRef::set_carvingTimeToStationary(float value) const
{
    ::NavMeshObstacle& native = Native();
    if (AcceptObstacleValues("carvingTimeToStationary", {value}))
        native.SetTimeToStationary(value);
}

bool NavMeshObstacleRef::get_carving() const
{
    return Native().GetCarving();
}

void NavMeshObstacleRef::set_carving(bool value) const
{
    Native().SetCarving(value);
}

bool NavMeshObstacleRef::get_carveOnlyStationary() const
{
    return Native().GetCarveOnlyStationary();
}

void NavMeshObstacleRef::set_carveOnlyStationary(bool value) const
{
    Native().SetCarveOnlyStationary(value);
}

NavMeshObstacleShape NavMeshObstacleRef::get_shape() const
{
    return Native().GetShape() == ::NavMeshObstacle::kObstacleShapeBox ? NavMeshObstacleShape::Box
                                                                       : NavMeshObstacleShape::Capsule;
}

void NavMeshObstacleRef::set_shape(NavMeshObstacleShape value) const
{
    Native().SetShape(value == NavMeshObstacleShape::Box ? ::NavMeshObstacle::kObstacleShapeBox
                                                         : ::NavMeshObstacle::kObstacleShapeCapsule);
}

Vector3 NavMeshObstacleRef::get_velocity() const
{
    return ScriptObstacleVector(Native().GetVelocity());
}

void NavMeshObstacleRef::set_velocity(const Vector3& value) const
{
    ::NavMeshObstacle& native = Native();
    if (AcceptObstacleValues("velocity", {value.x, value.y, value.z}))
        native.SetVelocity(Vector3f(value.x, value.y, value.z));
}

Vector3 NavMeshObstacleRef::get_center() const
{
    return ScriptObstacleVector(Native().GetCenter());
}

void NavMeshObstacleRef::set_center(const Vector3& value) const
{
    ::NavMeshObstacle& native = Native();
    if (AcceptObstacleValues("center", {value.x, value.y, value.z}))
        native.SetCenter(Vector3f(value.x, value.y, value.z));
}

Vector3 NavMeshObstacleRef::get_size() const
{
    return ScriptObstacleVector(Native().GetSize());
}

void NavMeshObstacleRef::set_size(const Vector3& value) const
{
    ::NavMeshObstacle& native = Native();
    if (AcceptObstacleValues("size", {value.x, value.y, value.z}))
        native.SetSize(Vector3f(value.x, value.y, value.z));
}

// ---- OffMeshLink ----
::OffMeshLink& OffMeshLinkRef::Native() const
{
    return static_cast<::OffMeshLink&>(NativeObjectOrRaise(GetWrapper()));
}

bool OffMeshLinkRef::get_activated() const
{
    return Native().GetActivated();
}

void OffMeshLinkRef::set_activated(bool value) const
{
    Native().SetActivated(value);
}

bool OffMeshLinkRef::get_biDirectional() const
{
    return Native().GetBiDirectional();
}

void OffMeshLinkRef::set_biDirectional(bool value) const
{
    Native().SetBiDirectional(value);
}

bool OffMeshLinkRef::get_autoUpdatePositions() const
{
    return Native().GetAutoUpdatePositions();
}

void OffMeshLinkRef::set_autoUpdatePositions(bool value) const
{
    Native().SetAutoUpdatePositions(value);
}

bool OffMeshLinkRef::get_occupied() const
{
    return Native().GetOccupied();
}

float OffMeshLinkRef::get_costOverride() const
{
    return Native().GetCostOverride();
}

void OffMeshLinkRef::set_costOverride(float value) const
{
    Native().SetCostOverride(value);
}

int OffMeshLinkRef::get_area() const
{
    return static_cast<int>(Native().GetArea());
}

// The link stores any index and the connection carries it into the area table, so one past the
// table is refused here.
void OffMeshLinkRef::set_area(int value) const
{
    ::OffMeshLink& native = Native();
    if (value < 0 || value >= static_cast<int>(NavMeshAreas::kAreaCount))
    {
        ErrorString("Area index out of bounds");
        return;
    }
    native.SetArea(static_cast<unsigned>(value));
}

TransformRef OffMeshLinkRef::get_startTransform() const
{
    return ScriptTransformOf(Native().GetStartTransform());
}

void OffMeshLinkRef::set_startTransform(const TransformRef& value) const
{
    Native().SetStartTransform(EngineTransformOf(value));
}

TransformRef OffMeshLinkRef::get_endTransform() const
{
    return ScriptTransformOf(Native().GetEndTransform());
}

void OffMeshLinkRef::set_endTransform(const TransformRef& value) const
{
    Native().SetEndTransform(EngineTransformOf(value));
}

void OffMeshLinkRef::UpdatePositions() const
{
    Native().UpdatePositions();
}

void OffMeshLinkRef::Register()
{
    for (const char* name : {"NavMeshObstacle", "OffMeshLink"})
    {
        ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", name).Parent(EngineClass("Behaviour"));
        builder.Sealed();
        RegisterRendererFaceClass(builder);
    }
}
} // namespace OrvaneEngine
