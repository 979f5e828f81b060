// The kit's built-in effect units and 3D reverbs on manual output: filter responses at their
// cutoffs, echo timing, parameter ranges, bypass, and reverbs fading with the listener's distance.
#include "Platform/Audio/SoftwareEffects.h"
#include "Platform/Audio/Tests/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audiotest;

namespace
{
// Plays short synthetic sounds through effect units and reverbs and checks the mixed samples by
// measurement. Frames advance when a test calls Mix, so positions in the output can be compared
// with positions in the input. The filter and echo tests go through a rig that puts one unit in a
// channel group, while the bypass and reverb tests build their own kits to control what is in the
// path. Most expectations are ratios against a second render or the direct sound, which cancels
// panning and output level.
constexpr int kEffectRate = 48000;

struct EffectRig
{
    // A constructor cannot use the fatal ASSERT macros, so a failed creation is only recorded here
    // and dsp stays null. Tests check dsp themselves before using it.
    explicit EffectRig(FMOD_DSP_TYPE type)
    {
        kit.system->createChannelGroup("effect", &group);
        EXPECT_EQ(kit.system->createDSPByType(type, &dsp), FMOD_OK);
        if (dsp != nullptr)
            group->addDSP(dsp, nullptr);
    }
    // Plays frames (mono) in the group and returns the left channel of what comes out.
    std::vector<float> Render(const std::vector<float>& frames, unsigned int length)
    {
        FMOD::Sound* sound = kit.FromFloats(frames, 1, kEffectRate, FMOD_CREATESAMPLE);
        FMOD::Channel* channel = nullptr;
        kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setChannelGroup(group);
        channel->setPaused(false);
        const std::vector<float> mixed = kit.Mix(length);
        channel->stop();
        sound->release();
        std::vector<float> left(length);
        // The mix is interleaved stereo, so frame i has its left sample at 2 * i.
        for (unsigned int i = 0; i < length; ++i)
            left[i] = mixed[2 * i];
        return left;
    }

    Kit kit;
    FMOD::ChannelGroup* group = nullptr;
    FMOD::DSP* dsp = nullptr;
};

// Converts an amplitude ratio: 0.708 gives about -3 dB and 0.1 gives -20 dB. A ratio of 0 gives
// minus infinity, which still passes a "less than" check.
double EffectDecibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The gain of the unit for a sine: processed RMS over bypassed RMS, after the filter settled.
double EffectSineGain(EffectRig& rig, float frequency)
{
    const size_t frames = kEffectRate / 2;
    const std::vector<float> sine = Sine(frequency, kEffectRate, frames);
    rig.dsp->setBypass(false);
    const std::vector<float> processed = rig.Render(sine, frames);
    rig.dsp->setBypass(true);
    const std::vector<float> plain = rig.Render(sine, frames);
    return Rms(processed, 1, 0, frames / 2) / Rms(plain, 1, 0, frames / 2);
}
} // namespace

TEST(EffectUnitTest, FiltersAreThreeDecibelsDownAtTheirCutoffAndPassTheirBand)
{
    struct Case
    {
        FMOD_DSP_TYPE type;
        float cutoff;
        float passFrequency;
        // Must stay below 24000 Hz, half the sample rate. That is why the 5000 Hz case uses 20000
        // and not ten times its cutoff.
        float stopFrequency;
    };
    const Case cases[] = {
        {FMOD_DSP_TYPE_LOWPASS, 1000.0f, 100.0f, 10000.0f},
        {FMOD_DSP_TYPE_LOWPASS, 5000.0f, 500.0f, 20000.0f},
        {FMOD_DSP_TYPE_HIGHPASS, 1000.0f, 10000.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " cutoff " << c.cutoff);
        EffectRig rig(c.type);
        ASSERT_NE(rig.dsp, nullptr);
        // Parameter 0 is the cutoff for both filter types; the other parameters keep their
        // defaults.
        ASSERT_EQ(rig.dsp->setParameter(0, c.cutoff), FMOD_OK);
        // A tolerance of 0.5 dB around -3 accepts gains from about 0.67 to 0.75.
        EXPECT_NEAR(EffectDecibels(EffectSineGain(rig, c.cutoff)), -3.0, 0.5);
        EXPECT_NEAR(EffectDecibels(EffectSineGain(rig, c.passFrequency)), 0.0, 0.5);
        EXPECT_LT(EffectDecibels(EffectSineGain(rig, c.stopFrequency)), -20.0);
    }
}

