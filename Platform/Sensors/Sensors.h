#pragma once
// The host's motion sensors, game controllers and location service. This host has none: no
// motion source, no controller and no location fix until a test (or a tool) posts them.
// Accelerometer samples reach the handler on the posting thread, as a motion queue's would;
// everything else is main-thread only.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct MotionVector
{
    double x = 0, y = 0, z = 0;
};

struct MotionQuaternion
{
    double x = 0, y = 0, z = 0, w = 1;
};

struct DeviceMotion
{
    MotionVector rotationRate; // unbiased
    MotionVector userAcceleration;
    MotionVector gravity;
    bool hasAttitude = true;
    MotionQuaternion attitude;
};

// One motion manager; the first Start call on the accelerometer wins its samples.
class MotionManager
{
public:
    using AccelerometerHandler = std::function<void(const MotionVector* acceleration, double timestamp)>;

    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const;
    bool IsDeviceMotionAvailable() const;
    bool IsGyroActive() const { return m_GyroActive; }

    void StartAccelerometerUpdates(AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    void SetAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double AccelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    void StartGyroUpdates() { m_GyroActive = IsGyroAvailable(); }
    void StopGyroUpdates() { m_GyroActive = false; }
    void StartDeviceMotionUpdates() { m_DeviceMotionActive = IsDeviceMotionAvailable(); }
    void StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    double GyroUpdateInterval() const { return m_GyroInterval; }

    // The latest gyroscope rate and device motion; false when none has arrived or the
    // updates are off.
    bool GyroData(MotionVector& rotationRate) const;
    bool GetDeviceMotion(DeviceMotion& motion) const;

private:
    friend struct SensorsTesting;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    double m_AccelerometerInterval = 0;
    double m_GyroInterval = 0;
    double m_DeviceMotionInterval = 0;
};

// ---- Game controllers ----

struct ControllerButton
{
    bool pressed = false;
    float value = 0;
};

struct ControllerStick
{
    float x = 0, y = 0;
};

class GameController
{
public:
    enum Button
    {
        kDpadUp,
        kDpadRight,
        kDpadDown,
        kDpadLeft,
        kLeftShoulder,
        kRightShoulder,
        kLeftTrigger,
        kRightTrigger,
        kButtonY,
        kButtonB,
        kButtonA,
        kButtonX,
        kButtonCount,
    };

    // Empty: the controller reports no vendor.
    std::string vendorName;
    bool hasVendorName = true;
    bool attachedToDevice = false;
    bool extendedGamepad = true; // else a basic gamepad
    ControllerStick dpad, leftThumbstick, rightThumbstick;
    ControllerButton buttons[kButtonCount];
    bool hasMotion = false;
    DeviceMotion motion;
    // Called when the controller's pause button is pressed (PressPause).
    std::function<void(GameController&)> pausedHandler;

    void PressPause()
    {
        if (pausedHandler)
            pausedHandler(*this);
    }
};

namespace GameControllers
{
// Whether the controller framework is present; true unless a test removes it.
bool FrameworkPresent();
const std::vector<std::shared_ptr<GameController>>& Controllers();
} // namespace GameControllers

// ---- Location ----

struct LocationFix
{
    double timestamp = 0; // seconds since 1970
    double latitude = 0, longitude = 0, altitude = 0;
    double horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct HeadingFix
{
    double magneticHeading = 0, trueHeading = 0;
    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void DidUpdateLocations(const std::vector<LocationFix>& locations) = 0;
    virtual void DidUpdateHeading(const HeadingFix& heading) = 0;
    virtual void DidFail() = 0;
};

class LocationManager
{
public:
    explicit LocationManager(LocationManagerDelegate* delegate);
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    static bool LocationServicesEnabled();
    static bool HeadingAvailable();

    void RequestWhenInUseAuthorization() { m_AuthorizationRequested = true; }
    bool AuthorizationRequested() const { return m_AuthorizationRequested; }
    void SetDesiredAccuracy(double metres) { m_DesiredAccuracy = metres; }
    void SetDistanceFilter(double metres) { m_DistanceFilter = metres; }
    double DesiredAccuracy() const { return m_DesiredAccuracy; }
    double DistanceFilter() const { return m_DistanceFilter; }
    void StartUpdatingLocation() { m_UpdatingLocation = true; }
    void StopUpdatingLocation() { m_UpdatingLocation = false; }
    void StartUpdatingHeading() { m_UpdatingHeading = true; }
    void StopUpdatingHeading() { m_UpdatingHeading = false; }
    bool UpdatingLocation() const { return m_UpdatingLocation; }
    bool UpdatingHeading() const { return m_UpdatingHeading; }

private:
    friend struct SensorsTesting;
    LocationManagerDelegate* m_Delegate;
    bool m_AuthorizationRequested = false;
    bool m_UpdatingLocation = false;
    bool m_UpdatingHeading = false;
    double m_DesiredAccuracy = 0;
    double m_DistanceFilter = 0;
};

// ---- The test API ----
struct SensorsTesting
{
    static void SetAccelerometerAvailable(bool available);
    static void SetGyroAvailable(bool available);
    // Any thread: the sample goes to the handler of the manager receiving samples, on the
    // calling thread. A null acceleration is a sample without data.
    static void PostAccelerometerSample(const MotionVector* acceleration, double timestamp);
    static void SetGyroData(const MotionVector& rotationRate);
    static void SetDeviceMotion(const DeviceMotion& motion);

    static void SetControllerFrameworkPresent(bool present);
    static std::shared_ptr<GameController> ConnectController();
    static void DisconnectControllers();

    static void SetLocationServicesEnabled(bool enabled);
    static void SetHeadingAvailable(bool available);
    // To every manager that updates its location (heading); main thread.
    static void PostLocations(const std::vector<LocationFix>& locations);
    static void PostHeading(const HeadingFix& heading);
    static void PostLocationError();

    // No sources, no controllers, no managers' samples.
    static void Reset();
};
