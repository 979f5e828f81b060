#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ContactReports2DTests
{
namespace
{
using Physics2DTesting::ContactRecorder;
using Physics2DTesting::Physics2DTest;

void Step(int steps = 1)
{
    for (int i = 0; i < steps; ++i)
        GetIPhysics2D()->FixedUpdate();
}

ContactRecorder& Recorder(Orvane::GameObject& go)
{
    if (go.QueryComponentExactTypeImplementation(ContactRecorder::kClassID) == nullptr)
        AddComponents(go, "ContactRecorder", nullptr);
    return ObjectModelTesting::Get<ContactRecorder>(go);
}

// A static box collider with a recorder.
BoxCollider2D& MakeGround(const char* name, float x, float y, float width, float height, bool trigger = false)
{
    Transform& transform = ObjectModelTesting::MakeTransform(name);
    transform.SetPosition(Vector3f(x, y, 0.0f));
    AddComponents(transform.GetGameObject(), "BoxCollider2D", nullptr);
    auto& box = ObjectModelTesting::Get<BoxCollider2D>(transform.GetGameObject());
    box.SetSize(Vector2f(width, height));
    box.SetIsTrigger(trigger);
    Recorder(transform.GetGameObject());
    return box;
}

template<class T>
T& AddShape(Orvane::GameObject& go)
{
    AddComponents(go, T::GetClassStringStatic(), nullptr);
    Recorder(go);
    return ObjectModelTesting::Get<T>(go);
}

using Messages = std::map<std::string, std::vector<std::string>>;

struct Scene
{
    std::vector<ContactRecorder*> recorders;

    Rigidbody2D& Body(const char* name, float x, float y)
    {
        Transform& transform = ObjectModelTesting::MakeTransform(name);
        transform.SetPosition(Vector3f(x, y, 0.0f));
        AddComponents(transform.GetGameObject(), "Rigidbody2D", nullptr);
        recorders.push_back(&Recorder(transform.GetGameObject()));
        return ObjectModelTesting::Get<Rigidbody2D>(transform.GetGameObject());
    }
    void Watch(Collider2D& collider) { recorders.push_back(&Recorder(collider.GetGameObject())); }
    Messages Collected() const
    {
        Messages out;
        for (const ContactRecorder* recorder : recorders)
        {
            if (!recorder->messages.empty())
                out[recorder->GetGameObject().GetName()] = recorder->messages;
        }
        return out;
    }
};

// Destroys every object of a scene (children go with their parents).
void DestroyScene(const Scene& scene)
{
    std::vector<int> ids;
    for (const ContactRecorder* recorder : scene.recorders)
        ids.push_back(recorder->GetGameObject().GetInstanceID());
    for (int id : ids)
    {
        if (auto* go = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(id)))
            DestroyObjectHighLevel(go, true);
    }
}
} // namespace

