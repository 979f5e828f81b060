// The 2D joints and effectors against raw Box2D and plain loops:
// - Physics2DManager::FixedUpdate over a 200-link hinge chain and 100 springs to the world, all
//   in the break-limit list, against b2World::Step of the same bodies with the same raw joints
//   (goal: at most 1.2 times the baseline);
// - AreaEffector2D's per-step update over 1,000 bodies inside it against a loop applying the
//   same force at each body's centre (goal: at most 2 times);
// - the buoyancy effector's submerged polygon area of 8-vertex polygons against a
//   Sutherland-Hodgman clip of the world outline followed by area and centroid (goal: at most
//   1.2 times).
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "bench/common/Physics2DBenchMain.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kLinks = 200;
constexpr int kSprings = 100;
constexpr int kEffectorBodies = 1000;
constexpr int kPolygons = 1000;
constexpr float kLinkSpacing = 0.5f;

// The object gets no collider, so links and springs can't touch one another and the step has no
// contacts to solve. The raw bodies likewise have no fixtures. The caller has to destroy the
// object.
Orvane::GameObject& MakeBodyObject(float x, float y, const char* joint)
{
    Orvane::GameObject& go = CreateGameObject("body", "Transform", "Rigidbody2D", joint, nullptr);
    go.GetComponentTransform().SetPosition(Vector3f(x, y, 0.0f));
    return go;
}

void JointChainFixedUpdate(benchmark::State& state)
{
    std::vector<Orvane::GameObject*> objects;
    Rigidbody2D* previous = nullptr;
    for (int i = 0; i < kLinks; ++i)
    {
        Orvane::GameObject& go = MakeBodyObject(float(i) * kLinkSpacing, 0.0f, "HingeJoint2D");
        auto* hinge = go.QueryComponent<HingeJoint2D>();
        // The anchor is in the link's own space. Link 3 stands at x = 1.5, so its hinge is at 1.5
        // - 0.25 = 1.25, the same point as (3 - 0.5) * 0.5 in the raw chain.
        hinge->SetAnchor(Vector2f(-0.5f * kLinkSpacing, 0.0f));
        // Null for the first link, which therefore hangs from the world; the raw chain uses its
        // ground body there.
        hinge->SetConnectedBody(previous);
        // A finite limit, but far too large for the chain to reach, so the joint is checked and
        // stays whole.
        hinge->SetBreakForce(1e30f);
        previous = go.QueryComponent<Rigidbody2D>();
        objects.push_back(&go);
    }
    for (int i = 0; i < kSprings; ++i)
    {
        Orvane::GameObject& go = MakeBodyObject(float(i), -20.0f, "SpringJoint2D");
        auto* spring = go.QueryComponent<SpringJoint2D>();
        spring->SetBreakForce(1e30f);
        objects.push_back(&go);
    }
    IPhysics2D* physics = GetIPhysics2D();
    // One step before the timed loop keeps first-step setup out of the measurement.
    physics->FixedUpdate();
    for (auto _ : state)
        physics->FixedUpdate();
    benchmark::DoNotOptimize(objects.back()->GetComponentTransform().GetPosition());
    int awake = 0;
    // Sleeping bodies cost the solver almost nothing, so the timings compare only if both sides
    // report a similar number awake. The count has to be taken before the objects are destroyed.
    for (Orvane::GameObject* go : objects)
        awake += go->QueryComponent<Rigidbody2D>()->GetBody()->IsAwake() ? 1 : 0;
    state.counters["awake"] = awake;
    // The 2D world outlives this function, and the library may call it several times while it
    // looks for an iteration count, so leftovers would add to the next run.
    for (Orvane::GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}

void RawJointChainStep(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    const auto makeBody = [&world](float x, float y)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, y);
        def.angularDamping = 0.05f;
        b2Body* body = world.CreateBody(&def);
        // With no fixture to derive mass from, Box2D would leave the rotational inertia at zero
        // and the body could not turn on its hinge. Mass 1 and inertia 1 are set by hand.
        b2MassData mass{1.0f, b2Vec2(0.0f, 0.0f), 1.0f};
        body->SetMassData(&mass);
        return body;
    };
    b2Body* previous = ground;
    for (int i = 0; i < kLinks; ++i)
    {
        b2Body* body = makeBody(float(i) * kLinkSpacing, 0.0f);
        b2RevoluteJointDef def;
        // Initialize takes a world-space anchor and works out both local anchors from the current
        // poses, so the bodies must already stand in their starting places.
        def.Initialize(previous, body, b2Vec2((float(i) - 0.5f) * kLinkSpacing, 0.0f));
        world.CreateJoint(&def);
        previous = body;
    }
    for (int i = 0; i < kSprings; ++i)
    {
        b2Body* body = makeBody(float(i), -20.0f);
        // The spring component's defaults: hung from the ground's origin (no auto-configured
        // connected anchor) at the distance it starts at, 1 Hz, no damping. Each is a long
        // pendulum that keeps swinging, so, as on our side, only the one straight below the
        // origin comes to rest and sleeps.
        b2DistanceJointDef def;
        def.Initialize(ground, body, b2Vec2(0.0f, 0.0f), body->GetPosition());
        // The ground is static and has no mass, so the stiffness comes from the body's mass of 1
        // alone: 1 * (2 * pi * 1 Hz)^2, about 39.5, with zero damping. The body therefore needs
        // its mass before this call.
        b2LinearStiffness(def.stiffness, def.damping, 1.0f, 0.0f, ground, body);
        // Initialize sets both limits to the starting length, which would make the joint a rigid
        // rod. Opening the range lets the spring stretch, so these two lines must follow it.
        def.minLength = 0.0f;
        def.maxLength = b2_maxFloat;
        world.CreateJoint(&def);
    }
    for (auto _ : state)
        world.Step(0.02f, 8, 3);
    benchmark::DoNotOptimize(previous->GetPosition());
    int awake = 0;
    // The body list also holds the static ground, which the type test leaves out of the count.
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
        awake += body->GetType() == b2_dynamicBody && body->IsAwake() ? 1 : 0;
    state.counters["awake"] = awake;
}

