// The software kit, checked in samples: mixed through manual output (and OpenAL's loopback
// device) into memory.
#include "Platform/Audio/Tests/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace audiotest;

namespace
{
// Sounds made at this rate advance one source frame per mixed frame, so tests can index the output
// by source frame.
constexpr int kRate = 48000;

// A flat signal lets a test read a gain from any single frame, with no phase to allow for. The
// count is in samples: with two channels, 2048 values make 1024 frames.
std::vector<float> Constant(size_t frames, float value)
{
    return std::vector<float>(frames, value);
}

// A play started paused can be given its pan, frequency or delay before its first frame is mixed;
// otherwise the first samples would carry the defaults. The check is EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
FMOD::Channel* Play(FMOD::System* system, FMOD::Sound* sound, bool paused = false)
{
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, paused, &channel), FMOD_OK);
    return channel;
}

// At 96000 Hz the play reads two source frames for each mixed frame, so one second of output takes
// 96000 frames from a 48000-frame sound. The sine has 1000 whole cycles, so its end joins its
// start and the loop seam does not disturb the measured frequency.
TEST(SoftwareKitTest, SineAtPitchTwoMeasuresTwiceItsFrequency)
{
    Kit kit;
    FMOD::Sound* sound = kit.FromFloats(Sine(1000, kRate, kRate), 1, kRate, FMOD_LOOP_NORMAL);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = Play(kit.system, sound, true);
    // Without looping the sound would run out after 24000 mixed frames, and half of the measured
    // second would be silence.
    channel->setMode(FMOD_LOOP_NORMAL);
    channel->setFrequency(2.0f * kRate);
    channel->setPaused(false);
    std::vector<float> out = kit.Mix(kRate);
    EXPECT_NEAR(MeasureFrequency(out, 2, 0, kRate), 2000.0, 2.0);
    EXPECT_NEAR(MeasureFrequency(out, 2, 1, kRate), 2000.0, 2.0);
}

TEST(SoftwareKitTest, PanFullyLeftSilencesTheRight)
{
    // Mono is placed by the pan while stereo has a right channel of its own to be silenced, so
    // both layouts are tried.
    for (int channels : {1, 2})
    {
        Kit kit;
        FMOD::Sound* sound = kit.FromFloats(Sine(440, kRate, 4096, channels), channels, kRate);
        FMOD::Channel* channel = Play(kit.system, sound, true);
        channel->setPan(-1.0f);
        channel->setPaused(false);
        std::vector<float> out = kit.Mix(4096);
        EXPECT_GT(Rms(out, 2, 0), 0.2) << channels;
        // The output is interleaved, so f * 2 + 1 is the right sample of frame f. It must be
        // exactly zero, since even a tiny leak would mean the right gain is not zero.
        for (size_t f = 0; f < 4096; ++f)
            ASSERT_EQ(out[f * 2 + 1], 0.0f) << "frame " << f << ", source channels " << channels;
    }
}

// Equal power means that the squares of the two gains sum to one. A centred source of 1.0 gives
// about 0.7071 on each side, and 0.5 + 0.5 = 1.
TEST(SoftwareKitTest, CentredMonoIsEqualPower)
{
    Kit kit;
    FMOD::Sound* sound = kit.FromFloats(Constant(2048, 1.0f), 1, kRate);
    Play(kit.system, sound);
    std::vector<float> out = kit.Mix(1024);
    EXPECT_NEAR(out[0] * out[0] + out[1] * out[1], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(out[0], out[1]);
}

TEST(SoftwareKitTest, DelayToAClockStartsAtThatFrame)
{
    // The clock stands at 1024 when the play is set up, so 1024 is the very next frame to be
    // mixed, while 1500 and 3000 lie further inside the coming mix.
    for (unsigned int start : {1500u, 1024u, 3000u})
    {
        Kit kit;
        FMOD::Sound* sound = kit.FromFloats(Constant(8192, 0.5f), 1, kRate);
        kit.Mix(1024); // the clock moves on before the play is set up
        // The high word starts at 1 so that reading 0 proves the call wrote it.
        unsigned int hi = 1, lo = 0;
        kit.system->getDSPClock(&hi, &lo);
        EXPECT_EQ(hi, 0u);
        EXPECT_EQ(lo, 1024u);
        FMOD::Channel* channel = Play(kit.system, sound, true);
        channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, start);
        channel->setPaused(false);
        std::vector<float> out = kit.Mix(4096);
        size_t first = 0;
        // Counts the silent frames before the sound. For a start of 1500 it stops at 476, and 476
        // + 1024 is 1500 again. If nothing is heard it stops at 4096, which gives 5120 and fails
        // for each start.
        while (first < 4096 && out[first * 2] == 0.0f)
            ++first;
        EXPECT_EQ(first + 1024, start);
    }
}

TEST(SoftwareKitTest, EndCallbackComesInTheNextUpdate)
{
    // The callback is a plain function pointer, so its lambda can capture nothing and reports
    // through statics. Statics outlive one run of the test, hence the reset of the counter when
    // gtest repeats it.
    static int ends = 0;
    static FMOD::Channel* ended = nullptr;
    ends = 0;
    Kit kit;
    FMOD::Sound* sound = kit.FromFloats(Constant(100, 0.5f), 1, kRate);
    FMOD::Channel* channel = Play(kit.system, sound);
    channel->setCallback(
        [](FMOD::Channel* c, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
        {
            if (type == FMOD_CHANNEL_CALLBACKTYPE_END)
            {
                ++ends;
                ended = c;
            }
            return FMOD_OK;
        });
    std::vector<float> out = kit.Mix(1024);
    // The sound has 100 frames, so index 99 is its last and index 100 the first silent one.
    EXPECT_NE(out[99 * 2], 0.0f);
    EXPECT_EQ(out[100 * 2], 0.0f);
    bool playing = true;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
    // Mixing past the end already makes the channel report that it has stopped, but the callback
    // waits for update. Code that reacts to the end therefore runs inside the update call and not
    // inside the mix.
    EXPECT_EQ(ends, 0);
    kit.system->update();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ended, channel);
    // A second update must not report the same end again.
    kit.system->update();
    EXPECT_EQ(ends, 1);
}

