/*
 * Owns the audio kit's system and everything that depends on its life: the channel groups, the
 * master DSP, the sound manager and the lists of sources, listeners, mixers and reverb zones.
 * AwakeFromLoad starts the kit from the stored settings or restarts it when they differ; Update
 * drives the registered objects, turns scheduled times into clock ticks and then lets the kit run.
 * A restart closes the kit, initializes it again and has the loaded objects rebuild their kit
 * side. Pausing freezes the reported time by keeping an offset against the kit's clock.
 */
#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioNativeEffects.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Shared by the main thread, which stores rate, buffer size and flags, and the mixer thread, which
// advances the tick. Being global, it outlives the master DSP that points to it.
AudioMasterDSPInternal g_AudioMasterDSPInternal;

namespace
{
// Each constructor sets this, so the newest manager is the current one.
AudioManager* s_AudioManager = nullptr;

// Every loaded object of the class (the kit's restarts reach all of them, enabled or not).
template<class T, class F>
void ForEachLoaded(F&& each)
{
    // The objects are gathered first and visited afterwards; a callback must not destroy an object
    // that is still ahead in the array.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(T::kClassID, objects, false);
    for (Object* object : objects)
        each(*static_cast<T*>(object));
}
// Used by OpenDefaultSystem; a system configured from settings takes its channel count from
// virtualVoiceCount instead.
constexpr int kMaxChannels = 256;
constexpr unsigned int kStreamBufferBytes = 64000;

// Runs on the mixer thread: counts the samples that pass the master group and lets them through.
int AudioMasterDSPProcessCallback(OrvaneAudioEffectState* state, float* in, float* out, unsigned int length,
                                  int inChannels, int)
{
    AudioMasterDSPInternal* master = static_cast<AudioMasterDSPInternal*>(state->effectData);
    // Length counts frames, not single samples of each channel. Relaxed order is enough, as no
    // other data is published through the counter.
    master->dspTick.fetch_add(length, std::memory_order_relaxed);
    // The buffers are interleaved floats: 1024 frames of 2 channels are 8192 bytes.
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(inChannels));
    return 0;
}

