// The mixer's own units called on arrays, against the closed forms of their arithmetic.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioMeasurement.h"
#include "Runtime/Audio/AudioNativeEffects.h"
#include "Runtime/Audio/mixer/audiomixerduckdsp.h"
#include "Runtime/Audio/mixer/audiomixermeteringdsp.h"
#include "Runtime/Audio/mixer/audiomixerreceivedsp.h"
#include "Runtime/Audio/mixer/audiomixerruntime.h"
#include "Runtime/Audio/mixer/audiomixersenddsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace audio::mixer;

namespace
{
// Builds a zeroed state at 48000 Hz around borrowed pointers, so the effect data and side chain
// must outlive the state. Without a side chain the pointer stays null.
OrvaneAudioEffectState StateFor(void* effectData, float* sideChain = nullptr)
{
    OrvaneAudioEffectState state{};
    state.sampleRate = 48000;
    state.effectData = effectData;
    state.sideChainBuffer = sideChain;
    return state;
}

// Gives a fader ready to process at 48 kHz. The flags and gains are stored after Zero and
// SetupChannelGroupData so that neither can overwrite them.
std::unique_ptr<ChannelGroupData> Fader(int flags, float current, float target)
{
    auto data = std::make_unique<ChannelGroupData>();
    data->Zero();
    SetupChannelGroupData(*data, 48000);
    data->flags.store(flags);
    data->currentGain.store(current);
    data->targetGain.store(target);
    return data;
}

// Deterministic noise from a linear congruential generator: the seed is fixed, so equal counts
// give equal arrays. The 32-bit product wraps by design.
std::vector<float> Noise(size_t count)
{
    std::vector<float> out(count);
    uint32_t seed = 12345;
    for (float& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 gives
        // [0, 1), and the shift makes it [-0.5, 0.5).
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return out;
}

// Ties a ducking effect's lifetime to a scope: the create callback replaces the null effectData
// with a new DuckingState, and the destructor hands it back to the destroy callback. Data() is
// valid only in between.
struct Duck
{
    Duck()
    {
        state = StateFor(nullptr);
        AudioMixerDuckingCreateCallback(&state);
    }
    ~Duck() { AudioMixerDuckingDestroyCallback(&state); }
    void Set(int index, float value) { AudioMixerDuckingSetParameterCallback(&state, index, value); }
    DuckingState& Data() { return *static_cast<DuckingState*>(state.effectData); }
    OrvaneAudioEffectState state;
};
} // namespace

TEST(MixerUnits, FaderRampsLinearlyToItsTargetAndCopiesExactlyNearUnity)
{
    auto data = Fader(ChannelGroupData::kApplyGain, 1.0f, 0.5f);
    OrvaneAudioEffectState state = StateFor(data.get());
    const std::vector<float> in(8, 1.0f);
    std::vector<float> out(8);
    AudioMixerFaderProcessCallback(&state, const_cast<float*>(in.data()), out.data(), 4, 2, 2);
    // The step is (0.5 - 1.0) / 4 = -0.125 per frame, taken after each frame is written. Frame 3
    // therefore plays at 0.625, and 0.5 is reached only in the stored gain, where the next block
    // starts.
    const float expected[] = {1.0f, 0.875f, 0.75f, 0.625f};
    for (int f = 0; f < 4; ++f)
    {
        EXPECT_FLOAT_EQ(out[2 * f], expected[f]);
        EXPECT_FLOAT_EQ(out[2 * f + 1], expected[f]);
    }
    EXPECT_EQ(data->currentGain.load(), 0.5f);

    // Within 0.001 of a gain of 1 (or with the gain off) the block is copied bit for bit.
    const std::vector<float> noise = Noise(2048);
    // The elements of an initializer list are const and a unique_ptr can't be copied, so the loop
    // must bind by reference.
    for (auto& faderData : {Fader(ChannelGroupData::kApplyGain, 0.2f, 1.0009f), Fader(0, 0.2f, 0.5f)})
    {
        OrvaneAudioEffectState copyState = StateFor(faderData.get());
        std::vector<float> copied(2048);
        AudioMixerFaderProcessCallback(&copyState, const_cast<float*>(noise.data()), copied.data(), 1024, 2, 2);
        EXPECT_EQ(std::memcmp(copied.data(), noise.data(), sizeof(float) * 2048), 0);
        // The current gain stays at 0.2 on the copy path: no ramp runs, even though both targets
        // differ from it.
        EXPECT_EQ(faderData->currentGain.load(), 0.2f);
    }
}

TEST(MixerUnits, MetersFollowDCAndASineByTheirRecurrences)
{
    auto data = Fader(ChannelGroupData::kMeter, 1.0f, 1.0f);
    OrvaneAudioEffectState state = StateFor(data.get());
    const float c = data->meanSquareCoefficient.load();
    // The mean square covers 99% of a step in 0.3 s, which is 14400 samples at 48 kHz.
    EXPECT_FLOAT_EQ(c, AudioMeasurement_GetTimeConstant(0.99f, 0.3f * 48000));
    // A held peak falls by 10 dB per second, spread evenly in dB over 48000 samples, after a hold
    // of 96000 samples or two seconds.
    EXPECT_FLOAT_EQ(data->peakDecayFactor.load(), DecibelsToGain(-10.0f / 48000));
    EXPECT_EQ(data->peakHoldLength.load(), 96000);
    const unsigned frames = 4800;
    std::vector<float> dc(frames * 2, 0.5f);
    std::vector<float> out(frames * 2);
    AudioMixerFaderProcessCallback(&state, dc.data(), out.data(), frames, 2, 2);
    // ms_n = x² (1 - (1 - c)^n), and the level of DC is DC.
    const double ms = 0.25 * (1.0 - std::pow(1.0 - c, frames));
    EXPECT_NEAR(data->meters[0].meanSquare.load(), ms, 1e-5);
    EXPECT_NEAR(data->meters[1].meanSquarePeak.load(), ms, 1e-5);
    EXPECT_EQ(data->meters[0].level.load(), 0.5f);
    EXPECT_EQ(data->maxLevelPeak.load(), 0.5f);
    EXPECT_NEAR(data->maxMeanSquare.load(), ms, 1e-5);

    // A sine of amplitude A settles near A²/2 with its level peak at A; the level falls between
    // peaks by the release factor.
    auto sineData = Fader(ChannelGroupData::kMeter, 1.0f, 1.0f);
    OrvaneAudioEffectState sineState = StateFor(sineData.get());
    // Three seconds are ten times the 0.3 s averaging time, so the start-up error is gone and the
    // 0.01 tolerance below only has to cover ripple around 0.8² / 2 = 0.32.
    const unsigned long total = 48000 * 3;
    std::vector<float> sine(total);
    for (unsigned long i = 0; i < total; ++i)
        sine[i] = 0.8f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * i / 48000.0));
    std::vector<float> sineOut(total);
    AudioMixerFaderProcessCallback(&sineState, sine.data(), sineOut.data(), total, 1, 1);
    EXPECT_NEAR(sineData->meters[0].meanSquare.load(), 0.32, 0.01);
    EXPECT_NEAR(sineData->meters[0].levelPeak.load(), 0.8, 1e-3);
    // The signal stops at the end of a whole cycle, near zero and about 27 samples after its last
    // crest. A reading above 0.7 shows that the level decays slowly and doesn't follow the
    // waveform down.
    EXPECT_GT(sineData->meters[0].level.load(), 0.7f);
}

