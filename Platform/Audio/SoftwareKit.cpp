// The software kit: sounds decoded by our decoders, mixed in 1024-frame blocks by a mixer
// thread (or by the caller, for manual and loopback output) and played through OpenAL.
//
// One mutex guards every sound, channel and group: the main thread's calls take it briefly and
// the mixer holds it for one block. Decoding (loads, stream refills) runs on the worker thread
// outside it, and results are published under it. Callbacks into the caller (load finished,
// channel ended) run only inside update(), on the caller's thread.
#include "Platform/Audio/SoftwareKit.h"
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/OpenAlOutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audiokit
{
namespace
{
// At the default 48000 Hz one block lasts about 21.3 ms. Volume, pan, pause and 3D changes are
// read once per channel per block, so this is also how finely they take effect.
constexpr unsigned int kBlockFrames = 1024;
constexpr int kDefaultRate = 48000;
// MixBlock() copies the active list into a stack array of this size, so init() clamps the caller's
// channel count to it. Letting m_Active grow past it would overrun that array.
constexpr int kKitMaxChannels = 256;
// About 341 ms at 48000 Hz. The ring is addressed by absolute frame counters taken modulo this
// size, and it holds four refills of kStreamRefillFrames.
constexpr unsigned int kStreamRingFrames = 16384;
// The worker decodes this many frames at a time. A read that returns fewer is taken as the end of
// the stream.
constexpr unsigned int kStreamRefillFrames = 4096;
// 1 GiB. It limits what ReadFile() takes from a file and also the buffer of an open-user sample in
// Load().
constexpr size_t kMaxFileBytes = 1u << 30;
// Decoded samples are bounded so that a lying length cannot take all memory.
constexpr uint64_t kMaxDecodedFrames = 48000ull * 60 * 30;
// In world units per second, compared directly with listener and channel velocities, so the
// Doppler shift is realistic when one unit is a metre.
constexpr float kSpeedOfSound = 340.0f;
// ChainGain() stops after this many groups, so addGroup() refuses to hang a group below a chain
// that long; volumes beyond the limit would be left out of the gain.
constexpr int kMaxGroupDepth = 32;
const float kPi = 3.14159265358979f;

class SoftSystem;
class SoftSound;
class SoftChannel;

// ---- Channel groups ----

class SoftGroup : public FMOD::ChannelGroup
{
public:
    // The master flag is true only for the group embedded in SoftSystem. That one can neither be
    // released nor become a child.
    SoftGroup(SoftSystem& system, bool master) : m_System(system), m_Master(master) {}
    ~SoftGroup() override = default;

    FMOD_RESULT release() override;
    FMOD_RESULT addGroup(FMOD::ChannelGroup* child) override;
    FMOD_RESULT getParentGroup(FMOD::ChannelGroup** parent) override;
    FMOD_RESULT setVolume(float volume) override;
    FMOD_RESULT getVolume(float* volume) override;
    FMOD_RESULT setMute(bool mute) override;
    FMOD_RESULT getMute(bool* mute) override;

    // Gain of this group and every parent (0 when one is muted). Lock held.
    float ChainGain() const
    {
        // Multiplies down the chain: a group at 0.5 under a parent at 0.8 under a master at 1.0
        // gives 0.4. One muted group anywhere makes the product 0 without touching the stored
        // volumes.
        float gain = 1.0f;
        const SoftGroup* group = this;
        for (int depth = 0; group != nullptr && depth < kMaxGroupDepth; ++depth, group = group->m_Parent)
            gain *= group->m_Mute ? 0.0f : group->m_Volume;
        return gain;
    }

    SoftSystem& m_System;
    bool m_Master;
    // Null on the master only: createChannelGroup() sets it before handing the group out, and
    // releasing a parent moves its children to the master.
    SoftGroup* m_Parent = nullptr;
    float m_Volume = 1.0f;
    // Kept apart from the volume so that unmuting brings the previous volume back.
    bool m_Mute = false;
};

// ---- What a load yields ----

struct LoadedSound
{
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;       // reported
    FMOD_SOUND_FORMAT storedFormat = FMOD_SOUND_FORMAT_NONE; // of pcm
    // Zero for a bank, which has no samples of its own, only entries in subs.
    int channels = 0;
    int bits = 0;
    int rate = 0;
    // In frames. Zero is accepted for a stream, and the upper range checks in setPosition() and
    // setLoopPoints() are then skipped.
    uint64_t length = 0;
    // Interleaved samples in storedFormat, held as raw bytes. Empty for streams and banks.
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> fileBytes; // streams keep their encoded bytes
    // Set for streams alone and reads from fileBytes by pointer, so the two must travel together.
    // Being declared after the bytes, it is destroyed before them.
    std::unique_ptr<Decoder> decoder;
    // The entries of a bank, in bank order; getSubSound() indexes the sounds made from them.
    // Decode() allows one level.
    std::vector<LoadedSound> subs;
};

// Everything Load() needs, copied out of the caller's arguments, so the worker can run it long
// after createSound() has returned and the caller's name and exinfo are gone.
struct LoadRequest
{
    std::string name;
    // Borrowed from the caller, not copied. createSound() decodes memory requests before it
    // returns, so the pointer is not used afterwards.
    const uint8_t* memory = nullptr;
    FMOD_MODE mode = 0;
    FMOD_CREATESOUNDEXINFO exinfo{};
    // When false, exinfo is all zeros, and code that needs a format or a rate must refuse the
    // request.
    bool haveExinfo = false;
};

// ---- Sounds ----

class SoftSound : public FMOD::Sound
{
public:
    // A new sound is in the loading state with no samples; Adopt() fills it and createSound() or
    // update() later marks it ready.
    SoftSound(SoftSystem& system, FMOD_MODE mode) : m_System(system), m_Mode(mode) {}
    // A bank owns its entries, so deleting the base deletes them too. This is why release() on an
    // entry does nothing.
    ~SoftSound() override
    {
        for (SoftSound* sub : m_Subs)
            delete sub;
    }

    FMOD_RESULT release() override;
    FMOD_RESULT getSystemObject(FMOD::System** system) override;
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT unit) override;
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits) override;
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority) override;
    FMOD_RESULT setDefaults(float frequency, float volume, float pan, int priority) override;
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* state, unsigned int* percentBuffered, bool* starving,
                             bool* diskBusy) override;
    FMOD_RESULT getNumSubSounds(int* count) override;
    FMOD_RESULT getSubSound(int index, FMOD::Sound** subSound) override;
    FMOD_RESULT lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                     unsigned int* len2) override;
    FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2) override;
    FMOD_RESULT setLoopPoints(unsigned int start, FMOD_TIMEUNIT startUnit, unsigned int end,
                              FMOD_TIMEUNIT endUnit) override;
    FMOD_RESULT getLoopPoints(unsigned int* start, FMOD_TIMEUNIT startUnit, unsigned int* end,
                              FMOD_TIMEUNIT endUnit) override;
    FMOD_RESULT setMode(FMOD_MODE mode) override;
    FMOD_RESULT getMode(FMOD_MODE* mode) override;
    FMOD_RESULT setUserData(void* userData) override;
    FMOD_RESULT getUserData(void** userData) override;

    // Lock held for all of the following.
    void Adopt(LoadedSound& loaded);
    // Meaningful once Adopt() has run: a stream still being loaded has no decoder yet and answers
    // false here.
    bool IsStream() const { return m_Decoder != nullptr; }
    // A load finished by the worker is not ready at once: update() changes the state, so the
    // caller sees it change on its own thread.
    bool Ready() const { return m_OpenState == FMOD_OPENSTATE_READY; }
    // Measured in the stored format, not the reported one: 16-bit stereo is 4 bytes, while a
    // stereo Vorbis sample kept as floats is 8.
    unsigned int FrameBytes() const { return static_cast<unsigned int>(m_Channels * BytesPerSample(m_StoredFormat)); }
    // Both counters are absolute and the write side leads, so the plain difference is the number
    // of decoded frames not yet consumed.
    uint64_t StreamAvailable() const { return m_RingWrite - m_RingRead; }
    float RingSample(uint64_t frame, int channel) const
    {
        // For a stereo stream, frame 16390 lies in slot 6, so its second channel is element 13.
        // The caller must first check that the frame lies between the read and write counters.
        return m_Ring[(frame % kStreamRingFrames) * m_Channels + channel];
    }

    SoftSystem& m_System;
    // Set on bank entries. They are not in m_Sounds, so whoever walks that list must also walk
    // m_Subs.
    SoftSound* m_Parent = nullptr;
    std::vector<SoftSound*> m_Subs;
    // The flags given at creation; setMode() can change just the loop and 2D/3D bits. A channel
    // takes its own copy when it starts.
    FMOD_MODE m_Mode;
    FMOD_SOUND_TYPE m_Type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT m_Format = FMOD_SOUND_FORMAT_NONE;
    // The format the bytes in m_Pcm are really in, which picks the MixSample() version. m_Format
    // is what getFormat() tells the caller and may name an encoding such as Vorbis.
    FMOD_SOUND_FORMAT m_StoredFormat = FMOD_SOUND_FORMAT_NONE;
    int m_Channels = 0;
    int m_Bits = 0;
    // Starts as the file's rate. It is the pitch a new channel begins with and also the rate for
    // millisecond conversions, so changing it through setDefaults() changes the length reported in
    // milliseconds.
    float m_Frequency = static_cast<float>(kDefaultRate);
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    // From 0 to 256, where a larger number is less important: playSound() takes a channel from the
    // largest one first.
    int m_Priority = 128;
    uint64_t m_Length = 0;
    uint64_t m_LoopStart = 0;
    // Inclusive: a sound of 100 frames loops from 0 to 99 by default, so the loop length is end +
    // 1 - start.
    uint64_t m_LoopEnd = 0;
    std::vector<uint8_t> m_Pcm;
    FMOD_OPENSTATE m_OpenState = FMOD_OPENSTATE_LOADING;
    // Written by the worker under the lock; update() turns it into the open state and passes it to
    // the load callback.
    FMOD_RESULT m_LoadResult = FMOD_OK;
    bool m_LoadInProgress = false; // the worker decodes it now, outside the lock
    // Set when release() arrives in the middle of a load. The worker then deletes the sound
    // instead of publishing it.
    bool m_ReleaseRequested = false;
    void* m_UserData = nullptr;
    FMOD_SOUND_NONBLOCKCALLBACK m_NonBlockCallback = nullptr;
    FMOD_SOUND_PCMREADCALLBACK m_ReadCallback = nullptr;
    FMOD_SOUND_PCMSETPOSCALLBACK m_SetPositionCallback = nullptr;
    // Filled for loads left to the worker; a sound decoded inside createSound() leaves it at its
    // defaults.
    LoadRequest m_Request;

    // Streams: a decoder and a ring of decoded frames the mixer consumes.
    std::vector<uint8_t> m_FileBytes;
    // The worker uses this outside the lock while m_DecoderBusy is set, so the object must not be
    // destroyed or replaced in that time. It is declared after m_FileBytes so that it goes before
    // the bytes it reads.
    std::unique_ptr<Decoder> m_Decoder;
    // Interleaved floats, kStreamRingFrames frames long, allocated by Adopt() for streams.
    std::vector<float> m_Ring;
    uint64_t m_RingRead = 0;  // absolute frames consumed
    uint64_t m_RingWrite = 0; // absolute frames decoded
    // The frame of the sound that m_RingRead stands for. It wraps at the loop end while the ring
    // counters run on, and getPosition() reports it.
    uint64_t m_RingReadSoundFrame = 0;
    uint64_t m_DecodeSoundFrame = 0;
    // The last read came up short. Frames already in the ring still play; a channel that does not
    // loop ends once they are used up.
    bool m_DecoderEnded = false;
    // Raised by the worker under the lock when it picks the stream and lowered when the frames are
    // stored. release() waits for it.
    bool m_DecoderBusy = false;
    // A seek asked for by setPosition() or a restart in playSound(). The worker carries it out,
    // since seeking the decoder must not race with a read.
    bool m_SeekPending = false;
    uint64_t m_SeekFrame = 0;
    // The one channel draining the ring. Two readers would steal frames from each other, so
    // playSound() ends the old one first.
    SoftChannel* m_StreamChannel = nullptr;
};