TEST(SoftwareKitTest, FullKitStealsOnlyAStrictlyLowerPriority)
{
    // The kit gets two channels, so two plays fill it. A third of the same priority is refused,
    // because a tie does not allow stealing.
    Kit kit(FMOD_OUTPUTTYPE_MANUAL, 2);
    FMOD::Sound* sound = kit.FromFloats(Constant(4096, 0.1f), 1, kRate);
    FMOD::Channel* first = Play(kit.system, sound);
    Play(kit.system, sound);
    FMOD::Channel* third = nullptr;
    EXPECT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, false, &third), FMOD_ERR_CHANNEL_ALLOC);
    // In FMOD a larger priority number means less important. The play at 200 becomes the weakest
    // of the two, so the sound with default priority 10 takes its place.
    first->setPriority(200);
    FMOD::Sound* important = kit.FromFloats(Constant(4096, 0.1f), 1, kRate);
    important->setDefaults(kRate, 1.0f, 0.0f, 10);
    EXPECT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, important, false, &third), FMOD_OK);
    bool playing = true;
    first->isPlaying(&playing);
    EXPECT_FALSE(playing);
    // The old handle must go stale. If it still worked, a caller holding it would change the
    // volume of the play that took the channel over.
    EXPECT_EQ(first->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
}

// The source is stereo because a centred mono one would add the equal-power factor: 0.5 would then
// come out as about 0.354. Its 4096 frames outlast both 16-frame mixes.
TEST(SoftwareKitTest, MasterGroupVolumeAndMuteScaleEveryPlay)
{
    Kit kit;
    FMOD::Sound* sound = kit.FromFloats(Constant(8192, 1.0f), 2, kRate);
    Play(kit.system, sound);
    FMOD::ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    master->setVolume(0.5f);
    EXPECT_FLOAT_EQ(kit.Mix(16)[0], 0.5f);
    FMOD::ChannelGroup* group = nullptr;
    kit.system->createChannelGroup("music", &group);
    // The master is the root of the group tree, so it is refused as a child of another group.
    EXPECT_EQ(group->addGroup(master), FMOD_ERR_INVALID_PARAM);
    master->setMute(true);
    EXPECT_FLOAT_EQ(kit.Mix(16)[0], 0.0f);
}

TEST(SoftwareKitTest, SpeakerLayoutsCarryTheMixOnTheFrontPair)
{
    Kit six(FMOD_OUTPUTTYPE_MANUAL, 256, 6);
    FMOD::Sound* sound = six.FromFloats(Constant(2048, 1.0f), 2, kRate);
    Play(six.system, sound);
    // The second argument is the width of a frame, so the first six values are the six speakers of
    // frame 0. The stereo source lands on the first two at full level and the other four stay
    // exactly silent.
    std::vector<float> out = six.Mix(8, 6);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ(out[c], 0.0f);
    // This system is made outside a Kit, so the test releases it itself. A three-speaker format
    // must be refused when it is set, before init is ever called.
    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    EXPECT_EQ(system->setSoftwareFormat(48000, 3), FMOD_ERR_INVALID_PARAM);
    system->release();
}

TEST(SoftwareKitTest, WavFormatsDecodeToTheirSamples)
{
    // One WAV format, its raw samples in the kit's own layout, and the level expected for the
    // first sample; the second sample is its negative.
    struct Case
    {
        FMOD_SOUND_FORMAT format;
        std::vector<uint8_t> pcm;
        float first;
    };
    // Each case holds half of full scale and its negative, low byte first. 0x40 is 64 / 128,
    // 0x4000 is 16384 / 32768 and 0x400000 is 4194304 / 8388608, all 0.5; the 0xC0 top byte gives
    // -0.5.
    const Case cases[] = {
        {FMOD_SOUND_FORMAT_PCM8, {0x40, 0xC0}, 0.5f},
        {FMOD_SOUND_FORMAT_PCM16, {0x00, 0x40, 0x00, 0xC0}, 0.5f},
        {FMOD_SOUND_FORMAT_PCM24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, 0.5f},
    };
    for (const Case& test : cases)
    {
        Kit kit;
        const size_t frames = test.pcm.size() / audiokit::BytesPerSample(test.format);
        FMOD::Sound* sound = kit.FromBytes(audiokit::WriteWav(test.format, 1, kRate, test.pcm.data(), frames));
        ASSERT_NE(sound, nullptr);
        FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
        sound->getFormat(nullptr, &format, nullptr, nullptr);
        EXPECT_EQ(format, test.format);
        FMOD::Channel* channel = Play(kit.system, sound, true);
        // Fully left, a mono source reaches the left speaker at gain one, so out[0] and out[2] are
        // the two decoded samples themselves and not samples scaled by the centre pan.
        channel->setPan(-1.0f);
        channel->setPaused(false);
        std::vector<float> out = kit.Mix(2);
        EXPECT_FLOAT_EQ(out[0], test.first);
        EXPECT_FLOAT_EQ(out[2], -test.first);
    }
}

