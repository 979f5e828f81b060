/*
 * Carries one play of a sound from request to end. A setter stores its value, then flags it for
 * later or sends it at once, depending on whether a kit channel is attached. SetFMODChannel makes
 * the attachment and flushes what was flagged, followed by volume, pitch and pause state. The
 * setters, the flush and Update's retry share one word of dirty bits, so the order in which bits
 * are set and cleared matters.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioChannelOwner.h"
#include "Runtime/Audio/sound/AudioKitCall.h"

#include <algorithm>
#include <cstring>

// ---- ParameterBuffer ----

void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    // Setters raise kAnyBuffered along with their own bits, so one test tells whether anything
    // waits. The guard comes before any clearing, so a null channel leaves the buffer intact.
    if ((dirty & kAnyBuffered) == 0 || channel == nullptr)
        return;
    dirty &= ~kAnyBuffered;
    // Each group sends its value and clears its bits whatever the call answered, so a refused
    // value is not sent again from here.
    if (dirty & kMute)
    {
        CHECK_FMOD_CALL(channel->setMute(mute));
        dirty &= ~kMute;
    }
    if (dirty & kLoop)
    {
        // A stream opened without loop support refuses; the play then simply does not loop.
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
        dirty &= ~kLoop;
    }
    if (dirty & kPositionPCM)
    {
        CHECK_FMOD_CALL(channel->setPosition(positionPCM, FMOD_TIMEUNIT_PCM));
        dirty &= ~kPositionPCM;
    }
    if (dirty & kChannelGroup)
    {
        CHECK_FMOD_CALL(channel->setChannelGroup(channelGroup));
        dirty &= ~kChannelGroup;
    }
    if (dirty & kPriority)
    {
        CHECK_FMOD_CALL(channel->setPriority(priority));
        dirty &= ~kPriority;
    }
    if (dirty & kReverb)
    {
        CHECK_FMOD_CALL(channel->setReverbProperties(&reverb));
        dirty &= ~kReverb;
    }
    // Type 0 (end in milliseconds) stays buffered: it is never sent.
    for (int type = FMOD_DELAYTYPE_DSPCLOCK_START; type <= FMOD_DELAYTYPE_DSPCLOCK_PAUSE; ++type)
    {
        // setDelay flags a type's high and low bits together, so testing the high one is enough.
        // For type 1 they are bits 13 + 1 = 14 and 17 + 1 = 18.
        if (dirty & (kDelayHigh0 << type))
        {
            CHECK_FMOD_CALL(channel->setDelay(static_cast<FMOD_DELAYTYPE>(type), delayHigh[type], delayLow[type]));
            dirty &= ~DelayBits(type);
        }
    }
    if (dirty & kPan)
    {
        CHECK_FMOD_CALL(channel->setPan(pan));
        dirty &= ~kPan;
    }
    if (dirty & kPosition)
    {
        // The kit takes both vectors in one call, so the stored velocity goes along even if only a
        // position was set; it is zero until a caller gives one.
        CHECK_FMOD_CALL(channel->set3DAttributes(&position, &velocity));
        dirty &= ~(kPosition | kVelocity);
    }
    if (dirty & kConeOrientation)
    {
        CHECK_FMOD_CALL(channel->set3DConeOrientation(&coneOrientation));
        dirty &= ~kConeOrientation;
    }
    if (dirty & kDopplerLevel)
    {
        CHECK_FMOD_CALL(channel->set3DDopplerLevel(dopplerLevel));
        dirty &= ~kDopplerLevel;
    }
    if (dirty & kMinDistance)
    {
        CHECK_FMOD_CALL(channel->set3DMinMaxDistance(minDistance, maxDistance));
        dirty &= ~(kMinDistance | kMaxDistance);
    }
    if (dirty & kPanLevel)
    {
        CHECK_FMOD_CALL(channel->set3DPanLevel(panLevel));
        dirty &= ~kPanLevel;
    }
    if (dirty & kSpread)
    {
        CHECK_FMOD_CALL(channel->set3DSpread(spread));
        dirty &= ~kSpread;
    }
}

// ---- SoundChannelInstance ----

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_Sound(sound), m_SoundChannelsNode(this), m_PendingNode(this), m_ManagerNode(this), m_Paused(paused)
{
    // The user data leads the kit's callback back to this record, and the weak record serves the
    // SoundChannel handles. The copied m_Sound is a counted reference, which keeps the sound from
    // being released as unreferenced while the play exists.
    m_UserData.Init(this);
    m_WeakData = WeakPtr<SoundChannelInstance>::SharedData::Create(this, kMemAudio);
    GetSoundManager().m_Channels.push_back(m_ManagerNode);
}

SoundChannelInstance::~SoundChannelInstance()
{
    if (m_Owner != nullptr)
    {
        // m_Owner is cleared before the owner is told, so code the owner runs from here already
        // finds the channel without an owner.
        IAudioChannelOwner* owner = m_Owner;
        m_Owner = nullptr;
        owner->UnbindFromChannelInstance(this);
    }
    m_SoundChannelsNode.RemoveFromList();
    m_PendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // Handles may keep the shared record alive after this release, so its target is cleared first
    // to make them read null.
    m_WeakData->ClearTarget();
    m_WeakData->Release();
    m_WeakData = nullptr;
    // The sound goes last, once the channel has left its lists: this may be the last outside
    // reference, and dropping it can queue the sound for disposal.
    m_Sound.Release();
}

// Storing comes first whether or not a kit channel exists, so readers of m_Parameters see the
// newest value even after a direct send.
template<class Store, class Call>
FMOD_RESULT SoundChannelInstance::SetBuffered(uint32_t bits, Store store, Call call)
{
    AUDIO_MAINTHREAD_CHECK();
    store(m_Parameters);
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.dirty |= bits | ParameterBuffer::kAnyBuffered;
        return FMOD_OK;
    }
    // The bits are cleared before the call, not after: an older value awaiting a retry must not
    // overwrite this one, and SetPositionPCM's call may raise its bit again.
    m_Parameters.dirty &= ~bits;
    return call(m_FMODChannel);
}

// Does not use SetBuffered because either pointer may be null: only the vectors given are stored
// and flagged.
FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity)
{
    AUDIO_MAINTHREAD_CHECK();
    uint32_t bits = 0;
    if (position != nullptr)
    {
        m_Parameters.position = *position;
        bits |= ParameterBuffer::kPosition;
    }
    if (velocity != nullptr)
    {
        m_Parameters.velocity = *velocity;
        bits |= ParameterBuffer::kVelocity;
    }
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.dirty |= bits | ParameterBuffer::kAnyBuffered;
        return FMOD_OK;
    }
    m_Parameters.dirty &= ~bits;
    return CHECK_FMOD_CALL(m_FMODChannel->set3DAttributes(position, velocity));
}

FMOD_RESULT SoundChannelInstance::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    return SetBuffered(
        ParameterBuffer::kConeOrientation,
        [&](ParameterBuffer& p)
        {
            if (orientation != nullptr)
                p.coneOrientation = *orientation;
        },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->set3DConeOrientation(orientation)); });
}

FMOD_RESULT SoundChannelInstance::set3DDopplerLevel(float level)
{
    return SetBuffered(
        ParameterBuffer::kDopplerLevel, [&](ParameterBuffer& p) { p.dopplerLevel = level; },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->set3DDopplerLevel(level)); });
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    return SetBuffered(
        ParameterBuffer::kMinDistance | ParameterBuffer::kMaxDistance,
        [&](ParameterBuffer& p)
        {
            p.minDistance = minDistance;
            p.maxDistance = maxDistance;
        },
        [&](FMOD::Channel* c)
        {
            // A negative minimum becomes 0, and the maximum is raised to at least the minimum:
            // (-1, 10) sends 0 and 10, (5, 2) sends 5 and 5.
            const float minimum = minDistance > 0.0f ? minDistance : 0.0f;
            const float maximum = std::max(maxDistance, minimum);
            return CHECK_FMOD_CALL(c->set3DMinMaxDistance(minimum, maximum));
        });
}

FMOD_RESULT SoundChannelInstance::set3DPanLevel(float level)
{
    return SetBuffered(
        ParameterBuffer::kPanLevel, [&](ParameterBuffer& p) { p.panLevel = level; },
        [&](FMOD::Channel* c)
        {
            const float clamped = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
            return CHECK_FMOD_CALL(c->set3DPanLevel(clamped));
        });
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float angle)
{
    return SetBuffered(
        ParameterBuffer::kSpread, [&](ParameterBuffer& p) { p.spread = angle; },
        [&](FMOD::Channel* c)
        {
            // The angle is clamped, not wrapped: 400 sends 360, not 40.
            const float clamped = angle < 0.0f ? 0.0f : (angle > 360.0f ? 360.0f : angle);
            return CHECK_FMOD_CALL(c->set3DSpread(clamped));
        });
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    return SetBuffered(
        ParameterBuffer::kChannelGroup, [&](ParameterBuffer& p) { p.channelGroup = group; },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->setChannelGroup(group)); });
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE type, unsigned int high, unsigned int low)
{
    // The type is checked first because it shifts the dirty bits and indexes the delay arrays,
    // which have four entries each.
    if (type < 0 || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    return SetBuffered(
        ParameterBuffer::DelayBits(type),
        [&](ParameterBuffer& p)
        {
            p.delayHigh[type] = high;
            p.delayLow[type] = low;
        },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->setDelay(type, high, low)); });
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    return SetBuffered(
        ParameterBuffer::kMute, [&](ParameterBuffer& p) { p.mute = mute; },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->setMute(mute)); });
}

FMOD_RESULT SoundChannelInstance::setPan(float pan)
{
    return SetBuffered(
        ParameterBuffer::kPan, [&](ParameterBuffer& p) { p.pan = pan; },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->setPan(pan)); });
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    return SetBuffered(
        ParameterBuffer::kPriority, [&](ParameterBuffer& p) { p.priority = priority; },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->setPriority(priority)); });
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    return SetBuffered(
        ParameterBuffer::kReverb,
        [&](ParameterBuffer& p)
        {
            // The structure is copied whole, so the caller's may go away before the value is sent.
            // Null keeps the stored one.
            if (properties != nullptr)
                std::memcpy(&p.reverb, properties, sizeof(p.reverb));
        },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->setReverbProperties(properties)); });
}

FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int position)
{
    SetBuffered(
        ParameterBuffer::kPositionPCM, [&](ParameterBuffer& p) { p.positionPCM = position; },
        [&](FMOD::Channel* c)
        {
            // A not-ready answer is no error here: the position is already stored, so raising its
            // bit again is enough for Update to retry it.
            FMOD_RESULT result = c->setPosition(position, FMOD_TIMEUNIT_PCM);
            if (result == FMOD_ERR_NOTREADY)
                m_Parameters.dirty |= ParameterBuffer::kPositionPCM | ParameterBuffer::kAnyBuffered;
            else
                LogFMODCallResult(result, __FILE__, __LINE__, "result");
            return result;
        });
    // The caller gets FMOD_OK in every case, since a failure has by now been logged or left for a
    // retry.
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    return SetBuffered(
        ParameterBuffer::kLoop, [&](ParameterBuffer& p) { p.loop = loop; },
        [&](FMOD::Channel* c) { return CHECK_FMOD_CALL(c->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)); });
}

// Answers from the stored values without asking the kit: the pair last given to setDelay, or zeros
// for a type not set. Either out pointer may be null.
FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE type, unsigned int* high, unsigned int* low)
{
    AUDIO_MAINTHREAD_CHECK();
    if (type < 0 || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    if (high != nullptr)
        *high = m_Parameters.delayHigh[type];
    if (low != nullptr)
        *low = m_Parameters.delayLow[type];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::get3DConeOrientation(FMOD_VECTOR* orientation)
{
    AUDIO_MAINTHREAD_CHECK();
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *orientation = m_Parameters.coneOrientation;
    // Without a kit channel the stored vector just written is the answer; with one, the kit's own
    // value replaces it.
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHECK_FMOD_CALL(m_FMODChannel->get3DConeOrientation(orientation));
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    AUDIO_MAINTHREAD_CHECK();
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Parameters.reverb;
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHECK_FMOD_CALL(m_FMODChannel->getReverbProperties(properties));
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    AUDIO_MAINTHREAD_CHECK();
    if (playing == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *playing = false;
    // A play still waiting for its kit channel reports false with FMOD_OK; IsPending tells it from
    // one that has ended.
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return m_FMODChannel->isPlaying(playing);
}

FMOD_RESULT SoundChannelInstance::GetPositionPCM(unsigned int* position)
{
    AUDIO_MAINTHREAD_CHECK();
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (m_FMODChannel == nullptr)
    {
        *position = m_Parameters.positionPCM;
        return FMOD_OK;
    }
    return CHECK_FMOD_CALL(m_FMODChannel->getPosition(position, FMOD_TIMEUNIT_PCM));
}

void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    AUDIO_MAINTHREAD_CHECK();
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    CHECK_FMOD_CALL(channel->setUserData(&m_UserData));
    CHECK_FMOD_CALL(channel->setCallback(&SoundChannelInstance::FMODChannelCallback));
    // The frequency must be read before the flush, because UpdatePitch multiplies by it: with the
    // initial 1.0, a 44100 Hz sound at pitch 1 would be set to 1 Hz.
    CHECK_FMOD_CALL(channel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    // Volume, pitch and pause have no dirty bits and are sent on each flush. Pause comes last
    // because StartChannel opens the kit channel paused, so nothing is heard before the other
    // settings are in place.
    m_Parameters.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

void SoundChannelInstance::UpdateVolume()
{
    // The one-shot factor counts only for one-shots: source 0.5 with one-shot 0.5 gives 0.25,
    // while other plays get 0.5.
    if (m_FMODChannel != nullptr)
        CHECK_FMOD_CALL(m_FMODChannel->setVolume(m_OneShot ? m_SourceVolume * m_OneShotVolume : m_SourceVolume));
}

void SoundChannelInstance::UpdatePitch()
{
    // Pitch is a factor on the sound's own rate: 1.5 on 44100 Hz sets 66150 Hz.
    if (m_FMODChannel != nullptr)
        CHECK_FMOD_CALL(m_FMODChannel->setFrequency(m_Pitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel != nullptr)
        CHECK_FMOD_CALL(m_FMODChannel->setPaused(m_Paused));
}

void SoundChannelInstance::Stop()
{
    AUDIO_MAINTHREAD_CHECK();
    // A waiting play has no kit channel whose end callback could finish it, so the owner is
    // released here and the mark tells SoundManager not to start it.
    if (IsPending())
    {
        if (m_Owner != nullptr)
        {
            IAudioChannelOwner* owner = m_Owner;
            m_Owner = nullptr;
            owner->UnbindFromChannelInstance(this);
        }
        m_StoppedBeforeStart = true;
    }
    if (m_FMODChannel != nullptr)
    {
        // A channel the kit has ended already (stopped again before the kit's end callback ran,
        // as a clip's disposal does after its source stopped) is as stopped as asked.
        const FMOD_RESULT result = m_FMODChannel->stop();
        if (result != FMOD_ERR_INVALID_HANDLE)
            CHECK_FMOD_CALL(result);
    }
}

void SoundChannelInstance::Update()
{
    // Only a success clears the bit; any other answer leaves the position for the next pass,
    // without a log entry each time.
    if (m_FMODChannel == nullptr || (m_Parameters.dirty & ParameterBuffer::kPositionPCM) == 0)
        return;
    if (m_FMODChannel->setPosition(m_Parameters.positionPCM, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Parameters.dirty &= ~ParameterBuffer::kPositionPCM;
}

FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*,
                                                      void*)
{
    void* userData = nullptr;
    CHECK_FMOD_CALL(channel->getUserData(&userData));
    if (type != FMOD_CHANNEL_CALLBACKTYPE_END || userData == nullptr)
        return FMOD_OK;
    SoundChannelInstance* instance = static_cast<SoundUserDataGeneric*>(userData)->Get<SoundChannelInstance>();
    if (instance == nullptr)
        return FMOD_OK;
    // Both links are cut before the delete: the kit channel no longer points at a dying record,
    // and the owner, told by the destructor, finds no kit channel to call.
    channel->setUserData(nullptr);
    instance->m_FMODChannel = nullptr;
    ORVANE_DELETE(instance, kMemAudio);
    return FMOD_OK;
}

// ---- SoundChannel ----

SoundChannel::SoundChannel(SoundChannelInstance* instance)
    : m_Weak(instance != nullptr ? instance->GetWeakData() : nullptr)
{
}

// The arrow and the null tests go through here too, so they share the main-thread rule. Fetch the
// pointer anew for each use, since the end callback may have deleted the record meanwhile.
SoundChannelInstance* SoundChannel::GetInstance() const
{
    AUDIO_MAINTHREAD_CHECK();
    return m_Weak.Get();
}
