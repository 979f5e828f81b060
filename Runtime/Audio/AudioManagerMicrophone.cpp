// The audio manager's recording members: the recording devices under unique names, and clips
// the kit records into.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
bool MicrophoneAllowed()
{
    return GetUserAuthorizationManager().HasUserAuthorization(UserAuthorizationManager::kMicrophone);
}

void ReportError(const char* message, FMOD_RESULT result)
{
    ErrorString(Format("%s. result=%d (%s)", message, static_cast<int>(result), FMOD_ErrorString(result)).c_str());
}
} // namespace

// A null guid stores the cleared GUID, which GetMicrophoneDeviceIDFromName takes as no default
// chosen.
void AudioManager::SetDefaultMicrophoneDriver(const FMOD_GUID* guid)
{
    m_DefaultMicrophoneGUID = guid != nullptr ? *guid : FMOD_GUID{};
}

// Rebuilds the name table and returns its names in the kit's device order. The table is emptied
// before the first early return, so without a kit or permission no old name can still be looked
// up.
std::vector<std::string> AudioManager::GetRecordDevices()
{
    m_MicrophoneDeviceIDs.clear();
    std::vector<std::string> names;
    if (m_FMODSystem == nullptr || !MicrophoneAllowed())
        return names;
    int count = 0;
    if (CHECK_FMOD_CALL(m_FMODSystem->getRecordNumDrivers(&count)) != FMOD_OK)
        return names;
    for (int i = 0; i < count; ++i)
    {
        char name[256] = {};
        // A device that cannot be read is left out, but the others keep the kit's index: if device
        // 0 fails, the first name returned maps to ID 1.
        if (CHECK_FMOD_CALL(m_FMODSystem->getRecordDriverInfo(i, name, 255, nullptr)) != FMOD_OK)
            continue;
        // Devices of one name stay apart: the second is "X 1", the third "X 2".
        std::string unique = name;
        // Each try starts from the raw name and is checked against every name given so far, so a
        // device really called "X 1" keeps its entry: X, X 1, X become X, X 1, X 2.
        for (int suffix = 1; m_MicrophoneDeviceIDs.count(unique) != 0; ++suffix)
            unique = Format("%s %i", name, suffix);
        m_MicrophoneDeviceIDs[unique] = i;
        names.push_back(unique);
    }
    return names;
}

// Uses the table of the last listing and makes one only when the table is empty, so a device
// plugged in later is found after the next GetRecordDevices. An unknown name falls through to the
// stored default GUID.
int AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    if (m_MicrophoneDeviceIDs.empty())
        GetRecordDevices();
    auto found = m_MicrophoneDeviceIDs.find(name);
    if (found != m_MicrophoneDeviceIDs.end())
        return found->second;
    int count = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getRecordNumDrivers(&count) != FMOD_OK)
        return 0;
    const FMOD_GUID none{};
    if (std::memcmp(&m_DefaultMicrophoneGUID, &none, sizeof(none)) == 0)
        return 0;
    for (int i = 0; i < count; ++i)
    {
        FMOD_GUID guid{};
        if (m_FMODSystem->getRecordDriverInfo(i, nullptr, 0, &guid) == FMOD_OK &&
            std::memcmp(&guid, &m_DefaultMicrophoneGUID, sizeof(guid)) == 0)
            return i;
    }
    // 0 is also a valid device ID, so a caller cannot tell from it that nothing matched.
    return 0;
}

void AudioManager::GetDeviceCaps(int deviceID, int* minFrequency, int* maxFrequency)
{
    // Without a kit both outputs stay unwritten, so the caller has to give them values beforehand.
    if (m_FMODSystem == nullptr)
        return;
    unsigned int caps = 0;
    const FMOD_RESULT result = m_FMODSystem->getRecordDriverCaps(deviceID, &caps, minFrequency, maxFrequency);
    if (result != FMOD_OK)
        ReportError("Failed to get record driver caps", result);
}

