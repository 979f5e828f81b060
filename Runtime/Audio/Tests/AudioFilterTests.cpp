// The built-in filter components over the software kit: their ranges and defaults as the DSP
// receives them, reverb presets, the low-pass level curve, bypass with the enabled state, and
// the echo heard through a group.
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AudioTesting;

namespace
{
template<class T>
T& AddFilter(const char* className)
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject("filtered");
    // Filters require an audio source or listener, which are not part of these tests.
    std::string error;
    Orvane::Component* component = AddComponentUnchecked(go, Object::StringToClassID(className), nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    return *static_cast<T*>(component);
}

float KeyValue(AudioLowPassFilter& filter, int index = 0)
{
    return filter.GetCustomLowpassLevelCurve().GetKey(index).value;
}

float CurveMaxDistance(Orvane::GameObject&)
{
    return 500.0f;
}
} // namespace

class AudioFilterTest : public AudioObjectTest
{
};

TEST_F(AudioFilterTest, EchoAndChorusValuesAreHeldToTheirRangesAndReachTheDSPAsStored)
{
    StartAudio();
    AudioEchoFilter& echo = AddFilter<AudioEchoFilter>("AudioEchoFilter");
    ASSERT_NE(echo.GetDSP(), nullptr);
    struct Case
    {
        unsigned int delay;
        unsigned int stored;
    };
    for (const Case c : {Case{3, 10}, Case{9000, 5000}, Case{250, 250}})
    {
        echo.m_Delay = c.delay;
        echo.CheckConsistency();
        echo.Update();
        EXPECT_EQ(echo.m_Delay, c.stored);
        EXPECT_FLOAT_EQ(Parameter(echo.GetDSP(), 0), static_cast<float>(c.stored));
    }
    echo.m_DecayRatio = 0.25f;
    echo.m_WetMix = 0.75f;
    echo.m_DryMix = std::numeric_limits<float>::quiet_NaN();
    echo.CheckConsistency();
    echo.Update();
    EXPECT_FLOAT_EQ(Parameter(echo.GetDSP(), 1), 0.25f);
    EXPECT_FLOAT_EQ(Parameter(echo.GetDSP(), 4), 0.75f);
    EXPECT_FLOAT_EQ(Parameter(echo.GetDSP(), 3), 1.0f); // not a number: the default

    AudioChorusFilter& chorus = AddFilter<AudioChorusFilter>("AudioChorusFilter");
    chorus.m_Delay = 0.0f;
    chorus.m_Rate = 30.0f;
    chorus.CheckConsistency();
    chorus.Update();
    EXPECT_FLOAT_EQ(chorus.m_Delay, 0.1f);
    EXPECT_FLOAT_EQ(Parameter(chorus.GetDSP(), 4), 0.1f);
    EXPECT_FLOAT_EQ(Parameter(chorus.GetDSP(), 5), 20.0f);
    EXPECT_FLOAT_EQ(Parameter(chorus.GetDSP(), 6), 0.03f);

    AudioHighPassFilter& highPass = AddFilter<AudioHighPassFilter>("AudioHighPassFilter");
    highPass.m_CutoffFrequency = 5.0f;
    highPass.CheckConsistency();
    highPass.Update();
    EXPECT_FLOAT_EQ(Parameter(highPass.GetDSP(), 0), 10.0f);
    AudioDistortionFilter& distortion = AddFilter<AudioDistortionFilter>("AudioDistortionFilter");
    EXPECT_FLOAT_EQ(Parameter(distortion.GetDSP(), 0), 0.5f);
}

