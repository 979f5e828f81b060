/*
 * Exposes the advertising identifier, its tracking flag and the device identifier to scripts as
 * read-only values. Each is fetched from the engine on every call, with nothing cached here, and
 * native callers and scripts share the same underlying functions.
 */
#include "scripting-api/OrvaneAnalyticsManager.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/OrvaneAnalytics/OrvaneAnalyticsManager.h"
#include "scripting-api/ScriptString.h"

namespace
{
bool OrvaneAnalyticsManager_get_orvaneAdsTrackingEnabled()
{
    return ::OrvaneAnalyticsManager::GetOrvaneAdsTrackingEnabled();
}

std::string OrvaneAnalyticsManager_get_deviceUniqueIdentifier()
{
    const char* identifier = ::OrvaneAnalyticsManager::GetDeviceUniqueIdentifier();
    // Building a std::string from a null pointer is undefined, so a missing identifier becomes an
    // empty string.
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
    // The two identifiers are std::string results and need the string adapter; the tracking flag
    // is a plain bool and is bound directly.
    InternalCallBinder<void>("OrvaneEngine.Analytics.OrvaneAnalyticsManager")
        .Static<ScriptStringNative<&OrvaneAnalyticsManager_Get_OrvaneAdsId>>("get_orvaneAdsId")
        .Static<&OrvaneAnalyticsManager_get_orvaneAdsTrackingEnabled>("get_orvaneAdsTrackingEnabled")
        .Static<ScriptStringNative<&OrvaneAnalyticsManager_get_deviceUniqueIdentifier>>("get_deviceUniqueIdentifier");
}
} // namespace OrvaneEngine::Analytics
