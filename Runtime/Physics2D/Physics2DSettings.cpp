/*
 * Holds the project-wide 2D physics values and pushes them to where the simulation reads them:
 * gravity into the Box2D world, the tuning values into the global g_Box2DTuning. Values from
 * stored data are bounded in CheckConsistency and applied in AwakeFromLoad, while the gravity and
 * tuning setters check, store and apply in one call. Iteration counts, query switches and the
 * layer matrix are only stored here and read through getters. Class initialisation also creates
 * the physics state and its world, so a world exists before settings are loaded and gets their
 * gravity afterwards.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{
// The matrix has one row per layer and one bit per layer in each row, so the count equals the 32
// bits of an unsigned int and kMaxLayer + 1.
constexpr int kPhysics2DLayerCount = 32;

// Limits value to [kMinTuning, upper]. The lower bound is above zero, so a tuning value of 0 is
// stored as 0.0001. The negated comparison matters: every comparison with NaN is false, so NaN
// takes the first return, while value < kMinTuning would let it through.
float ClampTuning(float value, float upper)
{
    // NaN from data or a script becomes the lower bound: it must never reach Box2D.
    if (!(value >= Physics2DSettings::kMinTuning))
        return Physics2DSettings::kMinTuning;
    return std::min(value, upper);
}

int ClampIterations(int n)
{
    return std::clamp(n, 1, Physics2DSettings::kMaxIterations);
}

// Used by the setters, which warn only about counts that are too high: 5000 logs a warning and
// gives 1000, while 0 or a negative count silently becomes 1.
int CheckedIterations(int n, const char* what)
{
    if (n > Physics2DSettings::kMaxIterations)
    {
        char message[160];
        snprintf(message, sizeof(message), "Physics2D.%s: %d iterations per step is more than %d; %d are used.", what,
                 n, Physics2DSettings::kMaxIterations, Physics2DSettings::kMaxIterations);
        WarningString(message);
    }
    return ClampIterations(n);
}

// Must pass before a layer is used as a row index or shift count; a shift by 32 or more, or by a
// negative count, is undefined for a 32-bit value.
bool IsPhysics2DLayer(int layer)
{
    return layer >= 0 && layer <= Physics2DSettings::kMaxLayer;
}

void LogPhysics2DLayerError(const char* operation)
{
    char message[128];
    snprintf(message, sizeof(message), "Failed %s : layer numbers must be between 0 and %d", operation,
             Physics2DSettings::kMaxLayer);
    ErrorString(message);
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(Physics2DSettings, false)

void RegisterClass_Physics2DSettings()
{
    RegisterInitializeClassCallback(Physics2DSettings::kClassID, &Physics2DSettings::RegisterClass,
                                    &Physics2DSettings::InitializeClass, nullptr, &Physics2DSettings::CleanupClass);
}

void Physics2DSettings::InitializeClass()
{
    // Lets data stored under the first name load into the field that Transfer calls by the second.
    RegisterAllowNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    // Once a scene world is destroyed, this callback swaps an empty physics world for a fresh one.
    // RecreatePhysicsWorld2D does nothing while the state is null, so it may be registered before
    // the state exists.
    GlobalCallbacks::Get().didDestroyWorld.Register(&RecreatePhysicsWorld2D);
    InitializePhysicsManager2D();
}

void Physics2DSettings::CleanupClass()
{
    // The callback goes first, so that nothing asks for a new physics world while the state is
    // being torn down.
    GlobalCallbacks::Get().didDestroyWorld.Unregister(&RecreatePhysicsWorld2D);
    CleanupPhysicsManager2D();
}

Physics2DSettings::Physics2DSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Only fills the fields. Box2D keeps its current tuning until Reset, AwakeFromLoad or a setter
    // applies this object's values.
    SetDefaults();
}

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return dynamic_object_cast<Physics2DSettings>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}

// Dereferences without a check, so call it only once the settings exist; code that may run earlier
// uses the pointer version, as RecreateWorld does.
Physics2DSettings& GetPhysics2DSettings()
{
    return *GetPhysics2DSettingsPtr();
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    // SetDefaults does not touch the material reference, so it is cleared separately.
    m_DefaultMaterial = nullptr;
    SetDefaults();
    UpdateBox2DProperties();
}

void Physics2DSettings::SetDefaults()
{
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // All bits set means that every layer collides with every other and with itself.
    m_LayerCollisionMatrix.assign(kPhysics2DLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettings::FixMatrixSize()
{
    // Surviving rows keep their bits: a matrix of 8 rows gains 24 rows of all ones, and one of 40
    // rows loses its last 8.
    if (m_LayerCollisionMatrix.size() != kPhysics2DLayerCount)
        m_LayerCollisionMatrix.resize(kPhysics2DLayerCount, 0xFFFFFFFFu);
}

// Bounds the fields as a whole, without applying them; AwakeFromLoad pushes them as they stand.
// The loop covers the values listed in Tuning, so a new entry there is clamped here too, provided
// TuningField knows it.
void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_VelocityIterations = ClampIterations(m_VelocityIterations);
    m_PositionIterations = ClampIterations(m_PositionIterations);
    for (int i = 0; i < kTuningCount; ++i)
    {
        float* field = TuningField(static_cast<Tuning>(i));
        *field = ClampTuning(*field, kMaxTuning);
    }
    // Not part of Tuning because its upper limit is 1 instead of kMaxTuning.
    m_MinPenetrationForPenalty = ClampTuning(m_MinPenetrationForPenalty, 1.0f);
    // Gravity that is not finite would poison every body.
    if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y))
    {
        WarningString("Physics2DSettings: gravity is not finite; using (0, -9.81).");
        m_Gravity = Vector2f(0.0f, -9.81f);
    }
    FixMatrixSize();
}

// The world was created with the built-in gravity, so this is where loaded gravity reaches it and
// wakes sleeping bodies. The matrix is sized first because IgnoreLayerCollision and the collision
// lookup index it by layer.
void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    FixMatrixSize();
    UpdateBox2DGravity();
    UpdateBox2DProperties();
}

float* Physics2DSettings::TuningField(Tuning which)
{
    // The cast to const selects the other overload; without it this method would call itself
    // forever. Removing const from the result is valid because this object is not const here.
    return const_cast<float*>(static_cast<const Physics2DSettings*>(this)->TuningField(which));
}

const float* Physics2DSettings::TuningField(Tuning which) const
{
    switch (which)
    {
    case kVelocityThreshold:
        return &m_VelocityThreshold;
    case kMaxLinearCorrection:
        return &m_MaxLinearCorrection;
    case kMaxAngularCorrection:
        return &m_MaxAngularCorrection;
    case kMaxTranslationSpeed:
        return &m_MaxTranslationSpeed;
    case kMaxRotationSpeed:
        return &m_MaxRotationSpeed;
    case kBaumgarteScale:
        return &m_BaumgarteScale;
    case kBaumgarteTOIScale:
        return &m_BaumgarteTimeOfImpactScale;
    case kTimeToSleep:
        return &m_TimeToSleep;
    case kLinearSleepTolerance:
        return &m_LinearSleepTolerance;
    // An unknown value shares the last case, so the returned pointer is never null and callers
    // dereference it unchecked.
    case kAngularSleepTolerance:
    default:
        return &m_AngularSleepTolerance;
    }
}

void Physics2DSettings::SetTuning(Tuning which, float value)
{
    *TuningField(which) = ClampTuning(value, kMaxTuning);
    UpdateBox2DProperties();
}

// Copies into process-wide variables, so it needs no world. Angles are stored in degrees and
// converted here: the default 8 degrees of angular correction become about 0.14 radians. The
// squares are derived from the same values and must be refreshed with them: speed 100 gives 10000,
// and the upper limit 1000000 gives 1e12, which a float still holds.
void Physics2DSettings::UpdateBox2DProperties()
{
    Box2DTuning& tuning = g_Box2DTuning;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kPhysics2DDegreesToRadians;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    tuning.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tuning.maxRotation = m_MaxRotationSpeed * kPhysics2DDegreesToRadians;
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kPhysics2DDegreesToRadians;
    tuning.polygonRadius = m_MinPenetrationForPenalty;
}

void Physics2DSettings::UpdateBox2DGravity()
{
    // Settings can be changed while no state or world exists; the value then stays in m_Gravity
    // only.
    if (g_Physics2DState == nullptr || g_Physics2DState->m_World == nullptr)
        return;
    b2World& world = GetPhysicsWorld2D();
    world.SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Zero gravity gives a resting body no reason to move, so sleeping bodies are left asleep.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    // Box2D does not integrate sleeping bodies, so without this a body at rest would ignore the
    // new gravity until something touched it. Static and kinematic bodies, and those with gravity
    // scale 0, do not respond to gravity and are skipped.
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
    }
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    // A bad value is refused and the previous gravity stays, unlike in CheckConsistency, which
    // replaces it with the default.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y))
    {
        ErrorString("Physics2D.gravity: the gravity must be finite.");
        return;
    }
    m_Gravity = gravity;
    UpdateBox2DGravity();
}

void Physics2DSettings::SetVelocityIterations(int n)
{
    m_VelocityIterations = CheckedIterations(n, "velocityIterations");
}

void Physics2DSettings::SetPositionIterations(int n)
{
    m_PositionIterations = CheckedIterations(n, "positionIterations");
}

void Physics2DSettings::SetMinPenetrationForPenalty(float value)
{
    m_MinPenetrationForPenalty = ClampTuning(value, 1.0f);
    UpdateBox2DProperties();
}

PhysicsMaterial2D* Physics2DSettings::GetDefaultMaterial() const
{
    return m_DefaultMaterial;
}

void Physics2DSettings::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!IsPhysics2DLayer(layer1) || !IsPhysics2DLayer(layer2))
    {
        LogPhysics2DLayerError("IgnoreLayerCollision");
        return;
    }
    // A short matrix would be indexed out of range below.
    FixMatrixSize();
    if (ignore)
    {
        // Both halves are written to keep the matrix symmetric. Ignoring layers 3 and 5 clears bit
        // 5 of row 3 (0xFFFFFFFF becomes 0xFFFFFFDF) and bit 3 of row 5 (0xFFFFFFF7). With equal
        // layers both lines change the same bit. The unsigned 1u keeps the shift by 31 well
        // defined.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (!IsPhysics2DLayer(layer1) || !IsPhysics2DLayer(layer2))
    {
        LogPhysics2DLayerError("GetIgnoreLayerCollision");
        return false;
    }
    // A const method cannot resize the matrix, so a wrong length is answered as if every pair
    // collides.
    if (m_LayerCollisionMatrix.size() != kPhysics2DLayerCount)
        return false;
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

// The order of the calls is the stored layout, so moving one changes the format.
template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Gravity);
    TRANSFER(m_DefaultMaterial);
    TRANSFER(m_VelocityIterations);
    TRANSFER(m_PositionIterations);
    TRANSFER(m_VelocityThreshold);
    TRANSFER(m_MaxLinearCorrection);
    TRANSFER(m_MaxAngularCorrection);
    TRANSFER(m_MaxTranslationSpeed);
    TRANSFER(m_MaxRotationSpeed);
    TRANSFER(m_MinPenetrationForPenalty);
    TRANSFER(m_BaumgarteScale);
    TRANSFER(m_BaumgarteTimeOfImpactScale);
    TRANSFER(m_TimeToSleep);
    TRANSFER(m_LinearSleepTolerance);
    TRANSFER(m_AngularSleepTolerance);
    // Version 1 data holds these two switches under other names. The branch is for reading only;
    // writing uses the current names.
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
    {
        transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_QueriesStartInColliders, "m_RaycastsStartInColliders");
    }
    else
    {
        TRANSFER(m_QueriesHitTriggers);
        TRANSFER(m_QueriesStartInColliders);
    }
    TRANSFER(m_ChangeStopsCallbacks);
    // Restores alignment after the run of bools, before the array; reading and writing both pass
    // here, so they stay in step.
    transfer.Align();
    TRANSFER(m_LayerCollisionMatrix);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)
