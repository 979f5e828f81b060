#pragma once
// The software kit's objects, shared by its sources (not a public header): sounds decoded by our decoders, mixed in
// 1024-frame blocks by a mixer thread (or by the caller, for manual and loopback output) and played through OpenAL.
//
// One mutex guards every sound, channel and group: the main thread's calls take it briefly and
// the mixer holds it for one block. Decoding (loads, stream refills) runs on the worker thread
// outside it, and results are published under it. Callbacks into the caller (load finished,
// channel ended) run only inside update(), on the caller's thread.
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/KitMemory.h"
#include "Platform/Audio/OpenAlOutput.h"
#include "Platform/Audio/SoftwareEffects.h"
#include "Platform/Audio/SoftwareKit.h"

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
inline constexpr unsigned int kBlockFrames = 1024;
inline constexpr int kDefaultRate = 48000;
inline constexpr int kKitMaxChannels = 256;
inline constexpr unsigned int kStreamRingFrames = 16384;
inline constexpr unsigned int kStreamRefillFrames = 4096;
inline constexpr size_t kMaxFileBytes = 1u << 30;
inline constexpr float kSpeedOfSound = 340.0f;
inline constexpr int kMaxGroupDepth = 32;
inline constexpr float kPi = 3.14159265358979f;

class SoftSystem;
class SoftSound;
class SoftChannel;

// ---- The DSP graph ----

class SoftDSP;
class SoftGroup;

class SoftConnection : public FMOD::DSPConnection
{
public:
    SoftConnection(SoftSystem& system, SoftDSP* input, SoftDSP* output)
        : m_System(system), m_Input(input), m_Output(output)
    {
    }
    ~SoftConnection() override = default;

    FMOD_RESULT setMix(float mix) override;
    FMOD_RESULT getMix(float* mix) override;
    FMOD_RESULT getInputUnit(FMOD::DSP** input) override;
    FMOD_RESULT getOutputUnit(FMOD::DSP** output) override;

    SoftSystem& m_System;
    SoftDSP* m_Input;
    SoftDSP* m_Output;
    float m_Mix = 1.0f;
};

class SoftDSP : public FMOD::DSP
{
public:
    SoftDSP(SoftSystem& system, const FMOD_DSP_DESCRIPTION& description) : m_System(system), m_Description(description)
    {
        m_State.instance = this;
        m_State.plugindata = nullptr;
    }
    ~SoftDSP() override = default;

    FMOD_RESULT release() override;
    FMOD_RESULT setBypass(bool bypass) override;
    FMOD_RESULT getBypass(bool* bypass) override;
    FMOD_RESULT setActive(bool active) override;
    FMOD_RESULT getActive(bool* active) override;
    FMOD_RESULT getNumInputs(int* count) override;
    FMOD_RESULT getInput(int index, FMOD::DSP** input, FMOD::DSPConnection** connection) override;
    FMOD_RESULT getNumOutputs(int* count) override;
    FMOD_RESULT getOutput(int index, FMOD::DSP** output, FMOD::DSPConnection** connection) override;
    FMOD_RESULT addInput(FMOD::DSP* input, FMOD::DSPConnection** connection) override;
    FMOD_RESULT setParameter(int index, float value) override;
    FMOD_RESULT getParameter(int index, float* value, char* valueText) override;
    FMOD_RESULT reset() override;
    FMOD_RESULT setPosition(unsigned int position) override;
    FMOD_RESULT getInfo(char* name, int nameLength) override;
    FMOD_RESULT disconnectAll(bool inputs, bool outputs) override;
    FMOD_RESULT getFloatBuffer(const char* name, float* buffer, int count) override;
    FMOD_RESULT setUserData(void* userData) override;
    FMOD_RESULT getUserData(void** userData) override;

