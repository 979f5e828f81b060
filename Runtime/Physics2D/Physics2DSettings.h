#pragma once
// Physics2DSettings: the project's 2D physics settings (manager-context slot 16): gravity,
// solver iterations, the Box2D tuning values, the query and callback switches, the default
// material and the 32 x 32 layer collision matrix (kept symmetric). Its class initialisation
// creates the 2D physics state.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(Physics2DSettings, GlobalGameManager, 19, "Physics2DSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kMaxLayer = 31;
    static constexpr float kMinTuning = 0.0001f;
    static constexpr float kMaxTuning = 1000000.0f;
    // Each world step runs every contact and joint once per iteration: more than this many is
    // no longer a setting but a step that never ends.
    static constexpr int kMaxIterations = 1000;

    Physics2DSettings(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass();

    // The tuning values into Box2D's variables (degrees become radians).
    void UpdateBox2DProperties();
    // The gravity into the world; a non-zero gravity wakes every dynamic body that feels it.
    void UpdateBox2DGravity();

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity);
    int GetVelocityIterations() const { return m_VelocityIterations; }
    void SetVelocityIterations(int n);
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetPositionIterations(int n);
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    void SetMinPenetrationForPenalty(float value);

    // The ten tuning values the script surface sets alike: clamped to [0.0001, 1000000],
    // stored, applied.
    enum Tuning
    {
        kVelocityThreshold,
        kMaxLinearCorrection,
        kMaxAngularCorrection,
        kMaxTranslationSpeed,
        kMaxRotationSpeed,
        kBaumgarteScale,
        kBaumgarteTOIScale,
        kTimeToSleep,
        kLinearSleepTolerance,
        kAngularSleepTolerance,
        kTuningCount
    };
    float GetTuning(Tuning which) const { return *TuningField(which); }
    void SetTuning(Tuning which, float value);

    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { m_QueriesHitTriggers = value; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    void SetQueriesStartInColliders(bool value) { m_QueriesStartInColliders = value; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }
    PhysicsMaterial2D* GetDefaultMaterial() const;

    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    const std::vector<unsigned int>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The values of a new manager, and of one reset.
    void SetDefaults();
    float* TuningField(Tuning which);
    const float* TuningField(Tuning which) const;
    // A matrix of any other length from data becomes 32 entries; new entries collide with all.
    void FixMatrixSize();

    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_ChangeStopsCallbacks;
    std::vector<unsigned int> m_LayerCollisionMatrix;
};

// The loaded settings; null before they exist.
Physics2DSettings* GetPhysics2DSettingsPtr();
Physics2DSettings& GetPhysics2DSettings();
void RegisterClass_Physics2DSettings();
