/*
 * Converts between a character's transforms and a flat pose of body position, body rotation and
 * muscles, by way of the avatar skeleton and its human skeleton. Reading goes from transforms to
 * avatar pose to human pose to muscles; writing runs the other way and ends in the transforms.
 * Construction allocates the binding and the work poses, which both directions share, so each call
 * overwrites what the last one left and two calls on one handler must not overlap. Both directions
 * first check that the avatar data is still held and that the root still exists.
 */
#include "Runtime/Animation/HumanPoseHandler.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/retarget.h"
#include "Runtime/torvik/human/twistsolve.h"

#include <cmath>

namespace s = torvik::skeleton;
namespace h = torvik::human;
namespace oa = OrvaneEngine::Animation;

namespace
{

constexpr int32_t kHandlerBodyMuscles = h::kLastDoF;
constexpr int32_t kHandlerFingerMuscles = torvik::hand::kLastDoF;

// Node R's global transform from a local pose: R composed with its ancestors.
math::trsX HandlerGlobalOf(const s::Skeleton& skeleton, const s::SkeletonPose& local, int32_t node)
{
    // Each parent is multiplied on the left while climbing, so a chain of nodes 0, 2, 5 gives
    // local 0 * local 2 * local 5. A negative node yields the identity, and the step limit ends
    // the climb even if the parent links form a loop.
    math::trsX x = math::trsIdentity();
    for (int32_t steps = 0; node >= 0 && steps <= int32_t(skeleton.m_Count); ++steps)
    {
        x = math::mul(local.m_X[node], x);
        node = skeleton.m_Node[node].m_ParentId;
    }
    return x;
}

// Every value of a pose finite and its rotation not zero: retargeting turns anything else into
// NaN bone transforms.
bool HandlerPoseUsable(const Vector3f& bodyPosition, const Quaternionf& bodyRotation, const float* muscles)
{
    if (!IsFinite(bodyPosition) || !IsFiniteNonZero(bodyRotation))
        return false;
    for (int32_t m = 0; m < HumanPoseHandler::kMuscleCount; ++m)
        if (!std::isfinite(muscles[m]))
            return false;
    return true;
}

} // namespace

HumanPoseHandler::HumanPoseHandler(Avatar& avatar, Transform& root)
    : m_Allocator(kMemAnimation), m_RootInstanceID(root.GetInstanceID()), m_AvatarUser(nullptr)
{
    const torvik::animation::AvatarConstant* constant = avatar.GetAsset();
    // Returning here leaves the constant null, which makes both pose calls answer false. The count
    // matters because they read entry 0 of the index array without a test of their own.
    if (constant == nullptr || constant->m_Human.IsNull() || constant->m_HumanSkeletonIndexCount == 0)
        return;
    m_Constant = constant;
    m_Binding = oa::CreateAvatarBindingConstant(root, constant, m_Allocator);
    m_AvatarPose = s::CreateSkeletonPose<math::trsX>(constant->m_AvatarSkeleton.Get(), m_Allocator);
    m_AvatarWorkPose = s::CreateSkeletonPose<math::trsX>(constant->m_AvatarSkeleton.Get(), m_Allocator);
    for (s::SkeletonPose*& pose : m_HumanPoses)
        pose = s::CreateSkeletonPose<math::trsX>(constant->m_Human->m_Skeleton.Get(), m_Allocator);
    m_AvatarUser.SetListener(&HumanPoseHandler::OnAvatarMessage, this);
    // Registration comes last, once everything that Release frees is in place.
    avatar.GetObjectUsers().AddUser(m_AvatarUser);
}

HumanPoseHandler::~HumanPoseHandler()
{
    // Leaves the user list first, so that no avatar message reaches a handler that is being torn
    // down.
    m_AvatarUser.Clear();
    Release();
}

