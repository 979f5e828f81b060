// The OpenGL ES device a GLES benchmark draws through: a headless Mesa context with a default
// framebuffer, and a GfxDeviceGLES made the engine's device on it. A benchmark's scene derives
// from it, so the scene's own resources (members and what its destructor deletes) go before the
// device and the context do.
#pragma once

#include "Platform/GLES/GlesContext.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <memory>
#include <string>
#include <vector>

struct GlesBenchDevice
{
    std::unique_ptr<GlesContext> gl;
    std::unique_ptr<GfxDeviceGLES> device;

    GlesBenchDevice() = default;
    GlesBenchDevice(const GlesBenchDevice&) = delete;
    GlesBenchDevice& operator=(const GlesBenchDevice&) = delete;

    // An ES 3 context with a width x height default framebuffer and the device initialised on
    // it; false when this machine gives neither, and the benchmark skips.
    bool OpenGlesDevice(int width, int height)
    {
        gl = GlesContext::Create(3);
        if (!gl || !GlesContext::SetCurrent(gl.get()) || !gl->CreateDefaultFramebuffer(width, height))
            return false;
        ContextGLES::UseContextForTests(gl.get());
        device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
        SetRealGfxDevice(device.get());
        SetGfxDevice(device.get());
        return device->Init(kGfxLevelES3);
    }

    // A GLSL program of both stages in one source, reflected into params and channels.
    static std::unique_ptr<GlslGpuProgramGLES> BuildProgram(const std::string& source, GpuProgramParameters& params,
                                                            ChannelAssigns& channels)
    {
        CreateGpuProgramOutput output;
        output.params = &params;
        output.channelAssigns = &channels;
        return std::make_unique<GlslGpuProgramGLES>(0, std::vector<unsigned char>(source.begin(), source.end()),
                                                    output);
    }

    // No depth test or write, no culling.
    void DisableDepthAndCulling()
    {
        GfxDepthState noDepth;
        noDepth.depthFunc = kFuncDisabled;
        noDepth.depthWrite = 0;
        device->SetDepthState(device->CreateDepthState(noDepth));
        GfxRasterState noCull;
        noCull.cullMode = kCullOff;
        device->SetRasterState(device->CreateRasterState(noCull));
    }

    ~GlesBenchDevice()
    {
        if (device)
        {
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            device.reset();
        }
        ContextGLES::UseContextForTests(nullptr);
        GlesContext::SetCurrent(nullptr);
    }
};
