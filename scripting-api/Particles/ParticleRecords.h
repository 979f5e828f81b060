#pragma once
// The value records scripts exchange with a particle system in bulk. They are copied as raw
// memory to and from the simulation's own records, so their fields, widths and sizes are those
// of the native side (asserted in the .cpp); only the accessors differ.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/Color.h"
#include "scripting-api/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace OrvaneEngine
{
struct Object;
class ParticleSystem;

// One particle as the simulation stores it. Rotations are kept in radians; the degree
// accessors convert.
struct Particle
{
    Vector3 m_Position;
    Vector3 m_Velocity;
    Vector3 m_ModuleVelocity;
    Vector3 m_InitialVelocity;
    Vector3 m_AxisOfRotation;
    Vector3 m_RotationRadians;
    Vector3 m_AngularVelocityRadians;
    float m_StartSize = 0.0f;
    Color32 m_StartColor;
    uint32_t m_RandomSeed = 0;
    float m_Lifetime = 0.0f;
    float m_StartLifetime = 0.0f;
    float m_EmitAccumulator0 = 0.0f;
    float m_EmitAccumulator1 = 0.0f;

    Vector3 get_position() const { return m_Position; }
    void set_position(const Vector3& value) { m_Position = value; }
    Vector3 get_velocity() const { return m_Velocity; }
    void set_velocity(const Vector3& value) { m_Velocity = value; }
    Vector3 get_axisOfRotation() const { return m_AxisOfRotation; }
    void set_axisOfRotation(const Vector3& value) { m_AxisOfRotation = value; }
    float get_lifetime() const { return m_Lifetime; }
    void set_lifetime(float value) { m_Lifetime = value; }
    float get_startLifetime() const { return m_StartLifetime; }
    void set_startLifetime(float value) { m_StartLifetime = value; }
    float get_startSize() const { return m_StartSize; }
    void set_startSize(float value) { m_StartSize = value; }
    float get_size() const { return m_StartSize; }
    void set_size(float value) { m_StartSize = value; }
    Color32 get_startColor() const { return m_StartColor; }
    void set_startColor(const Color32& value) { m_StartColor = value; }
    Color32 get_color() const { return m_StartColor; }
    void set_color(const Color32& value) { m_StartColor = value; }
    uint32_t get_randomSeed() const { return m_RandomSeed; }
    void set_randomSeed(uint32_t value) { m_RandomSeed = value; }
    // The seed's four bytes read as a float, and back.
    float get_randomValue() const;
    void set_randomValue(float value);
    // Degrees about z; setting clears the x and y rotations.
    float get_rotation() const;
    void set_rotation(float degrees);
    Vector3 get_rotation3D() const;
    void set_rotation3D(const Vector3& degrees);
    // Degrees per second about z; setting keeps x and y.
    float get_angularVelocity() const;
    void set_angularVelocity(float degreesPerSecond);
    Vector3 get_angularVelocity3D() const;
    void set_angularVelocity3D(const Vector3& degreesPerSecond);

    // The size and colour the record is drawn with in the system: its own, changed by the
    // system's lifetime and speed modules at the record's age and speed. A null or destroyed
    // system raises the null-reference exception.
    float GetCurrentSize(const ParticleSystem& system) const;
    Color32 GetCurrentColor(const ParticleSystem& system) const;

    // A script array of n particle records (zeroed), as `new Particle[n]` makes.
    static ScriptRef<MonoArray> NewArray(size_t count);
};

// A particle to emit and which of its values override the system's settings. Setters set
// their flag; the Reset methods clear it and keep the value.
struct EmitParams
{
    Particle m_Particle;
    bool m_PositionSet = false;
    bool m_VelocitySet = false;
    bool m_AxisOfRotationSet = false;
    bool m_RotationSet = false;
    bool m_AngularVelocitySet = false;
    bool m_StartSizeSet = false;
    bool m_StartColorSet = false;
    bool m_RandomSeedSet = false;
    bool m_StartLifetimeSet = false;

    Vector3 get_position() const { return m_Particle.get_position(); }
    void set_position(const Vector3& value);
    void ResetPosition() { m_PositionSet = false; }
    Vector3 get_velocity() const { return m_Particle.get_velocity(); }
    void set_velocity(const Vector3& value);
    void ResetVelocity() { m_VelocitySet = false; }
    Vector3 get_axisOfRotation() const { return m_Particle.get_axisOfRotation(); }
    void set_axisOfRotation(const Vector3& value);
    void ResetAxisOfRotation() { m_AxisOfRotationSet = false; }
    float get_rotation() const { return m_Particle.get_rotation(); }
    void set_rotation(float degrees);
    Vector3 get_rotation3D() const { return m_Particle.get_rotation3D(); }
    void set_rotation3D(const Vector3& degrees);
    void ResetRotation() { m_RotationSet = false; }
    float get_angularVelocity() const { return m_Particle.get_angularVelocity(); }
    void set_angularVelocity(float degreesPerSecond);
    Vector3 get_angularVelocity3D() const { return m_Particle.get_angularVelocity3D(); }
    void set_angularVelocity3D(const Vector3& degreesPerSecond);
    void ResetAngularVelocity() { m_AngularVelocitySet = false; }
    float get_startSize() const { return m_Particle.get_startSize(); }
    void set_startSize(float value);
    void ResetStartSize() { m_StartSizeSet = false; }
    Color32 get_startColor() const { return m_Particle.get_startColor(); }
    void set_startColor(const Color32& value);
    void ResetStartColor() { m_StartColorSet = false; }
    uint32_t get_randomSeed() const { return m_Particle.get_randomSeed(); }
    void set_randomSeed(uint32_t value);
    void ResetRandomSeed() { m_RandomSeedSet = false; }
    float get_startLifetime() const { return m_Particle.get_startLifetime(); }
    void set_startLifetime(float value);
    void ResetStartLifetime() { m_StartLifetimeSet = false; }
};

// One collision of a particle with an object during the system's last update.
struct ParticleCollisionEvent
{
    Vector3 m_Intersection;
    Vector3 m_Normal;
    Vector3 m_Velocity;
    int m_ColliderInstanceID = 0;

    Vector3 get_intersection() const { return m_Intersection; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_velocity() const { return m_Velocity; }
    // The object hit (null once it is gone), and the same as a component.
    Object* get_collider() const;
    Object* get_colliderComponent() const;

    // A script array of n events, as `new ParticleCollisionEvent[n]` makes.
    static ScriptRef<MonoArray> NewArray(size_t count);
};

// The element views of script arrays of records: null unless the array holds exactly that record.
Particle* ParticleElements(MonoArray* array);
ParticleCollisionEvent* CollisionEventElements(MonoArray* array);
size_t ScriptArrayLength(MonoArray* array);

void RegisterParticleRecords();
} // namespace OrvaneEngine
