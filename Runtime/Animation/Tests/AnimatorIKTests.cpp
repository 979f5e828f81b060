// IK goals, look-at and body queries: writes only inside the OnAnimatorIK pass of a humanoid,
// goal indices by unsigned comparison, rotations through the goal's orientation offset, and
// the neutral answers of a generic animator.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace AnimatorIKTests
{
// Base for the tests below. Each one binds an animator to the fake playable, calls the public
// setters, then checks the getters and often the stored pose as well, because a getter that
// answers neutrally could hide a value that was stored after all.
class AnimatorIKTest : public AnimatorTesting::AnimatorTest
{
protected:
    // Returns a live reference into the animator's output data, so later writes show through it,
    // and a test that needs a snapshot must copy it. The pointers are followed without a check,
    // and only tests that bind a humanoid call this.
    const torvik::human::HumanPose& Pose(Animator& animator)
    {
        return *animator.GetAvatarDataSet().m_AvatarOutput->m_HumanPose;
    }
    AnimatorTesting::FakeControllerPlayable m_Fake;
};

TEST_F(AnimatorIKTest, GoalWritesCountOnlyInsideTheIKPass)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    ASSERT_TRUE(animator.GetAvatarDataSet().m_IsInitialized);
    // Only x is compared later. It is taken from the pose before the write, so the test does not
    // depend on what a freshly bound pose holds.
    const Vector3f before = Vector3f(Pose(animator).m_GoalArray[2].m_X.t.x(), 0, 0);
    animator.SetGoalPosition(2, Vector3f(1, 2, 3)); // as from Update
    animator.SetGoalWeightPosition(2, 1.0f);
    animator.SetLookAtPosition(Vector3f(4, 5, 6));
    // The stored pose is checked directly, since the getter returns zero outside the pass whether
    // or not the write went through.
    EXPECT_EQ(Pose(animator).m_GoalArray[2].m_X.t.x(), before.x);
    EXPECT_EQ(Pose(animator).m_GoalArray[2].m_WeightT, 0.0f);
    EXPECT_EQ(animator.GetGoalPosition(2), Vector3f(0, 0, 0));

    // The same writes are repeated with the pass open, so the pass is what makes the difference.
    animator.BeginIKPass();
    animator.SetGoalPosition(2, Vector3f(1, 2, 3));
    animator.SetGoalWeightPosition(2, 1.0f);
    animator.SetGoalWeightRotation(2, 0.5f);
    animator.SetHintPosition(1, Vector3f(0, 1, 1));
    animator.SetHintWeightPosition(1, 0.25f);
    animator.SetLookAtPosition(Vector3f(4, 5, 6));
    animator.SetLookAtHeadWeight(0.8f);
    animator.SetLookAtClampWeight(0.3f);
    EXPECT_EQ(animator.GetGoalPosition(2), Vector3f(1, 2, 3));
    EXPECT_EQ(Pose(animator).m_GoalArray[2].m_X.t.w(), 0.0f);
    EXPECT_EQ(animator.GetGoalWeightPosition(2), 1.0f);
    EXPECT_EQ(animator.GetGoalWeightRotation(2), 0.5f);
    EXPECT_EQ(animator.GetHintPosition(1), Vector3f(0, 1, 1));
    EXPECT_EQ(animator.GetHintWeightPosition(1), 0.25f);
    EXPECT_EQ(Pose(animator).m_LookAtPosition.y(), 5.0f);
    // The look-at weights share one vector, with clamp in x and head in z. The differing values
    // 0.3 and 0.8 would expose swapped components.
    EXPECT_EQ(Pose(animator).m_LookAtWeight.x(), 0.3f);
    EXPECT_EQ(Pose(animator).m_LookAtWeight.z(), 0.8f);
    animator.EndIKPass();
    EXPECT_EQ(animator.GetGoalWeightPosition(2), 0.0f); // reads need the pass too
}

