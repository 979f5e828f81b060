// Decompressing a 10,000-vertex packed mesh (positions, normals, UVs, four-bone skin) beside
// meshoptimizer decoding the same vertices and indices, and a memcpy of the unpacked bytes.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// One lazily built scene feeds the three rows: a 100 x 100 grid whose channels are written twice,
// into an engine mesh that gets packed and into plain interleaved vertices for the baselines. Each
// row does its set-up, encoding included, before its timed loop, so only the decoding or copying
// is measured. All three report vertices as items, which makes their rates directly comparable.
// The vertex count is tied to the grid: the index and UV code spell out 100 and must change with
// it.
constexpr uint32_t kVertices = 10000;

// The unpacked vertex as meshoptimizer encodes it: the same channels, interleaved.
struct PlainVertex
{
    // Five tightly packed channels of 12, 12, 8, 16 and 16 bytes make 64 per vertex;
    // meshoptimizer's vertex codec needs a stride that is a multiple of 4 and at most 256.
    float position[3];
    float normal[3];
    float uv[2];
    float weight[4];
    int32_t bone[4];
};

struct Source
{
    std::vector<PlainVertex> vertices;
    std::vector<uint32_t> indices;
    CompressedMesh packed;
    Mesh* mesh = nullptr;

    Source()
    {
        // Must come before the mesh is produced, which needs its class registered.
        InitializeObjectModel(nullptr);
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> p(kVertices), n(kVertices);
        std::vector<Vector2f> uv(kVertices);
        std::vector<BoneInfluence> skin(kVertices);
        vertices.resize(kVertices);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            // b makes about one full turn per grid row (100 * 0.0628 = 6.28), while a keeps
            // winding over the whole mesh.
            const float a = float(i) * 0.01f, b = float(i % 100) * 0.0628f;
            p[i] = Vector3f(std::cos(a) * 2.0f, std::sin(b), float(i) * 0.001f);
            // Unit length for any b: 0.36 + 0.64 = 1.
            n[i] = Vector3f(std::cos(b) * 0.6f, std::sin(b) * 0.6f, 0.8f);
            uv[i] = Vector2f(float(i % 100) / 99.0f, float(i / 100) / 99.0f);
            // The weights sum to 1; bone indices may repeat within a vertex, as at i = 3, which
            // gives 3, 3, 3, 4.
            skin[i] = BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {int32_t(i % 30), int32_t(i % 7), 3, 4}};
            PlainVertex& v = vertices[i];
            std::memcpy(v.position, &p[i], 12);
            std::memcpy(v.normal, &n[i], 12);
            std::memcpy(v.uv, &uv[i], 8);
            std::memcpy(v.weight, skin[i].weight, 16);
            std::memcpy(v.bone, skin[i].boneIndex, 16);
        }
        mesh->SetVertices(p.data(), kVertices);
        mesh->SetNormals(n.data(), kVertices);
        mesh->SetUv(0, uv.data(), kVertices);
        for (uint32_t row = 0; row + 1 < 100; ++row)
            for (uint32_t col = 0; col + 1 < 100; ++col)
            {
                // Two triangles per cell: cell 0 gives 0, 1, 100 and 1, 101, 100. The 99 x 99
                // cells make 58,806 indices.
                const uint32_t q = row * 100 + col;
                indices.insert(indices.end(), {q, q + 1, q + 100, q + 1, q + 101, q + 100});
            }
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        mesh->SetBoneWeights(skin.data(), kVertices);
        // Packing reads the mesh, so it follows every channel and the indices.
        packed.Compress(*mesh, CompressedMesh::GetQuality(2));
    }
};

Source& TheSource()
{
    // Built by whichever row runs first, then shared.
    static Source s_Source;
    return s_Source;
}

void BM_Decompress(benchmark::State& state)
{
    Source& source = TheSource();
    Mesh& out = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    for (auto _ : state)
    {
        source.packed.Decompress(out);
        benchmark::DoNotOptimize(out.GetVertexData().GetDataPtr());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
    DestroySingleObject(&out);
}
BENCHMARK(BM_Decompress);

void BM_DecompressMeshoptBaseline(benchmark::State& state)
{
    Source& source = TheSource();
    std::vector<uint8_t> vertexBytes(meshopt_encodeVertexBufferBound(kVertices, sizeof(PlainVertex)));
    // The bound is a worst case; shrinking to the returned size matters because the decoder is
    // given the exact encoded length.
    vertexBytes.resize(meshopt_encodeVertexBuffer(vertexBytes.data(), vertexBytes.size(), source.vertices.data(),
                                                  kVertices, sizeof(PlainVertex)));
    std::vector<uint8_t> indexBytes(meshopt_encodeIndexBufferBound(source.indices.size(), kVertices));
    indexBytes.resize(
        meshopt_encodeIndexBuffer(indexBytes.data(), indexBytes.size(), source.indices.data(), source.indices.size()));
    std::vector<PlainVertex> vertices(kVertices);
    // 16-bit output suffices, since the highest index is 9,999.
    std::vector<uint16_t> indices(source.indices.size());
    for (auto _ : state)
    {
        meshopt_decodeVertexBuffer(vertices.data(), kVertices, sizeof(PlainVertex), vertexBytes.data(),
                                   vertexBytes.size());
        meshopt_decodeIndexBuffer(indices.data(), indices.size(), indexBytes.data(), indexBytes.size());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_DecompressMeshoptBaseline);

void BM_DecompressMemcpyFloor(benchmark::State& state)
{
    Source& source = TheSource();
    // 640,000 vertex bytes plus 117,612 for indices at 2 bytes each, matching what the
    // meshoptimizer row writes out.
    const size_t bytes = source.vertices.size() * sizeof(PlainVertex) + source.indices.size() * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_DecompressMemcpyFloor);
} // namespace
