// The controller's view side: which view controller is the root, the interface orientation,
// the view's content orientation and the engine's screen size kept consistent, and the
// splash shown until the first scene is loaded.
#include "Classes/Orvane/DisplayManager.h"
#include "Classes/OrvaneAppController.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvaneView.h"
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Application/BundleFacts.h"
#include "Platform/Application/Screen.h"
#include "Platform/Application/SystemServices.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace
{
// Unlike assert, this also ends the process in builds where NDEBUG is defined.
[[noreturn]] void ViewAssertionFailure(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

// Takes the platform's interface numbering: 1 and 2 are the portrait orientations, 3 and 4 the
// landscape ones.
bool IsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

// The interface orientation a controller shows when it becomes root: a fixed one its own,
// an auto-rotating one the current orientation when allowed, else the first it allows.
int OrientationShownBy(const OrvaneViewControllerBase& controller, int current)
{
    // Bit n of the mask stands for orientation n. With 3 and 4 allowed the mask is 8 + 16 = 24; a
    // current orientation of 1 tests bit 2, which is not set, so the loop returns 3.
    const int supported = controller.SupportedInterfaceOrientations();
    if (current >= 1 && current <= 4 && (supported & (1 << current)))
        return current;
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (supported & (1 << orientation))
            return orientation;
    // A mask with none of the four bits falls back to portrait.
    return 1;
}

SplashDevice MainSplashDevice()
{
    SplashDevice device;
    const Screen& screen = Screen::Main();
    device.isPhone = true;
    device.ios7OrNewer = _ios70orNewer;
    device.ios8OrNewer = _ios80orNewer;
    device.screenSize = screen.Bounds().size;
    device.scale = screen.Scale();
    if (const char* xib = OrvaneGetLaunchScreenXib())
        device.launchScreenXib = xib;
    return device;
}
} // namespace

// The caller owns the returned view; DidFinishLaunching puts it into m_OrvaneView.
OrvaneView* OrvaneAppController::CreateOrvaneView()
{
    return OrvaneView::InitFromMainScreen();
}

OrvaneViewControllerBase* OrvaneAppController::CreateAutorotatingOrvaneViewController()
{
    return new OrvaneDefaultViewController();
}

// Returns a new controller that the caller must own. A bad orientation asserts in debug builds and
// gives null otherwise.
OrvaneViewControllerBase* OrvaneAppController::CreateOrvaneViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        assert(false && "bad UIInterfaceOrientation provided");
        return nullptr;
    }
    return new OrvaneFixedOrientationViewController(orientation);
}

OrvaneViewControllerBase* OrvaneAppController::CreateRootViewControllerForOrientation(int orientation)
{
    assert(orientation != 0 && "Bad UIInterfaceOrientation provided");
    if (orientation < 1 || orientation > 4)
        return nullptr;
    // Each controller is made on first use and kept in its slot: 1 to 4 for the fixed
    // orientations, 0 for the auto-rotating one. The array owns them, so m_RootController can
    // switch between them without deleting anything.
    if (!m_ViewControllerForOrientation[orientation])
        m_ViewControllerForOrientation[orientation].reset(CreateOrvaneViewControllerForOrientation(orientation));
    return m_ViewControllerForOrientation[orientation].get();
}

OrvaneViewControllerBase* OrvaneAppController::CreateRootViewController()
{
    if (OrvaneShouldAutorotate())
    {
        if (!m_ViewControllerForOrientation[0])
            m_ViewControllerForOrientation[0].reset(CreateAutorotatingOrvaneViewController());
        return m_ViewControllerForOrientation[0].get();
    }
    const int requested = ConvertToIosScreenOrientation(OrvaneRequestedScreenOrientation());
    // An unknown request (0) keeps portrait: no controller exists for it.
    return CreateRootViewControllerForOrientation(requested >= 1 ? requested : 1);
}

void OrvaneAppController::WillStartWithViewController(OrvaneViewControllerBase*)
{
    m_OrvaneView->SetContentScaleFactor(OrvaneScreenScaleFactor(&Screen::Main()));
}

void OrvaneAppController::LayOutRootViewFor(int interfaceOrientation)
{
    const CGSize screen = Screen::Main().Bounds().size;
    const bool landscape = IsLandscape(interfaceOrientation);
    const bool screenLandscape = screen.width > screen.height;
    // The sides are swapped only when the interface and the screen disagree: a 320 by 568 screen
    // with orientation 3 gives bounds of 568 by 320, while orientation 1 keeps 320 by 568.
    m_OrvaneView->SetBounds(landscape != screenLandscape ? CGSize{screen.height, screen.width} : screen);
}