// An 8-bit WAV file as any writer lays it out: unsigned samples, 0x80 the silence between.
TEST(SoftwareKitTest, EightBitWavSamplesAreUnsignedAroundOneHundredTwentyEight)
{
    // A byte decodes as (byte - 128) / 128: 0xFF gives 127 / 128, 0x00 gives -1 and 0xC0 gives
    // 0.5. The two ends of the range are not symmetric.
    const std::vector<uint8_t> samples = {0x80, 0xFF, 0x00, 0xC0, 0x40, 0x80};
    const float expected[] = {0.0f, 127.0f / 128.0f, -1.0f, 0.5f, -0.5f, 0.0f};
    // The sample rate is stored low byte first, so 0x80, 0xBB is 0xBB80, or 48000. The RIFF size
    // at offset 4 stays zero here and is filled in once the samples are appended.
    std::vector<uint8_t> wav = {'R',  'I',  'F', 'F', 0,
                                0,    0,    0,   'W', 'A',
                                'V',  'E',  'f', 'm', 't',
                                ' ',  16,   0,   0,   0,
                                1,    0,    1,   0, // PCM, one channel
                                0x80, 0xBB, 0,   0,   0x80,
                                0xBB, 0,    0,      // 48000 Hz, 48000 bytes a second
                                1,    0,    8,   0, // one byte a frame, 8 bits
                                'd',  'a',  't', 'a', static_cast<uint8_t>(samples.size()),
                                0,    0,    0};
    wav.insert(wav.end(), samples.begin(), samples.end());
    // The RIFF size leaves out the tag and the size field themselves: 44 header bytes and 6
    // samples make 50, less 8 is 42.
    const uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
    std::memcpy(wav.data() + 4, &riff, 4);
    // The same bytes are opened as a decoded sample and as a stream, so both ways of reading must
    // agree on the unsigned layout.
    for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATESTREAM})
    {
        Kit kit;
        FMOD::Sound* sound = kit.FromBytes(wav, mode);
        ASSERT_NE(sound, nullptr) << mode;
        FMOD::Channel* channel = Play(kit.system, sound, true);
        channel->setPan(-1.0f);
        channel->setPaused(false);
        audiokit::RunWorkerOnce(kit.system);
        std::vector<float> out = kit.Mix(8);
        for (size_t f = 0; f < samples.size(); ++f)
        {
            EXPECT_FLOAT_EQ(out[f * 2], expected[f]) << "frame " << f << ", mode " << mode;
            EXPECT_EQ(out[f * 2 + 1], 0.0f) << "frame " << f << ", mode " << mode;
        }
    }
    // The writer lays out the kit's signed samples the same way.
    const int8_t kitSamples[] = {0, 127, -128, 64, -64, 0};
    const std::vector<uint8_t> written =
        audiokit::WriteWav(FMOD_SOUND_FORMAT_PCM8, 1, kRate, kitSamples, std::size(kitSamples));
    EXPECT_EQ(written, wav);
}

// Both formats are lossy, so the test compares type, length, frequency and level within limits
// instead of sample by sample. Source and encodings are made once and shared by the three open
// modes.
TEST(SoftwareKitTest, OggAndMp3FixturesDecodeWithinTolerance)
{
    const std::vector<float> source = Sine(1000, kRate, kRate, 2);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        FMOD_SOUND_TYPE type;
    };
    const Case cases[] = {
        {"ogg", EncodeOgg(source, 2, kRate), FMOD_SOUND_TYPE_OGGVORBIS},
        {"mp3", EncodeMp3(source, 2, kRate), FMOD_SOUND_TYPE_MPEG},
    };
    for (const Case& test : cases)
    {
        for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE, FMOD_CREATESTREAM})
        {
            Kit kit;
            FMOD_RESULT result = FMOD_OK;
            FMOD::Sound* sound = kit.FromBytes(test.bytes, mode, &result);
            ASSERT_EQ(result, FMOD_OK) << test.name;
            FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
            int channels = 0;
            sound->getFormat(&type, nullptr, &channels, nullptr);
            EXPECT_EQ(type, test.type);
            EXPECT_EQ(channels, 2);
            unsigned int length = 0;
            sound->getLength(&length, FMOD_TIMEUNIT_PCM);
            EXPECT_NEAR(length, kRate, 3 * 1152) << test.name; // MP3 frames pad both ends
            Play(kit.system, sound);
            std::vector<float> out;
            // Twenty blocks of 2048 are 40960 frames, less than the sound's second, so it does not
            // end during the run. The worker runs before each mix so that a stream has its next
            // data decoded in time.
            for (int block = 0; block < 20; ++block)
            {
                audiokit::RunWorkerOnce(kit.system);
                std::vector<float> part = kit.Mix(2048);
                out.insert(out.end(), part.begin(), part.end());
            }
            // Keeps 36000 frames, or 72000 interleaved values, so that both measurements cover the
            // same stretch in each mode.
            out.resize(static_cast<size_t>(kRate) * 3 / 4 * 2);
            EXPECT_NEAR(MeasureFrequency(out, 2, 0, kRate, 4096), 1000.0, 5.0) << test.name << " mode " << mode;
            // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
            EXPECT_NEAR(Rms(out, 2, 1, 4096), 0.5 / std::sqrt(2.0), 0.03) << test.name << " mode " << mode;
        }
    }
}

