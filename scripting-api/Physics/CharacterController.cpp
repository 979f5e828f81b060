/*
 * Connects the script class for character controllers to the native controller, in both
 * directions. The handle's methods and the internal calls bound in Register go through the same
 * free functions and Shape_ templates, so C++ callers and scripts get the same lookup and the same
 * errors. The wrapper is resolved to the native controller again on each call and nothing is
 * cached here, so a controller destroyed between two calls is noticed by the next one. Vectors are
 * converted between script and native form on the way through. Register has to run before scripts
 * can use the class.
 */
#include "scripting-api/Physics/CharacterController.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Physics/ColliderBinding.h"
#include "scripting-api/RendererFaceSupport.h"

namespace
{
using ColliderBinding::Shape_Get;
using ColliderBinding::Shape_GetVector;
using ColliderBinding::Shape_Set;
using ColliderBinding::Shape_SetVector;
using ColliderBinding::ShapeOrRaise;
using Wrapper = OrvaneEngine::Object;

// The flags stay a plain int here because this function is also bound as an internal call; the
// handle's Move gives them their enum type.
int Controller_INTERNAL_CALL_Move(Wrapper* self, const OrvaneEngine::Vector3& motion)
{
    return ShapeOrRaise<::CharacterController>(self).Move(OrvaneEngine::ToNative(motion));
}
bool Controller_INTERNAL_CALL_SimpleMove(Wrapper* self, const OrvaneEngine::Vector3& speed)
{
    ::CharacterController& controller = ShapeOrRaise<::CharacterController>(self);
    // The move has to come before the flags are read, since the answer describes the state after
    // it. Flags of 5 (sides and below) masked with 4 leave 4, so the result is true; flags of 3
    // (sides and above) leave 0, so it is false.
    controller.SimpleMove(OrvaneEngine::ToNative(speed));
    return (controller.GetCollisionFlags() & static_cast<int>(OrvaneEngine::CollisionFlags::Below)) != 0;
}
// The vector goes back through a reference parameter, not as a return value, and the INTERNAL_
// prefix of the bound name marks that form.
void Controller_INTERNAL_get_velocity(Wrapper* self, OrvaneEngine::Vector3& value)
{
    value = OrvaneEngine::ToScript(ShapeOrRaise<::CharacterController>(self).GetVelocity());
}
} // namespace

