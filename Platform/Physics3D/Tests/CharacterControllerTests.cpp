/*
 * Tests the capsule character controller by moving it through small scenes of static boxes and
 * checking where it ends, which collision flags its moves return and what its callbacks receive.
 * The fixture builds a scene, a controller manager and a floor; a test adds its walls, steps or
 * ramps and makes controllers from one shared descriptor. Expected positions follow from the
 * capsule's size, the skin and the summed displacement, so changing a constant shifts the numbers
 * in several tests. Tests that loop over scenes rebuild the whole fixture for each case.
 */
#include "Platform/Physics3D/PxCharacter.h"
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace CharacterControllerTests
{
// The capsule's whole height is 2 (cylinder 1.4, radius 0.3), with a 0.08 skin and a 0.3 step.
constexpr float kRadius = 0.3f;
constexpr float kCylinder = 1.4f;
constexpr float kSkin = 0.08f;
// Half of 1.4 + 2 · 0.3. It is written out rather than computed, so it has to be changed together
// with the radius or the cylinder.
constexpr double kHalfWhole = 1.0;

class CharacterKit : public physx::testing::KitTest
{
protected:
    // The order matters: the manager is created on the scene, and AddBox needs the physics,
    // material and scene to exist.
    void SetUp() override
    {
        KitTest::SetUp();
        MakeScene();
        manager = physx::PxCreateControllerManager(*scene);
        // The floor's top at y = 0.
        AddBox(physx::PxVec3(0.0f, -0.5f, 0.0f), physx::PxVec3(50.0f, 0.5f, 50.0f));
    }
    // The manager goes first because it was created on the scene that the base class then tears
    // down.
    void TearDown() override
    {
        manager->release();
        KitTest::TearDown();
    }
    // The shape is attached before the actor enters the scene. The caller gets a pointer it need
    // not release.
    physx::PxRigidStatic* AddBox(const physx::PxVec3& centre, const physx::PxVec3& half,
                                 const physx::PxQuat& rotation = physx::PxQuat())
    {
        physx::PxRigidStatic* box = physics->createRigidStatic(physx::PxTransform(centre, rotation));
        box->createShape(physx::PxBoxGeometry(half.x, half.y, half.z), *material);
        scene->addActor(*box);
        return box;
    }
    // A ramp rising along +X at the angle, its surface starting on the floor at x.
    void AddRamp(float x, float degrees)
    {
        const float angle = degrees * 3.14159265f / 180.0f;
        const float hx = 4.0f, hy = 0.5f;
        // The ramp's surface normal and uphill direction, both unit vectors and perpendicular to
        // each other.
        const physx::PxVec3 normal(-std::sin(angle), std::cos(angle), 0.0f);
        const physx::PxVec3 along(std::cos(angle), std::sin(angle), 0.0f);
        // From the surface's lower edge at (x, 0), goes half a thickness down along the normal and
        // half a length up the slope to reach the box centre. For x = 1 and 30 degrees that is (1
        // + 0.25 + 3.46, -0.43 + 2.0), about (4.71, 1.57).
        const physx::PxVec3 centre(x - normal.x * hy + along.x * hx, -normal.y * hy + along.y * hx, 0.0f);
        AddBox(centre, physx::PxVec3(hx, hy, 2.0f),
               physx::PxQuat(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)));
    }
    // A valid capsule descriptor standing just above the floor, which tests adjust before creating
    // a controller.
    physx::PxCapsuleControllerDesc Desc(double x = 0.0, double z = 0.0) const
    {
        physx::PxCapsuleControllerDesc desc;
        // The centre starts at y = 1.085, so the capsule's bottom is 0.085 above the floor: the
        // skin plus 5 mm. It begins without contact, and a downward move of more than 5 mm meets
        // the floor.
        desc.position = physx::PxExtendedVec3(x, kHalfWhole + kSkin + 0.005, z);
        desc.radius = kRadius;
        desc.height = kCylinder;
        desc.contactOffset = kSkin;
        desc.stepOffset = 0.3f;
        // The limit is the cosine of the steepest walkable angle, about 0.707. A 30 degree ramp
        // has a normal with y = 0.866 and passes; a 60 degree one has 0.5 and does not.
        desc.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
        desc.material = material;
        // Keeps the climb within stepOffset; in the easy mode the capsule's round bottom can carry
        // it higher.
        desc.climbingMode = physx::PxCapsuleClimbingMode::eCONSTRAINED;
        return desc;
    }
    physx::PxController* Make(double x = 0.0, double z = 0.0)
    {
        physx::PxController* controller = manager->createController(Desc(x, z));
        EXPECT_NE(controller, nullptr);
        return controller;
    }
    // The lowest point of the capsule above the floor.
    static double Bottom(const physx::PxController& controller) { return controller.getPosition().y - kHalfWhole; }

    physx::PxControllerManager* manager = nullptr;
};

