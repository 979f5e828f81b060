/*
 * Places an ad banner in the engine view and runs the load, show and reload cycle of a full-screen
 * ad, passing what the ad objects report on to the engine. Banner changes to layout, centre or
 * visibility are stored in fields first and then applied by one shared layout step, which
 * rotations and failed loads also use. The interstitial replaces its ad object after use, and
 * listens to the view controller only from being shown until the controller's view is about to
 * return. Platform objects are let go in a later run-loop turn, since one of them may be the
 * caller.
 */
#include "Classes/UI/iAD.h"

#include "Classes/UI/OrvaneView.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/Utilities/LogAssert.h"

// ---- Banner ----

OrvaneADBanner::OrvaneADBanner(OrvaneView* parent, int layout, int type)
    : m_View(std::make_shared<AdBannerView>(type)), m_Parent(parent)
{
    OrvaneRegisterViewControllerListener(this);
    m_View->contentScaleFactor = Screen::Main().Scale();
    m_View->bounds = parent ? parent->Bounds() : CGSize();
    m_View->autoresizingMask = 18; // flexible width and height
    m_View->delegate = this;
    _bannerLayout = layout;
    _showingBanner = false;
    m_View->superview = parent;
    LayoutBannerImpl();
    // The engine takes the banner's touches and converts them to its own coordinates.
    OrvaneSetViewTouchProcessing(&m_View->touchView, 1);
}

OrvaneADBanner::~OrvaneADBanner()
{
    // Both registrations and the delegate hold pointers into this object, so they are undone
    // before the view passes to the posted task, which keeps it alive until it leaves its
    // superview.
    OrvaneUnregisterViewControllerListener(this);
    OrvaneDropViewTouchProcessing(&m_View->touchView);
    m_View->delegate = nullptr;
    std::shared_ptr<AdBannerView> view = std::move(m_View);
    RunLoop::Main().Post([view] { view->superview = nullptr; });
}

// Returns the centre, not the left edge. Type 1 honours bits 2-3: layout 5 (binary 0101) gives
// column 1, so a 300-wide ad in a 375-wide parent is centred at 375 - 150 = 225. Other types stay
// in the middle even under the manual layout.
float OrvaneADBanner::LayoutXImpl(CGSize parent) const
{
    const float bannerWidth = m_View->bounds.width;
    const bool mediumRect = m_View->AdType() == 1;
    if (_bannerLayout == kOrvaneADLayoutManual)
        return mediumRect ? _userLayoutCenter.x : parent.width / 2;
    if (!mediumRect)
        return parent.width / 2;
    switch ((_bannerLayout >> 2) & 3)
    {
    case 0:
        return bannerWidth / 2;
    case 1:
        return parent.width - bannerWidth / 2;
    case 2:
        return parent.width / 2;
    default:
        return _userLayoutCenter.x;
    }
}

float OrvaneADBanner::LayoutYImpl(CGSize parent) const
{
    const float bannerHeight = m_View->bounds.height;
    // Hidden banners wait wholly below the screen.
    if (!_showingBanner)
        return parent.height + bannerHeight;
    // Must precede the masks: -1 has all bits set, so -1 & 1 would read as bottom for a plain
    // banner.
    if (_bannerLayout == kOrvaneADLayoutManual)
        return _userLayoutCenter.y;
    const int vertical = m_View->AdType() == 1 ? (_bannerLayout & 3) : (_bannerLayout & 1);
    switch (vertical)
    {
    case 0:
        return bannerHeight / 2;
    case 1:
        return parent.height - bannerHeight / 2;
    case 2:
        return parent.height / 2;
    default:
        return _userLayoutCenter.y;
    }
}

void OrvaneADBanner::LayoutBannerImpl()
{
    const CGSize parent = m_Parent ? m_Parent->Bounds() : CGSize();
    // The size comes first because both centre calculations read the view's bounds.
    m_View->bounds = m_View->SizeThatFits(parent);
    m_View->center = {LayoutXImpl(parent), LayoutYImpl(parent)};
    m_View->SyncTouchView();
    if (m_Parent)
        m_Parent->LayoutSubviews();
}

void OrvaneADBanner::ShowBanner(bool show)
{
    m_View->hidden = false;
    _showingBanner = show;
    LayoutBannerImpl();
}

void OrvaneADBanner::LayoutBanner(int layout)
{
    _bannerLayout = layout;
    LayoutBannerImpl();
}

void OrvaneADBanner::PositionForUserLayout(CGPoint center)
{
    _userLayoutCenter = center;
    LayoutBannerImpl();
}

