#pragma once
// The human pose handler through plain engine objects, for the script API, which cannot include
// the handler's header (it names the engine's animation namespace, which the legacy animation
// script class also names). An object of another class counts as none.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class HumanPoseHandler;
class Object;
class Transform;

namespace HumanPoseHandlerAccess
{
// A handler of the avatar on the hierarchy under root, allocated with the animation label; null
// when avatar is not an avatar.
HumanPoseHandler* Create(Object& avatar, Transform& root);
// A null handler is ignored.
void Destroy(HumanPoseHandler* handler);
// False when the handler's avatar was rebuilt or destroyed (nothing is read or written).
bool GetHumanPose(HumanPoseHandler& handler, Vector3f& bodyPosition, Quaternionf& bodyRotation, float* muscles);
bool SetHumanPose(HumanPoseHandler& handler, const Vector3f& bodyPosition, const Quaternionf& bodyRotation,
                  const float* muscles);
} // namespace HumanPoseHandlerAccess