// Each scenario builds a small world, steps it and names the messages each object received,
// in order (repeats collapsed).
TEST_F(Physics2DTest, CollisionAndTriggerReports)
{
    const struct
    {
        const char* name;
        std::function<void(Scene&)> run;
        Messages expected;
    } cases[] = {
        {"a concave body on two fixture pairs enters once",
         [](Scene& scene)
         {
             BoxCollider2D& ground = MakeGround("ground", 0.0f, -0.5f, 10.0f, 1.0f);
             scene.Watch(ground);
             Rigidbody2D& body = scene.Body("L", -1.0f, 0.05f);
             auto& shape = AddShape<PolygonCollider2D>(body.GetGameObject());
             Polygon2D::Path outline;
             for (const Vector2f& p :
                  {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 2)})
                 outline.push_back(p);
             shape.GetPoly().SetPath(0, outline);
             shape.RefreshPoly();
             ASSERT_GE(shape.GetShapeCount(), 2u);
             Step(40);
             const Collision2D* record = g_Physics2DState->m_Listener.FindRecord(&shape, &ground);
             ASSERT_NE(record, nullptr);
             EXPECT_GE(record->m_TouchingContacts, 2);
         },
         {{"L", {"OnCollisionEnter2D ground", "OnCollisionStay2D ground"}},
          {"ground", {"OnCollisionEnter2D L", "OnCollisionStay2D L"}}}},
        {"a trigger entered and left in one step",
         [](Scene& scene)
         {
             scene.Watch(MakeGround("strip", 0.0f, 0.0f, 1.0f, 1.0f, true));
             Rigidbody2D& ball = scene.Body("ball", 0.3f, 0.0f);
             ball.SetGravityScale(0.0f);
             AddShape<CircleCollider2D>(ball.GetGameObject()).SetRadius(0.1f);
             ball.SetVelocity(Vector2f(60.0f, 0.0f));
             Step(3);
         },
         {{"ball", {"OnTriggerEnter2D strip", "OnTriggerExit2D strip"}},
          {"strip", {"OnTriggerEnter2D ball", "OnTriggerExit2D ball"}}}},
        {"a child collider reports on the body's object and its own",
         [](Scene& scene)
         {
             scene.Watch(MakeGround("ground", 0.0f, -0.5f, 10.0f, 1.0f));
             Rigidbody2D& body = scene.Body("parent", 0.0f, 0.6f);
             Transform& child =
                 ObjectModelTesting::MakeTransform("child", &body.GetGameObject().GetComponentTransform());
             scene.Watch(AddShape<BoxCollider2D>(child.GetGameObject()));
             Step(20);
         },
         {{"parent", {"OnCollisionEnter2D ground", "OnCollisionStay2D ground"}},
          {"child", {"OnCollisionEnter2D ground", "OnCollisionStay2D ground"}},
          {"ground", {"OnCollisionEnter2D child", "OnCollisionStay2D child"}}}},
        {"a small offset change continues, a large one exits",
         [](Scene& scene)
         {
             scene.Watch(MakeGround("ground", 0.0f, -0.5f, 10.0f, 1.0f));
             Rigidbody2D& body = scene.Body("box", 0.0f, 0.6f);
             auto& box = AddShape<BoxCollider2D>(body.GetGameObject());
             Step(20);
             box.SetOffset(Vector2f(0.05f, 0.0f));
             Step(2);
             body.SetGravityScale(0.0f);
             body.SetVelocity(Vector2f(0.0f, 0.0f));
             box.SetOffset(Vector2f(0.0f, 5.0f));
             Step(2);
         },
         {{"box", {"OnCollisionEnter2D ground", "OnCollisionStay2D ground", "OnCollisionExit2D ground"}},
          {"ground", {"OnCollisionEnter2D box", "OnCollisionStay2D box", "OnCollisionExit2D box"}}}},
        {"disabling sends no exit, enabling a new enter",
         [](Scene& scene)
         {
             scene.Watch(MakeGround("ground", 0.0f, -0.5f, 10.0f, 1.0f));
             Rigidbody2D& body = scene.Body("box", 0.0f, 0.5f);
             body.SetGravityScale(0.0f);
             auto& box = AddShape<BoxCollider2D>(body.GetGameObject());
             Step(3);
             box.SetEnabled(false);
             Step(3);
             box.SetEnabled(true);
             Step(3);
         },
         {{"box",
           {"OnCollisionEnter2D ground", "OnCollisionStay2D ground", "OnCollisionEnter2D ground",
            "OnCollisionStay2D ground"}},
          {"ground",
           {"OnCollisionEnter2D box", "OnCollisionStay2D box", "OnCollisionEnter2D box", "OnCollisionStay2D box"}}}},
        {"a touching collider turned trigger continues as a trigger stay",
         [](Scene& scene)
         {
             scene.Watch(MakeGround("ground", 0.0f, -0.5f, 10.0f, 1.0f));
             Rigidbody2D& body = scene.Body("box", 0.0f, 0.5f);
             auto& box = AddShape<BoxCollider2D>(body.GetGameObject());
             Step(5);
             box.SetIsTrigger(true);
             Step(40);
         },
         {{"box",
           {"OnCollisionEnter2D ground", "OnCollisionStay2D ground", "OnTriggerStay2D ground",
            "OnTriggerExit2D ground"}},
          {"ground",
           {"OnCollisionEnter2D box", "OnCollisionStay2D box", "OnTriggerStay2D box", "OnTriggerExit2D box"}}}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        Scene scene;
        test.run(scene);
        EXPECT_EQ(scene.Collected(), test.expected);
        DestroyScene(scene);
        Step(1);
    }
}
} // namespace ContactReports2DTests