// ---- Channels ----

class SoftChannel : public FMOD::Channel
{
public:
    SoftChannel(SoftSystem& system, SoftSound* sound) : m_System(system), m_Sound(sound) {}
    ~SoftChannel() override = default;

    FMOD_RESULT stop() override;
    FMOD_RESULT isPlaying(bool* playing) override;
    FMOD_RESULT getCurrentSound(FMOD::Sound** sound) override;
    FMOD_RESULT setCallback(FMOD_CHANNEL_CALLBACK callback) override;
    FMOD_RESULT setUserData(void* userData) override;
    FMOD_RESULT getUserData(void** userData) override;
    FMOD_RESULT setPaused(bool paused) override;
    FMOD_RESULT getPaused(bool* paused) override;
    FMOD_RESULT setVolume(float volume) override;
    FMOD_RESULT getVolume(float* volume) override;
    FMOD_RESULT setFrequency(float frequency) override;
    FMOD_RESULT getFrequency(float* frequency) override;
    FMOD_RESULT setPan(float pan) override;
    FMOD_RESULT getPan(float* pan) override;
    FMOD_RESULT setMute(bool mute) override;
    FMOD_RESULT getMute(bool* mute) override;
    FMOD_RESULT setPriority(int priority) override;
    FMOD_RESULT getPriority(int* priority) override;
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT unit) override;
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT unit) override;
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo) override;
    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo) override;
    FMOD_RESULT setMode(FMOD_MODE mode) override;
    FMOD_RESULT getMode(FMOD_MODE* mode) override;
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group) override;
    FMOD_RESULT getChannelGroup(FMOD::ChannelGroup** group) override;
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties) override;
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties) override;
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity) override;
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity) override;
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation) override;
    FMOD_RESULT get3DConeOrientation(FMOD_VECTOR* orientation) override;
    FMOD_RESULT set3DDopplerLevel(float level) override;
    FMOD_RESULT get3DDopplerLevel(float* level) override;
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance) override;
    FMOD_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance) override;
    FMOD_RESULT set3DPanLevel(float level) override;
    FMOD_RESULT get3DPanLevel(float* level) override;
    FMOD_RESULT set3DSpread(float angle) override;
    FMOD_RESULT get3DSpread(float* angle) override;

    SoftSystem& m_System;
    // Not null for as long as m_Ended is false, which is why calls that passed CHANNEL_LOCK use it
    // without a check. EndChannel() clears it because the sound may be deleted before the channel
    // is.
    SoftSound* m_Sound;
    bool m_Ended = false;
    bool m_Paused = false;
    bool m_Mute = false;
    float m_Volume = 1.0f;
    // Playback rate in Hz. Divided by the output rate it gives the step through the sound per
    // output frame.
    float m_Frequency = 0.0f;
    float m_Pan = 0.0f;
    int m_Priority = 128;
    FMOD_MODE m_Mode = 0;
    double m_Position = 0.0; // sample sounds: frame; streams: fraction past the ring's read frame
    // Absolute times on the system's DSP clock, in output frames, one slot per delay type.
    uint64_t m_Delay[FMOD_DELAYTYPE_MAX] = {};
    bool m_DelaySet[FMOD_DELAYTYPE_MAX] = {};
    // Null means the master group; releasing a group sets its channels back to null.
    SoftGroup* m_Group = nullptr;
    FMOD_REVERB_CHANNELPROPERTIES m_Reverb = {};
    FMOD_VECTOR m_Position3D = {0, 0, 0};
    FMOD_VECTOR m_Velocity3D = {0, 0, 0};
    FMOD_VECTOR m_Cone = {0, 0, 1};
    // Scales both velocities before the pitch shift is worked out, so 0 turns Doppler off.
    float m_Doppler = 1.0f;
    // Within this distance a 3D sound plays at full volume; beyond it the gain falls as minimum
    // over distance.
    float m_MinDistance = 1.0f;
    // Past this distance the gain stops falling and stays at minimum over maximum; the sound is
    // not cut.
    float m_MaxDistance = 10000.0f;
    // How far 3D replaces the plain volume, pan and pitch: 1 is fully positional, 0 ignores the
    // position.
    float m_PanLevel = 1.0f;
    float m_Spread = 0.0f;
    // Run once, from the update() that follows the end of the play, whatever ended it.
    FMOD_CHANNEL_CALLBACK m_Callback = nullptr;
    void* m_UserData = nullptr;
};

float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Finite(float v)
{
    return std::isfinite(v);
}

// ---- The system ----

class SoftSystem : public FMOD::System
{
public:
    SoftSystem() : m_Master(*this, true) {}
    // The threads must be joined before their std::thread members are destroyed, or the program
    // terminates. After release() this is a second close(), which returns at once.
    ~SoftSystem() override { close(); }

