/*
 * Connects script-side particle systems and their renderers to the native components. File-local
 * functions that take a script object do the work; the Register methods bind them as internal
 * calls, and the public C++ methods pass their own wrapper to the same functions, so both ways in
 * meet the same checks. Reaching a system raises for a dead object and waits for the particle jobs
 * before anything is read or changed. Refused numbers are logged and leave the system as it was.
 * Playback calls walk the transform hierarchy and look objects up again after each step, because
 * scripts can run in between.
 */
#include "scripting-api/Particles/ParticleSystem.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Color.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleBindings.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Particles/ParticleModules.h"
#include "scripting-api/RendererFaceSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace OrvaneEngine
{
namespace
{

// Every member resolves the script object, raises for a dead one, and waits for the jobs.
::ParticleSystem& SystemOrRaise(Object* self)
{
    // The object is resolved before the wait, so a dead one raises without waiting. The cast does
    // not check the type: self has to be the script object of a particle system.
    auto& system = static_cast<::ParticleSystem&>(OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self));
    ::ParticleSystem::SyncJobs();
    return system;
}

::ParticleSystemRenderer& RendererOrRaise(Object* self)
{
    // The same lookup and the same unchecked cast, but with no wait for the particle jobs.
    return static_cast<::ParticleSystemRenderer&>(OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self));
}

// Returns true when the value may be used, so callers can put the native call straight under the
// test. The text in what names the value in the log.
bool FiniteOrLogged(float value, const char* what)
{
    // False for NaN and for both infinities; negative numbers and zero pass.
    if (std::isfinite(value))
        return true;
    // The joined string is a temporary that lives to the end of the statement, which is long
    // enough for the pointer handed to the log call.
    ErrorString((std::string("ParticleSystem: a ") + what + " that is not a finite number was refused").c_str());
    return false;
}

// The counterpart for counts: zero passes, and a negative number is logged and reported as false.
bool NonNegativeOrLogged(int count, const char* what)
{
    if (count >= 0)
        return true;
    ErrorString((std::string("ParticleSystem: a negative ") + what + " was refused").c_str());
    return false;
}

// Tests without logging, so that each caller can write its own message.
bool FiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A record from a script whose position, velocity or lifetimes are not finite would stay in the
// simulation forever (a NaN age never passes its end) or poison the bounds.
// Every value is tested (`&`, not `&&`): whole arrays are scanned, and a branch per value costs
// more than the tests.
bool UsableRecord(const ParticleSystemParticle& record)
{
    // Size is tested along with the values named above. One NaN or infinity among the nine is
    // enough to refuse the record.
    const float values[] = {record.position.x, record.position.y,    record.position.z,
                            record.velocity.x, record.velocity.y,    record.velocity.z,
                            record.lifetime,   record.startLifetime, record.size};
    bool finite = true;
    for (float value : values)
        finite &= std::isfinite(value);
    return finite;
}

