/*
 * Builds a small fixed hierarchy with a component of each kind that the bindings need, and returns
 * pointers to its parts. Child makes and parents each object below the root; BuildScene adds the
 * materials, the mesh and its blend shapes. The returned struct only points at the objects and
 * destroys nothing, so cleaning up is left to the caller.
 */
#pragma once
// The hierarchy curve-binding tests and the binding fuzz target bind against:
//   root (mesh renderer with two materials) / body (skinned mesh, blend shapes "Smile" and
//   "Blink") / arm;  root / lamp (light);  root / scripted (no component: the caller adds its
//   script).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

namespace BindingSceneTesting
{
inline Orvane::GameObject& Child(const char* name, Transform& parent, const char* component = nullptr)
{
    // The name list ends at the first null, so a null component leaves the object with just a
    // Transform.
    Orvane::GameObject& go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", component, nullptr);
    go.GetComponentTransform().SetParent(&parent, Transform::kLocalPositionStays);
    return go;
}

struct Scene
{
    Transform* root = nullptr;
    MeshRenderer* renderer = nullptr;
    Transform* body = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    Transform* arm = nullptr;
    Light* lamp = nullptr;
    Orvane::GameObject* scripted = nullptr;
};

inline Scene BuildScene(Orvane::Material* first, Orvane::Material* second)
{
    Scene scene;
    Orvane::GameObject& root =
        CreateGameObjectWithHideFlags("root", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    scene.root = &root.GetComponentTransform();
    scene.renderer = root.QueryComponent<MeshRenderer>();
    // The slots must exist before materials are assigned to indices 0 and 1.
    scene.renderer->SetMaterialCount(2);
    scene.renderer->SetMaterial(PPtr<Orvane::Material>(first), 0);
    scene.renderer->SetMaterial(PPtr<Orvane::Material>(second), 1);

    Orvane::GameObject& body = Child("body", *scene.root, "SkinnedMeshRenderer");
    scene.body = &body.GetComponentTransform();
    scene.skin = body.QueryComponent<SkinnedMeshRenderer>();
    // The mesh is produced directly and is reachable afterwards through the skinned renderer.
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f points[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    // Only the first vertex moves: at the frame's full weight of 100 it goes from (0, 0, 0) to (0,
    // 0, 1), while the other two stay put. Both shapes use these deltas, so they differ by name
    // and index alone.
    const Vector3f deltas[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    mesh.SetVertices(points, 3);
    AddBlendShapeFrame(mesh.GetWritableBlendShapeData(), "Smile", 100.0f, deltas, nullptr, nullptr, 3);
    AddBlendShapeFrame(mesh.GetWritableBlendShapeData(), "Blink", 100.0f, deltas, nullptr, nullptr, 3);
    scene.skin->SetMesh(&mesh);
    scene.arm = &Child("arm", *scene.body).GetComponentTransform();
    scene.lamp = Child("lamp", *scene.root, "Light").QueryComponent<Light>();
    scene.scripted = &Child("scripted", *scene.root);
    return scene;
}
} // namespace BindingSceneTesting
