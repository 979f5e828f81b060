// The ad script faces: banner types, the once-per-frame delivery of ad events by name, the
// interstitial that is not loaded, and the ads service's event hub.
#include "Classes/ShellHosts.h"
#include "PlatformDependent/iPhonePlayer/Testing/RecordingPlayerEngine.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Misc/Testing/TestDeviceHost.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/ADBannerView.h"
#include "scripting-api/ADInterstitialAd.h"
#include "scripting-api/OrvaneAdsManager.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AdBridgesTests
{
namespace
{
using namespace OrvaneEngine::iOS;
using OrvaneEngine::Advertisements::OrvaneAdsInternal;

// The ad delegates, the pending platform events and the device host are process-wide, so the
// fixture clears the events before a test as well as after it. An event left pending by an earlier
// test would otherwise turn up in the first frame delivered here.
class AdBridgesTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        iphone::ResetPlatformEventsForTests();
    }
    void TearDown() override
    {
        // The device host is a global pointer that the tests set, so it is cleared before the ad
        // classes are reset.
        SetDeviceHost(nullptr);
        ADBannerView::ResetForTests();
        ADInterstitialAd::ResetForTests();
        OrvaneAdsInternal::RemoveAllEventHandlers();
        iphone::ResetPlatformEventsForTests();
        ScriptingApiTest::TearDown();
    }
    // One frame's platform events, delivered by name as the real engine delivers them.
    static std::vector<std::string> DeliverFrame()
    {
        // The recording engine has to exist before delivery starts, since it collects the calls
        // that DeliverPlatformEvents makes; Take then hands them over as "Class.Method" texts.
        RecordingPlayerEngine engine;
        iphone::DeliverPlatformEvents();
        std::vector<std::string> delivered = engine.Take();
        for (const std::string& call : delivered)
        {
            // "ADBannerView.FireBannerWasClicked" splits at index 12 into the class name and the
            // method name, which are then looked up and invoked as a script call would be.
            const size_t dot = call.find('.');
            const ScriptingMethodMono* method =
                FindCoreScriptingMethod(call.substr(0, dot).c_str(), call.substr(dot + 1).c_str());
            // The ASSERT macros need a function returning void, so this check is not fatal and the
            // same condition guards the call below.
            EXPECT_TRUE(method != nullptr && !method->IsNull()) << call;
            if (method != nullptr && !method->IsNull())
                ScriptingInvocationNoArgs(*method).Invoke();
        }
        return delivered;
    }
};

// Counters need static storage because their addresses serve as template arguments of Count.
int s_FirstClicks;
int s_SecondClicks;
int s_Loads;
// Bind takes the function as a template argument, which leaves no room for captured state. Each
// counter address produces a handler function of its own, so the handlers can be added and removed
// separately.
template<int* Counter>
struct Count
{
    static void Handler() { ++*Counter; }
};

TEST_F(AdBridgesTest, OnlyTheShellsTwoBannerTypesAreAvailable)
{
    SetDeviceHost(&GetShellDeviceHost());
    // The range covers the two valid types, 0 and 1, and values on both sides of them.
    for (int type = -1; type <= 3; ++type)
        EXPECT_EQ(ADBannerView::IsAvailable(type), type == 0 || type == 1) << type;
    SetDeviceHost(nullptr);
    EXPECT_FALSE(ADBannerView::IsAvailable(0)) << "no shell: no ads";
}

TEST_F(AdBridgesTest, TwoClicksInOneFrameCallEveryClickedHandlerOnce)
{
    // The counters outlive a single test, so they start from zero explicitly.
    s_FirstClicks = s_SecondClicks = s_Loads = 0;
    ADBannerView::onBannerWasClicked().Add(Delegate<void()>::Bind<&Count<&s_FirstClicks>::Handler>());
    ADBannerView::onBannerWasClicked().Add(Delegate<void()>::Bind<&Count<&s_SecondClicks>::Handler>());
    ADBannerView::onBannerWasLoaded().Add(Delegate<void()>::Bind<&Count<&s_Loads>::Handler>());
    // Firing only marks the event as pending. Two clicks before the next delivery therefore
    // collapse into one FireBannerWasClicked call, and each click handler runs once.
    iphone::ShouldFireAdBannerWasClicked();
    iphone::ShouldFireAdBannerWasClicked();
    iphone::ShouldFireAdBannerWasLoaded();
    EXPECT_EQ(DeliverFrame(),
              (std::vector<std::string>{"ADBannerView.FireBannerWasClicked", "ADBannerView.FireBannerWasLoaded"}));
    EXPECT_EQ(s_FirstClicks, 1);
    EXPECT_EQ(s_SecondClicks, 1);
    EXPECT_EQ(s_Loads, 1);
    EXPECT_TRUE(DeliverFrame().empty()) << "the flags were cleared";
    // Removal takes a newly bound delegate, which matches the added one because both are bound to
    // the same function.
    ADBannerView::onBannerWasClicked().Remove(Delegate<void()>::Bind<&Count<&s_FirstClicks>::Handler>());
    iphone::ShouldFireAdBannerWasClicked();
    // The second click handler going from 1 to 2 shows that the event was delivered and that only
    // the removed handler was skipped.
    DeliverFrame();
    EXPECT_EQ(s_FirstClicks, 1) << "removed";
    EXPECT_EQ(s_SecondClicks, 2);
}

