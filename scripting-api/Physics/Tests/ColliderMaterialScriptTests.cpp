// The collider's materials, the material asset and the mesh collider's faces over the real
// module: a collider's own material made once from the shared one and stored on it, null clearing
// the reference, the material's constructors, values, older spellings and refusals, and the mesh
// collider's mesh, convex flag and kept flag.
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Physics/Colliders.h"
#include "scripting-api/Physics/PhysicMaterial.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ColliderMaterialScriptTests
{
using OrvaneEngine::ColliderRef;
using OrvaneEngine::PhysicMaterial;
using OrvaneEngine::PhysicMaterialCombine;
using OrvaneEngine::Vector3;
using MaterialFaceTest = PhysicsScriptTesting::PhysicsScriptTest;

// Reading get_material can change the collider: while it has no copy of its own, the read makes
// one and puts it in the shared slot. The order of the reads matters, so get_sharedMaterial is
// checked against ice before the first get_material.
TEST_F(MaterialFaceTest, AColliderMakesItsOwnMaterialOnceAndKeepsIt)
{
    const ColliderRef collider = ColliderRef::From(&AddBox("crate", Vector3f(0, 0, 0)));
    const ColliderRef neighbour = ColliderRef::From(&AddBox("neighbour", Vector3f(3, 0, 0)));
    const PhysicMaterial ice("ice");
    ice.set_dynamicFriction(0.05f);
    collider.set_sharedMaterial(ice);
    neighbour.set_sharedMaterial(ice);
    EXPECT_EQ(collider.get_sharedMaterial(), ice);

    const PhysicMaterial own = collider.get_material();
    ASSERT_TRUE(own);
    EXPECT_NE(own, ice);
    EXPECT_EQ(own.get_name(), "ice (Instance)");
    EXPECT_EQ(own.get_dynamicFriction(), 0.05f) << "the copy starts from the shared values";
    EXPECT_EQ(collider.get_material(), own) << "the second read finds the same copy";
    EXPECT_EQ(collider.get_sharedMaterial(), own) << "the copy is stored on the collider";
    // The write goes through the copy, so own moves to 0.9 while ice stays at 0.05. The neighbour
    // still holds ice itself because its material has not been read yet; that read then makes a
    // second, separate copy.
    own.set_dynamicFriction(0.9f);
    EXPECT_EQ(ice.get_dynamicFriction(), 0.05f) << "the shared material is not touched";
    EXPECT_EQ(neighbour.get_sharedMaterial(), ice);
    EXPECT_NE(neighbour.get_material(), own) << "each collider has a copy of its own";

    // A wrapper around nullptr stands for no material and clears the slot. The next get_material
    // fills it again, so the cleared state has to be checked first.
    collider.set_sharedMaterial(PhysicMaterial(nullptr));
    EXPECT_FALSE(collider.get_sharedMaterial());
    // Without a material the copy is of the defaults.
    EXPECT_EQ(collider.get_material().get_name(), "Default (Instance)");
    // Assigning through set_material stores the given asset itself, so the shared getter returns
    // ice and not an instance of it.
    collider.set_material(ice);
    EXPECT_EQ(collider.get_sharedMaterial(), ice);
}

TEST_F(MaterialFaceTest, AMaterialIsMadeNamedAndKeepsItsOlderMembers)
{
    const PhysicMaterial unnamed;
    const PhysicMaterial rubber("rubber");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed.get_name(), "");
    EXPECT_EQ(rubber.get_name(), "rubber");
    EXPECT_EQ(rubber.get_dynamicFriction(), 0.6f) << "made at the defaults";

    rubber.set_bouncyness(0.3f);
    EXPECT_EQ(rubber.get_bounciness(), 0.3f);
    EXPECT_EQ(rubber.get_bouncyness(), 0.3f);
    rubber.set_staticFriction(0.7f);
    EXPECT_EQ(rubber.get_staticFriction(), 0.7f);
    for (PhysicMaterialCombine mode : {PhysicMaterialCombine::Multiply, PhysicMaterialCombine::Minimum,
                                       PhysicMaterialCombine::Maximum, PhysicMaterialCombine::Average})
    {
        rubber.set_frictionCombine(mode);
        rubber.set_bounceCombine(mode);
        EXPECT_EQ(rubber.get_frictionCombine(), mode);
        EXPECT_EQ(rubber.get_bounceCombine(), mode);
    }
    // These four setters accept their values and drop them. The non-zero input makes that visible,
    // since the getters still answer zero.
    rubber.set_frictionDirection(Vector3(1, 2, 3));
    rubber.set_frictionDirection2(Vector3(1, 0, 0));
    rubber.set_dynamicFriction2(0.5f);
    rubber.set_staticFriction2(0.5f);
    EXPECT_EQ(rubber.get_frictionDirection(), Vector3(0, 0, 0));
    EXPECT_EQ(rubber.get_frictionDirection2(), Vector3(0, 0, 0));
    EXPECT_EQ(rubber.get_dynamicFriction2(), 0.0f);
    EXPECT_EQ(rubber.get_staticFriction2(), 0.0f);
    {
        // Values out of range are replaced and logged once each: NaN becomes 0 and a bounciness of
        // 2 is clamped to 1. The earlier 0.6 and 0.3 do not survive.
        CapturedLog log;
        rubber.set_dynamicFriction(std::numeric_limits<float>::quiet_NaN());
        rubber.set_bounciness(2.0f);
        EXPECT_EQ(log.Count("Physics material rubber cannot have"), 2u) << log.Text();
    }
    EXPECT_EQ(rubber.get_dynamicFriction(), 0.0f);
    EXPECT_EQ(rubber.get_bounciness(), 1.0f);

    // The native half is destroyed while rubber keeps its wrapper, so a member that has to reach
    // the native material raises.
    DestroyObjectHighLevel(PhysicMaterial::NativeOrNull(rubber));
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)rubber.get_bounciness(); }),
              "NullReferenceException: ");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)rubber.get_staticFriction2(); }), "")
        << "the unbacked members resolve nothing";
}

