/*
 * Relays the controllers' appearance and layout as notifications, answers the status-bar queries
 * and works out which orientations a root controller allows. The status-bar state is static, so
 * all controllers share it. Info.plist values are read on first use and then cached, while the
 * hide request stays outside that cache and can change at any time.
 */
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"

#include "Classes/OrvaneAppController.h"
#include "Platform/Application/BundleFacts.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"

#include <cassert>

namespace
{
bool bHideStatusBar = false;
// Kept apart from the value because true and false are both valid cached answers.
bool s_PrefersStatusBarHiddenInited = false;
bool s_PrefersStatusBarHidden = true;
bool s_PreferredStatusBarStyleInited = false;
int s_PreferredStatusBarStyle = 0;
} // namespace

void OrvaneViewControllerBase::ViewWillAppear()
{
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewWillAppear);
}

void OrvaneViewControllerBase::ViewDidAppear()
{
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewDidAppear);
}

void OrvaneViewControllerBase::ViewWillDisappear()
{
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewWillDisappear);
}

void OrvaneViewControllerBase::ViewDidDisappear()
{
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewDidDisappear);
}

void OrvaneViewControllerBase::ViewDidLayoutSubviews()
{
    AppController_SendOrvaneViewControllerNotification(kOrvaneViewDidLayoutSubviews);
}

void OrvaneViewControllerBase::SetStatusHide(bool hide)
{
    // Passing false only withdraws the request; the bar then follows the Info.plist again and may
    // stay hidden.
    bHideStatusBar = hide;
}

bool OrvaneViewControllerBase::PrefersStatusBarHidden()
{
    if (bHideStatusBar)
        return true;
    if (!s_PrefersStatusBarHiddenInited)
    {
        s_PrefersStatusBarHidden = GetMainBundleFacts().GetBool("UIStatusBarHidden", true);
        s_PrefersStatusBarHiddenInited = true;
    }
    return s_PrefersStatusBarHidden;
}

int OrvaneViewControllerBase::PreferredStatusBarStyle()
{
    if (!s_PreferredStatusBarStyleInited)
    {
        const std::string style = GetMainBundleFacts().GetString("UIStatusBarStyle");
        s_PreferredStatusBarStyle =
            style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
        s_PreferredStatusBarStyleInited = true;
    }
    return s_PreferredStatusBarStyle;
}

// The cached values need no reset, since clearing their flags makes the next query read them
// afresh.
void OrvaneViewControllerBase::ResetStatusBarForTests()
{
    bHideStatusBar = false;
    s_PrefersStatusBarHiddenInited = false;
    s_PreferredStatusBarStyleInited = false;
}

int SupportedOrientationsForEnabledMask(bool (*isEnabled)(unsigned orientation))
{
    int mask = 0;
    // Counting starts at 1, so bit 0 is never set: with 1 and 3 enabled the mask is 2 | 8 = 10,
    // and with none enabled it is 0.
    for (unsigned orientation = 1; orientation <= 4; ++orientation)
    {
        if (isEnabled(orientation))
            mask |= 1 << orientation;
    }
    return mask;
}

int OrvaneDefaultViewController::SupportedInterfaceOrientations() const
{
    assert(OrvaneShouldAutorotate() &&
           "OrvaneDefaultViewController should be used only if orvane is set to autorotate");
    return SupportedOrientationsForEnabledMask(&OrvaneIsOrientationEnabled);
}

void OrvaneFixedOrientationViewController::ViewWillAppear()
{
    // The application takes the orientation before the base class posts its notification, so
    // whoever handles that runs after the change. Without an application controller only the
    // notification goes out.
    if (OrvaneAppController* controller = GetAppController())
        controller->UpdateAppOrientation(Slot());
    OrvaneViewControllerBase::ViewWillAppear();
}
