// The rigid body: its settings and their edge cases, mass distribution, constraints, kinematic
// motion, forces in their modes, explosions, teleports, root motion and the constant force.
#include "Platform/Physics3D/KitHooks.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <functional>

namespace RigidbodyTests
{
namespace
{
using namespace PhysicsTesting;
using namespace physx;

// Class 324: a fixed-update script of the default order that notes its turn in the call log.
class FixedScript : public Behaviour
{
    ORVANE_DECLARE_OBJECT(FixedScript, Behaviour, 324, "FixedScript")
public:
    // The list node points back to the script, which is how the behaviour manager reaches it.
    FixedScript(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    // Writes into the same log as the kit's calls, so a test can read from one list whether a
    // force came before the script.
    void FixedUpdate() override { kit::LogCall("script"); }
    void AddToManager() override { GetFixedBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { BaseBehaviourManager::RemoveBehaviour(m_Node); }

private:
    BehaviourListNode m_Node;
};
ORVANE_IMPLEMENT_OBJECT(FixedScript, false)

void RegisterRigidbodyTestClasses()
{
    RegisterInitializeClassCallback(FixedScript::kClassID, &FixedScript::RegisterClass, nullptr, nullptr, nullptr);
}

class RigidbodyTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which starts the object model and reads this pointer
        // while it registers the classes.
        s_ExtraPhysicsTestClasses = &RegisterRigidbodyTestClasses;
        PhysicsTest::SetUp();
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        // Reset after the base TearDown, so that other fixtures start without the extra class.
        s_ExtraPhysicsTestClasses = nullptr;
    }
    // A unit box body (box collider) at the position.
    Rigidbody& Body(const Vector3f& position, const char* collider = "BoxCollider")
    {
        Orvane::GameObject& go = CreateGameObject("Body", "Transform", "Rigidbody", collider, nullptr);
        // Placed after creation: the transform's change notice carries the position to the body.
        go.GetComponentTransform().SetPosition(position);
        return ObjectModelTesting::Get<Rigidbody>(go);
    }
    void Floor()
    {
        Orvane::GameObject& go = CreateGameObject("Floor", "Transform", "BoxCollider", nullptr);
        go.GetComponentTransform().SetPosition(Vector3f(0, -0.5f, 0));
        // Height 1 around a centre at y = -0.5 puts the top of the floor at y = 0.
        ObjectModelTesting::Get<BoxCollider>(go).SetSize(Vector3f(40, 1, 40));
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            manager->FixedUpdate();
    }
};

TEST_F(RigidbodyTest, SettingsEdgeCases)
{
    Rigidbody& body = Body(Vector3f(0, 5, 0));
    // The reference is used down to the end of the test, so none of the calls in between may
    // replace the actor.
    PxRigidDynamic& actor = *body.GetActor();

    // The same kinematic value: no rebuild, no wake-up.
    callLog->Clear();
    body.SetIsKinematic(false);
    EXPECT_EQ(callLog->Count("PxRigidDynamic::wakeUp"), 0);

    // Mass clamps; NaN is refused.
    struct MassCase
    {
        float set, stored;
    };
    // The order counts: NaN comes last and must leave the 3 stored by the case before it. Values
    // out of range are clamped without the message; only NaN logs it.
    for (const MassCase& c : {MassCase{0.0f, 1e-7f}, MassCase{2e9f, 1e9f}, MassCase{3.0f, 3.0f}, MassCase{NAN, 3.0f}})
    {
        CapturedLog log;
        body.SetMass(c.set);
        EXPECT_EQ(body.GetMass(), c.stored) << c.set;
        EXPECT_EQ(log.Contains("must be finite"), std::isnan(c.set)) << log.Text();
    }

    // A tensor with a zero component logs and is not taken, but the tensor is explicit now.
    const Vector3f tensor = body.GetInertiaTensor();
    {
        CapturedLog log;
        // A zero in y alone is enough to refuse the whole tensor.
        body.SetInertiaTensor(Vector3f(1, 0, 1));
        EXPECT_TRUE(log.Contains("Inertia tensor must be larger then zero in all coordinates."));
    }
    EXPECT_EQ(body.GetInertiaTensor(), tensor);
    EXPECT_FALSE(body.GetImplicitTensor());
    // From mass 3 to 6 a computed tensor of the unit cube would double from 0.5 to 1 on each axis.
    // The explicit one stays, while the mass still reaches the actor.
    body.SetMass(6.0f);
    EXPECT_EQ(body.GetInertiaTensor(), tensor) << "an explicit tensor survives a mass change";
    EXPECT_EQ(actor.getMass(), 6.0f);

    // Clearing a constraint wakes the body; setting one does not.
    body.Sleep();
    // The body must be asleep first, or neither half of this check would say anything about
    // waking.
    body.SetConstraints(kFreezePositionX);
    EXPECT_TRUE(body.IsSleeping());
    body.SetConstraints(0);
    EXPECT_FALSE(body.IsSleeping());

    // The gravity flag is read from the actor, also after a reset.
    body.SetUseGravity(false);
    EXPECT_FALSE(body.GetUseGravity());
    // Reset has to undo the setting in the actor too, since that is where the flag is read from;
    // mass and angular drag return to 1 and 0.05.
    body.Reset();
    EXPECT_TRUE(body.GetUseGravity());
    EXPECT_EQ(actor.getActorFlags() & PxActorFlag::eDISABLE_GRAVITY, 0);
    EXPECT_EQ(body.GetMass(), 1.0f);
    EXPECT_EQ(body.GetAngularDrag(), 0.05f);
}

TEST_F(RigidbodyTest, AnAllTriggerBodyGetsAUnitTensorAndItsCentreAtTheOrigin)
{
    Rigidbody& body = Body(Vector3f(0, 0, 0));
    auto& box = ObjectModelTesting::Get<BoxCollider>(body.GetGameObject());
    box.SetCenter(Vector3f(0, 2, 0));
    box.SetSize(Vector3f(1, 2, 3));
    // The sizes differ so that the computed tensor cannot be mistaken for the fallback: for mass 1
    // it is (4 + 9) / 12, (1 + 9) / 12 and (1 + 4) / 12, about 1.08, 0.83 and 0.42.
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 2, 0));
    EXPECT_NE(body.GetInertiaTensor(), Vector3f(1, 1, 1));
    // A trigger does not count towards the mass, so the body is left without a shape to compute
    // from and takes the fallback values.
    box.SetIsTrigger(true);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 0, 0));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1, 1, 1));
}

