#pragma once
// VRDevice: what every VR device shares, behind the engine's IVRDevice, and the three devices
// this build has: the null device (no VR), the stereo device (two eye renders of the active
// camera into the graphics device's stereo targets) and the split device (the eyes side by
// side on the screen).
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Camera;
class VRInput;

enum VRDeviceType : int
{
    kVRDeviceNone = 0,
    kVRDeviceStereo = 1,
    kVRDeviceSplit = 2,
    kVRDeviceOculus = 3,
    kVRDeviceMorpheus = 4,
    kVRDeviceHoloLens = 5,
    kVRDeviceTypeCount = 6,
};
// Index = type.
extern const char* const kVRDeviceStrings[kVRDeviceTypeCount];
extern const char* const kVRDeviceUnknown;

enum StereoscopicEye : int
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1,
};

// What the stereo devices read of the camera being rendered.
struct VRCameraFacts
{
    Matrix4x4f projection;
    Matrix4x4f worldToCamera;
    float stereoSeparation = 0.022f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool stereoMirrorMode = false;
};
// None for no camera.
using VRCameraFactsFunction = std::optional<VRCameraFacts> (*)(const Camera* camera);
// Null restores the reader of the engine's camera.
void SetVRCameraFactsFunction(VRCameraFactsFunction function);
std::optional<VRCameraFacts> GetVRCameraFacts(const Camera* camera);

class VRDevice : public IVRDevice
{
public:
    explicit VRDevice(VRInput* input);
    ~VRDevice() override;

    virtual int GetAdapterId() { return 0; }
    virtual void FixedUpdate() {}
    virtual void BeginFrame();
    virtual void Update() {}
    // The interface's eye hooks take a plain index; this class's take the eye, beside them.
    using IVRDevice::EndEye;
    using IVRDevice::GetProjectionMatrix;
    using IVRDevice::GetViewMatrix;
    using IVRDevice::SetStereoRenderTarget;
    virtual void EndEye(StereoscopicEye) {}
    virtual void EndFrame() {}
    virtual void InitializeGfxResources() {}
    virtual void CleanupGfxResources() {}
    virtual void RequestRecreate(bool force);
    virtual void RequestRecreateEyeTextures();
    // The graphics thread's frame hooks; the devices of this build render on the main thread.
    virtual void BeginFrameGfxThread() {}
    virtual void EndEyeGfxThread(StereoscopicEye) {}
    virtual void EndFrameGfxThread() {}
    void SetActiveCameraPreRender(Camera* camera) override;
    void RenderOcclusionMesh() override {}
    virtual void EnterPlayMode() { OnEnterPlayMode(); }
    virtual void ExitPlayMode() { OnExitPlayMode(); }
    void SetPause(bool pause) override { OnPause(pause); }
    virtual void InitializePoses() { OnInitializePoses(); }
    virtual void SetStereoRenderTarget(StereoscopicEye eye) = 0;
    void PostRender() override { OnPostRender(); }
    // A device with a swap chain or eye textures of its own makes them; these make none.
    virtual bool CreateSwapChain() { return false; }
    virtual bool ReleaseEyeTexture(uint32_t) { return false; }
    virtual Matrix4x4f GetViewMatrix(StereoscopicEye eye) = 0;
    virtual Matrix4x4f GetProjectionMatrix(StereoscopicEye eye) = 0;
    void GetCullingParameters(Matrix4x4f& view, Matrix4x4f& projection, float& separation) override = 0;
    float GetFieldOfView() override { return 60.0f; }
    float GetAspect() override { return 1.0f; }
    float GetStereoSeparation() override { return 0.064f; }
    virtual bool GetDisableVSync() { return false; }
    virtual bool GetDisableBackBufferMSAA() { return false; }
    bool GetActive() override { return GetEnabled() && GetDevicePresent(); }
    bool GetEnabled() override { return m_Enabled != 0; }
    // The VR splash needs cameras, render textures and materials this build lacks, so no
    // device asks for it yet and the first scene starts at once.
    bool GetShowVRSplashScreen() override { return false; }
    AsyncOperation* CreateVRSplashScreen() override { return nullptr; }
    bool GetIsParallelProjection() override { return true; }
    // Whether the device's own field of view, aspect and separation replace the camera's.
    bool GetOverrideFieldOfView() override { return false; }
    bool GetOverrideAspect() override { return false; }
    bool GetOverrideStereoSeparation() override { return false; }
    virtual bool ShouldQuit() { return false; }
    void VRFocusLoop() override;
    bool GetHasLostFocus() override { return m_HasLostFocus != 0; }
    bool GetApplicationHasVRFocus() override { return true; }
    virtual bool GetForceRunInbackground() { return GetActive(); }
    virtual std::string GetPluginName() { return std::string(); }
    virtual std::string GetDeviceName() { return GetDeviceName(GetDeviceType()); }
    virtual VRDeviceType GetDeviceType() = 0;
    virtual std::string GetDeviceModel() { return std::string(); }
    virtual bool Initialize() { return true; }
    virtual bool RecreateEyeTextures() { return true; }
    virtual bool GetDevicePresent() { return true; }
    void* GetNativePtr() override { return nullptr; }
    Vector3f GetLocalPosition(int) override { return Vector3f::zero; }
    Quaternionf GetLocalRotation(int) override { return Quaternionf(); }
    virtual void SetHasLostFocus(bool lost) { m_HasLostFocus = lost ? 1 : 0; }
    void Recenter() override {}

