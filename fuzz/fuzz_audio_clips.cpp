// Audio clips come from scenes and their resources from files beside them. Either a clip record
// is read (streamed, byte-swapped or checked) and opened over a resource of our own, or the bytes
// are the resource (WAV or MP3 headers, tags, truncations) opened by a clip with any described
// length. Opening, a channel, reading samples and the sample count must never crash, and no
// non-finite sample may reach the mix.
// A movie clip's queue is filled and read in any sizes; resources may open on a loading thread.
// Input: one selector byte (bits 0-1 the read, bit 2: 0 a clip record, 1 resource bytes; bit 3
// streamed instead of decoded; bit 4 opened as the loading thread does; bit 5 a movie clip whose
// queue the rest feeds, each byte a size to queue or to read), then the record or the resource.
#include "FuzzAudio.h"
#include "FuzzObjectReads.h"
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Platform/Audio/Testing/ManualSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace AudioClipsFuzz
{
AudioManager* s_Manager = nullptr;
std::string s_Path;

using FuzzAudio::Require;

void WriteResource(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(s_Path.c_str(), "wb");
    Require(file != nullptr);
    if (size > 0)
        Require(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

void Exercise(AudioClip& clip, bool threaded)
{
    (void)clip.CalculateFMODMode();
    (void)clip.GetSampleCount();
    if (threaded)
    {
        clip.AwakeFromLoadThreaded();
        clip.AwakeFromLoad(static_cast<AwakeFromLoadMode>(kDidLoadFromDisk | kDidLoadThreaded));
    }
    else
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    s_Manager->Update();
    s_Manager->GetSoundManager().Update();
    std::vector<float> samples(512);
    if (clip.GetData(samples.data(), 256, 0))
        for (float sample : samples)
            Require(std::isfinite(sample));
    SoundChannel channel = clip.AllocateChannel(false, 0);
    static std::vector<float> out(256 * 2);
    s_Manager->GetFMODSystem()->mixManual(256, out.data());
    for (float sample : out)
        Require(std::isfinite(sample));
    if (SoundChannelInstance* instance = channel.GetInstance())
        instance->Stop();
    clip.Cleanup();
    s_Manager->Update();
    s_Manager->GetSoundManager().Update();
}

// The movie player queues and the kit reads, in the sizes the bytes give.
void ExerciseMovie(AudioClip& clip, const uint8_t* data, size_t size)
{
    int movie = 0;
    Require(clip.InitStream(nullptr, &movie, false, false, FMOD_SOUND_TYPE_UNKNOWN));
    FMOD::Sound* sound = clip.m_Sound.IsNull() ? nullptr : clip.m_Sound->GetFMODSound();
    static std::vector<uint8_t> buffer(256 * 64);
    for (size_t i = 0; i < size; ++i)
    {
        const unsigned int bytes = (data[i] & 0x7f) * 64u;
        if ((data[i] & 0x80) != 0)
            clip.QueueAudioData(data, static_cast<unsigned int>(std::min<size_t>(bytes, size)));
        else if (sound != nullptr)
            (void)AudioClip::moviepcmread(sound, buffer.data(), bytes);
    }
    (void)clip.GetSampleCount();
    (void)clip.GetLengthSec();
    clip.Cleanup();
    s_Manager->GetSoundManager().Update();
}
} // namespace AudioClipsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioClipsFuzz;
    static bool initialized = []
    {
        s_Manager = FuzzAudio::StartManualAudio();
        char path[] = "/tmp/orvane-fuzz-clip-XXXXXX";
        const int fd = mkstemp(path);
        Require(fd >= 0);
        close(fd);
        s_Path = path;
        return true;
    }();
    (void)initialized;
    if (size < 1 || s_Manager->GetFMODSystem() == nullptr)
        return 0;
    const int read = data[0] & 3;
    const bool resourceBytes = (data[0] & 4) != 0;
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if ((data[0] & 0x20) != 0)
    {
        ExerciseMovie(*clip, data + 1, size - 1);
        delete_object_internal(clip);
        return 0;
    }
    if (resourceBytes)
    {
        WriteResource(data + 1, size - 1);
        clip->m_Channels = 2;
        clip->m_Frequency = 44100;
        clip->m_Length = size > 1 ? static_cast<float>(data[1]) * 0.1f : 0.0f;
        clip->m_LoadType = (data[0] & 8) != 0 ? AudioClip::kStreaming : AudioClip::kDecompressOnLoad;
        clip->m_Resource.m_Source = s_Path.c_str();
        clip->m_Resource.m_Size = size - 1;
    }
    else
    {
        static dynamic_array<uint8_t> bytes;
        bytes.assign(data + 1, data + size);
        FuzzObjectReads::Read(*clip, bytes, read, false);
        // The path is the record's to name; here it always names our own resource, of a WAV
        // file, read at whatever offset and size the record holds.
        std::vector<float> tone(480, 0.25f);
        const std::vector<uint8_t> wav = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, 48000, tone.data(), 480);
        WriteResource(wav.data(), wav.size());
        clip->m_Resource.m_Source = s_Path.c_str();
        FuzzObjectReads::WriteBack(*clip);
    }
    Exercise(*clip, (data[0] & 0x10) != 0);
    delete_object_internal(clip);
    return 0;
}
