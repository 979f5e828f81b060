#include "Runtime/ParticleSystem/ParticleSystemModuleBindings.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <string>

namespace ParticleSystemModuleBindings
{
namespace
{
ParticleSystem* SystemOf(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return dynamic_object_cast<ParticleSystem>(
        static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper)));
}

// A setter waits for the system's jobs, writes, and keeps the system off the procedural path
// until its next restart; a write that refuses its value changes nothing.
template<class Write>
void Set(ScriptingObjectPtr wrapper, Write&& write)
{
    ParticleSystem* system = SystemOf(wrapper);
    if (system == nullptr)
        return;
    ParticleSystem::SyncJobs();
    if (write(*system))
        system->GetState().invalidateProcedural = true;
}

bool FiniteSetterValue(float value, const char* what)
{
    if (std::isfinite(value))
        return true;
    const std::string message = std::string("A particle module's ") + what +
                                " was given a value that is not a finite number; it was left unchanged";
    ErrorString(message.c_str());
    return false;
}

template<class Module>
using ModuleOf = Module& (ParticleSystem::*)();

template<class Module, ModuleOf<Module> Get>
void SetEnabled(ScriptingObjectPtr wrapper, bool value)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            (system.*Get)().SetEnabled(value);
            return true;
        });
}
template<class Module, ModuleOf<Module> Get>
bool GetEnabled(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr && (system->*Get)().GetEnabled();
}

template<class Module, ModuleOf<Module> Get, MinMaxCurve& (Module::*Curve)()>
void SetCurve(ScriptingObjectPtr wrapper, MonoMinMaxCurve* value)
{
    if (value == nullptr)
        return;
    Set(wrapper, [&](ParticleSystem& system) { return WriteMinMaxCurve(*value, ((system.*Get)().*Curve)()); });
}
template<class Module, ModuleOf<Module> Get, MinMaxCurve& (Module::*Curve)()>
void GetCurve(ScriptingObjectPtr wrapper, MonoMinMaxCurve* out)
{
    ParticleSystem* system = SystemOf(wrapper);
    if (system == nullptr || out == nullptr)
        return;
    ReadMinMaxCurve(((system->*Get)().*Curve)(), *out);
}

template<class Module, ModuleOf<Module> Get, void (Module::*Write)(bool)>
void SetFlag(ScriptingObjectPtr wrapper, bool value)
{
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
    return system != nullptr ? ((system->*Get)().*Read)() : 0.0f;
}

// Any mode is accepted; the module ignores the ones it does not know.
void SetInheritMode(ScriptingObjectPtr wrapper, int mode)
{
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            system.GetInheritVelocityModule().SetMode(mode);
            return true;
        });
}
int GetInheritMode(ScriptingObjectPtr wrapper)
{
    ParticleSystem* system = SystemOf(wrapper);
    return system != nullptr ? system->GetInheritVelocityModule().GetMode() : 0;
}

// The speed range is stored as given; a range whose ends meet or cross is read with the
// zero-width rule.
void SetSizeBySpeedRange(ScriptingObjectPtr wrapper, const Vector2f* range)
{
    if (range == nullptr)
        return;
    Set(wrapper,
        [&](ParticleSystem& system)
        {
            if (!FiniteSetterValue(range->x, "range") || !FiniteSetterValue(range->y, "range"))
                return false;
            system.GetSizeBySpeedModule().GetRange() = *range;
            return true;
        });
}
void GetSizeBySpeedRange(ScriptingObjectPtr wrapper, Vector2f* out)
{
    ParticleSystem* system = SystemOf(wrapper);
    if (out == nullptr)
        return;
    *out = system != nullptr ? system->GetSizeBySpeedModule().GetRange() : Vector2f(0.0f, 0.0f);
}

template<class Module, ModuleOf<Module> Get>
InternalCallBinder<void>& BindEnabled(InternalCallBinder<void>& binder)
{
    return binder.Static<&SetEnabled<Module, Get>>("SetEnabled")
        .template Static<&GetEnabled<Module, Get>>("GetEnabled");
}

template<class Module, ModuleOf<Module> Get, MinMaxCurve& (Module::*Curve)()>
InternalCallBinder<void>& BindCurve(InternalCallBinder<void>& binder, const char* set, const char* get)
{
    return binder.Static<&SetCurve<Module, Get, Curve>>(set).template Static<&GetCurve<Module, Get, Curve>>(get);
}

