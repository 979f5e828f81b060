// The software kit's system: its life, update, plays, and the test hooks.
#include "Platform/Audio/SoftwareKitObjects.h"

namespace audiokit
{
// ---- System: life ----

FMOD_RESULT SoftSystem::init(int maxChannels, unsigned int, void*)
{
    if (m_Initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxChannels < 1)
        return FMOD_ERR_INVALID_PARAM;
    // The smallest of the request, the kit's limit and the software channel count wins. That count
    // is raised to at least 1 first, so a zero there does not leave the system unable to play.
    m_MaxChannels = std::min({maxChannels, kKitMaxChannels, std::max(m_SoftwareChannels, 1)});
    // Autodetect is settled here: it becomes OpenAL if the device opens and no sound if it does
    // not. A caller who asked for OpenAL by name gets the error instead.
    if (m_Output == FMOD_OUTPUTTYPE_OPENAL || m_Output == FMOD_OUTPUTTYPE_AUTODETECT)
    {
        const std::vector<std::string>& drivers = Drivers();
        // Driver 0, or an index the list does not have, passes no device name.
        const char* device =
            m_Driver > 0 && m_Driver < static_cast<int>(drivers.size()) ? drivers[m_Driver].c_str() : nullptr;
        if (!m_OpenAl.Open(false, m_Rate, m_OutChannels, device))
        {
            if (m_Output == FMOD_OUTPUTTYPE_OPENAL)
                return FMOD_ERR_OUTPUT_INIT;
            m_Output = FMOD_OUTPUTTYPE_NOSOUND;
        }
        else
            m_Output = FMOD_OUTPUTTYPE_OPENAL;
    }
    else if (m_Output == FMOD_OUTPUTTYPE_LOOPBACK)
    {
        if (!m_OpenAl.Open(true, m_Rate, m_OutChannels))
            return FMOD_ERR_OUTPUT_INIT;
    }
    // The buffer is sized and the state set before StartThreads, so a new thread finds them ready.
    m_Scratch.assign(static_cast<size_t>(kBlockFrames) * m_OutChannels, 0.0f);
    m_Initialized = true;
    m_LastDevicePoll = std::chrono::steady_clock::now();
    StartThreads();
    return FMOD_OK;
}

// Clears the quit flag that StopThreads leaves set, so setDriver can use the two as a pair. Manual
// and loopback output get no mixer thread. With the worker disabled, its work is done through
// RunWorkerOnce.
void SoftSystem::StartThreads()
{
    m_Quit = false;
    if (m_WorkerEnabled)
        m_Worker = std::thread([this] { WorkerLoop(); });
    if (m_Output == FMOD_OUTPUTTYPE_OPENAL || m_Output == FMOD_OUTPUTTYPE_NOSOUND)
        m_Mixer = std::thread([this] { MixerLoop(); });
}

// The flag is set before the wake, so a woken thread sees it. The joinable tests cover a thread
// that was never started. Don't call this with m_Mutex held: a thread waiting for that mutex could
// then never be joined.
void SoftSystem::StopThreads()
{
    m_Quit = true;
    Wake();
    if (m_Mixer.joinable())
        m_Mixer.join();
    if (m_Worker.joinable())
        m_Worker.join();
}

FMOD_RESULT SoftSystem::close()
{
    if (!m_Initialized)
        return FMOD_OK;
    // The threads are joined before the devices close and the objects are deleted, so neither
    // thread can touch them meanwhile.
    StopThreads();
    m_OpenAl.Close();
    m_Capture.Close();
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A channel moves from m_Active to m_Ended to m_Retired and is in one list at a time, so each
    // is deleted once. End callbacks still waiting are dropped.
    for (SoftChannel* channel : m_Active)
        delete channel;
    for (SoftChannel* channel : m_Ended)
        delete channel;
    for (SoftChannel* channel : m_Retired)
        delete channel;
    m_Active.clear();
    m_Ended.clear();
    m_Retired.clear();
    for (SoftSound* sound : m_Sounds)
        delete sound;
    m_Sounds.clear();
    m_LoadQueue.clear();
    m_FinishedLoads.clear();
    m_RecordSound = nullptr;
    m_Initialized = false;
    return FMOD_OK;
}

// ---- System: devices and configuration ----

const std::vector<std::string>& SoftSystem::Drivers()
{
    // Gives outputs without devices something that lives long enough to be returned by reference.
    static const std::vector<std::string> none;
    switch (m_Output)
    {
    case FMOD_OUTPUTTYPE_AUTODETECT:
    case FMOD_OUTPUTTYPE_OPENAL:
        // The device list is fetched on first use and kept, and PollDevices replaces it later.
        // Callers hold m_Mutex while they use the reference, because that replacement happens
        // under the same mutex.
        if (m_OpenAlDrivers.empty())
            m_OpenAlDrivers = OpenAlOutput::ListDevices();
        return m_OpenAlDrivers;
    case FMOD_OUTPUTTYPE_MANUAL:
    case FMOD_OUTPUTTYPE_LOOPBACK:
        return m_ManualDrivers;
    default:
        return none;
    }
}

FMOD_RESULT SoftSystem::getDriverInfo(int id, char* name, int nameLength, FMOD_GUID* guid)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::vector<std::string>& drivers = Drivers();
    if (id < 0 || id >= static_cast<int>(drivers.size()))
        return FMOD_ERR_INVALID_PARAM;
    if (name != nullptr && nameLength > 0)
    {
        // strncpy adds no terminator when it cuts a name short, so the last byte is set by hand.
        // "Speakers" into 4 bytes gives "Spe".
        std::strncpy(name, drivers[id].c_str(), static_cast<size_t>(nameLength) - 1);
        name[nameLength - 1] = '\0';
    }
    if (guid != nullptr)
        NameGuid(drivers[id], guid);
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::setDriver(int driver)
{
    // Counted in a scope of its own, so that the mutex is free again before StopThreads joins the
    // threads.
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        count = static_cast<int>(Drivers().size());
    }
    // Index 0 is accepted even when there are no devices. With two devices, 0 and 1 pass and 2 is
    // refused.
    if (driver < 0 || (driver >= count && !(driver == 0 && count == 0)))
        return FMOD_ERR_INVALID_PARAM;
    // With no OpenAL device running there is nothing to move, so the choice is only stored. init()
    // reads it when it opens OpenAL.
    if (!m_Initialized || m_Output != FMOD_OUTPUTTYPE_OPENAL)
    {
        m_Driver = driver;
        return FMOD_OK;
    }
    // A running device output moves to the new device; on failure the old one is reopened.
    StopThreads();
    const int previous = m_Driver;
    const auto open = [&](int index)
    {
        const std::vector<std::string>& drivers = m_OpenAlDrivers;
        const char* device = index > 0 && index < static_cast<int>(drivers.size()) ? drivers[index].c_str() : nullptr;
        return m_OpenAl.Open(false, m_Rate, m_OutChannels, device);
    };
    FMOD_RESULT result = FMOD_OK;
    if (open(driver))
        m_Driver = driver;
    else
    {
        // The caller gets the error even if the previous device comes back, and m_Driver keeps its
        // old value. If neither opens, the output falls to no sound, for which StartThreads still
        // starts a mixer.
        result = FMOD_ERR_OUTPUT_INIT;
        if (!open(previous))
            m_Output = FMOD_OUTPUTTYPE_NOSOUND;
    }
    StartThreads();
    return result;
}

