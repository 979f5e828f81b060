#pragma once
// The frame's core steps whose owners are separate subsystems, reached through one table of
// plain functions. The table starts with every owner that this build has; an owner that
// comes later stores its own entry when it starts. An empty entry is skipped like an empty
// field of the phase table.
#include <cstdint>

struct PlayerLoopCoreSteps
{
    // ---- Loading, jobs and messages ----
    void (*asyncUploadTimeSlicedUpdate)();
    void (*executeMainThreadBackgroundJobs)();
    void (*updateAllWebStreams)();
    void (*updatePreloading)();
    void (*deliverPlatformEvents)();
    void (*executeMessageLoopJobs)();
    void (*processWebSendMessages)();
    void (*executeOneJobInMainThread)();
    void (*executeGameCenterCallbacks)();
    void (*memoryFrameMaintenance)();

    // ---- Scripts and native updates ----
    void (*fixedBehaviourUpdate)();
    void (*behaviourUpdate)();
    void (*lateBehaviourUpdate)();
    // Runs the delayed calls whose mode bits intersect the mask.
    void (*delayedCallUpdate)(int modeMask);
    void (*updateManagerUpdate)();

    // ---- Rendering ----
    void (*notifyInvisibleRenderers)();
    void (*garbageCollectRenderBuffers)(int framesUnused);
    void (*substanceUpdate)();
    void (*updateAllRenderers)();
    void (*updateAllSkinnedMeshes)();
    void (*batchModeUpdate)();
    void (*renderOffscreenCameras)();
    // Makes the back buffer the active render target.
    void (*setBackBufferActive)();
    // The on-screen cameras of one active display.
    void (*renderCameras)(int display);
    void (*clearIntermediateRenderers)();
    void (*handleShadersWithErrors)();
    // The dynamic vertex buffers' next frame, handed to the device's buffer swap.
    uint32_t (*dynamicVBONextFrame)();
    // Without these entries there is one display, display 0, and it is active.
    int (*displayCount)();
    bool (*displayActive)(int display);

    // ---- Platform input and player ----
    void (*resetInput)();
    void (*resetInputAfterPause)();
    void (*stopPreloadManager)();
    // Before a single-mode scene is activated.
    void (*hideKeyboardOnScreen)();
    // Player clean-up: the platform input stops and the preferences are written out.
    void (*inputShutdown)();
    void (*playerPrefsSync)();
    // The hardware-information reporter: reports once at graphics start-up, stops at clean-up.
    void (*reportHardwareInfo)();
    void (*shutdownHardwareInfo)();

    // ---- After a scene load ----
    // The current quality level applied again (-1, without expensive changes).
    void (*applyQualitySettings)();
};

extern PlayerLoopCoreSteps gPlayerLoopCoreSteps;

// Tests only: the table as the build starts it.
void ResetPlayerLoopCoreStepsForTests();