void InvokeScriptConfigurationChanged(bool deviceWasChanged)
{
    // Without the script method there is no one to tell, and the change passes silently.
    const ScriptingMethodMono& method = GetCoreScriptingClasses().audioSettingsInvokeOnAudioConfigurationChanged;
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddBoolean(deviceWasChanged);
    // The script's own exception is its business: it is not logged here.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

uint64_t Clock64(FMOD::System* system)
{
    unsigned int hi = 0, lo = 0;
    if (system == nullptr || system->getDSPClock(&hi, &lo) != FMOD_OK)
        return 0;
    // The high half must be widened before the shift: hi 1 and lo 5 give 4294967301. A result of 0
    // also stands for a clock that could not be read.
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// A float setting that is not finite becomes its default; the caller warns once.
bool FixFinite(float& value, float fallback)
{
    if (std::isfinite(value))
        return false;
    value = fallback;
    return true;
}
} // namespace

// ---- Construction ----

FMOD::System* AudioManager::OpenDefaultSystem()
{
    // Tries the detected output first and the silent one second. Null is returned only when the
    // system cannot be created or even the silent output fails.
    FMOD::System* system = nullptr;
    if (CHECK_FMOD_CALL(FMOD_System_Create(&system)) != FMOD_OK)
        return nullptr;
    system->setOutput(FMOD_OUTPUTTYPE_AUTODETECT);
    if (system->init(kMaxChannels, 0, nullptr) == FMOD_OK)
    {
        FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
        system->getOutput(&output);
        // Initialization can succeed and still end on the silent output, so the result is checked
        // to give the same warning as the failed case.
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

ORVANE_IMPLEMENT_OBJECT(AudioManager, false)

void RegisterClass_AudioManager()
{
    RegisterInitializeClassCallback(AudioManager::kClassID, &AudioManager::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
FMOD::System* CreateSoftwareSystem()
{
    // The system is only created here. InitNormal still has to set output, speakers, buffers and
    // format before it calls init.
    FMOD::System* system = nullptr;
    return FMOD_System_Create(&system) == FMOD_OK ? system : nullptr;
}
} // namespace

// No kit is started by this constructor; that waits for AwakeFromLoad, when the stored settings
// have been read.
AudioManager::AudioManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Factory(&CreateSoftwareSystem)
{
    m_ConfigurationChangedCallback = InvokeScriptConfigurationChanged;
    s_AudioManager = this;
}

// Wraps a system that is already running, or opens a default one when given null. Only a system
// opened here is released by the manager. With no factory set, InitFMOD and
// ShutdownReinitializeAndReload return without doing anything.
AudioManager::AudioManager(FMOD::System* system)
    : GlobalGameManager(kMemAudio, kCreateObjectDefault),
      m_FMODSystem(system != nullptr ? system : OpenDefaultSystem()), m_OwnsSystem(system == nullptr)
{
    m_ConfigurationChangedCallback = InvokeScriptConfigurationChanged;
    m_SoundManager = std::make_unique<SoundManager>(m_FMODSystem);
    m_HasRun = m_FMODSystem != nullptr;
    s_AudioManager = this;
}

AudioManager::AudioManager(const AudioSettings& settings, SystemFactory factory)
    : GlobalGameManager(kMemAudio, kCreateObjectDefault), m_Settings(settings), m_Factory(std::move(factory))
{
    // Tests the member, because the parameter has been moved from.
    if (!m_Factory)
        m_Factory = &CreateSoftwareSystem;
    m_ConfigurationChangedCallback = InvokeScriptConfigurationChanged;
    s_AudioManager = this;
}

AudioManager::~AudioManager()
{
    // Does nothing if the cleanup has already run.
    MainThreadCleanup();
    // A newer manager may have taken the place meanwhile, and its pointer has to stay.
    if (s_AudioManager == this)
        s_AudioManager = nullptr;
}

void AudioManager::MainThreadCleanup()
{
    if (m_CleanedUp)
        return;
    m_CleanedUp = true;
    // The members of the lists are not touched: they clean up on their own.
    m_ReverbZones.clear();
    m_ScheduledChannels.clear();
    m_ScheduledSources.clear();
    m_Sources.clear();
    m_Listeners.clear();
    m_Mixers.clear();
    if (m_FMODSystem != nullptr)
    {
        // Mixer memories hold kit objects of this system: they go before it does.
        ForEachLoaded<AudioMixer>([](AudioMixer& mixer) { mixer.CleanupMemory(); });
        // A manager with a factory built groups and units that CloseFMOD takes down; one wrapped
        // around a given system has only its sound manager to remove.
        if (m_Factory)
            CloseFMOD();
        else
            DeleteSoundManager();
        if (m_OwnsSystem)
            CHECK_FMOD_CALL(m_FMODSystem->release());
        m_FMODSystem = nullptr;
    }
    m_ScriptBufferManager.reset();
    // The definitions are held by raw pointers and owned by this list; they are deleted after the
    // system that could use them is gone.
    for (AudioEffectInternalDefinition* definition : m_EffectDefinitions)
        delete definition;
    m_EffectDefinitions.clear();
    Super::MainThreadCleanup();
}

// ---- Stored settings ----

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    AudioSettings& s = m_Settings;
    // The names and their order form the stored layout, so renaming or moving a line changes how
    // existing data is read.
    transfer.Transfer(s.volume, "m_Volume");
    transfer.Transfer(s.rolloffScale, "Rolloff Scale");
    transfer.Transfer(s.dopplerFactor, "Doppler Factor");
    transfer.Transfer(s.defaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(s.sampleRate, "m_SampleRate");
    transfer.Transfer(s.dspBufferSize, "m_DSPBufferSize");
    transfer.Transfer(s.virtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(s.realVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(s.spatializerPlugin, "m_SpatializerPlugin");
    transfer.Align();
    transfer.Transfer(s.disableAudio, "m_DisableAudio");
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

// ---- Registries ----

SoundHandle::Instance* AudioManager::CreateFMODSoundFromWWW(WWW* download, FMOD_SOUND_TYPE type,
                                                            FMOD_SOUND_FORMAT format, int frequency, int channels,
                                                            bool stream, bool compressed, SampleClip* clip)
{
    if (m_FMODSystem == nullptr || download == nullptr)
        return nullptr;
    FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_3D | FMOD_SOFTWARE | FMOD_OPENMEMORY;
    // Streaming wins over compression: with both flags set the sound is created as a stream.
    mode |= stream ? FMOD_CREATESTREAM : (compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE);
    // Raw data has no header, so the kit relies on the format, rate and channel count given in the
    // info below.
    if (type == FMOD_SOUND_TYPE_RAW)
        mode |= FMOD_OPENRAW;
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.decodebuffersize = 16384;
    info.format = format;
    info.defaultfrequency = frequency;
    info.numchannels = channels;
    info.suggestedsoundtype = type;
    SoundHandle::Instance* instance = nullptr;
    // The lock holds the downloaded bytes in place while the kit reads them. It is released before
    // the result is examined, so the failing path unlocks as well.
    download->LockPartialData();
    const size_t size = download->GetPartialSize();
    // This stays the result when the download is still empty or larger than the kit's 32-bit
    // length can express.
    FMOD_RESULT result = FMOD_ERR_NOTREADY;
    if (size > 0 && size <= 0xFFFFFFFFu)
    {
        info.length = static_cast<unsigned int>(size);
        result = LoadFMODSound(&instance, reinterpret_cast<const char*>(download->GetPartialData()), mode, clip,
                               info.length, 0, &info);
    }
    download->UnlockPartialData();
    if (result != FMOD_OK)
    {
        m_LastFMODResult = result;
        m_LastErrorString = FMOD_ErrorString(result);
        return nullptr;
    }
    return instance;
}

SoundHandle::Instance* AudioManager::CreateFMODSoundFromMovie(SampleClip* clip)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    // A movie's length is not known: the longest stream the kit admits (its PCM length is in
    // frames, at most 1 GiB of samples), about seven hours here.
    info.length = (1u << 30) / 2;
    info.numchannels = 1;
    info.defaultfrequency = 22050;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    info.decodebuffersize = 4096;
    // The sound is user-created: there is no name or memory to read, and the kit pulls its samples
    // from this callback.
    info.pcmreadcallback = &AudioClip::moviepcmread;
    const FMOD_MODE mode = FMOD_LOOP_OFF | FMOD_3D | FMOD_SOFTWARE | FMOD_CREATESTREAM | FMOD_OPENUSER;
    SoundHandle::Instance* instance = nullptr;
    const FMOD_RESULT result = LoadFMODSound(&instance, nullptr, mode, clip, 0, 0, &info);
    if (result != FMOD_OK)
    {
        m_LastFMODResult = result;
        m_LastErrorString = FMOD_ErrorString(result);
        return nullptr;
    }
    return instance;
}

void AudioManager::AddAudioSource(AudioSource* source)
{
    // A source already listed keeps its place, so it is updated once per frame.
    if (std::find(m_Sources.begin(), m_Sources.end(), source) == m_Sources.end())
        m_Sources.push_back(source);
}

void AudioManager::RemoveAudioSource(AudioSource* source)
{
    m_Sources.erase(std::remove(m_Sources.begin(), m_Sources.end(), source), m_Sources.end());
}

void AudioManager::AddAudioListener(AudioListener* listener)
{
    // Adding again moves the listener to the end instead of listing it twice. Listeners are
    // updated in list order and all write the same kit listener, so the last one's values stand.
    RemoveAudioListener(listener);
    m_Listeners.push_back(listener);
}

void AudioManager::RemoveAudioListener(AudioListener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    // A source has at most one entry, and the latest time replaces an earlier one.
    UnScheduleSource(source);
    if (!std::isfinite(time))
    {
        WarningString("A scheduled start time that is not finite starts at once");
        time = 0.0;
    }
    m_ScheduledSources.push_back({source, time});
}

void AudioManager::UnScheduleSource(AudioSource* source)
{
    auto& list = m_ScheduledSources;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ScheduledSource& e) { return e.source == source; }),
               list.end());
}

bool AudioManager::IsSourceScheduled(const AudioSource* source) const
{
    return std::any_of(m_ScheduledSources.begin(), m_ScheduledSources.end(),
                       [&](const ScheduledSource& e) { return e.source == source; });
}

int AudioManager::GetAutomaticUpdateMode(Orvane::GameObject& go) const
{
    // A rigid body moves in the fixed step; its sounds follow it there. The walk is bounded so
    // that a damaged hierarchy cannot hold it.
    constexpr ClassIDType kRigidbodyClassID = 54;
    // The object's own body counts first, then those of its parents; a sound on a child of a
    // moving body is therefore also updated in the fixed step.
    if (go.QueryComponentImplementation(kRigidbodyClassID) != nullptr)
        return kUpdateInFixedStep;
    Transform* transform = go.QueryComponentTransform();
    transform = transform != nullptr ? transform->GetParent() : nullptr;
    for (int depth = 0; transform != nullptr && depth < 1024; ++depth, transform = transform->GetParent())
        if (transform->GetGameObject().QueryComponentImplementation(kRigidbodyClassID) != nullptr)
            return kUpdateInFixedStep;
    return kUpdateEveryFrame;
}

void AudioManager::AddAudioMixer(AudioMixer* mixer)
{
    RemoveAudioMixer(mixer);
    m_Mixers.push_back(mixer);
}

void AudioManager::RemoveAudioMixer(AudioMixer* mixer)
{
    m_Mixers.erase(std::remove(m_Mixers.begin(), m_Mixers.end(), mixer), m_Mixers.end());
}

void AudioManager::CleanupDependentMixers(AudioMixer* mixer)
{
    // Walks a copy so that the loop stays valid if a Cleanup call changes the list. Mixers are
    // compared by instance ID, not by address.
    for (AudioMixer* other : std::vector<AudioMixer*>(m_Mixers))
    {
        AudioMixerGroup* output = other->GetOutputAudioMixerGroup();
        if (output != nullptr && output->GetAudioMixer().GetInstanceID() == mixer->GetInstanceID())
            other->Cleanup();
    }
}

void AudioManager::OnMixerChanged()
{
    // Sources choose their groups again first, then the mixers set up theirs; both loops run on
    // copies of the lists.
    for (AudioSource* source : std::vector<AudioSource*>(m_Sources))
        source->ConfigureFMODGroups();
    for (AudioMixer* mixer : std::vector<AudioMixer*>(m_Mixers))
        mixer->SetupGroups();
}

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone)
{
    RemoveAudioReverbZone(zone);
    // New zones go to the front, so the newest is updated first.
    m_ReverbZones.insert(m_ReverbZones.begin(), zone);
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone)
{
    m_ReverbZones.erase(std::remove(m_ReverbZones.begin(), m_ReverbZones.end(), zone), m_ReverbZones.end());
}

AudioScriptBufferManager& AudioManager::GetScriptBufferManager()
{
    // Made on first use and destroyed in MainThreadCleanup; the returned reference must not be
    // kept beyond that.
    if (!m_ScriptBufferManager)
        m_ScriptBufferManager = std::make_unique<AudioScriptBufferManager>();
    return *m_ScriptBufferManager;
}

AudioEffectInternalDefinition* AudioManager::GetCurrentSpatializerDefinition()
{
    if (m_Settings.spatializerPlugin.empty())
        return nullptr;
    std::vector<AudioEffectInternalDefinition*> spatializers;
    GetAudioSpatializerDefinitions(spatializers);
    // The stored name has to match exactly. Null means that no plugin is chosen or that none of
    // that name is among the definitions.
    for (AudioEffectInternalDefinition* definition : spatializers)
        if (m_Settings.spatializerPlugin == definition->GetName())
            return definition;
    return nullptr;
}

// ---- Settings ----

void AudioManager::Reset()
{
    Super::Reset();
    // Only the stored settings change; a running kit keeps its present ones until AwakeFromLoad
    // applies them.
    m_Settings = AudioSettings();
    m_DefaultMicrophoneGUID = FMOD_GUID{};
}

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    AudioSettings& s = m_Settings;
    const AudioSettings defaults;
    // Values that are not finite are replaced before the clamping, since clamping returns a value
    // that is not a number unchanged. The later calls use |= and not ||, so each field is repaired
    // even after the first one was bad.
    bool notFinite = FixFinite(s.volume, defaults.volume);
    notFinite |= FixFinite(s.rolloffScale, defaults.rolloffScale);
    notFinite |= FixFinite(s.dopplerFactor, defaults.dopplerFactor);
    if (notFinite)
        WarningString("Audio settings held values that are not finite; they were reset to their defaults");
    s.volume = std::clamp(s.volume, 0.0f, 1.0f);
    s.rolloffScale = std::clamp(s.rolloffScale, 0.0f, 10.0f);
    s.dopplerFactor = std::clamp(s.dopplerFactor, 0.0f, 10.0f);
    s.defaultSpeakerMode = std::clamp(s.defaultSpeakerMode, 1, 7);
    // Zero is allowed for the rate and the buffer size and means that the device's rate and the
    // kit's own buffer size are used.
    s.sampleRate = std::clamp(s.sampleRate, 0, 96000);
    s.dspBufferSize = std::clamp(s.dspBufferSize, 0, 8192);
    s.virtualVoiceCount = std::clamp(s.virtualVoiceCount, 1, 4095);
    s.realVoiceCount = std::clamp(s.realVoiceCount, 1, 255);
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Settings.disableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        // InitFMOD can fail and leave no system, which is tested before the volume and 3D settings
        // are applied.
        InitFMOD();
        m_IsListenerPaused = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    else if (m_Factory)
    {
        const ActiveConfiguration& a = m_ActiveConfiguration;
        const AudioSettings& s = m_Settings;
        // These settings are fixed when the kit is initialized and need a restart. Volume, doppler
        // and rolloff are not compared, as they are applied to the running kit below.
        if (a.sampleRate != s.sampleRate || a.dspBufferSize != s.dspBufferSize ||
            a.speakerMode != s.defaultSpeakerMode || a.virtualVoiceCount != s.virtualVoiceCount ||
            a.realVoiceCount != s.realVoiceCount)
        {
            ShutdownReinitializeAndReload();
            if (m_FMODSystem == nullptr)
                return;
        }
    }
    // Volume goes to the two UseVolume groups alone; sounds in the IgnoreVolume groups above them
    // keep their level.
    m_ActiveVolume = m_Settings.volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        CHECK_FMOD_CALL(m_ChannelGroup_FX_UseVolume->setVolume(m_ActiveVolume));
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        CHECK_FMOD_CALL(m_ChannelGroup_NoFX_UseVolume->setVolume(m_ActiveVolume));
    // The middle argument is the kit's distance factor: one unit counts as one metre.
    CHECK_FMOD_CALL(m_FMODSystem->set3DSettings(m_Settings.dopplerFactor, 1.0f, m_Settings.rolloffScale));
}

// ---- Life cycle ----

bool AudioManager::ValidateFMODResult(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    // The error is kept for later queries as well as logged, with the caller's message in front of
    // the kit's text. Returning a bool lets callers chain steps with || and stop at the first
    // failure.
    m_LastErrorString = FMOD_ErrorString(result);
    m_LastFMODResult = result;
    ErrorString((std::string(message) + m_LastErrorString).c_str());
    return false;
}

bool AudioManager::InitFMOD()
{
    if (m_Settings.disableAudio || !m_Factory)
        return false;
    // After a restart the system object still exists and is configured again; memory callbacks,
    // factory and file system are set up only for a new one.
    if (m_FMODSystem == nullptr)
    {
        // The kit's buffers are the engine's, under the kit's labels.
        CHECK_FMOD_CALL(
            FMOD_Memory_Initialize(nullptr, 0, &FMODMemoryAlloc, &FMODMemoryRealloc, &FMODMemoryFree, FMOD_MEMORY_ALL));
        // The memory callbacks above have to be in place before the first system is created, as
        // the kit takes its memory from them from then on.
        m_FMODSystem = m_Factory();
        m_OwnsSystem = true;
        if (!ValidateFMODResult(m_FMODSystem != nullptr ? FMOD_OK : FMOD_ERR_MEMORY, "FMOD failed to initialize ... "))
            return false;
        // The kit reads files through the engine's file system; before one is mounted (tools
        // and tests without a data folder) it reads the disk itself.
        if (FileSystemIsMounted())
            CHECK_FMOD_CALL(
                m_FMODSystem->setFileSystem(&FMOD_FILE_Open, &FMOD_FILE_Close, &FMOD_FILE_Read, &FMOD_FILE_Seek));
    }
    // If the kit cannot be initialized, the system is given up and audio is marked as disabled, so
    // later awakes do not try again.
    if (!InitNormal())
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
        m_Settings.disableAudio = true;
        return false;
    }
    // The steps run in this order and the first failure ends the start. The master group fetched
    // last is needed by the master DSP and by SetupGroups below.
    if (!ValidateFMODResult(m_FMODSystem->setStreamBufferSize(kStreamBufferBytes, FMOD_TIMEUNIT_RAWBYTES),
                            "FMOD failed to initialize ... ") ||
        !ValidateFMODResult(m_FMODSystem->setCallback(systemCallback), "FMOD failed to setup system callbacks ... ") ||
        !ValidateFMODResult(m_FMODSystem->set3DRolloffCallback(&AudioSource::rolloffCallback),
                            "FMOD failed to setup system callbacks ... ") ||
        !ValidateFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                            "FMOD failed to setup channel groups ... "))
        return false;

    int rate = 0;
    CHECK_FMOD_CALL(m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr));
    g_AudioMasterDSPInternal.sampleRate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed);
    g_AudioMasterDSPInternal.dspBufferSize.store(static_cast<uint32_t>(m_Settings.dspBufferSize),
                                                 std::memory_order_relaxed);
    // The tick starts from the kit's clock, and the master DSP's callback adds to it from there.
    g_AudioMasterDSPInternal.dspTick.store(Clock64(m_FMODSystem), std::memory_order_relaxed);

    // The master DSP counts what passes the master group; the definition is only needed to make it.
    {
        const AudioEffectInternalDefinition definition(
            MakeEffectDefinition("MasterDSP", AudioMasterDSPProcessCallback));
        m_MasterDSP = definition.CreateDSP(m_FMODSystem, &g_AudioMasterDSPInternal, nullptr);
        if (m_MasterDSP != nullptr)
            CHECK_FMOD_CALL(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, nullptr));
    }
    if (!SetupGroups())
        return false;

    // Runs after the master DSP and the groups are linked, because it looks at what lies directly
    // above and below the master's head.
    FixMasterGroupRouting();
    // The speaker mode is the one InitNormal settled on, possibly lower than the stored setting;
    // the other fields are the stored ones.
    m_ActiveConfiguration = {m_ActiveConfiguration.speakerMode, m_Settings.sampleRate, m_Settings.dspBufferSize,
                             m_Settings.virtualVoiceCount, m_Settings.realVoiceCount};
    // Comes last, when the system and its groups are complete. CloseFMOD deletes it again, so each
    // restart gets a new one.
    m_SoundManager = std::make_unique<SoundManager>(m_FMODSystem);
    m_HasRun = true;
    LogOutputStarted();
    return true;
}