// A finite but huge size once overflowed the volume to infinity, the density to 0 and the mass
// to NaN, and the body's pose was NaN after one step (a fuzz finding from a loaded sphere radius).
TEST_F(RigidbodyTest, HugeShapesKeepTheMassAndAFiniteTensor)
{
    struct Case
    {
        const char* collider;
        std::function<void(Orvane::GameObject&)> size;
        bool clamped; // the inertia leaves the float range
    };
    // The float limit is about 3.4e38. A sphere's inertia is 0.4 * m * r^2: with mass 2 and radius
    // 1e15 that is 8e29 and fits, although the volume, about 4e45, does not; radius 1.1e24 gives
    // about 1e48 and is clamped. The box gives 2 * 2e40 / 12, about 3.3e39, also past the limit.
    const Case cases[] = {
        {"SphereCollider", [](Orvane::GameObject& go) { ObjectModelTesting::Get<SphereCollider>(go).SetRadius(1.1e24f); },
         true},
        {"SphereCollider", [](Orvane::GameObject& go) { ObjectModelTesting::Get<SphereCollider>(go).SetRadius(1e15f); },
         false},
        {"BoxCollider",
         [](Orvane::GameObject& go) { ObjectModelTesting::Get<BoxCollider>(go).SetSize(Vector3f(1e20f, 1e20f, 1e20f)); },
         true},
        {"CapsuleCollider",
         [](Orvane::GameObject& go) {
             ObjectModelTesting::Get<CapsuleCollider>(go).SetRadius(1e30f);
             ObjectModelTesting::Get<CapsuleCollider>(go).SetHeight(3e30f);
         },
         true},
        // Radius plus half height pass the float limit: the bounds once came out infinite.
        {"CapsuleCollider",
         [](Orvane::GameObject& go) {
             ObjectModelTesting::Get<CapsuleCollider>(go).SetRadius(3e38f);
             ObjectModelTesting::Get<CapsuleCollider>(go).SetHeight(3.4e38f);
         },
         true},
        // A huge negative radius: height minus twice the radius once overflowed to an infinite
        // half height, and the simulated capsule made the pose NaN.
        {"CapsuleCollider",
         [](Orvane::GameObject& go) {
             ObjectModelTesting::Get<CapsuleCollider>(go).SetRadius(-1.7e38f);
             ObjectModelTesting::Get<CapsuleCollider>(go).SetHeight(7.6e22f);
         },
         true},
    };
    for (const Case& c : cases)
    {
        // A new body for each case, destroyed at the end of the loop, so that one huge shape does
        // not meet the next.
        Rigidbody& body = Body(Vector3f(0, 0, 0), c.collider);
        // Set before the resize, so the resize has to work out the tensor for a mass of 2 and
        // leave that mass as it is.
        body.SetMass(2.0f);
        // Opened before the resize, because the message comes while the new size is taken in.
        CapturedLog log;
        c.size(body.GetGameObject());
        EXPECT_EQ(log.Contains("too large for their mass properties"), c.clamped) << c.collider;
        EXPECT_FLOAT_EQ(body.GetMass(), 2.0f) << c.collider;
        const Vector3f tensor = body.GetInertiaTensor();
        // A moment far below the others may round to 0 (infinite inertia about that axis).
        EXPECT_TRUE(IsFinite(tensor) && tensor.x >= 0.0f && tensor.y >= 0.0f && tensor.z >= 0.0f &&
                    tensor.x + tensor.y + tensor.z > 0.0f)
            << c.collider << " " << tensor.x << " " << tensor.y << " " << tensor.z;
        const AABB bounds = body.GetGameObject().QueryComponent<Collider>()->GetBounds();
        EXPECT_TRUE(IsFinite(bounds.GetCenter()) && IsFinite(bounds.GetExtent())) << c.collider;
        // A torque on all three axes makes the step use every part of the inertia, so a NaN or
        // infinity in it would reach the pose checked below.
        body.AddTorque(Vector3f(1, 2, 3));
        manager->FixedUpdate();
        EXPECT_TRUE(IsFinite(body.GetPosition()) && IsFinite(body.GetVelocity())) << c.collider;
        EXPECT_TRUE(std::isfinite(body.GetRotation().x) && std::isfinite(body.GetRotation().w)) << c.collider;
        DestroyObjectHighLevel(&body.GetGameObject(), true);
    }
}

