#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Threads/HostClock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

PlayerLoopCallbacks gPlayerLoopCallbacks = {};

namespace
{
FrameStats gFrameStats = {};
bool s_FrameToPresent = false;
bool s_PresentedOnce = false;
bool s_InsidePlayerLoop = false;
void (*g_PresentCallback)(int presenting) = nullptr;
void (*s_FramerateChangeCallback)(int rate) = nullptr;
int gTargetFrameRate = -1;

// Adds the ticks of its lifetime to one frame-statistics field.
class FrameStatTimer
{
public:
    explicit FrameStatTimer(uint64_t& field) : m_Field(field), m_Start(GetHostClockTicks()) {}
    ~FrameStatTimer() { m_Field += GetHostClockTicks() - m_Start; }
    FrameStatTimer(const FrameStatTimer&) = delete;
    FrameStatTimer& operator=(const FrameStatTimer&) = delete;

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

// A field or core step runs only when set.
template<class Function, class... Args>
inline void CallIfSet(Function function, Args... args)
{
    if (function != nullptr)
        function(args...);
}

void RunDelayedCallPass(int modeMask)
{
    CallIfSet(gPlayerLoopCoreSteps.delayedCallUpdate, modeMask);
}

void RunTimedDelayedCallPass(int modeMask)
{
    FrameStatTimer timer(gFrameStats.delayedCallTime);
    RunDelayedCallPass(modeMask);
}

bool CanDrawWithDevice(bool performRendering)
{
    return performRendering && GetGfxDevice().IsValidState();
}

void RunFixedStepLoop()
{
    const PlayerLoopCallbacks& fields = gPlayerLoopCallbacks;
    TimeManager* time = GetTimeManagerPtr();
    int steps = 0;
    while (time != nullptr && time->StepFixedTime())
    {
        CallIfSet(fields.DirectorFixedAdvanceTime);
        if (steps == 0)
            CallIfSet(fields.PhysicsResetInterpolatedTransformPosition);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        {
            FrameStatTimer timer(gFrameStats.fixedBehaviourTime);
            CallIfSet(gPlayerLoopCoreSteps.fixedBehaviourUpdate);
            CallIfSet(fields.DirectorFixedUpdate);
        }
        {
            FrameStatTimer timer(gFrameStats.animationTime);
            CallIfSet(fields.LegacyFixedAnimationUpdate);
        }
        CallIfSet(fields.VRFixedUpdate);
        {
            FrameStatTimer timer(gFrameStats.fixedPhysicsTime);
            CallIfSet(fields.PhysicsFixedUpdate);
            CallIfSet(fields.Physics2DFixedUpdate);
        }
        CallIfSet(fields.DirectorFixedUpdatePostPhysics);
        RunTimedDelayedCallPass(1);
        ++steps;
    }
    gFrameStats.fixedStepCount = steps;
}

void RunNetworkUpdates()
{
    for (int slot : {ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface})
    {
        if (GameManager* manager = dynamic_object_cast<GameManager>(GetManagerPtrFromContext(slot)))
            manager->NetworkUpdate();
    }
}

// The time step runs unless an installed cluster renderer holds it back.
bool ShouldUpdateTime()
{
    IClusterRenderer* cluster = GetIClusterRenderer();
    return cluster == nullptr || cluster->GetTimeStepGateA() != 0 || cluster->GetTimeStepGateB() == 1;
}
} // namespace

void PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hook)
{
    // Before anything else: a nested frame must not step time or call any field.
    if (s_InsidePlayerLoop)
    {
        ErrorString("An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
                    "Please contact Customer Support with a sample project so that we can reproduce the problem and "
                    "troubleshoot it.");
        return;
    }
    s_InsidePlayerLoop = true;

    const PlayerLoopCallbacks& fields = gPlayerLoopCallbacks;
    const PlayerLoopCoreSteps& core = gPlayerLoopCoreSteps;
    GfxDevice& device = GetGfxDevice();

    if (ShouldUpdateTime())
        PlayerUpdateTime();
    CallIfSet(core.asyncUploadTimeSlicedUpdate);
    CallIfSet(fields.AfterUploadHookA);
    CallIfSet(fields.AfterUploadHookB);
    CallIfSet(fields.VREarlyUpdate);

    const GfxDevice::PresentMode presentMode = device.GetPresentMode();
    CallIfSet(fields.CloudWebServicesUpdate);
    CallIfSet(fields.OrvaneWebRequestUpdate);
    CallIfSet(core.executeMainThreadBackgroundJobs);
    if (!batchMode)
        ProcessMouseInWindow();
    if (presentMode == GfxDevice::kPresentBeforeUpdate)
    {
        if (!batchMode && s_FrameToPresent)
            PresentAndSync();
        device.ResetFrameStats();
    }

    CallIfSet(core.updateAllWebStreams);
    CallIfSet(core.updatePreloading);
    if (performRendering)
        CallIfSet(core.notifyInvisibleRenderers);
    CallIfSet(core.garbageCollectRenderBuffers, 15);
    CallIfSet(fields.TextRenderingGarbageCollect);
    CallIfSet(fields.PreInputHook);

    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->ProcessInput();
    RunTimedDelayedCallPass(4);
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= 1e-6f)
        CallIfSet(fields.PhysicsRefreshWhenPaused);
    CallIfSet(core.deliverPlatformEvents);
    CallIfSet(core.executeMessageLoopJobs);
    CallIfSet(fields.DirectorAdvanceTime);

    RunFixedStepLoop();

    CallIfSet(fields.PhysicsUpdate);
    CallIfSet(fields.Physics2DUpdate);
    const bool textFieldHadFocus = input != nullptr && input->GetTextFieldInput();
    CallIfSet(fields.IMGUISendQueuedEvents);
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (buildSettings != nullptr && buildSettings->GetUsesOnMouseEvents())
        Scripting::CallStaticMethodWithInt("SendMouseEvents", "DoSendMouseEvents", 1);
    CallIfSet(fields.AIUpdate);
    CallIfSet(fields.WindUpdate);
    {
        FrameStatTimer timer(gFrameStats.behaviourUpdateTime);
        CallIfSet(core.behaviourUpdate);
        CallIfSet(fields.DirectorUpdate);
    }
    RunTimedDelayedCallPass(2);
    CallIfSet(fields.AIUpdatePostScript);
    {
        FrameStatTimer timer(gFrameStats.animationTime);
        CallIfSet(fields.DirectorUpdateAnimationBegin);
        CallIfSet(fields.LegacyAnimationUpdate);
        CallIfSet(fields.DirectorUpdateAnimationEnd);
    }
    RunNetworkUpdates();
    CallIfSet(fields.ZarnetUpdate);
    CallIfSet(fields.ParticleSystemBeginUpdateAll);
    {
        FrameStatTimer timer(gFrameStats.behaviourUpdateTime);
        CallIfSet(core.lateBehaviourUpdate);
        CallIfSet(fields.VRBeginFrame);
        CallIfSet(fields.VRUpdate);
        CallIfSet(fields.DirectorLateUpdate);
    }
    RunTimedDelayedCallPass(2);
    CallIfSet(fields.PreInputHook);
    CallIfSet(fields.AlignCanvasRectTransformWithCamera);
    CallIfSet(fields.WillRenderCanvases);
    if (IAudio* audio = GetIAudio())
        audio->Update();
    CallIfSet(fields.ParticlesLegacyUpdateAllParticleSystems);
    if (CanDrawWithDevice(performRendering))
        CallIfSet(fields.PhysicsSkinnedClothUpdate);
    CallIfSet(fields.ParticleSystemEndUpdateAll);
    CallIfSet(core.substanceUpdate);
    CallIfSet(core.updateAllRenderers);
    CallIfSet(fields.UpdateEnlightenRuntimeManager);
    if (hook != nullptr)
        hook->OnPlayerLoopHook();
    if (CanDrawWithDevice(performRendering))
    {
        FrameStatTimer timer(gFrameStats.skinningTime);
        CallIfSet(core.updateAllSkinnedMeshes);
    }
    CallIfSet(core.processWebSendMessages);
    CallIfSet(core.updateManagerUpdate);
    if (hook != nullptr)
        hook->OnPlayerLoopHook();
    if (CanDrawWithDevice(performRendering))
    {
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();
        CallIfSet(fields.DirectorRenderImage);
    }
    CallIfSet(fields.PreMainThreadJobHook);
    CallIfSet(core.executeOneJobInMainThread);
    CallIfSet(fields.PreRenderHook);

    if (performRendering)
    {
        {
            // The render time is added before the frame is presented: presenting zeroes the
            // statistics, and a timer still running then would count this frame in the next.
            FrameStatTimer timer(gFrameStats.renderTime);
            if (batchMode)
            {
                CallIfSet(core.batchModeUpdate);
                PlayerSendFrameComplete();
            }
            else
            {
                PlayerRender(false);
                PlayerSendFrameComplete();
                device.EndFrame();
            }
        }
        if (!batchMode)
            PresentAfterDraw(presentMode);
    }

    CallIfSet(core.clearIntermediateRenderers);
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->SetRequestedResolution())
    {
        s_FrameToPresent = false;
        s_PresentedOnce = false;
    }
    if (input != nullptr)
        input->InputEndFrame();
    if (GUIEventManager* events = GetGUIEventManagerPtr())
        events->ClearEvents();
    CallIfSet(core.handleShadersWithErrors);
    // Keys typed into a text field that just gained focus must not move the axes.
    if (input != nullptr && !textFieldHadFocus && input->GetTextFieldInput())
        input->ResetInputAxes();
    CallIfSet(core.memoryFrameMaintenance);
    CallIfSet(core.executeGameCenterCallbacks);
    if (core.dynamicVBONextFrame != nullptr)
        device.SwapDynamicVBOBuffers(core.dynamicVBONextFrame());
    if (presentMode == GfxDevice::kPresentAfterDraw)
        device.ResetFrameStats();

    s_InsidePlayerLoop = false;
}

