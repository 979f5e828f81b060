// Mixing: the mixer thread and manual output, one block of every play, and recording.
#include "Platform/Audio/SoftwareKitObjects.h"

namespace audiokit
{
// ---- Mixing ----

void SoftSystem::MixerLoop()
{
    // Holds one block of interleaved samples, allocated once. It belongs to this thread, so it can
    // be handed to the device after the lock below has been released.
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * m_OutChannels);
    auto next = std::chrono::steady_clock::now();
    // The length of a block in time, cut to whole microseconds: 512 frames at 48000 Hz, for
    // instance, would give 10666.
    const auto period = std::chrono::microseconds(static_cast<long long>(1e6 * kBlockFrames / m_Rate));
    while (!m_Quit)
    {
        if (m_Output == FMOD_OUTPUTTYPE_OPENAL)
        {
            // The device paces the mix: a block whenever a buffer has drained.
            if (m_OpenAl.FreeBuffers() == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
        }
        else
        {
            // The deadline advances by a fixed period instead of being taken from the current
            // time, so time spent mixing does not stretch the interval. After a late block the
            // deadline is already past, sleep_until returns at once and the loop catches up.
            std::this_thread::sleep_until(next);
            next += period;
        }
        {
            // The lock covers the mix alone. Wake and the device queue run after it is released,
            // so API calls waiting for the mutex are held up no longer than one block.
            std::lock_guard<std::mutex> lock(m_Mutex);
            MixBlock(block.data(), kBlockFrames);
        }
        Wake();
        if (m_Output == FMOD_OUTPUTTYPE_OPENAL)
            m_OpenAl.Queue(block.data(), kBlockFrames);
    }
}

FMOD_RESULT SoftSystem::mixManual(unsigned int frames, float* out)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (m_Output == FMOD_OUTPUTTYPE_MANUAL)
    {
        // The lock is taken again for each piece, which lets other threads in between the blocks
        // of a long pull. A request for 0 frames mixes nothing and still succeeds.
        for (unsigned int done = 0; done < frames;)
        {
            // The last piece may be short: with blocks of 512, a request for 1200 frames runs as
            // 512, 512 and 176. The clock advances by the frames really mixed, so a short block
            // keeps timing exact.
            unsigned int n = std::min(kBlockFrames, frames - done);
            std::lock_guard<std::mutex> lock(m_Mutex);
            MixBlock(out + static_cast<size_t>(done) * m_OutChannels, n);
            done += n;
        }
        if (!m_WorkerEnabled)
            return FMOD_OK;
        Wake();
        return FMOD_OK;
    }
    if (m_Output == FMOD_OUTPUTTYPE_LOOPBACK)
    {
        // Keep the source fed with our blocks, then let the device render what it plays. The
        // device's queue holds a few blocks only: a long pull renders block by block, or its
        // tail would be rendered from a starved source as silence.
        for (unsigned int done = 0; done < frames;)
        {
            // Rendering goes in pieces of n frames, but the refill below mixes whole blocks. The
            // mix clock therefore runs ahead of what has been rendered by whatever is still
            // queued.
            const unsigned int n = std::min(frames - done, kBlockFrames);
            // The buffer playing may be partly used: one block more than asked is queued.
            while (m_OpenAl.QueuedFrames() < n + kBlockFrames && m_OpenAl.FreeBuffers() > 0)
            {
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    MixBlock(m_Scratch.data(), kBlockFrames);
                }
                m_OpenAl.Queue(m_Scratch.data(), kBlockFrames);
            }
            m_OpenAl.Render(out + static_cast<size_t>(done) * m_OutChannels, n);
            done += n;
        }
        return FMOD_OK;
    }
    return FMOD_ERR_UNSUPPORTED;
}

