// Mesh::CreateMesh of a 10,000-vertex mesh (position, normal, uv: 32 bytes a vertex) with
// 30,000 triangle indices, both marked changed every iteration, against glBufferData of the
// same vertex and index bytes into two buffers of the same context, on Mesa's software driver.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/GlesBenchDevice.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Builds one GLES context and one indexed mesh on first use, then times two ways of sending that
// mesh's bytes to GL. Both rows take the scene from GetScene, so whichever runs first pays for
// construction before its timed loop, and the raw row reads the bytes the engine mesh holds. If
// the context fails to open, the scene's flag stays false and each row reports itself as skipped.
constexpr uint32_t kVertices = 10000;
constexpr uint32_t kIndices = 30000;

struct Scene : GlesBenchDevice
{
    Mesh* mesh = nullptr;
    GLuint raw[2] = {};
    bool ok = false;

    Scene()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        if (!OpenGlesDevice(64, 64))
            return;
        InitializeObjectModel(nullptr);
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions(kVertices), normals(kVertices, Vector3f(0, 0, 1));
        std::vector<Vector2f> uvs(kVertices);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            positions[i] = Vector3f(float(i % 100), float(i / 100), 0);
            uvs[i] = Vector2f(float(i % 100) / 100, float(i / 100) / 100);
        }
        std::vector<uint16_t> indices(kIndices);
        // 7919 shares no factor with 10,000, so the indices visit each vertex once before they
        // repeat, in a scattered order: 0, 7919, 5838, 3757. The largest product, 29,999 * 7919 =
        // 237,562,081, fits 32 bits, and an index of at most 9,999 fits 16.
        for (uint32_t i = 0; i < kIndices; ++i)
            indices[i] = static_cast<uint16_t>((i * 7919u) % kVertices);
        mesh->SetVertices(positions.data(), kVertices);
        mesh->SetNormals(normals.data(), kVertices);
        mesh->SetUv(0, uvs.data(), kVertices);
        mesh->SetIndices(indices.data(), kIndices, 0, kPrimitiveTriangles);
        mesh->CreateMesh();
        glGenBuffers(2, raw);
        // Set last, so a true flag means the mesh and both raw buffers exist.
        ok = true;
    }
    // The base class is destroyed after this body, so the device is still there for both
    // deletions. After a failed start mesh is null and neither branch runs.
    ~Scene()
    {
        if (mesh)
            DestroySingleObject(mesh);
        if (ok)
            glDeleteBuffers(2, raw);
    }
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void BM_MeshCreateMesh(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ok)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    const uint32_t allChannels = scene.mesh->GetAvailableChannels();
    for (auto _ : state)
    {
        scene.mesh->SetChannelsDirty(allChannels, true);
        scene.mesh->CreateMesh();
    }
    // The clock stopped when the loop ended, so this wait is not measured; it drains queued GL
    // work before the next row starts.
    scene.device->GetApi().glFinish();
    const VertexData& v = scene.mesh->GetVertexData();
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(v.GetDataSize() + scene.mesh->GetSharedMeshData().GetIndexByteCount()));
}
BENCHMARK(BM_MeshCreateMesh)->Unit(benchmark::kMicrosecond);

void BM_RawGlBufferData(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ok)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    const VertexData& v = scene.mesh->GetVertexData();
    const SharedMeshData& shared = scene.mesh->GetSharedMeshData();
    // Counts stream 0 alone, which is the whole vertex only while all three attributes share that
    // stream.
    const uint32_t vertexBytes = v.GetVertexCount() * v.GetStream(0).stride;
    for (auto _ : state)
    {
        glBindBuffer(GL_ARRAY_BUFFER, scene.raw[0]);
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, v.GetDataPtr(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.raw[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shared.GetIndexByteCount()), shared.GetIndexBytes(),
                     GL_STATIC_DRAW);
    }
    glFinish();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(vertexBytes + shared.GetIndexByteCount()));
}
BENCHMARK(BM_RawGlBufferData)->Unit(benchmark::kMicrosecond);
} // namespace
