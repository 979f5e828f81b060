/*
 * Mixes a unit's side-chain buffer into its input sample by sample, and passes the input on
 * unchanged when the unit has no such buffer.
 */
#include "Runtime/Audio/mixer/audiomixerreceivedsp.h"

#include <cstdio>

namespace audio
{
namespace mixer
{
int AudioMixerReceiveProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                     int inChannels, int outChannels)
{
    (void)outChannels;
    // Counted with the input's channels, so output and side chain must hold as many floats.
    const size_t samples = static_cast<size_t>(length) * inChannels;
    const float* side = state->sideChainBuffer;
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (side != nullptr ? side[i] : 0.0f);
    return 0;
}

OrvaneAudioEffectDefinition MakeReceiveDefinition()
{
    return MakeEffectDefinition("Receive", &AudioMixerReceiveProcessCallback);
}
} // namespace mixer
} // namespace audio
