#pragma once
// ParticleSystem: the component a game object carries to emit and simulate particles. It owns
// the stored main settings, the runtime state, the particle buffers and one of each module,
// and stores them all in one node: the settings inline, then each module as a named child.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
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
class BaseRenderer;
struct ParticleSystemParticle;
struct ParticleSystemEmitParams;

class ParticleSystemRenderer;
class Camera;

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
    void Deactivate(Orvane::DeactivateOperation operation) override;
    // A system added from code or reset gets the renderer that draws it, then default settings
    // and modules throughout.
    void SmartReset() override;
    // Adds a renderer without a material when the game object has none; a refusal is logged.
    void AddParticleSystemRenderer();

    // Creates the update manager and hooks the two player-loop phases, the engine messages and
    // the after-load update; CleanupClass undoes it.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- playback ----
    // Starts (or unpauses) the system; nothing on an inactive game object.
    void Play(bool autoPrewarm = true);
    // Stops emitting; the particles alive play out.
    void Stop();
    void Pause();
    // Empties both buffers and the emit replays; a stopping system stops playing unless asked
    // to keep it.
    void Clear(bool updateBounds, bool keepPlaying);
    // Fast-forwards: with restart, from time 0 simulating only the part of the past with living
    // particles; otherwise t more seconds. Leaves the system paused. A non-finite t is refused.
    void Simulate(float t, bool restart);
    // A looping prewarmed system starts as if it had run a whole cycle.
    void AutoPrewarm();
    // The time to simulate and the cycle time to start from so that the system shows at t what
    // it would after running from 0; false when nothing would be alive or the floats are too
    // coarse for the step.
    bool ComputePrewarmStartParameters(float& prewarmTime, float t);
    // The engine message: a new parent reapplies the root's play-on-awake; a culled system
    // moves its bounds with the transform without simulating.
    void TransformChanged(int changeMask);
    // Procedural evaluation is allowed now (settings support it and nothing invalidated it).
    bool CheckSupportsProcedural() const;
    // The state's simulation-space bounds in world space.
    AABB CalculateWorldBounds() const;
    // From the renderer: an invisible system that may be culled stops simulating; visible again,
    // a playing one simulates the time it missed (modulo the cycle when looping; a finite system
    // whose particles would all have ended is stopped and cleared) and plays on.
    void RendererBecameVisible();
    void RendererBecameInvisible();
    // The modules the geometry jobs read, shared with them through the streams' owner count.
    ParticleSystemNonIncrementalModules GetNonIncrementalModules() const;
    // The renderer on the same game object, if any.
    ParticleSystemRenderer* GetRenderer() const;

    // ---- the update manager ----
    // List membership; adding reserves the particles the system can have alive at once.
    void AddToManager();
    void RemoveFromManager();
    // ---- script emission and particle access (main thread) ----
    // count particles emitted now from the system's own settings; a negative count is refused
    // with a log line, and the particle limit caps what is created.
    void Emit(int count);
    // One particle described in full; a lifetime of 0 or less adds nothing.
    void EmitParticleExternal(const ParticleSystemParticle& particle);
    // count particles from a description: what params marks as set is taken from its record,
    // the rest from the system's settings (the shape places them when no position is set).
    // A negative count is refused with a log line; the particle limit caps what is created.
    void EmitParticlesExternal(const ParticleSystemEmitParams& params, int count);
    // Replaces the particles with count records (at most the limit; records whose lifetime has
    // run out are left out). Returns false, changing nothing, for a negative count.
    bool SetParticlesExternal(const ParticleSystemParticle* records, int count);
    // Writes at most capacity records (never more than the particles); returns how many.
    int GetParticlesExternal(ParticleSystemParticle* records, int capacity);
    // One record's size and colour as they are drawn: its own, scaled and tinted by the lifetime
    // and then the speed module, each when enabled.
    float GetParticleCurrentSize(const ParticleSystemParticle& particle) const;
    ColorRGBA32 GetParticleCurrentColor(const ParticleSystemParticle& particle) const;

    // The collision events of the last frame scripts may read, and up to count of them from the
    // first one whose receiver is on the game object (never more than the caller's array).
    int GetSafeCollisionEventSize();
    int GetCollisionEventsExternal(int gameObjectInstanceID, MonoParticleCollisionEvent* out, int count);

    // A system fed from outside (sub-emitter commands, scripts) simulates what it receives
    // without starting its own emission; nothing happens while its object is inactive.
    void KeepUpdating();
    // Switches on the streams the modules need in both buffers, before particles arrive from
    // another system.
    void AllocateParticleArraysForSubEmission();
    bool IsInManager() const { return m_ManagerIndex >= 0; }
    // Player-loop phase 20: every listed system's frame setup, then one job each, largest first.
    static void BeginUpdateAll();
    // Player-loop phase 21: waits for the jobs, finishes every system, delivers collisions and
    // drops systems that finished stopping.
    static void EndUpdateAll();
    // Waits for this frame's particle jobs and finishes their systems; every script-facing
    // call does this first.
    static void SyncJobs();
    static void SyncRenderJobs();
    static void OnGeometryJobsScheduled(uint32_t fence);
    // The job body: one system's emission and simulation.
    static void UpdateFunction(void* system);
    // Largest particle count first; a list longer than 64 keeps its order.
    static bool CompareJobs(const ParticleSystem* a, const ParticleSystem* b);
    static void SortJobsLargestFirst(ParticleSystem** systems, int count);
    static void AssignRayBudgets();
    static bool SystemWannaRayCast(const ParticleSystem& system);
    static void RendererCullingOutputReady(BaseRenderer** renderers, size_t count, const Camera* camera);
    int GetRayBudget() const { return m_RayBudget; }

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

    // ---- the simulation step ----
    // One frame in three calls: setup on the main thread, emission and simulation (in a job or
    // inline, touching this system only), then the finish on the main thread.
    static void Update0(ParticleSystem& system, float dt, bool fixedTimeStep);
    // With useProcedural the steps keep emit replays and the particles are regenerated from them
    // at the end; only a restarting Simulate asks for it.
    static void Update1(ParticleSystem& system, ParticleSystemParticles& ps, float dt, bool fixedTimeStep,
                        bool useProcedural, int rayBudget);
    static void Update2(ParticleSystem& system, bool fixedTimeStep);
    // The three in a row on the calling thread, for scripted simulation and prewarm.
    static void Update(ParticleSystem& system, float dt, bool fixedTimeStep, bool useProcedural, int rayBudget);

    // The fixed step when asked, else dt cut into equal steps of at most 0.03 s.
    static float GetTimeStep(float dt, bool fixedTimeStep);
    // The step of one pass while accumulatedDt is pending: long catch-ups take 1-s steps above
    // 10 s and 0.2-s steps above 5 s (at most the cycle length), so their cost stays bounded.
    static float GetCatchUpStep(float accumulatedDt, float timeStep, float length);
    // A pending delay consumes the time first; dt keeps what is left over.
    static void ApplyStartDelay(float& delay, float& dt);
    // The particles that can be alive at once for the rates and bursts; sizes the reservation.
    int CalculateMaxActiveParticles() const;
    // The simulation-space bounds of the live particles, grown by the largest particle.
    void UpdateBounds();
    // The same from the renderer settings `Update0` took, for the frame's job, which may not
    // look the renderer up: a script on the main thread may remove it meanwhile.
    void UpdateBoundsForFrame() { UpdateBounds(m_FrameRendererBounds); }

    ParticleSystemParticles& GetStagingParticles() { return m_ParticlesStaging; }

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
    // What the bounds read from the renderer on the same game object.
    struct RendererBoundsSettings
    {
        bool present = false;
        int renderMode = 0;
        float velocityScale = 0.0f;
        float lengthScale = 0.0f;
        float meshMaxExtent = 0.0f;
        Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);
    };
    RendererBoundsSettings CaptureRendererBoundsSettings() const;
    bool SupportsProcedural(const RendererBoundsSettings& renderer) const;
    void UpdateBounds(const RendererBoundsSettings& renderer);

    void ResetSeeds();
    void Cull();
    // The simulation matrix, its inverse and the two scales from the transform.
    void UpdateSimulationMatrixAndScales();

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

    // Taken by Update0 for the frame's job.
    RendererBoundsSettings m_FrameRendererBounds;
    // Kept for the update manager.
    float m_JobDeltaTime;
    int m_LastCollisionQuality;
    int m_RaycastSkipInterval;
    int m_RaycastSkipCountdown;
    int m_RayBudget;
    int m_ManagerIndex;
};

void RegisterClass_ParticleSystem();