// 1,000 weightless bodies with small boxes on a grid inside one large area effector trigger.
struct EffectorField
{
    Orvane::GameObject* effector = nullptr;
    std::vector<Orvane::GameObject*> bodies;

    EffectorField()
    {
        effector = &CreateGameObject("area", "Transform", "BoxCollider2D", "AreaEffector2D", nullptr);
        auto* box = effector->QueryComponent<BoxCollider2D>();
        // Reaches from -100 to 100 on both axes. The grid below spans x from -40 to 38 and y from
        // -25 to 23, so each body starts well inside.
        box->SetSize(Vector2f(200.0f, 200.0f));
        box->SetIsTrigger(true);
        box->SetUsedByEffector(true);
        for (int i = 0; i < kEffectorBodies; ++i)
        {
            Orvane::GameObject& go = CreateGameObject("body", "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
            // Forty bodies to a row, 2 apart: body 999 is in column 39, row 24, at (38, 23). The
            // 0.2 boxes leave wide gaps, so the bodies touch the trigger but not each other.
            go.GetComponentTransform().SetPosition(
                Vector3f(float(i % 40) * 2.0f - 40.0f, float(i / 40) * 2.0f - 25.0f, 0.0f));
            go.QueryComponent<BoxCollider2D>()->SetSize(Vector2f(0.2f, 0.2f));
            go.QueryComponent<Rigidbody2D>()->SetGravityScale(0.0f);
            bodies.push_back(&go);
        }
        GetIPhysics2D()->FixedUpdate(); // the contacts begin
    }
    ~EffectorField()
    {
        for (Orvane::GameObject* go : bodies)
            DestroyObjectHighLevel(go, true);
        DestroyObjectHighLevel(effector, true);
    }
};

void AreaEffectorUpdate(benchmark::State& state)
{
    EffectorField field;
    auto* area = field.effector->QueryComponent<AreaEffector2D>();
    // Relies on the step made by the EffectorField constructor. With fewer contacts the update
    // would have less to do and look too fast; after SkipWithError the loop below doesn't run.
    if (area->GetContacts().size() != size_t(kEffectorBodies))
        state.SkipWithError("the bodies are not all inside the effector");
    // The callback is called directly, without a world step, so only the effector's own work is
    // timed.
    for (auto _ : state)
        area->ContactUpdateCallback(0.02f);
}

// Uses the same field as AreaEffectorUpdate, so the loop walks bodies with the same layout and
// mass.
void PlainForceLoop(benchmark::State& state)
{
    EffectorField field;
    std::vector<b2Body*> bodies;
    for (Orvane::GameObject* go : field.bodies)
        bodies.push_back(go->QueryComponent<Rigidbody2D>()->GetBody());
    // Comes out as (10, 0) and is computed once, outside the timed loop.
    const b2Vec2 force(10.0f * std::cos(0.0f), 10.0f * std::sin(0.0f));
    for (auto _ : state)
    {
        // Applying the force at the centre of mass adds no torque. The last argument wakes the
        // body, since Box2D ignores a force on a sleeping one.
        for (b2Body* body : bodies)
            body->ApplyForce(force, body->GetWorldCenter(), true);
    }
}

// 1,000 random convex 8-vertex polygons at random poses, each cut by a surface through it.
struct PolygonSet
{
    // Never stepped; it only owns the body and the fixtures that the pointers below refer to, so
    // those are valid as long as this set lives.
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<b2Fixture*> fixtures;
    std::vector<b2Transform> transforms;
    std::vector<b2MassData> masses;
    std::vector<float> surfaces;

