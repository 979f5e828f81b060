#pragma once
// Reads and writes a humanoid pose (body position, body rotation and the 92 muscles) straight on
// a transform hierarchy, without an animator. The handler points into its avatar's blob, so it
// registers as a user of the avatar: a rebuilt or destroyed avatar drops that pointer and the
// handler answers false from then on instead of reading freed memory.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/torvik/memory/Allocator.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstdint>

class Avatar;
class Transform;
namespace OrvaneEngine
{
namespace Animation
{
struct AvatarBindingConstant;
}
} // namespace OrvaneEngine
struct MessageIdentifier;

namespace torvik
{
namespace animation
{
struct AvatarConstant;
}
} // namespace torvik

class HumanPoseHandler
{
public:
    static constexpr int32_t kMuscleCount = 92;

    HumanPoseHandler(Avatar& avatar, Transform& root);
    ~HumanPoseHandler();
    HumanPoseHandler(const HumanPoseHandler&) = delete;
    HumanPoseHandler& operator=(const HumanPoseHandler&) = delete;

    // False when the avatar is not a valid humanoid, or was rebuilt or destroyed since, or the
    // root was destroyed.
    bool IsBound() const { return m_Constant != nullptr; }
    bool GetHumanPose(Vector3f& bodyPosition, Quaternionf& bodyRotation, float* muscles);
    // Also false, with a warning and no bone moved, for a pose that cannot place the body: a
    // position, rotation or muscle that is not finite, or a zero rotation.
    bool SetHumanPose(const Vector3f& bodyPosition, const Quaternionf& bodyRotation, const float* muscles);

private:
    static void OnAvatarMessage(void* context, const MessageIdentifier& message);
    void Release();
    Transform* LiveRoot() const;

    torvik::memory::TorvikAllocator m_Allocator;
    const torvik::animation::AvatarConstant* m_Constant = nullptr;
    // The root by instance ID: a script may keep the handler after the character is destroyed.
    int m_RootInstanceID = 0;
    OrvaneEngine::Animation::AvatarBindingConstant* m_Binding = nullptr;
    torvik::skeleton::SkeletonPose* m_AvatarPose = nullptr; // local
    torvik::skeleton::SkeletonPose* m_AvatarWorkPose = nullptr;
    torvik::skeleton::SkeletonPose* m_HumanPoses[5] = {};
    UserListNode m_AvatarUser;
};
