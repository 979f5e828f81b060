/*
 * Connects the script classes for legacy particle emitters, animators and renderers to their
 * native components. Free functions prefixed PE, PA and PR take the script object, resolve its
 * native component and call it; each Register method binds them by name for scripts. The C++ face
 * methods go through the same functions with GetWrapper(), except for the colour and tile lists,
 * which they exchange with the native component directly. Plain properties are generated by
 * macros, once for the free functions and once for the faces. Particles, colours and rectangles
 * cross as raw memory, so their layouts must match the native ones.
 */
#include "scripting-api/Particles/LegacyParticles.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/ParticlesLegacy/Particle.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Random.h"
#include "scripting-api/RendererFaceSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace OrvaneEngine
{
// The records cross as raw memory to and from the emitter's script copies.
static_assert(std::is_trivially_copyable_v<LegacyParticle> && sizeof(LegacyParticle) == sizeof(SimpleParticle) &&
              offsetof(LegacyParticle, m_Velocity) == offsetof(SimpleParticle, velocity) &&
              offsetof(LegacyParticle, m_Size) == offsetof(SimpleParticle, size) &&
              offsetof(LegacyParticle, m_Rotation) == offsetof(SimpleParticle, rotation) &&
              offsetof(LegacyParticle, m_AngularVelocity) == offsetof(SimpleParticle, angularVelocity) &&
              offsetof(LegacyParticle, m_Energy) == offsetof(SimpleParticle, energy) &&
              offsetof(LegacyParticle, m_StartEnergy) == offsetof(SimpleParticle, startEnergy) &&
              offsetof(LegacyParticle, m_Color) == offsetof(SimpleParticle, color));
// The tile lists of the renderer are copied and cast between these two types. The check covers
// size and copyability but not the order of the members, so that order has to be kept equal by
// hand.
static_assert(sizeof(Rect) == sizeof(Rectf) && std::is_trivially_copyable_v<Rect>);
// The same holds for the colour keys of the animator, which are passed as an array of ColorRGBAf
// through a cast pointer.
static_assert(sizeof(Color) == sizeof(ColorRGBAf) && std::is_trivially_copyable_v<Color>);

namespace
{
// Finds the class by name at each call, so ParticleEmitter::Register, which creates it, must have
// run before a particle array is made.
MonoClass* LegacyParticleClass()
{
    return EngineClass("Particle");
}

// Turns a script object into a reference to its native component, so callers need no null test of
// their own. The static_cast is not checked at run time: Native has to be the type that belongs to
// the script class, which is why the functions below use the three fixed helpers and not this
// template.
template<class Native>
Native& ComponentOrRaise(Object* self)
{
    return static_cast<Native&>(ObjectRefBase::NativeObjectOrRaise(self));
}

::ParticleEmitter& EmitterOf(Object* self)
{
    // The leading colons select the native component. Without them the name would mean the face
    // class of the same name in OrvaneEngine, here and in the two helpers that follow.
    return ComponentOrRaise<::ParticleEmitter>(self);
}
::ParticleAnimator& AnimatorOf(Object* self)
{
    return ComponentOrRaise<::ParticleAnimator>(self);
}
::ParticleRenderer& RendererOf(Object* self)
{
    return ComponentOrRaise<::ParticleRenderer>(self);
}

// ---- the emitter ----
#define ORVANE_LEGACY_VALUE(Prefix, Of, type, name, Get, Set)                                                          \
    type Prefix##_get_##name(Object* self)                                                                             \
    {                                                                                                                  \
        return Of(self).Get();                                                                                         \
    }                                                                                                                  \
    void Prefix##_set_##name(Object* self, type value)                                                                 \
    {                                                                                                                  \
        Of(self).Set(value);                                                                                           \
    }
// Vectors do not cross by value: the getter fills a caller's Vector3 and the setter reads one by
// reference, with a conversion between the script and native types each way. The INTERNAL_ part of
// the generated names must agree with the names used in the Register methods and in the vector
// face macro.
#define ORVANE_LEGACY_VECTOR(Prefix, Of, name, Get, Set)                                                               \
    void Prefix##_INTERNAL_get_##name(Object* self, Vector3& out)                                                      \
    {                                                                                                                  \
        out = OrvaneEngine::ToScript(Of(self).Get());                                                                              \
    }                                                                                                                  \
    void Prefix##_INTERNAL_set_##name(Object* self, const Vector3& value)                                              \
    {                                                                                                                  \
        Of(self).Set(OrvaneEngine::ToNative(value));                                                                                 \
    }

// This first line generates PE_get_emit, which returns EmitterOf(self).IsEmitting(), and
// PE_set_emit, which calls EmitterOf(self).SetEmit(value). The native names are given separately
// because they need not follow the property name. A rename of the property must also be made in
// the face expansion and in the binding list, since both spell out the generated function names.
ORVANE_LEGACY_VALUE(PE, EmitterOf, bool, emit, IsEmitting, SetEmit)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, minSize, GetMinSize, SetMinSize)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, maxSize, GetMaxSize, SetMaxSize)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, minEnergy, GetMinEnergy, SetMinEnergy)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, maxEnergy, GetMaxEnergy, SetMaxEnergy)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, minEmission, GetMinEmission, SetMinEmission)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, maxEmission, GetMaxEmission, SetMaxEmission)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, emitterVelocityScale, GetEmitterVelocityScale, SetEmitterVelocityScale)
ORVANE_LEGACY_VALUE(PE, EmitterOf, bool, useWorldSpace, GetUseWorldSpace, SetUseWorldSpace)
ORVANE_LEGACY_VALUE(PE, EmitterOf, bool, rndRotation, GetRndRotation, SetRndRotation)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, angularVelocity, GetAngularVelocity, SetAngularVelocity)
ORVANE_LEGACY_VALUE(PE, EmitterOf, float, rndAngularVelocity, GetRndAngularVelocity, SetRndAngularVelocity)
ORVANE_LEGACY_VALUE(PE, EmitterOf, bool, enabled, GetEnabled, SetEnabled)
ORVANE_LEGACY_VECTOR(PE, EmitterOf, worldVelocity, GetWorldVelocity, SetWorldVelocity)
ORVANE_LEGACY_VECTOR(PE, EmitterOf, localVelocity, GetLocalVelocity, SetLocalVelocity)
ORVANE_LEGACY_VECTOR(PE, EmitterOf, rndVelocity, GetRndVelocity, SetRndVelocity)

