#pragma once
// AnimationRef (script class "OrvaneEngine.Animation"): the legacy animation component, which
// plays clips by name with cross-fades, blends and queues, and enumerates its states;
// AnimationState: the script face of one state, a tracked reference the engine clears when the
// state goes away ("GetRef" after).
#include "scripting-api/ComponentRef.h"
#include "scripting-api/TrackedReference.h"
#include "scripting-api/TransformRef.h"

#include <climits>
#include <string>

class Animation;
class AnimationState;

namespace OrvaneEngine
{
class AnimationClip;

class AnimationState : public TrackedReference
{
public:
    // The script object of a native state (null for null).
    static AnimationState* From(::AnimationState* native);
    ::AnimationState& Native() const;

    bool get_enabled() const;
    void set_enabled(bool value) const;
    float get_weight() const;
    void set_weight(float value) const;
    int get_wrapMode() const;
    void set_wrapMode(int value) const;
    float get_time() const;
    void set_time(float value) const;
    float get_normalizedTime() const;
    void set_normalizedTime(float value) const;
    float get_speed() const;
    void set_speed(float value) const;
    float get_normalizedSpeed() const;
    void set_normalizedSpeed(float value) const;
    float get_length() const;
    int get_layer() const;
    void set_layer(int value) const;
    AnimationClip* get_clip() const;
    std::string get_name() const;
    void set_name(const std::string& value) const;
    int get_blendMode() const;
    void set_blendMode(int value) const;
    // Limits the state to mix (and with recursive, the transforms below it); a null or
    // destroyed transform raises the null-reference error.
    void AddMixingTransform(const TransformRef& mix, bool recursive = true) const;
    void RemoveMixingTransform(const TransformRef& mix) const;

    static void Register();
};

class AnimationRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static AnimationRef From(::Animation* native);
    ::Animation& Native() const;

    // Walks the states: MoveNext, Current, Reset.
    class Enumerator;

    AnimationClip* get_clip() const;
    void set_clip(AnimationClip* value) const;
    bool get_playAutomatically() const;
    void set_playAutomatically(bool value) const;
    int get_wrapMode() const;
    void set_wrapMode(int value) const;
    bool get_isPlaying() const;
    bool IsPlaying(const std::string& name) const;
    bool get_animatePhysics() const;
    void set_animatePhysics(bool value) const;
    int get_cullingType() const;
    void set_cullingType(int value) const;
    bool get_animateOnlyIfVisible() const;
    void set_animateOnlyIfVisible(bool value) const;
    void Stop() const;
    void Stop(const std::string& name) const;
    void Rewind() const;
    void Rewind(const std::string& name) const;
    void Sample() const;
    AnimationState* get_Item(const std::string& name) const;
    bool Play(int mode = 0) const;
    bool Play(const std::string& animation, int mode = 0) const;
    void CrossFade(const std::string& animation, float fadeLength = 0.3f, int mode = 0) const;
    void Blend(const std::string& animation, float targetWeight = 1.0f, float fadeLength = 0.3f) const;
    AnimationState* CrossFadeQueued(const std::string& animation, float fadeLength = 0.3f, int queue = 0,
                                    int mode = 0) const;
    AnimationState* PlayQueued(const std::string& animation, int queue = 0, int mode = 0) const;
    void AddClip(AnimationClip* clip, const std::string& newName) const { AddClip(clip, newName, INT_MIN, INT_MAX); }
    void AddClip(AnimationClip* clip, const std::string& newName, int firstFrame, int lastFrame,
                 bool addLoopFrame = false) const;
    void RemoveClip(AnimationClip* clip) const;
    void RemoveClip(const std::string& clipName) const;
    int GetClipCount() const;
    void SyncLayer(int layer) const;
    AnimationClip* GetClip(const std::string& name) const;
    Enumerator GetEnumerator() const;
    // "Animation State out of bounds!" for an index outside the states.
    AnimationState* GetStateAtIndex(int index) const;
    int GetStateCount() const;

    static void Register();
};
class AnimationRef::Enumerator
{
public:
    explicit Enumerator(const AnimationRef& outer) : m_Outer(outer) {}
    bool MoveNext();
    AnimationState* get_Current() const;
    void Reset() { m_CurrentIndex = -1; }

private:
    AnimationRef m_Outer;
    int m_CurrentIndex = -1;
};
} // namespace OrvaneEngine