    // Lock held for all of the following.
    // This block's output (frames × output channels), computed at the first ask of the block.
    const float* Pull(unsigned int frames, int depth);
    // True when output reaches this unit through its inputs (so adding it would close a cycle).
    bool Reaches(const SoftDSP* output, int depth) const;
    FMOD_RESULT remove() override;
    void Unlink(SoftConnection* connection);
    void DropAllConnections();
    // Splices the unit out of its group's chain and drops its connections (lock held).
    void LeaveGraph();

    SoftSystem& m_System;
    FMOD_DSP_DESCRIPTION m_Description;
    FMOD_DSP_STATE m_State;
    std::atomic<void*> m_UserData{nullptr}; // read by callbacks on the mixer thread
    bool m_Bypass = false;
    bool m_Active = true;
    SoftGroup* m_Group = nullptr;           // the group whose chain holds it
    bool m_GroupMixUnit = false;            // the group's own mix unit
    std::vector<SoftConnection*> m_Inputs;  // owned here
    std::vector<SoftConnection*> m_Outputs; // owned by their outputs
    KitVector<float, FMOD_MEMORY_DSP_BUFFER> m_In;
    KitVector<float, FMOD_MEMORY_DSP_BUFFER> m_Out;
    uint64_t m_PulledAt = UINT64_MAX; // the block whose output m_Out holds
    // This block's output is silence: outputs skip adding it. m_OutZeroed keeps a buffer of
    // zeros from being filled again block after block while a unit stays silent.
    bool m_Silent = false;
    bool m_OutZeroed = false;

private:
    const float* Silence(size_t samples);
};

// ---- Channel groups ----

class SoftGroup : public FMOD::ChannelGroup
{
public:
    SoftGroup(SoftSystem& system, bool master, const char* name);
    ~SoftGroup() override;

    FMOD_RESULT release() override;
    FMOD_RESULT addGroup(FMOD::ChannelGroup* child) override;
    FMOD_RESULT getParentGroup(FMOD::ChannelGroup** parent) override;
    FMOD_RESULT getName(char* name, int length) override;
    FMOD_RESULT setVolume(float volume) override;
    FMOD_RESULT getVolume(float* volume) override;
    FMOD_RESULT setMute(bool mute) override;
    FMOD_RESULT getMute(bool* mute) override;
    FMOD_RESULT setPitch(float pitch) override;
    FMOD_RESULT getPitch(float* pitch) override;
    FMOD_RESULT setAudibilityFactor(float factor) override;
    FMOD_RESULT getDSPHead(FMOD::DSP** dsp) override;
    FMOD_RESULT addDSP(FMOD::DSP* dsp, FMOD::DSPConnection** connection) override;
    FMOD_RESULT getNumGroups(int* count) override;
    FMOD_RESULT getGroup(int index, FMOD::ChannelGroup** group) override;
    FMOD_RESULT getNumChannels(int* count) override;
    FMOD_RESULT getChannel(int index, FMOD::Channel** channel) override;
    FMOD_RESULT getWaveData(float* values, int numValues, int channelOffset) override;
    FMOD_RESULT getSpectrum(float* values, int numValues, int channelOffset, FMOD_DSP_FFT_WINDOW window) override;
    // Appends a block of the channels' mix to the kept samples, when asked for (lock held).
    void KeepHistory(const float* mixed, unsigned int frames, int outChannels);
    static constexpr unsigned int kHistoryFrames = 16384;
    std::vector<float> m_History; // interleaved ring, empty until first asked for
    unsigned int m_HistoryWrite = 0;
    int m_HistoryChannels = 0;

