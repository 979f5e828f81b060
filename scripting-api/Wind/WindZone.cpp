/*
 * Gives scripts checked access to an engine wind zone. Every accessor finds the engine zone from
 * the script wrapper first, so a destroyed zone raises before a value is looked at or stored. The
 * mode is reduced to two values in both directions, and the five float settings share one macro
 * that filters what reaches the engine. Register publishes each pair under the name that scripts
 * call.
 */
#include "scripting-api/Wind/WindZone.h"

#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>

namespace OrvaneEngine
{
::WindZone& WindZoneRef::Native() const
{
    return static_cast<::WindZone&>(NativeObjectOrRaise(GetWrapper()));
}

WindZoneMode WindZoneRef::get_mode() const
{
    // Anything the engine holds besides Spherical reads as Directional, so a script never sees a
    // value outside the enum.
    return Native().GetMode() == ::WindZone::Spherical ? WindZoneMode::Spherical : WindZoneMode::Directional;
}

void WindZoneRef::set_mode(WindZoneMode value) const
{
    ::WindZone& native = Native();
    // A script can cast any integer to the enum, so the value is mapped and not passed through: 1
    // gives Spherical, while -4 or 7 gives Directional.
    const int mode = value == WindZoneMode::Spherical ? ::WindZone::Spherical : ::WindZone::Directional;
    // The comparison uses the mapped mode, so setting -4 on a zone that is already directional
    // does not call SetMode.
    if (native.GetMode() != mode)
        native.SetMode(mode);
}

// One float setting, stored only when finite and different from the stored one.
#define ORVANE_WIND_SETTING(name, Getter, Setter)                                                                      \
    float WindZoneRef::get_##name() const                                                                              \
    {                                                                                                                  \
        return Native().Getter();                                                                                      \
    }                                                                                                                  \
    void WindZoneRef::set_##name(float value) const                                                                    \
    {                                                                                                                  \
        ::WindZone& native = Native();                                                                                 \
        if (!std::isfinite(value))                                                                                     \
        {                                                                                                              \
            WarningString("WindZone." #name ": a value that is not finite was refused.");                              \
            return;                                                                                                    \
        }                                                                                                              \
        if (native.Getter() != value)                                                                                  \
            native.Setter(value);                                                                                      \
    }

// Each line below makes one getter and setter pair, and the first argument also names the setting
// in the log: radius gives get_radius, set_radius and a warning that starts with
// "WindZone.radius". The finite check has to come before the comparison, because NaN is unequal to
// every number and would otherwise pass as a changed value.
ORVANE_WIND_SETTING(radius, GetRadius, SetRadius)
ORVANE_WIND_SETTING(windMain, GetWindMain, SetWindMain)
ORVANE_WIND_SETTING(windTurbulence, GetWindTurbulence, SetWindTurbulence)
ORVANE_WIND_SETTING(windPulseMagnitude, GetWindPulseMagnitude, SetWindPulseMagnitude)
ORVANE_WIND_SETTING(windPulseFrequency, GetWindPulseFrequency, SetWindPulseFrequency)
#undef ORVANE_WIND_SETTING

void WindZoneRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "WindZone").Parent(EngineClass("Component"));
    builder.Sealed();
    // The binding names below must match the macro's names, since the macro produces the methods
    // that are bound.
    RegisterRendererFaceClass(builder);
    FaceCalls("OrvaneEngine.WindZone")
        .Bind<&WindZoneRef::get_mode>("get_mode")
        .Bind<&WindZoneRef::set_mode>("set_mode")
        .Bind<&WindZoneRef::get_radius>("get_radius")
        .Bind<&WindZoneRef::set_radius>("set_radius")
        .Bind<&WindZoneRef::get_windMain>("get_windMain")
        .Bind<&WindZoneRef::set_windMain>("set_windMain")
        .Bind<&WindZoneRef::get_windTurbulence>("get_windTurbulence")
        .Bind<&WindZoneRef::set_windTurbulence>("set_windTurbulence")
        .Bind<&WindZoneRef::get_windPulseMagnitude>("get_windPulseMagnitude")
        .Bind<&WindZoneRef::set_windPulseMagnitude>("set_windPulseMagnitude")
        .Bind<&WindZoneRef::get_windPulseFrequency>("get_windPulseFrequency")
        .Bind<&WindZoneRef::set_windPulseFrequency>("set_windPulseFrequency");
}
} // namespace OrvaneEngine
