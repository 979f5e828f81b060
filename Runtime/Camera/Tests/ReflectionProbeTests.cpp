// Reflection probes on the recording device: the job queues simulated over frames, the render
// IDs, removal, the lookup table's entries, the stored form with its version-1 intensity and
// the repairs; the renderer pool, the presentation into a caller's texture and the probe
// camera's settings.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/ProbeRenderer.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GfxDevice/Testing/GraphicsCapsPresets.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <string>
#include <vector>

namespace reflectionprobetests
{
// Drives the probe manager frame by frame without a player loop. MakeProbe registers a probe,
// Frame advances time and runs the manager's update, and the tests read the job queues, lookup
// table and probe fields in between. The time, quality and render settings managers are real
// objects placed in the manager context for the length of one test.
class ReflectionProbeTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // The caps are global and get changed here and in single tests, so the whole struct is
        // copied for TearDown to put back.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().hasRenderToCubemap = true;
        // Realtime probes lose their HDR flag on load where this format cannot be rendered to, and
        // the pooled face textures are expected in it.
        GetGraphicsCaps().supportsRenderTextureFormat[m_Device.GetDefaultHDRRTFormat()] = true;
        RenderBufferManager::InitRenderBufferManager();
        builtintex::GenerateBuiltinTextures();
        time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        // With this off the queued jobs wait and no probe would ever present.
        quality->SetRealtimeReflectionProbes(true);
        settings = ObjectTransferTesting::Produce<RenderSettings>();
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    }
    void TearDown() override
    {
        // The probes go first, while the managers, buffer pool and built-in textures they refer to
        // still exist.
        ReflectionProbes::ResetForTests();
        // No render texture may stay bound when the buffer manager is cleaned up below.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        builtintex::CleanupBuiltinTextures();
        // Restored only after the graphics cleanup, so that runs under the same caps as the test
        // did.
        GetGraphicsCaps() = m_SavedCaps;
        CameraTest::TearDown();
    }

    // The default slicing of 0 splits a scheduled render into three jobs; 1 splits it into eight,
    // one for each face and two more.
    ReflectionProbe& MakeProbe(const char* name, int mode = kReflectionProbeModeRealtime,
                               int refresh = kReflectionProbeRefreshEveryFrame, int slicing = 0)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        auto* probe = static_cast<ReflectionProbe*>(AddComponent(go, "ReflectionProbe"));
        // Settings first, then registered as a probe loaded that way would be.
        probe->SetEnabled(false);
        // Written to the fields while the probe is disabled. Enabling it registers it, and for a
        // realtime probe that queues a full render as an immediate job.
        probe->m_Mode = mode;
        probe->m_RefreshMode = refresh;
        probe->m_TimeSlicingMode = slicing;
        // A small power of two that the resolution repair leaves alone; it also sets the size of
        // the pooled textures checked later.
        probe->m_Resolution = 16;
        probe->SetEnabled(true);
        return *probe;
    }
    // One frame of the manager: the frame count moves on, then the update runs.
    void Frame()
    {
        // Time has to move first: presents are stamped with the frame count, and two in one frame
        // would look like one to PresentedFrames.
        time->Update();
        GetReflectionProbes().Update();
    }
    // The frames (counted from the first simulated one) in which the probe presented.
    std::vector<int> PresentedFrames(ReflectionProbe& probe, int frames)
    {
        // A present is recognised by a change of the probe's last rendered frame, so each
        // simulated frame adds one entry at the most.
        std::vector<int> out;
        for (int i = 0; i < frames; ++i)
        {
            const int before = probe.m_LastRenderedFrame;
            Frame();
            if (probe.m_LastRenderedFrame != before)
                out.push_back(time->GetFrameCount());
        }
        return out;
    }
    // Differences between neighbours: frames 4, 7, 10 give 3, 3. Fewer than two frames give an
    // empty list, so callers must check the count first or a loop over the gaps tests nothing.
    static std::vector<int> Gaps(const std::vector<int>& frames)
    {
        std::vector<int> out;
        for (size_t i = 1; i < frames.size(); ++i)
            out.push_back(frames[i] - frames[i - 1]);
        return out;
    }

    // Created in SetUp and reachable through the manager context until TearDown; tests use these
    // pointers to advance frames and change settings.
    TimeManager* time = nullptr;
    QualitySettings* quality = nullptr;
    RenderSettings* settings = nullptr;
    GraphicsCaps m_SavedCaps;
};

