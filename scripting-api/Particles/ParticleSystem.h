#pragma once
// ParticleSystem (script side): the component that emits and simulates particles. It keeps no
// state of its own; every member waits for the system's update jobs before it reads or writes,
// and a null or destroyed system raises the null-reference exception. Playback members walk the
// child systems below the receiver (depth first, parent first), descending only through child
// objects that carry a system. Counts and floats from scripts are checked at the binding:
// negative counts and non-finite values are refused with a log line.
#include "scripting-api/Color.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Particles/MinMaxValues.h"
#include "scripting-api/Particles/ParticleRecords.h"
#include "scripting-api/Vector3.h"

#include <cstdint>
#include <functional>

class ParticleSystem;
class ParticleSystemRenderer;
class Transform;

namespace OrvaneEngine
{
class ParticleSystem : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    using Particle = OrvaneEngine::Particle;
    using EmitParams = OrvaneEngine::EmitParams;
    using MinMaxCurve = OrvaneEngine::MinMaxCurve;
    using MinMaxGradient = OrvaneEngine::MinMaxGradient;
    using Burst = OrvaneEngine::Burst;
    // The module structs (scripting-api/Particles/ParticleModules.h).
    class ModuleFace;
    class EmissionModule;
    class ShapeModule;
    class VelocityOverLifetimeModule;
    class LimitVelocityOverLifetimeModule;
    class InheritVelocityModule;
    class ForceOverLifetimeModule;
    class ColorOverLifetimeModule;
    class ColorBySpeedModule;
    class SizeOverLifetimeModule;
    class SizeBySpeedModule;
    class RotationOverLifetimeModule;
    class RotationBySpeedModule;
    class ExternalForcesModule;
    class CollisionModule;
    class SubEmittersModule;
    class TextureSheetAnimationModule;
    // Called once per visited system; true ends the walk.
    using IteratorDelegate = std::function<bool(Object*)>;

    static ParticleSystem From(::ParticleSystem* native);
    ::ParticleSystem& Native() const;

    float get_startDelay() const;
    void set_startDelay(float value) const;
    bool get_isPlaying() const;
    bool get_isStopped() const;
    bool get_isPaused() const;
    bool get_loop() const;
    void set_loop(bool value) const;
    bool get_playOnAwake() const;
    void set_playOnAwake(bool value) const;
    float get_time() const;
    void set_time(float value) const;
    float get_duration() const;
    float get_playbackSpeed() const;
    void set_playbackSpeed(float value) const;
    int get_particleCount() const;
    bool get_enableEmission() const;
    void set_enableEmission(bool value) const;
    float get_emissionRate() const;
    void set_emissionRate(float value) const;
    float get_startSpeed() const;
    void set_startSpeed(float value) const;
    float get_startSize() const;
    void set_startSize(float value) const;
    Color get_startColor() const;
    void set_startColor(const Color& value) const;
    // Radians, as the particle records keep them.
    float get_startRotation() const;
    void set_startRotation(float value) const;
    Vector3 get_startRotation3D() const;
    void set_startRotation3D(const Vector3& value) const;
    float get_startLifetime() const;
    void set_startLifetime(float value) const;
    float get_gravityModifier() const;
    void set_gravityModifier(float value) const;
    int get_maxParticles() const;
    void set_maxParticles(int value) const;
    int get_simulationSpace() const;
    void set_simulationSpace(int value) const;
    int get_scalingMode() const;
    void set_scalingMode(int value) const;
    uint32_t get_randomSeed() const;
    void set_randomSeed(uint32_t value) const;

    // Each returns a new struct holding this system.
    EmissionModule get_emission() const;
    ShapeModule get_shape() const;
    VelocityOverLifetimeModule get_velocityOverLifetime() const;
    LimitVelocityOverLifetimeModule get_limitVelocityOverLifetime() const;
    InheritVelocityModule get_inheritVelocity() const;
    ForceOverLifetimeModule get_forceOverLifetime() const;
    ColorOverLifetimeModule get_colorOverLifetime() const;
    ColorBySpeedModule get_colorBySpeed() const;
    SizeOverLifetimeModule get_sizeOverLifetime() const;
    SizeBySpeedModule get_sizeBySpeed() const;
    RotationOverLifetimeModule get_rotationOverLifetime() const;
    RotationBySpeedModule get_rotationBySpeed() const;
    ExternalForcesModule get_externalForces() const;
    CollisionModule get_collision() const;
    SubEmittersModule get_subEmitters() const;
    TextureSheetAnimationModule get_textureSheetAnimation() const;

    void Play(bool withChildren = true) const;
    void Stop(bool withChildren = true) const;
    void Pause(bool withChildren = true) const;
    void Clear(bool withChildren = true) const;
    // True as soon as one visited system is alive.
    bool IsAlive(bool withChildren = true) const;
    void Simulate(float t, bool withChildren = true, bool restart = true) const;

    // count particles from the system's own settings.
    void Emit(int count) const;
    // One particle: zeroed, then these values, no rotation, seed 5.
    void Emit(const Vector3& position, const Vector3& velocity, float size, float lifetime, const Color32& color) const;
    void Emit(const Particle& particle) const;
    void Emit(const EmitParams& emitParams, int count) const;
    // Copies min(array length, live particles) records from index 0; the rest of the array is
    // left as it was. A null array counts as empty.
    int GetParticles(MonoArray* particles) const;
    // Replaces the live particles with the first size records; a negative size or one past the
    // array's end takes the whole array.
    void SetParticles(MonoArray* particles, int size) const;
    // The collision events of the last update, all objects together, and those with go (at most
    // the array's length).
    int GetSafeCollisionEventSize() const;
    int GetCollisionEvents(const GameObjectRef& go, MonoArray* collisionEvents) const;

    static void Register();

private:
    bool IterateParticleSystems(bool recurse, const IteratorDelegate& func) const;
    static bool IterateParticleSystemsRecursive(::Transform& transform, const IteratorDelegate& func);
};

// The renderer that draws a particle system; each member reads or writes its setting directly.
class ParticleSystemRenderer : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static ParticleSystemRenderer From(::ParticleSystemRenderer* native);
    ::ParticleSystemRenderer& Native() const;

    int get_renderMode() const;
    void set_renderMode(int value) const;
    float get_lengthScale() const;
    void set_lengthScale(float value) const;
    float get_velocityScale() const;
    void set_velocityScale(float value) const;
    float get_cameraVelocityScale() const;
    void set_cameraVelocityScale(float value) const;
    float get_normalDirection() const;
    void set_normalDirection(float value) const;
    int get_alignment() const;
    void set_alignment(int value) const;
    Vector3 get_pivot() const;
    void set_pivot(const Vector3& value) const;
    int get_sortMode() const;
    void set_sortMode(int value) const;
    float get_sortingFudge() const;
    void set_sortingFudge(float value) const;
    float get_minParticleSize() const;
    void set_minParticleSize(float value) const;
    float get_maxParticleSize() const;
    void set_maxParticleSize(float value) const;
    // The mesh particles are drawn with in mesh mode (null for none); setting it refreshes the
    // renderer's cached mesh data.
    Mesh get_mesh() const;
    void set_mesh(const Mesh& value) const;

    static void Register();
};
} // namespace OrvaneEngine
