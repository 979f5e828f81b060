// The script face of the 2D world over the real 2D physics module: the default ray never hits
// the layer that ignores raycasts while the touching test's default mask reaches it, the three
// result forms (counts never above the list, untouched tails, empty lists, null lists), hit
// ordering, the settings' clamps, refused arguments, the editor drag, the impulse rule, the hit
// record's body and transform, the UI's seam answering through the face, and every ray against
// a brute-force segment-circle test.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineCollision2D.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Physics2D/Collision2D.h"
#include "scripting-api/Physics2D/Effectors2D.h"
#include "scripting-api/Physics2D/Joints2D.h"
#include "scripting-api/Physics2D/Physics2D.h"
#include "scripting-api/PhysicsQueries.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Physics2DScriptTests
{
using OrvaneEngine::Collider2DRef;
using OrvaneEngine::Physics2D;
using OrvaneEngine::RaycastHit2D;
using OrvaneEngine::Rigidbody2DRef;
using OrvaneEngine::Vector2;

// As a distance or a depth bound this is an ordinary way to say no limit; as part of an origin, a
// direction or a radius it makes a query refuse to run.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Compares false with every number, itself included, so a plain lower or upper bound check lets it
// slip by. The tests pass it to show that setters and queries look for it explicitly.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Serves as the hook that the scripting fixture runs while it registers engine classes.
void RegisterPhysics2DModuleClasses()
{
    // Starts from an empty module manager, so that a module registered by an earlier test in the
    // same process is not there a second time.
    ModuleManager::ResetForTests();
    RegisterModule_Physics2D();
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}

// Gives each test a real 2D world under the script runtime: the module's classes, a time manager
// with a fixed step of 0.02 seconds, and new settings at their defaults. Both managers are placed
// in the manager context, where the engine looks for them, and are taken out again afterwards.
class Physics2DScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which is where engine classes are registered. Set
        // later, the 2D classes would not be known when Place() adds components by name.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterPhysics2DModuleClasses);
        ScriptingApiTest::SetUp();
        // Starts the module once its classes are registered; the physics interface that Step()
        // drives belongs to it.
        ModuleManager::Get().m_InitializeModule.Invoke();
        m_Time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        // Fifty steps make one second, which the tests that compare speeds after a number of steps
        // count on.
        m_Time->SetFixedDeltaTime(0.02f);
        m_Time->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        // A new object for each test, reset and then awakened, so gravity, clamped counts or
        // tolerances changed by one test do not reach the next.
        m_Settings = static_cast<Physics2DSettings*>(
            Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings);
        m_Settings->Reset();
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // The base fixture is taken down while the settings, the time manager and the module are
        // still in place, so whatever it destroys can still reach them. The context pointers are
        // cleared next, and the module is cleaned up and dropped after that.
        Physics2D::ResetForTests();
        ScriptingApiTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        ModuleManager::Get().m_CleanupModule.Invoke();
        ModuleManager::ResetForTests();
        // The hook is static state; left set, it would register the 2D classes for the next
        // fixture in the process as well.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
    }

    // Makes a game object with one component of type T, looked up by its class name. Position and
    // layer are set before the component is added, so a collider comes into being at its final
    // place and on its final layer.
    template<class T>
    static T& Place(const char* name, float x, float y, int layer = 0, ::Transform* parent = nullptr)
    {
        ::Transform& transform = ObjectModelTesting::MakeTransform(name, parent);
        // A world position even under a parent: a child placed at (3, 0) below a parent at (0, 5)
        // lies on the x axis, not at (3, 5).
        transform.SetPosition(Vector3f(x, y, 0.0f));
        transform.GetGameObject().SetLayer(layer);
        AddComponents(transform.GetGameObject(), T::GetClassStringStatic(), nullptr);
        return ObjectModelTesting::Get<T>(transform.GetGameObject());
    }
    // The body goes on the collider's own game object. Colliders on child objects without a body
    // of their own then belong to it too, which several tests use.
    static ::Rigidbody2D& AddBody(::Collider2D& collider)
    {
        AddComponents(collider.GetGameObject(), "Rigidbody2D", nullptr);
        return ObjectModelTesting::Get<::Rigidbody2D>(collider.GetGameObject());
    }
    static ::Transform& TransformOf(const Orvane::Component& component)
    {
        return component.GetGameObject().GetComponentTransform();
    }
    // Runs fixed steps of the 2D world alone. No player loop is involved, so a behaviour that acts
    // in its own FixedUpdate, such as a constant force, has to be called by the test itself.
    static void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            GetIPhysics2D()->FixedUpdate();
    }

    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
};

TEST_F(Physics2DScriptTest, DefaultRaySkipsLayerTwoWhileTouchingLayersReachesIt)
{
    ::BoxCollider2D& ignored = Place<::BoxCollider2D>("IgnoreRaycast", 2.0f, 0.0f, 2);
    ::BoxCollider2D& wall = Place<::BoxCollider2D>("Wall", 5.0f, 0.0f);

    // The first box spans x 1.5 to 2.5 and lies right in the way. The ray goes through it because
    // the default mask leaves out bit 2.
    const RaycastHit2D hit = Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.get_collider().NativeOrNull(), &wall);
    // The wall is one unit wide and centred at 5, so its near face is at 5 - 0.5 = 4.5.
    EXPECT_NEAR(hit.get_distance(), 4.5f, 1e-4);
    // Depths spanning everything: the default's -infinity..+infinity finds both when the mask
    // names layer 2.
    EXPECT_EQ(Physics2D::RaycastAll(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), kInf, -1, -kInf, kInf).size(), 2u);

    // A body resting inside the layer-2 box touches it; the one-argument test's mask is -1.
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 2.0f, 0.2f);
    // Without gravity the ball does not fall away during the two steps, which are there so that
    // the world finds the contact.
    AddBody(ball).SetGravityScale(0.0f);
    Step(2);
    const Collider2DRef ballRef = Collider2DRef::From(&ball);
    EXPECT_TRUE(Physics2D::IsTouchingLayers(ballRef));
    EXPECT_TRUE(ballRef.IsTouchingLayers());
    // -5 has every bit set except bit 2, since ~4 is -5. The layer 2 box is the one thing the ball
    // touches, so masking it out leaves nothing.
    EXPECT_FALSE(Physics2D::IsTouchingLayers(ballRef, -5));
    EXPECT_TRUE(Physics2D::IsTouching(ballRef, Collider2DRef::From(&ignored)));
    // A null partner is an ordinary false and raises nothing.
    EXPECT_FALSE(Physics2D::IsTouching(ballRef, Collider2DRef()));
}

TEST_F(Physics2DScriptTest, ResultFormsKeepToTheirLists)
{
    // Centres at x = 2, 4, 6, 8 and 10, each box one unit wide, with gaps of one unit between
    // them. A ray along x from the origin meets all five, and one along y meets none.
    for (int i = 0; i < 5; ++i)
        Place<::BoxCollider2D>("Box", 2.0f + 2.0f * float(i), 0.0f);
    const Vector2 origin(0.0f, 0.0f);
    const Vector2 right(1.0f, 0.0f);

    // Five boxes but two slots: the count answered is what was written, not what was there to
    // find.
    Physics2D::Hits two(2);
    EXPECT_EQ(Physics2D::RaycastNonAlloc(origin, right, &two), 2);
    EXPECT_TRUE(two[0] && two[1]);

    // Entries past the count stay as they were.
    Physics2D::Hits seven(7);
    // Marks for the slots that cannot be filled: seven slots and five hits leave indices 5 and 6.
    seven[5].set_fraction(99.0f);
    seven[6].set_fraction(98.0f);
    EXPECT_EQ(Physics2D::RaycastNonAlloc(origin, right, &seven), 5);
    EXPECT_EQ(seven[5].get_fraction(), 99.0f);
    EXPECT_EQ(seven[6].get_fraction(), 98.0f);
    // A fraction alone does not make a record a hit; its truth is that of its collider, which was
    // never written here.
    EXPECT_FALSE(seven[5]);

    // A null list and an empty one both answer 0, so a script may pass either without a check.
    EXPECT_EQ(Physics2D::RaycastNonAlloc(origin, right, nullptr), 0);
    Physics2D::Hits none;
    EXPECT_EQ(Physics2D::RaycastNonAlloc(origin, right, &none), 0);
    EXPECT_EQ(Physics2D::RaycastAll(origin, right).size(), 5u);
    EXPECT_TRUE(Physics2D::RaycastAll(origin, Vector2(0.0f, 1.0f)).empty());
    EXPECT_FALSE(Physics2D::Raycast(origin, Vector2(0.0f, 1.0f)));

    // Each family's three forms on the same scene.
    EXPECT_TRUE(Physics2D::Linecast(origin, Vector2(20.0f, 0.0f)));
    EXPECT_EQ(Physics2D::LinecastAll(origin, Vector2(20.0f, 0.0f)).size(), 5u);
    EXPECT_EQ(Physics2D::LinecastNonAlloc(origin, Vector2(20.0f, 0.0f), &two), 2);
    EXPECT_EQ(Physics2D::CircleCastAll(origin, 0.25f, right, 100.0f).size(), 5u);
    EXPECT_EQ(Physics2D::CircleCastNonAlloc(origin, 0.25f, right, &two, 100.0f), 2);
    // Turned by 45 degrees, a box of side 0.5 reaches about 0.35 from its centre, so it starts
    // clear of the first box, whose near face is at 1.5.
    EXPECT_TRUE(Physics2D::BoxCast(origin, Vector2(0.5f, 0.5f), 45.0f, right));
    EXPECT_EQ(Physics2D::BoxCastAll(origin, Vector2(0.5f, 0.5f), 45.0f, right).size(), 5u);
    // A ray in three dimensions along z at x = 4. It pierces the second box alone, hence the
    // counts of 1.
    const OrvaneEngine::Ray down(OrvaneEngine::Vector3(4.0f, 0.0f, -10.0f), OrvaneEngine::Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Physics2D::GetRayIntersection(down));
    EXPECT_EQ(Physics2D::GetRayIntersectionAll(down).size(), 1u);
    EXPECT_EQ(Physics2D::GetRayIntersectionNonAlloc(down, &two), 1);
    EXPECT_TRUE(Physics2D::OverlapPoint(Vector2(4.0f, 0.2f)));
    // x = 3 is the middle of the gap between the first box, ending at 2.5, and the second,
    // starting at 3.5.
    EXPECT_FALSE(Physics2D::OverlapPoint(Vector2(3.0f, 0.0f)));
    // The circle covers x 3.8 to 6.2. That reaches the boxes at 4 and 6 but neither the one ending
    // at 2.5 nor the one starting at 7.5.
    EXPECT_EQ(Physics2D::OverlapCircleAll(Vector2(5.0f, 0.0f), 1.2f).size(), 2u);
    EXPECT_EQ(Physics2D::OverlapAreaAll(Vector2(0.0f, -1.0f), Vector2(20.0f, 1.0f)).size(), 5u);
    Physics2D::Colliders three(3);
    EXPECT_EQ(Physics2D::OverlapAreaNonAlloc(Vector2(0.0f, -1.0f), Vector2(20.0f, 1.0f), &three), 3);
    // The point lies in a box, so the 0 comes from the null list and not from a miss.
    EXPECT_EQ(Physics2D::OverlapPointNonAlloc(Vector2(4.0f, 0.0f), nullptr), 0);
}

