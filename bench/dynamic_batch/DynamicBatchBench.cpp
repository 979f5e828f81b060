// TransformVertices over the meshes of one dynamic batch (300 vertices each: position, colour,
// uv, interleaved) beside Eigen transforming the same positions and copying the rest, and a
// plain memcpy of the bytes written.
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// One iteration covers 300 * 64 = 19,200 vertices of 24 bytes, so every row of this benchmark
// writes 460,800 bytes and their figures can be compared directly.
constexpr uint32_t kVertices = 300;
constexpr uint32_t kMeshes = 64;
constexpr uint32_t kStride = 24; // position 12, colour 4, uv 8

struct Source
{
    std::vector<uint8_t> bytes;
    VertexBufferData data;
    Matrix4x4f matrix;
    Eigen::Matrix4f eigen;
    std::vector<uint8_t> out;
    // The output takes its size from bytes, which works because bytes is declared before out. The
    // 16 extra bytes lie past the last vertex.
    Source() : bytes(size_t(kVertices) * kStride * kMeshes + 16), out(bytes.size())
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7);
        // Runs after the byte pattern so that positions are ordinary finite floats; colour and uv
        // keep the pattern.
        for (uint32_t v = 0; v < kVertices * kMeshes; ++v)
        {
            const float p[3] = {0.01f * v, 0.5f, -0.25f * (v % 5)};
            std::memcpy(bytes.data() + size_t(v) * kStride, p, 12);
        }
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
        data.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
        data.streams[0].channelMask = 0x0D;
        data.streams[0].stride = kStride;
        // Points into this object's own vector, so a copied Source would still refer to the
        // original's bytes, and resizing bytes would leave the pointer dangling.
        data.buffer = bytes.data();
        data.bufferSize = static_cast<uint32_t>(bytes.size());
        data.vertexCount = kVertices * kMeshes;
        // Indices 0, 5, 10 and 15 are the diagonal and become 1; the others get 0.125 * i, so
        // element 12 is 1.5.
        for (int i = 0; i < 16; ++i)
            matrix[i] = (i % 5 == 0) ? 1.0f : 0.125f * i;
        // In Eigen's column-major order these are the bottom row, now 0 0 0 1. The transform is
        // affine and w stays 1, which lets the Eigen row drop w without a divide.
        matrix[3] = matrix[7] = matrix[11] = 0.0f;
        matrix[15] = 1.0f;
        eigen = Eigen::Map<const Eigen::Matrix4f>(matrix.GetPtr());
    }
};

// Built on the first call, ahead of the timed loop, then shared; each row overwrites the same
// output.
Source& TheSource()
{
    static Source s_Source;
    return s_Source;
}

void BM_TransformVertices(benchmark::State& state)
{
    Source& s = TheSource();
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    for (auto _ : state)
    {
        uint8_t* out = s.out.data();
        for (uint32_t m = 0; m < kMeshes; ++m)
        {
            // Mesh m starts at vertex m * 300 in the shared source, and its output lands 7,200
            // bytes after the previous mesh's.
            TransformVertices(out, s.matrix, s.data, m * kVertices, kVertices, mask, 0);
            out += size_t(kVertices) * kStride;
        }
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * kMeshes);
}
BENCHMARK(BM_TransformVertices);

void BM_EigenMatrixTimesVector(benchmark::State& state)
{
    Source& s = TheSource();
    for (auto _ : state)
    {
        for (uint32_t v = 0; v < kVertices * kMeshes; ++v)
        {
            const uint8_t* in = s.bytes.data() + size_t(v) * kStride;
            uint8_t* out = s.out.data() + size_t(v) * kStride;
            Eigen::Vector4f p;
            std::memcpy(p.data(), in, 12);
            // The source holds only three floats, and w must be 1 for the translation column to
            // apply.
            p[3] = 1.0f;
            const Eigen::Vector4f r = s.eigen * p;
            std::memcpy(out, r.data(), 12);
            std::memcpy(out + 12, in + 12, 12);
        }
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * kMeshes);
}
BENCHMARK(BM_EigenMatrixTimesVector);

void BM_Memcpy(benchmark::State& state)
{
    Source& s = TheSource();
    for (auto _ : state)
    {
        // Leaves out the 16 spare bytes, so the count matches what the other rows write.
        std::memcpy(s.out.data(), s.bytes.data(), size_t(kVertices) * kStride * kMeshes);
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * kMeshes);
}
BENCHMARK(BM_Memcpy);
} // namespace
