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
// A peak that holds for the hold length, then decays.
inline void FollowPeak(float value, std::atomic<float>& peak, std::atomic<int>& hold, int holdLength, float decay)
{
    float p = peak.load(std::memory_order_relaxed);
    int h = hold.load(std::memory_order_relaxed);
    if (value > p)
    {
        p = value;
        h = holdLength;
    }
    else
    {
        if (h <= 0)
            p = p * decay + 1e-16f;
        else
            --h;
    }
    peak.store(p, std::memory_order_relaxed);
    hold.store(h, std::memory_order_relaxed);
}
} // namespace

int AudioMixerFaderProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                   int inChannels, int outChannels)
{
    (void)inChannels;
    ChannelGroupData& data = *static_cast<ChannelGroupData*>(state->effectData);
    const int n = outChannels;
    const size_t samples = static_cast<size_t>(length) * n;
    const int flags = data.Flags();
    const float target = data.Get(data.targetGain);
    if ((flags & ChannelGroupData::kApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && length > 0)
    {
        const float current = data.Get(data.currentGain);
        const float step = (target - current) / static_cast<float>(length);
        float gain = current;
        for (unsigned int f = 0; f < length; ++f)
        {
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
        const float coefficient = data.Get(data.meanSquareCoefficient);
        const float release = data.Get(data.levelReleaseFactor);
        const float decay = data.Get(data.peakDecayFactor);
        const int hold = data.peakHoldLength.load(std::memory_order_relaxed);
        const int metered = std::min(n, 8);
        for (unsigned int f = 0; f < length; ++f)
        {
            float maxLevel = 0, maxLevelPeak = 0, maxMs = 0, maxMsPeak = 0;
            for (int c = 0; c < metered; ++c)
            {
                ChannelGroupData::ChannelMeter& meter = data.meters[c];
                const float x = out[f * n + c];
                float ms = meter.meanSquare.load(std::memory_order_relaxed);
                ms += (x * x - ms) * coefficient + 1e-16f;
                meter.meanSquare.store(ms, std::memory_order_relaxed);
                FollowPeak(ms, meter.meanSquarePeak, meter.meanSquareHold, hold, decay);
                const float a = std::fabs(x);
                float level = meter.level.load(std::memory_order_relaxed);
                level = a >= level ? a : level * release + 1e-16f;
                meter.level.store(level, std::memory_order_relaxed);
                FollowPeak(level, meter.levelPeak, meter.levelHold, hold, decay);
                maxLevel = std::max(maxLevel, level);
                maxLevelPeak = std::max(maxLevelPeak, meter.levelPeak.load(std::memory_order_relaxed));
                maxMs = std::max(maxMs, ms);
                maxMsPeak = std::max(maxMsPeak, meter.meanSquarePeak.load(std::memory_order_relaxed));
            }
            ChannelGroupData::Set(data.maxLevel, maxLevel);
            ChannelGroupData::Set(data.maxLevelPeak, maxLevelPeak);
            ChannelGroupData::Set(data.maxMeanSquare, maxMs);
            ChannelGroupData::Set(data.maxMeanSquarePeak, maxMsPeak);
        }
    }

    if ((flags & ChannelGroupData::kDetectIdle) != 0)
    {
        const float coefficient = data.Get(data.meanSquareCoefficient);
        float envelope = data.Get(data.idleEnvelope);
        for (unsigned int f = 0; f < length; ++f)
        {
            float m = 0.0f;
            for (int c = 0; c < n; ++c)
                m = std::max(m, std::fabs(out[f * n + c]));
            envelope += (m * m - envelope) * coefficient + 1e-16f;
        }
        ChannelGroupData::Set(data.idleEnvelope, envelope);
        const int countdown = data.idleCountdown.load(std::memory_order_relaxed);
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
