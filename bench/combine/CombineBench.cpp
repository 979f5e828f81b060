// CombineMeshes of 100 instances of one 240-vertex mesh (positions, normals, tangents, colour,
// one UV set), without matrices, with rigid ones and with a non-uniform scale, beside memcpy of
// the vertex bytes it writes.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kVertices = 240;
constexpr int kInstances = 100;

struct Scene
{
    Mesh* source = nullptr;
    Mesh* target = nullptr;
    CombineInstances instances;
};

// Built on first use and shared by both benchmarks. The object model has to be initialised before
// any mesh is produced. The reference is mutable because the combine benchmark rewrites the
// transforms and the target mesh.
Scene& TheScene()
{
    static Scene s_Scene = []()
    {
        InitializeObjectModel(nullptr);
        Scene scene;
        auto produce = []()
        { return static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault)); };
        scene.source = produce();
        scene.target = produce();
        std::vector<Vector3f> p(kVertices), n(kVertices, Vector3f(0, 0, 1));
        std::vector<Vector4f> t(kVertices, Vector4f(1, 0, 0, 1));
        std::vector<ColorRGBA32> c(kVertices, ColorRGBA32(10, 20, 30, 255));
        std::vector<Vector2f> uv(kVertices);
        std::vector<uint16_t> indices;
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            // The vertices form a grid of 16 columns and 15 rows: vertex 35 lands at (3, 2, 0)
            // with UV (3/16, 2/16).
            p[i] = Vector3f(float(i % 16), float(i / 16), 0);
            uv[i] = Vector2f(float(i % 16) / 16, float(i / 16) / 16);
        }
        // Every four consecutive vertices give two triangles, so 240 vertices make 60 groups and
        // 360 indices. The unsigned literal widens the sum, so the bound check cannot wrap at 16
        // bits.
        for (uint16_t q = 0; q + 4u <= kVertices; q += 4)
            indices.insert(indices.end(), {q, uint16_t(q + 1), uint16_t(q + 2), uint16_t(q + 2), uint16_t(q + 3), q});
        scene.source->SetVertices(p.data(), kVertices);
        scene.source->SetNormals(n.data(), kVertices);
        scene.source->SetTangents(t.data(), kVertices);
        scene.source->SetColors(c.data(), kVertices);
        scene.source->SetUv(0, uv.data(), kVertices);
        scene.source->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        for (int i = 0; i < kInstances; ++i)
        {
            // All the instances refer to the one source mesh, so a combine covers 100 × 240 =
            // 24,000 vertices, which 16-bit indices can still address.
            CombineInstance instance;
            instance.mesh = scene.source;
            scene.instances.push_back(instance);
        }
        return scene;
    }();
    return s_Scene;
}

// Transforms: 0 none (matrices off), 1 rigid (a turn and a move, as static scenery mostly is),
// 2 with a non-uniform scale (directions renormalised per vertex).
void BM_CombineMeshes(benchmark::State& state)
{
    Scene& scene = TheScene();
    const int kind = static_cast<int>(state.range(0));
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    // The scene outlives a run, so the transforms are set afresh here, before timing, and no scale
    // is left over from an earlier kind. Kind 0 sets them too, but passes false for the matrices
    // below.
    for (size_t i = 0; i < scene.instances.size(); ++i)
        scene.instances[i].transform.SetTRS(Vector3f(float(i), 0, 0), turn,
                                            kind == 2 ? Vector3f(1, 2, 1) : Vector3f(1, 1, 1));
    for (auto _ : state)
    {
        CombineMeshes(scene.instances, *scene.target, true, kind != 0);
        benchmark::DoNotOptimize(scene.target->GetVertexData().GetDataPtr());
    }
    // The size is read after the loop, once the target holds the combined mesh, so the rate counts
    // bytes written, as the memcpy baseline does.
    state.SetBytesProcessed(int64_t(state.iterations()) * scene.target->GetVertexData().GetDataSize());
}
BENCHMARK(BM_CombineMeshes)->ArgName("transform")->Arg(0)->Arg(1)->Arg(2);

// The baseline: the source's vertex bytes copied once per instance into one block.
void BM_MemcpyVertexBytes(benchmark::State& state)
{
    Scene& scene = TheScene();
    const VertexData& source = scene.source->GetVertexData();
    const size_t bytes = source.GetDataSize();
    // Allocated once before timing, so the loop measures the copies alone.
    std::vector<uint8_t> out(bytes * kInstances);
    for (auto _ : state)
    {
        for (int i = 0; i < kInstances; ++i)
            std::memcpy(out.data() + size_t(i) * bytes, source.GetDataPtr(), bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_MemcpyVertexBytes);
} // namespace
