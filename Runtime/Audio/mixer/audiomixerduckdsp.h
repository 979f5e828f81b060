#pragma once
// "Duck Volume": a compressor whose level detector listens to a mix of its input and its side
// chain (what sends write into it), so one group's sound lowers another's.
#include "Runtime/Audio/AudioNativeEffects.h"

namespace audio
{
namespace mixer
{
enum DuckParameter
{
    kDuckThreshold,
    kDuckRatio,
    kDuckAttackTime,
    kDuckReleaseTime,
    kDuckMakeupGain,
    kDuckKnee,
    kDuckSidechainMix,
    kDuckParameterCount
};

// The effect data: detector envelope (power), current gain, then the parameters.
struct DuckingState
{
    float envelope;
    float gain;
    float parameters[kDuckParameterCount];
};

int AudioMixerDuckingCreateCallback(OrvaneAudioEffectState* state);
int AudioMixerDuckingDestroyCallback(OrvaneAudioEffectState* state);
int AudioMixerDuckingProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                     int inChannels, int outChannels);
int AudioMixerDuckingSetParameterCallback(OrvaneAudioEffectState* state, int index, float value);
int AudioMixerDuckingGetFloatBufferCallback(OrvaneAudioEffectState* state, const char* name, float* buffer, int count);
OrvaneAudioEffectDefinition MakeDuckingDefinition();
// The parameters' constant factors: make-up gain M, knee factor K, knee divisor D, and the gain
// above the knee.
struct DuckingCurve
{
    explicit DuckingCurve(const float* parameters);
    float makeup, knee, kneeFactor, kneeDivisor, slope, above;
    // The ducking gain for a detector level L (envelope × threshold factor).
    float Gain(float level) const;
};
float DuckingGain(float level, const float* parameters);
} // namespace mixer
} // namespace audio