// Obstacles placed with their near side at x = 1.
enum class Obstacle
{
    Floor,
    LowStep,
    HighStep,
    GentleRamp,
    SteepRamp
};

// One obstacle with the range of end positions and the side flag that the walk has to produce.
struct WalkCase
{
    const char* name;
    Obstacle obstacle;
    double minX, maxX;           // where the centre ends after walking 3 m along +X
    double minBottom, maxBottom; // the capsule's lowest point at the end
    bool side;                   // whether the last move met a wall
};

TEST_F(CharacterKit, WalksClimbsAndStopsAsTheGroundAllows)
{
    // The low step is 0.25 high, under the 0.3 step offset, and the high one 0.5, over it. A
    // blocked capsule stops with its centre between 0.54 and 0.7: the face at 1 less the radius,
    // and at most two skins more. On the gentle ramp the surface at x = 3 is 2 · tan 30°, about
    // 1.15, which the 0.9 to 1.3 band surrounds.
    const WalkCase cases[] = {
        {"floor", Obstacle::Floor, 2.97, 3.03, kSkin - 0.01, kSkin + 0.01, false},
        {"low step", Obstacle::LowStep, 2.97, 3.03, 0.25 + kSkin - 0.01, 0.25 + kSkin + 0.01, false},
        {"high step", Obstacle::HighStep, 1.0 - kRadius - 2 * kSkin, 1.0 - kRadius, kSkin - 0.01, kSkin + 0.01, true},
        {"30 degree ramp", Obstacle::GentleRamp, 2.5, 3.03, 0.9, 1.3, false},
        {"60 degree ramp", Obstacle::SteepRamp, 0.5, 1.0, kSkin - 0.01, 0.2, true},
    };
    // 3 m in strides of 5 cm and of 1.2 cm (a walk at 0.72 m/s in frames of 1/60 s, whose
    // stride meets a step's edge ahead of the capsule's axis for many moves).
    for (const double stride : {0.05, 0.012})
        for (const WalkCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", stride " + std::to_string(stride));
            // The framework has already run SetUp once, so each case tears down first and builds
            // anew. The last case's scene is left for the framework's own TearDown, which keeps
            // the calls paired.
            TearDown();
            SetUp();
            switch (c.obstacle)
            {
            case Obstacle::Floor:
                break;
            case Obstacle::LowStep:
                AddBox(physx::PxVec3(6.0f, 0.125f, 0.0f), physx::PxVec3(5.0f, 0.125f, 2.0f));
                break;
            case Obstacle::HighStep:
                AddBox(physx::PxVec3(6.0f, 0.25f, 0.0f), physx::PxVec3(5.0f, 0.25f, 2.0f));
                break;
            case Obstacle::GentleRamp:
                AddRamp(1.0f, 30.0f);
                break;
            case Obstacle::SteepRamp:
                AddRamp(1.0f, 60.0f);
                break;
            }
            physx::PxController* controller = Make();
            ASSERT_NE(controller, nullptr);
            const physx::PxControllerFilters filters;
            // Settles the capsule onto the floor, so that the walk starts from contact and not
            // from the 5 mm gap.
            controller->move(physx::PxVec3(0.0f, -0.1f, 0.0f), 0.001f, 0.0f, filters);
            // Overwritten by every move, so the checks below see the last one only: a blocked
            // walker must still be pushing against its obstacle then.
            physx::PxControllerCollisionFlags flags = 0;
            // Rounded rather than truncated, because the quotient of two inexact doubles may fall
            // just below the whole number: 60 moves for 0.05 and 250 for 0.012.
            const int moves = int(std::lround(3.0 / stride));
            for (int i = 0; i < moves; ++i)
                flags = controller->move(physx::PxVec3(float(stride), -0.02f, 0.0f), 0.001f, 0.02f, filters);
            EXPECT_GE(controller->getPosition().x, c.minX);
            EXPECT_LE(controller->getPosition().x, c.maxX);
            EXPECT_GE(Bottom(*controller), c.minBottom);
            EXPECT_LE(Bottom(*controller), c.maxBottom);
            EXPECT_NE(flags & physx::PxControllerCollisionFlag::eCOLLISION_DOWN, 0);
            EXPECT_EQ((flags & physx::PxControllerCollisionFlag::eCOLLISION_SIDES) != 0, c.side);
            // All obstacles are symmetric about z = 0, so any sideways drift would come from the
            // solver itself.
            EXPECT_NEAR(controller->getPosition().z, 0.0, 1e-6);
        }
}

