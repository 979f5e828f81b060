#pragma once
// The engine's touch back end: 128 live touch slots fed by the view's touch events, one
// consistent phase per touch per input frame, a snapshot published once a frame for the
// input layer and scripts, and mouse input (buttons, position, GUI events) made from the
// touches. Main thread only.
#include "Platform/Application/Touch.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

// The engine's public touch record (68 bytes; the script-facing touch value shares it).
struct Touch
{
    int32_t fingerId = 0;
    Vector2f position;      // engine screen pixels, origin bottom-left
    Vector2f rawPosition;   // points in the reference view, origin top-left
    Vector2f deltaPosition; // movement during the current frame, pixels
    float deltaTime = 0;
    int32_t tapCount = 0;
    int32_t phase = 0; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int32_t type = 0;  // 0 direct, 1 indirect, 2 stylus
    float pressure = 1.0f;
    float maximumPossiblePressure = 1.0f;
    float radius = 0;
    float radiusVariance = 0;
    float altitudeAngle = 0;
    float azimuthAngle = 0;
};
static_assert(sizeof(Touch) == 68, "the touch record is seventeen 4-byte words");

enum
{
    kMaxTouches = 128,
};

// The sizes touch positions are converted with: the reference view's bounds in points and
// the engine's screen in pixels. Read from the device profile when it names a screen, else
// from the main screen (and the screen manager's pixels, once one exists) until the views
// bring their own.
struct TouchScreenMetrics
{
    float viewWidth = 320;
    float viewHeight = 568;
    float screenWidth = 640;
    float screenHeight = 1136;
};
TouchScreenMetrics GetTouchScreenMetrics();
// The engine view as the touch layer sees it, sized by the metrics.
const TouchView* GetEngineTouchView();

namespace iphone
{
void OnProcessTouchEvents(const TouchSet& touches, const TouchSet& allTouches);
void ResetTouches();
// Policy 0 drops the view's touches, 1 measures them in the engine view, others in the
// view itself.
void SetTouchPolicy(const TouchView* view, int policy);
void DropTouchPolicy(const TouchView* view);
} // namespace iphone

// The per-frame step: deferred ends, stationary touches, the snapshot, mouse simulation and
// the controller update.
void InputProcess();
void InputInit();
void InputShutdown();
uint32_t GetTouchCount();
bool GetTouch(uint32_t index, Touch& out);
int GetActiveTouchCount();
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
bool IsTouchPressureSupported();
bool IsStylusTouchSupported();
bool GetMousePresent();
void ResetInput();
void ResetInputAfterPause();
void SimulateMouseInput(int display);
// The input frame counter: 1 after InputInit, one more per InputProcess.
uint32_t GetInputEventFrame();
// The UIKit device orientation; this host has no accelerometer-driven one: 1 portrait.
int GetOrientation();

// Tests only: the views' policies, the mouse simulation's memory and the frame counter.
void ResetTouchInputForTests();
