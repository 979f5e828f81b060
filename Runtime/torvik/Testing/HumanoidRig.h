#pragma once
// A procedural humanoid for tests: a root node above the hips, the required bones and the
// optional ones asked for, in a T-pose with the right side at positive x, y up and the face
// towards +z. Node ids are the CRC-32 of the paths from the root. Every human or hand bone's
// node has axes; BuildHumanForRig runs the build steps the avatar builder runs.
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/human/humanbuild.h"

#include <cmath>
#include <string>
#include <vector>

namespace torvik_testing
{
struct HumanoidRigOptions
{
    bool chest = true;
    bool neck = true;
    bool shoulders = true;
    bool toes = true;
    bool eyes = true;
    bool jaw = true;
    bool fingers = true;
    bool rollBones = false; // a roll bone between each upper and lower arm
    // Proportions: arms stretched beyond the upper-arm joint, legs shortened below the hips (the
    // body lowered with them, so the feet stay on the ground), then the whole rig scaled.
    float armLength = 1.0f;
    float legLength = 1.0f;
    float size = 1.0f;
};

// A second character for retargeting between different bodies: long arms, short legs, twice the size.
inline HumanoidRigOptions SecondProportions(HumanoidRigOptions options = HumanoidRigOptions())
{
    options.armLength = 1.3f;
    options.legLength = 0.8f;
    options.size = 2.0f;
    return options;
}

class HumanoidRig
{
public:
    explicit HumanoidRig(const HumanoidRigOptions& options = HumanoidRigOptions()) : m_Options(options), blob(1 << 16)
    {
        namespace h = torvik::human;
        for (int32_t& n : humanNode)
            n = -1;
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t& n : handNode[side])
                n = -1;
        const int32_t root = Add("Root", -1, 0, 0, 0, -1);
        const int32_t hips = Add("Hips", root, 0, 1.0f, 0, h::kHips);
        int32_t top = Add("Spine", hips, 0, 1.1f, 0, h::kSpine);
        if (options.chest)
            top = Add("Chest", top, 0, 1.3f, 0, h::kChest);
        const int32_t armParent = top;
        int32_t headParent = top;
        if (options.neck)
            headParent = Add("Neck", top, 0, 1.5f, 0, h::kNeck);
        const int32_t head = Add("Head", headParent, 0, 1.62f, 0, h::kHead);
        if (options.eyes)
        {
            Add("LeftEye", head, -0.03f, 1.68f, 0.08f, h::kLeftEye);
            Add("RightEye", head, 0.03f, 1.68f, 0.08f, h::kRightEye);
        }
        if (options.jaw)
            Add("Jaw", head, 0, 1.6f, 0.04f, h::kJaw);
        for (int32_t side = 0; side < 2; ++side)
        {
            const bool left = side == 0;
            const float sx = left ? -1.0f : 1.0f;
            const std::string name = left ? "Left" : "Right";
            const int32_t o = left ? 0 : 1;
            int32_t parent = hips;
            m_Region = kLeg;
            parent = Add(name + "UpperLeg", parent, sx * 0.1f, 0.95f, 0, h::kLeftUpperLeg + o);
            parent = Add(name + "LowerLeg", parent, sx * 0.1f, 0.52f, 0.01f, h::kLeftLowerLeg + o);
            parent = Add(name + "Foot", parent, sx * 0.1f, 0.08f, 0, h::kLeftFoot + o);
            if (options.toes)
                Add(name + "Toes", parent, sx * 0.1f, 0.02f, 0.12f, h::kLeftToes + o);
            m_Region = kBody;
            parent = armParent;
            if (options.shoulders)
                parent = Add(name + "Shoulder", parent, sx * 0.05f, 1.45f, 0, h::kLeftShoulder + o);
            parent = Add(name + "UpperArm", parent, sx * 0.18f, 1.45f, 0, h::kLeftUpperArm + o);
            m_Region = kArm;
            if (options.rollBones)
                parent = Add(name + "ArmRoll", parent, sx * 0.31f, 1.45f, 0, -1);
            parent = Add(name + "LowerArm", parent, sx * 0.45f, 1.45f, 0, h::kLeftLowerArm + o);
            const int32_t handNodeIndex = Add(name + "Hand", parent, sx * 0.7f, 1.45f, 0, h::kLeftHand + o);
            if (!options.fingers)
            {
                m_Region = kBody;
                continue;
            }
            for (int32_t f = 0; f < torvik::hand::kLastFinger; ++f)
            {
                // The thumb leaves forward and down, the long fingers side by side along the arm.
                float x = sx * (f == 0 ? 0.73f : 0.78f), z = f == 0 ? 0.04f : 0.03f - 0.02f * float(f - 1);
                int32_t p = handNodeIndex;
                for (int32_t ph = 0; ph < torvik::hand::kLastPhalange; ++ph)
                {
                    p = Add(name + torvik::hand::FingerName(uint32_t(f)) + torvik::hand::PhalangeName(uint32_t(ph)), p,
                            x, f == 0 ? 1.43f - 0.01f * float(ph) : 1.45f, z, -1);
                    handNode[side][f * torvik::hand::kLastPhalange + ph] = p;
                    m_HasAxes[size_t(p)] = true;
                    x += sx * (f == 0 ? 0.025f : 0.03f);
                    if (f == 0)
                        z += 0.015f;
                }
            }
            m_Region = kBody;
        }