FMOD_RESULT SoftSystem::getDriverCaps(int id, unsigned int* caps, int* controlPanelOutputRate,
                                      FMOD_SPEAKERMODE* controlPanelSpeakerMode)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int count = static_cast<int>(Drivers().size());
    // No sound has no devices and answers for its one implied device.
    if (id < 0 || (id >= count && !(id == 0 && count == 0)))
        return FMOD_ERR_INVALID_PARAM;
    if (caps)
        *caps = 0;
    if (controlPanelOutputRate)
        *controlPanelOutputRate = 0;
    // Manual and loopback output answer with the mode given to SetManualDevice.
    if (controlPanelSpeakerMode)
        *controlPanelSpeakerMode = m_Output == FMOD_OUTPUTTYPE_MANUAL || m_Output == FMOD_OUTPUTTYPE_LOOPBACK
                                       ? m_ManualSpeakerMode
                                       : FMOD_SPEAKERMODE_STEREO;
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::setSpeakerMode(FMOD_SPEAKERMODE speakerMode)
{
    // init() sizes the scratch buffer and opens the device with m_OutChannels, so the mode is
    // fixed from then on.
    if (m_Initialized)
        return FMOD_ERR_INITIALIZED;
    // The channel counts the mixer renders; five speakers ride on the 5.1 layout with a silent
    // low-frequency channel, and matrix-encoded surround is carried on two.
    static constexpr int kChannels[] = {0, 1, 2, 4, 6, 6, 8, 2};
    // The mode serves as the table index below, so its range is checked first.
    if (speakerMode < FMOD_SPEAKERMODE_RAW || speakerMode > FMOD_SPEAKERMODE_STEREO_MATRIX)
        return FMOD_ERR_INVALID_PARAM;
    // The loopback device renders stereo only.
    if (m_Output == FMOD_OUTPUTTYPE_LOOPBACK && kChannels[speakerMode] != 2 && speakerMode != FMOD_SPEAKERMODE_RAW)
        return FMOD_ERR_INVALID_PARAM;
    m_SpeakerMode = speakerMode;
    // The zero in the table for raw is not a channel count. Raw keeps the m_OutChannels already
    // set.
    if (speakerMode != FMOD_SPEAKERMODE_RAW)
        m_OutChannels = kChannels[speakerMode];
    return FMOD_OK;
}

