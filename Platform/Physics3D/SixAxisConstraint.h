#pragma once
// Inside the kit: the six-axis joint's own Bullet constraint. Each step it measures frame 1
// against frame 0 (the offset in frame 0's axes; the relative rotation split into a twist about
// x and a swing) and writes only the rows that act this step:
// - a locked axis: one row holding it at zero;
// - the limited linear axes: one row along their combined offset, at the one extent (a sphere,
//   disc or pair of planes, as one, two or three axes are limited);
// - a limited twist: one row at the nearer end of its pair;
// - limited swings: one row along the normal of the elliptical cone (the ellipse is taken in
//   tan(angle / 4), so it stays convex up to a half turn); one limited swing beside a locked or
//   free one is a symmetric pair;
// - drives: the X, Y and Z drives along frame 0's axes; the slerp drive on all three angular
//   axes along the shortest turn to the drive pose, else the twist and swing drives on their
//   angles; each towards the drive pose and the drive velocity.
// A limit row engages within its contact distance and only caps the speed towards the limit, so
// the limit is reached in the step and not passed; past the limit it pulls back. A limit with
// stiffness or damping is soft: past the limit it acts as that spring. Springs and drives are
// integrated implicitly on the row's own effective mass, so any stiffness is stable; a drive's
// impulse is at most its force limit over the step (with the acceleration flag, stiffness,
// damping and limit are per unit of the row's mass). Velocities are frame 1's against frame 0,
// in frame 0's axes. Restitution and the bounce threshold are not simulated.
#include "Platform/Physics3D/PxJoint.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

namespace physx::jointkit
{
class SixAxisConstraint final : public btTypedConstraint
{
public:
    // The joint outlives the constraint (its mirror owns it); its settings are read every step.
    // The step length is the scene's, by which a limit is engaged before it would be passed.
    SixAxisConstraint(const PxD6Joint& joint, btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                      const btTransform& frameB, float step);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    enum class RowKind
    {
        eHOLD,  // to zero error, both ways
        eLIMIT, // error = how far past the limit along the row (negative inside)
        eSPRING // soft limit or drive: implicit spring towards target with a velocity target
    };
    struct Row
    {
        btVector3 linear{0, 0, 0}; // the linear part's direction (zero for an angular row)
        btVector3 angularA{0, 0, 0}, angularB{0, 0, 0};
        RowKind kind = RowKind::eHOLD;
        float error = 0.0f;     // hold: the offset to remove; limit: how far past; spring: to target
        float velocity = 0.0f;  // spring: the target velocity along the row
        float stiffness = 0.0f; // spring only
        float damping = 0.0f;
        float maxForce = 0.0f;
        bool pushOnly = false; // a soft limit only pushes back inside
        float mass = 0.0f;     // the row's effective mass
        float speed = 0.0f;    // the row's speed now
    };
    static constexpr int kMaxRows = 16;

    void Measure();
    Row& AddRow();
    void AddLinear(const btVector3& direction, RowKind kind, float error);
    void AddAngular(const btVector3& axis, RowKind kind, float error);
    void AddLimit(bool linear, const btVector3& direction, float past, const PxJointLimitParameters& limit);
    void AddDrive(bool linear, const btVector3& direction, float error, float velocity, const PxD6JointDrive& drive);
    void FinishRow(Row& row) const;

    const PxD6Joint& m_Joint;
    btTransform m_FrameA, m_FrameB;
    float m_Step;
    Row m_Rows[kMaxRows];
    int m_RowCount = 0;
    // This step's measure.
    btVector3 m_PointA, m_PointB, m_ComA, m_ComB; // the linear rows' points on A and B
};
} // namespace physx::jointkit