// What a script reaches by name: each family's three forms, the settings and the collider
// pair calls answer as the face does on the same five boxes.
TEST_F(Physics2DScriptTest, EveryFamilyAnswersThroughItsInternalCalls)
{
    for (int i = 0; i < 5; ++i)
        Place<::BoxCollider2D>("Box", 2.0f + 2.0f * float(i), 0.0f);
    using Hits = Physics2D::Hits;
    using Colliders = Physics2D::Colliders;
    using V = const Vector2&;
    using R = const OrvaneEngine::Ray&;
    using Handle = OrvaneEngine::Object*;
    // A call's full name is its class, two colons and the method name; the lambda below joins them
    // for this class.
    const std::string c = "OrvaneEngine.Physics2D::";
    const auto call = [&](const char* name) { return (c + name); };
    // Every family follows one pattern: the single form writes its hit through the last argument,
    // the All form returns a list, and the NonAlloc form fills the list it is given and returns a
    // count. Default arguments do not exist on this route, so the mask and the depth bounds are
    // spelled out where the face would supply them.
    auto* line = LookupInternalCall<void(V, V, int, float, float, RaycastHit2D&)>(
        call("INTERNAL_CALL_Internal_Linecast").c_str());
    auto* lineAll = LookupInternalCall<Hits(V, V, int, float, float)>(call("INTERNAL_CALL_LinecastAll").c_str());
    auto* lineNonAlloc =
        LookupInternalCall<int(V, V, Hits*, int, float, float)>(call("INTERNAL_CALL_LinecastNonAlloc").c_str());
    auto* ray = LookupInternalCall<void(V, V, float, int, float, float, RaycastHit2D&)>(
        call("INTERNAL_CALL_Internal_Raycast").c_str());
    auto* rayAll = LookupInternalCall<Hits(V, V, float, int, float, float)>(call("INTERNAL_CALL_RaycastAll").c_str());
    auto* rayNonAlloc =
        LookupInternalCall<int(V, V, Hits*, float, int, float, float)>(call("INTERNAL_CALL_RaycastNonAlloc").c_str());
    auto* circle = LookupInternalCall<void(V, float, V, float, int, float, float, RaycastHit2D&)>(
        call("INTERNAL_CALL_Internal_CircleCast").c_str());
    auto* circleAll =
        LookupInternalCall<Hits(V, float, V, float, int, float, float)>(call("INTERNAL_CALL_CircleCastAll").c_str());
    auto* circleNonAlloc = LookupInternalCall<int(V, float, V, Hits*, float, int, float, float)>(
        call("INTERNAL_CALL_CircleCastNonAlloc").c_str());
    auto* box = LookupInternalCall<void(V, V, float, V, float, int, float, float, RaycastHit2D&)>(
        call("INTERNAL_CALL_Internal_BoxCast").c_str());
    auto* boxAll =
        LookupInternalCall<Hits(V, V, float, V, float, int, float, float)>(call("INTERNAL_CALL_BoxCastAll").c_str());
    auto* boxNonAlloc = LookupInternalCall<int(V, V, float, V, Hits*, float, int, float, float)>(
        call("INTERNAL_CALL_BoxCastNonAlloc").c_str());
    auto* intersection = LookupInternalCall<void(R, float, int, RaycastHit2D&)>(
        call("INTERNAL_CALL_Internal_GetRayIntersection").c_str());
    auto* intersectionAll =
        LookupInternalCall<Hits(R, float, int)>(call("INTERNAL_CALL_GetRayIntersectionAll").c_str());
    auto* intersectionNonAlloc =
        LookupInternalCall<int(R, Hits*, float, int)>(call("INTERNAL_CALL_GetRayIntersectionNonAlloc").c_str());
    // The overlap family differs from the casts in its single form, which returns the collider
    // instead of writing it through an argument.
    auto* point = LookupInternalCall<Collider2DRef(V, int, float, float)>(call("INTERNAL_CALL_OverlapPoint").c_str());
    auto* pointAll = LookupInternalCall<Colliders(V, int, float, float)>(call("INTERNAL_CALL_OverlapPointAll").c_str());
    auto* pointNonAlloc =
        LookupInternalCall<int(V, Colliders*, int, float, float)>(call("INTERNAL_CALL_OverlapPointNonAlloc").c_str());
    auto* circleOverlap =
        LookupInternalCall<Collider2DRef(V, float, int, float, float)>(call("INTERNAL_CALL_OverlapCircle").c_str());
    auto* circleOverlapAll =
        LookupInternalCall<Colliders(V, float, int, float, float)>(call("INTERNAL_CALL_OverlapCircleAll").c_str());
    auto* circleOverlapNonAlloc = LookupInternalCall<int(V, float, Colliders*, int, float, float)>(
        call("INTERNAL_CALL_OverlapCircleNonAlloc").c_str());
    auto* area = LookupInternalCall<Collider2DRef(V, V, int, float, float)>(call("INTERNAL_CALL_OverlapArea").c_str());
    auto* areaAll =
        LookupInternalCall<Colliders(V, V, int, float, float)>(call("INTERNAL_CALL_OverlapAreaAll").c_str());
    auto* areaNonAlloc =
        LookupInternalCall<int(V, V, Colliders*, int, float, float)>(call("INTERNAL_CALL_OverlapAreaNonAlloc").c_str());
    // Gravity is read through a reference argument, while a plain float such as the Baumgarte
    // scale is returned.
    auto* getGravity = LookupInternalCall<void(Vector2&)>(call("INTERNAL_get_gravity").c_str());
    auto* setGravity = LookupInternalCall<void(V)>(call("INTERNAL_set_gravity").c_str());
    auto* setBaumgarte = LookupInternalCall<void(float)>(call("set_baumgarteScale").c_str());
    auto* getBaumgarte = LookupInternalCall<float()>(call("get_baumgarteScale").c_str());
    // The pair calls take bare object handles and no face types, so a script's null arrives as a
    // null pointer.
    auto* ignore = LookupInternalCall<void(Handle, Handle, bool)>(call("IgnoreCollision").c_str());
    auto* ignored = LookupInternalCall<bool(Handle, Handle)>(call("GetIgnoreCollision").c_str());
    auto* touching = LookupInternalCall<bool(Handle, Handle)>(call("IsTouching").c_str());
    auto* touchingLayers = LookupInternalCall<bool(Handle, int)>(call("IsTouchingLayers").c_str());
    // Checked together before the first call: a name that was not bound gives a null pointer, and
    // calling it would bring down the whole test run instead of failing this test.
    ASSERT_TRUE(line && lineAll && lineNonAlloc && ray && rayAll && rayNonAlloc && circle && circleAll &&
                circleNonAlloc && box && boxAll && boxNonAlloc && intersection && intersectionAll &&
                intersectionNonAlloc && point && pointAll && pointNonAlloc && circleOverlap && circleOverlapAll &&
                circleOverlapNonAlloc && area && areaAll && areaNonAlloc && getGravity && setGravity && setBaumgarte &&
                getBaumgarte && ignore && ignored && touching && touchingLayers);

    const Vector2 origin(0.0f, 0.0f), right(1.0f, 0.0f), end(20.0f, 0.0f), size(0.5f, 0.5f);
    const int mask = Physics2D::kDefaultRaycastLayers;
    RaycastHit2D hit;
    line(origin, end, mask, -kInf, kInf, hit);
    // Exact equality is intended, as both routes should end in the same query. The number itself
    // is the near face of the first box, 2 - 0.5 = 1.5.
    EXPECT_EQ(hit.get_distance(), Physics2D::Linecast(origin, end).get_distance());
    EXPECT_NEAR(hit.get_distance(), 1.5f, 0.01f);
    EXPECT_EQ(lineAll(origin, end, mask, -kInf, kInf).size(), 5u);
    Physics2D::Hits two(2);
    EXPECT_EQ(lineNonAlloc(origin, end, &two, mask, -kInf, kInf), 2);
    // Emptied first, so a call that wrote nothing could not pass on the strength of the hit left
    // by the line cast.
    hit = RaycastHit2D();
    ray(origin, right, kInf, mask, -kInf, kInf, hit);
    EXPECT_TRUE(hit);
    // The record still holds the previous hit at this point, so an empty result shows that a miss
    // overwrites it.
    ray(origin, Vector2(0.0f, 1.0f), kInf, mask, -kInf, kInf, hit);
    EXPECT_FALSE(hit) << "a miss writes a hit of nothing";
    EXPECT_EQ(rayAll(origin, right, kInf, mask, -kInf, kInf).size(), 5u);
    EXPECT_EQ(rayNonAlloc(origin, right, &two, kInf, mask, -kInf, kInf), 2);
    // The null list crosses as a null pointer and must be caught before anything is written.
    EXPECT_EQ(rayNonAlloc(origin, right, nullptr, kInf, mask, -kInf, kInf), 0);
    // Starts from the record emptied by the miss above; with a radius of 0.25 the circle's centre
    // can travel about 1.25 before its rim meets the first box.
    circle(origin, 0.25f, right, 100.0f, mask, -kInf, kInf, hit);
    EXPECT_EQ(hit.get_distance(), Physics2D::CircleCast(origin, 0.25f, right, 100.0f).get_distance());
    EXPECT_TRUE(hit);
    EXPECT_EQ(circleAll(origin, 0.25f, right, 100.0f, mask, -kInf, kInf).size(), 5u);
    EXPECT_EQ(circleNonAlloc(origin, 0.25f, right, &two, 100.0f, mask, -kInf, kInf), 2);
    hit = RaycastHit2D();
    box(origin, size, 45.0f, right, kInf, mask, -kInf, kInf, hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(boxAll(origin, size, 45.0f, right, kInf, mask, -kInf, kInf).size(), 5u);
    EXPECT_EQ(boxNonAlloc(origin, size, 45.0f, right, &two, kInf, mask, -kInf, kInf), 2);
    // The same ray along z through the box at x = 4 as in the test of the result forms.
    const OrvaneEngine::Ray down(OrvaneEngine::Vector3(4.0f, 0.0f, -10.0f), OrvaneEngine::Vector3(0.0f, 0.0f, 1.0f));
    hit = RaycastHit2D();
    intersection(down, kInf, mask, hit);
    EXPECT_TRUE(hit);
    EXPECT_EQ(intersectionAll(down, kInf, mask).size(), 1u);
    EXPECT_EQ(intersectionNonAlloc(down, &two, kInf, mask), 1);
    EXPECT_TRUE(point(Vector2(4.0f, 0.2f), mask, -kInf, kInf));
    EXPECT_FALSE(point(Vector2(3.0f, 0.0f), mask, -kInf, kInf));
    EXPECT_EQ(pointAll(Vector2(4.0f, 0.2f), mask, -kInf, kInf).size(), 1u);
    Physics2D::Colliders three(3);
    EXPECT_EQ(pointNonAlloc(Vector2(4.0f, 0.2f), &three, mask, -kInf, kInf), 1);
    EXPECT_TRUE(circleOverlap(Vector2(5.0f, 0.0f), 1.2f, mask, -kInf, kInf));
    EXPECT_EQ(circleOverlapAll(Vector2(5.0f, 0.0f), 1.2f, mask, -kInf, kInf).size(), 2u);
    EXPECT_EQ(circleOverlapNonAlloc(Vector2(5.0f, 0.0f), 1.2f, &three, mask, -kInf, kInf), 2);
    // The second corner is (20, 0), so this area ends at y = 0. The boxes span y -0.5 to 0.5 and
    // are still covered by their lower halves.
    EXPECT_TRUE(area(Vector2(0.0f, -1.0f), end, mask, -kInf, kInf));
    EXPECT_EQ(areaAll(Vector2(0.0f, -1.0f), Vector2(20.0f, 1.0f), mask, -kInf, kInf).size(), 5u);
    EXPECT_EQ(areaNonAlloc(Vector2(0.0f, -1.0f), Vector2(20.0f, 1.0f), &three, mask, -kInf, kInf), 3);

    // Written and read back through the calls, and for the Baumgarte scale through the face as
    // well, so both routes are seen to share one set of settings.
    setGravity(Vector2(1.0f, -3.0f));
    Vector2 gravity;
    getGravity(gravity);
    EXPECT_EQ(gravity.x, 1.0f);
    EXPECT_EQ(gravity.y, -3.0f);
    setBaumgarte(0.5f);
    EXPECT_FLOAT_EQ(Physics2D::get_baumgarteScale(), 0.5f);
    EXPECT_FLOAT_EQ(getBaumgarte(), 0.5f);

    // Takes the handles of two different boxes from hits, the way a script would come by them.
    const std::vector<RaycastHit2D> hits = Physics2D::RaycastAll(origin, right);
    const Handle first = hits[0].get_collider().GetWrapper();
    const Handle second = hits[1].get_collider().GetWrapper();
    ignore(first, second, true);
    EXPECT_TRUE(ignored(first, second));
    // Set by internal call and read through the face: the ignored pair is kept in the world and
    // not per route.
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(hits[0].get_collider(), hits[1].get_collider()));
    // A null partner answers false here and raises nothing.
    EXPECT_FALSE(ignored(first, nullptr));
    // Nothing in this scene has a body and no step has run, so there are no contacts to find, not
    // even with the mask that names every layer.
    EXPECT_FALSE(touching(first, second));
    EXPECT_FALSE(touchingLayers(first, -1));
}

TEST_F(Physics2DScriptTest, HitsWithoutColliderSortLast)
{
    Place<::BoxCollider2D>("Near", 2.0f, 0.0f);
    Place<::BoxCollider2D>("Far", 6.0f, 0.0f);
    Physics2D::Hits hits = Physics2D::RaycastAll(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), 10.0f);
    ASSERT_EQ(hits.size(), 2u);
    // Puts a record without a collider in front and swaps the two real hits, so the sort has work
    // to do on every element.
    hits.insert(hits.begin(), RaycastHit2D());
    std::swap(hits[1], hits[2]);
    // CompareTo is a three-way comparison; asking whether it is below zero gives the less-than
    // that std::sort expects.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.CompareTo(b) < 0; });
    // A fraction is the distance over the ray's length of 10: the near faces at 1.5 and 5.5 give
    // 0.15 and 0.55.
    EXPECT_NEAR(hits[0].get_fraction(), 0.15f, 1e-5);
    EXPECT_NEAR(hits[1].get_fraction(), 0.55f, 1e-5);
    EXPECT_FALSE(hits[2]);
    EXPECT_EQ(RaycastHit2D().CompareTo(hits[0]), 1);
    EXPECT_EQ(hits[0].CompareTo(RaycastHit2D()), -1);
    EXPECT_EQ(hits[0].CompareTo(hits[0]), 0);
}

