/*
 * Backs the script-side animation playables with native nodes and lets scripts edit the inputs of
 * those that accept them. A constructor calls its own instantiate function, which creates the
 * native node and stores its address in m_Ptr; later calls find the node through that field. Input
 * edits go through Playable::Connect and Playable::Disconnect on the base class, while the clip
 * playable overrides them with refusals that log an error. The mixer turns a list of clips into
 * clip playables and hands them to the base SetInputs. Register must run after Playable is
 * registered, because it looks that class up by name.
 */
#include "scripting-api/Director/AnimationPlayable.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Director/AnimatorControllerPlayable.h"
#include "scripting-api/EngineClassRegistration.h"

namespace OrvaneEngine::Experimental::Director
{
namespace
{
constexpr const char* kAnimationPlayableNamespace = "OrvaneEngine.Experimental.Director";

// Overwrites m_Ptr without reading or freeing what it held, so it is meant for a wrapper that has
// no node yet. Taking ::Playable* makes a derived node convert to its base before the address
// becomes an integer, which keeps the stored value a base address whichever node type was created.
void SetNode(Playable* self, ::Playable* node)
{
    self->m_Ptr = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(node));
}

void AnimationPlayable_InstantiateEnginePlayable(AnimationPlayable* self)
{
    SetNode(self, ORVANE_NEW(::AnimationPlayable, kMemDirector)(static_cast<ScriptingObjectPtr>(self)));
}

// The clip wrapper may be null or may have lost its native object. Both cases give the node a null
// clip, and the m_CachedPtr test comes before Native() so that Native() is not called on an empty
// wrapper.
void AnimationClipPlayable_InstantiateEnginePlayable(AnimationClipPlayable* self, OrvaneEngine::AnimationClip* clip)
{
    auto* node = ORVANE_NEW(::AnimationClipPlayable, kMemDirector)(static_cast<ScriptingObjectPtr>(self));
    node->SetClip(clip != nullptr && clip->m_CachedPtr.load() != nullptr ? &clip->Native() : nullptr);
    SetNode(self, node);
}

::AnimationClipPlayable& ClipNode(const AnimationClipPlayable* self)
{
    // The stored pointer says nothing about the node's type, so the cast checks it. A node of
    // another kind raises the same exception type as a missing reference instead of being used as
    // a clip node.
    auto* node = dynamic_cast<::AnimationClipPlayable*>(&self->NativeOrRaise());
    if (node == nullptr)
        throw System::NullReferenceException("GetRef");
    return *node;
}

OrvaneEngine::AnimationClip* AnimationClipPlayable_get_clip(AnimationClipPlayable* self)
{
    return OrvaneEngine::AnimationClip::From(ClipNode(self).GetLiveClip());
}

float AnimationClipPlayable_get_speed(AnimationClipPlayable* self)
{
    // Scripts see the speed as float while the setter hands the node a double, so this read
    // narrows the value back to float precision.
    return float(ClipNode(self).GetSpeed());
}

void AnimationClipPlayable_set_speed(AnimationClipPlayable* self, float value)
{
    ClipNode(self).SetSpeed(double(value));
}

void AnimationMixerPlayable_InstantiateEnginePlayable(AnimationMixerPlayable* self)
{
    SetNode(self, ORVANE_NEW(::AnimationMixerPlayable, kMemDirector)(static_cast<ScriptingObjectPtr>(self)));
}

// A wrapper whose m_Ptr is 0 is treated like a null pointer, so callers reject both with one test.
bool CountsAsNullPlayable(const Playable* playable)
{
    return playable == nullptr || playable->m_Ptr == 0;
}

// Accepts 0 up to count - 1. With two inputs, index 2 raises "Index 2 is out of range (count 2)".
// Negative values are refused too, so the -1 that AddInput passes to Connect cannot come in
// through SetInput.
void CheckInputIndex(const Playable& self, int index)
{
    if (index < 0 || index >= self.get_inputCount())
        throw System::IndexOutOfRangeException("Index " + std::to_string(index) + " is out of range (count " +
                                               std::to_string(self.get_inputCount()) + ")");
}
} // namespace

