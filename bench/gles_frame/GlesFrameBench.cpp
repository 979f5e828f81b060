// A 1280 x 720 frame on Mesa's software rasteriser: clear, one textured quad, read back into
// memory. The device path goes through GfxDeviceGLES (states, program, textures, DrawBuffers,
// ReadbackImage); the baseline issues the same GL calls directly on the same context.
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "bench/common/GlesBenchDevice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Scene opens the context and makes the program, the quad's buffer, the texture and the pixel
// memory, and both benchmarks draw from that one set of objects. DeviceFrame renders and reads
// back a frame through the device. BM_RawGLESFrame runs DeviceFrame once, pulls the native GL
// names out of the device's objects, and then repeats the frame with those names. Because it
// changes GL state behind the device's back, it has to invalidate the device's cached state at the
// end.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kTextureSize = 256;

// One source serves both stages, split by the VERTEX and FRAGMENT defines. The quad's corners are
// already in clip space, and xy * 0.5 + 0.5 turns -1..1 into texture coordinates 0..1.
const char* const kProgram = "#version 300 es\nuniform highp sampler2D _MainTex;\n"
                             "#ifdef VERTEX\nin vec4 _glesVertex;\nout highp vec2 uv;\n"
                             "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xy, 0.0, "
                             "1.0); }\n#endif\n#ifdef FRAGMENT\nin highp vec2 uv;\nout highp vec4 color;\n"
                             "void main() { color = texture(_MainTex, uv); }\n#endif\n";

struct Scene : GlesBenchDevice
{
    GpuProgramParameters params;
    ChannelAssigns channels;
    std::unique_ptr<GlslGpuProgramGLES> program;
    std::unique_ptr<GfxBuffer> quad;
    TextureID texture{77};
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
    // Stays false when the constructor returns early or the program is unsupported.
    bool ok = false;

    Scene()
    {
        if (!OpenGlesDevice(kWidth, kHeight))
            return;
        program = BuildProgram(kProgram, params, channels);
        // Triangle strip order: bottom left, bottom right, top left, top right.
        const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        quad.reset(device->CreateVertexBuffer());
        device->UpdateBuffer(quad.get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners), corners, 0);
        std::vector<uint8_t> texels(size_t(kTextureSize) * kTextureSize * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<uint8_t>(i * 7);
        device->UploadTexture2D(texture, kTexDim2D, texels.data(), static_cast<int>(texels.size()), kTextureSize,
                                kTextureSize, kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear);
        device->SetTextureParams(texture, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, 0.0f, false,
                                 kTexColorSpaceLinear, kShadowSamplingNone);
        DisableDepthAndCulling();
        ok = program->IsSupported();
    }
    // The buffer and program are released here, while the device held by the base is still there,
    // since a base is destroyed after its derived part. The device is tested because the
    // constructor may have returned without one.
    ~Scene()
    {
        quad.reset();
        program.reset();
        if (device)
            device->DeleteTexture(texture);
    }

    void DeviceFrame()
    {
        device->Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 0);
        // No values, one texture on unit 0, no buffers.
        struct
        {
            int32_t end = -1;
            int32_t textureCount = 1;
            GfxTextureParam texture;
            int32_t noBuffers = -1;
        } values;
        // SetShaders receives this struct as raw bytes, so the order and size of its members are
        // the data format. Adding or moving a member changes what is read.
        values.texture.textureIndex = 0;
        values.texture.texture = texture;
        device->SetShaders(program.get(), &params, reinterpret_cast<const unsigned char*>(&values));
        VertexChannelsInfo layout;
        // Two floats at offset 0 of stream 0, which makes the stride below 8 bytes.
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
        VertexStreamSource stream;
        stream.buffer = quad.get();
        stream.stride = 8;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, device->GetVertexDeclaration(layout), channels);
        // The image is a view on the pixels vector with rows of 1280 * 4 = 5,120 bytes, so the
        // vector must keep its size of 3,686,400 bytes.
        ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, pixels.data());
        device->ReadbackImage(image, 0, 0, kWidth, kHeight, 0, 0);
    }
};

void BM_DeviceFrame(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    for (auto _ : state)
    {
        scene.DeviceFrame();
        benchmark::DoNotOptimize(scene.pixels.data());
    }
}
BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMillisecond);

// The same frame in raw calls: the program, buffer and texture the device made, bound by hand.
void BM_RawGLESFrame(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    scene.DeviceFrame(); // creates the vertex array state and links everything once
    ApiGLES& gl = scene.device->GetApi();
    const uint32_t framebuffer = scene.gl->GetDefaultFramebuffer();
    const uint32_t program = scene.program->GetProgram();
    const uint32_t texture = scene.device->GetNativeTexturePointer(scene.texture);
    // The downcast holds because the quad was created by the GLES device.
    const uint32_t buffer = static_cast<DrawBufferBaseGLES*>(scene.quad.get())->GetDataBuffer()->GetBuffer();
    for (auto _ : state)
    {
        // The state is set again in full on each pass, so an iteration does not lean on what the
        // previous one left bound.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glViewport(0, 0, kWidth, kHeight);
        gl.glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.glUseProgram(program);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        gl.glEnableVertexAttribArray(0);
        // With a buffer bound to GL_ARRAY_BUFFER, the null pointer means byte offset 0 in that
        // buffer, not client memory.
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reading into client memory makes GL finish the clear and the draw first, so the
        // rendering falls inside the timed iteration.
        gl.glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, scene.pixels.data());
        benchmark::DoNotOptimize(scene.pixels.data());
    }
    // The device's view of GL is stale now.
    scene.device->InvalidateState();
}
BENCHMARK(BM_RawGLESFrame)->Unit(benchmark::kMillisecond);
} // namespace
