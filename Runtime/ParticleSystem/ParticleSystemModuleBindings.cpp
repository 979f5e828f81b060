/*
 * Exposes the settings of a particle system's modules to script code as internal calls. A template
 * argument names each setting, as a function from the system to a field or as module accessors, so
 * a few shared templates yield one plain function per setting. Most setters resolve the script
 * wrapper and go through Set, which waits for jobs, runs the write and marks the state; unusable
 * values are logged and refused. Most getters give zero, false or null, or leave the output
 * untouched, when there is no system. RegisterParticleSystemModuleBindings binds the calls class
 * by class and fills in the names that refusal messages show.
 */
#include "Runtime/ParticleSystem/ParticleSystemModuleBindings.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace ParticleSystemModuleBindings
{
namespace
{
// Takes the engine pointer cached in the script wrapper and then checks its class, so an object
// that is not a particle system also comes back as null. Callers must test the result.
ParticleSystem* SystemOf(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return dynamic_object_cast<ParticleSystem>(
        static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)));
}

// The plane and sub-emitter calls raise where every other module call does nothing.
ParticleSystem& SystemOrRaise(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    // The dereference below counts on the raise leaving this function.
    if (system == nullptr)
        Scripting::RaiseNullException("The particle system of this module is null or has been destroyed");
    return *system;
}

// A setter waits for the system's jobs, writes, and keeps the system off the procedural path
// until its next restart; a write that refuses its value changes nothing.
template<class Write>
void Set(ScriptingObjectPtr wrapper, Write&& write)
{
    ParticleSystem* system = SystemOf(wrapper);
    // Returns before the wait, so a call on a missing system costs no job synchronisation and logs
    // nothing.
    if (system == nullptr)
        return;
    // The wait comes ahead of the callback, so a job still in flight cannot read a module while it
    // is half written. SyncJobs is static and takes no system, so the wait is not aimed at this
    // one alone.
    ParticleSystem::SyncJobs();
    // The callback's result decides the flag: true means something was written. A callback that
    // returns false must have left the system as it was, because nothing is rolled back here.
    if (write(*system))
        system->GetState().invalidateProcedural = true;
}

// True means the value may be stored. NaN and both infinities are logged and give false, so
// callers can return straight away without a message of their own.
bool FiniteSetterValue(float value, const char* what)
{
    if (std::isfinite(value))
        return true;
    // The caller's word lands in the middle of the sentence: "burst time" gives "A particle
    // module's burst time was given a value that is not a finite number".
    const std::string message = std::string("A particle module's ") + what +
                                " was given a value that is not a finite number; it was left unchanged";
    ErrorString(message.c_str());
    return false;
}

// A pointer to the ParticleSystem member that returns a module by reference. Used as a template
// argument, it fixes the module at compile time, so each binding is a free function that needs no
// stored state.
template<class Module>
using ModuleOf = Module& (ParticleSystem::*)();

template<class Module, ModuleOf<Module> Get>
void SetEnabled(ScriptingObjectPtr wrapper, bool value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            (system.*Get)().SetEnabled(value);
            // Reports a write even when the module already had this value, so setting the same
            // state again also takes the system off the procedural path.
            return true;
        });
}
template<class Module, ModuleOf<Module> Get>
bool GetEnabled(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    // A missing system reads as disabled. Like the other getters here, this one does not go
    // through Set, so it neither waits for jobs nor touches invalidateProcedural.
    return system != nullptr && (system->*Get)().GetEnabled();
}

// ---- curves and gradients: each setting is a function from the system to its value ----
using CurveField = MinMaxCurve& (*)(ParticleSystem&);
using GradientField = MinMaxGradient& (*)(ParticleSystem&);

// Turns a module's curve accessor into a CurveField, so curves behind accessors and curves reached
// by a plain function such as EmissionRate share SetCurveAt and GetCurveAt.
template<class Module, ModuleOf<Module> Get, MinMaxCurve& (Module::*Curve)()>
MinMaxCurve& CurveOf(ParticleSystem& system)
{
    return ((system.*Get)().*Curve)();
}

// "<Module>.<property>", set when the setting is bound; the refusal messages name it.
template<CurveField Field>
const char* g_CurveName = "A particle module curve";
// Each Field has its own copy of this variable. The default text is what a message shows if
// BindGradient has not yet run for that field.
template<GradientField Field>
const char* g_GradientName = "A particle module colour";

// Only writes the log line; the caller still has to return false. For a size curve the text begins
// "SizeOverLifetimeModule.size: the mode needs a curve".
void RefuseMissingReference(const char* setting, const char* what)
{
    ErrorString((std::string(setting) + ": the mode needs a " + what +
                 " that was not given (null); the setting was left unchanged")
                    .c_str());
}

// A mode the module does not know, or one whose curve is missing, is refused whole; the
// native value stays as it was.
bool UsableCurve(const MonoMinMaxCurve& value, const char* setting)
{
    // The range test relies on the curve modes being consecutive, with the constant mode lowest
    // and the two-constants mode highest. A mode added outside those ends would be refused here.
    if (value.minMaxState < kCurveStateConstant || value.minMaxState > kCurveStateTwoConstants)
    {
        ErrorString((std::string(setting) + ": curve mode " + std::to_string(value.minMaxState) +
                     " is not a mode; the setting was left unchanged")
                        .c_str());
        return false;
    }
    // The single-curve mode reads the max curve and the two-curves mode reads both. The constant
    // modes need neither, so null curves are accepted with them.
    const bool needsMax = value.minMaxState == kCurveStateCurve || value.minMaxState == kCurveStateTwoCurves;
    const bool needsMin = value.minMaxState == kCurveStateTwoCurves;
    // For example, two-curves mode with a max curve but a null min curve is refused, while the
    // same pair in single-curve mode passes.
    if ((needsMax && value.maxCurve == nullptr) || (needsMin && value.minCurve == nullptr))
    {
        RefuseMissingReference(setting, "curve");
        return false;
    }
    return true;
}

