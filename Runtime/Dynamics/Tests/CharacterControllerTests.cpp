// The character controller component: what it hands the kit, its validity and setter messages,
// moves over floors, steps and walls, gravity in SimpleMove, hit delivery and root motion.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace CharacterControllerTests
{
// Class 325: hears "OnControllerColliderHit" and keeps each hit.
class HitListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(HitListener, Orvane::Component, 325, "HitListener")
public:
    HitListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    // Stores the hit and its script form before calling s_OnHit, so a test's callback already
    // finds its own hit in the lists. Both lists grow together, which lets tests match them by
    // index.
    static void OnHit(void*, int, MessageData& data)
    {
        s_Hits.push_back(*reinterpret_cast<const ControllerColliderHit*>(data.data));
        s_Scripts.emplace_back(data.scriptingObjectData);
        if (s_OnHit)
            s_OnHit(s_Hits.back());
    }
    // Registering with the script object type is what makes scriptingObjectData the payload that
    // OnHit keeps.
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kControllerColliderHit, &OnHit,
                                                   MessageIdentifier::kScriptObject);
    }
    // Static, so shared by every listener and by successive tests; the fixture empties it. The
    // copied hits hold plain pointers to their colliders and controller and do not keep those
    // alive.
    static inline std::vector<ControllerColliderHit> s_Hits;
    static inline std::vector<ScriptRef<MonoObject>> s_Scripts; // the script form of each hit
    static inline std::function<void(const ControllerColliderHit&)> s_OnHit;
};
ORVANE_IMPLEMENT_OBJECT(HitListener, false)

void RegisterCharacterTestClasses()
{
    // InitializeClass goes in as a callback, so the message handler is registered along with the
    // class.
    RegisterInitializeClassCallback(HitListener::kClassID, &HitListener::RegisterClass, &HitListener::InitializeClass,
                                    nullptr, nullptr);
}

