/*
 * Drives the ad functions on a started shell and checks the banner view's geometry, the engine's
 * pause state and the script events found among the recorded engine calls. Nothing loads by
 * itself: a test plays the ad service by calling LoadAd(), Fail(), BeginAction() and the like on
 * the object behind the handle. State such as the loaded flag changes at once, while the script
 * event waits for the next frame, so a frame must run before events are read. Device facts,
 * settings and the interstitial count outlive a test, so the fixture resets them.
 */
#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/OrvaneAds/OrvaneAdsOrvaneWrapper.h"
#include "Classes/Tests/ShellFixture.h"
#include "Classes/UI/OrvaneView.h"
#include "Classes/UI/iAD.h"
#include "Classes/UI/iAD_Scripting.h"
#include "Platform/Application/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <algorithm>

using namespace ShellTesting;

namespace
{
class AdsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The count is static and the tests compare it with absolute numbers, so it has to start
        // anew before each test.
        AdInterstitialAd::ResetForTests();
        LaunchAndStart();
        // Drops the calls recorded by the launch, so that a test's first Take() holds only what
        // the test caused.
        Take();
        const CGSize parent = OrvaneGetGLView()->Bounds();
        width = parent.width;
        height = parent.height;
    }
    void TearDown() override
    {
        ResetDeviceFacts();
        DeviceSettings::ResetForTests();
        ShellTest::TearDown();
    }
    // The script events raised in the next frame.
    Calls NextFrameEvents()
    {
        Frames(1);
        Calls events;
        // rfind() from position 0 can match only at the start, so this is a prefix test. Take()
        // has emptied the record: calls that the filter drops, such as PlayerLoop, are gone for
        // the caller too.
        for (const std::string& call : Take())
            if (call.rfind("AD", 0) == 0)
                events.push_back(call);
        return events;
    }
    float width = 0, height = 0;
};

TEST_F(AdsTest, BannerLayouts)
{
    OrvaneADBanner* bottom = OrvaneAD_CreateBanner(0, 1);
    const AdBannerView& view = *bottom->View();
    EXPECT_FLOAT_EQ(view.bounds.height, 50.0f);
    // A centre at height + 50 puts the top edge of the 50-point banner at height + 25, clear of
    // the screen.
    EXPECT_FLOAT_EQ(view.center.y, height + 50) << "hidden: wholly below the screen";
    EXPECT_FALSE(OrvaneAD_BannerAdVisible(bottom));
    OrvaneAD_ShowBanner(bottom, true);
    EXPECT_FLOAT_EQ(view.center.x, width / 2);
    EXPECT_FLOAT_EQ(view.center.y, height - 25);
    // Position (the top left corner) and size come back as fractions of the parent view. No
    // expected value is -1, so an output left unwritten fails its check.
    float x = -1, y = -1, w = -1, h = -1;
    OrvaneAD_BannerPosition(bottom, &x, &y);
    OrvaneAD_BannerSize(bottom, &w, &h);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, (height - 50) / height);
    EXPECT_FLOAT_EQ(w, 1.0f);
    EXPECT_FLOAT_EQ(h, 50 / height);

    // The x of 0.9 has no effect on a plain banner, which spans the full width.
    OrvaneAD_MoveBanner(bottom, 0.9f, 0.5f);
    OrvaneAD_BannerPosition(bottom, &x, &y);
    EXPECT_FLOAT_EQ(y, 0.5f) << "the top edge at the middle";
    EXPECT_FLOAT_EQ(x, 0.0f) << "still centred horizontally";
    EXPECT_EQ(bottom->Layout(), kOrvaneADLayoutManual);

    // A medium rectangle by both fields of the layout code.
    const struct
    {
        // The two low bits give the vertical place (0 top, 1 bottom, 2 centre), the bits above
        // them the horizontal one (0 left, 1 right, 2 centre): 6 = 2 + 1 * 4 is centre and right,
        // 9 = 1 + 2 * 4 is bottom and centre.
        int layout;
        // Half of the 300 by 250 rectangle is 150 by 125, hence the distances from the edges.
        float cx, cy;
    } rects[] = {
        {6, width - 150, height / 2}, // centre vertically, right edge
        {0, 150, 125},                // top left
        {9, width / 2, height - 125}, // bottom, centre
    };
    for (const auto& c : rects)
    {
        OrvaneADBanner* rect = OrvaneAD_CreateBanner(1, c.layout);
        OrvaneAD_ShowBanner(rect, true);
        EXPECT_FLOAT_EQ(rect->View()->center.x, c.cx) << c.layout;
        EXPECT_FLOAT_EQ(rect->View()->center.y, c.cy) << c.layout;
        OrvaneAD_DestroyBanner(rect);
    }
    // A plain banner reads bit 0 only: 2 is the top.
    OrvaneAD_LayoutBanner(bottom, 2);
    // The new layout also replaces the manual position set by the move; the centre lies at half
    // the height, 50 / 2.
    EXPECT_FLOAT_EQ(view.center.y, 25.0f);

    // Rotations hide the banner until the new layout, which shows it again only if shown.
    AppController_SendOrvaneViewControllerNotification(kOrvaneInterfaceWillChangeOrientation);
    EXPECT_TRUE(view.hidden);
    AppController_SendOrvaneViewControllerNotification(kOrvaneInterfaceDidChangeOrientation);
    EXPECT_FALSE(view.hidden);
    OrvaneAD_ShowBanner(bottom, false);
    EXPECT_FALSE(view.hidden) << "hiding moves the banner away; it stays un-hidden";
    // A second rotation is needed to see the difference: the first step hides the view, and the
    // second leaves it hidden because the banner is no longer meant to be shown.
    AppController_SendOrvaneViewControllerNotification(kOrvaneInterfaceWillChangeOrientation);
    AppController_SendOrvaneViewControllerNotification(kOrvaneInterfaceDidChangeOrientation);
    EXPECT_TRUE(view.hidden);
    OrvaneAD_DestroyBanner(bottom);
    Turn();
}