int PE_get_particleCount(Object* self)
{
    return EmitterOf(self).GetParticleCount();
}

// Returns a new array with a copy of the current particles. Changing its elements does not move
// the emitter's own particles; a script has to assign the array back, which ends in
// PE_set_particles.
MonoArray* PE_get_particles(Object* self)
{
    const ::ParticleEmitter& emitter = EmitterOf(self);
    // The count is read once and used for both the array length and the copy, so the native side
    // is never asked for more records than the array can hold.
    const int count = emitter.GetParticleCount();
    MonoArray* array = mono_array_new(mono_domain_get(), LegacyParticleClass(), static_cast<uintptr_t>(count));
    // With no particles the array has length 0, LegacyParticleElements gives null and the copy is
    // skipped, so the script gets an empty array and not null.
    if (LegacyParticle* elements = LegacyParticleElements(array))
        emitter.ReadParticles(reinterpret_cast<SimpleParticle*>(elements), 0, count);
    return array;
}

// Hands the array's particles to the emitter. The emitter is resolved first, so an object without
// a native component is reported before a null array is. A null array raises, whereas an empty one
// is valid input.
void PE_set_particles(Object* self, MonoArray* particles)
{
    ::ParticleEmitter& emitter = EmitterOf(self);
    if (particles == nullptr)
        Scripting::RaiseNullException("particles");
    // The result is null for an empty array and also for one whose elements do not have the
    // particle layout. Both count as length 0, so the emitter then gets a null pointer together
    // with a count of 0.
    const LegacyParticle* elements = LegacyParticleElements(particles);
    const size_t length = elements != nullptr ? static_cast<size_t>(particles->length) : 0;
    // The emitter caps the count at its limit (with its own log line); a longer array is never read past it.
    const int count = static_cast<int>(std::min<size_t>(length, static_cast<size_t>(kMaxParticleCount) + 1));
    // An array of 3 particles gives a count of 3. One that is 5 over kMaxParticleCount gives
    // kMaxParticleCount + 1: still too many, so the emitter notices the excess, yet small enough
    // for the cast to int. Capping at the limit itself would hide the excess from the emitter.
    emitter.WriteParticles(reinterpret_cast<const SimpleParticle*>(elements), count);
}

