#include "Runtime/Animation/AnimatorAccess.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace AnimatorAccess
{
dynamic_array<int> ControllerClipIDs(Object& controller)
{
    dynamic_array<int> ids;
    auto* self = dynamic_object_cast<RuntimeAnimatorController>(&controller);
    if (self == nullptr)
        return ids;
    for (const PPtr<AnimationClip>& clip : self->GetAnimationClips())
        ids.push_back(static_cast<AnimationClip*>(clip) != nullptr ? clip.GetInstanceID() : 0);
    return ids;
}
} // namespace AnimatorAccess
