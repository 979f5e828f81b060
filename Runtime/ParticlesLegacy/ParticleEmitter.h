#pragma once
// ParticleEmitter: the abstract legacy emitter. It owns its game object's particle array,
// emits by rate or in one-shot bursts, and drives its sibling components (animator, world
// collider, renderer) once per frame. The concrete emitters place new particles.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/ParticlesLegacy/Particle.h"
#include "Runtime/Utilities/LinkedList.h"

class Rand;

// The stored settings, in their stored order.
struct ParticleEmitterSettings
{
    static const char* GetTypeString() { return "ParticleEmitter"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }

    bool enabled = true;
    bool emit = true;
    float minSize = 0.1f;
    float maxSize = 0.1f;
    float minEnergy = 3.0f;
    float maxEnergy = 3.0f;
    float minEmission = 50.0f;
    float maxEmission = 50.0f;
    Vector3f worldVelocity = Vector3f::zero;
    Vector3f localVelocity = Vector3f::zero;
    Vector3f rndVelocity = Vector3f::zero;
    float emitterVelocityScale = 0.05f;
    Vector3f tangentVelocity = Vector3f::zero;
    float angularVelocity = 0.0f;
    float rndAngularVelocity = 0.0f;
    bool rndRotation = false;
    bool useWorldSpace = true;
    bool oneShot = false;

    // Sets the version and transfers the fields.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The fields alone, in the object's own node (derived emitters follow them directly).
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // Stored values that are not finite take their defaults.
    void CheckConsistency();
};

class ParticleEmitter : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(ParticleEmitter, Orvane::Component, 88, "ParticleEmitter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The per-frame driver: every listed emitter's update; nothing when the frame's delta
    // time is below 0.0001. An emitter may leave the list (or be destroyed) during any update.
    static void UpdateAllParticleSystems();
    // One emitter's frame: emission, then the animator, the world collider and the renderer.
    void UpdateParticleSystem(float deltaTime);
    void TimedEmit(float deltaTime);
    // Appends up to count particles (never past kMaxParticleCount) placed by the concrete emitter.
    void Emit(unsigned count, float invDeltaTime);
    // The script call: emitter positions reset first, so no emitter velocity is inherited.
    void EmitFromScript(unsigned count);
    // One particle given in full, angles in degrees; non-finite values become 0 (one warning).
    void Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color,
              float rotation, float angularVelocity);

    void InitParticleEnergy(Rand& rand, Particle& p, float frameTime) const;
    void ResetEmitterPos();

    bool IsEmitting() const { return m_Settings.emit; }
    void SetEmit(bool emit);
    bool GetEnabled() const { return m_Settings.enabled; }
    void SetEnabled(bool enabled) { m_Settings.enabled = enabled; }
    void ClearParticles();

    // Script access. Reading out of range copies nothing and logs; writing more than the
    // limit keeps the first kMaxParticleCount; only particles with energy left are kept.
    void ReadParticles(SimpleParticle* out, int start, int count) const;
    void WriteParticles(const SimpleParticle* in, int count);
    int GetParticleCount() const { return static_cast<int>(m_Particles.size()); }

    void UpdateManagerState(bool active);
    bool IsInActiveList() const { return m_ActiveNode.IsInList(); }

    // Script-facing float properties refuse values that are not finite (logged, unchanged).
    float GetMinSize() const { return m_Settings.minSize; }
    void SetMinSize(float v);
    float GetMaxSize() const { return m_Settings.maxSize; }
    void SetMaxSize(float v);
    float GetMinEnergy() const { return m_Settings.minEnergy; }
    void SetMinEnergy(float v);
    float GetMaxEnergy() const { return m_Settings.maxEnergy; }
    void SetMaxEnergy(float v);
    float GetMinEmission() const { return m_Settings.minEmission; }
    void SetMinEmission(float v);
    float GetMaxEmission() const { return m_Settings.maxEmission; }
    void SetMaxEmission(float v);
    float GetEmitterVelocityScale() const { return m_Settings.emitterVelocityScale; }
    void SetEmitterVelocityScale(float v);
    float GetAngularVelocity() const { return m_Settings.angularVelocity; }
    void SetAngularVelocity(float v);
    float GetRndAngularVelocity() const { return m_Settings.rndAngularVelocity; }
    void SetRndAngularVelocity(float v);
    Vector3f GetWorldVelocity() const { return m_Settings.worldVelocity; }
    void SetWorldVelocity(const Vector3f& v);
    Vector3f GetLocalVelocity() const { return m_Settings.localVelocity; }
    void SetLocalVelocity(const Vector3f& v);
    Vector3f GetRndVelocity() const { return m_Settings.rndVelocity; }
    void SetRndVelocity(const Vector3f& v);
    Vector3f GetTangentVelocity() const { return m_Settings.tangentVelocity; }
    void SetTangentVelocity(const Vector3f& v);
    bool GetRndRotation() const { return m_Settings.rndRotation; }
    void SetRndRotation(bool v) { m_Settings.rndRotation = v; }
    bool GetUseWorldSpace() const { return m_Settings.useWorldSpace; }
    void SetUseWorldSpace(bool v) { m_Settings.useWorldSpace = v; }
    bool GetOneShot() const { return m_Settings.oneShot; }
    void SetOneShot(bool v) { m_Settings.oneShot = v; }

    ParticleEmitterSettings& GetSettings() { return m_Settings; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    ParticleArray& GetParticles() { return m_Particles; }
    const PrivateParticleInfo& GetInfo() const { return m_Info; }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }
    const Vector3f& GetEmitterPosition() const { return m_EmitterPosition; }
    const Vector3f& GetPreviousEmitterPosition() const { return m_PreviousEmitterPosition; }

    // The emission-rate generator, re-seeded after every scene load.
    static Rand& GetEmitterRand();

protected:
    // Fills particles[firstIndex, end) and grows m_Info.bounds by each new position.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                const Matrix3x3f& emitterRotation, int firstIndex) = 0;

    ParticleEmitterSettings m_Settings;
    Vector3f m_EmitterPosition = Vector3f::zero;
    Vector3f m_PreviousEmitterPosition = Vector3f::zero;
    ParticleArray m_Particles;
    PrivateParticleInfo m_Info;

private:
    float m_EmissionRemainder = 0.0f;
    bool m_NeedsPositionReset = true;
    ListNode<ParticleEmitter> m_ActiveNode;
};

void RegisterClass_ParticleEmitter();