    // Gain of this group and every parent (0 when one is muted). Lock held.
    float ChainGain() const
    {
        float gain = 1.0f;
        const SoftGroup* group = this;
        for (int depth = 0; group != nullptr && depth < kMaxGroupDepth; ++depth, group = group->m_Parent)
            gain *= group->m_Mute ? 0.0f : group->m_Volume;
        return gain;
    }
    float ChainPitch() const
    {
        float pitch = 1.0f;
        const SoftGroup* group = this;
        for (int depth = 0; group != nullptr && depth < kMaxGroupDepth; ++depth, group = group->m_Parent)
            pitch *= group->m_Pitch;
        return pitch;
    }
    float ChainAudibility() const
    {
        float audibility = 1.0f;
        const SoftGroup* group = this;
        for (int depth = 0; group != nullptr && depth < kMaxGroupDepth; ++depth, group = group->m_Parent)
            audibility *= group->m_Audibility;
        return audibility;
    }
    SoftDSP* Head() const { return m_Chain.empty() ? m_MixUnit.get() : m_Chain.back(); }
    // Moves the head's link and every other feed into the old parent's mix over to the new one.
    void AttachTo(SoftGroup* parent);

    SoftSystem& m_System;
    bool m_Master;
    std::string m_Name;
    SoftGroup* m_Parent = nullptr;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_Audibility = 1.0f;
    bool m_Mute = false;
    std::unique_ptr<SoftDSP> m_MixUnit;
    std::vector<SoftDSP*> m_Chain;          // first added first; the head is last
    SoftConnection* m_ParentLink = nullptr; // head → parent's mix unit
    std::vector<float> m_ChannelSum;        // this block's channels, before the mix unit
    uint64_t m_SumBlock = UINT64_MAX;       // the block m_ChannelSum belongs to

    // True when a play mixed into this group in the given block (lock held).
    bool HasSum(size_t samples, uint64_t block) const { return m_SumBlock == block && m_ChannelSum.size() == samples; }
    // This block's sum to mix into, zeroed at its first use in the block: most groups (the
    // per-source wet groups, idle ones) receive nothing and are never touched (lock held).
    float* SumFor(size_t samples, uint64_t block)
    {
        if (!HasSum(samples, block))
        {
            m_ChannelSum.assign(samples, 0.0f);
            m_SumBlock = block;
        }
        return m_ChannelSum.data();
    }
};

// ---- What a load yields ----

struct LoadedSound
{
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;       // reported
    FMOD_SOUND_FORMAT storedFormat = FMOD_SOUND_FORMAT_NONE; // of pcm
    int channels = 0;
    int bits = 0;
    int rate = 0;
    uint64_t length = 0;
    KitVector<uint8_t, FMOD_MEMORY_SAMPLEDATA> pcm;
    KitVector<uint8_t, FMOD_MEMORY_STREAM_FILE> fileBytes; // streams keep their encoded bytes
    std::unique_ptr<Decoder> decoder;
    std::vector<LoadedSound> subs;
};

struct LoadRequest
{
    std::string name;
    const uint8_t* memory = nullptr;
    FMOD_MODE mode = 0;
    FMOD_CREATESOUNDEXINFO exinfo{};
    bool haveExinfo = false;
};

// ---- Sounds ----

class SoftSound : public FMOD::Sound
{
public:
    SoftSound(SoftSystem& system, FMOD_MODE mode) : m_System(system), m_Mode(mode) {}
    ~SoftSound() override
    {
        for (SoftSound* sub : m_Subs)
            delete sub;
    }

    AUDIO_KIT_SOUND_OVERRIDES;

    // Lock held for all of the following.
    void Adopt(LoadedSound& loaded);
    bool IsStream() const { return m_Decoder != nullptr; }
    bool Ready() const { return m_OpenState == FMOD_OPENSTATE_READY; }
    unsigned int FrameBytes() const { return static_cast<unsigned int>(m_Channels * BytesPerSample(m_StoredFormat)); }
    uint64_t StreamAvailable() const { return m_RingWrite - m_RingRead; }
    float RingSample(uint64_t frame, int channel) const
    {
        return m_Ring[(frame % kStreamRingFrames) * m_Channels + channel];
    }