TEST(EffectUnitTest, AnEchoRepeatsAnImpulseAfterItsDelayInSamplesDecayingEachTime)
{
    EffectRig rig(FMOD_DSP_TYPE_ECHO);
    ASSERT_NE(rig.dsp, nullptr);
    rig.dsp->setParameter(0, 10.0f); // ms
    rig.dsp->setParameter(1, 0.5f);  // decay
    rig.dsp->setParameter(3, 1.0f);  // dry
    rig.dsp->setParameter(4, 0.8f);  // wet
    std::vector<float> impulse(2048, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> out = rig.Render(impulse, 2048);
    // 10 ms at 48000 Hz is 480 frames, so the repeats are due at 480 and 960.
    const size_t delay = kEffectRate / 100;
    const float direct = out[0];
    // The direct sound is the divisor below, so it must be clearly above zero.
    ASSERT_GT(direct, 0.1f);
    EXPECT_NEAR(out[delay] / direct, 0.8f, 1e-4f);
    // The first repeat carries the wet level alone, 0.8; the second has passed the decay once
    // more, giving 0.4.
    EXPECT_NEAR(out[2 * delay] / direct, 0.8f * 0.5f, 1e-4f);
    // The range ends just before frame 1440, where a third repeat would fall. Between the repeats
    // the output must be silent, so an echo off by even one frame fails here.
    for (size_t i = 1; i < 3 * delay; ++i)
        if (i != delay && i != 2 * delay)
        {
            ASSERT_NEAR(out[i], 0.0f, 1e-6f) << "at " << i;
        }
}

TEST(EffectUnitTest, ParametersAreHeldToTheUnitsRangesAndReadBack)
{
    struct Case
    {
        FMOD_DSP_TYPE type;
        int index;
        float set;
        float stored;
    };
    // Values outside a range are moved to its nearest end: an echo delay of 3 becomes 10 and 9000
    // becomes 5000. The last case, 500, lies inside its range and must come back unchanged.
    const Case cases[] = {
        {FMOD_DSP_TYPE_ECHO, 0, 3.0f, 10.0f},         {FMOD_DSP_TYPE_ECHO, 0, 9000.0f, 5000.0f},
        {FMOD_DSP_TYPE_CHORUS, 4, 0.0f, 0.1f},        {FMOD_DSP_TYPE_LOWPASS, 0, 30000.0f, 22000.0f},
        {FMOD_DSP_TYPE_HIGHPASS, 1, 0.0f, 1.0f},      {FMOD_DSP_TYPE_DISTORTION, 0, 2.0f, 1.0f},
        {FMOD_DSP_TYPE_SFXREVERB, 3, 0.0f, 0.1f},     {FMOD_DSP_TYPE_SFXREVERB, 1, -20000.0f, -10000.0f},
        {FMOD_DSP_TYPE_SFXREVERB, 7, 500.0f, 500.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " parameter " << c.index);
        EffectRig rig(c.type);
        ASSERT_NE(rig.dsp, nullptr);
        // Setting an out-of-range value still reports success; the caller learns of the change by
        // reading it back.
        ASSERT_EQ(rig.dsp->setParameter(c.index, c.set), FMOD_OK);
        // Starts at a value that no case expects, so a read that leaves it untouched fails.
        float value = -1.0f;
        ASSERT_EQ(rig.dsp->getParameter(c.index, &value, nullptr), FMOD_OK);
        EXPECT_FLOAT_EQ(value, c.stored);
    }
    EffectRig rig(FMOD_DSP_TYPE_ECHO);
    // NaN compares false with both ends of a range, so it cannot be clamped and is refused
    // instead.
    EXPECT_EQ(rig.dsp->setParameter(1, std::nanf("")), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(rig.dsp->setParameter(5, 1.0f), FMOD_ERR_INVALID_PARAM);
    FMOD::DSP* unknown = nullptr;
    EXPECT_EQ(rig.kit.system->createDSPByType(static_cast<FMOD_DSP_TYPE>(2), &unknown), FMOD_ERR_INVALID_PARAM);
    char name[32] = {};
    ASSERT_EQ(rig.dsp->getInfo(name, sizeof(name)), FMOD_OK);
    EXPECT_STREQ(name, "Echo");
}

TEST(EffectUnitTest, EveryBypassedUnitPassesItsInputUnchanged)
{
    const FMOD_DSP_TYPE types[] = {FMOD_DSP_TYPE_LOWPASS,    FMOD_DSP_TYPE_HIGHPASS, FMOD_DSP_TYPE_ECHO,
                                   FMOD_DSP_TYPE_DISTORTION, FMOD_DSP_TYPE_CHORUS,   FMOD_DSP_TYPE_SFXREVERB};
    const std::vector<float> sine = Sine(440.0f, kEffectRate, 8192);
    std::vector<float> reference;
    FMOD::Channel* channel = nullptr;
    {
        Kit kit;
        FMOD::Sound* sound = kit.FromFloats(sine, 1, kEffectRate, FMOD_CREATESAMPLE);
        kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        // 8192 stereo frames, or 16384 floats. Each half below therefore holds 4096 frames,
        // matching the two mixes made per unit.
        reference = kit.Mix(8192);
    }
    const std::vector<float> firstHalf(reference.begin(), reference.begin() + 8192);
    const std::vector<float> secondHalf(reference.begin() + 8192, reference.end());
    // A silent reference would let the equality check pass without proving anything.
    ASSERT_GT(Rms(reference, 2, 0), 0.1);
    for (FMOD_DSP_TYPE type : types)
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        // A fresh kit per unit starts the sine from its first frame, as in the reference. The unit
        // goes on the master group, so no additional group is put in the path.
        Kit kit;
        FMOD::ChannelGroup* master = nullptr;
        kit.system->getMasterChannelGroup(&master);
        FMOD::DSP* dsp = nullptr;
        ASSERT_EQ(kit.system->createDSPByType(type, &dsp), FMOD_OK);
        master->addDSP(dsp, nullptr);
        // Settings under which each unit audibly changes the sine.
        if (type == FMOD_DSP_TYPE_ECHO)
            dsp->setParameter(0, 10.0f);
        if (type == FMOD_DSP_TYPE_SFXREVERB)
            dsp->setParameter(audiokit::kSfxReverbRoom, 0.0f);
        dsp->setBypass(true);
        FMOD::Sound* sound = kit.FromFloats(sine, 1, kEffectRate, FMOD_CREATESAMPLE);
        kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        // Compared sample for sample with no tolerance: bypass must not touch the signal at all.
        EXPECT_EQ(kit.Mix(4096), firstHalf);
        dsp->setBypass(false);
        // Shows that the unit really was in the path, without which the bypass check would mean
        // little.
        EXPECT_NE(kit.Mix(4096), secondHalf);
    }
}

namespace EffectUnitTests
{
namespace
{
// Levels are in hundredths of a decibel and times in seconds, so Room is -10 dB. The 0.007 s
// reflections delay is 336 frames at 48000 Hz, and the send test relies on it being longer than
// the 256 frames it takes as dry sound.
FMOD_REVERB_PROPERTIES HallReverb()
{
    FMOD_REVERB_PROPERTIES hall{};
    hall.Environment = 0;
    hall.Room = -1000;
    hall.RoomHF = -100;
    hall.DecayTime = 1.49f;
    hall.DecayHFRatio = 0.83f;
    hall.Reflections = -2602;
    hall.ReflectionsDelay = 0.007f;
    hall.Reverb = 200;
    hall.ReverbDelay = 0.011f;
    hall.HFReference = 5000.0f;
    hall.LFReference = 250.0f;
    hall.Diffusion = 100.0f;
    hall.Density = 100.0f;
    return hall;
}
} // namespace
} // namespace EffectUnitTests

TEST(EffectUnitTest, AReverbFadesFromFullInsideItsMinimumToNothingBeyondItsMaximum)
{
    Kit kit;
    FMOD::Reverb* reverb = nullptr;
    ASSERT_EQ(kit.system->createReverb(&reverb), FMOD_OK);
    const FMOD_REVERB_PROPERTIES hall = EffectUnitTests::HallReverb();
    ASSERT_EQ(reverb->setProperties(&hall), FMOD_OK);
    const FMOD_VECTOR origin = {0, 0, 0};
    ASSERT_EQ(reverb->set3DAttributes(&origin, 10.0f, 20.0f), FMOD_OK);
    ASSERT_EQ(reverb->setActive(true), FMOD_OK);
    // A maximum below the minimum is refused, and the range of 10 to 20 must survive the refusal
    // because the measurements below depend on it.
    EXPECT_EQ(reverb->set3DAttributes(&origin, 10.0f, 5.0f), FMOD_ERR_INVALID_PARAM);

    // The wet level heard at a listener distance: a burst, then the tail after it stopped.
    const std::vector<float> burst = Sine(700.0f, kEffectRate, 4096);
    auto tailAt = [&](float distance)
    {
        const FMOD_VECTOR at = {distance, 0, 0};
        kit.system->set3DListenerAttributes(0, &at, nullptr, nullptr, nullptr);
        kit.Mix(kEffectRate); // let the previous tail die away
        FMOD::Sound* sound = kit.FromFloats(burst, 1, kEffectRate, FMOD_CREATESAMPLE);
        FMOD::Channel* channel = nullptr;
        kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        kit.Mix(4096);
        // The burst lasts exactly the 4096 frames mixed before this, so what remains here is
        // reverb alone.
        const std::vector<float> tail = kit.Mix(8192);
        sound->release();
        return Rms(tail, 2, 0);
    };
    const double inside = tailAt(5.0f);
    const double between = tailAt(15.0f);
    const double outside = tailAt(25.0f);
    EXPECT_GT(inside, 1e-3);
    // Distance 15 is halfway through the fade. The wide band of 0.3 to 0.7 requires a partial
    // level without fixing the shape of the curve.
    EXPECT_GT(between, inside * 0.3);
    EXPECT_LT(between, inside * 0.7);
    EXPECT_EQ(outside, 0.0);

    // The preset that switches reverb off is silent even inside.
    const FMOD_REVERB_PROPERTIES off = audiokit::ReverbOffProperties();
    reverb->setProperties(&off);
    EXPECT_LT(tailAt(0.0f), 1e-6);
    EXPECT_EQ(reverb->release(), FMOD_OK);
}

TEST(EffectUnitTest, EachPlayReachesTheReverbAtTheSendLevelOfItsRoomProperty)
{
    // The wet tail of one burst per play, over that of one play at the full send (room 0),
    // rendered through OpenAL's loopback device as a user's output would be.
    struct Case
    {
        const char* name;
        std::vector<int> rooms; // one play each, all alike and at once
        // A room value r gives 10^(r / 2000), so -600 gives 0.501187. Values above 1000 are held
        // there, and -10000 or less gives exact silence. Identical plays add in amplitude: two at
        // -600 give 1.002374.
        double tail;
    };
    const Case cases[] = {
        {"full send", {0}, 1.0},
        {"no reverb", {-10000}, 0.0},
        {"below the floor", {-20000}, 0.0},
        {"-20 dB", {-2000}, 0.1},
        {"-6 dB", {-600}, 0.501187},
        {"boost to +10 dB", {1000}, 3.162278},
        {"held at +10 dB", {3000}, 3.162278},
        {"a dry play beside a full one", {-10000, 0}, 1.0},
        {"two at -6 dB", {-600, -600}, 1.002374},
    };
    const std::vector<float> burst = Sine(700.0f, kEffectRate, 4096);
    // A new kit per call means no tail carries over between cases. A negative result marks a
    // failed start, since an RMS cannot be negative.
    auto tailOf = [&](const std::vector<int>& rooms, std::vector<float>* dry) -> double
    {
        Kit kit(FMOD_OUTPUTTYPE_LOOPBACK);
        if (kit.initResult != FMOD_OK)
            return -1.0;
        FMOD::Reverb* reverb = nullptr;
        EXPECT_EQ(kit.system->createReverb(&reverb), FMOD_OK);
        const FMOD_REVERB_PROPERTIES hall = EffectUnitTests::HallReverb();
        const FMOD_VECTOR origin = {0, 0, 0};
        reverb->setProperties(&hall);
        reverb->set3DAttributes(&origin, 10.0f, 20.0f);
        reverb->setActive(true);
        FMOD::Sound* sound = kit.FromFloats(burst, 1, kEffectRate, FMOD_CREATESAMPLE);
        for (int room : rooms)
        {
            FMOD::Channel* channel = nullptr;
            EXPECT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
            // Reads the current properties first so that only Room changes. The play is still
            // paused, so the level holds from its first frame.
            FMOD_REVERB_CHANNELPROPERTIES properties{};
            EXPECT_EQ(channel->getReverbProperties(&properties), FMOD_OK);
            properties.Room = room;
            EXPECT_EQ(channel->setReverbProperties(&properties), FMOD_OK);
            channel->setPaused(false);
        }
        // The first frames come before the earliest reflection: the plays' direct sound alone.
        std::vector<float> played = kit.Mix(4096);
        if (dry != nullptr)
            dry->assign(played.begin(), played.begin() + 2 * 256);
        const std::vector<float> tail = kit.Mix(8192);
        sound->release();
        return Rms(tail, 2, 0);
    };
    std::vector<float> oneDry;
    const double full = tailOf({0}, &oneDry);
    if (full < 0.0)
        GTEST_SKIP() << "OpenAL has no loopback device here";
    ASSERT_GT(full, 1e-3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> dry;
        const double tail = tailOf(c.rooms, &dry);
        if (c.tail == 0.0)
            EXPECT_EQ(tail, 0.0);
        else
            EXPECT_NEAR(tail / full, c.tail, c.tail * 1e-3);
        // The direct sound does not follow the send.
        for (size_t i = 0; i < dry.size(); ++i)
            ASSERT_NEAR(dry[i], oneDry[i] * static_cast<float>(c.rooms.size()), 1e-6f) << "sample " << i;
    }
}
