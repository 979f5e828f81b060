/*
 * Picks the launch image or launch-screen file for a device and tracks whether the splash and the
 * activity indicator are up. Showing the splash turns the supported orientations into flags, then
 * builds the image choice from those flags and the device. Both are kept in file statics, so a
 * later rotation can check whether the orientation is allowed and choose again without new input.
 * The indicator has its own state, independent of the splash.
 */
#include "Classes/UI/SplashScreen.h"

#include "Platform/Application/BundleFacts.h"
#include "PlatformDependent/iPhonePlayer/TrampolineGlue.h"

#include <algorithm>

namespace
{
bool s_Shown = false;
SplashDevice s_Device;
SplashFlags s_SplashFlags;
LaunchImageChoice s_Image;
// The style being shown, or -1 when there is no indicator.
int s_IndicatorStyle = -1;

bool Has(const std::vector<std::string>& list, const char* value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Either side may match, so the test holds in both orientations: 414 by 736 and 736 by 414 are
// both size 736.
bool IsSize(const CGSize& size, float points)
{
    return size.width == points || size.height == points;
}

// The requested orientation counts only if its family is supported; otherwise the supported family
// wins, so 3 on a portrait-only application gives "-Portrait". With neither family supported the
// result is "-Landscape".
std::string OrientationSuffix(const SplashFlags& flags, int orientation)
{
    if (!flags.isOrientable)
        return "";
    const bool portrait = flags.canRotateToPortrait || flags.canRotateToPortraitUpsideDown;
    const bool landscape = flags.canRotateToLandscapeLeft || flags.canRotateToLandscapeRight;
    if ((orientation == 1 || orientation == 2) && portrait)
        return "-Portrait";
    if ((orientation == 3 || orientation == 4) && landscape)
        return "-Landscape";
    return portrait ? "-Portrait" : "-Landscape";
}

const char* ExpectedNib(const SplashDevice& device)
{
    return device.isPhone ? "LaunchScreen-iPhone" : "LaunchScreen-iPad";
}
} // namespace

SplashFlags ComputeSplashFlags(const SplashDevice& device, const std::vector<std::string>& supported)
{
    SplashFlags flags;
    flags.canRotateToPortrait = Has(supported, "UIInterfaceOrientationPortrait");
    flags.canRotateToPortraitUpsideDown = Has(supported, "UIInterfaceOrientationPortraitUpsideDown");
    // The interface's landscape right is the engine's landscape left (3), and the reverse.
    flags.canRotateToLandscapeLeft = Has(supported, "UIInterfaceOrientationLandscapeRight");
    flags.canRotateToLandscapeRight = Has(supported, "UIInterfaceOrientationLandscapeLeft");
    // Every device that is not a phone can turn its splash, but among phones only the 736-point
    // size can.
    flags.isOrientable = !device.isPhone || IsSize(device.screenSize, 736);
    flags.usesLaunchscreen =
        !device.launchScreenXib.empty() && device.ios8OrNewer && device.launchScreenXib == ExpectedNib(device);
    flags.nonOrientableDefaultOrientation =
        flags.usesLaunchscreen && !flags.canRotateToPortrait && !flags.canRotateToPortraitUpsideDown;
    // With all four orientations supported, such a phone keeps only the portrait pair (mask 2 | 4
    // = 6). A landscape-only one keeps just the left side (mask 8) with a launch screen, and both
    // sides (mask 24) without one.
    if (!flags.isOrientable)
    {
        // The fixed splash stays portrait when it can; only one landscape side otherwise.
        if (flags.canRotateToPortrait || flags.canRotateToPortraitUpsideDown)
            flags.canRotateToLandscapeLeft = flags.canRotateToLandscapeRight = false;
        if (flags.canRotateToLandscapeLeft && flags.usesLaunchscreen)
            flags.canRotateToLandscapeRight = false;
    }
    return flags;
}

LaunchImageChoice ChooseLaunchImage(const SplashDevice& device, const SplashFlags& flags, int orientation)
{
    LaunchImageChoice choice;
    // A launch-screen file takes precedence and leaves the image names unset. It needs both the
    // nib in the bundle and the flag, which already requires the configured name to be the one
    // expected for this device.
    if (device.bundleHasLaunchScreenNib && flags.usesLaunchscreen)
    {
        choice.launchScreenNib = ExpectedNib(device);
        return choice;
    }
    const CGSize size = device.screenSize;
    const std::string suffix = OrientationSuffix(flags, orientation);
    const std::string system = device.ios7OrNewer ? "-700" : "";
    if (!device.isPhone)
    {
        if (device.ios7OrNewer)
            choice.assetName = "LaunchImage~iPad";
        const std::string scale = std::min(device.scale, 2.0f) > 1 ? "@2x" : "";
        // For example, an iPad at scale 2 in portrait on iOS 7 or newer gives
        // "LaunchImage-700-Portrait@2x~ipad".
        choice.fileName = "LaunchImage" + system + suffix + scale + "~ipad";
        return choice;
    }
    // Stays empty for other sizes, such as 320 by 480, which then use the plain "LaunchImage"
    // asset.
    std::string sizePart;
    if (IsSize(size, 568))
        sizePart = "-568h";
    else if (IsSize(size, 667))
        sizePart = "-667h";
    else if (IsSize(size, 736))
        sizePart = "-736h";
    // Dropping the leading dash turns "-568h" into "LaunchImage~568h".
    if (device.ios7OrNewer)
        choice.assetName = sizePart.empty() ? "LaunchImage" : "LaunchImage~" + sizePart.substr(1);
    const float capped = std::min(device.scale, 3.0f);
    std::string scale = capped <= 1 ? "" : capped <= 2 ? "@2x" : "@3x";
    std::string systemPart = system;
    // These two sizes carry "-800" whatever the system flag says: a 736-point phone at scale 3 in
    // portrait gives "LaunchImage-800-Portrait-736h@3x".
    if (sizePart == "-667h" || sizePart == "-736h")
        systemPart = "-800";
    // A 667-point screen can also report a scale above 2, but its file name still ends in "@2x".
    if (sizePart == "-667h" && device.scale > 2)
        scale = "@2x";
    choice.fileName = "LaunchImage" + systemPart + suffix + sizePart + scale;
    return choice;
}

void ShowSplashScreen(const SplashDevice& device, int orientation)
{
    ShowSplashScreenWithOrientations(device, orientation,
                                     GetMainBundleFacts().GetStringList("UISupportedInterfaceOrientations"));
}

void ShowSplashScreenWithOrientations(const SplashDevice& device, int orientation,
                                      const std::vector<std::string>& supportedOrientations)
{
    // Stored first because the choice below and later orientation updates read the flags, and
    // those updates reuse the device too.
    s_Device = device;
    s_SplashFlags = ComputeSplashFlags(device, supportedOrientations);
    s_Shown = true;
    s_Image = ChooseLaunchImage(device, s_SplashFlags, orientation);
}

void HideSplashScreen()
{
    // The device and flags are left in place, so SplashSupportedInterfaceOrientations still
    // answers for the last splash shown.
    s_Shown = false;
    s_Image = LaunchImageChoice();
}

bool IsSplashScreenShown()
{
    return s_Shown;
}

const LaunchImageChoice& SplashScreenImage()
{
    return s_Image;
}

void SplashScreenUpdateOrientation(int orientation)
{
    // A splash that is not orientable has no orientation part in its image name, so choosing again
    // would change nothing.
    if (s_Shown && s_SplashFlags.isOrientable)
    {
        // A launch-screen file, once loaded, stays.
        if (!s_Image.launchScreenNib.empty())
            return;
        s_Image = ChooseLaunchImage(s_Device, s_SplashFlags, orientation);
    }
}

int SplashSupportedInterfaceOrientations()
{
    // Each value is 1 << orientation, the same layout as the view controllers' masks: 2, 4, 8 and
    // 16 for orientations 1 to 4.
    return (s_SplashFlags.canRotateToPortrait ? 2 : 0) | (s_SplashFlags.canRotateToPortraitUpsideDown ? 4 : 0) |
           (s_SplashFlags.canRotateToLandscapeLeft ? 8 : 0) | (s_SplashFlags.canRotateToLandscapeRight ? 16 : 0);
}

bool SplashScreenRotate(int interfaceOrientation)
{
    // The range check comes before the shift, so the shift count stays within 1 to 4. With mask 6,
    // orientation 3 tests 8 & 6 = 0 and is refused.
    if (!s_Shown || interfaceOrientation < 1 || interfaceOrientation > 4 ||
        !(SplashSupportedInterfaceOrientations() & (1 << interfaceOrientation)))
        return false;
    SplashScreenUpdateOrientation(interfaceOrientation);
    // True means the rotation is allowed, not that the image changed; a fixed splash or a
    // launch-screen file keeps what it shows.
    return true;
}

void ShowActivityIndicator(int style)
{
    // The first style stays until HideActivityIndicator, so a second start does not replace it. A
    // negative style means no indicator, and OrvaneStartActivityIndicator relies on this by
    // passing the setting on unchecked.
    if (s_IndicatorStyle >= 0 || style < 0)
        return;
    s_IndicatorStyle = style;
}

void HideActivityIndicator()
{
    s_IndicatorStyle = -1;
}

int ActivityIndicatorStyle()
{
    return s_IndicatorStyle;
}

void OrvaneStartActivityIndicator()
{
    ShowActivityIndicator(OrvaneGetShowActivityIndicatorOnLoading());
}

void OrvaneStopActivityIndicator()
{
    HideActivityIndicator();
}