TEST_F(RigidbodyTest, AnExplicitCentreOfMassSurvivesAMassChange)
{
    Rigidbody& body = Body(Vector3f(0, 0, 0));
    // Setting the centre makes it explicit. The mass change then recomputes the tensor about this
    // point instead of moving the centre back to the cube's middle.
    body.SetCenterOfMass(Vector3f(0, 1, 0));
    body.SetMass(3.0f);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 1, 0));
    // A unit cube of mass 3 about a point one unit above its centre: 3/6 + 3 * 1 on x and z.
    EXPECT_NEAR(body.GetInertiaTensor().x, 3.5f, 1e-5f);
    // The shift runs along y, so the y axis still passes through the cube's centre and only 3/6
    // remains.
    EXPECT_NEAR(body.GetInertiaTensor().y, 0.5f, 1e-5f);
    EXPECT_NEAR(body.GetInertiaTensor().z, 3.5f, 1e-5f);
    body.ResetCenterOfMass();
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0, 0, 0));
}

TEST_F(RigidbodyTest, AFrozenAxisKeepsItsPositionAndVelocity)
{
    Floor();
    Rigidbody& body = Body(Vector3f(1.5f, 0.5f, 0));
    body.SetConstraints(kFreezePositionX | kFreezeRotation);
    for (int i = 0; i < 100; ++i)
    {
        // The same force on both axes: z shows that it is strong enough to move the body, so the
        // standstill on x is due to the constraint.
        body.AddForce(Vector3f(20, 0, 20));
        manager->FixedUpdate();
        // Exact comparisons, since a frozen axis must not drift and be corrected afterwards. They
        // run after each step and stop at the first one that breaks the rule.
        ASSERT_EQ(body.GetVelocity().x, 0.0f) << i;
        ASSERT_EQ(body.GetGameObject().GetComponentTransform().GetPosition().x, 1.5f) << i;
    }
    EXPECT_GT(body.GetPosition().z, 1.0f) << "the free axis moved";
    // The absolute value is taken because a quaternion and its negation are the same rotation.
    EXPECT_NEAR(std::fabs(Dot(body.GetRotation(), Quaternionf::identity)), 1.0f, 1e-5f) << "no rotation";
}

