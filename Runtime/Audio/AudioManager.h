#pragma once
// The least of the audio manager the sound Parts need: it owns the kit's system and the sound
// manager, and its Update runs the kit's update, inside which channel callbacks arrive.
// Settings, listeners and output choice come with the full manager.
#include "Platform/Audio/AudioKit.h"

#include <memory>

class SoundManager;

class AudioManager
{
public:
    // Takes the system (already initialised), or opens the software kit when given none.
    explicit AudioManager(FMOD::System* system = nullptr);
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    void Update();
    FMOD::System* GetFMODSystem() const { return m_System; }
    SoundManager& GetSoundManager();

    // Opens the software kit on the default output; without a device, on no-sound.
    static FMOD::System* OpenDefaultSystem();

private:
    FMOD::System* m_System;
    bool m_OwnsSystem;
    std::unique_ptr<SoundManager> m_SoundManager;
};

// The one audio manager, or null while none exists.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