    // Fixed once init() has run, because the device and the set of threads are chosen from it
    // there.
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output) override
    {
        if (m_Initialized)
            return FMOD_ERR_INITIALIZED;
        if (output < FMOD_OUTPUTTYPE_AUTODETECT || output > FMOD_OUTPUTTYPE_LOOPBACK)
            return FMOD_ERR_INVALID_PARAM;
        m_Output = output;
        return FMOD_OK;
    }
    // After init() this is the output really in use: autodetect has become either OpenAL or no
    // sound.
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output) override
    {
        if (output == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *output = m_Output;
        return FMOD_OK;
    }
    // Must come before init(), which opens the device and sizes the buffers from these two values.
    FMOD_RESULT setSoftwareFormat(int sampleRate, int numOutputChannels) override
    {
        if (m_Initialized)
            return FMOD_ERR_INITIALIZED;
        if (sampleRate < 8000 || sampleRate > 192000 ||
            !(numOutputChannels == 1 || numOutputChannels == 2 || numOutputChannels == 4 || numOutputChannels == 6 ||
              numOutputChannels == 8))
            return FMOD_ERR_INVALID_PARAM;
        // Layouts above two channels are accepted, but MixChannel() adds into the first two
        // outputs only; the others stay at the zero MixBlock() wrote.
        m_Rate = sampleRate;
        m_OutChannels = numOutputChannels;
        return FMOD_OK;
    }
    // Each pointer is optional. The format is float whatever the device, since that is what the
    // mixer sums in.
    FMOD_RESULT getSoftwareFormat(int* sampleRate, FMOD_SOUND_FORMAT* format, int* numOutputChannels) override
    {
        if (sampleRate)
            *sampleRate = m_Rate;
        if (format)
            *format = FMOD_SOUND_FORMAT_PCMFLOAT;
        if (numOutputChannels)
            *numOutputChannels = m_OutChannels;
        return FMOD_OK;
    }
    FMOD_RESULT getDSPBufferSize(unsigned int* bufferLength, int* numBuffers) override
    {
        if (bufferLength)
            *bufferLength = kBlockFrames;
        if (numBuffers)
            *numBuffers = OpenAlOutput::kBufferCount;
        return FMOD_OK;
    }
    FMOD_RESULT setFileSystem(FMOD_FILE_OPENCALLBACK open, FMOD_FILE_CLOSECALLBACK close, FMOD_FILE_READCALLBACK read,
                              FMOD_FILE_SEEKCALLBACK seek) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // All four or none: a partial set could not read a file.
        if ((open == nullptr) != (read == nullptr) || (open == nullptr) != (close == nullptr) ||
            (open == nullptr) != (seek == nullptr))
            return FMOD_ERR_INVALID_PARAM;
        // These replace standard file access in ReadFile(). Passing four nulls brings standard
        // access back.
        m_FileOpen = open;
        m_FileClose = close;
        m_FileRead = read;
        m_FileSeek = seek;
        return FMOD_OK;
    }
    FMOD_RESULT init(int maxChannels, unsigned int, void*) override;
    FMOD_RESULT close() override;
    // Frees the system together with its sounds, channels and groups, so the caller's pointers to
    // any of them end here.
    FMOD_RESULT release() override
    {
        close();
        delete this;
        return FMOD_OK;
    }
    FMOD_RESULT update() override;
    // The clock counts output frames mixed. It is split the way setDelay() takes it: 0x100000005
    // gives hi 1 and lo 5, so a caller can read it, add frames across 64 bits and schedule a
    // start.
    FMOD_RESULT getDSPClock(unsigned int* hi, unsigned int* lo) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (hi)
            *hi = static_cast<unsigned int>(m_Clock >> 32);
        if (lo)
            *lo = static_cast<unsigned int>(m_Clock);
        return FMOD_OK;
    }
    FMOD_RESULT createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                            FMOD::Sound** sound) override;
    // A stream is an ordinary createSound() with one more flag, so the same checks apply.
    FMOD_RESULT createStream(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                             FMOD::Sound** sound) override
    {
        return createSound(nameOrData, mode | FMOD_CREATESTREAM, exinfo, sound);
    }
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelIndex, FMOD::Sound* sound, bool paused,
                          FMOD::Channel** channel) override;
    // Paused channels and those waiting for a start delay are counted too, as they stay in the
    // active list until they end.
    FMOD_RESULT getChannelsPlaying(int* channels) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (channels)
            *channels = static_cast<int>(m_Active.size());
        return FMOD_OK;
    }
    // The name is ignored. The group belongs to m_Groups and lives until its release() or the end
    // of the system.
    FMOD_RESULT createChannelGroup(const char*, FMOD::ChannelGroup** group) override
    {
        if (group == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto made = std::make_unique<SoftGroup>(*this, false);
        // Set before anyone can see the group, so its gain includes the master's from the first
        // block.
        made->m_Parent = &m_Master;
        *group = made.get();
        m_Groups.push_back(std::move(made));
        return FMOD_OK;
    }
    // No lock is needed: the master is a member, so its address stays the same for the system's
    // whole life.
    FMOD_RESULT getMasterChannelGroup(FMOD::ChannelGroup** group) override
    {
        if (group == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *group = &m_Master;
        return FMOD_OK;
    }
    // There is one listener, number 0. A null vector leaves the previous value in place, so
    // position and orientation can be set separately.
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up) override
    {
        if (listener != 0)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (position)
            m_ListenerPosition = *position;
        if (velocity)
            m_ListenerVelocity = *velocity;
        // Forward and up are used as given: MixChannel() crosses them without normalising, so they
        // should be unit length and at right angles for the pan to reach its full range.
        if (forward)
            m_ListenerForward = *forward;
        if (up)
            m_ListenerUp = *up;
        return FMOD_OK;
    }
    FMOD_RESULT getRecordNumDrivers(int* numDrivers) override;
    FMOD_RESULT recordStart(int driver, FMOD::Sound* sound, bool loop) override;
    FMOD_RESULT recordStop(int driver) override;
    // In frames of the sound being recorded. The value stays after recording stops, so the caller
    // can still learn how much was captured.
    FMOD_RESULT getRecordPosition(int driver, unsigned int* position) override
    {
        if (driver != 0 || position == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        *position = static_cast<unsigned int>(m_RecordPosition);
        return FMOD_OK;
    }
    // Turns false by itself when a recording that does not loop meets the first frame that no
    // longer fits.
    FMOD_RESULT isRecording(int driver, bool* recording) override
    {
        if (driver != 0 || recording == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        *recording = m_RecordSound != nullptr;
        return FMOD_OK;
    }
    FMOD_RESULT mixManual(unsigned int frames, float* out) override;
    FMOD_RESULT setUserData(void* userData) override
    {
        m_UserData = userData;
        return FMOD_OK;
    }
    FMOD_RESULT getUserData(void** userData) override
    {
        if (userData == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *userData = m_UserData;
        return FMOD_OK;
    }

    // ---- Inner workings (lock held unless said) ----
    void EndChannel(SoftChannel* channel);
    void MixBlock(float* out, unsigned int frames);
    void MixChannel(SoftChannel& channel, float* out, unsigned int frames);
    void PullRecord(unsigned int frames);
    // Without the lock: decodes what a request asks.
    FMOD_RESULT Load(const LoadRequest& request, LoadedSound* loaded);
    FMOD_RESULT ReadFile(const LoadRequest& request, std::vector<uint8_t>* bytes);
    FMOD_RESULT Decode(const LoadRequest& request, const uint8_t* data, size_t size, LoadedSound* loaded, int depth);
    // Worker: one pass of loads and refills; false when nothing was done.
    bool WorkOnce();
    void WorkerLoop();
    void MixerLoop();
    // May be called with or without the lock. A notification that arrives while the worker is not
    // waiting is lost, which costs at most the 5 ms of its timed wait.
    void Wake() { m_WorkerWake.notify_all(); }

    // Not recursive: a method that has taken it may call the inner helpers, which expect it held,
    // but not another public method that locks.
    std::mutex m_Mutex;
    SoftGroup m_Master;
    std::vector<std::unique_ptr<SoftGroup>> m_Groups;
    bool m_Initialized = false;
    FMOD_OUTPUTTYPE m_Output = FMOD_OUTPUTTYPE_AUTODETECT;
    int m_Rate = kDefaultRate;
    int m_OutChannels = 2;
    int m_MaxChannels = kKitMaxChannels;
    // Output frames mixed so far. Only MixBlock() advances it, so with manual output time stands
    // still between calls.
    uint64_t m_Clock = 0;
    // A channel moves through three lists: here while it plays or waits, m_Ended until update()
    // runs its callback, then m_Retired until the following update() deletes it.
    std::vector<SoftChannel*> m_Active;
    std::vector<SoftChannel*> m_Ended;
    // Keeps the object alive for one more update, so a caller may still query a channel it has
    // just been told about.
    std::vector<SoftChannel*> m_Retired;
    std::vector<SoftSound*> m_Sounds;        // top-level sounds alive
    std::deque<SoftSound*> m_LoadQueue;      // non-blocking loads not started
    std::vector<SoftSound*> m_FinishedLoads; // to publish in update()
    // One block for loopback output, where blocks are mixed whole whatever number of frames the
    // caller asks for.
    std::vector<float> m_Scratch;
    FMOD_VECTOR m_ListenerPosition = {0, 0, 0};
    FMOD_VECTOR m_ListenerVelocity = {0, 0, 0};
    FMOD_VECTOR m_ListenerForward = {0, 0, 1};
    FMOD_VECTOR m_ListenerUp = {0, 1, 0};
    FMOD_FILE_OPENCALLBACK m_FileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK m_FileClose = nullptr;
    FMOD_FILE_READCALLBACK m_FileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK m_FileSeek = nullptr;
    void* m_UserData = nullptr;

    // Recording.
    SoftSound* m_RecordSound = nullptr;
    bool m_RecordLoop = false;
    uint64_t m_RecordPosition = 0;
    // When set, it supplies the recorded frames in place of the capture device.
    RecordSource m_RecordSource;
    OpenAlCapture m_Capture;

    // Threads.
    bool m_WorkerEnabled = true;
    std::thread m_Worker;
    std::thread m_Mixer;
    // Atomic because the thread loops test it without holding the mutex.
    std::atomic<bool> m_Quit{false};
    std::condition_variable m_WorkerWake;
    OpenAlOutput m_OpenAl;
};

// ---- System: life ----

FMOD_RESULT SoftSystem::init(int maxChannels, unsigned int, void*)
{
    if (m_Initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxChannels < 1)
        return FMOD_ERR_INVALID_PARAM;
    // Larger requests are cut to 256 without an error, which keeps the active list within the
    // array in MixBlock().
    m_MaxChannels = std::min(maxChannels, kKitMaxChannels);
    if (m_Output == FMOD_OUTPUTTYPE_OPENAL || m_Output == FMOD_OUTPUTTYPE_AUTODETECT)
    {
        if (!m_OpenAl.Open(false, m_Rate, m_OutChannels))
        {
            // An explicit request for OpenAL fails here, while autodetect carries on in silence.
            // The mixer thread then runs on a timer, so channels still advance, end and call back.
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
    // Cleared here so that a system can be opened again after close().
    m_Quit = false;
    m_Initialized = true;
    // Threads start last: they read the rate, the output type and the device, all of which are
    // settled above.
    if (m_WorkerEnabled)
        m_Worker = std::thread([this] { WorkerLoop(); });
    // Manual and loopback outputs get no mixer thread; their blocks are mixed inside mixManual()
    // on the caller's thread.
    if (m_Output == FMOD_OUTPUTTYPE_OPENAL || m_Output == FMOD_OUTPUTTYPE_NOSOUND)
        m_Mixer = std::thread([this] { MixerLoop(); });
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::close()
{
    if (!m_Initialized)
        return FMOD_OK;
    // Set before the wake, so that a worker roused by it sees the flag and leaves its loop.
    m_Quit = true;
    Wake();
    // Both joins come before the lock is taken: the threads need the mutex to finish their pass,
    // so joining while holding it would hang.
    if (m_Mixer.joinable())
        m_Mixer.join();
    if (m_Worker.joinable())
        m_Worker.join();
    // Closed after the mixer has gone, since that thread queues blocks to the device.
    m_OpenAl.Close();
    m_Capture.Close();
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Channels and pending loads are dropped without their callbacks; callers that rely on an end
    // callback must stop and update before closing.
    for (SoftChannel* channel : m_Active)
        delete channel;
    for (SoftChannel* channel : m_Ended)
        delete channel;
    for (SoftChannel* channel : m_Retired)
        delete channel;
    m_Active.clear();
    m_Ended.clear();
    m_Retired.clear();
    // Entries of a bank are not in this list; the destructor of their base frees them.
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
    // The lists are swapped into locals under the lock and handled after it is let go. Callbacks
    // may therefore call back into the kit, which would hang on the mutex otherwise.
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
            // Set before the callback runs, so a caller can play the sound from inside its load
            // callback.
            sound->m_OpenState = sound->m_LoadResult == FMOD_OK ? FMOD_OPENSTATE_READY : FMOD_OPENSTATE_ERROR;
            // Entries of a bank follow the state of their base; they have no load of their own.
            for (SoftSound* sub : sound->m_Subs)
                sub->m_OpenState = sound->m_OpenState;
        }
    }
    // Channels whose end callbacks ran in the previous update: nobody holds them now.
    for (SoftChannel* channel : retired)
        delete channel;
    // Failed loads are reported as well, with their result code. The sound still exists then and
    // the caller has to release it.
    for (SoftSound* sound : finished)
        if (sound->m_NonBlockCallback != nullptr)
            sound->m_NonBlockCallback(sound, sound->m_LoadResult);
    // The channel already counts as ended: isPlaying() says false and most calls are refused, but
    // its user data can still be read.
    for (SoftChannel* channel : ended)
        if (channel->m_Callback != nullptr)
            channel->m_Callback(channel, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Retired only after the callbacks, so these channels are deleted by the next update() rather
    // than under the feet of the code they just called.
    m_Retired.insert(m_Retired.end(), ended.begin(), ended.end());
    return FMOD_OK;
}

void SoftSystem::EndChannel(SoftChannel* channel)
{
    // A play can be ended from several places, such as stop(), the mixer or a stolen channel. The
    // second call must not queue it again, or its callback and deletion would happen twice.
    if (channel->m_Ended)
        return;
    channel->m_Ended = true;
    auto it = std::find(m_Active.begin(), m_Active.end(), channel);
    // This changes m_Active, so loops that may end channels walk a copy of the list.
    if (it != m_Active.end())
        m_Active.erase(it);
    // Lets the stream be played again. The comparison leaves the pointer alone if another channel
    // holds the stream.
    if (channel->m_Sound != nullptr && channel->m_Sound->m_StreamChannel == channel)
        channel->m_Sound->m_StreamChannel = nullptr;
    // From here the sound can be released without this channel pointing to freed memory.
    channel->m_Sound = nullptr;
    m_Ended.push_back(channel);
}

// ---- Loading ----

FMOD_RESULT SoftSystem::ReadFile(const LoadRequest& request, std::vector<uint8_t>* bytes)
{
    // Both are in bytes and let one sound be read out of a larger file; a length of 0 means up to
    // the end.
    const unsigned int offset = request.haveExinfo ? request.exinfo.fileoffset : 0;
    const unsigned int length = request.haveExinfo ? request.exinfo.length : 0;
    if (m_FileOpen != nullptr)
    {
        unsigned int size = 0;
        void* handle = nullptr;
        if (m_FileOpen(request.name.c_str(), &size, &handle) != FMOD_OK)
            return FMOD_ERR_FILE_NOTFOUND;
        FMOD_RESULT result = FMOD_OK;
        // An offset equal to the size passes and yields no bytes; Load() then reports a bad file.
        if (offset > size)
            result = FMOD_ERR_FILE_EOF;
        else
        {
            // The length is cut to what is there: in a file of 1000 bytes, offset 200 with length
            // 900 gives 800. The subtraction cannot wrap because the offset was checked first.
            size_t want = length != 0 ? std::min<size_t>(length, size - offset) : size - offset;
            if (want > kMaxFileBytes)
                result = FMOD_ERR_MEMORY;
            else if (m_FileSeek(handle, offset) != FMOD_OK)
                result = FMOD_ERR_FILE_BAD;
            else
            {
                bytes->resize(want);
                unsigned int read = 0;
                // An error that still delivered bytes is accepted, as some readers signal the end
                // of the file that way; what matters is the count.
                if (m_FileRead(handle, bytes->data(), static_cast<unsigned int>(want), &read) != FMOD_OK && read == 0)
                    result = FMOD_ERR_FILE_BAD;
                bytes->resize(read);
            }
        }
        // Reached on every path once the open succeeded, so a handle is never left behind.
        m_FileClose(handle);
        return result;
    }
    FILE* file = std::fopen(request.name.c_str(), "rb");
    if (file == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    FMOD_RESULT result = FMOD_OK;
    // The failure value of ftell is negative and must be tested before the cast, which would turn
    // it into a huge size.
    if (size < 0 || static_cast<unsigned long>(size) < offset)
        result = FMOD_ERR_FILE_EOF;
    else
    {
        size_t want = length != 0 ? std::min<size_t>(length, static_cast<size_t>(size) - offset)
                                  : static_cast<size_t>(size) - offset;
        if (want > kMaxFileBytes)
            result = FMOD_ERR_MEMORY;
        else
        {
            bytes->resize(want);
            std::fseek(file, static_cast<long>(offset), SEEK_SET);
            // A short read trims the buffer to what arrived, so the decoder does not see zero
            // padding as data.
            bytes->resize(std::fread(bytes->data(), 1, want, file));
        }
    }
    std::fclose(file);
    return result;
}

// Decodes a user PCM source through its read callback.
class CallbackDecoder : public Decoder
{
public:
    // The sound pointer is handed to the callbacks so that they can tell which source is asking.
    // The sound owns this decoder, so the pointer outlives it.
    CallbackDecoder(FMOD::Sound* sound, FMOD_SOUND_PCMREADCALLBACK read, FMOD_SOUND_PCMSETPOSCALLBACK setPosition,
                    FMOD_SOUND_FORMAT format, int channels, int rate, uint64_t length)
        : m_Sound(sound), m_ReadCallback(read), m_SetPositionCallback(setPosition), m_Format(format)
    {
        m_Channels = channels;
        m_Rate = rate;
        m_Length = length;
    }
    // Runs on whichever thread is decoding: the worker for refills, or the caller of createSound()
    // for the first buffer.
    size_t Read(float* out, size_t frames) override
    {
        // Cuts the read at the declared length: with 10000 frames and the cursor at 8192, a
        // request for 4096 gives 1808. That short count is what marks the end for the refill code.
        // A length of 0 means no end.
        if (m_Length != 0)
            frames = std::min<uint64_t>(frames, m_Length - std::min(m_Length, m_Cursor));
        if (frames == 0)
            return 0;
        const size_t bytes = frames * m_Channels * BytesPerSample(m_Format);
        // Zeroed before each call, so a callback that writes less than asked, or a missing one,
        // gives silence instead of the previous block.
        m_Bytes.assign(bytes, 0);
        if (m_ReadCallback != nullptr)
            m_ReadCallback(m_Sound, m_Bytes.data(), static_cast<unsigned int>(bytes));
        PcmToFloat(m_Format, m_Bytes.data(), out, frames * m_Channels);
        // Keep user data finite: the mixer adds it into every output.
        for (size_t i = 0; i < frames * m_Channels; ++i)
            if (!std::isfinite(out[i]))
                out[i] = 0.0f;
        m_Cursor += frames;
        return frames;
    }
    bool Seek(uint64_t frame) override
    {
        m_Cursor = frame;
        // The callback is optional; a source without one simply goes on producing from wherever it
        // stands.
        if (m_SetPositionCallback != nullptr)
            m_SetPositionCallback(m_Sound, 0, static_cast<unsigned int>(frame), FMOD_TIMEUNIT_PCM);
        return true;
    }

private:
    FMOD::Sound* m_Sound;
    FMOD_SOUND_PCMREADCALLBACK m_ReadCallback;
    FMOD_SOUND_PCMSETPOSCALLBACK m_SetPositionCallback;
    FMOD_SOUND_FORMAT m_Format;
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Cursor = 0;
};

FMOD_RESULT SoftSystem::Decode(const LoadRequest& request, const uint8_t* data, size_t size, LoadedSound* loaded,
                               int depth)
{
    const FMOD_MODE mode = request.mode;
    const FMOD_SOUND_TYPE suggested = request.haveExinfo ? request.exinfo.suggestedsoundtype : FMOD_SOUND_TYPE_UNKNOWN;
    // Raw data has no header, so the format, channel count and rate must all come from exinfo.
    if ((mode & FMOD_OPENRAW) != 0)
    {
        const FMOD_CREATESOUNDEXINFO& info = request.exinfo;
        const int bytes = BytesPerSample(info.format);
        if (!request.haveExinfo || bytes == 0 || info.numchannels < 1 || info.numchannels > kMaxSoundChannels ||
            info.defaultfrequency <= 0)
            return FMOD_ERR_INVALID_PARAM;
        loaded->type = FMOD_SOUND_TYPE_RAW;
        loaded->format = loaded->storedFormat = info.format;
        loaded->channels = info.numchannels;
        loaded->bits = bytes * 8;
        loaded->rate = info.defaultfrequency;
        // A trailing partial frame is dropped: 10 bytes of 16-bit stereo make 2 frames of 4 bytes.
        // The stored PCM is cut to match, so its size is a whole number of frames.
        const size_t frameBytes = static_cast<size_t>(bytes) * info.numchannels;
        loaded->length = size / frameBytes;
        loaded->pcm.assign(data, data + loaded->length * frameBytes);
        return loaded->length > 0 ? FMOD_OK : FMOD_ERR_FILE_BAD;
    }
    // The type comes from the bytes, not from the file name.
    const FMOD_SOUND_TYPE detected = SniffType(data, size);
    // A suggested type is a demand, not a hint: different content is refused even if it could be
    // decoded.
    if (suggested != FMOD_SOUND_TYPE_UNKNOWN && suggested != detected)
        return FMOD_ERR_FORMAT;
    // AAC is recognised but there is no decoder for it here, so it gets the same answer as unknown
    // data.
    if (detected == FMOD_SOUND_TYPE_UNKNOWN || detected == FMOD_SOUND_TYPE_AAC)
        return FMOD_ERR_FORMAT;
    loaded->type = detected;
    if (detected == FMOD_SOUND_TYPE_BANK)
    {
        // A bank holds whole sounds, never banks: one level only.
        if (depth > 0)
            return FMOD_ERR_FILE_BAD;
        std::vector<BankEntry> entries;
        FMOD_RESULT result = ParseBank(data, size, &entries);
        if (result != FMOD_OK)
            return result;
        LoadRequest inner = request;
        // The suggestion described the bank itself. Left in place it would make every entry fail
        // the type check.
        inner.exinfo.suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
        loaded->subs.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // Each entry is decoded as a file of its own with the same mode flags, so the entries
            // of a streamed bank become streams.
            result = Decode(inner, data + entries[i].offset, entries[i].size, &loaded->subs[i], depth + 1);
            // An unknown format inside a bank means the bank is broken, not that the caller picked
            // a wrong file type. One failing entry fails the whole load.
            if (result != FMOD_OK)
                return result == FMOD_ERR_FORMAT ? FMOD_ERR_FILE_BAD : result;
            // A stream inside a bank decodes from the bank's copy of the bytes.
            if (loaded->subs[i].decoder != nullptr)
            {
                // The decoder opened by the inner call still points into the bank's buffer, which
                // will go away. A second one is opened over this entry's own copy.
                loaded->subs[i].fileBytes.assign(data + entries[i].offset, data + entries[i].offset + entries[i].size);
                FMOD_RESULT reopen = FMOD_OK;
                loaded->subs[i].decoder = OpenDecoder(loaded->subs[i].type, loaded->subs[i].fileBytes.data(),
                                                      loaded->subs[i].fileBytes.size(), &reopen);
                if (reopen != FMOD_OK)
                    return FMOD_ERR_FILE_BAD;
            }
        }
        return FMOD_OK;
    }
    const bool stream = (mode & FMOD_CREATESTREAM) != 0;
    // A WAV sample skips the decoder and keeps its native samples, which saves memory against
    // floats: 16-bit data takes half.
    if (detected == FMOD_SOUND_TYPE_WAV && !stream)
    {
        WavInfo info;
        FMOD_RESULT result = ParseWav(data, size, &info);
        if (result != FMOD_OK)
            return result;
        loaded->format = loaded->storedFormat = info.format;
        loaded->channels = info.channels;
        loaded->bits = info.bits;
        loaded->rate = info.rate;
        const size_t frameBytes = static_cast<size_t>(info.channels) * BytesPerSample(info.format);
        loaded->length = info.dataBytes / frameBytes;
        if (info.format == FMOD_SOUND_FORMAT_PCM32)
        {
            // 32-bit integers are kept as floats: the mixer reads four formats only.
            loaded->format = loaded->storedFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
            // A 32-bit integer and a float are both 4 bytes, so the byte count carries over
            // unchanged.
            loaded->pcm.resize(info.dataBytes);
            PcmToFloat(FMOD_SOUND_FORMAT_PCM32, data + info.dataOffset, reinterpret_cast<float*>(loaded->pcm.data()),
                       info.dataBytes / 4);
        }
        else
            loaded->pcm.assign(data + info.dataOffset, data + info.dataOffset + loaded->length * frameBytes);
        return loaded->length > 0 ? FMOD_OK : FMOD_ERR_FILE_BAD;
    }
    FMOD_RESULT result = FMOD_OK;
    // Everything else goes through a decoder, including a WAV opened as a stream.
    std::unique_ptr<Decoder> decoder = OpenDecoder(detected, data, size, &result);
    if (decoder == nullptr)
        return result;
    loaded->channels = decoder->Channels();
    loaded->rate = decoder->Rate();
    // Decoders deliver floats, so 32 bits are reported whatever the source had.
    loaded->bits = 32;
    const bool compressed = (mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0;
    const FMOD_SOUND_FORMAT encoded =
        detected == FMOD_SOUND_TYPE_MPEG
            ? FMOD_SOUND_FORMAT_MPEG
            : (detected == FMOD_SOUND_TYPE_OGGVORBIS ? FMOD_SOUND_FORMAT_VORBIS : FMOD_SOUND_FORMAT_TRACKER);
    if (stream)
    {
        // The reported format names the encoding, while the ring holds floats in any case.
        loaded->format = detected == FMOD_SOUND_TYPE_WAV ? FMOD_SOUND_FORMAT_PCMFLOAT : encoded;
        loaded->storedFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
        loaded->length = decoder->LengthFrames();
        // Nothing is decoded yet. The decoder still reads the buffer passed in, so the caller of
        // this method must reopen it over bytes that last.
        loaded->decoder = std::move(decoder);
        return FMOD_OK;
    }
    // Samples (and compressed samples, which report their encoded format) decode at open.
    std::vector<float> frames;
    std::vector<float> block(static_cast<size_t>(4096) * loaded->channels);
    // The bound is 86.4 million frames, or 30 minutes at 48000 Hz. A longer sound is cut there,
    // not refused; being tested before each block, the cut may overshoot by up to one block.
    while (frames.size() / loaded->channels < kMaxDecodedFrames)
    {
        size_t got = decoder->Read(block.data(), 4096);
        if (got == 0)
            break;
        frames.insert(frames.end(), block.begin(), block.begin() + got * loaded->channels);
    }
    // A decoder that broke off midway fails the load, rather than leaving a sound that stops
    // early.
    if (decoder->Failed() || frames.empty())
        return FMOD_ERR_FILE_BAD;
    // A compressed sample is kept as floats like any other; the flag only changes the format it
    // reports.
    loaded->format = compressed ? encoded : FMOD_SOUND_FORMAT_PCMFLOAT;
    loaded->storedFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
    loaded->length = frames.size() / loaded->channels;
    loaded->pcm.resize(frames.size() * sizeof(float));
    std::memcpy(loaded->pcm.data(), frames.data(), loaded->pcm.size());
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::Load(const LoadRequest& request, LoadedSound* loaded)
{
    if ((request.mode & FMOD_OPENUSER) != 0)
    {
        const FMOD_CREATESOUNDEXINFO& info = request.exinfo;
        const int bytes = BytesPerSample(info.format);
        // BytesPerSample() gives 0 for a format without a fixed sample size, so encoded formats
        // are refused here.
        if (!request.haveExinfo || bytes == 0 || info.numchannels < 1 || info.numchannels > kMaxSoundChannels ||
            info.defaultfrequency <= 0 || info.length == 0)
            return FMOD_ERR_INVALID_PARAM;
        // Computed in 64 bits, since frames times channels times bytes can exceed 32 bits.
        if (static_cast<uint64_t>(info.length) * info.numchannels * bytes > kMaxFileBytes)
            return FMOD_ERR_MEMORY;
        loaded->type = FMOD_SOUND_TYPE_USER;
        loaded->format = loaded->storedFormat = info.format;
        loaded->channels = info.numchannels;
        loaded->bits = bytes * 8;
        loaded->rate = info.defaultfrequency;
        // For a user sound exinfo's length counts frames; for a sound in memory the same field
        // counts bytes.
        loaded->length = info.length;
        // A sample gets a zeroed buffer for createSound() to fill through the read callback. A
        // stream gets none: Adopt() builds a CallbackDecoder for it instead.
        if ((request.mode & FMOD_CREATESTREAM) == 0)
            loaded->pcm.assign(static_cast<size_t>(info.length) * info.numchannels * bytes, 0);
        return FMOD_OK;
    }
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if ((request.mode & FMOD_OPENMEMORY) != 0)
    {
        data = request.memory;
        // createSound() has already checked that exinfo is present with a length other than 0 for
        // memory sounds.
        size = request.exinfo.length;
    }
    else
    {
        FMOD_RESULT result = ReadFile(request, &bytes);
        if (result != FMOD_OK)
            return result;
        data = bytes.data();
        size = bytes.size();
    }
    if (size == 0)
        return FMOD_ERR_FILE_BAD;
    FMOD_RESULT result = Decode(request, data, size, loaded, 0);
    if (result != FMOD_OK)
        return result;
    // Banks do not come through here: their own decoder is null, and Decode() has already given
    // each streamed entry its copy.
    if (loaded->decoder != nullptr)
    {
        // The stream's decoder reads its own copy: the file buffer or the caller's memory goes.
        loaded->fileBytes.assign(data, data + size);
        loaded->decoder = OpenDecoder(loaded->type, loaded->fileBytes.data(), loaded->fileBytes.size(), &result);
        if (result != FMOD_OK)
            return FMOD_ERR_FILE_BAD;
    }
    return FMOD_OK;
}

// Takes over a finished load under the lock. The buffers are moved, so this stays quick while the
// mixer waits, and the loaded object is left empty.
void SoftSound::Adopt(LoadedSound& loaded)
{
    m_Type = loaded.type;
    m_Format = loaded.format;
    m_StoredFormat = loaded.storedFormat;
    m_Channels = loaded.channels;
    m_Bits = loaded.bits;
    // A bank has no rate, so it keeps the default; millisecond conversions divide by this value
    // and need it above 0.
    if (loaded.rate > 0)
        m_Frequency = static_cast<float>(loaded.rate);
    m_Length = loaded.length;
    m_LoopStart = 0;
    m_LoopEnd = m_Length > 0 ? m_Length - 1 : 0;
    m_Pcm = std::move(loaded.pcm);
    // Moving a vector keeps its heap block, so the decoder's pointer into these bytes stays good
    // after the move.
    m_FileBytes = std::move(loaded.fileBytes);
    m_Decoder = std::move(loaded.decoder);
    // The user stream's decoder is made here and not in Load() because it needs this sound's
    // address and callbacks.
    if (m_Decoder == nullptr && (m_Mode & FMOD_CREATESTREAM) != 0 && m_Type == FMOD_SOUND_TYPE_USER)
        m_Decoder = std::make_unique<CallbackDecoder>(this, m_ReadCallback, m_SetPositionCallback, m_StoredFormat,
                                                      m_Channels, loaded.rate, m_Length);
    if (m_Decoder != nullptr)
        m_Ring.assign(static_cast<size_t>(kStreamRingFrames) * m_Channels, 0.0f);
    // Entries take the base's mode but stay in the loading state; whoever publishes the base must
    // set their state as well.
    for (LoadedSound& sub : loaded.subs)
    {
        SoftSound* child = new SoftSound(m_System, m_Mode);
        child->m_Parent = this;
        child->Adopt(sub);
        m_Subs.push_back(child);
    }
}

FMOD_RESULT SoftSystem::createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                    FMOD::Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    // The size field must match this build's structure, or the other fields could be read from the
    // wrong places.
    if (exinfo != nullptr && exinfo->cbsize != static_cast<int>(sizeof(FMOD_CREATESOUNDEXINFO)))
        return FMOD_ERR_INVALID_PARAM;
    // A user source has no file or data, so it alone may come without a name.
    if (nameOrData == nullptr && (mode & FMOD_OPENUSER) == 0)
        return FMOD_ERR_INVALID_PARAM;
    if ((mode & FMOD_OPENMEMORY) != 0 && (exinfo == nullptr || exinfo->length == 0))
        return FMOD_ERR_INVALID_PARAM;
    LoadRequest request;
    request.mode = mode;
    // Copied by value, so the caller's structure may go out of scope while a load waits in the
    // queue.
    if (exinfo != nullptr)
    {
        request.exinfo = *exinfo;
        request.haveExinfo = true;
    }
    if ((mode & FMOD_OPENMEMORY) != 0)
        request.memory = reinterpret_cast<const uint8_t*>(nameOrData);
    else if (nameOrData != nullptr)
        request.name = nameOrData;

    SoftSound* made = new SoftSound(*this, mode);
    if (exinfo != nullptr)
    {
        // Set before the load because the read callback is needed both for filling a user sample
        // and by the decoder Adopt() creates.
        made->m_UserData = exinfo->userdata;
        made->m_NonBlockCallback = exinfo->nonblockcallback;
        made->m_ReadCallback = exinfo->pcmreadcallback;
        made->m_SetPositionCallback = exinfo->pcmsetposcallback;
    }
    // Memory must be read before the call returns: the caller may free it.
    if ((mode & FMOD_NONBLOCKING) != 0 && (mode & FMOD_OPENMEMORY) == 0)
    {
        // Stored before the sound enters the queue; once the lock is released the worker may start
        // on it.
        made->m_Request = std::move(request);
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Listed as alive from the start, so close() frees it even if its load never ran.
        m_Sounds.push_back(made);
        m_LoadQueue.push_back(made);
        Wake();
        *sound = made;
        return FMOD_OK;
    }
    LoadedSound loaded;
    // Runs on the caller's thread without the lock, so the mixer keeps going during a long decode.
    FMOD_RESULT result = Load(request, &loaded);
    if (result != FMOD_OK)
    {
        // The sound is in no list yet, so a plain delete is enough.
        delete made;
        return result;
    }
    // An open-user sample is filled once by its read callback, before anyone can play it.
    if ((mode & FMOD_OPENUSER) != 0 && (mode & FMOD_CREATESTREAM) == 0 && made->m_ReadCallback != nullptr)
    {
        made->m_ReadCallback(made, loaded.pcm.data(), static_cast<unsigned int>(loaded.pcm.size()));
        // Values that are not finite are replaced by silence, because one of them would spoil the
        // sum for every channel in the block.
        if (loaded.storedFormat == FMOD_SOUND_FORMAT_PCMFLOAT)
        {
            float* samples = reinterpret_cast<float*>(loaded.pcm.data());
            for (size_t i = 0; i < loaded.pcm.size() / sizeof(float); ++i)
                if (!std::isfinite(samples[i]))
                    samples[i] = 0.0f;
        }
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    made->Adopt(loaded);
    // A memory sound opened without blocking is already decoded by now, but its completion still
    // goes through update(), so the callback comes at the usual moment.
    if ((mode & FMOD_NONBLOCKING) != 0)
    {
        made->m_LoadResult = FMOD_OK;
        m_FinishedLoads.push_back(made);
    }
    else
    {
        made->m_OpenState = FMOD_OPENSTATE_READY;
        for (SoftSound* sub : made->m_Subs)
            sub->m_OpenState = FMOD_OPENSTATE_READY;
    }
    m_Sounds.push_back(made);
    // A bank is not a stream itself. Its streamed entries start with empty rings that the worker
    // fills.
    if (made->IsStream())
    {
        // The guard above still expects to unlock the mutex at the end, so each branch has to lock
        // it again first.
        m_Mutex.unlock();
        // The first buffer of a blocking stream is ready when the call returns.
        if ((mode & FMOD_NONBLOCKING) == 0)
        {
            std::vector<float> block(static_cast<size_t>(kStreamRefillFrames) * made->m_Channels);
            size_t got = made->m_Decoder->Read(block.data(), kStreamRefillFrames);
            m_Mutex.lock();
            for (size_t f = 0; f < got; ++f)
                for (int c = 0; c < made->m_Channels; ++c)
                    made->m_Ring[((made->m_RingWrite + f) % kStreamRingFrames) * made->m_Channels + c] =
                        block[f * made->m_Channels + c];
            made->m_RingWrite += got;
            made->m_DecodeSoundFrame += got;
            // A short first read means the whole stream already sits in the ring.
            made->m_DecoderEnded = got < kStreamRefillFrames;
        }
        else
            m_Mutex.lock();
        Wake();
    }
    *sound = made;
    return FMOD_OK;
}

// ---- Worker ----

bool SoftSystem::WorkOnce()
{
    bool worked = false;
    // Loads, one at a time, decoded outside the lock.
    for (;;)
    {
        SoftSound* sound = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_LoadQueue.empty())
                break;
            sound = m_LoadQueue.front();
            m_LoadQueue.pop_front();
            // Tells release() that the worker holds the sound, so it must leave the deletion to
            // the code below.
            sound->m_LoadInProgress = true;
        }
        LoadedSound loaded;
        FMOD_RESULT result = Load(sound->m_Request, &loaded);
        std::lock_guard<std::mutex> lock(m_Mutex);
        sound->m_LoadInProgress = false;
        // The caller let go during the load. The sound was never published, so no callback is due
        // and it is removed and deleted here.
        if (sound->m_ReleaseRequested)
        {
            m_Sounds.erase(std::find(m_Sounds.begin(), m_Sounds.end(), sound));
            delete sound;
        }
        else
        {
            if (result == FMOD_OK)
                sound->Adopt(loaded);
            sound->m_LoadResult = result;
            // Queued on failure too: update() needs it to set the error state and report the
            // result.
            m_FinishedLoads.push_back(sound);
        }
        worked = true;
    }
    // Stream refills: pick the streams with room, decode outside the lock.
    std::vector<SoftSound*> streams;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Streams still in the loading state are considered as well, so a ring can fill before
        // update() makes the sound ready.
        for (SoftSound* sound : m_Sounds)
        {
            // Used for top-level sounds and for bank entries. The plain refill needs room for a
            // whole read: with 16384 slots it happens once 12288 frames or fewer are waiting.
            auto consider = [&](SoftSound* s)
            {
                if (s->IsStream() && s->m_OpenState != FMOD_OPENSTATE_ERROR && !s->m_DecoderBusy &&
                    (s->m_SeekPending ||
                     (!s->m_DecoderEnded && kStreamRingFrames - s->StreamAvailable() >= kStreamRefillFrames) ||
                     (s->m_DecoderEnded && s->m_StreamChannel != nullptr &&
                      (s->m_StreamChannel->m_Mode & FMOD_LOOP_NORMAL) != 0)))
                {
                    // Raised under the same lock that picked the stream, so release() cannot
                    // delete the sound between here and the decoding below.
                    s->m_DecoderBusy = true;
                    streams.push_back(s);
                }
            };
            consider(sound);
            for (SoftSound* sub : sound->m_Subs)
                consider(sub);
        }
    }
    for (SoftSound* sound : streams)
    {
        bool seek = false;
        uint64_t seekFrame = 0;
        bool loopRestart = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The request is copied and its flag cleared together. If the flag is up again after
            // decoding, a newer seek has arrived meanwhile.
            seek = sound->m_SeekPending;
            seekFrame = sound->m_SeekFrame;
            sound->m_SeekPending = false;
            loopRestart = !seek && sound->m_DecoderEnded;
        }
        if (seek)
            sound->m_Decoder->Seek(seekFrame);
        else if (loopRestart)
            sound->m_Decoder->Seek(sound->m_LoopStart);
        // The decoder writes into a local block, as the ring may be touched only under the lock
        // the mixer also takes.
        std::vector<float> block(static_cast<size_t>(kStreamRefillFrames) * sound->m_Channels);
        size_t got = sound->m_Decoder->Read(block.data(), kStreamRefillFrames);
        std::lock_guard<std::mutex> lock(m_Mutex);
        sound->m_DecoderBusy = false;
        if (sound->m_SeekPending)
            continue; // another seek came meanwhile: these frames are stale
        // A seek empties the ring by starting both counters over; a loop restart leaves them, so
        // its frames join on behind those already waiting.
        if (seek)
        {
            sound->m_RingRead = sound->m_RingWrite = 0;
            sound->m_RingReadSoundFrame = sound->m_DecodeSoundFrame = seekFrame;
        }
        if (loopRestart)
            sound->m_DecodeSoundFrame = sound->m_LoopStart;
        for (size_t f = 0; f < got; ++f)
            for (int c = 0; c < sound->m_Channels; ++c)
                sound->m_Ring[((sound->m_RingWrite + f) % kStreamRingFrames) * sound->m_Channels + c] =
                    block[f * sound->m_Channels + c];
        sound->m_RingWrite += got;
        sound->m_DecodeSoundFrame += got;
        // A full read clears the end mark, so a seek or a restart brings an ended stream back to
        // ordinary refills.
        sound->m_DecoderEnded = got < kStreamRefillFrames;
        worked = true;
    }
    return worked;
}

void SoftSystem::WorkerLoop()
{
    while (!m_Quit)
    {
        // Passes repeat without a pause while there is work; the wait comes only after an idle
        // one.
        if (WorkOnce())
            continue;
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The wait has no condition: an early wake costs one idle pass, and the timeout picks up
        // work whose notification was missed.
        m_WorkerWake.wait_for(lock, std::chrono::milliseconds(5));
    }
}

// ---- Mixing ----

void SoftSystem::MixerLoop()
{
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * m_OutChannels);
    auto next = std::chrono::steady_clock::now();
    // 1024 frames at 48000 Hz give 21333 microseconds. This paces the silent output only.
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
            // Sleeping until an absolute time, moved on by one period each round, keeps the mixing
            // time from adding up into drift.
            std::this_thread::sleep_until(next);
            next += period;
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            MixBlock(block.data(), kBlockFrames);
        }
        // The mix has just drained some rings, so the worker may have room to refill. Nothing is
        // decoded on this thread.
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
        // Cut into blocks of at most 1024 frames: 2500 frames become 1024, 1024 and 452. Recording
        // depends on that limit, and the lock is free between blocks.
        for (unsigned int done = 0; done < frames;)
        {
            unsigned int n = std::min(kBlockFrames, frames - done);
            std::lock_guard<std::mutex> lock(m_Mutex);
            MixBlock(out + static_cast<size_t>(done) * m_OutChannels, n);
            done += n;
        }
        // With the worker off there is nobody to wake; the caller refills streams itself through
        // RunWorkerOnce().
        if (!m_WorkerEnabled)
            return FMOD_OK;
        Wake();
        return FMOD_OK;
    }
    if (m_Output == FMOD_OUTPUTTYPE_LOOPBACK)
    {
        // Keep the source fed with our blocks, then let the device render what it plays.
        while (m_OpenAl.QueuedFrames() < frames && m_OpenAl.FreeBuffers() > 0)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // A full block is mixed however few frames are asked for, so the DSP clock can run
                // ahead of what has been rendered.
                MixBlock(m_Scratch.data(), kBlockFrames);
            }
            m_OpenAl.Queue(m_Scratch.data(), kBlockFrames);
        }
        m_OpenAl.Render(out, frames);
        return FMOD_OK;
    }
    // The other outputs are mixed by their own thread; a second caller would take frames away from
    // them.
    return FMOD_ERR_UNSUPPORTED;
}