void OrvaneAppController::CreateUI()
{
    if (!m_OrvaneView)
        ViewAssertionFailure("_orvaneView should be inited at this point");
    m_RootController = CreateRootViewController();
    // Portrait is offered as the current orientation, so an auto-rotating controller starts in it
    // whenever it is allowed.
    m_RootController->SetInterfaceOrientation(OrientationShownBy(*m_RootController, 1));
    // Zero means no orientation has been set yet; the view gets its first one from the controller
    // just chosen.
    if (m_CurOrientation == 0)
        UpdateAppOrientation(ConvertToOrvaneScreenOrientation(m_RootController->InterfaceOrientation()));
    WillStartWithViewController(m_RootController);
    if (!m_RootController)
        ViewAssertionFailure("_rootController should be inited at this point");
    // Animations stay off until ShowGameUI has finished.
    m_AnimationsEnabled = false;
    // The system lays the status bar out by the root controller's preference.
    SystemServices::SetStatusBarPreference(&OrvaneViewControllerBase::PrefersStatusBarHidden);
    ShowSplashScreen(MainSplashDevice(), m_RootController->InterfaceOrientation());
    const BundleFacts& facts = GetMainBundleFacts();
    ShowActivityIndicator(facts.Has("Orvane_LoadingActivityIndicatorStyle")
                              ? facts.GetInt("Orvane_LoadingActivityIndicatorStyle", -1)
                              : -1);
}

void OrvaneAppController::ShowGameUI()
{
    // The splash goes first, then the surface is rebuilt and the view laid out, so that the first
    // frame already has its final size.
    HideActivityIndicator();
    HideSplashScreen();
    m_OrvaneView->RecreateGLESSurface();
    // The window shows the root view: its first layout in the interface's orientation.
    LayOutRootViewFor(m_RootController->InterfaceOrientation());
    m_RootController->ViewWillAppear();
    m_OrvaneView->LayoutSubviews();
    m_RootController->ViewDidAppear();
    // Set before the first frame: from here on an activation takes the resume path in
    // DidBecomeActive, and a second StartOrvane aborts.
    _orvaneAppReady = true;
    // While this is set CallbackPresent returns early and OrvaneRepaint leaves the frame out of
    // the count.
    _skipPresent = true;
    if (!OrvaneIsPaused())
        OrvaneRepaint();
    _skipPresent = false;
    // The second frame is the first one the screen shows.
    Repaint();
    m_AnimationsEnabled = true;
}

void OrvaneAppController::UpdateAppOrientation(int orientation)
{
    m_CurOrientation = orientation;
    // An old orientation of 0 says there was none before. Both halves of the rotation run at once,
    // without the system notice that InterfaceDidChangeOrientationFrom sends.
    m_OrvaneView->WillRotateToOrientation(orientation, 0);
    m_OrvaneView->DidRotate();
}

void OrvaneAppController::InterfaceWillChangeOrientationTo(int orientation)
{
    const int old = m_CurOrientation;
    // Updated before the view is told, so code that reads the current orientation during the
    // rotation gets the new one. Each call needs a matching InterfaceDidChangeOrientationFrom once
    // the layout is done.
    m_CurOrientation = orientation;
    m_OrvaneView->WillRotateToOrientation(orientation, old);
}

void OrvaneAppController::InterfaceDidChangeOrientationFrom(int)
{
    m_OrvaneView->DidRotate();
    SystemServices::InterfaceDidRotate();
}

void OrvaneAppController::TransitionToViewController(OrvaneViewControllerBase* controller)
{
    if (!controller)
        return;
    OrvaneViewControllerBase* old = m_RootController;
    // Setting the same controller again sends it no disappear calls, only the layout and appear
    // calls below.
    if (old && old != controller)
        old->ViewWillDisappear();
    m_RootController = controller;
    const int shown = OrientationShownBy(*controller, m_CurOrientation);
    controller->SetInterfaceOrientation(shown);
    // A fixed controller takes its orientation as it appears.
    controller->ViewWillAppear();
    // An auto-rotating one that cannot keep the current orientation rotates the interface.
    const int previous = m_CurOrientation;
    // When OrientInterface calls, m_CurOrientation is already the target, so this is false for a
    // controller that allows it, and the caller sends both change notices itself. Otherwise they
    // are sent here, around the layout.
    const bool rotates = shown != m_CurOrientation;
    if (rotates)
        InterfaceWillChangeOrientationTo(shown);
    LayOutRootViewFor(shown);
    m_OrvaneView->LayoutSubviews();
    controller->ViewDidLayoutSubviews();
    if (rotates)
        InterfaceDidChangeOrientationFrom(previous);
    if (old && old != controller)
        old->ViewDidDisappear();
    controller->ViewDidAppear();
}

