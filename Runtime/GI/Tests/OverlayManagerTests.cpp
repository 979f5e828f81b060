// The GI overlay's selection and layout: stepping through instances wraps both ways, skipping
// systems walks to the next different system, a terrain split into chunk systems is listed
// once, a mode change drops the selection, and the overlay's rectangle follows the screen.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/Terrain.h"

#include <gtest/gtest.h>

#include <vector>

namespace OverlayManagerTests
{
// Installs a fresh LightmapSettings as the current manager, so a test can fill its scene mapping
// and the overlay code finds the instances there without being handed them.
class OverlayManagerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last; the settings pointer is put into the
        // manager context and taken out again in between.
        CameraTest::SetUp();
        settings = ObjectTransferTesting::Produce<LightmapSettings>();
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        CameraTest::TearDown();
    }
    // Returns a reference, so what a test adds goes straight into the installed settings.
    EnlightenSceneMapping& Mapping() { return settings->GetEnlightenSceneMapping(); }
    // Systems with these hash ids, one renderer entry each (instance ID 100 + i).
    void OneEntryPerSystem(const std::vector<uint64_t>& systems)
    {
        for (size_t i = 0; i < systems.size(); ++i)
        {
            EnlightenSystemInformation system;
            // A system owns a run of renderer entries given by start and length. Here system i
            // owns just entry i, so entry indices and system indices agree.
            system.rendererIndex = static_cast<unsigned>(i);
            system.rendererSize = 1;
            // The second word is 9 throughout, so a test can name system n as Hash128(n, 9).
            system.inputSystemHash = Hash128(systems[i], 9);
            Mapping().Systems().push_back(system);
            EnlightenRendererInformation entry;
            entry.renderer.SetInstanceID(100 + static_cast<int>(i));
            entry.systemId = static_cast<int>(i);
            Mapping().Renderers().push_back(entry);
        }
        // Built last because the tables are derived from the systems and renderers; entries added
        // afterwards would not be in them.
        Mapping().BuildRemapTables();
    }
    LightmapSettings* settings = nullptr;
    OverlayManager overlay;
};

TEST_F(OverlayManagerTest, SteppingThroughInstancesWrapsBothWays)
{
    OneEntryPerSystem({1, 2, 3, 4, 5});
    // A new overlay starts at index 0, so three steps end on 3.
    overlay.DoCycleSkipInstances(3);
    EXPECT_EQ(overlay.GetCurrentIndex(), 3);
    overlay.DoCycleSkipInstances(4);
    EXPECT_EQ(overlay.GetCurrentIndex(), 2) << "3 + 4 wraps to 2";
    // Index 2 is the third system in the list, the one with hash word 3. The hash has to move
    // along with the index.
    EXPECT_EQ(overlay.GetSystemHash(), Hash128(3, 9));
    overlay.DoCycleSkipInstances(-2);
    EXPECT_EQ(overlay.GetCurrentIndex(), 0);
    overlay.DoCycleSkipInstances(-1);
    EXPECT_EQ(overlay.GetCurrentIndex(), 4) << "-1 from 0 is the last";
    // 4 + 12 = 16, and 16 modulo 5 is 1: the walk goes round more than once.
    overlay.DoCycleSkipInstances(12);
    EXPECT_EQ(overlay.GetCurrentIndex(), 1) << "steps beyond the count wrap";
    EXPECT_EQ(overlay.GetSelectedInstanceID(), 0) << "entries whose objects do not resolve select none";
}

TEST_F(OverlayManagerTest, SkippingSystemsWalksToTheNextDifferentSystemAndStopsWhenThereIsNone)
{
    // Entries 0 and 1 belong to system 1, entry 2 to system 2, entries 3 and 4 to system 3.
    OneEntryPerSystem({1, 1, 2, 3, 3});
    // A step of zero stays on the first entry but leaves its system hash selected, which the skips
    // below compare against.
    overlay.DoCycleSkipInstances(0);
    ASSERT_EQ(overlay.GetSystemHash(), Hash128(1, 9));
    // Entry 1 has the same hash as entry 0 and is passed over, so the walk stops at 2.
    overlay.DoCycleSkipSystems(1);
    EXPECT_EQ(overlay.GetCurrentIndex(), 2);
    // The first skip goes from 2 to 3. The second passes 4, which is still system 3, and wraps to
    // 0.
    overlay.DoCycleSkipSystems(2);
    EXPECT_EQ(overlay.GetCurrentIndex(), 0) << "to system 3, then wrapping to system 1";
    // Going back from 0 reaches 4, which already differs, so the walk ends on the last entry of
    // that system and not on its first.
    overlay.DoCycleSkipSystems(-1);
    EXPECT_EQ(overlay.GetCurrentIndex(), 4) << "backwards to the last of system 3";

    OverlayManager single;
    // OneEntryPerSystem appends and numbers its entries from 0, so the old mapping has to go
    // before it is filled again.
    Mapping().Clear();
    OneEntryPerSystem({7, 7});
    single.DoCycleSkipInstances(0);
    single.DoCycleSkipSystems(1);
    EXPECT_EQ(single.GetCurrentIndex(), 0) << "no other system: the walk comes back and stops";
}

