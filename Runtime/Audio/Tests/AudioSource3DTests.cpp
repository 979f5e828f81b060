// What sources compute from the listener distance, checked against the formulas and heard
// through the software kit: rolloff modes, pan left and right, spread, the reverb send, the
// low-pass cutoff and the curves' key times.
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace AudioTesting;

namespace
{
// One key at time 0 with flat slopes makes a constant curve, so the value given here applies at
// whatever distance the source evaluates it.
AnimationCurve SingleKey(float value)
{
    AnimationCurve curve;
    AnimationCurve::Keyframe key(0.0f, value);
    key.inSlope = key.outSlope = 0.0f;
    curve.AddKey(key);
    return curve;
}

} // namespace

class AudioSource3DTest : public AudioSceneTest
{
};

// Reset leaves a min distance of 1 and a max distance of 500, and the expected values rest on
// both. Linear at 2 is (500 - 2) / (500 - 1) = 498 / 499, and custom at 250 reads the curve at 250
// / 500 = 0.5, the middle of its ease. Logarithmic has no cut at max distance: at 500 it still
// gives 1 / 500 = 0.002.
TEST_F(AudioSource3DTest, TheThreeRolloffModesFollowTheirFormulas)
{
    StartAudio();
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), nullptr);
    source.Reset();
    struct Case
    {
        int mode;
        float distance;
        float expected;
    };
    const Case cases[] = {
        // Logarithmic: min / distance, never above 1.
        {AudioSource::kRolloffLogarithmic, 0.0f, 1.0f},
        {AudioSource::kRolloffLogarithmic, 0.5f, 1.0f},
        {AudioSource::kRolloffLogarithmic, 1.0f, 1.0f},
        {AudioSource::kRolloffLogarithmic, 2.0f, 0.5f},
        {AudioSource::kRolloffLogarithmic, 10.0f, 0.1f},
        {AudioSource::kRolloffLogarithmic, 500.0f, 0.002f},
        // Linear from min to max.
        {AudioSource::kRolloffLinear, 0.5f, 1.0f},
        {AudioSource::kRolloffLinear, 1.0f, 1.0f},
        {AudioSource::kRolloffLinear, 2.0f, 498.0f / 499.0f},
        {AudioSource::kRolloffLinear, 10.0f, 490.0f / 499.0f},
        {AudioSource::kRolloffLinear, 500.0f, 0.0f},
        {AudioSource::kRolloffLinear, 600.0f, 0.0f},
        // Custom: the reset curve eases from 1 at the source to 0 at max distance.
        {AudioSource::kRolloffCustom, 0.0f, 1.0f},
        {AudioSource::kRolloffCustom, 250.0f, 0.5f},
        {AudioSource::kRolloffCustom, 500.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        source.SetRolloffMode(c.mode);
        EXPECT_NEAR(source.EvaluateAttenuationCurve(c.distance), c.expected, 1e-5)
            << "mode " << c.mode << " at " << c.distance;
    }
}

TEST_F(AudioSource3DTest, RolloffScaleAndDegenerateDistances)
{
    AudioSettings settings;
    settings.rolloffScale = 2.0f;
    StartAudio(settings);
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), nullptr);
    source.Reset();
    // The scale stretches only the part of the distance beyond min: 1 / (1 + 2 * (2 - 1)) = 1 / 3.
    // With a scale of 1 the same sum gives the plain min / distance, 1 / 2.
    EXPECT_NEAR(source.EvaluateAttenuationCurve(2.0f), 1.0f / 3.0f, 1e-6);
    source.SetRolloffMode(AudioSource::kRolloffLinear);
    // With min equal to max the linear range is zero wide and cannot be divided by, so the source
    // stays at full level, even at 50, far beyond max.
    source.SetMinDistance(5.0f);
    source.SetMaxDistance(5.0f);
    for (float distance : {0.0f, 5.0f, 50.0f})
        EXPECT_FLOAT_EQ(source.EvaluateAttenuationCurve(distance), 1.0f) << distance;
    source.SetRolloffMode(AudioSource::kRolloffCustom);
    // Min has to come down before max, because max distance is held to at least min: with min
    // still at 5 a max of 0 would be stored as 5. At a max of 0 there is no distance / max to look
    // up in the curve, and the gain is 1.
    source.SetMinDistance(0.0f);
    source.SetMaxDistance(0.0f);
    EXPECT_FLOAT_EQ(source.EvaluateAttenuationCurve(3.0f), 1.0f);
}

