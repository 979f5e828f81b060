// The light stage of the realtime GI runtime: which lights reach the kit, under which hash, and
// the records they travel as.
#include "Platform/GI/Testing/CommandJournal.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/GI/GIHashing.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace EnlightenLightsTests
{
// Holds a runtime scene with one atlas and one system, solved synchronously unless a test turns
// that off. Tests add lights as game objects and read what reached the kit from a command journal.
class EnlightenLightsTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        scene.Start();
        scene.settings->GetGISettings().m_EnableRealtimeLightmaps = true;
        scene.AddAtlas(16);
        scene.AddSystem(1, 0, 0, 0);
        scene.Sync();
        scene.manager->SetSynchronousMode(true);
    }
    void TearDown() override
    {
        scene.Stop();
        CameraTest::TearDown();
    }
    Light& MakeLight(LightType type, const char* name = "light")
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Light", nullptr);
        Light& light = *go.QueryComponent<Light>();
        light.SetType(type);
        // Marks the light as realtime only, so that the realtime stage picks it up.
        light.GetLightData().m_Lightmapping = kLightmappingRealtimeOnly;
        return light;
    }
    GIRuntimeTesting::GIRuntimeScene scene;
};

TEST_F(EnlightenLightsTest, ALightWithoutBounceIsNeverSentAndIsSentUnderItsNewHashOnceItBounces)
{
    Light& light = MakeLight(kLightPoint);
    light.SetBounceIntensity(0.0f);
    Enlighten::CommandJournal journal;
    scene.manager->Update();
    EXPECT_EQ(journal.Count("UpdateLight"), 0u);
    EXPECT_EQ(scene.manager->GetSentLightCount(), 1u) << "tracked, so it is not looked at again while unchanged";
    scene.manager->Update();
    EXPECT_EQ(journal.Count("UpdateLight"), 0u);

    light.SetBounceIntensity(1.0f);
    scene.manager->Update();
    EXPECT_EQ(journal.Count("UpdateLight"), 1u);
    // Without bounce the light was tracked under its hash but never sent. The new hash still
    // retires the old one, so a removal is issued for a light that had no UpdateLight.
    EXPECT_EQ(journal.Count("RemoveLight"), 1u) << "the old hash goes";
    EXPECT_EQ(scene.manager->GetSentLightCount(), 1u);
}

TEST_F(EnlightenLightsTest, TurningRealtimeOffRemovesEveryLightAndAreaLightsAreIgnored)
{
    MakeLight(kLightPoint, "a");
    MakeLight(kLightDirectional, "b");
    MakeLight(kLightArea, "area");
    Enlighten::CommandJournal journal;
    scene.manager->Update();
    EXPECT_EQ(journal.Count("UpdateLight"), 2u);

    // Cleared so that the removals below are counted apart from the two sends.
    journal.Clear();
    scene.settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    // Runs the light stage directly, so the removals are seen with realtime lightmaps switched
    // off.
    scene.manager->UpdateLightsForTests();
    EXPECT_EQ(journal.Count("RemoveLight"), 2u);
    EXPECT_EQ(scene.manager->GetSentLightCount(), 0u);
}

TEST_F(EnlightenLightsTest, KitRecordsCarryTheSpotAnglesTheLinearColourAndTheDirection)
{
    Light& spot = MakeLight(kLightSpot);
    spot.SetSpotAngle(90.0f);
    // Each channel falls on a different part of the gamma curve: 0.5 gives about 0.214, 1 stays 1
    // and 2 gives about 4.59. Intensity and bounce are both 1, so they leave these values as they
    // are.
    spot.SetColor(ColorRGBAf(0.5f, 1.0f, 2.0f, 1.0f));
    spot.SetIntensity(1.0f);
    spot.SetBounceIntensity(1.0f);
    spot.SetRange(7.0f);
    spot.GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    Enlighten::KitLight kit;
    const Hash128 hash = ComputeHashForLight(spot);
    ASSERT_TRUE(EnlightenRuntimeManager::BuildKitLight(hash, spot, kit));
    EXPECT_EQ(kit.type, Enlighten::LIGHT_TYPE_SPOT);
    EXPECT_FLOAT_EQ(kit.spot.outerAngle, 3.14159265f / 2.0f);
    // Half of 90 degrees has a tangent of 1, so the inner half-angle's tangent is 0.71875 itself,
    // and the full inner angle is about 71.4 degrees.
    EXPECT_FLOAT_EQ(kit.spot.innerAngle, 2.0f * std::atan(0.71875f));
    EXPECT_FLOAT_EQ(kit.spot.colour[0], std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_FLOAT_EQ(kit.spot.colour[1], 1.0f);
    EXPECT_FLOAT_EQ(kit.spot.colour[2], std::pow(2.0f, 2.2f));
    EXPECT_FLOAT_EQ(kit.spot.direction[2], 1.0f) << "unrotated: +Z";
    EXPECT_FLOAT_EQ(kit.spot.position[1], 2.0f);
    EXPECT_EQ(kit.spot.range, 7.0f);
    EXPECT_EQ(kit.guid, Hash128ToGuid(hash));
    EXPECT_FALSE(kit.info.isDirectional);

    Light& point = MakeLight(kLightPoint);
    ASSERT_TRUE(EnlightenRuntimeManager::BuildKitLight(ComputeHashForLight(point), point, kit));
    float direction[4];
    GetEnlightenLightDirection(point, direction);
    // A sum of squares is zero only if all three components are, so a point light has no direction
    // at all.
    EXPECT_EQ(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2], 0.0f);

    Light& sun = MakeLight(kLightDirectional);
    ASSERT_TRUE(EnlightenRuntimeManager::BuildKitLight(ComputeHashForLight(sun), sun, kit));
    EXPECT_EQ(kit.type, Enlighten::LIGHT_TYPE_DIRECTIONAL);
    EXPECT_TRUE(kit.info.isDirectional);
    EXPECT_EQ(kit.directional.flags, -1);
}

