// External forces: the wind zones' snapshot of a frame and the push it gives the particles, in
// world- and local-space systems.
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"
#include "Runtime/Terrain/WindManager.h"
#include "Runtime/Terrain/WindZone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ParticleExternalForcesTests
{
// The object model registers the wind zone with the engine's classes.
class ParticleExternalForcesTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    // The zone belongs to the game object made here, so a caller that wants it gone destroys that
    // object. SetMode takes a plain int, which lets a test pass a mode outside the enum.
    static WindZone& Zone(int mode, const Vector3f& position, float windMain, float radius)
    {
        Orvane::GameObject& go = CreateGameObject("wind", "Transform", "WindZone", nullptr);
        go.QueryComponentTransform()->SetPosition(position);
        WindZone& zone = *go.QueryComponent<WindZone>();
        zone.SetMode(mode);
        zone.SetWindMain(windMain);
        zone.SetRadius(radius);
        // With a pulse magnitude of 0 the strength is windMain at whatever time the clock shows,
        // so the tests can expect exact pushes.
        zone.SetWindPulseMagnitude(0.0f);
        return zone;
    }

    // A stopped system with the module on, bounds around the origin of half-size 1, one
    // still particle at position.
    static ParticleSystem& System(bool localSpace, const Vector3f& position)
    {
        // Nothing is emitted here: the one particle is written straight into the buffers of the
        // stopped system, so its place and speed are known exactly.
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
        ParticleSystem& system = *go.QueryComponent<ParticleSystem>();
        system.SetRandomSeed(3);
        system.AwakeFromLoad(kDefaultAwakeFromLoad);
        system.Stop();
        system.SetSimulationSpace(localSpace ? kParticleSystemSimulationSpaceLocal
                                             : kParticleSystemSimulationSpaceWorld);
        system.GetExternalForcesModule().SetEnabled(true);
        ParticleSystemParticles& ps = system.GetParticles();
        ps.array_resize(1);
        ps.position[0] = position;
        // Starting from rest makes the velocity read after a single update equal to the push
        // alone.
        ps.velocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
        return system;
    }

    // Runs the module by hand, without a frame of the system: a snapshot of the zones, then one
    // update of 0.5 s over the particle range [0, 1). From rest, an acceleration of 2 comes back
    // as a velocity of 1.
    static Vector3f Push(ParticleSystem& system)
    {
        ParticleSystemState& st = system.GetState();
        // The snapshot has to come first, since Update takes the zones from the state and not from
        // the scene.
        system.GetExternalForcesModule().Allocate(system.GetReadOnlyState(), st);
        // No simulation has measured the particles, so the box that spherical zones are tested
        // against is given by hand. It does not follow the particle: one at x = 5 lies outside it.
        st.minBounds = Vector3f(-1.0f, -1.0f, -1.0f);
        st.maxBounds = Vector3f(1.0f, 1.0f, 1.0f);
        ParticleSystemParticles& ps = system.GetParticles();
        system.GetExternalForcesModule().Update(system.GetReadOnlyState(), st, ps, 0, 1, 0.5f);
        return ps.velocity[0];
    }

    // Compares each component on its own, so a failure shows which axis is off.
    static void ExpectNear(const Vector3f& actual, const Vector3f& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    }
};

