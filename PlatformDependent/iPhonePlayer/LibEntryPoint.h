#pragma once
// The flat functions through which the shell drives the engine: start-up in two stages,
// the frame, the two-phase pause, focus, rendering APIs, resolution, orientations and the
// engine's display records. Main thread only.
#include "Platform/Application/Touch.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Utilities/LogAssert.h"

struct RenderSurfaceBase;
struct RenderSurfaceDesc;

// ---- Start-up, frame and shut-down ----
void OrvaneParseCommandLine(int argc, char** argv);
// Start-up failures print their text and end the process with status 1.
void OrvaneInitApplicationNoGraphics(const char* bundlePath);
void OrvaneInitApplicationGraphics();
void OrvaneLoadApplication();
void OrvanePlayerLoop();
void OrvaneInputProcess();
void OrvaneDeliverUIEvents();
// The frame starts on these surfaces: they become the default framebuffer and the target.
void OrvaneStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void OrvaneEndFrame();
void OrvaneFinishRendering();
void OrvaneCleanup();
void OrvaneSetLogEntryHandler(LogEntryHandler handler);

// ---- Pause and focus ----
void OrvaneSetPlayerFocus(int focus);
// Pauses (non-zero) or resumes, then writes the preferences to disk.
void OrvanePause(int pause);
bool OrvaneIsPaused();
// Arm the pause and resume messages for the next frame.
void OrvaneWillPause();
void OrvaneWillResume();

// ---- Rendering API, resolution, orientations and displays ----
// Writes at most `max` wanted APIs; never returns an empty list (OpenGL ES 2 stands in).
int OrvaneGetRenderingAPIs(int max, int* apis);
int OrvaneGetSelectedGLESVersion();
void OrvaneRequestRenderingResolution(unsigned width, unsigned height);
bool OrvaneIsOrientationEnabled(unsigned orientation);
// The requested size where one was asked for (above 0), else the current rendering size.
void OrvaneGetRenderingResolution(int* width, int* height);
// The concrete orientation scripts asked for, or the current one under auto-rotation.
int OrvaneRequestedScreenOrientation();
bool OrvaneShouldAutorotate();
// The shell switched its interface to the requested orientation.
void OrvaneOrientationRequestApplied();
// The view's size in pixels and its content orientation; returns the orientation the engine
// settled on.
int OrvaneReportResizeView(unsigned width, unsigned height, int orientation);
// The launch-screen interface file named by the application's settings, or null.
const char* OrvaneGetLaunchScreenXib();
bool OrvaneDisplayManager_Initialize();
int OrvaneDisplayManager_ActivateDisplay(int index, int width, int height);
int OrvaneDisplayManager_SetDisplayParam(int index, int param, int value);
int OrvaneDisplayManager_RelativeMouseAt(float x, float y, int* rx, int* ry);
bool OrvaneDisplayManager_DisplayActive(int index);
// The engine's record of one display; only its rendering size is kept here.
struct OrvaneDisplayDevice
{
    int renderingWidth = 0;
    int renderingHeight = 0;
};
// Record `index` (0-7) filled with that screen's rendering size; null for an index beyond
// the connected screens or a screen that is gone.
OrvaneDisplayDevice* OrvaneDisplayManager_GetDisplayDeviceAt(unsigned index);
// Scripts hear of the displays in the next frame, then get the list of available screens.
void OrvaneUpdateDisplayList();

// ---- Render surfaces (null device: placeholders, nothing reaches GL) ----
bool OrvaneHasRenderingAPIExtension(const char* extension);
// Creates, or updates `surface` in place, a surface over a GL texture or renderbuffer.
RenderSurfaceBase* OrvaneCreateExternalSurfaceGLES(RenderSurfaceBase* surface, bool isColor, unsigned texture,
                                                   unsigned renderbuffer, unsigned format,
                                                   const RenderSurfaceDesc& desc);
RenderSurfaceBase* OrvaneCreateDummySurface(RenderSurfaceBase* surface, bool isColor, const RenderSurfaceDesc& desc);
void OrvaneDestroyExternalSurface(RenderSurfaceBase* surface);
void OrvaneRegisterFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer);
// Binds a framebuffer of the shell's through the device's call layer, which then knows it is
// bound: GL_READ_FRAMEBUFFER, GL_DRAW_FRAMEBUFFER, or GL_FRAMEBUFFER for both.
void OrvaneBindFramebuffer(unsigned target, unsigned framebuffer);
// The shell bound framebuffers of its own: the device forgets what it believed was bound.
void OrvaneGLESStateChangedOutside();
void OrvaneSetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The rendering size follows the colour surface, which becomes the default framebuffer.
void OrvaneReportBackbufferChange(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void OrvaneBlitToBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destColor, RenderSurfaceBase* destDepth);
bool OrvaneIsCaptureScreenshotRequested();
// Captures the queued screenshot from the bound read framebuffer.
void OrvaneCaptureScreenshot();
// Cameras rendering into the surfaces lose them (a display went away).
void OrvaneDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// ---- Touches: the view's touch sets with the event's every touch; the phase is each touch's ----
void OrvaneSendTouchesBegin(const TouchSet& touches, const TouchSet& allTouches);
void OrvaneSendTouchesEnded(const TouchSet& touches, const TouchSet& allTouches);
void OrvaneSendTouchesCancelled(const TouchSet& touches, const TouchSet& allTouches);
void OrvaneSendTouchesMoved(const TouchSet& touches, const TouchSet& allTouches);
void OrvaneSetViewTouchProcessing(const TouchView* view, int policy);
void OrvaneDropViewTouchProcessing(const TouchView* view);

// ---- Advertising events: scripts hear of them in the next frame ----
void OrvaneADBannerViewWasClicked();
void OrvaneADBannerViewWasLoaded();
void OrvaneADBannerViewFailedToLoad();
void OrvaneADInterstitialADWasLoaded();
void OrvaneADInterstitialADWasViewed();

// Tests only: a clean asset-catalog slot and no pending events.
void ResetEntryPointsForTests();