namespace ContactReports2DTests
{
// Stays are sent only while a body of the pair is awake.
TEST_F(Physics2DTest, SleepingPairsSendNoStay)
{
    Scene scene;
    scene.Watch(MakeGround("ground", 0.0f, -0.5f, 10.0f, 1.0f));
    Rigidbody2D& body = scene.Body("box", 0.0f, 0.5f);
    ContactRecorder& recorder = Recorder(body.GetGameObject());
    AddShape<BoxCollider2D>(body.GetGameObject());
    for (int i = 0; i < 200 && !body.IsSleeping(); ++i)
        Step();
    ASSERT_TRUE(body.IsSleeping());
    recorder.messages.clear();
    Step(5);
    EXPECT_TRUE(recorder.messages.empty());
    body.SetSleeping(false);
    Step();
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"OnCollisionStay2D ground"});
}

// Each side sees the other's collider, a normal pointing towards itself and its own point
// velocity minus the other's.
TEST_F(Physics2DTest, CollisionRecordsAreSeenFromEachSide)
{
    Scene scene;
    BoxCollider2D& ground = MakeGround("ground", 0.0f, -0.5f, 10.0f, 1.0f);
    Rigidbody2D& body = scene.Body("box", 0.0f, 0.52f);
    auto& box = AddShape<BoxCollider2D>(body.GetGameObject());
    body.SetVelocity(Vector2f(0.0f, -2.0f));
    for (int i = 0; i < 10 && Recorder(body.GetGameObject()).collisions.empty(); ++i)
        Step();
    const auto& fromBox = Recorder(body.GetGameObject()).collisions;
    const auto& fromGround = Recorder(ground.GetGameObject()).collisions;
    ASSERT_FALSE(fromBox.empty());
    ASSERT_FALSE(fromGround.empty());
    EXPECT_EQ(fromBox[0].collider, &ground);
    EXPECT_EQ(fromBox[0].rigidbody, nullptr);
    EXPECT_EQ(fromBox[0].contactCollider, &ground);
    EXPECT_EQ(fromBox[0].contactOtherCollider, &box);
    EXPECT_EQ(fromGround[0].collider, &box);
    EXPECT_EQ(fromGround[0].rigidbody, &body);
    EXPECT_EQ(fromBox[0].contactCount, 2);
    EXPECT_NEAR(fromBox[0].normal.y, 1.0f, 1e-5);
    EXPECT_NEAR(fromGround[0].normal.y, -1.0f, 1e-5);
    EXPECT_LT(fromBox[0].relativeVelocity.y, -1.0f);
    EXPECT_GT(fromGround[0].relativeVelocity.y, 1.0f);
    EXPECT_TRUE(fromBox[0].enabled);

    EXPECT_TRUE(box.IsTouching(&ground));
    EXPECT_TRUE(ground.IsTouching(&box));
    EXPECT_FALSE(box.IsTouching(&box));
    EXPECT_TRUE(box.IsTouchingLayers(1 << 0));
    EXPECT_FALSE(box.IsTouchingLayers(1 << 8));
}

// With the setting on, a callback that disables its collider stops the pair's remaining
// messages; without it, delivery goes on.
TEST_F(Physics2DTest, ChangeStopsCallbacksSkipsTheOtherSide)
{
    for (const bool stops : {true, false})
    {
        SCOPED_TRACE(stops);
        m_Settings->SetChangeStopsCallbacks(stops);
        Scene scene;
        // The body's collider first: it is fixture A, so its side is told first.
        Rigidbody2D& body = scene.Body("box", 0.0f, 0.52f);
        AddShape<BoxCollider2D>(body.GetGameObject());
        Recorder(body.GetGameObject()).disableOnEnter = true;
        BoxCollider2D& ground = MakeGround("ground", 0.0f, -0.5f, 10.0f, 1.0f);
        scene.Watch(ground);
        Step(10);
        EXPECT_EQ(Recorder(body.GetGameObject()).messages, std::vector<std::string>{"OnCollisionEnter2D ground"});
        EXPECT_EQ(Recorder(ground.GetGameObject()).messages.empty(), stops);
        DestroyScene(scene);
    }
}

