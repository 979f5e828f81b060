#pragma once
// RigidbodyMovementState2D: the poses a rigid body keeps for interpolation (before and after
// the last step, and the one last written to the transform) and the velocities saved while a
// one-step kinematic move (MovePosition, MoveRotation) is pending.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class Rigidbody2D;

struct RigidbodyPose2D
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation; // identity
};

class RigidbodyMovementState2D
{
public:
    explicit RigidbodyMovementState2D(Rigidbody2D* owner) : m_InterpolationNode(this), m_Owner(owner) {}

    Rigidbody2D* GetOwner() const { return m_Owner; }
    ListNode<RigidbodyMovementState2D>& GetInterpolationNode() { return m_InterpolationNode; }

    // Interpolation: the pose before the step becomes the last stepped pose, and is valid.
    void SetInterpolationState();
    // Invalid; with resetPoses the stepped pose and the pose before the step become the
    // written pose.
    void ResetInterpolationState(bool resetPoses);

    // A one-step move towards the target (radians for the angle): the velocity that reaches it
    // in one fixed step, with the velocity before the move saved.
    void SetLinearMoveState(const Vector2f& target);
    void SetAngularMoveState(float targetAngle);
    // End a pending move: the saved velocity and the damping come back.
    void ResetLinearMoveState();
    void ResetAngularMoveState();

    RigidbodyPose2D m_BeforeStep;
    RigidbodyPose2D m_Written;
    RigidbodyPose2D m_Stepped;
    Vector2f m_SavedLinearVelocity;
    float m_SavedAngularVelocity = 0.0f; // radians per second
    bool m_Writing = false;
    bool m_InterpolationValid = false;
    bool m_PositionMovePending = false;
    bool m_RotationMovePending = false;

private:
    ListNode<RigidbodyMovementState2D> m_InterpolationNode;
    Rigidbody2D* m_Owner;
};
