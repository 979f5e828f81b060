// The human pose handler over an avatar built from the text humanoid: a pose set then read back,
// finger muscles moving finger bones, and a handler whose avatar is rebuilt or destroyed
// answering false.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanPoseHandler.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace HumanPoseHandlerTests
{
// Every test starts from a freshly loaded transform hierarchy with a human avatar built over it,
// then constructs a handler from an avatar and the root transform. A pose goes in as a body
// position, a body rotation and one float per muscle. Its effect is checked by reading the pose
// back or by looking at the local transforms the handler writes. Handlers depend on an avatar and
// a hierarchy that can change under them, so order matters: a handler works only with the avatar
// build it was constructed after. A handler that cannot serve a call answers false.
class HumanPoseHandlerTest : public AnimatorTesting::AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTesting::AnimatorTest::SetUp();
        loaded = HumanoidFixture::Load();
        avatar = ObjectTransferTesting::Produce<Avatar>();
        // BuildAvatar returns an error text, and an empty one means success. A fatal failure here
        // also keeps the test body from running, so the tests can rely on a built avatar.
        ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *loaded.root, false, loaded.description,
                                             HumanoidFixture::HumanOptions()),
                  "");
    }
    HumanoidFixture::Loaded loaded;
    // The test that destroys the avatar sets this back to null, as the pointer would dangle
    // otherwise.
    Avatar* avatar = nullptr;
};

TEST_F(HumanPoseHandlerTest, APoseSetReadsBackWithinTheRetargetingsPrecision)
{
    HumanPoseHandler handler(*avatar, loaded.root->GetComponentTransform());
    ASSERT_TRUE(handler.IsBound());
    // The fixed seed repeats the same five poses on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(129);
    std::uniform_real_distribution<float> muscle(-0.8f, 0.8f);
    for (int i = 0; i < 5; ++i)
    {
        float muscles[HumanPoseHandler::kMuscleCount];
        for (float& m : muscles)
            m = muscle(rng);
        const Vector3f position(0.1f * float(i), 0.9f, -0.05f);
        const float angle = 0.3f * float(i);
        // A turn about y, written with the half angle. The first pass is the identity; the last
        // has angle 1.2 and gives about (0, 0.565, 0, 0.825).
        const Quaternionf rotation(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
        ASSERT_TRUE(handler.SetHumanPose(position, rotation, muscles));
        Vector3f gotPosition;
        Quaternionf gotRotation;
        float got[HumanPoseHandler::kMuscleCount];
        ASSERT_TRUE(handler.GetHumanPose(gotPosition, gotRotation, got));
        EXPECT_NEAR(gotPosition.x, position.x, 2e-3f);
        EXPECT_NEAR(gotPosition.y, position.y, 2e-3f);
        EXPECT_NEAR(gotPosition.z, position.z, 2e-3f);
        // q and -q are the same rotation, so the sign of the dot product is dropped. For unit
        // quaternions it is the cosine of half the angle between them, and the 1e-4 tolerance
        // allows a difference of about 1.6 degrees.
        const float dot = gotRotation.x * rotation.x + gotRotation.y * rotation.y + gotRotation.z * rotation.z +
                          gotRotation.w * rotation.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
        // Checked apart from the dot product, which can also come near 1 for a quaternion that is
        // too long and points elsewhere.
        const float length = std::sqrt(gotRotation.x * gotRotation.x + gotRotation.y * gotRotation.y +
                                       gotRotation.z * gotRotation.z + gotRotation.w * gotRotation.w);
        EXPECT_NEAR(length, 1.0f, 1e-5f);
        for (int m = 0; m < HumanPoseHandler::kMuscleCount; ++m)
            EXPECT_NEAR(got[m], muscles[m], 2e-3f) << "muscle " << m;
    }
}

TEST_F(HumanPoseHandlerTest, FingerMusclesReachTheFingerBones)
{
    HumanPoseHandler handler(*avatar, loaded.root->GetComponentTransform());
    float muscles[HumanPoseHandler::kMuscleCount] = {};
    // A pose with all muscles at zero is the baseline, so any later difference comes from the one
    // muscle changed below.
    ASSERT_TRUE(handler.SetHumanPose(Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), muscles));
    const Quaternionf leftBefore = loaded.transforms.at("LeftIndexIntermediate")->GetLocalRotation();
    const Quaternionf rightBefore = loaded.transforms.at("RightIndexIntermediate")->GetLocalRotation();
    // Finger muscles start at 52 with four to a finger. The thumb takes 52 to 55, the index finger
    // starts at 56, and its third slot is 58.
    muscles[52 + 4 + 2] = 0.8f; // "Left Index 2 Stretched"
    ASSERT_TRUE(handler.SetHumanPose(Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), muscles));
    const Quaternionf leftAfter = loaded.transforms.at("LeftIndexIntermediate")->GetLocalRotation();
    const Quaternionf rightAfter = loaded.transforms.at("RightIndexIntermediate")->GetLocalRotation();
    const auto dot = [](const Quaternionf& a, const Quaternionf& b)
    { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); };
    // A dot below 0.999 means the bone turned by more than about 5 degrees, well beyond rounding.
    // The right hand's matching bone has to stay where it was.
    EXPECT_LT(dot(leftBefore, leftAfter), 0.999f);
    EXPECT_NEAR(dot(rightBefore, rightAfter), 1.0f, 1e-6f);
}

