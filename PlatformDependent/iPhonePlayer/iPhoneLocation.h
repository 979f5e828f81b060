#pragma once
// The location service scripts read: the latest fix and heading, and the start, stop and
// status of the updates. Main thread only (the location manager calls back on the main loop).
#include <cstdint>

struct LocationInfo
{
    double timestamp = 0; // seconds since 1970
    float latitude = 0, longitude = 0, altitude = 0;
    float horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct HeadingInfo
{
    float magneticHeading = 0, trueHeading = 0;
    float headingAccuracy = 0; // never written
    float rawX = 0, rawY = 0, rawZ = 0;
    double timestamp = 0;
};

enum LocationServiceStatus : int
{
    kLocationServiceStopped = 0,
    kLocationServiceInitializing = 1,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};

namespace LocationService
{
bool IsServiceEnabledByUser();
void SetDesiredAccuracy(float metres);
void SetDistanceFilter(float metres);
void StartUpdatingLocation();
void StopUpdatingLocation();
void SetHeadingUpdatesEnabled(bool enabled);
bool IsHeadingUpdatesEnabled();
int GetLocationStatus();
int GetHeadingStatus();
const LocationInfo& GetLastLocation();
const HeadingInfo& GetLastHeading();
} // namespace LocationService

int OrvaneGetLocationStatus();
void OrvaneSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                           float verticalAccuracy);
void OrvaneSetLastHeading(float magneticHeading, float trueHeading, float x, float y, float z, double timestamp);

// Tests only: the statuses, settings, records and the location manager as at start.
void ResetLocationForTests();
