// Legacy particle effects arrive in scenes and bundles: any bytes are read as an emitter
// (ellipsoid or mesh), an animator, a world collider and a renderer on one game object
// (streamed, byte-swapped, or checked against each class's own tree, optionally as stored by
// version 1), the mesh emitter's mesh is built from the input (strips shorter than three, all
// degenerate strips, or none at all), and the effect then runs 30 frames over a ground plane and
// draws once into the recording device. The emitter must never hold more than its cap, and the
// sanitizers catch a read outside the array, the mesh or the sheet.
// Input: a selector byte (bits 0-1 the read, bit 2 version 1, bit 3 the mesh emitter, bit 4 no
// mesh, bits 5-7 the render mode), a mesh: vertex count, topology (0 triangles, otherwise strip),
// index count and the indices (one byte each, modulo the vertex count); then four blocks, each a
// length byte (times 4) and that many bytes: the emitter, the animator, the collider, the renderer.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/Testing/RecordingRaycast.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LegacyParticlesFuzz
{
using FuzzRequire::Require;

RecordingScreenManager gLegacyScreen;
RecordingRaycast gLegacyGround;
TimeManager* gLegacyTime = nullptr;

Camera& LegacyCamera()
{
    static Camera* camera = []
    {
        gLegacyScreen.width = 64;
        gLegacyScreen.height = 64;
        SetScreenManager(&gLegacyScreen);
        gLegacyTime =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        gLegacyTime->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, gLegacyTime);
        SetRaycastInterface(&gLegacyGround);
        Orvane::GameObject& go = CreateGameObjectWithHideFlags("cam", true, 0, "Transform", "Camera", nullptr);
        go.GetComponentTransform().SetPosition(Vector3f(0, 2, -10));
        return static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }();
    return *camera;
}

struct LegacyInput
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    dynamic_array<uint8_t> Block()
    {
        const size_t length = std::min<size_t>(size_t(Byte()) * 4, size - std::min(at, size));
        dynamic_array<uint8_t> out;
        out.assign(data + at, data + at + length);
        at += length;
        return out;
    }
};

Mesh* BuildLegacyMesh(LegacyInput& in)
{
    const uint32_t vertices = 1u + in.Byte() % 64;
    const GfxPrimitiveType topology = in.Byte() == 0 ? kPrimitiveTriangles : kPrimitiveTriangleStrip;
    const uint32_t indexCount = in.Byte();
    std::vector<uint16_t> indices(indexCount);
    for (uint16_t& index : indices)
        index = static_cast<uint16_t>(in.Byte() % vertices);
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions(vertices), normals(vertices, Vector3f(0, 1, 0));
    for (uint32_t v = 0; v < vertices; ++v)
        positions[v] = Vector3f(float(v % 5) * 0.1f, 1.0f + float(v % 3) * 0.1f, float(v % 7) * 0.1f);
    mesh->SetVertices(positions.data(), vertices);
    mesh->SetNormals(normals.data(), vertices);
    mesh->SetIndices(indices.data(), indexCount, 0, topology);
    return mesh;
}
} // namespace LegacyParticlesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LegacyParticlesFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&RegisterParticlesLegacyClasses);
    if (size < 2)
        return 0;
    Camera& camera = LegacyCamera();
    LegacyInput in{data, size};
    const uint8_t selector = in.Byte();
    const bool useMesh = (selector & 8) != 0;
    Mesh* mesh = BuildLegacyMesh(in);
    const dynamic_array<uint8_t> emitterBytes = in.Block();
    const dynamic_array<uint8_t> animatorBytes = in.Block();
    const dynamic_array<uint8_t> colliderBytes = in.Block();
    const dynamic_array<uint8_t> rendererBytes = in.Block();

    Orvane::GameObject& go = CreateGameObjectWithHideFlags(
        "legacy", true, 0, "Transform", useMesh ? "MeshParticleEmitter" : "EllipsoidParticleEmitter",
        "ParticleAnimator", "WorldParticleCollider", "ParticleRenderer", nullptr);
    go.GetComponentTransform().SetPosition(Vector3f(0, 1, 0));
    auto& emitter = *go.QueryComponent<ParticleEmitter>();
    const int read = selector & 3;
    const bool versionOne = (selector & 4) != 0;
    Object* parts[4] = {&emitter, go.QueryComponent<ParticleAnimator>(), go.QueryComponent<WorldParticleCollider>(),
                        go.QueryComponent<ParticleRenderer>()};
    const dynamic_array<uint8_t>* blocks[4] = {&emitterBytes, &animatorBytes, &colliderBytes, &rendererBytes};
    for (int k = 0; k < 4; ++k)
    {
        auto& component = *static_cast<Orvane::Component*>(parts[k]);
        FuzzObjectReads::Read(component, *blocks[k], read, versionOne);
        component.SetGameObjectInternal(&go);
        component.CheckConsistency();
        component.AwakeFromLoad(kDidLoadFromDisk);
    }
    if (useMesh && (selector & 16) == 0)
        static_cast<MeshParticleEmitter&>(emitter).m_Mesh = mesh;
    else if (useMesh)
        static_cast<MeshParticleEmitter&>(emitter).m_Mesh = PPtr<Mesh>();

    gLegacyTime->ResetTime(true);
    gLegacyTime->SetCaptureFramerate(30);
    const int emitterID = emitter.GetInstanceID();
    for (int frame = 0; frame < 30; ++frame)
    {
        gLegacyTime->Update();
        ParticleEmitter::UpdateAllParticleSystems();
        // Autodestruct may have queued the object; it stays until the delayed calls run.
        auto* alive = dynamic_object_cast<ParticleEmitter>(Object::IDToPointer(emitterID));
        Require(alive != nullptr); // autodestruct only queues the object
        Require(alive->GetParticleCount() <= kMaxParticleCount);
    }
    auto& renderer = *go.QueryComponent<ParticleRenderer>();
    renderer.SetRenderMode((selector >> 5) % 6);
    renderer.UpdateTransformInfo();
    GetRenderManager().SetCurrentCamera(&camera);
    ChannelAssigns channels;
    for (int c = 0; c < 4; ++c)
        channels.Bind(c, c);
    renderer.Render(0, channels);
    GetRenderManager().SetCurrentCamera(nullptr);

    for (Object* part : parts)
        FuzzObjectReads::WriteBack(*part);
    DestroyObjectHighLevel(&go);
    DestroySingleObject(mesh);
    gLegacyGround.calls.clear();
    device->ClearCalls();
    device->ClearDraws();
    // One input is one frame of the device: its chunks are free again.
    static uint32_t s_Frame = 0;
    device->SwapDynamicVBOBuffers(++s_Frame);
    return 0;
}
