// The realtime GI runtime over the kit: syncing a scene loads its systems and probe sets into
// the kit and drops them again, atlases are shared and released, the solve lights texels and
// probes from the environment, and the CPU budget decides the worker count.
#include "Platform/GI/Testing/CommandJournal.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace EnlightenRuntimeManagerTests
{
using GIRuntimeTesting::DecodeRGBM;

// Each test gets its own scene with a live GI manager. A test first fills the scene mapping with
// AddAtlas, AddSystem and AddProbes, then calls Sync to bring the kit in line with it, and then
// Update to solve. Content added after a Sync therefore needs another Sync before it can show up
// in the counts, the coefficients or the atlas.
class EnlightenRuntimeManagerTest : public CameraTest
{
protected:
    // The camera fixture comes up before the GI scene and TearDown goes the other way round, so
    // the scene runs only while the base fixture is alive.
    void SetUp() override
    {
        CameraTest::SetUp();
        scene.Start();
    }
    void TearDown() override
    {
        scene.Stop();
        CameraTest::TearDown();
    }
    // Two systems side by side in one 16-texel atlas.
    void TwoSystemsInOneAtlas()
    {
        scene.AddAtlas(16);
        // The arguments are id, atlas index and the x, y corner, with a default size of 4. System
        // 1 covers x 0 to 3, y 0 to 3 and system 2 covers x 8 to 11, y 4 to 7; tests below count
        // and address texels by these rectangles.
        scene.AddSystem(1, 0, 0, 0);
        scene.AddSystem(2, 0, 8, 4);
    }
    // In synchronous mode one Update solves and publishes before it returns, so the caller can
    // read pixels and probes at once. The mode stays on for the rest of the test.
    void SolveSynchronously()
    {
        scene.manager->SetSynchronousMode(true);
        scene.manager->Update();
    }

    GIRuntimeTesting::GIRuntimeScene scene;
};

TEST_F(EnlightenRuntimeManagerTest, ASyncLoadsTheScenesSystemsAndProbeSetsAndASecondSyncIssuesNothing)
{
    TwoSystemsInOneAtlas();
    scene.AddProbes({2, 3});
    // The journal has to exist before the Sync for the AddSystem and AddProbeSet commands to be
    // counted.
    Enlighten::CommandJournal journal;
    scene.Sync();
    EXPECT_EQ(scene.manager->GetRuntimeSystemCount(), 2u);
    EXPECT_EQ(scene.manager->GetRuntimeProbeSetCount(), 2u);
    // One coefficient entry per probe across both sets, 2 + 3 = 5, which makes index 4 in the
    // lookup below the last valid probe.
    EXPECT_EQ(scene.manager->GetPendingCoefficients().size(), 5u);
    EXPECT_EQ(journal.Count("AddSystem"), 2u);
    EXPECT_EQ(journal.Count("AddProbeSet"), 2u);
    EXPECT_EQ(scene.manager->GetSystemHash(Hash128ToGuid(GIRuntimeTesting::InputHash(2))),
              GIRuntimeTesting::RadiosityHash(2));
    // The light probes read the realtime coefficients from the manager's array.
    SphericalHarmonicsL2 probe;
    EXPECT_TRUE(scene.probes->GetCombinedProbe(4, 1.0f, probe));

    // Emptied so that the comparison below sees the commands of the second Sync alone.
    journal.Clear();
    scene.Sync();
    EXPECT_EQ(journal.Names(), std::vector<std::string>()) << "equal combined hashes: nothing to tell the kit";
}

TEST_F(EnlightenRuntimeManagerTest, ASceneWithoutProbesStillGetsItsSystems)
{
    TwoSystemsInOneAtlas();
    scene.Sync();
    EXPECT_EQ(scene.manager->GetRuntimeSystemCount(), 2u);
    EXPECT_EQ(scene.manager->GetPendingCoefficients().size(), 0u);
}

TEST_F(EnlightenRuntimeManagerTest, AMissingFileIsLoggedOnceAndTheOtherSystemsRun)
{
    scene.AddAtlas(16);
    scene.AddSystem(1, 0, 0, 0);
    // The "vis" argument picks the file that is missing for system 2. Systems 1 and 3 lie on
    // either side of it in the atlas, so a failure that stopped the loading early would also cost
    // system 3.
    scene.AddSystem(2, 0, 4, 0, 4, false, "vis");
    scene.AddSystem(3, 0, 8, 0);
    CapturedLog log;
    scene.Sync();
    EXPECT_EQ(log.Count("Failed loading Enlighten system data for hash: 0x" +
                        Hash128ToString(GIRuntimeTesting::RadiosityHash(2))),
              1u)
        << log.Text();
    EXPECT_EQ(scene.manager->GetRuntimeSystemCount(), 2u);
    EXPECT_EQ(scene.manager->FindRuntimeSystem(Hash128ToGuid(GIRuntimeTesting::InputHash(2))), nullptr);
    EXPECT_EQ(scene.manager->GetRadiosityDataManager().GetSystemData(GIRuntimeTesting::RadiosityHash(2)), nullptr)
        << "nothing half-loaded stays: the next sync tries again";
    scene.manager->SetSynchronousMode(true);
    scene.SetUniformEnvironment(0.5f, 0.5f, 0.5f);
    scene.manager->Update();
    const std::vector<uint8_t> pixels = scene.AtlasPixels(0, 0);
    ASSERT_EQ(pixels.size(), 16u * 16u * 4u);
    // The index is (row * 16 + x) * 4 + 3, the alpha byte, which holds the RGBM multiplier: zero
    // there means black whatever the colour bytes are. In row 0, x = 9 is inside system 3 (8 to
    // 11) and x = 5 inside system 2 (4 to 7).
    EXPECT_NE(pixels[(0 * 16 + 9) * 4 + 3], 0) << "system 3 is lit";
    EXPECT_EQ(pixels[(0 * 16 + 5) * 4 + 3], 0) << "system 2's rectangle stays black";
}

TEST_F(EnlightenRuntimeManagerTest, DataWhoseBlocksDisagreeFailToAllocateAndStayOutOfTheKit)
{
    scene.AddAtlas(16);
    scene.AddSystem(1, 0, 0, 0);
    gitool::SystemSpec& bad = scene.AddSystem(2, 0, 8, 0);
    // The radiosity core claims more clusters than the input workspace has.
    std::vector<uint8_t> core = gitool::SystemFileBytes(bad, "rsc.neo");
    const int32_t clusters = 99;
    // Patches the count in place at byte 32 of the file image. memcpy is used because a byte
    // vector must not be written through an int32_t pointer.
    std::memcpy(core.data() + 8 + 16 + 8, &clusters, sizeof(clusters));
    // Stored under the same hash, so the manager loads this file in place of the good one. The
    // file can be read, which is why the failure appears when the system is allocated and not as
    // the "Failed loading" message of the previous test.
    ASSERT_TRUE(gitool::WriteHashedFile(scene.folder, bad.radiosityHash, "rsc.neo", core));
    CapturedLog log;
    scene.Sync();
    // Both repairs of the sync try it: against the scene's systems, then against the loaded data.
    EXPECT_EQ(log.Count("Error adding Enlighten system " + Hash128ToString(bad.radiosityHash) +
                        ": Failed to allocate system."),
              2u)
        << log.Text();
    EXPECT_EQ(scene.manager->GetRuntimeSystemCount(), 1u);
    EXPECT_EQ(scene.Atlas(0)->m_UseCount.load(), 1) << "the refused system holds no share of the atlas";
}

TEST_F(EnlightenRuntimeManagerTest, TheCpuBudgetGivesTheWorkerCountAndAChangeRebuildsTheManager)
{
    const struct
    {
        // The usage is a percentage of the processors, and the result stays between 1 and the
        // processor count: 50% of 4 gives 2 and 30% of 10 gives 3, while 0% and -20% still give
        // one worker and 150% of 4 stops at 4.
        int usage, processors, threads;
    } table[] = {{25, 4, 1}, {50, 4, 2}, {0, 4, 1}, {150, 4, 4}, {100, 3, 3}, {-20, 8, 1}, {30, 10, 3}};
    for (const auto& row : table)
    {
        scene.settings->SetRuntimeCPUUsage(row.usage);
        EXPECT_EQ(EnlightenRuntimeManager::ComputeThreadCount(row.processors), row.threads)
            << row.usage << "% of " << row.processors;
    }
    // Takes the settings out of the context to reach the default of 25%, so 8 processors give 2.
    // They have to be put back before the scene is synced below.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    EXPECT_EQ(EnlightenRuntimeManager::ComputeThreadCount(8), 2) << "25% without settings";
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, scene.settings);

    TwoSystemsInOneAtlas();
    scene.settings->SetRuntimeCPUUsage(25);
    scene.Sync();
    HLRTManager* first = scene.manager->GetUpdateManager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene.manager->GetThreadCount(), 1);
    scene.settings->SetRuntimeCPUUsage(50);
    // The setter alone does not touch the running workers: Update compares the budget and rebuilds
    // the manager, which then has to receive both systems again without a new Sync.
    scene.manager->Update();
    EXPECT_EQ(scene.manager->GetThreadCount(), 2);
    EXPECT_EQ(scene.manager->GetUpdateManager()->GetProperties().m_ThreadGroup->GetNumThreads(), 2);
    EXPECT_EQ(scene.manager->GetRuntimeSystemCount(), 2u) << "the systems are added to the new manager";
}

