// Quad chunks through the dynamic vertex buffer on the OpenGL ES device (the device's own
// per-chunk buffers, and the ring of large buffers), beside raw GL: one orphaned vertex and
// index buffer per frame, each quad mapped into it and drawn with a base vertex. Each frame
// ends with glFinish, so the GPU's share is in every figure.
#include "../common/GlesBenchDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 256;
constexpr int kQuads = 1000;
constexpr uint32_t kStride = 12;

const char* const kProgram = "#version 300 es\n"
                             "#ifdef VERTEX\nin vec4 _glesVertex;\n"
                             "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n#endif\n"
                             "#ifdef FRAGMENT\nout highp vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n";

// The four corners of quad q: small squares spread over the target.
void WriteQuad(float* out, int q)
{
    const float x = -1.0f + 0.06f * static_cast<float>(q % 32);
    const float y = -1.0f + 0.06f * static_cast<float>((q / 32) % 32);
    const float corners[12] = {x, y, 0, x + 0.05f, y, 0, x + 0.05f, y + 0.05f, 0, x, y + 0.05f, 0};
    std::memcpy(out, corners, sizeof(corners));
}

struct Scene : GlesBenchDevice
{
    GpuProgramParameters params;
    ChannelAssigns channels;
    std::unique_ptr<GlslGpuProgramGLES> program;
    VertexDeclaration* declaration = nullptr;
    const int32_t noValues[3] = {-1, 0, -1};
    bool ok = false;

    Scene()
    {
        if (!OpenGlesDevice(kSize, kSize))
            return;
        program = BuildProgram(kProgram, params, channels);
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = device->GetVertexDeclaration(layout);
        DisableDepthAndCulling();
        ok = program->IsSupported();
    }
    ~Scene() { program.reset(); }

    // A frame as the player runs one: begun and ended on the device, so the device's buffer pool
    // learns which frames the GPU has finished and hands their buffers out again.
    void ChunkFrame(DynamicVBO& vbo)
    {
        device->BeginFrame();
        device->SetShaders(program.get(), &params, reinterpret_cast<const unsigned char*>(noValues));
        for (int q = 0; q < kQuads; ++q)
        {
            DynamicVBOChunkHandle handle;
            if (!vbo.GetChunk(kStride, 4, 0, kPrimitiveQuads, handle))
                continue;
            WriteQuad(static_cast<float*>(handle.vbPtr), q);
            vbo.ReleaseChunk(handle, 4, 0);
            vbo.DrawChunk(handle, channels, 1u << kShaderChannelVertex, declaration, nullptr, 0);
        }
        vbo.SwapBuffers(DynamicVBO::NextFrame() & 0xFFFF);
        device->GetApi().glFinish();
        device->EndFrame();
    }
};

void ChunkFrames(benchmark::State& state, bool ring)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    std::unique_ptr<GenericDynamicVBO> own;
    if (ring)
        own = std::make_unique<GenericDynamicVBO>(*scene.device, kGfxBufferModeCircular, 1024 * 1024, 64 * 1024);
    DynamicVBO& vbo = ring ? *own : scene.device->GetDynamicVBO();
    for (auto _ : state)
        scene.ChunkFrame(vbo);
    state.SetItemsProcessed(state.iterations() * kQuads);
    own.reset();
}

void BM_QuadChunksDeviceMode(benchmark::State& state)
{
    ChunkFrames(state, false);
}
BENCHMARK(BM_QuadChunksDeviceMode)->Unit(benchmark::kMillisecond);

void BM_QuadChunksRingMode(benchmark::State& state)
{
    ChunkFrames(state, true);
}
BENCHMARK(BM_QuadChunksRingMode)->Unit(benchmark::kMillisecond);

