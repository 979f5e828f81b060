#pragma once
// The ads engine behind the engine's ads bridge. This build has none: every call is without
// effect and ads can never be shown.

void OrvaneAdsEngineInit(const char* gameId, bool testMode);
bool OrvaneAdsEngineShow();
bool OrvaneAdsEngineCanShowAds();
void OrvaneAdsEngineSetDebugMode(bool debugMode);
void OrvaneAdsEngineSetCampaignDataURL(const char* url);
