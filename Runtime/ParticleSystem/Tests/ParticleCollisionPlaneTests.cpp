// Plane collision: which particles touch a plane, how they are moved back and bounced, lose
// lifetime and die, in world- and local-space systems.
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"

#include <gtest/gtest.h>

namespace ParticleCollisionPlaneTests
{
// Counts the calls of CountingKill. System sets it back to 0 as its last step, so a test sees only
// the kills made since its latest System call.
int gKills = 0;

// Kill callback handed to Update. The count goes down first so that it indexes the last live
// particle, which then overwrites the dead one; with a single particle that is element 0 onto
// itself. The arrays are not shortened here.
void CountingKill(ParticleSystem&, ParticleSystemParticles& ps, size_t index, size_t& count)
{
    ++gKills;
    --count;
    ps.element_assign(index, count);
}

class ParticleCollisionPlaneTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    // A system whose collision module has one plane at height 0 facing up; the particle
    // buffer holds one particle of size 1 (radius 0.5) at position with velocity.
    ParticleSystem& System(bool localSpace, const Vector3f& systemPosition)
    {
        Orvane::GameObject& planeObject = CreateGameObject("plane", "Transform", nullptr);
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
        go.QueryComponentTransform()->SetPosition(systemPosition);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.SetRandomSeed(9);
        ps.AwakeFromLoad(kDefaultAwakeFromLoad);
        ps.Stop();
        ps.SetSimulationSpace(localSpace ? kParticleSystemSimulationSpaceLocal : kParticleSystemSimulationSpaceWorld);
        CollisionModule& collision = ps.GetCollisionModule();
        collision.SetEnabled(true);
        // Only this slot is filled. The local-space test below finds exactly one plane in the
        // state, so unset slots add none.
        collision.SetPlane(2, PPtr<Transform>(planeObject.QueryComponentTransform()));
        ParticleSystem::Update0(ps, 0.02f, true);
        // The tests call the module's Update directly, so the plane must already be in the state,
        // in the system's simulation space, when System returns.
        collision.Cache(ps.GetReadOnlyState(), ps.GetState());
        gKills = 0;
        return ps;
    }

    static void Place(ParticleSystemParticles& ps, const Vector3f& position, const Vector3f& velocity, float age)
    {
        // The arrays are sized before any element is written. The particle never passes through
        // emission, so its fields have to be set by hand.
        ps.array_resize(1);
        ps.position[0] = position;
        ps.velocity[0] = velocity;
        ps.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.size[0] = 1.0f;
        ps.agePercent[0] = age;
        ps.invStartLifetime[0] = 1.0f;
        ps.randomSeed[0] = 1;
        ps.color[0] = ColorRGBA32(255, 255, 255, 255);
        ps.rotation[2][0] = 0.0f;
    }
};

