/*
 * Chooses and builds the graphics device for a renderer kind, and runs the shared steps around its
 * life. Creation asks the installed factory first, then picks by renderer, ending at the null
 * device. PostInitializeGfxDevice needs a current device and ends with the modules' creation
 * callbacks; CleanupGfxDeviceResources runs their counterparts before that device is destroyed.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <atomic>

namespace
{
std::atomic<int> s_ThreadingMode{kGfxThreadingModeDirect};

std::function<GfxDevice*(GfxDeviceRenderer, bool)>& RealDeviceFactory()
{
    // Built on first call, so a caller running during static initialisation still finds a
    // constructed, empty function.
    static std::function<GfxDevice*(GfxDeviceRenderer, bool)> s_Factory;
    return s_Factory;
}
} // namespace

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    // Relaxed order makes only the mode itself atomic; it publishes no other data to the reading
    // thread.
    s_ThreadingMode.store(mode, std::memory_order_relaxed);
}

GfxThreadingMode GetGfxThreadingMode()
{
    return static_cast<GfxThreadingMode>(s_ThreadingMode.load(std::memory_order_relaxed));
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool flag)
{
    if (RealDeviceFactory())
        return RealDeviceFactory()(renderer, flag);
    // release() passes ownership to the caller, who ends it through DestroyRealGfxDevice.
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x)
        return CreateGLESGfxDevice(renderer).release();
    // Null without the shell's Metal device: the caller falls back.
    if (renderer == kGfxRendererMetal)
        return CreateMetalGfxDevice();
    return new GfxDeviceNull();
}

void DestroyRealGfxDevice(GfxDevice* device)
{
    delete device;
}

void SetRealGfxDeviceFactoryForTests(std::function<GfxDevice*(GfxDeviceRenderer, bool)> factory)
{
    RealDeviceFactory() = std::move(factory);
}

void PostInitializeGfxDevice()
{
    GetGraphicsCaps().SharedCapsPostInitialize();
    TextureIdMap::Initialize();
    // Render textures find themselves by their surfaces from now on; the screen is the first
    // target.
    RenderTextureMap::Initialize();
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    GfxDevice::InitializeGfxDeviceResourcesCallbacks().Invoke();
}

void CleanupGfxDeviceResources()
{
    GfxDevice::CleanupGfxDeviceResourcesCallbacks().Invoke();
}
