// Script-made clips: Create's argument checks, the sample runs GetData and SetData accept, and
// the reader callback feeding the mix, before and after it is removed and while handlers change
// on another thread.
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/Audio/AudioListener.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Audio/Tests/AudioScriptFixture.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/TransformRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace AudioClipScriptTests
{
using OrvaneEngine::AudioClip;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// A sine of 1 kHz at 48 kHz, counted on across reads; touches only its own state.
struct SineReader
{
    // Fills the array to whatever length the caller gives it. The position carries over in next,
    // so consecutive blocks join without a jump in the wave. The two counters are atomic because a
    // test may read them while another thread is in here; relaxed order is enough, as nothing else
    // is published through them.
    void Read(MonoArray* data)
    {
        reads.fetch_add(1, std::memory_order_relaxed);
        lastLength.store(static_cast<int>(data->length), std::memory_order_relaxed);
        float* samples = reinterpret_cast<float*>(data->data.get());
        for (uintptr_t i = 0; i < data->length; ++i, ++next)
            samples[i] = Value(next);
    }
    static float Value(uint64_t n)
    {
        // Worked out from the sample's index instead of adding up a phase, so no error builds up
        // over a long clip. One period is 48 samples: n = 12 gives 0.5, n = 24 gives about 0 and n
        // = 36 gives -0.5.
        return 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(n) / 48000.0));
    }
    std::atomic<int> reads{0};
    std::atomic<int> lastLength{0};
    // Not atomic, so two reads must not overlap.
    uint64_t next = 0;
};

// A second handler to add and remove beside the sine. It leaves the array as it was given and
// counts nothing, so the counters in SineReader speak for the sine alone.
struct Silence
{
    void Read(MonoArray*) {}
};

class AudioClipScriptTest : public AudioScriptTesting::AudioScriptTest
{
};

// Two rows carry several bad arguments at once to pin the order. A null name with three zeros must
// be reported as the name, and zero channels with a zero frequency must be reported as the
// channels.
TEST_F(AudioClipScriptTest, CreateTestsItsArgumentsInOrderAndMakesNoClipWhenOneFails)
{
    const struct
    {
        std::function<void()> create;
        const char* raised;
    } cases[] = {
        {[] { AudioClip::Create(std::nullopt, 0, 0, 0, false); }, "NullReferenceException"},
        {[] { AudioClip::Create("a", 0, 1, 44100, false); }, "ArgumentException: Length"},
        {[] { AudioClip::Create("a", 10, 0, 0, false); }, "ArgumentException: Number of channels"},
        {[] { AudioClip::Create("a", 10, 1, -1, false); }, "ArgumentException: Frequency"},
    };
    // rfind from position 0 can match only at the very start, so this is a "starts with" test and
    // the rest of each message is left open.
    for (const auto& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.create).rfind(c.raised, 0), 0u) << c.raised;

    // The length argument counts frames, not single floats. 4,800 frames of two channels hold
    // 9,600 floats, yet last 4,800 / 48,000 = 0.1 s.
    const ScriptRef<AudioClip> clip = AudioClip::Create("tone", 4800, 2, 48000, false);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->get_samples(), 4800);
    EXPECT_EQ(clip->get_channels(), 2);
    EXPECT_EQ(clip->get_frequency(), 48000);
    EXPECT_FLOAT_EQ(clip->get_length(), 0.1f);
}

