#pragma once
// Making the process's graphics device: the real API device, or a client in front of it that
// records the device operations for a worker (threaded) or forwards them (not threaded).
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstdint>
#include <functional>

// How the device was set up: 0 direct, 1 threaded client, 2 non-threaded client.
enum GfxThreadingMode : int
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2,
};
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();

// Creation flags of CreateClientGfxDevice.
enum GfxCreateDeviceFlags : uint32_t
{
    kGfxCreateThreaded = 0x01,
    kGfxCreateRealDeviceFlag = 0x02, // handed on to the real device's creation
    kGfxCreateNoClient = 0x04,
    kGfxCreateNoRealDevice = 0x08,
    kGfxCreateNoWorkerThread = 0x10,
    kGfxCreateSecondaryClient = 0x20,
};

// The API device of the renderer kind (the null device for any kind without one); null when
// it cannot be made. Destroyed with DestroyRealGfxDevice.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool flag);
void DestroyRealGfxDevice(GfxDevice* device);
// Tests hand in the device CreateRealGfxDevice makes; an empty function restores the default.
void SetRealGfxDeviceFactoryForTests(std::function<GfxDevice*(GfxDeviceRenderer renderer, bool flag)> factory);

// The device the engine draws through: the real device itself with kGfxCreateNoClient, else a
// client (GfxDeviceClient) in front of it; null when the real device cannot be made.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags);

// The start-up every device of the process goes through once it is current: the capabilities'
// shared conclusions (which rendering paths may be used), the texture maps, no active render
// texture, then the device resources the modules registered for.
void PostInitializeGfxDevice();
// The modules' device resources released, before the current device is destroyed.
void CleanupGfxDeviceResources();
