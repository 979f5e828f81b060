// 1,000 quads through the script's GL.Begin/Vertex/End against the limit: the same 4,000 88-byte
// vertices written into one dynamic vertex buffer chunk and drawn once. The null device keeps
// chunks in memory and draws nothing, so both sides measure the CPU's writing and bookkeeping.
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "scripting-api/GL.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
// Two benchmarks lay out one grid of quads and hand it to a null device that NullDeviceScope
// installs for the length of a run. BM_GLQuads sends the corners one call at a time through the
// script interface, while BM_OneChunkQuads takes one chunk for the whole grid, fills it, releases
// it and then draws it. Both end an iteration by swapping the dynamic buffers and count quads as
// items, so their rates compare directly.
constexpr int kQuads = 1000;
constexpr int kVertices = kQuads * 4;

struct NullDeviceScope
{
    // The device member is built before this body runs, so SetGfxDevice gets a finished object.
    // The destructor body clears the pointer again before the member is destroyed.
    NullDeviceScope()
    {
        GetGraphicsCaps().immediateUsesDynamicVBO = true;
        SetGfxDevice(&device);
    }
    ~NullDeviceScope() { SetGfxDevice(nullptr); }
    GfxDeviceNull device;
};

void BM_GLQuads(benchmark::State& state)
{
    NullDeviceScope scope;
    for (auto _ : state)
    {
        OrvaneEngine::GL::Begin(OrvaneEngine::GL::QUADS);
        for (int q = 0; q < kQuads; ++q)
        {
            // Quads sit 40 to a row, 10 units apart: q = 41 starts at (10, 10).
            const float x = static_cast<float>(q % 40) * 10.0f, y = static_cast<float>(q / 40) * 10.0f;
            OrvaneEngine::GL::Vertex3(x, y, 0.0f);
            OrvaneEngine::GL::Vertex3(x, y + 8.0f, 0.0f);
            OrvaneEngine::GL::Vertex3(x + 8.0f, y + 8.0f, 0.0f);
            OrvaneEngine::GL::Vertex3(x + 8.0f, y, 0.0f);
        }
        OrvaneEngine::GL::End();
        scope.device.SwapDynamicVBOBuffers(DynamicVBO::NextFrame());
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_GLQuads);

void BM_OneChunkQuads(benchmark::State& state)
{
    NullDeviceScope scope;
    DrawImmediate& immediate = scope.device.GetImmediate();
    const ChannelAssigns channels = immediate.GetDefaultChannels();
    const uint32_t channelMask = immediate.GetVertexFormat().GetChannelMask();
    // Value-initialised once. The loop changes just x and y, so z and the other attributes keep
    // their initial values in all 4,000 copies.
    ImmediateVertex current{};
    for (auto _ : state)
    {
        DynamicVBO& vbo = scope.device.GetDynamicVBO();
        DynamicVBOChunkHandle chunk;
        if (!vbo.GetChunk(sizeof(ImmediateVertex), kVertices, 0, kPrimitiveQuads, chunk))
        {
            state.SkipWithError("no chunk");
            return;
        }
        auto* out = static_cast<uint8_t*>(chunk.vbPtr);
        for (int q = 0; q < kQuads; ++q)
        {
            const float x = static_cast<float>(q % 40) * 10.0f, y = static_cast<float>(q / 40) * 10.0f;
            const float corners[4][2] = {{x, y}, {x, y + 8.0f}, {x + 8.0f, y + 8.0f}, {x + 8.0f, y}};
            for (const auto& corner : corners)
            {
                current.position[0] = corner[0];
                current.position[1] = corner[1];
                std::memcpy(out, &current, sizeof(current));
                out += sizeof(current);
            }
        }
        // The counts are what was written, 4,000 vertices and no indices. The chunk is released
        // before it is drawn.
        vbo.ReleaseChunk(chunk, kVertices, 0);
        vbo.DrawChunk(chunk, channels, channelMask, nullptr, nullptr, 0);
        scope.device.SwapDynamicVBOBuffers(DynamicVBO::NextFrame());
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_OneChunkQuads);
} // namespace