// Alpha counts as well: one bad channel out of four makes the whole colour unusable.
bool FiniteColor(const ColorRGBAf& c)
{
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// Follows the same plan as UsableCurve, mode first and references next, and then also checks the
// colours that the mode uses.
bool UsableGradient(const MonoMinMaxGradient& value, const char* setting)
{
    // As with curves, this depends on the gradient modes being consecutive from the single colour
    // to the two gradients.
    if (value.minMaxState < kGradientStateColor || value.minMaxState > kGradientStateTwoGradients)
    {
        ErrorString((std::string(setting) + ": gradient mode " + std::to_string(value.minMaxState) +
                     " is not a mode; the setting was left unchanged")
                        .c_str());
        return false;
    }
    const bool needsMax =
        value.minMaxState == kGradientStateGradient || value.minMaxState == kGradientStateTwoGradients;
    // The min gradient matters in two-gradients mode alone; a single gradient is held in the max
    // slot.
    const bool needsMin = value.minMaxState == kGradientStateTwoGradients;
    if ((needsMax && value.maxGradient == nullptr) || (needsMin && value.minGradient == nullptr))
    {
        RefuseMissingReference(setting, "gradient");
        return false;
    }
    // A single colour lives in maxColor and two colours use both fields. A NaN left in minColor
    // therefore does not block single-colour mode, and the gradient modes skip the colour test
    // entirely.
    const bool usesMinColor = value.minMaxState == kGradientStateTwoColors;
    const bool usesMaxColor = usesMinColor || value.minMaxState == kGradientStateColor;
    // Passing NAN forces the failing branch of FiniteSetterValue, which logs the usual message
    // with the word "colour" and returns false, so the refusal needs no text of its own.
    if ((usesMaxColor && !FiniteColor(value.maxColor)) || (usesMinColor && !FiniteColor(value.minColor)))
        return FiniteSetterValue(NAN, "colour");
    return true;
}

template<CurveField Field>
void SetCurveAt(ScriptingObjectPtr wrapper, MonoMinMaxCurve* value)
{
    // A null record is ignored without a message, before any waiting for jobs.
    if (value == nullptr)
        return;
    // The order matters: WriteMinMaxCurve runs only on a curve that passed the check. Its own
    // result is passed on too, so if it reports false the system is not marked as changed.
    Set(wrapper,
        [&](ParticleSystem& system)
        { return UsableCurve(*value, g_CurveName<Field>) && WriteMinMaxCurve(*value, Field(system)); });
}
template<CurveField Field>
void GetCurveAt(ScriptingObjectPtr wrapper, MonoMinMaxCurve* out)
{
    ParticleSystem* system = SystemOf(wrapper);
    // On either null the record is left as the caller had it, so the caller cannot tell from the
    // contents that nothing was read.
    if (system == nullptr || out == nullptr)
        return;
    ReadMinMaxCurve(Field(*system), *out);
}

template<GradientField Field>
void SetGradientAt(ScriptingObjectPtr wrapper, MonoMinMaxGradient* value)
{
    if (value == nullptr)
        return;
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            // The check runs inside the callback, after the wait for jobs, and returning false
            // keeps Set from marking the state.
            if (!UsableGradient(*value, g_GradientName<Field>))
                return false;
            // Unlike the curve write, no result is taken from this call, so a gradient that passed
            // the check counts as written.
            WriteMinMaxGradient(*value, Field(system));
            return true;
        });
}
template<GradientField Field>
void GetGradientAt(ScriptingObjectPtr wrapper, MonoMinMaxGradient* out)
{
    ParticleSystem* system = SystemOf(wrapper);
    // As with curves, the record stays untouched when there is nothing to read or nowhere to put
    // it.
    if (system == nullptr || out == nullptr)
        return;
    ReadMinMaxGradient(Field(*system), *out);
}

// ---- plain settings through the module's accessors ----
template<class Module, ModuleOf<Module> Get, void (Module::*Write)(bool)>
void SetFlag(ScriptingObjectPtr wrapper, bool value)
{
    // Goes through the module's own setter and runs no settle step afterwards. A flag whose change
    // must trigger consistency rules belongs with SetBoolField instead.
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            ((system.*Get)().*Write)(value);
            return true;
        });
}
template<class Module, ModuleOf<Module> Get, bool (Module::*Read)() const>
bool GetFlag(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr && ((system->*Get)().*Read)();
}

// Stored as given once finite (the module's own rules apply where it reads the value).
template<class Module, ModuleOf<Module> Get, void (Module::*Write)(float)>
void SetFloat(ScriptingObjectPtr wrapper, float value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            // A refused value still costs the wait for jobs, since the test sits in the callback,
            // but the module keeps its old number and the procedural path stays open.
            if (!FiniteSetterValue(value, "value"))
                return false;
            ((system.*Get)().*Write)(value);
            return true;
        });
}
template<class Module, ModuleOf<Module> Get, float (Module::*Read)() const>
float GetFloat(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    // Zero stands for a missing system, so it looks the same as a stored zero.
    return system != nullptr ? ((system->*Get)().*Read)() : 0.0f;
}

// Value is the parameter type of the module's setter, which may differ from the int that scripts
// pass. No range is checked here, so whatever limits apply are the module's.
template<class Module, ModuleOf<Module> Get, class Value, void (Module::*Write)(Value)>
void SetInt(ScriptingObjectPtr wrapper, int value)
{
    // For SetCollidesWith Value is uint32_t, so -1 from a script is stored as 0xFFFFFFFF, with all
    // 32 bits set.
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            ((system.*Get)().*Write)(static_cast<Value>(value));
            return true;
        });
}
template<class Module, ModuleOf<Module> Get, class Value, Value (Module::*Read)() const>
int GetInt(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    // Casts back the other way: a stored mask of 0xFFFFFFFF reaches the script as -1, so a mask
    // survives a set followed by a get.
    return system != nullptr ? static_cast<int>(((system->*Get)().*Read)()) : 0;
}

// ---- plain settings held as fields: a function from the system to the field ----
// After each write the module's own consistency rules run, the ones a loaded system gets, so
// a script value never leaves a module in a state no stored system can have (a shape type
// past the last, a sheet of zero tiles).
template<class Value>
using FieldOf = Value& (*)(ParticleSystem&);
using Settle = void (*)(ParticleSystem&);

void SettleShape(ParticleSystem& system)
{
    // The rules run first so that the mesh update works from corrected fields. In the other order
    // the cached mesh could be built from a value that the check then changes.
    system.GetShapeModule().CheckConsistency();
    system.GetShapeModule().UpdateCachedMesh();
}
// Shared by the tile, cycle, animation type and row setters. The random-row flag and the frame
// curve are bound without it.
void SettleSheet(ParticleSystem& system)
{
    system.GetUVModule().CheckConsistency();
}
// Used for the emission type. SetBursts bounds its own values and does not call it, and neither
// does the rate curve.
void SettleEmission(ParticleSystem& system)
{
    system.GetEmissionModule().CheckConsistency();
}