TEST_F(EnlightenRuntimeManagerTest, WithRealtimeLightmapsOffUpdateDoesNothingAndSyncAddsNoMaterialPass)
{
    TwoSystemsInOneAtlas();
    scene.settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    scene.Sync();
    // Adding a system schedules its own materials; the all-materials pass of the sync is skipped.
    EXPECT_EQ(scene.manager->GetScheduledMaterialUpdateCount(), 2u);
    scene.manager->Update();
    EXPECT_EQ(scene.manager->GetUpdateCount(), 0u);
    // The flag is read on each Update, so switching it back takes effect on the next one, with no
    // Sync in between. The update count moves only for updates that did work.
    scene.settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    scene.manager->Update();
    EXPECT_EQ(scene.manager->GetUpdateCount(), 1u);
}

TEST_F(EnlightenRuntimeManagerTest, TwoSystemsShareAnAtlasAndItGoesOnTheUpdateAfterTheLastOneLeaves)
{
    TwoSystemsInOneAtlas();
    scene.Sync();
    DynamicOutputTextures* atlas = scene.Atlas(0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(scene.manager->GetAtlasCount(), 1u);
    // An irradiance-only system holds one share of its atlas, so two systems make a use count of
    // 2. The share count, not the mapping, decides how long the atlas lives.
    EXPECT_EQ(atlas->m_UseCount.load(), 2);
    Texture2D* irradiance = atlas->m_Textures[kDynamicTextureIrradiance];
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(irradiance->GetDataWidth(), 16);
    EXPECT_EQ(static_cast<Texture2D*>(atlas->m_Textures[kDynamicTextureDirectional]), nullptr)
        << "irradiance only: slot 0";
    EXPECT_EQ(scene.settings->GetDynamicGILightmapTextures(0).lightmap, irradiance->GetTextureID());
    EXPECT_EQ(scene.settings->GetDynamicGILightmapTextures(0).directionality, builtintex::GetBlackTextureID());

    // The second system leaves the scene.
    scene.Mapping().Systems().resize_uninitialized(1);
    scene.Sync();
    scene.manager->Update();
    EXPECT_EQ(scene.Atlas(0), atlas);
    EXPECT_EQ(atlas->m_UseCount.load(), 1);
    // Then the first: the next update releases the atlas and its textures.
    scene.Mapping().Systems().clear();
    scene.Mapping().SystemAtlases().clear();
    scene.Sync();
    EXPECT_EQ(scene.manager->GetRuntimeSystemCount(), 0u);
    // Sync has removed the last system, but the atlas with no users left is still listed: the
    // release happens in Update, not in Sync.
    EXPECT_EQ(scene.manager->GetAtlasCount(), 1u);
    // The ID is taken while the texture still exists. After the Update the pointer dangles, so the
    // check has to go through the object table by ID.
    const int textureID = irradiance->GetInstanceID();
    scene.manager->Update();
    EXPECT_EQ(scene.manager->GetAtlasCount(), 0u);
    EXPECT_EQ(Object::IDToPointer(textureID), nullptr);
}

TEST_F(EnlightenRuntimeManagerTest, ADirectionalSystemMakesSlotsOneAndTwoWithItsDirectionalityBlitted)
{
    scene.AddAtlas(8);
    // The system sits at x = 4, y = 2 with size 4 and fills x 4 to 7 and y 2 to 5. It touches the
    // atlas's right edge, so the inside test below needs no upper limit on x.
    gitool::SystemSpec& spec = scene.AddSystem(1, 0, 4, 2, 4, true);
    ASSERT_EQ(spec.rgbx[0], 128);
    scene.Sync();
    DynamicOutputTextures* atlas = scene.Atlas(0);
    ASSERT_NE(atlas, nullptr);
    for (int slot = 0; slot < kDynamicTextureTypeCount; ++slot)
        EXPECT_NE(static_cast<Texture2D*>(atlas->m_Textures[slot]), nullptr) << slot;
    // The use count goes by output textures and not by systems: this single directional system
    // takes two shares, where an irradiance-only one takes one.
    EXPECT_EQ(atlas->m_UseCount.load(), 2) << "two output textures";
    const std::vector<uint8_t> directionality = scene.AtlasPixels(0, kDynamicTextureDirectionality);
    ASSERT_EQ(directionality.size(), 8u * 8u * 4u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool inside = x >= 4 && y >= 2 && y < 6;
            const uint8_t* texel = &directionality[static_cast<size_t>((y * 8 + x) * 4)];
            // Byte 2 of each texel must be 255 inside the rectangle and 0 outside. Checking all 64
            // texels catches a copy that is shifted, flipped in y or spilled over the edge.
            EXPECT_EQ(texel[2], inside ? 255 : 0) << x << "," << y;
        }
}

TEST_F(EnlightenRuntimeManagerTest, AtlasIdsComeInAtlasOrderWithTheBlackFallbackAndAWarning)
{
    scene.AddAtlas(8);
    scene.AddAtlas(8);
    scene.AddSystem(1, 0, 0, 0);
    // The "rgb" argument leaves this system without its GI output. It is the only one in atlas 1,
    // so that atlas never gets a texture.
    scene.AddSystem(2, 1, 0, 0, 4, false, "rgb");
    CapturedLog log;
    scene.Sync();
    EXPECT_TRUE(log.Contains("GI output for inputsystem: " + Hash128ToString(GIRuntimeTesting::InputHash(2)) + " (" +
                             Hash128ToString(GIRuntimeTesting::RadiosityHash(2)) + ") is missing."))
        << log.Text();
    Texture2D* first = scene.Atlas(0)->m_Textures[0];
    EXPECT_EQ(scene.settings->GetDynamicGILightmapTextures(0).lightmap, first->GetTextureID());
    // Atlas 1 still takes up its entry, with black in it. If it were skipped, the entries of later
    // atlases would move down and no longer match the atlas indices.
    EXPECT_EQ(scene.settings->GetDynamicGILightmapTextures(1).lightmap, builtintex::GetBlackTextureID());
}

TEST_F(EnlightenRuntimeManagerTest, AnOutputPastItsAtlasGetsNoPixelsAndOneError)
{
    scene.AddAtlas(8);
    // The system starts at x = 6 and is 4 wide, so it would reach x = 10 in an atlas of 8.
    scene.AddSystem(1, 0, 6, 0);
    CapturedLog log;
    scene.Sync();
    scene.manager->Prepare();
    // The update manager's worker adds the system and asks for its atlas share: the error comes
    // from that thread, once the queued commands have run.
    scene.manager->GetUpdateManager()->FlushCommands();
    EXPECT_EQ(log.Count("does not fit its 8 texel atlas"), 1u) << log.Text();
    EXPECT_EQ(scene.manager->GetAtlasCount(), 0u);
    // A solve must still run to its end with a system that has no pixels to write to.
    SolveSynchronously();
}

// Light that is equal from all directions has no direction, so each texel shows exactly the
// environment colour and the probes keep only their constant term. Both paths are compared with
// the same three numbers, which ties their scales together.
TEST_F(EnlightenRuntimeManagerTest, AUniformEnvironmentGivesEveryTexelItsColourAndProbesNoLinearTerms)
{
    TwoSystemsInOneAtlas();
    scene.AddProbes({3});
    scene.Sync();
    scene.SetUniformEnvironment(0.8f, 0.4f, 0.1f);
    SolveSynchronously();
    const std::vector<uint8_t> pixels = scene.AtlasPixels(0, 0);
    ASSERT_EQ(pixels.size(), 16u * 16u * 4u);
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool first = x < 4 && y < 4;
            const bool second = x >= 8 && x < 12 && y >= 4 && y < 8;
            const uint8_t* texel = &pixels[static_cast<size_t>((y * 16 + x) * 4)];
            if (!first && !second)
            {
                EXPECT_EQ(texel[3], 0) << "outside the systems " << x << "," << y;
                continue;
            }
            float rgb[3];
            // RGBM stores a scaled colour and its multiplier in 8 bits each, so decoding brings
            // back a rounded value. The checks allow two steps of 1/255 for this.
            DecodeRGBM(texel, false, rgb);
            EXPECT_NEAR(rgb[0], 0.8f, 2.0f / 255.0f) << x << "," << y;
            EXPECT_NEAR(rgb[1], 0.4f, 2.0f / 255.0f);
            EXPECT_NEAR(rgb[2], 0.1f, 2.0f / 255.0f);
            ++lit;
        }
    // Two systems of 4 by 4 texels give 32. The count proves that the lit branch ran for both
    // rectangles.
    EXPECT_EQ(lit, 32);
    const dynamic_array<SphericalHarmonicsL1>& probes = scene.manager->GetPendingCoefficients();
    ASSERT_EQ(probes.size(), 3u);
    for (const SphericalHarmonicsL1& probe : probes)
        for (int c = 0; c < 3; ++c)
        {
            // The probes' constant is the texels' colour: a probe-lit surface shades as a
            // lightmapped one in the same light.
            EXPECT_NEAR(probe.sh[c * 4], c == 0 ? 0.8f : c == 1 ? 0.4f : 0.1f, 1e-3f);
            // The array holds four terms per channel: the constant at c * 4 and the linear terms
            // at the three places after it. Green, for example, has its constant at 4 and its
            // linear terms at 5 to 7.
            for (int k = 1; k < 4; ++k)
                EXPECT_NEAR(probe.sh[c * 4 + k], 0.0f, 1e-5f) << "channel " << c << " term " << k;
        }
    EXPECT_GE(scene.manager->GetOutputUpdateCount(), 1);
}