TEST(MixerUnits, IdleDetectionFollowsTheLoudestChannelAndCountsDown)
{
    auto data = Fader(ChannelGroupData::kDetectIdle, 1.0f, 1.0f);
    data->idleCountdown.store(1500);
    OrvaneAudioEffectState state = StateFor(data.get());
    std::vector<float> in(2048, 0.0f);
    // Only the right channel carries signal, and it is negative. An average over channels would
    // give half the expected envelope, and a maximum without squaring or rectifying would give
    // silence.
    for (size_t f = 0; f < 1024; ++f)
        in[2 * f + 1] = -0.5f;
    std::vector<float> out(2048);
    AudioMixerFaderProcessCallback(&state, in.data(), out.data(), 1024, 2, 2);
    const double c = data->meanSquareCoefficient.load();
    EXPECT_NEAR(data->idleEnvelope.load(), 0.25 * (1.0 - std::pow(1.0 - c, 1024)), 1e-6);
    // The countdown is in frames: 1500 - 1024 = 476. The second block would take it to -548, but
    // it stops at 0.
    EXPECT_EQ(data->idleCountdown.load(), 476);
    AudioMixerFaderProcessCallback(&state, in.data(), out.data(), 1024, 2, 2);
    EXPECT_EQ(data->idleCountdown.load(), 0);
}