// Pushes diagonally into a wall: the x part is blocked while the z part must survive nearly whole.
TEST_F(CharacterKit, SlidesAlongAWallKeepingTheTangentialMotion)
{
    // The wall's face at x = 1.
    AddBox(physx::PxVec3(1.5f, 2.0f, 0.0f), physx::PxVec3(0.5f, 2.0f, 20.0f));
    physx::PxController* controller = Make();
    const physx::PxControllerFilters filters;
    for (int i = 0; i < 40; ++i)
        controller->move(physx::PxVec3(0.05f, 0.0f, 0.05f), 0.001f, 0.02f, filters);
    // 40 moves of 0.05 give 2.0 along z, and at most 2% of it may be lost or gained. The wall
    // reaches 20 m each way, so its end is never met.
    EXPECT_NEAR(controller->getPosition().z, 2.0, 2.0 * 0.02);
    EXPECT_GT(controller->getPosition().x, 1.0 - kRadius - 2 * kSkin);
    EXPECT_LT(controller->getPosition().x, 1.0 - kRadius);
}

TEST_F(CharacterKit, GroundedOnlyWhenTheDownPassMeetsGround)
{
    physx::PxController* controller = Make();
    const physx::PxControllerFilters filters;
    // Compared for equality, so the down flag must be the only one set.
    EXPECT_EQ(controller->move(physx::PxVec3(0.0f, -0.01f, 0.0f), 0.001f, 0.0f, filters),
              physx::PxControllerCollisionFlag::eCOLLISION_DOWN);
    ASSERT_TRUE(controller->setPosition(physx::PxExtendedVec3(0.0, 5.0, 0.0)));
    // In the air the 1 cm drop is free: no flag, and the full distance from 5.0 to 4.99.
    EXPECT_EQ(controller->move(physx::PxVec3(0.0f, -0.01f, 0.0f), 0.001f, 0.0f, filters), 0);
    EXPECT_NEAR(controller->getPosition().y, 4.99, 1e-6);
    // A low ceiling stops a jump and says so.
    AddBox(physx::PxVec3(0.0f, 6.5f, 0.0f), physx::PxVec3(2.0f, 0.5f, 2.0f));
    EXPECT_NE(controller->move(physx::PxVec3(0.0f, 1.0f, 0.0f), 0.001f, 0.0f, filters) &
                  physx::PxControllerCollisionFlag::eCOLLISION_UP,
              0);
    // The ceiling's underside is at y = 6 and the capsule's top starts at 5.99. An unstopped jump
    // of 1 m would take it to 6.99.
    EXPECT_LT(controller->getPosition().y + kHalfWhole, 6.0);
}

// A NaN or infinity in the displacement, the elapsed time or the position is refused as a whole:
// no flags, a false result and the exact old position.
TEST_F(CharacterKit, NonFiniteMovesChangeNothing)
{
    physx::PxController* controller = Make();
    const physx::PxExtendedVec3 before = controller->getPosition();
    const physx::PxControllerFilters filters;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(controller->move(physx::PxVec3(nan, 0.0f, 0.0f), 0.001f, 0.0f, filters), 0);
    EXPECT_EQ(controller->move(physx::PxVec3(0.0f, -inf, 0.0f), 0.001f, 0.0f, filters), 0);
    // The displacement is valid here and would close the 5 mm gap to the floor, so a move that
    // ignored the bad time would show up in the position.
    EXPECT_EQ(controller->move(physx::PxVec3(0.0f, -1.0f, 0.0f), 0.001f, nan, filters), 0);
    EXPECT_FALSE(controller->setPosition(physx::PxExtendedVec3(nan, 0.0, 0.0)));
    EXPECT_EQ(controller->getPosition(), before);
}