// A device host whose interstitial never loads and that counts what it was asked to show.
class UnloadedAdsHost : public TestDeviceHost
{
public:
    int shows = 0;
    bool IsInterstitialAvailable() override { return true; }
    // Returning a non-null handle lets creation succeed, so that the refusal to show comes from
    // the loaded state and not from a missing interstitial.
    void* CreateInterstitial(bool) override { return this; }
    void ShowInterstitial(void*) override { ++shows; }
    bool IsInterstitialLoaded(void*) override { return false; }
};

TEST_F(AdBridgesTest, ShowingAnInterstitialThatHasNotLoadedLogsAndShowsNothing)
{
    // The host doubles as the interstitial handle, so it is declared before the ad and outlives
    // it.
    UnloadedAdsHost host;
    const ScriptRef<ADInterstitialAd> ad(new ADInterstitialAd());
    EXPECT_TRUE(ADInterstitialAd::get_isAvailable());
    EXPECT_FALSE(ad->get_loaded());
    CapturedLog log;
    ad->Show();
    EXPECT_TRUE(log.Contains("ADInterstitialAd is not loaded; nothing is shown."));
    EXPECT_EQ(host.shows, 0);
}

TEST_F(AdBridgesTest, TheAdsServiceShowsNothingOnThisDevice)
{
    SetDeviceHost(&GetShellDeviceHost());
    // The nullptr entry is a marker and never reaches the service: the loop replaces it with a
    // zone name of 4096 characters. The entry before it holds UTF-8 bytes outside ASCII.
    const char* zones[] = {"", "video", "rewardedVideoZone", "\xE5\xB9\xBF\xE5\x91\x8A", nullptr};
    for (const char* zone : zones)
    {
        const std::string text = zone != nullptr ? zone : std::string(4096, 'z');
        // Failures print the length of the zone, which keeps the output short for the
        // 4096-character case.
        EXPECT_FALSE(OrvaneAdsInternal::Show(text, "reward", "{}")) << text.size();
        EXPECT_FALSE(OrvaneAdsInternal::Show(text, "", "")) << text.size();
        EXPECT_FALSE(OrvaneAdsInternal::CanShowAds(text)) << text.size();
    }
}

// The handlers are plain functions without state, so they report into this shared list, which the
// test clears before each round.
std::vector<std::string> s_Heard;
void Heard(const char* name)
{
    s_Heard.push_back(name);
}
void CampaignsAvailable()
{
    Heard("campaigns");
}
void CampaignsFetchFailed()
{
    Heard("failed");
}
void Shown()
{
    Heard("show");
}
void Hidden()
{
    Heard("hide");
}
void VideoStarted()
{
    Heard("started");
}
// The only handler here with arguments; "coins" and true are recorded as "completed coins
// skipped".
void VideoCompleted(const std::string& reward, bool skipped)
{
    s_Heard.push_back("completed " + reward + (skipped ? " skipped" : ""));
}

TEST_F(AdBridgesTest, TheSixEventsAreCalledUntilAllHandlersAreRemoved)
{
    s_Heard.clear();
    OrvaneAdsInternal::onCampaignsAvailable().Add(Delegate<void()>::Bind<&CampaignsAvailable>());
    OrvaneAdsInternal::onCampaignsFetchFailed().Add(Delegate<void()>::Bind<&CampaignsFetchFailed>());
    OrvaneAdsInternal::onShow().Add(Delegate<void()>::Bind<&Shown>());
    OrvaneAdsInternal::onHide().Add(Delegate<void()>::Bind<&Hidden>());
    OrvaneAdsInternal::onVideoStarted().Add(Delegate<void()>::Bind<&VideoStarted>());
    OrvaneAdsInternal::onVideoCompleted().Add(Delegate<void(const std::string&, bool)>::Bind<&VideoCompleted>());
    // The same calls run before and after the removal, so the second round shows that raising an
    // event without handlers is harmless.
    const auto callAll = []
    {
        OrvaneAdsInternal::CallOrvaneAdsCampaignsAvailable();
        OrvaneAdsInternal::CallOrvaneAdsCampaignsFetchFailed();
        OrvaneAdsInternal::CallOrvaneAdsShow();
        OrvaneAdsInternal::CallOrvaneAdsHide();
        OrvaneAdsInternal::CallOrvaneAdsVideoStarted();
        OrvaneAdsInternal::CallOrvaneAdsVideoCompleted("coins", true);
    };
    callAll();
    EXPECT_EQ(s_Heard,
              (std::vector<std::string>{"campaigns", "failed", "show", "hide", "started", "completed coins skipped"}));
    OrvaneAdsInternal::RemoveAllEventHandlers();
    s_Heard.clear();
    callAll();
    EXPECT_TRUE(s_Heard.empty()) << ::testing::PrintToString(s_Heard);
}
} // namespace
} // namespace AdBridgesTests