void PE_INTERNAL_CALL_ClearParticles(Object* self)
{
    EmitterOf(self).ClearParticles();
}

// Emits a number of particles with the emitter's own settings, in contrast to PE_Emit3, where the
// caller supplies the values.
void PE_Emit2(Object* self, int count)
{
    ::ParticleEmitter& emitter = EmitterOf(self);
    // The reset has to come first, so that the Emit call below works from the reset position.
    emitter.ResetEmitterPos();
    // A negative count becomes 0 before the cast. Without the max, -1 would turn into 4294967295
    // as a 32-bit unsigned value.
    emitter.Emit(static_cast<unsigned>(std::max(count, 0)), 0.0f);
}

// The colour goes to 8 bits per channel: clamped to 0..1, × 255 + 0.5, truncated (a NaN
// channel becomes 0).
uint8_t ColorChannel(float value)
{
    // NaN is tested before the clamp because std::clamp would let it through, all its comparisons
    // being false, and converting NaN to an integer is undefined.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // Adding 0.5 makes the truncation round to nearest: 0.25 gives 63.75 + 0.5 = 64.25 and so 64,
    // and 0.5 gives 128. The largest input, 1, gives 255.5 and so 255, which still fits in the
    // byte.
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// The particle's values arrive in one struct that ParticleEmitter::Emit fills. Position and
// velocity are converted to native vectors, size, energy and the two rotation values go on
// unchanged, and only the colour loses precision.
void PE_Emit3(Object* self, const InternalEmitParticleArguments& args)
{
    // Alpha goes through the same conversion as the three colours, so a value above 1 in any
    // channel ends as 255 and a negative one as 0.
    const ColorRGBA32 color(ColorChannel(args.color.r), ColorChannel(args.color.g), ColorChannel(args.color.b),
                            ColorChannel(args.color.a));
    EmitterOf(self).Emit(OrvaneEngine::ToNative(args.pos), OrvaneEngine::ToNative(args.velocity), args.size, args.energy, color, args.rotation,
                         args.angularVelocity);
}

void PE_Simulate(Object* self, float deltaTime)
{
    EmitterOf(self).UpdateParticleSystem(deltaTime);
}

// ---- the animator ----
ORVANE_LEGACY_VALUE(PA, AnimatorOf, bool, doesAnimateColor, GetDoesAnimateColor, SetDoesAnimateColor)
ORVANE_LEGACY_VALUE(PA, AnimatorOf, float, sizeGrow, GetSizeGrow, SetSizeGrow)
ORVANE_LEGACY_VALUE(PA, AnimatorOf, float, damping, GetDamping, SetDamping)
ORVANE_LEGACY_VALUE(PA, AnimatorOf, bool, autodestruct, GetAutodestruct, SetAutodestruct)
ORVANE_LEGACY_VECTOR(PA, AnimatorOf, worldRotationAxis, GetWorldRotationAxis, SetWorldRotationAxis)
ORVANE_LEGACY_VECTOR(PA, AnimatorOf, localRotationAxis, GetLocalRotationAxis, SetLocalRotationAxis)
ORVANE_LEGACY_VECTOR(PA, AnimatorOf, rndForce, GetRndForce, SetRndForce)
ORVANE_LEGACY_VECTOR(PA, AnimatorOf, force, GetForce, SetForce)

// ---- the renderer ----
ORVANE_LEGACY_VALUE(PR, RendererOf, int, particleRenderMode, GetRenderMode, SetRenderMode)
ORVANE_LEGACY_VALUE(PR, RendererOf, float, lengthScale, GetLengthScale, SetLengthScale)
ORVANE_LEGACY_VALUE(PR, RendererOf, float, velocityScale, GetVelocityScale, SetVelocityScale)
ORVANE_LEGACY_VALUE(PR, RendererOf, float, cameraVelocityScale, GetCameraVelocityScale, SetCameraVelocityScale)
ORVANE_LEGACY_VALUE(PR, RendererOf, float, maxParticleSize, GetMaxParticleSize, SetMaxParticleSize)
ORVANE_LEGACY_VALUE(PR, RendererOf, int, uvAnimationXTile, GetUVAnimationXTile, SetUVAnimationXTile)
ORVANE_LEGACY_VALUE(PR, RendererOf, int, uvAnimationYTile, GetUVAnimationYTile, SetUVAnimationYTile)
ORVANE_LEGACY_VALUE(PR, RendererOf, float, uvAnimationCycles, GetUVAnimationCycles, SetUVAnimationCycles)
#undef ORVANE_LEGACY_VECTOR
#undef ORVANE_LEGACY_VALUE
} // namespace

