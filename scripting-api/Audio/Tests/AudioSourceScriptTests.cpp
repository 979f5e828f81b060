// The source's plain properties, retired properties, scheduling, pause and custom curves, and
// the listener's and the source's analysis of what was mixed, the spectra checked against an
// independent transform of the same window.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/Audio/AudioListener.h"
#include "scripting-api/Audio/AudioSettings.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Audio/Tests/AudioScriptFixture.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace AudioSourceScriptTests
{
using OrvaneEngine::AudioClip;
using OrvaneEngine::AudioListener;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Adds nothing to the base fixture, which supplies the clip and source makers, Mix, Peak and
// m_Manager; it only gives the tests below a suite name of their own.
class AudioSourceScriptTest : public AudioScriptTesting::AudioScriptTest
{
};

// Views the array's payload as floats without checking the element type, so the array must hold
// System.Single. The pointer is borrowed: it serves only while the caller's reference keeps the
// array.
const float* Floats(const ScriptRef<MonoArray>& array)
{
    return reinterpret_cast<const float*>(array->data.get());
}

// The magnitude spectrum of samples as the kit defines it (the window's gain divided out), by
// the reference transform in double precision.
std::vector<double> ReferenceSpectrum(const float* samples, int count, int window)
{
    // The window divides by n - 1 further down, so count has to be at least 2; the callers here
    // pass twice the number of bins, 2048.
    const int n = count;
    std::vector<double> in(static_cast<size_t>(n));
    double windowSum = 0.0;
    // One pass weights the samples and adds up the weights, because the scaling at the end needs
    // the sum of exactly the weights that were applied.
    for (int i = 0; i < n; ++i)
    {
        // Runs from 0 to 1 with both ends included, which makes the window symmetric: the first
        // and last samples get the same weight.
        const double x = static_cast<double>(i) / static_cast<double>(n - 1);
        const double twoPi = 2.0 * std::numbers::pi;
        // Window 0 keeps this weight of 1, the plain rectangular window, and so would a number
        // that has no branch below.
        double w = 1.0;
        // 2 is the Hamming window, 3 the Hann and 5 the four-term Blackman-Harris. They reach 1 in
        // the middle and fall to 0.08, 0 and 0.00006 at the ends.
        if (window == 2)
            w = 0.54 - 0.46 * std::cos(twoPi * x);
        else if (window == 3)
            w = 0.5 - 0.5 * std::cos(twoPi * x);
        else if (window == 5)
            w = 0.35875 - 0.48829 * std::cos(twoPi * x) + 0.14128 * std::cos(2.0 * twoPi * x) -
                0.01168 * std::cos(3.0 * twoPi * x);
        windowSum += w;
        in[static_cast<size_t>(i)] = samples[i] * w;
    }
    // A real transform of n samples yields n / 2 + 1 complex bins, from zero frequency up to and
    // including half the sample rate, so the buffer needs the extra element.
    std::vector<fftw_complex> out(static_cast<size_t>(n / 2 + 1));
    // FFTW_ESTIMATE plans without touching the arrays. A measuring flag would overwrite the input,
    // which is already filled at this point.
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    // The bin at half the sample rate is dropped, leaving n / 2 magnitudes to match the length of
    // the spectrum under test.
    std::vector<double> magnitudes(static_cast<size_t>(n / 2));
    // A sine of amplitude A centred on a bin has a raw magnitude of A * windowSum / 2, so this
    // factor gives back A. With n = 2048, no window and A = 0.5 the raw value is 512, and 512 * 2
    // / 2048 = 0.5.
    for (int k = 0; k < n / 2; ++k)
        magnitudes[static_cast<size_t>(k)] = std::hypot(out[static_cast<size_t>(k)][0], out[static_cast<size_t>(k)][1]) *
                                            2.0 / windowSum;
    return magnitudes;
}

// Every bin of the kit's spectrum against the reference of the same samples.
void ExpectSpectrumMatches(const ScriptRef<MonoArray>& spectrum, const ScriptRef<MonoArray>& wave, int window)
{
    // The length of the spectrum sets the transform size: 1024 bins call for a wave of 2048
    // samples.
    const int bins = static_cast<int>(spectrum->length);
    // Guards the reads in ReferenceSpectrum, which takes 2 * bins samples from the wave. A failure
    // here leaves this helper only; the calling test goes on.
    ASSERT_EQ(static_cast<int>(wave->length), 2 * bins);
    const std::vector<double> reference = ReferenceSpectrum(Floats(wave), 2 * bins, window);
    // Keeping only the largest deviation gives one message per window instead of one per bin.
    double worst = 0.0;
    for (int k = 0; k < bins; ++k)
        worst = std::max(worst, std::fabs(Floats(spectrum)[k] - reference[static_cast<size_t>(k)]));
    // An absolute tolerance, since the spectrum holds floats while the reference is worked out in
    // double precision.
    EXPECT_LT(worst, 2e-4) << "window " << window;
}

// A 1 kHz sine played by a source goes through the source's groups: the listener reads the whole
// mix as it was heard, the source its own output, and both spectra are those of the samples read.
TEST_F(AudioSourceScriptTest, TheListenerAndTheSourceReadTheMixAndTheirSpectraMatchTheReference)
{
    const ScriptRef<AudioClip> clip = SineClip(1000.0, 0.5);
    OrvaneEngine::AudioSource source = MakeSource(clip.Get());
    // The first reads start the keeping.
    AudioListener::GetOutputData(16, 0);
    // Both reads have to come before the mixing, or the 4096 frames below would not be there to
    // read back. Their results are of no interest.
    source.GetOutputData(16, 0);
    source.Play();
    m_Manager->Update();
    // Interleaved stereo, so frame f has its left sample at 2 * f and its right one at 2 * f + 1.
    // 4096 frames are more than the 2048 that the longest read asks for.
    const std::vector<float> heard = Mix(4096);

    const ScriptRef<MonoArray> listened = AudioListener::GetOutputData(2048, 0);
    ASSERT_EQ(listened->length, 2048u);
    // The read returns the newest frames, oldest first: element 0 is frame 2048 (heard[4096]) and
    // element 2047 is frame 4095 (heard[8190]). The match is exact, with no tolerance.
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ(Floats(listened)[i], heard[2 * (4096 - 2048 + i)]) << "frame " << i;
    // Two silent buffers would also be equal, so this makes sure that the sine was really heard.
    EXPECT_GT(AudioScriptTest::Peak(std::vector<float>(Floats(listened), Floats(listened) + 2048)), 0.1f);

    // The window types for which ReferenceSpectrum has a formula, 0 being the unweighted case.
    for (const int window : {0, 2, 3, 5})
    {
        // Nothing is mixed between a spectrum and its wave, so both describe the same last 2048
        // samples. A Mix in between would make the comparison meaningless.
        const ScriptRef<MonoArray> listenerSpectrum = AudioListener::GetSpectrumData(1024, 0, window);
        const ScriptRef<MonoArray> listenerWave = AudioListener::GetOutputData(2048, 0);
        ExpectSpectrumMatches(listenerSpectrum, listenerWave, window);
        const ScriptRef<MonoArray> sourceSpectrum = source.GetSpectrumData(1024, 0, window);
        const ScriptRef<MonoArray> sourceWave = source.GetOutputData(2048, 0);
        ExpectSpectrumMatches(sourceSpectrum, sourceWave, window);
        const float* bins = Floats(listenerSpectrum);
        // 2048 samples at 48000 Hz give bins 48000 / 2048 = 23.4375 Hz wide; 1000 / 23.4375 =
        // 42.67, so the nearest bin is 43, whichever window is used.
        EXPECT_EQ(std::max_element(bins, bins + 1024) - bins, 43) << "1 kHz in bins of 23.4375 Hz";
    }

    // The allocation-free form fills the caller's array; a channel past the output's raises.
    ScriptRef<MonoArray> mine = AudioListener::GetOutputData(512, 0);
    // The array's own length, 512, sets how much is read. Channel 1 replaces the channel 0 samples
    // it was made with.
    AudioListener::GetOutputData(mine.Get(), 1);
    // The last element is the newest frame, 4095, and its right-hand sample lies at 2 * 4095 + 1 =
    // 8191.
    EXPECT_EQ(Floats(mine)[511], heard[2 * 4095 + 1]);
    // A stereo mix has channels 0 and 1, so 2 is the first one out of range; the spectrum call
    // below tries the other side with -1.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { AudioListener::GetOutputData(64, 2); }),
              "ArgumentException: AudioListener.GetOutputDataHelper failed; invalid channel");
    EXPECT_EQ(ScriptExceptionRaisedBy([] { AudioListener::GetSpectrumData(64, -1, 0); }),
              "ArgumentException: AudioListener.GetSpectrumDataHelper failed; invalid channel");
    CapturedLog log;
    // A negative count is answered with an empty array and a log line, whereas a bad channel
    // raises an exception.
    EXPECT_EQ(AudioListener::GetSpectrumData(-3, 0, 0)->length, 0u);
    EXPECT_TRUE(log.Contains("AudioListener.GetSpectrumData: a sample count of -3 was refused"));
}

