// The cloth's face over a real cloth on a skinned grid: its settings, the flags typed as floats
// and the solver frequency typed as a flag, the vertex coefficients refused at the wrong length,
// the collider lists by instance ID with their null-list messages raised before the cloth is
// resolved, the one-argument fade, and a destroyed cloth raising.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/Testing/ClothGrid.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Physics/Cloth.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ClothScriptTests
{
using OrvaneEngine::ClothRef;
using OrvaneEngine::ClothSkinningCoefficient;
using OrvaneEngine::ClothSphereColliderPair;
using OrvaneEngine::SphereColliderRef;
using OrvaneEngine::Vector3;

// Adds the cloth builder to the shared physics fixture. The tests build their own cloth, so none
// depends on settings left by another.
class ClothFaceTest : public PhysicsScriptTesting::PhysicsScriptTest
{
protected:
    // A cloth on a skinned 4 × 4 grid.
    Orvane::Cloth& AddCloth()
    {
        Orvane::GameObject& go = CreateGameObject("flag", "Transform", "SkinnedMeshRenderer", nullptr);
        // The mesh is given to the renderer before the cloth is added, so the cloth has a grid to
        // build on from the start. A side of 4 gives 4 * 4 = 16 vertices, the count the list tests
        // rely on.
        go.QueryComponent<SkinnedMeshRenderer>()->SetMesh(&ClothGridTesting::MakeClothGrid(4, 0.1f));
        AddComponents(go, "Cloth", nullptr);
        return *go.QueryComponent<Orvane::Cloth>();
    }
};

TEST_F(ClothFaceTest, SettingsRoundTripAndTheOddlyTypedFlagsFollowTheirRules)
{
    Orvane::Cloth& native = AddCloth();
    const ClothRef cloth = ClothRef::From(&native);
    // The values differ from one another and are exact in a float, so equality holds and two
    // settings wired to the same field would show.
    cloth.set_damping(0.25f);
    cloth.set_friction(0.75f);
    cloth.set_bendingStiffness(0.5f);
    cloth.set_worldVelocityScale(0.125f);
    EXPECT_EQ(cloth.get_damping(), 0.25f);
    EXPECT_EQ(cloth.get_friction(), 0.75f);
    EXPECT_EQ(cloth.get_bendingStiffness(), 0.5f);
    EXPECT_EQ(cloth.get_worldVelocityScale(), 0.125f);
    cloth.set_externalAcceleration(Vector3(0, 0, 2));
    EXPECT_EQ(cloth.get_externalAcceleration().z, 2.0f);
    cloth.set_useGravity(false);
    EXPECT_FALSE(cloth.get_useGravity());

    cloth.set_useVirtualParticles(0.0f);
    EXPECT_EQ(cloth.get_useVirtualParticles(), 0.0f);
    // The flag is cleared first, so the 1 read back comes from this call. The 0.5 itself isn't
    // kept: the setter turns it into true and the getter turns true into 1.
    cloth.set_useVirtualParticles(0.5f);
    EXPECT_EQ(cloth.get_useVirtualParticles(), 1.0f) << "any value but 0 sets the flag";
    cloth.set_useContinuousCollision(0.0f);
    EXPECT_EQ(cloth.get_useContinuousCollision(), 0.0f);
    EXPECT_FALSE(native.GetUseContinuousCollision());

    // Setting this flag has no effect that a script can read: the getter still answers false.
    cloth.set_selfCollision(true);
    EXPECT_FALSE(cloth.get_selfCollision());
    // The flag is converted to a number on its way to the cloth, so true asks for a frequency of
    // 1, the lowest one accepted.
    cloth.set_solverFrequency(true);
    EXPECT_TRUE(cloth.get_solverFrequency());
    EXPECT_EQ(native.GetSolverFrequency(), 1u);
    {
        CapturedLog log;
        // False becomes 0, which is under the minimum. The cloth refuses it with its message and
        // keeps 1, so a script can't switch the frequency off this way.
        cloth.set_solverFrequency(false);
        EXPECT_EQ(log.Count("value must be greater than or equal to 1"), 1u) << log.Text();
    }
    EXPECT_EQ(native.GetSolverFrequency(), 1u);
    // 256 is 0x100 and its low byte is 0, so the getter answers false for a frequency that isn't
    // 0. The value is set natively because the script's setter can pass no more than 0 or 1.
    native.SetSolverFrequency(256);
    EXPECT_FALSE(cloth.get_solverFrequency()) << "only the low byte is read";
}

TEST_F(ClothFaceTest, CoefficientsOfTheWrongLengthAreRefusedAndTheRightLengthTaken)
{
    const ClothRef cloth = ClothRef::From(&AddCloth());
    std::vector<ClothSkinningCoefficient> coefficients = cloth.get_coefficients();
    // Asserted rather than expected, since the lines below index entry 3 and would read past the
    // end of a shorter list.
    ASSERT_EQ(coefficients.size(), 16u);
    EXPECT_EQ(cloth.get_vertices().size(), 16u);
    const float before = coefficients[3].maxDistance;
    // The list is one short, 15 for 16 vertices, and each of its entries is changed. If the setter
    // copied what fits before refusing, entry 3 would no longer equal the value saved above.
    std::vector<ClothSkinningCoefficient> shorter(coefficients.begin(), coefficients.end() - 1);
    for (ClothSkinningCoefficient& c : shorter)
        c.maxDistance = 0.25f;
    {
        CapturedLog log;
        cloth.set_coefficients(shorter);
        EXPECT_EQ(log.Count("Number of coefficients must match number of vertices!"), 1u) << log.Text();
    }
    EXPECT_EQ(cloth.get_coefficients()[3].maxDistance, before);
    // The same entry is changed in a list of full length, so the length is what separates the
    // refused call from the accepted one.
    coefficients[3].maxDistance = 0.25f;
    coefficients[3].collisionSphereDistance = 0.5f;
    cloth.set_coefficients(coefficients);
    EXPECT_EQ(cloth.get_coefficients()[3].maxDistance, 0.25f);
    EXPECT_EQ(cloth.get_coefficients()[3].collisionSphereDistance, 0.5f);
}

TEST_F(ClothFaceTest, ColliderListsGoByInstanceIdAndANullListRaisesFirst)
{
    Orvane::Cloth& native = AddCloth();
    const ClothRef cloth = ClothRef::From(&native);
    // The sphere's handle is made in two steps: the native collider gives a general collider
    // handle, and its wrapper is then taken by the typed one.
    const SphereColliderRef ball =
        SphereColliderRef(OrvaneEngine::ColliderRef::From(&AddSphere("ball", Vector3f(0, 0, 1), 0.2f)).GetWrapper());
    // A pair may hold a single sphere. Its second side is an empty handle, which is stored as ID 0
    // and must come back as an empty handle, not as an error.
    const ClothSphereColliderPair single(ball);
    EXPECT_EQ(single.get_first(), ball);
    EXPECT_FALSE(single.get_second());
    const std::vector<ClothSphereColliderPair> pairs = {single};
    // The list is passed by pointer, so a script's null list can be told apart from an empty one.
    cloth.set_sphereColliders(&pairs);
    ASSERT_EQ(native.GetSphereColliders().size(), 1u);
    EXPECT_EQ(native.GetSphereColliders()[0].second.GetInstanceID(), 0) << "a null collider is stored as 0";
    const std::vector<ClothSphereColliderPair> back = cloth.get_sphereColliders();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].get_first(), ball);
    EXPECT_FALSE(back[0].get_second());

    // With the cloth gone both checks can fail, so the text tells which one ran first: a null list
    // gives the message about the array, while a valid list gets past that check and raises the
    // plain exception for the cloth.
    DestroyObjectHighLevel(&native);
    // The list is checked before the (destroyed) cloth is resolved.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { cloth.set_sphereColliders(nullptr); }),
              "NullReferenceException: sphereColliders array is null");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { cloth.set_capsuleColliders(nullptr); }),
              "NullReferenceException: capsuleColliders array is null");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { cloth.set_sphereColliders(&pairs); }),
              "NullReferenceException: ");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)cloth.get_damping(); }),
              "NullReferenceException: ");
}

