/*
 * Declares the polling interface through which scripts read input, with Input as a set of static
 * functions and small value types for touches, motion samples and locations. Touches and
 * acceleration events come out as copies, singly by index or as a whole vector, so a caller may
 * change what it gets without touching the gathered input. The sensor classes are reached by
 * reference through Input and hold no readings themselves: Gyroscope carries an index, while
 * LocationService and Compass have no fields.
 */
#pragma once
// Input: the script view of this frame's keys, buttons, axes, mouse, touches and sensors, as
// the input manager and the platform layer gathered them before the player loop ran. Bad key
// codes, key names, mouse buttons and indices raise "ArgumentException"; unknown axis and
// button names give neutral values.
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
// Phases 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled; types 0 direct, 1 indirect,
// 2 stylus.
struct Touch
{
    // A default-made Touch is no "empty" marker: its zeros read as finger 0, phase began, type
    // direct. Tell a missing touch by the touch count, not by its fields.
    int32_t fingerId = 0;
    Vector2 position;
    Vector2 rawPosition;
    Vector2 deltaPosition;
    float deltaTime = 0.0f;
    int32_t tapCount = 0;
    int32_t phase = 0;
    int32_t type = 0;
    float pressure = 0.0f;
    // Starts at 0, so code that divides pressure by it needs a zero check first.
    float maximumPossiblePressure = 0.0f;
    float radius = 0.0f;
    float radiusVariance = 0.0f;
    float altitudeAngle = 0.0f;
    float azimuthAngle = 0.0f;
};

struct AccelerationEvent
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float deltaTime = 0.0f;
    // Builds a new vector on each call; changing the result leaves x, y and z as they were.
    Vector3 get_acceleration() const { return Vector3(x, y, z); }
};

struct LocationInfo
{
    // A double keeps small steps in large time values, which a float's 24 significant bits would
    // round away.
    double timestamp = 0.0;
    // Float precision limits the position: from 128 to 180 degrees of longitude neighbouring
    // values lie about 0.000015 degrees apart, some 1.7 metres at the equator.
    float latitude = 0.0f, longitude = 0.0f, altitude = 0.0f;
    float horizontalAccuracy = 0.0f, verticalAccuracy = 0.0f;
};

class Gyroscope
{
public:
    // Explicit, so that a plain int never turns into a Gyroscope unasked.
    explicit Gyroscope(int index) : m_GyroIndex(index) {}
    Vector3 get_rotationRate() const;
    Vector3 get_rotationRateUnbiased() const;
    Vector3 get_gravity() const;
    Vector3 get_userAcceleration() const;
    Quaternion get_attitude() const;
    bool get_enabled() const;
    void set_enabled(bool enabled);
    float get_updateInterval() const;
    void set_updateInterval(float seconds);

private:
    // The only state here. The enabled flag and update interval have no field, so copies with the
    // same index are interchangeable.
    int m_GyroIndex;
};

class LocationService
{
public:
    bool get_isEnabledByUser() const;
    // 0 stopped, 1 initialising, 2 running, 3 failed.
    int get_status() const;
    LocationInfo get_lastData() const;
    // Omitted arguments fall back from the right: Start(5.0f) asks for an accuracy of 5 and keeps
    // the update distance at 10.
    void Start(float desiredAccuracyInMeters = 10.0f, float updateDistanceInMeters = 10.0f);
    void Stop();
};

class Compass
{
public:
    float get_magneticHeading() const;
    float get_trueHeading() const;
    float get_headingAccuracy() const;
    Vector3 get_rawVector() const;
    double get_timestamp() const;
    bool get_enabled() const;
    void set_enabled(bool enabled);
};

struct Input
{
    // ---- Keys, buttons and axes ----
    static bool GetKey(int key);
    static bool GetKeyDown(int key);
    static bool GetKeyUp(int key);
    // A quoted literal picks this overload, since a character pointer converts to std::string but
    // not to int; a number picks the key-code overload.
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static bool GetKeyUp(const std::string& name);
    // Buttons 0 to 6 are keys 323 to 329.
    static bool GetMouseButton(int button);
    // Takes the button number, not the key code: button 1 stands for key 324.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);
    static bool get_anyKey();
    static bool get_anyKeyDown();
    static std::string get_inputString();
    static void ResetInputAxes() {}
    static std::vector<std::string> GetJoystickNames();

    // ---- Mouse and touches ----
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    static bool get_simulateMouseWithTouches();
    static void set_simulateMouseWithTouches(bool simulate);
    static int get_touchCount();
    static Touch GetTouch(int index);
    static std::vector<Touch> get_touches();
    // Answered here without asking the platform, unlike the pressure and stylus queries, which are
    // only declared.
    static bool get_touchSupported() { return true; }
    static bool get_touchPressureSupported();
    static bool get_stylusTouchSupported();
    static bool get_multiTouchEnabled();
    static void set_multiTouchEnabled(bool enabled);

    // ---- Motion and orientation ----
    static Vector3 get_acceleration();
    static int get_accelerationEventCount();
    static AccelerationEvent GetAccelerationEvent(int index);
    static std::vector<AccelerationEvent> get_accelerationEvents();
    static bool get_compensateSensors();
    static void set_compensateSensors(bool compensate);
    static bool get_isGyroAvailable();
    // The caller gets a reference and does not own the object; the same holds for get_location and
    // get_compass.
    static Gyroscope& get_gyro();
    static int get_deviceOrientation();
    static Quaternion GetRotation(int) { return Quaternion::get_identity(); }
    static Vector3 GetPosition(int) { return Vector3(); }
    static LocationService& get_location();
    static Compass& get_compass();

    // ---- Text composition ----
    static int get_imeCompositionMode();
    static void set_imeCompositionMode(int mode);
    static std::string get_compositionString();
    static bool get_imeIsSelected();
    static Vector2 get_compositionCursorPos();
    static void set_compositionCursorPos(const Vector2& position);
    static bool get_eatKeyPressOnTextFieldFocus();
    static void set_eatKeyPressOnTextFieldFocus(bool eat);
    static bool get_backButtonLeavesApp();
    static void set_backButtonLeavesApp(bool leaves);

    static void Register();
};
} // namespace OrvaneEngine