// The same quads in raw calls: the program the device made, one vertex array state bound by
// hand, both buffers orphaned once a frame and mapped unsynchronised quad by quad.
void BM_RawGLESQuads(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    ApiGLES& gl = scene.device->GetApi();
    GLuint buffers[2] = {};
    GLuint vertexArray = 0;
    gl.glGenBuffers(2, buffers);
    gl.glGenVertexArrays(1, &vertexArray);
    const size_t vertexBytes = size_t(kQuads) * 4 * kStride;
    const size_t indexBytes = size_t(kQuads) * 6 * 2;
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    for (auto _ : state)
    {
        gl.glUseProgram(scene.program->GetProgram());
        gl.glBindVertexArray(vertexArray);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), nullptr, GL_STREAM_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), nullptr, GL_STREAM_DRAW);
        gl.glEnableVertexAttribArray(0);
        gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
        for (int q = 0; q < kQuads; ++q)
        {
            void* v = gl.glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(q) * 4 * kStride, 4 * kStride, access);
            WriteQuad(static_cast<float*>(v), q);
            gl.glUnmapBuffer(GL_ARRAY_BUFFER);
            auto* i =
                static_cast<uint16_t*>(gl.glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, GLintptr(q) * 12, 12, access));
            const uint16_t six[6] = {0, 1, 2, 0, 2, 3};
            std::memcpy(i, six, sizeof(six));
            gl.glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
            gl.glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                        reinterpret_cast<const void*>(uintptr_t(q) * 12), q * 4);
        }
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    gl.glBindVertexArray(0);
    gl.glDeleteVertexArrays(1, &vertexArray);
    gl.glDeleteBuffers(2, buffers);
    // The device's view of GL is stale now.
    scene.device->InvalidateState();
}
BENCHMARK(BM_RawGLESQuads)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// Not a goal: the device mode's floor in raw calls. That mode gives every chunk a vertex and an
// index buffer of its own and maps each with the whole buffer invalidated; here each quad does
// the same by hand (two buffers of its own, mapped with the invalidate-buffer bit, bound, drawn),
// so the driver's cost of a buffer object per draw shows apart from the device's own.
void BM_RawGLESQuadsBufferPerQuad(benchmark::State& state)
{
    ORVANE_BENCH_SCENE(Scene, scene, state, "no OpenGL ES 3 context")
    ApiGLES& gl = scene.device->GetApi();
    std::vector<GLuint> buffers(size_t(kQuads) * 2);
    GLuint vertexArray = 0;
    gl.glGenBuffers(GLsizei(buffers.size()), buffers.data());
    gl.glGenVertexArrays(1, &vertexArray);
    const GLbitfield access =
        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    for (int q = 0; q < kQuads; ++q)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[size_t(q) * 2]);
        gl.glBufferData(GL_ARRAY_BUFFER, 4 * kStride, nullptr, GL_DYNAMIC_DRAW);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[size_t(q) * 2 + 1]);
        gl.glBufferData(GL_ARRAY_BUFFER, 12, nullptr, GL_DYNAMIC_DRAW);
    }
    for (auto _ : state)
    {
        gl.glUseProgram(scene.program->GetProgram());
        gl.glBindVertexArray(vertexArray);
        gl.glEnableVertexAttribArray(0);
        for (int q = 0; q < kQuads; ++q)
        {
            gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[size_t(q) * 2]);
            void* v = gl.glMapBufferRange(GL_ARRAY_BUFFER, 0, 4 * kStride, access);
            WriteQuad(static_cast<float*>(v), q);
            gl.glFlushMappedBufferRange(GL_ARRAY_BUFFER, 0, 4 * kStride);
            gl.glUnmapBuffer(GL_ARRAY_BUFFER);
            gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[size_t(q) * 2 + 1]);
            auto* i = static_cast<uint16_t*>(gl.glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, 12, access));
            const uint16_t six[6] = {0, 1, 2, 0, 2, 3};
            std::memcpy(i, six, sizeof(six));
            gl.glFlushMappedBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, 12);
            gl.glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    gl.glBindVertexArray(0);
    gl.glDeleteVertexArrays(1, &vertexArray);
    gl.glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
    scene.device->InvalidateState();
}
BENCHMARK(BM_RawGLESQuadsBufferPerQuad)->Unit(benchmark::kMillisecond);
} // namespace