// ---- properties ----
#define ORVANE_PS_FLOAT(name, Get, Set)                                                                                \
    float PS_get_##name(Object* self)                                                                                  \
    {                                                                                                                  \
        return SystemOrRaise(self).Get();                                                                              \
    }                                                                                                                  \
    void PS_set_##name(Object* self, float value)                                                                      \
    {                                                                                                                  \
        ::ParticleSystem& system = SystemOrRaise(self);                                                                \
        if (FiniteOrLogged(value, #name))                                                                              \
            system.Set(value);                                                                                         \
    }
// Each line makes a getter and a setter. The setter resolves the system first, so a dead object
// raises even when the value is bad too. The property name goes into the log: a NaN given to
// startDelay is reported as "a startDelay that is not a finite number" and the old delay stays.
// Only finiteness is tested here; a negative value reaches the native setter.
ORVANE_PS_FLOAT(startDelay, GetStartDelay, SetStartDelay)
ORVANE_PS_FLOAT(time, GetSecPosition, SetSecPosition)
ORVANE_PS_FLOAT(playbackSpeed, GetPlaybackSpeed, SetPlaybackSpeed)
ORVANE_PS_FLOAT(emissionRate, GetEmissionRate, SetEmissionRate)
ORVANE_PS_FLOAT(startSpeed, GetStartSpeed, SetStartSpeed)
ORVANE_PS_FLOAT(startSize, GetStartSize, SetStartSize)
ORVANE_PS_FLOAT(startRotation, GetStartRotation, SetStartRotation)
ORVANE_PS_FLOAT(startLifetime, GetStartLifeTime, SetStartLifeTime)
ORVANE_PS_FLOAT(gravityModifier, GetGravityModifier, SetGravityModifier)
#undef ORVANE_PS_FLOAT

#define ORVANE_PS_VALUE(type, name, Get, Set)                                                                          \
    type PS_get_##name(Object* self)                                                                                   \
    {                                                                                                                  \
        return SystemOrRaise(self).Get();                                                                              \
    }                                                                                                                  \
    void PS_set_##name(Object* self, type value)                                                                       \
    {                                                                                                                  \
        SystemOrRaise(self).Set(value);                                                                                \
    }
ORVANE_PS_VALUE(bool, loop, GetLoop, SetLoop)
ORVANE_PS_VALUE(bool, playOnAwake, GetPlayOnAwake, SetPlayOnAwake)
ORVANE_PS_VALUE(bool, enableEmission, GetEnableEmission, SetEnableEmission)
ORVANE_PS_VALUE(int, simulationSpace, GetSimulationSpace, SetSimulationSpace)
ORVANE_PS_VALUE(int, scalingMode, GetScalingMode, SetScalingMode)
ORVANE_PS_VALUE(uint32_t, randomSeed, GetRandomSeed, SetRandomSeed)
#undef ORVANE_PS_VALUE

float PS_get_duration(Object* self)
{
    // The duration is the native system's length in seconds; scripts get no setter for it from
    // this binding.
    return SystemOrRaise(self).GetLengthInSec();
}

bool PS_get_isPlaying(Object* self)
{
    return SystemOrRaise(self).IsPlaying();
}

bool PS_get_isStopped(Object* self)
{
    return SystemOrRaise(self).IsStopped();
}

bool PS_get_isPaused(Object* self)
{
    return SystemOrRaise(self).IsPaused();
}

// Since SystemOrRaise has waited for the jobs, the count is not read while a particle job is still
// changing it.
int PS_get_particleCount(Object* self)
{
    return SystemOrRaise(self).GetParticleCount();
}

int PS_get_maxParticles(Object* self)
{
    return SystemOrRaise(self).GetMaxNumParticles();
}

void PS_set_maxParticles(Object* self, int value)
{
    ::ParticleSystem& system = SystemOrRaise(self);
    // A limit of zero is accepted. A negative one is logged and the previous limit stays in force.
    if (NonNegativeOrLogged(value, "particle limit"))
        system.SetMaxNumParticles(value);
}

// The colour is handed back through a reference instead of a return value. The native and the
// script colour are separate types, so the four channels are copied one by one.
void PS_INTERNAL_get_startColor(Object* self, OrvaneEngine::Color& out)
{
    const ColorRGBAf color = SystemOrRaise(self).GetStartColor();
    out = OrvaneEngine::Color(color.r, color.g, color.b, color.a);
}

void PS_INTERNAL_set_startColor(Object* self, const OrvaneEngine::Color& value)
{
    SystemOrRaise(self).SetStartColor(ColorRGBAf(value.r, value.g, value.b, value.a));
}

// The three angles pass through in the native system's own unit. No degree conversion happens
// here, unlike in Particle's rotation accessors.
void PS_INTERNAL_get_startRotation3D(Object* self, OrvaneEngine::Vector3& out)
{
    const Vector3f rotation = SystemOrRaise(self).GetStartRotation3D();
    out = OrvaneEngine::Vector3(rotation.x, rotation.y, rotation.z);
}

void PS_INTERNAL_set_startRotation3D(Object* self, const OrvaneEngine::Vector3& value)
{
    ::ParticleSystem& system = SystemOrRaise(self);
    const Vector3f rotation(value.x, value.y, value.z);
    // Folds three components into one number so the scalar check can test and log them: all finite
    // gives 0 and passes, while (1, infinity, 0) gives NAN and is refused as a whole. No single
    // axis is ever applied alone.
    if (FiniteOrLogged(FiniteVector(rotation) ? 0.0f : NAN, "startRotation3D"))
        system.SetStartRotation3D(rotation);
}

// ---- playback (each takes the system first; the results are the walk's) ----
bool PS_Internal_Play(Object* self)
{
    // The false returned here and by the other playback steps keeps the walk in
    // IterateParticleSystemsRecursive going; a true from a child would end it before the remaining
    // systems were reached.
    SystemOrRaise(self).Play(true);
    return false;
}

bool PS_Internal_Stop(Object* self)
{
    SystemOrRaise(self).Stop();
    return false;
}

bool PS_Internal_Pause(Object* self)
{
    SystemOrRaise(self).Pause();
    return false;
}

bool PS_Internal_Clear(Object* self)
{
    SystemOrRaise(self).Clear(true, false);
    return false;
}

// The one step whose result carries meaning: true from a child ends the walk, since one living
// system is enough to answer.
bool PS_Internal_IsAlive(Object* self)
{
    return SystemOrRaise(self).IsAlive();
}

// The time is tested here, once for each system the walk reaches, so a bad value is logged once
// per system. The step returns false even then, and the walk goes on.
bool PS_Internal_Simulate(Object* self, float t, bool restart)
{
    ::ParticleSystem& system = SystemOrRaise(self);
    if (FiniteOrLogged(t, "simulation time"))
        system.Simulate(t, restart);
    return false;
}

// ---- emission and particle access ----
void PS_INTERNAL_CALL_Emit(Object* self, int count)
{
    ::ParticleSystem& system = SystemOrRaise(self);
    // Zero passes the test and is handed on; only a negative count is stopped here.
    if (NonNegativeOrLogged(count, "emit count"))
        system.Emit(count);
}

void PS_Internal_EmitOld(Object* self, const OrvaneEngine::Particle& particle)
{
    ::ParticleSystem& system = SystemOrRaise(self);
    // The script record and the native one are different types with the same bytes, so the value
    // is copied into a native record rather than read through a cast. The size and offset checks
    // beside the record types make this valid; a field added on one side alone would stop the
    // build there.
    ParticleSystemParticle record;
    std::memcpy(static_cast<void*>(&record), &particle, sizeof(record));
    // Tested on the local copy, before the system is touched, so a refused particle changes
    // nothing in the simulation.
    if (!UsableRecord(record))
    {
        ErrorString("ParticleSystem: an emitted particle with a value that is not a finite number was refused");
        return;
    }
    system.EmitParticleExternal(record);
}

// Checks in order the system, the count and then the values, so a call with several mistakes logs
// only the first one found.
void PS_Internal_Emit(Object* self, const OrvaneEngine::EmitParams& emitParams, int count)
{
    ::ParticleSystem& system = SystemOrRaise(self);
    if (!NonNegativeOrLogged(count, "emit count"))
        return;
    ParticleSystemEmitParams params;
    // Copies the particle and all its override flags in one go, relying on the asserted equality
    // of EmitParams and the native parameters.
    std::memcpy(static_cast<void*>(&params), &emitParams, sizeof(params));
    const ParticleSystemParticle& r = params.particle;
    // A value is tested only when its flag says it overrides the system's setting. A NaN start
    // size with startSizeSet false does no harm to the test, while the same NaN with the flag set
    // refuses the whole call. This matters after a Reset method, which clears the flag but leaves
    // the old value in the record.
    const bool finite =
        (!params.positionSet || FiniteVector(r.position)) && (!params.velocitySet || FiniteVector(r.velocity)) &&
        (!params.startSizeSet || std::isfinite(r.size)) && (!params.startLifetimeSet || std::isfinite(r.startLifetime));
    if (!finite)
    {
        ErrorString("ParticleSystem: emit parameters with a value that is not a finite number were refused");
        return;
    }
    system.EmitParticlesExternal(params, count);
}

// Fills the script's array in place and returns the native call's result. A null array, an empty
// one, or one whose elements do not have the record's shape gives 0, but only after a dead system
// has raised.
int PS_GetParticles(Object* self, MonoArray* particles)
{
    ::ParticleSystem& system = SystemOrRaise(self);
    OrvaneEngine::Particle* elements = OrvaneEngine::ParticleElements(particles);
    if (elements == nullptr)
        return 0;
    const size_t length = OrvaneEngine::ScriptArrayLength(particles);
    // The native call takes an int, so a longer array is offered only up to INT32_MAX elements.
    // The array's length is the limit given to the native side, which keeps its writes inside the
    // script's memory.
    const int capacity = static_cast<int>(std::min<size_t>(length, static_cast<size_t>(INT32_MAX)));
    // The array is the script's own memory of the native record's layout (asserted with it).
    return system.GetParticlesExternal(reinterpret_cast<ParticleSystemParticle*>(elements), capacity);
}

// Hands the system the first records of the array, or none of them if any record in that range is
// unusable.
void PS_SetParticles(Object* self, MonoArray* particles, int size)
{
    ::ParticleSystem& system = SystemOrRaise(self);
    const size_t length = OrvaneEngine::ScriptArrayLength(particles);
    // A negative size or one beyond the end means the whole array. For an array of 10, sizes of -1
    // and 25 both give 10, 3 gives 3, and 0 gives 0. The sign is tested first because a negative
    // int cast to size_t would become a huge number.
    size_t count = size < 0 || static_cast<size_t>(size) > length ? length : static_cast<size_t>(size);
    const OrvaneEngine::Particle* elements = OrvaneEngine::ParticleElements(particles);
    // An array that is null, empty or of another element shape counts as no records, and the call
    // still goes through with a count of zero. Without this, the length of a mismatched array
    // would be used with a null pointer.
    if (elements == nullptr)
        count = 0;
    // Keeps the later cast to int from overflowing.
    count = std::min<size_t>(count, static_cast<size_t>(INT32_MAX));
    // No copy is made: the native side reads the script's own elements through the shared layout.
    const auto* records = reinterpret_cast<const ParticleSystemParticle*>(elements);
    // The whole range is scanned before anything is handed over, so a bad record at the end cannot
    // leave the system half replaced. The index in the message is that of the first bad record,
    // counted from 0.
    for (size_t i = 0; i < count; ++i)
        if (!UsableRecord(records[i]))
        {
            ErrorString(("ParticleSystem.SetParticles: particle " + std::to_string(i) +
                         " has a value that is not a finite number; the particles were left unchanged")
                            .c_str());
            return;
        }
    system.SetParticlesExternal(records, static_cast<int>(count));
}

// The record's own methods that ask its system.
float PSP_GetCurrentSize(Object* system, const OrvaneEngine::Particle& particle)
{
    ::ParticleSystem& native = SystemOrRaise(system);
    // Works on a copy, so the script's record is not changed by asking for its size. The record
    // need not come from this system; any record can be measured against its settings.
    ParticleSystemParticle record;
    std::memcpy(static_cast<void*>(&record), &particle, sizeof(record));
    return native.GetParticleCurrentSize(record);
}

// As with the size, the record is copied first. The colour comes back through out, moved channel
// by channel between the two 32-bit colour types.
void PSP_INTERNAL_CALL_GetCurrentColor(Object* system, const OrvaneEngine::Particle& particle,
                                       OrvaneEngine::Color32& out)
{
    ::ParticleSystem& native = SystemOrRaise(system);
    ParticleSystemParticle record;
    std::memcpy(static_cast<void*>(&record), &particle, sizeof(record));
    const ColorRGBA32 color = native.GetParticleCurrentColor(record);
    out = OrvaneEngine::Color32(color.r, color.g, color.b, color.a);
}

// Lets a script size its array before it calls PSX_GetCollisionEvents.
int PSX_GetSafeCollisionEventSize(Object* system)
{
    return SystemOrRaise(system).GetSafeCollisionEventSize();
}

// Both the system and the other object must be alive, and either one raises before the array is
// looked at. Returns 0 when the array cannot take events.
int PSX_GetCollisionEvents(Object* system, Object* go, MonoArray* collisionEvents)
{
    ::ParticleSystem& native = SystemOrRaise(system);
    ::Object& gameObject = OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(go);
    OrvaneEngine::ParticleCollisionEvent* elements = OrvaneEngine::CollisionEventElements(collisionEvents);
    if (elements == nullptr)
        return 0;
    const size_t length = OrvaneEngine::ScriptArrayLength(collisionEvents);
    // The other object is passed on by its instance id, not by reference. The cast rests on the
    // asserted match with MonoParticleCollisionEvent, and the array's length, held to the int
    // range, bounds what can be written.
    return native.GetCollisionEventsExternal(
        gameObject.GetInstanceID(), reinterpret_cast<MonoParticleCollisionEvent*>(elements),
        static_cast<int>(std::min<size_t>(length, static_cast<size_t>(INT32_MAX))));
}

// ---- the renderer ----
#define ORVANE_PSR_VALUE(type, name, Get, Set)                                                                         \
    type PSR_get_##name(Object* self)                                                                                  \
    {                                                                                                                  \
        return RendererOrRaise(self).Get();                                                                            \
    }                                                                                                                  \
    void PSR_set_##name(Object* self, type value)                                                                      \
    {                                                                                                                  \
        RendererOrRaise(self).Set(value);                                                                              \
    }
// Each line makes the PSR_get_ and PSR_set_ pair for one property. ORVANE_PSR_FACE and
// ParticleSystemRenderer::Register refer to the pairs by these names, so a renamed or removed
// property has to change in all three places.
ORVANE_PSR_VALUE(int, renderMode, GetRenderMode, SetRenderMode)
ORVANE_PSR_VALUE(float, lengthScale, GetLengthScale, SetLengthScale)
ORVANE_PSR_VALUE(float, velocityScale, GetVelocityScale, SetVelocityScale)
ORVANE_PSR_VALUE(float, cameraVelocityScale, GetCameraVelocityScale, SetCameraVelocityScale)
ORVANE_PSR_VALUE(float, normalDirection, GetNormalDirection, SetNormalDirection)
ORVANE_PSR_VALUE(int, alignment, GetRenderAlignment, SetRenderAlignment)
ORVANE_PSR_VALUE(int, sortMode, GetSortMode, SetSortMode)
ORVANE_PSR_VALUE(float, sortingFudge, GetSortingFudge, SetSortingFudge)
ORVANE_PSR_VALUE(float, minParticleSize, GetMinParticleSize, SetMinParticleSize)
ORVANE_PSR_VALUE(float, maxParticleSize, GetMaxParticleSize, SetMaxParticleSize)
#undef ORVANE_PSR_VALUE

void PSR_INTERNAL_get_pivot(Object* self, OrvaneEngine::Vector3& out)
{
    // The native pivot is read through a reference and copied at once, so nothing keeps pointing
    // into the renderer.
    const Vector3f& pivot = RendererOrRaise(self).GetPivot();
    out = OrvaneEngine::Vector3(pivot.x, pivot.y, pivot.z);
}

// Covers the first mesh slot, index 0, which is also the one PSR_set_mesh writes.
Object* PSR_get_mesh(Object* self)
{
    ::Mesh* mesh = RendererOrRaise(self).GetMesh(0);
    // A renderer with no mesh in the slot gives the script a null, without asking for a script
    // object.
    return mesh != nullptr ? static_cast<Object*>(::Scripting::ScriptingWrapperFor(mesh)) : nullptr;
}

// Replaces the mesh in slot 0. A null script object empties the slot, and so does an object that
// is not a mesh, because the checked cast turns it into null.
void PSR_set_mesh(Object* self, Object* mesh)
{
    ::ParticleSystemRenderer& renderer = RendererOrRaise(self);
    ::Mesh* native =
        mesh != nullptr
            ? dynamic_object_cast<::Mesh>(static_cast<::Object*>(::Scripting::GetCachedPtrFromScriptingWrapper(mesh)))
            : nullptr;
    renderer.SetMesh(0, PPtr<::Mesh>(native));
}

void PSR_INTERNAL_set_pivot(Object* self, const OrvaneEngine::Vector3& value)
{
    RendererOrRaise(self).SetPivot(Vector3f(value.x, value.y, value.z));
}
} // namespace

ParticleSystem ParticleSystem::From(::ParticleSystem* native)
{
    return FaceOf<ParticleSystem>(native);
}

::ParticleSystem& ParticleSystem::Native() const
{
    // Resolves the object afresh at each call. The reference should not be kept across anything
    // that can run script code, since a script may destroy the system; the walk below calls Native
    // again for that reason.
    return SystemOrRaise(GetWrapper());
}

// The C++ members forward to the functions bound for scripts, so engine code gets the same
// exceptions, job wait and logged refusals. The pieces are joined by name: each property needs a
// PS_get_ and a PS_set_ function of matching type above.
#define ORVANE_PS_FACE(type, name)                                                                                     \
    type ParticleSystem::get_##name() const                                                                            \
    {                                                                                                                  \
        return PS_get_##name(GetWrapper());                                                                            \
    }                                                                                                                  \
    void ParticleSystem::set_##name(type value) const                                                                  \
    {                                                                                                                  \
        PS_set_##name(GetWrapper(), value);                                                                            \
    }
// maxParticles fits the pattern although its two functions are written by hand; its setter brings
// the test for a negative limit with it.
ORVANE_PS_FACE(float, startDelay)
ORVANE_PS_FACE(bool, loop)
ORVANE_PS_FACE(bool, playOnAwake)
ORVANE_PS_FACE(float, time)
ORVANE_PS_FACE(float, playbackSpeed)
ORVANE_PS_FACE(bool, enableEmission)
ORVANE_PS_FACE(float, emissionRate)
ORVANE_PS_FACE(float, startSpeed)
ORVANE_PS_FACE(float, startSize)
ORVANE_PS_FACE(float, startRotation)
ORVANE_PS_FACE(float, startLifetime)
ORVANE_PS_FACE(float, gravityModifier)
ORVANE_PS_FACE(int, maxParticles)
ORVANE_PS_FACE(int, simulationSpace)
ORVANE_PS_FACE(int, scalingMode)
ORVANE_PS_FACE(uint32_t, randomSeed)
#undef ORVANE_PS_FACE

bool ParticleSystem::get_isPlaying() const
{
    return PS_get_isPlaying(GetWrapper());
}

bool ParticleSystem::get_isStopped() const
{
    return PS_get_isStopped(GetWrapper());
}

bool ParticleSystem::get_isPaused() const
{
    return PS_get_isPaused(GetWrapper());
}

float ParticleSystem::get_duration() const
{
    return PS_get_duration(GetWrapper());
}

int ParticleSystem::get_particleCount() const
{
    return PS_get_particleCount(GetWrapper());
}

Color ParticleSystem::get_startColor() const
{
    // The zeros are only a start value: the call replaces all four channels, or raises and nothing
    // is returned.
    Color value(0.0f, 0.0f, 0.0f, 0.0f);
    PS_INTERNAL_get_startColor(GetWrapper(), value);
    return value;
}

void ParticleSystem::set_startColor(const Color& value) const
{
    PS_INTERNAL_set_startColor(GetWrapper(), value);
}

Vector3 ParticleSystem::get_startRotation3D() const
{
    // Filled through the reference by the call on the next line, as with the start colour.
    Vector3 value;
    PS_INTERNAL_get_startRotation3D(GetWrapper(), value);
    return value;
}

void ParticleSystem::set_startRotation3D(const Vector3& value) const
{
    PS_INTERNAL_set_startRotation3D(GetWrapper(), value);
}

// A module is a small struct built from this system and returned by value, so each call makes a
// new one. The settings themselves belong to the native system.
#define ORVANE_PS_MODULE(Module, name)                                                                                 \
    ParticleSystem::Module ParticleSystem::get_##name() const                                                          \
    {                                                                                                                  \
        return Module(*this);                                                                                          \
    }
ORVANE_PS_MODULE(EmissionModule, emission)
ORVANE_PS_MODULE(ShapeModule, shape)
ORVANE_PS_MODULE(VelocityOverLifetimeModule, velocityOverLifetime)
ORVANE_PS_MODULE(LimitVelocityOverLifetimeModule, limitVelocityOverLifetime)
ORVANE_PS_MODULE(InheritVelocityModule, inheritVelocity)
ORVANE_PS_MODULE(ForceOverLifetimeModule, forceOverLifetime)
ORVANE_PS_MODULE(ColorOverLifetimeModule, colorOverLifetime)
ORVANE_PS_MODULE(ColorBySpeedModule, colorBySpeed)
ORVANE_PS_MODULE(SizeOverLifetimeModule, sizeOverLifetime)
ORVANE_PS_MODULE(SizeBySpeedModule, sizeBySpeed)
ORVANE_PS_MODULE(RotationOverLifetimeModule, rotationOverLifetime)
ORVANE_PS_MODULE(RotationBySpeedModule, rotationBySpeed)
ORVANE_PS_MODULE(ExternalForcesModule, externalForces)
ORVANE_PS_MODULE(CollisionModule, collision)
ORVANE_PS_MODULE(SubEmittersModule, subEmitters)
ORVANE_PS_MODULE(TextureSheetAnimationModule, textureSheetAnimation)
#undef ORVANE_PS_MODULE

bool ParticleSystem::IterateParticleSystems(bool recurse, const IteratorDelegate& func) const
{
    // The receiver raises before any child is visited.
    Native();
    // This system's own result does not stop the walk. With recurse set, the children are visited
    // even when it is true, as with IsAlive on a living root. The recursive call therefore stands
    // to the left of || below: the other way round, a true here would skip the children.
    bool result = func(GetWrapper());
    // Looked up again, as every object below after each call: a step of Simulate sends collision
    // messages, and a script hearing one may destroy any of them. One that went raises.
    if (recurse)
        result = IterateParticleSystemsRecursive(Native().GetGameObject().GetComponentTransform(), func) || result;
    return result;
}

// Visits the children depth first, each system before the ones beneath it, and returns true as
// soon as a callback does. The transform passed in is used only for its id and is not touched
// again after the first callback has run.
bool ParticleSystem::IterateParticleSystemsRecursive(::Transform& transform, const IteratorDelegate& func)
{
    // A callback may change the hierarchy: each child is looked up again by index, and the walk's
    // depth is that of the hierarchy, which the transform keeps free of cycles.
    const int transformID = transform.GetInstanceID();
    // The loop has no bound of its own because the number of children may change under it; the
    // count is read again on each pass.
    for (int i = 0;; ++i)
    {
        // A reference kept from the previous pass could point at a destroyed transform, so the id
        // is resolved anew. If the parent itself is gone, there is no list left to continue and
        // the walk raises.
        auto* parent = dynamic_object_cast<::Transform>(::Object::IDToPointer(transformID));
        if (parent == nullptr)
            ObjectRefBase::RaiseNullReference();
        // Running out of children is the normal end: no callback in this branch returned true.
        if (i >= parent->GetChildrenCount())
            return false;
        ::Transform& child = parent->GetChild(i);
        ::ParticleSystem* system = child.GetGameObject().QueryComponent<::ParticleSystem>();
        // The child is passed over together with everything below it. If B under A has no particle
        // system but C under B has one, a walk from A does not reach C.
        if (system == nullptr)
            continue;
        // Taken before the callback, because afterwards the child may no longer exist and could
        // not be asked for its id.
        const int childID = child.GetInstanceID();
        // True travels up through every level of the recursion, so no further system is visited.
        if (func(static_cast<Object*>(::Scripting::ScriptingWrapperFor(system))))
            return true;
        // Decides whether the child's own children can be walked. A child destroyed by its
        // callback is dropped quietly and the next index is tried, in contrast to a lost parent.
        auto* visited = dynamic_object_cast<::Transform>(::Object::IDToPointer(childID));
        if (visited == nullptr)
            continue; // the parent is looked at again first
        // Uses the transform just looked up, not the reference from before the callback.
        if (IterateParticleSystemsRecursive(*visited, func))
            return true;
    }
}

// With withChildren false only this system is played. The same holds for Stop, Pause, Clear,
// IsAlive and Simulate, which differ only in the step they hand to the walk. The walk's result is
// dropped here because the step returns false each time.
void ParticleSystem::Play(bool withChildren) const
{
    IterateParticleSystems(withChildren, &PS_Internal_Play);
}

void ParticleSystem::Stop(bool withChildren) const
{
    IterateParticleSystems(withChildren, &PS_Internal_Stop);
}

void ParticleSystem::Pause(bool withChildren) const
{
    IterateParticleSystems(withChildren, &PS_Internal_Pause);
}

void ParticleSystem::Clear(bool withChildren) const
{
    IterateParticleSystems(withChildren, &PS_Internal_Clear);
}

// True when this system or one the walk reaches is alive. The search through the children ends at
// the first living one.
bool ParticleSystem::IsAlive(bool withChildren) const
{
    return IterateParticleSystems(withChildren, &PS_Internal_IsAlive);
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) const
{
    // The step needs two more arguments than the walk supplies, so they are captured by value.
    // Each system is advanced by the same t, not by a share of it.
    IterateParticleSystems(withChildren,
                           [t, restart](Object* system) { return PS_Internal_Simulate(system, t, restart); });
}

// Concerns this system alone; none of the Emit overloads walks the children.
void ParticleSystem::Emit(int count) const
{
    PS_INTERNAL_CALL_Emit(GetWrapper(), count);
}

// Builds a complete record from loose values and sends it the same way as the Particle overload,
// so a position, velocity, size or lifetime that is not finite is refused and logged there.
void ParticleSystem::Emit(const Vector3& position, const Vector3& velocity, float size, float lifetime,
                          const Color32& color) const
{
    Particle particle;
    particle.set_position(position);
    particle.set_velocity(velocity);
    particle.set_lifetime(lifetime);
    // Both lifetime fields get the same number, so the particle starts with its whole lifetime
    // ahead of it.
    particle.set_startLifetime(lifetime);
    particle.set_startSize(size);
    particle.set_rotation3D(Vector3());
    particle.set_angularVelocity3D(Vector3());
    particle.set_startColor(color);
    // The seed is fixed, so particles emitted through this overload all carry the same one. A
    // caller who wants them to differ can fill a Particle and set its seed.
    particle.set_randomSeed(5);
    PS_Internal_EmitOld(GetWrapper(), particle);
}

void ParticleSystem::Emit(const Particle& particle) const
{
    PS_Internal_EmitOld(GetWrapper(), particle);
}

// Only the values whose flags are set are checked and count as overrides; one set of parameters
// serves all count particles.
void ParticleSystem::Emit(const EmitParams& emitParams, int count) const
{
    PS_Internal_Emit(GetWrapper(), emitParams, count);
}

// At most the array's length is written, so the script chooses how many particles it can receive
// by the array it passes.
int ParticleSystem::GetParticles(MonoArray* particles) const
{
    return PS_GetParticles(GetWrapper(), particles);
}

// This and GetCurrentColor are members of the record but are defined here, because they need the
// system's native side and its job wait. The record itself is not changed.
float Particle::GetCurrentSize(const ParticleSystem& system) const
{
    return PSP_GetCurrentSize(system.GetWrapper(), *this);
}

Color32 Particle::GetCurrentColor(const ParticleSystem& system) const
{
    Color32 color;
    PSP_INTERNAL_CALL_GetCurrentColor(system.GetWrapper(), *this, color);
    return color;
}

// A size of -1 is a short way to hand over the whole array.
void ParticleSystem::SetParticles(MonoArray* particles, int size) const
{
    PS_SetParticles(GetWrapper(), particles, size);
}

int ParticleSystem::GetSafeCollisionEventSize() const
{
    return PSX_GetSafeCollisionEventSize(GetWrapper());
}

// Gives both wrappers to the bound function, which raises if either object is dead.
int ParticleSystem::GetCollisionEvents(const GameObjectRef& go, MonoArray* collisionEvents) const
{
    return PSX_GetCollisionEvents(GetWrapper(), go.GetWrapper(), collisionEvents);
}

// Declares the class and binds its calls. The value records and the min-max values are registered
// first, ahead of the module bindings and the class itself.
void ParticleSystem::Register()
{
    RegisterParticleRecords();
    RegisterMinMaxValues();
    // The module structs' calls; the particle manager binds them too, and binding again
    // replaces the same entries.
    RegisterParticleSystemModuleBindings();
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "ParticleSystem").Parent(EngineClass("Component"));
    builder.Sealed();
    // The helper is named for renderers but is used for this component class as well.
    RegisterRendererFaceClass(builder);
    // The strings are the names under which the managed side finds the calls, and the compiler
    // does not compare them with the functions; a misspelt one builds without complaint. Instance
    // calls receive the script object as their receiver. The playback steps are bound as static,
    // with the system as an ordinary first argument, which is the form the walk uses too.
    InternalCallBinder<Object*>("OrvaneEngine.ParticleSystem")
        .Instance<&PS_get_startDelay>("get_startDelay")
        .Instance<&PS_set_startDelay>("set_startDelay")
        .Instance<&PS_get_isPlaying>("get_isPlaying")
        .Instance<&PS_get_isStopped>("get_isStopped")
        .Instance<&PS_get_isPaused>("get_isPaused")
        .Instance<&PS_get_loop>("get_loop")
        .Instance<&PS_set_loop>("set_loop")
        .Instance<&PS_get_playOnAwake>("get_playOnAwake")
        .Instance<&PS_set_playOnAwake>("set_playOnAwake")
        .Instance<&PS_get_time>("get_time")
        .Instance<&PS_set_time>("set_time")
        .Instance<&PS_get_duration>("get_duration")
        .Instance<&PS_get_playbackSpeed>("get_playbackSpeed")
        .Instance<&PS_set_playbackSpeed>("set_playbackSpeed")
        .Instance<&PS_get_particleCount>("get_particleCount")
        .Instance<&PS_get_enableEmission>("get_enableEmission")
        .Instance<&PS_set_enableEmission>("set_enableEmission")
        .Instance<&PS_get_emissionRate>("get_emissionRate")
        .Instance<&PS_set_emissionRate>("set_emissionRate")
        .Instance<&PS_get_startSpeed>("get_startSpeed")
        .Instance<&PS_set_startSpeed>("set_startSpeed")
        .Instance<&PS_get_startSize>("get_startSize")
        .Instance<&PS_set_startSize>("set_startSize")
        .Instance<&PS_INTERNAL_get_startColor>("INTERNAL_get_startColor")
        .Instance<&PS_INTERNAL_set_startColor>("INTERNAL_set_startColor")
        .Instance<&PS_get_startRotation>("get_startRotation")
        .Instance<&PS_set_startRotation>("set_startRotation")
        .Instance<&PS_INTERNAL_get_startRotation3D>("INTERNAL_get_startRotation3D")
        .Instance<&PS_INTERNAL_set_startRotation3D>("INTERNAL_set_startRotation3D")
        .Instance<&PS_get_startLifetime>("get_startLifetime")
        .Instance<&PS_set_startLifetime>("set_startLifetime")
        .Instance<&PS_get_gravityModifier>("get_gravityModifier")
        .Instance<&PS_set_gravityModifier>("set_gravityModifier")
        .Instance<&PS_get_maxParticles>("get_maxParticles")
        .Instance<&PS_set_maxParticles>("set_maxParticles")
        .Instance<&PS_get_simulationSpace>("get_simulationSpace")
        .Instance<&PS_set_simulationSpace>("set_simulationSpace")
        .Instance<&PS_get_scalingMode>("get_scalingMode")
        .Instance<&PS_set_scalingMode>("set_scalingMode")
        .Instance<&PS_get_randomSeed>("get_randomSeed")
        .Instance<&PS_set_randomSeed>("set_randomSeed")
        .Instance<&PS_INTERNAL_CALL_Emit>("INTERNAL_CALL_Emit")
        .Instance<&PS_Internal_EmitOld>("Internal_EmitOld")
        .Instance<&PS_Internal_Emit>("Internal_Emit")
        .Instance<&PS_GetParticles>("GetParticles")
        .Instance<&PS_SetParticles>("SetParticles")
        .Static<&PS_Internal_Play>("Internal_Play")
        .Static<&PS_Internal_Stop>("Internal_Stop")
        .Static<&PS_Internal_Pause>("Internal_Pause")
        .Static<&PS_Internal_Clear>("Internal_Clear")
        .Static<&PS_Internal_IsAlive>("Internal_IsAlive")
        .Static<&PS_Internal_Simulate>("Internal_Simulate");
    // Bound as static calls on the nested record type: the system comes first and the record
    // second, so the record is passed by reference and not treated as a script object.
    InternalCallBinder<void>("OrvaneEngine.ParticleSystem/Particle")
        .Static<&PSP_GetCurrentSize>("GetCurrentSize")
        .Static<&PSP_INTERNAL_CALL_GetCurrentColor>("INTERNAL_CALL_GetCurrentColor");
    // Declared without a parent or further settings; the collision-event calls below are bound to
    // it by name.
    EngineClassBuilder("OrvaneEngine", "ParticleSystemExtensionsImpl");
    InternalCallBinder<void>("OrvaneEngine.ParticleSystemExtensionsImpl")
        .Static<&PSX_GetSafeCollisionEventSize>("GetSafeCollisionEventSize")
        .Static<&PSX_GetCollisionEvents>("GetCollisionEvents");
}

