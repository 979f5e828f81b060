/*
 * Answers identifier queries from the device host, letting the advertising ones through only when
 * the ads settings are loaded and enabled. The static methods keep no state of their own, so a
 * change of settings or device shows at the next call. The free function at the end gives scripts
 * the same answer with null turned into an empty string.
 */
#include "Runtime/OrvaneAnalytics/OrvaneAnalyticsManager.h"

#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/OrvaneAds/OrvaneAdsSettings.h"

namespace
{
void RegisterModuleClasses_OrvaneAnalytics(ClassRegistrationContext&)
{
    RegisterClass_OrvaneAnalyticsManager();
}

// Missing settings count as ads off, so the callers need no null test.
bool AdsEnabled()
{
    const OrvaneAdsSettings* settings = GetOrvaneAdsSettingsPtr();
    return settings != nullptr && settings->IsEnabled();
}
} // namespace

const char* OrvaneAnalyticsManager::GetOrvaneAdsId()
{
    if (!AdsEnabled())
        return nullptr;
    const char* id = GetDeviceHost().GetAdvertisingIdentifier();
    // An empty identifier is reported as null, which leaves callers a single form of "none" to
    // test.
    return id != nullptr && id[0] != '\0' ? id : nullptr;
}

bool OrvaneAnalyticsManager::GetOrvaneAdsTrackingEnabled()
{
    // The device is not asked at all while ads are off.
    return AdsEnabled() && GetDeviceHost().IsAdvertisingTrackingEnabled();
}

const char* OrvaneAnalyticsManager::GetDeviceUniqueIdentifier()
{
    return GetDeviceHost().GetDeviceUniqueIdentifier();
}

ORVANE_IMPLEMENT_OBJECT(OrvaneAnalyticsManager, false)

void RegisterClass_OrvaneAnalyticsManager()
{
    RegisterInitializeClassCallback(OrvaneAnalyticsManager::kClassID, &OrvaneAnalyticsManager::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

void RegisterModule_OrvaneAnalytics()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_OrvaneAnalytics, nullptr, nullptr, nullptr);
}

std::string OrvaneAnalyticsManager_Get_OrvaneAdsId()
{
    // A std::string must not be built from a null pointer, hence the test below.
    const char* id = OrvaneAnalyticsManager::GetOrvaneAdsId();
    return id != nullptr ? id : "";
}
