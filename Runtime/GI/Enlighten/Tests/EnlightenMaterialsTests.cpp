// The material step of realtime GI without a device: a renderer's emission set as a colour
// reaches the kit's copy of the system's buffers and lights the next tick, bad colours and
// renderers outside GI are refused, and the buffers a queued SetAlbedoData still reads are
// never rewritten before the queue is flushed (once).
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace EnlightenMaterialsTests
{
constexpr int kPanelID = 4242;
constexpr int kWallID = 4343;

class EnlightenMaterialsTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        scene.Start();
        // One system of two clusters: the panel's material on cluster 0, the wall's on cluster 1;
        // cluster 0 passes a tenth of its light to cluster 1 each bounce.
        scene.AddAtlas(8);
        gitool::SystemSpec spec;
        spec.width = spec.height = 4;
        spec.clusters = 2;
        spec.clusterMaterials = {PanelHash(), WallHash()};
        scene.AddSystem(1, 0, 0, 0, spec);
        EnlightenSystemInformation& system = scene.Mapping().Systems()[0];
        system.rendererIndex = 0;
        system.rendererSize = 2;
        for (const auto& [id, hash] : {std::pair{kPanelID, PanelHash()}, std::pair{kWallID, WallHash()}})
        {
            EnlightenRendererInformation info;
            info.renderer.SetInstanceID(id);
            info.systemId = 0;
            info.instanceHash = hash;
            scene.Mapping().Renderers().push_back(info);
        }
        scene.Mapping().BuildRemapTables();
        scene.Sync();
        scene.SetUniformEnvironment(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        scene.Stop();
        CameraTest::TearDown();
    }
    static Hash128 PanelHash() { return Hash128(77, 1); }
    static Hash128 WallHash() { return Hash128(78, 1); }
    Enlighten::CpuSystem* KitSystem() const
    {
        return scene.manager->FindRuntimeSystem(Hash128ToGuid(GIRuntimeTesting::InputHash(1)));
    }
    void SolveSynchronously()
    {
        scene.manager->SetSynchronousMode(true);
        scene.manager->Update();
    }

    GIRuntimeTesting::GIRuntimeScene scene;
};

TEST_F(EnlightenMaterialsTest, AFastEmissionChangeReachesTheKitAndLightsTheNextTick)
{
    SolveSynchronously();
    Enlighten::CpuSystem* system = KitSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetClusterRadiosity()[1], 0.0f) << "dark before";

    // sRGB 0.5 green is linear 0.214.
    ASSERT_TRUE(scene.manager->FastUpdateEmissive(kPanelID, ColorRGBAf(0.0f, 0.5f, 0.0f, 1.0f)));
    SolveSynchronously();
    const std::vector<uint16_t>& emission = system->GetEmissiveColours();
    ASSERT_EQ(emission.size(), 8u) << "the kit took the buffer";
    EXPECT_EQ(emission[0], 0);
    EXPECT_NEAR(emission[1] / 4096.0f, GIGammaToLinear(0.5f), 1.0f / 4096.0f);
    EXPECT_EQ(emission[4 + 1], 0) << "the wall's cluster keeps its rendered (black) emission";
    EXPECT_NEAR(system->GetClusterRadiosity()[0 * 3 + 1], GIGammaToLinear(0.5f), 1e-3f) << "this tick emits";
    SolveSynchronously();
    EXPECT_GT(system->GetClusterRadiosity()[1 * 3 + 1], 0.0f) << "and the next bounces it to the wall";
    EXPECT_EQ(system->GetClusterRadiosity()[1 * 3 + 0], 0.0f);
}

TEST_F(EnlightenMaterialsTest, ColoursThatAreNotFiniteAndRenderersOutsideGIAreRefused)
{
    CapturedLog log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(scene.manager->FastUpdateEmissive(kPanelID, ColorRGBAf(nan, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(log.Count("GI: the emission colour of renderer 4242 is not finite; it is not sent."), 1u) << log.Text();
    EXPECT_FALSE(scene.manager->FastUpdateEmissive(9999, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f))) << "not in the mapping";
    // A renderer whose instance hash is none of the system's materials.
    scene.Mapping().Renderers()[1].instanceHash = Hash128(5, 5);
    EXPECT_FALSE(scene.manager->FastUpdateEmissive(kWallID, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(scene.manager->GetAlbedoFlushCount(), 0);
}

// The kit copies the buffers when SetAlbedoData runs on its command thread: rewriting them
// while it is queued would race (TSan runs this) and could hand the kit half of each colour.
TEST_F(EnlightenMaterialsTest, ThreadedEmissionChangesFlushOnceBeforeRewritingBuffersTheKitHasNotCopied)
{
    scene.manager->SetSynchronousMode(false);
    ASSERT_TRUE(scene.manager->GetUpdateManager()->IsWorkerThreadRunning());
    ASSERT_TRUE(scene.manager->FastUpdateEmissive(kPanelID, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(scene.manager->GetAlbedoFlushCount(), 0) << "nothing queued yet";
    scene.manager->Update();
    // SetAlbedoData is queued now; the next rewrite waits for it, and one flush covers the rest.
    ASSERT_TRUE(scene.manager->FastUpdateEmissive(kPanelID, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f)));
    EXPECT_EQ(scene.manager->GetAlbedoFlushCount(), 1);
    ASSERT_TRUE(scene.manager->FastUpdateEmissive(kPanelID, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)));
    EXPECT_EQ(scene.manager->GetAlbedoFlushCount(), 1) << "flushed once";
    scene.manager->GetUpdateManager()->FinishTick();
    scene.manager->Update();
    scene.manager->GetUpdateManager()->FinishTick();
    scene.manager->GetUpdateManager()->FlushCommands();
    const std::vector<uint16_t>& emission = KitSystem()->GetEmissiveColours();
    ASSERT_EQ(emission.size(), 8u);
    EXPECT_EQ(emission[0], 0);
    EXPECT_EQ(emission[1], 4096) << "the last colour";
    EXPECT_EQ(emission[2], 0);
}
} // namespace EnlightenMaterialsTests
