/*
 * Keeps one VR device alive for the player and swaps it when another is asked for. Engine
 * callbacks and player-loop slots lead to small forwarding functions that do nothing without a
 * device. Requests for a new device or new eye textures only set flags; VREarlyUpdate serves them
 * after its focus handling, and a scene load can serve a device request at once. s_Device owns the
 * device, while SetIVRDevice publishes a raw pointer to it that has to be withdrawn before the
 * device is destroyed.
 */
#include "Runtime/VR/VRModule.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <memory>
#include <vector>

namespace
{
std::unique_ptr<VRDevice> s_Device;
std::vector<PPtr<Camera>> s_AllDisabledCameras;
bool s_RecreateDeviceRequested = false;
VRDeviceType s_RequestedDevice = kVRDeviceNone;
bool s_RecreateTexturesRequested = false;

void VRFixedUpdate()
{
    if (s_Device != nullptr)
        s_Device->FixedUpdate();
}
void VRBeginFrame()
{
    if (s_Device != nullptr)
        s_Device->BeginFrame();
}
void VRUpdate()
{
    if (s_Device != nullptr)
        s_Device->Update();
}
void VREndFrame()
{
    if (s_Device != nullptr)
        s_Device->EndFrame();
}

void VRCleanupGfxResources()
{
    if (s_Device != nullptr)
        s_Device->CleanupGfxResources();
}
void VRInitializeGfxResources()
{
    if (s_Device != nullptr)
        s_Device->InitializeGfxResources();
}
void VRBeforeGraphicsInitialize()
{
    // Remembered as the requested type, so that the first scene load keeps this device
    // instead of replacing it with the "none" no one asked for.
    s_RequestedDevice = VRDevice::DetermineWhichVRDeviceIsRequested();
    CreateVRModule(s_RequestedDevice);
}

// Callers empty s_Device first. Otherwise the move would destroy the old device while its pointer
// was still published.
void InstallDevice(std::unique_ptr<VRDevice> device)
{
    s_Device = std::move(device);
    SetIVRDevice(s_Device.get());
}

void ClearDeviceSlots()
{
    gPlayerLoopCallbacks.VRFixedUpdate = nullptr;
    gPlayerLoopCallbacks.VRBeginFrame = nullptr;
    gPlayerLoopCallbacks.VRUpdate = nullptr;
    gPlayerLoopCallbacks.VREndFrame = nullptr;
}

void SetDeviceSlots()
{
    gPlayerLoopCallbacks.VRFixedUpdate = &VRFixedUpdate;
    gPlayerLoopCallbacks.VRBeginFrame = &VRBeginFrame;
    gPlayerLoopCallbacks.VRUpdate = &VRUpdate;
    gPlayerLoopCallbacks.VREndFrame = &VREndFrame;
}

void ClearCurrentTarget()
{
    if (IsGfxDevice())
        GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

bool RunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetRunInBackground();
}

bool ProjectSupportsVR()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetVirtualRealitySupported();
}

// Only kPlayerPaused blocks; kPlayerPausing, which VREarlyUpdate passes on losing focus, does not.
// Having no graphics device also allows recreation, and the order of the test keeps GetGfxDevice
// from being called then.
bool RecreationAllowed()
{
    if (GetPlayerPause() == kPlayerPaused)
        return false;
    return !IsGfxDevice() || GetGfxDevice().GetRenderer() != kGfxRendererNull;
}
} // namespace

VRDevice* GetVRDevice()
{
    return s_Device.get();
}

// The module has no classes and no internal calls of its own.
void RegisterModuleClasses_VR(ClassRegistrationContext&) {}

void RegisterModuleICalls_VR() {}

void RegisterModule_VR()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_VR, &RegisterModuleICalls_VR, &InitializeVRModule,
                                        &CleanupVRModule);
}

