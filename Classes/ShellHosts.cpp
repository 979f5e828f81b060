/*
 * Connects the engine's abstract host interfaces to the shell's free functions, so that engine
 * code reaches the display, keyboard, device, web connections and cameras without calling the
 * shell directly. The adapters declare no data of their own: they convert arguments and results
 * where the two sides differ and forward the rest, while state stays with the shell. One static
 * object of each adapter exists, and the getters return it without registering anything.
 * RegisterShellHosts hands the engine pointers to these objects and to the web plugin's host, and
 * UnregisterShellHosts replaces those pointers with null.
 */
#include "Classes/ShellHosts.h"

#include "Classes/Orvane/DeviceSettings.h"
#include "Classes/Orvane/DisplayManager.h"
#include "Classes/Orvane/Filesystem.h"
#include "Classes/Orvane/FullScreenVideoPlayer.h"
#include "Classes/Orvane/OnDemandResources.h"
#include "Classes/Orvane/WWWConnection.h"
#include "Classes/OrvaneAds/OrvaneAdsOrvaneWrapper.h"
#include "Classes/OrvaneAppController+Rendering.h"
#include "Classes/OrvaneAppController.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/iAD_Scripting.h"
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"
#include "PlatformDependent/iPhonePlayer/CameraCapture.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Input/KeyboardHost.h"
#include "Runtime/Misc/DeviceHost.h"
#include "Runtime/Misc/WebStreamHost.h"
#include "Runtime/Video/CameraHost.h"
#include "Runtime/WebRequest/WebConnectionHost.h"

namespace
{
// ---- Display ----
class ShellDisplayHost final : public DisplayHost
{
public:
    void InitMainScreenRendering() override { OrvaneInitMainScreenRenderingCallback(); }
    GlesContext* GetDataContext() override { return OrvaneGetDataContextEAGL(); }
    GlesContext* GetMainScreenContext() override { return OrvaneGetMainScreenContextGLES(); }
    GlesContext* GetContext() override { return OrvaneGetContextEAGL(); }
    GlesContext* GetCurrentContext() override { return OrvaneGetCurrentContextEAGL(); }
    // The platform logs a context that does not become current; the device goes on as it
    // always did on this shell.
    bool MakeCurrentContext(GlesContext* context) override
    {
        OrvaneMakeCurrentContextEAGL(context);
        // This result is fixed, so it cannot tell a caller that the switch failed;
        // GetCurrentContext is the call that asks which context is current.
        return true;
    }
    int GetSelectedGLESVersion() override { return OrvaneGetSelectedGLESVersion(); }
    void* GetMetalDevice() override { return OrvaneGetMetalDevice(); }
    void* GetMetalCommandQueue() override { return OrvaneGetMetalCommandQueue(); }
    void* GetMetalBundle() override { return OrvaneGetMetalBundle(); }
    void StartFrameRendering() override { OrvaneStartFrameRendering(); }
    RenderSurfaceBase* GetBackbufferColor() override { return OrvaneBackbufferColor(); }
    RenderSurfaceBase* GetBackbufferDepth() override { return OrvaneBackbufferDepth(); }
    void Present(const DisplayFrameStats& stats) override
    {
        // The two statistics structs are separate types, so the counters are copied by name. A
        // counter added to both still has to be copied here, or the shell will not see the
        // engine's value.
        OrvaneFrameStats frame;
        frame.drawCalls = stats.drawCalls;
        frame.batches = stats.batches;
        frame.primitives = stats.primitives;
        frame.vertices = stats.vertices;
        // The shell gets the address of a local variable, which is valid only until this method
        // returns.
        OrvanePresentContextCallback(&frame);
    }