TEST_F(EnlightenRuntimeManagerTest, SkyAboveAndGroundBelowGiveAnUpFacingSystemTheSkyColour)
{
    scene.AddAtlas(8);
    scene.AddSystem(1, 0, 0, 0);
    scene.Sync();
    scene.SetEnvironment(
        [](const float* d, float* rgb)
        {
            // d[1] is the height of the direction, so the environment splits at the horizon. An
            // up-facing texel sees only the upper half; any ground colour (0.6, 0.3, 0.1) mixed in
            // would move the result away from the sky's.
            const bool sky = d[1] > 0.0f;
            rgb[0] = sky ? 0.2f : 0.6f;
            rgb[1] = sky ? 0.4f : 0.3f;
            rgb[2] = sky ? 0.9f : 0.1f;
        });
    SolveSynchronously();
    const std::vector<uint8_t> pixels = scene.AtlasPixels(0, 0);
    ASSERT_FALSE(pixels.empty());
    float rgb[3];
    DecodeRGBM(&pixels[(1 * 8 + 1) * 4], false, rgb);
    EXPECT_NEAR(rgb[0], 0.2f, 2.0f / 255.0f);
    EXPECT_NEAR(rgb[1], 0.4f, 2.0f / 255.0f);
    EXPECT_NEAR(rgb[2], 0.9f, 2.0f / 255.0f);
}

