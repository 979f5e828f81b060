#pragma once
// Ad banners over the engine's view at a script-chosen layout, and full-screen interstitial
// ads. Loads, clicks and views are reported to the engine, which raises the script events in
// its next frame. Main thread only.
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Platform/Ads/Ads.h"

#include <memory>

class OrvaneView;
class OrvaneViewControllerBase;

// Layout codes: -1 manual (the kept centre); else bits 0-1 vertical (0 top, 1 bottom,
// 2 centre, 3 manual) and bits 2-3 horizontal (0 left, 1 right, 2 centre, 3 manual). A banner
// uses bit 0 only and is always centred horizontally.
constexpr int kOrvaneADLayoutManual = -1;

class OrvaneADBanner : public AdBannerViewDelegate, public OrvaneViewControllerListener
{
public:
    OrvaneADBanner(OrvaneView* parent, int layout, int type);
    explicit OrvaneADBanner(OrvaneView* parent, int layout) : OrvaneADBanner(parent, layout, 0) {}
    ~OrvaneADBanner() override;

    AdBannerView* View() const { return m_View.get(); }
    OrvaneView* Parent() const { return m_Parent; }
    bool AdVisible() const { return _showingBanner; }
    int Layout() const { return _bannerLayout; }
    CGPoint UserLayoutCenter() const { return _userLayoutCenter; }

    void ShowBanner(bool show);
    void LayoutBanner(int layout);
    void PositionForUserLayout(CGPoint center);
    void LayoutBannerImpl();

    // Banner delegate.
    bool BannerViewActionShouldBegin(AdBannerView* banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(AdBannerView* banner) override;
    void BannerViewDidLoadAd(AdBannerView* banner) override;
    void BannerViewDidFailToReceiveAd(AdBannerView* banner, const std::string& error) override;

    // Orientation changes.
    uint32_t RespondsTo() const override { return kInterfaceWillChangeOrientation | kInterfaceDidChangeOrientation; }
    void InterfaceWillChangeOrientation(const Notification&) override;
    void InterfaceDidChangeOrientation(const Notification&) override;

private:
    float LayoutXImpl(CGSize parent) const;
    float LayoutYImpl(CGSize parent) const;

    // Shared so that the removal posted at destruction still has a view to remove.
    std::shared_ptr<AdBannerView> m_View;
    OrvaneView* m_Parent;
    CGPoint _userLayoutCenter;
    int _bannerLayout = 0;
    bool _showingBanner = false;
};

class OrvaneInterstitialAd : public AdInterstitialDelegate, public OrvaneViewControllerListener
{
public:
    OrvaneInterstitialAd(const OrvaneViewControllerBase* controller, bool autoReload);
    ~OrvaneInterstitialAd() override;

    AdInterstitialAd* Interstitial() const { return _interstitial.get(); }
    bool DidShowAd() const { return _didShowAd; }
    void Show();
    void ReloadAD();

    bool InterstitialAdActionShouldBegin(AdInterstitialAd* ad, bool willLeaveApplication) override;
    void InterstitialAdDidFail(AdInterstitialAd* ad, const std::string& error) override;
    void InterstitialAdDidLoad(AdInterstitialAd* ad) override;
    void InterstitialAdDidUnload(AdInterstitialAd* ad) override;
    void InterstitialAdActionDidFinish(AdInterstitialAd* ad) override;

    uint32_t RespondsTo() const override { return kViewDidDisappear | kViewWillAppear; }
    void ViewDidDisappear(const Notification&) override;
    void ViewWillAppear(const Notification&) override;

private:
    void LoadAD();
    void UnloadAD();
    void HandleReloadAD();

    std::unique_ptr<AdInterstitialAd> _interstitial;
    const OrvaneViewControllerBase* _presentController;
    bool _autoReload;
    bool _didShowAd = false;
    // Cleared at destruction, so that a reload posted earlier does nothing.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
