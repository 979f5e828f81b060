/*
 * Each operation casts the plain object it is given to the override controller class and forwards
 * the call; when the cast fails, getters answer null or an empty list and setters do nothing. Clip
 * and controller arguments are cast the same way and wrapped in references before they are passed
 * on. No state is kept here, so the results come straight from the controller.
 */
#include "Runtime/Animation/OverrideControllerAccess.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace OverrideControllerAccess
{
namespace
{
AnimatorOverrideController* AsOverride(Object& object)
{
    return dynamic_object_cast<AnimatorOverrideController>(&object);
}

// An object of another class becomes a null reference, so the controller is still called, with no
// clip in that place.
PPtr<AnimationClip> ClipOf(Object* clip)
{
    return PPtr<AnimationClip>(dynamic_object_cast<AnimationClip>(clip));
}

dynamic_array<int> IDsOf(const AnimationClipVector& clips)
{
    dynamic_array<int> ids;
    // An unresolved clip keeps its place as 0 so that positions still match the source list: clips
    // with IDs 12, unresolved and 30 give 12, 0, 30.
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(static_cast<AnimationClip*>(clip) != nullptr ? clip.GetInstanceID() : 0);
    return ids;
}
} // namespace

Object* Create()
{
    auto* made = static_cast<AnimatorOverrideController*>(
        Object::Produce(AnimatorOverrideController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    // Produce only makes the object; code that creates one must also awaken it, with the mode for
    // objects made from code rather than loaded.
    made->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return made;
}

Object* GetController(Object& overrideController)
{
    AnimatorOverrideController* self = AsOverride(overrideController);
    return self != nullptr ? static_cast<RuntimeAnimatorController*>(self->GetAnimatorController()) : nullptr;
}

void SetController(Object& overrideController, Object* controller)
{
    // The cast of the argument is separate from the cast of the target: a wrong target skips the
    // call, a wrong controller is passed on as a null reference.
    if (AnimatorOverrideController* self = AsOverride(overrideController))
        self->SetAnimatorController(
            PPtr<RuntimeAnimatorController>(dynamic_object_cast<RuntimeAnimatorController>(controller)));
}

Object* GetClip(Object& overrideController, const char* originalName, bool effective)
{
    AnimatorOverrideController* self = AsOverride(overrideController);
    return self != nullptr ? static_cast<AnimationClip*>(self->GetClip(originalName, effective)) : nullptr;
}

Object* GetClip(Object& overrideController, Object* original, bool effective)
{
    AnimatorOverrideController* self = AsOverride(overrideController);
    return self != nullptr ? static_cast<AnimationClip*>(self->GetClip(ClipOf(original), effective)) : nullptr;
}

void SetClip(Object& overrideController, const char* originalName, Object* overrideClip, bool rebuild)
{
    if (AnimatorOverrideController* self = AsOverride(overrideController))
        self->SetClip(originalName, ClipOf(overrideClip), rebuild);
}

void SetClip(Object& overrideController, Object* original, Object* overrideClip, bool rebuild)
{
    if (AnimatorOverrideController* self = AsOverride(overrideController))
        self->SetClip(ClipOf(original), ClipOf(overrideClip), rebuild);
}

void SetDirty(Object& overrideController)
{
    if (AnimatorOverrideController* self = AsOverride(overrideController))
        self->ManualDirty();
}

dynamic_array<int> GetOriginalClipIDs(Object& overrideController)
{
    AnimatorOverrideController* self = AsOverride(overrideController);
    return self != nullptr ? IDsOf(self->GetOriginalClips()) : dynamic_array<int>();
}

dynamic_array<int> GetOverrideClipIDs(Object& overrideController)
{
    AnimatorOverrideController* self = AsOverride(overrideController);
    return self != nullptr ? IDsOf(self->GetOverrideClips()) : dynamic_array<int>();
}
} // namespace OverrideControllerAccess