    // ---- Settings scripts change ----
    // Turning VR on needs the project to support it.
    void SetEnabled(bool enabled) override;
    void SetShowDeviceView(bool show) override;
    bool GetShowDeviceView() const override { return m_ShowDeviceView != 0; }
    // Changes of 0.000001 or less are ignored.
    void SetRenderScale(float scale) override;
    float GetRenderScale() const override { return m_RenderScale; }
    int GetLoadedDeviceType() override { return GetDeviceType(); }
    void RequestDeviceType(int type) override { RequestVRDevice(type, false); }
    bool GetIsPresent() override { return GetDevicePresent(); }
    std::string GetFamily() override { return GetDeviceName(); }
    std::string GetModel() override { return GetDeviceModel(); }
    bool GetInPlayMode() const { return m_InPlayMode != 0; }
    bool GetClearNextFrame() const { return m_ClearNextFrame != 0; }
    Camera* GetActiveCamera() const { return m_ActiveCamera; }
    VRInput* GetInput() const { return m_Input.get(); }

    static const char* GetDeviceName(int type);
    // Asks for the device of that type (again, with force) at the next recreation.
    static void RequestVRDevice(int type, bool force);
    static VRDeviceType DetermineWhichVRDeviceIsRequested();
    static void SetRecreateDeviceFunction(void (*recreate)(VRDeviceType type));
    static void SetRecreateEyeTexturesFunction(void (*recreate)());

protected:
    virtual void OnPreRenderCameraUpdated() {}
    virtual void OnPostRender() {}
    virtual void OnEnabledUpdated();
    virtual void OnShowDeviceViewUpdated();
    virtual void OnRenderScaleUpdated() {}
    virtual void OnEnterPlayMode();
    virtual void OnExitPlayMode();
    virtual void OnPause(bool) {}
    virtual void OnInitializePoses();

    std::unique_ptr<VRInput> m_Input;
    Camera* m_ActiveCamera = nullptr;
    uint8_t m_Enabled = 1;
    uint8_t m_HasLostFocus = 0;
    uint8_t m_ShowDeviceView = 1;
    uint8_t m_ClearNextFrame = 0;
    uint8_t m_InPlayMode = 0;
    float m_RenderScale = 1.0f;

    static void (*s_RecreateDevice)(VRDeviceType type);
    static void (*s_RecreateEyeTextures)();
};

class VRDeviceNull : public VRDevice
{
public:
    VRDeviceNull() : VRDevice(nullptr) {}
    void SetStereoRenderTarget(StereoscopicEye) override {}
    Matrix4x4f GetViewMatrix(StereoscopicEye) override { return Matrix4x4f::identity; }
    Matrix4x4f GetProjectionMatrix(StereoscopicEye) override { return Matrix4x4f::identity; }
    void GetCullingParameters(Matrix4x4f&, Matrix4x4f&, float&) override {}
    bool GetEnabled() override { return false; }
    bool GetForceRunInbackground() override { return false; }
    VRDeviceType GetDeviceType() override { return kVRDeviceNone; }
    bool GetDevicePresent() override { return false; }
};

class VRDeviceStereo : public VRDevice
{
public:
    VRDeviceStereo() : VRDevice(nullptr) {}
    void SetStereoRenderTarget(StereoscopicEye eye) override;
    Matrix4x4f GetViewMatrix(StereoscopicEye eye) override { return m_ViewMatrix[eye]; }
    Matrix4x4f GetProjectionMatrix(StereoscopicEye eye) override { return m_ProjectionMatrix[eye]; }
    void GetCullingParameters(Matrix4x4f& view, Matrix4x4f& projection, float& separation) override;
    // On when the screen shows stereo.
    bool GetEnabled() override;
    bool GetIsParallelProjection() override { return false; }
    VRDeviceType GetDeviceType() override { return kVRDeviceStereo; }

protected:
    void OnPreRenderCameraUpdated() override;
    void OnPostRender() override;

    Matrix4x4f m_ViewMatrix[2];
    Matrix4x4f m_ProjectionMatrix[2];
};

// The eyes' textures and their composition on the screen need render textures and the
// blit material; until those exist the split device renders its eyes like the stereo one.
class VRDeviceSplit : public VRDeviceStereo
{
public:
    VRDeviceSplit() { m_Enabled = 1; }
    void SetStereoRenderTarget(StereoscopicEye) override {}
    bool GetEnabled() override { return VRDevice::GetEnabled(); }
    VRDeviceType GetDeviceType() override { return kVRDeviceSplit; }
};
