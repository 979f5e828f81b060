#pragma once
// DeviceHost: what the engine asks of the application about the device it runs on: its
// identifiers and advertising settings, its system version, and the ads service the
// application links. The application registers its host at start-up and removes it at
// shut-down; without one (a tool, a unit test) the base class answers: no identifiers,
// tracking off, the oldest supported system, and an ads service that never shows anything.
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
