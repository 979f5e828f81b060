#pragma once
// Hands a test's real OpenGL ES device to a threaded client: from then on the worker owns the
// device, and its context, which follows the ownership, and destroys it with the client. Going
// away undoes the hand-over.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <memory>

class ClientOverRealGLES
{
public:
    ClientOverRealGLES(RealGfxDeviceGLES& gpu, GfxDeviceRenderer renderer)
    {
        host = gpu.host.get();
        host->contextFollowsOwnership = true;
        real = gpu.device.release();
        SetGfxDevice(nullptr);
        GfxDeviceGLES* device = real;
        SetRealGfxDeviceFactoryForTests([device](GfxDeviceRenderer, bool) { return device; });
        client.reset(CreateClientGfxDevice(renderer, kGfxCreateThreaded));
    }
    ~ClientOverRealGLES()
    {
        if (client && GetUncheckedGfxDevice() == client.get())
            SetGfxDevice(nullptr);
        client.reset();
        host->contextFollowsOwnership = false;
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    ClientOverRealGLES(const ClientOverRealGLES&) = delete;
    ClientOverRealGLES& operator=(const ClientOverRealGLES&) = delete;

    // Owned by the worker: used here only while this thread holds the client's ownership.
    GfxDeviceGLES* real = nullptr;
    std::unique_ptr<GfxDevice> client;
    // The device's display host, owned by the test's device.
    TestDisplayHost* host = nullptr;
};