// Produces one block, overwriting out. The caller must hold m_Mutex, since this walks the active
// plays and moves their positions. The order matters: cleared buffers first, then the plays into
// their groups, then the graph that reads those sums, then recording, and the clock last.
void SoftSystem::MixBlock(float* out, unsigned int frames)
{
    const size_t samples = static_cast<size_t>(frames) * m_OutChannels;
    // Must change before the first SumFor call, which is given this number and so can tell a
    // group's first play in this block from the later ones.
    ++m_BlockCount;
    for (const ClearedBuffer& cleared : m_ClearedBuffers)
    {
        // The copy has to come before the fill, or the kept block would be nothing but zeros.
        if (cleared.keep != nullptr)
            std::copy(cleared.buffer, cleared.buffer + cleared.count, cleared.keep);
        std::fill(cleared.buffer, cleared.buffer + cleared.count, 0.0f);
    }
    // Each play mixes into its group; the graph then runs from the master group's head.
    // A group's sum is zeroed when the first play mixes into it; the master's always.
    m_Master.SumFor(samples, m_BlockCount);
    // Channels may end while mixing: walk a copy.
    SoftChannel* local[kKitMaxChannels];
    // The array has a fixed size, so m_Active may never hold more than kKitMaxChannels plays. The
    // count is taken up front because EndChannel, called at the end of MixChannel, may shrink
    // m_Active during the walk.
    const size_t count = m_Active.size();
    std::copy(m_Active.begin(), m_Active.end(), local);
    if (m_GlobalReverb != nullptr)
        m_ReverbSend.assign(samples, 0.0f);
    for (size_t i = 0; i < count; ++i)
    {
        SoftChannel& channel = *local[i];
        float* sum = GroupOf(channel)->SumFor(samples, m_BlockCount);
        const float send = channel.m_ReverbSendGain;
        // Without a global reverb, or with a send of 0, the play can be added straight to the
        // group's sum and the extra buffer is skipped.
        if (m_GlobalReverb == nullptr || send == 0.0f)
        {
            MixChannel(channel, sum, frames);
            continue;
        }
        // A play reaches the 3D reverbs at the level it was mixed with, times its own send
        // level, so it is mixed apart first.
        m_ChannelMix.assign(samples, 0.0f);
        // MixChannel adds to its target, hence the zeroed buffer. It also advances the play, so it
        // must run once per block; the result is then shared out. A sample of 0.5 with a send of
        // 0.4 adds 0.5 to the group and 0.2 to the reverb send.
        MixChannel(channel, m_ChannelMix.data(), frames);
        for (size_t s = 0; s < samples; ++s)
        {
            sum[s] += m_ChannelMix[s];
            m_ReverbSend[s] += m_ChannelMix[s] * send;
        }
    }
    const float* mixed = m_Master.Head()->Pull(frames, 0);
    // Every group keeps what is heard of it: its head's output, the whole mix of its plays and
    // of its child groups with its effects, not only the plays routed straight to it. The pull
    // above left that block in each head the master reached, so asking again runs nothing twice.
    m_Master.KeepHistory(mixed, frames, m_OutChannels);
    // Groups with an empty history are passed over, so they cost no pull here.
    for (auto& group : m_Groups)
        if (!group->m_History.empty())
            group->KeepHistory(group->Head()->Pull(frames, 0), frames, m_OutChannels);
    std::copy(mixed, mixed + samples, out);
    PullRecord(frames);
    // Advanced last, so that every play in this block measured its start, end and pause times
    // against the same first frame.
    m_Clock += frames;
}