// Looks for device changes at most twice a second and only raises a flag, which update() turns
// into the callback.
void SoftSystem::PollDevices()
{
    if (m_Output != FMOD_OUTPUTTYPE_OPENAL)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_LastDevicePoll < std::chrono::milliseconds(500))
        return;
    m_LastDevicePoll = now;
    // Listed before the lock is taken, so a slow listing does not hold up the other users of the
    // mutex.
    std::vector<std::string> devices = OpenAlOutput::ListDevices();
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A lost device counts as a change even when the list of names is still the same.
    if (devices != m_OpenAlDrivers || !m_OpenAl.IsConnected())
    {
        m_OpenAlDrivers = std::move(devices);
        m_DeviceListChanged = true;
    }
}

// Runs the engine's callbacks on the calling thread. Each batch is moved out under m_Mutex and
// called with the mutex released, since a callback may call the kit again and the mutex cannot be
// locked twice by one thread.
FMOD_RESULT SoftSystem::update()
{
    if (!m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    PollDevices();
    bool deviceListChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Read and cleared in one step, so a change raised during the callback is kept for the
        // next update.
        deviceListChanged = m_DeviceListChanged;
        m_DeviceListChanged = false;
    }
    if (deviceListChanged && m_SystemCallback != nullptr)
        m_SystemCallback(this, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    std::vector<SoftSound*> finished;
    std::vector<SoftChannel*> ended;
    std::vector<SoftChannel*> retired;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The swaps leave empty lists behind. A sound or channel that finishes from here on waits
        // for the next update.
        finished.swap(m_FinishedLoads);
        ended.swap(m_Ended);
        retired.swap(m_Retired);
        for (SoftSound* sound : finished)
        {
            // The state is set before the callback below runs, so the callback can already use the
            // sound. Sub sounds share the result of their base.
            sound->m_OpenState = sound->m_LoadResult == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR;
            for (SoftSound* sub : sound->m_Subs)
                sub->m_OpenState = sound->m_OpenState;
        }
    }
    // Channels whose end callbacks ran in the previous update: nobody holds them now.
    for (SoftChannel* channel : retired)
        delete channel;
    for (SoftSound* sound : finished)
        if (sound->m_NonBlockCallback != nullptr)
            sound->m_NonBlockCallback(sound, sound->m_LoadResult);
    for (SoftChannel* channel : ended)
        if (channel->m_Callback != nullptr)
            channel->m_Callback(channel, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    std::vector<SoftChannel*> spatial;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // An ended channel outlives its callback by one update: ended in update 5, it is deleted
        // in update 6. Its pointer therefore stays valid for the rest of the frame.
        m_Retired.insert(m_Retired.end(), ended.begin(), ended.end());
        if (m_RolloffCallback != nullptr)
            for (SoftChannel* channel : m_Active)
                if ((channel->m_Mode & FMOD_3D) != 0)
                    spatial.push_back(channel);
    }
    // The listener moved or the sources did: every 3D play asks again.
    for (SoftChannel* channel : spatial)
        EvaluateRolloff(channel);
    return FMOD_OK;
}

