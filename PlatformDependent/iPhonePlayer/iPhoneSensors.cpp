// The shell side of the motion sensors and game controllers: the motion manager and its
// accelerometer handler, the per-frame gyroscope sampling, and the controllers' buttons, axes
// and pause presses, pushed into the engine through its entry functions.
#include "Platform/Sensors/Sensors.h"
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Misc/DeviceHost.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Lives from graphics start to termination; never destroyed at exit, where the motion
// source's own state may already be gone.
MotionManager* sMotionManager = nullptr;
float sUpdateInterval = 0;
// Read on the motion queue's thread too: the switch, and the interface orientation as the main
// thread last saw it (the view itself is the main thread's).
std::atomic<bool> gCompensateSensors{true};
std::atomic<int> s_MotionThreadOrientation{1};
int (*s_OrientationSource)() = nullptr;

// Attitude corrections for orientations 3, 2 and 4 (entries 1, 2, 3).
const Quaternionf gQuatRot[4] = {Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0.70710677f, -0.70710677f),
                                 Quaternionf(0, 0, 1, 0), Quaternionf(0, 0, -0.70710677f, -0.70710677f)};

constexpr int BTN_COUNT = 17;
struct AggregatedButton
{
    int keyCode = 0;
    bool pressed = false;
};
AggregatedButton gAggregatedJoystickState[BTN_COUNT];
bool gPausedJoysticks[4] = {};
bool gJoysticksInited = false;
bool gControllersPresent = false;
bool gTVRemoteTouchesEnabled = true;

int CurrentOrientation()
{
    return OrvaneSensorOrientation();
}

Vector3f ToVector(const MotionVector& v)
{
    return Vector3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

Vector3f Compensated(const Vector3f& v)
{
    return gCompensateSensors ? CompensateSensorVector(v, CurrentOrientation()) : v;
}

Quaternionf Hamilton(const Quaternionf& q, const Quaternionf& r)
{
    return Quaternionf(q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y, q.w * r.y - q.x * r.z + q.y * r.w + q.z * r.x,
                       q.w * r.z + q.x * r.y - q.y * r.x + q.z * r.w, q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z);
}

void OrvaneInitJoysticks()
{
    if (gJoysticksInited)
        return;
    gJoysticksInited = true;
    gControllersPresent = GameControllers::FrameworkPresent();
    for (int i = 0; i < BTN_COUNT; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "joystick button %d", i);
        gAggregatedJoystickState[i].keyCode = OrvaneStringToKey(name);
        gAggregatedJoystickState[i].pressed = false;
    }
}

void SetJoystickButtonState(int joystick, int button, bool pressed)
{
    assert(button < BTN_COUNT && "buttonNum < BTN_COUNT");
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    OrvaneSetKeyState(OrvaneStringToKey(name), pressed);
    gAggregatedJoystickState[button].pressed |= pressed;
}

void ReportJoystickButton(int index, int button, const ControllerButton& input)
{
    SetJoystickButtonState(index + 1, button, input.pressed);
    OrvaneSetJoystickPosition(index + 1, button, std::trunc(input.value));
}

void ReportMotion(int joystick, const DeviceMotion& motion)
{
    const MotionVector* vectors[3] = {&motion.gravity, &motion.userAcceleration, &motion.rotationRate};
    for (int v = 0; v < 3; ++v)
    {
        OrvaneSetJoystickPosition(joystick, 15 + v * 3, static_cast<float>(vectors[v]->x));
        OrvaneSetJoystickPosition(joystick, 16 + v * 3, static_cast<float>(vectors[v]->y));
        OrvaneSetJoystickPosition(joystick, 17 + v * 3, static_cast<float>(vectors[v]->z));
    }
    const MotionQuaternion& q = motion.attitude;
    OrvaneSetJoystickPosition(joystick, 24, static_cast<float>(q.x));
    OrvaneSetJoystickPosition(joystick, 25, static_cast<float>(q.y));
    OrvaneSetJoystickPosition(joystick, 26, static_cast<float>(q.z));
    OrvaneSetJoystickPosition(joystick, 27, static_cast<float>(q.w));
}

// The shared pause handler: toggles the pause press of the controller's index.
void OnControllerPaused(GameController& controller)
{
    const auto& controllers = GameControllers::Controllers();
    for (size_t i = 0; i < controllers.size() && i < 4; ++i)
        if (controllers[i].get() == &controller)
            gPausedJoysticks[i] = !gPausedJoysticks[i];
}
} // namespace

int OrvaneSensorOrientation()
{
    return s_OrientationSource ? s_OrientationSource() : GetDisplayHost().GetContentOrientation();
}

Vector3f CompensateSensorVector(const Vector3f& v, int orientation)
{
    switch (orientation)
    {
    case 2:
        return Vector3f(-v.x, -v.y, v.z);
    case 3:
        return Vector3f(-v.y, v.x, v.z);
    case 4:
        return Vector3f(v.y, -v.x, v.z);
    default:
        return v;
    }
}