// Damaged input must yield the right error and a null sound in both open modes. FMOD_ERR_FILE_BAD
// stands for a recognised container whose contents do not hold together, FMOD_ERR_FORMAT for data
// or a codec the kit does not take.
TEST(SoftwareKitTest, LyingOrForeignDataIsRefusedWithoutReadingPastIt)
{
    std::vector<int16_t> pcm(64, 1000);
    const std::vector<uint8_t> good = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCM16, 1, kRate, pcm.data(), pcm.size());
    // Overwrites bytes in a copy of the good file, so that each patched case carries one fault and
    // a refusal can be traced to it. The patch must fit inside the file, as nothing here checks
    // it.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes)
    {
        std::vector<uint8_t> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + at);
        return copy;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        FMOD_RESULT result;
    };
    // The patch offsets are fields of a plain 44-byte WAV header: 16 format size, 20 tag, 22
    // channels, 24 rate, 40 data size. The false data size claims 65535 bytes where 128 exist. In
    // the banks, one entry starts at offset 20, the very end of the data, and claims 255 bytes;
    // the other header's count would need a table of about 2 GB.
    const Case cases[] = {
        {"data size past the end", patched(40, {0xFF, 0xFF, 0x00, 0x00}), FMOD_ERR_FILE_BAD},
        {"format size past the end", patched(16, {0xFF, 0xFF, 0xFF, 0x00}), FMOD_ERR_FILE_BAD},
        {"no channels", patched(22, {0, 0}), FMOD_ERR_FILE_BAD},
        {"nine channels", patched(22, {9, 0}), FMOD_ERR_FILE_BAD},
        {"rate zero", patched(24, {0, 0, 0, 0}), FMOD_ERR_FILE_BAD},
        {"unknown tag", patched(20, {0x55, 0}), FMOD_ERR_FORMAT},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 30), FMOD_ERR_FILE_BAD},
        {"corrupt ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, FMOD_ERR_FILE_BAD},
        {"aac transport stream", {0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC, 0, 0, 0, 0, 0}, FMOD_ERR_FORMAT},
        {"unknown bytes", {1, 2, 3, 4, 5, 6, 7, 8}, FMOD_ERR_FORMAT},
        {"bank entry past the end",
         {'O', 'B', 'N', 'K', 1, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 0xFF, 0, 0, 0},
         FMOD_ERR_FILE_BAD},
        {"bank count past the end", {'O', 'B', 'N', 'K', 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F}, FMOD_ERR_FILE_BAD},
    };
    for (const Case& test : cases)
    {
        for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM})
        {
            Kit kit;
            FMOD_RESULT result = FMOD_OK;
            FMOD::Sound* sound = kit.FromBytes(test.bytes, mode, &result);
            EXPECT_EQ(result, test.result) << test.name;
            EXPECT_EQ(sound, nullptr) << test.name;
        }
    }
}

// One info structure serves all three calls with a single field changed each time, so each result
// comes from that field alone.
TEST(SoftwareKitTest, SuggestedTypeMustMatchAndTheInfoSizeMustBeOurs)
{
    Kit kit;
    std::vector<float> frames = Constant(16, 0.25f);
    std::vector<uint8_t> wav = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, kRate, frames.data(), 16);
    FMOD_CREATESOUNDEXINFO info = MemoryInfo(wav);
    FMOD::Sound* sound = nullptr;
    info.suggestedsoundtype = FMOD_SOUND_TYPE_BANK;
    // With FMOD_OPENMEMORY the name argument carries the address of the data, hence the cast. The
    // bytes are a valid WAV, yet the wrong suggested type is refused and not overruled by what the
    // data looks like.
    EXPECT_EQ(kit.system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY, &info, &sound),
              FMOD_ERR_FORMAT);
    info.suggestedsoundtype = FMOD_SOUND_TYPE_WAV;
    EXPECT_EQ(kit.system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY, &info, &sound),
              FMOD_OK);
    // The suggested type is valid again by now, so only the structure size can cause this refusal.
    info.cbsize = 136;
    EXPECT_EQ(kit.system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY, &info, &sound),
              FMOD_ERR_INVALID_PARAM);
}

// The two entries differ in format, rate and channel count, so a mixed-up index or a property
// taken from the wrong entry would show.
TEST(SoftwareKitTest, BankGivesItsSoundsAsSubSounds)
{
    Kit kit;
    std::vector<float> a = Constant(10, 0.25f);
    // Twenty values in two channels make ten frames, which is why half the size is passed to the
    // writer and a length of 10 is expected.
    std::vector<int16_t> b(20, 16384);
    std::vector<uint8_t> bank =
        audiokit::WriteBank({audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, 22050, a.data(), a.size()),
                             audiokit::WriteWav(FMOD_SOUND_FORMAT_PCM16, 2, kRate, b.data(), b.size() / 2)});
    FMOD::Sound* sound = kit.FromBytes(bank);
    ASSERT_NE(sound, nullptr);
    int count = 0;
    sound->getNumSubSounds(&count);
    ASSERT_EQ(count, 2);
    FMOD::Sound* second = nullptr;
    ASSERT_EQ(sound->getSubSound(1, &second), FMOD_OK);
    unsigned int length = 0;
    int channels = 0;
    second->getLength(&length, FMOD_TIMEUNIT_PCM);
    second->getFormat(nullptr, nullptr, &channels, nullptr);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(channels, 2);
    FMOD::Sound* first = nullptr;
    sound->getSubSound(0, &first);
    float frequency = 0;
    first->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 22050.0f);
    // Indices run from 0 to 1, so 2 is the first one out of range.
    EXPECT_EQ(sound->getSubSound(2, &first), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(sound->release(), FMOD_OK);
}