TEST_F(AudioSource3DTest, ASourceToTheRightIsHeardOnTheRightAtItsRolloffLevel)
{
    StartAudio();
    AddListener("ear", Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip(48000, Dc(0.8f));
    struct Case
    {
        float x;
        int loud;
    };
    // At a distance of 2 the rolloff gives 1 / 2, so the 0.8 clip is heard at 0.4. That whole
    // level belongs to one side, and the other must be practically silent. Channel 0 is left and 1
    // is right.
    for (const Case c : {Case{2.0f, 1}, Case{-2.0f, 0}})
    {
        AudioSource& source = AddSource("source", Vector3f(c.x, 0, 0), &clip);
        source.SetSpatialBlendMix(1.0f);
        source.SetLoop(true);
        source.Play();
        Frame();
        const std::vector<float> out = Mix(1024);
        EXPECT_NEAR(ChannelRms(out, c.loud, 16), 0.4, 0.4 * 0.01) << c.x;
        EXPECT_LT(ChannelRms(out, 1 - c.loud, 16), 1e-4) << c.x;
        // Each pass adds another source and the earlier one stays in the scene, looping. Unless it
        // is stopped, the source on the right would still sound while the one on the left is
        // measured.
        source.Stop(true);
        Frame();
    }
}

TEST_F(AudioSource3DTest, SpreadAcrossHalfACircleCentresTheSource)
{
    StartAudio();
    AddListener("ear", Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip(48000, Dc(0.8f));
    AudioSource& source = AddSource("source", Vector3f(2, 0, 0), &clip);
    source.SetSpatialBlendMix(1.0f);
    // The curve holds the spread as a fraction of a full circle: 0.5 * 360 = 180 degrees.
    source.SetCustomSpreadCurve(SingleKey(0.5f));
    EXPECT_FLOAT_EQ(source.GetSpread(), 180.0f);
    source.Play();
    Frame();
    const std::vector<float> out = Mix(1024);
    EXPECT_NEAR(ChannelRms(out, 0, 16), ChannelRms(out, 1, 16), 1e-4);
    // Two silent channels would be equal as well, so the level is checked too. An equal-power
    // split of 0.4 would put about 0.28 on each side.
    EXPECT_GT(ChannelRms(out, 0, 16), 0.2);
}

TEST_F(AudioSource3DTest, SpreadAndReverbSendReachTheChannelFromTheirCurves)
{
    StartAudio();
    AudioClip& clip = MakeClip(48000, Dc(0.5f));
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &clip);
    source.Play();
    Frame();
    // The values below are read back from the kit's own channel, so they show what
    // UpdateParameters passed on and not just what the source stored.
    FMOD::Channel* channel = source.GetChannel()->GetFMODChannel();
    ASSERT_NE(channel, nullptr);
    struct SpreadCase
    {
        float value;
        float degrees;
    };
    // The curve value is held to 0..1 before it is turned into degrees: 1.5 counts as 1 and gives
    // 360, -0.2 counts as 0, and 0.25 gives 90.
    for (const SpreadCase c : {SpreadCase{1.5f, 360.0f}, SpreadCase{-0.2f, 0.0f}, SpreadCase{0.25f, 90.0f}})
    {
        source.SetCustomSpreadCurve(SingleKey(c.value));
        source.UpdateParameters();
        // Starts outside the valid range, so a read that writes nothing cannot pass for a spread
        // of 0.
        float spread = -1.0f;
        channel->get3DSpread(&spread);
        EXPECT_FLOAT_EQ(spread, c.degrees) << c.value;
    }
    struct MixCase
    {
        float mix;
        int room;
    };
    // Room is in hundredths of a decibel, 2000 * log10(mix): 0.5 gives -602 and 1e-5 gives exactly
    // -10000, the floor. 1e-6 would give -12000 and is held there, and so is 0, which has no
    // logarithm. The top of the range does not follow the logarithm: 1.1 would give only about 83,
    // but stands for a boost of 1000.
    for (const MixCase c : {MixCase{1.0f, 0}, MixCase{0.5f, -602}, MixCase{1.1f, 1000}, MixCase{0.0f, -10000},
                            MixCase{1e-5f, -10000}, MixCase{1e-6f, -10000}, MixCase{1e-30f, -10000}})
    {
        source.SetCustomReverbZoneMixCurve(SingleKey(c.mix));
        source.UpdateParameters();
        FMOD_REVERB_CHANNELPROPERTIES properties{};
        channel->getReverbProperties(&properties);
        EXPECT_EQ(properties.Room, c.room) << c.mix;
    }
    // Back to full send first. The last case above left the room at the floor already, so without
    // this the bypass could not be seen to do anything.
    source.SetCustomReverbZoneMixCurve(SingleKey(1.0f));
    source.SetBypassReverbZones(true);
    source.UpdateParameters();
    FMOD_REVERB_CHANNELPROPERTIES properties{};
    channel->getReverbProperties(&properties);
    EXPECT_EQ(properties.Room, -10000);
}

TEST_F(AudioSource3DTest, ALowPassFilterOnTheSourceTakesItsCutoffFromItsLevelCurve)
{
    StartAudio();
    AudioClip& clip = MakeClip(48000, Dc(0.5f));
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &clip);
    auto* lowPass = static_cast<AudioLowPassFilter*>(AddComponent(source.GetGameObject(), "AudioLowPassFilter"));
    ASSERT_NE(lowPass, nullptr);
    // A level of 0.5 puts the cutoff halfway between 10 and 22000 Hz: 22000 - 10995 = 11005.
    lowPass->SetCustomLowpassLevelCurve(SingleKey(0.5f));
    source.Play();
    Frame();
    // Read from the filter's DSP after the frame, so the check covers the way from the curve to
    // the kit.
    EXPECT_FLOAT_EQ(Parameter(lowPass->GetDSP(), 0), 22000.0f - 0.5f * 21990.0f);
}