void AudioManager::LogOutputStarted() const
{
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_NOSOUND;
    int rate = 0, channels = 0, driver = 0;
    m_FMODSystem->getOutput(&output);
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, &channels);
    char name[256] = "";
    if (output != FMOD_OUTPUTTYPE_NOSOUND && m_FMODSystem->getDriver(&driver) == FMOD_OK)
        m_FMODSystem->getDriverInfo(driver, name, sizeof(name), nullptr);
    // The name is quoted only for a real device, as in: Audio output started: device "Speakers",
    // 48000 Hz, 2 channels.
    printf_console("Audio output started: %s%s%s, %d Hz, %d channels\n",
                   output == FMOD_OUTPUTTYPE_NOSOUND ? "no sound" : "device \"", name,
                   output == FMOD_OUTPUTTYPE_NOSOUND ? "" : "\"", rate, channels);
}

bool AudioManager::SetupGroups()
{
    const char* const message = "FMOD failed to setup channel groups ... ";
    // Builds two branches below the master, one with effects and one without. In each, the
    // UseVolume group sits inside the IgnoreVolume group, so filters on FX_IgnoreVolume also reach
    // the sounds in FX_UseVolume, while the volume set on a UseVolume group leaves its parent
    // alone.
    if (!ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume),
                            message) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), message) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume),
                            message) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), message))
        return false;
    // Linking starts only when all four groups exist.
    return ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), message) &&
           ValidateFMODResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), message) &&
           ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), message) &&
           ValidateFMODResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), message);
}

