/*
 * Keeps the latest motion sensor values and a per-frame queue of acceleration samples, and
 * forwards joystick and key events to the input manager. Accelerations arrive on the motion queue
 * and are read on the main thread, so their state is touched only under sAccelerationMutex; the
 * gyro values have no lock and must stay on the main thread. The application calls the Orvane
 * entry functions, which pack plain numbers into engine types and hand them to the setters that
 * the getters read back.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Platform/Application/TextInput.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Threads/Mutex.h"

#include <string>
#include <vector>

namespace
{
// ---- Guarded by sAccelerationMutex: written on the motion queue, read on the main thread ----
Mutex sAccelerationMutex;
// Samples of the input frame named by gLastAccelerationEventFrame, oldest first.
std::vector<Acceleration> gAccelerations;
int gMaxQueuedAccelerationEvents = 120;
Vector3f gLastAcceleration(0, 0, 0);
// A value not above 0 means that no sample has come yet, and the next one gets a deltaTime of 0.
double gLastAccelerationTimestamp = -1.0;
uint32_t gLastAccelerationEventFrame = 0;

// ---- Main thread ----
Vector3f sRotationRate(0, 0, 0);
Vector3f sRotationRateUnbiased(0, 0, 0);
Vector3f sGravity(0, 0, 0);
Vector3f sUserAcceleration(0, 0, 0);
Quaternionf sAttitude(0, 0, 0, 1);

// Under the lock.
void ResetAccelerationsLocked()
{
    // The timestamp is left alone, so the first sample after a reset still measures its deltaTime
    // from the sample before it.
    gAccelerations.clear();
    gLastAcceleration = Vector3f(0, 0, 0);
}
} // namespace

namespace iphone
{
void OnDidAccelerate(const Vector3f& acc, double timestamp)
{
    Mutex::AutoLock lock(sAccelerationMutex);
    const uint32_t frame = GetInputEventFrame();
    // The first sample of a new input frame throws out the earlier queue, so samples of two frames
    // are never mixed.
    if (gLastAccelerationEventFrame != frame)
        ResetAccelerationsLocked();
    // Subtracted as doubles and narrowed afterwards, which keeps small steps exact enough at large
    // timestamps: 10.00 followed by 10.02 gives about 0.02.
    const float dt = gLastAccelerationTimestamp > 0 ? static_cast<float>(timestamp - gLastAccelerationTimestamp) : 0.0f;
    // With the limit at 120, the 121st sample of a frame is not queued, yet it still becomes the
    // last acceleration and the base for the next deltaTime.
    if (static_cast<int>(gAccelerations.size()) < gMaxQueuedAccelerationEvents)
    {
        Acceleration event;
        event.acc = acc;
        event.deltaTime = dt;
        gAccelerations.push_back(event);
    }
    gLastAcceleration = acc;
    gLastAccelerationTimestamp = timestamp;
    gLastAccelerationEventFrame = frame;
}

void ResetAccelerations()
{
    Mutex::AutoLock lock(sAccelerationMutex);
    ResetAccelerationsLocked();
}
} // namespace iphone

int GetAccelerationCount()
{
    Mutex::AutoLock lock(sAccelerationMutex);
    return static_cast<int>(gAccelerations.size());
}

void GetAcceleration(int index, Acceleration& out)
{
    Mutex::AutoLock lock(sAccelerationMutex);
    // The count may have changed since the caller asked for it, because each call takes the lock
    // separately; an index that no longer fits yields a zero acceleration.
    if (index < 0 || index >= static_cast<int>(gAccelerations.size()))
    {
        out = Acceleration();
        out.acc = Vector3f(0, 0, 0);
        return;
    }
    out = gAccelerations[static_cast<size_t>(index)];
}

// Read under the lock too: the sample is three floats written on the motion thread, and a
// torn read would mix two samples.
Vector3f GetAcceleration()
{
    Mutex::AutoLock lock(sAccelerationMutex);
    return gLastAcceleration;
}

// There is one set of gyro values, so the index is ignored here and in the accessors below.
Vector3f GetGyroRotationRate(int)
{
    return sRotationRate;
}
Vector3f GetGyroRotationRateUnbiased(int)
{
    return sRotationRateUnbiased;
}
Vector3f GetGravity(int)
{
    return sGravity;
}
Vector3f GetUserAcceleration(int)
{
    return sUserAcceleration;
}
Quaternionf GetAttitude(int)
{
    return sAttitude;
}
void SetGyroRotationRate(int, const Vector3f& value)
{
    sRotationRate = value;
}
void SetGyroRotationRateUnbiased(int, const Vector3f& value)
{
    sRotationRateUnbiased = value;
}
void SetGravity(int, const Vector3f& value)
{
    sGravity = value;
}
void SetUserAcceleration(int, const Vector3f& value)
{
    sUserAcceleration = value;
}
void SetAttitude(int, const Quaternionf& value)
{
    sAttitude = value;
}

void SetJoystickPosition(int joystick, int axis, float value)
{
    // Without an input manager the event is dropped, not kept for later.
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void SetKeyState(int key, bool state)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(key, state);
}

// ---- Entry functions ----

void OrvaneDidAccelerate(float x, float y, float z, double timestamp)
{
    iphone::OnDidAccelerate(Vector3f(x, y, z), timestamp);
}
void OrvaneSensorsSetGyroRotationRate(int index, float x, float y, float z)
{
    SetGyroRotationRate(index, Vector3f(x, y, z));
}
void OrvaneSensorsSetGyroRotationRateUnbiased(int index, float x, float y, float z)
{
    SetGyroRotationRateUnbiased(index, Vector3f(x, y, z));
}
void OrvaneSensorsSetGravity(int index, float x, float y, float z)
{
    SetGravity(index, Vector3f(x, y, z));
}
void OrvaneSensorsSetUserAcceleration(int index, float x, float y, float z)
{
    SetUserAcceleration(index, Vector3f(x, y, z));
}
void OrvaneSensorsSetAttitude(int index, float x, float y, float z, float w)
{
    SetAttitude(index, Quaternionf(x, y, z, w));
}
void OrvaneSetJoystickPosition(int joystick, int axis, float value)
{
    SetJoystickPosition(joystick, axis, value);
}
void OrvaneSetKeyState(int key, int pressed)
{
    SetKeyState(key, pressed != 0);
}
void OrvanePressBackKey()
{
    // A keyboard that is up takes the back key as its cancel, and the input manager sees no key
    // event.
    if (HeadlessKeyboard::IsUp())
    {
        HeadlessKeyboard::PressCancel();
        return;
    }
    // Down and up are sent in one call, in this order, so the key is not left held.
    SetKeyState(kBackKeyCode, true);
    SetKeyState(kBackKeyCode, false);
}
int OrvaneStringToKey(const char* name)
{
    // A std::string must not be built from a null pointer, so null is looked up as an empty name.
    return StringToKey(std::string(name ? name : ""));
}

void SetGyroUpdateInterval(int, float seconds)
{
    OrvaneSetGyroUpdateInterval(seconds);
}
float GetGyroUpdateInterval(int)
{
    return OrvaneGetGyroUpdateInterval();
}
bool IsGyroEnabled(int)
{
    return OrvaneIsGyroEnabled();
}
bool IsGyroAvailable()
{
    return OrvaneIsGyroAvailable();
}
// Keeps no flag of its own: IsGyroEnabled asks the application for the state.
void SetGyroEnabled(int, bool enabled)
{
    if (enabled)
        OrvaneCoreMotionStart();
    else
        OrvaneCoreMotionStop();
}
int GetGyro()
{
    return 0;
}

// Goes further than ResetAccelerations: the timestamp is cleared too, so the next sample starts
// again with a deltaTime of 0.
void ResetAccelerationsForTests()
{
    Mutex::AutoLock lock(sAccelerationMutex);
    ResetAccelerationsLocked();
    gLastAccelerationTimestamp = -1.0;
    gLastAccelerationEventFrame = 0;
    sRotationRate = sRotationRateUnbiased = sGravity = sUserAcceleration = Vector3f(0, 0, 0);
    sAttitude = Quaternionf(0, 0, 0, 1);
}
