/*
 * Checks how view sizes, orientations and resolution requests combine into the rendering size that
 * the screen manager reports. Layout calls and requests write to the shared g_ViewInfo, and the
 * tests then read the outcome back through the screen manager, the C entry points or g_ViewInfo
 * itself. That state outlives a test, so the fixture resets it before and after each one.
 * Orientations appear as plain numbers: 1 and 2 are the portrait pair, 3 and 4 the landscape pair.
 */
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "PlatformDependent/iPhonePlayer/iPhoneSettings.h"

#include <gtest/gtest.h>

namespace
{
class ScreenManagerIPhoneTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetViewInfoForTests(); }
    void TearDown() override
    {
        ResetViewInfoForTests();
        // The timeout test ends with the idle timer off, and other tests expect to find it on.
        SetIdleTimerEnabled(true);
    }
    ScreenManagerIPhone screen;
};

struct TweakCase
{
    int orientation, width, height, expectedWidth, expectedHeight;
};

TEST(ScreenManagerIPhoneTables, TweakExtentsForOrientation)
{
    // Extents swap only when their longer side disagrees with the orientation and both are
    // positive. The row 3, -1, 5 shows the second condition: by length alone it would become 5x-1,
    // yet it stays. Orientations outside 1 to 4, here 0 and 5, never swap.
    const TweakCase cases[] = {
        {1, 1280, 720, 720, 1280}, {2, 1280, 720, 720, 1280}, {3, 720, 1280, 1280, 720}, {4, 720, 1280, 1280, 720},
        {1, 720, 1280, 720, 1280}, {3, 1280, 720, 1280, 720}, {1, 0, 720, 0, 720},       {3, -1, 5, -1, 5},
        {0, 1280, 720, 1280, 720}, {5, 720, 1280, 720, 1280},
    };
    for (const auto& c : cases)
    {
        // The call rewrites both extents in place, so it works on copies and the row keeps its
        // input for the failure message.
        int w = c.width, h = c.height;
        TweakExtentsForOrientation(c.orientation, w, h);
        EXPECT_EQ(w, c.expectedWidth) << c.orientation << " " << c.width << "x" << c.height;
        EXPECT_EQ(h, c.expectedHeight) << c.orientation << " " << c.width << "x" << c.height;
    }
}

struct ResizeCase
{
    unsigned width, height;
    int reported;
    // -1 means no request; a side that is -1 or 0 takes its extent from the view.
    int requestedWidth, requestedHeight;
    int expected;
    int renderingWidth, renderingHeight;
};

// The correction does not undo itself: on a tall view 3 becomes 2, but on a wide view 2 becomes 4.
TEST_F(ScreenManagerIPhoneTest, ViewReportsCorrectTheOrientationToTheSize)
{
    const ResizeCase cases[] = {
        {750, 1334, 3, -1, -1, 2, 750, 1334},    // portrait view reported landscape left
        {750, 1334, 4, -1, -1, 1, 750, 1334},    // ... landscape right
        {1334, 750, 1, -1, -1, 3, 1334, 750},    // landscape view reported portrait
        {1334, 750, 2, -1, -1, 4, 1334, 750},    //
        {750, 1334, 1, -1, -1, 1, 750, 1334},    // consistent reports stay
        {750, 1334, 1, 1280, 720, 1, 720, 1280}, // a request is turned to the orientation
        {750, 1334, 1, 0, 720, 1, 750, 720},     // no swap, the width follows the view
        {750, 750, 3, -1, -1, 3, 750, 750},      // square: no correction
    };
    for (const auto& c : cases)
    {
        // The request goes in after the reset and before the resize, because the resize call is
        // what combines it with the view size.
        ResetViewInfoForTests();
        g_ViewInfo.requestedWidth = c.requestedWidth;
        g_ViewInfo.requestedHeight = c.requestedHeight;
        EXPECT_EQ(ViewInfo_OnViewResized(c.width, c.height, c.reported), c.expected) << c.width << "x" << c.height;
        EXPECT_EQ(screen.GetScreenOrientation(), c.expected);
        EXPECT_EQ(screen.GetWidth(), c.renderingWidth) << c.width << "x" << c.height;
        EXPECT_EQ(screen.GetHeight(), c.renderingHeight) << c.width << "x" << c.height;
        EXPECT_EQ(g_ViewInfo.viewWidth, c.width);
    }
}

TEST_F(ScreenManagerIPhoneTest, AnUnknownOrientationOnlyStoresTheView)
{
    // Orientation 0 comes back unchanged and no rendering size is derived, so the width stays at
    // its reset value of 0.
    EXPECT_EQ(ViewInfo_OnViewResized(750, 1334, 0), 0);
    EXPECT_EQ(g_ViewInfo.viewWidth, 750u);
    EXPECT_EQ(screen.GetWidth(), 0);
}