    void GetMainScreenSize(unsigned& width, unsigned& height) override
    {
        // Cleared first, so a missing main display gives 0 by 0 and not whatever the caller's
        // variables held.
        width = height = 0;
        const DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        if (main == nullptr)
            return;
        // The cast drops any fractional part: a width of 375.5 would be reported as 375.
        width = static_cast<unsigned>(main->ScreenSize().width);
        height = static_cast<unsigned>(main->ScreenSize().height);
    }
    // Before the shell's displays exist only the main one is known.
    int GetDisplayCount() override
    {
        // Asks only whether the display manager exists, so a query made early in the launch gets
        // the answer 1 without touching the display list.
        if (DisplayManager::InstanceIfCreated() == nullptr)
            return 1;
        return static_cast<int>(OrvaneDisplayManager_DisplayCount());
    }
    bool IsDisplayActive(int index) override { return OrvaneDisplayManager_DisplayActive(index); }
    // When there is no display at the index, width and height keep the caller's values, unlike in
    // GetMainScreenSize, which clears them. They may be used only after a result of true.
    bool GetDisplayRenderingSize(unsigned index, int& width, int& height) override
    {
        const OrvaneDisplayDevice* display = OrvaneDisplayManager_GetDisplayDeviceAt(index);
        if (display == nullptr)
            return false;
        width = display->renderingWidth;
        height = display->renderingHeight;
        return true;
    }
    void RequestRenderingResolution(unsigned width, unsigned height) override
    {
        OrvaneRequestRenderingResolution(width, height);
    }
    // The number is passed on without any mapping, so the engine and the shell must agree on what
    // each value means. The same goes for GetSelectedRenderingAPI below.
    int GetContentOrientation() override { return OrvaneCurrentOrientation(); }
    void AttemptRotationToDeviceOrientation() override { OrvaneNotifyAutoOrientationChange(); }
    int GetSelectedRenderingAPI() override { return OrvaneSelectedRenderingAPI(); }
    void SetTargetFrameRate(int targetFrameRate) override { OrvaneFramerateChangeCallback(targetFrameRate); }
};

// ---- Keyboard ----
class ShellKeyboardHost final : public KeyboardHost
{
public:
    void Create(unsigned keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                const char* placeholder) override
    {
        // Four bools stand side by side here, followed by two strings of the same type. Swapping
        // two of them would still compile, so the order has to be checked by hand against
        // OrvaneKeyboard_Create.
        OrvaneKeyboard_Create(keyboardType, autocorrection, multiline, secure, alert, text, placeholder);
    }
    void Show() override { OrvaneKeyboard_Show(); }
    void Hide() override { OrvaneKeyboard_Hide(); }
    void SetText(const char* text) override { OrvaneKeyboard_SetText(text); }
    // A string_view does not own its characters; a caller that needs the text for longer should
    // copy it.
    std::string_view ViewText() override { return OrvaneKeyboard_ViewText(); }
    bool IsActive() override { return OrvaneKeyboard_IsActive(); }
    bool IsDone() override { return OrvaneKeyboard_IsDone(); }
    bool WasCanceled() override { return OrvaneKeyboard_WasCanceled(); }
    void SetInputHidden(bool hidden) override { OrvaneKeyboard_SetInputHidden(hidden); }
    bool IsInputHidden() override { return OrvaneKeyboard_IsInputHidden(); }
    void GetRect(float& x, float& y, float& width, float& height) override
    {
        // The engine's interface uses references and the shell's function uses pointers, so the
        // shell writes straight into the caller's four variables.
        OrvaneKeyboard_GetRect(&x, &y, &width, &height);
    }
};

// ---- Device ----
class ShellDeviceHost final : public DeviceHost
{
public:
    // The pointer is returned as it comes, null included. The getters below that return
    // std::string go through Text instead, which turns null into an empty string.
    const char* GetAdvertisingIdentifier() override { return OrvaneAdvertisingIdentifier(); }
    bool IsAdvertisingTrackingEnabled() override { return OrvaneAdvertisingTrackingEnabled() != 0; }
    const char* GetDeviceUniqueIdentifier() override { return OrvaneDeviceUniqueIdentifier(); }
    bool IsSystemVersionAtLeast(const char* version) override
    {
        // An equal version compares as 0 and therefore counts as "at least". The effective system
        // version is compared here, while GetSystemVersion reports OrvaneSystemVersion, so the two
        // answers need not come from the same string.
        return CompareSystemVersions(OrvaneEffectiveSystemVersion(), version) >= 0;
    }
    int GetDeviceGeneration() override { return OrvaneDeviceGeneration(); }
    const char* GetSystemVersion() override { return OrvaneSystemVersion(); }
    const char* GetVendorIdentifier() override { return OrvaneVendorIdentifier(); }
    std::string GetDeviceModel() override { return Text(OrvaneDeviceModel()); }
    std::string GetDeviceName() override { return Text(OrvaneDeviceName()); }
    std::string GetSystemName() override { return Text(OrvaneSystemName()); }
    std::string GetSystemLanguage() override { return Text(OrvaneSystemLanguage()); }
    int GetProcessorCount() override { return OrvaneDeviceCPUCount(); }
    float GetScreenDPI() override { return OrvaneDeviceDPI(); }
    bool IsStylusTouchSupported() override { return OrvaneDeviceIsStylusTouchSupported() != 0; }
    // This flag and the stylus one below are globals read on each call, so a change shows at the
    // next query.
    bool IsGyroscopeEnabled() override { return gEnableGyroscope; }
    bool IsStylusTouchEnabled() override { return gEnableStylusTouch; }
    const char** GetFontFallbacks() override { return OrvaneFontFallbacks(); }
    // An array parameter is only a pointer in C++, so the 4 is not enforced: the caller must
    // supply four floats.
    void PlayFullScreenMovie(const char* path, const float color[4], unsigned controlMode,
                             unsigned scalingMode) override
    {
        OrvanePlayFullScreenVideo(path, color, controlMode, scalingMode);
    }
    bool IsFullScreenMoviePlaying() override { return OrvaneIsFullScreenPlaying(); }
    // The returned request is the handle for the five methods that follow. Releasing it ends its
    // use, so progress, priority and path have to be asked for before that. userData is handed
    // over untouched, and what it points to must stay valid for as long as the callback can still
    // come.
    OrvaneOnDemandResourcesRequest* CreateOnDemandResourcesRequest(const std::vector<std::string>& tags,
                                                                   void (*callback)(void*, const char*),
                                                                   void* userData) override
    {
        return OrvaneOnDemandResourcesCreateRequest(tags, callback, userData);
    }
    void ReleaseOnDemandResourcesRequest(OrvaneOnDemandResourcesRequest* request) override
    {
        OrvaneOnDemandResourcesRelease(request);
    }
    float GetOnDemandResourcesProgress(OrvaneOnDemandResourcesRequest* request) override
    {
        return OrvaneOnDemandResourcesGetProgress(request);
    }
    float GetOnDemandResourcesLoadingPriority(OrvaneOnDemandResourcesRequest* request) override
    {
        return OrvaneOnDemandResourcesGetLoadingPriority(request);
    }
    void SetOnDemandResourcesLoadingPriority(OrvaneOnDemandResourcesRequest* request, float priority) override
    {
        OrvaneOnDemandResourcesSetLoadingPriority(request, priority);
    }
    std::string GetOnDemandResourcePath(OrvaneOnDemandResourcesRequest* request, const char* name) override
    {
        return OrvaneOnDemandResourcesGetResourcePath(request, name);
    }
    void StartActivityIndicator() override { OrvaneStartActivityIndicator(); }
    void StopActivityIndicator() override { OrvaneStopActivityIndicator(); }
    void InitAds(const char* gameId, bool testMode) override { OrvaneAdsEngineInit(gameId, testMode); }
    bool ShowAd() override { return OrvaneAdsEngineShow(); }
    bool CanShowAds() override { return OrvaneAdsEngineCanShowAds(); }
    void SetAdsDebugMode(bool debugMode) override { OrvaneAdsEngineSetDebugMode(debugMode); }
    void SetAdsCampaignDataURL(const char* url) override { OrvaneAdsEngineSetCampaignDataURL(url); }

