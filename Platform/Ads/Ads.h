#pragma once
// The ad framework: banner views and full-screen interstitial ads. This host has no ad
// service, so by default nothing ever loads or fails (and nothing reloads in a loop); tests
// make an ad load, fail, unload or be clicked through the test API. Main thread only.
#include "Platform/Application/Geometry.h"
#include "Platform/Application/Touch.h"

#include <string>

class AdBannerView;
class AdInterstitialAd;

class AdBannerViewDelegate
{
public:
    virtual ~AdBannerViewDelegate() = default;
    virtual bool BannerViewActionShouldBegin(AdBannerView* banner, bool willLeaveApplication) = 0;
    virtual void BannerViewActionDidFinish(AdBannerView* banner) = 0;
    virtual void BannerViewDidLoadAd(AdBannerView* banner) = 0;
    virtual void BannerViewDidFailToReceiveAd(AdBannerView* banner, const std::string& error) = 0;
};

class AdBannerView
{
public:
    // 0 banner, 1 medium rectangle.
    explicit AdBannerView(int adType) : m_AdType(adType) {}

    int AdType() const { return m_AdType; }
    bool IsBannerLoaded() const { return m_Loaded; }
    // A banner is as wide as the space and 50 points high; a medium rectangle 300 x 250.
    CGSize SizeThatFits(CGSize space) const;

    float contentScaleFactor = 1.0f;
    CGSize bounds;
    CGPoint center;
    bool hidden = false;
    int autoresizingMask = 0;
    AdBannerViewDelegate* delegate = nullptr;
    // The view it was added to, or null.
    const void* superview = nullptr;
    // Its place for touch routing, kept in step with center and bounds by SyncTouchView.
    TouchView touchView;
    void SyncTouchView();

    // ---- Test API ----
    void LoadAd();
    void FailToLoad(const std::string& error);
    // The user taps the ad; true when the delegate let the action begin.
    bool BeginAction(bool willLeaveApplication);
    void FinishAction();

private:
    int m_AdType;
    bool m_Loaded = false;
};

class AdInterstitialDelegate
{
public:
    virtual ~AdInterstitialDelegate() = default;
    virtual bool InterstitialAdActionShouldBegin(AdInterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void InterstitialAdDidFail(AdInterstitialAd* ad, const std::string& error) = 0;
    virtual void InterstitialAdDidLoad(AdInterstitialAd* ad) = 0;
    virtual void InterstitialAdDidUnload(AdInterstitialAd* ad) = 0;
    virtual void InterstitialAdActionDidFinish(AdInterstitialAd* ad) = 0;
};

class AdInterstitialAd
{
public:
    AdInterstitialAd();
    ~AdInterstitialAd();
    AdInterstitialDelegate* delegate = nullptr;
    bool IsLoaded() const { return m_Loaded; }
    void PresentFromViewController(const void* controller);
    const void* PresentingController() const { return m_Presenting; }

    // ---- Test API ----
    // Interstitials made since the last reset, and the one made last (null once destroyed).
    static int CreatedCount();
    static AdInterstitialAd* Last();
    static void ResetForTests();
    void Load();
    void Fail(const std::string& error);
    void Unload();
    bool BeginAction(bool willLeaveApplication);
    void FinishAction();

private:
    bool m_Loaded = false;
    const void* m_Presenting = nullptr;
};