TEST_F(OverlayManagerTest, ATerrainSplitIntoChunkSystemsIsListedOnce)
{
    Orvane::GameObject& go = CreateGameObject("terrain", "Transform", "Terrain", nullptr);
    Terrain* terrain = go.QueryComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    // Two chunk systems, each naming the terrain; then a mesh's system.
    for (int s = 0; s < 3; ++s)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<unsigned>(s);
        system.rendererSize = 1;
        system.inputSystemHash = Hash128(static_cast<uint64_t>(s + 1), 9);
        Mapping().Systems().push_back(system);
        EnlightenRendererInformation entry;
        // The first two systems name the same terrain. 555 stands for the mesh and must be listed
        // by its ID even though no object was created for it.
        entry.renderer.SetInstanceID(s < 2 ? terrain->GetInstanceID() : 555);
        entry.systemId = s;
        Mapping().Renderers().push_back(entry);
    }
    EnlightenTerrainChunksInformation chunks;
    // The chunks cover 2 × 1 = 2 systems starting at 0, that is systems 0 and 1. System 2 lies
    // outside the range.
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    Mapping().TerrainChunks().push_back(chunks);
    Mapping().BuildRemapTables();
    dynamic_array<OverlayManager::Instance> instances;
    OverlayManager::GetLightmapInstances(instances);
    // Three renderer entries give two instances. The terrain keeps the hash of its first chunk
    // system, and the mesh follows it.
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0].instanceID, terrain->GetInstanceID());
    EXPECT_EQ(instances[0].systemHash, Hash128(1, 9));
    EXPECT_EQ(instances[1].instanceID, 555);
    DestroyObjectHighLevel(&go);
}

TEST_F(OverlayManagerTest, ChangingTheCycleModeDropsTheSelectionAndTheTimerStepsOncePerInterval)
{
    OneEntryPerSystem({1, 2, 3});
    // Moves off index 0 first, so that dropping the selection can be seen.
    overlay.DoCycleSkipInstances(2);
    // The interval counts from the time given here, so the first step is due at 12.
    overlay.SetCycleMode(true, 10.0);
    EXPECT_EQ(overlay.GetCurrentIndex(), 0) << "starts again at the first instance";
    EXPECT_EQ(overlay.GetSystemHash(), Hash128(1, 9));
    overlay.StepTimer(11.0);
    EXPECT_EQ(overlay.GetCurrentIndex(), 0) << "the interval is 2 s";
    // 2.5 s have passed since 10, which is one step and not two.
    overlay.StepTimer(12.5);
    EXPECT_EQ(overlay.GetCurrentIndex(), 1);
    overlay.SetCyclePaused(true);
    // 7.5 s after the last step would be more than enough to advance if the overlay were not
    // paused.
    overlay.StepTimer(20.0);
    EXPECT_EQ(overlay.GetCurrentIndex(), 1) << "paused";
    // Leaving cycle mode selects nothing: the hash goes back to its default value.
    overlay.SetCycleMode(false, 20.0);
    EXPECT_EQ(overlay.GetSystemHash(), Hash128());
}

TEST(OverlayManagerLayout, TheOverlayFitsTheScreenKeepingTheTexturesAspect)
{
    // At scale 1 the room is the screen less 10 each way, 1014 × 758. A 2:1 texture is bound by
    // width (1014 / 2 = 507), a 1:2 texture by height (758 / 2 = 379). Scale 0 means the texture's
    // own size, with an amber frame. A texture without width, or a screen smaller than the margin,
    // gives an empty layout.
    struct Case
    {
        int screenW, screenH, textureW, textureH;
        float scale;
        int width, height;
        bool amber;
    } cases[] = {
        {1024, 768, 256, 128, 1.0f, 1014, 507, false},
        {1024, 768, 128, 256, 1.0f, 379, 758, false},
        {1024, 768, 256, 128, 0.0f, 256, 128, true},
        {1024, 768, 256, 128, 0.5f, 506, 253, false},
        {1024, 768, 0, 128, 1.0f, 0, 0, false},
        {8, 8, 256, 128, 1.0f, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        const OverlayManager::Layout layout =
            OverlayManager::ComputeLayout(c.screenW, c.screenH, c.textureW, c.textureH, c.scale);
        EXPECT_EQ(layout.width, c.width) << c.textureW << "x" << c.textureH << " at " << c.scale;
        EXPECT_EQ(layout.height, c.height) << c.textureW << "x" << c.textureH << " at " << c.scale;
        // For an empty layout only the zero size is promised; the frame is not checked.
        if (c.width == 0)
            continue;
        // The frame starts at 4 and is one texel thick, so the texture begins at 5 and the frame
        // is 2 larger in each direction.
        EXPECT_EQ(layout.frameX, 4);
        EXPECT_EQ(layout.frameY, 4);
        EXPECT_EQ(layout.frameWidth, c.width + 2);
        EXPECT_EQ(layout.frameHeight, c.height + 2);
        // Amber is told from the other frame colour by its low blue.
        EXPECT_EQ(layout.frameColour.b < 0.5f, c.amber);
    }
}
} // namespace OverlayManagerTests