template<class Module, ModuleOf<Module> Get>
void BindAxes(InternalCallBinder<void>& binder)
{
    BindCurve<Module, Get, &Module::GetXCurve>(binder, "SetX", "GetX");
    BindCurve<Module, Get, &Module::GetYCurve>(binder, "SetY", "GetY");
    BindCurve<Module, Get, &Module::GetZCurve>(binder, "SetZ", "GetZ");
    binder.Static<&SetFlag<Module, Get, &Module::SetInWorldSpace>>("SetWorldSpace")
        .template Static<&GetFlag<Module, Get, &Module::GetInWorldSpace>>("GetWorldSpace");
}
} // namespace
} // namespace ParticleSystemModuleBindings

void RegisterParticleSystemModuleBindings()
{
    using namespace ParticleSystemModuleBindings;
    {
        InternalCallBinder<void> binder("OrvaneEngine.ParticleSystem/VelocityOverLifetimeModule");
        BindEnabled<VelocityModule, &ParticleSystem::GetVelocityModule>(binder);
        BindAxes<VelocityModule, &ParticleSystem::GetVelocityModule>(binder);
    }
    {
        InternalCallBinder<void> binder("OrvaneEngine.ParticleSystem/ForceOverLifetimeModule");
        BindEnabled<ForceModule, &ParticleSystem::GetForceModule>(binder);
        BindAxes<ForceModule, &ParticleSystem::GetForceModule>(binder);
        binder
            .Static<&SetFlag<ForceModule, &ParticleSystem::GetForceModule, &ForceModule::SetRandomizePerFrame>>(
                "SetRandomized")
            .Static<&GetFlag<ForceModule, &ParticleSystem::GetForceModule, &ForceModule::GetRandomizePerFrame>>(
                "GetRandomized");
    }
    {
        InternalCallBinder<void> binder("OrvaneEngine.ParticleSystem/ExternalForcesModule");
        BindEnabled<ExternalForcesModule, &ParticleSystem::GetExternalForcesModule>(binder);
        binder
            .Static<&SetFloat<ExternalForcesModule, &ParticleSystem::GetExternalForcesModule,
                              &ExternalForcesModule::SetMultiplier>>("SetMultiplier")
            .Static<&GetFloat<ExternalForcesModule, &ParticleSystem::GetExternalForcesModule,
                              &ExternalForcesModule::GetMultiplier>>("GetMultiplier");
    }
    {
        InternalCallBinder<void> binder("OrvaneEngine.ParticleSystem/InheritVelocityModule");
        BindEnabled<InheritVelocityModule, &ParticleSystem::GetInheritVelocityModule>(binder);
        binder.Static<&SetInheritMode>("SetMode").Static<&GetInheritMode>("GetMode");
        BindCurve<InheritVelocityModule, &ParticleSystem::GetInheritVelocityModule, &InheritVelocityModule::GetCurve>(
            binder, "SetCurve", "GetCurve");
    }
    {
        InternalCallBinder<void> binder("OrvaneEngine.ParticleSystem/LimitVelocityOverLifetimeModule");
        using Clamp = ClampVelocityModule;
        constexpr ModuleOf<Clamp> kClamp = &ParticleSystem::GetClampVelocityModule;
        BindEnabled<Clamp, kClamp>(binder);
        BindAxes<Clamp, kClamp>(binder);
        BindCurve<Clamp, kClamp, &Clamp::GetMagnitude>(binder, "SetMagnitude", "GetMagnitude");
        binder.Static<&SetFloat<Clamp, kClamp, &Clamp::SetDampen>>("SetDampen")
            .Static<&GetFloat<Clamp, kClamp, &Clamp::GetDampen>>("GetDampen")
            .Static<&SetFlag<Clamp, kClamp, &Clamp::SetSeparateAxis>>("SetSeparateAxes")
            .Static<&GetFlag<Clamp, kClamp, &Clamp::GetSeparateAxis>>("GetSeparateAxes");
    }
    {
        InternalCallBinder<void> binder("OrvaneEngine.ParticleSystem/SizeOverLifetimeModule");
        BindEnabled<SizeModule, &ParticleSystem::GetSizeModule>(binder);
        BindCurve<SizeModule, &ParticleSystem::GetSizeModule, &SizeModule::GetCurve>(binder, "SetSize", "GetSize");
    }
    {
        InternalCallBinder<void> binder("OrvaneEngine.ParticleSystem/SizeBySpeedModule");
        BindEnabled<SizeBySpeedModule, &ParticleSystem::GetSizeBySpeedModule>(binder);
        BindCurve<SizeBySpeedModule, &ParticleSystem::GetSizeBySpeedModule, &SizeBySpeedModule::GetCurve>(
            binder, "SetSize", "GetSize");
        binder.Static<&SetSizeBySpeedRange>("INTERNAL_CALL_SetRange")
            .Static<&GetSizeBySpeedRange>("INTERNAL_CALL_GetRange");
    }
}
