#pragma once
// The older particle components as scripts see them: an emitter (with its ellipsoid and mesh
// shapes), an animator that changes its particles over their lives, a renderer, and the
// particle record scripts read and write an emitter's particles with. Every member raises the
// null-reference exception for a null or destroyed component and otherwise reads or writes
// the native setting; the native setters keep their own checks of script values.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Color.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Rect.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Vector3.h"

#include <cstddef>
#include <optional>
#include <vector>

class ParticleAnimator;
class ParticleEmitter;
class ParticleRenderer;

namespace OrvaneEngine
{
// One particle of an emitter ("Particle" to scripts), packed as the emitter copies it: angles
// in degrees, a colour of four floats.
struct LegacyParticle
{
    Vector3 m_Position;
    Vector3 m_Velocity;
    float m_Size = 0.0f;
    float m_Rotation = 0.0f;
    float m_AngularVelocity = 0.0f;
    float m_Energy = 0.0f;
    float m_StartEnergy = 0.0f;
    Color m_Color{0.0f, 0.0f, 0.0f, 0.0f};

    Vector3 get_position() const { return m_Position; }
    void set_position(const Vector3& value) { m_Position = value; }
    Vector3 get_velocity() const { return m_Velocity; }
    void set_velocity(const Vector3& value) { m_Velocity = value; }
    float get_size() const { return m_Size; }
    void set_size(float value) { m_Size = value; }
    float get_rotation() const { return m_Rotation; }
    void set_rotation(float value) { m_Rotation = value; }
    float get_angularVelocity() const { return m_AngularVelocity; }
    void set_angularVelocity(float value) { m_AngularVelocity = value; }
    float get_energy() const { return m_Energy; }
    void set_energy(float value) { m_Energy = value; }
    float get_startEnergy() const { return m_StartEnergy; }
    void set_startEnergy(float value) { m_StartEnergy = value; }
    Color get_color() const { return m_Color; }
    void set_color(const Color& value) { m_Color = value; }

    // A script array of n zeroed records.
    static ScriptRef<MonoArray> NewArray(size_t count);
};

// The records of a script array; null for a null or empty array and for one of another type.
LegacyParticle* LegacyParticleElements(MonoArray* array);

// The arguments of one emitted particle, passed by reference to the emit call.
struct InternalEmitParticleArguments
{
    Vector3 pos;
    Vector3 velocity;
    float size = 0.0f;
    float energy = 0.0f;
    Color color{0.0f, 0.0f, 0.0f, 0.0f};
    float rotation = 0.0f;
    float angularVelocity = 0.0f;
};

class ParticleEmitter : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static ParticleEmitter From(::ParticleEmitter* native);

    bool get_emit() const;
    void set_emit(bool value) const;
    float get_minSize() const;
    void set_minSize(float value) const;
    float get_maxSize() const;
    void set_maxSize(float value) const;
    float get_minEnergy() const;
    void set_minEnergy(float value) const;
    float get_maxEnergy() const;
    void set_maxEnergy(float value) const;
    float get_minEmission() const;
    void set_minEmission(float value) const;
    float get_maxEmission() const;
    void set_maxEmission(float value) const;
    float get_emitterVelocityScale() const;
    void set_emitterVelocityScale(float value) const;
    Vector3 get_worldVelocity() const;
    void set_worldVelocity(const Vector3& value) const;
    Vector3 get_localVelocity() const;
    void set_localVelocity(const Vector3& value) const;
    Vector3 get_rndVelocity() const;
    void set_rndVelocity(const Vector3& value) const;
    bool get_useWorldSpace() const;
    void set_useWorldSpace(bool value) const;
    bool get_rndRotation() const;
    void set_rndRotation(bool value) const;
    float get_angularVelocity() const;
    void set_angularVelocity(float value) const;
    float get_rndAngularVelocity() const;
    void set_rndAngularVelocity(float value) const;
    // A new array of one record per live particle (empty, never null, without particles).
    ScriptRef<MonoArray> get_particles() const;
    // Replaces the particles with the array's records; a null array raises.
    void set_particles(MonoArray* particles) const;
    int get_particleCount() const;
    bool get_enabled() const;
    void set_enabled(bool value) const;

