#include "PlatformDependent/iPhonePlayer/iPhoneLocation.h"

#include "Platform/Sensors/Sensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include <memory>

namespace
{
LocationInfo gLastLocation;
HeadingInfo gLastHeading;

class LocationServiceDelegate final : public LocationManagerDelegate
{
public:
    void DidUpdateLocations(const std::vector<LocationFix>& locations) override;
    void DidUpdateHeading(const HeadingFix& heading) override;
    void DidFail() override;
};

// The manager lives until the process ends and is never destroyed: at exit the location
// source's list of managers may already be gone.
struct LocationServiceInfo
{
    LocationServiceDelegate* locationDelegate = nullptr;
    LocationManager* locationManager = nullptr;
    int locationStatus = kLocationServiceStopped;
    int headingStatus = kLocationServiceStopped;
    float desiredAccuracy = 1000.0f; // a kilometre
    float distanceFilter = 500.0f;

    LocationManager& Manager()
    {
        if (!locationManager)
        {
            locationDelegate = new LocationServiceDelegate();
            locationManager = new LocationManager(locationDelegate);
        }
        return *locationManager;
    }
};
LocationServiceInfo gLocationServiceStatus;

void LocationServiceDelegate::DidUpdateLocations(const std::vector<LocationFix>& locations)
{
    if (locations.empty())
        return;
    const LocationFix& fix = locations.back();
    gLocationServiceStatus.locationStatus = kLocationServiceRunning;
    OrvaneSetLastLocation(fix.timestamp, static_cast<float>(fix.latitude), static_cast<float>(fix.longitude),
                          static_cast<float>(fix.altitude), static_cast<float>(fix.horizontalAccuracy),
                          static_cast<float>(fix.verticalAccuracy));
}

void LocationServiceDelegate::DidUpdateHeading(const HeadingFix& heading)
{
    gLocationServiceStatus.headingStatus = kLocationServiceRunning;
    Vector3f raw(static_cast<float>(heading.x), static_cast<float>(heading.y), static_cast<float>(heading.z));
    float magnetic = static_cast<float>(heading.magneticHeading);
    float trueHeading = static_cast<float>(heading.trueHeading);
    if (IsCompensatingSensors())
    {
        const int orientation = OrvaneSensorOrientation();
        raw = CompensateSensorVector(raw, orientation);
        magnetic = CompensateHeading(magnetic, orientation);
        trueHeading = CompensateHeading(trueHeading, orientation);
    }
    OrvaneSetLastHeading(magnetic, trueHeading, raw.x, raw.y, raw.z, heading.timestamp);
}

void LocationServiceDelegate::DidFail()
{
    gLocationServiceStatus.locationStatus = kLocationServiceFailed;
    gLocationServiceStatus.headingStatus = kLocationServiceFailed;
}
} // namespace

namespace LocationService
{
bool IsServiceEnabledByUser()
{
    return LocationManager::LocationServicesEnabled();
}

void SetDesiredAccuracy(float metres)
{
    gLocationServiceStatus.desiredAccuracy = metres;
}

void SetDistanceFilter(float metres)
{
    gLocationServiceStatus.distanceFilter = metres;
}

void StartUpdatingLocation()
{
    LocationServiceInfo& info = gLocationServiceStatus;
    if (info.locationStatus == kLocationServiceRunning)
        return;
    LocationManager& manager = info.Manager();
    manager.RequestWhenInUseAuthorization();
    manager.SetDesiredAccuracy(info.desiredAccuracy);
    manager.SetDistanceFilter(info.distanceFilter);
    manager.StartUpdatingLocation();
    info.locationStatus = kLocationServiceInitializing;
}

void StopUpdatingLocation()
{
    LocationServiceInfo& info = gLocationServiceStatus;
    if (info.locationStatus == kLocationServiceStopped)
        return;
    info.Manager().StopUpdatingLocation();
    info.locationStatus = kLocationServiceStopped;
}

void SetHeadingUpdatesEnabled(bool enabled)
{
    LocationServiceInfo& info = gLocationServiceStatus;
    if (enabled)
    {
        if (info.headingStatus == kLocationServiceRunning || !LocationManager::HeadingAvailable())
            return;
        info.Manager().StartUpdatingHeading();
        info.headingStatus = kLocationServiceInitializing;
        return;
    }
    if (info.headingStatus == kLocationServiceStopped)
        return;
    info.Manager().StopUpdatingHeading();
    info.headingStatus = kLocationServiceStopped;
}

bool IsHeadingUpdatesEnabled()
{
    return gLocationServiceStatus.headingStatus == kLocationServiceRunning;
}

int GetLocationStatus()
{
    return gLocationServiceStatus.locationStatus;
}

int GetHeadingStatus()
{
    return gLocationServiceStatus.headingStatus;
}

const LocationInfo& GetLastLocation()
{
    return gLastLocation;
}

const HeadingInfo& GetLastHeading()
{
    return gLastHeading;
}
} // namespace LocationService

int OrvaneGetLocationStatus()
{
    return LocationService::GetLocationStatus();
}

void OrvaneSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                           float verticalAccuracy)
{
    gLastLocation.timestamp = timestamp;
    gLastLocation.latitude = latitude;
    gLastLocation.longitude = longitude;
    gLastLocation.altitude = altitude;
    gLastLocation.horizontalAccuracy = horizontalAccuracy;
    gLastLocation.verticalAccuracy = verticalAccuracy;
}

void OrvaneSetLastHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp)
{
    gLastHeading.magneticHeading = magneticHeading;
    gLastHeading.trueHeading = trueHeading;
    gLastHeading.rawX = x;
    gLastHeading.rawY = y;
    gLastHeading.rawZ = z;
    gLastHeading.timestamp = timestamp;
}

void ResetLocationForTests()
{
    delete gLocationServiceStatus.locationManager;
    delete gLocationServiceStatus.locationDelegate;
    gLocationServiceStatus = LocationServiceInfo();
    gLastLocation = LocationInfo();
    gLastHeading = HeadingInfo();
}
