#include "scripting-api/OrvaneAnalyticsManager.h"

#include "Runtime/OrvaneAnalytics/OrvaneAnalyticsManager.h"
#include "scripting-api/InternalCalls.h"

namespace
{
bool OrvaneAnalyticsManager_get_orvaneAdsTrackingEnabled()
{
    return ::OrvaneAnalyticsManager::GetOrvaneAdsTrackingEnabled();
}

std::string OrvaneAnalyticsManager_get_deviceUniqueIdentifier()
{
    const char* identifier = ::OrvaneAnalyticsManager::GetDeviceUniqueIdentifier();
    return identifier != nullptr ? identifier : "";
}
} // namespace

namespace OrvaneEngine::Analytics
{
std::string OrvaneAnalyticsManager::get_orvaneAdsId()
{
    return OrvaneAnalyticsManager_Get_OrvaneAdsId();
}

bool OrvaneAnalyticsManager::get_orvaneAdsTrackingEnabled()
{
    return OrvaneAnalyticsManager_get_orvaneAdsTrackingEnabled();
}

std::string OrvaneAnalyticsManager::get_deviceUniqueIdentifier()
{
    return OrvaneAnalyticsManager_get_deviceUniqueIdentifier();
}

void OrvaneAnalyticsManager::Register()
{
    static const InternalCallEntry kCalls[] = {
        {"get_orvaneAdsId", InternalCallAddress(&OrvaneAnalyticsManager_Get_OrvaneAdsId)},
        {"get_orvaneAdsTrackingEnabled", InternalCallAddress(&OrvaneAnalyticsManager_get_orvaneAdsTrackingEnabled)},
        {"get_deviceUniqueIdentifier", InternalCallAddress(&OrvaneAnalyticsManager_get_deviceUniqueIdentifier)},
    };
    RegisterInternalCalls("OrvaneEngine.Analytics.OrvaneAnalyticsManager", kCalls);
}
} // namespace OrvaneEngine::Analytics