// Each property is written through the script object and read back twice, from the script getter
// and from the engine source, so a setter and getter that agree with each other but miss the
// engine's field are still caught.
TEST_F(AudioSourceScriptTest, PlainPropertiesReachTheSourceAndValuesThatAreNotFiniteAreRefused)
{
    OrvaneEngine::AudioSource source = MakeSource(nullptr);
    ::AudioSource& native = source.Native();
    // The lambdas hold source and native by reference, so the table must not outlive this test's
    // locals.
    const struct
    {
        // Doubles as the property name expected in the log line for a refused value.
        const char* name;
        std::function<void(float)> set;
        std::function<float()> get;
        std::function<float()> stored;
        float value;
    } floats[] = {
        {"dopplerLevel", [&](float v) { source.set_dopplerLevel(v); }, [&] { return source.get_dopplerLevel(); },
         [&] { return native.GetDopplerLevel(); }, 2.5f},
        {"minDistance", [&](float v) { source.set_minDistance(v); }, [&] { return source.get_minDistance(); },
         [&] { return native.GetMinDistance(); }, 3.0f},
        {"maxDistance", [&](float v) { source.set_maxDistance(v); }, [&] { return source.get_maxDistance(); },
         [&] { return native.GetMaxDistance(); }, 40.0f},
        {"panStereo", [&](float v) { source.set_panStereo(v); }, [&] { return source.get_panStereo(); },
         [&] { return native.GetStereoPan(); }, -0.5f},
    };
    for (const auto& c : floats)
    {
        c.set(c.value);
        EXPECT_FLOAT_EQ(c.get(), c.value) << c.name;
        EXPECT_FLOAT_EQ(c.stored(), c.value) << c.name;
        // Made after the valid write and anew for each property, so only the refused NaN can
        // supply the expected line.
        CapturedLog log;
        // NaN compares equal to nothing, itself included, so the check that follows would fail if
        // the value had been stored.
        c.set(std::numeric_limits<float>::quiet_NaN());
        EXPECT_FLOAT_EQ(c.get(), c.value) << c.name << ": NaN changes nothing";
        EXPECT_TRUE(log.Contains(std::string("AudioSource: a ") + c.name + " that is not finite was ignored"));
    }

    const struct
    {
        const char* name;
        std::function<void(bool)> set;
        std::function<bool()> get;
        std::function<bool()> stored;
    } flags[] = {
        {"mute", [&](bool v) { source.set_mute(v); }, [&] { return source.get_mute(); },
         [&] { return native.GetMute(); }},
        {"playOnAwake", [&](bool v) { source.set_playOnAwake(v); }, [&] { return source.get_playOnAwake(); },
         [&] { return native.GetPlayOnAwake(); }},
        {"ignoreListenerVolume", [&](bool v) { source.set_ignoreListenerVolume(v); },
         [&] { return source.get_ignoreListenerVolume(); }, [&] { return native.GetIgnoreListenerVolume(); }},
        {"ignoreListenerPause", [&](bool v) { source.set_ignoreListenerPause(v); },
         [&] { return source.get_ignoreListenerPause(); }, [&] { return native.GetIgnoreListenerPause(); }},
        {"bypassEffects", [&](bool v) { source.set_bypassEffects(v); }, [&] { return source.get_bypassEffects(); },
         [&] { return native.GetBypassEffects(); }},
        {"bypassListenerEffects", [&](bool v) { source.set_bypassListenerEffects(v); },
         [&] { return source.get_bypassListenerEffects(); }, [&] { return native.GetBypassListenerEffects(); }},
        {"bypassReverbZones", [&](bool v) { source.set_bypassReverbZones(v); },
         [&] { return source.get_bypassReverbZones(); }, [&] { return native.GetBypassReverbZones(); }},
    };
    for (const auto& c : flags)
    {
        // Starting from the opposite of the present value makes the first write a real change. The
        // second one restores the default, and both true and false are covered whatever the
        // default is.
        const bool initial = c.get();
        for (const bool value : {!initial, initial})
        {
            c.set(value);
            EXPECT_EQ(c.get(), value) << c.name;
            EXPECT_EQ(c.stored(), value) << c.name;
        }
    }
    // The rolloff mode is confirmed on the engine source, the velocity update mode through the
    // script getter.
    source.set_rolloffMode(1);
    EXPECT_EQ(native.GetRolloffMode(), 1);
    source.set_velocityUpdateMode(2);
    EXPECT_EQ(source.get_velocityUpdateMode(), 2);

    // The retired properties answer 0 and change nothing, each with its own line.
    for (const char* name : {"minVolume", "maxVolume", "rolloffFactor"})
    {
        // A new log for each name keeps the count below to the two calls made in this pass.
        CapturedLog log;
        const std::string text = std::string(name) + " is not supported anymore. Use min-, maxDistance and "
                                                     "rolloffMode instead.";
        if (name == std::string("minVolume"))
        {
            // Writing 0.5 and then reading 0 shows that the value was not kept.
            source.set_minVolume(0.5f);
            EXPECT_EQ(source.get_minVolume(), 0.0f);
        }
        else if (name == std::string("maxVolume"))
        {
            source.set_maxVolume(0.5f);
            EXPECT_EQ(source.get_maxVolume(), 0.0f);
        }
        else
        {
            source.set_rolloffFactor(0.5f);
            EXPECT_EQ(source.get_rolloffFactor(), 0.0f);
        }
        // One line comes from the setter and one from the getter, which makes 2.
        EXPECT_EQ(log.Count(text), 2u) << name;
    }
}