// Two rules side by side: a number out of range moves to the nearest bound, while a value that is
// not finite has no nearest bound and is refused, leaving the earlier setting in place with a line
// in the log.
TEST_F(Physics2DScriptTest, SettingsClampAndRefuseNaN)
{
    Physics2D::set_velocityIterations(0);
    EXPECT_EQ(Physics2D::get_velocityIterations(), 1);
    Physics2D::set_positionIterations(-3);
    EXPECT_EQ(Physics2D::get_positionIterations(), 1);
    // Zero is raised to the smallest time allowed, 0.0001, while the next two settings are cut at
    // their upper ends, 1 and 1000000.
    Physics2D::set_timeToSleep(0.0f);
    EXPECT_FLOAT_EQ(Physics2D::get_timeToSleep(), 0.0001f);
    Physics2D::set_minPenetrationForPenalty(5.0f);
    EXPECT_FLOAT_EQ(Physics2D::get_minPenetrationForPenalty(), 1.0f);
    Physics2D::set_baumgarteScale(1e9f);
    EXPECT_FLOAT_EQ(Physics2D::get_baumgarteScale(), 1000000.0f);

    // Captures from here on, so whatever the clamps above may log does not enter the count of
    // refusals.
    CapturedLog log;
    Physics2D::set_linearSleepTolerance(0.25f);
    Physics2D::set_linearSleepTolerance(kNaN);
    EXPECT_FLOAT_EQ(Physics2D::get_linearSleepTolerance(), 0.25f);
    Physics2D::set_gravity(Vector2(1.0f, -3.0f));
    // One bad component refuses the whole vector: y would have been a valid 0, yet it stays at -3.
    Physics2D::set_gravity(Vector2(kInf, 0.0f));
    EXPECT_EQ(Physics2D::get_gravity().x, 1.0f);
    EXPECT_EQ(Physics2D::get_gravity().y, -3.0f);
    EXPECT_EQ(log.Entries(), 2u);

    // The layer pair has no order: set as (3, 4), it is read as (4, 3). Leaving out the last
    // argument means ignore.
    Physics2D::IgnoreLayerCollision(3, 4);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(4, 3));
    Physics2D::IgnoreLayerCollision(3, 4, false);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(3, 4));
}

// A world step runs every contact once per iteration, so counts no step could finish are held
// to the bound with a warning; counts within it are kept as given.
TEST_F(Physics2DScriptTest, IterationCountsNoStepCouldFinishAreHeldToTheBound)
{
    struct Case
    {
        int written;
        int kept;
        // Warnings from one setter. The loop writes both iteration counts, which is why twice this
        // number is expected.
        size_t warnings;
    };
    // 1000 is the last value kept and 1001 the first one cut. The most negative int rises to 1
    // without a warning, as the warning belongs to the upper bound alone.
    const Case cases[] = {{12, 12, 0},
                          {1000, 1000, 0},
                          {1001, 1000, 1},
                          {1 << 20, 1000, 1},
                          {std::numeric_limits<int>::max(), 1000, 1},
                          {std::numeric_limits<int>::min(), 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        // A new capture for each case, so warnings do not add up from one to the next.
        CapturedLog log;
        Physics2D::set_velocityIterations(c.written);
        Physics2D::set_positionIterations(c.written);
        EXPECT_EQ(Physics2D::get_velocityIterations(), c.kept);
        EXPECT_EQ(Physics2D::get_positionIterations(), c.kept);
        EXPECT_EQ(log.Count("iterations per step is more than 1000"), 2 * c.warnings) << log.Text();
    }
}

// Arguments that are not finite, and shape casts past the world's reach, refuse the query with
// a line each; +infinity as a distance and infinite depths are ordinary.
TEST_F(Physics2DScriptTest, NonFiniteArgumentsAreRefusedBeforeTheWorld)
{
    // The box stands where a valid form of these queries would find it, so an empty answer comes
    // from the refusal and not from a miss.
    Place<::BoxCollider2D>("Box", 2.0f, 0.0f);
    CapturedLog log;
    const Vector2 origin(0.0f, 0.0f);
    const Vector2 right(1.0f, 0.0f);
    EXPECT_FALSE(Physics2D::Raycast(Vector2(kNaN, 0.0f), right));
    EXPECT_FALSE(Physics2D::Raycast(origin, Vector2(kInf, 0.0f)));
    EXPECT_FALSE(Physics2D::Raycast(origin, right, kNaN));
    // Negative infinity is refused along with NaN; positive infinity alone stands for no limit.
    EXPECT_FALSE(Physics2D::Raycast(origin, right, -kInf));
    EXPECT_FALSE(Physics2D::Raycast(origin, right, kInf, -1, kNaN));
    EXPECT_FALSE(Physics2D::CircleCast(origin, kInf, right));
    EXPECT_FALSE(Physics2D::BoxCast(origin, Vector2(1.0f, 1.0f), kNaN, right));
    EXPECT_FALSE(Physics2D::OverlapCircle(Vector2(2.0f, 0.0f), kNaN));
    Physics2D::Hits two(2);
    // The counting form answers 0 when it refuses, so a caller cannot tell it from a miss except
    // by the log.
    EXPECT_EQ(Physics2D::RaycastNonAlloc(Vector2(kNaN, kNaN), right, &two), 0);
    // Finite but past the world's reach: Box2D's impact solver would assert on it.
    EXPECT_FALSE(Physics2D::BoxCast(origin, Vector2(1e30f, 1e30f), 0.0f, right));
    // A finite length past the reach is refused for a swept shape, although the box casts in the
    // internal call test pass +infinity and hit.
    EXPECT_FALSE(Physics2D::CircleCast(origin, 0.5f, right, 1e9f));
    // One line per refused query: five single rays, a circle cast, a box cast, an overlap and a
    // counting ray make nine, and the two shapes past the reach make eleven.
    EXPECT_EQ(log.Entries(), 11u);
    EXPECT_TRUE(log.Contains("Physics2D.Raycast: the origin is not a finite number"));
    EXPECT_TRUE(log.Contains("Physics2D.BoxCast: the size lies beyond the 2D world's reach"));

    // Emptied so that the count of 0 below speaks for the permitted ray alone.
    log.Clear();
    EXPECT_TRUE(Physics2D::Raycast(origin, right, kInf, -1, -kInf, kInf));
    EXPECT_EQ(log.Entries(), 0u);
}

// Sets up four bodies: a parent, an active child, an inactive child, and one apart from them that
// is kinematic from the start.
TEST_F(Physics2DScriptTest, EditorDragHoldsBodiesKinematicUntilReleased)
{
    ::BoxCollider2D& parentBox = Place<::BoxCollider2D>("Parent", 0.0f, 0.0f);
    ::Rigidbody2D& parent = AddBody(parentBox);
    ::BoxCollider2D& childBox = Place<::BoxCollider2D>("Child", 3.0f, 0.0f, 0, &TransformOf(parentBox));
    ::Rigidbody2D& child = AddBody(childBox);
    ::BoxCollider2D& hiddenBox = Place<::BoxCollider2D>("Hidden", 6.0f, 0.0f, 0, &TransformOf(parentBox));
    ::Rigidbody2D& hidden = AddBody(hiddenBox);
    // Switched off after its body was added, so the object does have a body, and the drag must
    // pass over it for being inactive.
    hidden.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    ::BoxCollider2D& kinematicBox = Place<::BoxCollider2D>("Kinematic", 9.0f, 0.0f);
    ::Rigidbody2D& kinematic = AddBody(kinematicBox);
    kinematic.SetIsKinematic(true);

    // A release with no drag before it must change nothing and must accept a null list.
    Physics2D::SetEditorDragMovement(false, nullptr);
    EXPECT_FALSE(parent.GetIsKinematic());

    // The list names game objects, not bodies. The child is not in it and has to be reached
    // through its parent; the last entry is a null handle, which has to be skipped.
    const std::vector<OrvaneEngine::GameObjectRef> objs = {
        OrvaneEngine::GameObjectRef(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&parent.GetGameObject()))),
        OrvaneEngine::GameObjectRef(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&kinematic.GetGameObject()))),
        OrvaneEngine::GameObjectRef()};
    Physics2D::SetEditorDragMovement(true, &objs);
    EXPECT_TRUE(parent.GetIsKinematic());
    EXPECT_TRUE(child.GetIsKinematic());
    // The hidden child lies under a dragged parent just like the other one and differs only in
    // being inactive.
    EXPECT_FALSE(hidden.GetIsKinematic());

    // Release comes without a list, so which bodies to free is known only from what was noted when
    // the drag began. A body that was already kinematic must not be among them.
    Physics2D::SetEditorDragMovement(false, nullptr);
    EXPECT_FALSE(parent.GetIsKinematic());
    EXPECT_FALSE(child.GetIsKinematic());
    // It was kinematic before the drag and stays so.
    EXPECT_TRUE(kinematic.GetIsKinematic());
}

TEST_F(Physics2DScriptTest, ImpulseChangesVelocityByForceOverMass)
{
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 0.0f, 0.0f);
    ::Rigidbody2D& native = AddBody(ball);
    native.SetGravityScale(0.0f);
    const Rigidbody2DRef body = Rigidbody2DRef::From(&native);
    body.set_mass(2.0f);
    // Velocity changes by impulse over mass: (4, -1) / 2 = (2, -0.5). No step is run before the
    // reads, so the change has to be immediate.
    body.AddForce(Vector2(4.0f, -1.0f), OrvaneEngine::ForceMode2D::Impulse);
    EXPECT_NEAR(body.get_velocity().x, 2.0f, 1e-6);
    EXPECT_NEAR(body.get_velocity().y, -0.5f, 1e-6);

    CapturedLog log;
    // The refused impulse must leave the velocity exactly as the good one set it, and say so in
    // the log.
    body.AddForce(Vector2(kNaN, 0.0f), OrvaneEngine::ForceMode2D::Impulse);
    EXPECT_NEAR(body.get_velocity().x, 2.0f, 1e-6);
    EXPECT_GE(log.Entries(), 1u);

    // Two names for one setting: written through the old name and read through the new one, then
    // the other way round.
    body.set_fixedAngle(true);
    EXPECT_TRUE(body.get_freezeRotation());
    body.set_freezeRotation(false);
    EXPECT_FALSE(body.get_fixedAngle());
}

TEST_F(Physics2DScriptTest, HitNamesTheBodyAndItsTransform)
{
    ::BoxCollider2D& carrierBox = Place<::BoxCollider2D>("Carrier", 0.0f, 5.0f);
    ::Rigidbody2D& carrier = AddBody(carrierBox);
    // The carrier's own box is at (0, 5), off the ray. What the ray meets is its child circle at x
    // = 3, which has no body itself, and a circle at x = 6 that belongs to no body.
    carrier.SetGravityScale(0.0f);
    ::CircleCollider2D& passenger = Place<::CircleCollider2D>("Passenger", 3.0f, 0.0f, 0, &TransformOf(carrierBox));
    Place<::CircleCollider2D>("Static", 6.0f, 0.0f);

    const Physics2D::Hits hits = Physics2D::RaycastAll(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), 10.0f);
    ASSERT_EQ(hits.size(), 2u);
    // Told apart by collider, so the test does not depend on the order in which the hits are
    // listed.
    const RaycastHit2D& onBody = hits[0].get_collider().NativeOrNull() == &passenger ? hits[0] : hits[1];
    // onBody refers to an element of the list, so comparing addresses shows which slot it took and
    // leaves the other for the static circle.
    const RaycastHit2D& onStatic = &onBody == &hits[0] ? hits[1] : hits[0];
    EXPECT_EQ(onBody.get_rigidbody().NativeOrNull(), &carrier);
    // The transform is the carrier's and not the passenger's, because a hit prefers the body over
    // the collider.
    EXPECT_EQ(onBody.get_transform().GetCachedPtr(), &TransformOf(carrierBox));
    EXPECT_FALSE(onStatic.get_rigidbody());
    // With no body to ask, the transform falls back to the collider's own.
    EXPECT_EQ(onStatic.get_transform().GetCachedPtr(), &TransformOf(*onStatic.get_collider().NativeOrNull()));
    // An empty record answers null for both and raises nothing, so scripts may ask before they
    // test the hit.
    EXPECT_FALSE(RaycastHit2D().get_transform());
    EXPECT_FALSE(RaycastHit2D().get_rigidbody());
}

