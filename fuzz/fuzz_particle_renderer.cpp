// Particle renderers arrive in scenes and bundles, and their meshes from anywhere: any bytes are
// read as the renderer (streamed, byte-swapped, or checked against the class's own tree,
// optionally as version 1), its mesh slots are pointed at meshes built from the input (strips
// shorter than three, several sub-meshes, vertices cut below what the indices name, zero to four
// texture-coordinate channels of one to four components, with or without normals, tangents and
// colours), and the renderer is awakened and its geometry built for a camera on the recording
// device, which sizes the chunk from the counts the scheduler returns and runs the jobs into
// it. The sanitizers catch a write outside the chunk or a read outside a mesh.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), the particle count byte, the
// mesh count byte (0-4), per mesh: vertex count, sub-mesh count (1-3), topology (0 triangles,
// otherwise strip), index count, the indices (one byte each, taken modulo the vertex count),
// the vertex count kept afterwards, the four texture-coordinate dimensions (two bits each) and
// a flag byte (bit 0 normals, bit 1 tangents, bit 2 colours); then the renderer's bytes.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleRendererFuzz
{
RecordingScreenManager gParticleScreen;

ParticleSystemParticle BlankRecord()
{
    ParticleSystemParticle r;
    r.position = r.velocity = r.animatedVelocity = r.initialVelocity = r.angularVelocity = Vector3f(0, 0, 0);
    r.axisOfRotation = Vector3f(0, 1, 0);
    r.rotation = Vector3f(0, 0, 0);
    r.size = 1.0f;
    r.color = ColorRGBA32(255, 255, 255, 255);
    r.randomSeed = 0;
    r.lifetime = r.startLifetime = 1.0f;
    r.emitAccumulator[0] = r.emitAccumulator[1] = 0.0f;
    return r;
}

void RegisterParticleRendererClasses()
{
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

Camera& ParticleCamera()
{
    static Camera* camera = []
    {
        gParticleScreen.width = 64;
        gParticleScreen.height = 64;
        SetScreenManager(&gParticleScreen);
        Orvane::GameObject& go = CreateGameObjectWithHideFlags("cam", true, 0, "Transform", "Camera", nullptr);
        go.GetComponentTransform().SetPosition(Vector3f(0, 0, -10));
        return static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }();
    return *camera;
}

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

Mesh* BuildMesh(Input& in)
{
    const uint32_t vertices = 1u + in.Byte();
    const int subMeshes = 1 + in.Byte() % 3;
    const GfxPrimitiveType topology = in.Byte() == 0 ? kPrimitiveTriangles : kPrimitiveTriangleStrip;
    const uint32_t indexCount = in.Byte();
    std::vector<uint16_t> indices(indexCount);
    for (uint16_t& index : indices)
        index = static_cast<uint16_t>(in.Byte() % vertices);
    const uint32_t kept = 1u + in.Byte() % vertices;
    const uint8_t dimensions = in.Byte();
    const uint8_t flags = in.Byte();

    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions(vertices), normals(vertices, Vector3f(0, 1, 0));
    for (uint32_t v = 0; v < vertices; ++v)
        positions[v] = Vector3f(float(v % 5) * 0.1f, float(v % 3) * 0.1f, float(v % 7) * 0.1f);
    mesh->SetVertices(positions.data(), vertices);
    if (flags & 1)
        mesh->SetNormals(normals.data(), vertices);
    if (flags & 2)
    {
        std::vector<Vector4f> tangents(vertices, Vector4f(1, 0, 0, -1));
        mesh->SetTangents(tangents.data(), vertices);
    }
    if (flags & 4)
    {
        std::vector<ColorRGBA32> colors(vertices, ColorRGBA32(10, 20, 30, 40));
        mesh->SetColors(colors.data(), vertices);
    }
    for (int c = 0; c < 4; ++c)
    {
        const int components = (dimensions >> (2 * c)) & 3;
        if (components == 0)
            continue;
        std::vector<float> uv(size_t(vertices) * size_t(components + 1), 0.25f);
        mesh->SetUv(c, uv.data(), components + 1, vertices);
    }
    mesh->SetSubMeshCount(subMeshes);
    for (int s = 0; s < subMeshes; ++s)
        mesh->SetIndices(indices.data(), indexCount, s, topology);
    // Fewer vertices afterwards: the indices may now name vertices past the end.
    if (kept < vertices)
        mesh->SetVertices(positions.data(), kept);
    return mesh;
}

void AddParticles(ParticleSystem& system, int count)
{
    std::vector<ParticleSystemParticle> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemParticle& r = records[static_cast<size_t>(i)];
        r = BlankRecord();
        r.position = Vector3f(float(i % 4), float(i % 3), float(i % 5));
        r.velocity = Vector3f(float(i % 2), 0, 1);
        r.rotation = Vector3f(0.1f * float(i), 0.2f, 0.3f * float(i));
        r.axisOfRotation = Vector3f(0, float(i % 2), 1);
        r.size = 0.25f + 0.1f * float(i % 4);
        r.color = ColorRGBA32(255, 128, 64, 255);
        r.randomSeed = static_cast<uint32_t>(i) * 2654435761u;
        r.lifetime = 1.0f;
        r.startLifetime = 2.0f;
    }
    system.GetParticles().AddParticles(records.data(), records.size(), Vector3f(0, 0, 0));
}
} // namespace ParticleRendererFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ParticleRendererFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&RegisterParticleRendererClasses);
    if (size < 3)
        return 0;
    Camera& camera = ParticleCamera();
    Input in{data, size};
    const uint8_t selector = in.Byte();
    const int particles = in.Byte() % 64;
    const int meshCount = in.Byte() % 5;
    std::vector<Mesh*> meshes;
    for (int k = 0; k < meshCount; ++k)
        meshes.push_back(BuildMesh(in));

    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + in.at, data + size);
    Orvane::GameObject& go = CreateGameObjectWithHideFlags("ps", true, 0, "Transform", "ParticleSystem", nullptr);
    auto& system = *go.QueryComponent<ParticleSystem>();
    system.Pause();
    system.Stop();
    if (selector & 8)
        system.GetParticles().SetUses3DRotation();
    auto& renderer = *go.QueryComponent<ParticleSystemRenderer>();
    FuzzObjectReads::Read(renderer, bytes, selector & 3, (selector & 4) != 0);
    renderer.SetGameObjectInternal(&go);
    for (int k = 0; k < meshCount; ++k)
        renderer.SetMesh(k, PPtr<Mesh>(meshes[static_cast<size_t>(k)]));
    renderer.CheckConsistency();
    renderer.AwakeFromLoad(kDidLoadFromDisk);
    AddParticles(system, particles);

    BaseRenderer* list[1] = {&renderer};
    ParticleSystem::RendererCullingOutputReady(list, 1, &camera);
    ChannelAssigns channels;
    for (int c = 0; c < 8; ++c)
        channels.Bind(c, c);
    BatchInstanceData instance;
    instance.renderer = &renderer;
    RenderMultipleMeshData batch;
    batch.instances = &instance;
    batch.instanceCount = 1;
    renderer.RenderMultiple(batch, channels);
    ParticleSystem::SyncJobs();

    FuzzObjectReads::WriteBack(renderer);
    DestroyObjectHighLevel(&go);
    for (Mesh* mesh : meshes)
        DestroySingleObject(mesh);
    device->EndGeometryJobFrame();
    device->ClearCalls();
    device->ClearDraws();
    return 0;
}