TEST_F(RigidbodyTest, AnAnimatedKinematicBodyMovesOnlyByItsTarget)
{
    Rigidbody& body = Body(Vector3f(0, 3, 0));
    body.SetIsKinematic(true);
    Transform& transform = body.GetGameObject().GetComponentTransform();
    // The transform moves silently and the change is then reported by hand, so the test chooses
    // the bits that the body sees.
    transform.SetPositionWithoutNotification(Vector3f(2, 3, 0));
    body.TransformChanged(0x10 | 3);
    EXPECT_EQ(body.GetPosition(), Vector3f(0, 3, 0)) << "no teleport";
    PxTransform target;
    // The body has not moved but the actor holds a target, so the change was taken as a motion to
    // carry out in the next step. That lets it push what is in its way, which a teleport would
    // not.
    ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
    EXPECT_EQ(target.p, PxVec3(2, 3, 0));
    // The step brings the body onto the target exactly.
    manager->FixedUpdate();
    EXPECT_EQ(body.GetPosition(), Vector3f(2, 3, 0));
    // Without the animation bit the body is placed at once.
    transform.SetPositionWithoutNotification(Vector3f(4, 3, 0));
    body.TransformChanged(3);
    EXPECT_EQ(body.GetPosition(), Vector3f(4, 3, 0));
}

TEST_F(RigidbodyTest, AKinematicBoxPushesADynamicBox)
{
    Floor();
    Rigidbody& pusher = Body(Vector3f(-2, 0.5f, 0));
    pusher.SetIsKinematic(true);
    Rigidbody& pushed = Body(Vector3f(0, 0.5f, 0));
    for (int i = 1; i <= 100; ++i)
    {
        // 0.03 per step is 1.5 m/s. The faces start 1 m apart, so contact begins after about 33
        // steps, and the last target is -2 + 3 = 1.
        pusher.MovePosition(Vector3f(-2.0f + 0.03f * i, 0.5f, 0));
        manager->FixedUpdate();
    }
    EXPECT_NEAR(pusher.GetPosition().x, 1.0f, 1e-4f);
    // With the pusher's centre at 1 its front face is at 1.5, and without overlap the pushed
    // centre would be at 2 or beyond. The bound leaves room for some penetration in the contact.
    EXPECT_GT(pushed.GetPosition().x, 1.5f);
}

TEST_F(RigidbodyTest, DeactivationOutsideDestructionMovesTheBodyOutOfTheScene)
{
    Rigidbody& body = Body(Vector3f(0, 0, 0));
    PxRigidDynamic* first = body.GetActor();
    // This kind goes first, while the actor is still the one from creation, so that the pointer
    // can show that nothing was rebuilt.
    body.Deactivate(Orvane::kWillDestroyGameObjectDeactivate);
    EXPECT_EQ(body.GetActor(), first) << "a hierarchy being destroyed makes no new actor";
    body.Deactivate(Orvane::kNormalDeactivate);
    // After a normal deactivation the body still has an actor, but one outside any scene. It is
    // not compared with `first`, as it may be a new one.
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_FALSE(body.IsInScene());
    EXPECT_EQ(body.GetActor()->getScene(), nullptr);
}