// One time-sliced job runs per update and a finished probe is queued again, so the gap between
// presents equals the number of jobs a render is split into: 3, 8, or 1 without slicing.
TEST_F(ReflectionProbeTest, AnEveryFrameProbePresentsEveryThirdFrameOrEveryEighthOneFaceAtATime)
{
    struct Case
    {
        int slicing;
        int gap;
    };
    for (const Case& c :
         {Case{kReflectionProbeTimeSlicingAllFacesAtOnce, 3}, Case{kReflectionProbeTimeSlicingIndividualFaces, 8},
          Case{kReflectionProbeTimeSlicingNone, 1}})
    {
        ReflectionProbe& probe =
            MakeProbe("probe", kReflectionProbeModeRealtime, kReflectionProbeRefreshEveryFrame, c.slicing);
        // At the slowest rate, one present in eight frames, 40 frames are enough for the four
        // presents required below. Dropping the first then leaves at least two gaps to compare.
        const std::vector<int> frames = PresentedFrames(probe, 40);
        ASSERT_GE(frames.size(), 4u) << "slicing " << c.slicing;
        // The first present is the full render of the registration, in the first frame.
        const std::vector<int> gaps = Gaps(std::vector<int>(frames.begin() + 1, frames.end()));
        for (int gap : gaps)
            EXPECT_EQ(gap, c.gap) << "slicing " << c.slicing;
        EXPECT_FALSE(probe.m_Dirty);
        // The queue is shared, so a probe left alive would put its jobs between those of the next
        // case and stretch the gaps.
        DestroyObjectHighLevel(probe.GetGameObjectPtr());
    }
}

// Jobs run in queue order, and a probe is queued again only after its present, behind the jobs of
// the other one. Twelve updates cover two rounds of 2 probes with 3 jobs each.
TEST_F(ReflectionProbeTest, TwoTimeSlicedProbesShareTheQueueInBlocksOfTheirJobs)
{
    ReflectionProbe& a = MakeProbe("a");
    MakeProbe("b");
    Frame(); // both registration renders, at once
    ReflectionProbes& manager = GetReflectionProbes();
    std::string runs;
    for (int i = 0; i < 12; ++i)
    {
        // The update's steps, with the job about to run read in between.
        time->Update();
        // The refresh has to come before the read, since it is what queues the next round once a
        // probe has finished.
        manager.ScheduleAutomaticRefresh();
        manager.UpdateSampleData();
        ASSERT_FALSE(manager.GetTimeSlicedJobs().empty());
        // Read before the update runs the job, because afterwards the front may already be the
        // next one.
        runs += manager.GetTimeSlicedJobs().front().probe == &a ? 'a' : 'b';
        manager.UpdateRealtimeReflectionProbesTimesliced();
    }
    EXPECT_EQ(runs, "aaabbbaaabbb");
}

