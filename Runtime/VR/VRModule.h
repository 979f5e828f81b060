#pragma once
// The VR module's life: registration, the device's creation and recreation on request, the
// early-update focus handling, scene loads and the cameras switched off while focus is lost.
#include "Runtime/VR/VRDevice.h"

#include <memory>

class AwakeFromLoadQueue;

void RegisterModule_VR();
void InitializeVRModule();
void CleanupVRModule();

// Replaces the current device with a new one of the type (a null device for types without
// an implementation, or when the new device does not initialise).
void CreateVRModule(VRDeviceType type);
// Performs a requested recreation unless the player is fully paused or on renderer 4.
void RecreateVRDevice();
void RequestRecreateVRDevice(VRDeviceType type);
void RequestRecreateVREyeTextures();
// The early-update step of the player loop.
void VREarlyUpdate();
void VRLoadScene(int sceneHandle, AwakeFromLoadQueue& loaded, int loadingMode);
void SetEnabledOnAllCameras(bool enable, bool clear);

// The current device as the module made it, or null.
VRDevice* GetVRDevice();

// Tests only.
bool GetVRRecreateDeviceRequestedForTests();
bool GetVRRecreateTexturesRequestedForTests();
VRDeviceType GetVRRequestedDeviceForTests();
void ResetVRModuleForTests();
// Makes the device current as CreateVRModule would, player-loop slots included.
void InstallVRDeviceForTests(std::unique_ptr<VRDevice> device);