TEST(MixerUnits, DuckingGainIsContinuousAtTheKneeAndFlatOutsideIt)
{
    Duck duck;
    duck.Set(kDuckRatio, 4.0f);
    duck.Set(kDuckMakeupGain, 6.0f);
    // Points into the live parameters and is no copy, so the later Set calls change what p reads.
    // The curve checks have to come before the ratio is altered.
    const float* p = duck.Data().parameters;
    EXPECT_EQ(p[kDuckThreshold], -10.0f);
    EXPECT_EQ(p[kDuckKnee], 10.0f);
    // 6 dB of make-up is 10^(6 / 20) = 1.995. Ratio 4 gives a slope of 1/4 - 1 = -0.75, so top is
    // 1.995 * 10^-0.375, about 0.841.
    const float M = std::pow(10.0f, 0.3f);
    const float top = M * std::pow(10.0f, (0.25f - 1.0f) * 0.5f);
    // The knee spans ±10 dB around the threshold: K = 0.1 to 1/K = 10.
    EXPECT_NEAR(DuckingGain(10.0f * (1.0f - 1e-6f), p), DuckingGain(10.0f, p), 1e-4f);
    for (float level : {10.0f, 11.0f, 1e3f, 1e9f})
        EXPECT_FLOAT_EQ(DuckingGain(level, p), top);
    for (float level : {0.0999f, 1e-3f, 0.0f})
        EXPECT_FLOAT_EQ(DuckingGain(level, p), M);
    // Rounding may put 0.1 on either side of the knee's lower edge. Both branches give M there, up
    // to the tolerance.
    EXPECT_NEAR(DuckingGain(0.1f, p), M, 1e-5f);
    // Inside the knee it falls monotonically.
    EXPECT_GT(DuckingGain(0.5f, p), DuckingGain(2.0f, p));
    // Values are held to each parameter's range.
    duck.Set(kDuckRatio, 0.0f);
    EXPECT_EQ(duck.Data().parameters[kDuckRatio], 0.2f);
    duck.Set(kDuckKnee, NAN);
    EXPECT_EQ(duck.Data().parameters[kDuckKnee], 10.0f);
    // Indices past the seven parameters are ignored.
    duck.Set(7, 99.0f);
    duck.Set(-1, 99.0f);
    // The side chain mix is the last parameter, next to where index 7 would land, and it still
    // holds its default.
    EXPECT_EQ(duck.Data().parameters[kDuckSidechainMix], 1.0f);
}

TEST(MixerUnits, SidechainMixChoosesWhatTheDuckingDetectorHears)
{
    // A quiet input and a loud side chain, an instant detector at a 0 dB threshold, ratio 2.
    for (float mix : {0.0f, 1.0f})
    {
        SCOPED_TRACE(mix);
        // A new effect for each mix, so that no envelope carries over from the previous pass.
        Duck duck;
        std::vector<float> side(256, 1.0f);
        duck.state.sideChainBuffer = side.data();
        duck.Set(kDuckThreshold, 0.0f);
        duck.Set(kDuckAttackTime, 0.0f);
        duck.Set(kDuckReleaseTime, 0.0f);
        duck.Set(kDuckSidechainMix, mix);
        std::vector<float> in(256, 0.01f);
        std::vector<float> out(256);
        AudioMixerDuckingProcessCallback(&duck.state, in.data(), out.data(), 128, 2, 2);
        // Detecting the side chain: L = 1 + 1e-11, 10 dB into the knee. Detecting the input: far
        // below the knee, a gain of 1.
        const float expected = mix == 1.0f ? std::pow(10.0f, (0.5f - 1.0f) * 0.0125f * 100.0f / 10.0f) : 1.0f;
        EXPECT_NEAR(out[255], 0.01f * expected, 1e-7f);
        EXPECT_NEAR(duck.Data().gain, expected, 1e-5f);
        float meters[2];
        AudioMixerDuckingGetFloatBufferCallback(&duck.state, "ignored", meters, 2);
        EXPECT_NEAR(meters[1], 20.0f * std::log10(expected), 1e-3f);
        EXPECT_NEAR(meters[0], 10.0f * std::log10(mix == 1.0f ? 1.0f : 1e-4f), 1e-2f);
    }
}

TEST(MixerUnits, ASendAddsLevelTimesInputAndAReceiveAddsItsSideChain)
{
    EffectMemory record{};
    // Both levels are equal, so the first block has no ramp and can be compared exactly.
    record.wetLevel.store(0.5f);
    record.sendLevel.store(0.5f);
    const std::vector<float> in = Noise(512);
    std::vector<float> side(512, 0.25f);
    std::vector<float> out(512);
    OrvaneAudioEffectState state = StateFor(&record, side.data());
    AudioMixerSendProcessCallback(&state, const_cast<float*>(in.data()), out.data(), 256, 2, 2);
    for (size_t i = 0; i < 512; ++i)
    {
        ASSERT_EQ(out[i], in[i]);
        ASSERT_EQ(side[i], 0.25f + 0.5f * in[i]);
    }
    // A level change ramps over the block and ends on the new level.
    record.wetLevel.store(1.0f);
    std::vector<float> ones(512, 1.0f);
    std::fill(side.begin(), side.end(), 0.0f);
    AudioMixerSendProcessCallback(&state, ones.data(), out.data(), 256, 2, 2);
    EXPECT_EQ(side[0], 0.5f);
    // Index 256 is the left sample of frame 128, halfway through the ramp from 0.5 to 1.0.
    EXPECT_NEAR(side[256], 0.75f, 1e-6f);
    EXPECT_EQ(record.sendLevel.load(), 1.0f);

    // The receive reads the buffer the send has just filled, so the two calls must stay in this
    // order.
    OrvaneAudioEffectState receive = StateFor(&record, side.data());
    AudioMixerReceiveProcessCallback(&receive, const_cast<float*>(in.data()), out.data(), 256, 2, 2);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(out[i], in[i] + side[i]);
}

