/*
 * Forwards script calls on a navigation obstacle to the engine's component. Setters fetch the
 * component through Native(), then pass floats and vector components to AcceptObstacleValues; a
 * NaN or infinity is logged and the engine's value stays as it was. Flags and the shape skip that
 * test, and getters return what the engine holds at that moment. Nothing is cached here, and
 * Register() binds the accessors and FitExtents to their script names.
 */
#include "scripting-api/Navigation/NavMeshObstacle.h"

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace OrvaneEngine
{
namespace
{
// Takes a list so that a single float and a vector's three components share the same test. It
// stops at the first bad entry, so {1, NaN, infinity} logs one line and the whole write is
// refused. Range is not tested: zero and negative numbers pass on to the engine. The member
// argument only fills in the log text.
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
    // The cast is unchecked, so the wrapper must stand for a navigation obstacle.
    return static_cast<::NavMeshObstacle&>(NativeObjectOrRaise(GetWrapper()));
}

float NavMeshObstacleRef::get_height() const
{
    return Native().GetHeight();
}

// Native() comes before the test, so an error it raises takes precedence over the refusal log; the
// other tested setters keep the same order. A refused height gives the script no sign beyond that
// log line.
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

// The log uses the script's property name, while the engine calls this value just the move
// threshold.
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

// Compares with the box value alone, so whatever else the engine reports reads as Capsule.
NavMeshObstacleShape NavMeshObstacleRef::get_shape() const
{
    return Native().GetShape() == ::NavMeshObstacle::kObstacleShapeBox ? NavMeshObstacleShape::Box
                                                                       : NavMeshObstacleShape::Capsule;
}

// Translates by name instead of casting the number, so the engine's constants need not equal 0 and
// 1. A script that sends 7 gets the capsule, because anything other than Box falls to the second
// branch.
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

// One bad component refuses all three: (0, NaN, 0) leaves the old centre whole, not half updated.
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

void NavMeshObstacleRef::FitExtents() const
{
    Native().FitExtents();
}

void NavMeshObstacleRef::Register()
{
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "NavMeshObstacle").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // These strings have to match the script side's names exactly. The Vector3 properties
    // (velocity, center, size) are bound with an INTERNAL_ prefix, while scalars, flags and the
    // shape use their plain names. A new property needs both its accessors bound here.
    FaceCalls("OrvaneEngine.NavMeshObstacle")
        .Bind<&NavMeshObstacleRef::get_height>("get_height")
        .Bind<&NavMeshObstacleRef::set_height>("set_height")
        .Bind<&NavMeshObstacleRef::get_radius>("get_radius")
        .Bind<&NavMeshObstacleRef::set_radius>("set_radius")
        .Bind<&NavMeshObstacleRef::get_carvingMoveThreshold>("get_carvingMoveThreshold")
        .Bind<&NavMeshObstacleRef::set_carvingMoveThreshold>("set_carvingMoveThreshold")
        .Bind<&NavMeshObstacleRef::get_carvingTimeToStationary>("get_carvingTimeToStationary")
        .Bind<&NavMeshObstacleRef::set_carvingTimeToStationary>("set_carvingTimeToStationary")
        .Bind<&NavMeshObstacleRef::get_carving>("get_carving")
        .Bind<&NavMeshObstacleRef::set_carving>("set_carving")
        .Bind<&NavMeshObstacleRef::get_carveOnlyStationary>("get_carveOnlyStationary")
        .Bind<&NavMeshObstacleRef::set_carveOnlyStationary>("set_carveOnlyStationary")
        .Bind<&NavMeshObstacleRef::get_shape>("get_shape")
        .Bind<&NavMeshObstacleRef::set_shape>("set_shape")
        .Bind<&NavMeshObstacleRef::get_velocity>("INTERNAL_get_velocity")
        .Bind<&NavMeshObstacleRef::set_velocity>("INTERNAL_set_velocity")
        .Bind<&NavMeshObstacleRef::get_center>("INTERNAL_get_center")
        .Bind<&NavMeshObstacleRef::set_center>("INTERNAL_set_center")
        .Bind<&NavMeshObstacleRef::get_size>("INTERNAL_get_size")
        .Bind<&NavMeshObstacleRef::set_size>("INTERNAL_set_size")
        .Bind<&NavMeshObstacleRef::FitExtents>("FitExtents");
}
} // namespace OrvaneEngine
