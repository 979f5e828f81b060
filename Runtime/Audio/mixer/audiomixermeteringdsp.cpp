/*
 * Processes one block of a group's sound in up to three stages, chosen by the flags in the group's
 * ChannelGroupData: a gain ramp into the output, per-channel metering of that output, and an
 * envelope that shows when the sound has died away. The stages run in this order, so the meters
 * and the envelope see the sound after the gain. State that outlives a block sits in the
 * ChannelGroupData as relaxed atomics, because the main thread sets the target gain and reads the
 * results while the callback runs.
 */
#include "Runtime/Audio/mixer/audiomixermeteringdsp.h"

#include "Runtime/Audio/mixer/audiomixerruntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace audio
{
namespace mixer
{
namespace
{
// One channel's meter in plain floats for the length of a block.
struct Meter
{
    // Linear values, not decibels: the levels are amplitudes, the mean squares are powers.
    float level, levelPeak, meanSquare, meanSquarePeak;
    // Frames left before the matching peak starts to decay.
    int levelHold, meanSquareHold;
};

// A peak that holds for the hold length, then decays.
inline void FollowPeak(float value, float& peak, int& hold, int holdLength, float decay)
{
    // A new peak restarts the hold. With a holdLength of 3, the next three values that are not
    // higher only count the hold down, and the fourth is the first to shrink the peak. The tiny
    // 1e-16f keeps a long decay out of the slow denormal floats.
    if (value > peak)
    {
        peak = value;
        hold = holdLength;
    }
    else if (hold <= 0)
        peak = peak * decay + 1e-16f;
    else
        --hold;
}
} // namespace

// Samples are interleaved: channel c of frame f lies at f * n + c. Input and output may be the
// same buffer. The input is read with the output's channel count, so both need the same layout.
int AudioMixerFaderProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                   int inChannels, int outChannels)
{
    (void)inChannels;
    ChannelGroupData& data = *static_cast<ChannelGroupData*>(state->effectData);
    const int n = outChannels;
    const size_t samples = static_cast<size_t>(length) * n;
    const int flags = data.Flags();
    const float target = data.Get(data.targetGain);
    // A target within 0.001 of 1 counts as no gain and takes the plain copy. The length test keeps
    // an empty block away from the division below.
    if ((flags & ChannelGroupData::kApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && length > 0)
    {
        const float current = data.Get(data.currentGain);
        // From 1.0 to 0.5 over 4 frames the step is -0.125 and the gains are 1.0, 0.875, 0.75 and
        // 0.625.
        const float step = (target - current) / static_cast<float>(length);
        float gain = current;
        for (unsigned int f = 0; f < length; ++f)
        {
            // Computed from the start value each time, so rounding errors do not add up over the
            // block.
            gain = current + static_cast<float>(f) * step;
            for (int c = 0; c < n; ++c)
                out[f * n + c] = in[f * n + c] * gain;
        }
        (void)gain;
        // The ramp ends on the target: the next block starts from there.
        ChannelGroupData::Set(data.currentGain, target);
    }
    else if (out != in)
        std::memcpy(out, in, samples * sizeof(float));

    if ((flags & ChannelGroupData::kMeter) != 0)
    {
        // The shared values are read once and written once per block: the readers on the main
        // thread see them at block boundaries, and the loop runs on plain floats.
        const float coefficient = data.Get(data.meanSquareCoefficient);
        const float release = data.Get(data.levelReleaseFactor);
        const float decay = data.Get(data.peakDecayFactor);
        const int hold = data.peakHoldLength.load(std::memory_order_relaxed);
        // The local array has eight entries. Channels past the eighth are still played and still
        // count for idle detection.
        const int metered = std::min(n, 8);
        Meter meters[8];
        for (int c = 0; c < metered; ++c)
        {
            const ChannelGroupData::ChannelMeter& shared = data.meters[c];
            meters[c] = {shared.level.load(std::memory_order_relaxed),
                         shared.levelPeak.load(std::memory_order_relaxed),
                         shared.meanSquare.load(std::memory_order_relaxed),
                         shared.meanSquarePeak.load(std::memory_order_relaxed),
                         shared.levelHold.load(std::memory_order_relaxed),
                         shared.meanSquareHold.load(std::memory_order_relaxed)};
        }
        // Loaded first so that an empty block stores the old maxima back instead of zeros.
        float maxLevel = data.Get(data.maxLevel), maxLevelPeak = data.Get(data.maxLevelPeak);
        float maxMs = data.Get(data.maxMeanSquare), maxMsPeak = data.Get(data.maxMeanSquarePeak);
        for (unsigned int f = 0; f < length; ++f)
        {
            // Cleared at each frame: what gets stored are the maxima across the channels at the
            // last frame. Earlier peaks of the block survive through each channel's own hold and
            // decay.
            maxLevel = maxLevelPeak = maxMs = maxMsPeak = 0.0f;
            for (int c = 0; c < metered; ++c)
            {
                Meter& meter = meters[c];
                const float x = out[f * n + c];
                // Moves the mean a fixed fraction towards the squared sample. With a coefficient
                // of 0.1 and a steady x of 1, it goes from 0 to 0.1, 0.19 and 0.271.
                meter.meanSquare += (x * x - meter.meanSquare) * coefficient + 1e-16f;
                FollowPeak(meter.meanSquare, meter.meanSquarePeak, meter.meanSquareHold, hold, decay);
                const float a = std::fabs(x);
                // Rises at once to a louder sample and falls by a constant factor per frame
                // otherwise.
                meter.level = a >= meter.level ? a : meter.level * release + 1e-16f;
                FollowPeak(meter.level, meter.levelPeak, meter.levelHold, hold, decay);
                maxLevel = std::max(maxLevel, meter.level);
                maxLevelPeak = std::max(maxLevelPeak, meter.levelPeak);
                maxMs = std::max(maxMs, meter.meanSquare);
                maxMsPeak = std::max(maxMsPeak, meter.meanSquarePeak);
            }
        }
        for (int c = 0; c < metered; ++c)
        {
            ChannelGroupData::ChannelMeter& shared = data.meters[c];
            ChannelGroupData::Set(shared.level, meters[c].level);
            ChannelGroupData::Set(shared.levelPeak, meters[c].levelPeak);
            ChannelGroupData::Set(shared.meanSquare, meters[c].meanSquare);
            ChannelGroupData::Set(shared.meanSquarePeak, meters[c].meanSquarePeak);
            shared.levelHold.store(meters[c].levelHold, std::memory_order_relaxed);
            shared.meanSquareHold.store(meters[c].meanSquareHold, std::memory_order_relaxed);
        }
        ChannelGroupData::Set(data.maxLevel, maxLevel);
        ChannelGroupData::Set(data.maxLevelPeak, maxLevelPeak);
        ChannelGroupData::Set(data.maxMeanSquare, maxMs);
        ChannelGroupData::Set(data.maxMeanSquarePeak, maxMsPeak);
    }

    if ((flags & ChannelGroupData::kDetectIdle) != 0)
    {
        const float coefficient = data.Get(data.meanSquareCoefficient);
        float envelope = data.Get(data.idleEnvelope);
        for (unsigned int f = 0; f < length; ++f)
        {
            // The loudest channel stands for the frame, so sound in a single channel is enough to
            // keep the envelope up.
            float m = 0.0f;
            for (int c = 0; c < n; ++c)
                m = std::max(m, std::fabs(out[f * n + c]));
            envelope += (m * m - envelope) * coefficient + 1e-16f;
        }
        ChannelGroupData::Set(data.idleEnvelope, envelope);
        const int countdown = data.idleCountdown.load(std::memory_order_relaxed);
        // Counts frames down and stops at 0, the value at which UpdateAudioMixerMemory may suspend
        // the mixer. From 48000 with blocks of 1024 frames, the 47th block reaches it. The -1
        // stored on suspension fails this test and stays as it is.
        if (countdown >= 1)
            data.idleCountdown.store(std::max(0, countdown - static_cast<int>(length)), std::memory_order_relaxed);
    }
    return 0;
}

OrvaneAudioEffectDefinition MakeFaderDefinition(const char* name)
{
    return MakeEffectDefinition(name, &AudioMixerFaderProcessCallback);
}
} // namespace mixer
} // namespace audio
