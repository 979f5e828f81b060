/*
 * Holds the settings of the effector and tells the base class, through its overrides, when it
 * wants to be called. It opts into the contact update and leaves the begin and pre-solve callbacks
 * empty, so its whole effect comes from ContactUpdateCallback, which reads the fields as they
 * stand at that moment.
 */
#pragma once
// PointEffector2D: attracts (negative magnitude) or repels every dynamic body inside its
// colliders along the line from a source point to a target point, with a constant,
// inverse-linear or inverse-squared fall-off over the scaled distance, and optional drag.
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Utilities/Rand.h"

// The numbers are what Transfer stores, so renumbering would change the meaning of saved data.
// Inverse squared must stay the highest: SetForceMode and CheckConsistency find unknown modes by
// comparing against the top of the range.
enum EffectorForceMode2D : uint8_t
{
    kEffectorForceModeConstant = 0,
    kEffectorForceModeInverseLinear = 1,
    kEffectorForceModeInverseSquared = 2,
};

class PointEffector2D : public Effector2D
{
    ORVANE_DECLARE_OBJECT(PointEffector2D, Effector2D, 250, "PointEffector2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    PointEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;

    void BeginContactCallback(EffectorContact&) override {}
    void PreSolveContactCallback(EffectorContact&) override {}
    void ContactUpdateCallback(float deltaTime) override;
    bool UseContactUpdate() const override { return true; }
    bool DesignedForTrigger() const override { return true; }
    bool DesignedForNonTrigger() const override { return false; }

    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceMagnitude(float magnitude);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetForceVariation(float variation);
    float GetDistanceScale() const { return m_DistanceScale; }
    void SetDistanceScale(float scale);
    float GetDrag() const { return m_Drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    EffectorSelection2D GetForceSource() const { return static_cast<EffectorSelection2D>(m_ForceSource); }
    // Anything other than the collider selection is stored as 0, so the byte stays below the limit
    // of 2 that CheckConsistency tests.
    void SetForceSource(EffectorSelection2D source) { m_ForceSource = source == kEffectorSelectionCollider ? 1 : 0; }
    EffectorSelection2D GetForceTarget() const { return static_cast<EffectorSelection2D>(m_ForceTarget); }
    void SetForceTarget(EffectorSelection2D target) { m_ForceTarget = target == kEffectorSelectionCollider ? 1 : 0; }
    EffectorForceMode2D GetForceMode() const { return static_cast<EffectorForceMode2D>(m_ForceMode); }
    void SetForceMode(EffectorForceMode2D mode)
    {
        m_ForceMode = mode > kEffectorForceModeInverseSquared ? kEffectorForceModeInverseSquared : mode;
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Neither transferred nor touched by Reset, so the random sequence simply runs on from one
    // update to the next.
    Rand m_Random;
    float m_ForceMagnitude = -10.0f;
    float m_ForceVariation = 0.0f;
    float m_DistanceScale = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.0f;
    // Selections and mode are kept as plain bytes so that out-of-range loaded values can be held
    // until CheckConsistency replaces them.
    uint8_t m_ForceSource = kEffectorSelectionRigidbody;
    uint8_t m_ForceTarget = kEffectorSelectionRigidbody;
    uint8_t m_ForceMode = kEffectorForceModeConstant;
};

void RegisterClass_PointEffector2D();
