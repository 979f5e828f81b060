/*
 * Keeps the state of the sensors in file-level variables, which the SensorsTesting calls fill and
 * the manager classes read. Accelerometer samples and location events are pushed to a handler or
 * delegate during the Post call, while gyroscope and device motion values are stored and fetched
 * by polling. One accelerometer handler serves the whole process, under a mutex; the other state
 * has no lock. Location managers join a shared list on construction and leave it on destruction.
 */
#include "Platform/Sensors/Sensors.h"

#include <algorithm>

namespace
{
// Shared with the posting threads: the handler is called under the lock, so a manager that
// stops (or is destroyed) never sees a sample after its Stop returns.
std::mutex s_AccelerometerMutex;
MotionManager* s_AccelerometerOwner = nullptr;
MotionManager::AccelerometerHandler s_AccelerometerHandler;
bool s_AccelerometerAvailable = false;

bool s_GyroAvailable = false;
bool s_HasGyroData = false;
MotionVector s_GyroData;
bool s_HasDeviceMotion = false;
DeviceMotion s_DeviceMotion;

bool s_ControllerFramework = true;
std::vector<std::shared_ptr<GameController>> s_Controllers;

bool s_LocationServicesEnabled = false;
bool s_HeadingAvailable = false;
std::vector<LocationManager*> s_LocationManagers;
} // namespace

// ---- Motion ----

MotionManager::MotionManager() = default;

MotionManager::~MotionManager()
{
    // The installed handler may use objects that die with its owner, so it has to go first; for a
    // manager that is not the owner this does nothing.
    StopAccelerometerUpdates();
}

bool MotionManager::IsAccelerometerAvailable() const
{
    std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
    return s_AccelerometerAvailable;
}

bool MotionManager::IsGyroAvailable() const
{
    return s_GyroAvailable;
}

bool MotionManager::IsDeviceMotionAvailable() const
{
    // Device motion shares the gyroscope's switch.
    return s_GyroAvailable;
}

void MotionManager::StartAccelerometerUpdates(AccelerometerHandler handler)
{
    std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
    if (!s_AccelerometerAvailable)
        return;
    // A later Start replaces owner and handler, whoever held them: if A starts and then B, samples
    // go to B alone and A's Stop changes nothing.
    s_AccelerometerOwner = this;
    s_AccelerometerHandler = std::move(handler);
}

void MotionManager::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
    if (s_AccelerometerOwner != this)
        return;
    s_AccelerometerOwner = nullptr;
    s_AccelerometerHandler = nullptr;
}

bool MotionManager::GyroData(MotionVector& rotationRate) const
{
    // This manager must have started updates while the gyroscope was available, and a value must
    // have been posted. On false rotationRate stays untouched; reading does not consume the value.
    if (!m_GyroActive || !s_HasGyroData)
        return false;
    rotationRate = s_GyroData;
    return true;
}

bool MotionManager::GetDeviceMotion(DeviceMotion& motion) const
{
    if (!m_DeviceMotionActive || !s_HasDeviceMotion)
        return false;
    motion = s_DeviceMotion;
    return true;
}

// ---- Controllers ----

namespace GameControllers
{
bool FrameworkPresent()
{
    return s_ControllerFramework;
}

const std::vector<std::shared_ptr<GameController>>& Controllers()
{
    return s_Controllers;
}
} // namespace GameControllers

// ---- Location ----

LocationManager::LocationManager(LocationManagerDelegate* delegate) : m_Delegate(delegate)
{
    s_LocationManagers.push_back(this);
}

LocationManager::~LocationManager()
{
    s_LocationManagers.erase(std::remove(s_LocationManagers.begin(), s_LocationManagers.end(), this),
                             s_LocationManagers.end());
}

bool LocationManager::LocationServicesEnabled()
{
    return s_LocationServicesEnabled;
}

bool LocationManager::HeadingAvailable()
{
    return s_HeadingAvailable;
}

// ---- Test API ----

void SensorsTesting::SetAccelerometerAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
    // Start checks this flag but posting does not, so a handler installed earlier keeps receiving
    // samples after it turns false.
    s_AccelerometerAvailable = available;
}

void SensorsTesting::SetGyroAvailable(bool available)
{
    s_GyroAvailable = available;
}

void SensorsTesting::PostAccelerometerSample(const MotionVector* acceleration, double timestamp)
{
    // The mutex is not recursive and stays held while the handler runs, so the handler must not
    // start, stop or query the accelerometer, nor post a sample.
    std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
    if (s_AccelerometerHandler)
        s_AccelerometerHandler(acceleration, timestamp);
}

void SensorsTesting::SetGyroData(const MotionVector& rotationRate)
{
    s_GyroData = rotationRate;
    s_HasGyroData = true;
}

void SensorsTesting::SetDeviceMotion(const DeviceMotion& motion)
{
    s_DeviceMotion = motion;
    s_HasDeviceMotion = true;
}

void SensorsTesting::SetControllerFrameworkPresent(bool present)
{
    s_ControllerFramework = present;
}

std::shared_ptr<GameController> SensorsTesting::ConnectController()
{
    s_Controllers.push_back(std::make_shared<GameController>());
    return s_Controllers.back();
}

void SensorsTesting::DisconnectControllers()
{
    // Drops the list's references only; a controller whose shared_ptr is held elsewhere lives on.
    s_Controllers.clear();
}

void SensorsTesting::SetLocationServicesEnabled(bool enabled)
{
    s_LocationServicesEnabled = enabled;
}

void SensorsTesting::SetHeadingAvailable(bool available)
{
    s_HeadingAvailable = available;
}

void SensorsTesting::PostLocations(const std::vector<LocationFix>& locations)
{
    // Walks a copy, because a delegate that constructs a LocationManager in its callback grows the
    // list and would invalidate the iterators.
    for (LocationManager* manager : std::vector<LocationManager*>(s_LocationManagers))
        if (manager->m_UpdatingLocation && manager->m_Delegate)
            manager->m_Delegate->DidUpdateLocations(locations);
}

void SensorsTesting::PostHeading(const HeadingFix& heading)
{
    for (LocationManager* manager : std::vector<LocationManager*>(s_LocationManagers))
        if (manager->m_UpdatingHeading && manager->m_Delegate)
            manager->m_Delegate->DidUpdateHeading(heading);
}

void SensorsTesting::PostLocationError()
{
    // One DidFail per manager, even when it updates both location and heading.
    for (LocationManager* manager : std::vector<LocationManager*>(s_LocationManagers))
        if ((manager->m_UpdatingLocation || manager->m_UpdatingHeading) && manager->m_Delegate)
            manager->m_Delegate->DidFail();
}

void SensorsTesting::Reset()
{
    {
        std::lock_guard<std::mutex> lock(s_AccelerometerMutex);
        s_AccelerometerAvailable = false;
        s_AccelerometerOwner = nullptr;
        s_AccelerometerHandler = nullptr;
    }
    // The managers' own active flags stay set, but without the has-data flags polling answers
    // false until a new value is posted. The location manager list is kept, since managers still
    // alive remain registered.
    s_GyroAvailable = false;
    s_HasGyroData = false;
    s_HasDeviceMotion = false;
    s_ControllerFramework = true;
    s_Controllers.clear();
    s_LocationServicesEnabled = false;
    s_HeadingAvailable = false;
}
