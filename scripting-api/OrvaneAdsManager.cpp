/*
 * Connects scripts to the stored ads settings, to the ads bridge, and to a set of events that the
 * ads service raises. Settings calls fetch the settings object anew each time and raise if it is
 * absent. The events live in one process-wide state object: scripts add handlers through the on*
 * accessors, and the Call* methods invoke them. Bridge calls are passed straight through and keep
 * no state here.
 */
#include "scripting-api/OrvaneAdsManager.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Export/OrvaneAds/OrvaneAdsBridge.h"
#include "Runtime/OrvaneAds/OrvaneAdsSettings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/ScriptString.h"

namespace
{
// Looks the settings up on each call instead of caching them, so callers follow whatever object is
// currently loaded. The reference is meant for immediate use.
OrvaneAdsSettings& AdsSettingsOrRaise()
{
    OrvaneAdsSettings* settings = GetOrvaneAdsSettingsPtr();
    if (settings == nullptr)
        Scripting::RaiseNullException("The ads settings are not loaded");
    return *settings;
}

bool OrvaneAdsManager_get_enabled()
{
    return AdsSettingsOrRaise().IsEnabled();
}

void OrvaneAdsManager_set_enabled(bool value)
{
    AdsSettingsOrRaise().SetEnabled(value);
}

bool OrvaneAdsManager_get_initializeOnStartup()
{
    return AdsSettingsOrRaise().GetInitializeOnStartup();
}

void OrvaneAdsManager_set_initializeOnStartup(bool value)
{
    AdsSettingsOrRaise().SetInitializeOnStartup(value);
}

bool OrvaneAdsManager_get_testMode()
{
    return AdsSettingsOrRaise().GetTestMode();
}

void OrvaneAdsManager_set_testMode(bool value)
{
    AdsSettingsOrRaise().SetTestMode(value);
}

bool OrvaneAdsManager_IsPlatformEnabled(int platform)
{
    const uint32_t mask = AdsSettingsOrRaise().GetEnabledPlatforms();
    // The range test must run before the shift, because shifting a 32-bit value by 32 or more, or
    // by a negative count, is undefined. With a mask of 5 (binary 101), platforms 0 and 2 give
    // true, 1 gives false, and 32 gives false without shifting. The settings are fetched first, so
    // even an out-of-range platform raises when they are not loaded.
    return platform >= 0 && platform < 32 && (mask & (uint32_t(1) << platform)) != 0;
}

void OrvaneAdsManager_SetPlatformEnabled(int platform, bool value)
{
    AdsSettingsOrRaise().SetPlatformEnabled(platform, value);
}

std::string OrvaneAdsManager_GetGameId(int platform)
{
    // The platform number is handed on unchanged; unlike IsPlatformEnabled, no range is applied at
    // this level.
    return AdsSettingsOrRaise().GetGameId(platform);
}

void OrvaneAdsManager_SetGameId(int platform, const std::string& gameId)
{
    AdsSettingsOrRaise().SetGameId(platform, gameId);
}
} // namespace