        const int32_t count = int32_t(m_Parents.size());
        int32_t axesCount = 0;
        for (bool a : m_HasAxes)
            axesCount += a ? 1 : 0;
        skeleton = torvik::skeleton::CreateSkeleton(count, axesCount, blob);
        int32_t axes = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            skeleton->m_Node[i].m_ParentId = m_Parents[size_t(i)];
            skeleton->m_Node[i].m_AxesId = m_HasAxes[size_t(i)] ? axes++ : -1;
            skeleton->m_ID[i] = torvik::crc32(m_Paths[size_t(i)].c_str());
        }
        globalPose = torvik::skeleton::CreateSkeletonPose<math::trsX>(skeleton, blob);
        localPose = torvik::skeleton::CreateSkeletonPose<math::trsX>(skeleton, blob);
        for (int32_t i = 0; i < count; ++i)
            globalPose->m_X[i].t = m_Positions[size_t(i)];
        torvik::skeleton::SkeletonPoseComputeLocal(skeleton, globalPose, localPose);
    }
    HumanoidRig(const HumanoidRig&) = delete;

    int32_t NodeCount() const { return int32_t(m_Parents.size()); }
    int32_t FindNode(const std::string& name) const
    {
        for (size_t i = 0; i < m_Names.size(); ++i)
            if (m_Names[i] == name)
                return int32_t(i);
        return -1;
    }
    const HumanoidRigOptions& Options() const { return m_Options; }
    // The node's path from the root ("Root/Hips/Spine"), as its id hashes it.
    const std::string& Path(int32_t node) const { return m_Paths[size_t(node)]; }

private:
    int32_t Add(const std::string& name, int32_t parent, float x, float y, float z, int32_t humanBone)
    {
        const int32_t index = int32_t(m_Parents.size());
        m_Parents.push_back(parent);
        m_Names.push_back(name);
        m_Paths.push_back(parent < 0 ? name : m_Paths[size_t(parent)] + "/" + name);
        const HumanoidRigOptions& o = m_Options;
        if (m_Region == kArm && o.armLength != 1.0f)
            x = (x < 0.0f ? -1.0f : 1.0f) * (0.18f + (std::fabs(x) - 0.18f) * o.armLength);
        if (m_Region == kLeg)
            y *= o.legLength;
        else if (parent >= 0)
            y -= 0.95f * (1.0f - o.legLength);
        m_Positions.push_back(math::float4(x * o.size, y * o.size, z * o.size, 0.0f));
        m_HasAxes.push_back(humanBone >= 0);
        if (humanBone >= 0)
            humanNode[humanBone] = index;
        return index;
    }

    enum Region
    {
        kBody,
        kArm,
        kLeg
    };
    HumanoidRigOptions m_Options;
    Region m_Region = kBody;
    std::vector<int32_t> m_Parents;
    std::vector<std::string> m_Names, m_Paths;
    std::vector<math::float4> m_Positions;
    std::vector<bool> m_HasAxes;

public:
    torvik::memory::ChainedAllocator blob;
    torvik::skeleton::Skeleton* skeleton = nullptr;
    torvik::skeleton::SkeletonPose* globalPose = nullptr; // the T-pose
    torvik::skeleton::SkeletonPose* localPose = nullptr;
    int32_t humanNode[torvik::human::kLastBone];
    int32_t handNode[2][torvik::hand::kLastBone]; // left, right
};

// The avatar builder's steps over the rig: create the human and hands, map the bones, fold the
// masses, set up the axes and colliders and the finger axes. The rig's skeleton gets the axes.
inline torvik::human::Human* BuildHumanForRig(HumanoidRig& rig)
{
    namespace h = torvik::human;
    torvik::skeleton::SkeletonPose* reference =
        torvik::skeleton::CreateSkeletonPose<math::trsX>(rig.skeleton, rig.blob);
    h::Human* human = h::CreateHuman(rig.skeleton, reference, 0, rig.skeleton->m_AxesCount, rig.blob);
    for (int32_t b = 0; b < h::kLastBone; ++b)
        human->m_HumanBoneIndex[b] = rig.humanNode[b];
    if (rig.Options().fingers)
    {
        torvik::hand::Hand* hands[2] = {torvik::hand::CreateHand(rig.blob), torvik::hand::CreateHand(rig.blob)};
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t b = 0; b < torvik::hand::kLastBone; ++b)
                hands[side]->m_HandBoneIndex[b] = rig.handNode[side][b];
        human->m_LeftHand.Set(hands[0]);
        human->m_RightHand.Set(hands[1]);
        human->m_HasLeftHand = human->m_HasRightHand = true;
    }
    h::HumanAdjustMass(human);
    h::HumanSetupAxes(human, rig.globalPose);
    h::HumanSetupCollider(human, rig.globalPose);
    if (human->m_HasLeftHand)
        torvik::hand::HandSetupAxes(human->m_LeftHand.Get(), rig.globalPose, rig.skeleton, true);
    if (human->m_HasRightHand)
        torvik::hand::HandSetupAxes(human->m_RightHand.Get(), rig.globalPose, rig.skeleton, false);
    return human;
}
} // namespace torvik_testing