TEST_F(AudioSource3DTest, ANewCurveIsScaledSoItsLastKeyLandsAtOne)
{
    StartAudio();
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), nullptr);
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    curve.AddKey(AnimationCurve::Keyframe(50.0f, 0.5f));
    curve.AddKey(AnimationCurve::Keyframe(250.0f, 0.0f));
    // Times are divided by the last key's time, 250, so the key at 50 moves to 50 / 250 = 0.2.
    // Values stay as they are.
    source.SetCustomRolloffCurve(curve);
    const AnimationCurve& stored = source.GetCustomRolloffCurve();
    // Asserted, not just expected, because the lines below index keys 1 and 2.
    ASSERT_EQ(stored.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(stored.GetKey(1).time, 0.2f);
    EXPECT_FLOAT_EQ(stored.GetKey(2).time, 1.0f);
    EXPECT_FLOAT_EQ(stored.GetKey(1).value, 0.5f);
}

TEST_F(AudioSource3DTest, TheLegacyRolloffDoublesItsKeysUpToMaxDistance)
{
    StartAudio();
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), nullptr);
    // Has to be set before the curve is built, because max distance is where the last key goes.
    source.SetMaxDistance(500.0f);
    source.CreateOpenALRolloff(1.0f, 0.0f, 1.0f);
    const AnimationCurve& curve = source.GetCustomRolloffCurve();
    std::vector<float> times;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        times.push_back(curve.GetKey(i).time);
    // After the key at 0 the times double from 0.1 while they are below max distance, 0.1 * 2^12 =
    // 409.6 being the last, and a final key sits at 500: 15 keys in all. They are in distance
    // units, unlike those of a curve given to SetCustomRolloffCurve, which end at 1.
    const std::vector<float> expected = {0.0f,  0.1f,  0.2f,  0.4f,   0.8f,   1.6f,   3.2f,  6.4f,
                                         12.8f, 25.6f, 51.2f, 102.4f, 204.8f, 409.6f, 500.0f};
    ASSERT_EQ(times.size(), expected.size());
    // The tolerance is relative to the time, so the first key has to be at exactly 0.
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], expected[i], expected[i] * 1e-5f) << i;
    // Near the source the gain is held to the limit; far away it falls as 1 / distance.
    EXPECT_FLOAT_EQ(curve.GetKey(0).value, 1.0f);
    // At 0.1 the plain 1 / distance would be 10.
    EXPECT_FLOAT_EQ(curve.GetKey(1).value, 1.0f);
    EXPECT_NEAR(curve.GetKey(14).value, 1.0f / 500.0f, 1e-6);
}