// Creates the array with the same class that PE_get_particles uses, so its elements pass the
// layout test in LegacyParticleElements. A count of 0 is allowed and gives an array for which that
// function returns null.
ScriptRef<MonoArray> LegacyParticle::NewArray(size_t count)
{
    return ScriptRef<MonoArray>(mono_array_new(mono_domain_get(), LegacyParticleClass(), count));
}

// The one gate between a script array and raw particle memory; the getter and setter for particles
// both rely on it. Callers must treat null as nothing to read or write, since it covers an absent
// array, an empty one and one of another layout alike. The pointer is only borrowed: the array
// still owns the memory and has to outlive its use.
LegacyParticle* LegacyParticleElements(MonoArray* array)
{
    // The test looks at the element size and at the absence of references, not at the class.
    // Elements that hold references must be refused because raw copying would overwrite them
    // without the garbage collector knowing. The order matters too: the null test has to come
    // before the members are read.
    if (array == nullptr || array->elementSize != static_cast<int>(sizeof(LegacyParticle)) ||
        array->holdsReferences || array->length == 0 || array->data == nullptr)
        return nullptr;
    return reinterpret_cast<LegacyParticle*>(array->data.get());
}

// ---- the emitter's face ----
ParticleEmitter ParticleEmitter::From(::ParticleEmitter* native)
{
    return FaceOf<ParticleEmitter>(native);
}

// Generates the C++ members of a face on top of the free functions, so C++ callers and scripts
// take the same path to the component. The setters are const as well, because they change the
// native component and no member of the face.
#define ORVANE_LEGACY_FACE(Class, Prefix, type, name)                                                                  \
    type Class::get_##name() const                                                                                     \
    {                                                                                                                  \
        return Prefix##_get_##name(GetWrapper());                                                                      \
    }                                                                                                                  \
    void Class::set_##name(type value) const                                                                           \
    {                                                                                                                  \
        Prefix##_set_##name(GetWrapper(), value);                                                                      \
    }
// The face returns the vector by value, so the getter supplies a local Vector3 as the out
// parameter that the free function fills.
#define ORVANE_LEGACY_VECTOR_FACE(Class, Prefix, name)                                                                 \
    Vector3 Class::get_##name() const                                                                                  \
    {                                                                                                                  \
        Vector3 value;                                                                                                 \
        Prefix##_INTERNAL_get_##name(GetWrapper(), value);                                                             \
        return value;                                                                                                  \
    }                                                                                                                  \
    void Class::set_##name(const Vector3& value) const                                                                 \
    {                                                                                                                  \
        Prefix##_INTERNAL_set_##name(GetWrapper(), value);                                                             \
    }