void PlayerRender(bool presentImmediately)
{
    const PlayerLoopCallbacks& fields = gPlayerLoopCallbacks;
    const PlayerLoopCoreSteps& core = gPlayerLoopCoreSteps;
    GfxDevice& device = GetGfxDevice();
    // One recovery attempt: a device that claims success but stays lost must not hang the frame.
    if (!device.IsValidState() && (!device.HandleInvalidState() || !device.IsValidState()))
    {
        DebugStringToFile("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "",
                          __LINE__, kLogModeLog);
        return;
    }

    CallIfSet(core.renderOffscreenCameras);
    CallIfSet(core.setBackBufferActive);
    if (!device.IsInsideFrame())
        device.BeginFrame();

    ScreenManager* screen = GetScreenManagerPtr();
    const int displayCount = core.displayCount != nullptr ? core.displayCount() : 1;
    for (int display = 0; display < displayCount; ++display)
    {
        const bool active = core.displayActive != nullptr ? core.displayActive(display) : display == 0;
        if (!active)
            continue;
        if (screen != nullptr)
            screen->SetupDisplay(display);
        device.SetDisplayTarget(static_cast<uint32_t>(display));
        CallIfSet(core.renderCameras, display);
        CallIfSet(fields.PostCameraRenderHook, display);
        if (screen != nullptr && screen->IsStereoscopic())
        {
            RenderOverlays(display);
            device.SetStereoTarget(1);
            RenderOverlays(display);
            device.SetStereoTarget(0);
        }
        else
        {
            RenderOverlays(display);
        }
    }

    device.EndGeometryJobFrame();
    CallIfSet(core.setBackBufferActive);
    s_FrameToPresent = true;
    if (presentImmediately)
    {
        device.EndFrame();
        device.SetInvertProjectionMatrix(false);
        device.PresentFrame();
        s_FrameToPresent = false;
    }
    if (screen != nullptr)
        screen->SetupDisplay(0);
}

