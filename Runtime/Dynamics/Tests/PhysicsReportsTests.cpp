// The manager's reports: trigger, contact and joint-break events injected into the kit's fetch
// (and, at the end, made by Bullet) become the engine's messages in their order, to the objects
// the rules name, with the trigger stay maps kept between steps.
#include "Platform/Physics3D/PxJoint.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace PhysicsReportsTests
{
namespace
{
using namespace PhysicsTesting;
using namespace physx;

// One delivered message. Only OnCollision fills `collision`; for trigger and joint-break messages
// it stays default-constructed, so tests read it only from contact lines.
struct Heard
{
    // Trigger lines have the whole form. A collision line stops after the message name, and a
    // joint-break line ends with the force in place of the other object.
    std::string line; // "object: message other"
    Collision collision;
};
// Shared by every receiver, so its order is the delivery order across all objects and not just
// within one of them.
std::vector<Heard> s_Heard;
// Called from an OnTriggerStay, once per message.
std::function<void(Orvane::Component&)> s_OnStay;

// Class 324: records every report message its object receives; its supported messages are
// `mask` (0x200 asks for trigger stays, 1 for every contact report).
class ReportReceiver : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(ReportReceiver, Orvane::Component, 324, "ReportReceiver")
public:
    ReportReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    // Both places that write `mask`, Make and SetMask, call SetSupportedMessagesDirty straight
    // after, so the object asks for this value again. A new write to `mask` needs the same call.
    int CalculateSupportedMessages() override { return mask; }
    // With 0 the object still hears enter, exit and joint-break messages; the bits matter for the
    // stays.
    int mask = 0;

    static void OnCollider(void* receiver, int messageID, MessageData& data)
    {
        // The cast holds because InitializeClass registers these handlers under this class's own
        // ID, so the receiver passed in is a ReportReceiver.
        auto& self = *static_cast<ReportReceiver*>(receiver);
        auto* other = reinterpret_cast<Collider*>(data.data);
        const char* name = Orvane::GameObject::GetMessageHandler().MessageIDToName(messageID);
        s_Heard.push_back({std::string(self.GetGameObject().GetName()) + ": " + name + " " +
                               (other != nullptr ? other->GetGameObject().GetName() : "none"),
                           {}});
        // The line is recorded before the callback runs, so a stay whose callback disables
        // colliders is itself still counted.
        if (std::string(name) == "OnTriggerStay" && s_OnStay)
            s_OnStay(self);
    }
    static void OnCollision(void* receiver, int messageID, MessageData& data)
    {
        auto& self = *static_cast<ReportReceiver*>(receiver);
        const auto& collision = *reinterpret_cast<const Collision*>(data.data);
        const char* name = Orvane::GameObject::GetMessageHandler().MessageIDToName(messageID);
        // The record is copied, so a test can inspect it after the step has returned. The collider
        // and body pointers inside the copy still refer to the live objects.
        s_Heard.push_back({std::string(self.GetGameObject().GetName()) + ": " + name, collision});
    }
    static void OnBreak(void* receiver, int, MessageData& data)
    {
        auto& self = *static_cast<ReportReceiver*>(receiver);
        // std::to_string writes a float with six decimals, so a force of 5 is heard as "5.000000".
        s_Heard.push_back(
            {std::string(self.GetGameObject().GetName()) + ": OnJointBreak " + std::to_string(data.GetFloat()), {}});
    }
    // The last argument of each registration names the payload type, and it has to agree with what
    // the handler reads: a Collider pointer, a Collision pointer or a float. Changing one without
    // the other makes the handler misread `data`.
    static void InitializeClass()
    {
        for (MessageIdentifier* message : {&kEnterTrigger, &kStayTrigger, &kExitTrigger})
            Orvane::GameObject::RegisterMessageHandler(kClassID, *message, &OnCollider, Collider::kClassID);
        for (MessageIdentifier* message : {&kEnterContact, &kStayContact, &kExitContact})
            Orvane::GameObject::RegisterMessageHandler(kClassID, *message, &OnCollision, MessageIdentifier::kCollision);
        Orvane::GameObject::RegisterMessageHandler(kClassID, kJointBreak, &OnBreak, MessageIdentifier::kFloat);
    }
};
ORVANE_IMPLEMENT_OBJECT(ReportReceiver, false)

void RegisterReportTestClasses()
{
    RegisterInitializeClassCallback(ReportReceiver::kClassID, &ReportReceiver::RegisterClass,
                                    &ReportReceiver::InitializeClass, nullptr, nullptr);
}

// A kit joint whose user data is an engine component and whose force is fixed.
struct TestJoint : PxJoint
{
    // Chosen for a whole-number length: sqrt(3*3 + 4*4 + 0*0) = 5, the value the joint test
    // expects in the message.
    PxVec3 force{3.0f, 4.0f, 0.0f};
    void getConstraintForce(PxVec3& linear, PxVec3& angular) const override
    {
        linear = force;
        // Zero torque, so the reported number can come from the linear part alone.
        angular = PxVec3();
    }
};

// Tests build objects with Make, queue events through the kit's inject functions, then call Step,
// in which the manager delivers them. What was heard is compared as text through Lines.
class PhysicsReportsTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, so that ReportReceiver can be registered before Make adds
        // it by name.
        s_ExtraPhysicsTestClasses = &RegisterReportTestClasses;
        PhysicsTest::SetUp();
        s_Heard.clear();
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        s_ExtraPhysicsTestClasses = nullptr;
        s_Heard.clear();
        // The callback may capture a finished test's locals by reference, so it must be gone
        // before another test sends a stay.
        s_OnStay = nullptr;
    }
    // A game object with a receiver and the named components, under the parent, at a position.
    Orvane::GameObject& Make(const char* name, Transform* parent, const Vector3f& position, const char* first,
                             const char* second = nullptr, int mask = 0)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = go.GetComponentTransform();
        // `position` is local to the parent: a child made at (0, 0, 0) under a parent at (0, 5, 0)
        // sits at world height 5.
        if (parent != nullptr)
            transform.SetParent(parent, Transform::kLocalPositionStays);
        transform.SetLocalPosition(position);
        AddComponents(go, "ReportReceiver", nullptr);
        // The mask is in place before a Rigidbody or collider is added, so those components never
        // exist on the object under a different mask.
        ObjectModelTesting::Get<ReportReceiver>(go).mask = mask;
        go.SetSupportedMessagesDirty();
        // The component list ends at its first null, so leaving out `second` adds just `first`.
        // With `first` null the object has only its transform and receiver.
        if (first != nullptr)
            AddComponents(go, first, second, nullptr);
        return go;
    }
    template<class T>
    static T& Get(Orvane::GameObject& go)
    {
        return ObjectModelTesting::Get<T>(go);
    }
    // Changes the mask of an object that may already be part of a touching pair, which is how the
    // stay test turns stays on midway.
    static void SetMask(Orvane::GameObject& go, int mask)
    {
        Get<ReportReceiver>(go).mask = mask;
        go.SetSupportedMessagesDirty();
    }
    // Queues one trigger event as the kit would report it; nothing is heard until Step. The
    // argument order matters: the first collider is the trigger side, whichever of the two is
    // marked as a trigger. Both colliders need their shapes already created.
    void Trigger(Collider& trigger, Collider& other, PxU16 status, PxU8 flags = 0)
    {
        PxTriggerPair pair;
        pair.triggerShape = trigger.GetShape();
        // Actors are read from the shapes, so a pair can't name an actor that doesn't own its
        // shape.
        pair.triggerActor = trigger.GetShape()->getActor();
        pair.otherShape = other.GetShape();
        pair.otherActor = other.GetShape()->getActor();
        pair.status = status;
        pair.flags = flags;
        physx::testing::InjectTrigger(*GetDynamicsScene(), pair);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const Heard& heard : s_Heard)
            lines.push_back(heard.line);
        return lines;
    }
    void Step() { manager->FixedUpdate(); }
};

