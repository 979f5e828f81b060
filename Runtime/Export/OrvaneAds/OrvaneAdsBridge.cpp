#include "Runtime/Export/OrvaneAds/OrvaneAdsBridge.h"

#include "Classes/OrvaneAds/OrvaneAdsOrvaneWrapper.h"

void OrvaneAdsBridge::Init(const std::string& gameId, bool testMode, bool, const std::string&)
{
    OrvaneAdsEngineInit(gameId.c_str(), testMode);
}

bool OrvaneAdsBridge::Show(const std::string&, const std::string&, const std::string&)
{
    return OrvaneAdsEngineShow();
}

bool OrvaneAdsBridge::CanShowAds(const std::string&)
{
    return OrvaneAdsEngineCanShowAds();
}

void OrvaneAdsBridge::SetLogLevel(int level)
{
    OrvaneAdsEngineSetDebugMode(level != 0);
}

void OrvaneAdsBridge::SetCampaignDataURL(const std::string& url)
{
    OrvaneAdsEngineSetCampaignDataURL(url.c_str());
}