TEST_F(AnimatorIKTest, GoalIndicesOutsideZeroToThreeAreIgnoredByEveryGoalOperation)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    // The pass must be open here, otherwise the closed pass would explain the neutral answers and
    // the index check would go untested.
    animator.BeginIKPass();
    // A copy, not a reference: a reference would compare the pose with itself at the end.
    const torvik::human::HumanPose before = Pose(animator);
    // 4 is the first index past the four goals, and -1 converted to 32-bit unsigned is 4294967295,
    // so a single unsigned "less than 4" test rejects both.
    for (int goal : {4, -1})
    {
        SCOPED_TRACE(goal);
        animator.SetGoalPosition(goal, Vector3f(9, 9, 9));
        animator.SetGoalRotation(goal, Quaternionf(0, 1, 0, 0));
        animator.SetGoalWeightPosition(goal, 1.0f);
        animator.SetGoalWeightRotation(goal, 1.0f);
        animator.SetHintPosition(goal, Vector3f(9, 9, 9));
        animator.SetHintWeightPosition(goal, 1.0f);
        EXPECT_EQ(animator.GetGoalPosition(goal), Vector3f(0, 0, 0));
        // The neutral rotation is the identity with w = 1, not an all-zero quaternion, which is no
        // rotation at all.
        EXPECT_EQ(animator.GetGoalRotation(goal).w, 1.0f);
        EXPECT_EQ(animator.GetGoalWeightPosition(goal), 0.0f);
        EXPECT_EQ(animator.GetHintWeightPosition(goal), 0.0f);
    }
    // Catches an index that is clamped or wrapped instead of ignored: 4 clamped to 3 would leave
    // weight 1 and x = 9 in goal 3.
    for (int g = 0; g < 4; ++g)
    {
        EXPECT_EQ(Pose(animator).m_GoalArray[g].m_WeightT, before.m_GoalArray[g].m_WeightT);
        EXPECT_EQ(Pose(animator).m_GoalArray[g].m_X.t.x(), before.m_GoalArray[g].m_X.t.x());
    }
    animator.EndIKPass();
}

TEST_F(AnimatorIKTest, AGoalRotationWrittenIsReadBackUnchangedAndStoredWithItsOffset)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    animator.BeginIKPass();
    // The raw components have a squared length of 0.90, so they are normalised first. Only between
    // unit quaternions does a dot product of 1 mean the same rotation.
    const Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    for (int goal = 0; goal < 4; ++goal)
    {
        SCOPED_TRACE(goal);
        animator.SetGoalRotation(goal, rotation);
        const Quaternionf read = animator.GetGoalRotation(goal);
        // q and -q are the same rotation, hence the absolute value of the dot product.
        EXPECT_NEAR(std::fabs(Dot(read, rotation)), 1.0f, 1e-5f);
        // What the solver reads carries the goal's own orientation offset.
        const math::float4 offset = torvik::human::HumanGetGoalOrientationOffset(torvik::human::Goal(goal));
        const math::float4 stored = Pose(animator).m_GoalArray[goal].m_X.q;
        // The offset is multiplied on the right, and quaternion products depend on order. The
        // getter must undo this same product, or the read-back above would differ from what was
        // written.
        const math::float4 expected =
            math::normalize(math::quatMul(math::float4(rotation.x, rotation.y, rotation.z, rotation.w), offset));
        EXPECT_NEAR(std::fabs(float(math::dot(stored, expected))), 1.0f, 1e-5f);
    }
    AnimationLogRecorder log;
    // Three values that must be refused, each leaving one log entry: a quaternion with no length
    // to normalise by, a NaN position and an infinite weight. Goal 0 keeps the rotation stored by
    // the loop.
    animator.SetGoalRotation(0, Quaternionf(0, 0, 0, 0));
    animator.SetGoalPosition(0, Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    animator.SetLookAtEyesWeight(std::numeric_limits<float>::infinity());
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 3u);
    EXPECT_NEAR(std::fabs(Dot(animator.GetGoalRotation(0), rotation)), 1.0f, 1e-5f);
    EXPECT_TRUE(std::isfinite(animator.GetGoalPosition(0).x));
    animator.EndIKPass();
}