// Here get_emit becomes a call of PE_get_emit(GetWrapper()). Every property in this list needs its
// counterpart among the PE expansions above, with the same type and name, or the generated call
// will not compile or will convert the value.
ORVANE_LEGACY_FACE(ParticleEmitter, PE, bool, emit)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, minSize)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, maxSize)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, minEnergy)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, maxEnergy)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, minEmission)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, maxEmission)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, emitterVelocityScale)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, bool, useWorldSpace)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, bool, rndRotation)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, angularVelocity)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, float, rndAngularVelocity)
ORVANE_LEGACY_FACE(ParticleEmitter, PE, bool, enabled)
ORVANE_LEGACY_VECTOR_FACE(ParticleEmitter, PE, worldVelocity)
ORVANE_LEGACY_VECTOR_FACE(ParticleEmitter, PE, localVelocity)
ORVANE_LEGACY_VECTOR_FACE(ParticleEmitter, PE, rndVelocity)

ScriptRef<MonoArray> ParticleEmitter::get_particles() const
{
    return ScriptRef<MonoArray>(PE_get_particles(GetWrapper()));
}

void ParticleEmitter::set_particles(MonoArray* particles) const
{
    PE_set_particles(GetWrapper(), particles);
}

int ParticleEmitter::get_particleCount() const
{
    return PE_get_particleCount(GetWrapper());
}

void ParticleEmitter::ClearParticles() const
{
    PE_INTERNAL_CALL_ClearParticles(GetWrapper());
}

// Emits a random number of particles, drawn between the minimum and maximum emission of the
// component.
void ParticleEmitter::Emit() const
{
    // Both limits are floats, so the draw can have a fraction, which the cast below cuts off.
    const float count = Random::Range(get_minEmission(), get_maxEmission());
    // A draw of 7.9 emits 7 particles, a draw of -3 emits none, and one above kMaxParticleCount is
    // held at that limit. The isfinite test turns NaN and infinity into 0 and guards the cast,
    // which is undefined for NaN. The expression is an int, so the call goes to Emit(int).
    Emit(std::isfinite(count) ? static_cast<int>(std::clamp(count, 0.0f, static_cast<float>(kMaxParticleCount))) : 0);
}

// Takes the count as given; PE_Emit2 raises a negative one to 0. The upper limit that the overload
// without arguments applies is not applied here.
void ParticleEmitter::Emit(int count) const
{
    PE_Emit2(GetWrapper(), count);
}

void ParticleEmitter::Emit(const Vector3& pos, const Vector3& velocity, float size, float energy,
                           const Color& color) const
{
    // Emits a particle that starts with no rotation and no spin; the two zeros are rotation and
    // angularVelocity in that order.
    Emit(pos, velocity, size, energy, color, 0.0f, 0.0f);
}

void ParticleEmitter::Emit(const Vector3& pos, const Vector3& velocity, float size, float energy, const Color& color,
                           float rotation, float angularVelocity) const
{
    // The struct lets all seven values cross in one reference. A member that is not set here keeps
    // whatever the struct's own initialisation gives it, so a new one has to be filled here too.
    // The colour is still in floats at this point and is reduced to bytes in PE_Emit3.
    InternalEmitParticleArguments args;
    args.pos = pos;
    args.velocity = velocity;
    args.size = size;
    args.energy = energy;
    args.color = color;
    args.rotation = rotation;
    args.angularVelocity = angularVelocity;
    PE_Emit3(GetWrapper(), args);
}

void ParticleEmitter::Simulate(float deltaTime) const
{
    PE_Simulate(GetWrapper(), deltaTime);
}

