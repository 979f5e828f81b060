/*
 * Lowers a signal as a detector's level rises, where the detector hears the side chain, the input
 * or a blend of both. The create callback hangs a DuckingState on effectData, and the other
 * callbacks work on it until the destroy callback deletes it. Processing reads the parameters once
 * per block, follows the detected power with one envelope and turns it into a gain through
 * DuckingCurve. Envelope and gain are kept in the state, so blocks join without a jump and the
 * meter callback can report them.
 */
#include "Runtime/Audio/mixer/audiomixerduckdsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace audio
{
namespace mixer
{
namespace
{
// Rows are looked up by the kDuck indices, so their order must match. The three numbers after each
// description are minimum, maximum and default.
AudioEffectParameterDefinition g_DuckParameters[kDuckParameterCount] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f,
     1.0f, 100.0f, 1.0f},
};

// The fraction of the gap to close per step so that 99% is closed after the given time. The
// envelope steps once per interleaved sample, hence the channel factor: 0.1 s of 48 kHz stereo is
// 9600 steps. A time of 0 gives 1, an instant response.
float Coefficient(float time, float rate, int channels)
{
    const float samples = time * rate * static_cast<float>(channels);
    return samples > 0.0f ? 1.0f - std::pow(0.01f, 1.0f / samples) : 1.0f;
}
} // namespace

int AudioMixerDuckingCreateCallback(OrvaneAudioEffectState* state)
{
    DuckingState* ducking = new (std::nothrow) DuckingState{};
    if (ducking == nullptr)
        return 1;
    for (int i = 0; i < kDuckParameterCount; ++i)
        ducking->parameters[i] = g_DuckParameters[i].defaultValue;
    state->effectData = ducking;
    return 0;
}

int AudioMixerDuckingDestroyCallback(OrvaneAudioEffectState* state)
{
    delete static_cast<DuckingState*>(state->effectData);
    // With the pointer cleared, the null checks in the other callbacks apply, and a second destroy
    // deletes null, which does nothing.
    state->effectData = nullptr;
    return 0;
}

DuckingCurve::DuckingCurve(const float* p)
{
    knee = p[kDuckKnee];
    makeup = std::pow(10.0f, p[kDuckMakeupGain] * 0.05f);
    kneeFactor = std::pow(10.0f, -0.1f * knee);
    // With a knee of 0 both edges in Gain meet at 1 and it returns before dividing; the 1 just
    // keeps the divisor nonzero.
    kneeDivisor = knee > 0.0f ? knee : 1.0f;
    slope = 1.0f / p[kDuckRatio] - 1.0f;
    above = makeup * std::pow(10.0f, slope * 0.5f);
}

// Level is a power relative to the threshold, so 1 means exactly at it.
float DuckingCurve::Gain(float level) const
{
    if (level < kneeFactor)
        return makeup;
    if (level >= 1.0f / kneeFactor)
        return above;
    // Decibels above the knee's lower edge, from 0 there to twice the knee at the upper edge. With
    // ratio 4, knee 10 and no make-up, level 2 gives y = 13.01 and a gain of about 0.69.
    const float y = 10.0f * std::log10(level) + knee;
    return makeup * std::pow(10.0f, slope * 0.0125f * y * y / kneeDivisor);
}

float DuckingGain(float level, const float* p)
{
    return DuckingCurve(p).Gain(level);
}

int AudioMixerDuckingProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                     int inChannels, int outChannels)
{
    (void)outChannels;
    DuckingState* ducking = static_cast<DuckingState*>(state->effectData);
    if (ducking == nullptr)
        return 0;
    const float* p = ducking->parameters;
    const float rate = static_cast<float>(state->sampleRate);
    const float attack = Coefficient(p[kDuckAttackTime], rate, inChannels);
    const float release = Coefficient(p[kDuckReleaseTime], rate, inChannels);
    // The inverse of the threshold as a power: -10 dB gives 10, so an envelope of 0.1 becomes
    // level 1.
    const float T = std::pow(10.0f, -0.1f * p[kDuckThreshold]);
    const float mix = p[kDuckSidechainMix];
    const float* side = state->sideChainBuffer;
    const DuckingCurve curve(p);
    float envelope = ducking->envelope;
    float g = ducking->gain;
    const size_t samples = static_cast<size_t>(length) * inChannels;
    for (size_t i = 0; i < samples; ++i)
    {
        const float x = in[i];
        // A missing side chain counts as silence, so at full mix the detector hears nothing and
        // the gain settles at the make-up value.
        const float s = side != nullptr ? side[i] : 0.0f;
        const float d = x + (s - x) * mix;
        // The small offset keeps the power above zero in silence, so the logarithm in the meter
        // stays finite.
        const float power = d * d + 1e-11f;
        envelope += (power - envelope) * (power > envelope ? attack : release) + 1e-16f;
        g = curve.Gain(envelope * T);
        // Input and side chain were read before this write, so in and out may be the same buffer.
        out[i] = x * g;
    }
    ducking->envelope = envelope;
    ducking->gain = g;
    return 0;
}

int AudioMixerDuckingSetParameterCallback(OrvaneAudioEffectState* state, int index, float value)
{
    DuckingState* ducking = static_cast<DuckingState*>(state->effectData);
    if (ducking == nullptr || index < 0 || index >= kDuckParameterCount)
        return 0;
    // Held to the parameter's range: a ratio of 0 or a value that is not finite would make the
    // gain infinite or NaN.
    const AudioEffectParameterDefinition& definition = g_DuckParameters[index];
    if (!std::isfinite(value))
        value = definition.defaultValue;
    ducking->parameters[index] = std::min(definition.max, std::max(definition.min, value));
    return 0;
}

int AudioMixerDuckingGetFloatBufferCallback(OrvaneAudioEffectState* state, const char*, float* buffer, int count)
{
    DuckingState* ducking = static_cast<DuckingState*>(state->effectData);
    if (ducking == nullptr || buffer == nullptr || count < 2)
        return 0;
    // The envelope is a power and takes a factor of 10; the gain is an amplitude and takes 20.
    buffer[0] = 10.0f * std::log10(ducking->envelope);
    buffer[1] = 20.0f * std::log10(ducking->gain);
    return 0;
}

OrvaneAudioEffectDefinition MakeDuckingDefinition()
{
    OrvaneAudioEffectDefinition definition = MakeEffectDefinition("Duck Volume", &AudioMixerDuckingProcessCallback);
    definition.numParameters = kDuckParameterCount;
    definition.paramDefs = g_DuckParameters;
    definition.create = &AudioMixerDuckingCreateCallback;
    definition.release = &AudioMixerDuckingDestroyCallback;
    definition.setFloatParameter = &AudioMixerDuckingSetParameterCallback;
    definition.getFloatBuffer = &AudioMixerDuckingGetFloatBufferCallback;
    return definition;
}
} // namespace mixer
} // namespace audio
