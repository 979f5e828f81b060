// IK goals, look-at and body queries: what scripts read and steer of a humanoid's pose around
// its evaluation. Goal and look-at writes count only inside the OnAnimatorIK pass, whose IK job
// consumes them; non-finite values from scripts are refused with a warning.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorMath.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cmath>

namespace
{
// Goal indices run from 0 to 3. The accessors compare the index as uint32_t, so one test rejects
// both ends: 4 is too large, and -1 becomes 4294967295.
constexpr uint32_t kLastGoalIndex = 3;
} // namespace

// The gate for code that dereferences m_HumanPose without a null test of its own. The order of the
// tests matters: the avatar constant is dereferenced only after its null test, and the output only
// once the data set is known to be initialized.
bool Animator::IsHumanWithSkeleton() const
{
    return m_AvatarDataSet.m_IsInitialized && m_AvatarDataSet.m_AvatarConstant != nullptr &&
           torvik::animation::AvatarIsHuman(*m_AvatarDataSet.m_AvatarConstant) &&
           m_AvatarDataSet.m_AvatarOutput->m_HumanPose != nullptr;
}

// Adds the pass flag to the skeleton test, so a true result also guarantees that m_HumanPose is
// there. Outside the pass, goal and look-at setters return without a warning and goal getters
// return their defaults, so a caller can't tell a default from a stored zero.
bool Animator::IsInIKPass() const
{
    return IsHumanWithSkeleton() && (m_PassFlags & kPassAnimatorIK) != 0;
}

// ---- Goals ----

Vector3f Animator::GetGoalPosition(int goal) const
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return Vector3f(0.0f, 0.0f, 0.0f);
    return AnimatorMath::ToVector3(m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_X.t);
}

void Animator::SetGoalPosition(int goal, const Vector3f& position)
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return;
    if (!IsFinite(position))
        return LogWarning("SetIKPosition refused a position that is not finite.");
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_X.t = AnimatorMath::ToFloat4(position);
}

Quaternionf Animator::GetGoalRotation(int goal) const
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // Goals are stored with a per-goal offset multiplied on the right, r * o. Multiplying by the
    // conjugate of the same offset on the same side gives back r, since o * conj(o) is a pure
    // scale. The final normalize removes that scale: an offset of length 2 would leave a factor of
    // 4.
    const math::float4 q = m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_X.q;
    return AnimatorMath::ToQuaternion(
        math::normalize(math::quatMul(q, math::quatConj(AnimatorMath::GoalOffset(goal)))));
}

void Animator::SetGoalRotation(int goal, const Quaternionf& rotation)
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return;
    // A zero quaternion has no direction, so normalizing it can't give a rotation. It has to be
    // refused here along with NaN and infinity, before it reaches the pose.
    if (!IsFiniteNonZero(rotation))
        return LogWarning("SetIKRotation refused a rotation that is zero or not finite.");
    // The inverse of GetGoalRotation. The offset must stay the right-hand factor in both, or a
    // rotation that is set and read back in the same pass would come back different.
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_X.q =
        math::normalize(math::quatMul(AnimatorMath::ToFloat4(rotation), AnimatorMath::GoalOffset(goal)));
}

float Animator::GetGoalWeightPosition(int goal) const
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return 0.0f;
    return m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_WeightT;
}

// Only finiteness is checked. The weight isn't clamped, so 1.5 is stored and read back as 1.5.
void Animator::SetGoalWeightPosition(int goal, float weight)
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return;
    if (!std::isfinite(weight))
        return LogWarning("SetIKPositionWeight refused a weight that is not finite.");
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_WeightT = weight;
}

float Animator::GetGoalWeightRotation(int goal) const
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return 0.0f;
    return m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_WeightR;
}

void Animator::SetGoalWeightRotation(int goal, float weight)
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return;
    if (!std::isfinite(weight))
        return LogWarning("SetIKRotationWeight refused a weight that is not finite.");
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_WeightR = weight;
}

