/*
 * Holds the state of banner and interstitial ads and reports load, failure, unload and
 * click-through to their delegates. The loaded flag changes before the delegate is called, so a
 * callback already sees the new state, and it changes even with no delegate set. Interstitials
 * also share a count and a pointer to the newest one, kept by the constructor, the destructor and
 * the test reset.
 */
#include "Platform/Ads/Ads.h"

CGSize AdBannerView::SizeThatFits(CGSize space) const
{
    if (m_AdType == 1)
        return {300, 250};
    return {space.width, 50};
}

void AdBannerView::SyncTouchView()
{
    // center is the middle of the view but the touch view is placed by its corner: 320 x 50
    // centred at (160, 25) gives origin (0, 0).
    touchView.origin = {center.x - bounds.width / 2, center.y - bounds.height / 2};
    touchView.width = bounds.width;
    touchView.height = bounds.height;
}

void AdBannerView::LoadAd()
{
    m_Loaded = true;
    if (delegate)
        delegate->BannerViewDidLoadAd(this);
}

void AdBannerView::FailToLoad(const std::string& error)
{
    m_Loaded = false;
    if (delegate)
        delegate->BannerViewDidFailToReceiveAd(this, error);
}

bool AdBannerView::BeginAction(bool willLeaveApplication)
{
    // With no delegate the action is refused.
    return delegate && delegate->BannerViewActionShouldBegin(this, willLeaveApplication);
}

void AdBannerView::FinishAction()
{
    if (delegate)
        delegate->BannerViewActionDidFinish(this);
}

namespace
{
int s_Created = 0;
AdInterstitialAd* s_Last = nullptr;
} // namespace

AdInterstitialAd::AdInterstitialAd()
{
    ++s_Created;
    s_Last = this;
}

AdInterstitialAd::~AdInterstitialAd()
{
    // Destroying an older ad leaves the pointer to the newer one; destroying the newest does not
    // bring back an earlier ad that still lives.
    if (s_Last == this)
        s_Last = nullptr;
}

void AdInterstitialAd::PresentFromViewController(const void* controller)
{
    m_Presenting = controller;
}

int AdInterstitialAd::CreatedCount()
{
    return s_Created;
}

AdInterstitialAd* AdInterstitialAd::Last()
{
    return s_Last;
}

void AdInterstitialAd::ResetForTests()
{
    s_Created = 0;
    s_Last = nullptr;
}

void AdInterstitialAd::Load()
{
    m_Loaded = true;
    if (delegate)
        delegate->InterstitialAdDidLoad(this);
}

void AdInterstitialAd::Fail(const std::string& error)
{
    m_Loaded = false;
    if (delegate)
        delegate->InterstitialAdDidFail(this, error);
}

void AdInterstitialAd::Unload()
{
    m_Loaded = false;
    if (delegate)
        delegate->InterstitialAdDidUnload(this);
}

bool AdInterstitialAd::BeginAction(bool willLeaveApplication)
{
    return delegate && delegate->InterstitialAdActionShouldBegin(this, willLeaveApplication);
}

void AdInterstitialAd::FinishAction()
{
    if (delegate)
        delegate->InterstitialAdActionDidFinish(this);
}
