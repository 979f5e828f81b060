#include "scripting-api/Animation/AnimatorOverrideController.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Animation/OverrideControllerAccess.h"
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
    return wrapper != nullptr && ObjectRefBase::IsNativeObjectAlive(wrapper)
               ? &ObjectRefBase::NativeObjectOrRaise(wrapper)
               : nullptr;
}

AnimationClip* ClipFor(::Object* native)
{
    return native != nullptr ? static_cast<AnimationClip*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

std::vector<ScriptRef<AnimationClip>> ScriptClips(const dynamic_array<int>& ids)
{
    std::vector<ScriptRef<AnimationClip>> result;
    result.reserve(ids.size());
    for (int id : ids)
        result.emplace_back(id != 0 ? ClipFor(InstanceIDToObject(id)) : nullptr);
    return result;
}

// ---- internal calls ----

void AnimatorOverrideController_Internal_CreateAnimationSet(AnimatorOverrideController* self)
{
    Scripting::ConnectScriptingWrapperToObject(self, OverrideControllerAccess::Create());
}

RuntimeAnimatorController* AnimatorOverrideController_get_runtimeAnimatorController(AnimatorOverrideController* self)
{
    ::Object* controller = OverrideControllerAccess::GetController(self->Native());
    return controller != nullptr ? static_cast<RuntimeAnimatorController*>(::Scripting::ScriptingWrapperFor(controller))
                                 : nullptr;
}

void AnimatorOverrideController_set_runtimeAnimatorController(AnimatorOverrideController* self,
                                                              RuntimeAnimatorController* value)
{
    OverrideControllerAccess::SetController(self->Native(), NativeOf(value));
}

AnimationClip* AnimatorOverrideController_Internal_GetClipByName(AnimatorOverrideController* self, MonoString* name,
                                                                 bool effective)
{
    return ClipFor(
        OverrideControllerAccess::GetClip(self->Native(), name != nullptr ? name->text.c_str() : "", effective));
}

void AnimatorOverrideController_Internal_SetClipByName(AnimatorOverrideController* self, MonoString* name,
                                                       AnimationClip* clip)
{
    OverrideControllerAccess::SetClip(self->Native(), name != nullptr ? name->text.c_str() : "", NativeOf(clip), true);
}

AnimationClip* AnimatorOverrideController_Internal_GetClip(AnimatorOverrideController* self, AnimationClip* clip,
                                                           bool effective)
{
    return ClipFor(OverrideControllerAccess::GetClip(self->Native(), NativeOf(clip), effective));
}

void AnimatorOverrideController_Internal_SetClip(AnimatorOverrideController* self, AnimationClip* original,
                                                 AnimationClip* overrideClip, bool notify)
{
    OverrideControllerAccess::SetClip(self->Native(), NativeOf(original), NativeOf(overrideClip), notify);
}

void AnimatorOverrideController_Internal_SetDirty(AnimatorOverrideController* self)
{
    OverrideControllerAccess::SetDirty(self->Native());
}

std::vector<ScriptRef<AnimationClip>> AnimatorOverrideController_GetOriginalClips(AnimatorOverrideController* self)
{
    return ScriptClips(OverrideControllerAccess::GetOriginalClipIDs(self->Native()));
}

std::vector<ScriptRef<AnimationClip>> AnimatorOverrideController_GetOverrideClips(AnimatorOverrideController* self)
{
    return ScriptClips(OverrideControllerAccess::GetOverrideClipIDs(self->Native()));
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

std::vector<ScriptRef<AnimationClipPair>> AnimatorOverrideController::get_clips() const
{
    auto* self = const_cast<AnimatorOverrideController*>(this);
    std::vector<ScriptRef<AnimationClip>> originals = AnimatorOverrideController_GetOriginalClips(self);
    std::vector<ScriptRef<AnimationClipPair>> pairs;
    std::vector<AnimationClip*> seen;
    for (const ScriptRef<AnimationClip>& original : originals)
    {
        if (std::find(seen.begin(), seen.end(), original.Get()) != seen.end())
            continue;
        seen.push_back(original.Get());
        ScriptRef<AnimationClipPair> pair = Scripting::New<AnimationClipPair>();
        pair->originalClip = original;
        pair->overrideClip =
            ScriptRef<AnimationClip>(AnimatorOverrideController_Internal_GetClip(self, original.Get(), false));
        pairs.push_back(pair);
    }
    return pairs;
}

void AnimatorOverrideController::set_clips(const std::vector<ScriptRef<AnimationClipPair>>& pairs) const
{
    auto* self = const_cast<AnimatorOverrideController*>(this);
    for (const ScriptRef<AnimationClipPair>& pair : pairs)
        if (pair)
            AnimatorOverrideController_Internal_SetClip(self, pair->originalClip.Get(), pair->overrideClip.Get(),
                                                        false);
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
    RuntimeAnimatorController::Register();
    EngineClassBuilder("OrvaneEngine", "AnimatorOverrideController")
        .Parent(EngineClass("RuntimeAnimatorController"))
        .CppType<AnimatorOverrideController>();
    EngineClassBuilder("OrvaneEngine", "AnimationClipPair")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .CppType<AnimationClipPair>();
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
