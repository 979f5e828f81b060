#pragma once
// DeviceHost: what the engine asks of the application about the device it runs on: its
// identifiers and advertising settings, its system version, and the ads service the
// application links. The application registers its host at start-up and removes it at
// shut-down; without one (a tool, a unit test) the base class answers: no identifiers,
// tracking off, the oldest supported system, and an ads service that never shows anything;
// the device's model, name, system, language, processors and fonts are then the platform's own
// facts (Platform/Application/DeviceProfile.h, Platform/Fonts/PlatformFonts.h), no full-screen
// movie plays and on-demand resources are refused.
#include <string>
#include <vector>

struct OrvaneOnDemandResourcesRequest;

class DeviceHost
{
public:
    virtual ~DeviceHost() = default;

    // ---- Device facts ----
    // Empty when the device has none.
    virtual const char* GetAdvertisingIdentifier() { return ""; }
    virtual bool IsAdvertisingTrackingEnabled() { return false; }
    virtual const char* GetDeviceUniqueIdentifier() { return ""; }
    // The system's version is this dotted version ("8.1") or newer.
    virtual bool IsSystemVersionAtLeast(const char* version) { return false; }
    // The device generation code (0: unknown) and the system's version text.
    virtual int GetDeviceGeneration() { return 0; }
    virtual const char* GetSystemVersion() { return ""; }
    // The identifier for this application's vendor (a UUID text), empty when there is none.
    virtual const char* GetVendorIdentifier() { return ""; }
    // Empty when unknown; the language is a tag ("en", "zh-Hans").
    virtual std::string GetDeviceModel();
    virtual std::string GetDeviceName();
    virtual std::string GetSystemName();
    virtual std::string GetSystemLanguage();
    virtual int GetProcessorCount();
    // Pixels per inch of the main screen; 0 when unknown.
    virtual float GetScreenDPI() { return 0.0f; }
    virtual bool IsStylusTouchSupported() { return false; }
    // The application's switches for the gyroscope and for precise stylus touches.
    virtual bool IsGyroscopeEnabled() { return false; }
    virtual bool IsStylusTouchEnabled() { return false; }
    // Null-terminated list of the font families to fall back on.
    virtual const char** GetFontFallbacks();

    // ---- The full-screen movie over the engine ----
    // The colour's channels are 0..1.
    virtual void PlayFullScreenMovie(const char* path, const float color[4], unsigned controlMode, unsigned scalingMode)
    {
    }
    virtual bool IsFullScreenMoviePlaying() { return false; }

    // ---- On-demand resources (the application's handles, opaque here) ----
    // The callback's error is null on success; it may be called before this returns. Without a
    // host every request fails at once and the handle is null.
    virtual OrvaneOnDemandResourcesRequest*
    CreateOnDemandResourcesRequest(const std::vector<std::string>& tags,
                                   void (*callback)(void* userData, const char* error), void* userData);
    virtual void ReleaseOnDemandResourcesRequest(OrvaneOnDemandResourcesRequest* request) {}
    virtual float GetOnDemandResourcesProgress(OrvaneOnDemandResourcesRequest* request) { return 0.0f; }
    virtual float GetOnDemandResourcesLoadingPriority(OrvaneOnDemandResourcesRequest* request) { return 0.0f; }
    virtual void SetOnDemandResourcesLoadingPriority(OrvaneOnDemandResourcesRequest* request, float priority) {}
    // Empty when there is no path for the name.
    virtual std::string GetOnDemandResourcePath(OrvaneOnDemandResourcesRequest* request, const char* name)
    {
        return std::string();
    }

    // ---- The activity indicator over the main view (the loading setting's style) ----
    virtual void StartActivityIndicator() {}
    virtual void StopActivityIndicator() {}

    // ---- Ads ----
    virtual void InitAds(const char* gameId, bool testMode) {}
    // False when no ad was shown.
    virtual bool ShowAd() { return false; }
    virtual bool CanShowAds() { return false; }
    virtual void SetAdsDebugMode(bool debugMode) {}
    virtual void SetAdsCampaignDataURL(const char* url) {}

    // ---- The system's ad views (the shell's objects, opaque here) ----
    // Without a host no banner type and no interstitial is available, and nothing loads.
    virtual bool IsBannerTypeAvailable(int type) { return false; }
    virtual void* CreateBanner(int type, int layout) { return nullptr; }
    virtual void DestroyBanner(void* banner) {}
    virtual void ShowBanner(void* banner, bool show) {}
    // Fractions of the parent view.
    virtual void MoveBanner(void* banner, float x, float y) {}
    virtual void LayoutBanner(void* banner, int layout) {}
    virtual void GetBannerPosition(void* banner, float& x, float& y) { x = y = 0.0f; }
    virtual void GetBannerSize(void* banner, float& width, float& height) { width = height = 0.0f; }
    virtual bool IsBannerLoaded(void* banner) { return false; }
    virtual bool IsBannerVisible(void* banner) { return false; }
    virtual bool IsInterstitialAvailable() { return false; }
    virtual void* CreateInterstitial(bool autoReload) { return nullptr; }
    virtual void DestroyInterstitial(void* ad) {}
    virtual void ShowInterstitial(void* ad) {}
    virtual void ReloadInterstitial(void* ad) {}
    virtual bool IsInterstitialLoaded(void* ad) { return false; }
};

// The registered host, else the default (logged the first time it answers after start-up or
// after the host went away).
DeviceHost& GetDeviceHost();
// Not owned; null removes the host.
void SetDeviceHost(DeviceHost* host);
