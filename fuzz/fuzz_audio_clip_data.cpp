// Clips made by scripts: Create's arguments from the input (lengths, channel counts and
// frequencies of any sign and size), then runs of GetData and SetData at any offset and length.
// A refused argument raises a script exception; nothing reads or writes outside a buffer.
// Input: length, channels, frequency (little-endian int32 each), a flag byte (bit 0 streamed),
// then records of 9 bytes: an operation byte (bit 0 set: write) and two int32s, the sample count
// of the script's array and the frame offset.
#include "FuzzAudio.h"
#include "Platform/Audio/SoftwareKitObjects.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "scripting-api/Audio/AudioClip.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace AudioClipDataFuzz
{
AudioManager* s_ClipDataManager = nullptr;

int32_t ReadInt32(const uint8_t* data)
{
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    return static_cast<int32_t>(value);
}

// The script's arrays: at most this many samples, as a script's own allocation would bound them.
constexpr int32_t kLargestArray = 1 << 16;
// A clip the kit takes is zeroed whole as it is made: a few hundred MiB of that took 44 s here
// and reached nothing a clip of a few MiB does not. Lengths the kit refuses still go through.
constexpr uint64_t kLargestClipBytes = 1u << 22;
} // namespace AudioClipDataFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioClipDataFuzz;
    static bool initialized = []
    {
        s_ClipDataManager = FuzzAudio::StartManualAudio();
        return true;
    }();
    (void)initialized;
    if (size < 13 || s_ClipDataManager->GetFMODSystem() == nullptr)
        return 0;
    const int32_t length = ReadInt32(data);
    const int32_t channels = ReadInt32(data + 4);
    const int32_t frequency = ReadInt32(data + 8);
    const bool stream = (data[12] & 1) != 0;
    try
    {
        OrvaneEngine::AudioClip::CheckCreateArguments(true, length, channels, frequency);
    }
    catch (const System::Exception&)
    {
        return 0;
    }
    const uint64_t clipBytes = static_cast<uint64_t>(length) * static_cast<uint64_t>(channels) * sizeof(float);
    if (!stream && clipBytes > kLargestClipBytes && clipBytes <= audiokit::kMaxFileBytes)
        return 0;
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clip->CreateUserSound("fuzz", static_cast<unsigned int>(length), static_cast<short>(channels),
                          static_cast<unsigned int>(frequency), stream);
    std::vector<float> samples;
    for (size_t at = 13; at + 9 <= size; at += 9)
    {
        const bool write = (data[at] & 1) != 0;
        int32_t count = ReadInt32(data + at + 1);
        const int32_t offset = ReadInt32(data + at + 5);
        if (count < 0 || count > kLargestArray)
            count = count < 0 ? 0 : kLargestArray;
        samples.assign(static_cast<size_t>(count) + 1, 0.5f);
        const size_t guard = static_cast<size_t>(count);
        samples[guard] = -3.0f;
        try
        {
            if (write)
                OrvaneEngine::AudioClip::SetNativeData(*clip, samples.data(), count, offset);
            else
                OrvaneEngine::AudioClip::GetNativeData(*clip, samples.data(), count, offset);
        }
        catch (const System::Exception&)
        {
        }
        // The element past the script's array is never touched.
        FuzzAudio::Require(samples[guard] == -3.0f);
    }
    DestroySingleObject(clip);
    // A destroyed clip's sound is disposed of, and freed by the sound manager's next update, as
    // the next frame would run it: without one every clip's samples stayed until the run ended.
    s_ClipDataManager->GetSoundManager().Update();
    return 0;
}
