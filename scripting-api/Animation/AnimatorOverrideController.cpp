/*
 * Lets scripts make an override controller, choose its base controller and swap clips by name or
 * by clip. The class methods are thin: they pass themselves to the internal calls in the unnamed
 * namespace, the same functions that Register binds for managed code. Those resolve the wrapper to
 * its native controller, turn clips into native pointers, call the engine and wrap what comes
 * back. Single clip changes pass a notify flag of true; set_clips holds it back and marks the
 * controller dirty once at the end.
 */
#include "scripting-api/Animation/AnimatorOverrideController.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
::Object* NativeOf(const Object* wrapper)
{
    // Liveness is tested first because the lookup after it raises for a destroyed object, while
    // callers here want a dead reference to count as null.
    return wrapper != nullptr && ObjectRefBase::IsNativeObjectAlive(wrapper)
               ? &ObjectRefBase::NativeObjectOrRaise(wrapper)
               : nullptr;
}

// The cast is unchecked, so callers must pass a native clip or null.
AnimationClip* ClipFor(::Object* native)
{
    return native != nullptr ? static_cast<AnimationClip*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

// The native controller behind the face; an object of another class counts as none.
::AnimatorOverrideController* NativeOverride(AnimatorOverrideController* self)
{
    // Native() raises when the native object is gone, so a null result here means a live object of
    // another class. The calls below then return null or an empty list, or do nothing.
    return dynamic_object_cast<::AnimatorOverrideController>(&self->Native());
}

PPtr<::AnimationClip> NativeClipOf(const AnimationClip* clip)
{
    // A null, destroyed or non-clip argument ends as an empty pointer, which is passed on to the
    // engine rather than refused here.
    return PPtr<::AnimationClip>(dynamic_object_cast<::AnimationClip>(NativeOf(clip)));
}

// The result has the length and order of the input; a clip that does not resolve leaves a null
// entry instead of being dropped.
std::vector<ScriptRef<AnimationClip>> ScriptClips(const AnimationClipVector& clips)
{
    std::vector<ScriptRef<AnimationClip>> result;
    result.reserve(clips.size());
    for (const PPtr<::AnimationClip>& clip : clips)
        result.emplace_back(ClipFor(static_cast<::AnimationClip*>(clip)));
    return result;
}

// ---- internal calls ----

void AnimatorOverrideController_Internal_CreateAnimationSet(AnimatorOverrideController* self)
{
    // Awake runs before the wrapper is tied, so scripts reach the native object through self only
    // once it is set up.
    auto* made = static_cast<::AnimatorOverrideController*>(
        ::Object::Produce(::AnimatorOverrideController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    made->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Scripting::ConnectScriptingWrapperToObject(self, made);
}

RuntimeAnimatorController* AnimatorOverrideController_get_runtimeAnimatorController(AnimatorOverrideController* self)
{
    ::AnimatorOverrideController* native = NativeOverride(self);
    ::RuntimeAnimatorController* controller = native != nullptr ? native->GetAnimatorController() : nullptr;
    return controller != nullptr ? static_cast<RuntimeAnimatorController*>(::Scripting::ScriptingWrapperFor(controller))
                                 : nullptr;
}

void AnimatorOverrideController_set_runtimeAnimatorController(AnimatorOverrideController* self,
                                                              RuntimeAnimatorController* value)
{
    // A null value is not skipped: it reaches SetAnimatorController as an empty pointer, as does a
    // destroyed object or one of another class.
    if (::AnimatorOverrideController* native = NativeOverride(self))
        native->SetAnimatorController(
            PPtr<::RuntimeAnimatorController>(dynamic_object_cast<::RuntimeAnimatorController>(NativeOf(value))));
}

AnimationClip* AnimatorOverrideController_Internal_GetClipByName(AnimatorOverrideController* self, MonoString* name,
                                                                 bool effective)
{
    ::AnimatorOverrideController* native = NativeOverride(self);
    if (native == nullptr)
        return nullptr;
    // A script may pass a null name, so the string is tested before its text is read.
    return ClipFor(native->GetClip(name != nullptr ? name->text.c_str() : "", effective));
}

void AnimatorOverrideController_Internal_SetClipByName(AnimatorOverrideController* self, MonoString* name,
                                                       AnimationClip* clip)
{
    // There is no notify argument here and true is passed, so a loop over names notifies on each
    // assignment; set_clips is the batched route.
    if (::AnimatorOverrideController* native = NativeOverride(self))
        native->SetClip(name != nullptr ? name->text.c_str() : "", NativeClipOf(clip), true);
}

AnimationClip* AnimatorOverrideController_Internal_GetClip(AnimatorOverrideController* self, AnimationClip* clip,
                                                           bool effective)
{
    ::AnimatorOverrideController* native = NativeOverride(self);
    return native != nullptr ? ClipFor(native->GetClip(NativeClipOf(clip), effective)) : nullptr;
}

void AnimatorOverrideController_Internal_SetClip(AnimatorOverrideController* self, AnimationClip* original,
                                                 AnimationClip* overrideClip, bool notify)
{
    // notify goes through unchanged: true from the clip indexer, false from set_clips, which has
    // to follow up with Internal_SetDirty.
    if (::AnimatorOverrideController* native = NativeOverride(self))
        native->SetClip(NativeClipOf(original), NativeClipOf(overrideClip), notify);
}

void AnimatorOverrideController_Internal_SetDirty(AnimatorOverrideController* self)
{
    if (::AnimatorOverrideController* native = NativeOverride(self))
        native->ManualDirty();
}

std::vector<ScriptRef<AnimationClip>> AnimatorOverrideController_GetOriginalClips(AnimatorOverrideController* self)
{
    ::AnimatorOverrideController* native = NativeOverride(self);
    return native != nullptr ? ScriptClips(native->GetOriginalClips()) : std::vector<ScriptRef<AnimationClip>>();
}

std::vector<ScriptRef<AnimationClip>> AnimatorOverrideController_GetOverrideClips(AnimatorOverrideController* self)
{
    ::AnimatorOverrideController* native = NativeOverride(self);
    return native != nullptr ? ScriptClips(native->GetOverrideClips()) : std::vector<ScriptRef<AnimationClip>>();
}
} // namespace

AnimatorOverrideController::AnimatorOverrideController()
{
    AnimatorOverrideController_Internal_CreateAnimationSet(this);
}

::Object& AnimatorOverrideController::Native() const
{
    return ObjectRefBase::NativeObjectOrRaise(this);
}

RuntimeAnimatorController* AnimatorOverrideController::get_runtimeAnimatorController() const
{
    // The internal calls are bound with a non-const self, hence the cast here and in the methods
    // below. They can be const because what they change is held by the native object, not by this
    // wrapper.
    return AnimatorOverrideController_get_runtimeAnimatorController(const_cast<AnimatorOverrideController*>(this));
}

void AnimatorOverrideController::set_runtimeAnimatorController(RuntimeAnimatorController* value) const
{
    AnimatorOverrideController_set_runtimeAnimatorController(const_cast<AnimatorOverrideController*>(this), value);
}

AnimationClip* AnimatorOverrideController::get_Item(const std::string& name) const
{
    return AnimatorOverrideController_Internal_GetClipByName(const_cast<AnimatorOverrideController*>(this),
                                                             scripting_string_new(name), true);
}

void AnimatorOverrideController::set_Item(const std::string& name, AnimationClip* clip) const
{
    AnimatorOverrideController_Internal_SetClipByName(const_cast<AnimatorOverrideController*>(this),
                                                      scripting_string_new(name), clip);
}

AnimationClip* AnimatorOverrideController::get_Item(AnimationClip* clip) const
{
    return AnimatorOverrideController_Internal_GetClip(const_cast<AnimatorOverrideController*>(this), clip, true);
}

void AnimatorOverrideController::set_Item(AnimationClip* clip, AnimationClip* value) const
{
    AnimatorOverrideController_Internal_SetClip(const_cast<AnimatorOverrideController*>(this), clip, value, true);
}

// Walks one list of originals and asks for the override of each separately, instead of matching
// the two clip lists by index. Originals Walk, Run, Walk give two pairs, Walk then Run.
std::vector<ScriptRef<AnimationClipPair>> AnimatorOverrideController::get_clips() const
{
    auto* self = const_cast<AnimatorOverrideController*>(this);
    std::vector<ScriptRef<AnimationClip>> originals = AnimatorOverrideController_GetOriginalClips(self);
    std::vector<ScriptRef<AnimationClipPair>> pairs;
    std::vector<AnimationClip*> seen;
    for (const ScriptRef<AnimationClip>& original : originals)
    {
        // Compares wrapper addresses, not names, so two different clips that share a name both
        // keep a pair. Null originals compare equal, so at most one pair has a null original. The
        // search is linear, so the cost grows with the square of the clip count.
        if (std::find(seen.begin(), seen.end(), original.Get()) != seen.end())
            continue;
        seen.push_back(original.Get());
        ScriptRef<AnimationClipPair> pair = Scripting::New<AnimationClipPair>();
        pair->originalClip = original;
        // Asks with effective false where the indexer asks with true, so this need not be the clip
        // that get_Item returns.
        pair->overrideClip =
            ScriptRef<AnimationClip>(AnimatorOverrideController_Internal_GetClip(self, original.Get(), false));
        pairs.push_back(pair);
    }
    return pairs;
}

void AnimatorOverrideController::set_clips(const std::vector<ScriptRef<AnimationClipPair>>& pairs) const
{
    auto* self = const_cast<AnimatorOverrideController*>(this);
    // Nothing is cleared first, so originals that no pair names are left alone. Null pairs are
    // skipped. Three pairs make three SetClip calls without notification and the one SetDirty
    // below.
    for (const ScriptRef<AnimationClipPair>& pair : pairs)
        if (pair)
            AnimatorOverrideController_Internal_SetClip(self, pair->originalClip.Get(), pair->overrideClip.Get(),
                                                        false);
    // Runs even for an empty list. Without it the changes above would go unannounced, as they were
    // made with notify false.
    AnimatorOverrideController_Internal_SetDirty(self);
}

std::vector<ScriptRef<AnimationClip>> AnimatorOverrideController::GetOriginalClips() const
{
    return AnimatorOverrideController_GetOriginalClips(const_cast<AnimatorOverrideController*>(this));
}

std::vector<ScriptRef<AnimationClip>> AnimatorOverrideController::GetOverrideClips() const
{
    return AnimatorOverrideController_GetOverrideClips(const_cast<AnimatorOverrideController*>(this));
}

void AnimatorOverrideController::Register()
{
    // The parent is registered first, as its class is looked up by name just below.
    RuntimeAnimatorController::Register();
    EngineClassBuilder("OrvaneEngine", "AnimatorOverrideController")
        .Parent(EngineClass("RuntimeAnimatorController"))
        .CppType<AnimatorOverrideController>();
    EngineClassBuilder("OrvaneEngine", "AnimationClipPair")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .CppType<AnimationClipPair>();
    // Managed code reaches the functions by these strings, so they must match its declarations.
    // get_clips and set_clips have no entry of their own; they are built from calls that do.
    InternalCallBinder<AnimatorOverrideController*>("OrvaneEngine.AnimatorOverrideController")
        .Instance<&AnimatorOverrideController_Internal_CreateAnimationSet>("Internal_CreateAnimationSet")
        .Instance<&AnimatorOverrideController_get_runtimeAnimatorController>("get_runtimeAnimatorController")
        .Instance<&AnimatorOverrideController_set_runtimeAnimatorController>("set_runtimeAnimatorController")
        .Instance<&AnimatorOverrideController_Internal_GetClipByName>("Internal_GetClipByName")
        .Instance<&AnimatorOverrideController_Internal_SetClipByName>("Internal_SetClipByName")
        .Instance<&AnimatorOverrideController_Internal_GetClip>("Internal_GetClip")
        .Instance<&AnimatorOverrideController_Internal_SetClip>("Internal_SetClip")
        .Instance<&AnimatorOverrideController_Internal_SetDirty>("Internal_SetDirty")
        .Instance<&AnimatorOverrideController_GetOriginalClips>("GetOriginalClips")
        .Instance<&AnimatorOverrideController_GetOverrideClips>("GetOverrideClips");
}
} // namespace OrvaneEngine