namespace
{
// Reads one stored sample as a float, with full scale at -1 to just under 1. The index counts
// samples, not frames: callers with interleaved data pass frame * channels + channel. The format
// is a template argument, so the inner loops carry no branch on it.
template<FMOD_SOUND_FORMAT F>
inline float Fetch(const uint8_t* pcm, uint64_t index)
{
    if constexpr (F == FMOD_SOUND_FORMAT_PCMFLOAT)
        return reinterpret_cast<const float*>(pcm)[index];
    else if constexpr (F == FMOD_SOUND_FORMAT_PCM16)
    {
        // Copying the bytes avoids a misaligned read. A stored -32768 becomes -1.0 and 16384
        // becomes 0.5.
        int16_t v;
        std::memcpy(&v, pcm + 2 * index, 2);
        return v * (1.0f / 32768.0f);
    }
    else if constexpr (F == FMOD_SOUND_FORMAT_PCM8)
        return static_cast<int8_t>(pcm[index]) * (1.0f / 128.0f);
    else
    {
        // Three bytes, lowest first. Bit 23 is the sign, so subtracting 2^24 extends it to 32
        // bits: FF FF FF reads as 16777215 and becomes -1.
        const uint8_t* p = pcm + 3 * index;
        int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        if (v & 0x800000)
            v -= 0x1000000;
        return v * (1.0f / 8388608.0f);
    }
}

// Mixes frames [from, to) of a sample sound; returns false when the sound ended.
template<FMOD_SOUND_FORMAT F>
bool MixSample(const SoftSound& sound, double& position, double step, bool loop, const float* gains, int outChannels,
               float* out, unsigned int from, unsigned int to)
{
    // Position counts source frames with a fraction and is updated in place, so the next block
    // carries on from the same point. Output is added to what out already holds. On a false return
    // the frames mixed so far stay, and the rest of the range is left untouched.
    const uint8_t* pcm = sound.m_Pcm.data();
    const int channels = sound.m_Channels;
    const uint64_t length = sound.m_Length;
    const uint64_t loopStart = sound.m_LoopStart;
    // The loop end is inclusive and is held to the last stored frame, hence the + 1 in the length.
    // With a loop from 100 to 199 the length is 100, and a position of 200.5 wraps to 100.5,
    // keeping its fraction.
    const uint64_t loopEnd = std::min(sound.m_LoopEnd, length - 1);
    const double loopLength = static_cast<double>(loopEnd + 1 - loopStart);
    // At most the first two source channels are mixed, and output channels past the second receive
    // nothing from a sample sound.
    const int targets = std::min(outChannels, 2);
    // Frames whose next frame is the plain successor need no wrap or end checks.
    const double safeLimit = static_cast<double>(loop ? loopEnd : length - 1);
    for (unsigned int i = from; i < to; ++i)
    {
        if (loop && position >= static_cast<double>(loopEnd + 1))
            position = std::fmod(position - loopStart, loopLength) + loopStart;
        if (position >= static_cast<double>(length))
            return false;
        // Mono on two or more outputs is mixed in runs without per-frame checks. Other layouts, a
        // step of 0, and positions at or past the limit take the general path further down.
        if (channels == 1 && outChannels >= 2 && step > 0.0 && position < safeLimit)
        {
            // The number of frames that can be mixed before the interpolation partner would pass
            // the limit. At position 10 with step 2 and limit 99, floor(44.5) gives 44 frames; the
            // last one reads frames 96 and 97. The minimum is taken as a double, so a tiny step
            // cannot overflow the conversion. A result of 0 falls through to the checked path.
            const unsigned int run =
                static_cast<unsigned int>(std::min<double>(to - i, std::floor((safeLimit - position) / step)));
            if (run > 0 && step == 1.0 && position == std::floor(position))
            {
                // A clip at the output's rate, unpitched, on a whole frame: every fraction is 0,
                // so each output frame is one stored sample and the run needs no resampling.
                const uint64_t first = static_cast<uint64_t>(position);
                float* __restrict frame = out + static_cast<size_t>(i) * outChannels;
                const float g0 = gains[0];
                const float g1 = gains[1];
                for (unsigned int k = 0; k < run; ++k, frame += outChannels)
                {
                    const float s = Fetch<F>(pcm, first + k);
                    frame[0] += s * g0;
                    frame[1] += s * g1;
                }
                // Whole numbers far below 2^53: the same sum as adding 1.0 run times.
                position += static_cast<double>(run);
                // The for loop adds the remaining 1 itself: from i = 0, a run of 89 sets i to 88
                // and the next pass starts at 89.
                i += run - 1;
                continue;
            }
            if (run > 0)
            {
                float* frame = out + static_cast<size_t>(i) * outChannels;
                // Linear interpolation: position 10.25 gives three quarters of frame 10 and one
                // quarter of frame 11.
                for (unsigned int k = 0; k < run; ++k, frame += outChannels)
                {
                    const uint64_t index = static_cast<uint64_t>(position);
                    const float frac = static_cast<float>(position - static_cast<double>(index));
                    const float a = Fetch<F>(pcm, index);
                    const float b = Fetch<F>(pcm, index + 1);
                    const float s = a + (b - a) * frac;
                    frame[0] += s * gains[0];
                    frame[1] += s * gains[1];
                    position += step;
                }
                i += run - 1;
                continue;
            }
        }
        const uint64_t index = static_cast<uint64_t>(position);
        const float frac = static_cast<float>(position - static_cast<double>(index));
        uint64_t nextIndex = index + 1;
        // The last frame needs a partner as well. In a loop that is the loop's first frame, which
        // keeps the seam continuous; otherwise there is none, and the sound is interpolated
        // towards 0.
        bool haveNext = true;
        if (loop && nextIndex > loopEnd)
            nextIndex = loopStart;
        else if (nextIndex >= length)
            haveNext = false;
        float* frame = out + static_cast<size_t>(i) * outChannels;
        if (channels == 1)
        {
            const float a = Fetch<F>(pcm, index);
            const float b = haveNext ? Fetch<F>(pcm, nextIndex) : 0.0f;
            const float s = a + (b - a) * frac;
            if (outChannels == 1)
                frame[0] += s * gains[0];
            else
            {
                frame[0] += s * gains[0];
                frame[1] += s * gains[1];
            }
        }
        else
        {
            for (int c = 0; c < targets; ++c)
            {
                const float a = Fetch<F>(pcm, index * channels + c);
                const float b = haveNext ? Fetch<F>(pcm, nextIndex * channels + c) : 0.0f;
                const float s = a + (b - a) * frac;
                if (outChannels == 1)
                    frame[0] += s * gains[c] * 0.5f;
                else
                    frame[c] += s * gains[c];
            }
        }
        position += step;
    }
    return true;
}
} // namespace

