#pragma once
// The script audio tests' fixture: the script runtime with the audio module's classes, an audio
// manager over the kit's manual output (each Mix renders frames on the test's thread), and
// sources on new objects.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace AudioScriptTesting
{
inline void RegisterAudioModuleClasses()
{
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

// Sample n of a sine of this frequency and amplitude at 48 kHz.
inline float Sine(uint64_t n, double hertz = 1000.0, double amplitude = 0.5)
{
    return static_cast<float>(amplitude *
                              std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(n) / 48000.0));
}

class AudioScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterAudioModuleClasses);
        ScriptingApiTest::SetUp();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
        m_Manager = std::make_unique<AudioManager>(::AudioSettings(), m_Device.Factory());
        m_Manager->AwakeFromLoad();
        InitializeAudioModule();
    }
    void TearDown() override
    {
        CleanupAudioModule();
        m_Manager.reset();
        ScriptingApiTest::TearDown();
    }

    FMOD::System* Kit() const { return m_Manager->GetFMODSystem(); }
    std::vector<float> Mix(unsigned int frames) const
    {
        int channels = 0;
        Kit()->getSoftwareFormat(nullptr, nullptr, &channels);
        std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
        Kit()->mixManual(frames, out.data());
        return out;
    }
    // The clip's own voice, as a source playing it gets.
    static void Play(OrvaneEngine::AudioClip& clip)
    {
        ASSERT_FALSE(clip.Native().AllocateChannel(false, 0).IsNull());
    }

    // A source on a new object with a listener, its clip set.
    OrvaneEngine::AudioSource MakeSource(OrvaneEngine::AudioClip* clip)
    {
        Orvane::GameObject& go = CreateGameObject("voice", "Transform", "AudioSource", "AudioListener", nullptr);
        OrvaneEngine::AudioSource source(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(go.QueryComponent<::AudioSource>())));
        source.set_clip(clip);
        return source;
    }
    // A clip of one second of a mono sine at 48 kHz.
    static ScriptRef<OrvaneEngine::AudioClip> SineClip(double hertz = 1000.0, double amplitude = 0.5)
    {
        ScriptRef<OrvaneEngine::AudioClip> clip = OrvaneEngine::AudioClip::Create("sine", 48000, 1, 48000, false);
        std::vector<float> sine(48000);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = Sine(i, hertz, amplitude);
        EXPECT_TRUE(clip->SetData(sine.data(), 48000, 0));
        return clip;
    }
    static float Peak(const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        return peak;
    }

    AudioTesting::ManualDevice m_Device;
    std::unique_ptr<AudioManager> m_Manager;
};
} // namespace AudioScriptTesting
