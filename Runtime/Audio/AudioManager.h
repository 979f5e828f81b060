#pragma once
// The audio manager: owns the audio kit for the whole process. It starts the kit from the audio
// settings, builds the fixed tree of channel groups every sound plays into, keeps the DSP clock
// that scheduled starts and script DSP time are measured on, applies pause and master volume,
// and reinitialises the kit when the configuration or the output device changes.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SoundManager;
class SampleClip;
class WWW;
class SoundChannelInstance;
class AudioScriptBufferManager;
class AudioReverbZone;
class AudioEffectInternalDefinition;
class AudioSource;
class AudioListener;
class AudioMixer;
namespace Orvane
{
class GameObject;
}

// The audio project settings, as stored.
struct AudioSettings
{
    float volume = 1.0f;
    float rolloffScale = 1.0f;
    float dopplerFactor = 1.0f;
    int defaultSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    int sampleRate = 0;    // 0: the output's own rate
    int dspBufferSize = 0; // 0: the kit's default
    int virtualVoiceCount = 512;
    int realVoiceCount = 32;
    std::string spatializerPlugin;
    bool disableAudio = false;
};

// The configuration as scripts read and set it.
struct AudioConfigurationScripting
{
    int speakerMode = 0;
    int dspBufferSize = 0;
    int sampleRate = 0;
    int numRealVoices = 0;
    int numVirtualVoices = 0;
};

// The one record every native effect state points to as its host block. The mixer thread
// advances the tick and the main thread writes the rest; readers copy the fields at the start of
// each block, so relaxed atomics are enough.
struct AudioMasterDSPInternal
{
    std::atomic<uint64_t> dspTick{0};
    std::atomic<uint32_t> flags{0}; // bit 0 every frame, bit 1 while the player is paused
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferSize{0};
};
extern AudioMasterDSPInternal g_AudioMasterDSPInternal;

class AudioManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(AudioManager, GlobalGameManager, 11, "AudioManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Makes a kit system that is not yet initialised.
    using SystemFactory = std::function<FMOD::System*()>;

    // The stored manager: default settings, the software kit made when the settings are loaded.
    AudioManager(MemLabelIdentifier label, ObjectCreationMode mode);
    // Adopts a system that is already initialised (or opens the software kit on the default
    // output when given none), with the default settings.
    explicit AudioManager(FMOD::System* system = nullptr);
    // Starts nothing until AwakeFromLoad; the factory makes the kit's system when one is needed.
    AudioManager(const AudioSettings& settings, SystemFactory factory);
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // ---- Settings ----
    AudioSettings& GetSettings() { return m_Settings; }
    void Reset() override;
    // Keeps every setting in its range; values that are not finite become their defaults.
    void CheckConsistency() override;
    // After the settings were loaded or changed: starts, reconfigures, applies volume and 3D.
    void AwakeFromLoad(AwakeFromLoadMode mode = kDefaultAwakeFromLoad) override;
    void MainThreadCleanup() override;
    // Replaces the factory the kit's system is made with (tests, before the settings load).
    void SetSystemFactory(SystemFactory factory) { m_Factory = std::move(factory); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Registries ----
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);
    const std::vector<AudioReverbZone*>& GetReverbZones() const { return m_ReverbZones; }
    // Sources with something playing: updated every frame and fixed step.
    void AddAudioSource(AudioSource* source);
    void RemoveAudioSource(AudioSource* source);
    const std::vector<AudioSource*>& GetAudioSources() const { return m_Sources; }
    // Enabled listeners; the one added last is the listener.
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    AudioListener* GetAudioListener() const { return m_Listeners.empty() ? nullptr : m_Listeners.back(); }
    // Loaded mixers, updated every frame (adding one already listed moves it to the end).
    void AddAudioMixer(AudioMixer* mixer);
    void RemoveAudioMixer(AudioMixer* mixer);
    const std::vector<AudioMixer*>& GetAudioMixers() const { return m_Mixers; }
    // Cleans up every mixer whose output group belongs to mixer.
    void CleanupDependentMixers(AudioMixer* mixer);
    // Routing changed somewhere: every source and then every mixer routes itself again.
    void OnMixerChanged();
    // Plays whose start waits for the next Update (time as AudioSource::Play takes it).
    void ScheduleSource(AudioSource* source, double time);
    void UnScheduleSource(AudioSource* source);
    bool IsSourceScheduled(const AudioSource* source) const;
    // Where the parameters of a game object's sources and listeners are updated: in the fixed
    // step when it or an ancestor has a rigid body, else every frame.
    enum UpdateMode
    {
        kUpdateInFixedStep = 1,
        kUpdateEveryFrame = 2,
    };
    int GetAutomaticUpdateMode(Orvane::GameObject& go) const;

    // ---- Native effects and script filters ----
    std::vector<AudioEffectInternalDefinition*>& GetAudioEffectInternalDefinitions() { return m_EffectDefinitions; }
    // The spatializer the settings name, or null.
    AudioEffectInternalDefinition* GetCurrentSpatializerDefinition();
    // Made on first use.
    AudioScriptBufferManager& GetScriptBufferManager();
    AudioScriptBufferManager* GetScriptBufferManagerPtr() const { return m_ScriptBufferManager.get(); }

    // ---- Life cycle ----
    bool InitFMOD();
    bool InitNormal();
    void CloseFMOD();
    void ShutdownReinitializeAndReload();
    // Logs "message" followed by the kit's text and keeps both when result is not FMOD_OK.
    bool ValidateFMODResult(FMOD_RESULT result, const char* message);
    void FixMasterGroupRouting();
    void HandlePendingAudioConfigurationCallback();

    // ---- Per frame ----
    void Update();
    void FixedUpdate();

    // ---- Clock, pause, volume ----
    double GetDSPTime() const;
    uint64_t GetRealDSPTime() const;
    void SetListenerPause(bool pause);
    bool GetListenerPause() const { return m_IsListenerPaused; }
    void SetApplicationPause(bool pause);
    bool ShouldSourcePause(bool ignoreListenerPause) const;
    void UpdatePauseState();
    void SetVolume(float volume);
    float GetVolume() const { return m_ActiveVolume; }
    // A vector that is not finite is ignored (the kit keeps the last one), with one warning until
    // finite values come back: one NaN position would make every output sample NaN.
    void UpdateListener(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& forward,
                        const FMOD_VECTOR& up);

    // ---- Scheduled starts ----
    // time 0 starts at once, a positive time at that DSP time, a negative one that many seconds
    // after the clock read in the next Update. The start is set on the channel then.
    void ScheduleChannel(SoundChannelInstance* channel, double time);
    void UnScheduleChannel(SoundChannelInstance* channel);
    // The kit tick a scheduled time starts at, for a clock read of clock.
    uint64_t ScheduledStartTick(double time, uint64_t clock) const;
    // Kit ticks of pause so far: the clock that scheduled times are measured on excludes them.
    uint64_t GetDSPClockOffset() const { return m_DSPClockOffset; }

    // ---- Configuration ----
    AudioConfigurationScripting GetConfiguration() const;
    bool SetConfiguration(const AudioConfigurationScripting& config);
    bool SetActiveOutputDriver(const FMOD_GUID* guid);
    // Replaces the script callback run on configuration changes (tests, and the app before the
    // scripts are loaded).
    void SetConfigurationChangedCallback(std::function<void(bool deviceWasChanged)> callback);

    // ---- Accessors ----
    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    SoundManager& GetSoundManager();
    bool IsAudioDisabled() const { return m_Settings.disableAudio; }
    // The speaker mode the output device offers.
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    const std::string& GetLastErrorString() const { return m_LastErrorString; }
    FMOD_RESULT GetLastFMODResult() const { return m_LastFMODResult; }

    // Opens the sound of a download clip. The kit reads no file through callbacks yet: the
    // download's bytes so far are opened from memory, under its partial-data lock. Null on
    // failure, with the kit's result kept.
    SoundHandle::Instance* CreateFMODSoundFromWWW(WWW* download, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format,
                                                  int frequency, int channels, bool stream, bool compressed,
                                                  SampleClip* clip);
    // Opens the stream a movie clip plays: mono 16-bit samples at 22050 Hz that the kit reads from
    // the clip's queue (AudioClip::moviepcmread). Null on failure, with the kit's result kept.
    SoundHandle::Instance* CreateFMODSoundFromMovie(SampleClip* clip);

    // ---- Microphones ----
    // The recording devices under unique names ("X", "X 1", "X 2" for three named X); empty
    // without microphone permission.
    std::vector<std::string> GetRecordDevices();
    // The device of that name, else the default microphone, else 0.
    int GetMicrophoneDeviceIDFromName(const std::string& name);
    void GetDeviceCaps(int deviceID, int* minFrequency, int* maxFrequency);
    // A new clip named "Microphone" the device records into; its instance ID, 0 on failure.
    int StartRecord(int deviceID, bool loop, int lengthSec, int frequency);
    bool EndRecord(int deviceID);
    bool IsRecording(int deviceID);
    unsigned int GetRecordPosition(int deviceID);
    void SetDefaultMicrophoneDriver(const FMOD_GUID* guid);
    static void CapsToSoundFormat(unsigned int caps, FMOD_SOUND_FORMAT* format, int* bytesPerSample);
    // The recording buffer of one channel: null on failure (reported).
    SoundHandle::Instance* CreateSound(int deviceID, int lengthSec, int frequency, SampleClip* clip);

    // Opens the software kit on the default output; without a device, on no-sound.
    static FMOD::System* OpenDefaultSystem();
    // The kit's system callback: a changed device list selects the new default device.
    static FMOD_RESULT systemCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void* data2);