// Adds one play to out and advances it by one block. First the delays and the pause state narrow
// the block to the frames [from, to) that sound, then gain, pan and pitch are worked out once for
// the whole block, then the unit, sample or stream is mixed. Pausing and ending are applied last.
// The caller holds m_Mutex.
void SoftSystem::MixChannel(SoftChannel& channel, float* out, unsigned int frames)
{
    SoftSound* sound = channel.m_Sound;
    if (sound == nullptr && channel.m_DSP == nullptr)
        return;
    const uint64_t blockStart = m_Clock;
    const uint64_t blockEnd = m_Clock + frames;
    unsigned int from = 0;
    unsigned int to = frames;
    bool endAfter = false;
    bool pauseAfter = false;
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_START])
    {
        // Times are in output frames on the mix clock. With a block from 1000 to 1256, a start at
        // 1100 gives from = 100, while 1256 or later leaves the play untouched, before its end and
        // pause times are looked at. A start already past leaves from at 0.
        const uint64_t start = channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_START];
        if (start >= blockEnd)
            return;
        if (start > blockStart)
            from = static_cast<unsigned int>(start - blockStart);
    }
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_END] && channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_END] < blockEnd)
    {
        // An end at 1050 in that same block gives to = 50; one already past gives 0, so nothing
        // more sounds. An end exactly at blockEnd is left to the next block.
        const uint64_t end = channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_END];
        to = end > blockStart ? static_cast<unsigned int>(end - blockStart) : 0;
        endAfter = true;
    }
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] && channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] < blockEnd)
    {
        const uint64_t pause = channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE];
        // The earlier of end and pause limits the range.
        to = std::min(to, pause > blockStart ? static_cast<unsigned int>(pause - blockStart) : 0u);
        pauseAfter = true;
    }
    // Empties the range without returning, so a paused play still reaches its end time and is
    // ended below.
    if (channel.m_Paused)
        to = from;
    // An end or pause that falls before the start would give to < from; this turns it into an
    // empty range.
    from = std::min(from, to);

    // Gain and pan: the channel, its groups, and the 3D position when the play is 3D.
    float gain = channel.m_Mute ? 0.0f : channel.m_Volume;
    gain *= GroupOf(channel)->ChainGain();
    float pan = channel.m_Pan;
    float frequency = channel.m_Frequency * GroupOf(channel)->ChainPitch();
    if ((channel.m_Mode & FMOD_3D) != 0)
    {
        FMOD_VECTOR toSource = {channel.m_Position3D.x - m_ListenerPosition.x,
                                channel.m_Position3D.y - m_ListenerPosition.y,
                                channel.m_Position3D.z - m_ListenerPosition.z};
        const float distance = std::sqrt(Dot(toSource, toSource));
        // The small floor keeps the division below away from 0 when the minimum distance is 0.
        const float minimum = std::max(channel.m_MinDistance, 1e-6f);
        // A maximum below the minimum is raised to it. Past the maximum the level stops falling.
        // With minimum 1, scale 1 and distance 4 the attenuation is 1 / (1 + 3) = 0.25; with scale
        // 2 it is 1 / 7. A callback value of 0 or more replaces this result.
        const float clamped = std::min(std::max(distance, minimum), std::max(channel.m_MaxDistance, minimum));
        // Inverse rolloff, stretched by the system's rolloff scale.
        const float attenuation = channel.m_CallbackAttenuation >= 0.0f
                                      ? channel.m_CallbackAttenuation
                                      : minimum / (minimum + m_RolloffScale * (clamped - minimum));
        float pan3D = 0.0f;
        float doppler = 1.0f;
        // A source on top of the listener has no direction, and dividing by the distance would
        // fail. It stays centred and without Doppler shift.
        if (distance > 1e-6f)
        {
            const FMOD_VECTOR dir = {toSource.x / distance, toSource.y / distance, toSource.z / distance};
            // Right of the listener in a left-handed frame: up × forward.
            const FMOD_VECTOR& f = m_ListenerForward;
            const FMOD_VECTOR& u = m_ListenerUp;
            // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0). It has unit length
            // only if both vectors are unit length and perpendicular.
            const FMOD_VECTOR right = {u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
            pan3D = std::max(-1.0f, std::min(1.0f, Dot(dir, right)));
            // Spread widens the play around its direction: at 180 degrees it reaches both sides
            // alike (centred), at 360 it arrives from the opposite side.
            pan3D *= std::cos(channel.m_Spread * kPi / 360.0f);
            const float dopplerLevel = channel.m_Doppler * m_DopplerScale;
            // dir points from the listener to the source, so a listener moving along it is
            // approaching. The source approaches when it moves against it, hence the minus sign in
            // the next line.
            const float listenerTowards = Dot(m_ListenerVelocity, dir) * dopplerLevel;
            const float sourceTowards = -Dot(channel.m_Velocity3D, dir) * dopplerLevel;
            // A source nearing the speed of sound would drive this to 0 or below. Held at a tenth,
            // it limits the source's own part to a factor of 10. A source approaching at half the
            // speed of sound gives 2, an octave up.
            const float denominator = std::max(kSpeedOfSound - sourceTowards, 0.1f * kSpeedOfSound);
            doppler = std::max(0.0f, (kSpeedOfSound + listenerTowards) / denominator);
        }
        // Blends between the plain play at 0 and the fully positioned one at 1. At 0.5, an
        // attenuation of 0.25 scales the gain by 0.625.
        const float level = channel.m_PanLevel;
        gain *= 1.0f - level + level * attenuation;
        pan = (1.0f - level) * pan + level * pan3D;
        frequency *= 1.0f - level + level * doppler;
    }
    pan = std::max(-1.0f, std::min(1.0f, pan));
    float gains[2];
    // A played unit makes as many channels as the output has.
    const int sourceChannels = sound != nullptr ? sound->m_Channels : m_OutChannels;
    if (sourceChannels == 1)
    {
        // Equal power: the two gains' squares sum to one.
        const float angle = (pan + 1.0f) * kPi * 0.25f;
        // Pan 0 gives an angle of 45 degrees and about 0.707 on both sides. The far ends are set
        // to exactly 0, because the float cosine of a quarter turn leaves a small remainder.
        gains[0] = pan >= 1.0f ? 0.0f : std::cos(angle);
        gains[1] = pan <= -1.0f ? 0.0f : std::sin(angle);
    }
    else
    {
        // Two or more channels get a balance instead: the centre leaves both sides at full level,
        // and panning lowers the opposite side alone. Pan 0.5 gives about 0.707 left and 1 right;
        // no sound moves across.
        gains[0] = pan <= 0.0f ? 1.0f : (pan >= 1.0f ? 0.0f : std::cos(pan * kPi * 0.5f));
        gains[1] = pan >= 0.0f ? 1.0f : (pan <= -1.0f ? 0.0f : std::cos(-pan * kPi * 0.5f));
    }
    gains[0] *= gain;
    gains[1] *= gain;
    // Source frames advanced per output frame: 22050 Hz on a 44100 Hz output gives 0.5. A negative
    // frequency becomes 0, which holds the play at its position.
    const double step = std::max(0.0f, frequency) / static_cast<double>(m_Rate);
    const bool loop = (channel.m_Mode & FMOD_LOOP_NORMAL) != 0;

    bool ended = false;
    if (sound == nullptr)
    {
        // The unit runs on silence only while the play sounds: a paused or delayed play does not
        // advance it. Past two output channels its output keeps its place at the play's gain.
        if (from < to)
        {
            // The unit makes a whole block even when only part of it is heard, so frames outside
            // the range are made and dropped.
            const float* made = channel.m_DSP->Pull(frames, 0);
            for (unsigned int i = from; i < to; ++i)
            {
                const size_t at = static_cast<size_t>(i) * m_OutChannels;
                for (int c = 0; c < m_OutChannels; ++c)
                    out[at + c] += made[at + c] * (c < 2 ? gains[c] : gain);
            }
        }
    }
    else if (!sound->IsStream())
    {
        if (from < to)
        {
            bool alive = true;
            // The format is chosen once per block here, which keeps the choice out of the sample
            // loops. Formats without a case of their own are read as float.
            switch (sound->m_StoredFormat)
            {
            case FMOD_SOUND_FORMAT_PCM8:
                alive = MixSample<FMOD_SOUND_FORMAT_PCM8>(*sound, channel.m_Position, step, loop, gains, m_OutChannels,
                                                          out, from, to);
                break;
            case FMOD_SOUND_FORMAT_PCM16:
                alive = MixSample<FMOD_SOUND_FORMAT_PCM16>(*sound, channel.m_Position, step, loop, gains, m_OutChannels,
                                                           out, from, to);
                break;
            case FMOD_SOUND_FORMAT_PCM24:
                alive = MixSample<FMOD_SOUND_FORMAT_PCM24>(*sound, channel.m_Position, step, loop, gains, m_OutChannels,
                                                           out, from, to);
                break;
            default:
                alive = MixSample<FMOD_SOUND_FORMAT_PCMFLOAT>(*sound, channel.m_Position, step, loop, gains,
                                                              m_OutChannels, out, from, to);
                break;
            }
            ended = !alive;
        }
    }
    else
    {
        // Streams read the ring; a frame not decoded yet is silence (the stream starves).
        const int channels = sound->m_Channels;
        // For a stream, m_Position is the offset from the ring's read cursor, not a place in the
        // sound as it is for samples. Whole frames are taken out of the ring at the top of each
        // pass, so the fraction alone is left for interpolation.
        for (unsigned int i = from; i < to; ++i)
        {
            const uint64_t whole = static_cast<uint64_t>(channel.m_Position);
            if (whole > 0)
            {
                // A position of 2.25 with enough frames decoded moves the cursor by 2 and leaves
                // 0.25. No more is taken than the ring holds.
                const uint64_t consume = std::min<uint64_t>(whole, sound->StreamAvailable());
                sound->m_RingRead += consume;
                sound->m_RingReadSoundFrame += consume;
                // The ring's cursor runs on; only the frame number within the sound wraps. The
                // loop end is inclusive: with a loop from 0 to 999, frame 1000 becomes 0.
                if (loop && sound->m_RingReadSoundFrame > sound->m_LoopEnd && sound->m_LoopEnd > 0)
                    sound->m_RingReadSoundFrame =
                        sound->m_LoopStart + (sound->m_RingReadSoundFrame - sound->m_LoopEnd - 1);
                channel.m_Position -= static_cast<double>(consume);
                if (consume < whole)
                {
                    // Too few frames can mean two things. If the decoder is done and the play does
                    // not loop, the play is over. Otherwise the decoder is behind: the missing
                    // frames are not skipped later, and the play resumes with the next frame that
                    // arrives.
                    if (sound->m_DecoderEnded && !loop)
                    {
                        ended = true;
                        break;
                    }
                    channel.m_Position = 0.0;
                    break;
                }
            }
            const uint64_t available = sound->StreamAvailable();
            if (available == 0)
            {
                if (sound->m_DecoderEnded && !loop)
                    ended = true;
                break;
            }
            const float frac = static_cast<float>(channel.m_Position);
            float* frame = out + static_cast<size_t>(i) * m_OutChannels;
            // Channels past the second are not heard. On a mono output a sound with two channels
            // is folded down at half level each, so two full-scale samples still sum to full
            // scale.
            for (int c = 0; c < std::min(channels, 2); ++c)
            {
                const float a = sound->RingSample(sound->m_RingRead, c);
                // With a single frame left there is no partner, so the sample is held rather than
                // faded to 0.
                const float b = available > 1 ? sound->RingSample(sound->m_RingRead + 1, c) : a;
                const float s = a + (b - a) * frac;
                if (channels == 1)
                {
                    frame[0] += s * gains[0];
                    if (m_OutChannels > 1)
                        frame[1] += s * gains[1];
                }
                else if (m_OutChannels == 1)
                    frame[0] += s * gains[c] * 0.5f;
                else
                    frame[c] += s * gains[c];
            }
            channel.m_Position += step;
        }
    }
    if (pauseAfter)
    {
        // The pause time is used up once it has been applied. Left set, it would be in the past
        // for later blocks and would pause the play again as soon as it was resumed.
        channel.m_Paused = true;
        channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
    }
    // Kept as the last step because the channel is not to be touched after it has ended.
    if (ended || endAfter)
        EndChannel(&channel);
}

