/*
 * Carries script reads and writes of a reverb zone through to the engine's zone object. Native()
 * turns the script wrapper into that object, getters read from it, and setters fetch it before
 * they look at the value. The listed fields are written directly and then need Apply, while the
 * two distances go through the engine's own setters. Accessors and bindings for the listed fields
 * are generated from the two property lists in the header.
 */
#include "scripting-api/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>
#include <string>

namespace OrvaneEngine
{
namespace
{
// On false the setter leaves the old value in place. The test comes before the range step because
// NaN compares false with both ends of a range, so an ordinary clamp can let it through.
bool FiniteZoneValue(float value, const char* property)
{
    if (std::isfinite(value))
        return true;
    WarningString((std::string("AudioReverbZone.") + property + ": a value that is not finite was refused.").c_str());
    return false;
}

// Held to the zone's ranges and heard at once.
void Apply(::AudioReverbZone& zone)
{
    // The order matters: SetFMODValues has to work from the held values, not from what the script
    // passed.
    zone.VerifyValues();
    zone.SetFMODValues();
}
} // namespace

::AudioReverbZone& AudioReverbZone::Native() const
{
    // The cast is unchecked, so the wrapper has to belong to a reverb zone. The leading :: picks
    // the engine's class over the script class of the same name.
    return static_cast<::AudioReverbZone&>(NativeObjectOrRaise(GetWrapper()));
}

float AudioReverbZone::get_minDistance() const
{
    return Native().GetMinDistance();
}

void AudioReverbZone::set_minDistance(float value) const
{
    ::AudioReverbZone& zone = Native();
    if (FiniteZoneValue(value, "minDistance"))
        zone.SetMinDistance(value);
}

float AudioReverbZone::get_maxDistance() const
{
    return Native().GetMaxDistance();
}

void AudioReverbZone::set_maxDistance(float value) const
{
    ::AudioReverbZone& zone = Native();
    if (FiniteZoneValue(value, "maxDistance"))
        zone.SetMaxDistance(value);
}

int AudioReverbZone::get_reverbPreset() const
{
    return Native().GetReverbPreset();
}

void AudioReverbZone::set_reverbPreset(int value) const
{
    ::AudioReverbZone& zone = Native();
    // The preset goes in before Apply, so what it loads is what gets held and sent on. A preset
    // that loads values writes over a decayTime set before it.
    zone.SetReverbPreset(value);
    Apply(zone);
}

// For the pair (decayTime, m_DecayTime) this makes get_decayTime and set_decayTime on
// zone.m_DecayTime, and #name puts "decayTime" into the warning. A refused value returns before
// the write, so Apply does not run either.
#define ORVANE_DEFINE_ZONE_FLOAT(name, field)                                                                          \
    float AudioReverbZone::get_##name() const                                                                          \
    {                                                                                                                  \
        return Native().field;                                                                                         \
    }                                                                                                                  \
    void AudioReverbZone::set_##name(float value) const                                                                \
    {                                                                                                                  \
        ::AudioReverbZone& zone = Native();                                                                            \
        if (!FiniteZoneValue(value, #name))                                                                            \
            return;                                                                                                    \
        zone.field = value;                                                                                            \
        Apply(zone);                                                                                                   \
    }
// Whole numbers have no NaN or infinity, so the value is written as it comes and the range is left
// to Apply.
#define ORVANE_DEFINE_ZONE_INT(name, field)                                                                            \
    int AudioReverbZone::get_##name() const                                                                            \
    {                                                                                                                  \
        return Native().field;                                                                                         \
    }                                                                                                                  \
    void AudioReverbZone::set_##name(int value) const                                                                  \
    {                                                                                                                  \
        ::AudioReverbZone& zone = Native();                                                                            \
        zone.field = value;                                                                                            \
        Apply(zone);                                                                                                   \
    }
// The header declares from these same lists and Register binds from them, so a property added to a
// list is declared, defined and bound together.
ORVANE_REVERB_ZONE_FLOATS(ORVANE_DEFINE_ZONE_FLOAT)
ORVANE_REVERB_ZONE_INTS(ORVANE_DEFINE_ZONE_INT)
#undef ORVANE_DEFINE_ZONE_INT
#undef ORVANE_DEFINE_ZONE_FLOAT

#define ORVANE_BIND_ZONE(name, field)                                                                                  \
    .Bind<&AudioReverbZone::get_##name>("get_" #name).Bind<&AudioReverbZone::set_##name>("set_" #name)

void AudioReverbZone::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "AudioReverbZone").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // Each list entry expands to two .Bind calls with no separator, so the lists and the six calls
    // written out below form one chained expression.
    FaceCalls("OrvaneEngine.AudioReverbZone") ORVANE_REVERB_ZONE_FLOATS(ORVANE_BIND_ZONE)
        ORVANE_REVERB_ZONE_INTS(ORVANE_BIND_ZONE)
        .Bind<&AudioReverbZone::get_minDistance>("get_minDistance")
        .Bind<&AudioReverbZone::set_minDistance>("set_minDistance")
        .Bind<&AudioReverbZone::get_maxDistance>("get_maxDistance")
        .Bind<&AudioReverbZone::set_maxDistance>("set_maxDistance")
        .Bind<&AudioReverbZone::get_reverbPreset>("get_reverbPreset")
        .Bind<&AudioReverbZone::set_reverbPreset>("set_reverbPreset");
}
#undef ORVANE_BIND_ZONE
} // namespace OrvaneEngine
