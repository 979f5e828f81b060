/*
 * Backs the script's AudioClip with the engine's native clip: properties and sample copies resolve
 * the native object first, then pass the call on, with argument checks in between. Clips made by a
 * script go through Create, which makes the wrapper, attaches the callbacks and only then builds
 * the sound. Handler lists are replaced rather than edited, so the invoke methods can run through
 * a snapshot while another thread changes the list. Register exposes the invoke methods as private
 * managed methods and the rest as internal calls.
 */
#include "scripting-api/Audio/AudioClip.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Audio/AudioAnalysis.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/ObjectRef.h"

#include <algorithm>
#include <cstdint>

namespace OrvaneEngine
{
namespace
{
// Adding and removing run on the main thread only: each makes a new list and swaps it in, so
// a reader on the audio kit's thread always sees one whole list.
template<class Callback>
void AddHandler(AudioClip::Handlers<Callback>& handlers, const Callback& callback)
{
    // An empty callback is not stored, so the invoke loops can call each entry untested. Create
    // relies on this when it is given no callbacks.
    if (!callback)
        return;
    const std::shared_ptr<const std::vector<Callback>> current = handlers.load(std::memory_order_acquire);
    // The current list may be in use by a reader, so the new handler goes into a copy. Load, copy
    // and store are separate steps; with two writers at once, one handler could be lost.
    auto next = current != nullptr ? std::make_shared<std::vector<Callback>>(*current)
                                   : std::make_shared<std::vector<Callback>>();
    next->push_back(callback);
    handlers.store(std::move(next), std::memory_order_release);
}

// Removes the last handler equal to the callback; removing the last one leaves none.
template<class Callback>
void RemoveHandler(AudioClip::Handlers<Callback>& handlers, const Callback& callback)
{
    const std::shared_ptr<const std::vector<Callback>> current = handlers.load(std::memory_order_acquire);
    if (current == nullptr)
        return;
    // Searches from the back: removing A from {A, B, A} leaves {A, B}.
    const auto found = std::find(current->rbegin(), current->rend(), callback);
    if (found == current->rend())
        return;
    if (current->size() == 1)
    {
        // Null stands for "no handlers", which lets the invoke methods return at once.
        handlers.store(nullptr, std::memory_order_release);
        return;
    }
    auto next = std::make_shared<std::vector<Callback>>(*current);
    // Turns the reverse iterator into a forward index. For the last of three entries the distance
    // to rend is 3, so index 2 is erased.
    next->erase(next->begin() + (std::distance(found, current->rend()) - 1));
    handlers.store(std::move(next), std::memory_order_release);
}

// The frames a run of `length` samples covers, checked against the clip.
void CheckRun(const ::AudioClip& clip, int length, int offsetSamples, const char* member)
{
    const int channels = clip.GetChannelCount();
    // Division drops an incomplete frame: 1,025 floats for a stereo clip cover 512 frames.
    const int64_t frames = channels > 0 ? length / channels : 0;
    const int64_t samples = clip.GetSampleCount();
    // The sum is taken in 64 bits, so a large offset cannot overflow. With 1,000 frames in the
    // clip, offset 600 and a run of 512 reach 1,112 and raise. An offset equal to the frame count
    // is refused too, even when the run covers no whole frame.
    if (offsetSamples < 0 || offsetSamples >= samples || offsetSamples + frames > samples)
        throw System::ArgumentException(std::string("AudioClip.") + member + " failed; invalid offsetSamples");
}
} // namespace

::AudioClip& AudioClip::Native() const
{
    // Resolved again on each call, not kept. It yields a reference, so the members below use it
    // without a null test.
    return static_cast<::AudioClip&>(ObjectRefBase::NativeObjectOrRaise(this));
}

AudioClip* AudioClip::From(::AudioClip* native)
{
    return native != nullptr ? static_cast<AudioClip*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

float AudioClip::get_length() const
{
    return Native().GetLengthSec();
}

int AudioClip::get_samples() const
{
    return static_cast<int>(Native().GetSampleCount());
}

int AudioClip::get_channels() const
{
    return Native().GetChannelCount();
}

int AudioClip::get_frequency() const
{
    return Native().GetFrequency();
}

bool AudioClip::get_isReadyToPlay() const
{
    return Native().ReadyToPlay();
}

int AudioClip::get_loadType() const
{
    return Native().GetLoadType();
}

bool AudioClip::get_preloadAudioData() const
{
    return Native().GetPreloadAudioData();
}

bool AudioClip::get_loadInBackground() const
{
    return Native().GetLoadInBackground();
}

int AudioClip::get_loadState() const
{
    ::AudioClip& clip = Native();
    const ::AudioClip::LegacyData* legacy = clip.GetLegacyData();
    // A user sound is judged only by whether it can play: 2 when it can, 0 until then. The state
    // table below is not used for it.
    if (legacy != nullptr && legacy->m_IsUserSound)
        return clip.ReadyToPlay() ? 2 : 0;
    // The sound's none, loading base, loading sub-sound, loaded and failed.
    static constexpr int kScriptState[] = {0, 1, 1, 2, 3};
    const int state = clip.GetLoadState();
    // The table has one entry for each state from 0 to 4, so the range is tested before indexing;
    // a number outside it reads as 0, unloaded. Both loading stages, 1 and 2, become 1.
    return state >= 0 && state < 5 ? kScriptState[state] : 0;
}

bool AudioClip::LoadAudioData() const
{
    return Native().LoadAudioData();
}

bool AudioClip::UnloadAudioData() const
{
    return Native().UnloadAudioData();
}

bool AudioClip::GetData(MonoArray* data, int offsetSamples) const
{
    ::AudioClip& clip = Native();
    int count = 0;
    float* values = AudioAnalysis::FloatElements(data, count);
    // An unusable array arrives here as a null pointer with count 0, which GetNativeData raises as
    // invalid data if the clip has channels.
    return GetNativeData(clip, values, count, offsetSamples);
}

bool AudioClip::SetData(MonoArray* data, int offsetSamples) const
{
    ::AudioClip& clip = Native();
    int count = 0;
    const float* values = AudioAnalysis::FloatElements(data, count);
    return SetNativeData(clip, values, count, offsetSamples);
}

bool AudioClip::GetData(float* data, int length, int offsetSamples) const
{
    return GetNativeData(Native(), data, length, offsetSamples);
}

bool AudioClip::SetData(const float* data, int length, int offsetSamples) const
{
    return SetNativeData(Native(), data, length, offsetSamples);
}

bool AudioClip::GetNativeData(const ::AudioClip& clip, float* data, int length, int offsetSamples)
{
    // Tested first because the channel count divides the length further down. A clip without
    // channels logs an error and returns false, whatever the other arguments are; it does not
    // raise.
    if (clip.GetChannelCount() <= 0)
    {
        ErrorString(
            (std::string("AudioClip.GetData failed; AudioClip ") + clip.GetName() + " contains no data").c_str());
        return false;
    }
    if (data == nullptr || length <= 0)
        throw System::ArgumentException("AudioClip.GetData failed; invalid data");
    CheckRun(clip, length, offsetSamples, "GetData");
    const auto frames = static_cast<unsigned int>(length / clip.GetChannelCount());
    // CheckRun has ruled out a negative offset, so the conversion to unsigned keeps its value.
    return clip.GetData(data, frames, static_cast<unsigned int>(offsetSamples));
}

bool AudioClip::SetNativeData(::AudioClip& clip, const float* data, int length, int offsetSamples)
{
    // The same guard for the division as in GetNativeData, but without a logged error.
    if (clip.GetChannelCount() <= 0)
        return false;
    if (data == nullptr || length <= 0)
        throw System::ArgumentException("AudioClip.SetData failed; invalid data");
    CheckRun(clip, length, offsetSamples, "SetData");
    const auto frames = static_cast<unsigned int>(length / clip.GetChannelCount());
    return clip.SetData(data, frames, static_cast<unsigned int>(offsetSamples));
}

// The first failing test decides the error: with both length and channels 0, the message is about
// the length.
void AudioClip::CheckCreateArguments(bool hasName, int lengthSamples, int channels, int frequency)
{
    if (!hasName)
        ObjectRefBase::RaiseNullReference();
    if (lengthSamples <= 0)
        throw System::ArgumentException("Length of created clip must be larger than 0");
    if (channels <= 0 || channels > 32767)
        throw System::ArgumentException("Number of channels in created clip must be between 1 and 32767");
    if (frequency <= 0)
        throw System::ArgumentException("Frequency in created clip must be greater than 0");
}

AudioClip* AudioClip::Construct_Internal()
{
    auto* native =
        static_cast<::AudioClip*>(::Object::Produce(::AudioClip::kClassID, 0, kMemAudio, kCreateObjectDefault));
    // The object is produced in code and not read from an asset, so it is woken here, before a
    // wrapper is asked for.
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return From(native);
}

void AudioClip::Init_Internal(MonoString* name, int lengthSamples, int channels, int frequency, bool stream) const
{
    // The script side has tested the arguments; a direct call is tested again, as the sound
    // takes its channel count as a short.
    CheckCreateArguments(name != nullptr, lengthSamples, channels, frequency);
    // The checks above make the dereference of the name and the three conversions valid: the name
    // is not null, the numbers are positive and the channel count fits a short.
    Native().CreateUserSound(name->text.c_str(), static_cast<unsigned int>(lengthSamples),
                             static_cast<short>(channels), static_cast<unsigned int>(frequency), stream);
}

ScriptRef<AudioClip> AudioClip::Create(const std::optional<std::string>& name, int lengthSamples, int channels,
                                       int frequency, bool stream, PCMReaderCallback reader,
                                       PCMSetPositionCallback setPosition)
{
    // Tested before anything is made, so a bad argument leaves no half-built clip behind.
    CheckCreateArguments(name.has_value(), lengthSamples, channels, frequency);
    ScriptRef<AudioClip> clip(Construct_Internal());
    // Without a wrapper there is nothing to attach callbacks to, so the empty reference is
    // returned and no sound is made.
    if (!clip)
        return clip;
    // Before the sound exists, so its first read already reaches them.
    clip->add_m_PCMReaderCallback(reader);
    clip->add_m_PCMSetPositionCallback(setPosition);
    // Held in a reference for as long as Init_Internal uses the string.
    const ScriptRef<MonoString> text(mono_string_new_len(mono_domain_get(), name->data(), name->size()));
    clip->Init_Internal(text.Get(), lengthSamples, channels, frequency, stream);
    return clip;
}

void AudioClip::add_m_PCMReaderCallback(const PCMReaderCallback& callback)
{
    AddHandler(m_PCMReaderCallback, callback);
}

void AudioClip::remove_m_PCMReaderCallback(const PCMReaderCallback& callback)
{
    RemoveHandler(m_PCMReaderCallback, callback);
}

void AudioClip::add_m_PCMSetPositionCallback(const PCMSetPositionCallback& callback)
{
    AddHandler(m_PCMSetPositionCallback, callback);
}

void AudioClip::remove_m_PCMSetPositionCallback(const PCMSetPositionCallback& callback)
{
    RemoveHandler(m_PCMSetPositionCallback, callback);
}

void AudioClip::InvokePCMReaderCallback_Internal(MonoArray* data) const
{
    // The local pointer keeps the list alive if the main thread swaps in another one meanwhile. A
    // handler removed during the loop is still called in this round, and one added is first called
    // in the next.
    const std::shared_ptr<const std::vector<PCMReaderCallback>> handlers =
        m_PCMReaderCallback.load(std::memory_order_acquire);
    if (handlers == nullptr)
        return;
    // All handlers get the same array, so a later one sees, and may overwrite, what an earlier one
    // wrote.
    for (const PCMReaderCallback& handler : *handlers)
        handler(data);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int position) const
{
    const std::shared_ptr<const std::vector<PCMSetPositionCallback>> handlers =
        m_PCMSetPositionCallback.load(std::memory_order_acquire);
    if (handlers == nullptr)
        return;
    for (const PCMSetPositionCallback& handler : *handlers)
        handler(position);
}

void AudioClip::Register()
{
    constexpr uint32_t kPrivate = METHOD_ATTRIBUTE_PRIVATE;
    EngineClassBuilder("OrvaneEngine", "AudioClip")
        .Parent(EngineClass("Object"))
        .Sealed()
        .CppType<AudioClip>()
        .Method<&AudioClip::InvokePCMReaderCallback_Internal>("InvokePCMReaderCallback_Internal", kPrivate)
        .Method<&AudioClip::InvokePCMSetPositionCallback_Internal>("InvokePCMSetPositionCallback_Internal", kPrivate);
    // The casts pick the overloads that take a script array, not those with a raw pointer.
    // Construct_Internal is bound as static because no instance exists when it is called.
    FaceCalls("OrvaneEngine.AudioClip")
        .Bind<&AudioClip::get_length>("get_length")
        .Bind<&AudioClip::get_samples>("get_samples")
        .Bind<&AudioClip::get_channels>("get_channels")
        .Bind<&AudioClip::get_frequency>("get_frequency")
        .Bind<&AudioClip::get_isReadyToPlay>("get_isReadyToPlay")
        .Bind<&AudioClip::get_loadType>("get_loadType")
        .Bind<&AudioClip::get_preloadAudioData>("get_preloadAudioData")
        .Bind<&AudioClip::get_loadInBackground>("get_loadInBackground")
        .Bind<&AudioClip::get_loadState>("get_loadState")
        .Bind<&AudioClip::LoadAudioData>("LoadAudioData")
        .Bind<&AudioClip::UnloadAudioData>("UnloadAudioData")
        .Bind<static_cast<bool (AudioClip::*)(MonoArray*, int) const>(&AudioClip::GetData)>("GetData")
        .Bind<static_cast<bool (AudioClip::*)(MonoArray*, int) const>(&AudioClip::SetData)>("SetData")
        .Static<&AudioClip::Construct_Internal>("Construct_Internal")
        .Bind<&AudioClip::Init_Internal>("Init_Internal");
}
} // namespace OrvaneEngine