// ---- Recording ----

void SoftSystem::PullRecord(unsigned int frames)
{
    // Appends up to one block of input to the sound being recorded. It is called from MixBlock, so
    // m_Mutex is held and recording moves only as fast as blocks are mixed.
    SoftSound* sound = m_RecordSound;
    if (sound == nullptr || sound->m_Length == 0)
        return;
    const int channels = sound->m_Channels;
    float incoming[kBlockFrames * kMaxSoundChannels];
    // Matches the size of the stack buffer, which also requires that the sound has at most
    // kMaxSoundChannels channels.
    frames = std::min(frames, kBlockFrames);
    unsigned int got = 0;
    // The record source is taken to fill the whole request; the capture device reports how many
    // frames it had, which may be fewer.
    if (m_RecordSource)
    {
        m_RecordSource(incoming, frames, channels);
        got = frames;
    }
    else
        got = m_Capture.Read(incoming, frames);
    const int bytes = BytesPerSample(sound->m_StoredFormat);
    for (unsigned int f = 0; f < got; ++f)
    {
        // Checked before a frame is written, so a full sound is noticed when the next frame
        // arrives. With a length of 1000 and blocks of 256, the fourth block stores 232 frames and
        // then stops, or wraps to 0 when looping.
        if (m_RecordPosition >= sound->m_Length)
        {
            if (!m_RecordLoop)
            {
                m_RecordSound = nullptr;
                m_Capture.Close();
                return;
            }
            m_RecordPosition = 0;
        }
        for (int c = 0; c < channels; ++c)
        {
            float v = incoming[f * channels + c];
            // NaN and infinities become 0, since clamping alone would not deal with NaN and the
            // integer conversion below needs a finite value.
            v = std::isfinite(v) ? std::max(-1.0f, std::min(1.0f, v)) : 0.0f;
            // Byte offset in the interleaved data: frame 10, channel 1 of a 16-bit stereo sound
            // lies at (10 * 2 + 1) * 2 = 42.
            uint8_t* at = sound->m_Pcm.data() + (m_RecordPosition * channels + c) * bytes;
            if (sound->m_StoredFormat == FMOD_SOUND_FORMAT_PCM16)
            {
                // Scaling by 32768 maps -1.0 to -32768 exactly, but 1.0 would land one past the
                // largest value, so it is clamped to 32767.
                int16_t s = static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v * 32768.0f)));
                std::memcpy(at, &s, 2);
            }
            else if (sound->m_StoredFormat == FMOD_SOUND_FORMAT_PCMFLOAT)
                std::memcpy(at, &v, 4);
        }
        ++m_RecordPosition;
    }
}

