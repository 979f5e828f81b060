// The software kit's sound calls.
#include "Platform/Audio/SoftwareKitObjects.h"

namespace audiokit
{
// ---- Sound calls ----

FMOD_RESULT SoftSound::release()
{
    // Sub sounds are owned by their base, so releasing one succeeds and does nothing.
    if (m_Parent != nullptr)
        return FMOD_OK; // released with its base
    std::lock_guard<std::mutex> lock(m_System.m_Mutex);
    // Ends the plays of one sound and detaches it from recording, so that no channel or recorder
    // keeps a pointer to memory about to be freed.
    auto stopPlays = [&](SoftSound* sound)
    {
        // A copy is walked because EndChannel erases from m_Active.
        std::vector<SoftChannel*> active = m_System.m_Active;
        for (SoftChannel* channel : active)
            if (channel->m_Sound == sound)
                m_System.EndChannel(channel);
        if (m_System.m_RecordSound == sound)
            m_System.m_RecordSound = nullptr;
    };
    stopPlays(this);
    for (SoftSound* sub : m_Subs)
        stopPlays(sub);
    // Taken off the list so that the next update() does not run a callback on a deleted sound.
    auto& finished = m_System.m_FinishedLoads;
    finished.erase(std::remove(finished.begin(), finished.end(), this), finished.end());
    // A load or refill in progress owns the sound until it ends: it frees it then.
    auto queued = std::find(m_System.m_LoadQueue.begin(), m_System.m_LoadQueue.end(), this);
    if (queued != m_System.m_LoadQueue.end())
        m_System.m_LoadQueue.erase(queued);
    else if (m_LoadInProgress)
    {
        // The sound stays in m_Sounds on this path, so close() can still find it.
        m_ReleaseRequested = true;
        return FMOD_OK;
    }
    // Each sub sound has its own busy flag, and the base may go only when the whole family is
    // idle.
    bool busy = m_DecoderBusy;
    for (SoftSound* sub : m_Subs)
        busy = busy || sub->m_DecoderBusy;
    auto& sounds = m_System.m_Sounds;
    // Unlisted before the wait below, since other threads can take the mutex while it is dropped
    // there.
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
    if (busy)
    {
        // The worker decodes outside the lock; wait for it to put the decoder down.
        for (;;)
        {
            // The guard above still counts the mutex as held, so each unlock here must be paired
            // with a lock before the loop is left. The flags are read again only under the lock.
            m_System.m_Mutex.unlock();
            std::this_thread::yield();
            m_System.m_Mutex.lock();
            bool still = m_DecoderBusy;
            for (SoftSound* sub : m_Subs)
                still = still || sub->m_DecoderBusy;
            if (!still)
                break;
        }
    }
    // The mutex belongs to the system, not to the sound, so the guard can still unlock it after
    // this.
    delete this;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getSystemObject(FMOD::System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = &m_System;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getLength(unsigned int* length, FMOD_TIMEUNIT unit)
{
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    if (!Ready())
        return FMOD_ERR_NOTREADY;
    // m_Length counts frames. 24000 frames at 48000 Hz give 500 ms, and with 4-byte frames 96000
    // bytes. A result too big for the output is capped at 0xFFFFFFFF instead of wrapping.
    uint64_t value = m_Length;
    if (unit == FMOD_TIMEUNIT_MS)
        value = static_cast<uint64_t>(static_cast<double>(m_Length) * 1000.0 / m_Frequency);
    else if (unit == FMOD_TIMEUNIT_PCMBYTES)
        value = m_Length * FrameBytes();
    else if (unit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    *length = static_cast<unsigned int>(std::min<uint64_t>(value, 0xFFFFFFFFu));
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits)
{
    KIT_LOCK;
    if (!Ready())
        return FMOD_ERR_NOTREADY;
    if (type)
        *type = m_Type;
    if (format)
        *format = m_Format;
    if (channels)
        *channels = m_Channels;
    if (bits)
        *bits = m_Bits;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    KIT_LOCK;
    if (frequency)
        *frequency = m_Frequency;
    if (volume)
        *volume = m_Volume;
    if (pan)
        *pan = m_Pan;
    if (priority)
        *priority = m_Priority;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::setDefaults(float frequency, float volume, float pan, int priority)
{
    // Everything is checked before anything is stored, so a refused call changes nothing. The
    // frequency must be above zero because getLength divides by it. Volume and pan are clamped
    // below instead of refused: a pan of 3 becomes 1.
    if (!Finite(frequency) || !Finite(volume) || !Finite(pan) || frequency <= 0 || priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    m_Frequency = frequency;
    m_Volume = std::max(0.0f, volume);
    m_Pan = std::max(-1.0f, std::min(1.0f, pan));
    m_Priority = priority;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getOpenState(FMOD_OPENSTATE* state, unsigned int* percentBuffered, bool* starving,
                                    bool* diskBusy)
{
    KIT_LOCK;
    // There is no Ready() test here, so a caller can poll a sound that is still loading.
    // SoftSystem::update sets the state when the load has finished.
    if (state)
        *state = m_OpenState;
    // The fill level of the ring in percent. Multiplying by 100 before the integer division keeps
    // a half-full ring at 50 instead of 0.
    if (percentBuffered)
        *percentBuffered = IsStream() ? static_cast<unsigned int>(100 * StreamAvailable() / kStreamRingFrames) : 100;
    // An empty ring is starving only while the decoder has more to give. After its end it is
    // simply the end of the stream.
    if (starving)
        *starving = IsStream() && StreamAvailable() == 0 && !m_DecoderEnded;
    if (diskBusy)
        *diskBusy = m_DecoderBusy;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getNumSubSounds(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // A sound that is not ready answers zero with FMOD_OK, while getSubSound answers
    // FMOD_ERR_NOTREADY.
    KIT_LOCK;
    *count = Ready() ? static_cast<int>(m_Subs.size()) : 0;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getSubSound(int index, FMOD::Sound** subSound)
{
    if (subSound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *subSound = nullptr;
    KIT_LOCK;
    if (!Ready())
        return FMOD_ERR_NOTREADY;
    if (index < 0 || index >= static_cast<int>(m_Subs.size()))
        return FMOD_ERR_INVALID_PARAM;
    *subSound = m_Subs[index];
    return FMOD_OK;
}

FMOD_RESULT SoftSound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                            unsigned int* len2)
{
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *ptr1 = *ptr2 = nullptr;
    *len1 = *len2 = 0;
    KIT_LOCK;
    if (!Ready())
        return FMOD_ERR_NOTREADY;
    // The pointers given out lead straight into m_Pcm, so a sound without samples there has
    // nothing to lock.
    if (IsStream() || m_Pcm.empty())
        return FMOD_ERR_UNSUPPORTED;
    const size_t size = m_Pcm.size();
    if (offset >= size)
        return FMOD_ERR_INVALID_PARAM;
    // The range wraps at the end of the buffer. With 1000 bytes, offset 900 and length 300, the
    // first part is 100 bytes from 900 and the second 200 bytes from the start. A length above the
    // buffer size is cut to it, so no byte is covered twice.
    const size_t total = std::min<size_t>(length, size);
    *ptr1 = m_Pcm.data() + offset;
    *len1 = static_cast<unsigned int>(std::min<size_t>(total, size - offset));
    *len2 = static_cast<unsigned int>(total - *len1);
    *ptr2 = *len2 > 0 ? m_Pcm.data() : nullptr;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::unlock(void* ptr1, void*, unsigned int, unsigned int)
{
    KIT_LOCK;
    // Writes through the locked pointers went directly into m_Pcm, so there is nothing to copy
    // back. The call only checks that the first pointer lies in the buffer.
    if (ptr1 == nullptr || m_Pcm.empty() || ptr1 < m_Pcm.data() || ptr1 >= m_Pcm.data() + m_Pcm.size())
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::setLoopPoints(unsigned int start, FMOD_TIMEUNIT startUnit, unsigned int end,
                                     FMOD_TIMEUNIT endUnit)
{
    KIT_LOCK;
    if (!Ready())
        return FMOD_ERR_NOTREADY;
    // Turns a position into frames: 500 ms at 48000 Hz is 24000, and 400 bytes of 4-byte frames is
    // 100. A frame size of zero gives 0 instead of a division by zero.
    auto toFrames = [&](unsigned int value, FMOD_TIMEUNIT unit) -> uint64_t
    {
        if (unit == FMOD_TIMEUNIT_MS)
            return static_cast<uint64_t>(static_cast<double>(value) * m_Frequency / 1000.0);
        if (unit == FMOD_TIMEUNIT_PCMBYTES)
            return FrameBytes() > 0 ? value / FrameBytes() : 0;
        return value;
    };
    const uint64_t first = toFrames(start, startUnit);
    const uint64_t last = toFrames(end, endUnit);
    // The end must be an existing frame: in a sound of 1000 frames the highest is 999. A start
    // equal to the end is refused too. A length of 0 skips the upper check.
    if (first >= last || (m_Length > 0 && last >= m_Length))
        return FMOD_ERR_INVALID_PARAM;
    m_LoopStart = first;
    m_LoopEnd = last;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getLoopPoints(unsigned int* start, FMOD_TIMEUNIT, unsigned int* end, FMOD_TIMEUNIT)
{
    KIT_LOCK;
    if (start)
        *start = static_cast<unsigned int>(m_LoopStart);
    if (end)
        *end = static_cast<unsigned int>(m_LoopEnd);
    return FMOD_OK;
}

FMOD_RESULT SoftSound::setMode(FMOD_MODE mode)
{
    KIT_LOCK;
    const FMOD_MODE changeable = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_2D | FMOD_3D;
    // Only the loop and 2D/3D bits can change, and the bits chosen at creation, such as streaming,
    // are kept. A play copies the mode when it starts, so running plays keep theirs.
    m_Mode = (m_Mode & ~changeable) | (mode & changeable);
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getMode(FMOD_MODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    *mode = m_Mode;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::setUserData(void* userData)
{
    KIT_LOCK;
    m_UserData = userData;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getUserData(void** userData)
{
    if (userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    *userData = m_UserData;
    return FMOD_OK;
}
} // namespace audiokit
