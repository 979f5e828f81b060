/*
 * Passes script calls on to the engine's audio manager, which does the recording and owns the
 * devices. Each call looks the manager up afresh through RunningManager, so audio that goes away
 * between two calls is noticed, and then turns the device name into the manager's device ID.
 * Without a running manager the calls end in a neutral result: null, false, 0 or an empty list.
 * Register binds the functions to their managed names, which has to happen before scripts can call
 * them.
 */
#include "scripting-api/Audio/Microphone.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ScriptStringArray.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
namespace
{
// An hour: a script's length must not make the recording buffer unbounded.
constexpr int kLongestRecordingSeconds = 3600;

::AudioManager* RunningManager()
{
    ::AudioManager* manager = GetAudioManagerPtr();
    // The null test has to come first, as the other two call through the pointer.
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr ? manager
                                                                                                      : nullptr;
}

// A null name is looked up as an empty string, so the text is not read through a null pointer.
int DeviceID(::AudioManager& manager, MonoString* deviceName)
{
    return manager.GetMicrophoneDeviceIDFromName(deviceName != nullptr ? deviceName->text : std::string());
}
} // namespace

AudioClip* Microphone::Start(MonoString* deviceName, bool loop, int lengthSec, int frequency)
{
    ::AudioManager* manager = RunningManager();
    int id = 0;
    // Exactly 3,600 seconds still passes. 3,601 leaves the ID at 0 and so logs twice: the reason
    // here, then the general failure below.
    if (manager != nullptr && lengthSec > kLongestRecordingSeconds)
        ErrorString(("Microphone.Start: a recording of " + std::to_string(lengthSec) +
                     " seconds is longer than an hour and was refused")
                        .c_str());
    else if (manager != nullptr)
        id = manager->StartRecord(DeviceID(*manager, deviceName), loop, lengthSec, frequency);
    // StartRecord answers with an object ID, not a pointer. An ID whose object is not a clip comes
    // out of the cast as null and counts as a failed start.
    auto* clip = id != 0 ? dynamic_cast<::AudioClip*>(::Object::IDToPointer(id)) : nullptr;
    if (clip == nullptr)
    {
        ErrorString("Starting Microphone failed");
        return nullptr;
    }
    return AudioClip::From(clip);
}

void Microphone::End(MonoString* deviceName)
{
    if (::AudioManager* manager = RunningManager())
        manager->EndRecord(DeviceID(*manager, deviceName));
}

MonoArray* Microphone::get_devices()
{
    ::AudioManager* manager = RunningManager();
    return NewScriptStringArray(manager != nullptr ? manager->GetRecordDevices() : std::vector<std::string>());
}

bool Microphone::IsRecording(MonoString* deviceName)
{
    ::AudioManager* manager = RunningManager();
    return manager != nullptr && manager->IsRecording(DeviceID(*manager, deviceName));
}

int Microphone::GetPosition(MonoString* deviceName)
{
    ::AudioManager* manager = RunningManager();
    return manager != nullptr ? static_cast<int>(manager->GetRecordPosition(DeviceID(*manager, deviceName))) : 0;
}

void Microphone::GetDeviceCaps(MonoString* deviceName, int& minFreq, int& maxFreq)
{
    // Set before the manager is looked up, so the caller's two variables hold 0 when there is no
    // audio.
    minFreq = 0;
    maxFreq = 0;
    if (::AudioManager* manager = RunningManager())
        manager->GetDeviceCaps(DeviceID(*manager, deviceName), &minFreq, &maxFreq);
}

void Microphone::Register()
{
    EngineClassBuilder("OrvaneEngine", "Microphone").Sealed();
    InternalCallBinder<void>("OrvaneEngine.Microphone")
        .Static<&Microphone::Start>("Start")
        .Static<&Microphone::End>("End")
        .Static<&Microphone::get_devices>("get_devices")
        .Static<&Microphone::IsRecording>("IsRecording")
        .Static<&Microphone::GetPosition>("GetPosition")
        .Static<&Microphone::GetDeviceCaps>("GetDeviceCaps");
}
} // namespace OrvaneEngine
