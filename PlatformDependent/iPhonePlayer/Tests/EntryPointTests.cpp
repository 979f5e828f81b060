/*
 * Calls the player's entry points as the application shell would and checks both the values they
 * return and the calls they make on the engine. A RecordingPlayerEngine supplies the settings to
 * read and records those calls as strings, which Take returns in order. No test hands the engine
 * over: it only has to be alive while an entry point runs. The entry points keep state between
 * calls, so the fixture resets them around each of its tests.
 */
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/Testing/RecordingPlayerEngine.h"
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "PlatformDependent/iPhonePlayer/iPhoneUtils.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The engine is a member, so it is already there when SetUp resets the entry points and still
// there when TearDown does.
class EntryPointTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetEntryPointsForTests(); }
    void TearDown() override { ResetEntryPointsForTests(); }
    RecordingPlayerEngine engine;
};

// Makes its own engine, which is why the test using it needs no fixture. The result holds just the
// entries counted by the return value, so comparing vectors checks count and contents together.
// The buffer has 8 places, so max must not exceed 8.
std::vector<int> RenderingAPIs(const std::vector<int>& renderers, int max)
{
    RecordingPlayerEngine engine;
    engine.graphicsAPIs = renderers;
    int apis[8] = {};
    const int count = OrvaneGetRenderingAPIs(max, apis);
    return std::vector<int>(apis, apis + count);
}
} // namespace

TEST(EntryPointTables, RenderingAPIsFromTheBuildSettings)
{
    struct Case
    {
        std::vector<int> renderers;
        int max;
        std::vector<int> apis;
    };
    // Renderer 16 becomes API 4, 11 becomes 3 and 8 becomes 2, in the order of the settings. An
    // unknown renderer gives no entry but still uses one of the max places: for {11, 2, 8} with
    // max 2 the first two are looked at, 11 gives 3, 2 gives nothing, and 8 is not reached. When
    // nothing at all was found the answer is {2}.
    const Case cases[] = {
        {{16, 11, 8}, 3, {4, 3, 2}},
        {{16, 11, 8}, 2, {4, 3}},
        {{2}, 3, {2}}, // Direct3D only: the fallback
        {{}, 3, {2}},
        {{2, 11}, 3, {3}},
        {{11, 2, 8}, 2, {3}}, // unknowns use up the count
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderingAPIs(c.renderers, c.max), c.apis) << "max " << c.max;
}

TEST_F(EntryPointTest, TargetFPSIsClampedToOneToSixtyWithThirtyForNoTarget)
{
    // Zero and -1 both mean that no target is set and give 30. Other rates are kept up to 60, so
    // 120 comes back as 60.
    const int rates[][2] = {{-1, 30}, {0, 30}, {1, 1}, {15, 15}, {60, 60}, {120, 60}};
    for (const auto& rate : rates)
    {
        engine.targetFrameRate = rate[0];
        EXPECT_EQ(OrvaneGetTargetFPS(), rate[1]) << "rate " << rate[0];
    }
}

TEST_F(EntryPointTest, EnabledOrientationsReadTheMaskForOneToFourOnly)
{
    engine.orientationMask = 0x5; // portrait and landscape left
    // Orientation o is read from bit o - 1. With 0x5, bits 0 and 2 are set, so 1 and 3 are enabled
    // while 2 and 4 are not. 0 and 5 lie outside the range and are refused before the mask
    // matters.
    const bool expected[] = {false, true, false, true, false, false};
    for (unsigned o = 0; o <= 5; ++o)
        EXPECT_EQ(OrvaneIsOrientationEnabled(o), expected[o]) << "orientation " << o;
}

TEST_F(EntryPointTest, DefaultScreenOrientationBecomesARequest)
{
    // The first number is the setting, the second the orientation requested. The numbering differs
    // between the two: settings 2 and 3 ask for 4 and 3. A 0 in the second column is this table's
    // mark for no request, where the enabled orientations are used instead, as for 5 and the out
    // of range -1.
    const int table[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 5}, {5, 0}, {-1, 0}};
    for (const auto& row : table)
    {
        // Initialisation runs once per row within a single test, so the state left by the previous
        // row has to go first.
        ResetEntryPointsForTests();
        engine.settings.defaultScreenOrientation = row[0];
        OrvaneInitApplicationNoGraphics("/b");
        std::vector<std::string> calls = engine.Take();
        const std::string last = calls.back();
        if (row[1] == 0)
            EXPECT_EQ(last, "EnableOrientations") << "setting " << row[0];
        else
            EXPECT_EQ(last, "RequestOrientation(" + std::to_string(row[1]) + ")") << "setting " << row[0];
    }
}