using LineList = std::vector<std::string>;

// The trigger side's object hears first. Then comes the other collider's body, or its own object
// if it has no body. A solid child is spoken for by its parent's body and hears nothing itself,
// while a child that is also a trigger hears too, after the body.
TEST_F(PhysicsReportsTest, TriggerMessagesReachTheTriggerSideTheBodyAndATriggerOnAnotherObjectOnce)
{
    struct Case
    {
        const char* what;
        bool childIsTrigger;
        // Decides both the argument order given to Trigger and, negated, whether the zone is a
        // trigger. In the third case the zone is therefore solid, and the parent hears as the body
        // of the trigger side.
        bool childIsTriggerSide;
        LineList expected;
    };
    const Case cases[] = {
        {"zone trigger, child trigger on a body", true, false,
         {"zone: OnTriggerEnter child", "parent: OnTriggerEnter zone", "child: OnTriggerEnter zone"}},
        {"zone trigger, child solid on a body", false, false,
         {"zone: OnTriggerEnter child", "parent: OnTriggerEnter zone"}},
        {"child trigger on a body is the trigger side", true, true,
         {"child: OnTriggerEnter zone", "zone: OnTriggerEnter child", "parent: OnTriggerEnter zone"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Orvane::GameObject& parent = Make("parent", nullptr, Vector3f(0, 5, 0), "Rigidbody");
        Orvane::GameObject& child = Make("child", &parent.GetComponentTransform(), Vector3f(0, 0, 0), "BoxCollider");
        Orvane::GameObject& zone = Make("zone", nullptr, Vector3f(10, 0, 0), "BoxCollider");
        Get<BoxCollider>(child).SetIsTrigger(c.childIsTrigger);
        Get<BoxCollider>(zone).SetIsTrigger(!c.childIsTriggerSide);
        // Drops anything heard while the objects were built or the previous case was torn down.
        s_Heard.clear();
        if (c.childIsTriggerSide)
            Trigger(Get<BoxCollider>(child), Get<BoxCollider>(zone), PxPairFlag::eNOTIFY_TOUCH_FOUND);
        else
            Trigger(Get<BoxCollider>(zone), Get<BoxCollider>(child), PxPairFlag::eNOTIFY_TOUCH_FOUND);
        Step();
        EXPECT_EQ(Lines(), c.expected);
        DestroyObjectHighLevel(&parent);
        DestroyObjectHighLevel(&zone);
        // Runs a step between cases so the manager is done with the destroyed pair before new
        // objects with the same names appear.
        Step();
    }
}

TEST_F(PhysicsReportsTest, FoundAndLostInOneStepSendEnterBeforeExitToBothSides)
{
    Orvane::GameObject& ball = Make("ball", nullptr, Vector3f(0, 5, 0), "Rigidbody", "SphereCollider");
    Orvane::GameObject& wall = Make("wall", nullptr, Vector3f(3, 0, 0), "BoxCollider");
    Orvane::GameObject& zone = Make("zone", nullptr, Vector3f(-3, 0, 0), "BoxCollider");
    Get<BoxCollider>(zone).SetIsTrigger(true);
    PxContactPairHeader header;
    header.actors[0] = Get<SphereCollider>(ball).GetShape()->getActor();
    header.actors[1] = Get<BoxCollider>(wall).GetShape()->getActor();
    PxContactPair pair;
    pair.shapes[0] = Get<SphereCollider>(ball).GetShape();
    pair.shapes[1] = Get<BoxCollider>(wall).GetShape();
    // Both events sit in one contact pair, while the trigger events below come as two separate
    // pairs. Enter must precede exit in either form.
    pair.events = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    physx::testing::InjectContact(*GetDynamicsScene(), header, {pair});
    Trigger(Get<BoxCollider>(zone), Get<SphereCollider>(ball), PxPairFlag::eNOTIFY_TOUCH_FOUND);
    Trigger(Get<BoxCollider>(zone), Get<SphereCollider>(ball), PxPairFlag::eNOTIFY_TOUCH_LOST);
    Step();
    // Trigger messages come out ahead of contact messages even though the contact was injected
    // first. Within each kind both sides hear the enter before either hears the exit.
    const LineList expected = {"zone: OnTriggerEnter ball", "ball: OnTriggerEnter zone", "zone: OnTriggerExit ball",
                            "ball: OnTriggerExit zone",  "ball: OnCollisionEnter",    "wall: OnCollisionEnter",
                            "ball: OnCollisionExit",     "wall: OnCollisionExit"};
    EXPECT_EQ(Lines(), expected);
    // The pair found and lost in the same step must leave no entry behind, or later steps would
    // treat it as still touching.
    EXPECT_TRUE(manager->GetTriggerEnterCache().empty());
}

TEST_F(PhysicsReportsTest, BothSidesGetOneRecordWithTheContactsAsReportedAndOneImpulse)
{
    Orvane::GameObject& ball = Make("ball", nullptr, Vector3f(0, 5, 0), "Rigidbody", "SphereCollider");
    Orvane::GameObject& wall = Make("wall", nullptr, Vector3f(3, 0, 0), "BoxCollider");
    Rigidbody& body = Get<Rigidbody>(ball);
    // More points than a record keeps, each with its index as x so that a reordering or a wrong
    // cut would show.
    std::vector<PxContactPairPoint> points(20);
    for (size_t i = 0; i < points.size(); ++i)
    {
        points[i].position = PxVec3(static_cast<float>(i), 0, 0);
        points[i].normal = PxVec3(-1, 0, 0);
        points[i].impulse = PxVec3(-0.5f, 0, 0);
    }
    PxContactPairHeader header;
    header.actors[0] = body.GetActor();
    header.actors[1] = Get<BoxCollider>(wall).GetShape()->getActor();
    PxContactPair pair;
    pair.shapes[0] = Get<SphereCollider>(ball).GetShape();
    pair.shapes[1] = Get<BoxCollider>(wall).GetShape();
    pair.events = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    // Tells the reader of the pair that its points carry impulses.
    pair.flags = PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
    pair.contactCount = static_cast<PxU32>(points.size());
    pair.contactPoints = points.data();
    body.SetVelocity(Vector3f(2, 0, 0));
    // Without gravity the step adds no velocity, so the ball's (2, 0, 0) against the motionless
    // wall gives exactly (2, 0, 0) as relative velocity.
    manager->SetGravity(Vector3f(0, 0, 0));
    physx::testing::InjectContact(*GetDynamicsScene(), header, {pair});
    Step();
    // An assert, because the loop below indexes both entries.
    ASSERT_EQ(s_Heard.size(), 2u);
    for (int side = 0; side < 2; ++side)
    {
        const Collision& c = s_Heard[side].collision;
        // The second side gets the same record with only `flipped` changed. Bodies, colliders,
        // normals, impulse and velocity keep the first side's order, so a consumer has to apply
        // `flipped` itself, as ConvertContactToMono does.
        EXPECT_EQ(c.flipped, side == 1);
        EXPECT_EQ(c.status, PxPairFlag::eNOTIFY_TOUCH_FOUND);
        EXPECT_EQ(c.rigidbodies[0], &body);
        // The wall has a collider but no Rigidbody.
        EXPECT_EQ(c.rigidbodies[1], nullptr);
        EXPECT_EQ(c.colliders[0], &Get<SphereCollider>(ball));
        EXPECT_EQ(c.colliders[1], &Get<BoxCollider>(wall));
        // Only the first 16 contacts, in the reported order; the impulse sums only those.
        ASSERT_EQ(c.contacts.size(), 16u);
        for (size_t i = 0; i < c.contacts.size(); ++i)
        {
            EXPECT_EQ(c.contacts[i].point, Vector3f(static_cast<float>(i), 0, 0));
            EXPECT_EQ(c.contacts[i].normal, Vector3f(-1, 0, 0));
            EXPECT_EQ(c.contacts[i].collider[0], &Get<SphereCollider>(ball));
        }
        // 16 kept contacts at -0.5 each give -8; summing all 20 would give -10.
        EXPECT_EQ(c.impulse, Vector3f(-8, 0, 0));
        EXPECT_EQ(c.relativeVelocity, Vector3f(2, 0, 0));
    }
    EXPECT_EQ(s_Heard[0].line, "ball: OnCollisionEnter");
    EXPECT_EQ(s_Heard[1].line, "wall: OnCollisionEnter");
}

TEST_F(PhysicsReportsTest, StaysBeginTheStepAfterAStayReceiverIsAdded)
{
    Orvane::GameObject& ball = Make("ball", nullptr, Vector3f(0, 5, 0), "Rigidbody", "SphereCollider");
    Orvane::GameObject& zone = Make("zone", nullptr, Vector3f(10, 0, 0), "BoxCollider");
    Get<BoxCollider>(zone).SetIsTrigger(true);
    Trigger(Get<BoxCollider>(zone), Get<SphereCollider>(ball), PxPairFlag::eNOTIFY_TOUCH_FOUND);
    Step();
    // Two further steps with the pair still touching: with both masks at 0, neither may produce a
    // stay.
    Step();
    Step();
    EXPECT_EQ(Lines(), (LineList{"zone: OnTriggerEnter ball", "ball: OnTriggerEnter zone"}));
    // The touching pair is remembered here even though nobody wants stays, which is what lets a
    // receiver added later pick it up without a new enter.
    EXPECT_EQ(manager->GetTriggerEnterCache().size(), 1u);
    EXPECT_TRUE(manager->GetTriggerStayStates().empty());
    s_Heard.clear();
    // Either object gaining a stay receiver: the ball's body here.
    SetMask(ball, 0x200);
    // The pair enters the stay states during SetMask itself, before any step has run.
    EXPECT_EQ(manager->GetTriggerStayStates().size(), 1u);
    Step();
    // One interested object is enough: the zone's mask is still 0, yet it hears the stay as well.
    EXPECT_EQ(Lines(), (LineList{"zone: OnTriggerStay ball", "ball: OnTriggerStay zone"}));
    // Once lost, it leaves both maps with the exit message.
    s_Heard.clear();
    Trigger(Get<BoxCollider>(zone), Get<SphereCollider>(ball), PxPairFlag::eNOTIFY_TOUCH_LOST);
    Step();
    EXPECT_EQ(Lines(), (LineList{"zone: OnTriggerExit ball", "ball: OnTriggerExit zone"}));
    EXPECT_TRUE(manager->GetTriggerStayStates().empty());
    EXPECT_TRUE(manager->GetTriggerEnterCache().empty());
}

TEST_F(PhysicsReportsTest, DisablingAColliderInsideOnTriggerStayEndsItsPairWithoutAnExit)
{
    Orvane::GameObject& zone = Make("zone", nullptr, Vector3f(10, 0, 0), "BoxCollider", nullptr, 0x200);
    Get<BoxCollider>(zone).SetIsTrigger(true);
    Orvane::GameObject& first = Make("first", nullptr, Vector3f(0, 5, 0), "SphereCollider");
    Orvane::GameObject& second = Make("second", nullptr, Vector3f(3, 5, 0), "SphereCollider");
    Trigger(Get<BoxCollider>(zone), Get<SphereCollider>(first), PxPairFlag::eNOTIFY_TOUCH_FOUND);
    Trigger(Get<BoxCollider>(zone), Get<SphereCollider>(second), PxPairFlag::eNOTIFY_TOUCH_FOUND);
    Step();
    // The zone wants stays from the start, so both pairs are already in the stay states after the
    // step that sent their enters.
    ASSERT_EQ(manager->GetTriggerStayStates().size(), 2u);
    s_Heard.clear();
    int stays = 0;
    // Runs in the middle of the manager's walk over the stay states, so the disabling below
    // changes pairs the walk has yet to reach.
    s_OnStay = [&](Orvane::Component& receiver)
    {
        ++stays;
        // The trigger side hears first, so the first call is for the zone. The second call, for
        // the other object of the same pair, only counts.
        if (&receiver.GetGameObject() == &zone && stays == 1)
        {
            // Both are disabled because the test doesn't depend on which pair the walk visits
            // first: one is being delivered and the other is still waiting.
            Get<SphereCollider>(first).SetEnabled(false);
            Get<SphereCollider>(second).SetEnabled(false);
        }
    };
    Step();
    // The walk goes on past the flagged entries: only the first stay was delivered, to the zone
    // and then to the collider it named.
    EXPECT_EQ(s_Heard.size(), 2u);
    EXPECT_TRUE(manager->GetTriggerStayStates().empty());
    s_Heard.clear();
    s_OnStay = nullptr;
    // An exit held back for the next step would show up here.
    Step();
    // The streamed text is evaluated only when the check fails, and then the list has a front
    // element.
    EXPECT_TRUE(s_Heard.empty()) << Lines().front();
}

TEST_F(PhysicsReportsTest, RemovedShapesEndTheirPairsFromTheMapsEntries)
{
    Orvane::GameObject& zone = Make("zone", nullptr, Vector3f(10, 0, 0), "BoxCollider", nullptr, 0x200);
    Get<BoxCollider>(zone).SetIsTrigger(true);
    Orvane::GameObject& ball = Make("ball", nullptr, Vector3f(0, 5, 0), "SphereCollider");
    Orvane::GameObject& wall = Make("wall", nullptr, Vector3f(3, 0, 0), "BoxCollider");
    Trigger(Get<BoxCollider>(zone), Get<SphereCollider>(ball), PxPairFlag::eNOTIFY_TOUCH_FOUND);
    // Puts the zone and ball pair into the maps; the wall is left out so that its removal has no
    // entry to match.
    Step();
    s_Heard.clear();
    // A removed shape's pair names the colliders the stay states held.
    Trigger(Get<BoxCollider>(zone), Get<SphereCollider>(ball), PxPairFlag::eNOTIFY_TOUCH_LOST,
            PxTriggerPairFlag::eREMOVED_SHAPE_OTHER);
    // One the maps do not hold records nothing.
    Trigger(Get<BoxCollider>(zone), Get<BoxCollider>(wall), PxPairFlag::eNOTIFY_TOUCH_LOST,
            PxTriggerPairFlag::eREMOVED_SHAPE_OTHER);
    // Contact pairs with a removed shape or actor are not reported.
    PxContactPairHeader header;
    header.actors[0] = Get<SphereCollider>(ball).GetShape()->getActor();
    header.actors[1] = Get<BoxCollider>(wall).GetShape()->getActor();
    PxContactPair pair;
    pair.shapes[0] = Get<SphereCollider>(ball).GetShape();
    pair.shapes[1] = Get<BoxCollider>(wall).GetShape();
    pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
    // The event alone would be an exit for a contact pair; the removed-shape flag is what must
    // suppress it.
    pair.flags = PxContactPairFlag::eREMOVED_SHAPE_1;
    physx::testing::InjectContact(*GetDynamicsScene(), header, {pair});
    // Cleared so that the second injection depends on the header's removed-actor flag alone.
    pair.flags = 0;
    header.flags = PxContactPairHeaderFlag::eREMOVED_ACTOR_0;
    physx::testing::InjectContact(*GetDynamicsScene(), header, {pair});
    Step();
    // Two lines in total: an exit from the wall's pair or from either contact injection would make
    // the list longer.
    EXPECT_EQ(Lines(), (LineList{"zone: OnTriggerExit ball", "ball: OnTriggerExit zone"}));
    EXPECT_TRUE(manager->GetTriggerStayStates().empty());
}

TEST_F(PhysicsReportsTest, ABrokenJointIsDestroyedAndHeardOnlyWhenItsObjectIsActive)
{
    for (bool active : {true, false})
    {
        SCOPED_TRACE(active);
        s_Heard.clear();
        Orvane::GameObject& holder = Make("holder", nullptr, Vector3f(0, 0, 0), nullptr);
        // The receiver doubles as the joint component, so the object that records the break is
        // also the one the manager destroys. In the active case the message therefore has to be
        // sent before the destruction.
        auto& jointComponent = Get<ReportReceiver>(holder);
        // Kept by value, since `jointComponent` must not be used once Step has destroyed the
        // component.
        const int id = jointComponent.GetInstanceID();
        // Lives on the stack until the end of the iteration, past the step in which its force is
        // read.
        TestJoint joint;
        joint.userData = &jointComponent;
        TestJoint orphan; // no component: not recorded
        PxConstraintInfo info{nullptr, &joint, PxConstraintExtIDs::eJOINT};
        PxConstraintInfo orphanInfo{nullptr, &orphan, PxConstraintExtIDs::eJOINT};
        physx::testing::InjectConstraintBreak(*GetDynamicsScene(), info);
        physx::testing::InjectConstraintBreak(*GetDynamicsScene(), orphanInfo);
        // Deactivated after the break is injected but before it is delivered, so it is the state
        // at delivery that decides whether the message is sent.
        if (!active)
            holder.Deactivate(Orvane::kNormalDeactivate);
        Step();
        // The force is the length of the joint's linear force.
        EXPECT_EQ(Lines(), active ? LineList{"holder: OnJointBreak 5.000000"} : LineList{});
        // Destroyed in both cases; being inactive silences the message only. The holder itself
        // survives.
        EXPECT_EQ(InstanceIDToObject(id), nullptr);
        EXPECT_NE(InstanceIDToObject(holder.GetInstanceID()), nullptr);
    }
}

TEST_F(PhysicsReportsTest, ABoxOnAPlaneInBulletGetsOneEnterStaysWhileRestingAndOneExitWhenLifted)
{
    // If the boxes are one unit a side, the ground's top is at 0 and the box's underside starts at
    // 0.1, so it falls a short way before touching. Nothing is injected in this test.
    Make("ground", nullptr, Vector3f(0, -0.5f, 0), "BoxCollider");
    // The 1 asks for every contact report, which the stays counted below need. The ground keeps
    // mask 0 and still hears its enter.
    Orvane::GameObject& box = Make("box", nullptr, Vector3f(0, 0.6f, 0), "Rigidbody", "BoxCollider", 1);
    for (int i = 0; i < 25; ++i)
        Step();
    int enters = 0, stays = 0, exits = 0;
    for (const Heard& heard : s_Heard)
    {
        enters += heard.line == "box: OnCollisionEnter" ? 1 : 0;
        stays += heard.line == "box: OnCollisionStay" ? 1 : 0;
        exits += heard.line == "box: OnCollisionExit" ? 1 : 0;
    }
    EXPECT_EQ(enters, 1);
    // A lower bound, because some of the 25 steps go to the fall and the landing step is up to the
    // simulation.
    EXPECT_GE(stays, 10);
    EXPECT_EQ(exits, 0);
    // The ground's object hears the same pair as the second side.
    int groundEnters = 0;
    for (const Heard& heard : s_Heard)
        groundEnters += heard.line == "ground: OnCollisionEnter" ? 1 : 0;
    EXPECT_EQ(groundEnters, 1);
    // Refers into s_Heard, so it has to be read before the clear below.
    const Heard& firstEnter =
        *std::find_if(s_Heard.begin(), s_Heard.end(), [](const Heard& h) { return h.line == "box: OnCollisionEnter"; });
    EXPECT_FALSE(firstEnter.collision.contacts.empty());
    s_Heard.clear();
    // Moves the box far above the ground at once, so the pair ends without a bounce or slide. Two
    // steps follow, and the exit must come once across both.
    Get<Rigidbody>(box).SetPosition(Vector3f(0, 5, 0));
    Step();
    Step();
    int lost = 0;
    for (const Heard& heard : s_Heard)
    {
        lost += heard.line == "box: OnCollisionExit" ? 1 : 0;
        EXPECT_NE(heard.line, "box: OnCollisionStay");
    }
    EXPECT_EQ(lost, 1);
}
TEST_F(PhysicsReportsTest, TheScriptFormSeesTheOtherSideAndNormalsTowardsItsOwnCollider)
{
    // Needed before the conversion below, which creates an object of a managed engine class.
    RegisterManagedEngineAssembly();
    Orvane::GameObject& ball = Make("ball", nullptr, Vector3f(0, 5, 0), "SphereCollider");
    Orvane::GameObject& wall = Make("wall", nullptr, Vector3f(3, 0, 0), "BoxCollider");
    Collider* ballCollider = &Get<SphereCollider>(ball);
    Collider* wallCollider = &Get<BoxCollider>(wall);
    // Filled by hand and converted directly; no step runs and no message is sent in this test.
    Collision record;
    record.colliders[0] = ballCollider;
    record.colliders[1] = wallCollider;
    record.impulse = Vector3f(-1, 0, 0);
    record.relativeVelocity = Vector3f(2, 0, 0);
    record.contacts.push_back({{ballCollider, wallCollider}, Vector3f(1, 2, 3), Vector3f(-1, 0, 0)});
    struct Case
    {
        bool flipped;
        Vector3f velocity, normal;
        int self, other;
    };
    // Unflipped, the ball is self: the velocity 2 turns into -2 and the normal stays -1. Flipped,
    // the wall is self: the velocity stays 2, the normal turns into 1 and the two collider IDs
    // swap.
    const Case cases[] = {{false, Vector3f(-2, 0, 0), Vector3f(-1, 0, 0), ballCollider->GetInstanceID(),
                           wallCollider->GetInstanceID()},
                          {true, Vector3f(2, 0, 0), Vector3f(1, 0, 0), wallCollider->GetInstanceID(),
                           ballCollider->GetInstanceID()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flipped);
        // The same record serves both cases, so a conversion that wrote its negated values back
        // into it would upset the second.
        record.flipped = c.flipped;
        ScriptRef<MonoObject> made(ConvertContactToMono(&record));
        auto* script = dynamic_cast<OrvaneEngine::Collision*>(made.Get());
        ASSERT_NE(script, nullptr);
        // The impulse is never negated.
        EXPECT_EQ(script->m_Impulse.x, -1.0f);
        EXPECT_EQ(script->m_RelativeVelocity.x, c.velocity.x);
        ASSERT_EQ(script->m_Contacts.size(), 1u);
        const OrvaneEngine::ContactPoint& point = script->m_Contacts[0];
        // The contact point is in neither side's terms, so it is the same in both cases.
        EXPECT_EQ(point.m_Point.x, 1.0f);
        EXPECT_EQ(point.m_Point.z, 3.0f);
        EXPECT_EQ(point.m_Normal.x, c.normal.x);
        EXPECT_EQ(point.m_ThisColliderInstanceID, c.self);
        EXPECT_EQ(point.m_OtherColliderInstanceID, c.other);
        // The record was given no bodies, so the script object has none for the other side.
        EXPECT_EQ(script->m_Rigidbody.Get(), nullptr);
    }
    // A null record converts to null, not to an empty script object.
    EXPECT_EQ(ConvertContactToMono(nullptr), nullptr);
}
} // namespace
} // namespace PhysicsReportsTests