// Offsets count frames, while the size passed counts floats. 40 floats of a stereo clip are 20
// frames, so in a clip of 100 frames the last offset that fits is 80; 81 would end at frame 101.
TEST_F(AudioClipScriptTest, DataRunsOutsideTheClipAreRefusedAndInsideOnesReadBack)
{
    const ScriptRef<AudioClip> clip = AudioClip::Create("data", 100, 2, 48000, false);
    std::vector<float> written(40);
    // Multiples of 1/64 are exact in a float and the largest, 39/64, stays below 1, so the
    // comparison at the end can ask for equality.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<float>(i) / 64.0f;
    std::vector<float> read(40);
    const struct
    {
        std::function<void()> call;
        const char* raised;
    } cases[] = {
        {[&] { clip->SetData(written.data(), 40, -1); },
         "ArgumentException: AudioClip.SetData failed; invalid offsetSamples"},
        {[&] { clip->SetData(written.data(), 40, 100); },
         "ArgumentException: AudioClip.SetData failed; invalid offsetSamples"},
        {[&] { clip->SetData(written.data(), 40, 81); },
         "ArgumentException: AudioClip.SetData failed; invalid offsetSamples"},
        {[&] { clip->SetData(written.data(), 0, 0); }, "ArgumentException: AudioClip.SetData failed; invalid data"},
        {[&] { clip->GetData(read.data(), 40, -1); },
         "ArgumentException: AudioClip.GetData failed; invalid offsetSamples"},
        {[&] { clip->GetData(read.data(), 40, 81); },
         "ArgumentException: AudioClip.GetData failed; invalid offsetSamples"},
        {[&] { clip->SetData(written.data(), 40, 80); }, ""},
        {[&] { clip->GetData(read.data(), 40, 80); }, ""},
    };
    // Here the whole message is compared. The rows must run in this order: the accepted SetData at
    // frame 80 writes what the accepted GetData after it reads.
    for (const auto& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised);
    EXPECT_EQ(read, written) << "20 frames at frame 80 end at the clip's last frame";
}

TEST_F(AudioClipScriptTest, TheReaderFeedsTheMixUntilItIsRemoved)
{
    // The callback is bound to this object's address, so it has to outlive every read the clip
    // makes.
    SineReader sine;
    const auto reader = AudioClip::PCMReaderCallback::Bind<&SineReader::Read>(&sine);
    const ScriptRef<AudioClip> clip = AudioClip::Create("sine", 48000, 1, 48000, true, reader);
    ASSERT_TRUE(clip);
    // Creating the clip may already call the reader, so later reads are measured against this
    // count and not against zero.
    const int readsAtCreation = sine.reads.load();
    Play(*clip);
    const std::vector<float> mixed = Mix(1024);
    // Twenty periods of 1,024 frames play 20,480 frames, five blocks of 4,096, so the stream has
    // to ask for more. The worker is stepped by hand after each period, which keeps the test
    // independent of thread timing.
    for (int period = 0; period < 20; ++period)
    {
        Mix(1024);
        audiokit::RunWorkerOnce(Kit());
    }
    EXPECT_GT(sine.reads.load(), readsAtCreation) << "the stream refills through the reader";
    EXPECT_EQ(sine.lastLength.load(), 4096) << "one refill block a request";
    // Mono centred in a stereo mix: both sides carry the sine (at the pan law's level).
    float peak = 0.0f;
    for (float s : mixed)
        peak = std::max(peak, std::fabs(s));
    // The sine peaks at 0.5 before panning; 0.2 leaves room for the pan law to lower it and is
    // still far from silence.
    EXPECT_GT(peak, 0.2f) << "the callback's samples reach the mix";

    // The source is not stopped, so the same twenty periods that drew reads above now have to pass
    // without one.
    clip->remove_m_PCMReaderCallback(reader);
    const int readsAfterRemoval = sine.reads.load();
    for (int period = 0; period < 20; ++period)
    {
        Mix(1024);
        audiokit::RunWorkerOnce(Kit());
    }
    EXPECT_EQ(sine.reads.load(), readsAfterRemoval) << "a removed reader is not called";
}