float CompensateHeading(float heading, int orientation)
{
    float offset = 0;
    if (orientation == 2)
        offset = -180;
    else if (orientation == 3)
        offset = -270;
    else if (orientation == 4)
        offset = -90;
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

void OrvaneCoreMotionStart()
{
    s_MotionThreadOrientation = CurrentOrientation();
    const bool existed = sMotionManager != nullptr;
    if (!existed)
        sMotionManager = new MotionManager();
    if (GetDeviceHost().IsGyroscopeEnabled())
    {
        if (sMotionManager->IsGyroAvailable())
        {
            sMotionManager->StartGyroUpdates();
            sMotionManager->SetGyroUpdateInterval(sUpdateInterval);
        }
        if (sMotionManager->IsDeviceMotionAvailable())
        {
            sMotionManager->StartDeviceMotionUpdates();
            sMotionManager->SetDeviceMotionUpdateInterval(sUpdateInterval);
        }
    }
    if (existed)
        return;
    const int frequency = OrvaneGetAccelerometerFrequency();
    if (!sMotionManager->IsAccelerometerAvailable() || frequency < 1)
        return;
    // Runs on the motion queue's thread: only the engine's locked queue is touched there.
    sMotionManager->StartAccelerometerUpdates(
        [](const MotionVector* data, double timestamp)
        {
            const Vector3f raw = data ? ToVector(*data) : Vector3f(0, 0, 0);
            const Vector3f acc = gCompensateSensors ? CompensateSensorVector(raw, s_MotionThreadOrientation) : raw;
            OrvaneDidAccelerate(acc.x, acc.y, acc.z, timestamp);
        });
    sMotionManager->SetAccelerometerUpdateInterval(1.0 / frequency);
}

void OrvaneCoreMotionStop()
{
    if (!sMotionManager)
        return;
    sMotionManager->StopGyroUpdates();
    sMotionManager->StopDeviceMotionUpdates();
}

void SensorsCleanup()
{
    if (!sMotionManager)
        return;
    sMotionManager->StopGyroUpdates();
    sMotionManager->StopDeviceMotionUpdates();
    sMotionManager->StopAccelerometerUpdates();
    delete sMotionManager;
    sMotionManager = nullptr;
}

void OrvaneSetGyroUpdateInterval(float seconds)
{
    seconds = std::clamp(seconds, 1.0f / 60.0f, 1.0f);
    if (!sMotionManager)
        return;
    sUpdateInterval = seconds;
    sMotionManager->SetGyroUpdateInterval(seconds);
    sMotionManager->SetDeviceMotionUpdateInterval(seconds);
}

float OrvaneGetGyroUpdateInterval()
{
    return sUpdateInterval;
}

bool OrvaneIsGyroEnabled()
{
    return sMotionManager && sMotionManager->IsGyroAvailable() && sMotionManager->IsGyroActive();
}

bool OrvaneIsGyroAvailable()
{
    return sMotionManager && sMotionManager->IsGyroAvailable();
}

bool IsCompensatingSensors()
{
    return gCompensateSensors;
}

void SetCompensatingSensors(bool compensate)
{
    gCompensateSensors = compensate;
}

void OrvaneUpdateGyroData()
{
    s_MotionThreadOrientation = CurrentOrientation();
    Vector3f rate(0, 0, 0), unbiased(0, 0, 0), user(0, 0, 0), gravity(0, 0, 0);
    Quaternionf attitude(0, 0, 0, 1);
    if (sMotionManager)
    {
        MotionVector gyro;
        if (sMotionManager->GyroData(gyro))
            rate = ToVector(gyro);
        DeviceMotion motion;
        if (sMotionManager->GetDeviceMotion(motion))
        {
            const MotionQuaternion& q = motion.attitude;
            attitude = motion.hasAttitude ? Quaternionf(static_cast<float>(q.x), static_cast<float>(q.y),
                                                        static_cast<float>(q.z), static_cast<float>(q.w))
                                          : Quaternionf(0, 0, 0, 0);
            unbiased = ToVector(motion.rotationRate);
            user = ToVector(motion.userAcceleration);
            gravity = ToVector(motion.gravity);
        }
    }
    rate = Compensated(rate);
    unbiased = Compensated(unbiased);
    user = Compensated(user);
    gravity = Compensated(gravity);
    OrvaneSensorsSetGyroRotationRate(0, rate.x, rate.y, rate.z);
    OrvaneSensorsSetGyroRotationRateUnbiased(0, unbiased.x, unbiased.y, unbiased.z);
    OrvaneSensorsSetUserAcceleration(0, user.x, user.y, user.z);
    OrvaneSensorsSetGravity(0, gravity.x, gravity.y, gravity.z);
    if (gCompensateSensors)
    {
        const int orientation = CurrentOrientation();
        if (orientation == 3)
            attitude = Hamilton(attitude, gQuatRot[1]);
        else if (orientation == 2)
            attitude = Hamilton(attitude, gQuatRot[2]);
        else if (orientation == 4)
            attitude = Hamilton(attitude, gQuatRot[3]);
    }
    OrvaneSensorsSetAttitude(0, attitude.x, attitude.y, attitude.z, attitude.w);
}

void OrvaneUpdateJoystickData()
{
    OrvaneInitJoysticks();
    for (AggregatedButton& entry : gAggregatedJoystickState)
        entry.pressed = false;
    if (gControllersPresent)
    {
        const auto& controllers = GameControllers::Controllers();
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            GameController& controller = *controllers[i];
            const int index = static_cast<int>(i);
            const int joystick = index + 1;
            if (!controller.pausedHandler)
                controller.pausedHandler = &OnControllerPaused;
            using B = GameController;
            if (controller.extendedGamepad)
            {
                OrvaneSetJoystickPosition(joystick, 0, controller.leftThumbstick.x);
                OrvaneSetJoystickPosition(joystick, 1, -controller.leftThumbstick.y);
                OrvaneSetJoystickPosition(joystick, 2, controller.rightThumbstick.x);
                OrvaneSetJoystickPosition(joystick, 3, -controller.rightThumbstick.y);
            }
            else
            {
                OrvaneSetJoystickPosition(joystick, 0, controller.dpad.x);
                OrvaneSetJoystickPosition(joystick, 1, -controller.dpad.y);
            }
            static const struct
            {
                int button;
                int number;
                bool extendedOnly;
            } kButtons[] = {
                {B::kDpadUp, 4, false},      {B::kDpadRight, 5, false},    {B::kDpadDown, 6, false},
                {B::kDpadLeft, 7, false},    {B::kLeftShoulder, 8, false}, {B::kRightShoulder, 9, false},
                {B::kLeftTrigger, 10, true}, {B::kRightTrigger, 11, true}, {B::kButtonY, 12, false},
                {B::kButtonB, 13, false},    {B::kButtonA, 14, false},     {B::kButtonX, 15, false},
            };
            for (const auto& entry : kButtons)
            {
                if (entry.extendedOnly && !controller.extendedGamepad)
                    continue;
                ReportJoystickButton(index, entry.number, controller.buttons[entry.button]);
            }
            if (controller.hasMotion)
                ReportMotion(joystick, controller.motion);
            // Only the first four controllers have a pause press to report.
            bool paused = false;
            if (index < 4)
            {
                paused = gPausedJoysticks[index];
                gPausedJoysticks[index] = false;
            }
            SetJoystickButtonState(joystick, 0, paused);
        }
    }
    for (const AggregatedButton& entry : gAggregatedJoystickState)
        OrvaneSetKeyState(entry.keyCode, entry.pressed);
}

