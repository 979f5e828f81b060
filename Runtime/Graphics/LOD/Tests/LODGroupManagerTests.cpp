// Level-of-detail selection over plain group descriptions: distances, limits, the three kinds
// of fade, per-camera records and what each renderer of a group draws with.
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The heights must number at most kMaximumLODLevels, the length of the arrays filled here. All
// levels share one width, and lastLevelIsBillboard stays false until a test sets it.
LODGroupDescription Levels(std::vector<float> heights, int fadeMode = kLODFadeModeNone, float width = 0.0f,
                           bool animate = false)
{
    LODGroupDescription group;
    group.lodCount = static_cast<int>(heights.size());
    for (int i = 0; i < group.lodCount; ++i)
    {
        group.screenRelativeHeights[i] = heights[i];
        group.fadeTransitionWidths[i] = width;
    }
    group.fadeMode = fadeMode;
    group.animateCrossFading = animate;
    return group;
}

// An orthographic view: the LOD distance of every group is 2 x the size, whatever its place.
SceneCullingParameters OrthographicAt(float lodDistance)
{
    SceneCullingParameters parameters;
    parameters.isOrthographic = true;
    // The manager doubles orthoSize and divides by the bias, so at the default bias of 1 the half
    // comes back as exactly lodDistance.
    parameters.orthoSize = lodDistance * 0.5f;
    return parameters;
}

// The records are keyed by camera; the cameras are real ones on fresh game objects.
class LODGroupManagerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        camera = &MakeCamera("lod camera");
    }

    // A new record counts as last used at time 0. Starting at 10 lets a camera's first cull be
    // evaluated without an advance.
    ManualClock clock{10.0};
    LODGroupManager manager{kMemCulling};
    const Camera* camera = nullptr;

    // Evaluates one frame later than the last.
    LODDataArray Cull(const SceneCullingParameters& parameters, float deltaTime = 0.0f)
    {
        // A tenth of a second is far beyond the millisecond within which a record is reused, so
        // the call is evaluated. The result points into the record's arrays, so a later cull of
        // the same camera changes what an earlier result shows.
        clock.Advance(0.1);
        return manager.CalculateLODDataArray(parameters, camera, deltaTime);
    }
};

