/*
 * Carries script calls on the legacy animation component and its states to the native objects.
 * AnimationRef resolves its component anew on each call, and AnimationState does the same with its
 * tracked pointer, so a reference kept by a script is tested when used. Native states reach
 * scripts through AnimationState::From, whether found by name, by index or from a queued fade.
 * Enumeration is built on GetStateCount and GetStateAtIndex, which both have the component build
 * its states first.
 */
#include "scripting-api/Animation/LegacyAnimation.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
namespace
{
// These two culling types are the ones that the animateOnlyIfVisible property translates to and
// from.
constexpr int kCullBasedOnRenderers = 1;
constexpr int kAlwaysAnimate = 0;

::AnimationClip* NativeClipOrNull(AnimationClip* clip)
{
    // Null is let through because a component may have no default clip; AddClip and RemoveClip
    // raise on null instead.
    return clip != nullptr ? &clip->Native() : nullptr;
}
} // namespace

// --- AnimationState ----------------------------------------------------------------------

AnimationState* AnimationState::From(::AnimationState* native)
{
    // A null state becomes a null script object, so callers can pass on a failed lookup without
    // testing it first.
    if (native == nullptr)
        return nullptr;
    ScriptingObjectPtr object =
        ::Scripting::TrackedReferenceBaseToScriptingObjectImpl(native, EngineClass("AnimationState"));
    // Yields null if the object made for the state is not an AnimationState.
    return dynamic_cast<AnimationState*>(object);
}

::AnimationState& AnimationState::Native() const
{
    // The engine clears this pointer when the state goes away, so it is read once into a local and
    // both the test and the cast use that same value.
    void* pointer = m_Ptr.load(std::memory_order_relaxed);
    if (pointer == nullptr)
        throw System::NullReferenceException("GetRef");
    // The pointer is taken as a TrackedReferenceBase first and only then cast down, so that the
    // compiler can adjust the address if the base does not lie at the start of the state.
    return static_cast<::AnimationState&>(*static_cast<TrackedReferenceBase*>(pointer));
}

bool AnimationState::get_enabled() const
{
    return Native().GetEnabled();
}

void AnimationState::set_enabled(bool value) const
{
    Native().SetEnabled(value);
}

float AnimationState::get_weight() const
{
    return Native().GetWeight();
}

void AnimationState::set_weight(float value) const
{
    Native().SetWeight(value);
}

int AnimationState::get_wrapMode() const
{
    return Native().GetWrapMode();
}

void AnimationState::set_wrapMode(int value) const
{
    Native().SetWrapMode(value);
}

void AnimationState::AddMixingTransform(const TransformRef& mix, bool recursive) const
{
    ::AnimationState& state = Native();
    // The state is resolved before the transform, so a state that is gone raises "GetRef" even
    // when mix is null as well.
    state.AddMixingTransform(static_cast<::Transform&>(ObjectRefBase::NativeObjectOrRaise(mix.GetWrapper())),
                             recursive);
}

void AnimationState::RemoveMixingTransform(const TransformRef& mix) const
{
    ::AnimationState& state = Native();
    state.RemoveMixingTransform(static_cast<::Transform&>(ObjectRefBase::NativeObjectOrRaise(mix.GetWrapper())));
}

float AnimationState::get_time() const
{
    return static_cast<float>(Native().GetTime());
}

void AnimationState::set_time(float value) const
{
    Native().SetTime(value);
}

float AnimationState::get_normalizedTime() const
{
    const ::AnimationState& state = Native();
    // The division is done in double and narrowed only at the end. The result is not wrapped into
    // 0 to 1: time 3 on a state of length 2 gives 1.5.
    return static_cast<float>(state.GetTime() / static_cast<double>(state.GetLength()));
}

void AnimationState::set_normalizedTime(float value) const
{
    ::AnimationState& state = Native();
    // The inverse of the getter: 0.25 on a state of length 2 sets the time to 0.5.
    state.SetTime(value * state.GetLength());
}

float AnimationState::get_speed() const
{
    return Native().GetSpeed();
}

void AnimationState::set_speed(float value) const
{
    Native().SetSpeed(value);
}