// A hint has no array of its own: its position and weight sit in the same entry as the goal, so it
// shares the goal's index and range.
Vector3f Animator::GetHintPosition(int goal) const
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return Vector3f(0.0f, 0.0f, 0.0f);
    return AnimatorMath::ToVector3(m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_HintT);
}

void Animator::SetHintPosition(int goal, const Vector3f& position)
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return;
    if (!IsFinite(position))
        return LogWarning("SetIKHintPosition refused a position that is not finite.");
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_HintT = AnimatorMath::ToFloat4(position);
}

float Animator::GetHintWeightPosition(int goal) const
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return 0.0f;
    return m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_HintWeightT;
}

void Animator::SetHintWeightPosition(int goal, float weight)
{
    if (uint32_t(goal) > kLastGoalIndex || !IsInIKPass())
        return;
    if (!std::isfinite(weight))
        return LogWarning("SetIKHintPositionWeight refused a weight that is not finite.");
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_GoalArray[goal].m_HintWeightT = weight;
}

// ---- Look-at ----

void Animator::SetLookAtPosition(const Vector3f& position)
{
    if (!IsInIKPass())
        return;
    if (!IsFinite(position))
        return LogWarning("SetLookAtPosition refused a position that is not finite.");
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_LookAtPosition = AnimatorMath::ToFloat4(position);
}

// Precondition: element is 0 to 3, as the four setters below pass it. The lanes are 0 clamp, 1
// body, 2 head and 3 eyes, and this order is part of the contract with whatever reads
// m_LookAtWeight.
void Animator::SetLookAtWeightElement(int element, float weight)
{
    if (!IsInIKPass())
        return;
    if (!std::isfinite(weight))
        return LogWarning("SetLookAtWeight refused a weight that is not finite.");
    math::float4& weights = m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_LookAtWeight;
    // All four lanes are read, one is replaced and the vector is rebuilt, so the other three
    // weights survive. With (0.5, 0, 1, 0), element 1 and weight 0.3, the result is (0.5, 0.3, 1,
    // 0).
    float lanes[4] = {weights.x(), weights.y(), weights.z(), weights.w()};
    lanes[element] = weight;
    weights = math::float4(lanes[0], lanes[1], lanes[2], lanes[3]);
}

void Animator::SetLookAtClampWeight(float weight)
{
    SetLookAtWeightElement(0, weight);
}

void Animator::SetLookAtBodyWeight(float weight)
{
    SetLookAtWeightElement(1, weight);
}

void Animator::SetLookAtHeadWeight(float weight)
{
    SetLookAtWeightElement(2, weight);
}

void Animator::SetLookAtEyesWeight(float weight)
{
    SetLookAtWeightElement(3, weight);
}

// ---- Body ----

Vector3f Animator::GetBodyPosition() const
{
    // Body access needs only a human skeleton, not the IK pass, so unlike the goals it can be read
    // and written outside OnAnimatorIK.
    if (!IsHumanWithSkeleton())
        return Vector3f(0.0f, 0.0f, 0.0f);
    return AnimatorMath::ToVector3(m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_RootX.t);
}

void Animator::SetBodyPosition(const Vector3f& position)
{
    if (!IsHumanWithSkeleton())
        return;
    if (!IsFinite(position))
        return LogWarning("bodyPosition refused a position that is not finite.");
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_RootX.t = AnimatorMath::ToFloat4(position);
}

Quaternionf Animator::GetBodyRotation() const
{
    if (!IsHumanWithSkeleton())
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // Only the returned copy is normalized; the stored rotation stays as it is.
    return AnimatorMath::ToQuaternion(math::normalize(m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_RootX.q));
}