TEST_F(EnlightenRuntimeManagerTest, ClearEmptiesEverythingAndDestructionDetachesTheProbes)
{
    TwoSystemsInOneAtlas();
    scene.AddProbes({2});
    scene.Sync();
    // Clear also drops the loaded file data, not just the kit's objects, so the Sync further down
    // has to load everything from the files again.
    scene.manager->Clear();
    EXPECT_EQ(scene.manager->GetRuntimeSystemCount(), 0u);
    EXPECT_EQ(scene.manager->GetRuntimeProbeSetCount(), 0u);
    EXPECT_EQ(scene.manager->GetAtlasCount(), 0u);
    EXPECT_EQ(scene.manager->GetRadiosityDataManager().GetSystemDataCount(), 0u);
    EXPECT_EQ(scene.manager->GetRadiosityDataManager().GetProbeSetDataCount(), 0u);
    // Syncing again brings it all back; destroying the manager leaves the probes baked-only.
    scene.Sync();
    EXPECT_EQ(scene.manager->GetRuntimeSystemCount(), 2u);
    scene.SetUniformEnvironment(1.0f, 1.0f, 1.0f);
    SolveSynchronously();
    SphericalHarmonicsL2 lit;
    ASSERT_TRUE(scene.probes->GetCombinedProbe(0, 1.0f, lit));
    EXPECT_NEAR(lit.sh[0], 1.0f, 1e-3f);
    // The probes have been reading the manager's coefficient array, which goes away here. The
    // lookup below must still succeed, without touching that array.
    scene.manager.reset();
    EnlightenRuntimeManager::SetInstanceForTests(nullptr);
    SphericalHarmonicsL2 baked;
    ASSERT_TRUE(scene.probes->GetCombinedProbe(0, 1.0f, baked));
    // The same probe gave 1.0 a moment ago. Zero shows that the realtime part is gone and not
    // merely left at its last value.
    EXPECT_EQ(baked.sh[0], 0.0f);
}