template<FieldOf<float> Field, Settle After>
void SetFloatField(ScriptingObjectPtr wrapper, float value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            if (!FiniteSetterValue(value, "value"))
                return false;
            Field(system) = value;
            // Runs after the store because the rules work on the module's fields, not on the
            // argument. A getter called next may therefore return a corrected number instead of
            // the one the script passed.
            After(system);
            return true;
        });
}
template<FieldOf<float> Field>
float GetFloatField(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr ? Field(*system) : 0.0f;
}
// There is no refusal for integers: an out-of-range value is first stored and then left to the
// settle step, all within one callback and before Set marks the state.
template<FieldOf<int> Field, Settle After>
void SetIntField(ScriptingObjectPtr wrapper, int value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            Field(system) = value;
            After(system);
            return true;
        });
}
template<FieldOf<int> Field>
int GetIntField(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr ? Field(*system) : 0;
}
template<FieldOf<bool> Field, Settle After>
void SetBoolField(ScriptingObjectPtr wrapper, bool value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            Field(system) = value;
            // With NoSettle this does nothing, which suits a flag that no other field depends on
            // for consistency.
            After(system);
            return true;
        });
}
template<FieldOf<bool> Field>
bool GetBoolField(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr && Field(*system);
}

// An object setting stores the instance id of the script object's engine object (0 for null,
// and for an object of another class); the getter answers the referenced object's script
// object, or null once it is gone.
template<class Target>
int InstanceIDOf(ScriptingObjectPtr object)
{
    // Id 0 is the empty reference, so passing null from a script clears the setting.
    if (object == nullptr)
        return 0;
    const Target* target =
        dynamic_object_cast<Target>(static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(object)));
    // An object of another class also yields 0. Such an assignment therefore clears the reference
    // instead of keeping the previous one, and no message is logged.
    return target != nullptr ? target->GetInstanceID() : 0;
}
template<class Target>
ScriptingObjectPtr ScriptObjectOf(const PPtr<Target>& reference)
{
    // The conversion resolves the stored id to a live object each time, so a target destroyed
    // after it was assigned shows up here as null.
    Target* target = reference;
    return target != nullptr ? Scripting::ScriptingWrapperFor(target) : nullptr;
}

template<class Target>
using ReferenceOf = PPtr<Target>& (*)(ParticleSystem&);

template<class Target, ReferenceOf<Target> Field, Settle After>
void SetReference(ScriptingObjectPtr wrapper, ScriptingObjectPtr object)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            // Only the id is kept, so the setting holds no raw pointer that could dangle when the
            // target is destroyed. The write is reported even if the id comes out as 0.
            Field(system) = PPtr<Target>::FromInstanceID(InstanceIDOf<Target>(object));
            After(system);
            return true;
        });
}
template<class Target, ReferenceOf<Target> Field>
ScriptingObjectPtr GetReference(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr ? ScriptObjectOf(Field(*system)) : nullptr;
}

// ---- ranges and vectors ----
template<FieldOf<Vector2f> Field>
void SetRange(ScriptingObjectPtr wrapper, const Vector2f* range)
{
    // Tested outside the callback because the lambda dereferences the pointer.
    if (range == nullptr)
        return;
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            // Both ends are tested before the store, so a bad y cannot leave a new x behind. The
            // test stops at the first bad end, giving one log line at most. Order is not checked:
            // (5, 2) is stored as it stands.
            if (!FiniteSetterValue(range->x, "range") || !FiniteSetterValue(range->y, "range"))
                return false;
            Field(system) = *range;
            return true;
        });
}
template<FieldOf<Vector2f> Field>
void GetRange(ScriptingObjectPtr wrapper, Vector2f* out)
{
    ParticleSystem* system = SystemOf(wrapper);
    // The output is checked on its own because a missing system still writes (0, 0) here, whereas
    // GetBox leaves its output alone in that case.
    if (out == nullptr)
        return;
    *out = system != nullptr ? Field(*system) : Vector2f(0.0f, 0.0f);
}

void SetBox(ScriptingObjectPtr wrapper, const Vector3f* value)
{
    if (value == nullptr)
        return;
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            // The three sides are accepted or refused together. With (1, 2, NaN) the call logs
            // once and neither 1 nor 2 is stored.
            if (!FiniteSetterValue(value->x, "box") || !FiniteSetterValue(value->y, "box") ||
                !FiniteSetterValue(value->z, "box"))
                return false;
            ShapeModule& shape = system.GetShapeModule();
            shape.m_BoxX = value->x;
            shape.m_BoxY = value->y;
            shape.m_BoxZ = value->z;
            // Called once after the three sides are in place, so the rules and the mesh update do
            // not see a mix of old and new sides.
            SettleShape(system);
            return true;
        });
}
void GetBox(ScriptingObjectPtr wrapper, Vector3f* out)
{
    ParticleSystem* system = SystemOf(wrapper);
    // The output keeps its earlier contents when the system is missing, so callers should not take
    // an unchanged vector for a reading.
    if (out == nullptr || system == nullptr)
        return;
    const ShapeModule& shape = system->GetShapeModule();
    *out = Vector3f(shape.m_BoxX, shape.m_BoxY, shape.m_BoxZ);
}

// ---- the inherited-velocity mode ----
// Any mode is accepted; the module ignores the ones it does not know.
void SetInheritMode(ScriptingObjectPtr wrapper, int mode)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            // No settle step follows and true is returned for any mode, so an unknown mode is
            // stored and also marks the system.
            system.GetInheritVelocityModule().SetMode(mode);
            return true;
        });
}
int GetInheritMode(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr ? system->GetInheritVelocityModule().GetMode() : 0;
}

// ---- emission bursts ----
// The script array's elements must be burst records (8 bytes, no references); any other array
// counts as empty.
MonoParticleBurst* BurstElements(MonoArray* array)
{
    // The size and reference tests must pass before the bytes are reinterpreted as records. An
    // empty array gives null as well, so a non-null result means that at least one element can be
    // read.
    if (array == nullptr || array->elementSize != static_cast<int>(sizeof(MonoParticleBurst)) ||
        array->holdsReferences || array->length == 0 || array->data == nullptr)
        return nullptr;
    return reinterpret_cast<MonoParticleBurst*>(array->data.get());
}
// Zero goes together with a null BurstElements. Loops bounded by this capacity therefore never
// touch the null pointer.
size_t BurstCapacity(MonoArray* array)
{
    return BurstElements(array) != nullptr ? static_cast<size_t>(array->length) : 0;
}

