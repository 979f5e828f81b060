#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"
#include "Classes/UI/SplashScreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct AfterTransformCase
{
    int orientation;
    float radians;
    int expected;
};

TEST(OrientationSupport, OrientationAfterTransformTurnsByQuarterTurns)
{
    const float q = 3.14159265358979f / 2;
    const AfterTransformCase cases[] = {
        {1, 0, 1},  {1, q, 3},     {2, q, 4},     {3, q, 2},     {4, q, 1},      {1, -q, 4}, {2, -q, 3}, {3, -q, 1},
        {4, -q, 2}, {1, 2 * q, 2}, {2, 2 * q, 1}, {3, 2 * q, 4}, {4, -2 * q, 3}, {5, q, 5},  {0, -q, 0}, {5, 0, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrientationAfterTransform(c.orientation, CGAffineTransformMakeRotation(c.radians)), c.expected)
            << c.orientation << " by " << c.radians;
}

TEST(OrientationSupport, TransformBetweenOrientationsTurnsTheContentToTheTarget)
{
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, TransformBetweenOrientations(from, to)), to)
                << from << " -> " << to;
    // Portrait to landscape left is a quarter turn; upside down to portrait a half turn.
    const CGAffineTransform quarter = TransformBetweenOrientations(1, 3);
    EXPECT_NEAR(quarter.a, 0, 1e-6);
    EXPECT_NEAR(quarter.b, 1, 1e-6);
    const CGAffineTransform half = TransformBetweenOrientations(2, 1);
    EXPECT_NEAR(half.a, -1, 1e-6);
    EXPECT_NEAR(std::fabs(half.b), 0, 1e-6);
}

TEST(OrientationSupport, ValuesFromFiveOnAreTakenAsPortrait)
{
    EXPECT_EQ(ConvertToIosScreenOrientation(4), 4);
    EXPECT_EQ(ConvertToIosScreenOrientation(5), 1);
    EXPECT_EQ(ConvertToOrvaneScreenOrientation(3), 3);
    EXPECT_EQ(ConvertToOrvaneScreenOrientation(7), 1);
}

TEST(OrientationSupport, OrientViewSwapsTheBoundsForAQuarterTurn)
{
    const OrientedView quarter = OrientViewGeometry(CGAffineTransformIdentity, {320, 480}, 1, 3, true);
    EXPECT_NEAR(quarter.boundsSize.width, 480, 1e-3);
    EXPECT_NEAR(quarter.boundsSize.height, 320, 1e-3);
    // Turned already: applying the same orientation again keeps the bounds.
    const OrientedView again = OrientViewGeometry(quarter.transform, quarter.boundsSize, 1, 3, true);
    EXPECT_NEAR(again.boundsSize.width, 480, 1e-3);
    EXPECT_NEAR(again.boundsSize.height, 320, 1e-3);
}

struct MaskCase
{
    unsigned enabled; // bit o-1 for orientation o
    int expected;
};

unsigned s_EnabledForTest = 0;
bool EnabledForTest(unsigned orientation)
{
    return (s_EnabledForTest >> (orientation - 1)) & 1;
}

TEST(OrientationSupport, AutoRotatingControllerAllowsTheEnabledOrientations)
{
    const MaskCase cases[] = {{0xF, 30}, {0x1, 2}, {0x2, 4}, {0xC, 24}, {0x4, 8}, {0x8, 16}, {0, 0}};
    for (const auto& c : cases)
    {
        s_EnabledForTest = c.enabled;
        EXPECT_EQ(SupportedOrientationsForEnabledMask(&EnabledForTest), c.expected) << c.enabled;
    }
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(OrvaneFixedOrientationViewController(slot).SupportedInterfaceOrientations(), 1 << slot);
}

// ---- Splash ----

struct LaunchImageCase
{
    const char* name;
    SplashDevice device;
    std::vector<std::string> supported;
    int orientation;
    const char* asset;
    const char* file;
};

SplashDevice Phone(float w, float h, float scale, bool ios7 = true)
{
    SplashDevice d;
    d.isPhone = true;
    d.ios7OrNewer = ios7;
    d.ios8OrNewer = ios7;
    d.screenSize = {w, h};
    d.scale = scale;
    return d;
}