TEST_F(AnimatorIKTest, AGenericAnimatorGivesTheNeutralBodyAndGoalAnswers)
{
    Animator& animator = MakeBoundAnimator(false, m_Fake);
    ASSERT_TRUE(animator.GetAvatarDataSet().m_IsInitialized);
    // With the pass open, the zeros below come from the animator being generic and not from a
    // closed pass.
    animator.BeginIKPass();
    animator.SetGoalPosition(0, Vector3f(1, 1, 1));
    EXPECT_EQ(animator.GetGoalPosition(0), Vector3f(0, 0, 0));
    const Quaternionf body = animator.GetBodyRotation();
    EXPECT_EQ(body.w, 1.0f);
    EXPECT_EQ(animator.GetBodyPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(animator.GetBoneTransform(0), nullptr);
    animator.EndIKPass();
}

TEST_F(AnimatorIKTest, BodyPlacementIsReadAndWrittenOutsideThePass)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    animator.SetBodyPosition(Vector3f(0, 1, 0));
    animator.SetBodyRotation(Quaternionf(0, 0, 0, 2)); // read back normalised
    EXPECT_EQ(animator.GetBodyPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(animator.GetBodyRotation().w, 1.0f);
    animator.SetFeetPivotActive(0.5f);
    animator.SetStabilizeFeet(true);
    EXPECT_EQ(animator.GetFeetPivotActive(), 0.5f);
    EXPECT_TRUE(animator.GetStabilizeFeet());
}

TEST_F(AnimatorIKTest, TheRootPlacementRefusesAPositionOrRotationItCouldNotPlaceTheCharacterBy)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    const Vector3f position(1, 2, 3);
    // Already of unit length, 0.36 + 0.64 = 1, so normalising leaves the components as they are
    // and they can be compared one by one below.
    const Quaternionf rotation(0.0f, 0.6f, 0.0f, 0.8f);
    animator.SetAvatarPosition(position);
    animator.SetAvatarRotation(rotation);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    AnimationLogRecorder log;
    for (const Vector3f& bad : {Vector3f(nan, 0, 0), Vector3f(0, -inf, 0)})
        animator.SetAvatarPosition(bad);
    for (const Quaternionf& bad : {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, nan, 1), Quaternionf(inf, 0, 0, 1)})
        animator.SetAvatarRotation(bad);
    // Two bad positions and three bad rotations give one entry each. The good values set before
    // them must survive.
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 5u);
    EXPECT_EQ(animator.GetAvatarPosition(), position);
    const Quaternionf kept = animator.GetAvatarRotation();
    EXPECT_NEAR(kept.y, 0.6f, 1e-6f);
    EXPECT_NEAR(kept.w, 0.8f, 1e-6f);
}

TEST_F(AnimatorIKTest, BodyAndBoneRotationsAreKeptAsUnitRotationsAndAZeroOneIsRefused)
{
    // The solve and the output pose rotate offsets by these quaternions as they stand: a longer one
    // would stretch the body, a zero one collapse it.
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    const int32_t node = HumanTrait::GetBoneId(*animator.GetAvatar(), 1);
    const torvik::skeleton::SkeletonPose& local = *animator.GetAvatarDataSet().m_AvatarWorkspace->m_HumanLocalPose;
    // These stop the test before node is used as an index into the pose. The sign is checked
    // first, because the cast in the next line would turn a negative node into a huge count.
    ASSERT_GE(node, 0);
    ASSERT_LT(uint32_t(node), local.m_Count);
    const auto length = [](const math::float4& q) { return std::sqrt(float(math::dot(q, q))); };

    // The lengths are 2 and 5, so normalising gives y = 1.2 / 2 = 0.6 for the body and z = 3 / 5 =
    // 0.6 for the bone.
    animator.SetBodyRotation(Quaternionf(0.0f, 1.2f, 0.0f, 1.6f));
    animator.SetBoneLocalRotation(1, Quaternionf(0.0f, 0.0f, 3.0f, 4.0f));
    EXPECT_NEAR(length(Pose(animator).m_RootX.q), 1.0f, 1e-6f);
    EXPECT_NEAR(Pose(animator).m_RootX.q.y(), 0.6f, 1e-6f);
    EXPECT_NEAR(length(local.m_X[node].q), 1.0f, 1e-6f);
    EXPECT_NEAR(local.m_X[node].q.z(), 0.6f, 1e-6f);

    AnimationLogRecorder log;
    animator.SetBodyRotation(Quaternionf(0, 0, 0, 0));
    animator.SetBoneLocalRotation(1, Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 2u);
    // The refused zero rotations leave the earlier unit values in place, both in the stored poses
    // and through the getter.
    EXPECT_NEAR(Pose(animator).m_RootX.q.y(), 0.6f, 1e-6f);
    EXPECT_NEAR(local.m_X[node].q.z(), 0.6f, 1e-6f);
    const Quaternionf body = animator.GetBodyRotation();
    EXPECT_NEAR(body.y, 0.6f, 1e-6f);
    EXPECT_NEAR(body.w, 0.8f, 1e-6f);
}

