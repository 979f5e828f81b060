/*
 * Plays float blocks through a single OpenAL source and records 16-bit input as floats. Open
 * builds device, context, source and buffers in that order, and Close takes them down in reverse.
 * Buffers circulate between the free stack and the source: Queue takes one, fills it and queues
 * it, and Reclaim returns the ones that have been played. Reclaim runs only from FreeBuffers and
 * QueuedFrames, so a caller must poll one of them to get buffers back. The device listings and the
 * GUID helpers need no open device.
 */
#include "Platform/Audio/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <openssl/evp.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace audiokit
{
namespace
{
int FloatFormat(int channels)
{
    switch (channels)
    {
    case 1:
        return AL_FORMAT_MONO_FLOAT32;
    case 2:
        return AL_FORMAT_STEREO_FLOAT32;
    // Layouts above stereo are looked up by name at run time. An unknown name gives 0, as does an
    // unsupported count such as 3, and Open refuses a format of 0.
    case 4:
        return alGetEnumValue("AL_FORMAT_QUAD32");
    case 6:
        return alGetEnumValue("AL_FORMAT_51CHN32");
    case 8:
        return alGetEnumValue("AL_FORMAT_71CHN32");
    default:
        return 0;
    }
}
// OpenAL Soft reads its driver choice at its first call. A host without sound cards still gets
// an ALSA device listed, whose open prints the ALSA library's complaints on every start (and the
// drivers that sit on ALSA, such as sndio's, do the same); there only a sound server can play,
// so OpenAL is left the server's driver alone, unless the user chose drivers already.
void PrepareDrivers()
{
    // The static initialiser runs once, even when several threads arrive together.
    static const bool prepared = []
    {
        struct stat info;
        // A non-zero stat means /dev/snd can't be found. The last argument of setenv keeps an
        // existing value.
        if (std::getenv("ALSOFT_DRIVERS") == nullptr && std::getenv("ALSOFT_CONF") == nullptr &&
            stat("/dev/snd", &info) != 0)
            setenv("ALSOFT_DRIVERS", "pulse", 0);
        return true;
    }();
    (void)prepared;
}
} // namespace

void NameDigest(const std::string& name, uint8_t out[16])
{
    unsigned int length = 16;
    // A failed digest still leaves out fully written.
    if (EVP_Digest(name.data(), name.size(), out, &length, EVP_md5(), nullptr) != 1)
        std::memset(out, 0, 16);
}

std::vector<std::string> OpenAlOutput::ListDevices()
{
    PrepareDrivers();
    std::vector<std::string> devices;
    // The list and the default name must come from the same pair of specifiers, or the search for
    // the default below could miss.
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    const ALCchar* defaultName =
        alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
    // The list is names each ended by a zero, the whole ended by an empty name.
    for (const ALCchar* name = list; name != nullptr && *name != '\0'; name += std::strlen(name) + 1)
        devices.emplace_back(name);
    if (defaultName != nullptr)
    {
        auto it = std::find(devices.begin(), devices.end(), std::string(defaultName));
        // Moves the default to the front and keeps the order of the others: A, B, C with default C
        // becomes C, A, B.
        if (it != devices.end())
            std::rotate(devices.begin(), it, it + 1);
    }
    return devices;
}

bool OpenAlOutput::IsConnected()
{
    // A loopback device, or one without the extension, can't report a loss, so being open counts
    // as connected.
    if (m_Device == nullptr || m_Loopback || !alcIsExtensionPresent(m_Device, "ALC_EXT_disconnect"))
        return m_Device != nullptr;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(m_Device, ALC_CONNECTED, 1, &connected);
    return connected == ALC_TRUE;
}

bool OpenAlOutput::Open(bool loopback, int sampleRate, int channels, const char* deviceName)
{
    PrepareDrivers();
    // Releases an earlier device first, as its handles are about to be overwritten.
    Close();
    m_Loopback = loopback;
    m_Channels = channels;
    m_Rate = sampleRate;
    // Our mix reaches the speakers as it is: no limiter, no HRTF, the device at our rate.
    ALCint attributes[] = {
        ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0, 0, 0, 0, 0};
    if (loopback)
    {
        // The loopback format below is fixed to stereo float, so other channel counts are refused.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || channels != 2)
            return false;
        auto open =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        m_Render = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (open == nullptr || m_Render == nullptr)
            return false;
        m_Device = open(nullptr);
        // Slots 6 to 9 take the render format. Slot 10 stays 0 and ends the list; for a real
        // device the 0 in slot 6 ends it.
        attributes[6] = ALC_FORMAT_CHANNELS_SOFT;
        attributes[7] = ALC_STEREO_SOFT;
        attributes[8] = ALC_FORMAT_TYPE_SOFT;
        attributes[9] = ALC_FLOAT_SOFT;
    }
    else
        m_Device = alcOpenDevice(deviceName);
    if (m_Device == nullptr)
        return false;
    m_Context = alcCreateContext(m_Device, attributes);
    if (m_Context == nullptr || !alcMakeContextCurrent(m_Context))
    {
        Close();
        return false;
    }
    // The AL queries answer for the current context, so they have to follow alcMakeContextCurrent.
    m_Format = alIsExtensionPresent("AL_EXT_FLOAT32") ? FloatFormat(channels) : 0;
    if (m_Format == 0 || !alIsExtensionPresent("AL_SOFT_direct_channels"))
    {
        Close();
        return false;
    }
    alGenSources(1, &m_Source);
    alGenBuffers(kBufferCount, m_Buffers);
    if (alGetError() != AL_NO_ERROR)
    {
        Close();
        return false;
    }
    // Direct channels send each input channel to its matching speaker without virtual positioning.
    alSourcei(m_Source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(m_Source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(m_Source, AL_GAIN, 1.0f);
    for (int i = 0; i < kBufferCount; ++i)
        m_Free[i] = m_Buffers[i];
    // All buffers start on the free stack; m_FreeCount is both its size and the index of the next
    // empty slot.
    m_FreeCount = kBufferCount;
    m_QueuedFrames = 0;
    return true;
}

void OpenAlOutput::Close()
{
    if (m_Device == nullptr)
        return;
    if (m_Context != nullptr)
    {
        alcMakeContextCurrent(m_Context);
        // The source is still 0 when Open failed before creating it.
        if (m_Source != 0)
        {
            alSourceStop(m_Source);
            // Detaches the queue before the deletes, since OpenAL refuses to delete a buffer that
            // a source still uses.
            alSourcei(m_Source, AL_BUFFER, 0);
            alDeleteSources(1, &m_Source);
            alDeleteBuffers(kBufferCount, m_Buffers);
        }
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_Context);
    }
    alcCloseDevice(m_Device);
    m_Device = nullptr;
    m_Context = nullptr;
    m_Source = 0;
    m_FreeCount = 0;
}

void OpenAlOutput::Reclaim()
{
    alcMakeContextCurrent(m_Context);
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    // The second condition keeps the push below within m_Free.
    while (processed-- > 0 && m_FreeCount < kBufferCount)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        // The buffer name leads back to its slot, which holds the frame count that Queue recorded.
        for (int i = 0; i < kBufferCount; ++i)
            if (m_Buffers[i] == buffer)
                m_QueuedFrames -= m_BufferFrames[i];
        m_Free[m_FreeCount++] = buffer;
    }
}

int OpenAlOutput::FreeBuffers()
{
    if (m_Device == nullptr)
        return 0;
    Reclaim();
    return m_FreeCount;
}

unsigned int OpenAlOutput::QueuedFrames()
{
    if (m_Device == nullptr)
        return 0;
    Reclaim();
    return static_cast<unsigned int>(m_QueuedFrames);
}

void OpenAlOutput::Queue(const float* frames, unsigned int frameCount)
{
    // With no free buffer the block is dropped without notice, so callers check FreeBuffers first.
    if (m_Device == nullptr || m_FreeCount == 0)
        return;
    alcMakeContextCurrent(m_Context);
    ALuint buffer = m_Free[--m_FreeCount];
    // The size is in bytes: 1024 stereo frames give 1024 * 2 * 4 = 8192. OpenAL copies the data,
    // so the caller may reuse frames at once.
    alBufferData(buffer, m_Format, frames, static_cast<ALsizei>(frameCount * m_Channels * sizeof(float)), m_Rate);
    alSourceQueueBuffers(m_Source, 1, &buffer);
    for (int i = 0; i < kBufferCount; ++i)
        if (m_Buffers[i] == buffer)
            m_BufferFrames[i] = frameCount;
    m_QueuedFrames += frameCount;
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    // A source that ran dry stops; it restarts with the next block.
    if (state != AL_PLAYING)
        alSourcePlay(m_Source);
}

void OpenAlOutput::Render(float* out, unsigned int frames)
{
    if (m_Device == nullptr || !m_Loopback)
        return;
    alcMakeContextCurrent(m_Context);
    // m_Render was fetched by Open as an untyped pointer. The device renders stereo floats, so out
    // needs room for frames * 2 values.
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_Render)(m_Device, out, static_cast<ALCsizei>(frames));
}
} // namespace audiokit

