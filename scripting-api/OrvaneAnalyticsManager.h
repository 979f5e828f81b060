#pragma once
// The scripts' view of the identifiers analytics may send: the advertising identifier only
// while ads are on (else an empty string), its tracking flag, and the device's identifier.
#include <string>

namespace OrvaneEngine::Analytics
{
struct OrvaneAnalyticsManager
{
    static std::string get_orvaneAdsId();
    static bool get_orvaneAdsTrackingEnabled();
    static std::string get_deviceUniqueIdentifier();
    static void Register();
};
} // namespace OrvaneEngine::Analytics
