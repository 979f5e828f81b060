#pragma once
// PlayerLoop: one frame of the engine, in a fixed order of phases: time, loading and job
// completions, input, start-of-frame delayed calls, the fixed-step loop, scripts' update,
// delayed calls and coroutines, animation, late update, canvases, audio, particles,
// renderer updates, rendering and presentation, and the end-of-frame clean-up. The shell
// calls it once per display tick on the main thread. Optional modules join it through the
// phase table (PlayerLoopCallbacks.h), other subsystems through the core steps
// (PlayerLoopCoreSteps.h).
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstdint>

// An object the frame notifies twice (after global illumination and after the native
// update list). No such object exists in this build.
class IHookEvent
{
public:
    virtual ~IHookEvent() = default;
    virtual void OnPlayerLoopHook() = 0;
};

// Where the frame's time went, in ticks of the host's monotonic clock (nanoseconds).
// Presentation zeroes it, so between two presentations it holds the frames since the last.
struct FrameStats
{
    uint64_t fixedBehaviourTime;
    uint64_t fixedPhysicsTime;
    uint64_t behaviourUpdateTime;
    uint64_t delayedCallTime;
    uint64_t skinningTime;
    uint64_t animationTime;
    uint64_t renderTime;
    int fixedStepCount; // stored, not accumulated
};

// With batch mode the frame does not track the mouse or present deferred frames, and
// rendering becomes the render manager's batch update. Without rendering, nothing is drawn
// and the rendering-only steps are skipped. A frame entered from inside a frame logs an
// error and changes nothing.
void PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hook);
// Draws every camera and overlay of every active display.
void PlayerRender(bool presentImmediately);
void RenderOverlays(int display);
// End-of-frame delayed calls, then the VR frame end.
void PlayerSendFrameComplete();
void PresentAndSync();
// Mode 1 always presents; mode 0 only until the first presentation after start or after a
// resolution change.
void PresentAfterDraw(GfxDevice::PresentMode mode);
const FrameStats& GetFrameStats();
void PlayerUpdateTime();
// Tells the screen manager whether the input manager's mouse lies inside the screen.
void ProcessMouseInWindow();
// One idle step while pending loads are forced to finish.
void SceneLoadingLoop();
bool IsInsidePlayerLoop();

// ---- Target frame rate ----
// -1 until set: no explicit rate.
void SetTargetFrameRate(int rate);
int GetTargetFrameRate();
int GetTargetFrameRateFromScripting();
// What frame pacing aims at: the display's refresh rate (60 when unknown) divided by the
// vertical-sync count when it is 1 or more, else the target rate; capped at 1000, and
// 1000 for a result of 0 or less.
int GetActualTargetFrameRate(int vSyncCount);

// ---- Hooks the shell installs ----
// Called with 1 just before and 0 just after each presentation.
void SetPresentCallback(void (*callback)(int presenting));
// Told every new target frame rate (the shell paces its display link by it).
void SetFramerateChangeCallback(void (*callback)(int rate));

// Tests only: presentation state, frame statistics, target rate and hooks as at start.
void ResetPlayerLoopStateForTests();
