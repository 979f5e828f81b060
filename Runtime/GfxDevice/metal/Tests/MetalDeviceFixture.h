#pragma once
// Test fixture: the framework stand-in installed (device, queue thread, bundle), a display host
// that hands out the fixture's back buffer, and a Metal device over them.
#include "Platform/Metal/MetalBundle.h"
#include "Platform/Metal/MetalCommandQueue.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/FramebufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Graphics/Testing/TestDisplayHost.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

// As the shell's: the Metal objects are the installed stand-in's, none once it is removed.
class StandInDisplayHost : public TestDisplayHost
{
public:
    void* GetMetalDevice() override { return mtl::InstalledStandIn().device; }
    void* GetMetalCommandQueue() override { return mtl::InstalledStandIn().queue; }
    void* GetMetalBundle() override { return mtl::InstalledStandIn().bundle; }
};

class MetalDeviceFixture : public ::testing::Test
{
protected:
    static constexpr int kBackWidth = 8;
    static constexpr int kBackHeight = 4;

    MetalDeviceFixture()
    {
        ResetGraphicsCapsForTests();
        metal::ResetGlobalsForTests();
        metal::ResetFramebufferStateForTests();
        TextureIdMap::Initialize();
        s_Current = this;
        Logs().clear();
        SetLogEntryHandler(&RecordLog);
        mtl::InstallStandIn({&stand, queue.get(), &bundle});
        host.screenWidth = kBackWidth;
        host.screenHeight = kBackHeight;
        backColor = MakeBackBuffer(true, mtl::PixelFormat::BGRA8Unorm);
        backDepth = MakeBackBuffer(false, mtl::PixelFormat::Depth32Float);
        host.backColor = backColor.get();
        host.backDepth = backDepth.get();
    }
    ~MetalDeviceFixture() override
    {
        if (device)
            queue->WaitIdle();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        device.reset();
        queue->HoldCompletions(false);
        queue.reset();
        mtl::InstallStandIn({});
        metal::ResetFramebufferStateForTests();
        metal::ResetGlobalsForTests();
        SetLogEntryHandler(nullptr);
        ResetGraphicsCapsForTests();
        s_Current = nullptr;
    }

    std::unique_ptr<RenderSurfaceMetal> MakeBackBuffer(bool color, mtl::PixelFormat format)
    {
        auto surface = std::make_unique<RenderSurfaceMetal>();
        surface->colorSurface = color;
        surface->width = kBackWidth;
        surface->height = kBackHeight;
        surface->backBuffer = true;
        mtl::TextureDescriptor d;
        d.pixelFormat = format;
        d.width = kBackWidth;
        d.height = kBackHeight;
        surface->texture = stand.NewTexture(d);
        return surface;
    }

    // Creates the device through the factory; false when it made none.
    bool Start()
    {
        device.reset(CreateMetalGfxDevice());
        if (!device)
            return false;
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        return true;
    }
    // The shell's frame start and the engine's frame begin.
    void StartFrame()
    {
        MetalStartFrame(backColor.get(), backDepth.get());
        device->BeginFrame();
    }
    // The shell's frame end: the frame is committed; waits until the queue carried it out.
    void EndFrame()
    {
        device->EndFrame();
        MetalEndFrame();
        queue->WaitIdle();
    }
    // The render encoder currently recording.
    mtl::RenderCommandEncoder* Encoder() const { return metal::g_CurrentEncoder; }
    int ErrorsContaining(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : Logs())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    static std::vector<std::string>& Logs()
    {
        static std::vector<std::string> s_Logs;
        return s_Logs;
    }

    // Registered for the fixture's life, before the device exists.
    StandInDisplayHost host;
    mtl::Device stand;
    std::unique_ptr<mtl::CommandQueue> queue = std::make_unique<mtl::CommandQueue>();
    mtl::Bundle bundle;
    std::unique_ptr<RenderSurfaceMetal> backColor;
    std::unique_ptr<RenderSurfaceMetal> backDepth;
    std::unique_ptr<GfxDeviceMetal> device;

private:
    static bool RecordLog(LogType, const char* format, va_list args)
    {
        char text[2048];
        std::vsnprintf(text, sizeof(text), format, args);
        Logs().push_back(text);
        return false;
    }
    static inline MetalDeviceFixture* s_Current = nullptr;
};
