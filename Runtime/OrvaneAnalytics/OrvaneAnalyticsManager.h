#pragma once
// OrvaneAnalyticsManager: the advertising and device identifiers analytics may send. The
// advertising identifier is given out only while the ads settings are enabled.
#include "Runtime/BaseClasses/GameManager.h"

#include <string>

class OrvaneAnalyticsManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(OrvaneAnalyticsManager, GlobalGameManager, 303, "OrvaneAnalyticsManager")
public:
    OrvaneAnalyticsManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    // Null when ads are off or the device has no identifier.
    static const char* GetOrvaneAdsId();
    static bool GetOrvaneAdsTrackingEnabled();
    static const char* GetDeviceUniqueIdentifier();
};

void RegisterClass_OrvaneAnalyticsManager();
void RegisterModule_OrvaneAnalytics();

// What the script property reads: a missing identifier is an empty string.
std::string OrvaneAnalyticsManager_Get_OrvaneAdsId();