TEST_F(ParticleExternalForcesTest, PushOfDirectionalAndSphericalZones)
{
    struct Case
    {
        const char* name;
        // An int and not the enum, because one row passes a mode that neither zone type uses.
        int mode;
        Vector3f zonePosition;
        float radius;
        float multiplier;
        Vector3f particle;
        Vector3f expected; // velocity after 0.5 s
    };
    // Each velocity is main 2 x multiplier x falloff x 0.5 s. Multiplier 3 on a directional zone
    // gives 2 x 3 x 0.5 = 3. The sphere at x = 10 with radius 8 reaches down to x = 2, while the
    // box ends at x = 1, so its particle at x = 5 gets nothing.
    const Case cases[] = {
        // Forward is +z: main 2 x multiplier x dt.
        {"directional", WindZone::Directional, Vector3f(50, 0, 0), 1.0f, 1.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
        {"directional ignores radius and bounds", WindZone::Directional, Vector3f(50, 0, 0), 0.0f, 3.0f,
         Vector3f(0, 0, 0), Vector3f(0, 0, 3)},
        {"multiplier 0", WindZone::Directional, Vector3f(0, 0, 0), 1.0f, 0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {"multiplier -1 reverses", WindZone::Directional, Vector3f(0, 0, 0), 1.0f, -1.0f, Vector3f(0, 0, 0),
         Vector3f(0, 0, -1)},
        // Distance 2 of radius 4: 1 - 0.25 of the full push, towards the centre.
        {"spherical at half the radius", WindZone::Spherical, Vector3f(2, 0, 0), 4.0f, 1.0f, Vector3f(0, 0, 0),
         Vector3f(0.75f, 0, 0)},
        {"spherical at the radius", WindZone::Spherical, Vector3f(2, 0, 0), 2.0f, 1.0f, Vector3f(0, 0, 0),
         Vector3f(0, 0, 0)},
        {"spherical beyond the radius", WindZone::Spherical, Vector3f(1, 0, 0), 2.0f, 1.0f, Vector3f(-3, 0, 0),
         Vector3f(0, 0, 0)},
        {"spherical at its centre", WindZone::Spherical, Vector3f(0.5f, 0, 0), 2.0f, 1.0f, Vector3f(0.5f, 0, 0),
         Vector3f(0, 0, 0)},
        // The particle is inside the sphere, the system's bounds are not.
        {"spherical missing the bounds", WindZone::Spherical, Vector3f(10, 0, 0), 8.0f, 1.0f, Vector3f(5, 0, 0),
         Vector3f(0, 0, 0)},
        {"radius 0 at the centre", WindZone::Spherical, Vector3f(0, 0, 0), 0.0f, 1.0f, Vector3f(0, 0, 0),
         Vector3f(0, 0, 0)},
        // Negative radius: k is 0, the full push wherever the zone applies.
        {"negative radius", WindZone::Spherical, Vector3f(0, 0, 0), -1.0f, 1.0f, Vector3f(0, 0, 0.9f),
         Vector3f(0, 0, -1)},
        {"unknown mode", 2, Vector3f(0, 0, 0), 10.0f, 1.0f, Vector3f(0, 0.5f, 0), Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The game object is kept rather than the zone, as it is what has to be destroyed at the
        // end of the case.
        Orvane::GameObject& zoneObject = Zone(c.mode, c.zonePosition, 2.0f, c.radius).GetGameObject();
        ParticleSystem& system = System(false, c.particle);
        system.GetExternalForcesModule().SetMultiplier(c.multiplier);
        const Vector3f velocity = Push(system);
        // The unknown mode and the sphere that misses the box are in the snapshot too; they lose
        // their effect in Update, not in Allocate.
        ASSERT_EQ(system.GetState().cachedWindZones.size(), 1u) << "every mode is cached";
        ExpectNear(velocity, c.expected);
        DestroyObjectHighLevel(&system.GetGameObject());
        // A zone left alive would enter the next case's snapshot, whose size would then be 2 and
        // not 1.
        DestroyObjectHighLevel(&zoneObject);
    }
}

TEST_F(ParticleExternalForcesTest, ZonesAreSummedInOrderWithTheirTransformsScale)
{
    WindZone& turned = Zone(WindZone::Directional, Vector3f(0, 0, 0), 1.0f, 1.0f);
    Transform& t = *turned.GetGameObject().QueryComponentTransform();
    // A quarter turn about y takes forward from +z to +x, so the two zones push along different
    // axes and each share can be read off the sum.
    const Quaternionf q = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f * 3.14159265f);
    t.SetRotation(q);
    // The scale is part of the push: the zone's forward is used at its scaled length, here 3, and
    // is not normalised.
    t.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    // Distance 4 of radius 8 gives a falloff of 1 - (4/8)^2 = 0.75.
    Zone(WindZone::Spherical, Vector3f(0, 4, 0), 2.0f, 8.0f);
    ParticleSystem& system = System(false, Vector3f(0, 0, 0));
    const Vector3f velocity = Push(system);
    ASSERT_EQ(system.GetState().cachedWindZones.size(), 2u);
    // The zone created first stands first in the snapshot.
    EXPECT_EQ(system.GetState().cachedWindZones[0].mode, WindZone::Directional);
    // About (3, 0, 0), so the whole push comes to (1.5, 0.75, 0).
    const Vector3f forward = RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f)) * 3.0f;
    // Directional: forward x 3 x 1 x 0.5; spherical: up x 2 x (1 - 0.25) x 0.5.
    ExpectNear(velocity, forward * 0.5f + Vector3f(0.0f, 0.75f, 0.0f));
}

TEST_F(ParticleExternalForcesTest, LocalSpaceSystemSeesTheWindTurnedAndMoved)
{
    Zone(WindZone::Directional, Vector3f(0, 0, 0), 2.0f, 1.0f);
    // A spherical zone 4 to the world's +x of the system, which stands at x = 10 turned a
    // quarter about y: in its space the centre lies at distance 4 along the turned axis.
    Zone(WindZone::Spherical, Vector3f(14, 0, 0), 2.0f, 8.0f);
    ParticleSystem& system = System(true, Vector3f(0, 0, 0));
    Transform& t = *system.GetGameObject().QueryComponentTransform();
    const Quaternionf q = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f * 3.14159265f);
    t.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    t.SetRotation(q);
    // Has to follow the placing of the transform: the state that Push reads learns here where the
    // system stands and how it is turned.
    ParticleSystem::Update0(system, 0.02f, true);
    // The inverse turn takes world directions into the system's space: +z becomes -x and +x
    // becomes +z. The expected push is therefore about (-1, 0, 0.75).
    const Quaternionf back = Inverse(q);
    const Vector3f wind = RotateVectorByQuat(back, Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f towardsCentre = RotateVectorByQuat(back, Vector3f(1.0f, 0.0f, 0.0f));
    // Directional 2 x 0.5 along the turned forward; spherical 2 x (1 - 1/4) x 0.5 inward.
    ExpectNear(Push(system), wind * 1.0f + towardsCentre * 0.75f);
}