// n = size, or the array's length when size is negative or past it; at most four are kept. A
// burst at a time that is not finite refuses the call; negative counts are stored as 0.
void SetBursts(ScriptingObjectPtr wrapper, MonoArray* bursts, int size)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            const size_t length = BurstCapacity(bursts);
            // With an array of 6, a size of -1 or 9 gives n = 6 and then count = 4 on the next
            // line, while a size of 2 gives 2 for both.
            const size_t n = size < 0 || static_cast<size_t>(size) > length ? length : static_cast<size_t>(size);
            const size_t count = std::min<size_t>(n, kMaxNumEmissionBursts);
            // May be null, but then length, n and count are all 0 and neither loop runs. Such a
            // call ends by storing a burst count of 0, which removes the bursts.
            const MonoParticleBurst* elements = BurstElements(bursts);
            // A separate pass over the times comes before any store. If the third of four times
            // were infinite, a single combined loop would already have replaced the first two
            // bursts when it refused.
            for (size_t i = 0; i < count; ++i)
                if (!FiniteSetterValue(elements[i].time, "burst time"))
                    return false;
            ParticleSystemEmissionData& data = system.GetEmissionModule().GetEmissionData();
            for (size_t i = 0; i < count; ++i)
            {
                data.burstTime[i] = elements[i].time;
                // The clamp must come before the cast: -5 cast directly to uint16_t would become
                // 65531 particles, while the clamp turns it into 0.
                data.burstParticleCount[i] = static_cast<uint16_t>(std::max<int16_t>(elements[i].minCount, 0));
                data.burstParticleMaxCount[i] = static_cast<uint16_t>(std::max<int16_t>(elements[i].maxCount, 0));
            }
            // Fits in a byte because count is at most kMaxNumEmissionBursts. Slots past the count
            // keep their old contents; GetBursts stops at burstCount and does not return them.
            data.burstCount = static_cast<uint8_t>(count);
            return true;
        });
}
int GetBursts(ScriptingObjectPtr wrapper, MonoArray* bursts)
{
    ParticleSystem* system = SystemOf(wrapper);
    if (system == nullptr)
        return 0;
    const ParticleSystemEmissionData& data = system->GetEmissionModule().GetEmissionData();
    // The smaller of the two counts protects the script's array. With 4 bursts stored and room for
    // 2, two are copied and 2 is returned; a null or unsuitable array gives 0.
    const size_t count = std::min<size_t>(BurstCapacity(bursts), data.burstCount);
    MonoParticleBurst* elements = BurstElements(bursts);
    // The stored counts are unsigned and the script's are signed. A stored 40000 is capped at
    // 32767, where a plain cast would turn it negative.
    const auto narrow = [](uint16_t value)
    { return static_cast<int16_t>(std::min<int>(value, std::numeric_limits<int16_t>::max())); };
    for (size_t i = 0; i < count; ++i)
        elements[i] = MonoParticleBurst{data.burstTime[i], narrow(data.burstParticleCount[i]),
                                        narrow(data.burstParticleMaxCount[i])};
    return static_cast<int>(count);
}
// Gives the full stored count, which a script can use to size the array before GetBursts, since
// that call copies no more than the array holds.
int GetBurstCount(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr ? system->GetEmissionModule().GetEmissionData().burstCount : 0;
}

// ---- collision planes ----
constexpr int kCollisionPlanes = 6;

// An index outside the range is pulled to the nearest slot without a message: -3 becomes 0 and 9
// becomes 5. Sub-emitter indices are refused instead.
int PlaneSlot(int index)
{
    return std::clamp(index, 0, kCollisionPlanes - 1);
}
void SetPlane(ScriptingObjectPtr wrapper, int index, ScriptingObjectPtr transform)
{
    // Set would ignore a missing system in silence, so this call raises first and then carries out
    // the wait, the write and the marking itself, in the same order.
    ParticleSystem& system = SystemOrRaise(wrapper);
    ParticleSystem::SyncJobs();
    // A null transform, or an object that is not a transform, has id 0 and empties the slot.
    system.GetCollisionModule().SetPlane(PlaneSlot(index),
                                         PPtr<Transform>::FromInstanceID(InstanceIDOf<Transform>(transform)));
    system.GetState().invalidateProcedural = true;
}
ScriptingObjectPtr GetPlane(ScriptingObjectPtr wrapper, int index)
{
    // Raises for a missing system, yet returns null for an empty slot or a destroyed transform, so
    // null here means just the latter two.
    return ScriptObjectOf(SystemOrRaise(wrapper).GetCollisionModule().GetPlane(PlaneSlot(index)));
}
// The wrapper is not looked at, so the call also works for a null module and gives the same number
// for every system.
int GetMaxPlaneCount(ScriptingObjectPtr)
{
    return kCollisionPlanes;
}

// ---- sub-emitters: slots birth 0, 1, collision 0, 1, death 0, 1 ----
// Scripts reach indices 0 and 1 only; another index is refused with a log line.
bool SubEmitterIndex(int index)
{
    // Each type owns two neighbouring slots, so a larger index would spill into the next pair:
    // type 0 with index 2 would give 0 * 2 + 2 = 2, the first slot of type 1.
    if (index == 0 || index == 1)
        return true;
    ErrorString(("A sub-emitter index must be 0 or 1; " + std::to_string(index) + " was refused").c_str());
    return false;
}
template<int kType>
void SetSubEmitter(ScriptingObjectPtr wrapper, int index, ScriptingObjectPtr child)
{
    ParticleSystem& system = SystemOrRaise(wrapper);
    // Comes after SystemOrRaise, so a missing system raises even when the index is bad too. A
    // refused index returns before the wait for jobs.
    if (!SubEmitterIndex(index))
        return;
    ParticleSystem::SyncJobs();
    // Type 1 with index 1 gives 1 * 2 + 1 = slot 3. A null child has id 0 and empties its slot.
    system.GetSubModule().SetSlot(kType * 2 + index,
                                  PPtr<ParticleSystem>::FromInstanceID(InstanceIDOf<ParticleSystem>(child)));
}
template<int kType>
ScriptingObjectPtr GetSubEmitter(ScriptingObjectPtr wrapper, int index)
{
    ParticleSystem& system = SystemOrRaise(wrapper);
    if (!SubEmitterIndex(index))
        return nullptr;
    // Must use the same slot formula as SetSubEmitter, or a script would read back another type's
    // child. An empty slot and a destroyed child both give null.
    return ScriptObjectOf(system.GetSubModule().GetSlot(kType * 2 + index));
}