// The UI's raycasters ask the seam, which answers through the face with the game objects.
TEST_F(Physics2DScriptTest, QuerySeamAnswersThroughTheFace)
{
    ::BoxCollider2D& box = Place<::BoxCollider2D>("Target", 0.0f, 0.0f);
    OrvaneEngine::PhysicsQueries& seam = OrvaneEngine::GetPhysicsQueries();
    const OrvaneEngine::PhysicsQueryHit2D hit =
        seam.Raycast2D(Vector2(-5.0f, 0.0f), Vector2(1.0f, 0.0f), 10.0f, Physics2D::kDefaultRaycastLayers);
    // Despite its name, the seam's collider field carries the game object and not the collider
    // component.
    EXPECT_EQ(hit.collider.GetCachedPtr(), &box.GetGameObject());
    // From x = -5 to the near face at -0.5 is 4.5, and 4.5 of a length of 10 is 0.45.
    EXPECT_NEAR(hit.fraction, 0.45f, 1e-5);
    EXPECT_FALSE(hit.hasSpriteRenderer);
    std::vector<OrvaneEngine::PhysicsQueryHit2D> all;
    // Runs along z through (0.1, 0.1), well within the box, which reaches 0.5 to each side.
    seam.GetRayIntersectionAll(
        OrvaneEngine::Ray(OrvaneEngine::Vector3(0.1f, 0.1f, -10.0f), OrvaneEngine::Vector3(0.0f, 0.0f, 1.0f)), 100.0f,
        -1, all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider.GetCachedPtr(), &box.GetGameObject());
    EXPECT_FALSE(static_cast<bool>(all[0].transformObject)) << "a static collider's transform is its own";
}

// A collider on a child of a body: the hit names the child, and its transform is the body's, as
// the hit record's own transform is.
TEST_F(Physics2DScriptTest, QuerySeamGivesAChildCollidersBodyAsItsTransform)
{
    ::CircleCollider2D& cartShape = Place<::CircleCollider2D>("Cart", 10.0f, 0.0f);
    ::Rigidbody2D& cart = AddBody(cartShape);
    cart.SetGravityScale(0.0f);
    ::BoxCollider2D& handle = Place<::BoxCollider2D>("Handle", 0.0f, 0.0f, 0, &TransformOf(cart));
    Step(1);
    const RaycastHit2D record = Physics2D::GetRayIntersection(
        OrvaneEngine::Ray(OrvaneEngine::Vector3(0.1f, 0.1f, -10.0f), OrvaneEngine::Vector3(0.0f, 0.0f, 1.0f)));
    // The cart's own circle is ten units away, so what the ray meets at the origin can only be the
    // child's box.
    ASSERT_EQ(record.get_collider().NativeOrNull(), &handle);
    ASSERT_EQ(record.get_rigidbody().NativeOrNull(), &cart) << "the handle moves with the cart";

    std::vector<OrvaneEngine::PhysicsQueryHit2D> all;
    OrvaneEngine::GetPhysicsQueries().GetRayIntersectionAll(
        OrvaneEngine::Ray(OrvaneEngine::Vector3(0.1f, 0.1f, -10.0f), OrvaneEngine::Vector3(0.0f, 0.0f, 1.0f)), 100.0f,
        -1, all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider.GetCachedPtr(), &handle.GetGameObject());
    // The body's game object this time, where the static collider of the test above leaves the
    // field null.
    EXPECT_EQ(all[0].transformObject.GetCachedPtr(), &cart.GetGameObject());
}

// Every ray against a brute-force segment-circle test over every collider: the same set of
// colliders, fractions within 1e-5.
TEST_F(Physics2DScriptTest, RaycastAllMatchesBruteForce)
{
    // A fixed seed, so a failing ray can be met again: with the same standard library, each run
    // builds the same circles and rays.
    std::mt19937 random(207);
    std::uniform_real_distribution<float> position(-20.0f, 20.0f);
    std::uniform_real_distribution<float> size(0.2f, 1.5f);
    struct Circle
    {
        const ::CircleCollider2D* collider;
        float x, y, r;
    };
    std::vector<Circle> circles;
    for (int i = 0; i < 200; ++i)
    {
        const float x = position(random), y = position(random), r = size(random);
        ::CircleCollider2D& collider = Place<::CircleCollider2D>("Circle", x, y);
        collider.SetRadius(r);
        // Keeps the numbers as they were drawn and does not read them back from the collider, so
        // the reference stays independent of the engine.
        circles.push_back({&collider, x, y, r});
    }
    int compared = 0;
    for (int ray = 0; ray < 100; ++ray)
    {
        const float ox = position(random), oy = position(random);
        const float angle = std::uniform_real_distribution<float>(0.0f, 6.2831853f)(random);
        // The direction has length 1, so the t solved for below is a distance and can be held
        // against the ray's length directly.
        const float dx = std::cos(angle), dy = std::sin(angle);
        const float length = 30.0f;
        bool startsInside = false;
        std::vector<std::pair<const ::CircleCollider2D*, float>> expected;
        for (const Circle& c : circles)
        {
            // In double, so the reference's own rounding stays well below the tolerance.
            const double fx = double(ox) - c.x, fy = double(oy) - c.y;
            // Solves |f + t d| = r for t, with f running from the circle's centre to the ray's
            // start: b is f . d, cc is f . f - r * r, and the discriminant is b * b - cc. From (0,
            // 0) along +x towards a circle of radius 1 at (5, 0): b = -5, cc = 24, disc = 1 and t
            // = 5 - 1 = 4.
            const double b = fx * dx + fy * dy;
            const double cc = fx * fx + fy * fy - double(c.r) * c.r;
            // cc is zero on the rim and negative inside. The margin of 0.001 also sets aside rays
            // that begin just outside, where rounding could decide either way.
            startsInside = startsInside || cc <= 1e-3;
            const double disc = b * b - cc;
            // Below zero the ray's whole line misses the circle, and the square root would not be
            // a real number.
            if (disc < 0.0)
                continue;
            // The smaller root, which is where the ray enters the circle.
            const double t = -b - std::sqrt(disc);
            // A negative t lies behind the start and one above 30 past the end. The fraction kept
            // is t / 30, so the 4 of the example would give about 0.133.
            if (t >= 0.0 && t <= length)
                expected.emplace_back(c.collider, float(t / length));
        }
        // Decided after all circles have been gone through, since each one may hold the start.
        // Such rays are left out because the formula gives no entry point for a circle the ray
        // begins in.
        if (startsInside)
            continue;
        Physics2D::Hits hits = Physics2D::RaycastAll(Vector2(ox, oy), Vector2(dx, dy), length, -1);
        // Equal counts, together with each expected collider being found below, mean that the two
        // sets are the same and nothing extra was hit. It has to be an assertion, as the
        // comparison is pointless once the counts differ.
        ASSERT_EQ(hits.size(), expected.size()) << "ray " << ray;
        for (const auto& entry : expected)
        {
            const auto found =
                std::find_if(hits.begin(), hits.end(),
                             [&](const RaycastHit2D& hit) { return hit.get_collider().NativeOrNull() == entry.first; });
            ASSERT_NE(found, hits.end()) << "ray " << ray;
            EXPECT_NEAR(found->get_fraction(), entry.second, 1e-5) << "ray " << ray;
        }
        ++compared;
    }
    // Rays that begin in a circle are skipped, so this keeps the test from passing after comparing
    // next to nothing: more than half of the hundred must count.
    EXPECT_GT(compared, 50);
}

// A ball hanging from a hinge under gravity: the property reads are the queries over the fixed
// step, a step too short to invert answers zero, and a motor or limit read from the joint is a
// copy until it is assigned back.
TEST_F(Physics2DScriptTest, HingeReactionsAndStructCopies)
{
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 0.0f, -2.0f);
    ::Rigidbody2D& body = AddBody(ball);
    AddComponents(ball.GetGameObject(), "HingeJoint2D", nullptr);
    ::HingeJoint2D& native = ObjectModelTesting::Get<::HingeJoint2D>(ball.GetGameObject());
    // The ball hangs at (0, -2) and the anchor is 2 above its centre, so the pivot lies at the
    // world's origin.
    native.SetAnchor(Vector2f(0.0f, 2.0f));
    ASSERT_NE(native.GetJoint(), nullptr);
    // Ten steps, or 0.2 seconds, for the joint to take up the ball's weight before its reaction is
    // read.
    Step(10);
    const auto hinge = OrvaneEngine::FaceOf<OrvaneEngine::HingeJoint2DRef>(&native);

    const float fixedStep = OrvaneEngine::Time::get_fixedDeltaTime();
    EXPECT_FLOAT_EQ(fixedStep, 0.02f);
    const Vector2 reaction = hinge.get_reactionForce();
    const Vector2 queried = hinge.GetReactionForce(fixedStep);
    EXPECT_FLOAT_EQ(reaction.x, queried.x);
    EXPECT_FLOAT_EQ(reaction.y, queried.y);
    // The pin holds the ball's weight: the force points up, about mass times gravity.
    EXPECT_NEAR(std::fabs(reaction.y), body.GetMass() * 9.81f, 0.2f * body.GetMass() * 9.81f);
    EXPECT_FLOAT_EQ(hinge.get_reactionTorque(), hinge.GetReactionTorque(fixedStep));
    // A reaction force is an impulse divided by the step, so a step of zero cannot be used. It
    // answers 0, and a NaN step is treated alike.
    EXPECT_EQ(hinge.GetReactionTorque(0.0f), 0.0f);
    EXPECT_EQ(hinge.GetReactionForce(0.0f).x, 0.0f);
    EXPECT_EQ(hinge.GetReactionForce(kNaN).y, 0.0f);
    hinge.set_useMotor(true);
    Step(1);
    // Above zero but still too short to invert, so the bound is not zero itself. The motor is
    // switched on first, so the answer is not merely that of a joint whose motor is off.
    EXPECT_EQ(hinge.GetMotorTorque(0.00005f), 0.0f);

    OrvaneEngine::JointMotor2D motor = hinge.get_motor();
    motor.set_motorSpeed(90.0f);
    motor.set_maxMotorTorque(50.0f);
    // The engine's motor is read directly here, which shows that the two writes above reached
    // nothing but the copy.
    EXPECT_NE(native.GetMotor().m_MotorSpeed, 90.0f);
    hinge.set_motor(motor);
    EXPECT_EQ(native.GetMotor().m_MotorSpeed, 90.0f);
    EXPECT_EQ(hinge.get_motor().get_maxMotorTorque(), 50.0f);

    OrvaneEngine::JointAngleLimits2D limits = hinge.get_limits();
    limits.set_min(-30.0f);
    limits.set_max(45.0f);
    EXPECT_NE(native.GetLimits().m_LowerAngle, -30.0f);
    hinge.set_limits(limits);
    EXPECT_EQ(hinge.get_limits().get_min(), -30.0f);
    EXPECT_EQ(hinge.get_limits().get_max(), 45.0f);

    CapturedLog log;
    // The struct still carries a good torque of 50 and a bad speed. One bad field is enough to
    // refuse it, and the joint keeps its 90.
    motor.set_motorSpeed(kNaN);
    hinge.set_motor(motor);
    EXPECT_EQ(native.GetMotor().m_MotorSpeed, 90.0f);
    // The same for the limits: the lower angle is valid, yet nothing is taken and the upper one
    // stays at 45.
    limits.set_max(kInf);
    hinge.set_limits(limits);
    EXPECT_EQ(native.GetLimits().m_UpperAngle, 45.0f);
    EXPECT_GE(log.Entries(), 2u);
}

// The connected body goes by reference and comes back as the same body; the wheel's suspension
// is a three-float copy; a destroyed joint raises instead of reading freed memory.
TEST_F(Physics2DScriptTest, ConnectedBodyAndWheelSuspension)
{
    ::CircleCollider2D& wheelBall = Place<::CircleCollider2D>("Wheel", 0.0f, 0.0f);
    // The joint is added to the ball's game object further down and acts on this body; the chassis
    // is the other end.
    AddBody(wheelBall);
    ::BoxCollider2D& chassisBox = Place<::BoxCollider2D>("Chassis", 0.0f, 1.0f);
    ::Rigidbody2D& chassis = AddBody(chassisBox);
    AddComponents(wheelBall.GetGameObject(), "WheelJoint2D", nullptr);
    ::WheelJoint2D& native = ObjectModelTesting::Get<::WheelJoint2D>(wheelBall.GetGameObject());
    const auto wheel = OrvaneEngine::FaceOf<OrvaneEngine::WheelJoint2DRef>(&native);

    EXPECT_FALSE(wheel.get_connectedBody());
    wheel.set_connectedBody(Rigidbody2DRef::From(&chassis));
    EXPECT_EQ(wheel.get_connectedBody().NativeOrNull(), &chassis);
    // An empty handle is how a script takes the connected body away, and the getter answers in the
    // same form.
    wheel.set_connectedBody(Rigidbody2DRef());
    EXPECT_FALSE(wheel.get_connectedBody());

    OrvaneEngine::JointSuspension2D suspension = wheel.get_suspension();
    EXPECT_FLOAT_EQ(suspension.get_angle(), native.GetSuspension().m_Angle);
    suspension.set_frequency(4.0f);
    suspension.set_dampingRatio(0.25f);
    suspension.set_angle(45.0f);
    // Until set_suspension is called, the new frequency lives in the copy alone.
    EXPECT_NE(native.GetSuspension().m_Frequency, 4.0f);
    wheel.set_suspension(suspension);
    EXPECT_EQ(native.GetSuspension().m_Frequency, 4.0f);
    EXPECT_EQ(native.GetSuspension().m_DampingRatio, 0.25f);
    EXPECT_EQ(native.GetSuspension().m_Angle, 45.0f);
    EXPECT_EQ(wheel.GetMotorTorque(0.00005f), 0.0f);

    // The face outlives the engine joint it names. The next access has to notice that and raise a
    // script exception.
    DestroyObjectHighLevel(&native);
    EXPECT_ANY_THROW(wheel.get_suspension());
}

