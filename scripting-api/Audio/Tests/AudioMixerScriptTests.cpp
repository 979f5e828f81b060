// The mixer faces over loaded mixers: snapshot transitions and their argument errors in order,
// groups and snapshots found by name, exposed parameters, output routing, a source's output
// group; and the microphone recording the samples of a file-fed device.
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Audio/mixer/Testing/MixerObjects.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Audio/AudioMixer.h"
#include "scripting-api/Audio/Microphone.h"
#include "scripting-api/Audio/Tests/AudioScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace AudioMixerScriptTests
{
using OrvaneEngine::Audio::AudioMixer;
using OrvaneEngine::Audio::AudioMixerGroup;
using OrvaneEngine::Audio::AudioMixerSnapshot;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Master with "Music" and "Voice"; two snapshots; the music volume exposed.
audio::mixer::MixerDesign Design()
{
    // The group entries give a name, the parent's index (-1 for none) and a value index. That
    // index ties the tables together: Music has 1, so its volume is the second number of each
    // snapshot (0 in Calm, -20 in Tense), MusicVolume exposes 1, and the fixture reads
    // currentValues[1]. Change the order in one table and the others must follow.
    audio::mixer::MixerDesign design;
    design.groups = {{"Master", -1, 0}, {"Music", 0, 1}, {"Voice", 0, 2}};
    design.snapshots = {{"Calm", {0.0f, 0.0f, 0.0f}}, {"Tense", {0.0f, -20.0f, -10.0f}}};
    design.exposed = {{"MusicVolume", 1}};
    return design;
}

// A file of this process alone: test programs run side by side.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("orvane-" + std::to_string(::getpid()) + "-" + name)).string();
}

// The returned reference owns the string. In a call such as FindSnapshot(Text(name).Get()) the
// temporary lives until the full expression ends, which covers the call; a raw pointer kept beyond
// that would no longer be held by it.
ScriptRef<MonoString> Text(const char* text)
{
    return ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text, std::strlen(text)));
}