TEST_F(AudioFilterTest, AReverbPresetOverwritesTheRoomValuesAtEveryUpdateAndTheRolloffNeverReachesTheDSP)
{
    StartAudio();
    AudioReverbFilter& reverb = AddFilter<AudioReverbFilter>("AudioReverbFilter");
    ASSERT_NE(reverb.GetDSP(), nullptr);
    for (const float rolloff : {10.0f, -5.0f})
    {
        reverb.m_RoomRolloff = rolloff;
        reverb.CheckConsistency();
        EXPECT_FLOAT_EQ(reverb.m_RoomRolloff, std::max(rolloff, 0.0f));
    }
    reverb.m_Room = -3000.0f;
    reverb.m_DryLevel = -200.0f;
    reverb.SetReverbPreset(1);
    EXPECT_FLOAT_EQ(Parameter(reverb.GetDSP(), 1), -1000.0f); // room
    EXPECT_FLOAT_EQ(Parameter(reverb.GetDSP(), 2), -100.0f);  // room HF
    EXPECT_FLOAT_EQ(Parameter(reverb.GetDSP(), 3), 1.49f);    // decay
    EXPECT_FLOAT_EQ(Parameter(reverb.GetDSP(), 4), 0.83f);
    EXPECT_FLOAT_EQ(Parameter(reverb.GetDSP(), 7), 200.0f);
    EXPECT_FLOAT_EQ(Parameter(reverb.GetDSP(), 0), -200.0f); // the dry level is the filter's own
    // A script's change under a preset does not survive the next update; the user setting keeps it.
    reverb.m_Room = -5000.0f;
    reverb.Update();
    EXPECT_FLOAT_EQ(Parameter(reverb.GetDSP(), 1), -1000.0f);
    reverb.SetReverbPreset(27);
    reverb.m_Room = -5000.0f;
    reverb.Update();
    EXPECT_FLOAT_EQ(Parameter(reverb.GetDSP(), 1), -5000.0f);
}

TEST_F(AudioFilterTest, TheLowPassCutoffFollowsTheFirstKeyOfItsLevelCurve)
{
    StartAudio();
    AudioLowPassFilter& lowPass = AddFilter<AudioLowPassFilter>("AudioLowPassFilter");
    EXPECT_NEAR(lowPass.GetCutoffFrequency(), 5007.7f, 0.1f);
    struct Case
    {
        float level;
        float cutoff;
    };
    for (const Case c : {Case{1.5f, 10.0f}, Case{-0.2f, 22000.0f}, Case{0.5f, 11005.0f}})
    {
        lowPass.GetCustomLowpassLevelCurve().GetKey(0).value = c.level;
        EXPECT_FLOAT_EQ(lowPass.GetCutoffFrequency(), c.cutoff) << c.level;
    }
    lowPass.SetCutoffFrequency(5000.0f);
    ASSERT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    EXPECT_NEAR(KeyValue(lowPass), 0.773079f, 1e-6f);
    lowPass.SetCutoffFrequency(30000.0f);
    EXPECT_FLOAT_EQ(KeyValue(lowPass), 0.0f);
    EXPECT_FLOAT_EQ(lowPass.GetCutoffFrequency(), 22000.0f);

    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(0.0f, 0.2f));
    curve.AddKey(AnimationCurve::Keyframe(50.0f, 0.9f));
    lowPass.SetCustomLowpassLevelCurve(curve);
    ASSERT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKey(1).time, 1.0f);

    // A curve emptied by a script gets the default key back.
    lowPass.GetCustomLowpassLevelCurve().GetKeys().clear();
    lowPass.CheckConsistency();
    ASSERT_EQ(lowPass.GetCustomLowpassLevelCurve().GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(KeyValue(lowPass), AudioLowPassFilter::kDefaultCurveLevel);
    // Only the resonance is the filter's to write; the cutoff is the evaluator's.
    lowPass.SetLowpassResonanceQ(12.0f);
    EXPECT_FLOAT_EQ(Parameter(lowPass.GetDSP(), 1), 10.0f);
    lowPass.SetCutoffFrequencyInternal(800.0f);
    EXPECT_FLOAT_EQ(Parameter(lowPass.GetDSP(), 0), 800.0f);
}

