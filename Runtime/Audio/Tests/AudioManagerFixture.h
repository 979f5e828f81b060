#pragma once
// Shared fixtures of the audio tests: manual-output kits standing for a device, and an object
// model with the audio module's classes and a started audio manager.
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace AudioTesting
{
// Makes manual-output systems standing for a device with these drivers and this layout.
struct ManualDevice
{
    std::vector<std::string> drivers{"Manual output"};
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    int made = 0;

    AudioManager::SystemFactory Factory()
    {
        return [this]
        {
            FMOD::System* system = nullptr;
            FMOD_System_Create(&system);
            audiokit::SetWorkerThreadEnabled(system, false);
            system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
            audiokit::SetManualDevice(system, drivers, speakerMode);
            ++made;
            return system;
        };
    }
};

inline int OutputChannels(FMOD::System* system)
{
    int channels = 0;
    system->getSoftwareFormat(nullptr, nullptr, &channels);
    return channels;
}

inline std::vector<float> MixFrames(FMOD::System* system, unsigned int frames)
{
    std::vector<float> out(static_cast<size_t>(frames) * OutputChannels(system));
    system->mixManual(frames, out.data());
    return out;
}

// A sample sound of float frames made by value(sample index), interleaved; looping when asked.
template<class Value>
FMOD::Sound* MakeFloatSound(FMOD::System* system, int channels, unsigned int frames, Value value, bool loop = false)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numchannels = channels;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.length = frames;
    FMOD::Sound* sound = nullptr;
    const FMOD_MODE mode = FMOD_OPENUSER | FMOD_CREATESAMPLE | (loop ? FMOD_MODE(FMOD_LOOP_NORMAL) : FMOD_MODE(0));
    if (system->createSound(nullptr, mode, &info, &sound) != FMOD_OK)
        return nullptr;
    void *data = nullptr, *more = nullptr;
    unsigned int length = 0, moreLength = 0;
    sound->lock(0, frames * channels * 4, &data, &more, &length, &moreLength);
    for (unsigned int i = 0; i < length / 4; ++i)
        static_cast<float*>(data)[i] = value(i);
    sound->unlock(data, more, length, moreLength);
    return sound;
}

inline void RegisterAudioTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

// The object model with the audio classes and an audio manager on manual output.
class AudioObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::Journal().clear();
        ObjectModelTesting::StartObjectModel(&RegisterAudioTestClasses);
        // The kit reads clip files through the engine's file system, as in the player.
        m_StartedFileSystem = !FileSystemIsMounted();
        if (m_StartedFileSystem)
            FileSystem::Start();
    }
    void TearDown() override
    {
        m_Manager.reset();
        if (m_StartedFileSystem)
            FileSystem::Shutdown();
        ObjectModelTesting::StopObjectModel();
    }
    AudioManager& StartAudio(const AudioSettings& settings = AudioSettings())
    {
        m_Manager = std::make_unique<AudioManager>(settings, m_Device.Factory());
        m_Manager->CheckConsistency();
        m_Manager->AwakeFromLoad();
        return *m_Manager;
    }
    FMOD::System* Kit() const { return m_Manager->GetFMODSystem(); }
    float Parameter(FMOD::DSP* dsp, int index) const
    {
        float value = -12345.0f;
        EXPECT_EQ(dsp->getParameter(index, &value, nullptr), FMOD_OK);
        return value;
    }

    ManualDevice m_Device;
    std::unique_ptr<AudioManager> m_Manager;
    bool m_StartedFileSystem = false;
};
} // namespace AudioTesting
