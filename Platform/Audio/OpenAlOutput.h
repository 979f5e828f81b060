#pragma once
// The kit's OpenAL output: one streaming source playing the mixer's blocks unchanged (direct
// channels, no limiter, no HRTF) from a queue of buffers. On a device the mixer thread pushes
// blocks as buffers drain; on the loopback device (tests) the caller renders into memory.
#include "Platform/Audio/AudioKit.h"

#include <cstdint>
#include <string>
#include <vector>

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace audiokit
{
class OpenAlOutput
{
public:
    ~OpenAlOutput() { Close(); }

    // False when no device (or no loopback support, or the channel layout) is available.
    // A device name of null opens the default device.
    bool Open(bool loopback, int sampleRate, int channels, const char* deviceName = nullptr);
    void Close();
    // False once the device was unplugged or otherwise lost.
    bool IsConnected();
    // The host's playback devices, the default first.
    static std::vector<std::string> ListDevices();
    bool IsOpen() const { return m_Device != nullptr; }

    // Buffers that can take a block now (device and loopback).
    int FreeBuffers();
    // Queues one block of interleaved frames and keeps the source playing.
    void Queue(const float* frames, unsigned int frameCount);
    // Frames queued and not yet played (loopback).
    unsigned int QueuedFrames();
    // Loopback: renders the next frames of the device's mix into out.
    void Render(float* out, unsigned int frames);

    static constexpr int kBufferCount = 4;

private:
    void Reclaim();

    ALCdevice_struct* m_Device = nullptr;
    ALCcontext_struct* m_Context = nullptr;
    unsigned int m_Source = 0;
    unsigned int m_Buffers[kBufferCount] = {};
    unsigned int m_Free[kBufferCount] = {};
    unsigned int m_BufferFrames[kBufferCount] = {};
    int m_FreeCount = 0;
    int m_Format = 0;
    int m_Channels = 0;
    int m_Rate = 0;
    bool m_Loopback = false;
    uint64_t m_QueuedFrames = 0;
    void* m_Render = nullptr;
};

// The 16-byte digest (MD5) of a device name: the device's GUID.
void NameDigest(const std::string& name, uint8_t out[16]);
// A device keeps its GUID across runs and list changes: it is made from the name's digest.
void NameGuid(const std::string& name, FMOD_GUID* guid);

// Recording from the default OpenAL capture device, 16-bit, read as floats.
class OpenAlCapture
{
public:
    ~OpenAlCapture() { Close(); }
    bool Open(int sampleRate, int channels);
    void Close();
    bool IsOpen() const { return m_Device != nullptr; }
    static int DeviceCount();
    static std::vector<std::string> DeviceNames();
    // Reads up to frames frames that have arrived; returns how many.
    unsigned int Read(float* out, unsigned int frames);

private:
    ALCdevice_struct* m_Device = nullptr;
    int m_Channels = 0;
};
} // namespace audiokit