void Animator::SetBodyRotation(const Quaternionf& rotation)
{
    if (!IsHumanWithSkeleton())
        return;
    // Kept of unit length: the solve and the output pose rotate the body's offsets by it as it stands.
    if (!IsFiniteNonZero(rotation))
        return LogWarning("bodyRotation refused a rotation that is zero or not finite.");
    m_AvatarDataSet.m_AvatarOutput->m_HumanPose->m_RootX.q = math::normalize(AnimatorMath::ToFloat4(rotation));
}

// Writes into the workspace's human local pose rather than the output pose, and needs no IK pass.
// An unmapped bone or an absent pose is ignored without a warning; only a bad rotation is
// reported.
void Animator::SetBoneLocalRotation(int humanBone, const Quaternionf& rotation)
{
    const Avatar* avatar = GetAvatar();
    if (!m_AvatarDataSet.m_IsInitialized || avatar == nullptr || !avatar->IsHuman())
        return;
    torvik::skeleton::SkeletonPose* pose = m_AvatarDataSet.m_AvatarWorkspace->m_HumanLocalPose;
    const int32_t node = HumanTrait::GetBoneId(*avatar, humanBone);
    // The node is tested against the pose's own count, because it comes from the avatar and not
    // from this pose. The unsigned cast also rejects any other negative node.
    if (node == -1 || pose == nullptr || uint32_t(node) >= pose->m_Count)
        return;
    if (!IsFiniteNonZero(rotation))
        return LogWarning("SetBoneLocalRotation refused a rotation that is zero or not finite.");
    // Only the node's rotation changes; its translation and scale keep their values.
    pose->m_X[node].q = math::normalize(AnimatorMath::ToFloat4(rotation));
}

// ---- Feet and gravity ----

float Animator::GetPivotWeight() const
{
    return m_AvatarDataSet.m_IsInitialized ? m_AvatarDataSet.m_AvatarMemory->m_PivotWeight : 0.0f;
}

float Animator::GetFeetPivotActive() const
{
    return m_AvatarDataSet.m_IsInitialized ? m_AvatarDataSet.m_AvatarInput->m_FeetPivotActive : 0.0f;
}

void Animator::SetFeetPivotActive(float value)
{
    // A value that is not finite is dropped silently here, without the warning the goal setters
    // give.
    if (m_AvatarDataSet.m_IsInitialized && std::isfinite(value))
        m_AvatarDataSet.m_AvatarInput->m_FeetPivotActive = value;
}

bool Animator::GetStabilizeFeet() const
{
    return m_AvatarDataSet.m_IsInitialized && m_AvatarDataSet.m_AvatarInput->m_StabilizeFeet;
}

void Animator::SetStabilizeFeet(bool flag)
{
    if (m_AvatarDataSet.m_IsInitialized)
        m_AvatarDataSet.m_AvatarInput->m_StabilizeFeet = flag;
}

// Read from the avatar itself, so it works before the data set is initialized; 0 without an
// avatar.
float Animator::GetLeftFeetBottomHeight() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetLeftFeetBottomHeight() : 0.0f;
}

float Animator::GetRightFeetBottomHeight() const
{
    const Avatar* avatar = GetAvatar();
    return avatar != nullptr ? avatar->GetRightFeetBottomHeight() : 0.0f;
}

float Animator::GetGravityWeight() const
{
    if (!m_AvatarDataSet.m_IsInitialized || m_AvatarDataSet.m_AvatarOutput->m_MotionOutput == nullptr)
        return 0.0f;
    return m_AvatarDataSet.m_AvatarOutput->m_MotionOutput->m_GravityWeight;
}

// ---- Root and target ----

Quaternionf Animator::GetTargetRotation() const
{
    if (!m_AvatarDataSet.m_IsInitialized)
        return m_TargetRotation;
    // Target indices 2 to 5 stand for goals 0 to 3, so index 4 takes the offset of goal 2. Any
    // other target has no goal offset, and the stored rotation is returned unchanged.
    const int target = m_AvatarDataSet.m_AvatarInput->m_TargetIndex;
    if (target < 2 || target > 5)
        return m_TargetRotation;
    // The offset goes on the right, as in SetGoalRotation. It is normalized first so that it adds
    // no scale to the product.
    const math::float4 q =
        math::quatMul(AnimatorMath::ToFloat4(m_TargetRotation), math::normalize(AnimatorMath::GoalOffset(target - 2)));
    return AnimatorMath::ToQuaternion(q);
}

