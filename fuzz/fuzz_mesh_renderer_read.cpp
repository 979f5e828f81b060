// Mesh filters and mesh renderers arrive in downloaded bundles: any bytes are read as one of
// them (streamed, byte-swapped, or checked against the class's own tree, optionally as version
// 1) on a game object that also carries the other, then awakened; the renderer's bounds are
// computed and it is drawn on the recording device, directly and through a render node. Mesh
// references, material lists and subset indices are outside input.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bit 3 the renderer rather than
// the filter, bits 4-7 the subset drawn), then the object's data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstddef>
#include <cstdint>

namespace MeshRendererReadFuzz
{
// Two sub-meshes, so healed and clamped subsets have something to choose from.
Mesh& MakeMesh()
{
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    mesh.SetVertices(p, 4);
    mesh.SetSubMeshCount(2);
    const uint16_t a[3] = {0, 1, 2};
    const uint16_t b[3] = {0, 2, 3};
    mesh.SetIndices(a, 3, 0, kPrimitiveTriangles);
    mesh.SetIndices(b, 3, 1, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}
} // namespace MeshRendererReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace MeshRendererReadFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    static Mesh& mesh = MakeMesh();

    Orvane::GameObject& go =
        CreateGameObjectWithHideFlags("fuzz", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    auto& filter = *static_cast<MeshFilter*>(go.QueryComponentExactTypeImplementation(MeshFilter::kClassID));
    auto& renderer = *static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
    filter.SetSharedMesh(&mesh);
    Orvane::Component& target =
        (data[0] & 8) != 0 ? static_cast<Orvane::Component&>(renderer) : static_cast<Orvane::Component&>(filter);
    FuzzObjectReads::Read(target, bytes, data[0] & 3, (data[0] & 4) != 0);
    // The stored attachment names some object of the bytes' own file; it stays on this one.
    target.SetGameObjectInternal(&go);
    target.AwakeFromLoad(kDidLoadFromDisk);

    AABB box;
    renderer.GetLocalAABB(box);
    renderer.GetWorldAABB(box);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    const int subset = data[0] >> 4;
    renderer.Render(subset, channels);
    {
        RenderNodeQueue queue;
        renderer.AddAsRenderNode(queue, -1, -1, 0);
        if (renderer.GetLastNodeIndex() >= 0)
        {
            const RenderNodeQueue::Node& node = queue.nodes[renderer.GetLastNodeIndex()];
            for (uint32_t slot = 0; slot < node.materialCount; ++slot)
                node.drawCallback(queue, renderer.GetLastNodeIndex(), channels, queue.GetSubset(0, int(slot)));
        }
    }
    FuzzObjectReads::WriteBack(target);
    DestroyObjectHighLevel(&go);
    device->ClearCalls();
    return 0;
}