TEST_F(ReflectionProbeTest, RenderProbeTwiceBeforeAPresentReturnsOneIDAndQueuesNothingNew)
{
    // Refreshed by script only, so the queue holds nothing but what the test schedules itself.
    ReflectionProbe& probe = MakeProbe("probe", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    Frame(); // registration render
    ASSERT_FALSE(probe.m_RenderPending);
    // Only time advances here, not the manager, so the request gets a frame count of its own as
    // its ID and its jobs stay queued.
    time->Update();
    // The last argument is the forced flag. Unforced, a request on a pending probe joins the
    // render already queued.
    const int id = probe.ScheduleRender(probe.m_TimeSlicingMode, PPtr<RenderTexture>(), false);
    EXPECT_EQ(id, time->GetFrameCount());
    const size_t queued = GetReflectionProbes().GetTimeSlicedJobs().size();
    EXPECT_EQ(queued, 3u);
    // The frame count is now one higher, so a fresh request would return id + 1; getting id back
    // shows that the pending render was reused.
    time->Update();
    EXPECT_EQ(probe.ScheduleRender(probe.m_TimeSlicingMode, PPtr<RenderTexture>(), false), id);
    EXPECT_EQ(GetReflectionProbes().GetTimeSlicedJobs().size(), queued);
    // Finished only once the presenting job has run.
    ReflectionProbes& manager = GetReflectionProbes();
    EXPECT_FALSE(probe.IsFinishedRendering(id));
    manager.UpdateRealtimeReflectionProbesTimesliced();
    EXPECT_FALSE(probe.IsFinishedRendering(id));
    manager.UpdateRealtimeReflectionProbesTimesliced();
    EXPECT_FALSE(probe.IsFinishedRendering(id));
    // The update reports true when the job it ran was the presenting one.
    EXPECT_TRUE(manager.UpdateRealtimeReflectionProbesTimesliced()) << "the third job presents";
    EXPECT_TRUE(probe.IsFinishedRendering(id));
    EXPECT_FALSE(probe.m_RenderPending);
}

// Both probes have work in both queues, which shows that removal goes through each queue and takes
// only the jobs of the disabled probe.
TEST_F(ReflectionProbeTest, ADisabledProbeLosesItsQueuedJobsAndItsLookupSlot)
{
    ReflectionProbe& a = MakeProbe("a", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting, 1);
    ReflectionProbe& b = MakeProbe("b", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting, 1);
    ReflectionProbes& manager = GetReflectionProbes();
    EXPECT_EQ(manager.GetImmediateJobs().size(), 2u);
    // Forced, because the registration render is still pending and a plain request would just
    // return its ID without queuing anything.
    a.ScheduleRender(1, PPtr<RenderTexture>(), true);
    b.ScheduleRender(1, PPtr<RenderTexture>(), true);
    // Two probes with slicing 1 make 2 * 8 jobs.
    ASSERT_EQ(manager.GetTimeSlicedJobs().size(), 16u);
    manager.UpdateSampleData();
    ASSERT_EQ(manager.GetLookupData().boxes.size(), 2u);
    a.SetEnabled(false);
    EXPECT_EQ(a.m_RuntimeIndex, -1);
    EXPECT_EQ(manager.GetImmediateJobs().size(), 1u);
    EXPECT_EQ(manager.GetImmediateJobs()[0].probe, &b);
    ASSERT_EQ(manager.GetTimeSlicedJobs().size(), 8u);
    // With a's jobs gone, b's eight must still run from the first face mask to the blur and
    // present, so the two ends are checked below.
    for (const ReflectionProbeJob& job : manager.GetTimeSlicedJobs())
        EXPECT_EQ(job.probe, &b);
    EXPECT_EQ(manager.GetTimeSlicedJobs().front().faceMask, 1) << "the order of the others is kept";
    EXPECT_EQ(manager.GetTimeSlicedJobs().back().type, ReflectionProbeJob::kBlurMipsAndPresent);
    // The lookup boxes follow only with a rebuild; b then takes index 0, since runtime indices are
    // positions in the table and change when another probe leaves. They must not be kept across a
    // rebuild.
    manager.UpdateSampleData();
    EXPECT_EQ(manager.GetLookupData().boxes.size(), 1u);
    EXPECT_EQ(b.m_RuntimeIndex, 0);
}

// Switching realtime probes off holds the jobs back without discarding them: the registration
// render survives two frames and runs as soon as the setting is back on.
TEST_F(ReflectionProbeTest, JobsWaitWithRealtimeProbesOffAndNoBounceCountLeavesAProbePendingForEver)
{
    quality->SetRealtimeReflectionProbes(false);
    ReflectionProbe& probe = MakeProbe("probe", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    Frame();
    Frame();
    EXPECT_EQ(GetReflectionProbes().GetImmediateJobs().size(), 1u);
    EXPECT_TRUE(probe.m_RenderPending);
    EXPECT_FALSE(probe.m_HasRealtimeTexture);
    // Nothing is scheduled again here; the job that has been waiting is the one that runs in the
    // next frame.
    quality->SetRealtimeReflectionProbes(true);
    // Bounces of 0 would render nothing and keep the probe pending: the settings raise them.
    settings->SetReflectionBounces(0);
    EXPECT_EQ(settings->GetReflectionBounces(), 1);
    Frame();
    EXPECT_TRUE(GetReflectionProbes().GetImmediateJobs().empty());
    EXPECT_FALSE(probe.m_RenderPending);
    EXPECT_TRUE(probe.m_HasRealtimeTexture);
    EXPECT_EQ(probe.m_LastRenderedFrame, time->GetFrameCount());
}

// One cube and one card go through a rebuild together; the type decides whether an entry lands
// among the cubes or the quads.
TEST_F(ReflectionProbeTest, LookupEntriesFollowModesTexturesAndCardAxes)
{
    ReflectionProbe& custom = MakeProbe("custom", kReflectionProbeModeCustom, kReflectionProbeRefreshOnAwake);
    custom.GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    custom.m_BoxOffset = Vector3f(0, 1, 0);
    // The negative x is deliberate: the box must come out with a positive half extent, so (-4, 2,
    // 6) becomes (2, 1, 3).
    custom.m_BoxSize = Vector3f(-4, 2, 6);
    custom.m_BoxProjection = true;
    custom.m_Importance = 7;
    ReflectionProbe& card = MakeProbe("card", kReflectionProbeModeBaked, kReflectionProbeRefreshOnAwake);
    card.m_Type = kReflectionProbeTypeCard;
    // Each quad axis is scaled by the inverse of the lossy scale. The 0 is raised to 0.01, giving
    // 1 / 0.01 = 100 instead of a division by zero, and 4 gives 0.25.
    card.GetGameObjectPtr()->QueryComponent<Transform>()->SetLocalScale(Vector3f(0.0f, 4.0f, 1.0f));
    ReflectionProbes& manager = GetReflectionProbes();
    manager.UpdateSampleData();
    ASSERT_EQ(manager.GetLookupData().cubes.size(), 1u);
    ASSERT_EQ(manager.GetLookupData().quads.size(), 1u);
    const ReflectionProbeCubeInfo& info = manager.GetLookupData().cubes[0];
    EXPECT_EQ(info.texture, builtintex::GetBlackCubeTextureID()) << "custom mode without a texture";
    EXPECT_NE(info.texture.m_ID, 0u);
    // The entry's position is the transform's own; the box offset moves only the bounds, from (1,
    // 2, 3) to a centre of (1, 3, 3).
    EXPECT_EQ(info.position, Vector3f(1, 2, 3));
    EXPECT_EQ(info.boxProjection, 1.0f);
    EXPECT_EQ(info.importance, 7);
    EXPECT_EQ(manager.GetLookupData().boxes[0], AABB(Vector3f(1, 3, 3), Vector3f(2, 1, 3)));
    const TexturedQuad& quad = manager.GetLookupData().quads[0];
    EXPECT_NEAR(quad.uAxis.x, 100.0f, 1e-3f) << "a lossy scale of 0 counts as 0.01";
    EXPECT_NEAR(quad.vAxis.y, 0.25f, 1e-6f);
    EXPECT_EQ(quad.texture, builtintex::GetBlackTextureID());
    // Both are 0 because cubes and quads are numbered separately. An index means something only
    // together with the probe's type.
    EXPECT_EQ(card.m_RuntimeIndex, 0);
    EXPECT_EQ(custom.m_RuntimeIndex, 0);

    // An unknown mode is an error and yields no texture.
    custom.m_Mode = 5;
    EXPECT_EQ(custom.GetTexture(), nullptr);
    // Put back so that later use of this still registered probe does not meet the unknown mode.
    custom.m_Mode = kReflectionProbeModeCustom;
}

// Each row gives the five stored numbers and, in the same order, what CheckConsistency must turn
// them into. Values already in range have to pass unchanged.
TEST_F(ReflectionProbeTest, TheRepairsClampEveryStoredNumberIntoAUsableRange)
{
    struct Case
    {
        const char* what;
        int resolution;
        float nearClip, farClip, shadow, intensity;
        int resolutionOut;
        float nearOut, farOut, shadowOut, intensityOut;
    };
    // NaN compares false with everything, so a plain range check would let it through; the last
    // row demands the default for each field instead.
    const float nan = std::nanf("");
    // In the second row the near plane is raised to 0.01 first, and the far plane is then kept
    // 0.00001 beyond it, so the depth range never becomes empty.
    const Case cases[] = {
        {"a resolution of 1", 1, 0.3f, 1000.0f, 100.0f, 1.0f, 2, 0.3f, 1000.0f, 100.0f, 1.0f},
        {"a near plane of 0, far at it", 128, 0.0f, 0.0f, 100.0f, 1.0f, 128, 0.01f, 0.01001f, 100.0f, 1.0f},
        {"negative shadow distance and intensity", 128, 0.3f, 1000.0f, -5.0f, -2.0f, 128, 0.3f, 1000.0f, 0.0f, 0.0f},
        {"non-finite numbers take the defaults", 128, nan, nan, nan, nan, 128, 0.3f, 1000.0f, 100.0f, 1.0f},
    };
    // The resolution repair depends on the device's cube limit, so the caps are fixed by a preset
    // for the length of the test.
    const ScopedGraphicsCapsPreset caps(GraphicsCapsPreset::kThisHost);
    ReflectionProbe* probe = ObjectTransferTesting::Produce<ReflectionProbe>();
    for (const Case& c : cases)
    {
        // One probe serves all rows, which is sound because each row writes all five fields before
        // the repair.
        probe->m_Resolution = c.resolution;
        probe->m_NearClip = c.nearClip;
        probe->m_FarClip = c.farClip;
        probe->m_ShadowDistance = c.shadow;
        probe->m_IntensityMultiplier = c.intensity;
        probe->CheckConsistency();
        EXPECT_EQ(probe->m_Resolution, c.resolutionOut) << c.what;
        EXPECT_FLOAT_EQ(probe->m_NearClip, c.nearOut) << c.what;
        EXPECT_FLOAT_EQ(probe->m_FarClip, c.farOut) << c.what;
        EXPECT_FLOAT_EQ(probe->m_ShadowDistance, c.shadowOut) << c.what;
        EXPECT_FLOAT_EQ(probe->m_IntensityMultiplier, c.intensityOut) << c.what;
    }
}

// The cube render texture takes power-of-two sides up to the device's cube limit: a stored or
// scripted resolution becomes the nearest such size, with one warning per probe.
TEST_F(ReflectionProbeTest, AResolutionBecomesTheNearestPowerOfTwoWithinTheCubeLimit)
{
    struct Case
    {
        GraphicsCapsPreset caps;
        int resolution;
        int used;
    };
    // Halfway rounds up: 96 lies midway between 64 and 128 and becomes 128, while 95 becomes 64;
    // likewise 3 becomes 4. The limit caps the result, so 1000 becomes 512 on the smaller device.
    // Zero and negative sizes give the minimum of 2, and INT_MIN and INT_MAX check that the
    // rounding holds at the ends of the int range.
    const Case cases[] = {
        {GraphicsCapsPreset::kThisHost, 128, 128},       {GraphicsCapsPreset::kThisHost, 100, 128},
        {GraphicsCapsPreset::kThisHost, 96, 128},        {GraphicsCapsPreset::kThisHost, 95, 64},
        {GraphicsCapsPreset::kThisHost, 3, 4},           {GraphicsCapsPreset::kThisHost, -7, 2},
        {GraphicsCapsPreset::kThisHost, 1 << 30, 16384}, {GraphicsCapsPreset::kMaxSize512, 1000, 512},
        {GraphicsCapsPreset::kMaxSize512, 512, 512},     {GraphicsCapsPreset::kMaxSize512, 300, 256},
        {GraphicsCapsPreset::kThisHost, INT_MIN, 2},     {GraphicsCapsPreset::kThisHost, 0, 2},
        {GraphicsCapsPreset::kThisHost, INT_MAX, 16384},
    };
    for (const Case& c : cases)
    {
        // Lives for one row only; the former caps return before the next preset is applied.
        const ScopedGraphicsCapsPreset caps(c.caps);
        // The stored path, through CheckConsistency, and the scripted path, through SetResolution,
        // use separate probes and must agree on the size.
        ReflectionProbe* stored = ObjectTransferTesting::Produce<ReflectionProbe>();
        stored->m_Resolution = c.resolution;
        stored->CheckConsistency();
        EXPECT_EQ(stored->m_Resolution, c.used) << c.resolution;
        ReflectionProbe* scripted = ObjectTransferTesting::Produce<ReflectionProbe>();
        // Opened after the stored probe's repair, so only warnings from the scripted calls are
        // counted.
        CapturedLog log;
        scripted->SetResolution(c.resolution);
        // The repeat shows that a probe warns once: a corrected size gives a count of 1 after two
        // calls, and a size that needed no correction gives 0.
        scripted->SetResolution(c.resolution);
        EXPECT_EQ(scripted->m_Resolution, c.used) << c.resolution;
        EXPECT_EQ(log.Count("is not a power of two the device renders cubes at"), c.used == c.resolution ? 0u : 1u)
            << c.resolution;
    }
}

TEST_F(ReflectionProbeTest, TheStoredFormRoundTripsAndVersionOneIntensityIsConvertedToGamma)
{
    ReflectionProbe* probe = ObjectTransferTesting::Produce<ReflectionProbe>();
    probe->m_Type = kReflectionProbeTypeCard;
    probe->m_Resolution = 64;
    probe->m_BoxSize = Vector3f(1, 2, 3);
    probe->m_CullingMask = BitField(0x5u);
    probe->m_IntensityMultiplier = 0.5f;
    probe->m_UseOcclusionCulling = false;
    // The helper gets a producer for fresh objects to read into and a check that runs on what was
    // read back.
    ObjectTransferTesting::ExpectRoundTripsAllWays<ReflectionProbe>(
        *probe, [] { return ObjectTransferTesting::Produce<ReflectionProbe>(); },
        [](ReflectionProbe& read)
        {
            EXPECT_EQ(read.m_Type, kReflectionProbeTypeCard);
            EXPECT_EQ(read.m_Resolution, 64);
            EXPECT_EQ(read.m_BoxSize, Vector3f(1, 2, 3));
            EXPECT_EQ(read.m_CullingMask.m_Bits, 0x5u);
            EXPECT_EQ(read.m_IntensityMultiplier, 0.5f);
            EXPECT_FALSE(read.m_UseOcclusionCulling);
        });
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*probe, tree);
    EXPECT_STREQ(tree.Root().Type(), "ReflectionProbe");
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // Makes sure the index names.size() - 2 below cannot wrap around on a short list.
    ASSERT_GE(names.size(), 3u);
    // The two texture references close the stored layout, in this order; moving them or adding a
    // field after them changes the stored form.
    EXPECT_EQ(names[names.size() - 2], "m_CustomBakedTexture");
    EXPECT_EQ(names.back(), "m_BakedTexture");

    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*probe);
    TypeTree stored = tree;
    // Only the root's version in the copied tree changes. The bytes are the ones just written, so
    // the reader meets the same data described as version 1 and has to convert it.
    stored.GetNode(0).m_Version = 1;
    ReflectionProbe* old = ObjectTransferTesting::Produce<ReflectionProbe>();
    ObjectTransferTesting::SafeReadObject(*old, stored, bytes);
    // The stored 0.5 is taken as linear and put through the sRGB curve: 1.055 * 0.5^(1 / 2.4) -
    // 0.055 = 0.7354. The current version reads it back as 0.5, as checked above.
    EXPECT_NEAR(old->m_IntensityMultiplier, 0.7354f, 1e-4f);
}