void SoftSystem::MixBlock(float* out, unsigned int frames)
{
    // Channels add to the buffer instead of writing it, so it has to begin at zero.
    std::fill(out, out + static_cast<size_t>(frames) * m_OutChannels, 0.0f);
    // Channels may end while mixing: walk a copy.
    SoftChannel* local[kKitMaxChannels];
    const size_t count = m_Active.size();
    // Ending a channel removes it from m_Active but does not delete it: update() does that, and it
    // needs the lock held here. The copied pointers therefore hold for the whole block.
    std::copy(m_Active.begin(), m_Active.end(), local);
    for (size_t i = 0; i < count; ++i)
        MixChannel(*local[i], out, frames);
    PullRecord(frames);
    // Advanced last, because MixChannel() takes the clock as the start of the block it is mixing.
    m_Clock += frames;
}

namespace
{
// The index counts single samples, not frames, so callers multiply by the channel count first.
// Integer formats are scaled to the range from -1 up to just below 1: 16384 in 16 bits becomes
// 0.5.
template<FMOD_SOUND_FORMAT F>
inline float Fetch(const uint8_t* pcm, uint64_t index)
{
    if constexpr (F == FMOD_SOUND_FORMAT_PCMFLOAT)
        return reinterpret_cast<const float*>(pcm)[index];
    else if constexpr (F == FMOD_SOUND_FORMAT_PCM16)
    {
        int16_t v;
        std::memcpy(&v, pcm + 2 * index, 2);
        return v * (1.0f / 32768.0f);
    }
    else if constexpr (F == FMOD_SOUND_FORMAT_PCM8)
        return static_cast<int8_t>(pcm[index]) * (1.0f / 128.0f);
    else
    {
        const uint8_t* p = pcm + 3 * index;
        int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        // Extends the sign of the 24-bit value by hand: 0xFFFFFF is 16777215, less 16777216 is -1.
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
    const uint8_t* pcm = sound.m_Pcm.data();
    const int channels = sound.m_Channels;
    const uint64_t length = sound.m_Length;
    const uint64_t loopStart = sound.m_LoopStart;
    // Needs a length of at least 1, or the subtraction would wrap; playSound() refuses empty
    // sample sounds.
    const uint64_t loopEnd = std::min(sound.m_LoopEnd, length - 1);
    // The end is inclusive, so a loop from 100 to 199 is 100 frames long.
    const double loopLength = static_cast<double>(loopEnd + 1 - loopStart);
    const int targets = std::min(outChannels, 2);
    // Frames whose next frame is the plain successor need no wrap or end checks.
    const double safeLimit = static_cast<double>(loop ? loopEnd : length - 1);
    for (unsigned int i = from; i < to; ++i)
    {
        // For the loop 100 to 199, position 305.5 becomes 105.5. The remainder keeps the fraction
        // and copes with a step longer than the loop. The result is written back through the
        // reference, so the next block goes on from there.
        if (loop && position >= static_cast<double>(loopEnd + 1))
            position = std::fmod(position - loopStart, loopLength) + loopStart;
        if (position >= static_cast<double>(length))
            return false;
        // A quick path for the common case of a mono sound on two or more outputs. The step must
        // be above zero because the run length is divided by it.
        if (channels == 1 && outChannels >= 2 && step > 0.0 && position < safeLimit)
        {
            // Counts the output frames that can be mixed before the position could reach the
            // limit: at 97 with limit 99 and step 0.5 that is 4, the last at 98.5, whose successor
            // is still frame 99. It is also cut to the end of the block.
            const unsigned int run =
                static_cast<unsigned int>(std::min<double>(to - i, std::floor((safeLimit - position) / step)));
            // Zero when one step already passes the limit; the general code below then handles
            // this frame.
            if (run > 0)
            {
                float* frame = out + static_cast<size_t>(i) * outChannels;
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
                // The loop's own increment accounts for the last frame of the run.
                i += run - 1;
                continue;
            }
        }
        const uint64_t index = static_cast<uint64_t>(position);
        const float frac = static_cast<float>(position - static_cast<double>(index));
        uint64_t nextIndex = index + 1;
        bool haveNext = true;
        // On the last frame of a loop the blend goes towards the loop start, so the seam does not
        // click. Without a loop the final frame blends towards silence.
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
            // Only the first two channels of a sound are heard; further ones are skipped.
            for (int c = 0; c < targets; ++c)
            {
                const float a = Fetch<F>(pcm, index * channels + c);
                const float b = haveNext ? Fetch<F>(pcm, nextIndex * channels + c) : 0.0f;
                const float s = a + (b - a) * frac;
                // With a single output the two channels are each halved and summed, so equal
                // full-scale sides do not exceed 1.
                if (outChannels == 1)
                    frame[0] += s * gains[c] * 0.5f;
                else
                    frame[c] += s * gains[c];
            }
        }
        position += step;
    }
    // Also returned when the last step ran past the end: the next call notices that, so the end is
    // reported one block later.
    return true;
}
} // namespace