// A four-channel module of one empty pattern at the slowest speed and tempo, played for all
// 128 orders: 2,108 bytes that last hours.
std::vector<uint8_t> SlowEmptyModule()
{
    // A header of 1084 bytes, then one pattern of 64 rows, 4 channels and 4 bytes a cell: 1084 +
    // 1024 = 2108.
    std::vector<uint8_t> module(1084 + 64 * 4 * 4, 0);
    std::memcpy(module.data(), "slow", 4);
    module[950] = 128; // orders, every one pattern 0
    module[951] = 127;
    std::memcpy(module.data() + 1080, "M.K.", 4);
    // In a cell the low half of byte 2 is the effect and byte 3 its value. Effect F sets the speed
    // for values below 32 and the tempo from 32 up, so 0x1F and 0x20 are the slowest of each. A
    // tick lasts 2.5 / 32 s, a row of 31 ticks about 2.42 s, a pattern 155 s and 128 orders 19840
    // s, about five and a half hours.
    uint8_t* row0 = module.data() + 1084;
    row0[2] = 0x0F; // channel 0: speed 31 ticks a row
    row0[3] = 0x1F;
    row0[4 + 2] = 0x0F; // channel 1: tempo 32
    row0[4 + 3] = 0x20;
    return module;
}

// Widened to 64 bits to compare directly with the computed bounds. If the call fails without
// writing, the length reads as 0 and the comparisons below fail.
uint64_t LengthOf(FMOD::Sound* sound)
{
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    return length;
}

// Entries may touch and may be listed in any order, but no byte may belong to two of them.
// Otherwise a small file could name the same data many times and be decoded once for each entry.
TEST(SoftwareKitTest, BankEntriesThatShareBytesAreRefused)
{
    std::vector<float> a = Constant(10, 0.25f);
    const std::vector<uint8_t> wav = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, kRate, a.data(), a.size());
    const uint32_t size = static_cast<uint32_t>(wav.size());
    // A table of three entries over two copies of the sound.
    auto bank = [&](std::vector<std::pair<uint32_t, uint32_t>> table)
    {
        std::vector<uint8_t> out = {'O', 'B', 'N', 'K', 1, 0, 0, 0, 3, 0, 0, 0};
        for (const auto& [offset, bytes] : table)
            for (uint32_t word : {offset, bytes})
                for (int b = 0; b < 4; ++b)
                    out.push_back(static_cast<uint8_t>(word >> (8 * b)));
        out.insert(out.end(), wav.begin(), wav.end());
        out.insert(out.end(), wav.begin(), wav.end());
        out.insert(out.end(), wav.begin(), wav.end());
        return out;
    };
    // The first sound begins after the 12-byte header and three 8-byte entries, at offset 36.
    const uint32_t first = 12 + 3 * 8;
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> table;
        FMOD_RESULT result;
    };
    // In the one-byte case the third entry starts on the last byte of the first, with another
    // entry listed between them, so comparing only neighbours in the table would miss it. In the
    // accepted cases one entry ends exactly where another begins.
    const Case cases[] = {
        {"side by side", {{first, size}, {first + size, size}, {first + 2 * size, size}}, FMOD_OK},
        {"listed out of order", {{first + 2 * size, size}, {first, size}, {first + size, size}}, FMOD_OK},
        {"the same bytes twice", {{first, size}, {first, size}, {first + size, size}}, FMOD_ERR_FILE_BAD},
        {"one byte shared", {{first, size}, {first + 2 * size, size}, {first + size - 1, size}}, FMOD_ERR_FILE_BAD},
        {"one inside another", {{first, 3 * size}, {first + size, size}, {first + 2 * size, size}}, FMOD_ERR_FILE_BAD},
    };
    for (const Case& test : cases)
    {
        Kit kit;
        FMOD_RESULT result = FMOD_OK;
        FMOD::Sound* sound = kit.FromBytes(bank(test.table), FMOD_DEFAULT, &result);
        EXPECT_EQ(result, test.result) << test.name;
        EXPECT_EQ(sound != nullptr, test.result == FMOD_OK) << test.name;
    }
}

// A sound decoded at open takes memory for all its frames, so a tiny file that plays for hours
// could exhaust it. The kit caps the decoded length by the size of the input.
TEST(SoftwareKitTest, WhatALoadDecodesAtOpenIsBoundedByItsBytes)
{
    const std::vector<uint8_t> module = SlowEmptyModule();
    ASSERT_EQ(module.size(), 2108u);
    // What the module says it lasts, through a stream (which decodes nothing at open).
    Kit kit;
    FMOD::Sound* stream = kit.FromBytes(module, FMOD_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    EXPECT_GT(LengthOf(stream), 48000ull * 3600);
    // The limit counts samples, and halving it gives stereo frames. The module would play far
    // longer than this, so the cut itself sets the length and the checks can ask for equality.
    const uint64_t bound = module.size() * audiokit::kDecodedSamplesPerInputByte / 2; // stereo frames
    for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATECOMPRESSEDSAMPLE})
    {
        FMOD::Sound* sound = kit.FromBytes(module, mode);
        ASSERT_NE(sound, nullptr) << mode;
        EXPECT_EQ(LengthOf(sound), bound) << mode;
        sound->release();
    }
    // Each of a bank's entries is bounded by its own bytes.
    const std::vector<uint8_t> bank = audiokit::WriteBank(std::vector<std::vector<uint8_t>>(6, module));
    FMOD::Sound* sound = kit.FromBytes(bank);
    ASSERT_NE(sound, nullptr);
    int count = 0;
    sound->getNumSubSounds(&count);
    ASSERT_EQ(count, 6);
    for (int i = 0; i < count; ++i)
    {
        FMOD::Sound* sub = nullptr;
        ASSERT_EQ(sound->getSubSound(i, &sub), FMOD_OK);
        EXPECT_EQ(LengthOf(sub), bound) << i;
    }
}

