#pragma once
// "Send": passes its input through and adds it, times the effect's wet level, into the side
// chain of its target effect.
#include "Runtime/Audio/AudioNativeEffects.h"

namespace audio
{
namespace mixer
{
// Effect data: the send's EffectMemory; side chain: the target's.
int AudioMixerSendProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                  int inChannels, int outChannels);
OrvaneAudioEffectDefinition MakeSendDefinition();
} // namespace mixer
} // namespace audio