bool AudioManager::InitNormal()
{
    // Chooses output, speakers, buffer size, format and voice count before init, because the kit
    // takes these settings while it is not yet initialized.
    int drivers = 0;
    if (!ValidateFMODResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without any driver the silent output is chosen at once, and the rest of the setup runs as
    // usual.
    if (drivers == 0 || m_Settings.disableAudio)
    {
        if (!ValidateFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND),
                                "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int driver = 0;
    CHECK_FMOD_CALL(m_FMODSystem->getDriver(&driver));
    FMOD_SPEAKERMODE deviceMode = FMOD_SPEAKERMODE_STEREO;
    if (!ValidateFMODResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &deviceMode),
                            "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverSpeakerMode = deviceMode;

    // Starts from the stored settings; a weaker device then lowers only the active copy. With a
    // setting of 6 and a driver mode of 2, the active mode becomes 2 while the setting remains 6.
    m_ActiveConfiguration = {m_Settings.defaultSpeakerMode, m_Settings.sampleRate, m_Settings.dspBufferSize,
                             m_Settings.virtualVoiceCount, m_Settings.realVoiceCount};
    // A device with fewer speakers lowers the layout; matrix-encoded stereo is never lowered.
    if (m_DriverSpeakerMode < m_ActiveConfiguration.speakerMode &&
        m_ActiveConfiguration.speakerMode != FMOD_SPEAKERMODE_STEREO_MATRIX)
        m_ActiveConfiguration.speakerMode = m_DriverSpeakerMode;

    if (m_FMODSystem->setSpeakerMode(static_cast<FMOD_SPEAKERMODE>(m_ActiveConfiguration.speakerMode)) != FMOD_OK)
    {
        WarningString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                      "stereo.");
        if (!ValidateFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO),
                                "FMOD failed to set speaker mode ... "))
            return false;
    }
    if (m_Settings.dspBufferSize != 0)
    {
        // The kit sets buffer length and buffer count together, so the present count is read first
        // and passed back unchanged.
        int count = 0;
        if (!ValidateFMODResult(m_FMODSystem->getDSPBufferSize(nullptr, &count),
                                "FMOD failed to get DSP Buffer size ... ") ||
            !ValidateFMODResult(
                m_FMODSystem->setDSPBufferSize(static_cast<unsigned int>(m_Settings.dspBufferSize), count),
                "FMOD failed to set DSP Buffer size ... "))
            return false;
    }
    int rate = 0;
    int channels = 0;
    if (!ValidateFMODResult(m_FMODSystem->getSoftwareFormat(&rate, nullptr, &channels),
                            "FMOD failed to get driver capabilities ... "))
        return false;
    // A rate of 0 keeps the one the kit reports. Any other rate is tried, and if the kit rejects
    // it as invalid, the reported rate is used instead of failing.
    const int wanted = m_ActiveConfiguration.sampleRate != 0 ? m_ActiveConfiguration.sampleRate : rate;
    FMOD_RESULT result = m_FMODSystem->setSoftwareFormat(wanted, channels);
    if (result == FMOD_ERR_INVALID_PARAM)
        result = m_FMODSystem->setSoftwareFormat(rate, channels);
    if (!ValidateFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;
    // Real voices are the ones mixed at the same time; the larger pool of virtual voices is the
    // channel count given to init below.
    if (!ValidateFMODResult(m_FMODSystem->setSoftwareChannels(m_Settings.realVoiceCount),
                            "FMOD failed to set software channel count ... "))
        return false;
    result = m_FMODSystem->init(m_Settings.virtualVoiceCount, 0, nullptr);
    if (result != FMOD_OK)
    {
        // A device can be listed and still refuse to open. The second attempt uses the silent
        // output, so only its failure ends the start.
        ErrorString("FMOD failed to initialize the output device, attempting to initialize the null output.");
        CHECK_FMOD_CALL(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
        result = m_FMODSystem->init(m_Settings.virtualVoiceCount, 0, nullptr);
    }
    return ValidateFMODResult(result, "FMOD failed to initialize ... ");
}

void AudioManager::ReleaseGroups()
{
    // The table holds the addresses of the members, so each pointer is cleared along with its
    // group. Other methods test these pointers before use.
    FMOD::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                     &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume};
    for (FMOD::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            CHECK_FMOD_CALL((*group)->release());
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        CHECK_FMOD_CALL(m_MasterDSP->release());
    m_MasterDSP = nullptr;
    // The master group belongs to the kit; it is forgotten here, not released.
    m_ChannelGroup_FMODMaster = nullptr;
}

void AudioManager::DeleteSoundManager()
{
    // The sound manager's teardown still reaches itself through GetSoundManager: the pointer
    // stays set until it is gone.
    delete m_SoundManager.get();
    // Gives up the pointer without deleting again; reset would clear it before the destructor ran.
    m_SoundManager.release();
}

void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // Script filters keep whether they were bypassed; their units go with the kit and are made
    // again after a restart in the same state.
    for (AudioCustomFilter* filter : std::vector<AudioCustomFilter*>(AudioCustomFilter::GetLiveFilters()))
    {
        FMOD::DSP* dsp = filter->GetDSP();
        if (dsp == nullptr)
            continue;
        bool bypass = false;
        // The bypass state must be read before Cleanup, since it is lost with the unit.
        // ShutdownReinitializeAndReload applies it to the new one.
        if (CHECK_FMOD_CALL(dsp->getBypass(&bypass)) == FMOD_OK)
            filter->m_SavedBypassState = bypass;
        filter->Cleanup();
    }
    // Every loaded zone and filter lets go of its kit object; they are made again after a restart.
    ForEachLoaded<Behaviour>(
        [](Behaviour& behaviour)
        {
            // One pass over all loaded behaviours, enabled or not, so that no component still
            // holds a kit object when the system closes.
            if (auto* zone = dynamic_object_cast<AudioReverbZone>(&behaviour))
                zone->Cleanup();
            else if (auto* source = dynamic_object_cast<AudioSource>(&behaviour))
                source->RemoveFromManager();
            else if (auto* listener = dynamic_object_cast<AudioListener>(&behaviour))
                listener->Cleanup();
            else if (auto* filter = dynamic_object_cast<AudioFilter>(&behaviour))
                filter->Cleanup();
        });
    // Mixers keep their constant and build their kit side again when next needed.
    ForEachLoaded<AudioMixer>([](AudioMixer& mixer) { mixer.CleanupMemory(); });
    // Groups and master DSP go first, then the sound manager, and the system is closed last, since
    // all of them use it.
    ReleaseGroups();
    DeleteSoundManager();
    // Closed but not released: the same system object can be initialized again, and the owner
    // releases it separately.
    CHECK_FMOD_CALL(m_FMODSystem->close());
}