void OrvaneAppController::OrientInterface(int orientation)
{
    // Nothing to do only if the root is a fixed controller. An auto-rotating root (slot 0) that
    // happens to show this orientation must still be replaced, or it could rotate away later. The
    // orientation must be 1 to 4, since no controller exists for another value.
    if (orientation == m_CurOrientation && m_RootController && m_RootController->Slot() != 0)
        return;
    // Rendering is finished before the view changes size, but only once the game's view is up.
    if (_orvaneAppReady)
        OrvaneFinishRendering();
    KeyboardDelegate::StartReorientation();
    ++m_OrientationTransactions;
    const int old = m_CurOrientation;
    InterfaceWillChangeOrientationTo(orientation);
    TransitionToViewController(CreateRootViewControllerForOrientation(orientation));
    InterfaceDidChangeOrientationFrom(old);
    m_StatusBarOrientation = orientation;
    KeyboardDelegate::FinishReorientation();
}

// Runs at the start of each Repaint, so a script's change of orientation settings takes effect
// with the next frame.
void OrvaneAppController::CheckOrientationRequest()
{
    if (!m_OrvaneView || !m_RootController)
        return;
    if (OrvaneShouldAutorotate())
    {
        // The auto-rotating controller is already the root, so later rotations come through
        // RotateDevice.
        if (m_RootController->Slot() == 0)
            return;
        // The root changes from a fixed controller to the auto-rotating one, which keeps the
        // current orientation if it may.
        TransitionToViewController(CreateRootViewController());
        AttemptRotationToDeviceOrientation();
        return;
    }
    const int requested = ConvertToIosScreenOrientation(OrvaneRequestedScreenOrientation());
    if (requested < 1 || requested > 4)
        return;
    OrientOrvane(requested);
    // Reported on each pass that gets here, even when the interface already had the requested
    // orientation.
    OrvaneOrientationRequestApplied();
}

void OrvaneAppController::RotateDevice(int interfaceOrientation)
{
    // Until the game is shown the splash's controller is the window's root.
    if (IsSplashScreenShown())
    {
        SplashScreenRotate(interfaceOrientation);
        return;
    }
    if (!m_RootController || !m_OrvaneView)
        return;
    const int old = ConvertToOrvaneScreenOrientation(m_RootController->InterfaceOrientation());
    const int target = OrientationAfterTransform(old, TransformBetweenOrientations(old, interfaceOrientation));
    // A rotation the root does not allow is dropped here, before the keyboard, view or controller
    // has been told anything.
    if (!(m_RootController->SupportedInterfaceOrientations() & (1 << target)))
        return;
    m_AnimationsEnabled = OrvaneUseAnimatedAutorotation();
    KeyboardDelegate::StartReorientation();
    // The order matters: the current orientation changes first, then the controller's, then the
    // bounds that depend on it, and only after the layout is the rotation reported as done.
    InterfaceWillChangeOrientationTo(target);
    m_RootController->SetInterfaceOrientation(target);
    LayOutRootViewFor(target);
    m_OrvaneView->LayoutSubviews();
    m_RootController->ViewDidLayoutSubviews();
    InterfaceDidChangeOrientationFrom(old);
    KeyboardDelegate::FinishReorientation();
    m_AnimationsEnabled = true;
}

void OrvaneAppController::AttemptRotationToDeviceOrientation()
{
    if (!m_RootController || m_RootController->Slot() != 0)
        return;
    const int shown = m_RootController->InterfaceOrientation();
    // Returns the shown orientation if it is still allowed, so the interface turns only when it is
    // not. With 3 shown and only 1 and 2 allowed the result is 1.
    const int allowed = OrientationShownBy(*m_RootController, shown);
    if (allowed != shown)
        RotateDevice(allowed);
}

void OrvaneNotifyAutoOrientationChange()
{
    if (OrvaneAppController* controller = GetAppController())
        controller->AttemptRotationToDeviceOrientation();
}

bool OrvaneAppController::CreateSnapshotView()
{
    // No view is built: the result only says whether a snapshot counts as present, and
    // WillResignActive stores it in m_SnapshotView.
    return _ios80orNewer;
}
