/*
 * Binds the frame's core-step table to the subsystems that carry out the steps. Steps that need an
 * object go through small wrappers that fetch the owner at call time, so the table holds plain
 * functions and no object pointers; the other functions are entered directly. The live table
 * starts as a copy of a constant one, and the test reset copies that constant back, which drops
 * entries stored since.
 */
#include "Runtime/Misc/PlayerLoopCoreSteps.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/WebStreamHost.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/MessageLoop.h"

namespace
{
void ExecuteMessageLoopJobsStep()
{
    // Looked up on every call, so the step does nothing while no message loop exists and starts
    // working once there is one.
    if (MessageLoop* loop = GetMessageLoop())
        loop->ExecuteQueuedJobs();
}

void ProcessWebSendMessagesStep()
{
    GetWebStreamHost().ProcessSendMessages();
}

void UpdateAllWebStreamsStep()
{
    GetWebStreamHost().UpdateAllStreams();
}

void MemoryFrameMaintenanceStep()
{
    GetMemoryManager().FrameMaintenance(false);
}

// The render manager's update; without one (tools, tests) the renderers' own pass.
void UpdateAllRenderersStep()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->UpdateAllRenderers();
    else
        Renderer::UpdateAllRenderersInternal(true);
}

void GarbageCollectRenderBuffersStep(int framesUnused)
{
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
        manager->GarbageCollect(framesUnused);
}

// Constant-initialised, so it holds its owners before any code runs.
constexpr PlayerLoopCoreSteps kBuiltPlayerLoopCoreSteps = []
{
    // Every entry not assigned below, such as renderCameras or displayCount, stays null, which the
    // frame treats as a step without an owner.
    PlayerLoopCoreSteps steps = {};
    steps.executeMessageLoopJobs = &ExecuteMessageLoopJobsStep;
    steps.processWebSendMessages = &ProcessWebSendMessagesStep;
    steps.updateAllWebStreams = &UpdateAllWebStreamsStep;
    steps.executeOneJobInMainThread = &ExecuteOneJobInMainThread;
    steps.memoryFrameMaintenance = &MemoryFrameMaintenanceStep;
    steps.delayedCallUpdate = &DelayedCallManagerUpdateStep;
    steps.executeMainThreadBackgroundJobs = &ExecuteMainThreadBackgroundJobs;
    steps.updatePreloading = &UpdatePreloadingStep;
    steps.stopPreloadManager = &StopPreloadManager;
    steps.garbageCollectRenderBuffers = &GarbageCollectRenderBuffersStep;
    steps.updateAllRenderers = &UpdateAllRenderersStep;
    steps.dynamicVBONextFrame = &DynamicVBO::NextFrame;
    return steps;
}();
} // namespace

// This is the copy that later owners write to. Its initial value is a constant, so no start-up
// initialiser can overwrite an entry stored early.
PlayerLoopCoreSteps gPlayerLoopCoreSteps = kBuiltPlayerLoopCoreSteps;

void ResetPlayerLoopCoreStepsForTests()
{
    gPlayerLoopCoreSteps = kBuiltPlayerLoopCoreSteps;
}
