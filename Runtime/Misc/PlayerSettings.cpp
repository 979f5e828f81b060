/*
 * Holds the player's settings as a global manager object and defines their defaults, their limits
 * and their stored form. Reset supplies defaults, Transfer moves the fields to or from a stream
 * under fixed names, CheckConsistency pulls two of them back into range, and AwakeFromLoad hands
 * the cursor settings to the cursor system. InitializeClass maps older field names to the ones
 * Transfer uses, so those names must stay in step. The rest of the program reaches the object
 * through the two accessor functions, which look it up in the manager context.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

ORVANE_IMPLEMENT_OBJECT(PlayerSettings, false)

// Construction zeroes what Reset sets (the member initialisers) and gives the fields Reset
// leaves alone their defaults (empty strings and list, null reference, all ratios allowed).
PlayerSettings::PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

// Company and product name, the supported aspect ratios, the preloaded assets, the PS3 splash
// screen, the cloud project id, the project name and the organisation id are not touched here, so
// a second Reset keeps their current values. A new setting whose default is not zero needs a line
// here, because construction alone leaves it zero.
void PlayerSettings::Reset()
{
    Super::Reset();
    m_AndroidProfiler = false;
    m_DefaultScreenOrientation = kAutoRotation;
    m_TargetDevice = 2;
    m_UseOnDemandResources = false;
    m_AccelerometerFrequency = 60;
    m_DefaultCursor = PPtr<Texture2D>();
    m_CursorHotspot = Vector2f(0.0f, 0.0f);
    m_VirtualRealitySplashScreen = PPtr<Texture2D>();
    // The two sizes are independent pairs with different shapes: 1024 x 768 is 4:3, while 960 x
    // 600 is 16:10 (960 / 600 = 1.6).
    m_DefaultScreenWidth = 1024;
    m_DefaultScreenHeight = 768;
    m_DefaultScreenWidthWeb = 960;
    m_DefaultScreenHeightWeb = 600;
    m_RenderingPath = kForward;
    m_MobileRenderingPath = kForward;
    m_ActiveColorSpace = kGammaColorSpace;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    m_Stereoscopic3D = false;
    m_IOSShowActivityIndicatorOnLoading = -1;
    m_AndroidShowActivityIndicatorOnLoading = -1;
    m_IOSAppInBackgroundBehavior = 0;
    m_DisplayResolutionDialog = 1;
    m_IOSAllowHTTPDownload = true;
    // Fills the whole array whatever its length, so together with kAutoRotation above a reset
    // object starts with every orientation allowed.
    std::fill(std::begin(m_AllowedAutorotate), std::end(m_AllowedAutorotate), true);
    m_UseOSAutorotation = true;
    m_Use32BitDisplayBuffer = true;
    m_DisableDepthAndStencilBuffers = false;
    m_DefaultIsFullScreen = true;
    m_DefaultIsNativeResolution = true;
    m_RunInBackground = false;
    m_CaptureSingleScreen = false;
    m_OverrideIPodMusic = false;
    m_PrepareIOSForRecording = false;
    m_SubmitAnalytics = true;
    m_UsePlayerLog = true;
    m_BakeCollisionMeshes = false;
    m_ForceSingleInstance = false;
    m_ResizableWindow = false;
    m_GPUSkinning = false;
    m_XboxPIXTextureCapture = false;
    m_XboxEnableAvatar = false;
    m_XboxEnableKinect = false;
    m_XboxEnableKinectAutoTracking = false;
    m_XboxEnableFitness = false;
    m_VisibleInBackground = false;
    m_AllowFullscreenSwitch = true;
    m_MacFullscreenMode = 2;
    m_D3D9FullscreenMode = 1;
    m_D3D11FullscreenMode = 1;
    m_XboxSpeechDB = 0;
    m_XboxEnableHeadOrientation = false;
    m_XboxEnableGuest = false;
    m_XboxEnablePIXSampling = false;
    m_N3DSDisableStereoscopicView = false;
    m_N3DSEnableSharedListOpt = true;
    m_N3DSEnableVSync = false;
    m_UIUse16BitDepthBuffer = false;
    m_IgnoreAlphaClear = false;
    m_XboxOneResolution = 0;
    m_VideoMemoryForVertexBuffers = 0;
    m_PSP2PowerMode = 0;
    m_PSP2AcquireBGM = true;
    m_WiiUTVResolution = 0;
    m_WiiUGamePadMSAA = 1;
    m_WiiUSupportsNunchuk = false;
    m_WiiUSupportsClassicController = false;
    m_WiiUSupportsBalanceBoard = false;
    m_WiiUSupportsMotionPlus = false;
    m_WiiUSupportsProController = false;
    m_WiiUAllowScreenCapture = true;
    m_WiiUControllerCount = 0;
    m_BundleIdentifier = "com.Company.ProductName";
    m_BundleVersion = "1.0";
    m_MetroEnableIndependentInputSource = false;
    m_MetroEnableLowLatencyPresentationAPI = false;
    m_XboxOneDisableKinectGpuReservation = false;
    m_VirtualRealitySupported = false;
    m_CloudEnabled = false;
}

// A value outside its range moves to the nearer end: a rendering path above kDeferredShading
// becomes kDeferredShading, and one below kVertexLit becomes kVertexLit. The casts are needed
// because the fields are plain ints and std::clamp wants one type for all three arguments.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, static_cast<int>(kVertexLit), static_cast<int>(kDeferredShading));
    m_ActiveColorSpace =
        std::clamp(m_ActiveColorSpace, static_cast<int>(kGammaColorSpace), static_cast<int>(kLinearColorSpace));
}

// Shared by the load path and the class start-up path, so both hand over the same texture and
// hotspot. With the defaults this passes a null texture reference and a hotspot of (0, 0).
void PlayerSettings::InstallDefaultCursor() const
{
    Cursors::InitializeCursors(m_DefaultCursor, m_CursorHotspot);
}

// The device test keeps the cursor from being installed when the settings are loaded before a
// graphics device exists. PostInitializeClass is the other route to the same call.
void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Exactly the loaded modes: a combination with other bits (activation, cloning) is not one.
    if ((mode == kDidLoadFromDisk || mode == kDidLoadThreaded) && IsGfxDevice())
        InstallDefaultCursor();
}

// Lets data stored under an old name reach the field that now carries the last name, for example
// iPhoneBundleVersion to bundleVersion. The last name must match the string in Transfer exactly,
// and the registrations must be in place before such data is read. Renaming a field in Transfer
// calls for another line here.
void PlayerSettings::InitializeClass()
{
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterAllowNameConversion("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterAllowNameConversion("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterAllowNameConversion("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

// Uses the pointer accessor because the settings object may not exist at this point; then no
// cursor is installed here.
void PlayerSettings::PostInitializeClass()
{
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InstallDefaultCursor();
}

// Linear colour needs sRGB reads and writes, so without them the answer is gamma whatever the
// setting says. The stored value is left alone: the same settings give linear on one device and
// gamma on another.
int PlayerSettings::GetValidatedColorSpace() const
{
    return GetGraphicsCaps().hasSRGBReadWrite ? m_ActiveColorSpace : static_cast<int>(kGammaColorSpace);
}

// The unsigned comparison covers both ends at once: -1 turns into 4294967295 and is refused, 3 is
// the last index accepted. A refused index logs an error and counts as not allowed.
bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    // Compared unsigned, so negative values are out of range too.
    if (static_cast<unsigned>(orientation) >= 4u)
    {
        ErrorString("orientation out of range");
        return false;
    }
    return m_AllowedAutorotate[orientation];
}

// An orientation outside 0 to 3 changes nothing and, unlike in the getter, logs nothing.
void PlayerSettings::SetAutoRotationAllowed(int orientation, bool allowed)
{
    if (static_cast<unsigned>(orientation) < 4u)
        m_AllowedAutorotate[orientation] = allowed;
}

// For callers that know the settings exist: the static cast checks neither presence nor type.
PlayerSettings& GetPlayerSettings()
{
    return static_cast<PlayerSettings&>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}

// For callers that may run without settings, such as PostInitializeClass. The result must be
// tested for null before use.
PlayerSettings* GetPlayerSettingsPtr()
{
    return dynamic_object_cast<PlayerSettings>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
}

// Only passes the functions on; InitializeClass and PostInitializeClass are not run here, and
// nothing else in this file calls them.
void RegisterClass_PlayerSettings()
{
    RegisterInitializeClassCallback(PlayerSettings::kClassID, &PlayerSettings::RegisterClass,
                                    &PlayerSettings::InitializeClass, &PlayerSettings::PostInitializeClass, nullptr);
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

// The strings are the stored keys, so they keep the colon form that member names cannot have. The
// closing Align pads after the five flags, so whatever the caller transfers next starts aligned.
template<class TransferFunction>
void PlayerSettings::AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_4_3, "4:3");
    transfer.Transfer(m_5_4, "5:4");
    transfer.Transfer(m_16_10, "16:10");
    transfer.Transfer(m_16_9, "16:9");
    transfer.Transfer(m_Others, "Others");
    transfer.Align();
}

// One body serves every kind of transfer, so reading and writing cannot drift apart. The order of
// the calls is the order of the fields in the stream, and the Align calls are part of that layout:
// moving, adding or dropping one shifts what follows. Flags are grouped and then padded before
// wider values.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Marks the layout as version 8. No branch below depends on the version; older field names are
    // handled by the conversions in InitializeClass instead.
    transfer.SetVersion(8);
    transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(m_TargetDevice, "targetDevice");
    transfer.Transfer(m_UseOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(m_AccelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(m_CompanyName, "companyName");
    transfer.Transfer(m_ProductName, "productName");
    transfer.Transfer(m_DefaultCursor, "defaultCursor");
    transfer.Transfer(m_CursorHotspot, "cursorHotspot");
    transfer.Transfer(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
    transfer.Transfer(m_DefaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(m_DefaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(m_DefaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(m_DefaultScreenHeightWeb, "defaultScreenHeightWeb");
    // Some keys carry the m_ prefix and others do not. The key is what stored data is matched by,
    // so making them uniform would need a name conversion for each changed key.
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(m_IOSShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(m_AndroidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(m_IOSAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(m_DisplayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(m_IOSAllowHTTPDownload, "iosAllowHTTPDownload");
    // The array is stored as four separately named flags, not as an array. The stored order is
    // therefore set by these lines and not by the values of the orientation constants.
    transfer.Transfer(m_AllowedAutorotate[kPortrait], "allowedAutorotateToPortrait");
    transfer.Transfer(m_AllowedAutorotate[kPortraitUpsideDown], "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(m_AllowedAutorotate[kLandscapeRight], "allowedAutorotateToLandscapeRight");
    transfer.Transfer(m_AllowedAutorotate[kLandscapeLeft], "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(m_UseOSAutorotation, "useOSAutorotation");
    transfer.Transfer(m_Use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(m_DisableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(m_DefaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(m_DefaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(m_RunInBackground, "runInBackground");
    transfer.Transfer(m_CaptureSingleScreen, "captureSingleScreen");
    // The spaces and capitals belong to the stored key, here and on the next line.
    transfer.Transfer(m_OverrideIPodMusic, "Override IPod Music");
    transfer.Transfer(m_PrepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(m_SubmitAnalytics, "submitAnalytics");
    transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
    transfer.Transfer(m_BakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(m_ForceSingleInstance, "forceSingleInstance");
    transfer.Transfer(m_ResizableWindow, "resizableWindow");
    transfer.Transfer(m_GPUSkinning, "gpuSkinning");
    transfer.Transfer(m_XboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(m_XboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(m_XboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(m_XboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(m_XboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(m_VisibleInBackground, "visibleInBackground");
    transfer.Transfer(m_AllowFullscreenSwitch, "allowFullscreenSwitch");
    // Closes the run of 19 flags that began with defaultIsFullScreen. A flag added inside the run
    // needs no padding of its own.
    transfer.Align();
    transfer.Transfer(m_MacFullscreenMode, "macFullscreenMode");
    transfer.Transfer(m_D3D9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(m_D3D11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(m_XboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(m_XboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(m_XboxEnableGuest, "xboxEnableGuest");
    // This flag and the next are each padded separately. Joining them into one run would move
    // every later field.
    transfer.Align();
    transfer.Transfer(m_XboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(m_N3DSDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(m_N3DSEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(m_N3DSEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(m_UIUse16BitDepthBuffer, "uiUse16BitDepthBuffer");
    transfer.Transfer(m_IgnoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(m_XboxOneResolution, "xboxOneResolution");
    transfer.Transfer(m_PS3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(m_VideoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(m_PSP2PowerMode, "psp2PowerMode");
    transfer.Transfer(m_PSP2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(m_WiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(m_WiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(m_WiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(m_WiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(m_WiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(m_WiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(m_WiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(m_WiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(m_WiiUControllerCount, "wiiUControllerCount");
    // Runs AspectRatios::Transfer as a nested record, which ends with its own Align, so the bundle
    // identifier after it needs none here.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(m_BundleIdentifier, "bundleIdentifier");
    transfer.Transfer(m_BundleVersion, "bundleVersion");
    transfer.Transfer(m_PreloadedAssets, "preloadedAssets");
    transfer.Transfer(m_MetroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(m_MetroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(m_XboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
    transfer.Transfer(m_VirtualRealitySupported, "virtualRealitySupported");
    transfer.Align();
    // Nothing is transferred since the Align above, so the position is already aligned here.
    transfer.Align();
    transfer.Transfer(m_CloudProjectId, "cloudProjectId");
    transfer.Transfer(m_ProjectName, "projectName");
    transfer.Transfer(m_OrganizationId, "organizationId");
    // The last field is a flag with no padding after it. A wider field appended later needs an
    // Align first.
    transfer.Transfer(m_CloudEnabled, "cloudEnabled");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)