void AudioManager::ShutdownReinitializeAndReload()
{
    if (m_FMODSystem == nullptr || !m_Factory)
        return;
    // CloseFMOD leaves the system pointer set, so InitFMOD configures the same object again. It
    // may end with no system, and then there is nothing to rebuild on.
    CloseFMOD();
    InitFMOD();
    if (m_FMODSystem == nullptr)
        return;
    // The rebuilding starts with all loaded sources. Listeners, script filters, reverb zones and
    // built-in filters follow, each able to rely on the new system and groups.
    ForEachLoaded<AudioSource>([](AudioSource& source) { source.AwakeFromLoad(kDefaultAwakeFromLoad); });
    for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners))
        listener->ApplyFilters();
    for (AudioCustomFilter* filter : std::vector<AudioCustomFilter*>(AudioCustomFilter::GetLiveFilters()))
        if (FMOD::DSP* dsp = filter->GetOrCreateDSP())
        {
            // The saved state is a bypass flag, so the enabled state is its opposite; the kit's
            // unit gets the flag itself.
            filter->SetBehaviourEnabled(!filter->m_SavedBypassState);
            CHECK_FMOD_CALL(dsp->setBypass(filter->m_SavedBypassState));
        }
    for (AudioReverbZone* zone : std::vector<AudioReverbZone*>(m_ReverbZones))
        zone->Init();
    ForEachLoaded<AudioFilter>(
        [](AudioFilter& filter)
        {
            // Only filters that were active come back here; the others get a DSP when they are
            // enabled or asked for one.
            if (filter.IsAddedToManager())
                filter.AddToManager();
        });
    m_ConfigurationChangePending = true;
    // Reports the restart at once. The argument is false unless the system callback had noted a
    // device change.
    HandlePendingAudioConfigurationCallback();
}

