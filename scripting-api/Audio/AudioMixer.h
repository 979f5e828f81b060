#pragma once
// The mixer assets' script faces: the mixer (its output, groups, snapshots and exposed
// parameters), its snapshots and its groups. Each is the wrapper of its engine object; a call on
// a destroyed one raises the null-reference exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"

class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;

namespace OrvaneEngine::Audio
{
class AudioMixerGroup;
class AudioMixerSnapshot;

class AudioMixer : public Object
{
public:
    ::AudioMixer& Native() const;
    static AudioMixer* From(::AudioMixer* native);

    // The group of another mixer this one plays into (null: the device). A routing that would
    // come back to this mixer is refused with the engine's line.
    AudioMixerGroup* get_outputAudioMixerGroup() const;
    void set_outputAudioMixerGroup(AudioMixerGroup* group) const;
    // The groups whose path holds the text.
    MonoArray* FindMatchingGroups(MonoString* subPath) const;
    // The first snapshot of exactly that name, or null.
    AudioMixerSnapshot* FindSnapshot(MonoString* name) const;
    // A null or destroyed snapshot, or one of another mixer, raises "ArgumentException" before
    // any transition starts.
    void TransitionToSnapshot(AudioMixerSnapshot* snapshot, float timeToReach) const;
    // A weighted mix of the snapshots reached over the time: each snapshot is checked in turn
    // (null, then another mixer's), then the two lists' lengths; weights that are not finite are
    // refused with a line.
    void TransitionToSnapshots(MonoArray* snapshots, MonoArray* weights, float timeToReach) const;
    bool SetFloat(MonoString* name, float value) const;
    bool ClearFloat(MonoString* name) const;
    bool GetFloat(MonoString* name, float& value) const;

    static void Register();
};

class AudioMixerSnapshot : public Object
{
public:
    ::AudioMixerSnapshot& Native() const;
    static AudioMixerSnapshot* From(::AudioMixerSnapshot* native);
    AudioMixer* get_audioMixer() const;
    // The owning mixer moves to this snapshot over the time (0: at once).
    void TransitionTo(float timeToReach) const;
};

class AudioMixerGroup : public Object
{
public:
    ::AudioMixerGroup& Native() const;
    static AudioMixerGroup* From(::AudioMixerGroup* native);
    AudioMixer* get_audioMixer() const;
};
} // namespace OrvaneEngine::Audio
