// The write step of an optimised (flattened) hierarchy: the skeleton's global pose from the
// bound values over the avatar's default pose, handed to skinning as this frame's pose, and the
// exposed transforms (direct children of the root) placed from it relative to the root.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorMath.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace AnimatorFlattenedWriteTests
{
const float kHalfTurn = std::sqrt(0.5f);

// The rotation curves of "upper": a turn about z of t radians at clip time t.
float TurningAboutZ(uint32_t curve, float time)
{
    return curve == 2 ? std::sin(0.5f * time) : curve == 3 ? std::cos(0.5f * time) : 0.0f;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void ExpectNear(const Quaternionf& actual, const Quaternionf& expected)
{
    // q and -q are one rotation.
    const float sign = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w < 0
                           ? -1.0f
                           : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y * sign, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z * sign, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w * sign, expected.w, 1e-5f);
}

class AnimatorFlattenedWriteTest : public AnimatorTesting::AnimatorTest
{
protected:
    // A generic chain: the root, "upper" one unit up, "upper/lower" one unit above it; the name
    // IDs let the flattened children "upper" and "lower" stand for nodes 1 and 2.
    Avatar& ChainAvatar()
    {
        torvik::skeleton::Skeleton* skeleton = torvik::skeleton::CreateSkeleton(3, 0, m_Blob);
        const char* paths[] = {"", "upper", "upper/lower"};
        for (int32_t i = 0; i < 3; ++i)
        {
            skeleton->m_Node[i].m_ParentId = i - 1;
            skeleton->m_ID[i] = i == 0 ? 0u : torvik::crc32(paths[i]);
        }
        torvik::skeleton::SkeletonPose* pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(skeleton, m_Blob);
        for (uint32_t i = 0; i < 3; ++i)
        {
            pose->m_X[i] = math::trsIdentity();
            if (i != 0)
                pose->m_X[i].t = math::float4(0.0f, 1.0f, 0.0f, 0.0f);
        }
        torvik::animation::AvatarConstant* constant = torvik::animation::CreateAvatarConstant(
            skeleton, pose, pose, nullptr, nullptr, -1, math::trsIdentity(), m_Blob);
        auto* ids = static_cast<uint32_t*>(m_Blob.Allocate(3 * sizeof(uint32_t), alignof(uint32_t)));
        ids[0] = 0;
        ids[1] = torvik::crc32("upper");
        ids[2] = torvik::crc32("lower");
        constant->m_SkeletonNameIDCount = 3;
        constant->m_SkeletonNameIDArray.Set(ids);
        Avatar& avatar = *ObjectTransferTesting::Produce<Avatar>();
        avatar.SetName("chain");
        avatar.SetAsset(constant, TOSVector());
        return avatar;
    }
    Transform& Child(const char* name, Transform& parent)
    {
        Transform& child = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr).GetComponentTransform();
        child.SetParent(&parent, Transform::kLocalPositionStays);
        child.SetLocalPosition(Vector3f(9.0f, 9.0f, 9.0f));
        return child;
    }
    // A flattened animator whose controller binds the rotation of "upper" (node 1) only.
    Animator& FlattenedAnimator()
    {
        Animator& animator = MakeAnimator("walker");
        m_Root = &animator.GetGameObject().GetComponentTransform();
        m_Root->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
        m_Root->SetRotation(Quaternionf(0.0f, kHalfTurn, 0.0f, kHalfTurn)); // a quarter turn about y
        m_Upper = &Child("upper", *m_Root);
        m_Lower = &Child("lower", *m_Root);
        animator.SetHasTransformHierarchy(false);
        animator.SetAvatar(&ChainAvatar());
        animator.SetRuntimeAnimatorController(&MakeController(0,
                                                              [](AnimationClip& idle)
                                                              {
                                                                  OrvaneEngine::Animation::GenericBinding rotation;
                                                                  rotation.path = torvik::crc32("upper");
                                                                  rotation.attribute = 2;
                                                                  rotation.classID = 4;
                                                                  idle.GetBindingConstant().genericBindings.push_back(
                                                                      rotation);
                                                                  SetDenseCurves(idle, 4, &TurningAboutZ);
                                                              }));
        return animator;
    }

    torvik::memory::ChainedAllocator m_Blob{1 << 14};
    Transform* m_Root = nullptr;
    Transform* m_Upper = nullptr;
    Transform* m_Lower = nullptr;
};