TEST_F(ParticleExternalForcesTest, PulseAtTimeZeroAndLater)
{
    WindZone& zone = Zone(WindZone::Directional, Vector3f(0, 0, 0), 2.0f, 1.0f);
    zone.SetWindPulseMagnitude(0.5f);
    zone.SetWindPulseFrequency(0.25f);
    ParticleSystem& system = System(false, Vector3f(0, 0, 0));
    // Allocate alone is enough here, because the pulse is already worked into the strength that
    // the snapshot stores.
    system.GetExternalForcesModule().Allocate(system.GetReadOnlyState(), system.GetState());
    ASSERT_EQ(system.GetState().cachedWindZones.size(), 1u);
    // Three cosines of 0, times the constant 0.333 (not a third).
    EXPECT_FLOAT_EQ(system.GetState().cachedWindZones[0].strength, 2.0f * (1.0f + 0.999f * 0.5f));
    // Time 3 at frequency 0.25 gives a phase of about 2.356. The three cosines run at 1, 0.375 and
    // 0.05 of it and add up to about 0.92, for a strength near 2.31.
    const float phase = 3.0f * 3.14159274f * 0.25f;
    EXPECT_NEAR(ExternalForcesModule::PulsedStrength(2.0f, 0.5f, 0.25f, 3.0f),
                2.0f * (1.0f + 0.5f * 0.333f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase))),
                1e-6f);
}

TEST_F(ParticleExternalForcesTest, FramesPushAndFreeTheSnapshot)
{
    Zone(WindZone::Directional, Vector3f(0, 0, 0), 2.0f, 1.0f);
    struct Case
    {
        const char* name;
        bool enabled;
    };
    // One zone serves both cases, so the disabled one shows that a zone in the scene is ignored
    // and not merely absent.
    for (const Case& c : {Case{"enabled", true}, Case{"disabled", false}})
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = System(false, Vector3f(0, 0, 0));
        // With no steady emission the burst below is the only source of particles; zero start
        // speed and no shape leave wind as the only source of velocity.
        system.SetEmissionRate(0.0f);
        system.SetStartSpeed(0.0f);
        // Far longer than the one second simulated, so the particle is still there to be measured.
        system.SetStartLifeTime(100.0f);
        system.GetShapeModule().SetEnabled(false);
        system.GetExternalForcesModule().SetEnabled(c.enabled);
        ParticleSystemEmissionData& burst = system.GetEmissionModule().GetEmissionData();
        burst.burstCount = 1;
        burst.burstTime[0] = 0.0f;
        // Equal minimum and maximum make the burst exactly one particle.
        burst.burstParticleCount[0] = burst.burstParticleMaxCount[0] = 1;
        // Drops the particle that System placed, so the one measured at the end comes from the
        // burst.
        system.GetParticles().array_resize(0);
        system.Play(false);
        for (int frame = 0; frame < 50; ++frame)
        {
            // The three steps share the snapshot: Update0 fills it, Update1 pushes with it and
            // Update2 empties it, so it must not be read between frames.
            ParticleSystem::Update0(system, 0.02f, true);
            EXPECT_EQ(system.GetState().cachedWindZones.size(), c.enabled ? 1u : 0u);
            ParticleSystem::Update1(system, system.GetParticles(), 0.02f, true, false, 0);
            ParticleSystem::Update2(system, true);
            EXPECT_TRUE(system.GetState().cachedWindZones.empty()) << "freed after the frame";
        }
        // 50 frames of 0.02 s add up to 1 s. One frame's push is 2 x 0.02 = 0.04, so the tolerance
        // of 0.05 allows for a single frame more or less.
        const ParticleSystemParticles& ps = system.GetParticles();
        ASSERT_EQ(ps.array_size(), 1u);
        // 2 units/s^2 along +z for about a second.
        if (c.enabled)
            EXPECT_NEAR(ps.velocity[0].z, 2.0f, 0.05f);
        else
            EXPECT_EQ(ps.velocity[0].z, 0.0f);
        EXPECT_FALSE(c.enabled && system.CheckSupportsProcedural()) << "wind keeps the system stepping";
        DestroyObjectHighLevel(&system.GetGameObject());
    }
}
} // namespace ParticleExternalForcesTests