    PolygonSet()
    {
        // The fixed seed gives both area benchmarks the same polygons, poses and surfaces.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        b2BodyDef def;
        b2Body* body = world.CreateBody(&def);
        for (int i = 0; i < kPolygons; ++i)
        {
            b2Vec2 points[8];
            for (int k = 0; k < 8; ++k)
            {
                // Vertex k falls between 45k and 45k + 22.5 degrees, so the angles keep rising and
                // neighbours are at most 67.5 degrees apart.
                const float angle = (float(k) + 0.5f * unit(random)) * 6.2831855f / 8.0f;
                const float radius = 0.8f + 0.4f * unit(random);
                points[k].Set(radius * std::cos(angle), radius * std::sin(angle));
            }
            b2PolygonShape shape;
            // Set builds the convex hull and drops points inside it, so loops over the shape must
            // use m_count and not assume 8. CreateFixture then clones the shape, which lets this
            // local one go.
            shape.Set(points, 8);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixtures.push_back(body->CreateFixture(&fixture));
            b2MassData mass;
            // At density 1 the mass equals the polygon's area, and the centre is in the shape's
            // local space.
            shape.ComputeMass(&mass, 1.0f);
            masses.push_back(mass);
            const b2Vec2 at{unit(random) * 10.0f, unit(random) * 2.0f - 1.0f};
            transforms.emplace_back(at, b2Rot(unit(random) * 6.2831855f));
            // The surface is at most 0.5 from the polygon's origin in y. The edges stay at least
            // 0.8 * cos(33.75 degrees), about 0.66, away from it, so the surface really cuts each
            // polygon.
            surfaces.push_back(transforms.back().p.y + unit(random) - 0.5f);
        }
    }
};

void SubmergedPolygonArea(benchmark::State& state)
{
    PolygonSet set;
    for (auto _ : state)
    {
        float total = 0.0f;
        for (size_t i = 0; i < set.fixtures.size(); ++i)
        {
            b2Vec2 centroid(0.0f, 0.0f);
            total += CalculatePolygonSubmergedArea(set.transforms[i], *set.fixtures[i], set.masses[i].mass,
                                                   set.masses[i].center, set.surfaces[i], centroid);
            // Adding the centroid makes both results count, as the clipping loop does with its
            // own.
            total += centroid.x;
        }
        benchmark::DoNotOptimize(total);
    }
}

void ClippedPolygonArea(benchmark::State& state)
{
    PolygonSet set;
    for (auto _ : state)
    {
        float total = 0.0f;
        for (size_t i = 0; i < set.fixtures.size(); ++i)
        {
            const auto& shape = static_cast<const b2PolygonShape&>(*set.fixtures[i]->GetShape());
            const float surface = set.surfaces[i];
            // A straight cut through a convex polygon adds two crossing points and removes at
            // least one corner, so one extra slot is enough.
            b2Vec2 clipped[b2_maxPolygonVertices + 1];
            int count = 0;
            for (int k = 0; k < shape.m_count; ++k)
            {
                const b2Vec2 a = b2Mul(set.transforms[i], shape.m_vertices[k]);
                const b2Vec2 b = b2Mul(set.transforms[i], shape.m_vertices[(k + 1) % shape.m_count]);
                const bool aIn = a.y < surface;
                if (aIn)
                    clipped[count++] = a;
                // The ends are on different sides here, so b.y - a.y can't be zero. With a.y = -1,
                // b.y = 1 and the surface at 0.5 the crossing is 0.75 of the way to b.
                if (aIn != (b.y < surface))
                    clipped[count++] = a + ((surface - a.y) / (b.y - a.y)) * (b - a);
            }
            float area = 0.0f;
            b2Vec2 centre(0.0f, 0.0f);
            for (int k = 0; k < count; ++k)
            {
                const b2Vec2& a = clipped[k];
                const b2Vec2& b = clipped[(k + 1) % count];
                const float cross = b2Cross(a, b);
                // Sums twice the signed area, positive because Box2D orders vertices
                // counter-clockwise. For a unit square with a corner at the origin, area ends at 2
                // and centre at (3, 3); the scale 1 / (3 * 2) gives (0.5, 0.5).
                area += cross;
                centre += cross * (a + b);
            }
            // Nothing below the surface leaves area at zero; the test avoids dividing by it and
            // keeps the centre at the origin.
            if (area > 0.0f)
                centre *= 1.0f / (3.0f * area);
            total += 0.5f * area + centre.x;
        }
        benchmark::DoNotOptimize(total);
    }
}
} // namespace

BENCHMARK(JointChainFixedUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawJointChainStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(AreaEffectorUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainForceLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(SubmergedPolygonArea)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClippedPolygonArea)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunPhysics2DBenchmarks(argc, argv);
}