// The filter: ignored layers pass through; a static and a kinematic body never collide unless
// one of them is a trigger.
TEST_F(Physics2DTest, ContactFilterRules)
{
    Scene scene;
    Rigidbody2D& a = scene.Body("a", 0.0f, 0.0f);
    Rigidbody2D& b = scene.Body("b", 0.5f, 0.0f);
    a.SetGravityScale(0.0f);
    b.SetGravityScale(0.0f);
    a.GetGameObject().SetLayer(8);
    b.GetGameObject().SetLayer(9);
    auto& boxA = AddShape<BoxCollider2D>(a.GetGameObject());
    auto& boxB = AddShape<BoxCollider2D>(b.GetGameObject());
    GetPhysicsManager2D().IgnoreLayerCollision(8, 9, true);
    Step(2);
    EXPECT_FALSE(boxA.IsTouching(&boxB));
    GetPhysicsManager2D().IgnoreLayerCollision(8, 9, false);
    Step(2);
    EXPECT_TRUE(boxA.IsTouching(&boxB));
    GetPhysicsManager2D().IgnoreCollision(&boxA, &boxB, true);
    Step(2);
    EXPECT_FALSE(boxA.IsTouching(&boxB));

    BoxCollider2D& wall = MakeGround("wall", 10.0f, 0.0f, 1.0f, 1.0f);
    Rigidbody2D& mover = scene.Body("mover", 10.2f, 0.0f);
    mover.SetIsKinematic(true);
    auto& moverBox = AddShape<BoxCollider2D>(mover.GetGameObject());
    Step(2);
    EXPECT_FALSE(moverBox.IsTouching(&wall));
    wall.SetIsTrigger(true);
    Step(2);
    EXPECT_TRUE(moverBox.IsTouching(&wall));
}
} // namespace ContactReports2DTests

namespace ContactReports2DTests
{
// Box2D 2.4 makes no contact between a kinematic and a static body: the extra pass reports a
// kinematic body moving through a static trigger all the same.
TEST_F(Physics2DTest, KinematicBodyThroughAStaticTriggerEntersAndExits)
{
    Scene scene;
    scene.Watch(MakeGround("strip", 0.0f, 0.0f, 1.0f, 4.0f, true));
    Rigidbody2D& mover = scene.Body("mover", -2.0f, 0.0f);
    mover.SetIsKinematic(true);
    AddShape<BoxCollider2D>(mover.GetGameObject()).SetSize(Vector2f(0.5f, 0.5f));
    mover.SetVelocity(Vector2f(5.0f, 0.0f));
    Step(14);
    EXPECT_TRUE(mover.GetGameObject().QueryComponent<Collider2D>()->IsTouching(
        scene.recorders[0]->GetGameObject().QueryComponent<Collider2D>()));
    Step(26);
    const Messages expected = {{"mover", {"OnTriggerEnter2D strip", "OnTriggerStay2D strip", "OnTriggerExit2D strip"}},
                               {"strip", {"OnTriggerEnter2D mover", "OnTriggerStay2D mover", "OnTriggerExit2D mover"}}};
    EXPECT_EQ(scene.Collected(), expected);
}
} // namespace ContactReports2DTests