TEST_F(ScreenManagerIPhoneTest, ResolutionRequestsAreOrientedAndReadBack)
{
    // The layout comes first because a request is turned to the current orientation: under 1,
    // 1280x720 is stored as 720x1280.
    ViewInfo_OnViewResized(750, 1334, 1);
    screen.RequestResolution(1280, 720, true, -1);
    EXPECT_EQ(g_ViewInfo.requestedWidth, 720);
    EXPECT_EQ(g_ViewInfo.requestedHeight, 1280);
    int w = 0, h = 0;
    OrvaneGetRenderingResolution(&w, &h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);
    // The back buffer decides the rendering size; without a request the resolution follows it.
    ViewInfo_OnBackbufferResized(375, 667);
    EXPECT_EQ(screen.GetCurrentResolution().width, 375);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 60);
}

TEST_F(ScreenManagerIPhoneTest, SetRequestedResolutionAppliesOnlyAPendingRequest)
{
    EXPECT_FALSE(screen.SetRequestedResolution());
    ViewInfo_OnViewResized(750, 1334, 1);
    // One positive side is enough to make a request pending, even with the other at -1.
    screen.RequestResolution(640, -1, true, -1);
    EXPECT_TRUE(screen.SetRequestedResolution());
    EXPECT_FALSE(screen.SetRequestedResolution()) << "the request was consumed";
}

TEST_F(ScreenManagerIPhoneTest, ScreenTimeoutIsMinusOneOnlyWhileTheIdleTimerIsOff)
{
    // Only -1 turns the timer off. Other values turn it on and read back as 15 whatever was
    // passed, so 30 is not kept. The repeated -1 shows that the timer can go off again after being
    // on.
    const int values[][2] = {{-1, -1}, {-2, 15}, {0, 15}, {30, 15}, {-1, -1}};
    for (const auto& v : values)
    {
        screen.SetScreenTimeout(v[0]);
        EXPECT_EQ(screen.GetScreenTimeout(), v[1]) << v[0];
    }
}

TEST_F(ScreenManagerIPhoneTest, AutoRotationRequestsSurviveLayouts)
{
    screen.RequestOrientation(kAutoRotation);
    EXPECT_TRUE(OrvaneShouldAutorotate());
    ViewInfo_OnViewResized(1334, 750, 3);
    EXPECT_EQ(g_ViewInfo.requestedOrientation, kAutoRotation);
    EXPECT_EQ(OrvaneRequestedScreenOrientation(), 3) << "the current orientation under auto-rotation";
}

TEST_F(ScreenManagerIPhoneTest, APendingFixedRequestSurvivesALayoutUntilTheShellAppliesIt)
{
    ViewInfo_OnViewResized(1334, 750, 3);
    screen.RequestOrientation(kPortrait);
    // A landscape layout arrives before the shell switched controllers.
    ViewInfo_OnViewResized(1334, 750, 3);
    EXPECT_EQ(OrvaneRequestedScreenOrientation(), 1);
    // This ends the pending state. Without it the next layout would still be answered with the
    // requested 1 instead of 4.
    OrvaneOrientationRequestApplied();
    // Once applied, layouts report the orientation shown again.
    ViewInfo_OnViewResized(1334, 750, 4);
    EXPECT_EQ(OrvaneRequestedScreenOrientation(), 4);
}

TEST_F(ScreenManagerIPhoneTest, SetScreenOrientationIsRefused)
{
    ViewInfo_OnViewResized(750, 1334, 1);
    // Capturing has to begin before the call, since a refusal shows only in the printed line and
    // in the orientation staying at 1.
    testing::internal::CaptureStdout();
    screen.SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
}
} // namespace

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"

namespace
{
TEST_F(ScreenManagerIPhoneTest, TheBlitTextureIsMadeOnceHiddenAndTakesTheNativeTexturesSize)
{
    LowerResBlitTexture* blit = screen.GetBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(screen.GetBlitTexture(), blit);
    EXPECT_EQ(blit->GetHideFlags(), 61);
    EXPECT_EQ(blit->GetDimension(), kTexDim2D);
    int record = 0;
    // With 3 the texel height is positive and the texture can be found by its ID; with 4 below,
    // the height is negated.
    blit->UpdateFromNative(3, reinterpret_cast<uintptr_t>(&record), 64, 32);
    EXPECT_EQ(blit->GetDataWidth(), 64);
    EXPECT_EQ(blit->GetDataHeight(), 32);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 64);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), 1.0f / 32);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(blit->GetTextureID()), reinterpret_cast<uintptr_t>(&record));
    // Metal textures run top-down and are not kept in the map.
    blit->UpdateFromNative(4, 0, 16, 8);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), -1.0f / 8);
    // The map was given the address of a local variable, so the ID must not lead to it once the
    // test is over.
    blit->MainThreadCleanup();
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(blit->GetTextureID()), 0u);
}
} // namespace