TEST_F(HumanPoseHandlerTest, ARebuiltOrDestroyedAvatarMakesTheHandlerAnswerFalse)
{
    float muscles[HumanPoseHandler::kMuscleCount] = {};
    Vector3f position;
    Quaternionf rotation;
    HumanPoseHandler rebuilt(*avatar, loaded.root->GetComponentTransform());
    // Shows that the handler worked before the rebuild, so the false answers further down can only
    // come from the rebuild.
    ASSERT_TRUE(rebuilt.GetHumanPose(position, rotation, muscles));
    // Rebuilds in place: the Avatar object and its address stay the same, and even the inputs are
    // equal. The handler must notice the new build itself, as comparing the pointer would not
    // reveal it.
    ASSERT_EQ(
        AvatarBuilder::BuildAvatar(*avatar, *loaded.root, false, loaded.description, HumanoidFixture::HumanOptions()),
        "");
    EXPECT_FALSE(rebuilt.GetHumanPose(position, rotation, muscles));
    EXPECT_FALSE(rebuilt.SetHumanPose(position, rotation, muscles));

    // A new handler on the rebuilt avatar works again, so the avatar is usable and only the older
    // handler is stale.
    HumanPoseHandler destroyed(*avatar, loaded.root->GetComponentTransform());
    ASSERT_TRUE(destroyed.GetHumanPose(position, rotation, muscles));
    DestroySingleObject(avatar);
    avatar = nullptr;
    EXPECT_FALSE(destroyed.GetHumanPose(position, rotation, muscles));
    EXPECT_FALSE(destroyed.SetHumanPose(position, rotation, muscles));
}

TEST_F(HumanPoseHandlerTest, AHandlerWhoseRootWasDestroyedAnswersFalse)
{
    float muscles[HumanPoseHandler::kMuscleCount] = {};
    Vector3f position;
    // This rotation is an input, so it is given as the identity; a zero quaternion would be
    // refused for its own sake.
    Quaternionf rotation(0, 0, 0, 1);
    HumanPoseHandler handler(*avatar, loaded.root->GetComponentTransform());
    ASSERT_TRUE(handler.SetHumanPose(position, rotation, muscles));
    // The character goes with its whole hierarchy while a script still holds the handler.
    DestroyObjectHighLevel(loaded.root, true);
    // Drops the fixture's pointers into the destroyed hierarchy. The test leaves the avatar alone,
    // so the refusals below are due to the missing transforms.
    loaded = HumanoidFixture::Loaded();
    EXPECT_FALSE(handler.SetHumanPose(position, rotation, muscles));
    EXPECT_FALSE(handler.GetHumanPose(position, rotation, muscles));
}

