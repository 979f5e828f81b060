#pragma once
// A test fixture: the call layer initialised over the scripted driver at a chosen level, with
// a context made current (so the shadow state is valid) and a device-state record published.
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class FakeDeviceGLES : public ::testing::Test
{
protected:
    FakeDeviceGLES()
    {
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
        driver.SetDefaultLimits();
    }
    ~FakeDeviceGLES() override
    {
        g_DeviceStateGLES = nullptr;
        context.reset();
        api.reset();
        SetupArgv(0, nullptr);
        g_GraphicsCapsGLES = nullptr;
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
    }

    // Initialises at `level` with those command-line arguments; `current` also makes a
    // context current (the shadow state becomes valid).
    GfxDeviceLevelGL Start(GfxDeviceLevelGL level, std::vector<const char*> arguments = {}, bool current = true)
    {
        m_Arguments = arguments;
        m_Arguments.insert(m_Arguments.begin(), "orvane-app");
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
        context.reset(); // it deletes its vertex array through the old call layer
        api = std::make_unique<ApiGLES>();
        context = std::make_unique<GfxContextGLES>();
        state.api = api.get();
        g_DeviceStateGLES = &state;
        api->Init(*context, level);
        if (current)
            context->MakeCurrent(*api, kContextA);
        driver.ClearCalls();
        return level;
    }

    static inline void* const kContextA = reinterpret_cast<void*>(uintptr_t(0x1000));
    static inline void* const kContextB = reinterpret_cast<void*>(uintptr_t(0x2000));

    FakeDriverGLES driver;
    std::unique_ptr<ApiGLES> api;
    std::unique_ptr<GfxContextGLES> context;
    DeviceStateGLES state;
    std::vector<const char*> m_Arguments;
};