namespace
{
int g_Created = 0;
int g_Released = 0;
float g_LastParameter = 0.0f;

// A nonzero return refuses the creation.
int CreateRefusing(OrvaneAudioEffectState*)
{
    ++g_Created;
    return 1;
}
int CreateCounting(OrvaneAudioEffectState*)
{
    ++g_Created;
    return 0;
}
int ReleaseCounting(OrvaneAudioEffectState*)
{
    ++g_Released;
    return 0;
}
// Adds the float behind effectData, so that silent input still gives a recognisable output and
// proves which pointer arrived.
int ProcessNegating(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length, int, int outChannels)
{
    const float offset = *static_cast<float*>(state->effectData);
    for (size_t i = 0; i < static_cast<size_t>(length) * outChannels; ++i)
        out[i] = -in[i] + offset;
    return 0;
}
int SetParameterRecording(OrvaneAudioEffectState*, int, float value)
{
    g_LastParameter = value;
    return 0;
}
} // namespace

TEST(MixerUnits, EffectDefinitionsBecomeKitUnitsThatForwardTheirCallbacks)
{
    // The function is 1 - (1 - p)^(1 / n): with p = 0.99 and n = 2 that is 1 - 0.1 = 0.9. Zero
    // samples give 1, an immediate jump.
    EXPECT_FLOAT_EQ(AudioMeasurement_GetTimeConstant(0.5f, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(AudioMeasurement_GetTimeConstant(0.99f, 2.0f), 0.9f);
    EXPECT_EQ(AudioMeasurement_GetTimeConstant(0.9f, 0.0f), 1.0f);
    // Starts at -1 so that a 0 afterwards must have been written by the call.
    int count = -1;
    EXPECT_EQ(GetAudioEffectDefinitions(&count), nullptr);
    EXPECT_EQ(count, 0);

    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
    ASSERT_EQ(system->init(8, 0, nullptr), FMOD_OK);
    OrvaneAudioEffectDefinition definition{};
    definition.structSize = kAudioEffectDefinitionSize;
    definition.paramStructSize = kAudioEffectParameterDefinitionSize;
    std::snprintf(definition.name, sizeof(definition.name), "Negate");
    AudioEffectParameterDefinition parameter{"Amount", "%", "How much", 0.0f, 10.0f, 1.0f, 1.0f, 1.0f};
    definition.numParameters = 1;
    // The definition only points at the local parameter, which must live as long as the definition
    // is used.
    definition.paramDefs = &parameter;
    definition.create = &CreateRefusing;
    definition.release = &ReleaseCounting;
    g_Created = g_Released = 0;
    float offset = 0.25f;
    // A refused creation makes no unit and leaks no state.
    EXPECT_EQ(AudioEffectInternalDefinition(definition).CreateDSP(system, &offset, nullptr), nullptr);
    EXPECT_EQ(g_Created, 1);

    definition.create = &CreateCounting;
    definition.process = &ProcessNegating;
    definition.setFloatParameter = &SetParameterRecording;
    definition.flags = kAudioEffectDefinitionFlags_IsSideChainTarget;
    // The wrapper is a temporary that dies with this statement, while the unit goes on to be used
    // below.
    FMOD::DSP* dsp = AudioEffectInternalDefinition(definition).CreateDSP(system, &offset, nullptr);
    ASSERT_NE(dsp, nullptr);
    void* user = nullptr;
    dsp->getUserData(&user);
    const OrvaneAudioEffectState* state = static_cast<OrvaneAudioEffectState*>(user);
    EXPECT_EQ(state->sampleRate, 48000u);
    EXPECT_EQ(state->effectData, &offset);
    EXPECT_NE(state->flags & kAudioEffectStateFlags_IsSideChainTarget, 0u);
    EXPECT_EQ(dsp->setParameter(0, 3.5f), FMOD_OK);
    EXPECT_EQ(g_LastParameter, 3.5f);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addDSP(dsp, nullptr);
    std::vector<float> out(2048);
    system->mixManual(1024, out.data());
    // Nothing plays, so the input is silence and each sample is -0 + 0.25.
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(dsp->release(), FMOD_OK);
    // The count was zeroed before the refused creation, so 1 also shows that the refusal triggered
    // no release.
    EXPECT_EQ(g_Released, 1);
    system->release();
}