Vector3f Animator::GetAvatarPosition() const
{
    if (!m_AvatarDataSet.m_IsInitialized)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return AnimatorMath::ToVector3(m_AvatarDataSet.m_AvatarMemory->m_AvatarX.t);
}

Quaternionf Animator::GetAvatarRotation() const
{
    if (!m_AvatarDataSet.m_IsInitialized)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    return AnimatorMath::ToQuaternion(math::normalize(m_AvatarDataSet.m_AvatarMemory->m_AvatarX.q));
}

// ---- Bone transforms ----

bool Animator::IsBoneTransform(const Transform* transform) const
{
    const OrvaneEngine::Animation::AvatarBindingConstant* binding = m_AvatarDataSet.m_AvatarBindingConstant;
    // The null transform must be refused before the search: unbound nodes hold null in
    // skeletonBindings, so a null argument would otherwise match one of them and count as a bone.
    if (!m_AvatarDataSet.m_IsInitialized || binding == nullptr || transform == nullptr)
        return false;
    if (m_HasTransformHierarchy)
    {
        for (uint32_t i = 0; i < binding->skeletonBindingsCount; ++i)
            if (binding->skeletonBindings[i] == transform)
                return true;
        return false;
    }
    for (uint32_t i = 0; i < binding->flattenedSkeletonTransformsCount; ++i)
    {
        const OrvaneEngine::Animation::FlattenedSkeletonTransform& exposed = binding->flattenedSkeletonTransforms[i];
        // An exposed transform without a skeleton node has index -1 and is not a bone, even though
        // it is in the list.
        if (exposed.transform == transform && exposed.skeletonIndex != -1)
            return true;
    }
    return false;
}

// Maps in two steps: the human bone to a node of the human skeleton, then that node to one of the
// avatar's skeleton. If the bone gives human node 5 and m_HumanSkeletonIndexArray[5] is 12, the
// result is the transform bound to node 12. A step without a mapping ends in null.
Transform* Animator::GetBoneTransform(int humanBone) const
{
    const Avatar* avatar = GetAvatar();
    const torvik::animation::AvatarConstant* constant = m_AvatarDataSet.m_AvatarConstant;
    const OrvaneEngine::Animation::AvatarBindingConstant* binding = m_AvatarDataSet.m_AvatarBindingConstant;
    if (!m_AvatarDataSet.m_IsInitialized || avatar == nullptr || !avatar->IsHuman() || constant == nullptr ||
        binding == nullptr)
        return nullptr;
    const int32_t humanNode = HumanTrait::GetBoneId(*avatar, humanBone);
    if (humanNode < 0 || uint32_t(humanNode) >= constant->m_HumanSkeletonIndexCount)
        return nullptr;
    const int32_t node = constant->m_HumanSkeletonIndexArray[humanNode];
    if (node < 0)
        return nullptr;
    // The entry itself may be null, when the node is unbound or its transform was destroyed, so
    // callers must test the result even for a mapped bone.
    if (m_HasTransformHierarchy)
        return uint32_t(node) < binding->skeletonBindingsCount ? binding->skeletonBindings[node] : nullptr;
    // Without a hierarchy only exposed transforms can be found. The list is not indexed by node,
    // hence the search; a bone that isn't exposed gives null.
    for (uint32_t i = 0; i < binding->flattenedSkeletonTransformsCount; ++i)
        if (binding->flattenedSkeletonTransforms[i].skeletonIndex == node)
            return binding->flattenedSkeletonTransforms[i].transform;
    return nullptr;
}