ParticleSystemRenderer ParticleSystemRenderer::From(::ParticleSystemRenderer* native)
{
    return FaceOf<ParticleSystemRenderer>(native);
}

::ParticleSystemRenderer& ParticleSystemRenderer::Native() const
{
    // Like the system's Native, this resolves at each call, but it does not wait for the particle
    // jobs.
    return RendererOrRaise(GetWrapper());
}

// The renderer's counterpart of ORVANE_PS_FACE: each member forwards to the function bound for
// scripts, so a destroyed renderer raises for C++ callers as well.
#define ORVANE_PSR_FACE(type, name)                                                                                    \
    type ParticleSystemRenderer::get_##name() const                                                                    \
    {                                                                                                                  \
        return PSR_get_##name(GetWrapper());                                                                           \
    }                                                                                                                  \
    void ParticleSystemRenderer::set_##name(type value) const                                                          \
    {                                                                                                                  \
        PSR_set_##name(GetWrapper(), value);                                                                           \
    }
// The types repeat those of ORVANE_PSR_VALUE. A mismatch, such as int here for a float there,
// would convert silently and lose the fraction.
ORVANE_PSR_FACE(int, renderMode)
ORVANE_PSR_FACE(float, lengthScale)
ORVANE_PSR_FACE(float, velocityScale)
ORVANE_PSR_FACE(float, cameraVelocityScale)
ORVANE_PSR_FACE(float, normalDirection)
ORVANE_PSR_FACE(int, alignment)
ORVANE_PSR_FACE(int, sortMode)
ORVANE_PSR_FACE(float, sortingFudge)
ORVANE_PSR_FACE(float, minParticleSize)
ORVANE_PSR_FACE(float, maxParticleSize)
#undef ORVANE_PSR_FACE