TEST_F(EntryPointTest, DesiredSampleCountFromQualityClampedToFour)
{
    struct Case
    {
        bool quality;
        int samples;
        int defaultValue;
        int result;
    };
    // The quality setting wins when there is one, so {true, 2, 4} gives 2 although the default is
    // 4. Without one the default counts. Either source is held to 0 to 4: 8 and 7 become 4, and -3
    // becomes 0.
    const Case cases[] = {{true, 8, 1, 4}, {true, 2, 4, 2}, {false, 0, 7, 4}, {false, 0, -3, 0}, {false, 0, 2, 2}};
    for (const Case& c : cases)
    {
        engine.qualityExists = c.quality;
        engine.qualitySamples = c.samples;
        EXPECT_EQ(OrvaneGetDesiredMSAASampleCount(c.defaultValue), c.result);
    }
    engine.colorSpace = 1;
    EXPECT_TRUE(OrvaneGetSRGBRequested());
    engine.colorSpace = 0;
    EXPECT_FALSE(OrvaneGetSRGBRequested());
}

TEST_F(EntryPointTest, RequestingAResolutionPrintsWhatIsAsked)
{
    CapturedLog log;
    OrvaneRequestRenderingResolution(1280, 720);
    // A width of 0 is logged as native resolution, yet the engine still receives the numbers
    // unchanged.
    OrvaneRequestRenderingResolution(0, 720);
    EXPECT_EQ(engine.Take(), (std::vector<std::string>{"RequestResolution(1280x720)", "RequestResolution(0x720)"}));
    EXPECT_NE(log.Text().find("Requesting Resolution: 1280x720\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Requesting Native Resolution\n"), std::string::npos) << log.Text();
}

TEST_F(EntryPointTest, PausedEngineTakesNoInputAndDisplayRecordsAnswerTheMainDisplayOnly)
{
    // The first call runs before the pause and is the single one recorded; the second, with the
    // pause set, does not reach the engine.
    OrvaneInputProcess();
    engine.pause = 2;
    OrvaneInputProcess();
    EXPECT_EQ(engine.Take(), std::vector<std::string>{"InputProcess"});
    EXPECT_TRUE(OrvaneDisplayManager_DisplayActive(0));
    EXPECT_FALSE(OrvaneDisplayManager_DisplayActive(1));
    // Starting at 5 lets the zero sum show that the outputs were written and not merely left
    // alone.
    int rx = 5, ry = 5;
    EXPECT_EQ(OrvaneDisplayManager_RelativeMouseAt(1.0f, 2.0f, &rx, &ry), 0);
    EXPECT_EQ(rx + ry, 0);
}

TEST_F(EntryPointTest, EventFlagsAreDeliveredInTableOrderOncePerSetting)
{
    // Raised in exactly the reverse of the delivery order, so the expected list can come only from
    // the table. The displays flag is raised twice and delivered once, and the second delivery
    // finds nothing left. Pausing is delivered before resuming even though it was raised later.
    iphone::ShouldFireWillResume();
    iphone::ShouldFireWillPause();
    iphone::ShouldFireAVCaptureAuth();
    iphone::ShouldFireAdInterstitialWasViewed();
    iphone::ShouldFireAdInterstitialWasLoaded();
    iphone::ShouldFireAdBannerFailedToLoad();
    iphone::ShouldFireAdBannerWasLoaded();
    iphone::ShouldFireAdBannerWasClicked();
    iphone::ShouldFireDisplaysUpdated();
    iphone::ShouldFireDisplaysUpdated();
    iphone::DeliverPlatformEvents();
    iphone::DeliverPlatformEvents();
    EXPECT_EQ(engine.Take(),
              (std::vector<std::string>{"Display.FireDisplaysUpdated", "ADBannerView.FireBannerWasClicked",
                                        "ADBannerView.FireBannerWasLoaded", "ADBannerView.FireBannerFailedToLoad",
                                        "ADInterstitialAd.FireInterstitialWasLoaded",
                                        "ADInterstitialAd.FireInterstitialWasViewed", "FireAVCaptureAuth",
                                        "PauseMessage(1)", "PauseMessage(0)"}));
}

TEST_F(EntryPointTest, VibrationPlaysTheVibrateSound)
{
    CapturedLog log;
    // The count goes on across tests in the process, so it is compared with its earlier value
    // instead of with 1.
    const int before = GetVibrationCountForTests();
    Vibrate();
    EXPECT_EQ(GetVibrationCountForTests(), before + 1);
    EXPECT_NE(log.Text().find("4095"), std::string::npos);
}
