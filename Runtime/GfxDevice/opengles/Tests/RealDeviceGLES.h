#pragma once
// The call layer over Mesa's real driver: an EGL context of the level's API with a registered
// default framebuffer, made current, the call layer initialised on it. Skips (returns false)
// where the host has no usable EGL display.
#include "Platform/GLES/GlesContext.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <memory>

class RealDeviceGLES
{
public:
    enum
    {
        kSize = 64
    };

    ~RealDeviceGLES() { Stop(); }

    // The context for a level: ES 2 for level 1, ES 3 for the other ES levels, desktop 4.5
    // core for the desktop levels. `share` joins its share group.
    static std::unique_ptr<GlesContext> MakeContext(GfxDeviceLevelGL level, GlesContext* share = nullptr)
    {
        if (IsGfxLevelCore(level))
            return GlesContext::CreateDesktopCore(share);
        return GlesContext::Create(level == kGfxLevelES2 ? 2 : 3, share);
    }

    // `level` is what is requested; afterwards it is what the device uses.
    bool Start(GfxDeviceLevelGL& level, GlesContext* share = nullptr)
    {
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
        gl = MakeContext(level, share);
        if (!gl || !GlesContext::SetCurrent(gl.get()) || !gl->CreateDefaultFramebuffer(kSize, kSize))
            return false;
        api = std::make_unique<ApiGLES>();
        context = std::make_unique<GfxContextGLES>();
        state.api = api.get();
        g_DeviceStateGLES = &state;
        api->Init(*context, level);
        context->MakeCurrent(*api, gl.get());
        return true;
    }

    void Stop()
    {
        if (gl)
            GlesContext::SetCurrent(gl.get());
        gles::ReleaseBuiltinSamplers(state);
        g_DeviceStateGLES = nullptr;
        context.reset();
        api.reset();
        GlesContext::SetCurrent(nullptr);
        gl.reset();
        g_GraphicsCapsGLES = nullptr;
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
    }

    std::unique_ptr<GlesContext> gl;
    std::unique_ptr<ApiGLES> api;
    std::unique_ptr<GfxContextGLES> context;
    DeviceStateGLES state;
};