// An area effector set up through its face pushes a body inside its trigger along the angle it
// was given; a constant force set through its face accelerates a body by force over mass.
TEST_F(Physics2DScriptTest, EffectorAndConstantForceFacesDriveTheWorld)
{
    // With gravity off, what moves the bodies below is the effector and the constant force alone.
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    ::BoxCollider2D& zone = Place<::BoxCollider2D>("Zone", 0.0f, 0.0f);
    zone.SetSize(Vector2f(10.0f, 10.0f));
    // As a trigger the zone lets bodies pass through it, and marking it for the effector makes it
    // the area in which they are pushed.
    zone.SetIsTrigger(true);
    zone.SetUsedByEffector(true);
    AddComponents(zone.GetGameObject(), "AreaEffector2D", nullptr);
    const auto area = OrvaneEngine::FaceOf<OrvaneEngine::AreaEffector2DRef>(
        &ObjectModelTesting::Get<::AreaEffector2D>(zone.GetGameObject()));
    area.set_forceAngle(0.0f);
    // Angle 0 measured in the world and not in the zone's own frame: the push is along +x, and the
    // ball's y velocity must stay near 0.
    area.set_useGlobalAngle(true);
    area.set_forceMagnitude(20.0f);
    // No random part and no drag, so the push is the same on every run.
    area.set_forceVariation(0.0f);
    area.set_drag(0.0f);
    area.set_forceTarget(OrvaneEngine::EffectorSelection2D::Rigidbody);
    EXPECT_TRUE(area.get_designedForTrigger());
    EXPECT_FALSE(area.get_designedForNonTrigger());
    EXPECT_TRUE(area.get_requiresCollider());

    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 0.0f, 0.0f);
    ::Rigidbody2D& ballBody = AddBody(ball);
    Step(10);
    // For a mass of 1, a force of 20 over ten steps of 0.02 seconds would give a speed of about 4.
    // The bound of 0.5 asks only for a clear push in the right direction.
    EXPECT_GT(ballBody.GetVelocity().x, 0.5f);
    EXPECT_NEAR(ballBody.GetVelocity().y, 0.0f, 1e-4);

    ::BoxCollider2D& crateBox = Place<::BoxCollider2D>("Crate", 50.0f, 0.0f);
    ::Rigidbody2D& crate = AddBody(crateBox);
    // The crate stands at x = 50, far outside the zone, which ends at x = 5, so its motion comes
    // from the constant force alone.
    crate.SetMass(2.0f);
    AddComponents(crateBox.GetGameObject(), "ConstantForce2D", nullptr);
    ::ConstantForce2D& nativePush = ObjectModelTesting::Get<::ConstantForce2D>(crateBox.GetGameObject());
    const auto push = OrvaneEngine::FaceOf<OrvaneEngine::ConstantForce2DRef>(&nativePush);
    push.set_force(Vector2(0.0f, 4.0f));
    EXPECT_EQ(push.get_force().y, 4.0f);
    CapturedLog log;
    // Refused as a whole, so the force of (0, 4) remains for the run below.
    push.set_force(Vector2(kNaN, 0.0f));
    EXPECT_EQ(push.get_force().y, 4.0f);
    EXPECT_GE(log.Entries(), 1u);
    // The fixed behaviour list's turn, then the world's, as the player loop takes them.
    for (int i = 0; i < 50; ++i)
    {
        // Comes before Step(), so the force added here counts in the step that follows.
        nativePush.FixedUpdate();
        Step(1);
    }
    // 4 / 2 units per second squared over one second of fixed steps.
    EXPECT_NEAR(crate.GetVelocity().y, 2.0f, 0.05f);
}

// The enumerations cross as integers: out-of-range selections are the body and force modes
// are held to the three there are; the platform answers as a solid-collider effector.
TEST_F(Physics2DScriptTest, EffectorEnumerationsFromAnyInteger)
{
    ::CircleCollider2D& source = Place<::CircleCollider2D>("Source", 0.0f, 0.0f);
    source.SetIsTrigger(true);
    AddComponents(source.GetGameObject(), "PointEffector2D", nullptr);
    const auto point = OrvaneEngine::FaceOf<OrvaneEngine::PointEffector2DRef>(
        &ObjectModelTesting::Get<::PointEffector2D>(source.GetGameObject()));
    struct ModeCase
    {
        int script;
        OrvaneEngine::EffectorForceMode2D stored;
    };
    // Values past either end go to the nearest mode and not to a default: 7 and 256 to the last
    // one, -3 to the first. 256 would be 0 if narrowed to a byte, so it also shows that the full
    // integer is checked.
    const ModeCase modes[] = {
        {1, OrvaneEngine::EffectorForceMode2D::InverseLinear},
        {7, OrvaneEngine::EffectorForceMode2D::InverseSquared},
        {-3, OrvaneEngine::EffectorForceMode2D::Constant},
        {256, OrvaneEngine::EffectorForceMode2D::InverseSquared},
    };
    for (const ModeCase& c : modes)
    {
        point.set_forceMode(static_cast<OrvaneEngine::EffectorForceMode2D>(c.script));
        EXPECT_EQ(point.get_forceMode(), c.stored) << c.script;
    }
    // Set to Collider first, so that the Rigidbody read after the bad value is seen to be a
    // fallback and not a setting left unchanged.
    point.set_forceSource(OrvaneEngine::EffectorSelection2D::Collider);
    EXPECT_EQ(point.get_forceSource(), OrvaneEngine::EffectorSelection2D::Collider);
    point.set_forceSource(static_cast<OrvaneEngine::EffectorSelection2D>(5));
    EXPECT_EQ(point.get_forceSource(), OrvaneEngine::EffectorSelection2D::Rigidbody);
    // 0x30 has bits 4 and 5 set, which selects layers 4 and 5.
    point.set_colliderMask(0x30);
    point.set_useColliderMask(true);
    EXPECT_EQ(point.get_colliderMask(), 0x30);
    EXPECT_TRUE(point.get_useColliderMask());

    ::BoxCollider2D& ledge = Place<::BoxCollider2D>("Ledge", 5.0f, 0.0f);
    AddComponents(ledge.GetGameObject(), "PlatformEffector2D", nullptr);
    const auto platform = OrvaneEngine::FaceOf<OrvaneEngine::PlatformEffector2DRef>(
        &ObjectModelTesting::Get<::PlatformEffector2D>(ledge.GetGameObject()));
    // The reverse of the area effector's answers in the test above: this one is meant for
    // colliders that are not triggers.
    EXPECT_FALSE(platform.get_designedForTrigger());
    EXPECT_TRUE(platform.get_designedForNonTrigger());
    platform.set_surfaceArc(90.0f);
    EXPECT_EQ(platform.get_surfaceArc(),
              ObjectModelTesting::Get<::PlatformEffector2D>(ledge.GetGameObject()).GetSurfaceArc());
}

// Paths by index with the two argument messages, a path read as a new array, and primitives: a
// triangle around the origin that a ray then meets, and bad sides or scales that only log.
TEST_F(Physics2DScriptTest, PolygonPathsAndPrimitives)
{
    ::PolygonCollider2D& native = Place<::PolygonCollider2D>("Poly", 0.0f, 0.0f);
    const auto poly = OrvaneEngine::FaceOf<OrvaneEngine::PolygonCollider2DRef>(&native);
    ASSERT_EQ(poly.get_pathCount(), 1);
    const int firstPathPoints = poly.GetTotalPointCount();
    EXPECT_EQ(static_cast<size_t>(firstPathPoints), poly.get_points().size());

    // With one path, index 1 is the first that does not exist. A negative index has a message of
    // its own.
    const struct
    {
        int index;
        const char* message;
    } badPaths[] = {{1, "Path 1 does not exist."}, {-2, "Path -2 does not exist; negative path index is invalid."}};
    for (const auto& c : badPaths)
    {
        // Caught by hand and not with EXPECT_THROW, because the text of the exception is compared
        // too.
        try
        {
            poly.GetPath(c.index);
            ADD_FAILURE() << c.index;
        }
        catch (const System::ArgumentException& e)
        {
            EXPECT_EQ(e.GetMessage(), c.message);
        }
    }
    EXPECT_THROW(poly.SetPath(-1, {}), System::ArgumentException);

    // Growing the count makes room for index 1, which a moment ago was refused.
    poly.set_pathCount(2);
    const OrvaneEngine::PolygonCollider2DRef::Points square = {Vector2(4, 4), Vector2(4, 6), Vector2(6, 6),
                                                               Vector2(6, 4)};
    poly.SetPath(1, square);
    EXPECT_EQ(poly.GetTotalPointCount(), firstPathPoints + 4);
    OrvaneEngine::PolygonCollider2DRef::Points copy = poly.GetPath(1);
    // Writes to the list that GetPath returned; the collider must still hold (4, 4).
    copy[0] = Vector2(100, 100);
    EXPECT_EQ(poly.GetPath(1)[0].x, 4.0f);
    // The square spans 4 to 6 on both axes, so a ray going up from (5, 0) meets its lower side at
    // y = 4.
    EXPECT_NEAR(Physics2D::Raycast(Vector2(5, 0), Vector2(0, 1), 10.0f).get_point().y, 4.0f, 1e-4);

    CapturedLog log;
    // One below the smallest count and one above the largest; each is refused with a line, and the
    // two paths stay.
    poly.set_pathCount(-1);
    poly.set_pathCount(OrvaneEngine::PolygonCollider2DRef::kMaxPathCount + 1);
    EXPECT_EQ(poly.get_pathCount(), 2);
    EXPECT_EQ(log.Entries(), 2u);

    // Replaces every path the collider had, so the count falls from two to one and the square
    // disappears.
    poly.CreatePrimitive(3);
    ASSERT_EQ(poly.get_pathCount(), 1);
    const OrvaneEngine::PolygonCollider2DRef::Points triangle = poly.get_points();
    ASSERT_EQ(triangle.size(), 3u);
    // Without a scale or an offset, the corners lie on the unit circle around the collider's
    // origin.
    for (const Vector2& corner : triangle)
        EXPECT_NEAR(std::hypot(corner.x, corner.y), 1.0f, 1e-5);
    // The first corner points straight up, to (0, 1). The other two follow at thirds of a turn, at
    // about (0.87, -0.5) and (-0.87, -0.5).
    EXPECT_NEAR(triangle[0].y, 1.0f, 1e-6);
    // The old square is gone; the triangle's lower edge lies at y = -0.5.
    EXPECT_FALSE(Physics2D::Raycast(Vector2(5, 0), Vector2(0, 1), 10.0f));
    EXPECT_NEAR(Physics2D::Raycast(Vector2(0, -5), Vector2(0, 1), 10.0f).get_point().y, -0.5f, 1e-4);

    // The log already holds the two lines about path counts, so the next check is made against
    // this mark.
    const size_t before = log.Entries();
    const struct
    {
        int sides;
        Vector2 scale;
        Vector2 offset;
    } badPrimitives[] = {
        {2, Vector2(1, 1), Vector2(0, 0)},          {5, Vector2(0, 1), Vector2(0, 0)},
        {5, Vector2(1, kNaN), Vector2(0, 0)},       {5, Vector2(1, 1), Vector2(kInf, 0)},
        {2000000000, Vector2(1, 1), Vector2(0, 0)},
    };
    for (const auto& c : badPrimitives)
        poly.CreatePrimitive(c.sides, c.scale, c.offset);
    EXPECT_EQ(log.Entries(), before + 5);
    EXPECT_TRUE(log.Contains("Cannot create a 2D polygon primitive collider with less than two sides."));
    EXPECT_TRUE(
        log.Contains("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero."));
    // Each refusal leaves the shape alone, so the triangle made before is still there with its
    // three corners.
    EXPECT_EQ(poly.get_points().size(), 3u);
}

// A script's report of a record, as the module hands it to the side being delivered to.
OrvaneEngine::Collision2DRef ReportOf(::Collision2D& record, bool flipped)
{
    // Written into the caller's record and not into a copy, so the flag stays as set here for any
    // later conversion of the same record.
    record.m_Flipped = flipped;
    // Holds a counted reference until the face has been made from the object, so that it cannot go
    // in between. Were the object of another type, the cast would give null and the face would
    // test false.
    const ScriptRef<MonoObject> made(GetIPhysics2D()->ConvertCollision2DToScripting(&record));
    return OrvaneEngine::Collision2DRef(dynamic_cast<OrvaneEngine::Collision2D*>(made.Get()));
}

