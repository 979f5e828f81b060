/*
 * Gives scripts the properties of the low-pass, high-pass, distortion, echo, chorus and reverb
 * filters. A generated float setter resolves the native filter, refuses a value that is not
 * finite, stores it and has the filter apply it at once. These properties come from one list per
 * filter, expanded once to define the accessors and once to bind them, so the two stay in step.
 * Properties that need a conversion, a curve or a preset are written by hand. Each Register sets
 * up the managed class and then binds its calls.
 */
#include "scripting-api/Audio/AudioFilters.h"

#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace OrvaneEngine
{
namespace
{
// A false result tells the setter to leave the old value in place. NaN has to be caught here,
// since it compares false with both ends of a range and could pass through a clamp.
bool FiniteFilterValue(float value, const char* filter, const char* property)
{
    if (std::isfinite(value))
        return true;
    WarningString((std::string(filter) + "." + property + ": a value that is not finite was refused.").c_str());
    return false;
}

// The filter holds the value to its range and hands it to its DSP now, not at its next update.
template<class Filter>
void Apply(Filter& filter)
{
    // The order matters: the range is enforced first, so that Update works with the corrected
    // value.
    filter.CheckConsistency();
    filter.Update();
}

// The class setup the six filters share: a sealed class deriving from Behaviour. Only the internal
// calls differ from filter to filter.
void RegisterFilterClass(const char* name)
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", name).Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace

// Defines Native() for one filter. The script class and the engine class have the same name, so
// the leading :: is what selects the engine's.
#define ORVANE_FILTER_NATIVE(Face)                                                                                     \
    ::Face& Face::Native() const                                                                                       \
    {                                                                                                                  \
        return static_cast<::Face&>(NativeObjectOrRaise(GetWrapper()));                                                \
    }
// Defines a getter and setter over a native field. The native filter is resolved before the value
// is tested, so a missing one is reported even when the value would be refused. The class and
// property names also become the text of the warning.
#define ORVANE_DEFINE_FILTER_FLOAT(Face, name, field)                                                                  \
    float Face::get_##name() const                                                                                     \
    {                                                                                                                  \
        return Native().field;                                                                                         \
    }                                                                                                                  \
    void Face::set_##name(float value) const                                                                           \
    {                                                                                                                  \
        ::Face& native = Native();                                                                                     \
        if (!FiniteFilterValue(value, #Face, #name))                                                                   \
            return;                                                                                                    \
        native.field = value;                                                                                          \
        Apply(native);                                                                                                 \
    }
// Expands to calls that start with a dot, so a whole list can follow a FaceCalls expression as one
// chain. The field is not used here; it is a parameter so that the same list fits both macros.
#define ORVANE_BIND_FILTER_FLOAT(Face, name, field) .Bind<&Face::get_##name>("get_" #name).Bind<&Face::set_##name>("set_" #name)

// A list passes only a name and a field to its macro. The pairs below fill in the class, one to
// define and one to bind for each filter.
#define ORVANE_HIGHPASS_DEFINE(name, field) ORVANE_DEFINE_FILTER_FLOAT(AudioHighPassFilter, name, field)
#define ORVANE_HIGHPASS_BIND(name, field) ORVANE_BIND_FILTER_FLOAT(AudioHighPassFilter, name, field)
#define ORVANE_DISTORTION_DEFINE(name, field) ORVANE_DEFINE_FILTER_FLOAT(AudioDistortionFilter, name, field)
#define ORVANE_DISTORTION_BIND(name, field) ORVANE_BIND_FILTER_FLOAT(AudioDistortionFilter, name, field)
#define ORVANE_ECHO_DEFINE(name, field) ORVANE_DEFINE_FILTER_FLOAT(AudioEchoFilter, name, field)
#define ORVANE_ECHO_BIND(name, field) ORVANE_BIND_FILTER_FLOAT(AudioEchoFilter, name, field)
#define ORVANE_CHORUS_DEFINE(name, field) ORVANE_DEFINE_FILTER_FLOAT(AudioChorusFilter, name, field)
#define ORVANE_CHORUS_BIND(name, field) ORVANE_BIND_FILTER_FLOAT(AudioChorusFilter, name, field)
#define ORVANE_REVERB_DEFINE(name, field) ORVANE_DEFINE_FILTER_FLOAT(AudioReverbFilter, name, field)
#define ORVANE_REVERB_BIND(name, field) ORVANE_BIND_FILTER_FLOAT(AudioReverbFilter, name, field)

// ---- Low pass ----

ORVANE_FILTER_NATIVE(AudioLowPassFilter)

float AudioLowPassFilter::get_lowpassResonanceQ() const
{
    return Native().GetLowpassResonanceQ();
}

void AudioLowPassFilter::set_lowpassResonanceQ(float value) const
{
    ::AudioLowPassFilter& native = Native();
    if (!FiniteFilterValue(value, "AudioLowPassFilter", "lowpassResonanceQ"))
        return;
    // The low-pass values go through the engine's accessors, not straight into fields, which is
    // why this pair and the cutoff pair are not generated.
    native.SetLowpassResonanceQ(value);
    Apply(native);
}

float AudioLowPassFilter::get_cutoffFrequency() const
{
    return Native().GetCutoffFrequency();
}

void AudioLowPassFilter::set_cutoffFrequency(float value) const
{
    ::AudioLowPassFilter& native = Native();
    if (!FiniteFilterValue(value, "AudioLowPassFilter", "cutoffFrequency"))
        return;
    native.SetCutoffFrequency(value);
    Apply(native);
}

ScriptRef<AnimationCurve> AudioLowPassFilter::get_customCutoffCurve() const
{
    ::AudioLowPassFilter& native = Native();
    // Each read makes a new script curve and assigns the filter's curve to it. A script that edits
    // the result hands it back through the setter.
    ScriptRef<AnimationCurve> copy = Scripting::New<AnimationCurve>();
    copy->NativeCurve() = native.GetCustomLowpassLevelCurve();
    return copy;
}

void AudioLowPassFilter::set_customCutoffCurve(AnimationCurve* curve) const
{
    ::AudioLowPassFilter& native = Native();
    // Null is tested first because the key count is read through the pointer. A refused curve logs
    // an error and leaves the filter's current one in place.
    if (curve == nullptr || curve->NativeCurve().GetKeyCount() < 1)
    {
        ErrorString("AudioLowPassFilter.customCutoffCurve must be passed an AnimationCurve with at least 1 element.");
        return;
    }
    native.SetCustomLowpassLevelCurve(curve->NativeCurve());
}

void AudioLowPassFilter::Register()
{
    RegisterFilterClass("AudioLowPassFilter");
    FaceCalls("OrvaneEngine.AudioLowPassFilter")
        .Bind<&AudioLowPassFilter::get_lowpassResonanceQ>("get_lowpassResonanceQ")
        .Bind<&AudioLowPassFilter::set_lowpassResonanceQ>("set_lowpassResonanceQ")
        .Bind<&AudioLowPassFilter::get_cutoffFrequency>("get_cutoffFrequency")
        .Bind<&AudioLowPassFilter::set_cutoffFrequency>("set_cutoffFrequency")
        .Bind<&AudioLowPassFilter::get_customCutoffCurve>("get_customCutoffCurve")
        .Bind<&AudioLowPassFilter::set_customCutoffCurve>("set_customCutoffCurve");
}

// ---- High pass, distortion ----

ORVANE_FILTER_NATIVE(AudioHighPassFilter)
ORVANE_HIGHPASS_FLOATS(ORVANE_HIGHPASS_DEFINE)

void AudioHighPassFilter::Register()
{
    RegisterFilterClass("AudioHighPassFilter");
    // The list expands to a get and a set binding for each float, chained onto FaceCalls; the
    // semicolon after it ends the whole chain.
    FaceCalls("OrvaneEngine.AudioHighPassFilter") ORVANE_HIGHPASS_FLOATS(ORVANE_HIGHPASS_BIND);
}

// Like the high-pass filter, this one has only generated float properties.
ORVANE_FILTER_NATIVE(AudioDistortionFilter)
ORVANE_DISTORTION_FLOATS(ORVANE_DISTORTION_DEFINE)

void AudioDistortionFilter::Register()
{
    RegisterFilterClass("AudioDistortionFilter");
    FaceCalls("OrvaneEngine.AudioDistortionFilter") ORVANE_DISTORTION_FLOATS(ORVANE_DISTORTION_BIND);
}

// ---- Echo ----

ORVANE_FILTER_NATIVE(AudioEchoFilter)
ORVANE_ECHO_FLOATS(ORVANE_ECHO_DEFINE)

float AudioEchoFilter::get_delay() const
{
    // The delay is kept as a whole number, so a fraction that was set does not come back.
    return static_cast<float>(Native().m_Delay);
}

void AudioEchoFilter::set_delay(float value) const
{
    ::AudioEchoFilter& native = Native();
    // This test must come before the clamp: NaN would pass through it, and converting NaN to an
    // integer is undefined. Of finite values, 3 is stored as 10, 250.7 as 250 and 9000 as 5000.
    if (!FiniteFilterValue(value, "AudioEchoFilter", "delay"))
        return;
    // Held to the range before it becomes a whole number, which a huge or negative float could not.
    native.m_Delay = static_cast<unsigned int>(std::clamp(value, 10.0f, 5000.0f));
    Apply(native);
}

void AudioEchoFilter::Register()
{
    RegisterFilterClass("AudioEchoFilter");
    FaceCalls("OrvaneEngine.AudioEchoFilter") ORVANE_ECHO_FLOATS(ORVANE_ECHO_BIND)
        .Bind<&AudioEchoFilter::get_delay>("get_delay")
        .Bind<&AudioEchoFilter::set_delay>("set_delay");
}

// ---- Chorus ----

ORVANE_FILTER_NATIVE(AudioChorusFilter)
ORVANE_CHORUS_FLOATS(ORVANE_CHORUS_DEFINE)

float AudioChorusFilter::get_feedback() const
{
    // Feedback has no native value behind it and reads as 0. The native filter is still resolved,
    // so a missing one is reported as for the other properties.
    Native();
    return 0.0f;
}

void AudioChorusFilter::set_feedback(float) const
{
    // The value is dropped; only the check for the native filter remains.
    Native();
}

void AudioChorusFilter::Register()
{
    RegisterFilterClass("AudioChorusFilter");
    FaceCalls("OrvaneEngine.AudioChorusFilter") ORVANE_CHORUS_FLOATS(ORVANE_CHORUS_BIND)
        .Bind<&AudioChorusFilter::get_feedback>("get_feedback")
        .Bind<&AudioChorusFilter::set_feedback>("set_feedback");
}

// ---- Reverb ----

ORVANE_FILTER_NATIVE(AudioReverbFilter)
ORVANE_REVERB_FILTER_FLOATS(ORVANE_REVERB_DEFINE)

int AudioReverbFilter::get_reverbPreset() const
{
    return Native().m_ReverbPreset;
}

void AudioReverbFilter::set_reverbPreset(int value) const
{
    // Goes through the engine's setter, not the field the getter reads, and without the Apply step
    // of the float properties.
    Native().SetReverbPreset(value);
}

void AudioReverbFilter::Register()
{
    RegisterFilterClass("AudioReverbFilter");
    // The preset is an int, so it stands outside the float list and is bound after it.
    FaceCalls("OrvaneEngine.AudioReverbFilter") ORVANE_REVERB_FILTER_FLOATS(ORVANE_REVERB_BIND)
        .Bind<&AudioReverbFilter::get_reverbPreset>("get_reverbPreset")
        .Bind<&AudioReverbFilter::set_reverbPreset>("set_reverbPreset");
}
} // namespace OrvaneEngine
