#pragma once
// The splash between the launch and the first frame. It draws nothing here: it keeps which
// launch image (or launch-screen file) the device would show, in which orientation, so that
// what a person would see can be checked. Main thread only.
#include "Platform/Application/Geometry.h"

#include <string>
#include <vector>

struct SplashDevice
{
    bool isPhone = true;
    bool ios7OrNewer = true;
    bool ios8OrNewer = true;
    CGSize screenSize{375, 667}; // points
    float scale = 2;
    // The launch-screen file name of the application's settings (empty: none), and whether
    // the bundle holds that interface file.
    std::string launchScreenXib;
    bool bundleHasLaunchScreenNib = false;
};

// What the splash decided from the Info.plist's supported orientations and the device.
struct SplashFlags
{
    bool canRotateToPortrait = false;
    bool canRotateToPortraitUpsideDown = false;
    bool canRotateToLandscapeLeft = false;
    bool canRotateToLandscapeRight = false;
    bool isOrientable = false;
    bool usesLaunchscreen = false;
    bool nonOrientableDefaultOrientation = false;
};

// The image for an engine orientation: the launch-screen file when used, else the asset
// catalogue's name (from iOS 7 on; empty before) with the bundle file name as the fallback.
struct LaunchImageChoice
{
    std::string launchScreenNib;
    std::string assetName;
    std::string fileName;
};

SplashFlags ComputeSplashFlags(const SplashDevice& device, const std::vector<std::string>& supportedOrientations);
LaunchImageChoice ChooseLaunchImage(const SplashDevice& device, const SplashFlags& flags, int orientation);

// Shows the splash for the device and the Info.plist in the controller's interface
// orientation; HideSplashScreen forgets it.
void ShowSplashScreen(const SplashDevice& device, int orientation);
// The same with the supported orientations given instead of read from the Info.plist.
void ShowSplashScreenWithOrientations(const SplashDevice& device, int orientation,
                                      const std::vector<std::string>& supportedOrientations);
void HideSplashScreen();
bool IsSplashScreenShown();
const LaunchImageChoice& SplashScreenImage();
// The splash follows a rotation when it is orientable.
void SplashScreenUpdateOrientation(int orientation);
// The splash controller's orientations (bit 1 << o), from the supported ones.
int SplashSupportedInterfaceOrientations();
// The device turned while the splash is the root: false (nothing happens) for an orientation
// the splash does not support; an orientable splash then shows the image for it.
bool SplashScreenRotate(int interfaceOrientation);

// ---- Activity indicator: at most one; a negative style means none ----
void ShowActivityIndicator(int style);
void HideActivityIndicator();
// -1 when none is shown.
int ActivityIndicatorStyle();
// The scripts' calls: the player setting's style.
void OrvaneStartActivityIndicator();
void OrvaneStopActivityIndicator();
