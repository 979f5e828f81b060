#pragma once
// The scripts' view of the ads settings (OrvaneAdsManager) and of the ads bridge
// (OrvaneAdsInternal). Reading or changing the settings before the global managers are
// loaded raises a null-reference exception.
#include "scripting-api/ScriptEventList.h"

#include <string>

namespace OrvaneEngine::Advertisements
{
struct OrvaneAdsManager
{
    static bool get_enabled();
    static void set_enabled(bool value);
    static bool get_initializeOnStartup();
    static void set_initializeOnStartup(bool value);
    static bool get_testMode();
    static void set_testMode(bool value);
    // Platforms 32 and above (and negative ones) read as false.
    static bool IsPlatformEnabled(int platform);
    static void SetPlatformEnabled(int platform, bool value);
    static std::string GetGameId(int platform);
    static void SetGameId(int platform, const std::string& gameId);
    static void Register();
};

struct OrvaneAdsInternal
{
    using OrvaneAdsDelegate = ScriptEventList<void()>;
    using VideoCompletedDelegate = ScriptEventList<void(const std::string&, bool)>;

    // The ads service's six events; the Call* methods are how its native side raises them.
    static OrvaneAdsDelegate& onCampaignsAvailable();
    static OrvaneAdsDelegate& onCampaignsFetchFailed();
    static OrvaneAdsDelegate& onShow();
    static OrvaneAdsDelegate& onHide();
    static OrvaneAdsDelegate& onVideoStarted();
    static VideoCompletedDelegate& onVideoCompleted();
    static void RemoveAllEventHandlers();
    static void CallOrvaneAdsCampaignsAvailable();
    static void CallOrvaneAdsCampaignsFetchFailed();
    static void CallOrvaneAdsShow();
    static void CallOrvaneAdsHide();
    static void CallOrvaneAdsVideoStarted();
    static void CallOrvaneAdsVideoCompleted(const std::string& rewardItemKey, bool skipped);

    static void RegisterNative();
    static void Init(const std::string& gameId, bool testMode, bool debugMode, const std::string& engineVersion);
    static bool Show(const std::string& zoneId, const std::string& rewardItemKey, const std::string& options);
    static bool CanShowAds(const std::string& zoneId);
    static void SetLogLevel(int level);
    static void SetCampaignDataURL(const std::string& url);
    static void Register();
};
} // namespace OrvaneEngine::Advertisements