// ---- the texture sheet ----
void SetTilesX(ScriptingObjectPtr wrapper, int value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            UVModule& sheet = system.GetUVModule();
            // SetTiles takes both counts at once, so the current y count is read and passed back
            // to leave it unchanged.
            sheet.SetTiles(value, sheet.GetTilesY());
            SettleSheet(system);
            return true;
        });
}
void SetTilesY(ScriptingObjectPtr wrapper, int value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            UVModule& sheet = system.GetUVModule();
            // The mirror of SetTilesX: here the x count is carried over. Swapping the two
            // arguments would write the new value to the wrong axis.
            sheet.SetTiles(sheet.GetTilesX(), value);
            SettleSheet(system);
            return true;
        });
}
// Stored as a float; read back truncated toward zero.
void SetCycleCount(ScriptingObjectPtr wrapper, int value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            // A float holds whole numbers exactly up to 16777216, so 16777217 would be stored as
            // 16777216. Ordinary counts come back unchanged unless the settle step alters them.
            system.GetUVModule().SetCycles(static_cast<float>(value));
            SettleSheet(system);
            return true;
        });
}
int GetCycleCount(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    // The stored float may hold a fraction, since it is a float in the module: 2.75 reads as 2,
    // and -0.5 reads as 0.
    return system != nullptr ? static_cast<int>(std::trunc(system->GetUVModule().GetCycles())) : 0;
}
// For sheet settings that have an accessor taking one int but still need the sheet's rules
// afterwards, which SetInt does not run.
template<void (UVModule::*Write)(int)>
void SetSheetInt(ScriptingObjectPtr wrapper, int value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            (system.GetUVModule().*Write)(value);
            SettleSheet(system);
            return true;
        });
}

// ---- the fields ----
void NoSettle(ParticleSystem&) {}

// clang-format off
int& EmissionType(ParticleSystem& s) { return s.GetEmissionModule().GetEmissionData().type; }
// Like its neighbours, this returns a reference into the live module, not a copy. Assigning
// through it changes the system at once, so writes belong inside a Set callback, after the wait
// for jobs.
MinMaxCurve& EmissionRate(ParticleSystem& s) { return s.GetEmissionModule().GetEmissionData().rate; }
int& ShapeType(ParticleSystem& s) { return s.GetShapeModule().m_Type; }
bool& ShapeRandomDirection(ParticleSystem& s) { return s.GetShapeModule().m_RandomDirection; }
float& ShapeRadius(ParticleSystem& s) { return s.GetShapeModule().m_Radius; }
float& ShapeAngle(ParticleSystem& s) { return s.GetShapeModule().m_Angle; }
float& ShapeLength(ParticleSystem& s) { return s.GetShapeModule().m_Length; }
float& ShapeNormalOffset(ParticleSystem& s) { return s.GetShapeModule().m_MeshNormalOffset; }
float& ShapeArc(ParticleSystem& s) { return s.GetShapeModule().m_Arc; }
// The script's mesh shape type is kept in the placement mode field, so the two names refer to one
// setting.
int& ShapeMeshShapeType(ParticleSystem& s) { return s.GetShapeModule().m_PlacementMode; }
PPtr<Mesh>& ShapeMesh(ParticleSystem& s) { return s.GetShapeModule().m_Mesh; }
PPtr<MeshRenderer>& ShapeMeshRenderer(ParticleSystem& s) { return s.GetShapeModule().m_MeshRenderer; }
PPtr<SkinnedMeshRenderer>& ShapeSkinnedMeshRenderer(ParticleSystem& s) { return s.GetShapeModule().m_SkinnedMeshRenderer; }
bool& ShapeUseMeshMaterialIndex(ParticleSystem& s) { return s.GetShapeModule().m_UseMeshMaterialIndex; }
int& ShapeMeshMaterialIndex(ParticleSystem& s) { return s.GetShapeModule().m_MeshMaterialIndex; }
bool& ShapeUseMeshColors(ParticleSystem& s) { return s.GetShapeModule().m_UseMeshColors; }
// The gradient and range functions go through the module's accessor instead of a public field, but
// they too must return a reference for the setters to write through.
MinMaxGradient& ColorOverLifetime(ParticleSystem& s) { return s.GetColorModule().GetGradient(); }
MinMaxGradient& ColorBySpeed(ParticleSystem& s) { return s.GetColorBySpeedModule().GetGradient(); }
Vector2f& ColorBySpeedRange(ParticleSystem& s) { return s.GetColorBySpeedModule().GetRange(); }
Vector2f& SizeBySpeedRange(ParticleSystem& s) { return s.GetSizeBySpeedModule().GetRange(); }
Vector2f& RotationBySpeedRange(ParticleSystem& s) { return s.GetRotationBySpeedModule().GetRange(); }
// clang-format on

template<CurveField Field>
void BindCurve(InternalCallBinder<void>& binder, const char* module, const char* stem, const char* property)
{
    // The name lives as long as the process: every binding of the same setting writes the same.
    static std::string s_Name;
    // The static string belongs to this one Field, because each instantiation of the template has
    // its own. Two settings cannot overwrite each other's name.
    s_Name = std::string(module) + "." + property;
    // Taken again after each assignment, since assigning to a string may move its buffer and leave
    // an older pointer invalid.
    g_CurveName<Field> = s_Name.c_str();
    // The stem names the internal calls while the property appears in messages. Stem "EnergyLoss"
    // with property "lifetimeLoss" binds SetEnergyLoss and GetEnergyLoss. The built names are
    // temporaries that last until the end of this statement.
    binder.Static<&SetCurveAt<Field>>((std::string("Set") + stem).c_str())
        .template Static<&GetCurveAt<Field>>((std::string("Get") + stem).c_str());
}
template<GradientField Field>
void BindGradient(InternalCallBinder<void>& binder, const char* module, const char* property)
{
    static std::string s_Name;
    s_Name = std::string(module) + "." + property;
    g_GradientName<Field> = s_Name.c_str();
    // The call names are fixed, unlike those of curves, so a script class has room for one
    // gradient bound through this function.
    binder.Static<&SetGradientAt<Field>>("SetColor").template Static<&GetGradientAt<Field>>("GetColor");
}

template<class Module, ModuleOf<Module> Get>
void BindEnabled(InternalCallBinder<void>& binder)
{
    binder.Static<&SetEnabled<Module, Get>>("SetEnabled").template Static<&GetEnabled<Module, Get>>("GetEnabled");
}

template<FieldOf<Vector2f> Field>
void BindRange(InternalCallBinder<void>& binder)
{
    // The prefixed names are used for the calls that pass a vector by pointer, here and for the
    // shape's box. The rest of the bindings use plain names.
    binder.Static<&SetRange<Field>>("INTERNAL_CALL_SetRange").template Static<&GetRange<Field>>("INTERNAL_CALL_GetRange");
}