TEST_F(AnimatorIKTest, BoneTransformsAreTheBoundTransformsOfMappedBonesAndNullForUnexposedOnes)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    // Nothing of the rig is below this animator's object: every bone is unbound.
    EXPECT_EQ(animator.GetBoneTransform(0), nullptr);
    EXPECT_FALSE(animator.IsBoneTransform(&animator.GetGameObject().GetComponentTransform()));
    animator.SetHasTransformHierarchy(false); // optimised: only exposed transforms answer
    // Prepare follows the hierarchy switch, so the queries below run against bindings set up for
    // the optimised mode.
    animator.Prepare();
    EXPECT_EQ(animator.GetBoneTransform(0), nullptr);
    EXPECT_EQ(animator.GetBoneTransform(-1), nullptr);
}
} // namespace AnimatorIKTests

namespace AnimatorIKTests
{
TEST_F(AnimatorIKTest, SkinningBeforeTheWriteGetsATemporaryPoseUnderTheCurrentRootThatItFrees)
{
    Animator& animator = MakeBoundAnimator(false, m_Fake);
    torvik::skeleton::SkeletonPoseAffine* toFree = nullptr;
    EXPECT_EQ(animator.GetGlobalSpaceSkeletonPose(toFree), nullptr); // the hierarchy keeps its transforms
    EXPECT_EQ(toFree, nullptr);

    animator.SetHasTransformHierarchy(false);
    // The object is moved off the origin so that the root's placement can be seen in the pose.
    animator.GetGameObject().GetComponentTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(animator.Prepare());
    torvik::skeleton::SkeletonPoseAffine* pose = animator.GetGlobalSpaceSkeletonPose(toFree);
    ASSERT_NE(pose, nullptr);
    // A non-null toFree makes the caller the owner of the pose. It must differ from the animator's
    // own output buffer, or freeing it would release memory the animator still uses.
    EXPECT_EQ(toFree, pose);
    EXPECT_NE(pose, animator.GetAvatarDataSet().m_AvatarOutput->m_AffinePoseOutput);
    // Node 0 carries the object's position, so the temporary pose is in world space and not
    // relative to the root.
    EXPECT_FLOAT_EQ(pose->m_X[0].t.x(), 1.0f);
    EXPECT_FLOAT_EQ(pose->m_X[0].t.z(), 3.0f);
    Animator::FreeGlobalSpaceSkeletonPose(toFree);

    // Once the write produced this frame's pose, that pose is handed out and nothing is freed.
    animator.GetAvatarDataSet().m_AvatarMemory->m_SkeletonPoseOutputReady = true;
    EXPECT_EQ(animator.GetGlobalSpaceSkeletonPose(toFree),
              animator.GetAvatarDataSet().m_AvatarOutput->m_AffinePoseOutput);
    // toFree must come back null here, since a caller that frees whatever it holds would otherwise
    // release the animator's own buffer.
    EXPECT_EQ(toFree, nullptr);
}
} // namespace AnimatorIKTests
