// A realtime-GI system's albedo render at 64 x 64 texels on Mesa's software rasteriser: one quad
// drawn with its material's meta pass into a temporary target (state saved and restored, the
// meta globals set) and read back through the device into an image, against a raw glReadPixels
// of the same target holding the same quad: the baseline draws it there with raw calls (the
// render's own program and uniforms), so its read-back waits for the same shading. A second raw
// row reads back a target of its own that it only clears, the read-back's cost without the quad.
#include "Runtime/GI/Enlighten/AlbedoRendering.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/common/BenchQuadScene.h"
#include "bench/common/GlesBenchDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kSize = 64;

// The quad's corners placed by their realtime UVs (corners mapped to 0..1, then the scale and
// offset); a constant albedo.
const char* const kMetaShader = R"(Shader "Bench/Meta" { SubShader {
Pass { Tags { "LightMode" = "Meta" } Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvane_DynamicLightmapST;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() {
    vec2 uv = (_glesVertex.xy * 0.5 + 0.5) * orvane_DynamicLightmapST.xy + orvane_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
out highp vec4 color;
void main() { color = vec4(0.8, 0.4, 0.2, 1.0); }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } } }
} }
)";

struct Scene : BenchQuadScene
{
    std::vector<AlbedoRendererObject> objects;
    // The first render's image: its R, G, B, A bytes are what the raw row must read back.
    Image first{1, 1, kTexFormatRGBA32};
    bool ok = false;

    Scene()
    {
        const float corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        if (!OpenQuadScene("meta.shader", kMetaShader, corners))
            return;
        RenderTextureMap::Initialize();
        RenderBufferManager::InitRenderBufferManager();
        AlbedoRendererObject object;
        object.renderer = &AddQuad();
        objects.push_back(object);
        // The first render makes the temporary target and links the program.
        ok = RenderObjects(kAlbedoRenderTexture, kSize, kSize, objects, kGIRenderAlbedo, first) &&
             first.GetWidth() == kSize && first.GetRowPtr(kSize / 2)[4 * (kSize / 2)] == 204;
    }
    ~Scene()
    {
        if (GetRenderBufferManagerPtr() != nullptr)
        {
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
        }
        RenderTextureMap::Cleanup();
    }
};

void BM_AlbedoRender64(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context, or the meta render failed")
    Image image(kSize, kSize, kTexFormatARGB32);
    for (auto _ : bench)
    {
        RenderObjects(kAlbedoRenderTexture, kSize, kSize, scene.objects, kGIRenderAlbedo, image);
        benchmark::DoNotOptimize(image.GetImageData());
    }
}
BENCHMARK(BM_AlbedoRender64)->Unit(benchmark::kMicrosecond);

// The same target the render draws into (the pooled temporary texture it got back), cleared and
// drawn with the render's quad through raw calls, then read with glReadPixels into RGBA bytes:
// the pixels the render's image holds.
void BM_RawGLQuadReadPixels64(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context, or the meta render failed")
    RenderBufferManager& buffers = GetRenderBufferManager();
    RenderTexture* target =
        buffers.GetTempBuffer(kSize, kSize, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteDefault, 1);
    ApiGLES& gl = scene.device->GetApi();
    RenderTexture::SetActive(target, 0, -1, 0);
    GLint framebuffer = 0;
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    RenderTexture::SetActive(nullptr, 0, -1, 0);

    // The meta pass's state: no blending, depth or culling; its program with the render's
    // projection (0..1 onto the target) and the object's scale-offset.
    const uint32_t program = RawProgramOfFirstPass(*scene.shader->GetPrismelShader());
    gl.glUseProgram(program);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    gl.glUniformMatrix4fv(gl.glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, projection.GetPtr());
    const Vector4f& st = scene.objects[0].scaleOffset;
    gl.glUniform4fv(gl.glGetUniformLocation(program, "orvane_DynamicLightmapST"), 1, st.GetPtr());
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const float corners[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    auto quad = std::make_unique<RawGLQuad>(gl, corners);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    const auto drawAndRead = [&]
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        gl.glViewport(0, 0, kSize, kSize);
        gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        gl.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    };
    drawAndRead();
    // The window's framebuffer is 64 x 64 too: the pixels alone would not show a wrong binding.
    const bool same = framebuffer != 0 && static_cast<GLuint>(framebuffer) != scene.gl->GetDefaultFramebuffer() &&
                      std::memcmp(pixels.data(), scene.first.GetImageData(), pixels.size()) == 0;
    if (same)
    {
        for (auto _ : bench)
        {
            drawAndRead();
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    quad.reset();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene.gl->GetDefaultFramebuffer());
    // The device's view of GL is stale now.
    scene.device->InvalidateState();
    buffers.ReleaseTempBuffer(target);
    if (!same)
        bench.SkipWithError("the raw quad did not land in the render's target, or its pixels differ");
}
BENCHMARK(BM_RawGLQuadReadPixels64)->Unit(benchmark::kMicrosecond);

// Reported beside the pair: the read-back alone, of a 64 x 64 RGBA8 target of its own that it
// only clears (no quad to shade), with raw calls.
void BM_RawGLReadPixels64(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context, or the meta render failed")
    ApiGLES& gl = scene.device->GetApi();
    GLuint texture = 0, framebuffer = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (auto _ : bench)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glViewport(0, 0, kSize, kSize);
        gl.glClearColor(0.8f, 0.4f, 0.2f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, scene.gl->GetDefaultFramebuffer());
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteTextures(1, &texture);
    // The device's view of GL is stale now.
    scene.device->InvalidateState();
}
BENCHMARK(BM_RawGLReadPixels64)->Unit(benchmark::kMicrosecond);
} // namespace
