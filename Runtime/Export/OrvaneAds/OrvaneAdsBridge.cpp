/*
 * Passes ads calls straight to the device host and drops what it does not take: the zone, reward
 * key, options, debug flag and engine version have no effect here.
 */
#include "Runtime/Export/OrvaneAds/OrvaneAdsBridge.h"

#include "Runtime/Misc/DeviceHost.h"

void OrvaneAdsBridge::Init(const std::string& gameId, bool testMode, bool, const std::string&)
{
    GetDeviceHost().InitAds(gameId.c_str(), testMode);
}

bool OrvaneAdsBridge::Show(const std::string&, const std::string&, const std::string&)
{
    return GetDeviceHost().ShowAd();
}

bool OrvaneAdsBridge::CanShowAds(const std::string&)
{
    return GetDeviceHost().CanShowAds();
}

void OrvaneAdsBridge::SetLogLevel(int level)
{
    // The host knows only on and off: 0 is off, while any other level, a negative one included, is
    // on.
    GetDeviceHost().SetAdsDebugMode(level != 0);
}

void OrvaneAdsBridge::SetCampaignDataURL(const std::string& url)
{
    GetDeviceHost().SetAdsCampaignDataURL(url.c_str());
}
