#pragma once
// A test fixture: the whole OpenGL ES device over the scripted driver, at a chosen level, on
// a stand-in context handle, published as the real device.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Testing/TestDisplayHost.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GfxDeviceFakeGLES : public ::testing::Test
{
protected:
    GfxDeviceFakeGLES()
    {
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
        driver.SetDefaultLimits();
    }
    ~GfxDeviceFakeGLES() override
    {
        mesh.reset();
        indices.reset();
        program.reset();
        SetRealGfxDevice(nullptr);
        device.reset();
        host.UseContext(nullptr);
        ContextGLES::ResetForTests();
        g_GraphicsCapsGLES = nullptr;
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
    }

    void Start(GfxDeviceLevelGL level = kGfxLevelES31AEP)
    {
        host.UseContext(reinterpret_cast<GlesContext*>(uintptr_t(0x1000)));
        device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        SetRealGfxDevice(device.get());
        ASSERT_TRUE(device->Init(level));
        driver.ClearCalls();
    }

    // Makes a program of the scripted driver current, so draws have one.
    void UseAnyProgram()
    {
        const std::string source = "#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n";
        CreateGpuProgramOutput output;
        output.params = &programParams;
        output.channelAssigns = &programChannels;
        program =
            std::make_unique<GlslGpuProgramGLES>(0, std::vector<unsigned char>(source.begin(), source.end()), output);
        const int32_t noValues[3] = {-1, 0, -1};
        device->SetShaders(program.get(), &programParams, reinterpret_cast<const unsigned char*>(noValues));
    }

    // Registered for the fixture's life: the device takes its stand-in context.
    TestDisplayHost host;
    FakeDriverGLES driver;
    std::unique_ptr<GfxDeviceGLES> device;
    GpuProgramParameters programParams;
    ChannelAssigns programChannels;
    std::unique_ptr<GlslGpuProgramGLES> program;
    std::unique_ptr<GfxBuffer> mesh;
    std::unique_ptr<GfxBuffer> indices;
};
