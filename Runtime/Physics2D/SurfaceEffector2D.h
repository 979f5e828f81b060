/*
 * Declares an effector that does its work in two contact callbacks: one prepares friction and
 * bounce when a contact begins, the other pushes the bodies at each update. Setters for values
 * kept on the contacts must refresh them, while the rest only change fields that the next update
 * reads.
 */
#pragma once
// SurfaceEffector2D: drives the bodies touching its (non-trigger) colliders along the contact
// surface towards a set speed, a fraction of the way each step, and can take friction and
// bounce off those contacts.
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Utilities/Rand.h"

class SurfaceEffector2D : public Effector2D
{
    ORVANE_DECLARE_OBJECT(SurfaceEffector2D, Effector2D, 252, "SurfaceEffector2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SurfaceEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;

    void BeginContactCallback(EffectorContact& contact) override;
    // Nothing to do before a solve, since the friction and bounce set on a contact persist.
    void PreSolveContactCallback(EffectorContact&) override {}
    void ContactUpdateCallback(float deltaTime) override;
    // The contact update is the one place where impulses are applied.
    bool UseContactUpdate() const override { return true; }
    bool DesignedForTrigger() const override { return false; }
    bool DesignedForNonTrigger() const override { return true; }

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetSpeedVariation() const { return m_SpeedVariation; }
    void SetSpeedVariation(float variation);
    float GetForceScale() const { return m_ForceScale; }
    void SetForceScale(float scale);
    bool GetUseContactForce() const { return m_UseContactForce; }
    void SetUseContactForce(bool use) { m_UseContactForce = use; }
    bool GetUseFriction() const { return m_UseFriction; }
    void SetUseFriction(bool use);
    bool GetUseBounce() const { return m_UseBounce; }
    void SetUseBounce(bool use);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void UpdateFrictionBounceContacts();

    // Drawn from even when the variation is 0, and not serialized.
    Rand m_Random;
    float m_Speed = 1.0f;
    float m_SpeedVariation = 0.0f;
    // Ranges from 0 to 1. At 0.1 and speed 1, a body at rest on a frictionless floor goes to 0.1,
    // then 0.19.
    float m_ForceScale = 0.1f;
    bool m_UseContactForce = false;
    bool m_UseFriction = true;
    bool m_UseBounce = true;
};

void RegisterClass_SurfaceEffector2D();