    bool IsBannerTypeAvailable(int type) override { return OrvaneAD_BannerTypeAvailable(type); }
    // The engine sees the banner only as void*. This pointer is what the other banner methods
    // expect, up to the call to DestroyBanner.
    void* CreateBanner(int type, int layout) override { return OrvaneAD_CreateBanner(type, layout); }
    void DestroyBanner(void* banner) override { OrvaneAD_DestroyBanner(Banner(banner)); }
    void ShowBanner(void* banner, bool show) override { OrvaneAD_ShowBanner(Banner(banner), show); }
    void MoveBanner(void* banner, float x, float y) override { OrvaneAD_MoveBanner(Banner(banner), x, y); }
    void LayoutBanner(void* banner, int layout) override { OrvaneAD_LayoutBanner(Banner(banner), layout); }
    void GetBannerPosition(void* banner, float& x, float& y) override
    {
        OrvaneAD_BannerPosition(Banner(banner), &x, &y);
    }
    void GetBannerSize(void* banner, float& width, float& height) override
    {
        OrvaneAD_BannerSize(Banner(banner), &width, &height);
    }
    bool IsBannerLoaded(void* banner) override { return OrvaneAD_BannerAdLoaded(Banner(banner)); }
    bool IsBannerVisible(void* banner) override { return OrvaneAD_BannerAdVisible(Banner(banner)); }
    bool IsInterstitialAvailable() override { return OrvaneAD_InterstitialAvailable(); }
    // Returns void* as CreateBanner does, so the compiler cannot tell the two kinds of ad apart;
    // this one belongs only with the interstitial methods.
    void* CreateInterstitial(bool autoReload) override { return OrvaneAD_CreateInterstitial(autoReload); }
    void DestroyInterstitial(void* ad) override { OrvaneAD_DestroyInterstitial(Interstitial(ad)); }
    void ShowInterstitial(void* ad) override { OrvaneAD_ShowInterstitial(Interstitial(ad)); }
    void ReloadInterstitial(void* ad) override { OrvaneAD_ReloadInterstitial(Interstitial(ad)); }
    bool IsInterstitialLoaded(void* ad) override { return OrvaneAD_InterstitialAdLoaded(Interstitial(ad)); }

private:
    // Building a std::string from a null pointer is undefined behaviour, hence the test. The copy
    // also makes the result independent of the shell's own buffer.
    static std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }
    // A static_cast from void* checks nothing at run time. It is right only for a pointer that
    // came from CreateBanner, just as Interstitial below needs one from CreateInterstitial.
    static OrvaneADBanner* Banner(void* banner) { return static_cast<OrvaneADBanner*>(banner); }
    static OrvaneInterstitialAd* Interstitial(void* ad) { return static_cast<OrvaneInterstitialAd*>(ad); }
};

