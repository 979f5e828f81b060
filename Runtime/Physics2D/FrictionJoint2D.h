/*
 * Declares a joint with two caps, one on force and one on torque, which are kept in the component
 * and so can be read or set while no Box2D joint exists.
 */
#pragma once
// FrictionJoint2D: resists the relative motion of two bodies up to a maximum force and torque.
#include "Runtime/Physics2D/AnchoredJoint2D.h"

class FrictionJoint2D : public AnchoredJoint2D
{
    ORVANE_DECLARE_OBJECT(FrictionJoint2D, AnchoredJoint2D, 256, "FrictionJoint2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    FrictionJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;

    float GetMaxForce() const { return m_MaxForce; }
    void SetMaxForce(float force);
    float GetMaxTorque() const { return m_MaxTorque; }
    void SetMaxTorque(float torque);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Stays within 0 to kJointValueLimit once set or checked; the cap of 1 matches what Reset
    // restores.
    float m_MaxForce = 1.0f;
    float m_MaxTorque = 1.0f;
};

void RegisterClass_FrictionJoint2D();
