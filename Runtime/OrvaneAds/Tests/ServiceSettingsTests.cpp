/*
 * Checks the ads, connect and analytics managers: their defaults, what survives a write and a
 * read, and how the ads switch gates the advertising identifier. Each test starts a fresh object
 * model with these classes registered and produces its managers there. Tests of the context
 * getters put a manager into the context by hand, and the fixture takes it out again. The ads
 * bridge is run both without a test device and with one that records calls.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Export/OrvaneAds/OrvaneAdsBridge.h"
#include "Runtime/Misc/Testing/TestDeviceHost.h"
#include "Runtime/OrvaneAds/OrvaneAdsSettings.h"
#include "Runtime/OrvaneAnalytics/OrvaneAnalyticsManager.h"
#include "Runtime/OrvaneConnect/OrvaneConnectSettings.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;

namespace
{
// The three managers are registered on top of the common test classes, because Produce is used on
// each of them.
void RegisterServiceSettingsClasses()
{
    RegisterTestClasses();
    RegisterClass_OrvaneAdsSettings();
    RegisterClass_OrvaneAnalyticsManager();
    RegisterClass_OrvaneConnectSettings();
}

// The context outlives a single test, so the slots filled by tests are emptied on the way out.
class ServiceSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModel(&RegisterServiceSettingsClasses); }
    void TearDown() override
    {
        // The slots are cleared before the object model stops, so that the context does not keep
        // pointers to objects from a finished test.
        SetManagerPtrInContext(ManagerContext::kOrvaneAdsSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kOrvaneConnectSettings, nullptr);
        StopObjectModel();
    }
};

// Shared by the checks of a new object, of a read that lacked the fields, and of a reset.
void ExpectAdsDefaults(const OrvaneAdsSettings& settings)
{
    EXPECT_FALSE(settings.IsEnabled());
    EXPECT_TRUE(settings.GetInitializeOnStartup());
    EXPECT_FALSE(settings.GetTestMode());
    EXPECT_EQ(settings.GetEnabledPlatforms(), 0xFFFFFFFFu);
    EXPECT_EQ(settings.GetGameId(8), "");
    EXPECT_EQ(settings.GetGameId(11), "");
}
} // namespace

// Covers the defaults, a full round trip, a read from data of another class and a reset after
// changes.
TEST_F(ServiceSettingsTest, AdsSettingsStartOffAndRoundTripEveryWay)
{
    OrvaneAdsSettings* fresh = Produce<OrvaneAdsSettings>();
    ExpectAdsDefaults(*fresh);

    OrvaneAdsSettings* source = Produce<OrvaneAdsSettings>();
    // Every value set here differs from its default, so a field lost in the round trip shows up as
    // the default.
    source->SetEnabled(true);
    source->SetInitializeOnStartup(false);
    source->SetTestMode(true);
    source->SetPlatformEnabled(11, false);
    source->SetGameId(8, "ios-123");
    source->SetGameId(11, "android-45678");
    ExpectRoundTripsAllWays<OrvaneAdsSettings>(
        *source, [] { return Produce<OrvaneAdsSettings>(); },
        [](OrvaneAdsSettings& read)
        {
            EXPECT_TRUE(read.IsEnabled());
            EXPECT_FALSE(read.GetInitializeOnStartup());
            EXPECT_TRUE(read.GetTestMode());
            // Only bit 11 was cleared, which leaves 0xFFFFF7FF.
            EXPECT_EQ(read.GetEnabledPlatforms(), 0xFFFFFFFFu & ~(1u << 11));
            EXPECT_EQ(read.GetGameId(8), "ios-123");
            EXPECT_EQ(read.GetGameId(11), "android-45678");
        });

    // Settings data without these fields leaves the defaults.
    OrvaneAnalyticsManager* other = Produce<OrvaneAnalyticsManager>();
    // The tree describes the analytics manager, so the reader finds none of the ads fields by name
    // and must leave the constructor's values alone.
    TypeTree tree;
    GenerateObjectTree(*other, tree);
    OrvaneAdsSettings* absent = Produce<OrvaneAdsSettings>();
    SafeReadObject(*absent, tree, WriteObject(*other));
    ExpectAdsDefaults(*absent);

    // The source still holds the changed values here, so this shows that Reset restores each of
    // them, the ids included.
    source->Reset();
    ExpectAdsDefaults(*source);
}

// Checks both the mask and the ids for platforms with and without a game id.
TEST_F(ServiceSettingsTest, OnlyTheTwoPhonePlatformsCanBeSwitchedOrNamed)
{
    // A platform number and the mask expected after disabling it on a new object.
    struct Case
    {
        int platform;
        uint32_t maskAfterDisable;
    };
    // Platforms 8 and 11 lose their bit. The others leave the mask full, including 31, which has a
    // bit, and 40 and -1, which have none.
    for (const Case& c : {Case{8, ~(1u << 8)}, Case{11, ~(1u << 11)}, Case{3, 0xFFFFFFFFu}, Case{0, 0xFFFFFFFFu},
                          Case{31, 0xFFFFFFFFu}, Case{40, 0xFFFFFFFFu}, Case{-1, 0xFFFFFFFFu}})
    {
        // A new object for each case keeps one case's mask out of the next.
        OrvaneAdsSettings* settings = Produce<OrvaneAdsSettings>();
        settings->SetPlatformEnabled(c.platform, false);
        EXPECT_EQ(settings->GetEnabledPlatforms(), c.maskAfterDisable) << c.platform;
        // Enabling again brings back the full mask: a cleared bit is set, and an ignored platform
        // never lost its bit.
        settings->SetPlatformEnabled(c.platform, true);
        EXPECT_EQ(settings->GetEnabledPlatforms(), 0xFFFFFFFFu) << c.platform;
    }
    OrvaneAdsSettings* settings = Produce<OrvaneAdsSettings>();
    // 31 is the last bit of the mask and is on by default; it can be read though the setter
    // ignores it.
    EXPECT_TRUE(settings->IsPlatformEnabled(31));
    EXPECT_FALSE(settings->IsPlatformEnabled(32)) << "platforms past the mask read as off";
    EXPECT_FALSE(settings->IsPlatformEnabled(-1));

    // Captures the errors which the two unsupported calls below must log.
    CapturedLog log;
    EXPECT_EQ(settings->GetGameId(2), "Invalid Game Id");
    EXPECT_TRUE(log.Contains("Error: Trying to get gameId on unsupported platform"));
    settings->SetGameId(2, "x");
    EXPECT_TRUE(log.Contains("Error: Trying to set gameId on unsupported platform"));
    // The rejected id must not have landed in either of the supported slots.
    EXPECT_EQ(settings->GetGameId(8), "");
    EXPECT_EQ(settings->GetGameId(11), "");
}

// Walks through the conditions one at a time: no settings, settings that are off, and settings
// that are on with a device that has no identifier.
TEST_F(ServiceSettingsTest, TheAdvertisingIdentifierIsGivenOutOnlyWhileAdsAreOn)
{
    EXPECT_EQ(OrvaneAnalyticsManager::GetOrvaneAdsId(), nullptr) << "no ads settings loaded";
    EXPECT_FALSE(OrvaneAnalyticsManager::GetOrvaneAdsTrackingEnabled());
    OrvaneAdsSettings* settings = Produce<OrvaneAdsSettings>();
    // Producing the object does not make it the current settings; the static getters look in the
    // context.
    SetManagerPtrInContext(ManagerContext::kOrvaneAdsSettings, settings);
    EXPECT_EQ(OrvaneAnalyticsManager::GetOrvaneAdsId(), nullptr) << "ads off";
    settings->SetEnabled(true);
    EXPECT_EQ(OrvaneAnalyticsManager::GetOrvaneAdsId(), nullptr) << "this device has no identifier";
    // The script-facing function turns the null of the line above into an empty string.
    EXPECT_EQ(OrvaneAnalyticsManager_Get_OrvaneAdsId(), "");
    EXPECT_FALSE(OrvaneAnalyticsManager::GetOrvaneAdsTrackingEnabled());
    EXPECT_EQ(GetOrvaneAdsSettingsPtr(), settings);

    // The ads engine of this build shows nothing.
    OrvaneAdsBridge::Init("ios-123", true, true, "1.0");
    OrvaneAdsBridge::SetLogLevel(2);
    OrvaneAdsBridge::SetCampaignDataURL("https://example.invalid/");
    EXPECT_FALSE(OrvaneAdsBridge::CanShowAds("zone"));
    EXPECT_FALSE(OrvaneAdsBridge::Show("zone", "reward", ""));
}

// With a device that has identifiers, the result depends on the ads switch alone, and each bridge
// call can be followed to the device.
TEST_F(ServiceSettingsTest, TheDeviceHostGivesTheIdentifiersAndCarriesTheAdsCalls)
{
    // The expectations below read back the fields set on this object and the calls it records.
    TestDeviceHost device;
    device.advertisingIdentifier = "ad-0001";
    device.trackingEnabled = true;
    device.deviceUniqueIdentifier = "device-0001";
    // The device identifier needs no ads settings, unlike the advertising one.
    EXPECT_STREQ(OrvaneAnalyticsManager::GetDeviceUniqueIdentifier(), "device-0001");
    EXPECT_EQ(OrvaneAnalyticsManager::GetOrvaneAdsId(), nullptr) << "no ads settings loaded";
    EXPECT_FALSE(OrvaneAnalyticsManager::GetOrvaneAdsTrackingEnabled());
    OrvaneAdsSettings* settings = Produce<OrvaneAdsSettings>();
    SetManagerPtrInContext(ManagerContext::kOrvaneAdsSettings, settings);
    settings->SetEnabled(true);
    // A fatal check, because the string comparison after it needs a non-null pointer.
    ASSERT_NE(OrvaneAnalyticsManager::GetOrvaneAdsId(), nullptr);
    EXPECT_STREQ(OrvaneAnalyticsManager::GetOrvaneAdsId(), "ad-0001");
    EXPECT_TRUE(OrvaneAnalyticsManager::GetOrvaneAdsTrackingEnabled());
    // The tracking answer follows the device at the time of the call; nothing is kept from the
    // earlier true.
    device.trackingEnabled = false;
    EXPECT_FALSE(OrvaneAnalyticsManager::GetOrvaneAdsTrackingEnabled());

    OrvaneAdsBridge::Init("ios-123", true, true, "1.0");
    // Level 2 reaches the device as debug on and level 0 as debug off.
    OrvaneAdsBridge::SetLogLevel(2);
    OrvaneAdsBridge::SetLogLevel(0);
    OrvaneAdsBridge::SetCampaignDataURL("https://example.invalid/");
    EXPECT_FALSE(OrvaneAdsBridge::CanShowAds("zone"));
    device.canShowAds = true;
    EXPECT_TRUE(OrvaneAdsBridge::CanShowAds("zone"));
    EXPECT_TRUE(OrvaneAdsBridge::Show("zone", "reward", ""));
    // The list is compared in order. The two CanShowAds calls leave no entry, while Show leaves
    // one.
    const std::vector<std::string> expected = {"ads init ios-123 test", "ads debug on", "ads debug off",
                                               "ads campaign https://example.invalid/", "ads show"};
    EXPECT_EQ(device.calls, expected);
}

// Follows the two nested records through defaults, round trip, reset and the context getters.
TEST_F(ServiceSettingsTest, ConnectSettingsRoundTripAndResetKeepsTheTestUrls)
{
    OrvaneConnectSettings* source = Produce<OrvaneConnectSettings>();
    EXPECT_FALSE(source->GetPurchasingSettings().m_Enabled);
    EXPECT_FALSE(source->GetAnalyticsSettings().m_Enabled);
    EXPECT_TRUE(source->GetAnalyticsSettings().m_InitializeOnStartup);
    source->GetPurchasingSettings().SetEnabled(true);
    source->GetPurchasingSettings().SetTestMode(true);
    // This reference points into the source object, so the checks after Reset see the changes
    // through it.
    OrvaneAnalyticsSettings& analytics = source->GetAnalyticsSettings();
    analytics.SetEnabled(true);
    analytics.SetInitializeOnStartup(false);
    analytics.SetTestMode(true);
    analytics.SetTestEventUrl("https://events.test/e");
    analytics.SetTestConfigUrl("https://config.test/c1");
    ExpectRoundTripsAllWays<OrvaneConnectSettings>(
        *source, [] { return Produce<OrvaneConnectSettings>(); },
        [](OrvaneConnectSettings& read)
        {
            EXPECT_TRUE(read.GetPurchasingSettings().m_Enabled);
            EXPECT_TRUE(read.GetPurchasingSettings().m_TestMode);
            const OrvaneAnalyticsSettings& a = read.GetAnalyticsSettings();
            EXPECT_TRUE(a.m_Enabled);
            EXPECT_FALSE(a.m_InitializeOnStartup);
            EXPECT_TRUE(a.m_TestMode);
            EXPECT_EQ(a.m_TestEventUrl, "https://events.test/e");
            EXPECT_EQ(a.m_TestConfigUrl, "https://config.test/c1");
            // The owner is not part of the stored data, so it must name the object that was read
            // into and not the source.
            EXPECT_EQ(a.m_Owner, &read);
        });
    TypeTree tree;
    GenerateObjectTree(*source, tree);
    // The nodes carry the names given in the Transfer calls, which stored data is matched by.
    EXPECT_FALSE(FindNode(tree.Root(), "OrvanePurchasingSettings").IsNull());
    EXPECT_FALSE(FindNode(tree.Root(), "m_TestConfigUrl").IsNull());

    source->Reset();
    // The flags return to their defaults, while the URLs set earlier must still be there.
    EXPECT_FALSE(analytics.m_Enabled);
    EXPECT_TRUE(analytics.m_InitializeOnStartup);
    EXPECT_FALSE(analytics.m_TestMode);
    EXPECT_EQ(analytics.m_TestEventUrl, "https://events.test/e");
    EXPECT_EQ(analytics.m_TestConfigUrl, "https://config.test/c1");

    // Before the context holds the manager the getter gives null; afterwards it gives the address
    // of the record inside it.
    EXPECT_EQ(GetOrvaneAnalyticsSettings(), nullptr);
    SetManagerPtrInContext(ManagerContext::kOrvaneConnectSettings, source);
    EXPECT_EQ(GetOrvaneAnalyticsSettings(), &analytics);
    EXPECT_EQ(GetOrvanePurchasingSettings(), &source->GetPurchasingSettings());
}

// The class adds no fields of its own, so its data is whatever the base writes.
TEST_F(ServiceSettingsTest, TheAnalyticsManagerSerialisesOnlyItsBase)
{
    OrvaneAnalyticsManager* manager = Produce<OrvaneAnalyticsManager>();
    OrvaneAnalyticsManager* copy = Produce<OrvaneAnalyticsManager>();
    const dynamic_array<uint8_t> bytes = WriteObject(*manager);
    // The read must consume exactly as many bytes as were written, or the two layouts disagree.
    EXPECT_EQ(ReadObject<false>(*copy, bytes), bytes.size());
    EXPECT_NE(OrvaneAnalyticsManager::GetDeviceUniqueIdentifier(), nullptr);
}
