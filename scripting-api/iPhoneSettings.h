#pragma once
// iPhoneSettings: the old settings class, kept for old scripts; its location calls go to the
// location service of Input.
namespace OrvaneEngine
{
struct iPhoneSettings
{
    static bool get_verticalOrientation() { return false; }
    static bool get_screenCanDarken() { return false; }
    static bool get_locationServiceEnabledByUser();
    static void StartLocationServiceUpdates(float desiredAccuracyInMeters, float updateDistanceInMeters);
    static void StartLocationServiceUpdates(float desiredAccuracyInMeters);
    static void StartLocationServiceUpdates();
    static void StopLocationServiceUpdates();
};
} // namespace OrvaneEngine