// Builds mixers from Design and hands out their script faces. Calls go through the faces, while
// results are often read from the native mixer's memory, so a face cannot merely repeat what it
// was told.
class AudioMixerScriptTest : public AudioScriptTesting::AudioScriptTest
{
protected:
    void TearDown() override
    {
        // The mixers go first, while the audio module and its manager still exist; the base class
        // then takes those down.
        m_Objects.DeleteAll();
        AudioScriptTest::TearDown();
    }
    AudioMixer* Mixer(const char* name)
    {
        ::AudioMixer& native = m_Objects.MakeMixer(name, Design());
        // The face belongs to a native mixer that m_Objects deletes in TearDown, so it must not be
        // kept past the test.
        return AudioMixer::From(&native);
    }
    AudioMixerSnapshot* Snapshot(AudioMixer* mixer, const char* name)
    {
        // Gives null when the mixer has no snapshot of that name; tests use this result directly.
        return mixer->FindSnapshot(Text(name).Get());
    }
    static float MusicVolume(AudioMixer* mixer)
    {
        // An update with no time passed brings pending changes into currentValues without moving a
        // timed transition forward. Without it the value read could be from before the last call.
        mixer->Native().Update(0.0f);
        return mixer->Native().GetMemory()->currentValues[1];
    }
    static ScriptRef<MonoArray> Snapshots(std::vector<AudioMixerSnapshot*> snapshots)
    {
        MonoClass* klass = mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine.Audio",
                                                "AudioMixerSnapshot");
        ScriptRef<MonoArray> array(mono_array_new(mono_domain_get(), klass, snapshots.size()));
        auto** slots = reinterpret_cast<MonoObject**>(array->data.get());
        // References stored in a managed array go through the write barrier so that the garbage
        // collector learns of them. Null entries are allowed, and the argument checks depend on
        // them.
        for (size_t i = 0; i < snapshots.size(); ++i)
            mono_gc_wbarrier_set_arrayref(array.Get(), &slots[i], snapshots[i]);
        return array;
    }
    static ScriptRef<MonoArray> Weights(std::vector<float> weights)
    {
        ScriptRef<MonoArray> array(mono_array_new(
            mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", "Single"), weights.size()));
        // Plain floats hold no references, so they can be copied straight into the array's storage
        // without a write barrier. The element class Single has the same layout as float.
        std::copy(weights.begin(), weights.end(), reinterpret_cast<float*>(array->data.get()));
        return array;
    }

    // Owns the native mixers and their groups and snapshots until TearDown.
    audio::mixer::MixerObjects m_Objects;
};

TEST_F(AudioMixerScriptTest, ASingleSnapshotTransitionChecksItsSnapshotFirstAndTimeZeroAppliesAtOnce)
{
    AudioMixer* mixer = Mixer("Mix");
    AudioMixer* other = Mixer("Other");
    AudioMixerSnapshot* tense = Snapshot(mixer, "Tense");
    ASSERT_NE(tense, nullptr);
    EXPECT_EQ(Snapshot(mixer, "tense"), nullptr) << "names compare exactly";
    EXPECT_EQ(tense->get_audioMixer(), mixer);

    // ScriptExceptionRaisedBy gives the exception's type and message as one text, so both are
    // compared here, including the mixer's name.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { mixer->TransitionToSnapshot(nullptr, 0.0f); }),
              "ArgumentException: null Snapshot passed to AudioMixer.TransitionToSnapshot of AudioMixer 'Mix'");
    // The other mixer has a snapshot with the same name, so this shows that ownership is checked
    // and not just the name.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { mixer->TransitionToSnapshot(Snapshot(other, "Tense"), 0.0f); }),
              "ArgumentException: Snapshot 'Tense' passed to AudioMixer.TransitionToSnapshot is not a snapshot from "
              "AudioMixer 'Mix'");
    EXPECT_FLOAT_EQ(MusicVolume(mixer), 0.0f) << "no transition started";

    mixer->TransitionToSnapshot(tense, 0.0f);
    EXPECT_FLOAT_EQ(MusicVolume(mixer), -20.0f);
    Snapshot(mixer, "Calm")->TransitionTo(2.0f);
    // Tense has put the music at -20 and Calm wants 0 over 2 seconds. After 1 second half of the
    // way is done: -20 + 20 * 1 / 2 = -10.
    mixer->Native().Update(1.0f);
    EXPECT_FLOAT_EQ(mixer->Native().GetMemory()->currentValues[1], -10.0f) << "half way";
}

TEST_F(AudioMixerScriptTest, WeightedTransitionsCheckEachSnapshotInTurnAndThenTheLengths)
{
    AudioMixer* mixer = Mixer("Mix");
    AudioMixer* other = Mixer("Other");
    AudioMixerSnapshot* calm = Snapshot(mixer, "Calm");
    AudioMixerSnapshot* tense = Snapshot(mixer, "Tense");
    AudioMixerSnapshot* foreign = Snapshot(other, "Calm");
    const std::string nullSnapshot =
        "ArgumentException: null Snapshot passed to AudioMixer.TransitionToSnapshots of AudioMixer 'Mix'";
    const std::string notOurs = "ArgumentException: Snapshot 'Calm' passed to AudioMixer.TransitionToSnapshots is "
                                "not a snapshot from AudioMixer 'Mix'";
    const std::string lengths = "ArgumentException: Number of items in name and weight lists don't match!";
    // The rows fix the order of the checks. {calm, nullptr} with one weight has two errors and
    // raises the null one, and {calm, foreign} with three weights raises the foreign one, so
    // snapshots are looked at before lengths. An empty text means nothing was raised. The valid
    // row stands last because its mix is what the check after the loop reads.
    const struct
    {
        std::vector<AudioMixerSnapshot*> snapshots;
        std::vector<float> weights;
        std::string raised;
    } cases[] = {
        {{nullptr}, {1.0f}, nullSnapshot},
        {{foreign}, {1.0f}, notOurs},
        {{calm, tense}, {1.0f}, lengths},
        {{calm, nullptr}, {1.0f}, nullSnapshot},
        {{calm, foreign}, {1.0f, 1.0f, 1.0f}, notOurs},
        {{calm, tense}, {1.0f, 1.0f}, ""},
    };
    for (const auto& c : cases)
    {
        const ScriptRef<MonoArray> snapshots = Snapshots(c.snapshots);
        const ScriptRef<MonoArray> weights = Weights(c.weights);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { mixer->TransitionToSnapshots(snapshots.Get(), weights.Get(), 0.0f); }),
                  c.raised);
    }
    // Equal weights of 1 and 1 count as halves: (0 + -20) / 2 = -10.
    EXPECT_FLOAT_EQ(MusicVolume(mixer), -10.0f) << "the even mix of 0 and -20";

    CapturedLog log;
    const ScriptRef<MonoArray> both = Snapshots({calm, tense});
    // One bad weight refuses the whole call. It is logged, not raised, and the music keeps the -10
    // of the earlier mix.
    const ScriptRef<MonoArray> bad = Weights({1.0f, std::numeric_limits<float>::quiet_NaN()});
    mixer->TransitionToSnapshots(both.Get(), bad.Get(), 0.0f);
    EXPECT_TRUE(log.Contains("AudioMixer.TransitionToSnapshots: a weight that is not finite was refused."));
    EXPECT_FLOAT_EQ(MusicVolume(mixer), -10.0f);
}