// Keeps copies of the shape and controller hits, so a test can examine them after the move has
// returned. The log has to outlive the last move of the controller it is given to.
struct HitLog : physx::PxUserControllerHitReport
{
    std::vector<const void*> order;
    std::vector<physx::PxControllerShapeHit> shapes;
    std::vector<physx::PxControllersHit> controllers;
    void onShapeHit(const physx::PxControllerShapeHit& hit) override
    {
        shapes.push_back(hit);
        order.push_back(hit.shape);
    }
    void onControllerHit(const physx::PxControllersHit& hit) override
    {
        controllers.push_back(hit);
        order.push_back(hit.other);
    }
    void onObstacleHit(const physx::PxControllerObstacleHit&) override {}
};

// One diagonal move touches both wall and floor; each must be reported exactly once, however many
// sweeps the move takes.
TEST_F(CharacterKit, ReportsEachTouchedShapeOncePerMoveInOrder)
{
    physx::PxRigidStatic* wall = AddBox(physx::PxVec3(1.5f, 2.0f, 0.0f), physx::PxVec3(0.5f, 2.0f, 20.0f));
    HitLog log;
    // At x = 0.55 the capsule's front is 0.15 from the wall, 0.07 beyond the skin, so the 0.3 move
    // below is sure to reach it. The 0.05 downward part likewise exceeds the 5 mm gap to the
    // floor.
    physx::PxCapsuleControllerDesc desc = Desc(0.55);
    desc.reportCallback = &log;
    physx::PxController* controller = manager->createController(desc);
    ASSERT_NE(controller, nullptr);
    const physx::PxControllerFilters filters;
    controller->move(physx::PxVec3(0.3f, -0.05f, 0.0f), 0.001f, 0.0f, filters);
    physx::PxShape* wallShape = nullptr;
    ASSERT_EQ(wall->getShapes(&wallShape, 1), 1u);
    ASSERT_EQ(log.shapes.size(), 2u);
    EXPECT_EQ(log.shapes[0].shape, wallShape); // the side pass comes before the down pass
    // The normal points from the wall back to the character, while dir is the way the character
    // was moving.
    EXPECT_NEAR(log.shapes[0].worldNormal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(log.shapes[0].dir.x, 1.0f, 1e-4f);
    EXPECT_NEAR(log.shapes[0].worldPos.x, 1.0, 1e-3);
    EXPECT_NEAR(log.shapes[1].worldNormal.y, 1.0f, 1e-3f);
    EXPECT_EQ(log.shapes[1].controller, controller);
    EXPECT_TRUE(log.controllers.empty());
}

// Blocks every shape but the one it is told to ignore.
struct IgnoreOne : physx::PxQueryFilterCallback
{
    const physx::PxShape* ignored = nullptr;
    // Counts the calls, so a test can tell that the filter was really consulted.
    int asked = 0;
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData&, const physx::PxShape* shape,
                                          const physx::PxRigidActor*, physx::PxHitFlags&) override
    {
        ++asked;
        return shape == ignored ? physx::PxQueryHitType::eNONE : physx::PxQueryHitType::eBLOCK;
    }
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData&, const physx::PxQueryHit&) override
    {
        return physx::PxQueryHitType::eBLOCK;
    }
};

// The wall fills x = 1 to 2 and is the ignored shape, so the capsule must cross it at full speed
// while the floor still holds it up.
TEST_F(CharacterKit, TheMoveFilterLetsTheCharacterThroughWhatItIgnores)
{
    physx::PxRigidStatic* wall = AddBox(physx::PxVec3(1.5f, 2.0f, 0.0f), physx::PxVec3(0.5f, 2.0f, 20.0f));
    physx::PxShape* wallShape = nullptr;
    wall->getShapes(&wallShape, 1);
    IgnoreOne filter;
    filter.ignored = wallShape;
    physx::PxController* controller = Make();
    physx::PxControllerFilters filters(nullptr, &filter);
    for (int i = 0; i < 20; ++i)
        controller->move(physx::PxVec3(0.15f, -0.01f, 0.0f), 0.001f, 0.0f, filters);
    // 20 moves of 0.15 add up to 3.0, beyond the wall's far face; a single blocked move would fall
    // outside the 1 cm tolerance.
    EXPECT_NEAR(controller->getPosition().x, 3.0, 0.01);
    EXPECT_GT(filter.asked, 0);
    // Its own capsule never stops it, though the filter blocks everything else.
    EXPECT_NEAR(Bottom(*controller), kSkin, 0.01);
}

