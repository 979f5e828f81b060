#pragma once
// The fader and meter unit of a mixer group: applies the group's volume as a ramp over each
// block, meters the output per channel and follows the output envelope to detect idleness.
#include "Runtime/Audio/AudioNativeEffects.h"

namespace audio
{
namespace mixer
{
// Effect data: the group's ChannelGroupData.
int AudioMixerFaderProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                   int inChannels, int outChannels);
// "EmbeddedFader" or "VUFader": no parameters, the fader's process callback.
OrvaneAudioEffectDefinition MakeFaderDefinition(const char* name);
} // namespace mixer
} // namespace audio