TEST_F(ReflectionProbeTest, AnHDRRealtimeProbeFallsBackWhereTheHDRFormatCannotBeRenderedTo)
{
    // Undoes what SetUp enabled, before the probes exist; TearDown restores the caps.
    GetGraphicsCaps().supportsRenderTextureFormat[m_Device.GetDefaultHDRRTFormat()] = false;
    ReflectionProbe& probe = MakeProbe("probe", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    // The fallback happens on waking from load, so the test calls that step itself.
    probe.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(probe.m_HDR);
    ReflectionProbe& baked = MakeProbe("baked", kReflectionProbeModeBaked, kReflectionProbeRefreshViaScripting);
    baked.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(baked.m_HDR) << "only realtime probes render";
}

// ---- Rendering ----

TEST_F(ReflectionProbeTest, EqualProbesShareAPooledRendererAndADifferentResolutionMakesAnother)
{
    ReflectionProbe& a = MakeProbe("a", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    ReflectionProbe& b = MakeProbe("b", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    ReflectionProbe& c = MakeProbe("c", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    // Changed after registration but before the first frame, so the first render already uses 32
    // and needs a renderer of its own.
    c.m_Resolution = 32;
    ReflectionProbes& manager = GetReflectionProbes();
    Frame(); // all three render, one after the other
    ASSERT_EQ(manager.GetRenderers().size(), 2u);
    EXPECT_TRUE(manager.GetRenderers()[0]->available);
    EXPECT_TRUE(manager.GetRenderers()[1]->available);
    EXPECT_EQ(CalculateProbeRendererKey(a), CalculateProbeRendererKey(b));
    EXPECT_NE(CalculateProbeRendererKey(a), CalculateProbeRendererKey(c));
    RenderTexture* face = manager.GetRenderers()[0]->textures[0];
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetDimension(), kTexDimCUBE);
    EXPECT_EQ(face->GetWidth(), 16);
    EXPECT_EQ(face->GetColorFormat(), m_Device.GetDefaultHDRRTFormat());
    EXPECT_EQ(face->GetHideFlags(), 61);

    // A forced reschedule gives the held renderer back instead of leaking it.
    a.ScheduleRender(0, PPtr<RenderTexture>(), false);
    // The first of three jobs takes a renderer from the pool and keeps it for the rest, which is
    // the state the forced request has to undo.
    manager.UpdateRealtimeReflectionProbesTimesliced(); // faces: a holds a renderer
    ASSERT_NE(a.m_Renderer, nullptr);
    a.ScheduleRender(0, PPtr<RenderTexture>(), true);
    EXPECT_EQ(a.m_Renderer, nullptr);
    // More updates than the three jobs need, so the queue is certainly drained. Still two
    // renderers afterwards means that the returned one was used again.
    for (int i = 0; i < 8; ++i)
        manager.UpdateRealtimeReflectionProbesTimesliced();
    EXPECT_EQ(manager.GetRenderers().size(), 2u);

    // Unregistered mid-render, a probe gives its renderer back.
    b.ScheduleRender(0, PPtr<RenderTexture>(), false);
    manager.UpdateRealtimeReflectionProbesTimesliced();
    // Kept in a local because disabling the probe clears its own pointer, while the pooled
    // renderer lives on and must be marked available.
    ProbeRenderer* held = b.m_Renderer;
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->available);
    b.SetEnabled(false);
    EXPECT_TRUE(held->available);
    EXPECT_EQ(b.m_Renderer, nullptr);
}

// A probe owns a result only while it renders for itself. Handing the present to a caller's
// texture releases that result, and the lookup falls back to black.
TEST_F(ReflectionProbeTest, PresentingIntoACallersTextureDropsTheProbesOwnResult)
{
    ReflectionProbe& probe = MakeProbe("probe", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    ReflectionProbes& manager = GetReflectionProbes();
    Frame();
    ASSERT_TRUE(probe.m_HasRealtimeTexture);
    RenderTexture* own = probe.m_RealtimeTexture;
    ASSERT_NE(own, nullptr);
    manager.UpdateSampleData();
    EXPECT_EQ(manager.GetLookupData().cubes[0].texture, own->GetTextureID());

    // Set up as a cube with the probe's own side of 16.
    auto* target = ObjectTransferTesting::Produce<RenderTexture>(RenderTexture::kClassID);
    target->SetWidth(16);
    target->SetHeight(16);
    target->SetDimension(kTexDimCUBE);
    time->Update();
    // Without slicing the whole render is a single job, so the one update below already presents.
    const int id = probe.ScheduleRender(kReflectionProbeTimeSlicingNone, PPtr<RenderTexture>(target), false);
    manager.UpdateRealtimeReflectionProbesTimesliced();
    EXPECT_TRUE(probe.IsFinishedRendering(id));
    EXPECT_EQ(static_cast<RenderTexture*>(probe.m_RealtimeTexture), nullptr);
    // The table is not rebuilt explicitly in between; the lookup entry has to follow from the
    // update that presents.
    EXPECT_EQ(manager.GetLookupData().cubes[0].texture, builtintex::GetBlackCubeTextureID());
}

TEST_F(ReflectionProbeTest, TheProbeCameraTakesTheProbesSettingsAnOpaqueBackgroundAndTheCardsScale)
{
    ReflectionProbe& cube = MakeProbe("cube", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    // The alpha of 0 must not reach the camera: the background is expected with the same colour
    // and an alpha of 1.
    cube.m_BackGroundColor = ColorRGBAf(1, 0, 0, 0);
    cube.m_NearClip = 0.5f;
    cube.m_FarClip = 40.0f;
    cube.m_CullingMask = BitField(0x10u);
    cube.GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(4, 5, 6));
    ReflectionProbes& manager = GetReflectionProbes();
    Frame();
    Camera* camera = manager.GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->GetEnabled()) << "it never renders by itself";
    EXPECT_EQ(camera->GetGameObjectPtr()->GetHideFlags(), 61);
    EXPECT_STREQ(camera->GetGameObjectPtr()->GetName(), "Reflection Probes Camera");
    EXPECT_EQ(camera->GetBackgroundColor(), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(camera->GetNear(), 0.5f);
    EXPECT_EQ(camera->GetFar(), 40.0f);
    EXPECT_EQ(camera->GetCullingMask(), 0x10);
    EXPECT_EQ(camera->GetPosition(), Vector3f(4, 5, 6));
    EXPECT_FALSE(camera->GetOrthographic());
    EXPECT_EQ(Skybox::m_DisableSun, 0) << "raised and lowered around the render";

    ReflectionProbe& card = MakeProbe("card", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    card.m_Type = kReflectionProbeTypeCard;
    // A card renders orthographically through its own extent: the y scale of 1 gives the size, and
    // 2 / 1 gives the aspect.
    card.GetGameObjectPtr()->QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 1, 1));
    // The same camera object now serves the card after the cube, so each render has to set the
    // projection itself rather than rely on what the last one left.
    Frame();
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetOrthographicSize(), 1.0f);
    EXPECT_EQ(camera->GetAspect(), 2.0f);
    EXPECT_EQ(camera->GetTargetTexture(), nullptr) << "the card's target is not left on the camera";
}
} // namespace reflectionprobetests