    void ClearParticles() const;
    // A count drawn from [minEmission, maxEmission), truncated toward zero.
    void Emit() const;
    void Emit(int count) const;
    void Emit(const Vector3& pos, const Vector3& velocity, float size, float energy, const Color& color) const;
    void Emit(const Vector3& pos, const Vector3& velocity, float size, float energy, const Color& color,
              float rotation, float angularVelocity) const;
    void Simulate(float deltaTime) const;

    static void Register();
};

// The shapes add no script members.
class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    using ParticleEmitter::ParticleEmitter;
};

class MeshParticleEmitter : public ParticleEmitter
{
public:
    using ParticleEmitter::ParticleEmitter;
};

class ParticleAnimator : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static ParticleAnimator From(::ParticleAnimator* native);

    bool get_doesAnimateColor() const;
    void set_doesAnimateColor(bool value) const;
    Vector3 get_worldRotationAxis() const;
    void set_worldRotationAxis(const Vector3& value) const;
    Vector3 get_localRotationAxis() const;
    void set_localRotationAxis(const Vector3& value) const;
    float get_sizeGrow() const;
    void set_sizeGrow(float value) const;
    Vector3 get_rndForce() const;
    void set_rndForce(const Vector3& value) const;
    Vector3 get_force() const;
    void set_force(const Vector3& value) const;
    float get_damping() const;
    void set_damping(float value) const;
    bool get_autodestruct() const;
    void set_autodestruct(bool value) const;
    // Exactly five colours; a null array raises the null-reference exception, another length
    // raises "OrvaneException" and leaves the animation as it was.
    std::vector<Color> get_colorAnimation() const;
    void set_colorAnimation(const std::optional<std::vector<Color>>& colors) const;

    static void Register();
};

class ParticleRenderer : public RendererRef
{
public:
    using RendererRef::RendererRef;
    static ParticleRenderer From(::ParticleRenderer* native);

    int get_particleRenderMode() const;
    void set_particleRenderMode(int value) const;
    float get_lengthScale() const;
    void set_lengthScale(float value) const;
    float get_velocityScale() const;
    void set_velocityScale(float value) const;
    float get_cameraVelocityScale() const;
    void set_cameraVelocityScale(float value) const;
    float get_maxParticleSize() const;
    void set_maxParticleSize(float value) const;
    int get_uvAnimationXTile() const;
    void set_uvAnimationXTile(int value) const;
    int get_uvAnimationYTile() const;
    void set_uvAnimationYTile(int value) const;
    float get_uvAnimationCycles() const;
    void set_uvAnimationCycles(float value) const;
    std::vector<Rect> get_uvTiles() const;
    // A null array raises the null-reference exception.
    void set_uvTiles(const std::optional<std::vector<Rect>>& tiles) const;
    // Second names, kept for older scripts (the misspelling is theirs).
    int get_animatedTextureCount() const { return get_uvAnimationXTile(); }
    void set_animatedTextureCount(int value) const { set_uvAnimationXTile(value); }
    float get_maxPartileSize() const { return get_maxParticleSize(); }
    void set_maxPartileSize(float value) const { set_maxParticleSize(value); }
    // Kept for older scripts: the getters answer null, the setters do nothing.
    ScriptRef<AnimationCurve> get_widthCurve() const { return nullptr; }
    void set_widthCurve(const ScriptRef<AnimationCurve>&) const {}
    ScriptRef<AnimationCurve> get_heightCurve() const { return nullptr; }
    void set_heightCurve(const ScriptRef<AnimationCurve>&) const {}
    ScriptRef<AnimationCurve> get_rotationCurve() const { return nullptr; }
    void set_rotationCurve(const ScriptRef<AnimationCurve>&) const {}

    static void Register();
};
} // namespace OrvaneEngine
