// Sampling one clip outside the controller: the hierarchy takes the clip's values at the time,
// the clip's parameter curves land in the sampling controller (readable from the sample set),
// the animator's own controller is left alone, and the refusals change nothing.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/generic/crc32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace AnimatorSampleTests
{
// The clip's curves: the arm's position (x, y, z), then the float parameter "X" and the bool
// parameter "Mirror" of the sample controller, which only a curve on the animator can drive.
float CurveValue(uint32_t curve, float time)
{
    // At time 0.5 the position is (1.5, 2, 2.5), "X" is 5 and "Mirror" is 1. The three axes have
    // different slopes, so swapped axes show at any time but 0.
    return curve < 3 ? 1.0f + float(curve + 1) * time : curve == 3 ? 10.0f * time : 1.0f;
}

class AnimatorSampleTest : public AnimatorTesting::AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTesting::AnimatorTest::SetUp();
        m_Animator = &MakeAnimator("sampled");
        Orvane::GameObject& arm = CreateGameObjectWithHideFlags("arm", true, 0, "Transform", nullptr);
        m_Arm = &arm.GetComponentTransform();
        m_Arm->SetParent(&m_Animator->GetGameObject().GetComponentTransform(), Transform::kLocalPositionStays);
        // No curve gives this position at the sampled times, so an arm still at (7, 8, 9) was not
        // written.
        m_Arm->SetLocalPosition(Vector3f(7.0f, 8.0f, 9.0f));
    }

    AnimationClip& PoseClip(bool runtimeAsset = true)
    {
        auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
        clip.SetName("pose");
        OrvaneEngine::Animation::GenericBinding position;
        // The hash of the path from the animator to the child; it has to match the name the arm is
        // created with.
        position.path = torvik::crc32("arm");
        position.attribute = 1;
        position.classID = 4;
        OrvaneEngine::Animation::GenericBinding x;
        // The path is left unset because the parameter belongs to the animator itself and not to a
        // child.
        x.attribute = torvik_testing::kSampleXID;
        x.classID = 95;
        OrvaneEngine::Animation::GenericBinding mirror;
        mirror.attribute = torvik_testing::kSampleMirrorID;
        mirror.classID = 95;
        // The order fixes which curve feeds which binding: the position takes curves 0 to 2, "X"
        // curve 3 and "Mirror" curve 4, five in all. Reordering the bindings means changing
        // CurveValue too.
        for (const OrvaneEngine::Animation::GenericBinding& binding : {position, x, mirror})
            clip.GetBindingConstant().genericBindings.push_back(binding);
        // Without this step the clip still names its bindings but has no curve values to sample.
        if (runtimeAsset)
            SetDenseCurves(clip, 5, &CurveValue);
        return clip;
    }

    Animator* m_Animator = nullptr;
    Transform* m_Arm = nullptr;
};

TEST_F(AnimatorSampleTest, TheHierarchyTakesTheClipsValuesAtTheTimeAndItsParameterCurvesAreReadable)
{
    // Sample is refused on an animator without a controller, so this comes first.
    m_Animator->SetRuntimeAnimatorController(&MakeController(0));
    AnimationClip& clip = PoseClip();
    const struct
    {
        float time;
    } rows[] = {{0.0f}, {0.5f}, {1.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.time);
        EXPECT_TRUE(m_Animator->Sample(clip, row.time));
        const Vector3f arm = m_Arm->GetLocalPosition();
        EXPECT_NEAR(arm.x, CurveValue(0, row.time), 1e-5f);
        EXPECT_NEAR(arm.y, CurveValue(1, row.time), 1e-5f);
        EXPECT_NEAR(arm.z, CurveValue(2, row.time), 1e-5f);
        float x = -1.0f;
        // Passing true reads the set filled by Sample; without it the call reads the controller
        // being played. The result 1 means the value was found, and the -1 set before shows
        // whether it was written.
        EXPECT_EQ(m_Animator->GetFloat(int(torvik_testing::kSampleXID), x, true), 1);
        EXPECT_NEAR(x, CurveValue(3, row.time), 1e-5f);
    }
    // The controller the animator plays keeps its own value (its default).
    float played = -1.0f;
    EXPECT_EQ(m_Animator->GetFloat(int(torvik_testing::kSampleXID), played), 1);
    // The last row left 10 in the sample set, so 0.5 here proves that the two sets are separate.
    EXPECT_EQ(played, 0.5f);
}