// The call stems stay X, Y and Z for each module, while the property names vary: the velocity
// limit passes limitX, limitY and limitZ so that its messages match what scripts see.
template<class Module, ModuleOf<Module> Get>
void BindAxes(InternalCallBinder<void>& binder, const char* module, const char* const (&properties)[3])
{
    BindCurve<&CurveOf<Module, Get, &Module::GetXCurve>>(binder, module, "X", properties[0]);
    BindCurve<&CurveOf<Module, Get, &Module::GetYCurve>>(binder, module, "Y", properties[1]);
    BindCurve<&CurveOf<Module, Get, &Module::GetZCurve>>(binder, module, "Z", properties[2]);
}

// Works for a module that has both SetInWorldSpace and GetInWorldSpace; a type without them fails
// to compile instead of failing at run time.
template<class Module, ModuleOf<Module> Get>
void BindWorldSpace(InternalCallBinder<void>& binder)
{
    binder.Static<&SetFlag<Module, Get, &Module::SetInWorldSpace>>("SetWorldSpace")
        .template Static<&GetFlag<Module, Get, &Module::GetInWorldSpace>>("GetWorldSpace");
}

// The rotation modules keep the z axis as their one curve.
template<class Module, ModuleOf<Module> Get>
void BindRotationAxes(InternalCallBinder<void>& binder, const char* module)
{
    BindCurve<&CurveOf<Module, Get, &Module::GetXCurve>>(binder, module, "X", "x");
    BindCurve<&CurveOf<Module, Get, &Module::GetYCurve>>(binder, module, "Y", "y");
    // GetCurve takes the place of the GetZCurve that BindAxes asks for, which is why the rotation
    // modules have their own function.
    BindCurve<&CurveOf<Module, Get, &Module::GetCurve>>(binder, module, "Z", "z");
    binder.Static<&SetFlag<Module, Get, &Module::SetSeparateAxes>>("SetSeparateAxes")
        .template Static<&GetFlag<Module, Get, &Module::GetSeparateAxes>>("GetSeparateAxes");
}

// "ShapeModule" gives "OrvaneEngine.ParticleSystem/ShapeModule". The slash marks a class nested in
// ParticleSystem, as in Mono's type names.
std::string ModuleClass(const char* module)
{
    return std::string("OrvaneEngine.ParticleSystem/") + module;
}

void BindEmission()
{
    const char* const module = "EmissionModule";
    // Declared before the binder and so destroyed after it, which keeps the name valid for as long
    // as the binder lives. The other bind blocks follow the same order.
    const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
    BindEnabled<EmissionModule, &ParticleSystem::GetEmissionModule>(binder);
    BindCurve<&EmissionRate>(binder, module, "Rate", "rate");
    // The type is the one setting in this chain with a settle step. The burst calls have their own
    // functions because they copy whole arrays.
    binder.Static<&SetIntField<&EmissionType, &SettleEmission>>("SetType")
        .Static<&GetIntField<&EmissionType>>("GetType")
        .Static<&GetBurstCount>("GetBurstCount")
        .Static<&SetBursts>("SetBursts")
        .Static<&GetBursts>("GetBursts");
}

void BindShape()
{
    const std::string className = ModuleClass("ShapeModule");
        InternalCallBinder<void> binder(className);
    BindEnabled<ShapeModule, &ParticleSystem::GetShapeModule>(binder);
    // Each setter in this chain names its field and its settle step. Random direction alone uses
    // NoSettle; the others rerun the shape's rules and refresh the cached mesh, even for a plain
    // number such as the radius. A new field that affects either should use SettleShape.
    binder.Static<&SetIntField<&ShapeType, &SettleShape>>("SetShapeType")
        .Static<&GetIntField<&ShapeType>>("GetShapeType")
        .Static<&SetBoolField<&ShapeRandomDirection, &NoSettle>>("SetRandomDirection")
        .Static<&GetBoolField<&ShapeRandomDirection>>("GetRandomDirection")
        .Static<&SetFloatField<&ShapeRadius, &SettleShape>>("SetRadius")
        .Static<&GetFloatField<&ShapeRadius>>("GetRadius")
        .Static<&SetFloatField<&ShapeAngle, &SettleShape>>("SetAngle")
        .Static<&GetFloatField<&ShapeAngle>>("GetAngle")
        .Static<&SetFloatField<&ShapeLength, &SettleShape>>("SetLength")
        .Static<&GetFloatField<&ShapeLength>>("GetLength")
        .Static<&SetFloatField<&ShapeNormalOffset, &SettleShape>>("SetNormalOffset")
        .Static<&GetFloatField<&ShapeNormalOffset>>("GetNormalOffset")
        .Static<&SetFloatField<&ShapeArc, &SettleShape>>("SetArc")
        .Static<&GetFloatField<&ShapeArc>>("GetArc")
        .Static<&SetBox>("INTERNAL_CALL_SetBox")
        .Static<&GetBox>("INTERNAL_CALL_GetBox")
        .Static<&SetIntField<&ShapeMeshShapeType, &SettleShape>>("SetMeshShapeType")
        .Static<&GetIntField<&ShapeMeshShapeType>>("GetMeshShapeType")
        .Static<&SetReference<Mesh, &ShapeMesh, &SettleShape>>("SetMesh")
        .Static<&GetReference<Mesh, &ShapeMesh>>("GetMesh")
        .Static<&SetReference<MeshRenderer, &ShapeMeshRenderer, &SettleShape>>("SetMeshRenderer")
        .Static<&GetReference<MeshRenderer, &ShapeMeshRenderer>>("GetMeshRenderer")
        .Static<&SetReference<SkinnedMeshRenderer, &ShapeSkinnedMeshRenderer, &SettleShape>>("SetSkinnedMeshRenderer")
        .Static<&GetReference<SkinnedMeshRenderer, &ShapeSkinnedMeshRenderer>>("GetSkinnedMeshRenderer")
        .Static<&SetBoolField<&ShapeUseMeshMaterialIndex, &SettleShape>>("SetUseMeshMaterialIndex")
        .Static<&GetBoolField<&ShapeUseMeshMaterialIndex>>("GetUseMeshMaterialIndex")
        .Static<&SetIntField<&ShapeMeshMaterialIndex, &SettleShape>>("SetMeshMaterialIndex")
        .Static<&GetIntField<&ShapeMeshMaterialIndex>>("GetMeshMaterialIndex")
        .Static<&SetBoolField<&ShapeUseMeshColors, &SettleShape>>("SetUseMeshColors")
        .Static<&GetBoolField<&ShapeUseMeshColors>>("GetUseMeshColors");
}