// Holds the kit's command thread on a command of its own until the first tick is enqueued; then
// lets everything queued before the tick run before the tick is committed. That is the worst
// order a loaded machine can give: a SetAllUpdateCounters(-1) queued before the synchronous
// solve runs after the solve chose its counters and before it reads them back.
class HeldCommandThread
{
public:
    // The hold is queued first so that whatever the test enqueues next piles up behind it. The
    // queued command and the observer both keep a pointer to this object, and a call that waits
    // for the command thread before the first tick would block until the hang guard ends the hold.
    explicit HeldCommandThread(Enlighten::MultithreadCpuUpdateManager& manager) : m_Manager(manager)
    {
        m_Manager.EnqueueCommand(HoldCommand(this));
        Enlighten::SetEnqueueObserver(&OnEnqueue, this);
    }
    // The observer goes first, so no later enqueue can call into a dying object. Release then
    // covers the case where no tick was enqueued and the command thread is still waiting.
    ~HeldCommandThread()
    {
        Enlighten::SetEnqueueObserver(nullptr, nullptr);
        Release();
    }
    HeldCommandThread(const HeldCommandThread&) = delete;
    HeldCommandThread& operator=(const HeldCommandThread&) = delete;
    // True means that the guard ended the hold instead of the tick, so the order the test wants
    // was not forced.
    bool TimedOut() const { return m_TimedOut.load(); }

private:
    // Carries only a pointer back to its owner, since the state to wait on has to be shared with
    // the main thread. Execute runs on the kit's command thread and blocks it there.
    class HoldCommand : public Enlighten::Command
    {
    public:
        explicit HoldCommand(HeldCommandThread* hold) : m_Hold(hold) {}
        void Execute(Enlighten::MultithreadCpuWorkerCommon&) const override { m_Hold->Wait(); }
        const char* GetName() const override { return "Hold"; }

