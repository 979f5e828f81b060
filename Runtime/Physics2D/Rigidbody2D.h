/*
 * Declares a component that pairs stored settings with a live Box2D body. The inline setting
 * getters answer from the fields, so they work while no body exists. Code that needs the
 * simulation itself goes through GetBody, which returns null until a body has been made.
 * Interpolation poses and pending one-step moves live in the embedded RigidbodyMovementState2D,
 * which points back to this component. Public angles are in degrees while that state and Box2D
 * work in radians, so values have to be converted where they cross.
 */
#pragma once
// Rigidbody2D: puts its game object under 2D physics. While the game object is active it owns
// one Box2D body, kept in step with its settings (mass, damping, gravity scale, type, sleep
// mode, bullet flag, constraints); a transform moved by anyone but the physics moves the body.
// Next to the body it keeps the movement state: the poses for interpolation and the one-step
// kinematic moves.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/RigidbodyMovementState2D.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class b2Body;
class b2Joint;
class Collider2D;
struct RootMotionData;

// The byte-sized underlying type matches m_Interpolate, so the cast in GetInterpolation loses
// nothing. That cast checks no range, so only the values listed here may be stored in the field.
enum RigidbodyInterpolation2D : uint8_t
{
    kRigidbodyInterpolationNone = 0,
    kRigidbodyInterpolate = 1,
    kRigidbodyExtrapolate = 2,
};

enum RigidbodySleepMode2D : uint8_t
{
    kRigidbodyNeverSleep = 0,
    kRigidbodyStartAwake = 1,
    kRigidbodyStartAsleep = 2,
};

// A force acts over the length of a step, while an impulse changes the velocity at once. For a
// mass of 2 and a step of 0.02, a value of 10 adds 0.1 to the velocity as a force and 5 as an
// impulse.
enum ForceMode2D : int
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1,
};

class Rigidbody2D : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Rigidbody2D, Orvane::Component, 50, "Rigidbody2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Separate bits that are combined with a bitwise or: 5 freezes the x position and the
    // rotation, 7 freezes everything. A further flag would have to take a free bit such as 8.
    enum RigidbodyConstraints : int
    {
        kFreezePositionX = 1,
        kFreezePositionY = 2,
        kFreezeRotation = 4,
    };
    // Above zero, so a mass held at or above it has a finite inverse: 1 / 0.0001 is 10000.
    static constexpr float kMinMass = 0.0001f;
    static constexpr float kMaxValue = 1000000.0f;

    Rigidbody2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Rigidbody2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;
    void Reset() override;
    void CheckConsistency() override;
    static void InitializeClass();

    // ---- Body life ----
    void Create();
    void Cleanup(Orvane::DeactivateOperation operation);
    // The body exists only while the game object is active, so callers must check for null and
    // must not hold the pointer across a deactivation.
    b2Body* GetBody() const { return m_Body; }
    void UpdateConstraints(bool destroyOnly);
    void RecreateJoints();
    void RecalculateContacts();
    void InformCollidersOfNewBody();
    void CorrectBodyState();
    // Mass, centre and inertia from the fixtures and this component's settings.
    void ResetMassData();
    void TransformChanged(int mask);
    void ApplyRootMotionBuiltin(RootMotionData& rootMotion);
    static Rigidbody2D* FindRigidbody(Orvane::GameObject* gameObject, Rigidbody2D* ignoredBody);
    size_t GetAttachedColliders(std::vector<Collider2D*>& out) const;
    // Axis 0 picks the x joint and every other value picks the y joint, with no range check. The
    // result is null when that joint has not been made.
    b2Joint* GetConstraintJoint(int axis) const { return axis == 0 ? m_XConstraintJoint : m_YConstraintJoint; }

    // ---- Settings ----
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool flag);
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    float GetDrag() const { return m_LinearDrag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool flag);
    RigidbodyInterpolation2D GetInterpolation() const { return static_cast<RigidbodyInterpolation2D>(m_Interpolate); }
    void SetInterpolation(RigidbodyInterpolation2D mode);
    RigidbodySleepMode2D GetSleepMode() const { return static_cast<RigidbodySleepMode2D>(m_SleepingMode); }
    void SetSleepMode(RigidbodySleepMode2D mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);
    int GetConstraints() const { return m_Constraints; }
    void SetConstraints(int bits);
    // Tests one bit and ignores the others: 5 & 4 is 4, so rotation is frozen, while 3 & 4 is 0,
    // so only the position is.
    bool GetFreezeRotation() const { return (m_Constraints & kFreezeRotation) != 0; }
    void SetFreezeRotation(bool flag);
    bool GetSimulated() const;
    void SetSimulated(bool flag);
    Vector2f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector2f& center);
    Vector2f GetWorldCenterOfMass() const;
    float GetInertia() const;
    void SetInertia(float inertia);

    // ---- Pose and motion (angles in degrees) ----
    Vector2f GetPosition() const;
    void SetPosition(const Vector2f& position);
    float GetRotation() const;
    void SetRotation(float degrees);
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    bool IsSleeping() const;
    void SetSleeping(bool sleeping);
    void MovePosition(const Vector2f& position);
    // Takes degrees, whereas the movement state's SetAngularMoveState takes radians: a target of
    // 90 corresponds to about 1.571 there.
    void MoveRotation(float degrees);
    void AddForce(const Vector2f& force, ForceMode2D mode);
    void AddRelativeForce(const Vector2f& force, ForceMode2D mode);
    void AddForceAtPosition(const Vector2f& force, const Vector2f& position, ForceMode2D mode);
    void AddTorque(float torque, ForceMode2D mode);
    Vector2f GetPoint(const Vector2f& worldPoint) const;
    Vector2f GetRelativePoint(const Vector2f& localPoint) const;
    Vector2f GetVector(const Vector2f& worldVector) const;
    Vector2f GetRelativeVector(const Vector2f& localVector) const;
    Vector2f GetPointVelocity(const Vector2f& worldPoint) const;
    Vector2f GetRelativePointVelocity(const Vector2f& localPoint) const;

    ListNode<Rigidbody2D>& GetUpdateNode() { return m_UpdateNode; }
    RigidbodyMovementState2D& GetMovementState() { return m_MovementState; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void WakeBody();
    void InformJointsOfMassChange();

    // The settings from here to m_Constraints have no initialisers, unlike the members after them,
    // so they must be assigned before a getter reads them.
    bool m_UseAutoMass;
    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;
    int m_Constraints;

    bool m_ExplicitCenterOfMass = false;
    bool m_ExplicitInertia = false;
    Vector2f m_CenterOfMass;
    float m_Inertia = 1.0f;
    b2Body* m_Body = nullptr;
    // Box2D destroys the joints attached to a body together with that body, so neither of these
    // pointers may be used once m_Body has been destroyed.
    b2Joint* m_XConstraintJoint = nullptr;
    b2Joint* m_YConstraintJoint = nullptr;
    ListNode<Rigidbody2D> m_UpdateNode;
    // Has no default constructor: each Rigidbody2D constructor must pass its own address, which
    // the state keeps as a raw pointer. Moving or copying the component in memory would leave that
    // pointer aimed at the old object.
    RigidbodyMovementState2D m_MovementState;
};

void RegisterClass_Rigidbody2D();
