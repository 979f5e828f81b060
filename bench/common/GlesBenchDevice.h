// The OpenGL ES device a GLES benchmark draws through: a headless Mesa context with a default
// framebuffer, and a GfxDeviceGLES made the engine's device on it. A benchmark's scene derives
// from it, so the scene's own resources (members and what its destructor deletes) go before the
// device and the context do.
#pragma once

#include "Platform/GLES/GlesContext.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "bench/common/BenchDisplayHost.h"

#include <memory>
#include <string>
#include <vector>

struct GlesBenchDevice
{
    std::unique_ptr<GlesContext> gl;
    std::unique_ptr<BenchDisplayHost> host;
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
        host = std::make_unique<BenchDisplayHost>(gl.get());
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
        host.reset();
        GlesContext::SetCurrent(nullptr);
    }
};

// A GLES row's opening: `Type name;`, the row's scene made afresh, or the row skipped, saying
// why (this machine gives no OpenGL ES 3 context, a shader did not compile), and left. A macro,
// since it declares the scene in the row and leaves the row.
#define ORVANE_BENCH_SCENE(Type, name, state, why)                                                                     \
    Type name;                                                                                                         \
    if (!name.ok)                                                                                                      \
    {                                                                                                                  \
        (state).SkipWithError(why);                                                                                    \
        return;                                                                                                        \
    }

// The raw-GL side of a GLES baseline: the GL program the engine built for pass 0 of a shader.
inline uint32_t RawProgramOfFirstPass(Prismel::IntShader& shader)
{
    Prismel::Pass* pass = shader.GetPass(0);
    Prismel::SubProgram* vertex = pass->GetState().m_Programs[kShaderVertex]->GetSubProgram(0);
    return static_cast<GlslGpuProgramGLES*>(vertex->GetGpuProgram())->GetProgram();
}

// A raw-GL baseline's draws with pass 0 of a shader: its GL program and the place of the matrix
// it draws at.
struct RawFirstPassDraw
{
    RawFirstPassDraw(ApiGLES& api, Prismel::IntShader& shader)
        : gl(api), program(RawProgramOfFirstPass(shader)), mvp(api.glGetUniformLocation(program, "glstate_matrix_mvp"))
    {
    }
    // Pass 0 of a GLES scene's shader (a GlesBenchDevice with a `shader`) on its device.
    template<class Scene>
    explicit RawFirstPassDraw(Scene& scene)
        : RawFirstPassDraw(scene.device->GetApi(), *scene.shader->GetPrismelShader())
    {
    }
    // The program, with the depth test on and writing and no culling, as the engine's pass draws;
    // set again each frame.
    void Use() const
    {
        gl.glUseProgram(program);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        gl.glDepthMask(GL_TRUE);
        gl.glDisable(GL_CULL_FACE);
    }
    // The bound RawGLQuad at the matrix.
    void DrawQuad(const Matrix4x4f& matrix) const
    {
        gl.glUniformMatrix4fv(mvp, 1, GL_FALSE, matrix.GetPtr());
        gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }

    ApiGLES& gl;
    uint32_t program;
    int mvp;
};

// One indexed quad of four corners (x, y, z each) in a vertex array of its own, bound while it
// lives, for raw-GL baselines that draw it with glDrawElements(GL_TRIANGLES, 6, ...).
class RawGLQuad
{
public:
    RawGLQuad(ApiGLES& gl, const float (&corners)[12]) : m_GL(gl)
    {
        static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
        gl.glGenBuffers(2, m_Buffers);
        gl.glGenVertexArrays(1, &m_VertexArray);
        gl.glBindVertexArray(m_VertexArray);
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[1]);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
        gl.glEnableVertexAttribArray(0);
        gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    }
    ~RawGLQuad()
    {
        m_GL.glBindVertexArray(0);
        m_GL.glDeleteVertexArrays(1, &m_VertexArray);
        m_GL.glDeleteBuffers(2, m_Buffers);
    }
    RawGLQuad(const RawGLQuad&) = delete;
    RawGLQuad& operator=(const RawGLQuad&) = delete;

private:
    ApiGLES& m_GL;
    GLuint m_Buffers[2] = {};
    GLuint m_VertexArray = 0;
};