// Each script class gets its own block, so its binder is gone before the next one is created and a
// call cannot be bound to the wrong class by reusing a name.
void BindVelocityModules()
{
    {
        const char* const module = "VelocityOverLifetimeModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<VelocityModule, &ParticleSystem::GetVelocityModule>(binder);
        BindAxes<VelocityModule, &ParticleSystem::GetVelocityModule>(binder, module, {"x", "y", "z"});
        BindWorldSpace<VelocityModule, &ParticleSystem::GetVelocityModule>(binder);
    }
    {
        const char* const module = "ForceOverLifetimeModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<ForceModule, &ParticleSystem::GetForceModule>(binder);
        BindAxes<ForceModule, &ParticleSystem::GetForceModule>(binder, module, {"x", "y", "z"});
        BindWorldSpace<ForceModule, &ParticleSystem::GetForceModule>(binder);
        // The script's "randomized" setting maps to the module's per-frame randomising flag.
        binder
            .Static<&SetFlag<ForceModule, &ParticleSystem::GetForceModule, &ForceModule::SetRandomizePerFrame>>(
                "SetRandomized")
            .Static<&GetFlag<ForceModule, &ParticleSystem::GetForceModule, &ForceModule::GetRandomizePerFrame>>(
                "GetRandomized");
    }
    {
        const std::string className = ModuleClass("ExternalForcesModule");
        InternalCallBinder<void> binder(className);
        BindEnabled<ExternalForcesModule, &ParticleSystem::GetExternalForcesModule>(binder);
        // The multiplier is tested for being finite and is otherwise stored as given, negative
        // values included, as far as this layer is concerned.
        binder
            .Static<&SetFloat<ExternalForcesModule, &ParticleSystem::GetExternalForcesModule,
                              &ExternalForcesModule::SetMultiplier>>("SetMultiplier")
            .Static<&GetFloat<ExternalForcesModule, &ParticleSystem::GetExternalForcesModule,
                              &ExternalForcesModule::GetMultiplier>>("GetMultiplier");
    }
    {
        const char* const module = "InheritVelocityModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<InheritVelocityModule, &ParticleSystem::GetInheritVelocityModule>(binder);
        // The mode has its own pair of functions, so it does not pass through SetInt, though it is
        // likewise handed to the module without a range check.
        binder.Static<&SetInheritMode>("SetMode").Static<&GetInheritMode>("GetMode");
        BindCurve<&CurveOf<InheritVelocityModule, &ParticleSystem::GetInheritVelocityModule,
                           &InheritVelocityModule::GetCurve>>(binder, module, "Curve", "curve");
    }
    {
        const char* const module = "LimitVelocityOverLifetimeModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        using Clamp = ClampVelocityModule;
        // Must be constexpr, since the member pointer is used as a template argument in the
        // bindings that follow.
        constexpr ModuleOf<Clamp> kClamp = &ParticleSystem::GetClampVelocityModule;
        BindEnabled<Clamp, kClamp>(binder);
        BindAxes<Clamp, kClamp>(binder, module, {"limitX", "limitY", "limitZ"});
        BindWorldSpace<Clamp, kClamp>(binder);
        // The single limit is the module's magnitude curve. The calls are SetMagnitude and
        // GetMagnitude, but a refusal names LimitVelocityOverLifetimeModule.limit.
        BindCurve<&CurveOf<Clamp, kClamp, &Clamp::GetMagnitude>>(binder, module, "Magnitude", "limit");
        // Dampen is a plain float here, whereas the collision module's setting of the same name is
        // a curve, so the two take different setters and different checks.
        binder.Static<&SetFloat<Clamp, kClamp, &Clamp::SetDampen>>("SetDampen")
            .Static<&GetFloat<Clamp, kClamp, &Clamp::GetDampen>>("GetDampen")
            .Static<&SetFlag<Clamp, kClamp, &Clamp::SetSeparateAxis>>("SetSeparateAxes")
            .Static<&GetFlag<Clamp, kClamp, &Clamp::GetSeparateAxis>>("GetSeparateAxes");
    }
}

void BindLookModules()
{
    {
        const char* const module = "ColorOverLifetimeModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<ColorModule, &ParticleSystem::GetColorModule>(binder);
        BindGradient<&ColorOverLifetime>(binder, module, "color");
    }
    {
        const char* const module = "ColorBySpeedModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<ColorBySpeedModule, &ParticleSystem::GetColorBySpeedModule>(binder);
        // Shares the call names SetColor and GetColor with the lifetime colour. They do not clash
        // because the script classes differ, and each has its own Field and message name.
        BindGradient<&ColorBySpeed>(binder, module, "color");
        BindRange<&ColorBySpeedRange>(binder);
    }
    {
        const char* const module = "SizeOverLifetimeModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<SizeModule, &ParticleSystem::GetSizeModule>(binder);
        BindCurve<&CurveOf<SizeModule, &ParticleSystem::GetSizeModule, &SizeModule::GetCurve>>(binder, module, "Size",
                                                                                                "size");
    }
    {
        const char* const module = "SizeBySpeedModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<SizeBySpeedModule, &ParticleSystem::GetSizeBySpeedModule>(binder);
        // Size has one curve in both of its modules, so it is bound directly and not through
        // BindAxes.
        BindCurve<&CurveOf<SizeBySpeedModule, &ParticleSystem::GetSizeBySpeedModule, &SizeBySpeedModule::GetCurve>>(
            binder, module, "Size", "size");
        BindRange<&SizeBySpeedRange>(binder);
    }
    {
        const char* const module = "RotationOverLifetimeModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<RotationModule, &ParticleSystem::GetRotationModule>(binder);
        BindRotationAxes<RotationModule, &ParticleSystem::GetRotationModule>(binder, module);
    }
    {
        const char* const module = "RotationBySpeedModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<RotationBySpeedModule, &ParticleSystem::GetRotationBySpeedModule>(binder);
        BindRotationAxes<RotationBySpeedModule, &ParticleSystem::GetRotationBySpeedModule>(binder, module);
        // The range is bound for the by-speed modules, colour, size and rotation alike, and not
        // for their over-lifetime counterparts.
        BindRange<&RotationBySpeedRange>(binder);
    }
    {
        const char* const module = "TextureSheetAnimationModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        BindEnabled<UVModule, &ParticleSystem::GetUVModule>(binder);
        using Sheet = UVModule;
        constexpr ModuleOf<Sheet> kSheet = &ParticleSystem::GetUVModule;
        // The tile counts have their own setters because the module changes both at once, but
        // their getters fit the general GetInt. The animation type and row index use SetSheetInt
        // to get the settle step.
        binder.Static<&SetTilesX>("SetNumTilesX")
            .Static<&GetInt<Sheet, kSheet, int, &Sheet::GetTilesX>>("GetNumTilesX")
            .Static<&SetTilesY>("SetNumTilesY")
            .Static<&GetInt<Sheet, kSheet, int, &Sheet::GetTilesY>>("GetNumTilesY")
            .Static<&SetSheetInt<&Sheet::SetAnimationType>>("SetAnimationType")
            .Static<&GetInt<Sheet, kSheet, int, &Sheet::GetAnimationType>>("GetAnimationType")
            .Static<&SetFlag<Sheet, kSheet, &Sheet::SetRandomRow>>("SetUseRandomRow")
            .Static<&GetFlag<Sheet, kSheet, &Sheet::GetRandomRow>>("GetUseRandomRow")
            .Static<&SetCycleCount>("SetCycleCount")
            .Static<&GetCycleCount>("GetCycleCount")
            .Static<&SetSheetInt<&Sheet::SetRowIndex>>("SetRowIndex")
            .Static<&GetInt<Sheet, kSheet, int, &Sheet::GetRowIndex>>("GetRowIndex");
        BindCurve<&CurveOf<Sheet, kSheet, &Sheet::GetFrameOverTime>>(binder, module, "FrameOverTime", "frameOverTime");
    }
}