TEST_F(RigidbodyTest, WithoutAnActorEveryOperationStoresOrAnswersItsMembers)
{
    // Produced on its own, without a game object, so there is no actor behind it.
    auto& body = *ObjectTransferTesting::Produce<Rigidbody>();
    // Each entry must get by without an actor. Reset stands last on purpose: it puts the members
    // back to their defaults, which the checks after the loop rely on.
    const std::vector<std::function<void()>> calls = {
        [&] { body.SetMass(2.0f); },
        [&] { body.SetDrag(0.5f); },
        [&] { body.SetAngularDrag(0.25f); },
        [&] { body.SetUseGravity(false); },
        [&] { body.SetIsKinematic(true); },
        [&] { body.SetConstraints(kFreezeRotation); },
        [&] { body.SetCollisionDetectionMode(1); },
        [&] { body.SetDetectCollisions(false); },
        [&] { body.SetCenterOfMass(Vector3f(1, 0, 0)); },
        [&] { body.SetInertiaTensor(Vector3f(1, 1, 1)); },
        [&] { body.SetInertiaTensorRotation(Quaternionf::identity); },
        [&] { body.SetSolverIterationCount(4); },
        [&] { body.SetSleepThreshold(0.1f); },
        [&] { body.SetMaxAngularVelocity(3.0f); },
        [&] { body.SetDensity(2.0f); },
        [&] { body.SetVelocity(Vector3f(1, 0, 0)); },
        [&] { body.SetAngularVelocity(Vector3f(1, 0, 0)); },
        [&] { body.SetPosition(Vector3f(1, 0, 0)); },
        [&] { body.SetRotation(Quaternionf::identity); },
        [&] { body.MovePosition(Vector3f(1, 0, 0)); },
        [&] { body.MoveRotation(Quaternionf::identity); },
        [&] { body.AddForce(Vector3f(1, 0, 0)); },
        [&] { body.AddTorque(Vector3f(1, 0, 0)); },
        [&] { body.AddExplosionForce(1.0f, Vector3f(0, 0, 0), 1.0f, 0.0f); },
        [&] { body.Sleep(); },
        [&] { body.WakeUp(); },
        [&] { body.ApplyConstraints(); },
        [&] { body.UpdateMassDistribution(); },
        [&] { body.Reset(); },
    };
    for (const auto& call : calls)
        call();
    EXPECT_EQ(body.GetMass(), 1.0f) << "the reset without an actor writes the members";
    EXPECT_TRUE(body.GetUseGravity());
    // Velocity, position, sleep state and iteration count have no stored setting to answer from,
    // so the values set above are gone and neutral ones come back.
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_EQ(body.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(body.GetSolverIterationCount(), 0);
    // Mass and drag are kept in members, so they read back without an actor.
    body.SetMass(4.0f);
    body.SetDrag(0.5f);
    EXPECT_EQ(body.GetMass(), 4.0f);
    EXPECT_EQ(body.GetDrag(), 0.5f);
}

TEST_F(RigidbodyTest, StoredSettingsReadBackAndOldFreezeRotationBecomesConstraints)
{
    auto& source = *ObjectTransferTesting::Produce<Rigidbody>();
    // Gives all settings a defined start; the four below then differ from the defaults, so a field
    // lost on the way would show.
    source.Reset();
    source.SetMass(2.5f);
    source.SetDrag(0.1f);
    source.SetConstraints(kFreezePositionY | kFreezeRotationZ);
    source.SetCollisionDetectionMode(2);
    ObjectTransferTesting::ExpectRoundTripsAllWays<Rigidbody>(
        source, [] { return ObjectTransferTesting::Produce<Rigidbody>(); },
        [](Rigidbody& read)
        {
            EXPECT_EQ(read.GetMass(), 2.5f);
            EXPECT_EQ(read.GetDrag(), 0.1f);
            EXPECT_EQ(read.GetConstraints(), kFreezePositionY | kFreezeRotationZ);
            EXPECT_EQ(read.GetCollisionDetectionMode(), 2);
        });
    for (bool freeze : {true, false})
    {
        TypeTree old;
        ObjectTransferTesting::GenerateObjectTree(source, old);
        // Lowering the version of the root node makes the tree pass for the older layout. The node
        // for the constraints is then turned into the single bool which that layout had in its
        // place.
        old.GetNode(0).m_Version = 1;
        TypeTreeIterator node = ObjectTransferTesting::FindNode(old.Root(), "m_Constraints");
        ASSERT_FALSE(node.IsNull());
        old.AssignNameString(node, "m_FreezeRotation");
        old.AssignTypeString(node, "bool");
        old.GetNode(node.GetIndex()).m_ByteSize = 1;
        // The old stream: the bool where the constraints were, padded to four bytes.
        dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
        // The constraints are taken to start 8 bytes before the end, with one four-byte value
        // after them. A field added behind them in the stream would move this offset.
        const size_t at = bytes.size() - 8;
        bytes[at] = freeze ? 1 : 0;
        auto& read = *ObjectTransferTesting::Produce<Rigidbody>();
        // The reader matches the stream by the old tree, not by the present layout, and turns the
        // bool into constraints.
        ObjectTransferTesting::SafeReadObject(read, old, bytes);
        // False must give 0: the source's own constraints, still set when the stream was written,
        // must not shine through.
        EXPECT_EQ(read.GetConstraints(), freeze ? kFreezeRotation : 0) << freeze;
    }
}

// ---- Forces and motion ----

TEST_F(RigidbodyTest, ForceModesReachTheKitAsForceOrImpulseScaledByTheMass)
{
    Rigidbody& body = Body(Vector3f(0, 5, 0));
    // A mass other than 1, so that scaled values differ from unscaled ones in the log.
    body.SetMass(2.0f);
    struct Case
    {
        bool torque;
        int mode;
        const char* call;
    };
    // For forces, modes 2 and 5 multiply by the mass, 1 2 3 becoming 2 4 6, and go on as modes 1
    // and 0. Torques keep their values and have the mode translated instead, 2 to 2 and 5 to 3.
    // The numbers 3, 4 and 7 are not known modes and fall back to 0 without scaling.
    const Case cases[] = {
        {false, 0, "PxRigidDynamic::addForce 1 2 3 mode 0"}, {false, 1, "PxRigidDynamic::addForce 1 2 3 mode 1"},
        {false, 2, "PxRigidDynamic::addForce 2 4 6 mode 1"}, {false, 3, "PxRigidDynamic::addForce 1 2 3 mode 0"},
        {false, 4, "PxRigidDynamic::addForce 1 2 3 mode 0"}, {false, 5, "PxRigidDynamic::addForce 2 4 6 mode 0"},
        {false, 7, "PxRigidDynamic::addForce 1 2 3 mode 0"}, {true, 0, "PxRigidDynamic::addTorque 1 2 3 mode 0"},
        {true, 2, "PxRigidDynamic::addTorque 1 2 3 mode 2"}, {true, 5, "PxRigidDynamic::addTorque 1 2 3 mode 3"},
        {true, 7, "PxRigidDynamic::addTorque 1 2 3 mode 0"},
    };
    for (const Case& c : cases)
    {
        callLog->Clear();
        if (c.torque)
            body.AddTorque(Vector3f(1, 2, 3), c.mode);
        else
            body.AddForce(Vector3f(1, 2, 3), c.mode);
        EXPECT_EQ(callLog->Count(c.call), 1) << c.call;
    }
    // A force of acceleration 5 on mass 2 doubles the velocity change of the same force.
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(0, 0, 0));
    // Mode 5 is independent of the mass: 10 reaches the kit as 20, divided by mass 2 is 10 again,
    // and over 0.02 s that gives 0.2.
    body.AddForce(Vector3f(10, 0, 0), 5);
    manager->FixedUpdate();
    EXPECT_NEAR(body.GetVelocity().x, 10.0f * 0.02f, 1e-4f);
}