// Asks the rolloff callback for a play's attenuation. The mutex is held to read the positions and
// again to store the answer, but not during the callback. A play that ends in between is only
// moved to m_Ended, so the pointer is still good.
void SoftSystem::EvaluateRolloff(SoftChannel* channel)
{
    FMOD_3D_ROLLOFFCALLBACK callback = nullptr;
    float distance = 0.0f;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        callback = m_RolloffCallback;
        if (callback == nullptr || channel->m_Ended || (channel->m_Mode & FMOD_3D) == 0)
            return;
        const FMOD_VECTOR d = {channel->m_Position3D.x - m_ListenerPosition.x,
                               channel->m_Position3D.y - m_ListenerPosition.y,
                               channel->m_Position3D.z - m_ListenerPosition.z};
        // The straight distance from listener to source: an offset of (3, 4, 0) gives 5.
        distance = std::sqrt(Dot(d, d));
    }
    float volume = callback(channel, distance);
    // What the engine answers reaches the mix only as a volume in range.
    if (!std::isfinite(volume))
        volume = 1.0f;
    // NaN had to be replaced first, because it fails both comparisons in clamp and would pass
    // through. An answer of 1.7 becomes 1 and -0.2 becomes 0.
    volume = std::clamp(volume, 0.0f, 1.0f);
    std::lock_guard<std::mutex> lock(m_Mutex);
    channel->m_CallbackAttenuation = volume;
}

// Takes a play out of the mix. The caller must hold m_Mutex. The channel is not freed and its
// callback is not run here: update() does both later.
void SoftSystem::EndChannel(SoftChannel* channel)
{
    // A second end does nothing, so a channel enters m_Ended once and is deleted once.
    if (channel->m_Ended)
        return;
    channel->m_Ended = true;
    auto it = std::find(m_Active.begin(), m_Active.end(), channel);
    if (it != m_Active.end())
        m_Active.erase(it);
    // The stream is freed for a new play only if this channel is still the one that holds it.
    if (channel->m_Sound != nullptr && channel->m_Sound->m_StreamChannel == channel)
        channel->m_Sound->m_StreamChannel = nullptr;
    // The sound may be deleted before the end callback runs, so the channel lets go of it now.
    channel->m_Sound = nullptr;
    channel->m_DSP = nullptr;
    m_Ended.push_back(channel);
}

// ---- Playing ----

bool SoftSystem::MakeRoomFor(int priority)
{
    if (static_cast<int>(m_Active.size()) < m_MaxChannels)
        return true;
    // Take the least important play, if it matters strictly less than this one; among equals,
    // the least audible (its volume, its groups' gains and audibility factors).
    const auto audibility = [&](const SoftChannel* c)
    {
        const SoftGroup* group = GroupOf(*c);
        return c->m_Volume * group->ChainGain() * group->ChainAudibility();
    };
    SoftChannel* victim = nullptr;
    // A higher number matters less. For a new play of priority 128 with plays at 128, 150, 200 and
    // 200, the quieter of the two at 200 is ended. If no play is above 128, the new one is
    // refused.
    for (SoftChannel* candidate : m_Active)
        if (candidate->m_Priority > priority &&
            (victim == nullptr || candidate->m_Priority > victim->m_Priority ||
             (candidate->m_Priority == victim->m_Priority && audibility(candidate) < audibility(victim))))
            victim = candidate;
    if (victim == nullptr)
        return false;
    EndChannel(victim);
    return true;
}