// Hooks are registered but no device is made; that waits for beforeInitializeEngineGraphics.
// CleanupVRModule leaves the hooks in place, since CreateVRModule also runs it between two
// devices. ResetVRModuleForTests undoes them, so a hook added here needs its counterpart there.
void InitializeVRModule()
{
    GfxDevice::CleanupGfxDeviceResourcesCallbacks().Register(&VRCleanupGfxResources);
    GfxDevice::InitializeGfxDeviceResourcesCallbacks().Register(&VRInitializeGfxResources);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeInitializeEngineGraphics.Register(&VRBeforeGraphicsInitialize);
    callbacks.initializedEngineGraphics.Register(&VRInitializeGfxResources);
    callbacks.playerQuit.Register(&VRCleanupGfxResources);
    gPlayerLoopCallbacks.VREarlyUpdate = &VREarlyUpdate;
    callbacks.afterSceneAwakeFromLoad.Register(&VRLoadScene);
    VRDevice::SetRecreateDeviceFunction(&RequestRecreateVRDevice);
    VRDevice::SetRecreateEyeTexturesFunction(&RequestRecreateVREyeTextures);
}

void CleanupVRModule()
{
    s_AllDisabledCameras.clear();
    if (s_Device == nullptr)
        return;
    // Slots first, then the published pointer, then the device itself, so neither still leads to
    // it while it is being destroyed.
    ClearDeviceSlots();
    // The graphics device has no CPU fences yet; its work is done by the time the frame ends.
    SetIVRDevice(nullptr);
    s_Device.reset();
}

void CreateVRModule(VRDeviceType type)
{
    CleanupVRModule();
    std::unique_ptr<VRDevice> device;
    if (type == kVRDeviceStereo)
        device = std::make_unique<VRDeviceStereo>();
    else if (type == kVRDeviceSplit)
        device = std::make_unique<VRDeviceSplit>();
    else
    {
        InstallDevice(std::make_unique<VRDeviceNull>());
        return;
    }
    InstallDevice(std::move(device));
    if (!s_Device->Initialize())
    {
        const std::string message = "[VRDevice] Initialization of device " + s_Device->GetDeviceName() + " failed.\n";
        ErrorString(message.c_str());
        SetIVRDevice(nullptr);
        s_Device.reset();
        // The null fallback keeps s_Device non-null, which VREarlyUpdate needs to go on serving
        // later requests.
        InstallDevice(std::make_unique<VRDeviceNull>());
        return;
    }
    printf_console("[VRDevice] Successfully created device %s.\n", s_Device->GetDeviceName().c_str());
    SetDeviceSlots();
}

void RecreateVRDevice()
{
    // While recreation is not allowed the flag stays set, so the request waits for a later
    // VREarlyUpdate.
    if (!s_RecreateDeviceRequested || !RecreationAllowed())
        return;
    if (s_Device != nullptr)
    {
        // The old device leaves play mode and frees its graphics resources while still installed;
        // CreateVRModule would destroy it without either step.
        s_Device->ExitPlayMode();
        s_Device->CleanupGfxResources();
    }
    CreateVRModule(s_RequestedDevice);
    if (s_Device != nullptr)
    {
        s_Device->InitializeGfxResources();
        s_Device->EnterPlayMode();
    }
    s_RecreateDeviceRequested = false;
    s_RecreateTexturesRequested = false;
}

void RequestRecreateVRDevice(VRDeviceType type)
{
    s_RecreateDeviceRequested = true;
    s_RequestedDevice = type;
}

void RequestRecreateVREyeTextures()
{
    s_RecreateTexturesRequested = true;
}

// Focus handling acts on changes: GetApplicationHasVRFocus gives the present state,
// GetHasLostFocus what an earlier call recorded. No focus with nothing recorded is the moment of
// loss; focus with a loss recorded is the return. When running in the background the cameras are
// switched, otherwise the player is paused or resumed.
void VREarlyUpdate()
{
    VRDevice* device = s_Device.get();
    if (device == nullptr)
        return;
    const bool hasFocus = device->GetApplicationHasVRFocus();
    const bool lostFocus = device->GetHasLostFocus();
    if (RunInBackground())
    {
        if (hasFocus)
        {
            if (lostFocus)
            {
                device->SetHasLostFocus(false);
                SetEnabledOnAllCameras(true, false);
            }
        }
        else if (!lostFocus)
        {
            device->SetHasLostFocus(true);
            // The target is cleared once, at the moment of loss. Later calls without focus sweep
            // again without clearing, which catches cameras that came on screen since.
            SetEnabledOnAllCameras(false, true);
        }
        else
            SetEnabledOnAllCameras(false, false);
    }
    else if (hasFocus && lostFocus)
    {
        SetPlayerPause(kPlayerRunning, true);
        device->SetHasLostFocus(false);
    }
    else if (!hasFocus && !lostFocus)
    {
        device->SetHasLostFocus(true);
        SetPlayerPause(kPlayerPausing, true);
    }

    RecreateVRDevice();
    // s_Device is read afresh because RecreateVRDevice may have destroyed the device the local
    // pointer names. A false from RecreateEyeTextures leaves the request set for the next call.
    if (s_RecreateTexturesRequested && GetPlayerPause() != kPlayerPaused && s_Device != nullptr &&
        s_Device->RecreateEyeTextures())
        s_RecreateTexturesRequested = false;
    // The splash screen waits for cameras and materials: nothing to update yet.
}