TEST_F(EnlightenLightsTest, ANonFiniteLightIsNotSentAndWarnsOnce)
{
    Light& light = MakeLight(kLightPoint);
    light.SetRange(std::numeric_limits<float>::infinity());
    CapturedLog log;
    Enlighten::CommandJournal journal;
    scene.manager->Update();
    // Switching realtime off empties the set of tracked lights, so the light is examined afresh
    // when it comes back on. It must be turned down a second time without a second warning.
    scene.settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    scene.manager->UpdateLightsForTests();
    scene.settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    scene.manager->Update();
    EXPECT_EQ(journal.Count("UpdateLight"), 0u);
    EXPECT_EQ(log.Count("not finite"), 1u) << log.Text();
}

// A synchronous solve counts every system down to no pending update; once the mode is off the
// systems must be solved each tick again, or a light changed afterwards stays as it was.
TEST_F(EnlightenLightsTest, ALightChangedAfterASynchronousSolveReachesTheSystemInTheNormalMode)
{
    Light& sun = MakeLight(kLightDirectional);
    // A quarter turn about X takes the light's +Z direction to -Y, straight down.
    sun.GetGameObjectPtr()->QueryComponent<Transform>()->SetRotation(
        Quaternionf(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f)));
    sun.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    sun.SetIntensity(1.0f);
    scene.manager->Update();
    const Enlighten::CpuSystem* system =
        scene.manager->FindRuntimeSystem(Hash128ToGuid(GIRuntimeTesting::InputHash(1)));
    ASSERT_NE(system, nullptr);
    // One cluster with three channels; index 0 is red and index 1 is green.
    ASSERT_EQ(system->GetClusterRadiosity().size(), 3u);
    // Straight down onto an up-facing cluster of the default albedo 0.5.
    EXPECT_NEAR(system->GetClusterRadiosity()[0], 0.5f, 0.01f);

    scene.manager->SetSynchronousMode(false);
    sun.SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Outside synchronous mode one Update need not finish the solve, so several frames run.
    // FinishTick and FlushCommands then follow, so that the results are in before the radiosity is
    // read.
    for (int frame = 0; frame < 4; ++frame)
        scene.manager->Update();
    scene.manager->GetUpdateManager()->FinishTick();
    scene.manager->GetUpdateManager()->FlushCommands();
    EXPECT_NEAR(system->GetClusterRadiosity()[0], 0.0f, 0.01f) << "red is gone";
    EXPECT_NEAR(system->GetClusterRadiosity()[1], 0.5f, 0.01f);
}

TEST(EnlightenFalloffTable, FollowsTheEnginesAttenuationBetweenItsReservedEnds)
{
    Enlighten::InputLightFalloffTable table;
    // Kept from before the call because ComputeFalloffTable must leave the last entry as it was.
    // It zeroes the first two and fills 2 to 14 from the engine's attenuation.
    const float last = table.values[15];
    EnlightenRuntimeManager::ComputeFalloffTable(table);
    EXPECT_EQ(table.values[0], 0.0f);
    EXPECT_EQ(table.values[1], 0.0f);
    for (int i = 2; i < 15; ++i)
        EXPECT_FLOAT_EQ(table.values[i],
                        LightAttenuateNormalized(Enlighten::InputLightFalloffTable::g_TableSampleIndices[i]))
            << i;
    EXPECT_EQ(table.values[15], last);
    // Entries 0 and 1 hold 0, yet a distance of 0 has to give full strength, so Evaluate cannot
    // take its answer there from those two entries.
    EXPECT_FLOAT_EQ(table.Evaluate(0.0f, 10.0f), 1.0f) << "full at the light";
    EXPECT_EQ(table.Evaluate(10.0f, 10.0f), 0.0f);
    EXPECT_EQ(table.Evaluate(1.0f, 0.0f), 0.0f);
    // A range of zero or NaN gives no light, so neither can spread a NaN into the solve.
    EXPECT_EQ(table.Evaluate(1.0f, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
} // namespace EnlightenLightsTests
