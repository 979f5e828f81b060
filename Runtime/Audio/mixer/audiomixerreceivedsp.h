#pragma once
// "Receive": adds its side chain (what sends wrote this block) to its input.
#include "Runtime/Audio/AudioNativeEffects.h"

namespace audio
{
namespace mixer
{
int AudioMixerReceiveProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                     int inChannels, int outChannels);
OrvaneAudioEffectDefinition MakeReceiveDefinition();
} // namespace mixer
} // namespace audio