// Shared with the controller playable, hence outside the unnamed namespace. The -1 cannot be
// mistaken for the index of a new input.
int RefuseAddInput()
{
    ErrorString("This playable takes no inputs: AddInput is refused");
    return -1;
}

bool RefuseSetInput()
{
    ErrorString("This playable takes no inputs: SetInput and SetInputs are refused");
    return false;
}

bool RefuseRemoveInput()
{
    ErrorString("This playable takes no inputs: RemoveInput and RemoveAllInputs are refused");
    return false;
}

// ---- AnimationPlayable ----

AnimationPlayable::AnimationPlayable(bool createNativeNode) : Playable(false)
{
    // With false, the object is left without a native node of its own.
    if (createNativeNode)
        AnimationPlayable_InstantiateEnginePlayable(this);
}

int AnimationPlayable::AddInput(AnimationPlayable* source)
{
    // The last argument, -1, names no particular input slot and the source is appended, which is
    // why the new index is read as the count minus one after the call.
    Playable::Connect(source, this, -1, -1);
    return get_inputCount() - 1;
}

bool AnimationPlayable::SetInput(AnimationPlayable* source, int index)
{
    CheckInputIndex(*this, index);
    // The slot is freed if either the script side or the native node reports something connected
    // there; the native side is asked only when the script side has nothing. The input's weight is
    // not touched here, unlike in SetInputs.
    if (GetInput(index) != nullptr || NativeOrRaise().GetInput(index) != nullptr)
        Playable::Disconnect(this, index);
    return Playable::Connect(source, this, -1, index);
}

bool AnimationPlayable::SetInputs(const std::vector<AnimationPlayable*>& sources)
{
    // The count is taken before any connecting and stays the boundary between reusing a slot and
    // appending one. With 3 inputs and 2 sources, slots 0 and 1 get weight 1 and slot 2 stays
    // disconnected with weight 0. With 1 input and 3 sources, the first takes slot 0 and the other
    // two pass -1 to be appended.
    const int count = get_inputCount();
    for (int i = 0; i < count; ++i)
        Playable::Disconnect(this, i);
    bool connected = false;
    int i = 0;
    for (AnimationPlayable* source : sources)
    {
        // Connect stands on the left of the || so that it runs for each source even after an
        // earlier one succeeded. The result is true if at least one connected, and false for an
        // empty list.
        connected = Playable::Connect(source, this, -1, i < count ? i : -1) || connected;
        SetInputWeight(i, 1.0f);
        ++i;
    }
    for (; i < count; ++i)
        SetInputWeight(i, 0.0f);
    return connected;
}

// Returns true for an index in range even when nothing was connected there; a bad index raises
// instead of returning false.
bool AnimationPlayable::RemoveInput(int index)
{
    CheckInputIndex(*this, index);
    Playable::Disconnect(this, index);
    return true;
}

bool AnimationPlayable::RemoveInput(AnimationPlayable* source)
{
    if (CountsAsNullPlayable(source))
        throw System::ArgumentNullException("source is null or has been disposed");
    // Compares wrapper identity and stops at the first match, so a source connected to two inputs
    // loses the lower one and keeps the other.
    for (int i = 0; i < get_inputCount(); ++i)
        if (GetInput(i) == source)
        {
            Playable::Disconnect(this, i);
            return true;
        }
    return false;
}

bool AnimationPlayable::RemoveAllInputs()
{
    const int count = get_inputCount();
    for (int i = 0; i < count; ++i)
        RemoveInput(dynamic_cast<AnimationPlayable*>(GetInput(i)));
    return true;
}

// ---- AnimationClipPlayable ----

AnimationClipPlayable::AnimationClipPlayable(OrvaneEngine::AnimationClip* clip) : AnimationPlayable(NoNode())
{
    // The NoNode base constructor left the wrapper without a node, so this creates the one it will
    // have.
    AnimationClipPlayable_InstantiateEnginePlayable(this, clip);
}

OrvaneEngine::AnimationClip* AnimationClipPlayable::get_clip() const
{
    return AnimationClipPlayable_get_clip(const_cast<AnimationClipPlayable*>(this));
}