FMOD_RESULT SoftSystem::playSound(FMOD_CHANNELINDEX channelIndex, FMOD::Sound* sound, bool paused,
                                  FMOD::Channel** channel)
{
    if (channel == nullptr || sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    if (channelIndex != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    SoftSound* played = static_cast<SoftSound*>(sound);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!played->Ready())
        return FMOD_ERR_NOTREADY;
    if (played->m_Length == 0 && !played->IsStream())
        return FMOD_ERR_INVALID_PARAM;
    // A restart asks for a seek to frame 0 and empties the ring by moving the read position up to
    // the write position. Until the ring is refilled the call answers FMOD_ERR_NOTREADY. The old
    // play is already ended by then, so a retry skips the inner block and does not seek again.
    if (played->IsStream())
    {
        // A stream plays once at a time: a new play restarts it.
        if (played->m_StreamChannel != nullptr)
        {
            EndChannel(played->m_StreamChannel);
            played->m_SeekPending = true;
            played->m_SeekFrame = 0;
            played->m_RingRead = played->m_RingWrite;
            Wake();
        }
        if (played->StreamAvailable() == 0)
            return FMOD_ERR_NOTREADY;
    }
    // Room is made after the other checks, so that no play is ended for a call that is then
    // refused.
    if (!MakeRoomFor(played->m_Priority))
        return FMOD_ERR_CHANNEL_ALLOC;
    // The channel takes copies of the sound's defaults, so a later setDefaults affects new plays
    // only.
    SoftChannel* made = new SoftChannel(*this, played);
    made->m_Paused = paused;
    made->m_Frequency = played->m_Frequency;
    made->m_Volume = played->m_Volume;
    made->m_Pan = played->m_Pan;
    made->m_Priority = played->m_Priority;
    made->m_Mode = played->m_Mode;
    m_Active.push_back(made);
    if (played->IsStream())
        played->m_StreamChannel = made;
    *channel = made;
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::playDSP(FMOD_CHANNELINDEX channelIndex, FMOD::DSP* dsp, bool paused, FMOD::Channel** channel)
{
    if (channel == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    if (channelIndex != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    SoftDSP* played = static_cast<SoftDSP*>(dsp);
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    // A group's mix unit is the group's own sum: it cannot be a source as well.
    if (played->m_GroupMixUnit)
        return FMOD_ERR_INVALID_PARAM;
    // Made before room is sought, because its starting priority decides which play may be ended.
    // On failure it can be deleted directly: it is in no list and the caller has not seen it.
    SoftChannel* made = new SoftChannel(*this, nullptr);
    if (!MakeRoomFor(made->m_Priority))
    {
        delete made;
        return FMOD_ERR_CHANNEL_ALLOC;
    }
    made->m_DSP = played;
    made->m_Paused = paused;
    made->m_Frequency = static_cast<float>(m_Rate);
    made->m_Mode = FMOD_2D | FMOD_LOOP_NORMAL;
    m_Active.push_back(made);
    *channel = made;
    return FMOD_OK;
}
// ---- Test hooks ----

void SetWorkerThreadEnabled(FMOD::System* system, bool enabled)
{
    // Read by StartThreads, so it must be set before init() to have an effect.
    static_cast<SoftSystem*>(system)->m_WorkerEnabled = enabled;
}

void RunWorkerOnce(FMOD::System* system)
{
    // Does the worker's work on the calling thread, which lets a test decide when a load goes
    // forward.
    static_cast<SoftSystem*>(system)->WorkOnce();
}

void SetManualDevice(FMOD::System* system, std::vector<std::string> drivers, FMOD_SPEAKERMODE speakerMode)
{
    // The names are what Drivers() answers for manual and loopback output.
    SoftSystem* soft = static_cast<SoftSystem*>(system);
    std::lock_guard<std::mutex> lock(soft->m_Mutex);
    soft->m_ManualDrivers = std::move(drivers);
    soft->m_ManualSpeakerMode = speakerMode;
}

void RaiseDeviceListChanged(FMOD::System* system)
{
    SoftSystem* soft = static_cast<SoftSystem*>(system);
    std::lock_guard<std::mutex> lock(soft->m_Mutex);
    // The next update() on an initialized system reports the change, whatever the output, since
    // only PollDevices looks at the output type.
    soft->m_DeviceListChanged = true;
}

void SetRecordDrivers(FMOD::System* system, std::vector<RecordDriver> drivers)
{
    SoftSystem* soft = static_cast<SoftSystem*>(system);
    std::lock_guard<std::mutex> lock(soft->m_Mutex);
    soft->m_FakeRecordDrivers = std::move(drivers);
}

void SetRecordSource(FMOD::System* system, RecordSource source)
{
    SoftSystem* soft = static_cast<SoftSystem*>(system);
    std::lock_guard<std::mutex> lock(soft->m_Mutex);
    soft->m_RecordSource = std::move(source);
}
} // namespace audiokit

FMOD_RESULT FMOD_System_Create(FMOD::System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = new audiokit::SoftSystem();
    return FMOD_OK;
}
