#pragma once
// A recording audio kit for call-order tests: every call is logged as one line of text
// ("channel1.setPan(0.5)"), results can be scripted per call name ("setPan", or
// "channel1.setPan" for one object), and sounds report scripted open states and formats.
// Channel ends are raised by the test and delivered inside update(), as the real kit does.
#include "Platform/Audio/AudioKit.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RecordingSound;
class RecordingChannel;

class RecordingAudioKit
{
public:
    // What the next created sound reports.
    struct SoundSetup
    {
        FMOD_OPENSTATE openState = FMOD_OPENSTATE_READY;
        FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_WAV;
        FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
        int channels = 1;
        int bits = 16;
        float frequency = 44100.0f;
        unsigned int lengthPCM = 1000;
        int subSounds = 0;
    };

    RecordingAudioKit();
    ~RecordingAudioKit();

    FMOD::System* GetSystem();

    // Results handed out in order for calls of that name, then FMOD_OK again.
    void ScriptResult(const std::string& call, FMOD_RESULT result, int times = 1);
    SoundSetup& NextSound() { return m_NextSound; }

    const std::vector<std::string>& Calls() const { return m_Calls; }
    // The calls whose text contains the piece, in order.
    std::vector<std::string> CallsWith(const std::string& piece) const;
    void ClearCalls() { m_Calls.clear(); }

    RecordingSound* LastSound() const { return m_Sounds.empty() ? nullptr : m_Sounds.back(); }
    RecordingChannel* LastChannel() const { return m_Channels.empty() ? nullptr : m_Channels.back(); }
    const std::vector<RecordingSound*>& Sounds() const { return m_Sounds; }
    const std::vector<RecordingChannel*>& Channels() const { return m_Channels; }
    int ReleasedSoundCount() const { return m_ReleasedSounds; }

    // The channel's end callback runs in the next update().
    void EndChannel(FMOD::Channel* channel);

    // ---- Used by the recording objects ----
    FMOD_RESULT Record(const std::string& object, const std::string& call, const std::string& arguments);
    RecordingSound* MakeSound(const std::string& name, RecordingSound* parent);
    RecordingChannel* MakeChannel(RecordingSound* sound);
    void DeliverEnds();
    void NoteReleased() { ++m_ReleasedSounds; }

private:
    class System;
    std::unique_ptr<System> m_System;
    std::map<std::string, std::deque<FMOD_RESULT>> m_Scripted;
    std::vector<std::string> m_Calls;
    SoundSetup m_NextSound;
    std::vector<RecordingSound*> m_Sounds;
    std::vector<RecordingChannel*> m_Channels;
    std::vector<RecordingChannel*> m_Ending;
    std::vector<std::unique_ptr<RecordingSound>> m_OwnedSounds;
    std::vector<std::unique_ptr<RecordingChannel>> m_OwnedChannels;
    int m_ReleasedSounds = 0;
    int m_SoundCount = 0;
};

class RecordingSound : public FMOD::Sound
{
public:
    RecordingSound(RecordingAudioKit& kit, std::string name, const RecordingAudioKit::SoundSetup& setup);
    ~RecordingSound() override = default;

    const std::string& Name() const { return m_Name; }
    RecordingAudioKit::SoundSetup& Setup() { return m_Setup; }
    bool IsReleased() const { return m_Released; }
    std::vector<unsigned char>& Data() { return m_Data; }
    void* UserData() const { return m_UserData; }

    AUDIO_KIT_SOUND_OVERRIDES;

private:
    friend class RecordingAudioKit;
    FMOD_RESULT Rec(const char* call, const std::string& arguments = "");

    RecordingAudioKit& m_Kit;
    std::string m_Name;
    RecordingAudioKit::SoundSetup m_Setup;
    RecordingSound* m_Parent = nullptr;
    std::vector<RecordingSound*> m_SubSounds;
    std::vector<unsigned char> m_Data;
    FMOD_MODE m_Mode = 0;
    void* m_UserData = nullptr;
    bool m_Released = false;
};

class RecordingChannel : public FMOD::Channel
{
public:
    RecordingChannel(RecordingAudioKit& kit, std::string name, RecordingSound* sound);
    ~RecordingChannel() override = default;

    const std::string& Name() const { return m_Name; }
    FMOD_CHANNEL_CALLBACK Callback() const { return m_Callback; }
    void* UserData() const { return m_UserData; }
    bool IsEnded() const { return m_Ended; }
    void MarkEnded() { m_Ended = true; }
    float m_Frequency = 44100.0f;

    AUDIO_KIT_CHANNEL_OVERRIDES;

private:
    FMOD_RESULT Rec(const char* call, const std::string& arguments = "");

    RecordingAudioKit& m_Kit;
    std::string m_Name;
    RecordingSound* m_Sound;
    FMOD_CHANNEL_CALLBACK m_Callback = nullptr;
    void* m_UserData = nullptr;
    unsigned int m_Position = 0;
    bool m_Ended = false;
};