    SoftSystem& m_System;
    SoftSound* m_Parent = nullptr;
    std::vector<SoftSound*> m_Subs;
    FMOD_MODE m_Mode;
    FMOD_SOUND_TYPE m_Type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT m_Format = FMOD_SOUND_FORMAT_NONE;
    FMOD_SOUND_FORMAT m_StoredFormat = FMOD_SOUND_FORMAT_NONE;
    int m_Channels = 0;
    int m_Bits = 0;
    float m_Frequency = static_cast<float>(kDefaultRate);
    float m_Volume = 1.0f;
    float m_Pan = 0.0f;
    int m_Priority = 128;
    uint64_t m_Length = 0;
    uint64_t m_LoopStart = 0;
    uint64_t m_LoopEnd = 0;
    KitVector<uint8_t, FMOD_MEMORY_SAMPLEDATA> m_Pcm;
    FMOD_OPENSTATE m_OpenState = FMOD_OPENSTATE_LOADING;
    FMOD_RESULT m_LoadResult = FMOD_OK;
    bool m_LoadInProgress = false; // the worker decodes it now, outside the lock
    bool m_ReleaseRequested = false;
    void* m_UserData = nullptr;
    FMOD_SOUND_NONBLOCKCALLBACK m_NonBlockCallback = nullptr;
    FMOD_SOUND_PCMREADCALLBACK m_ReadCallback = nullptr;
    FMOD_SOUND_PCMSETPOSCALLBACK m_SetPositionCallback = nullptr;
    LoadRequest m_Request;

    // Streams: a decoder and a ring of decoded frames the mixer consumes.
    KitVector<uint8_t, FMOD_MEMORY_STREAM_FILE> m_FileBytes;
    std::unique_ptr<Decoder> m_Decoder;
    KitVector<float, FMOD_MEMORY_STREAM_DECODE> m_Ring;
    uint64_t m_RingRead = 0;  // absolute frames consumed
    uint64_t m_RingWrite = 0; // absolute frames decoded
    uint64_t m_RingReadSoundFrame = 0;
    uint64_t m_DecodeSoundFrame = 0;
    bool m_DecoderEnded = false;
    bool m_DecoderBusy = false;
    bool m_SeekPending = false;
    uint64_t m_SeekFrame = 0;
    SoftChannel* m_StreamChannel = nullptr;
};

// ---- Channels ----

class SoftChannel : public FMOD::Channel
{
public:
    SoftChannel(SoftSystem& system, SoftSound* sound) : m_System(system), m_Sound(sound) {}
    ~SoftChannel() override = default;

    AUDIO_KIT_CHANNEL_OVERRIDES;

    SoftSystem& m_System;
    SoftSound* m_Sound;
    // A unit played on its own (playDSP) instead of a sound.
    SoftDSP* m_DSP = nullptr;
    bool m_Ended = false;
    bool m_Paused = false;
    bool m_Mute = false;
    float m_Volume = 1.0f;
    float m_Frequency = 0.0f;
    float m_Pan = 0.0f;
    int m_Priority = 128;
    FMOD_MODE m_Mode = 0;
    double m_Position = 0.0; // sample sounds: frame; streams: fraction past the ring's read frame
    uint64_t m_Delay[FMOD_DELAYTYPE_MAX] = {};
    bool m_DelaySet[FMOD_DELAYTYPE_MAX] = {};
    SoftGroup* m_Group = nullptr;
    FMOD_REVERB_CHANNELPROPERTIES m_Reverb = {};
    // What of the play reaches the 3D reverbs: its room level as a gain (0 at -10000 mB).
    float m_ReverbSendGain = 1.0f;
    FMOD_VECTOR m_Position3D = {0, 0, 0};
    FMOD_VECTOR m_Velocity3D = {0, 0, 0};
    FMOD_VECTOR m_Cone = {0, 0, 1};
    float m_Doppler = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 10000.0f;
    float m_PanLevel = 1.0f;
    float m_Spread = 0.0f;
    // The rolloff callback's last answer; negative until it was asked.
    float m_CallbackAttenuation = -1.0f;
    FMOD_CHANNEL_CALLBACK m_Callback = nullptr;
    void* m_UserData = nullptr;
};

