#pragma once
// The engine side of the motion and controller inputs: the accelerometer's event queue (filled
// on the motion queue's thread, read on the main thread, under one lock), the latest gyroscope,
// gravity, user-acceleration and attitude values, and the forwarding of controller axes and keys
// to the input manager.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

struct Acceleration
{
    Vector3f acc; // in g
    float deltaTime = 0;
};

namespace iphone
{
// Any thread: one accelerometer sample; the queue keeps the events since the input frame
// counter last advanced, at most 120.
void OnDidAccelerate(const Vector3f& acc, double timestamp);
void ResetAccelerations();
} // namespace iphone

int GetAccelerationCount();
// The script binding checks the index first; out of range answers a zero event.
void GetAcceleration(int index, Acceleration& out);
// The latest sample.
Vector3f GetAcceleration();

Vector3f GetGyroRotationRate(int gyro);
Vector3f GetGyroRotationRateUnbiased(int gyro);
Vector3f GetGravity(int gyro);
Vector3f GetUserAcceleration(int gyro);
Quaternionf GetAttitude(int gyro);
void SetGyroRotationRate(int gyro, const Vector3f& value);
void SetGyroRotationRateUnbiased(int gyro, const Vector3f& value);
void SetGravity(int gyro, const Vector3f& value);
void SetUserAcceleration(int gyro, const Vector3f& value);
void SetAttitude(int gyro, const Quaternionf& value);

void SetJoystickPosition(int joystick, int axis, float value);
void SetKeyState(int key, bool state);

// ---- Engine entry functions the sensors shell calls ----
void OrvaneDidAccelerate(float x, float y, float z, double timestamp);
void OrvaneSensorsSetGyroRotationRate(int index, float x, float y, float z);
void OrvaneSensorsSetGyroRotationRateUnbiased(int index, float x, float y, float z);
void OrvaneSensorsSetGravity(int index, float x, float y, float z);
void OrvaneSensorsSetUserAcceleration(int index, float x, float y, float z);
void OrvaneSensorsSetAttitude(int index, float x, float y, float z, float w);
void OrvaneSetJoystickPosition(int joystick, int axis, float value);
void OrvaneSetKeyState(int key, int pressed);
// The device's back key: it cancels the on-screen keyboard while that is up; otherwise key 27
// goes down and up within the frame, so scripts see it pressed and released in that frame.
void OrvanePressBackKey();
constexpr int kBackKeyCode = 27;
int OrvaneStringToKey(const char* name);
// Engine-side gyroscope switches, forwarded to the shell.
void SetGyroUpdateInterval(int gyro, float seconds);
float GetGyroUpdateInterval(int gyro);
bool IsGyroEnabled(int gyro);
bool IsGyroAvailable();
void SetGyroEnabled(int gyro, bool enabled);
int GetGyro();

// ---- The shell's sensor functions (iPhoneSensors.cpp) ----
void OrvaneCoreMotionStart();
void OrvaneCoreMotionStop();
void SensorsCleanup();
void OrvaneSetGyroUpdateInterval(float seconds);
float OrvaneGetGyroUpdateInterval();
bool OrvaneIsGyroEnabled();
bool OrvaneIsGyroAvailable();
bool IsCompensatingSensors();
void SetCompensatingSensors(bool compensate);
void OrvaneUpdateGyroData();
void OrvaneUpdateJoystickData();
int OrvaneGetJoystickCount();
void OrvaneGetJoystickName(int index, char* buffer, int length);
void GetJoystickNames(std::vector<std::string>& names);
bool OrvaneGetAppleTVRemoteTouchesEnabled();
void OrvaneSetAppleTVRemoteTouchesEnabled(bool enabled);
bool OrvaneGetAppleTVRemoteAllowExitToMenu();
void OrvaneSetAppleTVRemoteAllowExitToMenu(bool);
bool OrvaneGetAppleTVRemoteAllowRotation();
void OrvaneSetAppleTVRemoteAllowRotation(bool);
bool OrvaneGetAppleTVRemoteReportAbsoluteDpadValues();
void OrvaneSetAppleTVRemoteReportAbsoluteDpadValues(bool);

// The interface orientation the sensors compensate by.
int OrvaneSensorOrientation();
// Orientation compensation of a sensor vector by the interface orientation.
Vector3f CompensateSensorVector(const Vector3f& v, int orientation);
// The heading turned with the interface, as the compass needle of a rotated screen.
float CompensateHeading(float heading, int orientation);

// Tests only: the interface orientation the sensors compensate by (null: the view's), and
// every sensor and controller state as at start.
void SetSensorOrientationSourceForTests(int (*source)());
// The accelerometer's queue, latest sample and timestamp, and the gyroscope values.
void ResetAccelerationsForTests();
void ResetSensorsForTests();