// The order of the steps matters: the emitter class has to exist before the two shapes name it as
// their parent.
void ParticleEmitter::Register()
{
    // The size given here must be that of the C++ struct, because LegacyParticleElements compares
    // the element size of an array with it. If they differed, reading particles would leave the
    // array unfilled and assigning them would count as an empty array.
    EngineClassBuilder("OrvaneEngine", "Particle")
        .ValueType(sizeof(LegacyParticle))
        .Sealed()
        .CppType<LegacyParticle>();
    // Component is looked up by name, so it must be registered before this method runs.
    ManagedClassBuilder emitter =
        EngineClassBuilder("OrvaneEngine", "ParticleEmitter").Parent(EngineClass("Component"));
    RegisterRendererFaceClass(emitter);
    // The two shapes add no bindings of their own; as children of ParticleEmitter they use the
    // ones bound to that class below. A further shape only needs its name in this list.
    for (const char* shape : {"EllipsoidParticleEmitter", "MeshParticleEmitter"})
    {
        ManagedClassBuilder derived =
            EngineClassBuilder("OrvaneEngine", shape).Parent(EngineClass("ParticleEmitter"));
        RegisterRendererFaceClass(derived);
    }
    // Each entry ties a script method name to a free function whose first parameter receives the
    // script object. The strings are not checked by the C++ compiler, so a misspelt one still
    // builds. Getter and setter are separate entries, and vector properties are bound under their
    // INTERNAL_ names.
    InternalCallBinder<Object*>("OrvaneEngine.ParticleEmitter")
        .Instance<&PE_get_emit>("get_emit")
        .Instance<&PE_set_emit>("set_emit")
        .Instance<&PE_get_minSize>("get_minSize")
        .Instance<&PE_set_minSize>("set_minSize")
        .Instance<&PE_get_maxSize>("get_maxSize")
        .Instance<&PE_set_maxSize>("set_maxSize")
        .Instance<&PE_get_minEnergy>("get_minEnergy")
        .Instance<&PE_set_minEnergy>("set_minEnergy")
        .Instance<&PE_get_maxEnergy>("get_maxEnergy")
        .Instance<&PE_set_maxEnergy>("set_maxEnergy")
        .Instance<&PE_get_minEmission>("get_minEmission")
        .Instance<&PE_set_minEmission>("set_minEmission")
        .Instance<&PE_get_maxEmission>("get_maxEmission")
        .Instance<&PE_set_maxEmission>("set_maxEmission")
        .Instance<&PE_get_emitterVelocityScale>("get_emitterVelocityScale")
        .Instance<&PE_set_emitterVelocityScale>("set_emitterVelocityScale")
        .Instance<&PE_INTERNAL_get_worldVelocity>("INTERNAL_get_worldVelocity")
        .Instance<&PE_INTERNAL_set_worldVelocity>("INTERNAL_set_worldVelocity")
        .Instance<&PE_INTERNAL_get_localVelocity>("INTERNAL_get_localVelocity")
        .Instance<&PE_INTERNAL_set_localVelocity>("INTERNAL_set_localVelocity")
        .Instance<&PE_INTERNAL_get_rndVelocity>("INTERNAL_get_rndVelocity")
        .Instance<&PE_INTERNAL_set_rndVelocity>("INTERNAL_set_rndVelocity")
        .Instance<&PE_get_useWorldSpace>("get_useWorldSpace")
        .Instance<&PE_set_useWorldSpace>("set_useWorldSpace")
        .Instance<&PE_get_rndRotation>("get_rndRotation")
        .Instance<&PE_set_rndRotation>("set_rndRotation")
        .Instance<&PE_get_angularVelocity>("get_angularVelocity")
        .Instance<&PE_set_angularVelocity>("set_angularVelocity")
        .Instance<&PE_get_rndAngularVelocity>("get_rndAngularVelocity")
        .Instance<&PE_set_rndAngularVelocity>("set_rndAngularVelocity")
        .Instance<&PE_get_particles>("get_particles")
        .Instance<&PE_set_particles>("set_particles")
        .Instance<&PE_get_particleCount>("get_particleCount")
        .Instance<&PE_get_enabled>("get_enabled")
        .Instance<&PE_set_enabled>("set_enabled")
        .Instance<&PE_INTERNAL_CALL_ClearParticles>("INTERNAL_CALL_ClearParticles")
        .Instance<&PE_Emit2>("Emit2")
        .Instance<&PE_Emit3>("Emit3")
        .Instance<&PE_Simulate>("Simulate");
}

// ---- the animator's face ----
ParticleAnimator ParticleAnimator::From(::ParticleAnimator* native)
{
    return FaceOf<ParticleAnimator>(native);
}