// The kit's mixing thread reads the handler list while the main thread changes it: a fixed
// number of rounds on each side, however fast either runs.
TEST_F(AudioClipScriptTest, HandlersChangeConcurrentlyWithTheRefillThreadsReads)
{
    SineReader sine;
    Silence silence;
    const auto reader = AudioClip::PCMReaderCallback::Bind<&SineReader::Read>(&sine);
    const auto quiet = AudioClip::PCMReaderCallback::Bind<&Silence::Read>(&silence);
    const ScriptRef<AudioClip> clip = AudioClip::Create("sine", 48000, 1, 48000, true, reader);
    Play(*clip);

    const int readsBefore = sine.reads.load();
    constexpr int kRounds = 400;
    std::atomic<bool> changing{true};
    std::atomic<int> mixes{0};
    std::thread mixer(
        [&]
        {
            int channels = 0;
            // The mix is interleaved, so the buffer needs 256 floats for each output channel,
            // however many the kit is set up for.
            Kit()->getSoftwareFormat(nullptr, nullptr, &channels);
            std::vector<float> out(static_cast<size_t>(256 * channels));
            // At least a fixed number of periods, and on until the main thread is done.
            for (int i = 0; i < kRounds || changing.load(); ++i)
            {
                Kit()->mixManual(256, out.data());
                audiokit::RunWorkerOnce(Kit());
                mixes.fetch_add(1);
            }
        });
    // Each round begins and ends with the sine as the sole handler: sine and quiet, sine, sine and
    // quiet, quiet, quiet and sine, sine. The list is not empty at any step, and the sine itself
    // is taken out and put back once a round, so the other thread can meet the list in each of
    // these states.
    for (int i = 0; i < kRounds; ++i)
    {
        clip->add_m_PCMReaderCallback(quiet);
        clip->remove_m_PCMReaderCallback(quiet);
        clip->add_m_PCMReaderCallback(quiet);
        clip->remove_m_PCMReaderCallback(reader);
        clip->add_m_PCMReaderCallback(reader);
        clip->remove_m_PCMReaderCallback(quiet);
    }
    // Cleared after the last change, so the mixer keeps running for as long as handlers change.
    // The join has to come before the mixes below, or two threads would drive the kit at once, and
    // before the locals the mixer uses go out of scope.
    changing.store(false);
    mixer.join();
    EXPECT_GE(mixes.load(), kRounds);
    EXPECT_GT(sine.reads.load(), readsBefore) << "the mixer thread read through the handlers";
    const int readsAfter = sine.reads.load();
    for (int period = 0; period < 20; ++period)
    {
        Mix(1024);
        audiokit::RunWorkerOnce(Kit());
    }
    EXPECT_GT(sine.reads.load(), readsAfter) << "the reader is the one handler left";
}
TEST_F(AudioClipScriptTest, SourceFacesRefuseWhatIsNotFiniteAndADelayInSamplesWarnsAndWaits)
{
    const ScriptRef<AudioClip> clip = AudioClip::Create("level", 96000, 1, 48000, false);
    // A constant level makes the peak of any mixed block show whether the source is sounding.
    // 96,000 frames are two seconds, enough to be still playing well after the delayed start.
    std::vector<float> level(96000, 0.5f);
    ASSERT_TRUE(clip->SetData(level.data(), 96000, 0));
    OrvaneEngine::AudioSource source = MakeSource(clip.Get());
    {
        // Each block captures its own log, so a line from one step cannot decide the check of
        // another.
        CapturedLog log;
        source.set_pitch(std::numeric_limits<float>::infinity());
        source.set_pitch(std::numeric_limits<float>::quiet_NaN());
        source.set_volume(std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE(log.Contains("Attempt to set pitch to infinite value from script ignored!"));
        EXPECT_TRUE(log.Contains("Attempt to set pitch to NaN value from script ignored!"));
        // Both still read 1, the value they had before, so the refused numbers did not reach the
        // source.
        EXPECT_FLOAT_EQ(source.get_pitch(), 1.0f);
        EXPECT_FLOAT_EQ(source.get_volume(), 1.0f);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { source.PlayOneShot(nullptr); }), "") << "silent";
        EXPECT_FALSE(source.get_isPlaying());
    }
    {
        CapturedLog log;
        source.Play();
        EXPECT_FALSE(log.Contains("deprecated"));
        source.Stop();
    }
    CapturedLog log;
    // The delay is counted at 44,100 Hz whatever the mix rate: 44,100 samples are one second,
    // which is 48,000 frames of this mix.
    source.Play(uint64_t{44100});
    EXPECT_TRUE(
        log.Contains("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
    m_Manager->Update();
    EXPECT_LT(Peak(Mix(24000)), 0.01f) << "half a second in: still waiting";
    // Brings the total to 45,600 frames, or 0.95 s, just short of the start. The next 9,600 run to
    // 1.15 s, so the start falls inside the block whose peak is checked.
    Mix(21600);
    m_Manager->Update();
    EXPECT_GT(Peak(Mix(9600)), 0.1f) << "past one second: playing";
}
TEST_F(AudioClipScriptTest, SpreadAndReverbZoneMixAreClampedAndThePauseReachesTheManager)
{
    OrvaneEngine::AudioSource source = MakeSource(nullptr);
    const struct
    {
        float spread;
        float read;
    } spreads[] = {{400.0f, 360.0f}, {-5.0f, 0.0f}, {90.0f, 90.0f}};
    for (const auto& c : spreads)
    {
        // The spread is kept as a fraction of 360 (90 is stored as 0.25), hence the small
        // tolerance when it is read back.
        source.set_spread(c.spread);
        EXPECT_NEAR(source.get_spread(), c.read, 1e-3f) << c.spread;
    }
    // Relies on 90 being the last row of the table: that is the value NaN has to leave standing.
    source.set_spread(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(source.get_spread(), 90.0f, 1e-3f) << "NaN changes nothing";
    source.set_reverbZoneMix(2.0f);
    EXPECT_FLOAT_EQ(source.get_reverbZoneMix(), 1.1f);
    source.set_reverbZoneMix(-1.0f);
    EXPECT_FLOAT_EQ(source.get_reverbZoneMix(), 0.0f);
    source.set_spatialBlend(1.0f);
    EXPECT_FLOAT_EQ(source.get_spatialBlend(), 1.0f);

    EXPECT_FALSE(OrvaneEngine::AudioListener::get_pause());
    OrvaneEngine::AudioListener::set_pause(true);
    // Asked of the manager too, as the script getter alone would not show that the pause got
    // there. It is lifted again below so that the test does not end with the listener paused.
    EXPECT_TRUE(m_Manager->GetListenerPause());
    OrvaneEngine::AudioListener::set_pause(false);
    EXPECT_FALSE(OrvaneEngine::AudioListener::get_pause());
}
TEST_F(AudioClipScriptTest, PlayClipAtPointPlaysFromANewObjectThereInFull3D)
{
    // The clock and the delayed calls the object's destruction is scheduled on.
    auto* time = ObjectTransferTesting::Produce<TimeManager>();
    time->Reset();
    time->ResetTime(true);
    // A capture rate of 10 makes each update advance 0.1 s regardless of the wall clock, and the
    // time scale of 0.5 turns that into 0.05 s of game time.
    time->SetCaptureFramerate(10);
    time->SetTimeScale(0.5f);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    auto* delayed = ObjectTransferTesting::Produce<DelayedCallManager>();
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, delayed);
    const ScriptRef<AudioClip> clip = AudioClip::Create("shot", 48000, 1, 48000, false);
    OrvaneEngine::AudioSource::PlayClipAtPoint(clip.Get(), OrvaneEngine::Vector3(1, 2, 3), 0.5f);
    // PlayClipAtPoint returns nothing, so its object can be reached only by name.
    const OrvaneEngine::GameObjectRef go = OrvaneEngine::GameObjectRef::Find("One shot audio");
    ASSERT_TRUE(go);
    const OrvaneEngine::Vector3 at = OrvaneEngine::TransformRef(go.get_transform()).get_position();
    EXPECT_EQ((std::vector<float>{at.x, at.y, at.z}), (std::vector<float>{1, 2, 3}));
    ::AudioSource* native = dynamic_cast<::AudioSource*>(
        &OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(go.GetComponent("AudioSource").GetWrapper()));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetAudioClip(), &clip->Native());
    EXPECT_FLOAT_EQ(native->GetSpatialBlendMix(), 1.0f);
    EXPECT_FLOAT_EQ(native->GetVolume(), 0.5f);
    EXPECT_TRUE(native->IsPlaying());

    // One second of clip at half speed: half a second of game time, 0.05 s a frame.
    const auto frame = [&]
    {
        // The clock moves first, so that a call falling due at the new time runs in the same
        // frame.
        time->Update();
        delayed->Update(DelayedCallManager::kDelayedCallFrameStart | DelayedCallManager::kDelayedCallFrame);
    };
    // Eight frames make 0.4 s, and the four after them 0.6 s. The destruction is due at 0.5 s, so
    // both checks stand two frames away from it and rounding in the clock cannot tip them.
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_TRUE(go) << "0.4 s of game time: still playing";
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_FALSE(go) << "destroyed after 0.5 s of game time";

    // Without a live clip the call raises, and the object it made does not stay behind.
    const ScriptRef<AudioClip> gone = AudioClip::Create("gone", 48000, 1, 48000, false);
    // Destroys the engine's clip but keeps the script object, so gone.Get() is a pointer that is
    // not null with no live clip behind it.
    DestroySingleObject(&gone->Native());
    for (AudioClip* missing : {static_cast<AudioClip*>(nullptr), gone.Get()})
    {
        SCOPED_TRACE(missing == nullptr ? "a null clip" : "a destroyed clip");
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneEngine::AudioSource::PlayClipAtPoint(missing, {}); })
                      .rfind("NullReferenceException", 0),
                  0u);
        // One frame has to be enough here: the object left over is destroyed without waiting for a
        // clip's length.
        frame();
        EXPECT_FALSE(OrvaneEngine::GameObjectRef::Find("One shot audio"));
    }
}
TEST_F(AudioClipScriptTest, OutputAndSpectrumDataReadWhatTheSourceSent)
{
    // A 1 kHz sine at 48 kHz: with 1,024 bins of 23.4375 Hz its peak is bin 43 (1,007.8 Hz).
    const ScriptRef<AudioClip> clip = AudioClip::Create("sine", 48000, 1, 48000, false);
    std::vector<float> sine(48000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = SineReader::Value(i);
    ASSERT_TRUE(clip->SetData(sine.data(), 48000, 0));
    OrvaneEngine::AudioSource source = MakeSource(clip.Get());
    // Asked for before Play, when the source has sent nothing; the array still comes back at its
    // full length.
    const ScriptRef<MonoArray> silent = source.GetOutputData(256, 0);
    ASSERT_EQ(silent->length, 256u);
    const float* quiet = reinterpret_cast<const float*>(silent->data.get());
    EXPECT_EQ(*std::max_element(quiet, quiet + 256), 0.0f) << "nothing sent yet";

    source.Play();
    m_Manager->Update();
    // 4,096 frames are more than either request below asks for, so both the 512 samples and the
    // 1,024 bins rest on real output.
    Mix(4096);
    const ScriptRef<MonoArray> output = source.GetOutputData(512, 0);
    const float* wave = reinterpret_cast<const float*>(output->data.get());
    EXPECT_GT(*std::max_element(wave, wave + 512), 0.1f);

    const ScriptRef<MonoArray> spectrum = source.GetSpectrumData(1024, 0, 0);
    const float* bins = reinterpret_cast<const float*>(spectrum->data.get());
    // The bins share the 24,000 Hz below half the sample rate. 1,000 / 23.4375 is 42.67, and the
    // nearest whole bin is 43.
    EXPECT_EQ(std::max_element(bins, bins + 1024) - bins, 43);

    CapturedLog log;
    // A refused count still gives an array, not null, so its length can be read directly.
    EXPECT_EQ(source.GetOutputData(-1, 0)->length, 0u);
    EXPECT_TRUE(log.Contains("AudioSource.GetOutputData: a sample count of -1 was refused"));
    // 64 is a size the call accepts, so the zeros come from the window number alone.
    const ScriptRef<MonoArray> odd = source.GetSpectrumData(64, 0, 99);
    const float* none = reinterpret_cast<const float*>(odd->data.get());
    EXPECT_EQ(*std::max_element(none, none + 64), 0.0f) << "no such window";
    // nullptr cannot convert to a count, so this picks the overload that fills the caller's array.
    source.GetOutputData(nullptr, 0); // a null array is left alone
}

TEST_F(AudioClipScriptTest, TheListenersVelocityUpdateModeIsItsOwnAndADestroyedOneRaises)
{
    Orvane::GameObject& go = CreateGameObject("ears", "Transform", "AudioListener", nullptr);
    ::AudioListener* native = go.QueryComponent<::AudioListener>();
    // Built on the wrapper of the native listener, so both names stand for one component and a
    // value set through one can be checked on the other.
    OrvaneEngine::AudioListener listener(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(native)));
    listener.set_velocityUpdateMode(2);
    EXPECT_EQ(listener.get_velocityUpdateMode(), 2);
    EXPECT_EQ(native->GetVelocityUpdateMode(), 2);
    // Destroying the game object takes its components with it, while the script-side listener
    // stays in scope and must raise when used.
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { listener.get_velocityUpdateMode(); }).rfind("NullReferenceException", 0),
              0u);
}
} // namespace AudioClipScriptTests