private:
    struct ActiveConfiguration
    {
        int speakerMode = FMOD_SPEAKERMODE_STEREO;
        int sampleRate = 0;
        int dspBufferSize = 0;
        int virtualVoiceCount = 512;
        int realVoiceCount = 32;
    };
    struct ScheduledChannel
    {
        SoundChannelInstance* channel;
        double time;
    };
    int OutputRate() const;
    void LogOutputStarted() const;
    bool SetupGroups();
    void ReleaseGroups();
    void DeleteSoundManager();

    AudioSettings m_Settings;
    SystemFactory m_Factory;
    FMOD::System* m_FMODSystem = nullptr;
    bool m_OwnsSystem = true;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    FMOD::DSP* m_MasterDSP = nullptr;
    float m_ActiveVolume = 1.0f;
    bool m_WarnedNonFiniteListener = false;
    bool m_IsListenerPaused = false;
    bool m_IsApplicationPaused = false;
    std::vector<ScheduledChannel> m_ScheduledChannels;
    struct ScheduledSource
    {
        AudioSource* source;
        double time;
    };
    std::vector<ScheduledSource> m_ScheduledSources;
    std::vector<AudioSource*> m_Sources;
    std::vector<AudioListener*> m_Listeners;
    std::vector<AudioMixer*> m_Mixers;
    std::map<std::string, int> m_MicrophoneDeviceIDs;
    FMOD_GUID m_DefaultMicrophoneGUID{};
    unsigned int m_DriverCaps = 0;
    int m_DriverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    ActiveConfiguration m_ActiveConfiguration;
    bool m_HasRun = false;
    std::string m_LastErrorString;
    FMOD_RESULT m_LastFMODResult = FMOD_OK;
    uint64_t m_DSPClockOffset = 0;
    uint64_t m_PausedDSPClock = 0;
    std::unique_ptr<SoundManager> m_SoundManager;
    bool m_ConfigurationChangePending = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int m_ConfigurationCallbackDepth = 0;
    std::function<void(bool)> m_ConfigurationChangedCallback;
    std::vector<AudioReverbZone*> m_ReverbZones;
    std::vector<AudioEffectInternalDefinition*> m_EffectDefinitions;
    std::unique_ptr<AudioScriptBufferManager> m_ScriptBufferManager;
    bool m_CleanedUp = false;
};

void RegisterClass_AudioManager();

// The one audio manager, or null while none exists.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
// An audio manager exists, audio is not disabled and its kit is running.
bool IsAudioRunning();