// Builds a fresh physics world with the listener class for each test and moves time by hand.
// Several tests call TearDown and SetUp themselves inside a loop, so the pair must stay repeatable
// on one fixture object.
class CharacterControllerTest : public PhysicsTesting::PhysicsTest
{
protected:
    void SetUp() override
    {
        // Set ahead of the base SetUp, so that the listener class is known by the time the world
        // is built.
        PhysicsTesting::s_ExtraPhysicsTestClasses = &RegisterCharacterTestClasses;
        PhysicsTest::SetUp();
        HitListener::s_Hits.clear();
        HitListener::s_Scripts.clear();
        // One frame up front, so that a test does not begin on the time manager's very first
        // update.
        Tick();
    }
    void TearDown() override
    {
        // The world goes first, while the listener's statics are still in place; they are cleared
        // only afterwards.
        PhysicsTest::TearDown();
        PhysicsTesting::s_ExtraPhysicsTestClasses = nullptr;
        HitListener::s_Hits.clear();
        HitListener::s_Scripts.clear();
        // A callback may capture a finished test's locals by reference, so it must not outlive the
        // test.
        HitListener::s_OnHit = nullptr;
    }
    // One frame of 0.02 s on the manual clock.
    void Tick()
    {
        // The time carries on across a TearDown and SetUp inside one test, since it belongs to the
        // fixture and is not reset there.
        now += 0.02;
        clock.Set(now);
        time->Update();
    }
    // A box collider with the centre and half extents (the object scaled to the box).
    BoxCollider& Box(const char* name, const Vector3f& centre, const Vector3f& half)
    {
        // The collider keeps its default size and the scale does the sizing. The floor's half
        // extents (50, 0.5, 50) become a scale of (100, 1, 100), and its centre at y = -0.5 puts
        // the top at y = 0.
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "BoxCollider", nullptr);
        go.GetComponentTransform().SetPosition(centre);
        go.GetComponentTransform().SetLocalScale(half * 2.0f);
        return ObjectModelTesting::Get<BoxCollider>(go);
    }
    void Floor() { Box("floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(50.0f, 0.5f, 50.0f)); }
    // A character whose feet are just above y = 0 at x, with a listener when asked.
    CharacterController& Character(float x = 0.0f, bool listens = false)
    {
        Orvane::GameObject& go = CreateGameObject("hero", "Transform", nullptr);
        // With a height of 2 the feet are 1 below the position, at 0.085. That leaves 0.005 beyond
        // the 0.08 skin, so the character starts just clear of the floor.
        go.GetComponentTransform().SetPosition(Vector3f(x, 1.085f, 0.0f));
        if (listens)
        {
            // Captured around the listener alone: adding it must log nothing, or the later message
            // counts would be hard to trust.
            CapturedLog log;
            AddComponents(go, "HitListener", nullptr);
            EXPECT_EQ(log.Entries(), 0u) << log.Text();
        }
        AddComponents(go, "CharacterController", nullptr);
        auto& controller = ObjectModelTesting::Get<CharacterController>(go);
        // The distances expected in the tests below are worked out from this radius.
        controller.SetRadius(0.3f);
        return controller;
    }
    // The object's position, not the kit's; several tests compare it before and after to see
    // whether a move was written back.
    static Vector3f Position(CharacterController& c) { return c.GetGameObject().GetComponentTransform().GetPosition(); }

    double now = 100.0;
};

// Uses a different scale on each axis, so that a mix-up of axes shows in the numbers.
TEST_F(CharacterControllerTest, TheKitGetsTheTransformedCentreAndTheUprightScaleRules)
{
    CharacterController& controller = Character();
    Transform& transform = controller.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform.SetLocalScale(Vector3f(2.0f, 3.0f, 0.5f));
    controller.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    auto* kit = static_cast<physx::PxCapsuleController*>(controller.GetController());
    ASSERT_NE(kit, nullptr);
    // The position plus the scaled centre: y is 2 + 3 × 1 = 5, while x and z have no offset to
    // scale.
    EXPECT_NEAR(kit->getPosition().x, 1.0, 1e-5);
    EXPECT_NEAR(kit->getPosition().y, 5.0, 1e-5);
    EXPECT_NEAR(kit->getPosition().z, 3.0, 1e-5);
    EXPECT_NEAR(kit->getRadius(), 0.6f, 1e-5f);         // 0.3 × the larger of |2| and |0.5|
    EXPECT_NEAR(kit->getHeight(), 6.0f - 1.2f, 1e-5f);  // 2 × 3, less the two caps
    // The kit takes the slope limit as a cosine, so 45 degrees arrives as about 0.707.
    EXPECT_NEAR(kit->getSlopeLimit(), std::cos(45.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_NEAR(kit->getContactOffset(), 0.08f, 1e-6f);
    EXPECT_NEAR(kit->getStepOffset(), 0.3f, 1e-6f);
    EXPECT_EQ(kit->getClimbingMode(), physx::PxCapsuleClimbingMode::eCONSTRAINED);
    EXPECT_EQ(kit->getUserData(), &controller);
    EXPECT_EQ(controller.GetShape()->userData, &controller);
    physx::PxShape* shape = nullptr;
    // The kit's actor must carry the very shape that the collider reports, or a query that hits
    // the character could not be traced back to the component.
    kit->getActor()->getShapes(&shape, 1);
    EXPECT_EQ(shape, controller.GetShape());
    EXPECT_EQ(shape->getMaterial(), GetDefaultPxMaterial());
    const AABB bounds = controller.GetBounds();
    // Half the capsule's whole height: the cap radius 0.6 plus half of the 4.8 cylinder, 3 in all.
    EXPECT_NEAR(bounds.GetExtent().y, 0.6f + 2.4f, 1e-4f);
}

// One way to change a fresh character and the messages it must cause.
struct ValidityCase
{
    const char* name;
    std::function<void(CharacterController&)> change;
    std::vector<std::string> messages; // empty: created silently
};

TEST_F(CharacterControllerTest, ValidityMessagesAppearOnlyAfterAFailedKitCheck)
{
    // The first two cases show that odd values pass silently while the kit accepts the whole set.
    // The same slope of 120 is complained about in the third case only because the missing skin
    // makes the check fail.
    const std::vector<ValidityCase> cases = {
        {"slope above 90 alone", [](CharacterController& c) { c.SetSlopeLimit(120.0f); }, {}},
        {"step offset 0 alone", [](CharacterController& c) { c.SetStepOffset(0.0f); c.SetSlopeLimit(40.0f); }, {}},
        {"slope above 90 with no skin",
         [](CharacterController& c)
         {
             // The zero skin is what fails the check; the slope is set after it, so both
             // complaints are expected in the log.
             c.SetSkinWidth(0.0f);
             c.SetSlopeLimit(120.0f);
         },
         {"Slope Limit must be smaller than 90 degrees.", "Skin Width must be positive."}},
        {"negative slope with no skin",
         [](CharacterController& c)
         {
             c.SetSkinWidth(0.0f);
             c.SetSlopeLimit(-10.0f);
         },
         {"Slope Limit should be positive or zero, clamping to zero.", "Skin Width must be positive."}},
        {"step above the whole height",
         [](CharacterController& c)
         {
             c.SetStepOffset(1.9f); // within the unscaled height of 2
             // Half the Y scale: a whole height of 1 (cylinder 0.4, radius 0.3).
             c.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(1.0f, 0.5f, 1.0f));
             // The scaled height is 2 × 0.5 = 1, and less two caps of 0.3 the cylinder is 0.4. The
             // limit in the message is thus 0.4 + 0.3 × 2 = 1, well below the step of 1.9.
             c.SetCenter(Vector3f(0.0f, 0.1f, 0.0f));
         },
         {"Step Offset must be less or equal to 0.4 + 0.3 * 2"}},
    };
    for (const ValidityCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own world. Tearing down first keeps the calls paired, since the
        // framework has already run one SetUp and will run the last TearDown.
        TearDown();
        SetUp();
        CharacterController& controller = Character();
        // Begins after the character is made, so only what the change itself logs is counted.
        CapturedLog log;
        c.change(controller);
        if (c.messages.empty())
        {
            EXPECT_NE(controller.GetController(), nullptr);
            EXPECT_EQ(log.Entries(), 0u) << log.Text();
        }
        else
        {
            // A refused set of values leaves no kit controller at all, not one with the previous
            // values.
            EXPECT_EQ(controller.GetController(), nullptr);
            for (const std::string& message : c.messages)
                EXPECT_TRUE(log.Contains(message)) << log.Text();
            // The refusal must be reported in the component's own words, not surface as an
            // uncaught error as well.
            EXPECT_FALSE(log.Contains("Uncaught error"));
        }
    }
}

// Out of range values are pulled to the nearest bound with a message, while a NaN leaves the old
// value standing.
TEST_F(CharacterControllerTest, SettersRefuseOrClampWithTheirMessages)
{
    CharacterController& controller = Character();
    CapturedLog log;
    controller.SetStepOffset(5.0f);
    EXPECT_TRUE(log.Contains("Step offset can't be greater than the height of the character controller"));
    // The clamp goes to the whole height of 2, not to the cylinder's 1.4.
    EXPECT_EQ(controller.GetStepOffset(), 2.0f);
    controller.SetStepOffset(-1.0f);
    EXPECT_TRUE(log.Contains("Step offset can't be negative"));
    EXPECT_EQ(controller.GetStepOffset(), 0.0f);
    controller.SetSkinWidth(-1.0f);
    EXPECT_TRUE(log.Contains("Skin width can't be negative"));
    EXPECT_EQ(controller.GetSkinWidth(), 0.0f);
    controller.SetIsTrigger(true);
    EXPECT_TRUE(log.Contains("A Character Controller cannot be a trigger."));
    EXPECT_FALSE(controller.GetIsTrigger());
    // Cleared so that the count below belongs to the NaN alone.
    log.Clear();
    controller.SetRadius(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(controller.GetRadius(), 0.3f);
    // Exactly one entry: the refusal is reported once and has no follow-up complaint.
    EXPECT_EQ(log.Entries(), 1u);
}

TEST_F(CharacterControllerTest, NonFiniteMovesAndDisabledControllersMoveNothing)
{
    Floor();
    CharacterController& controller = Character();
    const Vector3f before = Position(controller);
    {
        // Scoped to the infinite move; the message must name the object so that a user can find
        // it.
        CapturedLog log;
        EXPECT_EQ(controller.Move(Vector3f(std::numeric_limits<float>::infinity(), 0.0f, 0.0f)), 0);
        EXPECT_TRUE(log.Contains("hero")) << log.Text();
    }
    EXPECT_EQ(Position(controller), before);
    controller.SetEnabled(false);
    // Disabling removes the kit controller, so the moves that follow must cope with none and
    // return no collision flags.
    EXPECT_EQ(controller.GetController(), nullptr);
    EXPECT_EQ(controller.Move(Vector3f(1.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(Position(controller), before);
    EXPECT_EQ(controller.GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
}

// A centre, height or radius near the float limit, and an object placed or scaled near it. Where
// the centre's world point or the world size overflow, the controller refuses the placement naming
// its object and neither it nor its object moves; otherwise it moves. Either way the object's
// position, the kit's position and size and the bounds stay finite.
TEST_F(CharacterControllerTest, HugeCentresSizesAndPlacementsLeaveTheMoveFinite)
{
    struct Case
    {
        const char* name;
        std::function<void(CharacterController&)> change;
        bool refused;
    };
    const float most = std::numeric_limits<float>::max();
    // Returns a change that places, scales and then centres the character. The inner lambda copies
    // its values, because it runs long after place has returned and its parameters are gone.
    auto place = [](const Vector3f& position, const Vector3f& scale, const Vector3f& centre)
    {
        return [=](CharacterController& c)
        {
            Transform& transform = c.GetGameObject().GetComponentTransform();
            transform.SetPosition(position);
            transform.SetLocalScale(scale);
            c.SetCenter(centre);
        };
    };
    const Vector3f one(1, 1, 1), feet(0, 1.085f, 0), none(0, 0, 0);
    // The float limit is about 3.4e38. A centre of 3e38 at position 3e38 adds up to 6e38 and
    // overflows, as do 2 × 3e38 for a scaled centre and for a scaled height. A centre at the limit
    // itself survives, since adding 1.085 to it rounds back to the same number.
    const std::vector<Case> cases = {
        {"centre 1e30", place(feet, one, Vector3f(1e30f, 1e30f, 1e30f)), false},
        {"centre 3e38", place(feet, one, Vector3f(0, 3e38f, -3e38f)), false},
        {"centre at the limit", place(feet, one, Vector3f(most, most, most)), false},
        {"centre 3e38 at 3e38", place(Vector3f(0, 3e38f, 0), one, Vector3f(0, 3e38f, 0)), true},
        {"centre 2 scaled 1e30", place(feet, Vector3f(1e30f, 1e30f, 1e30f), Vector3f(2, 2, 2)), false},
        {"centre 2 scaled 3e38", place(feet, Vector3f(3e38f, 3e38f, 3e38f), Vector3f(2, 2, 2)), true},
        {"height 1e30", [](CharacterController& c) { c.SetHeight(1e30f); }, false},
        {"height 3e38", [](CharacterController& c) { c.SetHeight(3e38f); }, false},
        {"radius 1e30", [](CharacterController& c) { c.SetRadius(1e30f); }, false},
        {"radius 3e38", [](CharacterController& c) { c.SetRadius(3e38f); }, false},
        {"radius and height at the limit",
         [=](CharacterController& c)
         {
             c.SetHeight(most);
             c.SetRadius(most);
         },
         false},
        {"position 1e30", place(Vector3f(1e30f, 0, 1e30f), one, none), false},
        {"position 3e38", place(Vector3f(3e38f, 3e38f, 0), one, none), false},
        {"scale 1e30", place(feet, Vector3f(1e30f, 1e30f, 1e30f), none), false},
        {"height scaled past the limit", place(feet, Vector3f(1, 3e38f, 1), none), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Floor();
        CharacterController& controller = Character();
        CapturedLog log;
        c.change(controller);
        // Read after the change, because the change itself may place the object somewhere else.
        const Vector3f before = Position(controller);
        // Both kinds of move run for several frames, so an overflow that only builds up through
        // the stored velocity would show too.
        for (int frame = 0; frame < 3; ++frame)
        {
            Tick();
            controller.Move(Vector3f(0.1f, -0.2f, 0.05f));
            controller.SimpleMove(Vector3f(0.5f, 0.0f, 0.0f));
        }
        // Compared with the flag in both directions: the message must be there when refused and
        // absent when not.
        EXPECT_EQ(log.Contains("controller Scene hierarchy path \"hero\" is past the float range"), c.refused)
            << log.Text();
        EXPECT_TRUE(IsFinite(Position(controller))) << Position(controller).x;
        // Only refusals are checked for standing still. An accepted move may leave the position
        // unchanged as well: at 1e30 a step of 0.1 is lost in float rounding.
        if (c.refused)
        {
            EXPECT_EQ(Position(controller), before);
        }
        EXPECT_TRUE(IsFinite(controller.GetVelocity()));
        auto* kit = static_cast<physx::PxCapsuleController*>(controller.GetController());
        // Even a refused placement keeps its kit controller, whose numbers must then be finite
        // like the others.
        ASSERT_NE(kit, nullptr);
        const physx::PxExtendedVec3 at = kit->getPosition();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        EXPECT_TRUE(std::isfinite(kit->getHeight()) && std::isfinite(kit->getRadius())) << kit->getHeight();
        const AABB bounds = controller.GetBounds();
        EXPECT_TRUE(IsFinite(bounds.GetCenter()) && IsFinite(bounds.GetExtent()))
            << bounds.GetCenter().y << " " << bounds.GetExtent().y;
    }
}

// A walk towards an optional step and the range where it must end, with feet measured as the
// position less 1.
struct WalkCase
{
    const char* name;
    float stepHeight; // a step with its face at x = 1, or none
    float minX, maxX, minFeet, maxFeet;
    // Whether the last move must report a collision at the sides.
    bool side;
};

TEST_F(CharacterControllerTest, WalksUpLowStepsAndStopsAtHighOnes)
{
    // Sixty moves of 0.05 make 3 m, hence 2.95 to 3.05 when nothing stops the walk. The 0.25 step
    // lifts the feet by just its height, from about 0.08 to 0.33. The 0.5 step is too high to
    // climb, so the character stops near 1 - 0.3 - 0.08 = 0.62, the face less radius and skin.
    const WalkCase cases[] = {
        {"floor", 0.0f, 2.95f, 3.05f, 0.07f, 0.1f, false},
        {"0.25 m step", 0.25f, 2.95f, 3.05f, 0.32f, 0.35f, false},
        {"0.5 m step", 0.5f, 0.5f, 0.7f, 0.07f, 0.1f, true},
    };
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Floor();
        // The box runs from x = 1 to 11 with its top at the step height, long enough for the walk
        // to end on it.
        if (c.stepHeight > 0.0f)
            Box("step", Vector3f(6.0f, c.stepHeight * 0.5f, 0.0f), Vector3f(5.0f, c.stepHeight * 0.5f, 2.0f));
        CharacterController& controller = Character();
        int flags = 0;
        for (int i = 0; i < 60; ++i)
        {
            Tick();
            // The small downward part keeps pressing the character to the ground, which IsGrounded
            // below depends on. Each move overwrites the flags, so only the last one is judged.
            flags = controller.Move(Vector3f(0.05f, -0.02f, 0.0f));
        }
        const Vector3f at = Position(controller);
        EXPECT_GE(at.x, c.minX);
        EXPECT_LE(at.x, c.maxX);
        EXPECT_GE(at.y - 1.0f, c.minFeet);
        EXPECT_LE(at.y - 1.0f, c.maxFeet);
        EXPECT_TRUE(controller.IsGrounded());
        // Bit 1 is the kit's flag for a collision at the sides.
        EXPECT_EQ((flags & 1) != 0, c.side);
        if (!c.side)
        {
            // The velocity comes from the distance really covered: 0.05 m in a frame of 0.02 s is
            // 2.5 m/s. A blocked walk would not reach it, so that case is left out.
            EXPECT_NEAR(controller.GetVelocity().x, 0.05f / 0.02f, 0.05f);
        }
    }
}

// Checks three rules together: a character in the air gathers speed frame by frame, keeps the
// horizontal speed it left the ground with, and ignores new input until it lands.
TEST_F(CharacterControllerTest, SimpleMoveFallsWithGravityKeepingItsTakeOffSpeed)
{
    Floor();
    CharacterController& controller = Character();
    Tick();
    // Starts 0.005 clear of its resting height, so a push of 0.1 down is enough to touch the floor
    // and count as grounded.
    controller.Move(Vector3f(0.0f, -0.1f, 0.0f));
    Tick();
    EXPECT_TRUE(controller.SimpleMove(Vector3f(0.0f, 0.0f, 0.0f)));
    // A teleport high up: the last move was grounded, so this speed is the take-off speed.
    controller.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0.0f, 20.0f, 0.0f));
    Tick();
    // The y of 5 must have no effect: the expected fall below starts from gravity alone.
    EXPECT_FALSE(controller.SimpleMove(Vector3f(2.0f, 5.0f, 0.0f)));
    // Measured after the first airborne move, which is why the speed below already holds one frame
    // of gravity.
    const Vector3f start = Position(controller);
    const float g = manager->GetGravity().y;
    double expectedDrop = 0.0, speed = g * time->GetDeltaTime(), elapsed = 0.0;
    // Runs 25 frames of 0.02 s; the margin keeps a sum just under 0.5 from adding another. Speed
    // is raised before it is applied, so the drop is g × 0.02² × (2 + 3 + ... + 26) = g × 0.14.
    while (elapsed < 0.5 - 1e-6)
    {
        Tick();
        const double dt = time->GetDeltaTime();
        speed += g * dt;
        expectedDrop += speed * dt;
        elapsed += dt;
        // Steers backwards and sideways in mid-air; the checks on x and z below would fail if any
        // of it took effect.
        EXPECT_FALSE(controller.SimpleMove(Vector3f(-7.0f, 0.0f, 3.0f)));
    }
    const Vector3f end = Position(controller);
    EXPECT_NEAR(end.y - start.y, expectedDrop, std::fabs(expectedDrop) * 0.02);
    // The take-off speed of 2 m/s held for half a second gives about 1 m.
    EXPECT_NEAR(end.x - start.x, 2.0f * elapsed, 1e-3);
    EXPECT_NEAR(end.z - start.z, 0.0f, 1e-5);
    EXPECT_NEAR(controller.GetVelocity().x, 2.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, HitsReachTheHandlerOncePerShapeInOrder)
{
    Floor();
    // The wall's face is at x = 1. A character at 0.55 with radius 0.3 and skin 0.08 has 0.07 of
    // free way, so the move of 0.3 below is sure to reach it.
    BoxCollider& wall = Box("wall", Vector3f(1.5f, 2.0f, 0.0f), Vector3f(0.5f, 2.0f, 10.0f));
    CharacterController& controller = Character(0.55f, true);
    // Checked first, so that missing hits later point to the move and not to the registration.
    ASSERT_TRUE(controller.GetGameObject().WillHandleMessage(kControllerColliderHit));
    Tick();
    // 5 is the kit's side flag 1 plus its down flag 4: the wall and the floor in one move.
    EXPECT_EQ(controller.Move(Vector3f(0.3f, -0.05f, 0.0f)), 5);
    // One hit for each shape, with the wall ahead of the floor; the order is part of what is
    // tested.
    ASSERT_EQ(HitListener::s_Hits.size(), 2u);
    EXPECT_EQ(HitListener::s_Hits[0].collider, &wall);
    EXPECT_EQ(HitListener::s_Hits[0].controller, &controller);
    EXPECT_FALSE(HitListener::s_Hits[0].push);
    // The normal points from the wall back to the character, and the contact lies on the wall's
    // face at x = 1.
    EXPECT_NEAR(HitListener::s_Hits[0].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(HitListener::s_Hits[0].point.x, 1.0f, 1e-3f);
    EXPECT_EQ(HitListener::s_Hits[1].collider->GetGameObject().GetName(), std::string("floor"));
}

TEST_F(CharacterControllerTest, ScriptsGetEachHitAsAControllerColliderHitNamingBothSides)
{
    // Registered before the move, because the script form of a hit is made while the hit is
    // delivered.
    RegisterManagedEngineAssembly();
    Floor();
    Box("wall", Vector3f(1.5f, 2.0f, 0.0f), Vector3f(0.5f, 2.0f, 10.0f));
    CharacterController& controller = Character(0.55f, true);
    Tick();
    controller.Move(Vector3f(0.3f, -0.05f, 0.0f));
    ASSERT_EQ(HitListener::s_Scripts.size(), 2u);
    // Index i names the same hit in both lists, as OnHit fills them side by side.
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const ControllerColliderHit& hit = HitListener::s_Hits[i];
        auto* script = dynamic_cast<OrvaneEngine::ControllerColliderHit*>(HitListener::s_Scripts[i].Get());
        ASSERT_NE(script, nullptr);
        // Compares identity: the script must get the one wrapper that belongs to the native
        // object, not a second one.
        EXPECT_EQ(script->m_Controller.Get(), Scripting::ScriptingWrapperFor(&controller));
        EXPECT_EQ(script->m_Collider.Get(), Scripting::ScriptingWrapperFor(hit.collider));
        EXPECT_EQ(script->m_Point.x, hit.point.x);
        EXPECT_EQ(script->m_Point.y, hit.point.y);
        EXPECT_EQ(script->m_Normal.x, hit.normal.x);
        EXPECT_EQ(script->m_MoveDirection.x, hit.moveDirection.x);
        EXPECT_EQ(script->m_MoveLength, hit.moveLength);
        EXPECT_FALSE(script->get_push());
    }
    // Without a hit there is no script object either.
    EXPECT_EQ(ConvertControllerHitToMono(nullptr), nullptr);
}

TEST_F(CharacterControllerTest, AHandlerDestroyingTheHitObjectIsRefusedUntilTheMoveEnds)
{
    Floor();
    BoxCollider& wall = Box("wall", Vector3f(1.5f, 2.0f, 0.0f), Vector3f(0.5f, 2.0f, 10.0f));
    CharacterController& controller = Character(0.55f, true);
    // The ID is kept because the reference to the wall must not be used once its object is
    // destroyed; looking the ID up is still possible then.
    const int wallID = wall.GetGameObject().GetInstanceID();
    // Tries to destroy whatever was hit, so both the wall and the floor are attempted in one move.
    HitListener::s_OnHit = [](const ControllerColliderHit& hit)
    { DestroyObjectHighLevel(&hit.collider->GetGameObject()); };
    Tick();
    CapturedLog log;
    controller.Move(Vector3f(0.3f, -0.05f, 0.0f));
    // Both hits arrive and both objects stand: each destruction was refused with its message.
    EXPECT_EQ(HitListener::s_Hits.size(), 2u);
    EXPECT_NE(Object::IDToPointer(wallID), nullptr);
    EXPECT_EQ(log.Entries(), 2u) << log.Text();
    EXPECT_NE(log.Text().find("Destroying GameObjects immediately is not permitted"), std::string::npos);
    // The block must be lifted when the move ends; the same destruction, asked for again outside
    // the move, then goes through.
    EXPECT_FALSE(GetDisableImmediateDestruction());
    DestroyObjectHighLevel(&wall.GetGameObject());
    EXPECT_EQ(Object::IDToPointer(wallID), nullptr);
}

TEST_F(CharacterControllerTest, AHandlerThatDisablesTheControllerStopsTheRest)
{
    Floor();
    Box("wall", Vector3f(1.5f, 2.0f, 0.0f), Vector3f(0.5f, 2.0f, 10.0f));
    CharacterController& controller = Character(0.55f, true);
    const Vector3f before = Position(controller);
    // Captures the controller by reference and disables it during the first hit, while the move
    // that reports the hit is still under way.
    HitListener::s_OnHit = [&](const ControllerColliderHit&) { controller.SetEnabled(false); };
    Tick();
    controller.Move(Vector3f(0.3f, -0.05f, 0.0f));
    // The floor's hit, second in the undisturbed move, must not arrive any more. The move's result
    // is dropped too, so the position stays and the velocity is zero.
    EXPECT_EQ(HitListener::s_Hits.size(), 1u);
    EXPECT_EQ(Position(controller), before);
    EXPECT_EQ(controller.GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(CharacterControllerTest, ItsOwnObjectsChildrenAndIgnoredLayersNeverBlockIt)
{
    Floor();
    CharacterController& controller = Character();
    // A child box around the character and a box on a layer the matrix keeps apart.
    Orvane::GameObject& child = CreateGameObject("shield", "Transform", "BoxCollider", nullptr);
    child.GetComponentTransform().SetParent(&controller.GetGameObject().GetComponentTransform(),
                                            Transform::kLocalPositionStays);
    // Half a metre ahead in the walking direction, so that it would be in the way if it counted as
    // an obstacle.
    child.GetComponentTransform().SetLocalPosition(Vector3f(0.6f, 0.0f, 0.0f));
    // Spans x = 1.8 to 2.2 across the path. If it blocked, the character would stop near 1.8 -
    // 0.38 = 1.42.
    BoxCollider& ghost = Box("ghost", Vector3f(2.0f, 1.0f, 0.0f), Vector3f(0.2f, 1.0f, 5.0f));
    ghost.GetGameObject().SetLayer(9);
    manager->IgnoreCollision(0, 9, true);
    for (int i = 0; i < 40; ++i)
    {
        Tick();
        controller.Move(Vector3f(0.1f, -0.01f, 0.0f));
    }
    // Forty moves of 0.1 covered in full.
    EXPECT_NEAR(Position(controller).x, 4.0f, 0.02f);
}

// The move's query filter, asked directly: the character's own object and everything below it
// are part of it, whether or not anything hangs below; its parent and strangers block.
TEST_F(CharacterControllerTest, TheMoveFilterPassesTheCharactersOwnObjectAndEverythingBelowIt)
{
    using physx::PxQueryHitType;
    Orvane::GameObject& parent = CreateGameObject("parent", "Transform", "BoxCollider", nullptr);
    CharacterController& controller = Character();
    Orvane::GameObject& hero = controller.GetGameObject();
    // Keeps the world position, so that only the hierarchy changes and not the place of the
    // character.
    hero.GetComponentTransform().SetParent(&parent.GetComponentTransform(), Transform::kWorldPositionStays);
    AddComponents(hero, "BoxCollider", nullptr);
    const Collider& own = ObjectModelTesting::Get<BoxCollider>(hero);
    const Collider& stranger = Box("stranger", Vector3f(3.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    // Set up by hand with the character's shape and asked without any move running.
    ControllerContactFilter filter;
    filter.m_Shape = controller.GetShape();
    const physx::PxFilterData self = controller.GetShape()->getQueryFilterData();
    // The actor is passed as null, so the filter has to answer from the shapes and filter data
    // alone.
    const auto ask = [&](const Collider& collider)
    {
        physx::PxHitFlags flags;
        return filter.preFilter(self, collider.GetShape(), nullptr, flags);
    };
    struct Case
    {
        const Collider* collider;
        PxQueryHitType::Enum expected;
    };
    const auto check = [&](const char* stage, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(ask(*c.collider), c.expected) << stage << ": " << c.collider->GetGameObject().GetName();
    };
    const Collider& parentBox = ObjectModelTesting::Get<BoxCollider>(parent);
    // The character has no children yet, but a second collider sits on its own object; being part
    // of the character must not depend on having children.
    check("no children", {{&controller, PxQueryHitType::eNONE},
                          {&own, PxQueryHitType::eNONE},
                          {&parentBox, PxQueryHitType::eBLOCK},
                          {&stranger, PxQueryHitType::eBLOCK}});
    Orvane::GameObject& child = CreateGameObject("child", "Transform", "BoxCollider", nullptr);
    child.GetComponentTransform().SetParent(&hero.GetComponentTransform(), Transform::kLocalPositionStays);
    Orvane::GameObject& grandchild = CreateGameObject("grandchild", "Transform", "BoxCollider", nullptr);
    grandchild.GetComponentTransform().SetParent(&child.GetComponentTransform(), Transform::kLocalPositionStays);
    const Collider& childBox = ObjectModelTesting::Get<BoxCollider>(child);
    const Collider& grandchildBox = ObjectModelTesting::Get<BoxCollider>(grandchild);
    check("with children", {{&own, PxQueryHitType::eNONE},
                            {&childBox, PxQueryHitType::eNONE},
                            {&grandchildBox, PxQueryHitType::eNONE},
                            {&parentBox, PxQueryHitType::eBLOCK},
                            {&stranger, PxQueryHitType::eBLOCK}});
    // Moving the child takes the grandchild along, so both become strangers. The filter must
    // follow the hierarchy as it is now, not as it was when last asked.
    child.GetComponentTransform().SetParent(nullptr, Transform::kWorldPositionStays);
    check("children moved away", {{&own, PxQueryHitType::eNONE},
                                  {&childBox, PxQueryHitType::eBLOCK},
                                  {&grandchildBox, PxQueryHitType::eBLOCK}});
}

// The move's query filter and the ignore lists, asked directly inside a move and outside one: a
// pair ignored from either side never blocks, whichever other colliders hold lists; the layer
// matrix keeps its pairs apart in both.
TEST_F(CharacterControllerTest, TheMoveFilterKeepsIgnoredPairsApartFromEitherSide)
{
    using physx::PxQueryHitType;
    // Each box stands for one relation to the character, and the stages below add and remove
    // ignore lists one at a time.
    CharacterController& controller = Character();
    BoxCollider& ignoredByHero = Box("ignoredByHero", Vector3f(3.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    BoxCollider& ignoresHero = Box("ignoresHero", Vector3f(5.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    BoxCollider& bystander = Box("bystander", Vector3f(7.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    BoxCollider& stranger = Box("stranger", Vector3f(9.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    BoxCollider& layered = Box("layered", Vector3f(11.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    layered.GetGameObject().SetLayer(9);
    manager->IgnoreCollision(0, 9, true);
    ControllerContactFilter filter;
    filter.m_Shape = controller.GetShape();
    const physx::PxFilterData self = controller.GetShape()->getQueryFilterData();
    constexpr PxQueryHitType::Enum kNone = PxQueryHitType::eNONE, kBlock = PxQueryHitType::eBLOCK;
    // Runs one stage: first checks whether any collider besides the character holds a list, then
    // asks about all five boxes outside a move and again between BeginMove and EndMove. The
    // expected answers follow the order of the colliders array.
    const auto check = [&](const char* stage, bool othersHoldLists, std::initializer_list<PxQueryHitType::Enum> expected)
    {
        EXPECT_EQ(Collider::OthersHoldIgnoreLists(&controller), othersHoldLists) << stage;
        const BoxCollider* colliders[] = {&ignoredByHero, &ignoresHero, &bystander, &stranger, &layered};
        for (const bool inMove : {false, true})
        {
            if (inMove)
                filter.BeginMove();
            size_t i = 0;
            for (const PxQueryHitType::Enum answer : expected)
            {
                physx::PxHitFlags flags;
                EXPECT_EQ(filter.preFilter(self, colliders[i]->GetShape(), nullptr, flags), answer)
                    << stage << (inMove ? " in a move: " : ": ") << colliders[i]->GetGameObject().GetName();
                ++i;
            }
            if (inMove)
                filter.EndMove();
        }
    };
    // Null leaves no collider out of the question, so here it means that nobody holds a list.
    EXPECT_FALSE(Collider::OthersHoldIgnoreLists(nullptr));
    check("no lists", false, {kBlock, kBlock, kBlock, kBlock, kNone});
    // The list belongs to the collider the call is made on, so here the character itself still
    // holds none.
    ignoresHero.IgnoreCollision(&controller, true);
    check("a candidate ignores the character", true, {kBlock, kNone, kBlock, kBlock, kNone});
    controller.IgnoreCollision(&ignoredByHero, true);
    check("both sides hold lists", true, {kNone, kNone, kBlock, kBlock, kNone});
    // Leaves only the character's own list. It does not count among the others, hence false, yet
    // it must still keep its pair apart.
    ignoresHero.IgnoreCollision(&controller, false);
    check("only the character's list", false, {kNone, kBlock, kBlock, kBlock, kNone});
    // Others now hold a list that has nothing to do with the character, so the question turns true
    // while no answer changes.
    bystander.IgnoreCollision(&stranger, true);
    check("a list naming someone else", true, {kNone, kBlock, kBlock, kBlock, kNone});
    ignoresHero.IgnoreCollision(&controller, true);
    // The destroyed box takes its list with it, but ignoresHero got one again just before, so the
    // answer stays true.
    DestroyObjectHighLevel(&bystander.GetGameObject());
    EXPECT_TRUE(Collider::OthersHoldIgnoreLists(&controller));
    ignoresHero.GetGameObject().Deactivate(Orvane::kNormalDeactivate); // the lists go with it
    EXPECT_FALSE(Collider::OthersHoldIgnoreLists(&controller));
    controller.IgnoreCollision(&ignoredByHero, false);
    // The character's last entry has been removed too, so even with nobody left out no list
    // remains.
    EXPECT_FALSE(Collider::OthersHoldIgnoreLists(nullptr));
}

// The move's filter answers most candidates from their layer alone; every rule past the layer
// must still hold in a move whenever it could apply: a table of candidates (layers, a trigger,
// ignored pairs, the character's own colliders and children) through stages that bring each rule
// in, answered inside a move as outside one.
TEST_F(CharacterControllerTest, TheMoveFiltersLayerOnlyAnswersKeepEveryRule)
{
    using physx::PxQueryHitType;
    constexpr PxQueryHitType::Enum kNone = PxQueryHitType::eNONE, kBlock = PxQueryHitType::eBLOCK;
    CharacterController& controller = Character();
    Orvane::GameObject& hero = controller.GetGameObject();
    BoxCollider& stranger = Box("stranger", Vector3f(3.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    BoxCollider& layered = Box("layered", Vector3f(5.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    layered.GetGameObject().SetLayer(9);
    BoxCollider& trigger = Box("trigger", Vector3f(7.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    // A trigger gets no special treatment from the filter: it blocks like any other box until an
    // ignore list names it.
    trigger.SetIsTrigger(true);
    // Starts as a stranger next to the character and is hung below it only in one stage.
    BoxCollider& child = Box("child", Vector3f(0.6f, 1.0f, 0.0f), Vector3f(0.2f, 0.2f, 0.2f));
    Collider* own = nullptr; // a second collider on the character's object, in one stage
    manager->IgnoreCollision(0, 9, true);
    ControllerContactFilter filter;
    filter.m_Shape = controller.GetShape();
    const physx::PxFilterData self = controller.GetShape()->getQueryFilterData();
    const physx::PxFilterData strangers = stranger.GetShape()->getQueryFilterData();
    // A stage: enter changes the scene, then every candidate is asked. Stages build on each other,
    // so a change lasts until a later stage undoes it and their order matters.
    struct Case
    {
        const char* stage;
        std::function<void()> enter;
        // stranger, layered, trigger, child, own box (while there)
        PxQueryHitType::Enum expected[5];
    };
    // The fifth answer counts only while the own box exists; elsewhere it is a filler that is
    // never compared. After each rule is brought in, the next stages take it away again, to show
    // that no shortcut keeps an outdated answer.
    const Case cases[] = {
        {"layers alone", [] {}, {kBlock, kNone, kBlock, kBlock, kBlock}},
        {"a child below the character",
         [&] { child.GetGameObject().GetComponentTransform().SetParent(&hero.GetComponentTransform(),
                                                                       Transform::kWorldPositionStays); },
         {kBlock, kNone, kBlock, kNone, kBlock}},
        {"the child moved away",
         [&] { child.GetGameObject().GetComponentTransform().SetParent(nullptr, Transform::kWorldPositionStays); },
         {kBlock, kNone, kBlock, kBlock, kBlock}},
        {"a second collider on the character's object",
         [&]
         {
             AddComponents(hero, "BoxCollider", nullptr);
             own = &ObjectModelTesting::Get<BoxCollider>(hero);
         },
         {kBlock, kNone, kBlock, kBlock, kNone}},
        {"the second collider gone",
         [&]
         {
             // Destroys the component alone; the character's object and its controller stay.
             DestroyObjectHighLevel(own);
             own = nullptr;
         },
         {kBlock, kNone, kBlock, kBlock, kBlock}},
        {"a candidate ignores the character", [&] { stranger.IgnoreCollision(&controller, true); },
         {kNone, kNone, kBlock, kBlock, kBlock}},
        {"the character ignores a candidate",
         [&]
         {
             stranger.IgnoreCollision(&controller, false);
             // The same call ends one list and starts another, so the rule is now tested from the
             // character's side and on the trigger.
             controller.IgnoreCollision(&trigger, true);
         },
         {kBlock, kNone, kNone, kBlock, kBlock}},
        {"lists gone", [&] { controller.IgnoreCollision(&trigger, false); }, {kBlock, kNone, kBlock, kBlock, kBlock}},
    };
    for (const Case& c : cases)
    {
        // Changes happen between moves only, so each BeginMove meets a settled scene.
        c.enter();
        // Rebuilt for every stage, because own changes between them.
        const Collider* colliders[] = {&stranger, &layered, &trigger, &child, own};
        for (const bool inMove : {false, true})
        {
            if (inMove)
                filter.BeginMove();
            // Stops at a null own box, which is why it has to be the last entry.
            for (size_t i = 0; i < 5 && colliders[i] != nullptr; ++i)
            {
                physx::PxHitFlags flags;
                EXPECT_EQ(filter.preFilter(self, colliders[i]->GetShape(), nullptr, flags), c.expected[i])
                    << c.stage << (inMove ? " in a move: " : ": ") << colliders[i]->GetGameObject().GetName() << " "
                    << i;
            }
            physx::PxHitFlags flags;
            // The character's own shape never; asked with another collider's data, the rules are that one's.
            EXPECT_EQ(filter.preFilter(self, controller.GetShape(), nullptr, flags), kNone) << c.stage;
            EXPECT_EQ(filter.preFilter(strangers, layered.GetShape(), nullptr, flags), kNone) << c.stage;
            if (inMove)
                filter.EndMove();
        }
    }
}

// A weight as given and as it should act once limited to 0..1: -1 behaves like 0.
struct RootMotionCase
{
    float weight;
    float expectedWeight;
};

TEST_F(CharacterControllerTest, RootMotionMixesGravityByItsWeight)
{
    for (const RootMotionCase c : {RootMotionCase{0.0f, 0.0f}, RootMotionCase{0.5f, 0.5f},
                                   RootMotionCase{1.0f, 1.0f}, RootMotionCase{-1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.weight);
        // A new world for each weight, so that no falling speed is left over from the case before.
        TearDown();
        SetUp();
        CharacterController& controller = Character();
        // High up with no floor, so nothing but gravity and the animation decides the height.
        controller.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0.0f, 50.0f, 0.0f));
        Tick();
        RootMotionData data;
        data.deltaPosition = Vector3f(0.1f, 0.2f, 0.0f);
        // 0.7071 is the sine and cosine of 45 degrees, half the angle, so this is a turn of 90
        // degrees about y.
        data.targetRotation = Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
        data.gravityWeight = c.weight;
        const Vector3f before = Position(controller);
        controller.ApplyRootMotionBuiltin(&data);
        const float dt = time->GetDeltaTime();
        const float g = manager->GetGravity().y;
        // Starting from rest, gravity adds g × dt² in one frame. Weight 0 gives the animation's
        // 0.2 upwards, weight 1 gravity alone, and 0.5 half of each: 0.1 + g × 0.0002 at a frame
        // of 0.02 s.
        const float expected = g * dt * dt * c.expectedWeight + 0.2f * (1.0f - c.expectedWeight);
        EXPECT_NEAR(Position(controller).y - before.y, expected, 1e-4f);
        // The horizontal part belongs to the animation at every weight.
        EXPECT_NEAR(Position(controller).x - before.x, 0.1f, 1e-4f);
        // The controller reports back through the data that it has used the motion.
        EXPECT_TRUE(data.didApply);
        const Quaternionf rotation = controller.GetGameObject().GetComponentTransform().GetRotation();
        EXPECT_NEAR(rotation.y, 0.70710677f, 1e-4f);
    }
}
TEST_F(CharacterControllerTest, VersionOneDataClampsTheSlopeLimit)
{
    CharacterController& source = Character();
    // Above 45, so that the limit for old data shows; the step offset serves as a control that
    // must come through unchanged.
    source.SetSlopeLimit(60.0f);
    source.SetStepOffset(0.4f);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    // Node 0 is the object itself, and its version is what the reader goes by.
    EXPECT_EQ(tree.GetNode(0).m_Version, 2);
    auto& current = *ObjectTransferTesting::Produce<CharacterController>();
    ObjectTransferTesting::SafeReadObject(current, tree, bytes);
    EXPECT_EQ(current.GetSlopeLimit(), 60.0f);
    EXPECT_EQ(current.GetStepOffset(), 0.4f);
    // The same bytes are read again under an older version number, so any difference in the result
    // comes from the version alone: 60 becomes 45.
    tree.GetNode(0).m_Version = 1;
    auto& old = *ObjectTransferTesting::Produce<CharacterController>();
    ObjectTransferTesting::SafeReadObject(old, tree, bytes);
    EXPECT_EQ(old.GetSlopeLimit(), 45.0f);
    EXPECT_EQ(old.GetStepOffset(), 0.4f);
}
} // namespace CharacterControllerTests
