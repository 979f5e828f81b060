// Skinned mesh renderers arrive in scenes and downloaded bundles: any bytes are read as one
// (streamed, byte-swapped, or checked against the class's own tree, optionally as version 1),
// then the renderer is bound to a skinned bar mesh with blend shapes, awakened, made visible,
// skinned for one frame on the recording device and its bounds taken. Quality, bounds, weights
// and bone references are outside input.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bit 3 own bones), then the data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SkinnedMeshRendererReadFuzz
{
// Eight vertices in two rows of bones, two blend-shape channels.
Mesh& BarMesh()
{
    static Mesh* mesh = []
    {
        auto* m = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> p, n;
        std::vector<BoneInfluence> w;
        for (int r = 0; r < 4; ++r)
            for (int x = 0; x < 2; ++x)
            {
                p.emplace_back(float(x), float(r), 0.0f);
                n.emplace_back(0.0f, 0.0f, 1.0f);
                w.push_back(BoneInfluence{{0.75f, 0.25f, 0, 0}, {r / 2, 1 - r / 2, 0, 0}});
            }
        const uint32_t tris[] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 4, 6, 5, 5, 6, 7};
        m->SetVertices(p.data(), 8);
        m->SetNormals(n.data(), 8);
        m->SetIndices(tris, 18, 0, kPrimitiveTriangles);
        m->SetBoneWeights(w.data(), 8);
        const Matrix4x4f poses[2];
        m->SetBindposes(poses, 2);
        std::vector<Vector3f> d(8);
        d[0] = Vector3f(0, 0, 1);
        AddBlendShapeFrame(m->GetWritableBlendShapeData(), "Smile", 100.0f, d.data(), nullptr, nullptr, 8);
        AddBlendShapeFrame(m->GetWritableBlendShapeData(), "Blink", 100.0f, d.data(), nullptr, nullptr, 8);
        return m;
    }();
    return *mesh;
}
} // namespace SkinnedMeshRendererReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SkinnedMeshRendererReadFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    Mesh& mesh = BarMesh();
    Orvane::GameObject& go =
        CreateGameObjectWithHideFlags("skin", true, 0, "Transform", "SkinnedMeshRenderer", nullptr);
    auto* renderer = go.QueryComponent<SkinnedMeshRenderer>();
    FuzzObjectReads::Read(*renderer, bytes, data[0] & 3, (data[0] & 4) != 0);
    std::vector<Orvane::GameObject*> bones;
    if ((data[0] & 8) != 0)
    {
        std::vector<PPtr<Transform>> own;
        for (int i = 0; i < 2; ++i)
        {
            bones.push_back(&CreateGameObjectWithHideFlags("bone", true, 0, "Transform", nullptr));
            bones.back()->GetComponentTransform().SetPosition(Vector3f(0, float(i), 1));
            own.emplace_back(&bones.back()->GetComponentTransform());
        }
        renderer->SetBones(own);
    }
    renderer->SetMesh(&mesh);
    renderer->AwakeFromLoad(kDidLoadFromDisk);
    renderer->RendererBecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNormal, nullptr);
    renderer->EndCurrentSkinningInstance();
    AABB bounds;
    renderer->GetSkinnedMeshLocalAABB(bounds);
    FuzzObjectReads::WriteBack(*renderer);
    DestroyObjectHighLevel(&go);
    for (Orvane::GameObject* bone : bones)
        DestroyObjectHighLevel(bone);
    device->ClearCalls();
    return 0;
}
