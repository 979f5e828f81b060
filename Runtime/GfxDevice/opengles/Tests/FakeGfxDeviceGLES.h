#pragma once
// A test fixture: the whole OpenGL ES device over the scripted driver, at a chosen level, on
// a stand-in context handle, published as the real device.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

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
        SetRealGfxDevice(nullptr);
        device.reset();
        ContextGLES::UseContextForTests(nullptr);
        ContextGLES::ResetForTests();
        g_GraphicsCapsGLES = nullptr;
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
    }

    void Start(GfxDeviceLevelGL level = kGfxLevelES31AEP)
    {
        ContextGLES::UseContextForTests(reinterpret_cast<GlesContext*>(uintptr_t(0x1000)));
        device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        SetRealGfxDevice(device.get());
        ASSERT_TRUE(device->Init(level));
        driver.ClearCalls();
    }

    FakeDriverGLES driver;
    std::unique_ptr<GfxDeviceGLES> device;
    std::unique_ptr<GfxBuffer> mesh;
    std::unique_ptr<GfxBuffer> indices;
};