// Gives one fixed answer for every pair of controllers: true lets them collide, false lets them
// pass through each other.
struct CharacterPairs : physx::PxControllerFilterCallback
{
    bool collide = true;
    bool filter(const physx::PxController&, const physx::PxController&) override { return collide; }
};

TEST_F(CharacterKit, ControllersMeetUnlessTheControllerFilterSaysNo)
{
    // Both answers run in a fresh scene, with the walker starting at x = 0 and the other character
    // standing in its path at x = 2.
    for (const bool collide : {true, false})
    {
        SCOPED_TRACE(collide ? "colliding" : "ignored");
        TearDown();
        SetUp();
        HitLog log;
        physx::PxCapsuleControllerDesc desc = Desc();
        desc.reportCallback = &log;
        physx::PxController* walker = manager->createController(desc);
        physx::PxController* stander = Make(2.0);
        ASSERT_NE(walker, nullptr);
        ASSERT_NE(stander, nullptr);
        EXPECT_EQ(manager->controllerOfActor(stander->getActor()), stander);
        CharacterPairs pairs;
        pairs.collide = collide;
        physx::PxControllerFilters filters(nullptr, nullptr, &pairs);
        for (int i = 0; i < 40; ++i)
            walker->move(physx::PxVec3(0.1f, -0.01f, 0.0f), 0.001f, 0.0f, filters);
        if (collide)
        {
            // Two capsules of radius 0.3 touch when their centres are 0.6 apart, so the walker
            // must stay below x = 1.4.
            EXPECT_LT(walker->getPosition().x, 2.0 - 2 * kRadius);
            ASSERT_FALSE(log.controllers.empty());
            EXPECT_EQ(log.controllers.front().other, stander);
        }
        else
        {
            // Unhindered, 40 moves of 0.1 carry the walker through the other character to x = 4.
            EXPECT_NEAR(walker->getPosition().x, 4.0, 0.01);
            EXPECT_TRUE(log.controllers.empty());
        }
    }
}

// Scene raycasts must find the controller's actor, and its shape has to follow each resize,
// teleport and release.
TEST_F(CharacterKit, TheActorCarriesTheCapsuleForOtherQueries)
{
    physx::PxController* controller = Make(3.0);
    // The downcast is valid because Make creates its controllers from a capsule descriptor.
    auto* capsule = static_cast<physx::PxCapsuleController*>(controller);
    physx::PxRaycastBuffer hit;
    // At y = 1.5 the ray meets the straight side, which spans about 0.385 to 1.785, so the hit
    // distance is simply the axis distance less the radius: 3 - 0.3 = 2.7.
    ASSERT_TRUE(scene->raycast(physx::PxVec3(0.0f, 1.5f, 0.0f), physx::PxVec3(1.0f, 0.0f, 0.0f), 10.0f, hit));
    EXPECT_EQ(hit.block.actor, controller->getActor());
    EXPECT_NEAR(hit.block.distance, 3.0f - kRadius, 1e-3f);
    ASSERT_TRUE(capsule->setRadius(0.5f));
    // Refused sizes must leave the capsule as it was; the next ray still measures 3 - 0.5 = 2.5.
    EXPECT_FALSE(capsule->setRadius(-1.0f));
    EXPECT_FALSE(capsule->setHeight(std::numeric_limits<float>::infinity()));
    ASSERT_TRUE(scene->raycast(physx::PxVec3(0.0f, 1.5f, 0.0f), physx::PxVec3(1.0f, 0.0f, 0.0f), 10.0f, hit));
    EXPECT_NEAR(hit.block.distance, 2.5f, 1e-3f);
    // A teleport moves the actor too.
    ASSERT_TRUE(controller->setPosition(physx::PxExtendedVec3(0.0, 1.5, 5.0)));
    ASSERT_TRUE(scene->raycast(physx::PxVec3(0.0f, 1.5f, 0.0f), physx::PxVec3(0.0f, 0.0f, 1.0f), 10.0f, hit));
    // The axis is now 5 m away along z and the radius still 0.5.
    EXPECT_NEAR(hit.block.distance, 4.5f, 1e-3f);
    EXPECT_EQ(manager->getNbControllers(), 1u);
    controller->release();
    EXPECT_EQ(manager->getNbControllers(), 0u);
    // The ray runs parallel to the floor, so with the actor gone there is nothing left for it to
    // hit.
    EXPECT_FALSE(scene->raycast(physx::PxVec3(0.0f, 1.5f, 0.0f), physx::PxVec3(0.0f, 0.0f, 1.0f), 10.0f, hit));
}