float AnimationClipPlayable::get_speed() const
{
    return AnimationClipPlayable_get_speed(const_cast<AnimationClipPlayable*>(this));
}

void AnimationClipPlayable::set_speed(float value)
{
    AnimationClipPlayable_set_speed(this, value);
}

int AnimationClipPlayable::AddInput(AnimationPlayable*)
{
    return RefuseAddInput();
}
bool AnimationClipPlayable::SetInput(AnimationPlayable*, int)
{
    return RefuseSetInput();
}
bool AnimationClipPlayable::SetInputs(const std::vector<AnimationPlayable*>&)
{
    return RefuseSetInput();
}
bool AnimationClipPlayable::RemoveInput(int)
{
    return RefuseRemoveInput();
}
bool AnimationClipPlayable::RemoveInput(AnimationPlayable*)
{
    return RefuseRemoveInput();
}
bool AnimationClipPlayable::RemoveAllInputs()
{
    return RefuseRemoveInput();
}

// ---- AnimationMixerPlayable ----

AnimationMixerPlayable::AnimationMixerPlayable(bool createNativeNode) : AnimationPlayable(NoNode())
{
    if (createNativeNode)
        AnimationMixerPlayable_InstantiateEnginePlayable(this);
}

bool AnimationMixerPlayable::SetInputs(const std::vector<OrvaneEngine::AnimationClip*>* clips)
{
    if (clips == nullptr)
        throw System::ArgumentNullException("clips");
    // Holds the references to the new playables until the base SetInputs returns, since sources
    // carries bare pointers. A null entry in the list still takes an input, as a playable without
    // a clip.
    std::vector<ScriptRef<AnimationClipPlayable>> made;
    std::vector<AnimationPlayable*> sources;
    for (OrvaneEngine::AnimationClip* clip : *clips)
    {
        made.push_back(Scripting::New<AnimationClipPlayable>(clip));
        sources.push_back(made.back().Get());
    }
    return AnimationPlayable::SetInputs(sources);
}

void AnimationPlayable::Register()
{
    // Order matters from here on: AnimationPlayable needs its parent looked up first, and it must
    // itself be registered before the lookup that supplies the parent of the clip and mixer
    // classes.
    MonoClass* playable =
        mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), kAnimationPlayableNamespace, "Playable");
    EngineClassBuilder(kAnimationPlayableNamespace, "AnimationPlayable").Parent(playable).CppType<AnimationPlayable>();
    MonoClass* animation = mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"),
                                                kAnimationPlayableNamespace, "AnimationPlayable");
    EngineClassBuilder(kAnimationPlayableNamespace, "AnimationClipPlayable")
        .Parent(animation)
        .Sealed()
        .CppType<AnimationClipPlayable>();
    EngineClassBuilder(kAnimationPlayableNamespace, "AnimationMixerPlayable")
        .Parent(animation)
        .CppType<AnimationMixerPlayable>();
    InternalCallBinder<AnimationPlayable*>("OrvaneEngine.Experimental.Director.AnimationPlayable")
        .Instance<&AnimationPlayable_InstantiateEnginePlayable>("InstantiateEnginePlayable");
    InternalCallBinder<AnimationClipPlayable*>("OrvaneEngine.Experimental.Director.AnimationClipPlayable")
        .Instance<&AnimationClipPlayable_InstantiateEnginePlayable>("InstantiateEnginePlayable")
        .Instance<&AnimationClipPlayable_get_clip>("get_clip")
        .Instance<&AnimationClipPlayable_get_speed>("get_speed")
        .Instance<&AnimationClipPlayable_set_speed>("set_speed");
    InternalCallBinder<AnimationMixerPlayable*>("OrvaneEngine.Experimental.Director.AnimationMixerPlayable")
        .Instance<&AnimationMixerPlayable_InstantiateEnginePlayable>("InstantiateEnginePlayable");
    // Comes after AnimationPlayable has been registered, because the controller class looks it up
    // by name as its parent.
    AnimatorControllerPlayable::Register();
}
} // namespace OrvaneEngine::Experimental::Director