// The same face macros serve the animator with the PA prefix. The colour keys are a list and fit
// neither macro, so their two accessors are written out by hand.
ORVANE_LEGACY_FACE(ParticleAnimator, PA, bool, doesAnimateColor)
ORVANE_LEGACY_FACE(ParticleAnimator, PA, float, sizeGrow)
ORVANE_LEGACY_FACE(ParticleAnimator, PA, float, damping)
ORVANE_LEGACY_FACE(ParticleAnimator, PA, bool, autodestruct)
ORVANE_LEGACY_VECTOR_FACE(ParticleAnimator, PA, worldRotationAxis)
ORVANE_LEGACY_VECTOR_FACE(ParticleAnimator, PA, localRotationAxis)
ORVANE_LEGACY_VECTOR_FACE(ParticleAnimator, PA, rndForce)
ORVANE_LEGACY_VECTOR_FACE(ParticleAnimator, PA, force)

std::vector<Color> ParticleAnimator::get_colorAnimation() const
{
    // The vector gets its full size before the call, because GetColorAnimation receives only a
    // pointer and cannot know how much room there is.
    std::vector<Color> colors(::ParticleAnimator::kColorKeys);
    AnimatorOf(GetWrapper()).GetColorAnimation(reinterpret_cast<ColorRGBAf*>(colors.data()));
    return colors;
}

void ParticleAnimator::set_colorAnimation(const std::optional<std::vector<Color>>& colors) const
{
    ::ParticleAnimator& animator = AnimatorOf(GetWrapper());
    // An absent list raises, but only after the animator was resolved, so a missing component is
    // reported first.
    if (!colors)
        Scripting::RaiseNullException("colorAnimation");
    // The length goes along with the pointer, so the native side can tell when the list does not
    // hold kColorKeys colours; this method passes on a list of another length as it is.
    animator.SetColorAnimationFromScript(reinterpret_cast<const ColorRGBAf*>(colors->data()),
                                         static_cast<int>(colors->size()));
}