TEST_F(AudioFilterTest, ALowPassCurveReadFromOlderDataIsRescaledByItsSourcesMaximumDistance)
{
    StartAudio();
    AudioLowPassFilter::SetSourceMaxDistanceFunction(&CurveMaxDistance);
    AudioLowPassFilter& source = AddFilter<AudioLowPassFilter>("AudioLowPassFilter");
    AnimationCurve::Keyframe keys[] = {{0.0f, 0.1f}, {250.0f, 0.5f}, {500.0f, 0.9f}};
    source.GetCustomLowpassLevelCurve().Assign(keys, keys + 3);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);

    for (const int version : {2, 3})
    {
        SCOPED_TRACE(version);
        AudioLowPassFilter& loaded = AddFilter<AudioLowPassFilter>("AudioLowPassFilter");
        TypeTree stored;
        ObjectTransferTesting::GenerateObjectTree(loaded, stored);
        stored.GetNode(0).m_Version = version;
        ObjectTransferTesting::SafeReadObject(loaded, stored, bytes);
        EXPECT_EQ(loaded.NeedsCurveRescale(), version == 2);
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        const float expected = version == 2 ? 1.0f : 500.0f;
        EXPECT_FLOAT_EQ(loaded.GetCustomLowpassLevelCurve().GetKey(1).time, expected * 0.5f);
        EXPECT_FLOAT_EQ(loaded.GetCustomLowpassLevelCurve().GetKey(2).time, expected);
    }
    AudioLowPassFilter::SetSourceMaxDistanceFunction(nullptr);
}

TEST_F(AudioFilterTest, AFilterMadeWhileDisabledIsBypassedAndEnablingAppliesItsValuesFirst)
{
    // Added before the kit runs, then disabled: no DSP yet.
    AudioEchoFilter& echo = AddFilter<AudioEchoFilter>("AudioEchoFilter");
    echo.SetEnabled(false);
    StartAudio();
    echo.m_Delay = 20;
    echo.CheckConsistency();
    FMOD::DSP* dsp = echo.GetDSP();
    ASSERT_NE(dsp, nullptr);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    EXPECT_FLOAT_EQ(Parameter(dsp, 0), 500.0f); // nothing pushed yet
    echo.SetEnabled(true);
    dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    EXPECT_FLOAT_EQ(Parameter(dsp, 0), 20.0f);
    echo.SetEnabled(false);
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    EXPECT_EQ(echo.GetDSP(), dsp); // toggling keeps the DSP
}

TEST_F(AudioFilterTest, WithAudioDisabledNoFilterMakesADSP)
{
    AudioSettings settings;
    settings.disableAudio = true;
    StartAudio(settings);
    AudioLowPassFilter& lowPass = AddFilter<AudioLowPassFilter>("AudioLowPassFilter");
    EXPECT_EQ(lowPass.GetDSP(), nullptr);
    lowPass.Update();
    lowPass.SetCutoffFrequencyInternal(100.0f);
}

TEST_F(AudioFilterTest, AnEchoInTheEffectsGroupRepeatsAnImpulseAfterItsDelayAndIsSilentBypassed)
{
    AudioManager& manager = StartAudio();
    AudioEchoFilter& echo = AddFilter<AudioEchoFilter>("AudioEchoFilter");
    echo.m_Delay = 10; // 480 samples at 48 kHz
    echo.m_WetMix = 0.5f;
    echo.CheckConsistency();
    echo.Update();
    manager.GetChannelGroup_FX_IgnoreVolume()->addDSP(echo.GetDSP(), nullptr);

    auto impulseResponse = [&]
    {
        FMOD::Sound* sound = MakeFloatSound(Kit(), 1, 4096, [](unsigned int i) { return i == 0 ? 1.0f : 0.0f; });
        FMOD::Channel* channel = nullptr;
        Kit()->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        channel->setChannelGroup(manager.GetChannelGroup_FX_UseVolume());
        const std::vector<float> out = MixFrames(Kit(), 1024);
        sound->release();
        return out;
    };
    std::vector<float> out = impulseResponse();
    ASSERT_GT(out[0], 0.1f);
    EXPECT_NEAR(out[2 * 480] / out[0], 0.5f, 1e-4f);
    EXPECT_NEAR(out[2 * 479], 0.0f, 1e-6f);
    echo.SetEnabled(false);
    MixFrames(Kit(), 48000); // the old echoes die away
    out = impulseResponse();
    EXPECT_FLOAT_EQ(out[2 * 480], 0.0f);
}