// A single change to an otherwise valid descriptor, and whether the result must still be accepted.
struct DescCase
{
    const char* name;
    void (*change)(physx::PxCapsuleControllerDesc&);
    bool valid;
};

TEST_F(CharacterKit, DescriptorValidity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The table stores plain function pointers, which only lambdas without captures convert to. A
    // static can be used in one without capturing it; the local above cannot.
    static float s_nan;
    s_nan = nan;
    // The limits are inclusive where zero or the whole height makes sense: a step offset of 2.0
    // equals 1.4 + 2 · 0.3 and passes, while 2.01 fails.
    const DescCase cases[] = {
        {"as made", [](physx::PxCapsuleControllerDesc&) {}, true},
        {"slope cos 0", [](physx::PxCapsuleControllerDesc& d) { d.slopeLimit = 0.0f; }, true},
        {"step offset 0", [](physx::PxCapsuleControllerDesc& d) { d.stepOffset = 0.0f; }, true},
        {"step at whole height", [](physx::PxCapsuleControllerDesc& d) { d.stepOffset = 2.0f; }, true},
        {"step above whole height", [](physx::PxCapsuleControllerDesc& d) { d.stepOffset = 2.01f; }, false},
        {"negative slope", [](physx::PxCapsuleControllerDesc& d) { d.slopeLimit = -0.1f; }, false},
        {"negative step", [](physx::PxCapsuleControllerDesc& d) { d.stepOffset = -0.1f; }, false},
        {"zero contact offset", [](physx::PxCapsuleControllerDesc& d) { d.contactOffset = 0.0f; }, false},
        {"no material", [](physx::PxCapsuleControllerDesc& d) { d.material = nullptr; }, false},
        {"zero radius", [](physx::PxCapsuleControllerDesc& d) { d.radius = 0.0f; }, false},
        {"zero height", [](physx::PxCapsuleControllerDesc& d) { d.height = 0.0f; }, false},
        {"NaN radius", [](physx::PxCapsuleControllerDesc& d) { d.radius = s_nan; }, false},
        {"volume growth below 1", [](physx::PxCapsuleControllerDesc& d) { d.volumeGrowth = 0.5f; }, false},
        {"negative density", [](physx::PxCapsuleControllerDesc& d) { d.density = -1.0f; }, false},
        {"negative scale", [](physx::PxCapsuleControllerDesc& d) { d.scaleCoeff = -1.0f; }, false},
    };
    for (const DescCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one change never carries over into the next.
        physx::PxCapsuleControllerDesc desc = Desc();
        c.change(desc);
        EXPECT_EQ(desc.isValid(), c.valid);
        physx::PxController* controller = manager->createController(desc);
        // createController has to agree with isValid, returning null for exactly the descriptors
        // that isValid rejects.
        EXPECT_EQ(controller != nullptr, c.valid);
        if (controller != nullptr)
            controller->release();
    }
    // Untouched by Desc, so these checks pin the library defaults that a caller gets without
    // setting anything.
    const physx::PxCapsuleControllerDesc defaults;
    EXPECT_EQ(defaults.upDirection, physx::PxVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(defaults.density, 10.0f);
    EXPECT_EQ(defaults.scaleCoeff, 0.8f);
    EXPECT_EQ(defaults.volumeGrowth, 1.5f);
    EXPECT_EQ(defaults.nonWalkableMode, physx::PxControllerNonWalkableMode::ePREVENT_CLIMBING);
}
} // namespace CharacterControllerTests