// ---- URL connections ----
class ShellWebConnectionHost final : public WebConnectionHost
{
public:
    // Takes the method, headers and URL but no body; the body goes with Send. The returned
    // connection is the handle for all the other methods of this class, and Destroy is the last of
    // them to be called with it.
    OrvaneWWWConnectionDelegate* StartConnection(void* request, const char* method, const NSStringDictionary* headers,
                                                 const char* url) override
    {
        return OrvaneStartWWWConnectionCustom(request, method, headers, url);
    }
    void SetTotalTimeout(OrvaneWWWConnectionDelegate* connection, double seconds) override
    {
        OrvaneSetWWWConnectionTotalTimeout(connection, seconds);
    }
    void Send(OrvaneWWWConnectionDelegate* connection, const void* data, int length, bool blockingCall) override
    {
        // The shell takes the blocking flag as a number, so the bool is spelled out as 1 or 0. The
        // length is an int, which limits one body to 2,147,483,647 bytes where int has 32 bits.
        OrvaneSendWWWConnection(connection, data, length, blockingCall ? 1 : 0);
    }
    bool IsDone(OrvaneWWWConnectionDelegate* connection) override { return OrvaneBlockWWWConnectionIsDone(connection); }
    void BlockUntilDone(OrvaneWWWConnectionDelegate* connection) override
    {
        OrvaneBlockWWWConnectionUntilDone(connection);
    }
    // Cancelling and destroying are separate calls into the shell; a cancelled connection still
    // has to be passed to Destroy.
    void Cancel(OrvaneWWWConnectionDelegate* connection) override { OrvaneShouldCancelWWW(connection); }
    void Destroy(OrvaneWWWConnectionDelegate* connection) override { OrvaneDestroyWWWConnection(connection); }
};