float AnimationState::get_normalizedSpeed() const
{
    const ::AnimationState& state = Native();
    // Speed measured in state lengths: speed 1 on a state of length 4 reads as 0.25, and writing
    // 0.5 there sets the speed to 2.
    return state.GetSpeed() / state.GetLength();
}

void AnimationState::set_normalizedSpeed(float value) const
{
    ::AnimationState& state = Native();
    state.SetSpeed(value * state.GetLength());
}

float AnimationState::get_length() const
{
    return Native().GetLength();
}

int AnimationState::get_layer() const
{
    return Native().GetLayer();
}

void AnimationState::set_layer(int value) const
{
    Native().SetLayer(value);
}

AnimationClip* AnimationState::get_clip() const
{
    return AnimationClip::From(Native().GetClip());
}

std::string AnimationState::get_name() const
{
    return Native().GetName();
}

void AnimationState::set_name(const std::string& value) const
{
    Native().SetName(value);
}

int AnimationState::get_blendMode() const
{
    return Native().GetBlendMode();
}

void AnimationState::set_blendMode(int value) const
{
    Native().SetBlendMode(value);
}

void AnimationState::Register()
{
    EngineClassBuilder("OrvaneEngine", "AnimationState")
        .Parent(EngineClass("TrackedReference"))
        .Sealed()
        .CppType<AnimationState>();
}

// --- AnimationRef -----------------------------------------------------------------------

AnimationRef AnimationRef::From(::Animation* native)
{
    return FaceOf<AnimationRef>(native);
}

::Animation& AnimationRef::Native() const
{
    // Nothing is cached, so a component destroyed between two calls raises on the second one.
    return static_cast<::Animation&>(NativeObjectOrRaise(GetWrapper()));
}

AnimationRef::Enumerator AnimationRef::GetEnumerator() const
{
    return Enumerator(*this);
}

bool AnimationRef::Enumerator::MoveNext()
{
    // The index starts at -1 and moves before the test: with two states the calls give true at 0,
    // true at 1 and false at 2. The count is read again on each step, so states added or removed
    // during a walk affect where it ends.
    ++m_CurrentIndex;
    return m_CurrentIndex < m_Outer.GetStateCount();
}

AnimationState* AnimationRef::Enumerator::get_Current() const
{
    // Valid only after MoveNext has returned true. Before the first step the index is -1, and past
    // the end it is at least the count; both raise the out-of-bounds error.
    return m_Outer.GetStateAtIndex(m_CurrentIndex);
}

AnimationClip* AnimationRef::get_clip() const
{
    return AnimationClip::From(Native().GetClip());
}

void AnimationRef::set_clip(AnimationClip* value) const
{
    ::Animation& animation = Native();
    // A null clip is stored as an empty reference, which clears the default clip.
    animation.SetClip(PPtr<::AnimationClip>(NativeClipOrNull(value)));
}

bool AnimationRef::get_playAutomatically() const
{
    return Native().GetPlayAutomatically();
}

void AnimationRef::set_playAutomatically(bool value) const
{
    Native().SetPlayAutomatically(value);
}

int AnimationRef::get_wrapMode() const
{
    return Native().GetWrapMode();
}

void AnimationRef::set_wrapMode(int value) const
{
    Native().SetWrapMode(value);
}

bool AnimationRef::get_isPlaying() const
{
    return Native().IsPlaying();
}

bool AnimationRef::IsPlaying(const std::string& name) const
{
    return Native().IsPlaying(name);
}

bool AnimationRef::get_animatePhysics() const
{
    return Native().GetAnimatePhysics();
}

void AnimationRef::set_animatePhysics(bool value) const
{
    Native().SetAnimatePhysics(value);
}

int AnimationRef::get_cullingType() const
{
    return Native().GetCullingType();
}

void AnimationRef::set_cullingType(int value) const
{
    Native().SetCullingType(value);
}

bool AnimationRef::get_animateOnlyIfVisible() const
{
    // Reads true for culling type 1 alone; any other type counts as false.
    return Native().GetCullingType() == kCullBasedOnRenderers;
}

void AnimationRef::set_animateOnlyIfVisible(bool value) const
{
    // Switching it off writes type 0 whatever type was set before, so writing back a false that
    // was read from another type replaces that type.
    Native().SetCullingType(value ? kCullBasedOnRenderers : kAlwaysAnimate);
}

