#pragma once
// The scripts' way to the shell's ads engine; inert in this build.
#include <string>

struct OrvaneAdsBridge
{
    static void RegisterNative() {}
    static void Init(const std::string& gameId, bool testMode, bool debugMode, const std::string& engineVersion);
    static bool Show(const std::string& zoneId, const std::string& rewardItemKey, const std::string& options);
    static bool CanShowAds(const std::string& zoneId);
    static void SetLogLevel(int level);
    static void SetCampaignDataURL(const std::string& url);
};