inline float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline bool Finite(float v)
{
    return std::isfinite(v);
}

// ---- The system ----

class SoftSystem : public FMOD::System
{
public:
    SoftSystem() : m_Master(*this, true, "Master") {}
    ~SoftSystem() override
    {
        close();
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (SoftReverb* reverb : m_Reverbs)
            delete reverb;
        m_Reverbs.clear();
        ReleaseUnits();
        for (auto& group : m_Groups)
            group->m_MixUnit->DropAllConnections();
        m_Master.m_MixUnit->DropAllConnections();
        m_Groups.clear();
    }

    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output) override
    {
        if (m_Initialized)
            return FMOD_ERR_INITIALIZED;
        if (output < FMOD_OUTPUTTYPE_AUTODETECT || output > FMOD_OUTPUTTYPE_LOOPBACK)
            return FMOD_ERR_INVALID_PARAM;
        m_Output = output;
        return FMOD_OK;
    }
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output) override
    {
        if (output == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *output = m_Output;
        return FMOD_OK;
    }
    FMOD_RESULT setSoftwareFormat(int sampleRate, int numOutputChannels) override
    {
        if (m_Initialized)
            return FMOD_ERR_INITIALIZED;
        if (sampleRate < 8000 || sampleRate > 192000 ||
            !(numOutputChannels == 1 || numOutputChannels == 2 || numOutputChannels == 4 || numOutputChannels == 6 ||
              numOutputChannels == 8))
            return FMOD_ERR_INVALID_PARAM;
        m_Rate = sampleRate;
        m_OutChannels = numOutputChannels;
        return FMOD_OK;
    }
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
        // The mixer renders in its own blocks whatever the length; the length and count are the
        // output's buffering as configured.
        if (bufferLength)
            *bufferLength = m_DSPBufferLength;
        if (numBuffers)
            *numBuffers = m_DSPBufferCount;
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
        m_FileOpen = open;
        m_FileClose = close;
        m_FileRead = read;
        m_FileSeek = seek;
        return FMOD_OK;
    }
    FMOD_RESULT init(int maxChannels, unsigned int, void*) override;
    FMOD_RESULT close() override;
    FMOD_RESULT release() override
    {
        close();
        delete this;
        return FMOD_OK;
    }
    FMOD_RESULT update() override;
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
    FMOD_RESULT createStream(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                             FMOD::Sound** sound) override
    {
        return createSound(nameOrData, mode | FMOD_CREATESTREAM, exinfo, sound);
    }
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelIndex, FMOD::Sound* sound, bool paused,
                          FMOD::Channel** channel) override;
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelIndex, FMOD::DSP* dsp, bool paused, FMOD::Channel** channel) override;
    FMOD_RESULT getChannelsPlaying(int* channels) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (channels)
            *channels = static_cast<int>(m_Active.size());
        return FMOD_OK;
    }
    FMOD_RESULT createChannelGroup(const char* name, FMOD::ChannelGroup** group) override
    {
        if (group == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto made = std::make_unique<SoftGroup>(*this, false, name != nullptr ? name : "");
        made->AttachTo(&m_Master);
        *group = made.get();
        m_Groups.push_back(std::move(made));
        return FMOD_OK;
    }
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, FMOD::DSP** dsp) override;
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, FMOD::DSP** dsp) override;
    FMOD_RESULT createReverb(FMOD::Reverb** reverb) override;
    FMOD_RESULT addClearedBuffer(float* buffer, unsigned int count, float* keep) override
    {
        if (buffer == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ClearedBuffers.push_back({buffer, count, keep});
        return FMOD_OK;
    }
    FMOD_RESULT removeClearedBuffer(float* buffer) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto& list = m_ClearedBuffers;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& b) { return b.buffer == buffer; }),
                   list.end());
        return FMOD_OK;
    }
    FMOD_RESULT getMasterChannelGroup(FMOD::ChannelGroup** group) override
    {
        if (group == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *group = &m_Master;
        return FMOD_OK;
    }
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
        if (forward)
            m_ListenerForward = *forward;
        if (up)
            m_ListenerUp = *up;
        return FMOD_OK;
    }
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity,
                                        FMOD_VECTOR* forward, FMOD_VECTOR* up) override
    {
        if (listener != 0)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (position)
            *position = m_ListenerPosition;
        if (velocity)
            *velocity = m_ListenerVelocity;
        if (forward)
            *forward = m_ListenerForward;
        if (up)
            *up = m_ListenerUp;
        return FMOD_OK;
    }
    FMOD_RESULT getRecordNumDrivers(int* numDrivers) override;
    FMOD_RESULT getRecordDriverInfo(int id, char* name, int nameLength, FMOD_GUID* guid) override;
    FMOD_RESULT getRecordDriverCaps(int id, unsigned int* caps, int* minFrequency, int* maxFrequency) override;
    // The recording devices: the fake ones when set, else OpenAL's capture devices (lock held).
    std::vector<RecordDriver> RecordDrivers() const;
    FMOD_RESULT recordStart(int driver, FMOD::Sound* sound, bool loop) override;
    FMOD_RESULT recordStop(int driver) override;
    FMOD_RESULT getRecordPosition(int driver, unsigned int* position) override
    {
        if (driver < 0 || position == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        *position = static_cast<unsigned int>(m_RecordPosition);
        return FMOD_OK;
    }
    FMOD_RESULT isRecording(int driver, bool* recording) override
    {
        if (driver < 0 || recording == nullptr)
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

    FMOD_RESULT getNumDrivers(int* numDrivers) override
    {
        if (numDrivers == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        *numDrivers = static_cast<int>(Drivers().size());
        return FMOD_OK;
    }
    FMOD_RESULT getDriverInfo(int id, char* name, int nameLength, FMOD_GUID* guid) override;
    FMOD_RESULT getDriver(int* driver) override
    {
        if (driver == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *driver = m_Driver;
        return FMOD_OK;
    }
    FMOD_RESULT setDriver(int driver) override;
    FMOD_RESULT getDriverCaps(int id, unsigned int* caps, int* controlPanelOutputRate,
                              FMOD_SPEAKERMODE* controlPanelSpeakerMode) override;
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE speakerMode) override;
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* speakerMode) override
    {
        if (speakerMode == nullptr)
            return FMOD_ERR_INVALID_PARAM;
        *speakerMode = m_SpeakerMode;
        return FMOD_OK;
    }
    FMOD_RESULT setDSPBufferSize(unsigned int bufferLength, int numBuffers) override
    {
        if (m_Initialized)
            return FMOD_ERR_INITIALIZED;
        if (bufferLength < 64 || bufferLength > 8192 || numBuffers < 2 || numBuffers > 16)
            return FMOD_ERR_INVALID_PARAM;
        m_DSPBufferLength = bufferLength;
        m_DSPBufferCount = numBuffers;
        return FMOD_OK;
    }
    FMOD_RESULT setSoftwareChannels(int numSoftwareChannels) override
    {
        if (m_Initialized)
            return FMOD_ERR_INITIALIZED;
        if (numSoftwareChannels < 0 || numSoftwareChannels > 4096)
            return FMOD_ERR_INVALID_PARAM;
        m_SoftwareChannels = numSoftwareChannels;
        return FMOD_OK;
    }
    FMOD_RESULT setStreamBufferSize(unsigned int fileBufferSize, FMOD_TIMEUNIT unit) override
    {
        if (fileBufferSize == 0 || (unit != FMOD_TIMEUNIT_RAWBYTES && unit != FMOD_TIMEUNIT_PCMBYTES &&
                                    unit != FMOD_TIMEUNIT_PCM && unit != FMOD_TIMEUNIT_MS))
            return FMOD_ERR_INVALID_PARAM;
        m_StreamBufferSize = fileBufferSize;
        m_StreamBufferUnit = unit;
        return FMOD_OK;
    }
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback) override
    {
        m_SystemCallback = callback;
        return FMOD_OK;
    }
    FMOD_RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) override
    {
        if (!std::isfinite(dopplerScale) || !std::isfinite(distanceFactor) || !std::isfinite(rolloffScale) ||
            dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
            return FMOD_ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_DopplerScale = dopplerScale;
        m_DistanceFactor = distanceFactor;
        m_RolloffScale = rolloffScale;
        return FMOD_OK;
    }
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_RolloffCallback = callback;
        for (SoftChannel* channel : m_Active)
            channel->m_CallbackAttenuation = -1.0f;
        return FMOD_OK;
    }
    // Asks the rolloff callback for one channel's volume, outside the lock: the callback may call
    // back into the kit. The channel stays allocated until the update after it ended.
    void EvaluateRolloff(SoftChannel* channel);
    FMOD_RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (dopplerScale)
            *dopplerScale = m_DopplerScale;
        if (distanceFactor)
            *distanceFactor = m_DistanceFactor;
        if (rolloffScale)
            *rolloffScale = m_RolloffScale;
        return FMOD_OK;
    }

    // ---- Inner workings (lock held unless said) ----
    void EndChannel(SoftChannel* channel);
    // Frees a channel slot for a play of this priority, taking a less important play; false when
    // every play matters as much or more.
    bool MakeRoomFor(int priority);
    // Releases every unit still alive (the system is going away).
    void ReleaseUnits();
    void MixBlock(float* out, unsigned int frames);
    void MixChannel(SoftChannel& channel, float* out, unsigned int frames);
    // The group a play mixes into.
    SoftGroup* GroupOf(const SoftChannel& channel) { return channel.m_Group != nullptr ? channel.m_Group : &m_Master; }
    void PullRecord(unsigned int frames);
    // Without the lock: decodes what a request asks.
    FMOD_RESULT Load(const LoadRequest& request, LoadedSound* loaded);
    FMOD_RESULT ReadFile(const LoadRequest& request, std::vector<uint8_t>* bytes);
    // samplesLeft is the load's decoding budget, shared by a bank's entries.
    FMOD_RESULT Decode(const LoadRequest& request, const uint8_t* data, size_t size, LoadedSound* loaded, int depth,
                       uint64_t* samplesLeft);
    // Worker: one pass of loads and refills; false when nothing was done.
    bool WorkOnce();
    void WorkerLoop();
    void MixerLoop();
    void Wake() { m_WorkerWake.notify_all(); }
    // The output's devices (lock held): OpenAL's playback devices, the test's list for the manual
    // and loopback outputs, none for no sound.
    const std::vector<std::string>& Drivers();
    // Starts and stops the worker and mixer threads (lock not held).
    void StartThreads();
    void StopThreads();
    // OpenAL output: polls the connection and the device list, at most every half second.
    void PollDevices();

    std::mutex m_Mutex;
    SoftGroup m_Master;
    std::vector<std::unique_ptr<SoftGroup>> m_Groups;
    bool m_Initialized = false;
    FMOD_OUTPUTTYPE m_Output = FMOD_OUTPUTTYPE_AUTODETECT;
    int m_Rate = kDefaultRate;
    int m_OutChannels = 2;
    int m_MaxChannels = kKitMaxChannels;
    uint64_t m_Clock = 0;
    std::vector<SoftChannel*> m_Active;
    std::vector<SoftChannel*> m_Ended;
    std::vector<SoftChannel*> m_Retired;
    std::vector<SoftSound*> m_Sounds;        // top-level sounds alive
    std::deque<SoftSound*> m_LoadQueue;      // non-blocking loads not started
    std::vector<SoftSound*> m_FinishedLoads; // to publish in update()
    std::vector<float> m_Scratch;
    uint64_t m_BlockCount = 0;     // blocks mixed; the graph's units run once per block
    std::vector<SoftDSP*> m_Units; // every unit made by createDSP, alive
    struct ClearedBuffer
    {
        float* buffer;
        unsigned int count;
        float* keep;
    };
    std::vector<ClearedBuffer> m_ClearedBuffers;
    // 3D reverbs and the one unit that plays them, made with the first reverb; each play is sent
    // to it at its own send level.
    std::vector<SoftReverb*> m_Reverbs;
    SoftDSP* m_GlobalReverb = nullptr;
    std::vector<float> m_ReverbSend;
    std::vector<float> m_ChannelMix; // one play's block, while a reverb needs its send apart
    FMOD_VECTOR m_ListenerPosition = {0, 0, 0};
    FMOD_VECTOR m_ListenerVelocity = {0, 0, 0};
    FMOD_VECTOR m_ListenerForward = {0, 0, 1};
    FMOD_VECTOR m_ListenerUp = {0, 1, 0};
    FMOD_FILE_OPENCALLBACK m_FileOpen = nullptr;
    FMOD_FILE_CLOSECALLBACK m_FileClose = nullptr;
    FMOD_FILE_READCALLBACK m_FileRead = nullptr;
    FMOD_FILE_SEEKCALLBACK m_FileSeek = nullptr;
    void* m_UserData = nullptr;

    // Devices and configuration.
    std::vector<std::string> m_OpenAlDrivers;
    std::vector<std::string> m_ManualDrivers{"Manual output"};
    FMOD_SPEAKERMODE m_ManualSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    int m_Driver = 0;
    FMOD_SPEAKERMODE m_SpeakerMode = FMOD_SPEAKERMODE_STEREO;
    unsigned int m_DSPBufferLength = kBlockFrames;
    int m_DSPBufferCount = OpenAlOutput::kBufferCount;
    int m_SoftwareChannels = kKitMaxChannels;
    unsigned int m_StreamBufferSize = 16384;
    FMOD_TIMEUNIT m_StreamBufferUnit = FMOD_TIMEUNIT_RAWBYTES;
    FMOD_SYSTEM_CALLBACK m_SystemCallback = nullptr;
    bool m_DeviceListChanged = false;
    std::chrono::steady_clock::time_point m_LastDevicePoll{};
    float m_DopplerScale = 1.0f;
    float m_DistanceFactor = 1.0f;
    float m_RolloffScale = 1.0f;
    FMOD_3D_ROLLOFFCALLBACK m_RolloffCallback = nullptr;

    // Recording.
    SoftSound* m_RecordSound = nullptr;
    bool m_RecordLoop = false;
    uint64_t m_RecordPosition = 0;
    RecordSource m_RecordSource;
    std::vector<RecordDriver> m_FakeRecordDrivers;
    OpenAlCapture m_Capture;

    // Threads.
    bool m_WorkerEnabled = true;
    std::thread m_Worker;
    std::thread m_Mixer;
    std::atomic<bool> m_Quit{false};
    std::condition_variable m_WorkerWake;
    OpenAlOutput m_OpenAl;
};

// Every call takes the kit lock; a play that ended answers only its user data and callback.
#define KIT_LOCK std::lock_guard<std::mutex> kitLock(m_System.m_Mutex)
#define CHANNEL_LOCK                                                                                                   \
    KIT_LOCK;                                                                                                          \
    if (m_Ended)                                                                                                       \
    return FMOD_ERR_INVALID_HANDLE
} // namespace audiokit
