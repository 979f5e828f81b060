/*
 * Gives scripts particle, emit-parameter and collision-event records whose bytes match the
 * simulation's own, so whole arrays can change hands without converting an element. Compile-time
 * checks pin the two layouts together, and the accessors do what a plain field read cannot:
 * convert degrees, raise an override flag, or turn an instance id into a script object. Script
 * arrays are opened as typed pointers only after a check of their element shape; a null pointer
 * tells the caller there is nothing to read or write. RegisterParticleRecords declares the three
 * value types with their C++ sizes and binds the two collider lookups.
 */
#include "scripting-api/Particles/ParticleRecords.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/EngineClassRegistration.h"

#include <cstring>
#include <type_traits>

namespace OrvaneEngine
{
// The records cross as raw memory: every field where the simulation keeps it.
static_assert(std::is_trivially_copyable_v<Particle> && sizeof(Particle) == sizeof(ParticleSystemParticle));
// Equal sizes would not reveal two swapped fields of the same width, such as m_Lifetime and
// m_StartLifetime; comparing offsets does.
static_assert(offsetof(Particle, m_ModuleVelocity) == offsetof(ParticleSystemParticle, animatedVelocity) &&
              offsetof(Particle, m_InitialVelocity) == offsetof(ParticleSystemParticle, initialVelocity) &&
              offsetof(Particle, m_AxisOfRotation) == offsetof(ParticleSystemParticle, axisOfRotation) &&
              offsetof(Particle, m_RotationRadians) == offsetof(ParticleSystemParticle, rotation) &&
              offsetof(Particle, m_AngularVelocityRadians) == offsetof(ParticleSystemParticle, angularVelocity) &&
              offsetof(Particle, m_StartSize) == offsetof(ParticleSystemParticle, size) &&
              offsetof(Particle, m_StartColor) == offsetof(ParticleSystemParticle, color) &&
              offsetof(Particle, m_RandomSeed) == offsetof(ParticleSystemParticle, randomSeed) &&
              offsetof(Particle, m_Lifetime) == offsetof(ParticleSystemParticle, lifetime) &&
              offsetof(Particle, m_StartLifetime) == offsetof(ParticleSystemParticle, startLifetime) &&
              offsetof(Particle, m_EmitAccumulator0) == offsetof(ParticleSystemParticle, emitAccumulator));
static_assert(std::is_trivially_copyable_v<EmitParams> && sizeof(EmitParams) == sizeof(ParticleSystemEmitParams));
// The first flag, the last and one between them are pinned, so a flag added or dropped on one side
// shifts a checked offset.
static_assert(offsetof(EmitParams, m_PositionSet) == offsetof(ParticleSystemEmitParams, positionSet) &&
              offsetof(EmitParams, m_AngularVelocitySet) == offsetof(ParticleSystemEmitParams, rotationalSpeedSet) &&
              offsetof(EmitParams, m_StartLifetimeSet) == offsetof(ParticleSystemEmitParams, startLifetimeSet));
static_assert(std::is_trivially_copyable_v<ParticleCollisionEvent> &&
              sizeof(ParticleCollisionEvent) == sizeof(MonoParticleCollisionEvent) &&
              offsetof(ParticleCollisionEvent, m_ColliderInstanceID) ==
                  offsetof(MonoParticleCollisionEvent, colliderInstanceID));

namespace
{
// 180/pi and pi/180 as floats. Both are rounded, so a degree value that is set and read back may
// differ in its last digits.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kDegreesToRadians = 0.017453292f;

Vector3 Scaled(const Vector3& v, float factor)
{
    return Vector3(v.x * factor, v.y * factor, v.z * factor);
}

MonoClass* ParticleClass()
{
    return EngineClass("ParticleSystem/Particle");
}

MonoClass* CollisionEventClass()
{
    return EngineClass("ParticleCollisionEvent");
}

// Judges the array by its shape: the element size must equal the record's and the elements must
// hold no references. An empty array gives null too, since it has no element 0 to point at. The
// pointer leads into the array's own storage, so writes through it are what the script sees.
template<class Record>
Record* ElementsOf(MonoArray* array)
{
    if (array == nullptr || array->elementSize != static_cast<int>(sizeof(Record)) || array->holdsReferences ||
        array->length == 0)
        return nullptr;
    return reinterpret_cast<Record*>(mono_array_addr_with_size(array, static_cast<int>(sizeof(Record)), 0));
}

// The object the id names, as its script object; null when nothing with that id is loaded.
Object* ScriptObjectOfID(int instanceID, bool componentOnly)
{
    ::Object* native = ::Object::IDToPointer(instanceID);
    // With componentOnly set, an id that names a loaded object of another kind, such as a game
    // object, gives null as well.
    if (native == nullptr || (componentOnly && dynamic_object_cast<Orvane::Component>(native) == nullptr))
        return nullptr;
    return static_cast<Object*>(::Scripting::ScriptingWrapperFor(native));
}

Object* CollisionEvent_InstanceIDToCollider(int instanceID)
{
    return ScriptObjectOfID(instanceID, false);
}

Object* CollisionEvent_InstanceIDToColliderComponent(int instanceID)
{
    return ScriptObjectOfID(instanceID, true);
}
} // namespace

// Copies the bits without any numeric conversion: a seed of 0x3F800000 reads as 1.0f. memcpy is
// used because reading an integer through a float pointer is undefined in C++.
float Particle::get_randomValue() const
{
    float value;
    std::memcpy(&value, &m_RandomSeed, sizeof(value));
    return value;
}

// Overwrites the seed itself, so get_randomSeed changes with it: 1.0f leaves 0x3F800000 there.
void Particle::set_randomValue(float value)
{
    std::memcpy(&m_RandomSeed, &value, sizeof(value));
}

float Particle::get_rotation() const
{
    return m_RotationRadians.z * kRadiansToDegrees;
}

// Setting 90 stores (0, 0, 1.5708), so a rotation set earlier through set_rotation3D is lost
// whole.
void Particle::set_rotation(float degrees)
{
    m_RotationRadians = Vector3(0.0f, 0.0f, degrees * kDegreesToRadians);
}

Vector3 Particle::get_rotation3D() const
{
    return Scaled(m_RotationRadians, kRadiansToDegrees);
}

void Particle::set_rotation3D(const Vector3& degrees)
{
    m_RotationRadians = Scaled(degrees, kDegreesToRadians);
}

float Particle::get_angularVelocity() const
{
    return m_AngularVelocityRadians.z * kRadiansToDegrees;
}

// Writes z alone, unlike set_rotation, so x and y from set_angularVelocity3D go on turning the
// particle.
void Particle::set_angularVelocity(float degreesPerSecond)
{
    m_AngularVelocityRadians.z = degreesPerSecond * kDegreesToRadians;
}

Vector3 Particle::get_angularVelocity3D() const
{
    return Scaled(m_AngularVelocityRadians, kRadiansToDegrees);
}

void Particle::set_angularVelocity3D(const Vector3& degreesPerSecond)
{
    m_AngularVelocityRadians = Scaled(degreesPerSecond, kDegreesToRadians);
}

// A count of 0 gives a real array, yet ParticleElements returns null for it.
ScriptRef<MonoArray> Particle::NewArray(size_t count)
{
    return ScriptRef<MonoArray>(mono_array_new(mono_domain_get(), ParticleClass(), count));
}

// As in the setters below, the value goes through Particle's own setter, so any unit conversion is
// done there once, and the flag then marks it as an override.
void EmitParams::set_position(const Vector3& value)
{
    m_Particle.set_position(value);
    m_PositionSet = true;
}

void EmitParams::set_velocity(const Vector3& value)
{
    m_Particle.set_velocity(value);
    m_VelocitySet = true;
}

void EmitParams::set_axisOfRotation(const Vector3& value)
{
    m_Particle.set_axisOfRotation(value);
    m_AxisOfRotationSet = true;
}

// Shares m_RotationSet with set_rotation3D: the later call of the two decides all three axes.
void EmitParams::set_rotation(float degrees)
{
    m_Particle.set_rotation(degrees);
    m_RotationSet = true;
}

void EmitParams::set_rotation3D(const Vector3& degrees)
{
    m_Particle.set_rotation3D(degrees);
    m_RotationSet = true;
}

// Shares its flag with set_angularVelocity3D but replaces z only, so x and y of an earlier 3D call
// are still part of the override.
void EmitParams::set_angularVelocity(float degreesPerSecond)
{
    m_Particle.set_angularVelocity(degreesPerSecond);
    m_AngularVelocitySet = true;
}

void EmitParams::set_angularVelocity3D(const Vector3& degreesPerSecond)
{
    m_Particle.set_angularVelocity3D(degreesPerSecond);
    m_AngularVelocitySet = true;
}

void EmitParams::set_startSize(float value)
{
    m_Particle.set_startSize(value);
    m_StartSizeSet = true;
}

void EmitParams::set_startColor(const Color32& value)
{
    m_Particle.set_startColor(value);
    m_StartColorSet = true;
}

void EmitParams::set_randomSeed(uint32_t value)
{
    m_Particle.set_randomSeed(value);
    m_RandomSeedSet = true;
}

void EmitParams::set_startLifetime(float value)
{
    m_Particle.set_startLifetime(value);
    m_StartLifetimeSet = true;
}

// Looks the id up at each call, so the answer can turn null between two calls when the object is
// destroyed.
Object* ParticleCollisionEvent::get_collider() const
{
    return CollisionEvent_InstanceIDToCollider(m_ColliderInstanceID);
}

Object* ParticleCollisionEvent::get_colliderComponent() const
{
    return CollisionEvent_InstanceIDToColliderComponent(m_ColliderInstanceID);
}

ScriptRef<MonoArray> ParticleCollisionEvent::NewArray(size_t count)
{
    return ScriptRef<MonoArray>(mono_array_new(mono_domain_get(), CollisionEventClass(), count));
}

Particle* ParticleElements(MonoArray* array)
{
    return ElementsOf<Particle>(array);
}

ParticleCollisionEvent* CollisionEventElements(MonoArray* array)
{
    return ElementsOf<ParticleCollisionEvent>(array);
}

// Reports the length whatever the element type, and 0 for null. Callers therefore need the typed
// view as well before they touch an element.
size_t ScriptArrayLength(MonoArray* array)
{
    return array != nullptr ? static_cast<size_t>(array->length) : 0;
}

// The sizes come from sizeof, so the managed types follow the C++ records when a field is added.
void RegisterParticleRecords()
{
    EngineClassBuilder("OrvaneEngine", "ParticleSystem/Particle")
        .ValueType(sizeof(Particle))
        .Sealed()
        .CppType<Particle>();
    EngineClassBuilder("OrvaneEngine", "ParticleSystem/EmitParams")
        .ValueType(sizeof(EmitParams))
        .Sealed()
        .CppType<EmitParams>();
    EngineClassBuilder("OrvaneEngine", "ParticleCollisionEvent")
        .ValueType(sizeof(ParticleCollisionEvent))
        .Sealed()
        .CppType<ParticleCollisionEvent>();
    InternalCallBinder<void>("OrvaneEngine.ParticleCollisionEvent")
        .Static<&CollisionEvent_InstanceIDToCollider>("InstanceIDToCollider")
        .Static<&CollisionEvent_InstanceIDToColliderComponent>("InstanceIDToColliderComponent");
}
} // namespace OrvaneEngine
