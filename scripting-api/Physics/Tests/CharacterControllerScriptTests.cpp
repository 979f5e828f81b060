// The character controller's, its hit report's and the constant force's faces over the real
// module: moves landing on a floor and leaving it with their flags and velocity, the speed move's
// grounded answer, the settings with the controller's own refusals, a destroyed controller
// raising; the hit report's members, its body and its push flag; the constant force's vectors
// pushing its body on the next step.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Physics/CharacterController.h"
#include "scripting-api/Physics/ConstantForce.h"
#include "scripting-api/Physics/ControllerColliderHit.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/Physics/Tests/PhysicsScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace CharacterControllerScriptTests
{
using OrvaneEngine::CharacterControllerRef;
using OrvaneEngine::CollisionFlags;
using OrvaneEngine::Vector3;

// The frame length the fixture's clock steps produce. The velocity checks divide by it, so it must
// change together with the readings in SetUp: a rise of 2 within one frame is 2 / 0.05 = 40 units
// per second.
constexpr float kFrame = 0.05f;

// The physics world with a frame clock that has run frames of 0.05 s, which the moves' velocity
// and the speed move's gravity read.
class ControllerFaceTest : public PhysicsScriptTesting::PhysicsScriptTest
{
protected:
    // The base fixture sets up first, then the time manager is produced, reset and put into the
    // context, and after that the clock is run. A move made without these frames would have no
    // 0.05 s frame to work from.
    void SetUp() override
    {
        PhysicsScriptTest::SetUp();
        time = static_cast<TimeManager*>(
            ::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        // The first reading equals the value the clock was built with, and the next two each lie
        // 0.05 after the one before, so the last frame's length is kFrame. The tests never advance
        // the clock again, so each move in a test sees that same frame.
        for (double now : {99.9, 99.95, 100.0})
        {
            clock.Set(now);
            time->Update();
        }
    }
    void TearDown() override
    {
        // The slot is emptied before the base tears down, the reverse of SetUp, so nothing that
        // runs during the base's teardown finds this fixture's time manager there.
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        PhysicsScriptTest::TearDown();
    }
    // A controller of radius 0.3 whose feet are just above y = 0 at x.
    ::CharacterController& Controller(float x = 0.0f)
    {
        Orvane::GameObject& go = CreateGameObject("hero", "Transform", nullptr);
        // The transform is placed before the component is added, so the controller comes into
        // being at its starting spot. The 1.085 is the height of the transform while the feet are
        // near 0, so the tests compare transform heights, not foot heights.
        go.GetComponentTransform().SetPosition(Vector3f(x, 1.085f, 0.0f));
        AddComponents(go, "CharacterController", nullptr);
        auto& controller = *static_cast<::CharacterController*>(
            go.QueryComponentExactTypeImplementation(::CharacterController::kClassID));
        controller.SetRadius(0.3f);
        return controller;
    }
    // The top of the box is at -0.5 + 1/2 = 0, just under the feet of a new controller. It reaches
    // from -10 to 10 in x and z, so a controller placed at x = 100 has nothing below it.
    void Floor() { AddBox("floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20)); }
    // Reads the game object's transform, not the controller, so the checks also prove that a move
    // reached the transform.
    static float Height(const ::CharacterController& controller)
    {
        return controller.GetGameObject().GetComponentTransform().GetPosition().y;
    }

    ManualClock clock{99.9};
    TimeManager* time = nullptr;
};

TEST_F(ControllerFaceTest, AMoveOntoTheFloorIsGroundedAndOneOffItIsNot)
{
    Floor();
    ::CharacterController& native = Controller();
    const CharacterControllerRef controller = CharacterControllerRef::From(&native);
    const float start = Height(native);
    // The move asks for far more than the gap below the feet. Unblocked it would end at 1.085 -
    // 0.5 = 0.585; the two height checks below want a result under 1.085 yet above 0.9, so the
    // controller must have moved and been stopped.
    const CollisionFlags down = controller.Move(Vector3(0, -0.5f, 0));
    EXPECT_EQ(down, CollisionFlags::Below);
    EXPECT_EQ(controller.get_collisionFlags(), CollisionFlags::Below);
    EXPECT_TRUE(controller.get_isGrounded());
    EXPECT_LT(Height(native), start);
    EXPECT_GT(Height(native), 0.9f) << "the floor stopped the move";
    // Velocity comes from the distance really covered, not the one asked for. The request would
    // give -0.5 / 0.05 = -10, while a drop of less than 0.185 stays slower than 3.7.
    EXPECT_NEAR(controller.get_velocity().y, (Height(native) - start) / kFrame, 1e-3f);

    const float landed = Height(native);
    // Nothing is overhead, so the whole move is made. Its flags replace those of the landing,
    // which is why the grounded answer turns false without a separate reset.
    EXPECT_EQ(controller.Move(Vector3(0, 2, 0)), CollisionFlags::None);
    EXPECT_FALSE(controller.get_isGrounded());
    EXPECT_NEAR(Height(native) - landed, 2.0f, 1e-3f);
    // The tolerance of 0.05 in velocity allows a height error of 0.05 * 0.05 = 0.0025 over the
    // frame.
    EXPECT_NEAR(controller.get_velocity().y, 2.0f / kFrame, 0.05f);
}

TEST_F(ControllerFaceTest, ASpeedMoveAnswersWhetherItEndsOnGround)
{
    Floor();
    const CharacterControllerRef standing = CharacterControllerRef::From(&Controller());
    // Placed 90 units past the edge of the floor, so the same speed move has no ground to find.
    const CharacterControllerRef falling = CharacterControllerRef::From(&Controller(100.0f));
    // Gravity pulls the standing one onto the floor within its first speed moves.
    bool grounded = false;
    // The number of frames needed to land is left open up to 10, and the loop stops at the first
    // grounded answer. That keeps the returned value and the state read afterwards from the same
    // move.
    for (int frame = 0; frame < 10 && !grounded; ++frame)
        grounded = standing.SimpleMove(Vector3(1, 0, 0));
    EXPECT_TRUE(grounded);
    EXPECT_EQ(grounded, standing.get_isGrounded());
    EXPECT_FALSE(falling.SimpleMove(Vector3(1, 0, 0)));
    EXPECT_FALSE(falling.get_isGrounded());
}

TEST_F(ControllerFaceTest, SettingsRoundTripAndTheControllerRefusesWhatItCannotTake)
{
    const CharacterControllerRef controller = CharacterControllerRef::From(&Controller());
    struct Setting
    {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> get;
    };
    // Each row pairs a setter with its getter, so one loop can put every setting through the same
    // checks. The center is tested through y, with x and z held at 0.
    const Setting settings[] = {
        {"radius", [&](float v) { controller.set_radius(v); }, [&] { return controller.get_radius(); }},
        {"height", [&](float v) { controller.set_height(v); }, [&] { return controller.get_height(); }},
        {"slopeLimit", [&](float v) { controller.set_slopeLimit(v); }, [&] { return controller.get_slopeLimit(); }},
        {"stepOffset", [&](float v) { controller.set_stepOffset(v); }, [&] { return controller.get_stepOffset(); }},
        {"skinWidth", [&](float v) { controller.set_skinWidth(v); }, [&] { return controller.get_skinWidth(); }},
        {"center.y", [&](float v) { controller.set_center(Vector3(0, v, 0)); },
         [&] { return controller.get_center().y; }},
    };
    for (const Setting& setting : settings)
    {
        SCOPED_TRACE(setting.name);
        // 0.25 is exact in a float, so plain equality works. The rows run in order on one
        // controller: the height becomes 0.25 while the radius is already 0.25, less than the
        // capsule's own width, and it must still read back as set.
        setting.set(0.25f);
        EXPECT_EQ(setting.get(), 0.25f);
        CapturedLog log;
        // A NaN equals nothing, not even itself, so the check after the message would fail if it
        // had been stored. The count of exactly one also catches a refusal that is logged twice.
        setting.set(std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(log.Count("must be finite"), 1u) << log.Text();
        EXPECT_EQ(setting.get(), 0.25f);
    }
    {
        CapturedLog log;
        // This value is finite, so it passes the check used in the loop and has to meet the skin
        // width's own rule.
        controller.set_skinWidth(-1.0f);
        EXPECT_EQ(log.Count("Skin width can't be negative"), 1u) << log.Text();
    }
    // Both values are set and read, so a getter stuck at either one would fail.
    controller.set_detectCollisions(false);
    EXPECT_FALSE(controller.get_detectCollisions());
    controller.set_detectCollisions(true);
    EXPECT_TRUE(controller.get_detectCollisions());
}

TEST_F(ControllerFaceTest, ANullOrDestroyedControllerRaisesBeforeMoving)
{
    ::CharacterController& native = Controller();
    // The handle is made while the controller is alive and kept past its destruction, so it is not
    // an empty handle but one whose native object is gone.
    const CharacterControllerRef controller = CharacterControllerRef::From(&native);
    DestroyObjectHighLevel(&native);
    for (const auto& call :
         std::initializer_list<std::function<void()>>{
             [&] { (void)controller.Move(Vector3(0, -1, 0)); },
             [&] { (void)controller.SimpleMove(Vector3(1, 0, 0)); },
             [&] { (void)controller.get_velocity(); },
             [&] { controller.set_radius(1.0f); },
         })
        EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(call), "NullReferenceException: ");
    // A handle that never had an object is the other case. Here the test asks that something is
    // raised, not for a particular text.
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([] { (void)CharacterControllerRef().get_isGrounded(); }),
              "");
}

TEST_F(ControllerFaceTest, AHitReportNamesBothSidesItsBodyAndItsPushFlag)
{
    ::CharacterController& native = Controller();
    Rigidbody& crate = AddBody("crate", Vector3f(1, 1, 0));
    BoxCollider& wall = AddBox("wall", Vector3f(-1, 1, 0));
    // The crate's collider is looked up as a sphere because that is the collider AddBody gives its
    // object. The wall has a collider and no body, which makes it the second case.
    auto* crateCollider =
        static_cast<Collider*>(crate.GetGameObject().QueryComponentExactTypeImplementation(SphereCollider::kClassID));
    struct Case
    {
        Collider* collider;
        const char* name;
        bool hasBody;
    };
    for (const Case& c : {Case{crateCollider, "crate", true}, Case{&wall, "wall", false}})
    {
        SCOPED_TRACE(c.name);
        ControllerColliderHit record;
        record.controller = &native;
        record.collider = c.collider;
        record.point = Vector3f(1, 2, 3);
        record.normal = Vector3f(0, 1, 0);
        record.moveDirection = Vector3f(0, 0, 1);
        record.moveLength = 0.5f;
        // The converted object stays held by a named reference for the whole pass, as the hit
        // handle below reads from it many times. The cast gives null if the conversion made
        // another type, and the assertion then ends the test before any member is read.
        const ScriptRef<MonoObject> made(ConvertControllerHitToMono(&record));
        const OrvaneEngine::ControllerColliderHitRef hit(
            dynamic_cast<OrvaneEngine::ControllerColliderHit*>(made.Get()));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.get_controller().GetInstanceID(), native.GetInstanceID());
        EXPECT_EQ(hit.get_collider().GetInstanceID(), c.collider->GetInstanceID());
        // The record was filled with a controller, a collider and the motion, but no game object,
        // transform or body. The answers here and below must therefore be worked out from the
        // collider.
        EXPECT_EQ(hit.get_gameObject().get_name(), c.name);
        EXPECT_EQ(hit.get_transform().GetInstanceID(),
                  c.collider->GetGameObject().GetComponentTransform().GetInstanceID());
        // For the wall the body handle must be empty rather than raise, so a script can test it
        // before use.
        EXPECT_EQ(static_cast<bool>(hit.get_rigidbody()), c.hasBody);
        if (c.hasBody)
        {
            EXPECT_EQ(hit.get_rigidbody().GetInstanceID(), crate.GetInstanceID());
        }
        EXPECT_EQ(hit.get_point().z, 3.0f);
        EXPECT_EQ(hit.get_normal().y, 1.0f);
        EXPECT_EQ(hit.get_moveDirection().z, 1.0f);
        EXPECT_EQ(hit.get_moveLength(), 0.5f);
        EXPECT_FALSE(hit.get_push());
        hit.set_push(true);
        EXPECT_TRUE(hit.get_push());
        // The flag is stored as an integer: the setter writes 1 or 0, and the getter compares with
        // 0. Writing 2 straight into the field shows that the getter doesn't look for 1.
        EXPECT_EQ(hit.Get()->m_Push, 1);
        hit.Get()->m_Push = 2;
        EXPECT_TRUE(hit.get_push()) << "any stored value but 0 is true";
        hit.set_push(false);
        EXPECT_EQ(hit.Get()->m_Push, 0);
    }
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [] { (void)OrvaneEngine::ControllerColliderHitRef().get_point(); }),
              "");
}