TEST_F(AudioMixerScriptTest, GroupsParametersAndRoutingAreTheMixersOwn)
{
    AudioMixer* mixer = Mixer("Mix");
    AudioMixer* second = Mixer("Second");
    const ScriptRef<MonoArray> found(mixer->FindMatchingGroups(Text("Music").Get()));
    ASSERT_EQ(found->length, 1u);
    // The array's data is raw storage that holds object references. The length was asserted first,
    // so element 0 exists.
    auto* music = static_cast<AudioMixerGroup*>(reinterpret_cast<MonoObject**>(found->data.get())[0]);
    EXPECT_STREQ(music->Native().GetName(), "Music");
    EXPECT_EQ(music->get_audioMixer(), mixer);

    float value = 123.0f;
    // Being exposed is not enough: GetFloat answers false until a script has set the parameter,
    // and again after ClearFloat below.
    EXPECT_FALSE(mixer->GetFloat(Text("MusicVolume").Get(), value)) << "never set";
    EXPECT_TRUE(mixer->SetFloat(Text("MusicVolume").Get(), -6.0f));
    EXPECT_FLOAT_EQ(MusicVolume(mixer), -6.0f);
    ASSERT_TRUE(mixer->GetFloat(Text("MusicVolume").Get(), value));
    EXPECT_EQ(value, -6.0f);
    {
        CapturedLog log;
        EXPECT_FALSE(mixer->SetFloat(Text("MusicVolume").Get(), std::numeric_limits<float>::infinity()));
        EXPECT_TRUE(log.Contains("AudioMixer.SetFloat: a value that is not finite was refused."));
    }
    EXPECT_TRUE(mixer->ClearFloat(Text("MusicVolume").Get()));
    EXPECT_FALSE(mixer->GetFloat(Text("MusicVolume").Get(), value));

    // The mixer plays into another's group; the way back would be a circle and is refused.
    AudioMixerGroup* secondVoice = AudioMixerGroup::From(&m_Objects.Group(second->Native(), 2));
    mixer->set_outputAudioMixerGroup(secondVoice);
    EXPECT_EQ(mixer->get_outputAudioMixerGroup(), secondVoice);
    CapturedLog log;
    // Mix already plays into Second's Voice, so sending Second into Mix's Music would close the
    // loop. The refusal is logged, not raised, and Second keeps having no output.
    second->set_outputAudioMixerGroup(music);
    EXPECT_TRUE(log.Contains("Cannot set Output Mixer for AudioMixer: Second, creates curcular routing."));
    EXPECT_EQ(second->get_outputAudioMixerGroup(), nullptr);

    // A source's output group crosses by reference both ways.
    OrvaneEngine::AudioSource source = MakeSource(nullptr);
    source.set_outputAudioMixerGroup(music);
    EXPECT_EQ(source.get_outputAudioMixerGroup(), music);
    // Looks at the native source, which must refer to the same native group that the face stands
    // for.
    EXPECT_EQ(source.Native().GetOutputAudioMixerGroup(), PPtr<::AudioMixerGroup>(&music->Native()));
    source.set_outputAudioMixerGroup(nullptr);
    EXPECT_EQ(source.get_outputAudioMixerGroup(), nullptr);
}

