#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
AudioManager* s_AudioManager = nullptr;
constexpr int kMaxChannels = 256;
} // namespace

FMOD::System* AudioManager::OpenDefaultSystem()
{
    FMOD::System* system = nullptr;
    if (CHECK_FMOD_CALL(FMOD_System_Create(&system)) != FMOD_OK)
        return nullptr;
    system->setOutput(FMOD_OUTPUTTYPE_AUTODETECT);
    if (system->init(kMaxChannels, 0, nullptr) == FMOD_OK)
    {
        FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
        system->getOutput(&output);
        if (output == FMOD_OUTPUTTYPE_NOSOUND)
            WarningString("Audio output unavailable, continuing without sound");
        return system;
    }
    // No device (as on a build machine): the app runs on, silent.
    WarningString("Audio output unavailable, continuing without sound");
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    if (CHECK_FMOD_CALL(system->init(kMaxChannels, 0, nullptr)) != FMOD_OK)
    {
        system->release();
        return nullptr;
    }
    return system;
}

AudioManager::AudioManager(FMOD::System* system)
    : m_System(system != nullptr ? system : OpenDefaultSystem()), m_OwnsSystem(system == nullptr)
{
    m_SoundManager = std::make_unique<SoundManager>(m_System);
    s_AudioManager = this;
}

AudioManager::~AudioManager()
{
    // The sound manager's teardown still reaches itself through GetSoundManager: keep the
    // pointer set until it is gone.
    delete m_SoundManager.get();
    m_SoundManager.release();
    if (s_AudioManager == this)
        s_AudioManager = nullptr;
    if (m_OwnsSystem && m_System != nullptr)
        CHECK_FMOD_CALL(m_System->release());
}

void AudioManager::Update()
{
    if (m_System != nullptr)
        CHECK_FMOD_CALL(m_System->update());
}

SoundManager& AudioManager::GetSoundManager()
{
    return *m_SoundManager;
}

AudioManager* GetAudioManagerPtr()
{
    return s_AudioManager;
}

AudioManager& GetAudioManager()
{
    return *s_AudioManager;
}

SoundManager& GetSoundManager()
{
    AUDIO_MAINTHREAD_CHECK();
    return GetAudioManager().GetSoundManager();
}
