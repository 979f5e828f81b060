/*
 * Passes a block of audio through and mixes it, scaled by a level that ramps from the last block's
 * value to the current one, into a side-chain buffer.
 */
#include "Runtime/Audio/mixer/audiomixersenddsp.h"

#include "Runtime/Audio/mixer/audiomixerruntime.h"

#include <cstdio>
#include <cstring>

namespace audio
{
namespace mixer
{
int AudioMixerSendProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                  int inChannels, int outChannels)
{
    (void)outChannels;
    const size_t samples = static_cast<size_t>(length) * inChannels;
    // When both pointers name one buffer the output is already in place, and memcpy must not be
    // given overlapping regions.
    if (out != in)
        std::memcpy(out, in, samples * sizeof(float));
    EffectMemory& effect = *static_cast<EffectMemory*>(state->effectData);
    float* side = state->sideChainBuffer;
    if (side == nullptr || samples == 0)
        return 0;
    const float start = effect.sendLevel.load(std::memory_order_relaxed);
    const float wet = effect.wetLevel.load(std::memory_order_relaxed);
    // The step is per interleaved sample: going from 0 to 1 over 4 samples gives 0, 0.25, 0.5 and
    // 0.75.
    const float step = (wet - start) / static_cast<float>(samples);
    for (size_t i = 0; i < samples; ++i)
        side[i] += (start + static_cast<float>(i) * step) * in[i];
    // The ramp ends on the wet level itself, so a steady level adds exactly level × input.
    effect.sendLevel.store(wet, std::memory_order_relaxed);
    return 0;
}

OrvaneAudioEffectDefinition MakeSendDefinition()
{
    return MakeEffectDefinition("Send", &AudioMixerSendProcessCallback);
}
} // namespace mixer
} // namespace audio
