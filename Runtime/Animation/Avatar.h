#pragma once
// Avatar: the asset describing an animated skeleton to the animator. Its payload is one avatar
// constant (skeleton, poses and, for a humanoid, the human) in the avatar's own chained
// allocator, and "m_TOS", the paths behind the skeleton's hashes. It answers the humanoid
// queries retargeting tools use. A constant that fails the loaded-avatar checks is dropped.
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/torvik/memory/Allocator.h"

namespace math
{
struct Axes;
}

namespace torvik
{
namespace animation
{
struct AvatarConstant;
}
} // namespace torvik

class Avatar : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Avatar, NamedObject, 90, "Avatar")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Avatar(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Avatar() override;

    // Replaces the payload with a copy of the constant (the source is not kept) and the table.
    void SetAsset(const torvik::animation::AvatarConstant* constant, const TOSVector& tos);
    const torvik::animation::AvatarConstant* GetAsset() const { return m_Avatar; }
    const TOSVector& GetTOS() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    bool IsValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const;
    bool HasRootMotion() const;
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;
    // 0 arm twist, 1 fore-arm twist, 2 upper-leg twist, 3 leg twist, 4 arm stretch, 5 leg
    // stretch, 6 feet spacing; other numbers or a generic avatar change nothing.
    void SetParameter(int parameter, float value);
    // The limits (degrees, stored in radians) of one muscle's axis of its bone; nothing for a
    // muscle whose bone is unmapped or has no axes.
    void SetMuscleMinMax(int32_t muscle, float minDegrees, float maxDegrees);

    float GetAxisLength(int32_t humanBone) const;
    Quaternionf GetPreRotation(int32_t humanBone) const;
    Quaternionf GetPostRotation(int32_t humanBone) const;
    Vector3f GetLimitSign(int32_t humanBone) const;
    // Muscle values (-1 the minimum limit, +1 the maximum) as a rotation in the bone's axes.
    Quaternionf GetZYRoll(int32_t humanBone, const Vector3f& muscles) const;
    // The rotation without its twist about the bone's x axis and without the swings its limits
    // forbid.
    Quaternionf GetZYPostQ(int32_t humanBone, const Quaternionf& parentQ, const Quaternionf& q) const;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;
    UserList& GetObjectUsers() { return m_ObjectUsers; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The human-skeleton node's axes of a human bone; null when unmapped or without axes.
    const math::Axes* AxesOf(int32_t humanBone) const;
    // Drops a constant that fails the loaded-avatar checks, with a log line.
    void RefuseIfInvalid();

    torvik::memory::ChainedAllocator m_Allocator;
    torvik::animation::AvatarConstant* m_Avatar = nullptr;
    TOSVector m_TOS;
    uint32_t m_AvatarSize = 0;
    UserList m_ObjectUsers;
};

void RegisterClass_Avatar();
