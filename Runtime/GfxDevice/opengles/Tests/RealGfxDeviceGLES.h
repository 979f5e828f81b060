#pragma once
// The whole OpenGL ES device over Mesa's real driver at a level, on an off-screen context with
// a registered default framebuffer, published as the real device; with a small program
// toolkit: a flat-colour program and a quad in positions (x, y, z), drawn through DrawBuffers.
#include "Platform/GLES/GlesContext.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BlitFramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Testing/TestDisplayHost.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class RealGfxDeviceGLES
{
public:
    enum
    {
        kSize = 64
    };
    using Pixel = std::array<uint8_t, 4>;

    ~RealGfxDeviceGLES() { Stop(); }

    static GfxDeviceRenderer RendererFor(GfxDeviceLevelGL level)
    {
        if (level == kGfxLevelES2)
            return kGfxRendererOpenGLES20;
        return IsGfxLevelCore(level) ? kGfxRendererOpenGLCore : kGfxRendererOpenGLES3x;
    }

    // False where the host has no context of the level (the device level may come out lower).
    // With `dataContext` the device's context joins the share group of a separate data
    // context, as the shell's display contexts do.
    // The default framebuffer is width x height (kSize square unless given).
    bool Start(GfxDeviceLevelGL level, bool dataContext = false, int width = kSize, int height = kSize)
    {
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
        InitializeBuiltinShaderParamNames();
        auto make = [&](GlesContext* share)
        {
            return IsGfxLevelCore(level) ? GlesContext::CreateDesktopCore(share)
                                         : GlesContext::Create(level == kGfxLevelES2 ? 2 : 3, share);
        };
        if (dataContext && !(data = make(nullptr)))
            return false;
        gl = make(data.get());
        if (!gl || !GlesContext::SetCurrent(gl.get()) || !gl->CreateDefaultFramebuffer(width, height))
            return false;
        host = std::make_unique<TestDisplayHost>();
        host->UseContext(gl.get(), data.get());
        device = std::make_unique<GfxDeviceGLES>(RendererFor(level));
        SetRealGfxDevice(device.get());
        SetGfxDevice(device.get());
        if (!device->Init(level))
            return false;
        device->SetViewport(RectInt(0, 0, width, height));
        return true;
    }

    void Stop()
    {
        programs.clear();
        quads.clear();
        if (device)
        {
            GlesContext::SetCurrent(gl.get());
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            device.reset();
        }
        host.reset();
        ContextGLES::ResetForTests();
        GlesContext::SetCurrent(nullptr);
        gl.reset();
        data.reset();
        g_GraphicsCapsGLES = nullptr;
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
    }

    // Opaque-off states: no depth test or write, no culling.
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

    struct Program
    {
        GpuProgramParameters params;
        ChannelAssigns channels;
        std::unique_ptr<GlslGpuProgramGLES> program;
    };

    // A program drawing every fragment in the uniform colour `_Color`; positions as given.
    Program& FlatProgram()
    {
        const GfxDeviceLevelGL level = device->GetGLDeviceLevel();
        std::string source;
        if (level == kGfxLevelES2)
            source = "#version 100\nuniform highp vec4 _Color;\n"
                     "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                     "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                     "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
        else
            source = std::string(IsGfxLevelCore(level) ? "#version 150\n" : "#version 300 es\n") +
                     "uniform highp vec4 _Color;\n"
                     "#ifdef VERTEX\nin vec4 _glesVertex;\n"
                     "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                     "#endif\n#ifdef FRAGMENT\nout highp vec4 color;\nvoid main() { color = _Color; }\n#endif\n";
        return Build(source);
    }

    Program& Build(const std::string& source)
    {
        auto p = std::make_unique<Program>();
        CreateGpuProgramOutput output;
        output.params = &p->params;
        output.channelAssigns = &p->channels;
        p->program =
            std::make_unique<GlslGpuProgramGLES>(0, std::vector<unsigned char>(source.begin(), source.end()), output);
        programs.push_back(std::move(p));
        return *programs.back();
    }

    // Packs one vector value of the named parameter, no textures, no buffers.
    static std::vector<unsigned char> Values(const Program& p, const char* name, const float value[4])
    {
        std::vector<unsigned char> out;
        auto put = [&](const void* data, size_t size) {
            out.insert(out.end(), static_cast<const unsigned char*>(data),
                       static_cast<const unsigned char*>(data) + size);
        };
        const std::vector<GpuProgramParameters::ValueParameter>& vectors = p.params.GetVectorParams();
        for (size_t i = 0; i < vectors.size(); ++i)
        {
            if (vectors[i].name != name)
                continue;
            const int32_t index = static_cast<int32_t>(i);
            put(&index, 4);
            put(value, 16);
        }
        const int32_t end = -1, noTextures = 0;
        put(&end, 4);
        put(&noTextures, 4);
        put(&end, 4);
        return out;
    }

    // Draws the rectangle [x0, x1] x [y0, y1] (clip space) at depth z in the colour, with the
    // corners in the order given by `clockwise`.
    void DrawRect(Program& p, const float color[4], float x0, float y0, float x1, float y1, float z = 0.0f,
                  bool clockwise = false)
    {
        if (clockwise)
            DrawStrip(p, color, {x0, y0, z, x0, y1, z, x1, y0, z, x1, y1, z});
        else
            DrawStrip(p, color, {x0, y0, z, x1, y0, z, x0, y1, z, x1, y1, z});
    }

    // Draws a triangle strip of (x, y, z) corners in the colour.
    void DrawStrip(Program& p, const float color[4], const std::vector<float>& corners)
    {
        const std::vector<unsigned char> values = Values(p, "_Color", color);
        device->SetShaders(p.program.get(), &p.params, values.data());
        DrawCorners(p, corners);
    }

    // Draws a triangle strip of (x, y, z) corners with the program and values already set.
    void DrawCorners(Program& p, const std::vector<float>& corners)
    {
        auto quad = std::unique_ptr<GfxBuffer>(device->CreateVertexBuffer());
        device->UpdateBuffer(quad.get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault, corners.size() * 4,
                             corners.data(), 0);
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        VertexStreamSource stream;
        stream.buffer = quad.get();
        stream.stride = 12;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = static_cast<uint32_t>(corners.size() / 3);
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, device->GetVertexDeclaration(layout), p.channels);
        quads.push_back(std::move(quad));
    }

    // How many GL errors are pending, clearing them (the driver keeps one flag per kind, so a
    // handful of reads empties it).
    unsigned DrainGLErrors()
    {
        if (!device)
            return 0;
        GlesContext::SetCurrent(gl.get());
        unsigned errors = 0;
        for (int i = 0; i < 16 && device->GetApi().glGetError() != GL_NO_ERROR; ++i)
            ++errors;
        return errors;
    }

    // The active target's pixels, rows from the bottom.
    std::vector<Pixel> Read(int width = kSize, int height = kSize)
    {
        std::vector<Pixel> pixels(static_cast<size_t>(width) * height);
        ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
        if (!device->ReadbackImage(image, 0, 0, width, height, 0, 0))
            pixels.clear();
        return pixels;
    }

    // The GL texture drawn over the whole target, its alpha kept, and the target read back;
    // empty when the blit cannot be set up.
    std::vector<Pixel> BlitAndRead(uint32_t texture)
    {
        BlitFramebufferDrawQuad quad;
        if (!gles::InitializeBlitFramebuffer(quad, *device, BlitFramebufferDrawQuad::kAlphaKeep,
                                             BlitFramebufferDrawQuad::kConversionNone))
            return {};
        gles::BlitFramebuffer(quad, *device, texture);
        gles::UninitializeBlitFramebuffer(quad, device->GetApi());
        return Read();
    }

    // Pixel (x, y) of a read of the given width; black and transparent for a failed read.
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y, int width = kSize)
    {
        return pixels.empty() ? Pixel{} : pixels[static_cast<size_t>(y) * width + x];
    }
    // Every channel within the tolerance.
    static bool Near(const Pixel& a, const Pixel& b, int tolerance)
    {
        for (int i = 0; i < 4; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > tolerance)
                return false;
        return true;
    }
    // "r,g,b,a", for failure messages.
    static std::string Text(const Pixel& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]);
    }

    std::unique_ptr<GlesContext> data; // the loading context, when asked for
    std::unique_ptr<GlesContext> gl;
    // Registered from Start to Stop: hands the device these contexts.
    std::unique_ptr<TestDisplayHost> host;
    std::unique_ptr<GfxDeviceGLES> device;
    std::vector<std::unique_ptr<Program>> programs;
    std::vector<std::unique_ptr<GfxBuffer>> quads;
};