TEST_F(HumanPoseHandlerTest, AGenericAvatarBindsNothing)
{
    Avatar& generic = *ObjectTransferTesting::Produce<Avatar>();
    // Same hierarchy and description as the fixture's avatar; only the options differ, so they
    // alone decide that there is no human to bind.
    ASSERT_EQ(
        AvatarBuilder::BuildAvatar(generic, *loaded.root, false, loaded.description, HumanoidFixture::GenericOptions()),
        "");
    // Constructing over such an avatar is allowed. The handler is simply left unbound, and callers
    // find out from IsBound or from a false answer.
    HumanPoseHandler handler(generic, loaded.root->GetComponentTransform());
    float muscles[HumanPoseHandler::kMuscleCount] = {};
    Vector3f position;
    Quaternionf rotation;
    EXPECT_FALSE(handler.IsBound());
    EXPECT_FALSE(handler.GetHumanPose(position, rotation, muscles));
}
// Every transform's local position and rotation below (and including) t, in hierarchy order.
void CollectLocals(const Transform& t, std::vector<Vector3f>& positions, std::vector<Quaternionf>& rotations)
{
    // Appends without clearing, so callers pass empty vectors. A parent comes before its children,
    // and an index means the same transform in two walks as long as the hierarchy is unchanged
    // between them.
    positions.push_back(t.GetLocalPosition());
    rotations.push_back(t.GetLocalRotation());
    for (int i = 0; i < t.GetChildrenCount(); ++i)
        CollectLocals(t.GetChild(i), positions, rotations);
}

TEST_F(HumanPoseHandlerTest, APoseItCouldNotPlaceTheBodyByIsRefusedAndMovesNoBone)
{
    HumanPoseHandler handler(*avatar, loaded.root->GetComponentTransform());
    ASSERT_TRUE(handler.IsBound());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        Vector3f position;
        Quaternionf rotation;
        // Index of the one muscle to spoil, or -1 to leave all muscles at zero.
        int muscle;
        float muscleValue;
    };
    // Each row spoils one input and keeps the others usable, so a refusal can be traced to that
    // input. Muscle 40 is a body muscle and 60 a finger muscle, which covers both groups.
    const Case cases[] = {
        {"zero body rotation", Vector3f(0.0f, 1.0f, 0.0f), Quaternionf(0, 0, 0, 0), -1, 0.0f},
        {"NaN body rotation", Vector3f(0.0f, 1.0f, 0.0f), Quaternionf(nan, 0, 0, 1), -1, 0.0f},
        {"infinite body position", Vector3f(inf, 1.0f, 0.0f), Quaternionf(0, 0, 0, 1), -1, 0.0f},
        {"NaN body position", Vector3f(0.0f, nan, 0.0f), Quaternionf(0, 0, 0, 1), -1, 0.0f},
        {"NaN arm muscle", Vector3f(0.0f, 1.0f, 0.0f), Quaternionf(0, 0, 0, 1), 40, nan},
        {"infinite finger muscle", Vector3f(0.0f, 1.0f, 0.0f), Quaternionf(0, 0, 0, 1), 60, inf},
    };
    const Transform& root = loaded.root->GetComponentTransform();
    for (const Case& c : cases)
    {
        std::vector<Vector3f> positionsBefore, positionsAfter;
        std::vector<Quaternionf> rotationsBefore, rotationsAfter;
        CollectLocals(root, positionsBefore, rotationsBefore);
        float muscles[HumanPoseHandler::kMuscleCount] = {};
        if (c.muscle >= 0)
            muscles[c.muscle] = c.muscleValue;
        // Constructed inside the loop because each case expects exactly one log entry of its own:
        // a refusal is reported once, not once per bone or muscle.
        AnimationLogRecorder log;
        EXPECT_FALSE(handler.SetHumanPose(c.position, c.rotation, muscles)) << c.what;
        EXPECT_EQ(AnimationLogRecorder::Entries().size(), 1u) << c.what;
        CollectLocals(root, positionsAfter, rotationsAfter);
        // Stops here on a mismatch, because the loop below uses one index for both walks.
        ASSERT_EQ(positionsAfter.size(), positionsBefore.size());
        for (size_t i = 0; i < positionsBefore.size(); ++i)
        {
            EXPECT_TRUE(IsFinite(positionsAfter[i]) && IsFinite(rotationsAfter[i])) << c.what << ", transform " << i;
            // Compared without a tolerance: a refused pose must be turned down before any position
            // is written.
            EXPECT_EQ(positionsAfter[i], positionsBefore[i]) << c.what << ", transform " << i;
        }
    }
    // A usable pose still places the body afterwards.
    float muscles[HumanPoseHandler::kMuscleCount] = {};
    // The same handler is used again, so a refusal must not leave it unbound or keep any of the
    // bad values.
    EXPECT_TRUE(handler.SetHumanPose(Vector3f(0.0f, 1.0f, 0.0f), Quaternionf(0, 0, 0, 1), muscles));
}
} // namespace HumanPoseHandlerTests