void AudioManager::CapsToSoundFormat(unsigned int caps, FMOD_SOUND_FORMAT* format, int* bytesPerSample)
{
    struct Row
    {
        unsigned int bit;
        FMOD_SOUND_FORMAT format;
        int bytes;
    };
    // The order is the preference: a device that offers both 16-bit and float gets 16-bit. With
    // none of these bits set, the 16-bit defaults below stand.
    static constexpr Row kRows[] = {
        {FMOD_CAPS_OUTPUT_FORMAT_PCM16, FMOD_SOUND_FORMAT_PCM16, 2},
        {FMOD_CAPS_OUTPUT_FORMAT_PCM8, FMOD_SOUND_FORMAT_PCM8, 1},
        {FMOD_CAPS_OUTPUT_FORMAT_PCM24, FMOD_SOUND_FORMAT_PCM24, 3},
        {FMOD_CAPS_OUTPUT_FORMAT_PCM32, FMOD_SOUND_FORMAT_PCM32, 4},
        {FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT, FMOD_SOUND_FORMAT_PCMFLOAT, 4},
    };
    *format = FMOD_SOUND_FORMAT_PCM16;
    *bytesPerSample = 2;
    for (const Row& row : kRows)
        if ((caps & row.bit) != 0)
        {
            *format = row.format;
            *bytesPerSample = row.bytes;
            return;
        }
}

SoundHandle::Instance* AudioManager::CreateSound(int deviceID, int lengthSec, int frequency, SampleClip* clip)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    unsigned int caps = 0;
    FMOD_RESULT result = m_FMODSystem->getRecordDriverCaps(deviceID, &caps, nullptr, nullptr);
    if (result != FMOD_OK)
    {
        ReportError("Failed to get record driver caps", result);
        return nullptr;
    }
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCM16;
    int bytesPerSample = 2;
    CapsToSoundFormat(caps, &format, &bytesPerSample);
    // The product can pass 32 bits, so it is worked out in 64: 10 s at 44100 Hz in 16-bit is
    // 882000 bytes, but 48696 s is 4294987200 bytes and is refused. Both factors must be positive,
    // as StartRecord checks, since the casts turn a negative number into a huge one.
    const uint64_t bytes = static_cast<uint64_t>(lengthSec) * static_cast<uint64_t>(frequency) * bytesPerSample;
    if (bytes > 0xFFFFFFFFu)
    {
        ReportError("Failed to create sound clip for recording", FMOD_ERR_INVALID_PARAM);
        return nullptr;
    }
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.format = format;
    info.defaultfrequency = frequency;
    // This kit counts an open-user sound's length in sample frames.
    info.length = static_cast<unsigned int>(bytes / static_cast<uint64_t>(bytesPerSample));
    SoundHandle::Instance* instance = nullptr;
    // There is no file to name: the sound is an empty buffer for the device to record into, 882000
    // / 2 = 441000 frames long in the example above.
    result = LoadFMODSound(&instance, nullptr, FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_3D, clip, info.length, 0, &info);
    if (result != FMOD_OK)
    {
        ReportError("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return instance;
}

int AudioManager::StartRecord(int deviceID, bool loop, int lengthSec, int frequency)
{
    if (m_FMODSystem == nullptr || !MicrophoneAllowed())
        return 0;
    if (lengthSec <= 0)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return 0;
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return 0;
    }
    // The clip is made first because CreateSound opens the sound for it. Until InitWSound takes
    // the sound, each failure below has to dispose of what exists so far.
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SoundHandle::Instance* instance = CreateSound(deviceID, lengthSec, frequency, clip);
    if (instance == nullptr)
    {
        delete_object_internal(clip);
        return 0;
    }
    const FMOD_RESULT result = StartFMODRecord(m_FMODSystem, deviceID, instance, loop);
    if (result != FMOD_OK)
    {
        DestroySoundHandleInstance(instance);
        delete_object_internal(clip);
        ReportError("Starting Microphone failed", result);
        return 0;
    }
    // Reset runs before the fields are filled so that it cannot wipe them. One channel matches the
    // mono sound CreateSound opened.
    clip->Reset();
    clip->m_Channels = 1;
    clip->m_Frequency = frequency;
    clip->m_Length = static_cast<float>(lengthSec);
    clip->InitWSound(instance);
    clip->SetName("Microphone");
    return clip->GetInstanceID();
}

bool AudioManager::EndRecord(int deviceID)
{
    if (m_FMODSystem == nullptr)
        return false;
    // A failed stop does not change the return value: true means only that there was a kit to ask.
    CHECK_FMOD_CALL(m_FMODSystem->recordStop(deviceID));
    return true;
}

bool AudioManager::IsRecording(int deviceID)
{
    // False stands for a missing kit or a failed query as well as for an idle device.
    bool recording = false;
    return m_FMODSystem != nullptr && m_FMODSystem->isRecording(deviceID, &recording) == FMOD_OK && recording;
}

unsigned int AudioManager::GetRecordPosition(int deviceID)
{
    unsigned int position = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getRecordPosition(deviceID, &position) != FMOD_OK)
        return 0;
    return position;
}