// The first source that applies wins: fake drivers, then a record source shown as one driver, then
// the real capture devices. It takes no lock itself; the callers here hold m_Mutex.
std::vector<RecordDriver> SoftSystem::RecordDrivers() const
{
    if (!m_FakeRecordDrivers.empty())
        return m_FakeRecordDrivers;
    if (m_RecordSource)
        return {RecordDriver{"Record source", FMOD_CAPS_OUTPUT_FORMAT_PCM16}};
    std::vector<RecordDriver> drivers;
    // OpenAL captures 16-bit samples.
    for (std::string& name : OpenAlCapture::DeviceNames())
        drivers.push_back(RecordDriver{std::move(name), FMOD_CAPS_OUTPUT_FORMAT_PCM16});
    return drivers;
}

FMOD_RESULT SoftSystem::getRecordNumDrivers(int* numDrivers)
{
    if (numDrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_Mutex);
    *numDrivers = static_cast<int>(RecordDrivers().size());
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::getRecordDriverInfo(int id, char* name, int nameLength, FMOD_GUID* guid)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The list is built anew for each call, so an id is an index that holds only while the set of
    // devices stays the same.
    const std::vector<RecordDriver> drivers = RecordDrivers();
    if (id < 0 || id >= static_cast<int>(drivers.size()))
        return FMOD_ERR_INVALID_PARAM;
    if (name != nullptr && nameLength > 0)
    {
        // strncpy writes no terminator when the name is cut short, so the next line always sets
        // one. A buffer of 5 receives "Reco" from "Record source".
        std::strncpy(name, drivers[id].name.c_str(), static_cast<size_t>(nameLength) - 1);
        name[nameLength - 1] = '\0';
    }
    if (guid != nullptr)
        NameGuid(drivers[id].name, guid);
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::getRecordDriverCaps(int id, unsigned int* caps, int* minFrequency, int* maxFrequency)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::vector<RecordDriver> drivers = RecordDrivers();
    if (id < 0 || id >= static_cast<int>(drivers.size()))
        return FMOD_ERR_INVALID_PARAM;
    if (caps != nullptr)
        *caps = drivers[id].caps;
    // The same range is reported for every driver; the device is not asked.
    if (minFrequency != nullptr)
        *minFrequency = 8000;
    if (maxFrequency != nullptr)
        *maxFrequency = 96000;
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::recordStart(int driver, FMOD::Sound* sound, bool loop)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SoftSound* target = static_cast<SoftSound*>(sound);
    // The checks that follow run before any state changes, so an argument they reject leaves a
    // running recording as it was.
    std::lock_guard<std::mutex> lock(m_Mutex);
    // One recording at a time, from whichever device: the fake devices record the record source.
    if (driver < 0 || driver >= std::max<int>(1, static_cast<int>(m_FakeRecordDrivers.size())))
        return FMOD_ERR_INVALID_PARAM;
    // With fake drivers or a record source, no capture device is opened.
    const bool fake = !m_FakeRecordDrivers.empty() || m_RecordSource;
    // PullRecord writes straight into m_Pcm in one of these two formats, so the sound must be
    // loaded, held in memory and stored as one of them.
    if (!target->Ready() || target->IsStream() || target->m_Pcm.empty() ||
        (target->m_StoredFormat != FMOD_SOUND_FORMAT_PCM16 && target->m_StoredFormat != FMOD_SOUND_FORMAT_PCMFLOAT))
        return FMOD_ERR_INVALID_PARAM;
    if (!fake && !m_Capture.Open(static_cast<int>(target->m_Frequency), target->m_Channels))
        return FMOD_ERR_RECORD;
    // Set only once the device is open. The mixer writes through this pointer from the next block
    // on, so the sound has to stay alive until recording stops. A recording already running is
    // replaced, and writing begins at frame 0.
    m_RecordSound = target;
    m_RecordLoop = loop;
    m_RecordPosition = 0;
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::recordStop(int driver)
{
    if (driver < 0)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // There is a single recording, so it stops whichever non-negative driver is named, and the
    // call also succeeds when nothing is being recorded. Frames already stored stay in the sound.
    m_RecordSound = nullptr;
    m_Capture.Close();
    return FMOD_OK;
}
} // namespace audiokit