TEST_F(RigidbodyTest, ZeroForcesAndKinematicBodiesAreLeftAlone)
{
    Rigidbody& body = Body(Vector3f(0, 5, 0));
    // Asleep, so that a force which got through would also show by waking the body.
    body.Sleep();
    callLog->Clear();
    body.AddForce(Vector3f(0, 0, 0));
    // Negative zero has another bit pattern but compares equal to zero, so it must be dropped as
    // well.
    body.AddForce(Vector3f(-0.0f, 0, 0));
    body.AddTorque(Vector3f(0, -0.0f, 0));
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(callLog->Count("PxRigidDynamic::add"), 0);
    // A kinematic body does not respond to forces, so even a nonzero one stops before the kit.
    body.SetIsKinematic(true);
    body.AddForce(Vector3f(1, 0, 0));
    EXPECT_EQ(callLog->Count("PxRigidDynamic::add"), 0);
    CapturedLog log;
    // Dynamic again, so that the calls below are stopped by the check for finite values and not by
    // the kinematic state.
    body.SetIsKinematic(false);
    body.AddForce(Vector3f(NAN, 0, 0));
    body.AddTorque(Vector3f(0, INFINITY, 0));
    EXPECT_EQ(log.Count("must be finite"), 2u);
    EXPECT_EQ(callLog->Count("PxRigidDynamic::add"), 0);
}