// A record of a ball on a body resting on static ground, touching at two points.
::Collision2D GroundAndBallRecord(::BoxCollider2D& ground, ::CircleCollider2D& ball, ::Rigidbody2D& body)
{
    ::Collision2D record;
    // The ground is the first party and has no body; the ball is the second, and its body is
    // filled in. The tests tell the two sides apart by that difference.
    record.m_Collider = &ground;
    record.m_OtherCollider = &ball;
    record.m_OtherRigidbody = &body;
    record.m_ContactCount = 2;
    // Two points half a unit to either side on the ground's top face, at y = 0.5, with the normal
    // pointing up from the first party to the second.
    record.m_WorldManifold.points[0].Set(-0.5f, 0.5f);
    record.m_WorldManifold.points[1].Set(0.5f, 0.5f);
    record.m_WorldManifold.normal.Set(0.0f, 1.0f);
    // The ball comes down at 3 units per second; unflipped, a report passes this on with its sign
    // as it is.
    record.m_RelativeVelocity = Vector2f(0.0f, -3.0f);
    record.m_Enabled = true;
    return record;
}

// Each side of a record names the other party; the body side's normal and velocity are negated.
// A collision's transform and game object are the body's while there is one, else the
// collider's; its contacts read a destroyed collider as null.
TEST_F(Physics2DScriptTest, CollisionFallsBackToTheColliderTransform)
{
    ::BoxCollider2D& ground = Place<::BoxCollider2D>("Ground", 0.0f, 0.0f);
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 0.0f, 2.0f);
    ::Rigidbody2D& body = AddBody(ball);
    ::Collision2D record = GroundAndBallRecord(ground, ball, body);

    // Delivered to the ball, the record's second side: the ground, which has no body.
    const OrvaneEngine::Collision2DRef atBall = ReportOf(record, false);
    ASSERT_TRUE(atBall);
    EXPECT_FALSE(atBall.get_rigidbody());
    // The report names the other party, so the ball's side is told of the ground.
    EXPECT_EQ(atBall.get_collider().GetCachedPtr(), &ground);
    EXPECT_EQ(atBall.get_transform().GetCachedPtr(), &TransformOf(ground));
    EXPECT_EQ(atBall.get_gameObject().GetCachedPtr(), ground.GetGameObjectPtr());
    ASSERT_EQ(atBall.get_contacts().size(), 2u);
    EXPECT_EQ(atBall.get_contacts()[1].get_point().x, 0.5f);
    EXPECT_EQ(atBall.get_contacts()[0].get_normal().y, 1.0f);
    EXPECT_EQ(atBall.get_contacts()[0].get_collider().GetCachedPtr(), &ground);
    EXPECT_EQ(atBall.get_contacts()[0].get_otherCollider().GetCachedPtr(), &ball);
    EXPECT_EQ(atBall.get_relativeVelocity().y, -3.0f);
    EXPECT_TRUE(atBall.get_enabled());

    // Delivered to the ground, the record's first side (flipped): the ball's body, the normal
    // and velocity negated.
    record.m_ContactCount = 7; // never past the manifold's two points
    const OrvaneEngine::Collision2DRef atGround = ReportOf(record, true);
    EXPECT_EQ(atGround.get_rigidbody().GetCachedPtr(), &body);
    EXPECT_EQ(atGround.get_transform().GetCachedPtr(), &TransformOf(body));
    EXPECT_EQ(atGround.get_contacts().size(), 2u);
    // Up in the record and down in this report, so each side gets the normal pointing towards
    // itself.
    EXPECT_EQ(atGround.get_contacts()[0].get_normal().y, -1.0f);
    EXPECT_EQ(atGround.get_contacts()[0].get_collider().GetCachedPtr(), &ball);
    EXPECT_EQ(atGround.get_relativeVelocity().y, 3.0f);

    // Taken out before the ground is destroyed. It names its colliders by instance id, so it can
    // outlive them and find out on each read whether they still exist.
    const OrvaneEngine::ContactPoint2DValue kept = atBall.get_contacts()[0];
    DestroyObjectHighLevel(ground.GetGameObjectPtr());
    EXPECT_FALSE(kept.get_collider()) << "the id names no collider any more";
    // The report itself holds a handle to the ground; once that is dead there is neither a body
    // nor a collider to take a transform from.
    EXPECT_FALSE(atBall.get_transform());
    EXPECT_TRUE(kept.get_otherCollider());
    // Zero names no object, and the id of a transform names an object of the wrong kind. Both read
    // as null.
    EXPECT_FALSE(OrvaneEngine::ContactPoint2DValue::ColliderFromInstanceId(0));
    EXPECT_FALSE(OrvaneEngine::ContactPoint2DValue::ColliderFromInstanceId(TransformOf(ball).GetInstanceID()));
    // No record gives no report, without an exception; asking an empty report for its collider, on
    // the other hand, raises.
    EXPECT_EQ(GetIPhysics2D()->ConvertCollision2DToScripting(nullptr), nullptr);
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([] { (void)OrvaneEngine::Collision2DRef().get_collider(); }),
              "");
}

// A report holds one counted reference on each wrapper it names and its contacts none: kept by
// a script it keeps them, and once dropped every count is back where it was.
TEST_F(Physics2DScriptTest, AReportReleasesWhatItHoldsWhenItGoes)
{
    ::BoxCollider2D& ground = Place<::BoxCollider2D>("Ground", 0.0f, 0.0f);
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 0.0f, 2.0f);
    ::Rigidbody2D& body = AddBody(ball);
    ::Collision2D record = GroundAndBallRecord(ground, ball, body);
    // The test holds a reference of its own on each wrapper, so the wrappers stay alive and their
    // counts can be read at any time.
    const ScriptRef<MonoObject> groundWrapper(Scripting::ScriptingWrapperFor(&ground));
    const ScriptRef<MonoObject> ballWrapper(Scripting::ScriptingWrapperFor(&ball));
    const ScriptRef<MonoObject> bodyWrapper(Scripting::ScriptingWrapperFor(&body));
    // Run before the counts are taken, so references waiting for a collection do not show up in
    // the starting numbers.
    mono_gc_collect(0);
    const int groundBefore = groundWrapper->GetRefCountForTests();
    const int ballBefore = ballWrapper->GetRefCountForTests();
    const int bodyBefore = bodyWrapper->GetRefCountForTests();
    {
        record.m_Flipped = true; // the ground's view: the ball's body and collider
        ScriptRef<MonoObject> kept(GetIPhysics2D()->ConvertCollision2DToScripting(&record));
        mono_gc_collect(0);
        ASSERT_EQ(kept->GetRefCountForTests(), 1) << "only the script's reference is left after a collection";
        // The ground is told of the ball's side, so the report holds the body and the ball, one
        // reference each, and the ground is not counted.
        EXPECT_EQ(bodyWrapper->GetRefCountForTests(), bodyBefore + 1);
        EXPECT_EQ(ballWrapper->GetRefCountForTests(), ballBefore + 1);
        EXPECT_EQ(groundWrapper->GetRefCountForTests(), groundBefore) << "contacts name colliders by id";
    }
    // One a script never kept goes at the next collection.
    (void)GetIPhysics2D()->ConvertCollision2DToScripting(&record);
    // The end of the block let go of the first report, and this collection takes the second, which
    // nobody held. Each count must then be back at its starting number.
    mono_gc_collect(0);
    EXPECT_EQ(groundWrapper->GetRefCountForTests(), groundBefore);
    EXPECT_EQ(ballWrapper->GetRefCountForTests(), ballBefore);
    EXPECT_EQ(bodyWrapper->GetRefCountForTests(), bodyBefore);
}

// A script that hears every 2D collision and trigger message with its argument, in order.
struct CollisionHearer : OrvaneEngine::MonoBehaviour
{
    // Holds counted references, so a report or a wrapper can be examined long after the message
    // has returned. An entry fills one of the two fields and leaves the other empty, depending on
    // the kind of message.
    struct Heard
    {
        std::string message;
        OrvaneEngine::Collision2DRef report; // collision messages
        ScriptRef<MonoObject> other;         // trigger messages: the other collider's wrapper
    };
    void OnCollisionEnter2D(OrvaneEngine::Collision2D* report) { Collided("OnCollisionEnter2D", report); }
    void OnCollisionStay2D(OrvaneEngine::Collision2D* report) { Collided("OnCollisionStay2D", report); }
    void OnCollisionExit2D(OrvaneEngine::Collision2D* report) { Collided("OnCollisionExit2D", report); }
    void OnTriggerEnter2D(MonoObject* other)
    {
        heard.push_back({"OnTriggerEnter2D", {}, ScriptRef<MonoObject>(other)});
    }
    void OnTriggerStay2D(MonoObject* other) { heard.push_back({"OnTriggerStay2D", {}, ScriptRef<MonoObject>(other)}); }
    void OnTriggerExit2D(MonoObject* other) { heard.push_back({"OnTriggerExit2D", {}, ScriptRef<MonoObject>(other)}); }
    // The three collision messages differ in nothing but their name, so they meet here.
    void Collided(const char* message, OrvaneEngine::Collision2D* report)
    {
        heard.push_back({message, OrvaneEngine::Collision2DRef(report), {}});
    }
    // The first message of the name, or null.
    const Heard* First(const std::string& message) const
    {
        for (const Heard& entry : heard)
            if (entry.message == message)
                return &entry;
        return nullptr;
    }
    // First() returns pointers into this list, and they go stale when a further message makes it
    // grow. Copy the report out before taking more steps, as the tests do.
    std::vector<Heard> heard;
};