TEST(SoftwareKitTest, LockGivesASecondRegionAtTheStartAndRefusesOffsetsPastTheEnd)
{
    Kit kit;
    std::vector<float> frames = Constant(8, 0.0f);
    FMOD::Sound* sound = kit.FromFloats(frames, 1, kRate);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // Eight float frames are 32 bytes. A lock of 16 bytes from offset 24 has 8 left before the
    // end, and the other 8 wrap to the start, so the second pointer lies 24 bytes before the
    // first.
    ASSERT_EQ(sound->lock(24, 16, &p1, &p2, &l1, &l2), FMOD_OK);
    EXPECT_EQ(l1, 8u);
    EXPECT_EQ(l2, 8u);
    EXPECT_EQ(static_cast<char*>(p1) - static_cast<char*>(p2), 24);
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), FMOD_OK);
    // Offset 32 is one past the last byte and is refused, not wrapped round to 0.
    EXPECT_EQ(sound->lock(32, 4, &p1, &p2, &l1, &l2), FMOD_ERR_INVALID_PARAM);
}

// The first play is heard at once without a worker run, so opening the stream has already prepared
// its first buffer. That play uses the buffer up, and a restart has to wait until the worker has
// made it again.
TEST(SoftwareKitTest, StreamRestartWaitsForItsFirstBuffer)
{
    Kit kit;
    std::vector<float> frames = Sine(500, kRate, 20000);
    FMOD::Sound* stream = kit.FromFloats(frames, 1, kRate, FMOD_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    FMOD::Channel* channel = Play(kit.system, stream, true);
    channel->setPan(-1.0f);
    channel->setPaused(false);
    std::vector<float> out = kit.Mix(1024);
    for (size_t f = 0; f < 1024; ++f)
        ASSERT_NEAR(out[f * 2], frames[f] * std::sqrt(1.0f), 1e-6f) << f;
    FMOD::Channel* again = nullptr;
    // The kit reports that it is not ready instead of starting with a gap or decoding inside the
    // call. The same request succeeds after one worker run.
    EXPECT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, stream, false, &again), FMOD_ERR_NOTREADY);
    audiokit::RunWorkerOnce(kit.system);
    EXPECT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, stream, false, &again), FMOD_OK);
    // Starts at 1 so that reading 0 shows the call wrote it and the new play begins at the first
    // frame.
    unsigned int position = 1;
    again->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(position, 0u);
}

// A non-blocking load passes through two hands: the worker reads the file, and update makes the
// outcome visible and calls the callback. Running the worker by hand lets the test look at the
// state between the two.
TEST(SoftwareKitTest, NonBlockingLoadIsPublishedByUpdate)
{
    static int callbacks = 0;
    callbacks = 0;
    // mkstemp writes the unique name into this array, so it has to be writable and cannot be a
    // pointer to a literal.
    char path[] = "/tmp/orvane-audio-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::vector<float> frames = Constant(64, 0.5f);
    std::vector<uint8_t> wav = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, kRate, frames.data(), 64);
    std::vector<uint8_t> file(100, 0xAB); // the sound lies inside a bigger file
    file.insert(file.end(), wav.begin(), wav.end());
    ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    close(fd);

    Kit kit;
    FMOD_CREATESOUNDEXINFO info = MemoryInfo(wav);
    // The WAV starts after the 100 filler bytes. A loader that ignored the offset would meet 0xAB
    // bytes where the header should be.
    info.fileoffset = 100;
    info.nonblockcallback = [](FMOD::Sound*, FMOD_RESULT)
    {
        ++callbacks;
        return FMOD_OK;
    };
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(kit.system->createSound(path, FMOD_NONBLOCKING, &info, &sound), FMOD_OK);
    // Starts as READY so that LOADING can only come from the call.
    FMOD_OPENSTATE state = FMOD_OPENSTATE_READY;
    sound->getOpenState(&state, nullptr, nullptr, nullptr);
    EXPECT_EQ(state, FMOD_OPENSTATE_LOADING);
    audiokit::RunWorkerOnce(kit.system);
    sound->getOpenState(&state, nullptr, nullptr, nullptr);
    // The worker has finished by now, yet the state must not change until update. A caller
    // therefore never sees a sound become ready between two updates.
    EXPECT_EQ(state, FMOD_OPENSTATE_LOADING);
    kit.system->update();
    sound->getOpenState(&state, nullptr, nullptr, nullptr);
    EXPECT_EQ(state, FMOD_OPENSTATE_READY);
    EXPECT_EQ(callbacks, 1);
    unsigned int length = 0;
    sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(length, 64u);

    // A damaged file ends in the error state.
    FMOD::Sound* bad = nullptr;
    // One byte further on, the data begins with "IFF" instead of "RIFF" and is no longer
    // recognised. Creation still succeeds, because the failure is found only when the worker loads
    // it.
    info.fileoffset = 101;
    ASSERT_EQ(kit.system->createSound(path, FMOD_NONBLOCKING, &info, &bad), FMOD_OK);
    audiokit::RunWorkerOnce(kit.system);
    kit.system->update();
    bad->getOpenState(&state, nullptr, nullptr, nullptr);
    EXPECT_EQ(state, FMOD_OPENSTATE_ERROR);
    // Released while loading: freed when its load ends.
    FMOD::Sound* dropped = nullptr;
    ASSERT_EQ(kit.system->createSound(path, FMOD_NONBLOCKING, &info, &dropped), FMOD_OK);
    // The load is still queued here, so release returns at once and the worker has to cope with a
    // sound its owner has given up.
    EXPECT_EQ(dropped->release(), FMOD_OK);
    audiokit::RunWorkerOnce(kit.system);
    // The file goes only after the last worker run, since the loads open it by its path.
    unlink(path);
}

