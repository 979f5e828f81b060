#pragma once
// PhysicsMaterial2D: friction and bounciness that colliders take when they build their
// fixtures (a change reaches existing fixtures only when they are rebuilt).
#include "Runtime/BaseClasses/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    ORVANE_DECLARE_OBJECT(PhysicsMaterial2D, NamedObject, 62, "PhysicsMaterial2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kMaxValue = 100000.0f;

    PhysicsMaterial2D(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;

    float GetFriction() const { return m_Friction; }
    // Clamped to [0, 100000]; NaN becomes 0.
    void SetFriction(float friction);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    float m_Friction;
    float m_Bounciness;
};

void RegisterClass_PhysicsMaterial2D();
