#pragma once
// A real 3D world for the physics faces' tests: the dynamics classes registered, a physics
// manager in its slot, the physics module installed (mesh cooking and texture coordinates go
// through it), and helpers that place static and moving colliders and step the world.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace PhysicsScriptTesting
{
inline void RegisterPhysicsTestClasses()
{
    RegisterDynamicsClasses();
}

class PhysicsScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterPhysicsTestClasses);
        ScriptingApiTest::SetUp();
        physics = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        InitializePhysicsModule();
    }
    void TearDown() override
    {
        ScriptingApiTest::TearDown();
        CleanupPhysicsModule();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
    }

    // A static unit box (scaled by size) centred at the position, on the layer.
    BoxCollider& AddBox(const std::string& name, const Vector3f& position, const Vector3f& size = Vector3f(1, 1, 1),
                        int layer = 0)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        go.SetLayer(layer);
        go.GetComponentTransform().SetPosition(position);
        go.GetComponentTransform().SetLocalScale(size);
        AddComponents(go, "BoxCollider", nullptr);
        return *static_cast<BoxCollider*>(go.QueryComponentExactTypeImplementation(BoxCollider::kClassID));
    }
    // A static sphere of the radius centred at the position, on the layer.
    SphereCollider& AddSphere(const std::string& name, const Vector3f& position, float radius, int layer = 0)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        go.SetLayer(layer);
        go.GetComponentTransform().SetPosition(position);
        AddComponents(go, "SphereCollider", nullptr);
        auto& sphere =
            *static_cast<SphereCollider*>(go.QueryComponentExactTypeImplementation(SphereCollider::kClassID));
        sphere.SetRadius(radius);
        return sphere;
    }
    // A sphere of radius 0.5 on a body of the mass.
    Rigidbody& AddBody(const std::string& name, const Vector3f& position, float mass = 1.0f)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        go.GetComponentTransform().SetPosition(position);
        AddComponents(go, "Rigidbody", "SphereCollider", nullptr);
        auto& body = *static_cast<Rigidbody*>(go.QueryComponentExactTypeImplementation(Rigidbody::kClassID));
        body.SetMass(mass);
        return body;
    }
    // A static triangle-mesh collider at the position from local vertices, triangles and up to
    // two texture coordinate sets (empty for none).
    MeshCollider& AddMesh(const std::string& name, const Vector3f& position, const std::vector<Vector3f>& vertices,
                          const std::vector<uint16_t>& triangles, const std::vector<Vector2f>& uv0 = {},
                          const std::vector<Vector2f>& uv1 = {})
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.SetName((name + " mesh").c_str());
        const auto count = static_cast<uint32_t>(vertices.size());
        mesh.SetVertices(vertices.data(), count);
        if (!uv0.empty())
            mesh.SetUv(0, uv0.data(), count);
        if (!uv1.empty())
            mesh.SetUv(1, uv1.data(), count);
        mesh.SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kPrimitiveTriangles);
        Orvane::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        go.GetComponentTransform().SetPosition(position);
        AddComponents(go, "MeshCollider", nullptr);
        auto& collider = *static_cast<MeshCollider*>(go.QueryComponentExactTypeImplementation(MeshCollider::kClassID));
        collider.SetSharedMesh(&mesh);
        return collider;
    }
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            physics->FixedUpdate();
    }

    PhysicsManager* physics = nullptr;
};
} // namespace PhysicsScriptTesting