// Adds to the physics fixture a script class that records its messages and a way to run the world
// until a given message has arrived.
class CollisionMessageTest : public Physics2DScriptTest
{
protected:
    // Attaches a listening script to a game object and returns the script's own instance. That
    // instance belongs to the behaviour, so the reference is good for as long as the component
    // lives.
    CollisionHearer& Hearer(Orvane::GameObject& go)
    {
        // Built on the first call and kept for the rest of the test, so both sides of a contact
        // share one class and its name is defined just once in the test image.
        if (m_Hearer == nullptr)
        {
            MonoClass* engine = ClassNamed("OrvaneEngine", "MonoBehaviour");
            m_Hearer = ManagedClassBuilder(m_TestImage, "Tests", "CollisionHearer")
                           .Parent(engine)
                           .CppType<CollisionHearer>()
                           .Method<&CollisionHearer::OnCollisionEnter2D>("OnCollisionEnter2D")
                           .Method<&CollisionHearer::OnCollisionStay2D>("OnCollisionStay2D")
                           .Method<&CollisionHearer::OnCollisionExit2D>("OnCollisionExit2D")
                           .Method<&CollisionHearer::OnTriggerEnter2D>("OnTriggerEnter2D")
                           .Method<&CollisionHearer::OnTriggerStay2D>("OnTriggerStay2D")
                           .Method<&CollisionHearer::OnTriggerExit2D>("OnTriggerExit2D");
        }
        // The script is assigned and the behaviour added to its game object before it is awakened,
        // so that the instance returned below exists and knows its owner.
        auto* behaviour = static_cast<::MonoBehaviour*>(
            ::Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(PPtr<::MonoScript>(CreateMonoScriptFromScriptingType(m_Hearer)));
        Orvane::GameObject::AddComponentInternal(go, behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *static_cast<CollisionHearer*>(behaviour->GetInstance());
    }
    // Steps until the hearer has a message of the name (at most 200 steps).
    static bool StepUntil(const CollisionHearer& hearer, const std::string& message)
    {
        // 200 steps are four seconds of world time. The limit keeps a message that never comes
        // from hanging the test.
        for (int step = 0; step < 200 && hearer.First(message) == nullptr; ++step)
            GetIPhysics2D()->FixedUpdate();
        // Asked again, since the loop ends in the same way whether the message came or the steps
        // ran out.
        return hearer.First(message) != nullptr;
    }

    MonoClass* m_Hearer = nullptr;
};

// A ball on a body falls onto static ground, rests, and is sent up and away: each side's script
// hears enter, stay and exit with a report naming the other side, the normal towards itself and
// its own velocity relative to the other's.
TEST_F(CollisionMessageTest, ScriptsHearCollisionsWithTheOtherSidesReport)
{
    ::BoxCollider2D& ground = Place<::BoxCollider2D>("Ground", 0.0f, 0.0f);
    // Its top face lies at y = 0.5, the height at which the contact points are expected further
    // down.
    ground.SetSize(Vector2f(10.0f, 1.0f));
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 0.0f, 2.0f);
    ::Rigidbody2D& body = AddBody(ball);
    CollisionHearer& atBall = Hearer(ball.GetGameObject());
    CollisionHearer& atGround = Hearer(ground.GetGameObject());

    ASSERT_TRUE(StepUntil(atBall, "OnCollisionEnter2D"));
    ASSERT_NE(atGround.First("OnCollisionEnter2D"), nullptr) << "both sides hear the enter in the same report";
    EXPECT_EQ(atBall.heard.front().message, "OnCollisionEnter2D");
    // The reports are copied out of the lists here because more steps follow, and these may move
    // the entries.
    const OrvaneEngine::Collision2DRef ballEnter = atBall.First("OnCollisionEnter2D")->report;
    const OrvaneEngine::Collision2DRef groundEnter = atGround.First("OnCollisionEnter2D")->report;
    ASSERT_TRUE(ballEnter);
    ASSERT_TRUE(groundEnter);
    // The ball hears of the ground, which has no body; the ground hears of the ball's body.
    EXPECT_FALSE(ballEnter.get_rigidbody());
    EXPECT_EQ(ballEnter.get_collider().GetCachedPtr(), &ground);
    EXPECT_EQ(ballEnter.get_gameObject().GetCachedPtr(), ground.GetGameObjectPtr());
    EXPECT_EQ(groundEnter.get_rigidbody().GetCachedPtr(), &body);
    EXPECT_EQ(groundEnter.get_collider().GetCachedPtr(), &ball);
    EXPECT_TRUE(ballEnter.get_enabled());
    // The falling ball closes on the ground: its velocity relative to the ground points down.
    EXPECT_LT(ballEnter.get_relativeVelocity().y, -0.1f);
    // One velocity seen from two sides, so the values differ in sign alone.
    EXPECT_FLOAT_EQ(groundEnter.get_relativeVelocity().y, -ballEnter.get_relativeVelocity().y);
    const std::vector<OrvaneEngine::ContactPoint2DValue> ballContacts = ballEnter.get_contacts();
    ASSERT_FALSE(ballContacts.empty());
    for (const OrvaneEngine::ContactPoint2DValue& contact : ballContacts)
    {
        EXPECT_NEAR(contact.get_normal().y, 1.0f, 1e-4f) << "towards the ball";
        EXPECT_NEAR(contact.get_point().y, 0.5f, 0.05f) << "on the ground's top face";
        EXPECT_NEAR(contact.get_point().x, 0.0f, 0.05f);
        EXPECT_EQ(contact.get_collider().GetCachedPtr(), &ground);
        EXPECT_EQ(contact.get_otherCollider().GetCachedPtr(), &ball);
    }
    ASSERT_EQ(groundEnter.get_contacts().size(), ballContacts.size());
    EXPECT_NEAR(groundEnter.get_contacts()[0].get_normal().y, -1.0f, 1e-4f) << "towards the ground";
    EXPECT_EQ(groundEnter.get_contacts()[0].get_collider().GetCachedPtr(), &ball);

    ASSERT_TRUE(StepUntil(atBall, "OnCollisionStay2D"));
    // The stay message follows the enter while the ball rests on the ground; its report is a new
    // object, although it names the same collider.
    const OrvaneEngine::Collision2DRef stay = atBall.First("OnCollisionStay2D")->report;
    EXPECT_EQ(stay.get_collider().GetCachedPtr(), &ground);
    EXPECT_NE(stay.Get(), ballEnter.Get()) << "each message gets a report of its own";

    // Sent up and away with no gravity: the pair ends.
    const Rigidbody2DRef face = Rigidbody2DRef::From(&body);
    face.set_gravityScale(0.0f);
    face.set_velocity(Vector2(0.0f, 20.0f));
    ASSERT_TRUE(StepUntil(atBall, "OnCollisionExit2D"));
    ASSERT_NE(atGround.First("OnCollisionExit2D"), nullptr);
    const OrvaneEngine::Collision2DRef exit = atBall.First("OnCollisionExit2D")->report;
    EXPECT_EQ(exit.get_collider().GetCachedPtr(), &ground);
    EXPECT_EQ(atGround.First("OnCollisionExit2D")->report.get_rigidbody().GetCachedPtr(), &body);
    // Once the pair has ended nothing further arrives, so the exit is the last message heard.
    EXPECT_EQ(atBall.heard.back().message, "OnCollisionExit2D");
    // Neither collider is a trigger, so no trigger message may have come. rfind with a start of 0
    // matches at the front alone, which makes it a test for the prefix.
    for (const CollisionHearer* hearer : {&atBall, &atGround})
        for (const CollisionHearer::Heard& entry : hearer->heard)
            EXPECT_EQ(entry.message.rfind("OnTrigger", 0), std::string::npos) << entry.message;
}

// A ball falls out of a trigger strip: the ball's script hears the strip's collider enter and
// exit, the strip's script the ball's, and neither hears a collision.
TEST_F(CollisionMessageTest, ScriptsHearTriggersWithTheOtherCollider)
{
    ::BoxCollider2D& strip = Place<::BoxCollider2D>("Strip", 0.0f, 4.0f);
    // The strip covers y 3 to 5 and the ball starts in its middle. It is therefore inside from the
    // first step on and leaves by falling out below y = 3.
    strip.SetSize(Vector2f(2.0f, 2.0f));
    strip.SetIsTrigger(true);
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 0.0f, 4.0f);
    AddBody(ball);
    CollisionHearer& atBall = Hearer(ball.GetGameObject());
    CollisionHearer& atStrip = Hearer(strip.GetGameObject());

    ASSERT_TRUE(StepUntil(atBall, "OnTriggerExit2D"));
    // Stay messages repeat while the two overlap, and how many there are depends on the fall. Runs
    // of one name are folded into a single entry, so that only the order is compared.
    std::vector<std::string> ballMessages, stripMessages;
    for (const CollisionHearer::Heard& entry : atBall.heard)
    {
        if (ballMessages.empty() || ballMessages.back() != entry.message)
            ballMessages.push_back(entry.message);
        // Each side is handed the other's collider and no report, since a trigger has no contact
        // points to tell of.
        EXPECT_EQ(entry.other.Get(), Scripting::ScriptingWrapperFor(&strip)) << entry.message;
        EXPECT_FALSE(entry.report);
    }
    for (const CollisionHearer::Heard& entry : atStrip.heard)
    {
        if (stripMessages.empty() || stripMessages.back() != entry.message)
            stripMessages.push_back(entry.message);
        EXPECT_EQ(entry.other.Get(), Scripting::ScriptingWrapperFor(&ball)) << entry.message;
    }
    const std::vector<std::string> expected = {"OnTriggerEnter2D", "OnTriggerStay2D", "OnTriggerExit2D"};
    EXPECT_EQ(ballMessages, expected);
    EXPECT_EQ(stripMessages, expected);
}
// A body turned a quarter turn and moved to (3, 1): the conversions between its space and the
// world, forces in its own frame and off its centre, and its velocity at a point while it spins.
TEST_F(Physics2DScriptTest, BodyFramesForcesAndPointVelocities)
{
    ::BoxCollider2D& box = Place<::BoxCollider2D>("Crate", 3.0f, 1.0f);
    ::Rigidbody2D& native = AddBody(box);
    native.SetGravityScale(0.0f);
    const Rigidbody2DRef body = Rigidbody2DRef::From(&native);
    body.set_rotation(90.0f);
    body.set_mass(2.0f);

    // Local +x is world +y once turned a quarter.
    const Vector2 world = body.GetRelativePoint(Vector2(1.0f, 0.0f));
    // The turned offset (0, 1) added to the body's position (3, 1) gives (3, 2). GetPoint undoes
    // both the turn and the shift.
    EXPECT_NEAR(world.x, 3.0f, 1e-5);
    EXPECT_NEAR(world.y, 2.0f, 1e-5);
    const Vector2 back = body.GetPoint(world);
    EXPECT_NEAR(back.x, 1.0f, 1e-5);
    EXPECT_NEAR(back.y, 0.0f, 1e-5);
    // Vectors are turned but not shifted: local +y becomes world -x, and world +y is local +x.
    EXPECT_NEAR(body.GetRelativeVector(Vector2(0.0f, 1.0f)).x, -1.0f, 1e-5);
    EXPECT_NEAR(body.GetVector(Vector2(0.0f, 1.0f)).x, 1.0f, 1e-5);

    // (4, 0) in the body's frame is (0, 4) in the world, and over a mass of 2 that gives a
    // velocity of (0, 2). It acts through the centre of mass, hence no spin at all.
    body.AddRelativeForce(Vector2(4.0f, 0.0f), OrvaneEngine::ForceMode2D::Impulse);
    EXPECT_NEAR(body.get_velocity().x, 0.0f, 1e-5);
    EXPECT_NEAR(body.get_velocity().y, 2.0f, 1e-5);
    EXPECT_EQ(body.get_angularVelocity(), 0.0f);

    // An impulse beside the centre of mass spins the body as well as moving it.
    body.set_velocity(Vector2(0.0f, 0.0f));
    // 1 / 2 gives 0.5 upwards. The point is one unit along +x from the centre, so an upward push
    // turns the body counterclockwise, which is positive.
    body.AddForceAtPosition(Vector2(0.0f, 1.0f), Vector2(4.0f, 1.0f), OrvaneEngine::ForceMode2D::Impulse);
    EXPECT_NEAR(body.get_velocity().y, 0.5f, 1e-5);
    EXPECT_GT(body.get_angularVelocity(), 0.0f);
    // The world centre of mass is the body's position; a point off it moves faster, at
    // v + w x r.
    EXPECT_NEAR(body.get_worldCenterOfMass().x, 3.0f, 1e-5);
    // The face speaks in degrees per second, while v + w x r needs radians.
    const float w = body.get_angularVelocity() * 3.14159265f / 180.0f;
    // (3, 2) lies (0, 1) from the centre. There w x r is (-w, 0), and the body itself has no
    // velocity along x, so -w is all that is left.
    EXPECT_NEAR(body.GetPointVelocity(Vector2(3.0f, 2.0f)).x, -w, 1e-4);
    // The body's own origin is its centre of mass here, so the spin adds nothing and the plain 0.5
    // remains.
    EXPECT_NEAR(body.GetRelativePointVelocity(Vector2(0.0f, 0.0f)).y, 0.5f, 1e-5);

    CapturedLog log;
    body.AddForceAtPosition(Vector2(kNaN, 0.0f), Vector2(0.0f, 0.0f));
    EXPECT_GE(log.Entries(), 1u);
    EXPECT_NEAR(body.get_velocity().y, 0.5f, 1e-5);
}