// Can run twice, on an avatar message and again from the destructor, so every pointer is reset
// once its memory is gone. The null constant also marks the handler as unbound.
void HumanPoseHandler::Release()
{
    if (m_Binding != nullptr)
        oa::DestroyAvatarBindingConstant(m_Binding, m_Allocator);
    m_Binding = nullptr;
    for (s::SkeletonPose** pose : {&m_AvatarPose, &m_AvatarWorkPose})
    {
        s::DestroySkeletonPose(*pose, m_Allocator);
        *pose = nullptr;
    }
    for (s::SkeletonPose*& pose : m_HumanPoses)
    {
        s::DestroySkeletonPose(pose, m_Allocator);
        pose = nullptr;
    }
    m_Constant = nullptr;
}

void HumanPoseHandler::OnAvatarMessage(void* context, const MessageIdentifier& message)
{
    // Identifiers are compared by address, not by content.
    if (&message != &kDidModifyAvatar)
        return;
    // The blob the handler points into is replaced or about to be freed.
    auto* handler = static_cast<HumanPoseHandler*>(context);
    handler->m_AvatarUser.Clear();
    handler->Release();
}

Transform* HumanPoseHandler::LiveRoot() const
{
    return dynamic_object_cast<Transform>(Object::IDToPointer(m_RootInstanceID));
}

bool HumanPoseHandler::GetHumanPose(Vector3f& bodyPosition, Quaternionf& bodyRotation, float* muscles)
{
    // The constant points into the avatar's data, so it is used only while the handler is still
    // registered with that avatar.
    if (m_Constant == nullptr || !m_AvatarUser.IsInList() || LiveRoot() == nullptr)
        return false;
    const s::Skeleton& avatarSkeleton = *m_Constant->m_AvatarSkeleton;
    const h::Human* human = m_Constant->m_Human.Get();
    const s::Skeleton& humanSkeleton = *human->m_Skeleton;
    const int32_t r = m_Constant->m_HumanSkeletonIndexArray[0];

    // The default pose goes in first, so a node the binding does not write holds a defined
    // transform instead of one left by an earlier call.
    s::SkeletonPoseCopy(m_Constant->m_DefaultPose.Get(), m_AvatarPose);
    oa::GetHumanTransformPropertyValues(*m_Binding, *m_AvatarPose);
    s::SkeletonPose& H = *m_HumanPoses[0];
    s::SkeletonPoseCopy(human->m_SkeletonPose.Get(), &H);
    // Entry i of the index array is the avatar node behind human node i. Where it is negative, the
    // human's own stored pose stays in place. Node 0 is left out because it takes a global
    // transform, not a local one.
    for (uint32_t i = 1; i < humanSkeleton.m_Count; ++i)
    {
        const int32_t node = m_Constant->m_HumanSkeletonIndexArray[i];
        if (node >= 0)
            H.m_X[i] = m_AvatarPose->m_X[node];
    }
    // Folds the ancestors of r into human node 0, so that their effect on the body's placement is
    // not lost.
    H.m_X[0] = r >= 0 ? HandlerGlobalOf(avatarSkeleton, *m_AvatarPose, r) : math::trsIdentity();

    h::HumanPose pose;
    // Pose 0 is the input; poses 1 to 4 are lent as work space.
    h::RetargetFrom(human, &H, &pose, m_HumanPoses[1], m_HumanPoses[2], m_HumanPoses[3], m_HumanPoses[4], nullptr);
    float t[4], q[4];
    pose.m_RootX.t.store(t);
    math::normalize(pose.m_RootX.q).store(q);
    bodyPosition = Vector3f(t[0], t[1], t[2]);
    bodyRotation = Quaternionf(q[0], q[1], q[2], q[3]);
    for (int32_t m = 0; m < kHandlerBodyMuscles; ++m)
        muscles[m] = pose.m_DoFArray[m];
    // The array runs body, left hand, right hand: with 52 body muscles and 20 per hand, left
    // finger muscle 0 is at 52 and right finger muscle 0 at 72. The caller's array must hold all
    // 92.
    for (int32_t m = 0; m < kHandlerFingerMuscles; ++m)
    {
        muscles[kHandlerBodyMuscles + m] = pose.m_LeftHandPose.m_DoFArray[m];
        muscles[kHandlerBodyMuscles + kHandlerFingerMuscles + m] = pose.m_RightHandPose.m_DoFArray[m];
    }
    return true;
}