TEST_F(RigidbodyTest, ExplosionDirectionAndFalloff)
{
    // The unit box at the origin reaches 0.5 on each axis, and the distances below are measured to
    // its surface: a centre at z = 5 is 4.5 away.
    Rigidbody& body = Body(Vector3f(0, 0, 0));
    struct Case
    {
        Vector3f centre;
        float radius, upwards;
        const char* force; // the linear part the kit receives
    };
    const Case cases[] = {
        // Inside the bounds: from the centre towards the centre of mass, applied at the centre.
        {Vector3f(0.3f, 0, 0), 10.0f, 0.0f, "addForce -100 0 0 mode 0"},
        // On the centre of mass: straight up.
        {Vector3f(0, 0, 0), 10.0f, 0.0f, "addForce 0 100 0 mode 0"},
        // Radius 0: the full force however far.
        {Vector3f(0, 0, 50.5f), 0.0f, 0.0f, "addForce 0 0 -100 mode 0"},
        // Linear falloff: 1 - 4.5 / 9 of the force.
        {Vector3f(0, 0, 5), 9.0f, 0.0f, "addForce 0 0 -50 mode 0"},
        // Lowered by the modifier: from (0, -4, 0) to the nearest point (0, -0.5, 0), straight up;
        // the falloff from the true centre, 0.5 away: 1 - 0.5 / 10.
        {Vector3f(0, -1, 0), 10.0f, 3.0f, "addForce 0 95 0 mode 0"},
    };
    for (const Case& c : cases)
    {
        callLog->Clear();
        // No step runs between the cases, so the body stays at the origin and the distances hold
        // for all of them.
        body.AddExplosionForce(100.0f, c.centre, c.radius, c.upwards);
        EXPECT_EQ(callLog->Count(std::string("PxRigidDynamic::") + c.force), 1) << c.force;
        body.SetVelocity(Vector3f(0, 0, 0));
    }
}

TEST_F(RigidbodyTest, RotationsMustBeUnitQuaternions)
{
    Rigidbody& body = Body(Vector3f(0, 0, 0));
    struct Case
    {
        Quaternionf q;
        bool accepted;
    };
    // The length may be slightly off: 1.005 passes and 1.02 does not, so the limit lies between
    // them. A zero quaternion and NaN are refused too.
    const Case cases[] = {{Quaternionf(0, 0, 0, 0), false},
                          {Quaternionf(0, 0, 0, 1.005f), true},
                          {Quaternionf(0, 0, 0, 1.02f), false},
                          {Quaternionf(NAN, 0, 0, 1), false},
                          {Quaternionf(0, 0.6f, 0, 0.8f), true}};
    for (const Case& c : cases)
    {
        // Each case starts from the identity, so a refused value shows by leaving it in place.
        body.SetRotation(Quaternionf::identity);
        CapturedLog log;
        body.SetRotation(c.q);
        EXPECT_EQ(log.Contains("Rotation quaternions must be unit length."), !c.accepted) << c.q.w;
        EXPECT_EQ(body.GetRotation() == Quaternionf::identity, !c.accepted || c.q == Quaternionf::identity) << c.q.w;
    }
}

TEST_F(RigidbodyTest, MovePositionKeepsInterpolationAndSetPositionDisablesIt)
{
    Rigidbody& body = Body(Vector3f(0, 0, 0));
    body.SetInterpolation(kInterpolate);
    ASSERT_NE(body.GetInterpolationInfo(), nullptr);
    // Cleared by hand, so that the checks see what the two moves do and not what the set-up left
    // behind.
    body.GetInterpolationInfo()->disabled = 0;
    body.MovePosition(Vector3f(1, 0, 0));
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 0);
    // The new position can be read at once, without a step.
    EXPECT_EQ(body.GetPosition(), Vector3f(1, 0, 0));
    body.SetPosition(Vector3f(2, 0, 0));
    // A direct placement is a jump, and a blend across it would show poses the body never had.
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 1);
}