TEST(SoftwareKitTest, RecordingFillsTheSoundFromTheSource)
{
    Kit kit;
    // The source is a ramp that rises by 1 / 1024 for each sample and keeps its value between
    // calls, so sample i must hold (i + 1) / 1024. A lost, repeated or reordered block would show
    // as a wrong value.
    audiokit::SetRecordSource(kit.system,
                              [value = 0.0f](float* out, unsigned int frames, int channels) mutable
                              {
                                  for (unsigned int i = 0; i < frames * channels; ++i)
                                      out[i] = (value += 1.0f / 1024.0f);
                              });
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = kRate;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.length = 1500;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(kit.system->createSound(nullptr, FMOD_OPENUSER, &info, &sound), FMOD_OK);
    ASSERT_EQ(kit.system->recordStart(0, sound, false), FMOD_OK);
    // 2048 frames is more than the 1500 the sound holds, so the recording reaches its end within
    // this mix.
    kit.Mix(2048);
    bool recording = true;
    kit.system->isRecording(0, &recording);
    EXPECT_FALSE(recording); // not looping: stops at the sound's end
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    sound->lock(0, 1500 * 4, &p1, &p2, &l1, &l2);
    const float* samples = static_cast<const float*>(p1);
    EXPECT_FLOAT_EQ(samples[0], 1.0f / 1024.0f);
    // Sample 511 is the 512th step, 512 / 1024 = 0.5. Sample 1499 would be 1500 / 1024, about
    // 1.46, before clipping.
    EXPECT_FLOAT_EQ(samples[511], 0.5f);
    EXPECT_FLOAT_EQ(samples[1499], 1.0f); // the source passes full scale there; clipped
    sound->unlock(p1, p2, l1, l2);
}

// Both kits get the same plays in the same order, covering pan, volume, resampling and a delayed
// start. Any difference must then come from the output path and not from the mix.
TEST(SoftwareKitTest, LoopbackOutputMatchesManualOutputBitForBit)
{
    Kit loopback(FMOD_OUTPUTTYPE_LOOPBACK);
    // The loopback device is an optional OpenAL feature, so a machine without it skips the test
    // instead of failing it.
    if (loopback.initResult != FMOD_OK)
        GTEST_SKIP() << "OpenAL has no loopback device here";
    Kit manual;
    const std::vector<float> a = Sine(440, kRate, 30000, 1, 0.3f);
    const std::vector<float> b = Sine(1250, 44100, 30000, 2, 0.2f);
    for (Kit* kit : {&manual, &loopback})
    {
        FMOD::Channel* one = Play(kit->system, kit->FromFloats(a, 1, kRate, FMOD_LOOP_NORMAL), true);
        one->setMode(FMOD_LOOP_NORMAL);
        one->setPan(0.3f);
        one->setVolume(0.7f);
        one->setPaused(false);
        FMOD::Channel* two = Play(kit->system, kit->FromFloats(b, 2, 44100), true);
        // 66150 Hz into a 48000 Hz mix reads about 1.378 source frames per output frame, so this
        // play depends on interpolation. Its start at 777 falls inside the first block of 1024.
        two->setFrequency(44100 * 1.5f);
        two->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 777);
        two->setPaused(false);
    }
    for (int block = 0; block < 8; ++block)
    {
        std::vector<float> expected = manual.Mix(1024);
        std::vector<float> got = loopback.Mix(1024);
        // memcmp compares the bits themselves, so it is stricter than comparing floats: it would
        // even tell 0.0 from -0.0.
        ASSERT_EQ(std::memcmp(expected.data(), got.data(), expected.size() * sizeof(float)), 0) << "block " << block;
    }
}
} // namespace

namespace
{
// The sound has no data of its own; the kit asks the callback for it, in both sample and stream
// mode. The worker runs before the play so that a stream can have its data fetched.
TEST(SoftwareKitTest, OpenUserSoundsAreFilledByTheirReadCallback)
{
    for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM})
    {
        Kit kit;
        FMOD_CREATESOUNDEXINFO info;
        std::memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.numchannels = 2;
        info.defaultfrequency = kRate;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        info.length = 4096;
        info.pcmreadcallback = [](FMOD::Sound*, void* data, unsigned int bytes)
        {
            float* samples = static_cast<float*>(data);
            // The size comes in bytes, so it is divided by the size of a float. Even samples are
            // the left channel and odd ones the right, which keeps the NaN values on one side
            // where they can be checked apart.
            for (unsigned int i = 0; i < bytes / sizeof(float); ++i)
                samples[i] = i % 2 == 0 ? 0.25f : NAN; // a NaN never reaches the mix
            return FMOD_OK;
        };
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(kit.system->createSound(nullptr, FMOD_OPENUSER | mode, &info, &sound), FMOD_OK);
        audiokit::RunWorkerOnce(kit.system);
        Play(kit.system, sound);
        std::vector<float> out = kit.Mix(1024);
        // Index 100 is the left sample of frame 50 and 101 its right one. The NaN is heard as
        // silence and does not spoil the left side.
        EXPECT_FLOAT_EQ(out[100], 0.25f) << mode;
        EXPECT_EQ(out[101], 0.0f) << mode;
    }
}
} // namespace

