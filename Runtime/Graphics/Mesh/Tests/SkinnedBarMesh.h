#pragma once
// The skinned test bar: `rows` pairs of vertices at x = left and right, y = 0, step, 2 step, ...,
// normals along `normalZ` on z; rows below `split` follow bone 0, the others bone 1; two bind
// poses, the second `secondBindPose`. Without skin the mesh has neither weights nor poses.
// `MakeSkinnedBarRig` puts a renderer over such a mesh with two bone transforms at the origin.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <vector>

namespace SkinnedBarTesting
{
struct BarShape
{
    int rows = 4;
    float left = 0.0f, right = 1.0f, step = 1.0f, split = 2.0f, normalZ = 1.0f;
    Matrix4x4f secondBindPose;
    bool skin = true;
};

// A bar 0.25 wide from y = 0 to 0.8 in 9 rows facing -z: rows below 0.4 follow bone 0 at the
// origin, the others bone 1 at (0, 0.4), whose bind pose is the inverse of that place.
inline BarShape ArmShape()
{
    BarShape shape;
    shape.rows = 9;
    shape.left = -0.125f;
    shape.right = 0.125f;
    shape.step = 0.1f;
    shape.split = 0.39f;
    shape.normalZ = -1.0f;
    shape.secondBindPose.SetTranslate(Vector3f(0, -0.4f, 0));
    return shape;
}

inline Mesh& MakeSkinnedBar(const BarShape& shape)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> p, n;
    std::vector<BoneInfluence> w;
    std::vector<uint32_t> tris;
    for (int r = 0; r < shape.rows; ++r)
        for (int x = 0; x < 2; ++x)
        {
            const float y = shape.step * float(r);
            p.emplace_back(x == 0 ? shape.left : shape.right, y, 0.0f);
            n.emplace_back(0.0f, 0.0f, shape.normalZ);
            w.push_back(BoneInfluence{{1, 0, 0, 0}, {y < shape.split ? 0 : 1, 0, 0, 0}});
        }
    for (int r = 0; r + 1 < shape.rows; ++r)
    {
        const uint32_t a = uint32_t(2 * r);
        tris.insert(tris.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    const uint32_t count = static_cast<uint32_t>(p.size());
    mesh.SetVertices(p.data(), count);
    mesh.SetNormals(n.data(), count);
    mesh.SetIndices(tris.data(), static_cast<uint32_t>(tris.size()), 0, kPrimitiveTriangles);
    if (shape.skin)
    {
        mesh.SetBoneWeights(w.data(), count);
        const Matrix4x4f poses[2] = {Matrix4x4f::identity, shape.secondBindPose};
        mesh.SetBindposes(poses, 2);
    }
    return mesh;
}

struct SkinnedBarRig
{
    SkinnedMeshRenderer* renderer;
    Transform* bones[2];
};

// Without `withBones` the renderer is left to find bones elsewhere (an animator's skeleton).
inline SkinnedBarRig MakeSkinnedBarRig(Mesh& mesh, bool withBones = true)
{
    Orvane::GameObject& go =
        CreateGameObjectWithHideFlags("skin", true, 0, "Transform", "SkinnedMeshRenderer", nullptr);
    SkinnedBarRig rig{go.QueryComponent<SkinnedMeshRenderer>(), {nullptr, nullptr}};
    std::vector<PPtr<Transform>> bones;
    for (Transform*& bone : rig.bones)
    {
        bone = &CreateGameObjectWithHideFlags("bone", true, 0, "Transform", nullptr).GetComponentTransform();
        bones.emplace_back(bone);
    }
    if (withBones)
        rig.renderer->SetBones(bones);
    rig.renderer->SetMesh(&mesh);
    return rig;
}
} // namespace SkinnedBarTesting
