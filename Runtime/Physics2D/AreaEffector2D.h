/*
 * Declares an effector that does its work in the per-step contact update. The begin and pre-solve
 * hooks are empty, and the capability queries ask for contact updates and limit the effector to
 * trigger colliders. Setters only store values, which the next update picks up.
 */
#pragma once
// AreaEffector2D: pushes every dynamic body inside its (trigger) colliders with a force of a set
// angle and size, once per body per step, with optional linear and angular drag.
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Utilities/Rand.h"

class AreaEffector2D : public Effector2D
{
    ORVANE_DECLARE_OBJECT(AreaEffector2D, Effector2D, 249, "AreaEffector2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AreaEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;

    void BeginContactCallback(EffectorContact&) override {}
    void PreSolveContactCallback(EffectorContact&) override {}
    void ContactUpdateCallback(float deltaTime) override;
    bool UseContactUpdate() const override { return true; }
    bool DesignedForTrigger() const override { return true; }
    bool DesignedForNonTrigger() const override { return false; }

    float GetForceAngle() const { return m_ForceAngle; }
    void SetForceAngle(float angle);
    bool GetUseGlobalAngle() const { return m_UseGlobalAngle; }
    void SetUseGlobalAngle(bool use) { m_UseGlobalAngle = use; }
    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetForceVariation(float variation);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    EffectorSelection2D GetForceTarget() const { return static_cast<EffectorSelection2D>(m_ForceTarget); }
    // Anything other than the collider value is stored as 0, so an invalid enum cannot get in this
    // way.
    void SetForceTarget(EffectorSelection2D target) { m_ForceTarget = target == kEffectorSelectionCollider ? 1 : 0; }

    // Hands out the live generator: a draw or reseed by the caller changes the variation of later
    // updates.
    Rand& GetRandom() { return m_Random; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Not part of Transfer, so its state is not saved. Each contact update draws from it once,
    // even with a variation of 0.
    Rand m_Random;
    float m_ForceAngle = 0.0f;
    float m_ForceMagnitude = 10.0f;
    float m_ForceVariation = 0.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.0f;
    // Kept as a byte because that is the size Transfer writes; GetForceTarget casts it back to the
    // enum.
    uint8_t m_ForceTarget = kEffectorSelectionRigidbody;
    bool m_UseGlobalAngle = false;
};

void RegisterClass_AreaEffector2D();