namespace OrvaneEngine::Advertisements
{
// This and the following settings members delegate to the functions that are bound for scripts, so
// native callers and scripts get the same results and exceptions.
bool OrvaneAdsManager::get_enabled()
{
    return OrvaneAdsManager_get_enabled();
}

void OrvaneAdsManager::set_enabled(bool value)
{
    OrvaneAdsManager_set_enabled(value);
}

bool OrvaneAdsManager::get_initializeOnStartup()
{
    return OrvaneAdsManager_get_initializeOnStartup();
}

void OrvaneAdsManager::set_initializeOnStartup(bool value)
{
    OrvaneAdsManager_set_initializeOnStartup(value);
}

bool OrvaneAdsManager::get_testMode()
{
    return OrvaneAdsManager_get_testMode();
}

void OrvaneAdsManager::set_testMode(bool value)
{
    OrvaneAdsManager_set_testMode(value);
}

bool OrvaneAdsManager::IsPlatformEnabled(int platform)
{
    return OrvaneAdsManager_IsPlatformEnabled(platform);
}

void OrvaneAdsManager::SetPlatformEnabled(int platform, bool value)
{
    OrvaneAdsManager_SetPlatformEnabled(platform, value);
}

std::string OrvaneAdsManager::GetGameId(int platform)
{
    return OrvaneAdsManager_GetGameId(platform);
}

void OrvaneAdsManager::SetGameId(int platform, const std::string& gameId)
{
    OrvaneAdsManager_SetGameId(platform, gameId);
}

void OrvaneAdsManager::Register()
{
    // Binds the free functions, not the struct's members, so a change made only in a member would
    // not reach scripts. The two game ID calls carry std::string values and therefore go through
    // the ScriptStringNative adapter, while the others use plain ints and bools.
    InternalCallBinder<void>("OrvaneEngine.Advertisements.OrvaneAdsManager")
        .Static<&OrvaneAdsManager_get_enabled>("get_enabled")
        .Static<&OrvaneAdsManager_set_enabled>("set_enabled")
        .Static<&OrvaneAdsManager_get_initializeOnStartup>("get_initializeOnStartup")
        .Static<&OrvaneAdsManager_set_initializeOnStartup>("set_initializeOnStartup")
        .Static<&OrvaneAdsManager_get_testMode>("get_testMode")
        .Static<&OrvaneAdsManager_set_testMode>("set_testMode")
        .Static<&OrvaneAdsManager_IsPlatformEnabled>("IsPlatformEnabled")
        .Static<&OrvaneAdsManager_SetPlatformEnabled>("SetPlatformEnabled")
        .Static<ScriptStringNative<&OrvaneAdsManager_GetGameId>>("GetGameId")
        .Static<ScriptStringNative<&OrvaneAdsManager_SetGameId>>("SetGameId");
}

namespace
{
// Holds the handler lists together so that they can be reset in one assignment. Video completion
// has its own list type because its handlers receive the reward key and the skipped flag.
struct AdsEvents
{
    OrvaneAdsInternal::OrvaneAdsDelegate campaignsAvailable, campaignsFetchFailed, show, hide, videoStarted;
    OrvaneAdsInternal::VideoCompletedDelegate videoCompleted;
};

AdsEvents& AdsEventsState()
{
    // Built on first use, so handlers can be added during start-up without depending on the order
    // in which globals are initialised.
    static AdsEvents events;
    return events;
}
} // namespace

OrvaneAdsInternal::OrvaneAdsDelegate& OrvaneAdsInternal::onCampaignsAvailable()
{
    // Returns the list itself, not a copy, so handlers added through the reference are the ones
    // invoked later. The other accessors work the same way.
    return AdsEventsState().campaignsAvailable;
}

OrvaneAdsInternal::OrvaneAdsDelegate& OrvaneAdsInternal::onCampaignsFetchFailed()
{
    return AdsEventsState().campaignsFetchFailed;
}

OrvaneAdsInternal::OrvaneAdsDelegate& OrvaneAdsInternal::onShow()
{
    return AdsEventsState().show;
}

OrvaneAdsInternal::OrvaneAdsDelegate& OrvaneAdsInternal::onHide()
{
    return AdsEventsState().hide;
}

OrvaneAdsInternal::OrvaneAdsDelegate& OrvaneAdsInternal::onVideoStarted()
{
    return AdsEventsState().videoStarted;
}

OrvaneAdsInternal::VideoCompletedDelegate& OrvaneAdsInternal::onVideoCompleted()
{
    return AdsEventsState().videoCompleted;
}

void OrvaneAdsInternal::RemoveAllEventHandlers()
{
    // Assigns empty lists over the existing ones. The state object stays where it is, so
    // references obtained earlier from the accessors remain valid and simply refer to emptied
    // lists.
    AdsEventsState() = AdsEvents();
}

void OrvaneAdsInternal::CallOrvaneAdsCampaignsAvailable()
{
    // Runs the handlers synchronously on the calling thread, as Invoke is called directly with no
    // queue in between; the other Call* methods do likewise.
    AdsEventsState().campaignsAvailable.Invoke();
}

void OrvaneAdsInternal::CallOrvaneAdsCampaignsFetchFailed()
{
    AdsEventsState().campaignsFetchFailed.Invoke();
}

void OrvaneAdsInternal::CallOrvaneAdsShow()
{
    AdsEventsState().show.Invoke();
}

void OrvaneAdsInternal::CallOrvaneAdsHide()
{
    AdsEventsState().hide.Invoke();
}

void OrvaneAdsInternal::CallOrvaneAdsVideoStarted()
{
    AdsEventsState().videoStarted.Invoke();
}

void OrvaneAdsInternal::CallOrvaneAdsVideoCompleted(const std::string& rewardItemKey, bool skipped)
{
    // Both arguments reach the handlers unchanged, so a skipped video is still reported here and
    // the handler must check the flag before granting a reward.
    AdsEventsState().videoCompleted.Invoke(rewardItemKey, skipped);
}

void OrvaneAdsInternal::RegisterNative()
{
    OrvaneAdsBridge::RegisterNative();
}

void OrvaneAdsInternal::Init(const std::string& gameId, bool testMode, bool debugMode, const std::string& engineVersion)
{
    OrvaneAdsBridge::Init(gameId, testMode, debugMode, engineVersion);
}

bool OrvaneAdsInternal::Show(const std::string& zoneId, const std::string& rewardItemKey, const std::string& options)
{
    return OrvaneAdsBridge::Show(zoneId, rewardItemKey, options);
}

bool OrvaneAdsInternal::CanShowAds(const std::string& zoneId)
{
    return OrvaneAdsBridge::CanShowAds(zoneId);
}

void OrvaneAdsInternal::SetLogLevel(int level)
{
    OrvaneAdsBridge::SetLogLevel(level);
}

void OrvaneAdsInternal::SetCampaignDataURL(const std::string& url)
{
    OrvaneAdsBridge::SetCampaignDataURL(url);
}

void OrvaneAdsInternal::Register()
{
    // Scripts are bound directly to the bridge functions and bypass the forwarding members above,
    // so logic added to those members would affect native callers only. The event accessors and
    // Call* methods are not bound here.
    InternalCallBinder<void>("OrvaneEngine.Advertisements.OrvaneAdsInternal")
        .Static<&OrvaneAdsBridge::RegisterNative>("RegisterNative")
        .Static<ScriptStringNative<&OrvaneAdsBridge::Init>>("Init")
        .Static<ScriptStringNative<&OrvaneAdsBridge::Show>>("Show")
        .Static<ScriptStringNative<&OrvaneAdsBridge::CanShowAds>>("CanShowAds")
        .Static<&OrvaneAdsBridge::SetLogLevel>("SetLogLevel")
        .Static<ScriptStringNative<&OrvaneAdsBridge::SetCampaignDataURL>>("SetCampaignDataURL");
}
} // namespace OrvaneEngine::Advertisements