namespace ContactReports2DTests
{
// Ignoring a pair of layers refilters the non-static bodies on either layer, and that reaches
// their contacts with static colliders too: a box resting on a static floor falls through it
// when its own layer and the floor's are ignored, whichever of the two is named first, and
// stays when another pair is ignored.
TEST_F(Physics2DTest, IgnoringALayerPairRefiltersContactsWithStaticColliders)
{
    const struct
    {
        int layer1;
        int layer2;
        bool fallsThrough;
    } cases[] = {{8, 9, true}, {9, 8, true}, {8, 10, false}, {9, 9, false}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.layer1 << "/" << test.layer2);
        Scene scene;
        BoxCollider2D& floor = MakeGround("floor", 0.0f, -0.5f, 10.0f, 1.0f);
        scene.Watch(floor);
        floor.GetGameObject().SetLayer(9);
        Rigidbody2D& box = scene.Body("box", 0.0f, 0.5f);
        box.GetGameObject().SetLayer(8);
        auto& shape = AddShape<BoxCollider2D>(box.GetGameObject());
        Step(25);
        ASSERT_TRUE(shape.IsTouching(&floor));
        const float rested = box.GetPosition().y;
        GetPhysicsManager2D().IgnoreLayerCollision(test.layer1, test.layer2, true);
        Step(25);
        EXPECT_EQ(shape.IsTouching(&floor), !test.fallsThrough);
        if (test.fallsThrough)
            EXPECT_LT(box.GetPosition().y, rested - 1.0f);
        else
            EXPECT_NEAR(box.GetPosition().y, rested, 0.01f);
        GetPhysicsManager2D().IgnoreLayerCollision(test.layer1, test.layer2, false);
        DestroyScene(scene);
    }
}

// The extra sensor pass: a dynamic body that moves into a trigger during a step is reported as
// entering it by that same step's reports, not one step later. The box moves 0.1 a step toward
// a strip whose edge it first overlaps after the fifth step.
// Also after other colliders, solid and trigger, on the ground and on a body, came and went
// and the strip itself was made solid and a trigger again.
TEST_F(Physics2DTest, TriggerEntryIsReportedInTheStepThatMovesIntoIt)
{
    for (const bool othersCameAndWent : {false, true})
    {
        SCOPED_TRACE(othersCameAndWent);
        Scene scene;
        BoxCollider2D& strip = MakeGround("strip", 1.0f, 0.0f, 1.0f, 4.0f, true);
        scene.Watch(strip);
        if (othersCameAndWent)
        {
            Step();
            Scene others;
            others.Watch(MakeGround("solid", 5.0f, 0.0f, 1.0f, 1.0f));
            others.Watch(MakeGround("other strip", 8.0f, 0.0f, 1.0f, 1.0f, true));
            Rigidbody2D& carrier = others.Body("carrier", 11.0f, 0.0f);
            AddShape<BoxCollider2D>(carrier.GetGameObject()).SetIsTrigger(true);
            AddShape<CircleCollider2D>(carrier.GetGameObject());
            Step();
            DestroyScene(others);
            strip.SetIsTrigger(false);
            strip.SetIsTrigger(true);
            Step();
        }
        Rigidbody2D& box = scene.Body("box", -0.05f, 0.0f);
        box.SetGravityScale(0.0f);
        AddShape<BoxCollider2D>(box.GetGameObject()).SetSize(Vector2f(0.2f, 0.2f));
        box.SetVelocity(Vector2f(5.0f, 0.0f));
        int enteredAt = 0;
        for (int step = 1; step <= 10 && enteredAt == 0; ++step)
        {
            Step();
            if (!ObjectModelTesting::Get<ContactRecorder>(strip.GetGameObject()).messages.empty())
                enteredAt = step;
        }
        // The box's right edge: -0.05 + 0.1 + 0.1 n; the strip's left edge is 0.5.
        EXPECT_EQ(enteredAt, 5);
        EXPECT_GT(box.GetPosition().x + 0.1f, 0.5f);
        EXPECT_EQ(ObjectModelTesting::Get<ContactRecorder>(strip.GetGameObject()).messages,
                  std::vector<std::string>{"OnTriggerEnter2D box"});
        DestroyScene(scene);
    }
}
// A box on a body and a static ground box, neither listening.
struct QuietPair
{
    BoxCollider2D* box = nullptr;
    BoxCollider2D* ground = nullptr;
};