    private:
        HeldCommandThread* m_Hold;
    };
    // Runs inside the enqueue call, on the enqueuing thread, and acts on the first "Tick" only.
    // Release has to come before FlushCommands: the flush waits for the held command too, so the
    // other order would stall until the guard runs out.
    static void OnEnqueue(const Enlighten::Command& command, void* data)
    {
        auto* hold = static_cast<HeldCommandThread*>(data);
        if (std::strcmp(command.GetName(), "Tick") != 0 || hold->m_SawTick)
            return;
        hold->m_SawTick = true;
        hold->Release();
        // The tick is not committed yet: this returns once the commands before it have run.
        hold->m_Manager.FlushCommands();
    }
    // Can be called more than once, as happens when a tick was seen and the destructor follows.
    // The flag is set under the mutex so that the waiting thread cannot check it, miss the
    // notification and go to sleep.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Released = true;
        }
        m_Changed.notify_all();
    }
    // The predicate is checked before sleeping, so a Release that comes before the command thread
    // gets here lets it pass at once.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // A hang guard only: the test releases the thread within the same call.
        if (!m_Changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_Released; }))
            m_TimedOut.store(true);
    }

    Enlighten::MultithreadCpuUpdateManager& m_Manager;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    // Guarded by m_Mutex and never set back: one object gives one hold.
    bool m_Released = false;
    bool m_SawTick = false; // main thread
    // Written on the command thread and read by the test without the mutex, hence atomic.
    std::atomic<bool> m_TimedOut{false};
};

TEST_F(EnlightenRuntimeManagerTest, ASynchronousSolveIsPublishedWhenAQueuedCounterResetRunsLate)
{
    TwoSystemsInOneAtlas();
    scene.AddProbes({2});
    scene.Sync();
    scene.SetUniformEnvironment(1.0f, 1.0f, 1.0f);
    // Empties the queue of what the Sync put there, so the hold starts at once and only this
    // frame's commands wait behind it.
    scene.manager->GetUpdateManager()->FlushCommands();
    {
        HeldCommandThread hold(*scene.manager->GetUpdateManager());
        // A settings change this frame: Update queues new worker properties and
        // SetAllUpdateCounters(-1) behind the held command.
        scene.settings->GetGISettings().m_BounceScale = 0.5f;
        // Within this one call the reset is queued, the solve picks its counters, and the tick's
        // enqueue lets the reset run before the tick is committed. If the solve then trusted the
        // counters it reads back, it could take its own tick for unfinished and leave it
        // unpublished.
        SolveSynchronously();
        EXPECT_FALSE(hold.TimedOut());
    }
    // The hold has left its scope here, so the observer is gone and the checks run against an
    // undisturbed manager.
    EXPECT_FALSE(scene.manager->GetUpdateManager()->IsUpdateLimited()) << "no tick is left unpublished";
    SphericalHarmonicsL2 lit;
    ASSERT_TRUE(scene.probes->GetCombinedProbe(0, 1.0f, lit));
    EXPECT_NEAR(lit.sh[0], 1.0f, 1e-3f) << "the probes hold this solve";
    const std::vector<uint8_t> pixels = scene.AtlasPixels(0, 0);
    ASSERT_EQ(pixels.size(), 16u * 16u * 4u);
    EXPECT_NE(pixels[(1 * 16 + 1) * 4 + 3], 0) << "the atlas holds this solve";
}

TEST_F(EnlightenRuntimeManagerTest, ResizingTheProbeArrayAddsEveryProbeSetAgainAtItsNewPlace)
{
    TwoSystemsInOneAtlas();
    scene.AddProbes({2});
    scene.Sync();
    scene.SetUniformEnvironment(1.0f, 0.0f, 0.0f);
    SolveSynchronously();
    ASSERT_EQ(scene.manager->GetPendingCoefficients().size(), 2u);
    // A second probe set in front of the first: the array grows and the first moves to offset 4.
    LightProbes* probes = scene.probes;
    for (int p = 0; p < 4; ++p)
        probes->GetData().m_Positions.push_back(Vector3f(10.0f + p, 0.0f, 0.0f));
    gitool::ProbeSetSpec spec;
    spec.hash = Hash128(900, 1);
    spec.positions.assign(4, Vector4f(0, 0, 0, 1));
    ASSERT_TRUE(gitool::WriteProbeSetFiles(scene.folder, spec));
    // The old set's two probes move from 0 and 1 to 4 and 5. Nothing in the set itself has
    // changed, so the new array size has to be what makes the manager add it again.
    probes->GetData().m_ProbeSets[0].m_Offset = 4;
    ProbeSetIndex index;
    index.m_Hash = spec.hash;
    // The new set comes second in the list but first in the array: the offset places a set, not
    // its position in the list.
    index.m_Offset = 0;
    index.m_Size = 4;
    probes->GetData().m_ProbeSets.push_back(index);
    scene.Sync();
    ASSERT_EQ(scene.manager->GetPendingCoefficients().size(), 6u);
    SolveSynchronously();
    // Looks at all six entries. A first set still writing to its old offset 0 would leave probes 4
    // and 5 dark.
    for (const SphericalHarmonicsL1& probe : scene.manager->GetPendingCoefficients())
        EXPECT_NEAR(probe.sh[0], 1.0f, 1e-3f) << "every probe is written, none past the array";
}

