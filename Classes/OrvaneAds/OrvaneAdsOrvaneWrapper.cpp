/*
 * Answers false from both bool functions and ignores every argument, keeping no state at all.
 */
#include "Classes/OrvaneAds/OrvaneAdsOrvaneWrapper.h"

void OrvaneAdsEngineInit(const char*, bool) {}

bool OrvaneAdsEngineShow()
{
    return false;
}

bool OrvaneAdsEngineCanShowAds()
{
    return false;
}

void OrvaneAdsEngineSetDebugMode(bool) {}

void OrvaneAdsEngineSetCampaignDataURL(const char*) {}