TEST_F(MaterialFaceTest, AMeshColliderTakesItsMeshAndFlags)
{
    Orvane::GameObject& go = CreateGameObject("ground", "Transform", nullptr);
    AddComponents(go, "MeshCollider", nullptr);
    auto& native = *static_cast<::MeshCollider*>(go.QueryComponentExactTypeImplementation(::MeshCollider::kClassID));
    const OrvaneEngine::MeshColliderRef collider = OrvaneEngine::MeshColliderRef::From(&native);
    const OrvaneEngine::Mesh mesh;
    mesh.set_vertices({Vector3(-1, 0, -1), Vector3(1, 0, -1), Vector3(0, 0, 1)});
    // The winding decides which way the face points: the edges from vertex 0 are (1, 0, 2) and (2,
    // 0, 0), whose cross product (0, 4, 0) points up.
    mesh.set_triangles({0, 2, 1});
    collider.set_sharedMesh(mesh);
    EXPECT_EQ(collider.get_sharedMesh(), mesh);
    EXPECT_EQ(native.GetSharedMesh().GetInstanceID(), mesh.GetInstanceID());
    collider.set_convex(true);
    EXPECT_TRUE(collider.get_convex());
    collider.set_convex(false);
    EXPECT_FALSE(collider.get_convex());
    // The setter is accepted without effect, so the flag still reads true after false was written.
    collider.set_smoothSphereCollisions(false);
    EXPECT_TRUE(collider.get_smoothSphereCollisions());
    collider.set_sharedMesh(OrvaneEngine::Mesh(nullptr));
    EXPECT_FALSE(collider.get_sharedMesh());

    // The mesh is still alive here, so the exception from set_sharedMesh comes from the destroyed
    // collider and not from its argument.
    DestroyObjectHighLevel(&native);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)collider.get_convex(); }),
              "NullReferenceException: ");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { collider.set_sharedMesh(mesh); }),
              "NullReferenceException: ");
}
} // namespace ColliderMaterialScriptTests
