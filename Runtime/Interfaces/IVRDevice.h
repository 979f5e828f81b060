#pragma once
// The current VR device as the engine core reaches it, installed by the VR module when it
// creates a device and removed when the device goes, and the pause arbitration between
// the player's pause requests and the device's focus.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/PlayerPause.h"

#include <cstdint>
#include <string>

class AsyncOperation;
class Camera;
struct RenderSurfaceBase;

class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    virtual bool GetEnabled() = 0;
    virtual bool GetHasLostFocus() = 0;
    virtual bool GetApplicationHasVRFocus() = 0;
    // Keeps the device's own loop alive while the application has lost VR focus.
    virtual void VRFocusLoop() = 0;
    virtual void SetPause(bool pause) = 0;
    virtual bool GetShowVRSplashScreen() = 0;
    virtual AsyncOperation* CreateVRSplashScreen() = 0;
    // Whether the device made the storage of an eye texture's GL texture itself; the graphics
    // device then makes none. Devices without eye textures of their own leave it to it.
    virtual bool CreateEyeTexture(uint32_t textureName, RenderSurfaceBase* surface, int, int) { return false; }
    // What cameras follow: whether the device renders now, and the field of view (degrees)
    // and aspect it imposes on game cameras when it overrides them.
    virtual bool GetActive() { return GetEnabled(); }
    virtual bool GetOverrideFieldOfView() { return false; }
    virtual float GetFieldOfView() { return 60.0f; }
    virtual bool GetOverrideAspect() { return false; }
    virtual float GetAspect() { return 1.0f; }
    // False when the eyes' projections are not parallel (the sky then keeps the eye's own).
    virtual bool GetIsParallelProjection() { return true; }

    // What a stereo camera render asks of the device, eye 0 left and 1 right; a device that
    // does not render stereo keeps the defaults.
    virtual void SetActiveCameraPreRender(Camera* camera) {}
    virtual void SetStereoRenderTarget(int eye) {}
    virtual void EndEye(int eye) {}
    virtual void PostRender() {}
    virtual Matrix4x4f GetViewMatrix(int eye) { return Matrix4x4f::identity; }
    virtual Matrix4x4f GetProjectionMatrix(int eye) { return Matrix4x4f::identity; }
    // One view and projection that covers both eyes, and the eyes' separation.
    virtual void GetCullingParameters(Matrix4x4f& view, Matrix4x4f& projection, float& separation)
    {
        view = GetViewMatrix(0);
        projection = GetProjectionMatrix(0);
        separation = GetStereoSeparation();
    }
    virtual float GetStereoSeparation() { return 0.0f; }
    virtual bool GetOverrideStereoSeparation() { return false; }
    virtual void RenderOcclusionMesh() {}

    // What the scripts' VR settings reach; a device without them keeps these "no device" answers.
    virtual void SetEnabled(bool enabled) {}
    virtual bool GetShowDeviceView() const { return false; }
    virtual void SetShowDeviceView(bool show) {}
    virtual float GetRenderScale() const { return 1.0f; }
    // A change of 0.000001 or less is ignored; another one is stored and the eye textures are
    // remade.
    virtual void SetRenderScale(float scale) {}
    // The loaded device's type code (0: none), and a request for a device of another type.
    virtual int GetLoadedDeviceType() { return 0; }
    virtual void RequestDeviceType(int type) {}
    virtual bool GetIsPresent() { return false; }
    virtual std::string GetFamily() { return std::string(); }
    virtual std::string GetModel() { return std::string(); }
    virtual void* GetNativePtr() { return nullptr; }
    // A tracked node's pose (head, eyes) relative to the tracking origin.
    virtual Vector3f GetLocalPosition(int node) { return Vector3f(0.0f, 0.0f, 0.0f); }
    virtual Quaternionf GetLocalRotation(int node) { return Quaternionf::identity; }
    virtual void Recenter() {}
};

IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* device);

// The pause state the player may take for a request. Without an enabled device that has
// lost focus, the request itself. While focus is lost: running (and the remembered state
// forgotten) once the application has VR focus again; otherwise a non-zero request is
// remembered, the device's focus loop runs, and the remembered state is the answer.
PlayerPause GetVRPlayerPauseState(PlayerPause requested);
// Tests only: forgets the remembered state.
void ResetVRPlayerPauseStateForTests();
