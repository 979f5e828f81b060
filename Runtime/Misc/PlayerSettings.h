#pragma once
// PlayerSettings: the project-wide settings of the player, a global game manager loaded at
// start-up from "globalgamemanagers" and held in manager-context slot 0. The engine reads it
// and, but for two run-time setters, never writes it. Most fields are read by nothing on this
// platform; they are still kept so the stored form is written back unchanged.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

#include <string>
#include <vector>

class Texture2D;

class PlayerSettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(PlayerSettings, GlobalGameManager, 129, "PlayerSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum ScreenOrientation
    {
        kPortrait = 0,
        kPortraitUpsideDown = 1,
        kLandscapeRight = 2,
        kLandscapeLeft = 3,
        kAutoRotation = 4,
    };
    enum RenderingPath
    {
        kVertexLit = 0,
        kForward = 1,
        kDeferredLighting = 2,
        kDeferredShading = 3,
    };
    enum ColorSpace
    {
        kGammaColorSpace = 0,
        kLinearColorSpace = 1,
    };

    struct AspectRatios
    {
        DECLARE_SERIALIZE_NO_PPTR(AspectRatios)
        bool m_4_3 = true;
        bool m_5_4 = true;
        bool m_16_10 = true;
        bool m_16_9 = true;
        bool m_Others = true;
    };

    PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override {}
    // Clamps the rendering path into 0..3 and the colour space into 0..1 (stored data may
    // carry anything).
    void CheckConsistency() override;
    // Installs the default cursor, when loaded (modes 1 and 2 exactly) and a device exists.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Field names older data used for five of the fields.
    static void InitializeClass();
    // Installs the default cursor of the loaded settings once graphics exist.
    static void PostInitializeClass();

    // Whether the player keeps running while unfocused ("runInBackground").
    bool GetRunInBackground() const { return m_RunInBackground; }
    void SetRunInBackground(bool run) { m_RunInBackground = run; }
    // Orientations 0 to 3; any other value logs "orientation out of range" and answers false.
    bool GetAutoRotationAllowed(int orientation) const;
    void SetAutoRotationAllowed(int orientation, bool allowed);

    int GetDefaultScreenOrientation() const { return m_DefaultScreenOrientation; }
    int GetAccelerometerFrequency() const { return m_AccelerometerFrequency; }
    bool GetUseOSAutorotation() const { return m_UseOSAutorotation; }
    int GetShowActivityIndicatorOnLoading() const { return m_IOSShowActivityIndicatorOnLoading; }
    void SetShowActivityIndicatorOnLoading(int style) { m_IOSShowActivityIndicatorOnLoading = style; }
    int GetAppBackgroundBehavior() const { return m_IOSAppInBackgroundBehavior; }
    bool GetDisableDepthAndStencilBuffers() const { return m_DisableDepthAndStencilBuffers; }
    bool GetUse32BitDisplayBuffer() const { return m_Use32BitDisplayBuffer; }
    bool GetSubmitAnalytics() const { return m_SubmitAnalytics; }
    void SetSubmitAnalytics(bool submit) { m_SubmitAnalytics = submit; }
    // The mobile path; the desktop "m_RenderingPath" is not used at run time.
    int GetRenderingPathRuntime() const { return m_MobileRenderingPath; }
    int GetRenderingPath() const { return m_RenderingPath; }
    int GetDesiredColorSpace() const { return m_ActiveColorSpace; }
    // The stored colour space when the device renders linear (sRGB), otherwise gamma.
    int GetValidatedColorSpace() const;
    bool GetGPUSkinning() const { return m_GPUSkinning; }
    void SetGPUSkinning(bool gpuSkinning) { m_GPUSkinning = gpuSkinning; }
    bool GetUseOnDemandResources() const { return m_UseOnDemandResources; }
    bool GetVirtualRealitySupported() const { return m_VirtualRealitySupported; }
    void SetVirtualRealitySupported(bool supported) { m_VirtualRealitySupported = supported; }
    bool GetStereoscopic3D() const { return m_Stereoscopic3D; }
    void SetStereoscopic3D(bool stereo) { m_Stereoscopic3D = stereo; }
    bool GetOverrideIPodMusic() const { return m_OverrideIPodMusic; }
    bool GetPrepareIOSForRecording() const { return m_PrepareIOSForRecording; }
    const std::string& GetCompanyName() const { return m_CompanyName; }
    const std::string& GetProductName() const { return m_ProductName; }
    const std::string& GetCloudProjectId() const { return m_CloudProjectId; }
    void SetCloudProjectId(const std::string& id) { m_CloudProjectId = id; }
    const std::string& GetBundleIdentifier() const { return m_BundleIdentifier; }
    void SetBundleIdentifier(const std::string& id) { m_BundleIdentifier = id; }
    const std::string& GetBundleVersion() const { return m_BundleVersion; }
    // Never set on this platform: always empty.
    const std::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    const std::string& GetSrcValue() const { return m_SrcValue; }
    PPtr<Texture2D> GetDefaultCursor() const { return m_DefaultCursor; }
    Vector2f GetCursorHotspot() const { return m_CursorHotspot; }
    const std::vector<PPtr<Object>>& GetPreloadedAssets() const { return m_PreloadedAssets; }

private:
    void InstallDefaultCursor() const;

    // Serialised, in stored order.
    bool m_AndroidProfiler = false;
    int m_DefaultScreenOrientation = 0;
    int m_TargetDevice = 0;
    bool m_UseOnDemandResources = false;
    int m_AccelerometerFrequency = 0;
    std::string m_CompanyName;
    std::string m_ProductName;
    PPtr<Texture2D> m_DefaultCursor;
    Vector2f m_CursorHotspot;
    PPtr<Texture2D> m_VirtualRealitySplashScreen;
    int m_DefaultScreenWidth = 0;
    int m_DefaultScreenHeight = 0;
    int m_DefaultScreenWidthWeb = 0;
    int m_DefaultScreenHeightWeb = 0;
    int m_RenderingPath = 0;
    int m_MobileRenderingPath = 0;
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = false;
    bool m_MobileMTRendering = false;
    bool m_Stereoscopic3D = false;
    int m_IOSShowActivityIndicatorOnLoading = 0;
    int m_AndroidShowActivityIndicatorOnLoading = 0;
    int m_IOSAppInBackgroundBehavior = 0;
    int m_DisplayResolutionDialog = 0;
    bool m_IOSAllowHTTPDownload = false;
    bool m_AllowedAutorotate[4] = {};
    bool m_UseOSAutorotation = false;
    bool m_Use32BitDisplayBuffer = false;
    bool m_DisableDepthAndStencilBuffers = false;
    bool m_DefaultIsFullScreen = false;
    bool m_DefaultIsNativeResolution = false;
    bool m_RunInBackground = false;
    bool m_CaptureSingleScreen = false;
    bool m_OverrideIPodMusic = false;
    bool m_PrepareIOSForRecording = false;
    bool m_SubmitAnalytics = false;
    bool m_UsePlayerLog = false;
    bool m_BakeCollisionMeshes = false;
    bool m_ForceSingleInstance = false;
    bool m_ResizableWindow = false;
    bool m_GPUSkinning = false;
    bool m_XboxPIXTextureCapture = false;
    bool m_XboxEnableAvatar = false;
    bool m_XboxEnableKinect = false;
    bool m_XboxEnableKinectAutoTracking = false;
    bool m_XboxEnableFitness = false;
    bool m_VisibleInBackground = false;
    bool m_AllowFullscreenSwitch = false;
    int m_MacFullscreenMode = 0;
    int m_D3D9FullscreenMode = 0;
    int m_D3D11FullscreenMode = 0;
    unsigned int m_XboxSpeechDB = 0;
    bool m_XboxEnableHeadOrientation = false;
    bool m_XboxEnableGuest = false;
    bool m_XboxEnablePIXSampling = false;
    bool m_N3DSDisableStereoscopicView = false;
    bool m_N3DSEnableSharedListOpt = false;
    bool m_N3DSEnableVSync = false;
    bool m_UIUse16BitDepthBuffer = false;
    bool m_IgnoreAlphaClear = false;
    int m_XboxOneResolution = 0;
    PPtr<Texture2D> m_PS3SplashScreen;
    int m_VideoMemoryForVertexBuffers = 0;
    int m_PSP2PowerMode = 0;
    bool m_PSP2AcquireBGM = false;
    int m_WiiUTVResolution = 0;
    int m_WiiUGamePadMSAA = 0;
    bool m_WiiUSupportsNunchuk = false;
    bool m_WiiUSupportsClassicController = false;
    bool m_WiiUSupportsBalanceBoard = false;
    bool m_WiiUSupportsMotionPlus = false;
    bool m_WiiUSupportsProController = false;
    bool m_WiiUAllowScreenCapture = false;
    int m_WiiUControllerCount = 0;
    AspectRatios m_SupportedAspectRatios;
    std::string m_BundleIdentifier;
    std::string m_BundleVersion;
    std::vector<PPtr<Object>> m_PreloadedAssets;
    bool m_MetroEnableIndependentInputSource = false;
    bool m_MetroEnableLowLatencyPresentationAPI = false;
    bool m_XboxOneDisableKinectGpuReservation = false;
    bool m_VirtualRealitySupported = false;
    std::string m_CloudProjectId;
    std::string m_ProjectName;
    std::string m_OrganizationId;
    bool m_CloudEnabled = false;

    // Run time only.
    std::string m_AbsoluteURL;
    std::string m_SrcValue;
};

PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();

void RegisterClass_PlayerSettings();