TEST_F(AnimatorSampleTest, TheSampleSetAnswersCodesForWhatItCannotRead)
{
    m_Animator->SetRuntimeAnimatorController(&MakeController(0));
    float value = -1.0f;
    // A failed read also writes 0 to the output, replacing the -1, so callers have to look at the
    // code to tell a real 0 from a failure.
    EXPECT_EQ(m_Animator->GetFloat(int(torvik_testing::kSampleXID), value, true), 8) << "nothing sampled yet";
    EXPECT_EQ(value, 0.0f);
    ASSERT_TRUE(m_Animator->Sample(PoseClip(), 0.5f));
    const struct
    {
        const char* name;
        int id;
        int code;
    } rows[] = {
        {"a float the clip does not drive keeps its default", int(torvik_testing::kSampleYID), 1},
        {"no such parameter", 12345, 4},
        {"a bool holds no curve value", int(torvik_testing::kSampleMirrorID), 2},
    };
    for (const auto& row : rows)
    {
        value = -1.0f;
        EXPECT_EQ(m_Animator->GetFloat(row.id, value, true), row.code) << row.name;
        // Only "Y" can be read, and it gives its default of 0.25 because the clip has no curve for
        // it.
        EXPECT_EQ(value, row.code == 1 ? 0.25f : 0.0f) << row.name;
    }
}

TEST_F(AnimatorSampleTest, RefusedSamplesChangeNothing)
{
    const struct
    {
        const char* name;
        bool controller;
        bool legacy;
        bool runtimeAsset;
        float time;
        int code; // of the sample set's X afterwards
    } rows[] = {
        {"a legacy clip", true, true, true, 0.5f, 8},
        {"no controller", false, false, true, 0.5f, 8},
        {"a time that is not a number", true, false, true, std::numeric_limits<float>::quiet_NaN(), 8},
        {"an infinite time", true, false, true, std::numeric_limits<float>::infinity(), 8},
        // The set was built, but no curve wrote it: X keeps the controller's default.
        {"a clip without runtime asset", true, false, false, 0.5f, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets its own animator and arm, so a sample set built for one row cannot answer
        // for the next.
        Animator& animator = MakeAnimator("refusing");
        Transform& arm = CreateGameObjectWithHideFlags("arm", true, 0, "Transform", nullptr).GetComponentTransform();
        arm.SetParent(&animator.GetGameObject().GetComponentTransform(), Transform::kLocalPositionStays);
        arm.SetLocalPosition(Vector3f(7.0f, 8.0f, 9.0f));
        if (row.controller)
            animator.SetRuntimeAnimatorController(&MakeController(0));
        AnimationClip& clip = PoseClip(row.runtimeAsset);
        clip.SetLegacy(row.legacy);
        // The infinite time expects exactly one message right after the row that is not a number
        // logged one, so each row counts from an empty log.
        AnimationLogRecorder log;
        EXPECT_FALSE(animator.Sample(clip, row.time));
        size_t refusals = 0;
        for (const std::string& message : AnimationLogRecorder::Messages())
            refusals += message.find("the time must be finite") != std::string::npos ? 1 : 0;
        // Only the two times that are not finite name the time as the reason; the other rows must
        // not log that text.
        EXPECT_EQ(refusals, std::isfinite(row.time) ? 0u : 1u);
        EXPECT_EQ(arm.GetLocalPosition(), Vector3f(7.0f, 8.0f, 9.0f));
        float value = -1.0f;
        // Code 8 means no sample set was built. The last row answers 1 with the default 0.5,
        // although its Sample also returned false.
        EXPECT_EQ(animator.GetFloat(int(torvik_testing::kSampleXID), value, true), row.code);
        EXPECT_EQ(value, row.code == 1 ? 0.5f : 0.0f);
    }
}

TEST_F(AnimatorSampleTest, AHumanoidWithoutAClipToSampleStandsInItsDefaultPoseWhereverItWas)
{
    // Unlike the generic arm above, a humanoid has its bones written even when Sample returns
    // false. Callers cannot take false to mean an untouched hierarchy here.
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    Animator* animator = HumanoidFixture::AddAnimator(loaded, MakeController(0));
    ASSERT_NE(animator, nullptr);
    Transform& forearm = *loaded.transforms.at("LeftLowerArm");
    Transform& shin = *loaded.transforms.at("RightLowerLeg");

    // Two different starting postures end in one pose: the sample wrote the bones.
    const Quaternionf bends[] = {Quaternionf(0.0f, 0.0f, 0.38268343f, 0.9238795f),
                                 Quaternionf(0.38268343f, 0.0f, 0.0f, 0.9238795f)};
    Quaternionf written[2][2];
    for (int i = 0; i < 2; ++i)
    {
        forearm.SetLocalRotation(bends[i]);
        // The bends are 45 degrees about z and about x, and the two bones swap them between
        // rounds, so each bone starts both rounds differently.
        shin.SetLocalRotation(bends[1 - i]);
        EXPECT_FALSE(animator->Sample(PoseClip(false), 0.5f)) << "nothing was sampled";
        written[i][0] = forearm.GetLocalRotation();
        written[i][1] = shin.GetLocalRotation();
    }
    for (int bone = 0; bone < 2; ++bone)
    {
        SCOPED_TRACE(bone);
        const Quaternionf& a = written[0][bone];
        const Quaternionf& b = written[1][bone];
        // A quaternion and its negative are the same rotation, hence the absolute value. Had the
        // bones kept their bends, the product would be 0.924 squared, about 0.854, and fail.
        EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f, 1e-4f);
    }
}
} // namespace AnimatorSampleTests