QuietPair MakeQuietPair(const std::string& suffix, float x)
{
    Transform& ground = ObjectModelTesting::MakeTransform(("ground" + suffix).c_str());
    ground.SetPosition(Vector3f(x, -0.5f, 0.0f));
    AddComponents(ground.GetGameObject(), "BoxCollider2D", nullptr);
    auto& groundBox = ObjectModelTesting::Get<BoxCollider2D>(ground.GetGameObject());
    groundBox.SetSize(Vector2f(4.0f, 1.0f));
    Transform& box = ObjectModelTesting::MakeTransform(("box" + suffix).c_str());
    box.SetPosition(Vector3f(x, 0.5f, 0.0f));
    AddComponents(box.GetGameObject(), "Rigidbody2D", "BoxCollider2D", nullptr);
    ObjectModelTesting::Get<Rigidbody2D>(box.GetGameObject()).SetSleepMode(kRigidbodyNeverSleep);
    return {&ObjectModelTesting::Get<BoxCollider2D>(box.GetGameObject()), &groundBox};
}

// Pairs nobody listens to are left out of a report, but only until a message somebody hears:
// receivers its callback adds hear every pair the report reaches after it.
TEST_F(Physics2DTest, ReceiversAddedDuringAReportHearTheLaterPairs)
{
    std::vector<QuietPair> pairs;
    for (int i = 0; i < 8; ++i)
        pairs.push_back(MakeQuietPair(std::to_string(i), 10.0f * static_cast<float>(i)));
    Step(10);
    // The report walks the records in the order the map stores them, so the pair stored first
    // is reported first.
    size_t first = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const Collision2D* record = g_Physics2DState->m_Listener.FindRecord(pairs[i].box, pairs[i].ground);
        ASSERT_NE(record, nullptr);
        if (std::less<const Collision2D*>()(record,
                                            g_Physics2DState->m_Listener.FindRecord(pairs[first].box, pairs[first].ground)))
            first = i;
    }
    ContactRecorder& adder = Recorder(pairs[first].box->GetGameObject());
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        if (i == first)
            continue;
        adder.addRecordersOnStay.push_back(&pairs[i].box->GetGameObject());
        adder.addRecordersOnStay.push_back(&pairs[i].ground->GetGameObject());
    }
    Step();
    EXPECT_EQ(adder.messages, std::vector<std::string>{"OnCollisionStay2D ground" + std::to_string(first)});
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        if (i == first)
            continue;
        const std::string index = std::to_string(i);
        EXPECT_EQ(Recorder(pairs[i].box->GetGameObject()).messages,
                  std::vector<std::string>{"OnCollisionStay2D ground" + index})
            << "pair " << i;
        EXPECT_EQ(Recorder(pairs[i].ground->GetGameObject()).messages,
                  std::vector<std::string>{"OnCollisionStay2D box" + index})
            << "pair " << i;
    }
}

// Whichever single object of a pair listens hears the pair: a child collider's own object, the
// body's object, or a static collider's object.
TEST_F(Physics2DTest, TheOnlyListenerOfAPairHearsIt)
{
    enum Listener
    {
        kChild,
        kBody,
        kGround
    };
    for (const Listener listener : {kChild, kBody, kGround})
    {
        SCOPED_TRACE(static_cast<int>(listener));
        const QuietPair pair = MakeQuietPair("", 0.0f);
        // A second collider on a child of the body, resting on the same ground.
        Transform& child = ObjectModelTesting::MakeTransform(
            "child", &pair.box->GetGameObject().GetComponentTransform());
        child.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        AddComponents(child.GetGameObject(), "BoxCollider2D", nullptr);
        Orvane::GameObject& listening = listener == kChild  ? child.GetGameObject()
                                        : listener == kBody ? pair.box->GetGameObject()
                                                            : pair.ground->GetGameObject();
        ContactRecorder& recorder = Recorder(listening);
        Step(10);
        // Two pairs' messages interleave in the map's order: what was heard is compared as a set.
        const std::set<std::string> expected =
            listener == kGround ? std::set<std::string>{"OnCollisionEnter2D box", "OnCollisionStay2D box",
                                                        "OnCollisionEnter2D child", "OnCollisionStay2D child"}
                                : std::set<std::string>{"OnCollisionEnter2D ground", "OnCollisionStay2D ground"};
        EXPECT_EQ(std::set<std::string>(recorder.messages.begin(), recorder.messages.end()), expected);
        DestroyObjectHighLevel(&pair.ground->GetGameObject(), true);
        DestroyObjectHighLevel(&pair.box->GetGameObject(), true);
    }
}
} // namespace ContactReports2DTests