// Syncs and updates 60 frames on two workers while the main thread applies the atlas and reads
// the probes: the kit publishes only inside Update, so nothing races (run under TSan too).
TEST_F(EnlightenRuntimeManagerTest, ThreadedUpdatesOnTwoWorkersPublishOnlyOnTheMainThread)
{
    scene.settings->SetRuntimeCPUUsage(50);
    scene.AddAtlas(32);
    // Lays eight systems of 8 by 8 texels in two rows of four. Id 6, for example, gets x = (5 % 4)
    // * 8 = 8 and y = (5 / 4) * 8 = 8.
    for (uint64_t id = 1; id <= 8; ++id)
        scene.AddSystem(id, 0, static_cast<int>((id - 1) % 4) * 8, static_cast<int>((id - 1) / 4) * 8, 8);
    scene.AddProbes({4, 4});
    scene.Sync();
    ASSERT_EQ(scene.manager->GetThreadCount(), 2);
    scene.SetUniformEnvironment(0.25f, 0.5f, 0.75f);
    float sum = 0.0f;
    for (int frame = 0; frame < 60; ++frame)
    {
        scene.manager->Update();
        for (const SphericalHarmonicsL1& probe : scene.manager->GetPendingCoefficients())
            sum += probe.sh[4];
        // Syncs once in the middle of the run, while the workers are busy, to cover a mapping
        // check between threaded ticks.
        if (frame == 30)
            scene.Sync();
    }
    // Lets the tick still in flight finish before the mode changes; the synchronous Update after
    // it gives a settled result to compare.
    scene.manager->GetUpdateManager()->FinishTick();
    scene.manager->SetSynchronousMode(true);
    scene.manager->Update();
    // The sum was collected before the synchronous solve, so a positive value proves that the
    // threaded frames themselves published green light to the probes.
    EXPECT_GT(sum, 0.0f);
    const std::vector<uint8_t> pixels = scene.AtlasPixels(0, 0);
    ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
    float rgb[3];
    // Texel (9, 9) lies in system 6, in the second row and second column of the layout.
    DecodeRGBM(&pixels[(9 * 32 + 9) * 4], false, rgb);
    EXPECT_NEAR(rgb[1], 0.5f, 2.0f / 255.0f);
}
} // namespace EnlightenRuntimeManagerTests