void AudioManager::FixMasterGroupRouting()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    // The kit's global reverb feeds whatever its output is; it is moved below the master group so
    // that it passes the master's units. A kit that already mixes it there has no parent above
    // the master's head, and nothing is moved.
    FMOD::DSP* head = nullptr;
    FMOD::DSP* parent = nullptr;
    FMOD::DSP* below = nullptr;
    FMOD::DSP* target = nullptr;
    // Finds the unit above the master's head and the one two levels below it. If any link is
    // missing, the routing stays as it is.
    if (m_ChannelGroup_FMODMaster->getDSPHead(&head) != FMOD_OK || head == nullptr ||
        head->getOutput(0, &parent, nullptr) != FMOD_OK || parent == nullptr ||
        head->getInput(0, &below, nullptr) != FMOD_OK || below == nullptr ||
        below->getInput(0, &target, nullptr) != FMOD_OK || target == nullptr)
        return;
    int inputs = 0;
    CHECK_FMOD_CALL(parent->getNumInputs(&inputs));
    for (int i = 0; i < inputs; ++i)
    {
        FMOD::DSP* input = nullptr;
        if (CHECK_FMOD_CALL(parent->getInput(i, &input, nullptr)) != FMOD_OK || input == nullptr)
            continue;
        char name[32] = {};
        if (CHECK_FMOD_CALL(input->getInfo(name, sizeof(name))) != FMOD_OK || std::strcmp(name, "SFX Reverb") != 0)
            continue;
        // Cuts the outputs but keeps the inputs, so the reverb still receives its sends when it is
        // attached to the new target.
        CHECK_FMOD_CALL(input->disconnectAll(false, true));
        CHECK_FMOD_CALL(target->addInput(input, nullptr));
        // The parent lost an input: look at the same index again.
        --i;
        // With 3 inputs and the reverb at index 1, i drops to 0 and the count to 2; the next pass
        // looks at index 1, which now holds the former third input.
        --inputs;
    }
}

void AudioManager::SetConfigurationChangedCallback(std::function<void(bool)> callback)
{
    m_ConfigurationChangedCallback = std::move(callback);
}

void AudioManager::HandlePendingAudioConfigurationCallback()
{
    if (!m_ConfigurationChangePending)
        return;
    // Both flags are cleared before the call, so a change made inside the callback is noted as a
    // new one and not lost.
    m_ConfigurationChangePending = false;
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_DeviceWasChanged = false;
    // The depth counts nested calls: the first and second run, the third only logs the error. A
    // callback that sets a configuration comes back here through the restart.
    if (m_ConfigurationCallbackDepth++ < 2)
    {
        if (m_ConfigurationChangedCallback)
            m_ConfigurationChangedCallback(deviceWasChanged);
    }
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                    "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.");
    --m_ConfigurationCallbackDepth;
}

FMOD_RESULT AudioManager::systemCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    // Called by the kit when its device list changes; other kinds of notice are ignored.
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    int drivers = 0;
    if (system->getNumDrivers(&drivers) != FMOD_OK || drivers <= 0)
        return FMOD_OK;
    const FMOD_RESULT result = system->setDriver(0);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr)
    {
        // The change is only noted here, because this runs inside a kit call. Update acts on the
        // flags after the kit's own update has returned.
        manager->m_ConfigurationChangePending = true;
        manager->m_DeviceWasChanged = true;
    }
    if (result != FMOD_OK)
    {
        const std::string text =
            std::string("Default audio device was changed, but the audio system failed to initialize it (") +
            FMOD_ErrorString(result) + "). Attempting to reset sound system.";
        WarningString(text.c_str());
        if (manager != nullptr)
            manager->m_ResetRequested = true;
    }
    return result;
}

