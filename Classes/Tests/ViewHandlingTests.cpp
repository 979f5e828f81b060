#include "Classes/Orvane/DisplayManager.h"
#include "Classes/Tests/ShellFixture.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvaneView.h"
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"
#include "Platform/Application/Screen.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"

#include <cmath>

namespace ShellTesting
{
namespace
{
class ViewHandlingTest : public ShellTest
{
protected:
    ScreenManagerIPhone screen;
};

TEST_F(ViewHandlingTest, TheViewReportsItsPixelSizeTruncated)
{
    const struct
    {
        float scale;
        unsigned width, height;
    } cases[] = {{2.0f, 750, 1334}, {2.5f, 937, 1667}, {1.0f, 375, 667}};
    for (const auto& c : cases)
    {
        ResetViewInfoForTests();
        OrvaneView view({{0, 0}, {375, 667}}, c.scale);
        EXPECT_EQ(g_ViewInfo.viewWidth, c.width) << c.scale;
        EXPECT_EQ(g_ViewInfo.viewHeight, c.height) << c.scale;
    }
}

TEST_F(ViewHandlingTest, ScreenScaleFactorPrefersTheNativeScaleUnlessNaN)
{
    Screen screen({320, 480}, 2);
    EXPECT_EQ(OrvaneScreenScaleFactor(&screen), 2.0f);
    screen.SetNativeScale(true, 2.608f);
    EXPECT_EQ(OrvaneScreenScaleFactor(&screen), 2.608f);
    screen.SetNativeScale(true, std::nanf(""));
    EXPECT_EQ(OrvaneScreenScaleFactor(&screen), 1.0f);
    screen.SetNativeScale(false, std::nanf(""));
    EXPECT_EQ(OrvaneScreenScaleFactor(&screen), 2.0f);
}

TEST_F(ViewHandlingTest, LaunchShowsPortraitAndReportsTheMainScreen)
{
    LaunchAndStart();
    ASSERT_NE(controller->RootController(), nullptr);
    EXPECT_EQ(controller->RootController()->Slot(), 1) << "the default request is portrait";
    EXPECT_EQ(controller->GetOrvaneView()->ContentOrientation(), 1);
    EXPECT_EQ(OrvaneCurrentOrientation(), 1);
    EXPECT_EQ(g_ViewInfo.viewWidth, 750u);
    EXPECT_EQ(screen.GetWidth(), 750);
    EXPECT_EQ(screen.GetHeight(), 1334);
}

TEST_F(ViewHandlingTest, AutoRotationToPortraitSwitchesControllersInOneTransaction)
{
    LaunchAndStart();
    screen.RequestOrientation(kAutoRotation);
    Frames(1);
    EXPECT_EQ(controller->RootController()->Slot(), 0);
    const int transactions = controller->OrientationTransactions();
    screen.RequestOrientation(kPortrait);
    Frames(1);
    // The interface already showed portrait, but the root was the auto-rotating controller.
    EXPECT_EQ(controller->RootController()->Slot(), 1);
    EXPECT_EQ(controller->OrientationTransactions(), transactions + 1);
    EXPECT_EQ(controller->StatusBarOrientation(), 1);
    Frames(1);
    EXPECT_EQ(controller->OrientationTransactions(), transactions + 1) << "the shown orientation: nothing to do";
}

TEST_F(ViewHandlingTest, AFixedLandscapeRequestTurnsTheViewAndTheEngineSize)
{
    LaunchAndStart();
    screen.RequestOrientation(kLandscapeLeft);
    Frames(1);
    EXPECT_EQ(controller->RootController()->Slot(), 3);
    EXPECT_EQ(controller->GetOrvaneView()->ContentOrientation(), 3);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeLeft);
    EXPECT_EQ(screen.GetWidth(), 1334);
    EXPECT_EQ(screen.GetHeight(), 750);
    EXPECT_EQ(controller->StatusBarOrientation(), 3);
}

TEST_F(ViewHandlingTest, LandscapeOnlyAutoRotationAnswers24AndRefusesPortraitRotations)
{
    engine.orientationMask = 0xC; // landscape left and right
    LaunchAndStart();
    screen.RequestOrientation(kAutoRotation);
    Frames(1);
    OrvaneViewControllerBase* root = controller->RootController();
    ASSERT_EQ(root->Slot(), 0);
    EXPECT_EQ(root->SupportedInterfaceOrientations(), 24);
    controller->RotateDevice(4);
    EXPECT_EQ(root->InterfaceOrientation(), 4);
    EXPECT_EQ(controller->GetOrvaneView()->ContentOrientation(), 4);
    const int orientation = OrvaneCurrentOrientation();
    controller->RotateDevice(1);
    EXPECT_EQ(root->InterfaceOrientation(), 4) << "portrait is not supported: nothing happens";
    EXPECT_EQ(OrvaneCurrentOrientation(), orientation);
}

TEST_F(ViewHandlingTest, DisablingTheShownOrientationTurnsAnAutoRotatingInterface)
{
    LaunchAndStart();
    screen.RequestOrientation(kAutoRotation);
    Frames(1);
    ASSERT_EQ(controller->RootController()->InterfaceOrientation(), 1);
    engine.orientationMask = 0x4; // landscape left only
    OrvaneNotifyAutoOrientationChange();
    EXPECT_EQ(controller->RootController()->InterfaceOrientation(), 3);
    EXPECT_EQ(screen.GetWidth(), 1334);
    OrvaneNotifyAutoOrientationChange();
    EXPECT_EQ(controller->RootController()->InterfaceOrientation(), 3) << "still allowed: nothing changes";
}

TEST_F(ViewHandlingTest, ALayoutSizeChangeRecreatesTheSurfaceAtTheNextTick)
{
    LaunchAndStart();
    OrvaneView* view = controller->GetOrvaneView();
    const int recreations = view->SurfaceRecreations();
    Frames(1);
    EXPECT_EQ(view->SurfaceRecreations(), recreations) << "nothing changed";
    view->SetBounds({375, 600});
    view->LayoutSubviews();
    EXPECT_TRUE(view->NeedsRecreate());
    Frames(1);
    EXPECT_EQ(view->SurfaceRecreations(), recreations + 1);
    EXPECT_FALSE(view->NeedsRecreate());
    const OrvaneDisplaySurfaceBase* surface = DisplayManager::Instance().MainDisplay()->Surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->systemHeight, 1200u);
}

TEST_F(ViewHandlingTest, StatusBarIsHiddenWithoutTheInfoPlistKey)
{
    EXPECT_TRUE(OrvaneViewControllerBase::PrefersStatusBarHidden());
    EXPECT_EQ(OrvaneViewControllerBase::PreferredStatusBarStyle(), 0);
}
} // namespace
} // namespace ShellTesting
