#pragma once
// ParticleSystem: the component a game object carries to emit and simulate particles. It owns
// the stored main settings, the runtime state, the particle buffers and one of each module,
// and stores them all in one node: the settings inline, then each module as a named child.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

#include <memory>

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
class InitialModule;
class SizeModule;
class RotationModule;
class ColorModule;
class UVModule;
class VelocityModule;
class InheritVelocityModule;
class ForceModule;
class ExternalForcesModule;
class ClampVelocityModule;
class SizeBySpeedModule;
class RotationBySpeedModule;
class ColorBySpeedModule;
class CollisionModule;
class SubModule;
struct ColorRGBAf;

enum ParticleSystemSimulationSpace
{
    kParticleSystemSimulationSpaceLocal = 0,
    kParticleSystemSimulationSpaceWorld = 1,
};

class ParticleSystem : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(ParticleSystem, Orvane::Component, 198, "ParticleSystem")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- playback queries ----
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsStopped() const;
    bool IsAlive() const;

    // ---- script-facing properties ----
    // Float setters refuse a value that is not finite (logged, value unchanged); finite values
    // are kept unclamped until the next load checks them.
    float GetLengthInSec() const;
    bool GetLoop() const;
    void SetLoop(bool loop);
    bool GetPlayOnAwake() const;
    // Applies to the root system and every system below it reached through systems.
    void SetPlayOnAwake(bool playOnAwake);
    int GetSimulationSpace() const;
    void SetSimulationSpace(int space);
    int GetScalingMode() const;
    void SetScalingMode(int mode);
    float GetSecPosition() const;
    void SetSecPosition(float t);
    float GetPlaybackSpeed() const;
    void SetPlaybackSpeed(float speed);
    float GetStartDelay() const;
    void SetStartDelay(float delay);
    uint32_t GetRandomSeed() const;
    void SetRandomSeed(uint32_t seed);
    bool GetEnableEmission() const;
    void SetEnableEmission(bool enabled);
    float GetEmissionRate() const;
    void SetEmissionRate(float rate);
    float GetStartSpeed() const;
    void SetStartSpeed(float speed);
    float GetStartSize() const;
    void SetStartSize(float size);
    float GetStartLifeTime() const;
    void SetStartLifeTime(float lifetime);
    float GetStartRotation() const;
    void SetStartRotation(float rotation);
    Vector3f GetStartRotation3D() const;
    void SetStartRotation3D(const Vector3f& rotation);
    ColorRGBAf GetStartColor() const;
    void SetStartColor(const ColorRGBAf& color);
    float GetGravityModifier() const;
    void SetGravityModifier(float modifier);
    int GetMaxNumParticles() const;
    void SetMaxNumParticles(int count);
    int GetParticleCount() const;

    // The texture-sheet tile counts when that module is on, else 1 x 1.
    void GetNumTiles(int& uvTilesX, int& uvTilesY) const;
    ParticleSystemParticles& GetParticles() { return *m_Particles; }
    const ParticleSystemParticles& GetParticles() const { return *m_Particles; }

    // The topmost system reached by walking up through parents that carry a system.
    ParticleSystem* GetRootSystem();
    // Sets the flag on the system and, recursively, on every child game object's system.
    static void SetPlayOnAwakeDirectChildren(ParticleSystem& system, bool playOnAwake);

    // Whether the settings make every particle a closed-form function of its birth time.
    bool DetermineSupportsProcedural() const;

    // ---- state and modules ----
    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() { return *m_State; }
    const ParticleSystemState& GetState() const { return *m_State; }
    InitialModule& GetInitialModule() { return *m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    InheritVelocityModule& GetInheritVelocityModule() { return *m_InheritVelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

private:
    // The main buffer and the modules that only change how particles look are shared with the
    // renderer's geometry jobs: whoever drops the buffer's last owner count deletes them all.
    ParticleSystemParticles* m_Particles;
    ParticleSystemParticles m_ParticlesStaging;
    std::unique_ptr<ParticleSystemReadOnlyState> m_ReadOnlyState;
    std::unique_ptr<ParticleSystemState> m_State;
    InitialModule* m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    std::unique_ptr<VelocityModule> m_VelocityModule;
    std::unique_ptr<InheritVelocityModule> m_InheritVelocityModule;
    std::unique_ptr<ForceModule> m_ForceModule;
    std::unique_ptr<ExternalForcesModule> m_ExternalForcesModule;
    std::unique_ptr<ClampVelocityModule> m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    std::unique_ptr<CollisionModule> m_CollisionModule;
    std::unique_ptr<SubModule> m_SubModule;
};

void RegisterClass_ParticleSystem();