void AnimationRef::Stop() const
{
    Native().Stop();
}

void AnimationRef::Stop(const std::string& name) const
{
    Native().Stop(name);
}

void AnimationRef::Rewind() const
{
    Native().Rewind();
}

void AnimationRef::Rewind(const std::string& name) const
{
    Native().Rewind(name);
}

void AnimationRef::Sample() const
{
    Native().Sample();
}

AnimationState* AnimationRef::get_Item(const std::string& name) const
{
    // When the component has no state to give for the name, From turns the null into a null result
    // rather than an error.
    return AnimationState::From(Native().GetState(name));
}

bool AnimationRef::Play(int mode) const
{
    return Native().Play(mode);
}

bool AnimationRef::Play(const std::string& animation, int mode) const
{
    return Native().Play(animation, mode);
}

void AnimationRef::CrossFade(const std::string& animation, float fadeLength, int mode) const
{
    Native().CrossFade(animation, fadeLength, mode);
}

void AnimationRef::Blend(const std::string& animation, float targetWeight, float fadeLength) const
{
    Native().Blend(animation, targetWeight, fadeLength);
}

AnimationState* AnimationRef::CrossFadeQueued(const std::string& animation, float fadeLength, int queue, int mode) const
{
    return AnimationState::From(Native().QueueCrossFade(animation, fadeLength, queue, mode));
}

AnimationState* AnimationRef::PlayQueued(const std::string& animation, int queue, int mode) const
{
    // A queued play is a queued cross-fade with a fade length of zero, so both share one native
    // path.
    return AnimationState::From(Native().QueueCrossFade(animation, 0.0f, queue, mode));
}

void AnimationRef::AddClip(AnimationClip* clip, const std::string& newName, int firstFrame, int lastFrame,
                           bool addLoopFrame) const
{
    ::Animation& animation = Native();
    // The component is resolved first, so its error wins over that of a null clip. The overload
    // without frames arrives here with INT_MIN and INT_MAX as the range.
    if (clip == nullptr)
        RaiseNullReference();
    animation.AddClip(clip->Native(), newName, firstFrame, lastFrame, addLoopFrame);
}

void AnimationRef::RemoveClip(AnimationClip* clip) const
{
    ::Animation& animation = Native();
    if (clip == nullptr)
        RaiseNullReference();
    animation.RemoveClip(clip->Native());
}

void AnimationRef::RemoveClip(const std::string& clipName) const
{
    Native().RemoveClip(clipName);
}

int AnimationRef::GetClipCount() const
{
    return Native().GetClipCount();
}

void AnimationRef::SyncLayer(int layer) const
{
    Native().SyncLayer(layer);
}

AnimationClip* AnimationRef::GetClip(const std::string& name) const
{
    AnimationState* state = get_Item(name);
    // The pointer is tested here because get_clip would raise "GetRef" on a cleared state; a
    // lookup by name answers null instead.
    if (state == nullptr || state->m_Ptr.load(std::memory_order_relaxed) == nullptr)
        return nullptr;
    return state->get_clip();
}

AnimationState* AnimationRef::GetStateAtIndex(int index) const
{
    ::Animation& animation = Native();
    // The states must be built before the list is taken, so that the bounds test sees the current
    // ones.
    animation.BuildAnimationStatesIfNeeded();
    const ::Animation::States& states = animation.GetStates();
    // Negative values are refused before the cast to size_t, which would turn -1 into a huge
    // index. With three states, 0 to 2 are accepted.
    if (index < 0 || index >= static_cast<int>(states.size()))
        throw OrvaneException("Animation State out of bounds!");
    return AnimationState::From(states[static_cast<std::size_t>(index)]);
}

int AnimationRef::GetStateCount() const
{
    ::Animation& animation = Native();
    // Builds the states just as GetStateAtIndex does, so that the count and the accepted indices
    // agree.
    animation.BuildAnimationStatesIfNeeded();
    return static_cast<int>(animation.GetStates().size());
}

void AnimationRef::Register()
{
    // The builder is kept in a variable because RegisterRendererFaceClass finishes the
    // registration on the same object.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Animation").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