TEST_F(AdsTest, TypesAndInterstitialAvailability)
{
    EXPECT_TRUE(OrvaneAD_BannerTypeAvailable(0));
    EXPECT_TRUE(OrvaneAD_BannerTypeAvailable(1));
    EXPECT_FALSE(OrvaneAD_BannerTypeAvailable(2));
    EXPECT_FALSE(OrvaneAD_BannerTypeAvailable(-1));

    const struct
    {
        const char* model;
        const char* version;
        bool available;
    } cases[] = {{"iPhone5,2", "6.1", false}, {"iPad3,4", "6.1", true}, {"iPhone7,2", "7.0", true}};
    // At 6.1 the iPad has interstitials and the phone does not; at 7.0 the phone has them too, so
    // both model and version count.
    for (const auto& c : cases)
    {
        DeviceFacts facts = DeviceProfile::HostFacts();
        facts.model = c.model;
        SetDeviceFactsForTests(facts);
        // Reset after the facts are replaced, so that the settings are derived anew from this
        // case's model.
        DeviceSettings::ResetForTests();
        OrvaneSetSystemVersionForTrampoline(c.version);
        OrvaneInitTrampoline();
        OrvaneSetLogEntryHandler(nullptr);
        CapturedLog log;
        OrvaneInterstitialAd* ad = OrvaneAD_CreateInterstitial(false);
        EXPECT_EQ(ad != nullptr, c.available) << c.model << " " << c.version;
        EXPECT_EQ(log.Contains("ADInterstitialAd is not available."), !c.available);
        // The handle is null in the unavailable case, so destroying has to accept null, like the
        // three calls after the loop.
        OrvaneAD_DestroyInterstitial(ad);
    }
    EXPECT_FALSE(OrvaneAD_InterstitialAdLoaded(nullptr));
    OrvaneAD_ShowInterstitial(nullptr);
    OrvaneAD_ReloadInterstitial(nullptr);
    // Drops the last case's version, which TearDown() does not reset.
    OrvaneSetSystemVersionForTrampoline(nullptr);
}

TEST_F(AdsTest, FailedLoadClearsTheVisibleFlagAndEventsReachScriptsNextFrame)
{
    OrvaneADBanner* banner = OrvaneAD_CreateBanner(0, 0);
    OrvaneAD_ShowBanner(banner, true);
    EXPECT_TRUE(OrvaneAD_BannerAdVisible(banner));
    Frames(3);
    EXPECT_FALSE(OrvaneAD_BannerAdLoaded(banner)) << "nothing loads by itself";

    banner->View()->LoadAd();
    EXPECT_TRUE(OrvaneAD_BannerAdLoaded(banner));
    EXPECT_EQ(NextFrameEvents(), Calls{"ADBannerView.FireBannerWasLoaded"});
    EXPECT_EQ(NextFrameEvents(), Calls{}) << "once";

    CapturedLog log;
    banner->View()->FailToLoad("no ad to show");
    // The failure also takes the banner off the screen, back to the place of one never shown.
    EXPECT_FALSE(OrvaneAD_BannerAdVisible(banner));
    EXPECT_FLOAT_EQ(banner->View()->center.y, height + 50);
    EXPECT_TRUE(log.Contains("ADBannerView error: no ad to show"));
    EXPECT_EQ(NextFrameEvents(), Calls{"ADBannerView.FireBannerFailedToLoad"});

    // A tap inside the application pauses the engine until the ad closes.
    ASSERT_TRUE(banner->View()->BeginAction(false));
    EXPECT_TRUE(OrvaneIsPaused());
    banner->View()->FinishAction();
    EXPECT_FALSE(OrvaneIsPaused());
    // Read only after the ad has closed: a paused engine runs no frames, so the event could not
    // arrive earlier.
    EXPECT_EQ(NextFrameEvents(), Calls{"ADBannerView.FireBannerWasClicked"});
    ASSERT_TRUE(banner->View()->BeginAction(true));
    EXPECT_FALSE(OrvaneIsPaused()) << "leaving the application does not pause";

    OrvaneAD_DestroyBanner(banner);
    Turn();
}