bool OrvaneADBanner::BannerViewActionShouldBegin(AdBannerView*, bool willLeaveApplication)
{
    // Only an ad that stays inside the application pauses the engine here; the finish call sends
    // the resume in both cases.
    if (!willLeaveApplication)
        OrvanePause(1);
    return true;
}

void OrvaneADBanner::BannerViewActionDidFinish(AdBannerView*)
{
    OrvanePause(0);
    OrvaneADBannerViewWasClicked();
}

void OrvaneADBanner::BannerViewDidLoadAd(AdBannerView*)
{
    OrvaneADBannerViewWasLoaded();
}

void OrvaneADBanner::BannerViewDidFailToReceiveAd(AdBannerView*, const std::string& error)
{
    printf_console("ADBannerView error: %s\n", error.c_str());
    // Cleared before the layout below, which then moves the banner off the screen; it stays there
    // until shown again.
    _showingBanner = false;
    OrvaneADBannerViewFailedToLoad();
    LayoutBannerImpl();
}

void OrvaneADBanner::InterfaceWillChangeOrientation(const Notification&)
{
    m_View->hidden = true;
}

void OrvaneADBanner::InterfaceDidChangeOrientation(const Notification&)
{
    // A banner that is not showing keeps the hidden flag set before the turn, but is still laid
    // out for the parent's new bounds.
    if (_showingBanner)
        m_View->hidden = false;
    LayoutBannerImpl();
}

// ---- Interstitial ----

OrvaneInterstitialAd::OrvaneInterstitialAd(const OrvaneViewControllerBase* controller, bool autoReload)
    : _presentController(controller), _autoReload(autoReload)
{
    LoadAD();
}

OrvaneInterstitialAd::~OrvaneInterstitialAd()
{
    *m_Alive = false;
    OrvaneUnregisterViewControllerListener(this);
    UnloadAD();
}

void OrvaneInterstitialAd::LoadAD()
{
    _interstitial = std::make_unique<AdInterstitialAd>();
    _interstitial->delegate = this;
}

// Clearing the delegate stops further calls into this object. The release leaves the field empty,
// so a repeated call does nothing and a new ad can be stored at once.
void OrvaneInterstitialAd::UnloadAD()
{
    if (!_interstitial)
        return;
    _interstitial->delegate = nullptr;
    // The ad may be the caller (a delegate call ends here): it goes in the next turn.
    std::shared_ptr<AdInterstitialAd> released(_interstitial.release());
    RunLoop::Main().Post([released] {});
}

void OrvaneInterstitialAd::ReloadAD()
{
    UnloadAD();
    LoadAD();
}

// Used after an ad has run its course: without auto-reload no ad is held until ReloadAD is called.
void OrvaneInterstitialAd::HandleReloadAD()
{
    UnloadAD();
    if (_autoReload)
        LoadAD();
}

void OrvaneInterstitialAd::Show()
{
    // Registered here rather than at construction, so view changes before the ad is shown do not
    // pause the engine.
    OrvaneRegisterViewControllerListener(this);
    _didShowAd = true;
    if (_interstitial)
        _interstitial->PresentFromViewController(_presentController);
}

bool OrvaneInterstitialAd::InterstitialAdActionShouldBegin(AdInterstitialAd*, bool)
{
    OrvaneADInterstitialADWasViewed();
    return true;
}

void OrvaneInterstitialAd::InterstitialAdDidFail(AdInterstitialAd*, const std::string& error)
{
    printf_console("ADInterstitialAd error: %s\n", error.c_str());
    // A failed ad is replaced even when auto-reload is off.
    ReloadAD();
}

void OrvaneInterstitialAd::InterstitialAdDidLoad(AdInterstitialAd*)
{
    OrvaneADInterstitialADWasLoaded();
}

void OrvaneInterstitialAd::InterstitialAdDidUnload(AdInterstitialAd*)
{
    HandleReloadAD();
}

void OrvaneInterstitialAd::InterstitialAdActionDidFinish(AdInterstitialAd*)
{
    if (_didShowAd)
        _didShowAd = false;
    std::weak_ptr<bool> alive = m_Alive;
    RunLoop::Main().Post(
        [this, alive]
        {
            // The flag is tested before any member is touched: once this object is gone its only
            // strong reference is too, and the lock yields null.
            if (alive.lock() && *alive.lock())
                HandleReloadAD();
        });
}

void OrvaneInterstitialAd::ViewDidDisappear(const Notification&)
{
    OrvanePause(1);
}

void OrvaneInterstitialAd::ViewWillAppear(const Notification&)
{
    OrvanePause(0);
    OrvaneUnregisterViewControllerListener(this);
}