// Mode 0 only initialises the poses, 1 does nothing and 3 leaves play mode. Modes 2 and 4 go on to
// get a fitting device into play mode; values outside 0 to 4 are ignored.
void VRLoadScene(int, AwakeFromLoadQueue&, int loadingMode)
{
    VRDevice* device = s_Device.get();
    if (device == nullptr || loadingMode < 0 || loadingMode > 4)
        return;
    switch (loadingMode)
    {
    case 0:
        device->InitializePoses();
        return;
    case 1:
        return;
    case 3:
        device->ExitPlayMode();
        return;
    default:
        break;
    }
    // A device already playing and active is kept through the load, with pending requests left for
    // VREarlyUpdate.
    if (device->GetInPlayMode() && device->GetActive())
        return;
    // Older requests are dropped and one is raised anew if the device does not fit. When
    // RecreationAllowed refuses, that request stays set and VREarlyUpdate completes it later, play
    // mode included.
    s_RecreateDeviceRequested = false;
    s_RecreateTexturesRequested = false;
    if (s_RequestedDevice != device->GetDeviceType() || (ProjectSupportsVR() && !device->GetEnabled()))
    {
        RequestRecreateVRDevice(s_RequestedDevice);
        RecreateVRDevice();
        return;
    }
    device->EnterPlayMode();
}

void SetEnabledOnAllCameras(bool enable, bool clear)
{
    if (clear)
        ClearCurrentTarget();
    if (enable)
    {
        for (const PPtr<Camera>& reference : s_AllDisabledCameras)
            if (Camera* camera = reference)
                camera->SetEnabled(true);
        s_AllDisabledCameras.clear();
        return;
    }
    // Disabling a camera takes it off the list being walked.
    const RenderManager::CameraList cameras = GetRenderManager().GetOnscreenCameras();
    for (const PPtr<Camera>& entry : cameras)
    {
        Camera* camera = entry;
        if (camera == nullptr)
            continue;
        // Only cameras taken from the on-screen list are recorded, so a camera outside it is left
        // as it was when focus returns.
        s_AllDisabledCameras.push_back(entry);
        camera->SetEnabled(false);
    }
}

bool GetVRRecreateDeviceRequestedForTests()
{
    return s_RecreateDeviceRequested;
}

bool GetVRRecreateTexturesRequestedForTests()
{
    return s_RecreateTexturesRequested;
}

VRDeviceType GetVRRequestedDeviceForTests()
{
    return s_RequestedDevice;
}

void ResetVRModuleForTests()
{
    CleanupVRModule();
    GfxDevice::CleanupGfxDeviceResourcesCallbacks().Unregister(&VRCleanupGfxResources);
    GfxDevice::InitializeGfxDeviceResourcesCallbacks().Unregister(&VRInitializeGfxResources);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeInitializeEngineGraphics.Unregister(&VRBeforeGraphicsInitialize);
    callbacks.initializedEngineGraphics.Unregister(&VRInitializeGfxResources);
    callbacks.playerQuit.Unregister(&VRCleanupGfxResources);
    callbacks.afterSceneAwakeFromLoad.Unregister(&VRLoadScene);
    gPlayerLoopCallbacks.VREarlyUpdate = nullptr;
    VRDevice::SetRecreateDeviceFunction(nullptr);
    VRDevice::SetRecreateEyeTexturesFunction(nullptr);
    SetVRCameraFactsFunction(nullptr);
    s_RecreateDeviceRequested = false;
    s_RequestedDevice = kVRDeviceNone;
    s_RecreateTexturesRequested = false;
}

// Initialize is not called and s_RequestedDevice keeps its value, so a later scene load may
// replace this device if the types differ.
void InstallVRDeviceForTests(std::unique_ptr<VRDevice> device)
{
    CleanupVRModule();
    InstallDevice(std::move(device));
    SetDeviceSlots();
}
