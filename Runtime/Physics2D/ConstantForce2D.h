#pragma once
// ConstantForce2D: adds the same world force, body-relative force and torque (degree units) to
// its game object's 2D rigid body on every fixed step.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/PhysicsUpdateBehaviour2D.h"

class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
    ORVANE_DECLARE_OBJECT(ConstantForce2D, PhysicsUpdateBehaviour2D, 247, "ConstantForce2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ConstantForce2D(MemLabelIdentifier label, ObjectCreationMode mode) : PhysicsUpdateBehaviour2D(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;
    void FixedUpdate() override;

    const Vector2f& GetForce() const { return m_Force; }
    void SetForce(const Vector2f& force);
    const Vector2f& GetRelativeForce() const { return m_RelativeForce; }
    void SetRelativeForce(const Vector2f& force);
    float GetTorque() const { return m_Torque; }
    void SetTorque(float torque);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool AcceptFinite(bool finite, const char* what) const;

    Vector2f m_Force = Vector2f(0.0f, 0.0f);
    Vector2f m_RelativeForce = Vector2f(0.0f, 0.0f);
    float m_Torque = 0.0f;
};

void RegisterClass_ConstantForce2D();