namespace audiokit
{
bool OpenAlCapture::Open(int sampleRate, int channels)
{
    PrepareDrivers();
    Close();
    if (channels != 1 && channels != 2)
        return false;
    m_Channels = channels;
    // The last argument is the capture buffer size in frames; passing the rate gives one second of
    // room.
    m_Device = alcCaptureOpenDevice(nullptr, static_cast<ALCuint>(sampleRate),
                                    channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, sampleRate);
    if (m_Device == nullptr)
        return false;
    alcCaptureStart(m_Device);
    return true;
}

void OpenAlCapture::Close()
{
    if (m_Device == nullptr)
        return;
    alcCaptureStop(m_Device);
    alcCaptureCloseDevice(m_Device);
    m_Device = nullptr;
}

unsigned int OpenAlCapture::Read(float* out, unsigned int frames)
{
    if (m_Device == nullptr)
        return 0;
    ALCint available = 0;
    alcGetIntegerv(m_Device, ALC_CAPTURE_SAMPLES, 1, &available);
    // Never asks for more than has arrived: with 300 frames waiting, a request for 512 reads 300.
    // A negative count is taken as none.
    unsigned int n = std::min<unsigned int>(frames, available > 0 ? static_cast<unsigned int>(available) : 0);
    if (n == 0)
        return 0;
    std::vector<int16_t> samples(static_cast<size_t>(n) * m_Channels);
    alcCaptureSamples(m_Device, samples.data(), static_cast<ALCsizei>(n));
    // Scales to the range from -1 up to just below 1: -32768 becomes -1.0 and 16384 becomes 0.5.
    // out must hold frames * channels values.
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = samples[i] / 32768.0f;
    return n;
}
} // namespace audiokit