// Time passes here only through Mix: at 48000 frames a second 4800 frames are a tenth of a second.
// Update is called after each command and before the next mix is judged.
TEST_F(AudioSourceScriptTest, AScheduledPlayWaitsForItsClockTimeAndAPastOneStartsAtOnce)
{
    const ScriptRef<AudioClip> clip = SineClip();
    OrvaneEngine::AudioSource source = MakeSource(clip.Get());
    // Looping keeps the clip sounding for the whole test, so silence can only mean waiting,
    // stopped or paused.
    source.set_loop(true);
    source.PlayScheduled(-1.0);
    m_Manager->Update();
    EXPECT_GT(Peak(Mix(4800)), 0.1f) << "a negative time counts as 0";
    source.Stop();
    m_Manager->Update();
    // Mixes 480 frames past the stop and discards them before the clock is read for the next
    // start.
    Mix(480);

    // Half a second ahead on the audio clock is 24000 frames from here.
    source.PlayScheduled(OrvaneEngine::AudioSettings::get_dspTime() + 0.5);
    m_Manager->Update();
    EXPECT_LT(Peak(Mix(12000)), 0.01f) << "a quarter of a second in: waiting";
    // 12000 + 14400 = 26400 frames have now passed, 2400 beyond the start, so the next block lies
    // wholly within the playing part.
    Mix(14400);
    m_Manager->Update();
    EXPECT_GT(Peak(Mix(4800)), 0.1f) << "past half a second: playing";

    // Pause holds the play and UnPause takes it up again.
    source.Pause();
    m_Manager->Update();
    EXPECT_LT(Peak(Mix(4800)), 0.01f) << "paused";
    source.UnPause();
    m_Manager->Update();
    EXPECT_GT(Peak(Mix(4800)), 0.1f) << "playing again";

    CapturedLog log;
    // The source is playing at this point; only the log line is checked.
    source.PlayScheduled(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(log.Contains("AudioSource.PlayScheduled: a time that is not finite was ignored"));
}

// Curves cross between script and engine by value, so neither side can change the other's keys
// afterwards.
TEST_F(AudioSourceScriptTest, CustomCurvesAreCopiedBothWaysAndEmptyCurvesAndUnknownTypesLog)
{
    OrvaneEngine::AudioSource source = MakeSource(nullptr);
    // Falls from 1 at time 0 to 0 at time 1, which makes the value at 0.25 equal to 0.75. Its two
    // keys account for the length of 2 checked below.
    const ScriptRef<OrvaneEngine::AnimationCurve> ramp = OrvaneEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    // 0 to 3 are the known curve types; 4, used at the end, is the first unknown one.
    for (int type = 0; type < 4; ++type)
    {
        source.SetCustomCurve(type, ramp.Get());
        const ScriptRef<OrvaneEngine::AnimationCurve> read = source.GetCustomCurve(type);
        // Stops the test before a null curve is dereferenced below.
        ASSERT_TRUE(read) << type;
        EXPECT_NE(read.Get(), ramp.Get()) << "a new curve object";
        EXPECT_EQ(read->get_length(), 2) << type;
        EXPECT_FLOAT_EQ(read->Evaluate(0.25f), 0.75f) << type;
        // Removing a key from the curve that was read must leave the source's own curve with both
        // keys, which a second read confirms.
        read->RemoveKey(0);
        EXPECT_EQ(source.GetCustomCurve(type)->get_length(), 2) << "the copy is the script's own";
    }
    // The spread curve holds fractions of 360 degrees: the ramp starts at 1, and 1 * 360 = 360.
    EXPECT_NEAR(source.get_spread(), 360.0f, 1e-3f) << "the spread curve's first value";

    CapturedLog log;
    const ScriptRef<OrvaneEngine::AnimationCurve> empty = Scripting::New<OrvaneEngine::AnimationCurve>();
    // Type 1 still holds the ramp from the loop above, so a length of 2 afterwards proves that the
    // empty curve was refused.
    source.SetCustomCurve(1, empty.Get());
    EXPECT_TRUE(log.Contains("AudioSource.SetCustomCurve must be passed an AnimationCurve with at least 1 element."));
    EXPECT_EQ(source.GetCustomCurve(1)->get_length(), 2) << "the empty curve changed nothing";
    source.SetCustomCurve(4, ramp.Get());
    EXPECT_TRUE(log.Contains("Unknown AudioSourceCurveType passed to AudioSource.SetCustomCurve."));
    // An unknown type reads as a null reference along with the log line; no exception is raised.
    EXPECT_FALSE(source.GetCustomCurve(4));
    EXPECT_TRUE(log.Contains("Unknown AudioSourceCurveType passed to AudioSource.GetCustomCurve."));
}

TEST_F(AudioSourceScriptTest, AScriptMadeClipReportsItsLoadFacts)
{
    const ScriptRef<AudioClip> clip = SineClip();
    EXPECT_TRUE(clip->get_isReadyToPlay());
    EXPECT_EQ(clip->get_loadState(), 2);
    EXPECT_EQ(clip->get_loadType(), 0);
    EXPECT_FALSE(clip->get_loadInBackground());
    // Through the float-array form: the script's own samples come back.
    ScriptRef<MonoArray> data(mono_array_new(mono_domain_get(),
                                             mono_class_from_name(mono_get_corlib(), "System", "Single"), 4));
    // The second argument is an offset in samples, so the four elements receive samples 100 to 103
    // and element 3 is compared with Sine(103).
    ASSERT_TRUE(clip->GetData(data.Get(), 100));
    EXPECT_FLOAT_EQ(Floats(data)[3], AudioScriptTesting::Sine(103));
    // A null array is refused with an exception, not with a false result.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { clip->SetData(nullptr, 0); }),
              "ArgumentException: AudioClip.SetData failed; invalid data");

    // The form with the retired 3D flag makes the same clip.
    const ScriptRef<AudioClip> flat = AudioClip::Create("flat", 100, 2, 8000, true, false);
    // The sample count is per channel: 100 for this stereo clip, not 200.
    EXPECT_EQ(flat->get_samples(), 100);
    EXPECT_EQ(flat->get_channels(), 2);
    EXPECT_EQ(flat->get_frequency(), 8000);
}
// With the audio module shut down, the forms that fill an array log a message and return without
// raising.
TEST_F(AudioSourceScriptTest, WithoutAudioTheListenersAnalysisSaysSoAndLeavesTheArray)
{
    CleanupAudioModule();
    m_Manager.reset();
    // Even without audio the allocating form returns an array of the requested length, which the
    // test then uses as its own.
    ScriptRef<MonoArray> mine = AudioListener::GetOutputData(8, 0);
    // A marker in the last element; a call that cleared or filled the whole array would overwrite
    // it.
    reinterpret_cast<float*>(mine->data.get())[7] = 0.25f;
    // Opened after the allocating call, so the lines found below come from the two calls that fill
    // an array.
    CapturedLog log;
    AudioListener::GetOutputData(mine.Get(), 0);
    AudioListener::GetSpectrumData(mine.Get(), 0, 0);
    EXPECT_EQ(Floats(mine)[7], 0.25f) << "left as it was";
    EXPECT_TRUE(log.Contains("Audio system is disabled, so AudioSettings.GetOutputData cannot be called. Please check "
                             "the audio project settings."));
    EXPECT_TRUE(log.Contains("Audio system is disabled, so AudioSettings.GetSpectrumData cannot be called. Please "
                             "check the audio project settings."));
    InitializeAudioModule(); // TearDown cleans up once more
}
} // namespace AudioSourceScriptTests
