/*
 * Translates script calls on mixers, snapshots and groups into calls on their engine objects, and
 * turns the engine objects that come back into script wrappers. Each instance call starts from
 * Native(), which raises if the object behind the face is destroyed, while objects passed as
 * arguments go through LiveNative, which gives null instead so that the caller can choose the
 * outcome. Results return through From, where null stays null. The transition calls finish all
 * their checks before they touch the mixer, so a refused call leaves the current mix as it was.
 */
#include "scripting-api/Audio/AudioMixer.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Audio/AudioAnalysis.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/ObjectRef.h"

#include <cmath>
#include <string>
#include <vector>

namespace OrvaneEngine::Audio
{
namespace
{
// A null script string is read as empty text, so the engine gets a valid pointer. The pointer
// belongs to the script string and must not be kept beyond the call.
const char* Text(MonoString* text)
{
    return text != nullptr ? text->text.c_str() : "";
}

// The live native object of a script reference of that type, or null.
template<class Native>
Native* LiveNative(const Object* wrapper)
{
    // Liveness is tested first because NativeObjectOrRaise would raise for a destroyed object, and
    // callers here want null for it.
    if (wrapper == nullptr || !ObjectRefBase::IsNativeObjectAlive(wrapper))
        return nullptr;
    // An object of another engine type also becomes null, through the dynamic_cast.
    return dynamic_cast<Native*>(&ObjectRefBase::NativeObjectOrRaise(wrapper));
}

// The cast to Face is unchecked, so each use must pair a native class with its own script face, as
// the From methods do.
template<class Face, class Native>
Face* WrapperOf(Native* native)
{
    return native != nullptr ? static_cast<Face*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}
} // namespace

::AudioMixer& AudioMixer::Native() const
{
    return static_cast<::AudioMixer&>(ObjectRefBase::NativeObjectOrRaise(this));
}

AudioMixer* AudioMixer::From(::AudioMixer* native)
{
    return WrapperOf<AudioMixer>(native);
}

AudioMixerGroup* AudioMixer::get_outputAudioMixerGroup() const
{
    return AudioMixerGroup::From(Native().GetOutputAudioMixerGroup());
}

void AudioMixer::set_outputAudioMixerGroup(AudioMixerGroup* group) const
{
    ::AudioMixer& mixer = Native();
    // A null, destroyed or wrongly typed group becomes a null reference here, which clears the
    // routing and does not raise.
    mixer.SetOutputAudioMixerGroup(PPtr<::AudioMixerGroup>(LiveNative<::AudioMixerGroup>(group)));
}

// Collects the matches as engine references first, then wraps them. A null subPath searches with
// empty text.
MonoArray* AudioMixer::FindMatchingGroups(MonoString* subPath) const
{
    ::AudioMixer& mixer = Native();
    dynamic_array<PPtr<::AudioMixerGroup>> groups(kMemTempAlloc);
    mixer.FindGroupsWithPartialPath(Text(subPath), groups);
    std::vector<ScriptingObjectPtr> wrappers;
    // A reference that no longer resolves is skipped, and the array is sized from the wrappers:
    // three matches with one gone give a length of 2, with no null slot.
    for (const PPtr<::AudioMixerGroup>& group : groups)
        if (::AudioMixerGroup* native = group)
            wrappers.push_back(::Scripting::ScriptingWrapperFor(native));
    // The element class comes from the group's class ID and not from the items, so an empty result
    // is requested with the same type.
    return ::Scripting::CreateScriptingArrayFromScriptingObjects(
        wrappers.data(), static_cast<int>(wrappers.size()),
        GetScriptingManager().ClassIDToScriptingClass(::AudioMixerGroup::kClassID));
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(MonoString* name) const
{
    return AudioMixerSnapshot::From(Native().FindSnapshotFromName(Text(name)));
}

void AudioMixer::TransitionToSnapshot(AudioMixerSnapshot* snapshot, float timeToReach) const
{
    ::AudioMixer& mixer = Native();
    ::AudioMixerSnapshot* native = LiveNative<::AudioMixerSnapshot>(snapshot);
    // Tested before ownership, since the next check and its message both use the native snapshot.
    if (native == nullptr)
        throw System::ArgumentException(std::string("null Snapshot passed to AudioMixer.TransitionToSnapshot of "
                                                    "AudioMixer '") +
                                        mixer.GetName() + "'");
    if (native->GetAudioMixer() != PPtr<::AudioMixer>(&mixer))
        throw System::ArgumentException(std::string("Snapshot '") + native->GetName() +
                                        "' passed to AudioMixer.TransitionToSnapshot is not a snapshot from "
                                        "AudioMixer '" +
                                        mixer.GetName() + "'");
    // The snapshot looks up its own mixer again, and the ownership check above makes that this
    // same mixer.
    snapshot->TransitionTo(timeToReach);
}

void AudioMixer::TransitionToSnapshots(MonoArray* snapshots, MonoArray* weights, float timeToReach) const
{
    ::AudioMixer& mixer = Native();
    dynamic_array<PPtr<::AudioMixerSnapshot>> natives(kMemTempAlloc);
    // A null array, or one that does not hold references, counts as no snapshots, so its data is
    // not read as object pointers.
    const uintptr_t count = snapshots != nullptr && snapshots->holdsReferences ? snapshots->length : 0;
    auto* const* slots = count > 0 ? reinterpret_cast<MonoObject* const*>(snapshots->data.get()) : nullptr;
    for (uintptr_t i = 0; i < count; ++i)
    {
        ::AudioMixerSnapshot* native = LiveNative<::AudioMixerSnapshot>(dynamic_cast<const Object*>(slots[i]));
        // An empty slot, a destroyed snapshot and an object of another type all arrive here as
        // null and raise alike. One bad slot rejects the whole list, even if earlier ones passed.
        if (native == nullptr)
            throw System::ArgumentException(
                std::string("null Snapshot passed to AudioMixer.TransitionToSnapshots of AudioMixer '") +
                mixer.GetName() + "'");
        if (native->GetAudioMixer() != PPtr<::AudioMixer>(&mixer))
            throw System::ArgumentException(std::string("Snapshot '") + native->GetName() +
                                            "' passed to AudioMixer.TransitionToSnapshots is not a snapshot from "
                                            "AudioMixer '" +
                                            mixer.GetName() + "'");
        natives.push_back(PPtr<::AudioMixerSnapshot>(native));
    }
    int weightCount = 0;
    const float* values = AudioAnalysis::FloatElements(weights, weightCount);
    // SetWeightedMix gets the weights as a bare pointer without a length, so the counts must
    // agree: 2 snapshots with 3 weights raise here. The snapshots were checked first, so a bad
    // snapshot is reported before a length mismatch.
    if (static_cast<uintptr_t>(weightCount) != count)
        throw System::ArgumentException("Number of items in name and weight lists don't match!");
    // Only NaN and infinities are stopped here; zero and negative weights go on to the mixer
    // unchanged.
    for (int i = 0; i < weightCount; ++i)
        if (!std::isfinite(values[i]))
        {
            WarningString("AudioMixer.TransitionToSnapshots: a weight that is not finite was refused.");
            return;
        }
    // Two empty lists pass the length check, and this test makes that call do nothing.
    if (count > 0)
        mixer.SetWeightedMix(natives, values, timeToReach);
}

bool AudioMixer::SetFloat(MonoString* name, float value) const
{
    ::AudioMixer& mixer = Native();
    // The result is the mixer's own answer for a finite value; a refused value returns false
    // without reaching the mixer.
    if (std::isfinite(value))
        return mixer.SetFloat(Text(name), value);
    WarningString("AudioMixer.SetFloat: a value that is not finite was refused.");
    return false;
}

bool AudioMixer::ClearFloat(MonoString* name) const
{
    return Native().ClearFloat(Text(name));
}

bool AudioMixer::GetFloat(MonoString* name, float& value) const
{
    // The mixer writes straight into the caller's variable. Nothing is set here when it returns
    // false, so callers should test the result before using the value.
    return Native().GetFloat(Text(name), &value);
}

::AudioMixerSnapshot& AudioMixerSnapshot::Native() const
{
    return static_cast<::AudioMixerSnapshot&>(ObjectRefBase::NativeObjectOrRaise(this));
}

AudioMixerSnapshot* AudioMixerSnapshot::From(::AudioMixerSnapshot* native)
{
    return WrapperOf<AudioMixerSnapshot>(native);
}

AudioMixer* AudioMixerSnapshot::get_audioMixer() const
{
    return AudioMixer::From(Native().GetAudioMixer());
}

void AudioMixerSnapshot::TransitionTo(float timeToReach) const
{
    ::AudioMixerSnapshot& snapshot = Native();
    // A snapshot whose mixer does not resolve has nothing to move, so the call ends silently.
    if (::AudioMixer* mixer = snapshot.GetAudioMixer())
        mixer->TransitionToSnapshot(PPtr<::AudioMixerSnapshot>(&snapshot), timeToReach);
}

::AudioMixerGroup& AudioMixerGroup::Native() const
{
    return static_cast<::AudioMixerGroup&>(ObjectRefBase::NativeObjectOrRaise(this));
}

AudioMixerGroup* AudioMixerGroup::From(::AudioMixerGroup* native)
{
    return WrapperOf<AudioMixerGroup>(native);
}

AudioMixer* AudioMixerGroup::get_audioMixer() const
{
    return AudioMixer::From(Native().GetAudioMixer());
}

// Sets up all three classes and their calls, so the snapshot and group faces have no Register of
// their own. CppType ties each script class to its C++ face, the type WrapperOf casts to.
void AudioMixer::Register()
{
    EngineClassBuilder("OrvaneEngine.Audio", "AudioMixer").Parent(EngineClass("Object")).Sealed().CppType<AudioMixer>();
    EngineClassBuilder("OrvaneEngine.Audio", "AudioMixerSnapshot")
        .Parent(EngineClass("Object"))
        .Sealed()
        .CppType<AudioMixerSnapshot>();
    EngineClassBuilder("OrvaneEngine.Audio", "AudioMixerGroup")
        .Parent(EngineClass("Object"))
        .Sealed()
        .CppType<AudioMixerGroup>();
    FaceCalls("OrvaneEngine.Audio.AudioMixer")
        .Bind<&AudioMixer::get_outputAudioMixerGroup>("get_outputAudioMixerGroup")
        .Bind<&AudioMixer::set_outputAudioMixerGroup>("set_outputAudioMixerGroup")
        .Bind<&AudioMixer::FindMatchingGroups>("FindMatchingGroups")
        .Bind<&AudioMixer::FindSnapshot>("FindSnapshot")
        .Bind<&AudioMixer::TransitionToSnapshots>("TransitionToSnapshots")
        .Bind<&AudioMixer::SetFloat>("SetFloat")
        .Bind<&AudioMixer::ClearFloat>("ClearFloat")
        .Bind<&AudioMixer::GetFloat>("GetFloat");
    FaceCalls("OrvaneEngine.Audio.AudioMixerSnapshot")
        .Bind<&AudioMixerSnapshot::get_audioMixer>("get_audioMixer")
        .Bind<&AudioMixerSnapshot::TransitionTo>("TransitionTo");
    FaceCalls("OrvaneEngine.Audio.AudioMixerGroup").Bind<&AudioMixerGroup::get_audioMixer>("get_audioMixer");
}
} // namespace OrvaneEngine::Audio
