// The software kit's channel and channel-group calls.
#include "Platform/Audio/SoftwareKitObjects.h"

namespace audiokit
{
// ---- Channel calls ----

#define CHANNEL_SETTER(name, type, field, check)                                                                       \
    FMOD_RESULT SoftChannel::name(type value)                                                                          \
    {                                                                                                                  \
        if (!(check))                                                                                                  \
            return FMOD_ERR_INVALID_PARAM;                                                                             \
        CHANNEL_LOCK;                                                                                                  \
        field = value;                                                                                                 \
        return FMOD_OK;                                                                                                \
    }
// A null target is refused before CHANNEL_LOCK is reached. The setters above do the same with
// their check, which is an expression over the parameter named value.
#define CHANNEL_GETTER(name, type, field)                                                                              \
    FMOD_RESULT SoftChannel::name(type* value)                                                                         \
    {                                                                                                                  \
        if (value == nullptr)                                                                                          \
            return FMOD_ERR_INVALID_PARAM;                                                                             \
        CHANNEL_LOCK;                                                                                                  \
        *value = field;                                                                                                \
        return FMOD_OK;                                                                                                \
    }

// Finite matters beside the range checks: infinity would pass value >= 0. Frequency and pan are
// only checked for being finite, so negative values are stored as given. Mode has only a getter
// here because setMode merges flags instead of replacing the field.
CHANNEL_SETTER(setPaused, bool, m_Paused, true)
CHANNEL_GETTER(getPaused, bool, m_Paused)
CHANNEL_SETTER(setVolume, float, m_Volume, Finite(value) && value >= 0.0f)
CHANNEL_GETTER(getVolume, float, m_Volume)
CHANNEL_SETTER(setFrequency, float, m_Frequency, Finite(value))
CHANNEL_GETTER(getFrequency, float, m_Frequency)
CHANNEL_SETTER(setPan, float, m_Pan, Finite(value))
CHANNEL_GETTER(getPan, float, m_Pan)
CHANNEL_SETTER(setMute, bool, m_Mute, true)
CHANNEL_GETTER(getMute, bool, m_Mute)
CHANNEL_SETTER(setPriority, int, m_Priority, value >= 0 && value <= 256)
CHANNEL_GETTER(getPriority, int, m_Priority)
CHANNEL_SETTER(set3DDopplerLevel, float, m_Doppler, Finite(value) && value >= 0.0f && value <= 5.0f)
CHANNEL_GETTER(get3DDopplerLevel, float, m_Doppler)
CHANNEL_SETTER(set3DPanLevel, float, m_PanLevel, Finite(value) && value >= 0.0f && value <= 1.0f)
CHANNEL_GETTER(get3DPanLevel, float, m_PanLevel)
CHANNEL_SETTER(set3DSpread, float, m_Spread, Finite(value) && value >= 0.0f && value <= 360.0f)
CHANNEL_GETTER(get3DSpread, float, m_Spread)
CHANNEL_GETTER(getMode, FMOD_MODE, m_Mode)

FMOD_RESULT SoftChannel::stop()
{
    CHANNEL_LOCK;
    // Ending the channel is left to the system, and it happens with the lock held.
    m_System.EndChannel(this);
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::isPlaying(bool* playing)
{
    if (playing == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Takes KIT_LOCK, as the callback and user data calls do, while most calls here take
    // CHANNEL_LOCK. The answer is the inverse of m_Ended.
    KIT_LOCK;
    *playing = !m_Ended;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::getCurrentSound(FMOD::Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    *sound = m_Sound;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    KIT_LOCK;
    // Replaces the earlier callback; null is stored like any other value.
    m_Callback = callback;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::setUserData(void* userData)
{
    KIT_LOCK;
    m_UserData = userData;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::getUserData(void** userData)
{
    if (userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    *userData = m_UserData;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::setPosition(unsigned int position, FMOD_TIMEUNIT unit)
{
    CHANNEL_LOCK;
    // A played unit has no position to seek.
    if (m_Sound == nullptr)
        return unit == FMOD_TIMEUNIT_PCM || unit == FMOD_TIMEUNIT_MS || unit == FMOD_TIMEUNIT_PCMBYTES
                   ? FMOD_OK
                   : FMOD_ERR_INVALID_PARAM;
    // The target is worked out in sound frames. At 44100 Hz, 1500 ms becomes frame 66150; with
    // 4-byte frames, byte 4001 rounds down to frame 1000. A frame size of 0 gives frame 0 instead
    // of a division by zero.
    uint64_t frame = position;
    if (unit == FMOD_TIMEUNIT_MS)
        frame = static_cast<uint64_t>(static_cast<double>(position) * m_Sound->m_Frequency / 1000.0);
    else if (unit == FMOD_TIMEUNIT_PCMBYTES)
        frame = m_Sound->FrameBytes() > 0 ? position / m_Sound->FrameBytes() : 0;
    else if (unit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    // The length itself is already out of range: a sound of 1000 frames accepts 0 to 999. A length
    // of 0 turns the check off.
    if (m_Sound->m_Length > 0 && frame >= m_Sound->m_Length)
        return FMOD_ERR_INVALID_PARAM;
    if (m_Sound->IsStream())
    {
        // A stream can't jump at once. The target is left as a pending seek, the ring is emptied
        // by moving the read mark up to the write mark so that old audio isn't played, and the
        // system is woken.
        m_Sound->m_SeekPending = true;
        m_Sound->m_SeekFrame = frame;
        m_Sound->m_RingRead = m_Sound->m_RingWrite;
        m_Position = 0.0;
        m_System.Wake();
        return FMOD_OK;
    }
    m_Position = static_cast<double>(frame);
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::getPosition(unsigned int* position, FMOD_TIMEUNIT unit)
{
    if (position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    // Without a sound the position reads as 0, whatever the unit.
    if (m_Sound == nullptr)
    {
        *position = 0;
        return FMOD_OK;
    }
    // While a seek is pending the stream reports its target, so a getPosition straight after
    // setPosition returns the new place and not the old one. Otherwise the ring's own frame mark
    // is used. For other sounds the fraction of m_Position is cut off.
    const uint64_t frame = m_Sound->IsStream()
                               ? (m_Sound->m_SeekPending ? m_Sound->m_SeekFrame : m_Sound->m_RingReadSoundFrame)
                               : static_cast<uint64_t>(m_Position);
    // Converts back from frames: at 44100 Hz, frame 66150 gives 1500 ms. The value stays 64-bit
    // until it is capped below, so a large byte position stops at the 32-bit maximum and doesn't
    // wrap.
    uint64_t value = frame;
    if (unit == FMOD_TIMEUNIT_MS)
        value = static_cast<uint64_t>(static_cast<double>(frame) * 1000.0 / m_Sound->m_Frequency);
    else if (unit == FMOD_TIMEUNIT_PCMBYTES)
        value = frame * m_Sound->FrameBytes();
    *position = static_cast<unsigned int>(std::min<uint64_t>(value, 0xFFFFFFFFu));
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo)
{
    // Types up to FMOD_DELAYTYPE_END_MS are refused as unsupported. The upper bound also keeps
    // type a valid index for the arrays below.
    if (type <= FMOD_DELAYTYPE_END_MS || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_UNSUPPORTED;
    CHANNEL_LOCK;
    // Joins the two halves into one 64-bit value: hi 1 and lo 2 give 4294967298. A value of 0
    // clears the delay, as m_DelaySet then becomes false.
    m_Delay[type] = (static_cast<uint64_t>(hi) << 32) | lo;
    m_DelaySet[type] = m_Delay[type] != 0;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo)
{
    // Accepts more types than setDelay does, so the lower bound here is 0. Either output may be
    // null when the caller wants one half only.
    if (type < 0 || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    if (hi)
        *hi = static_cast<unsigned int>(m_Delay[type] >> 32);
    if (lo)
        *lo = static_cast<unsigned int>(m_Delay[type]);
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::setMode(FMOD_MODE mode)
{
    CHANNEL_LOCK;
    // Each pair of flags is exclusive, so setting one clears the other. When both are passed,
    // FMOD_LOOP_NORMAL wins here and FMOD_3D wins below; a pair that isn't mentioned keeps its
    // state. Other bits in mode are ignored.
    if ((mode & FMOD_LOOP_NORMAL) != 0)
        m_Mode = (m_Mode & ~FMOD_LOOP_OFF) | FMOD_LOOP_NORMAL;
    else if ((mode & FMOD_LOOP_OFF) != 0)
        m_Mode = (m_Mode & ~FMOD_LOOP_NORMAL) | FMOD_LOOP_OFF;
    if ((mode & FMOD_3D) != 0)
        m_Mode = (m_Mode & ~FMOD_2D) | FMOD_3D;
    else if ((mode & FMOD_2D) != 0)
        m_Mode = (m_Mode & ~FMOD_3D) | FMOD_2D;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::setChannelGroup(FMOD::ChannelGroup* group)
{
    CHANNEL_LOCK;
    // Null is allowed and puts the channel back under the master group, which getChannelGroup then
    // reports. Only the pointer is kept.
    m_Group = static_cast<SoftGroup*>(group);
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::getChannelGroup(FMOD::ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    *group = m_Group != nullptr ? m_Group : &m_System.m_Master;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    // The properties are kept as given and only the gain uses the limit: a Room of 2000 reads back
    // as 2000 while the gain is computed from 1000.
    m_Reverb = *properties;
    // A boost goes up to +10 dB (a reverb-zone mix of 1.1); a higher room level is held there.
    m_ReverbSendGain = MillibelsToGain(static_cast<float>(std::min(properties->Room, 1000)));
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    *properties = m_Reverb;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity)
{
    // A null vector counts as finite because it means "leave this one unchanged". Both vectors are
    // checked before either is stored, so a bad velocity can't leave a new position behind.
    auto finite = [](const FMOD_VECTOR* v) { return v == nullptr || (Finite(v->x) && Finite(v->y) && Finite(v->z)); };
    if (!finite(position) || !finite(velocity))
        return FMOD_ERR_INVALID_PARAM;
    {
        CHANNEL_LOCK;
        if (position)
            m_Position3D = *position;
        if (velocity)
            m_Velocity3D = *velocity;
    }
    // The rolloff depends on the new values, so it is evaluated after they are stored and after
    // the block that holds CHANNEL_LOCK has closed.
    m_System.EvaluateRolloff(this);
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity)
{
    // Either output may be null and is then skipped.
    CHANNEL_LOCK;
    if (position)
        *position = m_Position3D;
    if (velocity)
        *velocity = m_Velocity3D;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    {
        // The block limits CHANNEL_LOCK to the copy, as in set3DAttributes, and the rolloff is
        // evaluated after it.
        CHANNEL_LOCK;
        m_Cone = *orientation;
    }
    m_System.EvaluateRolloff(this);
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::get3DConeOrientation(FMOD_VECTOR* orientation)
{
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    *orientation = m_Cone;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    // Equal distances are accepted, so a minimum and maximum of 5 pass while 5 and 4 fail. The two
    // are checked and stored together, which keeps the minimum from ever exceeding the maximum
    // through this call.
    if (!Finite(minDistance) || !Finite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    // Both values are read under one lock, so they belong to the same set3DMinMaxDistance call.
    CHANNEL_LOCK;
    if (minDistance)
        *minDistance = m_MinDistance;
    if (maxDistance)
        *maxDistance = m_MaxDistance;
    return FMOD_OK;
}

} // namespace audiokit
