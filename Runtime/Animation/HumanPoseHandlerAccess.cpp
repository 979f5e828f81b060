/*
 * Forwards to the pose handler, adding a class check on creation and a null check on destruction.
 */
#include "Runtime/Animation/HumanPoseHandlerAccess.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanPoseHandler.h"

namespace HumanPoseHandlerAccess
{
HumanPoseHandler* Create(Object& avatar, Transform& root)
{
    Avatar* asset = dynamic_object_cast<Avatar>(&avatar);
    // An avatar without a human still gives a handler, but an unbound one whose pose calls return
    // false.
    return asset != nullptr ? ORVANE_NEW(HumanPoseHandler, kMemAnimation)(*asset, root) : nullptr;
}

void Destroy(HumanPoseHandler* handler)
{
    // Uses the same memory label as Create, so only handlers made there belong here.
    if (handler != nullptr)
        ORVANE_DELETE(handler, kMemAnimation);
}

bool GetHumanPose(HumanPoseHandler& handler, Vector3f& bodyPosition, Quaternionf& bodyRotation, float* muscles)
{
    return handler.GetHumanPose(bodyPosition, bodyRotation, muscles);
}

bool SetHumanPose(HumanPoseHandler& handler, const Vector3f& bodyPosition, const Quaternionf& bodyRotation,
                  const float* muscles)
{
    return handler.SetHumanPose(bodyPosition, bodyRotation, muscles);
}
} // namespace HumanPoseHandlerAccess