TEST_F(RigidbodyTest, RootMotionWithFullGravityWeightKeepsTheVerticalVelocity)
{
    Rigidbody& body = Body(Vector3f(0, 10, 0));
    body.SetVelocity(Vector3f(0, -3, 0));
    time->SetFixedDeltaTime(0.02f);
    RootMotionData motion;
    // The y part is there to be ignored: with a gravity weight of 1 the vertical velocity comes
    // from the body, while x is taken from the motion.
    motion.deltaPosition = Vector3f(0.1f, 0.5f, 0);
    motion.targetRotation = Quaternionf::identity;
    motion.gravityWeight = 1.0f;
    callLog->Clear();
    body.ApplyRootMotionBuiltin(&motion);
    EXPECT_TRUE(motion.didApply);
    EXPECT_EQ(callLog->Count("PxRigidDynamic::addForce"), 0) << "no gravity-cancelling force";
    // The motion is a distance for one frame; times the inverse of the frame time it becomes a
    // velocity.
    const float s = time->GetInvDeltaTime();
    EXPECT_NEAR(body.GetVelocity().x, 0.1f * s, 1e-4f);
    EXPECT_EQ(body.GetVelocity().y, -3.0f);
    // Applied once only.
    body.SetVelocity(Vector3f(0, 0, 0));
    body.ApplyRootMotionBuiltin(&motion);
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 0));
}

TEST_F(RigidbodyTest, TheConstantForceRunsBeforeDefaultOrderScriptsAndNeedsABody)
{
    Orvane::GameObject& go = CreateGameObject("Pushed", "Transform", "Rigidbody", "BoxCollider", "ConstantForce",
                                              "FixedScript", nullptr);
    auto& constant = ObjectModelTesting::Get<ConstantForce>(go);
    constant.m_Force = Vector3f(0, 1, 0);
    constant.m_Torque = Vector3f(0, 0, 2);
    // Drops the calls made while the object was created.
    callLog->Clear();
    // Runs the fixed-update behaviours alone, without a physics step, so the log holds what they
    // send to the kit.
    GetFixedBehaviourManager().Update();
    const std::vector<std::string>& lines = callLog->Lines();
    const auto force = std::find(lines.begin(), lines.end(), "PxRigidDynamic::addForce 0 1 0 mode 0");
    const auto script = std::find(lines.begin(), lines.end(), "script");
    // Both must be found before they are compared, since a missing line gives the end iterator,
    // which would make the order meaningless.
    ASSERT_NE(force, lines.end());
    ASSERT_NE(script, lines.end());
    EXPECT_LT(force, script);
    EXPECT_EQ(callLog->Count("PxRigidDynamic::addTorque 0 0 2 mode 0"), 1);

    // The component requirements add a body with the constant force; one attached directly,
    // as a damaged scene could hold it, has none.
    Orvane::GameObject& lonely = CreateGameObject("Lonely", "Transform", nullptr);
    auto* orphan = ObjectTransferTesting::Produce<ConstantForce>();
    // Attached by the internal call, which does not add required components, and therefore woken
    // by hand in the next line.
    Orvane::GameObject::AddComponentInternal(lonely, orphan);
    orphan->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Makes sure of the premise: with a body present, the message below would have no cause.
    ASSERT_EQ(lonely.QueryComponentExactTypeImplementation(Rigidbody::kClassID), nullptr);
    CapturedLog log;
    GetFixedBehaviourManager().Update();
    // One message for one update. The first object still runs its constant force here, but it has
    // a body and adds none.
    EXPECT_EQ(log.Count("ConstantForce requires a Rigidbody component, but non is present."), 1u);
    // A body added later is used from the next step on.
    AddComponent(lonely, "Rigidbody");
    ObjectModelTesting::Get<ConstantForce>(lonely).m_Force = Vector3f(3, 0, 0);
    callLog->Clear();
    // The body is found although it came after the component woke, so the lookup is not settled
    // once at the start. The force 3 0 0 differs from the first object's 0 1 0, so the match
    // belongs to this one.
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(callLog->Count("PxRigidDynamic::addForce 3 0 0 mode 0"), 1);
}
} // namespace
} // namespace RigidbodyTests