TEST_F(AudioSource3DTest, TheRolloffCallbackAnswersOnlyForChannelsOfSources)
{
    StartAudio();
    AddListener("ear", Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip(48000, Dc(0.5f));
    AudioSource& source = AddSource("source", Vector3f(4, 0, 0), &clip);
    // Gives the logarithmic rolloff with a min distance of 1 that the 0.25 below needs.
    source.Reset();
    source.Play();
    Frame();
    // The distance passed in is not the one used: 1 / 100 would be 0.01, while 0.25 is 1 / 4, from
    // the source's own distance to the listener.
    EXPECT_FLOAT_EQ(AudioSource::rolloffCallback(source.GetChannel()->GetFMODChannel(), 100.0f), 0.25f);
    // A channel taken straight from the clip belongs to no source, so there is no rolloff to ask
    // for and the callback leaves the level at 1. A null channel gets the same answer.
    SoundChannel loose = clip.AllocateChannel(false, 0);
    ASSERT_FALSE(loose.IsNull());
    EXPECT_FLOAT_EQ(AudioSource::rolloffCallback(loose->GetFMODChannel(), 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(AudioSource::rolloffCallback(nullptr, 100.0f), 1.0f);
}

TEST_F(AudioSource3DTest, OutputAndSpectrumDataShowWhatTheSourceMixed)
{
    StartAudio();
    // Bin 40 of a 2048-point transform at 48 kHz.
    const float frequency = 40.0f * 48000.0f / 2048.0f;
    AudioClip& clip =
        MakeClip(48000, [&](unsigned int f) { return 0.5f * std::sin(2.0f * 3.14159265f * frequency * f / 48000.0f); });
    AudioSource& source = AddSource("tone", Vector3f(0, 0, 0), &clip);
    // Filled with ones so that the zeros below prove the call wrote silence and did not just leave
    // the buffer alone.
    std::vector<float> values(1024, 1.0f);
    source.GetOutputData(values.data(), 1024, 0);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 0.0f) << "no groups yet";
    source.SetLoop(true);
    source.Play();
    Frame();
    source.GetOutputData(values.data(), 1024, 0);
    const std::vector<float> out = Mix(4096);
    source.GetOutputData(values.data(), 1024, 0);
    // The data is the newest 1024 of the 4096 frames mixed, so entry 0 is frame 3072. The factor 2
    // picks the left sample of each stereo frame.
    for (int i = 0; i < 1024; i += 97)
        EXPECT_FLOAT_EQ(values[i], out[(4096 - 1024 + i) * 2]) << i;

    const float level = 0.5f * std::sqrt(0.5f); // centred mono
    // The tone sits exactly on a bin, 40 * 48000 / 2048 = 937.5 Hz, so the peak must show the
    // tone's own level, about 0.354, whichever window is used. Bin 200 is far enough away that
    // little of the tone may leak into it.
    for (FMOD_DSP_FFT_WINDOW window : {FMOD_DSP_FFT_WINDOW_RECT, FMOD_DSP_FFT_WINDOW_HANNING,
                                       FMOD_DSP_FFT_WINDOW_BLACKMAN, FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS})
    {
        source.GetSpectrumData(values.data(), 1024, 0, window);
        const auto peak = std::max_element(values.begin(), values.end());
        EXPECT_EQ(peak - values.begin(), 40) << window;
        EXPECT_NEAR(*peak, level, level * 0.05f) << window;
        EXPECT_LT(values[200], level * 0.01f) << window;
    }
    // The sizes a spectrum takes: powers of two from 64 to 8192 (16384 samples kept).
    Mix(16384);
    for (int size : {64, 8192})
    {
        std::vector<float> spectrum(size, -1.0f);
        source.GetSpectrumData(spectrum.data(), size, 0, FMOD_DSP_FFT_WINDOW_HANNING);
        // With 64 bins each is 48000 / 128 = 375 Hz wide and the tone falls midway between bins 2
        // and 3, so the peak comes out lower. Hence only half the level is asked for. With 8192
        // bins it lands on bin 320.
        EXPECT_GT(*std::max_element(spectrum.begin(), spectrum.end()), level * 0.5f) << size;
    }
    // 100 is not a power of two. A refused size still clears the buffer, so the caller never reads
    // stale values.
    std::vector<float> refused(100, 1.0f);
    source.GetSpectrumData(refused.data(), 100, 0, FMOD_DSP_FFT_WINDOW_RECT);
    EXPECT_EQ(*std::max_element(refused.begin(), refused.end()), 0.0f);
}