// ---- Per frame ----

void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Mixers, zones, listeners and sources are updated before the kit, so one kit update sees this
    // frame's positions and parameters. The loops run on copies, as an update may change the
    // lists.
    for (AudioMixer* mixer : std::vector<AudioMixer*>(m_Mixers))
        mixer->Update(deltaTime);
    for (AudioReverbZone* zone : std::vector<AudioReverbZone*>(m_ReverbZones))
        zone->Update();
    for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners))
        listener->Update();
    for (AudioSource* source : std::vector<AudioSource*>(m_Sources))
        if (std::find(m_Sources.begin(), m_Sources.end(), source) != m_Sources.end())
            source->Update();
    // Scheduled starts: one clock read for every entry of this frame.
    const uint64_t clock = Clock64(m_FMODSystem);
    std::vector<ScheduledSource> sources;
    // The list is emptied before the starts, so a source that schedules itself again while
    // starting is handled in the next frame.
    sources.swap(m_ScheduledSources);
    // Time 0 means at once and is passed on as tick 0. Entries that share a time get the same
    // tick, because they share the clock value.
    for (const ScheduledSource& entry : sources)
        entry.source->StartScheduled(entry.time, entry.time != 0.0 ? ScheduledStartTick(entry.time, clock) : 0);
    std::vector<ScheduledChannel> scheduled;
    scheduled.swap(m_ScheduledChannels);
    for (const ScheduledChannel& entry : scheduled)
    {
        // No delay is set for time 0; the channel starts without one.
        if (entry.time == 0.0)
            continue;
        // The kit takes the 64-bit tick in two halves, the upper 32 bits first.
        const uint64_t tick = ScheduledStartTick(entry.time, clock);
        CHECK_FMOD_CALL(entry.channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(tick >> 32),
                                                static_cast<unsigned int>(tick)));
    }

    int rate = 0;
    if (m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr) == FMOD_OK)
        g_AudioMasterDSPInternal.sampleRate.store(static_cast<uint32_t>(rate), std::memory_order_relaxed);
    // Bit 0 is set whenever the manager updates and bit 1 when the player is not running: 1 while
    // playing, 3 while paused.
    g_AudioMasterDSPInternal.flags.store(1u | (GetPlayerPause() != kPlayerRunning ? 2u : 0u),
                                         std::memory_order_relaxed);

    CHECK_FMOD_CALL(m_FMODSystem->update());
    // The request is cleared before the restart, so a request made during it survives to the next
    // frame.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ShutdownReinitializeAndReload();
    }
    HandlePendingAudioConfigurationCallback();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    // Listeners and sources both get this call and their frame update, and each acts on the one
    // its update mode selects.
    for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners))
        listener->FixedUpdate();
    for (AudioSource* source : std::vector<AudioSource*>(m_Sources))
        if (std::find(m_Sources.begin(), m_Sources.end(), source) != m_Sources.end())
            source->FixedUpdate();
}

// ---- Clock, pause, volume ----

int AudioManager::OutputRate() const
{
    // Returns 0 when the rate is unknown; GetDSPTime tests for that before dividing.
    int rate = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr) != FMOD_OK)
        return 0;
    return rate;
}

uint64_t AudioManager::GetRealDSPTime() const
{
    // The kit's raw clock, which pauses and the stored offset do not touch.
    return Clock64(m_FMODSystem);
}

double AudioManager::GetDSPTime() const
{
    const int rate = OutputRate();
    if (m_FMODSystem == nullptr || rate <= 0)
        return 0.0;
    const bool paused = m_IsListenerPaused || m_IsApplicationPaused;
    // While paused the clock value kept at the start of the pause is used, so the time stands
    // still.
    const uint64_t clock = paused && m_PausedDSPClock != 0 ? m_PausedDSPClock : Clock64(m_FMODSystem);
    // The offset is the total of ticks spent paused. At 48000 Hz, a clock of 480000 with an offset
    // of 96000 gives 8 seconds.
    return static_cast<double>(clock - m_DSPClockOffset) / rate;
}

void AudioManager::SetListenerPause(bool pause)
{
    // Repeating the same state returns early, so the sources are notified on real changes alone.
    if (m_IsListenerPaused == pause)
        return;
    m_IsListenerPaused = pause;
    UpdatePauseState();
}

void AudioManager::SetApplicationPause(bool pause)
{
    if (m_IsApplicationPaused == pause)
        return;
    m_IsApplicationPaused = pause;
    UpdatePauseState();
}

bool AudioManager::ShouldSourcePause(bool ignoreListenerPause) const
{
    // An application pause holds every source; a listener pause spares those that ask to ignore
    // it.
    return m_IsApplicationPaused || (m_IsListenerPaused && !ignoreListenerPause);
}

void AudioManager::UpdatePauseState()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t clock = Clock64(m_FMODSystem);
    const bool paused = m_IsListenerPaused || m_IsApplicationPaused;
    // A second kind of pause during the first keeps the earlier clock value, and time resumes only
    // when both have ended. Zero in m_PausedDSPClock means not paused.
    if (paused && m_PausedDSPClock == 0)
        // A pause at clock 0 still has to freeze the time: store at least one tick.
        m_PausedDSPClock = std::max<uint64_t>(clock, 1);
    else if (!paused && m_PausedDSPClock != 0)
    {
        // Adds the length of the pause: frozen at 48000 and resumed at 144000, the offset grows by
        // 96000 and the time goes on from 48000.
        m_DSPClockOffset += clock - m_PausedDSPClock;
        m_PausedDSPClock = 0;
    }
    for (AudioSource* source : std::vector<AudioSource*>(m_Sources))
        source->UpdatePauseState();
}