// The file-fed device records what the file holds, frame for frame, as the mix runs.
TEST_F(AudioMixerScriptTest, TheMicrophoneRecordsTheSamplesOfAFileFedDevice)
{
    // 9600 frames are 0.2 seconds at 48 kHz, more than the 4096 that are mixed below, so the
    // recording does not reach the file's end.
    std::vector<int16_t> pcm(9600);
    // The peak is 0.5 * 32768 = 16384, well within 16 bits. The cast cuts off fractions, so the
    // recording is later compared with pcm and not with the sine.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(AudioScriptTesting::Sine(i, 440.0, 0.5) * 32768.0f);
    const std::vector<uint8_t> wav = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCM16, 1, 48000, pcm.data(), pcm.size());
    const std::string path = TempPath("microphone.wav");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is opened for reading.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    audiokit::RecordSource source;
    ASSERT_EQ(audiokit::OpenRecordFile(path, &source), FMOD_OK);
    std::remove(path.c_str());
    // Has to come before the device list is asked for, which then shows this source as its one
    // device.
    audiokit::SetRecordSource(Kit(), source);

    const ScriptRef<MonoArray> devices(OrvaneEngine::Microphone::get_devices());
    ASSERT_EQ(devices->length, 1u);
    // Points into the devices array, which therefore stays referenced for the whole test.
    MonoString* name = reinterpret_cast<MonoString* const*>(devices->data.get())[0];
    EXPECT_EQ(name->text, "Record source");
    int minFreq = -1;
    int maxFreq = -1;
    OrvaneEngine::Microphone::GetDeviceCaps(name, minFreq, maxFreq);
    EXPECT_GE(maxFreq, minFreq);

    OrvaneEngine::AudioClip* clip = OrvaneEngine::Microphone::Start(name, false, 1, 48000);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(OrvaneEngine::Microphone::IsRecording(name));
    // Recording moves on only as frames are rendered. Clip and file both run at 48 kHz, so 4096
    // mixed frames record 4096 frames, well inside the one-second clip.
    Mix(4096);
    EXPECT_EQ(OrvaneEngine::Microphone::GetPosition(name), 4096);
    std::vector<float> recorded(4096);
    ASSERT_TRUE(clip->GetData(recorded.data(), 4096, 0));
    // Exact equality holds because a 16-bit sample divided by 32768, a power of two, fits a float
    // without rounding. ASSERT stops at the first wrong frame instead of reporting thousands.
    for (size_t i = 0; i < recorded.size(); ++i)
        ASSERT_EQ(recorded[i], pcm[i] / 32768.0f) << "frame " << i;
    OrvaneEngine::Microphone::End(name);
    EXPECT_FALSE(OrvaneEngine::Microphone::IsRecording(name));

    CapturedLog log;
    // 7200 seconds are two hours, over the limit of one. The caller gets null and two log
    // messages, and no exception.
    EXPECT_EQ(OrvaneEngine::Microphone::Start(name, false, 7200, 48000), nullptr);
    EXPECT_TRUE(log.Contains("Microphone.Start: a recording of 7200 seconds is longer than an hour and was refused"));
    EXPECT_TRUE(log.Contains("Starting Microphone failed"));
}

TEST_F(AudioMixerScriptTest, AFileThatIsMissingOrNoSoundGivesNoRecordSource)
{
    // Starts as a callable that is not empty, so the check after the failed open proves that
    // OpenRecordFile clears it.
    audiokit::RecordSource source = [](float*, unsigned int, int) {};
    EXPECT_EQ(audiokit::OpenRecordFile("/nonexistent/orvane.wav", &source), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_FALSE(source);
    const std::string path = TempPath("noise.bin");
    std::ofstream(path, std::ios::binary) << "RIFF\x10\x00\x00\x00WAVEfmt nothing more";
    EXPECT_NE(audiokit::OpenRecordFile(path, &source), FMOD_OK);
    EXPECT_FALSE(source);
    std::remove(path.c_str());
}
} // namespace AudioMixerScriptTests