TEST_F(AnimatorFlattenedWriteTest, ExposedTransformsFollowTheirNodesRelativeToTheRootAndSkinningGetsThePose)
{
    const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
    const Quaternionf quarterAboutZ(0.0f, 0.0f, kHalfTurn, kHalfTurn);
    const struct
    {
        const char* name;
        bool write;
        bool bind; // the value of node 1's rotation slot set to a quarter turn about z
        Vector3f upper;
        Quaternionf upperRotation;
        Vector3f lower;
    } rows[] = {
        {"no write asked: nothing moves", false, true, Vector3f(9.0f, 9.0f, 9.0f), identity,
         Vector3f(9.0f, 9.0f, 9.0f)},
        {"the default pose where the values are the defaults", true, false, Vector3f(0.0f, 1.0f, 0.0f), identity,
         Vector3f(0.0f, 2.0f, 0.0f)},
        // The lower node only follows its parent's turn: it moves as well as turns.
        {"a bound rotation turns the chain", true, true, Vector3f(0.0f, 1.0f, 0.0f), quarterAboutZ,
         Vector3f(-1.0f, 1.0f, 0.0f)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Animator& animator = FlattenedAnimator();
        ASSERT_TRUE(animator.Prepare());
        Animator::AvatarDataSet& set = animator.GetAvatarDataSet();
        const torvik::animation::ControllerBindingConstant& binding =
            *animator.GetBindingsDataSet().m_GenericBindingConstant->controllerBindingConstant;
        ASSERT_NE(binding.skeletonTQSMap, nullptr);
        const int32_t slot = binding.skeletonTQSMap[1].m_QIndex;
        ASSERT_GE(slot, 0);
        EXPECT_EQ(binding.skeletonTQSMap[2].m_QIndex, -1);
        set.m_AvatarOutput->m_DynamicValues->m_QuaternionValues.Get()[slot] =
            row.bind ? math::float4(0.0f, 0.0f, kHalfTurn, kHalfTurn) : math::float4(0.0f, 0.0f, 0.0f, 1.0f);
        set.m_AvatarMemory->m_SkeletonPoseOutputReady = false;
        set.m_AvatarWorkspace->m_WritePending = row.write;

        animator.WriteStep();

        ExpectNear(m_Upper->GetLocalPosition(), row.upper);
        ExpectNear(m_Upper->GetLocalRotation(), row.upperRotation);
        ExpectNear(m_Lower->GetLocalPosition(), row.lower);
        ExpectNear(m_Lower->GetLocalRotation(), row.upperRotation);
        EXPECT_FALSE(set.m_AvatarWorkspace->m_WritePending);
        EXPECT_EQ(bool(set.m_AvatarMemory->m_SkeletonPoseOutputReady), row.write);
        if (!row.write)
            continue;
        // Skinning takes this frame's pose, in world space: where the exposed transforms are.
        torvik::skeleton::SkeletonPoseAffine* toFree = nullptr;
        torvik::skeleton::SkeletonPoseAffine* pose = animator.GetGlobalSpaceSkeletonPose(toFree);
        ASSERT_EQ(pose, set.m_AvatarOutput->m_AffinePoseOutput);
        EXPECT_EQ(toFree, nullptr);
        ExpectNear(AnimatorMath::ToVector3(pose->m_X[0].t), m_Root->GetPosition());
        ExpectNear(AnimatorMath::ToVector3(pose->m_X[2].t), m_Lower->GetPosition());
    }
}

TEST_F(AnimatorFlattenedWriteTest, AHumanoidsBonesKeepWhatItsEvaluationWroteAndItsRootIsNotReplaced)
{
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    Animator* animator = HumanoidFixture::AddAnimator(loaded, MakeController(0), true);
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->Prepare());
    Animator::AvatarDataSet& set = animator->GetAvatarDataSet();
    const torvik::animation::AvatarConstant& constant = *set.m_AvatarConstant;
    auto node = [&](const char* name)
    {
        for (uint32_t i = 0; i < constant.m_SkeletonNameIDCount; ++i)
            if (constant.m_SkeletonNameIDArray[i] == torvik::crc32(name))
                return int32_t(i);
        return int32_t(-1);
    };
    const int32_t hips = node("Hips"), spine = node("Spine");
    ASSERT_GT(hips, 0);
    ASSERT_GT(spine, 0);

    // What the humanoid evaluation left in the local pose: the reference pose, the spine half a
    // unit above the hips and the root somewhere of its own.
    torvik::skeleton::SkeletonPoseAffine& pose = *set.m_AvatarOutput->m_AffinePoseOutput;
    for (uint32_t i = 0; i < pose.m_Count; ++i)
        pose.m_X[i] = math::trsToAffine(constant.m_AvatarSkeletonPose->m_X[i]);
    pose.m_X[0].t = math::float4(3.0f, 0.0f, 0.0f, 0.0f);
    pose.m_X[spine].t = math::float4(0.0f, 0.5f, 0.0f, 0.0f);
    set.m_AvatarWorkspace->m_WritePending = true;

    animator->WriteStep();

    ExpectNear(AnimatorMath::ToVector3(pose.m_X[0].t), Vector3f(3.0f, 0.0f, 0.0f));
    ExpectNear(AnimatorMath::ToVector3(pose.m_X[spine].t), Vector3f(3.0f, 1.5f, 0.0f));
    EXPECT_TRUE(set.m_AvatarMemory->m_SkeletonPoseOutputReady);
    // The hips are a direct child of the root: exposed, placed relative to node 0.
    ExpectNear(loaded.transforms.at("Hips")->GetLocalPosition(), Vector3f(0.0f, 1.0f, 0.0f));
}