TEST(SplashScreen, LaunchImageNamesFollowDeviceSizeScaleAndOrientation)
{
    const std::vector<std::string> portrait = {"UIInterfaceOrientationPortrait"};
    const std::vector<std::string> landscape = {"UIInterfaceOrientationLandscapeLeft",
                                                "UIInterfaceOrientationLandscapeRight"};
    SplashDevice pad = Phone(768, 1024, 2);
    pad.isPhone = false;
    SplashDevice padWithPhoneNib = pad;
    padWithPhoneNib.launchScreenXib = "LaunchScreen-iPhone";
    padWithPhoneNib.bundleHasLaunchScreenNib = true;
    const LaunchImageCase cases[] = {
        {"568 at 2x", Phone(320, 568, 2), portrait, 1, "LaunchImage~568h", "LaunchImage-700-568h@2x"},
        {"736 at 3x landscape", Phone(414, 736, 3), landscape, 3, "LaunchImage~736h",
         "LaunchImage-800-Landscape-736h@3x"},
        {"667 at 2x", Phone(375, 667, 2), portrait, 1, "LaunchImage~667h", "LaunchImage-800-667h@2x"},
        {"iPad portrait", pad, portrait, 1, "LaunchImage~iPad", "LaunchImage-700-Portrait@2x~ipad"},
        {"iPhone nib on an iPad", padWithPhoneNib, portrait, 1, "LaunchImage~iPad", "LaunchImage-700-Portrait@2x~ipad"},
        {"667 at 3x keeps 2x", Phone(375, 667, 3), portrait, 1, "LaunchImage~667h", "LaunchImage-800-667h@2x"},
        {"before 7, 480 at 1x", Phone(320, 480, 1, false), portrait, 1, "", "LaunchImage"},
    };
    for (const auto& c : cases)
    {
        const SplashFlags flags = ComputeSplashFlags(c.device, c.supported);
        const LaunchImageChoice choice = ChooseLaunchImage(c.device, flags, c.orientation);
        EXPECT_EQ(choice.launchScreenNib, "") << c.name;
        EXPECT_EQ(choice.assetName, c.asset) << c.name;
        EXPECT_EQ(choice.fileName, c.file) << c.name;
    }
}

TEST(SplashScreen, AMatchingLaunchScreenFileReplacesTheImages)
{
    SplashDevice phone = Phone(375, 667, 2);
    phone.launchScreenXib = "LaunchScreen-iPhone";
    phone.bundleHasLaunchScreenNib = true;
    const SplashFlags flags = ComputeSplashFlags(phone, {"UIInterfaceOrientationLandscapeRight"});
    EXPECT_TRUE(flags.usesLaunchscreen);
    // No portrait at all: the fixed splash is shown in landscape.
    EXPECT_TRUE(flags.nonOrientableDefaultOrientation);
    EXPECT_EQ(ChooseLaunchImage(phone, flags, 1).launchScreenNib, "LaunchScreen-iPhone");
}

TEST(SplashScreen, ANonOrientableSplashKeepsPortraitOrOneLandscapeSide)
{
    const SplashFlags both = ComputeSplashFlags(
        Phone(375, 667, 2), {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"});
    EXPECT_TRUE(both.canRotateToPortrait);
    EXPECT_FALSE(both.canRotateToLandscapeRight);
    SplashDevice nib = Phone(375, 667, 2);
    nib.launchScreenXib = "LaunchScreen-iPhone";
    const SplashFlags landscape =
        ComputeSplashFlags(nib, {"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"});
    EXPECT_TRUE(landscape.canRotateToLandscapeLeft);
    EXPECT_FALSE(landscape.canRotateToLandscapeRight);
}

TEST(SplashScreen, AnOrientableSplashFollowsRotationsItSupports)
{
    ShowSplashScreenWithOrientations(Phone(414, 736, 3), 1,
                                     {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight"});
    EXPECT_EQ(SplashScreenImage().fileName, "LaunchImage-800-Portrait-736h@3x");
    EXPECT_EQ(SplashSupportedInterfaceOrientations(), 2 | 8);
    EXPECT_FALSE(SplashScreenRotate(4)) << "the other landscape side is not supported";
    EXPECT_EQ(SplashScreenImage().fileName, "LaunchImage-800-Portrait-736h@3x");
    EXPECT_TRUE(SplashScreenRotate(3));
    EXPECT_EQ(SplashScreenImage().fileName, "LaunchImage-800-Landscape-736h@3x");
    HideSplashScreen();
    EXPECT_FALSE(IsSplashScreenShown());
    EXPECT_FALSE(SplashScreenRotate(3));
}

TEST(SplashScreen, OneActivityIndicatorAtMostAndNoneForANegativeStyle)
{
    HideActivityIndicator();
    ShowActivityIndicator(-1);
    EXPECT_EQ(ActivityIndicatorStyle(), -1);
    ShowActivityIndicator(2);
    ShowActivityIndicator(0);
    EXPECT_EQ(ActivityIndicatorStyle(), 2);
    OrvaneStopActivityIndicator();
    EXPECT_EQ(ActivityIndicatorStyle(), -1);
}
} // namespace
