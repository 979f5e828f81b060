/*
 * Checks what a CullResults holds before and after InitDynamic, how SyncFenceCullResults drains
 * its fences, and how SetCullingPlanes limits and pads a plane list. The tests use stack objects
 * and share no state; the fence test starts a job system for itself and stops it again. Visible
 * lists are sized from the per-list renderer counts passed in, so a test sets the counts first and
 * then reads the reserved sizes.
 */
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

namespace
{
TEST(CullResultsTest, WithoutOcclusionDataListZeroIsSizedFromItsRendererCount)
{
    // Zero and non-zero take both sides of the indices check below: with 0 the list must have no
    // storage, with 7 it must have some.
    for (int staticCount : {0, 7})
    {
        CullResults results;
        results.Init(nullptr);
        RendererCullData lists[kVisibleListCount];
        lists[0].rendererCount = staticCount;
        lists[1].rendererCount = 3;
        lists[4].rendererCount = 2;
        results.InitDynamic(lists);
        EXPECT_EQ(results.sceneCullingOutput.occlusionVisibility, nullptr);
        EXPECT_FALSE(results.sceneCullingOutput.useOcclusionCulling);
        EXPECT_EQ(results.sceneCullingOutput.visible[0].reservedSize, staticCount);
        EXPECT_EQ(results.sceneCullingOutput.visible[0].indices != nullptr, staticCount != 0);
        EXPECT_EQ(results.sceneCullingOutput.visible[1].reservedSize, 3);
        EXPECT_EQ(results.sceneCullingOutput.visible[2].reservedSize, 0);
        EXPECT_EQ(results.sceneCullingOutput.visible[4].reservedSize, 2);
        for (const IndexList& list : results.sceneCullingOutput.visible)
        {
            EXPECT_EQ(list.size, 0);
            // A null pointer converts to 0 here and 0 % 16 is 0, so lists without storage pass as
            // well.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(list.indices) % 16, 0u);
        }
    }
}

TEST(CullResultsTest, ResultsThatNeverCulledHoldNothingAndNeedNoFence)
{
    CullResults results;
    EXPECT_FALSE(results.isValid);
    EXPECT_EQ(results.shaderReplaceData.replacementShader, nullptr);
    EXPECT_EQ(results.shaderReplaceData.replacementTagID, -1);
    // The parameters point back into the object that holds them, so a plain memberwise copy would
    // still refer to the source's output.
    EXPECT_EQ(results.sceneCullParameters.sceneCullingOutput, &results.sceneCullingOutput);
    EXPECT_EQ(results.sceneCullParameters.customCullCallback, nullptr);
    EXPECT_EQ(results.sceneCullParameters.stereoCullingData.stereoSeparation, 0.0f);
    for (const IndexList& list : results.sceneCullingOutput.visible)
        EXPECT_EQ(list.indices, nullptr);
    for (const auto& list : results.visibleByRendererType)
        EXPECT_EQ(list.get_memory_label(), kMemTempJobAlloc);
    // Leaving scope frees nothing; the sanitizer run catches a bad free.
}

struct FenceProbe
{
    int runs = 0;
};
void CountRun(void* data)
{
    ++static_cast<FenceProbe*>(data)->runs;
}

TEST(CullResultsTest, SyncWithoutShadowedLightsWaitsForTheThreeFixedFences)
{
    CreateJobSystem(2);
    {
        // Probes and results live in this inner block, so they end while the job system still
        // runs.
        FenceProbe occlusion, lights, casters;
        CullResults results;
        ScheduleJobInternal(results.occlusionCullingFence, &CountRun, &occlusion);
        ScheduleJobInternal(results.perObjectLightsFence, &CountRun, &lights);
        ScheduleJobInternal(results.shadowCasterCullingFence, &CountRun, &casters);
        SyncFenceCullResults(results);
        EXPECT_EQ(occlusion.runs, 1);
        EXPECT_EQ(lights.runs, 1);
        EXPECT_EQ(casters.runs, 1);
        EXPECT_FALSE(results.occlusionCullingFence.IsSet());
        EXPECT_FALSE(results.perObjectLightsFence.IsSet());
        EXPECT_FALSE(results.shadowCasterCullingFence.IsSet());
        // Nothing set: returns at once.
        SyncFenceCullResults(results);
    }
    DestroyJobSystem();
}

TEST(CullResultsTest, SettingCullingPlanesKeepsAtMostTenAndPacksThem)
{
    CullingParameters parameters;
    Plane planes[12];
    for (int i = 0; i < 12; ++i)
        planes[i] = Plane(1.0f, 0.0f, 0.0f, static_cast<float>(i));
    SetCullingPlanes(parameters, planes, 12);
    EXPECT_EQ(parameters.cullingPlaneCount, 10);
    EXPECT_EQ(parameters.cullingPlanes[9].distance, 9.0f);
    // The optimized count is rounded up to a multiple of four: 10 planes take 12 slots, and the 6
    // below take 8.
    EXPECT_EQ(parameters.optimizedPlaneCount, 12);
    SetCullingPlanes(parameters, planes, 6);
    EXPECT_EQ(parameters.cullingPlaneCount, 6);
    EXPECT_EQ(parameters.optimizedPlaneCount, 8);
}
} // namespace