void SoftSystem::MixChannel(SoftChannel& channel, float* out, unsigned int frames)
{
    SoftSound* sound = channel.m_Sound;
    if (sound == nullptr)
        return;
    const uint64_t blockStart = m_Clock;
    const uint64_t blockEnd = m_Clock + frames;
    unsigned int from = 0;
    unsigned int to = frames;
    bool endAfter = false;
    bool pauseAfter = false;
    // A start inside the block delays the first frame exactly: with the clock at 4096 and a start
    // at 4200, mixing begins at frame 104. A start in the past has no effect.
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_START])
    {
        const uint64_t start = channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_START];
        if (start >= blockEnd)
            return;
        if (start > blockStart)
            from = static_cast<unsigned int>(start - blockStart);
    }
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_END] && channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_END] < blockEnd)
    {
        const uint64_t end = channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_END];
        // An end at 4500 in a block starting at 4096 leaves 404 frames; an end already past leaves
        // none. Either way the channel ends after this block.
        to = end > blockStart ? static_cast<unsigned int>(end - blockStart) : 0;
        endAfter = true;
    }
    if (channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] && channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] < blockEnd)
    {
        const uint64_t pause = channel.m_Delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE];
        // The earlier of the end and the pause limits the range.
        to = std::min(to, pause > blockStart ? static_cast<unsigned int>(pause - blockStart) : 0u);
        pauseAfter = true;
    }
    // Nothing is mixed and the position stays, yet the code below still runs, so an end time stops
    // a paused channel too.
    if (channel.m_Paused)
        to = from;
    // An end or a pause may fall before the start; this keeps the range empty instead of reversed.
    from = std::min(from, to);

    // Gain and pan: the channel, its groups, and the 3D position when the play is 3D.
    float gain = channel.m_Mute ? 0.0f : channel.m_Volume;
    // A channel without a group goes through the master alone; a group's chain already ends at the
    // master.
    gain *= (channel.m_Group != nullptr ? channel.m_Group->ChainGain() : m_Master.ChainGain());
    float pan = channel.m_Pan;
    float frequency = channel.m_Frequency;
    if ((channel.m_Mode & FMOD_3D) != 0)
    {
        FMOD_VECTOR toSource = {channel.m_Position3D.x - m_ListenerPosition.x,
                                channel.m_Position3D.y - m_ListenerPosition.y,
                                channel.m_Position3D.z - m_ListenerPosition.z};
        const float distance = std::sqrt(Dot(toSource, toSource));
        // A minimum distance of 0 is allowed by the setter, so a tiny floor avoids dividing zero
        // by zero.
        const float minimum = std::max(channel.m_MinDistance, 1e-6f);
        const float clamped = std::min(std::max(distance, minimum), std::max(channel.m_MaxDistance, minimum));
        // Minimum 2 at distance 10 gives 0.2. With a maximum of 5 the distance is clamped and the
        // gain stays at 0.4.
        const float attenuation = minimum / clamped;
        float pan3D = 0.0f;
        float doppler = 1.0f;
        // A source right on the listener has no direction, so pan stays central and pitch
        // unshifted.
        if (distance > 1e-6f)
        {
            const FMOD_VECTOR dir = {toSource.x / distance, toSource.y / distance, toSource.z / distance};
            // Right of the listener in a left-handed frame: up × forward.
            const FMOD_VECTOR& f = m_ListenerForward;
            const FMOD_VECTOR& u = m_ListenerUp;
            // With up (0,1,0) and forward (0,0,1), the defaults, this is (1,0,0).
            const FMOD_VECTOR right = {u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
            // The projection on the right axis is the pan: 0 straight ahead or behind, 1 fully to
            // the right. The clamp covers orientation vectors that are not unit length.
            pan3D = std::max(-1.0f, std::min(1.0f, Dot(dir, right)));
            // Both speeds are measured along the line between the two and are positive when
            // closing in, hence the minus sign for the source.
            const float listenerTowards = Dot(m_ListenerVelocity, dir) * channel.m_Doppler;
            const float sourceTowards = -Dot(channel.m_Velocity3D, dir) * channel.m_Doppler;
            // Keeps the divisor at 34 or more, so a source near or above the speed of sound cannot
            // divide by zero or flip the sign. With a still listener the pitch rises tenfold at
            // most.
            const float denominator = std::max(kSpeedOfSound - sourceTowards, 0.1f * kSpeedOfSound);
            // A source approaching at 34 units per second gives 340 / 306, about 1.11. A listener
            // fleeing faster than sound gives 0, not a negative pitch.
            doppler = std::max(0.0f, (kSpeedOfSound + listenerTowards) / denominator);
        }
        const float level = channel.m_PanLevel;
        // Blends the plain and the 3D value: level 0.5 with attenuation 0.2 scales the gain by
        // 0.6. Pan and pitch below are blended the same way.
        gain *= 1.0f - level + level * attenuation;
        pan = (1.0f - level) * pan + level * pan3D;
        frequency *= 1.0f - level + level * doppler;
    }
    // setPan() takes any finite number, so the range is enforced here, where the pan is used.
    pan = std::max(-1.0f, std::min(1.0f, pan));
    float gains[2];
    if (sound->m_Channels == 1)
    {
        // Equal power: the two gains' squares sum to one.
        const float angle = (pan + 1.0f) * kPi * 0.25f;
        // At the centre both gains are about 0.707. The far ends are written as exact zeros
        // because the cosine of a rounded right angle is not quite 0.
        gains[0] = pan >= 1.0f ? 0.0f : std::cos(angle);
        gains[1] = pan <= -1.0f ? 0.0f : std::sin(angle);
    }
    else
    {
        // With two or more channels pan works as a balance: the side panned to stays at full gain
        // and the other fades. At 0.5 the left is about 0.707 and the right 1.
        gains[0] = pan <= 0.0f ? 1.0f : (pan >= 1.0f ? 0.0f : std::cos(pan * kPi * 0.5f));
        gains[1] = pan >= 0.0f ? 1.0f : (pan <= -1.0f ? 0.0f : std::cos(-pan * kPi * 0.5f));
    }
    gains[0] *= gain;
    gains[1] *= gain;
    // Frames of the sound per output frame: 44100 Hz on a 48000 Hz output is 0.91875. A negative
    // frequency counts as 0, which holds the position instead of playing backwards.
    const double step = std::max(0.0f, frequency) / static_cast<double>(m_Rate);
    const bool loop = (channel.m_Mode & FMOD_LOOP_NORMAL) != 0;

    bool ended = false;
    if (!sound->IsStream())
    {
        if (from < to)
        {
            bool alive = true;
            // The format is chosen once per block and compiled into each version of the loop, so
            // there is no test per sample.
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
        for (unsigned int i = from; i < to; ++i)
        {
            // For a stream, m_Position is the distance past the ring's read frame. Its whole part
            // is now taken out of the ring and only the fraction stays.
            const uint64_t whole = static_cast<uint64_t>(channel.m_Position);
            if (whole > 0)
            {
                const uint64_t consume = std::min<uint64_t>(whole, sound->StreamAvailable());
                sound->m_RingRead += consume;
                sound->m_RingReadSoundFrame += consume;
                // Keeps the reported position inside the loop: with the loop from 0 to 999, frame
                // 1002 becomes 2.
                if (loop && sound->m_RingReadSoundFrame > sound->m_LoopEnd && sound->m_LoopEnd > 0)
                    sound->m_RingReadSoundFrame =
                        sound->m_LoopStart + (sound->m_RingReadSoundFrame - sound->m_LoopEnd - 1);
                channel.m_Position -= static_cast<double>(consume);
                if (consume < whole)
                {
                    // The step went past the last decoded frame. That is the end when nothing more
                    // will come, and a starved stream otherwise.
                    if (sound->m_DecoderEnded && !loop)
                    {
                        ended = true;
                        break;
                    }
                    // The missing frames are not owed: after a gap the stream resumes at the next
                    // decoded frame, and the rest of this block stays silent.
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
            for (int c = 0; c < std::min(channels, 2); ++c)
            {
                const float a = sound->RingSample(sound->m_RingRead, c);
                // The newest frame has no successor yet, so it is held instead of blended with
                // whatever the slot contains.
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
        channel.m_Paused = true;
        // The pause time is used up; if it stayed set, the channel would pause again on the first
        // block after the caller resumed it.
        channel.m_DelaySet[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
    }
    // Done last, since ending the channel clears its sound pointer.
    if (ended || endAfter)
        EndChannel(&channel);
}

// ---- Recording ----

void SoftSystem::PullRecord(unsigned int frames)
{
    SoftSound* sound = m_RecordSound;
    if (sound == nullptr || sound->m_Length == 0)
        return;
    const int channels = sound->m_Channels;
    // Sized for one block of the widest sound allowed, so both the frame count and the sound's
    // channel count must stay within those limits.
    float incoming[kBlockFrames * kMaxSoundChannels];
    frames = std::min(frames, kBlockFrames);
    unsigned int got = 0;
    // The replacement source is taken to fill the whole block; the device may give fewer frames,
    // and only those are stored.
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
        // Tested before writing, so a full recording stops on the first surplus frame with the
        // position left at the sound's length.
        if (m_RecordPosition >= sound->m_Length)
        {
            if (!m_RecordLoop)
            {
                m_RecordSound = nullptr;
                m_Capture.Close();
                return;
            }
            // A looping recording overwrites its oldest frames from the start.
            m_RecordPosition = 0;
        }
        for (int c = 0; c < channels; ++c)
        {
            float v = incoming[f * channels + c];
            v = std::isfinite(v) ? std::max(-1.0f, std::min(1.0f, v)) : 0.0f;
            uint8_t* at = sound->m_Pcm.data() + (m_RecordPosition * channels + c) * bytes;
            if (sound->m_StoredFormat == FMOD_SOUND_FORMAT_PCM16)
            {
                // Full scale would give 32768, one more than 16 bits can hold, so it is clamped to
                // 32767 before the cast.
                int16_t s = static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v * 32768.0f)));
                std::memcpy(at, &s, 2);
            }
            else if (sound->m_StoredFormat == FMOD_SOUND_FORMAT_PCMFLOAT)
                std::memcpy(at, &v, 4);
        }
        ++m_RecordPosition;
    }
}

FMOD_RESULT SoftSystem::getRecordNumDrivers(int* numDrivers)
{
    if (numDrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // A replacement source counts as one device, so recording code can run on a machine without a
    // microphone.
    std::lock_guard<std::mutex> lock(m_Mutex);
    *numDrivers = m_RecordSource ? 1 : OpenAlCapture::DeviceCount();
    return FMOD_OK;
}

FMOD_RESULT SoftSystem::recordStart(int driver, FMOD::Sound* sound, bool loop)
{
    if (driver != 0 || sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SoftSound* target = static_cast<SoftSound*>(sound);
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The target must be a loaded sample with its own buffer, in one of the two formats
    // PullRecord() writes.
    if (!target->Ready() || target->IsStream() || target->m_Pcm.empty() ||
        (target->m_StoredFormat != FMOD_SOUND_FORMAT_PCM16 && target->m_StoredFormat != FMOD_SOUND_FORMAT_PCMFLOAT))
        return FMOD_ERR_INVALID_PARAM;
    // The device is opened at the sound's own rate and channel count, so captured frames need no
    // conversion.
    if (!m_RecordSource && !m_Capture.Open(static_cast<int>(target->m_Frequency), target->m_Channels))
        return FMOD_ERR_RECORD;
    m_RecordSound = target;
    m_RecordLoop = loop;
    m_RecordPosition = 0;
    return FMOD_OK;
}

// Harmless when nothing is recording: it still succeeds.
FMOD_RESULT SoftSystem::recordStop(int driver)
{
    if (driver != 0)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_RecordSound = nullptr;
    m_Capture.Close();
    return FMOD_OK;
}

// ---- Playing ----

FMOD_RESULT SoftSystem::playSound(FMOD_CHANNELINDEX channelIndex, FMOD::Sound* sound, bool paused,
                                  FMOD::Channel** channel)
{
    if (channel == nullptr || sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    // The kit chooses the channel itself; asking for a given index is refused.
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
            // The old play ends like any other, so its callback still runs in the next update().
            EndChannel(played->m_StreamChannel);
            played->m_SeekPending = true;
            played->m_SeekFrame = 0;
            // Drops the frames left from the old play at once, without waiting for the worker to
            // seek.
            played->m_RingRead = played->m_RingWrite;
            Wake();
        }
        // The ring is empty right after a restart and before the first refill. The caller then
        // gets a not-ready answer and can ask again once the worker has decoded something.
        if (played->StreamAvailable() == 0)
            return FMOD_ERR_NOTREADY;
    }
    if (static_cast<int>(m_Active.size()) >= m_MaxChannels)
    {
        // Take the least important play, if it matters strictly less than this one.
        SoftChannel* victim = nullptr;
        // Larger numbers matter less. For a sound of priority 100 with channels at 128 and 200
        // playing, the one at 200 goes. Channels of equal priority are left alone, and among
        // equals the first in the list is taken.
        for (SoftChannel* candidate : m_Active)
            if (candidate->m_Priority > played->m_Priority &&
                (victim == nullptr || candidate->m_Priority > victim->m_Priority))
                victim = candidate;
        if (victim == nullptr)
            return FMOD_ERR_CHANNEL_ALLOC;
        EndChannel(victim);
    }
    // The channel copies the sound's defaults, so later changes to the sound do not alter a play
    // that is under way.
    SoftChannel* made = new SoftChannel(*this, played);
    made->m_Paused = paused;
    made->m_Frequency = played->m_Frequency;
    made->m_Volume = played->m_Volume;
    made->m_Pan = played->m_Pan;
    made->m_Priority = played->m_Priority;
    made->m_Mode = played->m_Mode;
    m_Active.push_back(made);
    // Marks the stream as taken, which also lets the worker see whether its player loops.
    if (played->IsStream())
        played->m_StreamChannel = made;
    *channel = made;
    return FMOD_OK;
}

// ---- Sound calls ----

#define KIT_LOCK std::lock_guard<std::mutex> kitLock(m_System.m_Mutex)

FMOD_RESULT SoftSound::release()
{
    // Bank entries belong to their base; deleting one here would leave a dead pointer in the
    // base's list.
    if (m_Parent != nullptr)
        return FMOD_OK; // released with its base
    std::lock_guard<std::mutex> lock(m_System.m_Mutex);
    auto stopPlays = [&](SoftSound* sound)
    {
        // A copy, because EndChannel() removes channels from the list being walked.
        std::vector<SoftChannel*> active = m_System.m_Active;
        for (SoftChannel* channel : active)
            if (channel->m_Sound == sound)
                m_System.EndChannel(channel);
        // The recorder writes into this sound's samples, so it has to let go before they are
        // freed.
        if (m_System.m_RecordSound == sound)
            m_System.m_RecordSound = nullptr;
    };
    stopPlays(this);
    for (SoftSound* sub : m_Subs)
        stopPlays(sub);
    auto& finished = m_System.m_FinishedLoads;
    // After a release the load callback must not run for a sound that no longer exists.
    finished.erase(std::remove(finished.begin(), finished.end(), this), finished.end());
    // A load or refill in progress owns the sound until it ends: it frees it then.
    auto queued = std::find(m_System.m_LoadQueue.begin(), m_System.m_LoadQueue.end(), this);
    // A load that has not started is simply taken off the queue, and the sound is deleted below.
    if (queued != m_System.m_LoadQueue.end())
        m_System.m_LoadQueue.erase(queued);
    else if (m_LoadInProgress)
    {
        // The sound stays in m_Sounds for now, where WorkOnce() finds it, removes it and deletes
        // it once the load returns.
        m_ReleaseRequested = true;
        return FMOD_OK;
    }
    bool busy = m_DecoderBusy;
    for (SoftSound* sub : m_Subs)
        busy = busy || sub->m_DecoderBusy;
    auto& sounds = m_System.m_Sounds;
    // Taken off the list before the wait, so the worker cannot pick it for another refill while
    // the lock is open.
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
    if (busy)
    {
        // The worker decodes outside the lock; wait for it to put the decoder down.
        for (;;)
        {
            // The worker needs the lock to lower its busy flag, so it is released for a moment
            // each round. The loop ends with it held again, as the guard expects.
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
    // The guard refers to the system's mutex, which outlives this sound, so it can still unlock
    // after the delete.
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

// Unlike the defaults, the length is known only when the sound is ready.
FMOD_RESULT SoftSound::getLength(unsigned int* length, FMOD_TIMEUNIT unit)
{
    if (length == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    if (!Ready())
        return FMOD_ERR_NOTREADY;
    // Milliseconds go by the current default frequency: 88200 frames at 44100 Hz are 2000. Values
    // beyond 32 bits are reported as the largest one that fits.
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

// Gives the reported format and bits, which for compressed samples and most streams differ from
// how the samples are stored.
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

// Answers while a load is still running too, with the built-in defaults until the load sets the
// rate.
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
    // A frequency of 0 is refused here, since millisecond conversions divide by it; a channel's
    // own frequency may be 0.
    if (!Finite(frequency) || !Finite(volume) || !Finite(pan) || frequency <= 0 || priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    m_Frequency = frequency;
    // Volume and pan are brought into range, while a bad frequency or priority is refused.
    m_Volume = std::max(0.0f, volume);
    m_Pan = std::max(-1.0f, std::min(1.0f, pan));
    m_Priority = priority;
    return FMOD_OK;
}

FMOD_RESULT SoftSound::getOpenState(FMOD_OPENSTATE* state, unsigned int* percentBuffered, bool* starving,
                                    bool* diskBusy)
{
    KIT_LOCK;
    if (state)
        *state = m_OpenState;
    // 4096 waiting frames of 16384 are reported as 25. Sounds without a decoder report 100.
    if (percentBuffered)
        *percentBuffered = IsStream() ? static_cast<unsigned int>(100 * StreamAvailable() / kStreamRingFrames) : 100;
    // Running dry after the decoder has ended is the normal finish, not starvation.
    if (starving)
        *starving = IsStream() && StreamAvailable() == 0 && !m_DecoderEnded;
    if (diskBusy)
        *diskBusy = m_DecoderBusy;
    return FMOD_OK;
}

// A bank that is still loading reports 0 entries with an OK result, so check the open state first.
FMOD_RESULT SoftSound::getNumSubSounds(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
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
    if (IsStream() || m_Pcm.empty())
        return FMOD_ERR_UNSUPPORTED;
    // The buffer is treated as a circle, which suits a looping recording read in pieces.
    const size_t size = m_Pcm.size();
    if (offset >= size)
        return FMOD_ERR_INVALID_PARAM;
    // With 1000 bytes, offset 900 and length 300, the first part is 100 bytes at the offset and
    // the second 200 bytes from the start. A length above the buffer size is cut to it.
    const size_t total = std::min<size_t>(length, size);
    *ptr1 = m_Pcm.data() + offset;
    *len1 = static_cast<unsigned int>(std::min<size_t>(total, size - offset));
    *len2 = static_cast<unsigned int>(total - *len1);
    *ptr2 = *len2 > 0 ? m_Pcm.data() : nullptr;
    return FMOD_OK;
}

// Nothing is copied back: lock() handed out the samples themselves. The call only checks that the
// first pointer lies inside this sound's buffer.
FMOD_RESULT SoftSound::unlock(void* ptr1, void*, unsigned int, unsigned int)
{
    KIT_LOCK;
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
    auto toFrames = [&](unsigned int value, FMOD_TIMEUNIT unit) -> uint64_t
    {
        // 500 ms at 44100 Hz is frame 22050. Other units than milliseconds and bytes are taken as
        // frames.
        if (unit == FMOD_TIMEUNIT_MS)
            return static_cast<uint64_t>(static_cast<double>(value) * m_Frequency / 1000.0);
        if (unit == FMOD_TIMEUNIT_PCMBYTES)
            return FrameBytes() > 0 ? value / FrameBytes() : 0;
        return value;
    };
    const uint64_t first = toFrames(start, startUnit);
    const uint64_t last = toFrames(end, endUnit);
    // The end is inclusive and must lie after the start, so the shortest loop is two frames. A
    // stream of unknown length has no upper limit to test.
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
    // The other flags describe how the sound was loaded and must keep matching its data. Channels
    // already playing hold their own mode and are not affected.
    const FMOD_MODE changeable = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_2D | FMOD_3D;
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

// ---- Channel calls ----

// Under the kit lock; a play that ended answers only its user data and callback.
#define CHANNEL_LOCK                                                                                                   \
    KIT_LOCK;                                                                                                          \
    if (m_Ended)                                                                                                       \
    return FMOD_ERR_INVALID_HANDLE

// The check is written in terms of the parameter name value and runs before the lock is taken, so
// it must not read the channel's state.
#define CHANNEL_SETTER(name, type, field, check)                                                                       \
    FMOD_RESULT SoftChannel::name(type value)                                                                          \
    {                                                                                                                  \
        if (!(check))                                                                                                  \
            return FMOD_ERR_INVALID_PARAM;                                                                             \
        CHANNEL_LOCK;                                                                                                  \
        field = value;                                                                                                 \
        return FMOD_OK;                                                                                                \
    }
// The null test comes first, then the lock, so a bad pointer is reported even for a channel that
// has ended.
#define CHANNEL_GETTER(name, type, field)                                                                              \
    FMOD_RESULT SoftChannel::name(type* value)                                                                         \
    {                                                                                                                  \
        if (value == nullptr)                                                                                          \
            return FMOD_ERR_INVALID_PARAM;                                                                             \
        CHANNEL_LOCK;                                                                                                  \
        *value = field;                                                                                                \
        return FMOD_OK;                                                                                                \
    }

// Pan and frequency accept any finite number because MixChannel() limits them when used; the other
// numeric values are checked to their range here.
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
    // The end callback does not run inside stop(): it follows in the next update().
    m_System.EndChannel(this);
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::isPlaying(bool* playing)
{
    if (playing == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Takes the plain lock, as this call must work on an ended channel until update() deletes it.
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
    // Allowed after the end too: a callback set before the next update() is still called.
    KIT_LOCK;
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
    uint64_t frame = position;
    // Converted at the sound's default rate, not the channel's, so a given time means the same
    // place whatever the pitch.
    if (unit == FMOD_TIMEUNIT_MS)
        frame = static_cast<uint64_t>(static_cast<double>(position) * m_Sound->m_Frequency / 1000.0);
    else if (unit == FMOD_TIMEUNIT_PCMBYTES)
        frame = m_Sound->FrameBytes() > 0 ? position / m_Sound->FrameBytes() : 0;
    else if (unit != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    // A stream whose length is unknown skips this test.
    if (m_Sound->m_Length > 0 && frame >= m_Sound->m_Length)
        return FMOD_ERR_INVALID_PARAM;
    if (m_Sound->IsStream())
    {
        // The worker does the seek. Until it has refilled the ring the channel is silent, and a
        // second call before then just replaces the target.
        m_Sound->m_SeekPending = true;
        m_Sound->m_SeekFrame = frame;
        // Discards what was decoded for the old place, so it is not heard after this call.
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
    // While a seek is waiting the target is reported, so a caller reading back the position sees
    // what it has just set.
    const uint64_t frame = m_Sound->IsStream()
                               ? (m_Sound->m_SeekPending ? m_Sound->m_SeekFrame : m_Sound->m_RingReadSoundFrame)
                               : static_cast<uint64_t>(m_Position);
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
    // Only the DSP clock delays are supported; the millisecond type is refused.
    if (type <= FMOD_DELAYTYPE_END_MS || type >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_UNSUPPORTED;
    CHANNEL_LOCK;
    // Joins the halves as getDSPClock() splits them: hi 1 and lo 5 make 0x100000005.
    m_Delay[type] = (static_cast<uint64_t>(hi) << 32) | lo;
    // A time of 0 removes the delay.
    m_DelaySet[type] = m_Delay[type] != 0;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo)
{
    // Accepts the millisecond type that setDelay() refuses; it simply reads as 0.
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
    // Loop and dimension are separate pairs. In each, setting one flag clears its opposite,
    // looping and 3D win if both are given, and a pair that is not mentioned stays as it was.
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
    // Null puts the channel back on the master group. The change is heard from the next block.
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
    m_Reverb = *properties;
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
    // A vector with a NaN would pass through distance and gain into the mixed output, so it is
    // stopped here. A null one means that value is left unchanged.
    auto finite = [](const FMOD_VECTOR* v) { return v == nullptr || (Finite(v->x) && Finite(v->y) && Finite(v->z)); };
    if (!finite(position) || !finite(velocity))
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    if (position)
        m_Position3D = *position;
    if (velocity)
        m_Velocity3D = *velocity;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity)
{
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
    CHANNEL_LOCK;
    m_Cone = *orientation;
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
    // Equal distances are allowed and give a sound that does not fade with distance.
    if (!Finite(minDistance) || !Finite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance)
        return FMOD_ERR_INVALID_PARAM;
    CHANNEL_LOCK;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return FMOD_OK;
}

FMOD_RESULT SoftChannel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    CHANNEL_LOCK;
    if (minDistance)
        *minDistance = m_MinDistance;
    if (maxDistance)
        *maxDistance = m_MaxDistance;
    return FMOD_OK;
}

// ---- Group calls ----

#define GROUP_LOCK std::lock_guard<std::mutex> groupLock(m_System.m_Mutex)

FMOD_RESULT SoftGroup::release()
{
    // The master is a member of the system and not in m_Groups, so it cannot be erased.
    if (m_Master)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_LOCK;
    // Plays and children routed here go to the master group.
    for (SoftChannel* channel : m_System.m_Active)
        if (channel->m_Group == this)
            channel->m_Group = nullptr;
    for (auto& group : m_System.m_Groups)
        if (group->m_Parent == this)
            group->m_Parent = &m_System.m_Master;
    auto& groups = m_System.m_Groups;
    // Erasing the owning pointer destroys this very group. Nothing after it touches a member, and
    // the guard holds the system's mutex, which remains.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == this; }),
                 groups.end());
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::addGroup(FMOD::ChannelGroup* child)
{
    SoftGroup* group = static_cast<SoftGroup*>(child);
    if (group == nullptr || group == this || group->m_Master)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_LOCK;
    // Refuse a cycle, and a chain deeper than the mixer walks.
    int depth = 0;
    for (const SoftGroup* up = this; up != nullptr; up = up->m_Parent)
        if (up == group || ++depth >= kMaxGroupDepth)
            return FMOD_ERR_INVALID_PARAM;
    // A parent keeps no list of children, so this one pointer is the whole move from the old
    // parent to the new.
    group->m_Parent = this;
    return FMOD_OK;
}

// The master answers with null, which is how a caller walking upwards knows it has reached the
// top.
FMOD_RESULT SoftGroup::getParentGroup(FMOD::ChannelGroup** parent)
{
    if (parent == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_LOCK;
    *parent = m_Parent;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::setVolume(float volume)
{
    // Values above 1 are allowed and amplify everything routed through the group.
    if (!Finite(volume) || volume < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_LOCK;
    m_Volume = volume;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_LOCK;
    *volume = m_Volume;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::setMute(bool mute)
{
    GROUP_LOCK;
    m_Mute = mute;
    return FMOD_OK;
}

FMOD_RESULT SoftGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GROUP_LOCK;
    *mute = m_Mute;
    return FMOD_OK;
}
} // namespace

// ---- Test hooks ----

void SetWorkerThreadEnabled(FMOD::System* system, bool enabled)
{
    // Takes effect at the next init(), which decides whether to start the thread; a worker already
    // running is not stopped.
    static_cast<SoftSystem*>(system)->m_WorkerEnabled = enabled;
}

void RunWorkerOnce(FMOD::System* system)
{
    // Does one worker pass on the calling thread, so a test decides exactly when loads finish and
    // rings fill. Results of loads still need an update() to be seen.
    static_cast<SoftSystem*>(system)->WorkOnce();
}

void SetRecordSource(FMOD::System* system, RecordSource source)
{
    SoftSystem* soft = static_cast<SoftSystem*>(system);
    std::lock_guard<std::mutex> lock(soft->m_Mutex);
    // Swapped under the lock because the mixer calls it. An empty source returns recording to the
    // capture device.
    soft->m_RecordSource = std::move(source);
}
} // namespace audiokit

// The caller owns the system and frees it with its release(). It does nothing until init() is
// called.
FMOD_RESULT FMOD_System_Create(FMOD::System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = new audiokit::SoftSystem();
    return FMOD_OK;
}