namespace OrvaneEngine
{
// The handle type is passed explicitly because FaceOf cannot deduce it from the native pointer.
CharacterControllerRef CharacterControllerRef::From(::CharacterController* native)
{
    return FaceOf<CharacterControllerRef>(native);
}

CollisionFlags CharacterControllerRef::Move(const Vector3& motion) const
{
    // The cast changes no bits, so the enum's values must stay equal to the native flag bits. A
    // combination such as 5 has no enumerator of its own but is still valid, because the enum's
    // underlying type is fixed as int; test single bits instead of comparing for equality.
    return static_cast<CollisionFlags>(Controller_INTERNAL_CALL_Move(GetWrapper(), motion));
}
bool CharacterControllerRef::SimpleMove(const Vector3& speed) const
{
    return Controller_INTERNAL_CALL_SimpleMove(GetWrapper(), speed);
}
bool CharacterControllerRef::get_isGrounded() const
{
    // The same template instance is bound as "get_isGrounded" in Register, so a change of getter
    // has to be made in both places.
    return Shape_Get<::CharacterController, bool, &::CharacterController::IsGrounded>(GetWrapper());
}
Vector3 CharacterControllerRef::get_velocity() const
{
    // Starts as zero and is then overwritten through the reference; if the controller cannot be
    // resolved, the raise leaves the method before anything is returned.
    Vector3 value{};
    Controller_INTERNAL_get_velocity(GetWrapper(), value);
    return value;
}
CollisionFlags CharacterControllerRef::get_collisionFlags() const
{
    return static_cast<CollisionFlags>(
        Shape_Get<::CharacterController, int, &::CharacterController::GetCollisionFlags>(GetWrapper()));
}

// Defines the getter and setter of one float property. The accessors are passed as member pointers
// in template arguments, so a misspelt one fails to compile. The macro binds nothing for scripts:
// a new property also needs its declarations in the header and its two lines in Register.
#define ORVANE_CONTROLLER_FLOAT(name, Getter, Setter)                                                                  \
    float CharacterControllerRef::get_##name() const                                                                   \
    {                                                                                                                  \
        return Shape_Get<::CharacterController, float, &::CharacterController::Getter>(GetWrapper());                  \
    }                                                                                                                  \
    void CharacterControllerRef::set_##name(float value) const                                                         \
    {                                                                                                                  \
        Shape_Set<::CharacterController, float, &::CharacterController::Setter>(GetWrapper(), value);                  \
    }
// This line, for instance, becomes get_radius calling GetRadius and set_radius calling SetRadius.
ORVANE_CONTROLLER_FLOAT(radius, GetRadius, SetRadius)
ORVANE_CONTROLLER_FLOAT(height, GetHeight, SetHeight)
ORVANE_CONTROLLER_FLOAT(slopeLimit, GetSlopeLimit, SetSlopeLimit)
ORVANE_CONTROLLER_FLOAT(stepOffset, GetStepOffset, SetStepOffset)
ORVANE_CONTROLLER_FLOAT(skinWidth, GetSkinWidth, SetSkinWidth)
#undef ORVANE_CONTROLLER_FLOAT

Vector3 CharacterControllerRef::get_center() const
{
    Vector3 value{};
    Shape_GetVector<::CharacterController, &::CharacterController::GetCenter>(GetWrapper(), value);
    return value;
}
void CharacterControllerRef::set_center(const Vector3& value) const
{
    Shape_SetVector<::CharacterController, &::CharacterController::SetCenter>(GetWrapper(), value);
}
bool CharacterControllerRef::get_detectCollisions() const
{
    return Shape_Get<::CharacterController, bool, &::CharacterController::GetDetectCollisions>(GetWrapper());
}
void CharacterControllerRef::set_detectCollisions(bool value) const
{
    Shape_Set<::CharacterController, bool, &::CharacterController::SetDetectCollisions>(GetWrapper(), value);
}

void CharacterControllerRef::Register()
{
    // The parent is looked up by name at this point, which is why the collider class must already
    // be registered.
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "CharacterController").Parent(EngineClass("Collider"));
    // Sealed, so scripts cannot derive their own classes from it. The parent and this setting are
    // put on the builder before it is handed to the registration below.
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // The strings are the names scripts bind to, and the compiler cannot check them against the
    // script side. Calls that carry a vector use the INTERNAL_ forms; the scalar ones keep the
    // bare accessor name. The collision flags are bound as int, matching the native getter's
    // template arguments.
    InternalCallBinder<Wrapper*>("OrvaneEngine.CharacterController")
        .Instance<&Controller_INTERNAL_CALL_Move>("INTERNAL_CALL_Move")
        .Instance<&Controller_INTERNAL_CALL_SimpleMove>("INTERNAL_CALL_SimpleMove")
        .Instance<&Shape_Get<::CharacterController, bool, &::CharacterController::IsGrounded>>("get_isGrounded")
        .Instance<&Controller_INTERNAL_get_velocity>("INTERNAL_get_velocity")
        .Instance<&Shape_Get<::CharacterController, int, &::CharacterController::GetCollisionFlags>>(
            "get_collisionFlags")
        .Instance<&Shape_Get<::CharacterController, float, &::CharacterController::GetRadius>>("get_radius")
        .Instance<&Shape_Set<::CharacterController, float, &::CharacterController::SetRadius>>("set_radius")
        .Instance<&Shape_Get<::CharacterController, float, &::CharacterController::GetHeight>>("get_height")
        .Instance<&Shape_Set<::CharacterController, float, &::CharacterController::SetHeight>>("set_height")
        .Instance<&Shape_Get<::CharacterController, float, &::CharacterController::GetSlopeLimit>>("get_slopeLimit")
        .Instance<&Shape_Set<::CharacterController, float, &::CharacterController::SetSlopeLimit>>("set_slopeLimit")
        .Instance<&Shape_Get<::CharacterController, float, &::CharacterController::GetStepOffset>>("get_stepOffset")
        .Instance<&Shape_Set<::CharacterController, float, &::CharacterController::SetStepOffset>>("set_stepOffset")
        .Instance<&Shape_Get<::CharacterController, float, &::CharacterController::GetSkinWidth>>("get_skinWidth")
        .Instance<&Shape_Set<::CharacterController, float, &::CharacterController::SetSkinWidth>>("set_skinWidth")
        .Instance<&Shape_GetVector<::CharacterController, &::CharacterController::GetCenter>>("INTERNAL_get_center")
        .Instance<&Shape_SetVector<::CharacterController, &::CharacterController::SetCenter>>("INTERNAL_set_center")
        .Instance<&Shape_Get<::CharacterController, bool, &::CharacterController::GetDetectCollisions>>(
            "get_detectCollisions")
        .Instance<&Shape_Set<::CharacterController, bool, &::CharacterController::SetDetectCollisions>>(
            "set_detectCollisions");
}
} // namespace OrvaneEngine