namespace reflectionprobetests
{
// With one bounce the other probes' entries are swapped for black during the capture and put back
// afterwards. With two bounces the six faces are captured twice with the entries left in place, so
// probes appear in each other's reflections.
TEST_F(ReflectionProbeTest, OneBounceShowsOtherProbesBlackAndTwoBouncesCaptureTwice)
{
    ReflectionProbe& other = MakeProbe("other", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    ReflectionProbes& manager = GetReflectionProbes();
    Frame();
    ASSERT_TRUE(other.m_HasRealtimeTexture);
    // Taken once the other probe has presented, as this is the ID its lookup entry should hold
    // outside a one-bounce capture.
    const TextureID otherResult = static_cast<RenderTexture*>(other.m_RealtimeTexture)->GetTextureID();
    ReflectionProbe& probe = MakeProbe("probe", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    // Registering the second probe can shift the table, so it is rebuilt before the other probe's
    // runtime index is used on it.
    manager.UpdateSampleData();

    // Every face the probe camera culls, with what the other probe's lookup entry held then.
    Camera* camera = manager.GetCamera();
    ASSERT_NE(AddComponent(*camera->GetGameObjectPtr(), "CameraMessageProbe"), nullptr);
    std::vector<TextureID> seen;
    // The hook is static and captures locals by reference, so it must be cleared before the test
    // returns; the last line does that.
    CameraMessageProbe::Hook() = [&](Camera&, const std::string& message)
    {
        // The camera sends this once per face before culling, so the number of entries is bounces
        // times 6, and each entry records what that face could see.
        if (message == "OnPreCull")
            seen.push_back(manager.GetLookupData().cubes[static_cast<size_t>(other.m_RuntimeIndex)].texture);
    };
    struct Case
    {
        int bounces;
        size_t faces;
        bool otherBlack;
    };
    for (const Case& c : {Case{1, 6, true}, Case{2, 12, false}})
    {
        settings->SetReflectionBounces(c.bounces);
        seen.clear();
        // The probe refreshes by script only, so it has to be marked dirty to render again for the
        // second case.
        probe.SetProbeDirty();
        Frame();
        ASSERT_EQ(seen.size(), c.faces) << c.bounces << " bounces";
        for (const TextureID& id : seen)
            EXPECT_EQ(id, c.otherBlack ? builtintex::GetBlackCubeTextureID() : otherResult) << c.bounces;
        EXPECT_EQ(manager.GetLookupData().cubes[static_cast<size_t>(other.m_RuntimeIndex)].texture, otherResult)
            << "restored after the capture";
    }
    CameraMessageProbe::Hook() = nullptr;
}

// The probes run as part of the off-screen pass and not with the on-screen cameras, so calling the
// two passes separately shows which one clears the pending render.
TEST_F(ReflectionProbeTest, TheRenderManagerRunsTheProbesAfterTheOffScreenCameras)
{
    ReflectionProbe& probe = MakeProbe("probe", kReflectionProbeModeRealtime, kReflectionProbeRefreshViaScripting);
    ASSERT_TRUE(probe.m_RenderPending);
    GetRenderManager().RenderCameras(0);
    EXPECT_TRUE(probe.m_RenderPending) << "the on-screen cameras leave the probes alone";
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_FALSE(probe.m_RenderPending);
    EXPECT_TRUE(probe.m_HasRealtimeTexture);
}
} // namespace reflectionprobetests
