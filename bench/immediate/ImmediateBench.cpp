// Immediate drawing: a primitive of 768 vertices (one full buffer) emitted vertex by vertex
// (alone, and with a colour and uv change per vertex) on the null device (its chunks stay in CPU memory,
// its draws cost nothing), beside memcpy of the same 88-byte records.
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kVertices = 768;

// attributes: with a colour and a uv set before each vertex (three device calls a vertex).
void ImmediateVertices(benchmark::State& state, bool attributes)
{
    GetGraphicsCaps().immediateUsesDynamicVBO = true;
    GfxDeviceNull device;
    for (auto _ : state)
    {
        device.ImmediateBegin(kPrimitiveTriangles, nullptr);
        for (int i = 0; i < kVertices; ++i)
        {
            if (attributes)
            {
                device.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
                device.ImmediateTexCoordAll(0.001f * i, 0.5f, 0.0f);
            }
            device.ImmediateVertex(static_cast<float>(i), 1.0f, 2.0f);
        }
        device.ImmediateEnd();
        // One frame per primitive, as the chunks of a frame are kept until it ends.
        device.SwapDynamicVBOBuffers(DynamicVBO::NextFrame());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_ImmediateVertices(benchmark::State& state)
{
    ImmediateVertices(state, false);
}
BENCHMARK(BM_ImmediateVertices);

void BM_ImmediateVerticesWithColorAndUV(benchmark::State& state)
{
    ImmediateVertices(state, true);
}
BENCHMARK(BM_ImmediateVerticesWithColorAndUV);

void BM_MemcpyRecords(benchmark::State& state)
{
    std::vector<ImmediateVertex> records(kVertices);
    std::vector<uint8_t> out(kVertices * sizeof(ImmediateVertex));
    ImmediateVertex current{};
    for (auto _ : state)
    {
        uint8_t* at = out.data();
        for (int i = 0; i < kVertices; ++i)
        {
            current.position[0] = static_cast<float>(i);
            current.texCoords[0][0] = 0.001f * i;
            std::memcpy(at, &current, sizeof(current));
            at += sizeof(current);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_MemcpyRecords);
} // namespace