// What a script reaches by name: the lists as the face gives them, the wrong-length refusal and
// the null-list message ahead of the cloth's lookup.
TEST_F(ClothFaceTest, TheListsAreReachedThroughTheirInternalCalls)
{
    using Handle = OrvaneEngine::Object*;
    using Coefficients = std::vector<ClothSkinningCoefficient>;
    using Pairs = std::vector<ClothSphereColliderPair>;
    using Capsules = std::vector<OrvaneEngine::CapsuleColliderRef>;
    // The calls are fetched by the name a script binds to and take the object's handle as their
    // first argument, so this test goes around the methods of ClothRef.
    auto* vertices = LookupInternalCall<std::vector<Vector3>(Handle)>("OrvaneEngine.Cloth::get_vertices");
    auto* normals = LookupInternalCall<std::vector<Vector3>(Handle)>("OrvaneEngine.Cloth::get_normals");
    auto* getCoefficients = LookupInternalCall<Coefficients(Handle)>("OrvaneEngine.Cloth::get_coefficients");
    // The coefficients are taken by reference, so this call has no null-list case. The two
    // collider setters below take pointers and do.
    auto* setCoefficients =
        LookupInternalCall<void(Handle, const Coefficients&)>("OrvaneEngine.Cloth::set_coefficients");
    auto* getSpheres = LookupInternalCall<Pairs(Handle)>("OrvaneEngine.Cloth::get_sphereColliders");
    auto* setSpheres = LookupInternalCall<void(Handle, const Pairs*)>("OrvaneEngine.Cloth::set_sphereColliders");
    auto* getCapsules = LookupInternalCall<Capsules(Handle)>("OrvaneEngine.Cloth::get_capsuleColliders");
    auto* setCapsules = LookupInternalCall<void(Handle, const Capsules*)>("OrvaneEngine.Cloth::set_capsuleColliders");
    // Every pointer is checked before the first use, because calling one that wasn't found would
    // crash the test program instead of failing the test.
    ASSERT_TRUE(vertices && normals && getCoefficients && setCoefficients && getSpheres && setSpheres && getCapsules &&
                setCapsules);

    Orvane::Cloth& native = AddCloth();
    const ClothRef cloth = ClothRef::From(&native);
    const Handle self = cloth.GetWrapper();
    EXPECT_EQ(vertices(self).size(), 16u);
    // The number of normals is compared with what the handle's own method returns, so both routes
    // must agree whatever that number is.
    EXPECT_EQ(normals(self).size(), cloth.get_normals().size());
    Coefficients coefficients = getCoefficients(self);
    ASSERT_EQ(coefficients.size(), 16u);
    coefficients[5].maxDistance = 0.75f;
    {
        CapturedLog log;
        // Two entries are dropped, leaving 14, but the changed entry 5 is still among them. A
        // partial copy would therefore show as 0.75 in the check after the message.
        setCoefficients(self, Coefficients(coefficients.begin(), coefficients.end() - 2));
        EXPECT_EQ(log.Count("Number of coefficients must match number of vertices!"), 1u) << log.Text();
    }
    EXPECT_NE(getCoefficients(self)[5].maxDistance, 0.75f);
    setCoefficients(self, coefficients);
    EXPECT_EQ(getCoefficients(self)[5].maxDistance, 0.75f);

    const SphereColliderRef ball =
        SphereColliderRef(OrvaneEngine::ColliderRef::From(&AddSphere("ball", Vector3f(0, 0, 1), 0.2f)).GetWrapper());
    const Pairs pairs = {ClothSphereColliderPair(ball)};
    setSpheres(self, &pairs);
    ASSERT_EQ(getSpheres(self).size(), 1u);
    EXPECT_EQ(getSpheres(self)[0].get_first(), ball);
    // Setting the sphere list must not leak into the capsule list, which nothing has filled.
    EXPECT_TRUE(getCapsules(self).empty());

    DestroyObjectHighLevel(&native);
    // The order of the checks must be the same by name as through the handle: the null list is
    // reported although the cloth is already destroyed.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { setCapsules(self, nullptr); }),
              "NullReferenceException: capsuleColliders array is null");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)vertices(self); }), "NullReferenceException: ");
}

TEST_F(ClothFaceTest, FadingWithTheFlagAloneTakesHalfASecond)
{
    Orvane::Cloth& native = AddCloth();
    const ClothRef cloth = ClothRef::From(&native);
    // A fade out over 2 seconds comes first, so both stored values differ from the expected ones.
    // The 0.5 and the target of 1 must then come from the call with the flag alone, not from what
    // was there before.
    cloth.SetEnabledFading(false, 2.0f);
    cloth.SetEnabledFading(true);
    EXPECT_EQ(native.GetFadeTime(), 0.5f);
    EXPECT_EQ(native.GetTargetFade(), 1.0f);
    cloth.SetEnabledFading(false, 0.5f);
    // The time is read after a fade out and again after a fade in, both with 0.5 given, so the
    // direction of a fade must not alter its length.
    const float explicitTime = native.GetFadeTime();
    cloth.SetEnabledFading(true, 0.5f);
    EXPECT_EQ(native.GetFadeTime(), explicitTime);
    // The last fade was a fade in, so the cloth has to report itself enabled.
    EXPECT_TRUE(cloth.get_enabled());
    // Nothing is checked after this call; it shows that the method can be reached on a live cloth.
    cloth.ClearTransformMotion();
}
} // namespace ClothScriptTests