Vector3 ParticleSystemRenderer::get_pivot() const
{
    Vector3 value;
    PSR_INTERNAL_get_pivot(GetWrapper(), value);
    return value;
}

void ParticleSystemRenderer::set_pivot(const Vector3& value) const
{
    PSR_INTERNAL_set_pivot(GetWrapper(), value);
}

Mesh ParticleSystemRenderer::get_mesh() const
{
    // When the slot is empty, the returned face is built around a null script object, so callers
    // should expect that.
    return Mesh(PSR_get_mesh(GetWrapper()));
}

void ParticleSystemRenderer::set_mesh(const Mesh& value) const
{
    // A face whose wrapper is null empties the slot.
    PSR_set_mesh(GetWrapper(), value.GetWrapper());
}

// Follows the pattern of ParticleSystem::Register, with Renderer as the parent class. It does not
// register the particle records, which ParticleSystem::Register does.
void ParticleSystemRenderer::Register()
{
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "ParticleSystemRenderer").Parent(EngineClass("Renderer"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // The pivot is bound through its INTERNAL_ pair, because a vector crosses by reference; the
    // other properties cross as plain values or script objects.
    InternalCallBinder<Object*>("OrvaneEngine.ParticleSystemRenderer")
        .Instance<&PSR_get_renderMode>("get_renderMode")
        .Instance<&PSR_set_renderMode>("set_renderMode")
        .Instance<&PSR_get_lengthScale>("get_lengthScale")
        .Instance<&PSR_set_lengthScale>("set_lengthScale")
        .Instance<&PSR_get_velocityScale>("get_velocityScale")
        .Instance<&PSR_set_velocityScale>("set_velocityScale")
        .Instance<&PSR_get_cameraVelocityScale>("get_cameraVelocityScale")
        .Instance<&PSR_set_cameraVelocityScale>("set_cameraVelocityScale")
        .Instance<&PSR_get_normalDirection>("get_normalDirection")
        .Instance<&PSR_set_normalDirection>("set_normalDirection")
        .Instance<&PSR_get_alignment>("get_alignment")
        .Instance<&PSR_set_alignment>("set_alignment")
        .Instance<&PSR_INTERNAL_get_pivot>("INTERNAL_get_pivot")
        .Instance<&PSR_INTERNAL_set_pivot>("INTERNAL_set_pivot")
        .Instance<&PSR_get_sortMode>("get_sortMode")
        .Instance<&PSR_set_sortMode>("set_sortMode")
        .Instance<&PSR_get_sortingFudge>("get_sortingFudge")
        .Instance<&PSR_set_sortingFudge>("set_sortingFudge")
        .Instance<&PSR_get_minParticleSize>("get_minParticleSize")
        .Instance<&PSR_set_minParticleSize>("set_minParticleSize")
        .Instance<&PSR_get_mesh>("get_mesh")
        .Instance<&PSR_set_mesh>("set_mesh")
        .Instance<&PSR_get_maxParticleSize>("get_maxParticleSize")
        .Instance<&PSR_set_maxParticleSize>("set_maxParticleSize");
}
} // namespace OrvaneEngine