bool HumanPoseHandler::SetHumanPose(const Vector3f& bodyPosition, const Quaternionf& bodyRotation, const float* muscles)
{
    Transform* root = LiveRoot();
    if (m_Constant == nullptr || !m_AvatarUser.IsInList() || root == nullptr)
        return false;
    const s::Skeleton& avatarSkeleton = *m_Constant->m_AvatarSkeleton;
    const h::Human* human = m_Constant->m_Human.Get();
    const s::Skeleton& humanSkeleton = *human->m_Skeleton;
    const int32_t r = m_Constant->m_HumanSkeletonIndexArray[0];
    if (!HandlerPoseUsable(bodyPosition, bodyRotation, muscles))
    {
        WarningString("HumanPoseHandler.SetHumanPose refused a pose with a value that is not finite or a zero "
                      "body rotation.");
        return false;
    }

    Vector3f rootPosition;
    Quaternionf rootRotation;
    root->GetPositionAndRotation(rootPosition, rootRotation);
    const Vector3f rootScale = root->GetWorldScaleLossy();
    const math::trsX x = {math::float4(rootPosition.x, rootPosition.y, rootPosition.z, 0.0f),
                          math::float4(rootRotation.x, rootRotation.y, rootRotation.z, rootRotation.w),
                          math::float4(rootScale.x, rootScale.y, rootScale.z, 1.0f)};

    h::HumanPose pose;
    pose.m_RootX.t = math::float4(bodyPosition.x, bodyPosition.y, bodyPosition.z, 0.0f);
    pose.m_RootX.q = math::float4(bodyRotation.x, bodyRotation.y, bodyRotation.z, bodyRotation.w);
    for (int32_t m = 0; m < kHandlerBodyMuscles; ++m)
        pose.m_DoFArray[m] = muscles[m];
    for (int32_t m = 0; m < kHandlerFingerMuscles; ++m)
    {
        pose.m_LeftHandPose.m_DoFArray[m] = muscles[kHandlerBodyMuscles + m];
        pose.m_RightHandPose.m_DoFArray[m] = muscles[kHandlerBodyMuscles + kHandlerFingerMuscles + m];
    }
    s::SkeletonPose& H = *m_HumanPoses[0];
    h::HumanPose out;
    h::RetargetTo(human, &pose, nullptr, x, &out, &H, m_HumanPoses[1]);
    // Works on the pose that RetargetTo has just filled, so it has to come second.
    h::TwistSolve(human, &H, m_HumanPoses[1]);

    // The avatar's bind pose under the root's world transform; the hips are re-expressed under
    // node R's real parent chain, so R itself keeps its value.
    s::SkeletonPose& A = *m_AvatarPose;
    s::SkeletonPoseCopy(m_Constant->m_AvatarSkeletonPose.Get(), &A);
    A.m_X[0] = x;
    if (r >= 0 && humanSkeleton.m_Count > 1)
    {
        // Solves rGlobal * local = hipsGlobal for the hips' local transform. With translations
        // alone, hips wanted at height 1.2 under an r at height 1.0 get a local height of 0.2. The
        // global of r is in world space only because the root's transform was put into node 0
        // above.
        const math::trsX hipsGlobal = math::mul(H.m_X[0], H.m_X[1]);
        const math::trsX rGlobal = HandlerGlobalOf(avatarSkeleton, A, r);
        H.m_X[1] = math::invMul(rGlobal, hipsGlobal);
        H.m_X[0] = A.m_X[r];
    }
    // Avatar nodes without a human counterpart keep the bind pose. Starting at 1 is what leaves r
    // untouched.
    for (uint32_t i = 1; i < humanSkeleton.m_Count; ++i)
    {
        const int32_t node = m_Constant->m_HumanSkeletonIndexArray[i];
        if (node >= 0)
            A.m_X[node] = H.m_X[i];
    }
    oa::SetHumanTransformPropertyValues(*m_Binding, A, 1);
    // Sent after all the bones are written, so that listeners see the finished pose.
    root->SendTransformChangedToModifiedTransforms();
    return true;
}