void AudioManager::SetVolume(float volume)
{
    if (m_FMODSystem == nullptr)
        return;
    // Checked before the groups are touched, so a bad value leaves the old volume in force
    // everywhere.
    if (!std::isfinite(volume))
    {
        WarningString("AudioManager: a volume that is not finite was ignored");
        return;
    }
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        CHECK_FMOD_CALL(m_ChannelGroup_FX_UseVolume->setVolume(volume));
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        CHECK_FMOD_CALL(m_ChannelGroup_NoFX_UseVolume->setVolume(volume));
    // Only the active volume changes; the stored setting stays and is applied again by
    // AwakeFromLoad.
    m_ActiveVolume = volume;
}

void AudioManager::UpdateListener(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& forward,
                                  const FMOD_VECTOR& up)
{
    if (m_FMODSystem == nullptr)
        return;
    auto finite = [](const FMOD_VECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    const bool allFinite = finite(position) && finite(velocity) && finite(forward) && finite(up);
    if (!allFinite && !m_WarnedNonFiniteListener)
        WarningString("AudioListener: a position, velocity or orientation that is not finite was ignored");
    // Warns once for a run of bad calls; a call with finite values arms the warning again.
    m_WarnedNonFiniteListener = !allFinite;
    // Each vector is judged alone, and null tells the kit to keep its previous value, so a bad
    // velocity does not hold back a good position.
    CHECK_FMOD_CALL(m_FMODSystem->set3DListenerAttributes(
        0, finite(position) ? &position : nullptr, finite(velocity) ? &velocity : nullptr,
        finite(forward) ? &forward : nullptr, finite(up) ? &up : nullptr));
}

// ---- Scheduled starts ----

uint64_t AudioManager::ScheduledStartTick(double time, uint64_t clock) const
{
    const double rate = OutputRate();
    // A positive time is a point on the GetDSPTime scale: 10 s at 48000 Hz with an offset of 96000
    // gives tick 576000.
    if (time > 0.0)
        return m_DSPClockOffset + static_cast<uint64_t>(time * rate);
    // A negative time is a delay from now: -0.5 s at 48000 Hz and clock 1000000 gives tick
    // 1024000.
    return clock + static_cast<uint64_t>(-time * rate);
}

void AudioManager::ScheduleChannel(SoundChannelInstance* channel, double time)
{
    // Drops an earlier entry, so a channel has one start time. The entry waits in the list until
    // the next Update sets the delay.
    UnScheduleChannel(channel);
    if (!std::isfinite(time))
    {
        WarningString("A scheduled start time that is not finite starts at once");
        time = 0.0;
    }
    m_ScheduledChannels.push_back({channel, time});
}

void AudioManager::UnScheduleChannel(SoundChannelInstance* channel)
{
    auto& list = m_ScheduledChannels;
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const ScheduledChannel& e) { return e.channel == channel; }),
        list.end());
}

// ---- Configuration ----

AudioConfigurationScripting AudioManager::GetConfiguration() const
{
    AudioConfigurationScripting config;
    if (m_FMODSystem == nullptr)
        return config;
    // Buffer length and rate are asked of the kit, which knows the real values behind a setting of
    // 0; the remaining fields come from the active configuration.
    unsigned int length = 0;
    CHECK_FMOD_CALL(m_FMODSystem->getDSPBufferSize(&length, nullptr));
    int rate = m_ActiveConfiguration.sampleRate;
    CHECK_FMOD_CALL(m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr));
    config.dspBufferSize = static_cast<int>(length);
    config.sampleRate = rate;
    config.speakerMode = m_ActiveConfiguration.speakerMode;
    config.numRealVoices = m_ActiveConfiguration.realVoiceCount;
    config.numVirtualVoices = m_ActiveConfiguration.virtualVoiceCount;
    return config;
}

bool AudioManager::SetConfiguration(const AudioConfigurationScripting& config)
{
    if (m_FMODSystem == nullptr)
        return false;
    m_Settings.defaultSpeakerMode = config.speakerMode;
    m_Settings.dspBufferSize = config.dspBufferSize;
    m_Settings.sampleRate = config.sampleRate;
    m_Settings.realVoiceCount = config.numRealVoices;
    m_Settings.virtualVoiceCount = config.numVirtualVoices;
    // Brings the requested values into range before the restart: 1000 real voices become 255.
    CheckConsistency();
    ShutdownReinitializeAndReload();
    // The restart can end with audio disabled and no system left.
    if (m_FMODSystem == nullptr)
        return false;
    return m_FMODSystem->update() != FMOD_ERR_UNINITIALIZED;
}

bool AudioManager::SetActiveOutputDriver(const FMOD_GUID* guid)
{
    if (m_FMODSystem == nullptr)
        return false;
    // Null stands for the default device, which the kit lists as driver 0.
    if (guid == nullptr)
    {
        CHECK_FMOD_CALL(m_FMODSystem->setDriver(0));
        return true;
    }
    int count = 0;
    if (m_FMODSystem->getNumDrivers(&count) != FMOD_OK)
        return false;
    for (int i = 0; i < count; ++i)
    {
        char name[64];
        FMOD_GUID found = {};
        if (m_FMODSystem->getDriverInfo(i, name, sizeof(name), &found) != FMOD_OK ||
            std::memcmp(&found, guid, sizeof(FMOD_GUID)) != 0)
            continue;
        // Remembered so that a device that fails to open can be replaced by the one used before.
        int previous = 0;
        if (m_FMODSystem->getDriver(&previous) != FMOD_OK)
            return false;
        const FMOD_RESULT result = m_FMODSystem->setDriver(i);
        if (result == FMOD_OK)
            return true;
        if (result == FMOD_ERR_OUTPUT_INIT)
        {
            CHECK_FMOD_CALL(m_FMODSystem->setDriver(previous));
            return false;
        }
    }
    return false;
}

SoundManager& AudioManager::GetSoundManager()
{
    // Valid only while a sound manager exists, that is between a successful start and the closing
    // of the kit.
    return *m_SoundManager;
}

AudioManager* GetAudioManagerPtr()
{
    return s_AudioManager;
}

bool IsAudioRunning()
{
    // The check to make before GetAudioManager, which dereferences the pointer without a test.
    return s_AudioManager != nullptr && !s_AudioManager->IsAudioDisabled() &&
           s_AudioManager->GetFMODSystem() != nullptr;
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