void audiokit::NameGuid(const std::string& name, FMOD_GUID* guid)
{
    uint8_t digest[16] = {};
    NameDigest(name, digest);
    // The bytes are copied as they stand, so the numeric value of the first three fields follows
    // the host's byte order.
    std::memcpy(&guid->Data1, digest, 4);
    std::memcpy(&guid->Data2, digest + 4, 2);
    std::memcpy(&guid->Data3, digest + 6, 2);
    std::memcpy(guid->Data4, digest + 8, 8);
}

std::vector<std::string> audiokit::OpenAlCapture::DeviceNames()
{
    PrepareDrivers();
    std::vector<std::string> names;
    const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // A null list gives no names; otherwise each step skips one name and its ending zero.
    for (const ALCchar* p = list; p != nullptr && *p != '\0'; p += std::char_traits<char>::length(p) + 1)
        names.emplace_back(p);
    return names;
}

// Walks the same list as DeviceNames, so both agree while the devices stay the same.
int audiokit::OpenAlCapture::DeviceCount()
{
    PrepareDrivers();
    const ALCchar* names = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    int count = 0;
    // A list of texts, each ended by a zero, the list by a second zero.
    for (const ALCchar* p = names; p != nullptr && *p != '\0'; p += std::char_traits<char>::length(p) + 1)
        ++count;
    return count;
}