int OrvaneGetJoystickCount()
{
    if (!GameControllers::FrameworkPresent())
        return 0;
    return static_cast<int>(GameControllers::Controllers().size());
}

void OrvaneGetJoystickName(int index, char* buffer, int length)
{
    if (!buffer || length <= 0)
        return;
    const auto& controllers = GameControllers::Controllers();
    if (!GameControllers::FrameworkPresent() || index < 0 || index >= static_cast<int>(controllers.size()))
    {
        std::snprintf(buffer, static_cast<size_t>(length), "%s", "unknown");
        return;
    }
    const GameController& controller = *controllers[static_cast<size_t>(index)];
    const char* connection = "unknown";
    if (controller.hasVendorName && controller.vendorName.find("Forwarded") == std::string::npos)
        connection = controller.attachedToDevice ? "wired" : "wireless";
    std::snprintf(buffer, static_cast<size_t>(length), "[%s,%s] joystick %d by %s",
                  controller.extendedGamepad ? "extended" : "basic", connection, index + 1,
                  controller.hasVendorName ? controller.vendorName.c_str() : "");
}

void GetJoystickNames(std::vector<std::string>& names)
{
    names.clear();
    const int count = OrvaneGetJoystickCount();
    for (int i = 0; i < count; ++i)
    {
        char buffer[128] = {};
        OrvaneGetJoystickName(i, buffer, 128);
        names.emplace_back(buffer);
    }
}

bool OrvaneGetAppleTVRemoteTouchesEnabled()
{
    return gTVRemoteTouchesEnabled;
}
void OrvaneSetAppleTVRemoteTouchesEnabled(bool enabled)
{
    gTVRemoteTouchesEnabled = enabled;
}
bool OrvaneGetAppleTVRemoteAllowExitToMenu()
{
    return false;
}
void OrvaneSetAppleTVRemoteAllowExitToMenu(bool) {}
bool OrvaneGetAppleTVRemoteAllowRotation()
{
    return false;
}
void OrvaneSetAppleTVRemoteAllowRotation(bool) {}
bool OrvaneGetAppleTVRemoteReportAbsoluteDpadValues()
{
    return false;
}
void OrvaneSetAppleTVRemoteReportAbsoluteDpadValues(bool) {}

void SetSensorOrientationSourceForTests(int (*source)())
{
    s_OrientationSource = source;
}

void ResetSensorsForTests()
{
    SensorsCleanup();
    sUpdateInterval = 0;
    gCompensateSensors = true;
    s_MotionThreadOrientation = 1;
    s_OrientationSource = nullptr;
    gJoysticksInited = false;
    gControllersPresent = false;
    for (bool& paused : gPausedJoysticks)
        paused = false;
    gTVRemoteTouchesEnabled = true;
    ResetAccelerationsForTests();
}