namespace
{
TEST(SoftwareKitTest, ThreeDPlaysFallOffWithDistanceAndShiftWithSpeed)
{
    // One position and velocity of the source, with the gain and pitch they should give.
    struct Case
    {
        const char* name;
        FMOD_VECTOR position;
        FMOD_VECTOR velocity;
        float gain; // of the left plus right power, against the source's
        double frequency;
    };
    // Listener at the origin facing +z; minimum distance 1, maximum 100.
    const Case cases[] = {
        {"inside the minimum", {0, 0, 0.5f}, {0, 0, 0}, 1.0f, 1000.0},
        {"twice the minimum", {0, 0, 2}, {0, 0, 0}, 0.5f, 1000.0},
        {"past the maximum", {0, 0, 400}, {0, 0, 0}, 0.01f, 1000.0},
        {"approaching at a tenth of sound", {0, 0, 1}, {0, 0, -34}, 1.0f, 1000.0 * 340 / 306},
        {"receding at a tenth of sound", {0, 0, 1}, {0, 0, 34}, 1.0f, 1000.0 * 340 / 374},
    };
    for (const Case& test : cases)
    {
        Kit kit;
        FMOD::Sound* sound = kit.FromFloats(Sine(1000, kRate, kRate), 1, kRate, FMOD_3D);
        FMOD::Channel* channel = Play(kit.system, sound, true);
        channel->set3DMinMaxDistance(1, 100);
        channel->set3DAttributes(&test.position, &test.velocity);
        channel->setPaused(false);
        // Half a second is 24000 frames. Even the raised pitch reads only about 26700 of the
        // sound's 48000, so it does not end while it is measured.
        std::vector<float> out = kit.Mix(kRate / 2);
        const double power = Rms(out, 2, 0) * Rms(out, 2, 0) + Rms(out, 2, 1) * Rms(out, 2, 1);
        const double sourcePower = 0.5 * 0.5 / 2;
        // Adding the power of both sides takes the pan out of the result. The source has amplitude
        // 0.5 and so a mean square of 0.125, and the root of the ratio is the amplitude gain.
        EXPECT_NEAR(std::sqrt(power / sourcePower), test.gain, 0.01) << test.name;
        EXPECT_NEAR(MeasureFrequency(out, 2, 0, kRate), test.frequency, 4.0) << test.name;
    }
}

// The kit is new, so its clock starts at zero and clock 700 is also output frame 700. Frame 699 is
// the last one heard for both delay types.
TEST(SoftwareKitTest, ClockDelaysEndAndPauseAtTheirFrame)
{
    for (FMOD_DELAYTYPE type : {FMOD_DELAYTYPE_DSPCLOCK_END, FMOD_DELAYTYPE_DSPCLOCK_PAUSE})
    {
        Kit kit;
        FMOD::Sound* sound = kit.FromFloats(Constant(8192, 0.5f), 1, kRate);
        FMOD::Channel* channel = Play(kit.system, sound);
        channel->setDelay(type, 0, 700);
        std::vector<float> out = kit.Mix(1024);
        EXPECT_NE(out[699 * 2], 0.0f);
        EXPECT_EQ(out[700 * 2], 0.0f);
        bool playing = false;
        channel->isPlaying(&playing);
        bool paused = false;
        channel->getPaused(&paused);
        // The two types differ only in what remains: an end frees the channel, while a pause
        // leaves it playing and paused so that it can be resumed.
        EXPECT_EQ(playing, type == FMOD_DELAYTYPE_DSPCLOCK_PAUSE);
        EXPECT_EQ(paused, type == FMOD_DELAYTYPE_DSPCLOCK_PAUSE);
    }
}
} // namespace

namespace
{
// The rolloff callback is a plain function pointer without user data, so its answer and what it
// was asked pass through these globals. The distance starts at -1, which no real distance can be.
float g_RolloffAnswer = 1.0f;
float g_RolloffDistance = -1.0f;
int g_RolloffCalls = 0;
float AnswerRolloff(FMOD::Channel*, float distance)
{
    ++g_RolloffCalls;
    g_RolloffDistance = distance;
    return g_RolloffAnswer;
}
} // namespace

// Each case uses a fresh kit, with the callback set before the play so that it is in force from
// the first gain computed.
TEST(SoftwareKitTest, ARolloffCallbackReplacesTheKitsOwnRolloffWithinRange)
{
    struct Case
    {
        bool callback;
        float answer;
        float gain; // of a mono 3D play 4 units in front of the listener, min distance 1
    };
    // Without a callback the kit's inverse rolloff: 1 / (1 + (4 - 1)). An answer out of range or
    // not a number is heard as 0 or 1 respectively.
    const Case cases[] = {
        {false, 0.0f, 0.25f}, {true, 0.5f, 0.5f}, {true, 2.0f, 1.0f}, {true, -1.0f, 0.0f}, {true, std::nanf(""), 1.0f}};
    for (const Case& c : cases)
    {
        Kit kit;
        kit.system->set3DRolloffCallback(c.callback ? &AnswerRolloff : nullptr);
        g_RolloffAnswer = c.answer;
        // The counter outlives each case, so without this reset the exact counts below would hold
        // only for the first case that has a callback.
        g_RolloffCalls = 0;
        FMOD::Sound* sound = kit.FromFloats(Constant(4096, 1.0f), 1, kRate, FMOD_3D);
        FMOD::Channel* channel = nullptr;
        // A failed play ends the test here, because the channel is used directly afterwards.
        ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        channel->setMode(FMOD_3D);
        const FMOD_VECTOR ahead = {0, 0, 4};
        channel->set3DAttributes(&ahead, nullptr);
        channel->setPaused(false);
        kit.system->update();
        const std::vector<float> out = kit.Mix(256);
        // The source is straight ahead, so each side gets the gain times sqrt(0.5). The kit's own
        // 0.25 is heard as about 0.177, and an answer of 0.5 as about 0.354.
        EXPECT_NEAR(out[100], c.gain * std::sqrt(0.5f), 1e-4) << c.answer;
        if (c.callback)
        {
            // Asked at the attribute change and again in update, with the listener distance.
            EXPECT_EQ(g_RolloffCalls, 2);
            EXPECT_FLOAT_EQ(g_RolloffDistance, 4.0f);
            FMOD_VECTOR cone = {0, 0, 1};
            // Turning the cone makes the kit work out the gain at once, without waiting for the
            // next update, so the callback is asked a third time.
            channel->set3DConeOrientation(&cone);
            EXPECT_EQ(g_RolloffCalls, 3);
        }
        sound->release();
    }
}