// The write jobs of flattened animators touch only their own pose and exposed transforms, so any
// worker may run any animator.
class AnimatorFlattenedWriteThreadedTest : public AnimatorFlattenedWriteTest
{
};

TEST_F(AnimatorFlattenedWriteThreadedTest, FlattenedAnimatorsGiveTheSameBitsOnZeroAndFourWorkers)
{
    constexpr int kAnimators = 24;
    constexpr int kFrames = 20;
    std::vector<Transform*> exposed;
    auto append = [](std::vector<uint32_t>& bits, const void* data, size_t bytes)
    {
        const size_t at = bits.size();
        bits.resize(at + bytes / sizeof(uint32_t));
        std::memcpy(bits.data() + at, data, bytes / sizeof(uint32_t) * sizeof(uint32_t));
    };
    std::vector<float> swung; // the first exposed lower transform's x at the end of each run
    int frame = 0;
    const std::vector<std::vector<uint32_t>> runs = RunOnZeroAndFourWorkers(
        kAnimators, kFrames,
        [&](int i) -> Animator&
        {
            if (i == 0)
                exposed.clear();
            Animator& animator = FlattenedAnimator();
            EXPECT_TRUE(animator.Prepare());
            animator.SetSpeed(0.5f + 0.25f * float(i % 4));
            exposed.push_back(m_Upper);
            exposed.push_back(m_Lower);
            return animator;
        },
        [&](const std::vector<Animator*>& animators, std::vector<uint32_t>& bits)
        {
            for (Animator* animator : animators)
            {
                const torvik::skeleton::SkeletonPoseAffine& pose =
                    *animator->GetAvatarDataSet().m_AvatarOutput->m_AffinePoseOutput;
                append(bits, pose.m_X.Get(), sizeof(math::affineX) * pose.m_Count);
            }
            for (Transform* transform : exposed)
            {
                const Vector3f position = transform->GetLocalPosition();
                const Quaternionf rotation = transform->GetLocalRotation();
                append(bits, &position, sizeof(position));
                append(bits, &rotation, sizeof(rotation));
            }
            if (++frame % kFrames == 0)
                swung.push_back(exposed[1]->GetLocalPosition().x);
        });
    // The chain turned about z: the first exposed lower transform swung to the left of upper.
    ASSERT_EQ(swung.size(), 2u);
    for (float x : swung)
    {
        EXPECT_LT(x, -0.05f);
        EXPECT_GT(x, -1.0f);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_TRUE(runs[0] == runs[1]);
    // Frames differ, so equal runs mean equal writes, not idle ones.
    const size_t frameBits = runs[0].size() / kFrames;
    EXPECT_FALSE(
        std::equal(runs[0].begin(), runs[0].begin() + ptrdiff_t(frameBits), runs[0].end() - ptrdiff_t(frameBits)));
}
} // namespace AnimatorFlattenedWriteTests