namespace EnlightenRuntimeManagerTests
{
// The ranges are half open, so x1 and y1 are one past the last chunk. They are compared only in
// the cases where any is true.
struct ChunkRangeCase
{
    const char* what;
    int nx, ny;
    Rectf rect;
    bool any;
    int x0, x1, y0, y1;
};

// Each axis is scaled by its chunk count, the start rounded down and the end rounded up, then
// clamped. The sliver starts at 0.3 * 4 = 1.2 and ends at 0.31 * 4 = 1.24, which gives 1 to 2; an
// edge exactly on a border, as 0.5 * 4 = 2, does not pull in the next chunk.
TEST(EnlightenTerrainChunkRange, ARectangleTouchesTheChunksItOverlapsAndNothingWhenEmptyOrNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ChunkRangeCase cases[] = {
        {"whole terrain", 4, 4, Rectf(0, 0, 1, 1), true, 0, 4, 0, 4},
        {"lower-left quarter", 4, 4, Rectf(0, 0, 0.5f, 0.5f), true, 0, 2, 0, 2},
        {"upper-right quarter", 4, 4, Rectf(0.5f, 0.5f, 0.5f, 0.5f), true, 2, 4, 2, 4},
        {"a sliver inside one chunk", 4, 4, Rectf(0.3f, 0.6f, 0.01f, 0.01f), true, 1, 2, 2, 3},
        {"3 x 2, middle column top row", 3, 2, Rectf(0.4f, 0.6f, 0.2f, 0.3f), true, 1, 2, 1, 2},
        {"beyond the terrain is clamped", 3, 2, Rectf(-1, -1, 5, 5), true, 0, 3, 0, 2},
        {"entirely outside", 3, 2, Rectf(2, 2, 1, 1), false, 0, 0, 0, 0},
        {"zero width", 4, 4, Rectf(0.5f, 0.5f, 0, 0.5f), false, 0, 0, 0, 0},
        {"negative height", 4, 4, Rectf(0.5f, 0.5f, 0.5f, -0.5f), false, 0, 0, 0, 0},
        {"NaN width", 4, 4, Rectf(0, 0, nan, 1), false, 0, 0, 0, 0},
        {"infinite x", 4, 4, Rectf(inf, 0, 1, 1), false, 0, 0, 0, 0},
        {"no chunks", 0, 2, Rectf(0, 0, 1, 1), false, 0, 0, 0, 0},
    };
    for (const ChunkRangeCase& c : cases)
    {
        EnlightenRuntimeManager::ChunkRange range;
        const bool any = EnlightenRuntimeManager::TerrainChunkRange(c.nx, c.ny, c.rect, range);
        EXPECT_EQ(any, c.any) << c.what;
        // Without an overlap the range has no meaning, so its bounds are not looked at.
        if (!any || !c.any)
            continue;
        EXPECT_EQ(range.x0, c.x0) << c.what;
        EXPECT_EQ(range.x1, c.x1) << c.what;
        EXPECT_EQ(range.y0, c.y0) << c.what;
        EXPECT_EQ(range.y1, c.y1) << c.what;
    }
}

class EnlightenTerrainMaterialTest : public EnlightenRuntimeManagerTest
{
protected:
    static constexpr int kTerrain = 4242;
    // A terrain of 3 x 2 chunk systems (ids 1..6, row by row) in one atlas, and a plain system 7.
    void ThreeByTwoChunks()
    {
        scene.AddAtlas(16);
        // Ids start at 1 while systemId and the mapping index start at 0, so chunk i is system id
        // i + 1. The last chunk, i = 5, lies at x = 8, y = 4, and the plain system goes below the
        // chunks at y = 8.
        for (int i = 0; i < 6; ++i)
            scene.AddSystem(static_cast<uint64_t>(i + 1), 0, (i % 3) * 4, (i / 3) * 4);
        scene.AddSystem(7, 0, 0, 8);
        EnlightenRendererInformation terrain;
        terrain.renderer.SetInstanceID(kTerrain);
        terrain.systemId = 0;
        EnlightenRendererInformation plain;
        plain.renderer.SetInstanceID(kPlain);
        plain.systemId = 6;
        scene.Mapping().Renderers().push_back(terrain);
        scene.Mapping().Renderers().push_back(plain);
        scene.Mapping().Systems()[0].rendererIndex = 0;
        scene.Mapping().Systems()[0].rendererSize = 1;
        scene.Mapping().Systems()[6].rendererIndex = 1;
        scene.Mapping().Systems()[6].rendererSize = 1;
        // The layout covers indices 0 to 5 only. Index 6 stays outside it, which makes the plain
        // renderer the case without chunks.
        EnlightenTerrainChunksInformation chunks;
        chunks.firstSystemId = 0;
        chunks.numChunksInX = 3;
        chunks.numChunksInY = 2;
        scene.Mapping().TerrainChunks().push_back(chunks);
        // The tables are derived from the lists filled above, so they are built after the last
        // push_back and before anything looks up a renderer.
        scene.Mapping().BuildRemapTables();
        scene.Sync();
        // A failing ASSERT in a helper leaves only the helper; the calling test goes on.
        ASSERT_EQ(scene.manager->GetRuntimeSystemCount(), 7u);
        // Adding the systems has already scheduled their materials. Clearing that leaves only what
        // the test itself schedules.
        scene.manager->ClearScheduledMaterialUpdatesForTests();
    }
    // Asks for each id in rising order, so the result can be compared directly with a sorted list.
    std::vector<int> Scheduled() const
    {
        std::vector<int> ids;
        for (uint64_t id = 1; id <= 7; ++id)
            if (scene.manager->IsMaterialUpdateScheduled(GIRuntimeTesting::InputHash(id)))
                ids.push_back(static_cast<int>(id));
        return ids;
    }
    static constexpr int kPlain = 4343;
};

TEST_F(EnlightenTerrainMaterialTest, TheRectangleSchedulesTheChunkSystemsUnderIt)
{
    ThreeByTwoChunks();
    struct Case
    {
        const char* what;
        Rectf rect;
        std::vector<int> systems;
    };
    const Case cases[] = {
        {"whole", Rectf(0, 0, 1, 1), {1, 2, 3, 4, 5, 6}},
        {"lower-left quarter", Rectf(0, 0, 0.5f, 0.5f), {1, 2}},
        {"top-right corner", Rectf(0.9f, 0.9f, 0.1f, 0.1f), {6}},
        {"empty", Rectf(0.5f, 0.5f, 0, 0), {}},
        {"NaN", Rectf(0, 0, std::numeric_limits<float>::quiet_NaN(), 1), {}},
    };
    for (const Case& c : cases)
    {
        // Schedules add up, so each case starts from an empty set.
        scene.manager->ClearScheduledMaterialUpdatesForTests();
        EXPECT_EQ(scene.manager->ScheduleTerrainMaterialUpdate(kTerrain, c.rect), static_cast<int>(c.systems.size()))
            << c.what;
        EXPECT_EQ(Scheduled(), c.systems) << c.what;
    }
}

TEST_F(EnlightenTerrainMaterialTest, ObjectsOutsideEveryLoadedSystemCannotBeScheduled)
{
    ThreeByTwoChunks();
    EXPECT_FALSE(scene.manager->ScheduleMaterialUpdate(9999)) << "not in the scene mapping";
    EXPECT_EQ(scene.manager->ScheduleTerrainMaterialUpdate(9999, Rectf(0, 0, 1, 1)), 0);
    EXPECT_TRUE(Scheduled().empty());
    // Without a chunk layout the object's own system is scheduled whole.
    EXPECT_EQ(scene.manager->ScheduleTerrainMaterialUpdate(kPlain, Rectf(0, 0, 0.1f, 0.1f)), 1);
    EXPECT_EQ(Scheduled(), std::vector<int>{7});
}
} // namespace EnlightenRuntimeManagerTests