TEST_F(AdsTest, InterstitialsLoadViewAndReloadOnlyWhenTold)
{
    OrvaneInterstitialAd* ad = OrvaneAD_CreateInterstitial(true);
    ASSERT_NE(ad, nullptr);
    // A reload makes a new interstitial, so the count measures reloads, and Interstitial() must be
    // fetched again after each one.
    EXPECT_EQ(AdInterstitialAd::CreatedCount(), 1);
    Frames(3);
    EXPECT_FALSE(OrvaneAD_InterstitialAdLoaded(ad));
    EXPECT_EQ(AdInterstitialAd::CreatedCount(), 1) << "no reload loop without a failure";

    ad->Interstitial()->Load();
    EXPECT_TRUE(OrvaneAD_InterstitialAdLoaded(ad));
    EXPECT_EQ(NextFrameEvents(), Calls{"ADInterstitialAd.FireInterstitialWasLoaded"});
    OrvaneAD_ShowInterstitial(ad);
    EXPECT_TRUE(ad->DidShowAd());
    EXPECT_EQ(ad->Interstitial()->PresentingController(), controller->RootController());
    ASSERT_TRUE(ad->Interstitial()->BeginAction(false));
    // Unlike a banner's action, this one does not pause by itself, so the frame still runs; the
    // pause comes when the view disappears.
    EXPECT_EQ(NextFrameEvents(), Calls{"ADInterstitialAd.FireInterstitialWasViewed"});
    // The engine's view goes away under the ad and comes back when it closes.
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewDidDisappear);
    EXPECT_TRUE(OrvaneIsPaused());
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewWillAppear);
    EXPECT_FALSE(OrvaneIsPaused());
    // A pause from outside shows whether the listener is still there: if it were, the second
    // appearance would lift this pause.
    OrvanePause(1);
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewWillAppear);
    EXPECT_TRUE(OrvaneIsPaused()) << "the listener is gone once the view is back";
    OrvanePause(0);
    ad->Interstitial()->FinishAction();
    EXPECT_FALSE(ad->DidShowAd());
    Turn();
    EXPECT_EQ(AdInterstitialAd::CreatedCount(), 2) << "auto-reload after the action";

    CapturedLog log;
    // The replacement is made within this call, raising the count from 2 to 3, with no run-loop
    // turn needed.
    ad->Interstitial()->Fail("throttled");
    EXPECT_TRUE(log.Contains("ADInterstitialAd error: throttled"));
    EXPECT_EQ(AdInterstitialAd::CreatedCount(), 3) << "a failure reloads once";
    OrvaneAD_DestroyInterstitial(ad);

    OrvaneInterstitialAd* once = OrvaneAD_CreateInterstitial(false);
    once->Interstitial()->Unload();
    // The handle outlives its interstitial, so the loaded query below has to answer false for a
    // handle with nothing behind it.
    EXPECT_EQ(once->Interstitial(), nullptr) << "no auto-reload: unloaded stays unloaded";
    EXPECT_FALSE(OrvaneAD_InterstitialAdLoaded(once));
    OrvaneAD_ReloadInterstitial(once);
    EXPECT_NE(once->Interstitial(), nullptr);
    OrvaneAD_DestroyInterstitial(once);
    Turn();
}

TEST_F(AdsTest, AdsEngineFunctionsHaveNoEffect)
{
    OrvaneAdsEngineInit("1234567", true);
    OrvaneAdsEngineSetDebugMode(true);
    OrvaneAdsEngineSetCampaignDataURL("https://example.com/campaign");
    // The set-up calls come first, so the false answers cannot be due to a missing initialisation.
    EXPECT_FALSE(OrvaneAdsEngineCanShowAds());
    EXPECT_FALSE(OrvaneAdsEngineShow());
    EXPECT_EQ(NextFrameEvents(), Calls{});
}
} // namespace
