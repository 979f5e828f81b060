#pragma once
// The shell's ads engine. This build carries no ads engine: every call does nothing, and
// nothing can be shown.
void OrvaneAdsEngineInit(const char* gameId, bool testMode);
bool OrvaneAdsEngineShow();
bool OrvaneAdsEngineCanShowAds();
void OrvaneAdsEngineSetDebugMode(bool debugMode);
void OrvaneAdsEngineSetCampaignDataURL(const char* url);