// What a script reaches by name on a body, its colliders and a material: the face's members
// under their internal-call names, a destroyed body raising before any effect.
TEST_F(Physics2DScriptTest, BodyAndColliderMembersAnswerThroughTheirInternalCalls)
{
    using Handle = OrvaneEngine::Object*;
    using V = const Vector2&;
    const std::string body2D = "OrvaneEngine.Rigidbody2D::";
    // For a member of an object, the first argument is the object's handle, and the member's own
    // arguments follow.
    auto* setMass = LookupInternalCall<void(Handle, float)>((body2D + "set_mass").c_str());
    auto* getMass = LookupInternalCall<float(Handle)>((body2D + "get_mass").c_str());
    auto* setVelocity = LookupInternalCall<void(Handle, V)>((body2D + "INTERNAL_set_velocity").c_str());
    // A body's vectors are returned by value, unlike the world's gravity, which is written through
    // a reference.
    auto* getVelocity = LookupInternalCall<Vector2(Handle)>((body2D + "INTERNAL_get_velocity").c_str());
    auto* addForce =
        LookupInternalCall<void(Handle, V, OrvaneEngine::ForceMode2D)>((body2D + "INTERNAL_CALL_AddForce").c_str());
    auto* addTorque =
        LookupInternalCall<void(Handle, float, OrvaneEngine::ForceMode2D)>((body2D + "AddTorque").c_str());
    auto* getRelativePoint = LookupInternalCall<Vector2(Handle, V)>(
        (body2D + "INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint").c_str());
    auto* sleep = LookupInternalCall<void(Handle)>((body2D + "Sleep").c_str());
    auto* isAwake = LookupInternalCall<bool(Handle)>((body2D + "IsAwake").c_str());
    auto* setConstraints =
        LookupInternalCall<void(Handle, OrvaneEngine::RigidbodyConstraints2D)>((body2D + "set_constraints").c_str());
    auto* getConstraints =
        LookupInternalCall<OrvaneEngine::RigidbodyConstraints2D(Handle)>((body2D + "get_constraints").c_str());
    const std::string collider2D = "OrvaneEngine.Collider2D::";
    auto* setOffset = LookupInternalCall<void(Handle, V)>((collider2D + "INTERNAL_set_offset").c_str());
    auto* getOffset = LookupInternalCall<Vector2(Handle)>((collider2D + "INTERNAL_get_offset").c_str());
    auto* attached = LookupInternalCall<Rigidbody2DRef(Handle)>((collider2D + "get_attachedRigidbody").c_str());
    auto* overlapPoint = LookupInternalCall<bool(Handle, V)>((collider2D + "INTERNAL_CALL_OverlapPoint").c_str());
    // Members of a particular shape are found under that shape's class, while those common to all
    // colliders are under Collider2D.
    auto* setSize = LookupInternalCall<void(Handle, V)>("OrvaneEngine.BoxCollider2D::INTERNAL_set_size");
    auto* setRadius = LookupInternalCall<void(Handle, float)>("OrvaneEngine.CircleCollider2D::set_radius");
    auto* edgeCount = LookupInternalCall<int(Handle)>("OrvaneEngine.EdgeCollider2D::get_edgeCount");
    auto* setFriction = LookupInternalCall<void(Handle, float)>("OrvaneEngine.PhysicsMaterial2D::set_friction");
    ASSERT_TRUE(setMass && getMass && setVelocity && getVelocity && addForce && addTorque && getRelativePoint &&
                sleep && isAwake && setConstraints && getConstraints && setOffset && getOffset && attached &&
                overlapPoint && setSize && setRadius && edgeCount && setFriction);

    ::BoxCollider2D& box = Place<::BoxCollider2D>("Crate", 3.0f, 1.0f);
    ::Rigidbody2D& native = AddBody(box);
    native.SetGravityScale(0.0f);
    // The wrapper is what a script passes as the object itself.
    const Handle self = Rigidbody2DRef::From(&native).GetWrapper();
    setMass(self, 2.0f);
    EXPECT_EQ(getMass(self), 2.0f);
    // Read from the engine body directly, so a value merely remembered on the script side would
    // not pass.
    EXPECT_EQ(native.GetMass(), 2.0f);
    addForce(self, Vector2(4.0f, 0.0f), OrvaneEngine::ForceMode2D::Impulse);
    EXPECT_NEAR(getVelocity(self).x, 2.0f, 1e-5) << "an impulse of 4 on 2 kg";
    setVelocity(self, Vector2(0.0f, -1.0f));
    EXPECT_EQ(native.GetVelocity().y, -1.0f);
    addTorque(self, 1.0f, OrvaneEngine::ForceMode2D::Impulse);
    EXPECT_GT(native.GetAngularVelocity(), 0.0f);
    EXPECT_NEAR(getRelativePoint(self, Vector2(0.0f, 0.0f)).x, 3.0f, 1e-5);
    sleep(self);
    EXPECT_FALSE(isAwake(self));
    // 4 is the rotation bit by itself, passed as a bare integer the way a script's enumeration
    // arrives.
    setConstraints(self, static_cast<OrvaneEngine::RigidbodyConstraints2D>(4));
    EXPECT_EQ(static_cast<int>(getConstraints(self)), 4);

    const Handle collider = Collider2DRef::From(&box).GetWrapper();
    setOffset(collider, Vector2(0.5f, 0.0f));
    EXPECT_EQ(getOffset(collider).x, 0.5f);
    EXPECT_EQ(attached(collider).NativeOrNull(), &native);
    setSize(collider, Vector2(2.0f, 2.0f));
    EXPECT_EQ(box.GetSize().x, 2.0f);
    // The box is now 2 wide and shifted by 0.5, so it spans x 2.5 to 4.5 and holds 4.4. Without
    // the shift it would end at 4, so this depends on both calls above.
    EXPECT_TRUE(overlapPoint(collider, Vector2(4.4f, 1.0f)));
    EXPECT_FALSE(overlapPoint(collider, Vector2(1.0f, 1.0f)));
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", -5.0f, 0.0f);
    setRadius(Collider2DRef::From(&ball).GetWrapper(), 0.75f);
    EXPECT_EQ(ball.GetRadius(), 0.75f);
    ::EdgeCollider2D& edge = Place<::EdgeCollider2D>("Edge", 0.0f, -5.0f);
    EXPECT_EQ(edgeCount(Collider2DRef::From(&edge).GetWrapper()), static_cast<int>(edge.GetEdgeCount()));
    // Creating a material takes two steps: the script object exists first, and this call then
    // gives it an engine material with the name.
    auto* createMaterial =
        LookupInternalCall<void(Handle, MonoString*)>("OrvaneEngine.PhysicsMaterial2D::Internal_Create");
    ASSERT_NE(createMaterial, nullptr);
    const ScriptRef<OrvaneEngine::PhysicsMaterial2D> material = Scripting::New<OrvaneEngine::PhysicsMaterial2D>();
    createMaterial(material.Get(), OrvaneEngine::NewScriptString("Ice").Get());
    EXPECT_STREQ(material->Native().GetName(), "Ice");
    setFriction(material.Get(), 0.05f);
    EXPECT_FLOAT_EQ(material->get_friction(), 0.05f);
    const ScriptRef<OrvaneEngine::PhysicsMaterial2D> unnamed = Scripting::New<OrvaneEngine::PhysicsMaterial2D>();
    // A null name is accepted and leaves the material with an empty one.
    createMaterial(unnamed.Get(), nullptr);
    EXPECT_STREQ(unnamed->Native().GetName(), "");

    DestroyObjectHighLevel(&native);
    // The handle is still there, but its engine body is gone. The call raises on resolving it, so
    // the new mass is never written anywhere.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { setMass(self, 3.0f); }), "NullReferenceException: ");
}

// Modes from any script integer, the constraint bits, sleep, the rotation move and the body's
// contact tests through its colliders.
TEST_F(Physics2DScriptTest, BodySettingsTakeAnyIntegerAndContactsGoThroughItsColliders)
{
    ::CircleCollider2D& ball = Place<::CircleCollider2D>("Ball", 0.0f, 0.0f, 3);
    ::Rigidbody2D& native = AddBody(ball);
    native.SetGravityScale(0.0f);
    const Rigidbody2DRef body = Rigidbody2DRef::From(&native);

    using OrvaneEngine::RigidbodyInterpolation2D;
    using OrvaneEngine::RigidbodySleepMode2D;
    // Both settings are moved away from their fallbacks first, so the first bad value in the loop
    // is seen to change something.
    body.set_interpolation(RigidbodyInterpolation2D::Extrapolate);
    EXPECT_EQ(body.get_interpolation(), RigidbodyInterpolation2D::Extrapolate);
    body.set_sleepMode(RigidbodySleepMode2D::NeverSleep);
    EXPECT_EQ(body.get_sleepMode(), RigidbodySleepMode2D::NeverSleep);
    // 256 would narrow to 0 in the engine's byte; any value outside the list is the fallback.
    for (int bad : {3, 7, 256, -1})
    {
        body.set_interpolation(static_cast<RigidbodyInterpolation2D>(bad));
        EXPECT_EQ(body.get_interpolation(), RigidbodyInterpolation2D::None) << bad;
        body.set_sleepMode(static_cast<RigidbodySleepMode2D>(bad));
        EXPECT_EQ(body.get_sleepMode(), RigidbodySleepMode2D::StartAwake) << bad;
    }
    body.set_collisionDetectionMode(static_cast<OrvaneEngine::CollisionDetectionMode2D>(9));
    EXPECT_EQ(body.get_collisionDetectionMode(), OrvaneEngine::CollisionDetectionMode2D::None);
    // Of 0xFF only the lowest three bits count, and 0xFF & 7 is 7. One of them is the rotation
    // bit, so fixedAngle reads true although nobody set it by that name.
    body.set_constraints(static_cast<OrvaneEngine::RigidbodyConstraints2D>(0xFF));
    EXPECT_EQ(body.get_constraints(), OrvaneEngine::RigidbodyConstraints2D::FreezeAll);
    EXPECT_TRUE(body.get_fixedAngle());
    // Lifted again, so that the body is free to turn in the rotation move below.
    body.set_constraints(OrvaneEngine::RigidbodyConstraints2D::None);
    // A negative drag is held at 0.
    body.set_drag(-3.0f);
    EXPECT_EQ(body.get_drag(), 0.0f);

    body.Sleep();
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_FALSE(body.IsAwake());
    body.WakeUp();
    EXPECT_TRUE(body.IsAwake());

    // The angle is reached within one fixed step.
    body.MoveRotation(45.0f);
    Step(1);
    EXPECT_NEAR(body.get_rotation(), 45.0f, 1e-3);

    ::BoxCollider2D& floor = Place<::BoxCollider2D>("Floor", 0.0f, 0.4f);
    // The floor is placed over the ball's upper half, so they overlap at once; the steps give the
    // world a chance to find the contact.
    Step(2);
    EXPECT_TRUE(body.IsTouching(Collider2DRef::From(&floor)));
    EXPECT_FALSE(body.IsTouching(Collider2DRef()));
    EXPECT_TRUE(body.IsTouchingLayers());
    // The ball itself is on layer 3 and the floor on layer 0. The mask is about the other side, so
    // the ball's own layer does not count.
    EXPECT_FALSE(body.IsTouchingLayers(1 << 3));
}

TEST_F(Physics2DScriptTest, ColliderBoundsMaterialAndEdgePoints)
{
    ::BoxCollider2D& box = Place<::BoxCollider2D>("Box", 3.0f, 1.0f);
    const auto boxRef = OrvaneEngine::FaceOf<OrvaneEngine::BoxCollider2DRef>(&box);
    boxRef.set_size(Vector2(2.0f, 4.0f));
    EXPECT_EQ(boxRef.get_shapeCount(), 1);
    EXPECT_EQ(boxRef.get_errorState(), OrvaneEngine::ColliderErrorState2D::None);
    const OrvaneEngine::Bounds bounds = boxRef.get_bounds();
    // The box is 4 high, so it extends 2 from its centre. The tolerances leave room for the small
    // margin Box2D keeps around a shape.
    EXPECT_NEAR(bounds.get_center().x, 3.0f, 1e-2);
    EXPECT_NEAR(bounds.get_extents().y, 2.0f, 2e-2);

    const ScriptRef<OrvaneEngine::PhysicsMaterial2D> ice = OrvaneEngine::PhysicsMaterial2D::Create("Ice");
    EXPECT_EQ(ice->Native().GetName(), std::string("Ice"));
    // A NaN friction reads back as 0, while the bounciness set after it is kept as given.
    ice->set_friction(kNaN);
    ice->set_bounciness(0.5f);
    EXPECT_EQ(ice->get_friction(), 0.0f);
    EXPECT_FALSE(boxRef.get_sharedMaterial());
    boxRef.set_sharedMaterial(OrvaneEngine::ObjectRef<OrvaneEngine::PhysicsMaterial2D>(ice.Get()));
    EXPECT_EQ(boxRef.get_sharedMaterial().GetWrapper(), ice.Get());
    // Both start away from the values expected, so the call has to write each of them for the
    // checks to hold.
    float friction = 1.0f, bounciness = 0.0f;
    box.GetColliderMaterialState(friction, bounciness);
    EXPECT_EQ(friction, 0.0f);
    EXPECT_EQ(bounciness, 0.5f);
    // An empty reference takes the material away from the collider again.
    boxRef.set_sharedMaterial({});
    EXPECT_FALSE(boxRef.get_sharedMaterial());

    // An edge from (0, 5) over (10, 5) up to (10, 8): a ray up at x = 6 meets it at y = 5.
    ::EdgeCollider2D& edge = Place<::EdgeCollider2D>("Edge", 0.0f, 0.0f);
    const auto line = OrvaneEngine::FaceOf<OrvaneEngine::EdgeCollider2DRef>(&edge);
    EXPECT_EQ(line.get_pointCount(), 2);
    // Three points make two edges, as each edge joins two neighbours and the line is not closed.
    line.set_points({Vector2(0.0f, 5.0f), Vector2(10.0f, 5.0f), Vector2(10.0f, 8.0f)});
    EXPECT_EQ(line.get_edgeCount(), 2);
    EXPECT_EQ(line.get_points()[2].y, 8.0f);
    const RaycastHit2D up = Physics2D::Raycast(Vector2(6.0f, 3.0f), Vector2(0.0f, 1.0f));
    ASSERT_TRUE(up);
    EXPECT_NEAR(up.get_point().y, 5.0f, 1e-3);

    CapturedLog log;
    // One point is too few for an edge, and a NaN coordinate spoils a whole list. Both assignments
    // are refused, and the three points from before remain.
    line.set_points({Vector2(1.0f, 1.0f)});
    line.set_points({Vector2(1.0f, 1.0f), Vector2(kNaN, 2.0f)});
    EXPECT_EQ(log.Entries(), 2u);
    EXPECT_TRUE(log.Contains("Invalid points assigned to 2D edge collider."));
    EXPECT_EQ(line.get_pointCount(), 3);

    // Back to the two points a new edge starts with, so the line at y = 5 is gone and the same ray
    // finds nothing.
    line.Reset();
    EXPECT_EQ(line.get_pointCount(), 2);
    EXPECT_FALSE(Physics2D::Raycast(Vector2(6.0f, 3.0f), Vector2(0.0f, 1.0f)));
    EXPECT_EQ(line.get_edgeCount(), 1);
    // The test created this material itself and it belongs to no game object, so it is destroyed
    // here by hand.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::ObjectRef<>(ice.Get()));
}
} // namespace Physics2DScriptTests
