#include "Runtime/Audio/Tests/AudioSceneFixture.h"

#include "Platform/Audio/AudioDecoders.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

ORVANE_IMPLEMENT_OBJECT(AudioTesting::RigidbodyStandIn, false)

namespace AudioTesting
{
namespace
{
void RegisterSceneClasses()
{
    RegisterAudioTestClasses();
    RegisterInitializeClassCallback(RigidbodyStandIn::kClassID, &RigidbodyStandIn::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
} // namespace

void AudioSceneTest::SetUp()
{
    ObjectModelTesting::Journal().clear();
    ObjectModelTesting::StartObjectModel(&RegisterSceneClasses);
}

void AudioSceneTest::TearDown()
{
    AudioObjectTest::TearDown();
    for (const std::string& file : m_Files)
        std::remove(file.c_str());
}

AudioClip& AudioSceneTest::MakeClipFromSamples(const std::vector<float>& samples, int channels, int rate)
{
    const std::vector<uint8_t> wav =
        audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, channels, rate, samples.data(), samples.size() / channels);
    char path[] = "/tmp/orvane-clip-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, wav.data(), wav.size()), static_cast<ssize_t>(wav.size()));
    close(fd);
    m_Files.emplace_back(path);

    auto* clip = ObjectTransferTesting::Produce<AudioClip>();
    clip->SetName("test clip");
    clip->m_Channels = channels;
    clip->m_Frequency = rate;
    clip->m_BitsPerSample = 32;
    clip->m_Length = static_cast<float>(samples.size() / channels) / static_cast<float>(rate);
    clip->m_Resource.m_Source = path;
    clip->m_Resource.m_Offset = 0;
    clip->m_Resource.m_Size = wav.size();
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *clip;
}

AudioClip& AudioSceneTest::MakeDescribedClip()
{
    auto* clip = ObjectTransferTesting::Produce<AudioClip>();
    clip->SetName("described clip");
    return *clip;
}

bool AudioSceneTest::StartLoopbackAudio()
{
    m_Manager = std::make_unique<AudioManager>(AudioSettings(),
                                               []
                                               {
                                                   FMOD::System* system = nullptr;
                                                   FMOD_System_Create(&system);
                                                   audiokit::SetWorkerThreadEnabled(system, false);
                                                   system->setOutput(FMOD_OUTPUTTYPE_LOOPBACK);
                                                   return system;
                                               });
    m_Manager->CheckConsistency();
    m_Manager->AwakeFromLoad();
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    return Kit() != nullptr && Kit()->getOutput(&output) == FMOD_OK && output == FMOD_OUTPUTTYPE_LOOPBACK;
}

AudioSource& AudioSceneTest::AddSource(const char* name, const Vector3f& position, AudioClip* clip)
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject(name);
    go.GetComponentTransform().SetPosition(position);
    std::string error;
    auto* source = static_cast<AudioSource*>(AddComponent(go, "AudioSource", &error));
    EXPECT_NE(source, nullptr) << error;
    source->SetAudioClip(clip);
    return *source;
}

AudioListener& AudioSceneTest::AddListener(const char* name, const Vector3f& position)
{
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject(name);
    go.GetComponentTransform().SetPosition(position);
    std::string error;
    auto* listener = static_cast<AudioListener*>(AddComponent(go, "AudioListener", &error));
    EXPECT_NE(listener, nullptr) << error;
    return *listener;
}

void AudioSceneTest::Frame()
{
    m_Manager->Update();
    m_Manager->GetSoundManager().Update();
}

double ChannelRms(const std::vector<float>& stereo, int channel, size_t skip)
{
    double sum = 0.0;
    size_t count = 0;
    for (size_t f = skip; f * 2 + 1 < stereo.size(); ++f, ++count)
        sum += static_cast<double>(stereo[f * 2 + channel]) * stereo[f * 2 + channel];
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}
} // namespace AudioTesting