void RenderOverlays(int display)
{
    GfxDevice& device = GetGfxDevice();
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    CallIfSet(gPlayerLoopCallbacks.IMGUIRenderOverlays, display);
    device.SetSRGBWrite(sRGBWrite);
}

void PlayerSendFrameComplete()
{
    RunDelayedCallPass(32);
    CallIfSet(gPlayerLoopCallbacks.VREndFrame);
}

void PresentAndSync()
{
    CallIfSet(g_PresentCallback, 1);
    GfxDevice& device = GetGfxDevice();
    device.SetInvertProjectionMatrix(false);
    device.PresentFrame();
    s_FrameToPresent = false;
    CallIfSet(g_PresentCallback, 0);
    gFrameStats = FrameStats();
}

void PresentAfterDraw(GfxDevice::PresentMode mode)
{
    if (mode == GfxDevice::kPresentAfterDraw || !s_PresentedOnce)
        PresentAndSync();
    s_PresentedOnce = true;
}

const FrameStats& GetFrameStats()
{
    return gFrameStats;
}

void PlayerUpdateTime()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
}

void ProcessMouseInWindow()
{
    ScreenManager* screen = GetScreenManagerPtr();
    const InputManager* input = GetInputManagerPtr();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    const bool inside = position.x >= 0.0f && position.y >= 0.0f &&
                        position.x <= static_cast<float>(screen->GetWidth()) &&
                        position.y <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

void SceneLoadingLoop()
{
    Thread::Sleep(0.01);
}

bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop;
}

void SetTargetFrameRate(int rate)
{
    gTargetFrameRate = rate;
    CallIfSet(s_FramerateChangeCallback, rate);
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

int GetTargetFrameRateFromScripting()
{
    return gTargetFrameRate;
}

int GetActualTargetFrameRate(int vSyncCount)
{
    int rate = gTargetFrameRate;
    if (vSyncCount >= 1)
    {
        ScreenManager* screen = GetScreenManagerPtr();
        int refreshRate = screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
        if (refreshRate <= 0)
            refreshRate = 60;
        rate = refreshRate / vSyncCount;
    }
    if (rate <= 0)
        return 1000;
    return rate < 1000 ? rate : 1000;
}

void SetPresentCallback(void (*callback)(int presenting))
{
    g_PresentCallback = callback;
}

void SetFramerateChangeCallback(void (*callback)(int rate))
{
    s_FramerateChangeCallback = callback;
}

void ResetPlayerLoopStateForTests()
{
    gFrameStats = FrameStats();
    s_FrameToPresent = false;
    s_PresentedOnce = false;
    s_InsidePlayerLoop = false;
    g_PresentCallback = nullptr;
    s_FramerateChangeCallback = nullptr;
    gTargetFrameRate = -1;
}