// ---- Cameras ----
class ShellCameraHost final : public CameraHost
{
public:
    void EnumerateDevices(void* userData, DeviceCallback callback) override
    {
        // userData goes first here and the callback second, the reverse of the on-demand resources
        // call above.
        OrvaneEnumVideoCaptureDevices(userData, callback);
    }
    // The returned pointer is the controller that the other capture methods take. Its type is
    // hidden from the engine, so only a value obtained here may be passed to them.
    void* OpenCapture(int deviceIndex, int width, int height, int fps, void* userData) override
    {
        return OrvaneInitCameraCapture(deviceIndex, width, height, fps, userData);
    }
    void StartCapture(void* controller) override { OrvaneStartCameraCapture(controller); }
    void PauseCapture(void* controller) override { OrvanePauseCameraCapture(controller); }
    void StopCapture(void* controller) override { OrvaneStopCameraCapture(controller); }
    void GetCaptureExtents(void* controller, int& width, int& height) override
    {
        OrvaneCameraCaptureExtents(controller, &width, &height);
    }
    // The size of the destination buffer is not passed along, so the caller must provide room for
    // width times height pixels: 640 by 480 needs space for 307,200 of them.
    void ReadCaptureToMemory(void* controller, void* destination, int width, int height) override
    {
        OrvaneCameraCaptureReadToMemory(controller, destination, width, height);
    }
    // Rotation and mirroring are only reported by this host; it does not apply them to the pixels
    // it reads.
    int GetCaptureRotationDegrees(void* controller) override { return OrvaneCameraCaptureVideoRotationDeg(controller); }
    bool IsCaptureVerticallyMirrored(void* controller) override
    {
        return OrvaneCameraCaptureVerticallyMirrored(controller);
    }
};

// These objects live until the program exits, so the pointers given to the engine do not dangle
// while it runs. Their names are private to this source file, and the getters below are the way to
// reach them from elsewhere.
ShellDisplayHost s_ShellDisplayHost;
ShellKeyboardHost s_ShellKeyboardHost;
ShellDeviceHost s_ShellDeviceHost;
ShellWebConnectionHost s_ShellWebConnectionHost;
ShellCameraHost s_ShellCameraHost;
} // namespace

DisplayHost& GetShellDisplayHost()
{
    return s_ShellDisplayHost;
}

KeyboardHost& GetShellKeyboardHost()
{
    return s_ShellKeyboardHost;
}

DeviceHost& GetShellDeviceHost()
{
    return s_ShellDeviceHost;
}

WebConnectionHost& GetShellWebConnectionHost()
{
    return s_ShellWebConnectionHost;
}

CameraHost& GetShellCameraHost()
{
    return s_ShellCameraHost;
}

void RegisterShellHosts()
{
    // The engine receives addresses and not copies, so it shares these objects with whoever calls
    // the getters.
    SetDisplayHost(&s_ShellDisplayHost);
    SetKeyboardHost(&s_ShellKeyboardHost);
    SetDeviceHost(&s_ShellDeviceHost);
    SetWebConnectionHost(&s_ShellWebConnectionHost);
    SetCameraHost(&s_ShellCameraHost);
    // This host is not one of the five objects above; the web plugin supplies it.
    SetWebStreamHost(&GetWebPluginHost());
}

void UnregisterShellHosts()
{
    // Hosts are withdrawn in the reverse order of their registration. The two lists must name the
    // same six: one added only above would leave the engine holding its pointer after this call.
    SetWebStreamHost(nullptr);
    SetCameraHost(nullptr);
    SetWebConnectionHost(nullptr);
    SetDeviceHost(nullptr);
    SetKeyboardHost(nullptr);
    SetDisplayHost(nullptr);
}