TEST_F(ParticleCollisionPlaneTest, ContactBounceDampenLifetimeAndKillSpeed)
{
    struct Case
    {
        const char* name;
        float y;
        Vector3f velocity;
        // age is a percentage of the lifetime, while energyLoss is a fraction of it: a loss of 0.5
        // adds 50 points of age.
        float bounce, dampen, energyLoss, age, minKillSpeed;
        bool alive;
        // Both expectations are read only when alive is true.
        float expectedY;
        Vector3f expectedVelocity;
    };
    // With radius 0.5 a centre at 0.3 is 0.2 too deep, and that depth is given back times the
    // bounce: 0.5 + 0.2 * 2 = 0.9 for bounce 2, while the speed -2 turns into 4. For the lifetime,
    // 60 + 50 = 110 passes 100 and kills, but 40 + 50 = 90 does not. Without velocity towards the
    // plane even a centre at 0.2 stays where it is.
    const Case cases[] = {
        {"resting at r collides", 0.5f, Vector3f(0, -1, 0), 1, 0, 0, 10, 0, true, 0.5f, Vector3f(0, 1, 0)},
        {"r + 0.0001 does not", 0.5001f, Vector3f(0, -1, 0), 1, 0, 0, 10, 0, true, 0.5001f, Vector3f(0, -1, 0)},
        {"parallel inside is left", 0.2f, Vector3f(1, 0, 0), 1, 0, 0, 10, 0, true, 0.2f, Vector3f(1, 0, 0)},
        {"bounce 0 removes the normal part", 0.3f, Vector3f(1, -2, 0), 0, 0, 0, 10, 0, true, 0.5f,
         Vector3f(1, 0, 0)},
        {"bounce 1 reflects", 0.3f, Vector3f(1, -2, 0), 1, 0, 0, 10, 0, true, 0.7f, Vector3f(1, 2, 0)},
        {"bounce 2 doubles", 0.3f, Vector3f(1, -2, 0), 2, 0, 0, 10, 0, true, 0.9f, Vector3f(1, 4, 0)},
        {"dampen 1 stops on the surface", 0.3f, Vector3f(1, -2, 0), 1, 1, 0, 10, 0, true, 0.5f,
         Vector3f(0, 0, 0)},
        {"lifetime loss 0.5 at 60 % dies", 0.3f, Vector3f(0, -2, 0), 1, 0, 0.5f, 60, 0, false, 0, Vector3f()},
        {"lifetime loss 0.5 at 40 % lives", 0.3f, Vector3f(0, -2, 0), 1, 0, 0.5f, 40, 0, true, 0.7f,
         Vector3f(0, 2, 0)},
        {"0.9 below kill speed 1 dies", 0.3f, Vector3f(0, -0.9f, 0), 1, 0, 0, 10, 1, false, 0, Vector3f()},
        {"1.1 above kill speed 1 lives", 0.5f, Vector3f(0, -1.1f, 0), 1, 0, 0, 10, 1, true, 0.5f,
         Vector3f(0, 1.1f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new system for each case keeps the settings of one row from leaking into the next.
        ParticleSystem& system = System(false, Vector3f(0, 0, 0));
        CollisionModule& collision = system.GetCollisionModule();
        collision.GetBounce().SetScalar(c.bounce);
        collision.GetDampen().SetScalar(c.dampen);
        collision.GetEnergyLossOnCollision().SetScalar(c.energyLoss);
        collision.SetMinKillSpeed(c.minKillSpeed);
        ParticleSystemParticles& ps = system.GetParticles();
        Place(ps, Vector3f(0.0f, c.y, 0.0f), c.velocity, c.age);
        // Update resolves contacts without moving particles by their velocity: the one that starts
        // at 0.5001 and misses also ends there.
        collision.Update(system, ps, 0, 0.02f, &CountingKill);
        ASSERT_EQ(ps.array_size(), c.alive ? 1u : 0u);
        EXPECT_EQ(gKills, c.alive ? 0 : 1);
        // After a kill the arrays are empty, so element 0 must not be read.
        if (!c.alive)
            continue;
        EXPECT_NEAR(ps.position[0].y, c.expectedY, 1e-5f);
        EXPECT_NEAR(ps.velocity[0].x, c.expectedVelocity.x, 1e-5f);
        EXPECT_NEAR(ps.velocity[0].y, c.expectedVelocity.y, 1e-5f);
        EXPECT_NEAR(ps.velocity[0].z, c.expectedVelocity.z, 1e-5f);
    }
}

TEST_F(ParticleCollisionPlaneTest, ThreeDrawsPerCollisionAndNoEvents)
{
    ParticleSystem& system = System(false, Vector3f(0, 0, 0));
    CollisionModule& collision = system.GetCollisionModule();
    collision.SetCollisionMessages(true);
    // A copy taken before any collision; it is advanced by hand below and compared with the
    // module's own generator.
    Rand expected = collision.GetRandom();
    ParticleSystemParticles& ps = system.GetParticles();
    Place(ps, Vector3f(0.0f, 0.4f, 0.0f), Vector3f(0, -1, 0), 10.0f);
    collision.Update(system, ps, 0, 0.02f, &CountingKill);
    Place(ps, Vector3f(0.0f, 2.0f, 0.0f), Vector3f(0, -1, 0), 10.0f); // no contact: no draws
    collision.Update(system, ps, 0, 0.02f, &CountingKill);
    // Three draws have to cover both updates: one contact, then one miss. Draws made on a miss
    // would put the two generators out of step.
    for (int i = 0; i < 3; ++i)
        expected.Get();
    EXPECT_EQ(collision.GetRandom().x, expected.x);
    EXPECT_EQ(collision.GetRandom().w, expected.w);
    EXPECT_TRUE(ps.GetUsesCollisionEvents());
    EXPECT_EQ(ps.collisionEvents.WriteArray().size(), 0u) << "planes carry no collider";
}

TEST_F(ParticleCollisionPlaneTest, LocalSpaceSystemHitsTheSameWorldPlane)
{
    // The system stands 5 units up: the world plane y = 0 is y = -5 in its space.
    ParticleSystem& local = System(true, Vector3f(0, 5, 0));
    ASSERT_EQ(local.GetState().collisionPlanes.size(), 1u);
    // For an upward normal, points on the plane satisfy y + distance = 0, so y = -5 gives a
    // distance of 5.
    EXPECT_NEAR(local.GetState().collisionPlanes[0].distance, 5.0f, 1e-5f);
    ParticleSystemParticles& ps = local.GetParticles();
    // World height -4.7 + 5 = 0.3, as in the "bounce 1 reflects" case. Bounce and dampen are not
    // set here, so the expected 0.7 and 2 rest on the module's defaults.
    Place(ps, Vector3f(0.0f, -4.7f, 0.0f), Vector3f(0, -2, 0), 10.0f);
    local.GetCollisionModule().Update(local, ps, 0, 0.02f, &CountingKill);
    EXPECT_NEAR(ps.position[0].y + 5.0f, 0.7f, 1e-5f);
    EXPECT_NEAR(ps.velocity[0].y, 2.0f, 1e-5f);

    // No plane transforms: nothing collides.
    ParticleSystem& none = System(false, Vector3f(0, 0, 0));
    none.GetCollisionModule().SetPlane(2, PPtr<Transform>());
    // System has already stored the plane in the state, so clearing the slot is not enough; the
    // planes have to be built again.
    none.GetCollisionModule().Allocate(none.GetReadOnlyState(), none.GetState());
    ParticleSystemParticles& inside = none.GetParticles();
    Place(inside, Vector3f(0.0f, -3.0f, 0.0f), Vector3f(0, -2, 0), 10.0f);
    none.GetCollisionModule().Update(none, inside, 0, 0.02f, &CountingKill);
    EXPECT_EQ(inside.velocity[0].y, -2.0f);
}

TEST_F(ParticleCollisionPlaneTest, FallingParticlesComeToRestOnThePlane)
{
    ParticleSystem& system = System(false, Vector3f(0, 3, 0));
    // With no emission over time, the burst below is the only source of particles.
    system.SetEmissionRate(0.0f);
    system.SetStartSpeed(0.0f);
    // Far longer than the 150 * 0.02 = 3 seconds simulated, so no particle dies of age before the
    // count is checked.
    system.SetStartLifeTime(100.0f);
    system.SetGravityModifier(1.0f);
    system.GetShapeModule().SetEnabled(false);
    ParticleSystemEmissionData& burst = system.GetEmissionModule().GetEmissionData();
    burst.burstCount = 1;
    burst.burstTime[0] = 0.0f;
    // Equal lower and upper counts make the burst exactly five.
    burst.burstParticleCount[0] = burst.burstParticleMaxCount[0] = 5;
    system.GetCollisionModule().GetDampen().SetScalar(1.0f);
    system.GetParticles().array_resize(0);
    system.Play(false);
    for (int frame = 0; frame < 150; ++frame)
        ParticleSystem::Update(system, 0.02f, true, false, 0);
    const ParticleSystemParticles& ps = system.GetParticles();
    ASSERT_EQ(ps.array_size(), 5u);
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        // Resting at the radius above the plane, whatever gravity did this step.
        EXPECT_NEAR(ps.position[i].y, ps.size[i] * 0.5f, 0.02f);
        // A step of gravity at 9.81 adds 9.81 * 0.02 = 0.196 to the speed, which may still be
        // there when the loop ends; hence 0.25 and not zero.
        EXPECT_LT(std::fabs(ps.velocity[i].y), 0.25f);
    }
    EXPECT_TRUE(system.GetState().collisionPlanes.empty()) << "the frame's planes are freed";
}
} // namespace ParticleCollisionPlaneTests