TEST_F(ControllerFaceTest, AConstantForcePushesItsBodyByWhatTheScriptSet)
{
    Rigidbody& body = AddBody("pushed", Vector3f(0, 10, 0));
    // Gravity is switched off so that the constant force is what moves the body.
    body.SetUseGravity(false);
    AddComponents(body.GetGameObject(), "ConstantForce", nullptr);
    auto& native = *static_cast<::ConstantForce*>(
        body.GetGameObject().QueryComponentExactTypeImplementation(::ConstantForce::kClassID));
    const OrvaneEngine::ConstantForceRef force = OrvaneEngine::ConstantForceRef::From(&native);
    // The four vectors use different values, so a setter wired to the wrong field would show in
    // the reads below.
    force.set_force(Vector3(0, 0, 10));
    force.set_relativeForce(Vector3(1, 0, 0));
    force.set_torque(Vector3(0, 2, 0));
    force.set_relativeTorque(Vector3(0, 0, 3));
    EXPECT_EQ(force.get_force().z, 10.0f);
    EXPECT_EQ(force.get_relativeForce().x, 1.0f);
    EXPECT_EQ(force.get_torque().y, 2.0f);
    EXPECT_EQ(force.get_relativeTorque().z, 3.0f);
    // The relative force is cleared again before the push, leaving the world force of 10 along z
    // as the one linear force. The torques can stay: they spin the body and don't change its
    // linear velocity.
    force.set_relativeForce(Vector3(0, 0, 0));
    {
        CapturedLog log;
        force.set_force(Vector3(0, std::numeric_limits<float>::infinity(), 0));
        force.set_torque(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
        EXPECT_EQ(log.Count("ConstantForce.force: the value is not finite; it was refused."), 1u) << log.Text();
        EXPECT_EQ(log.Count("ConstantForce.torque: the value is not finite; it was refused."), 1u) << log.Text();
    }
    // The refused vectors leave the earlier ones in place, so the force is still (0, 0, 10) when
    // the step below uses it.
    EXPECT_EQ(force.get_force().y, 0.0f);
    EXPECT_EQ(force.get_torque().x, 0.0f);
    // The component's fixed-step push, then the step: 10 N on 1 kg over 0.02 s.
    native.FixedUpdate();
    // The push has to come before the step, which turns the force into velocity: 10 / 1 * 0.02 =
    // 0.2. Stepping first would leave the body at rest when it is read.
    Step(1);
    EXPECT_NEAR(OrvaneEngine::RigidbodyRef::From(&body).get_velocity().z, 0.2f, 1e-5f);

    // Just the component is destroyed and the body lives on, so the exceptions come from the
    // component's own handle, for the getter and the setter alike.
    DestroyObjectHighLevel(&native);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)force.get_torque(); }),
              "NullReferenceException: ");
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { force.set_force(Vector3(1, 0, 0)); }),
              "NullReferenceException: ");
}
} // namespace CharacterControllerScriptTests
