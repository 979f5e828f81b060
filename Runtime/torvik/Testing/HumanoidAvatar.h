#pragma once
// A humanoid avatar over the test rig with every record one evaluation passes between its stages.
// The avatar skeleton has a scene node and an armature node above the rig's root, and a prop
// under the armature outside the human skeleton, each with a reference transform of its own.
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/animation/avatar.h"

namespace torvik_testing
{
class HumanoidAvatar
{
public:
    // trsOutput: the avatar keeps its hierarchy (a trs output pose), else affine matrices.
    explicit HumanoidAvatar(const HumanoidRigOptions& options = HumanoidRigOptions(), bool trsOutput = true,
                            bool humanoid = true)
        : rig(options)
    {
        namespace s = torvik::skeleton;
        namespace a = torvik::animation;
        human = BuildHumanForRig(rig);
        const int32_t n = rig.NodeCount();
        skeleton = s::CreateSkeleton(n + 3, 0, rig.blob);
        skeleton->m_Node[0] = {-1, -1};
        skeleton->m_ID[0] = torvik::crc32("Scene");
        skeleton->m_Node[1] = {0, -1};
        skeleton->m_ID[1] = torvik::crc32("Armature");
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t parent = rig.skeleton->m_Node[i].m_ParentId;
            skeleton->m_Node[i + 2] = {parent < 0 ? 1 : parent + 2, -1};
            skeleton->m_ID[i + 2] = rig.skeleton->m_ID[i];
        }
        prop = n + 2;
        skeleton->m_Node[prop] = {1, -1};
        skeleton->m_ID[prop] = torvik::crc32("Armature/Prop");
        pose = s::CreateSkeletonPose<math::trsX>(skeleton, rig.blob);
        pose->m_X[1] = {math::float4(0.0f, 0.05f, 0.02f, 0.0f), math::normalize(math::float4(0.0f, 0.1f, 0.0f, 1.0f)),
                        math::float4(1.0f, 1.0f, 1.0f, 1.0f)};
        for (int32_t i = 0; i < n; ++i)
            pose->m_X[i + 2] = human->m_SkeletonPose->m_X[i];
        pose->m_X[prop] = {math::float4(0.3f, 1.1f, -0.2f, 0.0f), math::normalize(math::float4(0.2f, 0.0f, 0.1f, 1.0f)),
                           math::float4(1.0f, 2.0f, 1.0f, 1.0f)};
        constant = a::CreateAvatarConstant(skeleton, pose, pose, humanoid ? human : nullptr, nullptr, -1,
                                           math::trsIdentity(), rig.blob);
        input = a::CreateAvatarInput(constant, rig.blob);
        memory = a::CreateAvatarMemory(constant, rig.blob);
        workspace = a::CreateAvatarWorkspace(constant, rig.blob);
        output = a::CreateAvatarOutput(constant, trsOutput, true, rig.blob);
        binding.avatar = constant;
    }
    HumanoidAvatar(const HumanoidAvatar&) = delete;

    // The stages of one frame as the animator runs them, IK included.
    void Frame(bool fromFullPose = true, bool computeHints = false)
    {
        namespace a = torvik::animation;
        a::EvaluateAvatarDX(&binding, input, memory, workspace, output);
        a::EvaluateAvatarX(constant, input, output, memory, workspace);
        a::EvaluateAvatarRetarget(constant, input, output, memory, workspace, fromFullPose);
        a::EvaluateAvatarIK(constant, input, output, memory, workspace, computeHints);
        a::EvaluateAvatarEnd(constant, input, output, memory, workspace);
        if (input->m_DeltaTime != 0.0f)
            memory->m_FirstEval = false;
    }

    HumanoidRig rig;
    torvik::human::Human* human;
    torvik::skeleton::Skeleton* skeleton;
    torvik::skeleton::SkeletonPose* pose; // the avatar's reference pose
    int32_t prop;
    torvik::animation::AvatarConstant* constant;
    torvik::animation::AvatarInput* input;
    torvik::animation::AvatarMemory* memory;
    torvik::animation::AvatarWorkspace* workspace;
    torvik::animation::AvatarOutput* output;
    torvik::animation::ControllerBindingConstant binding;
};
} // namespace torvik_testing
