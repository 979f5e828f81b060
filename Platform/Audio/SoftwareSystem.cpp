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
    m_MaxChannels = std::min(maxChannels, kKitMaxChannels);
    if (m_Output == FMOD_OUTPUTTYPE_OPENAL || m_Output == FMOD_OUTPUTTYPE_AUTODETECT)
    {
        if (!m_OpenAl.Open(false, m_Rate, m_OutChannels))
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
    m_Scratch.assign(static_cast<size_t>(kBlockFrames) * m_OutChannels, 0.0f);
    m_Quit = false;
    m_Initialized = true;
    if (m_WorkerEnabled)
        m_Worker = std::thread([this] { WorkerLoop(); });
    if (m_Output == FMOD_OUTPUTTYPE_OPENAL || m_Output == FMOD_OUTPUTTYPE_NOSOUND)
        m_Mixer = std::thread([this] { MixerLoop(); });
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::close()
{
    if (!m_Initialized)
        return FMOD_OK;
    m_Quit = true;
    Wake();
    if (m_Mixer.joinable())
        m_Mixer.join();
    if (m_Worker.joinable())
        m_Worker.join();
    m_OpenAl.Close();
    m_Capture.Close();
    std::lock_guard<std::mutex> lock(m_Mutex);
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

FMOD_RESULT SoftSystem::update()
{
    std::vector<SoftSound*> finished;
    std::vector<SoftChannel*> ended;
    std::vector<SoftChannel*> retired;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        finished.swap(m_FinishedLoads);
        ended.swap(m_Ended);
        retired.swap(m_Retired);
        for (SoftSound* sound : finished)
        {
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
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Retired.insert(m_Retired.end(), ended.begin(), ended.end());
    return FMOD_OK;
}

void SoftSystem::EndChannel(SoftChannel* channel)
{
    if (channel->m_Ended)
        return;
    channel->m_Ended = true;
    auto it = std::find(m_Active.begin(), m_Active.end(), channel);
    if (it != m_Active.end())
        m_Active.erase(it);
    if (channel->m_Sound != nullptr && channel->m_Sound->m_StreamChannel == channel)
        channel->m_Sound->m_StreamChannel = nullptr;
    channel->m_Sound = nullptr;
    m_Ended.push_back(channel);
}

// ---- Playing ----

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
    if (static_cast<int>(m_Active.size()) >= m_MaxChannels)
    {
        // Take the least important play, if it matters strictly less than this one; among
        // equals, the least audible (its volume, its groups' gains and audibility factors).
        const auto audibility = [&](const SoftChannel* c)
        {
            const SoftGroup* group = GroupOf(*c);
            return c->m_Volume * group->ChainGain() * group->ChainAudibility();
        };
        SoftChannel* victim = nullptr;
        for (SoftChannel* candidate : m_Active)
            if (candidate->m_Priority > played->m_Priority &&
                (victim == nullptr || candidate->m_Priority > victim->m_Priority ||
                 (candidate->m_Priority == victim->m_Priority && audibility(candidate) < audibility(victim))))
                victim = candidate;
        if (victim == nullptr)
            return FMOD_ERR_CHANNEL_ALLOC;
        EndChannel(victim);
    }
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
// ---- Test hooks ----

void SetWorkerThreadEnabled(FMOD::System* system, bool enabled)
{
    static_cast<SoftSystem*>(system)->m_WorkerEnabled = enabled;
}

void RunWorkerOnce(FMOD::System* system)
{
    static_cast<SoftSystem*>(system)->WorkOnce();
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
