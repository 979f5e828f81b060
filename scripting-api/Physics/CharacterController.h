#pragma once
// CharacterControllerRef: a script's handle of a character controller (the script class
// "CharacterController", under "Collider"), a capsule that scripts move explicitly. Every member
// is an internal call under "OrvaneEngine.CharacterController::<member>": scalars by their
// accessors' names, vectors through "INTERNAL_get_"/"INTERNAL_set_", the moves through
// "INTERNAL_CALL_". A null or destroyed controller raises the null-reference exception before
// any native code runs; motions and settings that are not finite are refused by the controller
// itself, with its error.
#include "scripting-api/Physics/Colliders.h"
#include "scripting-api/Vector3.h"

class CharacterController;

namespace OrvaneEngine
{
// What a move touched, as the controller reports it: bit 0 (1) the sides, bit 1 (2) above,
// bit 2 (4) below.
enum class CollisionFlags : int
{
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};

class CharacterControllerRef : public ColliderRef
{
public:
    using ColliderRef::ColliderRef;
    // Null for null.
    static CharacterControllerRef From(::CharacterController* native);

    // Moves by the displacement, sliding along what it touches; the flags of the move.
    CollisionFlags Move(const Vector3& motion) const;
    // Moves by the speed over the frame, with gravity added by the controller; whether the
    // controller touches something below afterwards.
    bool SimpleMove(const Vector3& speed) const;
    bool get_isGrounded() const;
    // The velocity of the last move.
    Vector3 get_velocity() const;
    CollisionFlags get_collisionFlags() const;

    float get_radius() const;
    void set_radius(float value) const;
    float get_height() const;
    void set_height(float value) const;
    float get_slopeLimit() const;
    void set_slopeLimit(float value) const;
    float get_stepOffset() const;
    void set_stepOffset(float value) const;
    float get_skinWidth() const;
    void set_skinWidth(float value) const;
    // The capsule's centre in the controller's local space.
    Vector3 get_center() const;
    void set_center(const Vector3& value) const;
    // Whether other bodies collide with the controller.
    bool get_detectCollisions() const;
    void set_detectCollisions(bool value) const;

    // After the collider base.
    static void Register();
};
} // namespace OrvaneEngine
