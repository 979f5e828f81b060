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
    const size_t samples = static_cast<size_t>(length) * inChannels;
    const float* side = state->sideChainBuffer;
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (side != nullptr ? side[i] : 0.0f);
    return 0;
}

OrvaneAudioEffectDefinition MakeReceiveDefinition()
{
    OrvaneAudioEffectDefinition definition{};
    definition.structSize = kAudioEffectDefinitionSize;
    definition.paramStructSize = kAudioEffectParameterDefinitionSize;
    std::snprintf(definition.name, sizeof(definition.name), "%s", "Receive");
    definition.process = &AudioMixerReceiveProcessCallback;
    return definition;
}
} // namespace mixer
} // namespace audio