// Size 1 puts the limits at 1 / 0.5 = 2 and 1 / 0.25 = 4. A limit must be greater than the
// distance, so distance 2 already belongs to level 1 and distance 4 to no level.
TEST_F(LODGroupManagerTest, TheLevelIsTheFirstWhoseLimitLiesBeyondTheDistance)
{
    struct Case
    {
        const char* name;
        std::vector<float> heights;
        uint32_t maximumLevel;
        float distance;
        uint8_t mask;
    } cases[] = {
        {"near", {0.5f, 0.25f}, 0, 1.0f, 0b01},
        {"exactly at the first limit", {0.5f, 0.25f}, 0, 2.0f, 0b10},
        {"exactly at the largest distance", {0.5f, 0.25f}, 0, 4.0f, 0},
        {"beyond the group", {0.5f, 0.25f}, 0, 5.0f, 0},
        {"a last level of height 0 never ends", {0.5f, 0.0f}, 0, 1e6f, 0b10},
        {"maximum level 1 skips level 0", {0.5f, 0.25f}, 1, 1.0f, 0b10},
        {"maximum level 2 of 2 culls", {0.5f, 0.25f}, 2, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh manager for each case keeps the group at index 1 and carries over no record,
        // although the camera is shared.
        LODGroupManager local(kMemCulling);
        local.SetMaximumLODLevel(c.maximumLevel);
        const int index = local.AddLODGroup(Levels(c.heights), nullptr, Vector3f(0, 0, 0), 1.0f);
        ASSERT_EQ(index, 1);
        clock.Advance(1.0);
        const LODDataArray lod = local.CalculateLODDataArray(OrthographicAt(c.distance), camera, 0.0f);
        // The reserved entry and the one group.
        ASSERT_EQ(lod.groupCount, 2u);
        EXPECT_EQ(lod.activeLODMask[0], 0) << "entry 0 is always empty";
        EXPECT_EQ(lod.activeLODMask[1], c.mask) << c.name;
        EXPECT_EQ(lod.lodFade[1], kLODFadeDisabled) << c.name;
    }
}

TEST_F(LODGroupManagerTest, ThePerspectiveDistanceScalesWithTheViewAngleAndTheBias)
{
    // The distances are 20 / bias: 20 lies beyond the last limit of 4, 20 / 5.1 = 3.92 falls in
    // level 1 and 20 / 10.1 = 1.98 in level 0. Biases of exactly 5 and 10 would land on the
    // limits, where the next state already applies.
    manager.AddLODGroup(Levels({0.5f, 0.25f}), nullptr, Vector3f(0, 0, -10), 1.0f);
    SceneCullingParameters parameters;
    parameters.lodFieldOfView = 90.0f; // tan 45 = 1: distance = 2 x 10 / bias
    struct Case
    {
        float bias;
        uint8_t mask;
    } cases[] = {{1.0f, 0}, {5.1f, 0b10}, {10.1f, 0b01}};
    for (const Case& c : cases)
    {
        manager.SetLODBias(c.bias);
        EXPECT_EQ(Cull(parameters).activeLODMask[1], c.mask) << c.bias;
    }
}

TEST_F(LODGroupManagerTest, ADistanceCrossFadeDrawsBothLevelsInTheLastPartOfTheBand)
{
    // Width 0.1 of the band above h = 0.5: the fade starts at height 0.55.
    manager.AddLODGroup(Levels({0.5f, 0.25f}, kLODFadeModeCrossFade, 0.1f), nullptr, Vector3f(0, 0, 0), 1.0f);
    // The fade starts at distance 1 / 0.55 = 1.818 and ends at the limit of 2, so 1.5 still shows
    // level 0 alone.
    const LODDataArray near = Cull(OrthographicAt(1.5f));
    EXPECT_EQ(near.activeLODMask[1], 0b01);
    const LODDataArray fading = Cull(OrthographicAt(1.9f));
    EXPECT_EQ(fading.activeLODMask[1], 0b11);
    // The distance left to the limit, 2 - 1.9 = 0.1, over the fade's length of 0.182.
    EXPECT_NEAR(fading.lodFade[1], 0.1f / (2.0f - 1.0f / 0.55f), 1e-4f);
    EXPECT_NEAR(fading.lodFade[1], 0.55f, 0.001f);
}

TEST_F(LODGroupManagerTest, FadeCodesFollowTheModeTheAnimationAndABillboardLastLevel)
{
    // In percentage mode the first cross-fading level is the last one, level 2, or level 1 when a
    // billboard ends the group. Levels before it hold the percentage code, and the animated
    // both-ways code appears just on levels after it.
    struct Case
    {
        const char* name;
        LODGroupDescription group;
        bool billboard;
        std::vector<uint32_t> codes; // 1: a positive width
    } cases[] = {
        {"percentage, three levels",
         Levels({0.6f, 0.3f, 0.1f}, kLODFadeModeSpeedTree, 0.2f),
         false,
         {kLODFadePercentage, kLODFadePercentage, 1}},
        {"percentage, billboard last",
         Levels({0.6f, 0.3f, 0.1f}, kLODFadeModeSpeedTree, 0.2f),
         true,
         {kLODFadePercentage, 1, 1}},
        {"percentage, animated",
         Levels({0.6f, 0.3f, 0.1f}, kLODFadeModeSpeedTree, 0.2f, true),
         false,
         {kLODFadePercentage, kLODFadePercentage, kLODFadeAnimated}},
        {"cross-fade, animated",
         Levels({0.6f, 0.3f, 0.1f}, kLODFadeModeCrossFade, 0.2f, true),
         false,
         {kLODFadeAnimated, kLODFadeAnimatedBothWays, kLODFadeAnimatedBothWays}},
        {"cross-fade without width", Levels({0.6f, 0.3f}, kLODFadeModeCrossFade, 0.0f), false, {0, 0}},
        {"no fade", Levels({0.6f, 0.3f}, kLODFadeModeNone, 0.2f, true), false, {0, 0}},
    };
    for (Case& c : cases)
    {
        c.group.lastLevelIsBillboard = c.billboard;
        // The groups pile up in one manager, so the index returned by the add has to be used.
        const int index = manager.AddLODGroup(c.group, nullptr, Vector3f(0, 0, 0), 1.0f);
        const LODGroupManager::LODSelectionData& entry = manager.GetSelectionData(index);
        for (size_t i = 0; i < c.codes.size(); ++i)
        {
            if (c.codes[i] == 1)
            {
                float width;
                // The field holds the float's bit pattern, so converting the integer's value would
                // not give the width.
                std::memcpy(&width, &entry.lodFadeData[i], sizeof(width));
                EXPECT_GT(width, 0.0f) << c.name << " level " << i;
            }
            else
            {
                EXPECT_EQ(entry.lodFadeData[i], c.codes[i]) << c.name << " level " << i;
            }
        }
    }
}

TEST_F(LODGroupManagerTest, APercentageFadeRunsAcrossTheWholeBandAndReachesShadersNegative)
{
    // No widths are given, because a percentage fade uses just the limits, here 2, 4 and 10: (3 -
    // 2) / (4 - 2) = 0.5.
    manager.AddLODGroup(Levels({0.5f, 0.25f, 0.1f}, kLODFadeModeSpeedTree), nullptr, Vector3f(0, 0, 0), 1.0f);
    // Level 1 spans distances 2 to 4: at 3 it is half way.
    const LODDataArray lod = Cull(OrthographicAt(3.0f));
    EXPECT_EQ(lod.activeLODMask[1], 0b10);
    EXPECT_FLOAT_EQ(lod.lodFade[1], 0.5f);
    // With one level in the mask the value comes back negated, which tells it from a cross-fade
    // weight.
    EXPECT_FLOAT_EQ(LODGroupManager::CalculateLODFade(1, 0b10, lod.activeLODMask, lod.lodFade), -0.5f);
}

TEST_F(LODGroupManagerTest, AnAnimatedSwitchBlendsOverTheDurationAndGivesEachLevelItsWeight)
{
    // Steps of a quarter: 0.125 s frames over 0.5 s.
    manager.SetCrossFadeAnimationDuration(0.5f);
    manager.AddLODGroup(Levels({0.5f, 0.25f, 0.1f}, kLODFadeModeCrossFade, 0.0f, true), nullptr, Vector3f(0, 0, 0),
                        1.0f);
    // The new record's empty mask is no neighbour of level 1, so the level appears without a
    // blend. The frames below need this mask of one level to start from.
    EXPECT_EQ(Cull(OrthographicAt(3.0f), 0.125f).activeLODMask[1], 0b010) << "level 1 alone";
    struct Frame
    {
        float fade, finer, coarser;
    } frames[] = {{1.0f, 0.9999f, 0.0001f}, {0.75f, 0.75f, 0.25f}, {0.5f, 0.4999f, 0.4999f}, {0.25f, 0.25f, 0.75f}};
    // Distance 6 lies in level 2, between the limits 4 and 10. The first frame just sets up the
    // pair at 1.0, and subtraction begins with the second. The renderer's values keep off 0, 0.5
    // and 1, so an even blend reads 0.4999 on both sides.
    for (const Frame& f : frames)
    {
        const LODDataArray lod = Cull(OrthographicAt(6.0f), 0.125f);
        ASSERT_EQ(lod.activeLODMask[1], 0b110) << f.fade;
        EXPECT_FLOAT_EQ(lod.lodFade[1], f.fade);
        EXPECT_FLOAT_EQ(LODGroupManager::CalculateLODFade(1, 0b010, lod.activeLODMask, lod.lodFade), f.finer);
        EXPECT_FLOAT_EQ(LODGroupManager::CalculateLODFade(1, 0b100, lod.activeLODMask, lod.lodFade), f.coarser);
    }
    // The fourth subtraction brings the fade to 0 and leaves the coarser level alone.
    const LODDataArray done = Cull(OrthographicAt(6.0f), 0.125f);
    EXPECT_EQ(done.activeLODMask[1], 0b100);
    EXPECT_EQ(done.lodFade[1], 0.0f);

    // Beyond the group the last level fades out to the culled state (bit 3), which no
    // renderer carries.
    const LODDataArray out = Cull(OrthographicAt(50.0f), 0.125f);
    EXPECT_EQ(out.activeLODMask[1], 0b1100);
    EXPECT_EQ(out.lodFade[1], 1.0f);
    // Four steps of 0.25 end the fade-out. The cull after them shows that the culled bit stays set
    // instead of giving way to an empty mask; the way back needs it to start a blend.
    for (int frame = 0; frame < 4; ++frame)
        Cull(OrthographicAt(50.0f), 0.125f);
    EXPECT_EQ(Cull(OrthographicAt(50.0f), 0.125f).activeLODMask[1], 0b1000);
    // Coming back, the last level blends in from the culled state.
    const LODDataArray back = Cull(OrthographicAt(6.0f), 0.125f);
    EXPECT_EQ(back.activeLODMask[1], 0b1100);
    EXPECT_EQ(back.lodFade[1], 0.0f);
}

TEST_F(LODGroupManagerTest, ACameraCulledTwiceWithinAMillisecondKeepsItsMasksAndItsFadeAdvancesOnce)
{
    manager.AddLODGroup(Levels({0.5f, 0.25f, 0.1f}, kLODFadeModeCrossFade, 0.0f, true), nullptr, Vector3f(0, 0, 0),
                        1.0f);
    Cull(OrthographicAt(3.0f), 0.125f);
    Cull(OrthographicAt(6.0f), 0.125f); // the blend starts at 1.0
    const LODDataArray first = Cull(OrthographicAt(6.0f), 0.125f);
    ASSERT_FLOAT_EQ(first.lodFade[1], 0.75f);
    // Half a millisecond is inside the reuse window. An evaluation at distance 1 would choose
    // level 0, so the old mask and fade show that none took place.
    clock.Advance(0.0005);
    const LODDataArray again = manager.CalculateLODDataArray(OrthographicAt(1.0f), camera, 0.125f);
    EXPECT_EQ(again.activeLODMask[1], 0b110) << "not re-evaluated at the new distance";
    EXPECT_FLOAT_EQ(again.lodFade[1], 0.75f);
    // Another camera has a record of its own.
    const Camera* other = &MakeCamera("other camera");
    // The clock has not moved, yet this camera is evaluated, because the time of last use is kept
    // per record. Its empty mask gives level 0 without a blend.
    EXPECT_EQ(manager.CalculateLODDataArray(OrthographicAt(1.0f), other, 0.1f).activeLODMask[1], 0b001);
    EXPECT_EQ(manager.GetCameraLODDataCount(), 2u);
}

TEST_F(LODGroupManagerTest, AForcedMaskWinsAtAnyDistanceUntilCleared)
{
    const int index = manager.AddLODGroup(Levels({0.5f, 0.25f}), nullptr, Vector3f(0, 0, 0), 1.0f);
    manager.SetForceLODMask(index, 1u << 1);
    // Without forcing, these distances would give level 0, level 1 and nothing, as the limits are
    // 2 and 4.
    for (float d : {0.5f, 3.0f, 100.0f})
        EXPECT_EQ(Cull(OrthographicAt(d)).activeLODMask[index], 0b10) << d;
    manager.SetForceLODMask(index, 0);
    EXPECT_EQ(Cull(OrthographicAt(0.5f)).activeLODMask[index], 0b01);
}

TEST_F(LODGroupManagerTest, EightAnimatedLevelsWarnAndSwitchWithoutAnimation)
{
    CapturedLog log;
    const int index =
        manager.AddLODGroup(Levels({0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}, kLODFadeModeCrossFade, 0.0f, true),
                            nullptr, Vector3f(0, 0, 0), 1.0f);
    // The warning comes from setting the parameters, which an add does once.
    EXPECT_EQ(log.Count("Animated Cross-fading is disabled for LODGroups with 8 LODs."), 1u);
    // With animation off the widths decide, and as they are 0 the levels hold no fade at all.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(manager.GetSelectionData(index).lodFadeData[i], 0u) << i;
    // Distance 4 lies between 1 / 0.3 = 3.33 and 1 / 0.2 = 5, the limits of levels 6 and 7.
    EXPECT_EQ(Cull(OrthographicAt(1.0f / 0.25f), 0.1f).activeLODMask[index], 1u << 7);
    EXPECT_EQ(Cull(OrthographicAt(100.0f), 0.1f).activeLODMask[index], 0) << "no bit above level 7";
}

TEST_F(LODGroupManagerTest, RemovingAGroupMovesTheLastIntoItsSlotInEveryCameraRecord)
{
    manager.AddLODGroup(Levels({0.5f}), nullptr, Vector3f(0, 0, 0), 1.0f);
    manager.AddLODGroup(Levels({0.5f}), nullptr, Vector3f(0, 0, 0), 4.0f);
    // Distance 3: the small group is beyond its limit 2, the large one within its 8.
    const LODDataArray before = Cull(OrthographicAt(3.0f));
    // Both masks must be read before the removal, which rewrites the arrays that before points
    // into.
    ASSERT_EQ(before.activeLODMask[1], 0);
    ASSERT_EQ(before.activeLODMask[2], 1);
    manager.RemoveLODGroup(1);
    EXPECT_EQ(manager.GetEntryCount(), 2u);
    EXPECT_FLOAT_EQ(manager.GetSelectionData(1).worldSize, 4.0f);
    // A tenth of a millisecond keeps the record from being evaluated again, so a mask of 1 at
    // index 1 can only have been moved there from index 2.
    clock.Advance(0.0001);
    const LODDataArray after = manager.CalculateLODDataArray(OrthographicAt(3.0f), camera, 0.0f);
    EXPECT_EQ(after.groupCount, 2u);
    EXPECT_EQ(after.activeLODMask[1], 1) << "the moved group's state moved with it";
}

TEST_F(LODGroupManagerTest, ACameraRecordUnusedForLongerThanTheFadeDurationIsDropped)
{
    manager.SetCrossFadeAnimationDuration(0.5f);
    Cull(OrthographicAt(1.0f));
    // The record was last used at the current clock time, so it has been idle for 0 seconds and
    // stays. The 0.6 s that follow exceed the fade duration of 0.5 s.
    manager.GarbageCollectCameraLODData();
    EXPECT_EQ(manager.GetCameraLODDataCount(), 1u);
    clock.Advance(0.6);
    manager.GarbageCollectCameraLODData();
    EXPECT_EQ(manager.GetCameraLODDataCount(), 0u);
    // Makes the record anew, so that the explicit removal has something to remove.
    Cull(OrthographicAt(1.0f));
    manager.DestroyCameraLODData(camera);
    EXPECT_EQ(manager.GetCameraLODDataCount(), 0u);
}

TEST(LODFadeTest, ARenderersFadeFollowsTheLevelsItBelongsTo)
{
    struct Case
    {
        const char* name;
        uint8_t groupMask;
        float fade;
        uint32_t rendererMask;
        float expected;
    } cases[] = {
        {"not in a group", 0b01, 0.3f, 0, kLODFadeDisabled},
        {"one level, percentage", 0b10, 0.3f, 0b10, -0.3f},
        {"one level, disabled fade", 0b10, -1.0f, 0b10, 0.0f},
        {"three levels", 0b111, 0.3f, 0b01, kLODFadeDisabled},
        {"in both levels", 0b11, 0.3f, 0b11, kLODFadeDisabled},
        {"no level", 0, 0.3f, 0b01, kLODFadeDisabled},
        {"the finer level", 0b0110, 0.3f, 0b0010, 0.3f},
        {"the coarser level", 0b0110, 0.3f, 0b0100, 0.7f},
        {"near 0", 0b11, 0.00001f, 0b01, 0.0001f},
        {"near a half, below", 0b11, 0.5f, 0b01, 0.4999f},
        {"near a half, above", 0b11, 0.50001f, 0b01, 0.5001f},
        {"near 1", 0b11, 1.0f, 0b01, 0.9999f},
    };
    for (const Case& c : cases)
    {
        // Element 0 stands for the reserved entry, so the group under test sits at index 1 as it
        // would in a manager.
        const uint8_t masks[2] = {0, c.groupMask};
        const float fades[2] = {0.0f, c.fade};
        // The tolerance is far below the margin of 0.0001, so a value left at exactly 0, 0.5 or 1
        // would fail.
        EXPECT_NEAR(LODGroupManager::CalculateLODFade(1, c.rendererMask, masks, fades), c.expected, 1e-6f) << c.name;
    }
}
} // namespace