void ParticleAnimator::Register()
{
    // Needs Component to be registered already. Unlike ParticleEmitter, this class is sealed, so
    // scripts cannot derive from it.
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "ParticleAnimator").Parent(EngineClass("Component"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    InternalCallBinder<Object*>("OrvaneEngine.ParticleAnimator")
        .Instance<&PA_get_doesAnimateColor>("get_doesAnimateColor")
        .Instance<&PA_set_doesAnimateColor>("set_doesAnimateColor")
        .Instance<&PA_INTERNAL_get_worldRotationAxis>("INTERNAL_get_worldRotationAxis")
        .Instance<&PA_INTERNAL_set_worldRotationAxis>("INTERNAL_set_worldRotationAxis")
        .Instance<&PA_INTERNAL_get_localRotationAxis>("INTERNAL_get_localRotationAxis")
        .Instance<&PA_INTERNAL_set_localRotationAxis>("INTERNAL_set_localRotationAxis")
        .Instance<&PA_get_sizeGrow>("get_sizeGrow")
        .Instance<&PA_set_sizeGrow>("set_sizeGrow")
        .Instance<&PA_INTERNAL_get_rndForce>("INTERNAL_get_rndForce")
        .Instance<&PA_INTERNAL_set_rndForce>("INTERNAL_set_rndForce")
        .Instance<&PA_INTERNAL_get_force>("INTERNAL_get_force")
        .Instance<&PA_INTERNAL_set_force>("INTERNAL_set_force")
        .Instance<&PA_get_damping>("get_damping")
        .Instance<&PA_set_damping>("set_damping")
        .Instance<&PA_get_autodestruct>("get_autodestruct")
        .Instance<&PA_set_autodestruct>("set_autodestruct");
}

// ---- the renderer's face ----
ParticleRenderer ParticleRenderer::From(::ParticleRenderer* native)
{
    return FaceOf<ParticleRenderer>(native);
}

// The render mode crosses as a plain int in both directions, so a new mode needs no change in
// these bindings. The renderer has no vector properties and uses only the value macro.
ORVANE_LEGACY_FACE(ParticleRenderer, PR, int, particleRenderMode)
ORVANE_LEGACY_FACE(ParticleRenderer, PR, float, lengthScale)
ORVANE_LEGACY_FACE(ParticleRenderer, PR, float, velocityScale)
ORVANE_LEGACY_FACE(ParticleRenderer, PR, float, cameraVelocityScale)
ORVANE_LEGACY_FACE(ParticleRenderer, PR, float, maxParticleSize)
ORVANE_LEGACY_FACE(ParticleRenderer, PR, int, uvAnimationXTile)
ORVANE_LEGACY_FACE(ParticleRenderer, PR, int, uvAnimationYTile)
ORVANE_LEGACY_FACE(ParticleRenderer, PR, float, uvAnimationCycles)
#undef ORVANE_LEGACY_VECTOR_FACE
#undef ORVANE_LEGACY_FACE

std::vector<Rect> ParticleRenderer::get_uvTiles() const
{
    // Returns a copy of the tiles, so changes to the vector reach the renderer only through
    // set_uvTiles.
    const ::ParticleRenderer& renderer = RendererOf(GetWrapper());
    const Rectf* frames = renderer.GetUVFrames();
    // A renderer without frames gives a null pointer and counts as 0 tiles. A negative count is
    // raised to 0 as well, because the cast to size_t below would turn it into an enormous size.
    const int count = frames != nullptr ? std::max(renderer.GetNumUVFrames(), 0) : 0;
    std::vector<Rect> tiles(static_cast<size_t>(count));
    // The copy is skipped for 0 tiles, since memcpy must not be given a null pointer even for zero
    // bytes. Otherwise 4 tiles copy 4 times sizeof(Rectf), which fills the vector exactly because
    // both rectangle types have the same size.
    if (count > 0)
        std::memcpy(static_cast<void*>(tiles.data()), frames, sizeof(Rectf) * static_cast<size_t>(count));
    return tiles;
}

void ParticleRenderer::set_uvTiles(const std::optional<std::vector<Rect>>& tiles) const
{
    ::ParticleRenderer& renderer = RendererOf(GetWrapper());
    // Only an absent list raises; an empty one goes through with a count of 0.
    if (!tiles)
        Scripting::RaiseNullException("uvTiles");
    // The cast passes the vector's own memory, which lasts only as long as the caller's list, and
    // the count tells the renderer how many rectangles may be read.
    renderer.SetUVFrames(reinterpret_cast<const Rectf*>(tiles->data()), static_cast<int>(tiles->size()));
}

void ParticleRenderer::Register()
{
    // The parent is Renderer here and not Component, so Renderer has to be registered first.
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "ParticleRenderer").Parent(EngineClass("Renderer"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // These names must match the PR functions generated above; a property added to the macros
    // stays out of reach for scripts until its getter and setter are listed here.
    InternalCallBinder<Object*>("OrvaneEngine.ParticleRenderer")
        .Instance<&PR_get_particleRenderMode>("get_particleRenderMode")
        .Instance<&PR_set_particleRenderMode>("set_particleRenderMode")
        .Instance<&PR_get_lengthScale>("get_lengthScale")
        .Instance<&PR_set_lengthScale>("set_lengthScale")
        .Instance<&PR_get_velocityScale>("get_velocityScale")
        .Instance<&PR_set_velocityScale>("set_velocityScale")
        .Instance<&PR_get_cameraVelocityScale>("get_cameraVelocityScale")
        .Instance<&PR_set_cameraVelocityScale>("set_cameraVelocityScale")
        .Instance<&PR_get_maxParticleSize>("get_maxParticleSize")
        .Instance<&PR_set_maxParticleSize>("set_maxParticleSize")
        .Instance<&PR_get_uvAnimationXTile>("get_uvAnimationXTile")
        .Instance<&PR_set_uvAnimationXTile>("set_uvAnimationXTile")
        .Instance<&PR_get_uvAnimationYTile>("get_uvAnimationYTile")
        .Instance<&PR_set_uvAnimationYTile>("set_uvAnimationYTile")
        .Instance<&PR_get_uvAnimationCycles>("get_uvAnimationCycles")
        .Instance<&PR_set_uvAnimationCycles>("set_uvAnimationCycles");
}
} // namespace OrvaneEngine