void BindCollisionAndSubEmitters()
{
    {
        const char* const module = "CollisionModule";
        const std::string className = ModuleClass(module);
        InternalCallBinder<void> binder(className);
        using Collision = CollisionModule;
        constexpr ModuleOf<Collision> kCollision = &ParticleSystem::GetCollisionModule;
        BindEnabled<Collision, kCollision>(binder);
        BindCurve<&CurveOf<Collision, kCollision, &Collision::GetDampen>>(binder, module, "Dampen", "dampen");
        BindCurve<&CurveOf<Collision, kCollision, &Collision::GetBounce>>(binder, module, "Bounce", "bounce");
        // The script property is lifetimeLoss while the calls and the module say energy loss, so a
        // message and a call name for this setting differ.
        BindCurve<&CurveOf<Collision, kCollision, &Collision::GetEnergyLossOnCollision>>(binder, module, "EnergyLoss",
                                                                                         "lifetimeLoss");
        // These integers and flags go straight to the module's setters with no settle step, and
        // the floats are checked only for being finite. The collision mask is the one setting here
        // bound with uint32_t, so that its top bit passes through the int argument.
        binder.Static<&SetInt<Collision, kCollision, int, &Collision::SetType>>("SetType")
            .Static<&GetInt<Collision, kCollision, int, &Collision::GetType>>("GetType")
            .Static<&SetInt<Collision, kCollision, int, &Collision::SetCollisionMode>>("SetMode")
            .Static<&GetInt<Collision, kCollision, int, &Collision::GetCollisionMode>>("GetMode")
            .Static<&SetFloat<Collision, kCollision, &Collision::SetMinKillSpeed>>("SetMinKillSpeed")
            .Static<&GetFloat<Collision, kCollision, &Collision::GetMinKillSpeed>>("GetMinKillSpeed")
            .Static<&SetInt<Collision, kCollision, uint32_t, &Collision::SetCollidesWith>>("SetCollidesWith")
            .Static<&GetInt<Collision, kCollision, uint32_t, &Collision::GetCollidesWith>>("GetCollidesWith")
            .Static<&SetFlag<Collision, kCollision, &Collision::SetCollidesWithDynamic>>("SetEnableDynamicColliders")
            .Static<&GetFlag<Collision, kCollision, &Collision::GetCollidesWithDynamic>>("GetEnableDynamicColliders")
            .Static<&SetFlag<Collision, kCollision, &Collision::SetInteriorCollisions>>("SetEnableInteriorCollisions")
            .Static<&GetFlag<Collision, kCollision, &Collision::GetInteriorCollisions>>("GetEnableInteriorCollisions")
            .Static<&SetInt<Collision, kCollision, int, &Collision::SetMaxCollisionShapes>>("SetMaxCollisionShapes")
            .Static<&GetInt<Collision, kCollision, int, &Collision::GetMaxCollisionShapes>>("GetMaxCollisionShapes")
            .Static<&SetInt<Collision, kCollision, int, &Collision::SetQuality>>("SetQuality")
            .Static<&GetInt<Collision, kCollision, int, &Collision::GetQuality>>("GetQuality")
            .Static<&SetFloat<Collision, kCollision, &Collision::SetVoxelSize>>("SetVoxelSize")
            .Static<&GetFloat<Collision, kCollision, &Collision::GetVoxelSize>>("GetVoxelSize")
            .Static<&SetFloat<Collision, kCollision, &Collision::SetRadiusScale>>("SetRadiusScale")
            .Static<&GetFloat<Collision, kCollision, &Collision::GetRadiusScale>>("GetRadiusScale")
            .Static<&SetFlag<Collision, kCollision, &Collision::SetCollisionMessages>>("SetUsesCollisionMessages")
            .Static<&GetFlag<Collision, kCollision, &Collision::GetCollisionMessages>>("GetUsesCollisionMessages")
            .Static<&SetPlane>("SetPlane")
            .Static<&GetPlane>("GetPlane")
            .Static<&GetMaxPlaneCount>("GetMaxPlaneCount");
    }
    {
        const std::string className = ModuleClass("SubEmittersModule");
        InternalCallBinder<void> binder(className);
        BindEnabled<SubModule, &ParticleSystem::GetSubModule>(binder);
        // The type constants are used in the slot arithmetic, so their values must stay in step
        // with the slot order of birth, collision and death. Renumbering them would move the
        // children to other slots.
        binder.Static<&SetSubEmitter<kParticleSystemSubTypeBirth>>("SetBirth")
            .Static<&GetSubEmitter<kParticleSystemSubTypeBirth>>("GetBirth")
            .Static<&SetSubEmitter<kParticleSystemSubTypeCollision>>("SetCollision")
            .Static<&GetSubEmitter<kParticleSystemSubTypeCollision>>("GetCollision")
            .Static<&SetSubEmitter<kParticleSystemSubTypeDeath>>("SetDeath")
            .Static<&GetSubEmitter<kParticleSystemSubTypeDeath>>("GetDeath");
    }
}
} // namespace
} // namespace ParticleSystemModuleBindings

// The five groups bind separate script classes, so their order does not matter. Until a setting
// has been bound here, its refusal messages show the general default name.
void RegisterParticleSystemModuleBindings()
{
    using namespace ParticleSystemModuleBindings;
    BindEmission();
    BindShape();
    BindVelocityModules();
    BindLookModules();
    BindCollisionAndSubEmitters();
}
