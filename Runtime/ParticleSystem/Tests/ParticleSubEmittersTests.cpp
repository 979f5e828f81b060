// Sub-emitters: death bursts where a particle ends, birth emission inside the child's delayed
// cycle, the bounded command buffer, catch-up of late commands and cyclic sub-emitter links.
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"

#include <gtest/gtest.h>

namespace ParticleSubEmittersTests
{
class ParticleSubEmitterTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    explicit ParticleSubEmitterTest(void (*registerClasses)() = &ParticleSystemTimeFixture::RegisterParticleClasses)
        : TimedParticleTest(registerClasses)
    {
    }

    // A still world-space system at position, emitting only a burst of burst at time 0, with one
    // more component on its object when one is named.
    static ParticleSystem& Still(const Vector3f& position, int burst, float lifetime, float rate = 0.0f,
                                 const char* component = nullptr)
    {
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", component, nullptr);
        go.QueryComponentTransform()->SetPosition(position);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.SetRandomSeed(3);
        ps.AwakeFromLoad(kDefaultAwakeFromLoad);
        ps.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
        ps.SetEmissionRate(rate);
        ps.SetStartLifeTime(lifetime);
        ps.SetStartSpeed(0.0f);
        ps.GetShapeModule().SetEnabled(false);
        ParticleSystemEmissionData& emission = ps.GetEmissionModule().GetEmissionData();
        emission.burstCount = burst > 0 ? 1 : 0;
        emission.burstTime[0] = 0.0f;
        emission.burstParticleCount[0] = emission.burstParticleMaxCount[0] = uint16_t(burst);
        ps.Stop();
        return ps;
    }

    // The parent's particle dies into child (its first death sub-emitter) in the second of two
    // inline frames.
    static void DieInto(ParticleSystem& parent, ParticleSystem& child)
    {
        parent.GetSubModule().SetEnabled(true);
        parent.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&child));
        parent.Play(false);
        ParticleSystem::Update(parent, 0.05f, true, false, 0);
        ParticleSystem::Update(parent, 0.1f, true, false, 0);
    }

    static size_t Received(ParticleSystem& child)
    {
        return child.GetParticles().array_size() + child.GetStagingParticles().array_size();
    }
};

TEST_F(ParticleSubEmitterTest, DeathBurstAtTheDeadParticlesPosition)
{
    ParticleSystem& parent = Still(Vector3f(1.0f, 2.0f, 3.0f), 1, 0.1f);
    ParticleSystem& child = Still(Vector3f(0.0f, 0.0f, 0.0f), 5, 10.0f);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&child));
    parent.Play(false);
    ParticleSystem::Update(parent, 0.05f, true, false, 0);
    ASSERT_EQ(parent.GetParticles().array_size(), 1u);
    EXPECT_EQ(Received(child), 0u);
    ParticleSystem::Update(parent, 0.1f, true, false, 0);
    EXPECT_EQ(parent.GetParticles().array_size(), 0u);
    // Inline parents emit at once into the child's staging buffer.
    const ParticleSystemParticles& staged = child.GetStagingParticles();
    ASSERT_EQ(staged.array_size(), 5u);
    for (size_t i = 0; i < staged.array_size(); ++i)
    {
        EXPECT_NEAR(staged.position[i].x, 1.0f, 1e-4f);
        EXPECT_NEAR(staged.position[i].y, 2.0f, 1e-4f);
        EXPECT_NEAR(staged.position[i].z, 3.0f, 1e-4f);
    }
    // The child simulates what it received without starting its own emission.
    EXPECT_TRUE(child.GetState().playing);
    EXPECT_TRUE(child.GetState().stopEmitting);
    EXPECT_TRUE(child.GetState().isSubEmitter);
    ParticleSystem::Update(child, 0.1f, true, false, 0);
    EXPECT_EQ(child.GetParticles().array_size(), 5u);
    // The frame's tables are gone after the parent's frame.
    EXPECT_EQ(parent.GetState().subEmitters, nullptr);
}

// Staged particles join a child that already holds some only up to its particle limit.
TEST_F(ParticleSubEmitterTest, StagedParticlesStopAtTheChildsLimit)
{
    ParticleSystem& parent = Still(Vector3f(1.0f, 2.0f, 3.0f), 1, 0.1f);
    ParticleSystem& child = Still(Vector3f(0.0f, 0.0f, 0.0f), 5, 10.0f);
    child.SetMaxNumParticles(6);
    child.Emit(4);
    ASSERT_EQ(child.GetParticles().array_size(), 4u);
    DieInto(parent, child);
    ASSERT_EQ(child.GetStagingParticles().array_size(), 5u);
    ParticleSystem::Update(child, 0.1f, true, false, 0);
    EXPECT_EQ(child.GetParticles().array_size(), 6u);
    EXPECT_EQ(child.GetStagingParticles().array_size(), 0u);
    EXPECT_TRUE(child.GetParticles().CheckConsistency());
    // The two that joined are the first of the burst, at the dead particle's position.
    EXPECT_NEAR(child.GetParticles().position[4].x, 1.0f, 1e-4f);
    EXPECT_NEAR(child.GetParticles().position[5].z, 3.0f, 1e-4f);
}

TEST_F(ParticleSubEmitterTest, BirthEmissionOnlyInsideTheDelayedCycle)
{
    ParticleSystem& parent = Still(Vector3f(0.0f, 0.0f, 0.0f), 1, 3.0f);
    ParticleSystem& child = Still(Vector3f(0.0f, 0.0f, 0.0f), 0, 10.0f, 10.0f);
    child.SetLoop(false);
    child.SetStartDelay(0.5f);
    child.GetReadOnlyState().lengthInSec = 1.0f;
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().SetSlot(0, PPtr<ParticleSystem>(&child));
    parent.Play(false);
    struct Probe
    {
        float time;
        size_t lo, hi;
    };
    // 10 per second over the parent particle's ages [0.5, 1.5).
    const Probe probes[] = {{0.4f, 0, 0}, {1.0f, 4, 6}, {1.6f, 9, 11}, {2.5f, 9, 11}};
    float now = 0.0f;
    for (const Probe& probe : probes)
    {
        while (now + 1e-4f < probe.time)
        {
            ParticleSystem::Update(parent, 0.02f, true, false, 0);
            now += 0.02f;
        }
        SCOPED_TRACE(probe.time);
        EXPECT_GE(Received(child), probe.lo);
        EXPECT_LE(Received(child), probe.hi);
    }
    // One second at 10 per second; the accumulator may leave the tenth just short.
    EXPECT_GE(Received(child), 9u);
    EXPECT_LE(Received(child), 10u);
}

TEST_F(ParticleSubEmitterTest, LateCommandsCatchUpInFixedSteps)
{
    ParticleSystem& child = Still(Vector3f(0.0f, 0.0f, 0.0f), 0, 10.0f);
    child.AllocateParticleArraysForSubEmission();
    SubEmitterEmitCommand command = {};
    command.position = Vector3f(0.0f, 1.0f, 0.0f);
    command.velocity = Vector3f(0.0f, 0.0f, 0.0f);
    command.particleCount = 3;
    command.deltaTime = 0.0001f;
    command.t = 0.0001f;
    command.age = 0.05f;
    EmitSubEmitterCommand(child, command, kParticleSystemEmitPlayback);
    const ParticleSystemParticles& ps = child.GetParticles();
    ASSERT_EQ(ps.array_size(), 3u);
    // Two fixed steps of 0.02 s: 0.04 s of a 10-s life.
    EXPECT_NEAR(ps.agePercent[0], 0.4f, 1e-3f);
    EXPECT_NEAR(ps.position[2].y, 1.0f, 1e-5f);
    // No particles asked: nothing changes.
    command.particleCount = 0;
    EmitSubEmitterCommand(child, command, kParticleSystemEmitPlayback);
    EXPECT_EQ(ps.array_size(), 3u);
}

TEST(ParticleSubEmitterCommands, FullBufferDropsFurtherCommands)
{
    ParticleSystemReadOnlyState ro;
    ParticleSystemState st;
    st.updatedByJobs = true;
    st.subEmitters.reset(new ParticleSystemSubEmitterTables());
    st.subEmitters->capacity = kMaxSubEmitterCommands;
    ParticleSystemSubEmitterData data;
    data.emissionData.rate.SetScalar(0.0f);
    data.emissionData.burstCount = 1;
    data.emissionData.burstParticleCount[0] = data.emissionData.burstParticleMaxCount[0] = 2;
    ParticleSystemParticles ps;
    ps.array_resize(1);
    ps.position[0] = Vector3f(4.0f, 0.0f, 0.0f);
    ps.velocity[0] = ps.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 1025; ++i)
    {
        ParticleSystemEmissionState emission;
        RecordEmit(emission, data, ro, st, ps, kParticleSystemSubTypeDeath, 0, 0, 0.0001f, 0.0001f, 1.0f);
    }
    ASSERT_EQ(st.subEmitters->commands.size(), 1024u);
    const SubEmitterEmitCommand& last = st.subEmitters->commands.back();
    EXPECT_EQ(last.particleCount, 2);
    EXPECT_EQ(last.subEmitterType, kParticleSystemSubTypeDeath);
    // The parent's steps age what waits for playback.
    st.Tick(ro, 0.02f);
    EXPECT_FLOAT_EQ(st.subEmitters->commands[0].age, 0.02f);
}

TEST_F(ParticleSubEmitterTest, CyclicLinksEndAtASystemAlreadyOnThePath)
{
    ParticleSystem& a = Still(Vector3f(0.0f, 0.0f, 0.0f), 0, 1.0f);
    ParticleSystem& b = Still(Vector3f(0.0f, 0.0f, 0.0f), 0, 2.0f);
    ParticleSystem& c = Still(Vector3f(0.0f, 0.0f, 0.0f), 0, 3.0f);
    a.GetSubModule().SetSlot(0, PPtr<ParticleSystem>(&b));
    b.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&c));
    c.GetSubModule().SetSlot(2, PPtr<ParticleSystem>(&a));
    c.GetSubModule().SetSlot(3, PPtr<ParticleSystem>(&c));
    // a -> b -> c, the links back to a and to c itself end there.
    EXPECT_FLOAT_EQ(CalculateSubEmitterMaximumLifeTime(a, 0.0f), 5.0f);
    EXPECT_FLOAT_EQ(CalculateSubEmitterMaximumLifeTime(b, 0.0f), 4.0f);
    // c -> a (1 + 1) -> b (2 + 2); b's link to c ends there.
    EXPECT_FLOAT_EQ(CalculateSubEmitterMaximumLifeTime(c, 1.0f), 4.0f);

    // A death cycle a -> b -> a stays bounded by each system's particle limit.
    ParticleSystem& p = Still(Vector3f(0.0f, 0.0f, 0.0f), 1, 0.03f);
    ParticleSystem& q = Still(Vector3f(0.0f, 0.0f, 0.0f), 3, 0.03f);
    p.SetMaxNumParticles(50);
    q.SetMaxNumParticles(50);
    for (ParticleSystem* s : {&p, &q})
        s->GetSubModule().SetEnabled(true);
    p.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&q));
    q.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&p));
    p.Play(false);
    for (int frame = 0; frame < 30; ++frame)
    {
        ParticleSystem::Update(p, 0.02f, true, false, 0);
        ParticleSystem::Update(q, 0.02f, true, false, 0);
        EXPECT_LE(p.GetParticles().array_size(), 50u);
        EXPECT_LE(q.GetParticles().array_size(), 50u);
    }
    EXPECT_GT(Received(p) + Received(q), 0u);
}
TEST_F(ParticleSubEmitterTest, ASystemListedAsItsOwnSubEmitterIsLeftOut)
{
    ParticleSystem& system = Still(Vector3f(0.0f, 0.0f, 0.0f), 3, 0.05f);
    ParticleSystem& child = Still(Vector3f(0.0f, 0.0f, 0.0f), 2, 10.0f);
    system.GetSubModule().SetEnabled(true);
    system.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&system));
    system.GetSubModule().SetSlot(5, PPtr<ParticleSystem>(&child));
    system.Play(false);
    ParticleSystem::Update(system, 0.1f, true, false, 0);
    // Its three particles died; only the other slot emitted, and it sits at index 0 of the list.
    EXPECT_EQ(system.GetParticles().array_size() + system.GetStagingParticles().array_size(), 0u);
    EXPECT_EQ(Received(child), 6u);
    EXPECT_FALSE(system.GetState().isSubEmitter);
}
TEST_F(ParticleSubEmitterTest, ACycleOfThreeSystemsCompletesPrewarm)
{
    ParticleSystem& a = Still(Vector3f(0.0f, 0.0f, 0.0f), 0, 0.5f, 10.0f);
    ParticleSystem& b = Still(Vector3f(0.0f, 0.0f, 0.0f), 2, 0.5f);
    ParticleSystem& c = Still(Vector3f(0.0f, 0.0f, 0.0f), 2, 0.5f);
    for (ParticleSystem* s : {&a, &b, &c})
        s->GetSubModule().SetEnabled(true);
    a.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&b));
    b.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&c));
    c.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&a));
    a.GetReadOnlyState().prewarm = true;
    float prewarmTime = 0.0f;
    ASSERT_TRUE(a.ComputePrewarmStartParameters(prewarmTime, 0.0f));
    // The longest chain a -> b -> c lives 1.5 s after a particle of a is born.
    EXPECT_NEAR(prewarmTime, 1.5f, 0.03f);
    a.Play(true);
    EXPECT_TRUE(a.GetState().playing);
    EXPECT_GT(a.GetParticles().array_size(), 0u);
}

// A child that emits from a mesh places what its parent's particles start on that mesh, whether
// the parent emits into it at once (updated inline) or plays its commands back after the jobs:
// the child's own frame, which holds the mesh data for its job, is not running then.
TEST_F(ParticleSubEmitterTest, AMeshShapedChildPlacesSubEmissionsOnItsMesh)
{
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f corners[3] = {Vector3f(10, 0, 0), Vector3f(10, 1, 0), Vector3f(10, 0, 1)};
    const Vector3f normals[3] = {Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)};
    mesh.SetVertices(corners, 3);
    mesh.SetNormals(normals, 3);
    const uint16_t triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    for (const bool deferred : {false, true})
    {
        ParticleSystem& parent = Still(Vector3f(1.0f, 2.0f, 3.0f), 1, 0.1f);
        ParticleSystem& child = Still(Vector3f(0.0f, 0.0f, 0.0f), 5, 10.0f);
        ShapeModule& shape = child.GetShapeModule();
        shape.SetEnabled(true);
        shape.m_Type = kShapeMesh;
        shape.m_Mesh = &mesh;
        shape.m_PlacementMode = 0;
        shape.UpdateCachedMesh();
        ASSERT_EQ(shape.GetTriangles().size(), 1u);
        parent.GetSubModule().SetEnabled(true);
        parent.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&child));
        parent.Play(false);
        // A frame of the parent as the manager runs it (commands played back at its end), or inline.
        const auto frame = [&](float dt)
        {
            if (!deferred)
            {
                ParticleSystem::Update(parent, dt, true, false, 0);
                return;
            }
            parent.GetState().updatedByJobs = true;
            ParticleSystem::Update0(parent, dt, true);
            ParticleSystem::Update1(parent, parent.GetParticles(), dt, true, false, 0);
            ParticleSystem::Update2(parent, true);
        };
        frame(0.05f);
        frame(0.1f);
        ASSERT_EQ(parent.GetParticles().array_size(), 0u) << "deferred " << deferred;
        const ParticleSystemParticles& received = deferred ? child.GetParticles() : child.GetStagingParticles();
        ASSERT_EQ(received.array_size(), 5u) << "deferred " << deferred;
        EXPECT_FALSE(shape.HoldsMeshData()) << "the data is let go after the emission";
        for (size_t i = 0; i < received.array_size(); ++i)
        {
            // The dead particle's place plus a corner of the triangle.
            EXPECT_NEAR(received.position[i].x, 11.0f, 1e-4f) << i << " deferred " << deferred;
            EXPECT_GE(received.position[i].y, 2.0f - 1e-4f) << i << " deferred " << deferred;
            EXPECT_GE(received.position[i].z, 3.0f - 1e-4f) << i << " deferred " << deferred;
        }
    }
}

class ParticleSubEmitterRendererTest : public ParticleSubEmitterTest
{
protected:
    ParticleSubEmitterRendererTest() : ParticleSubEmitterTest(&ParticleSystemTimeFixture::RegisterParticleClasses) {}
};

// A child drawn as meshes keeps a rotation axis per particle (the renderer's preparation for a
// camera switches the stream on in the main buffer). Particles an inline parent stages for it
// join with axes: the ones born into its staging buffer while it is drawn as meshes get theirs
// at birth, and ones staged before the main buffer took the stream (a script switched the
// renderer to meshes between frames) get the stream's default. The merge never reads a stream
// the staging buffer does not have.
TEST_F(ParticleSubEmitterRendererTest, StagedParticlesOfAMeshChildJoinWithTheirAxes)
{
    struct Case
    {
        bool meshesWhenStaged;
        Vector3f axis;
    };
    for (const Case& c : {Case{true, Vector3f(0.0f, 0.0f, 1.0f)}, Case{false, Vector3f(0.0f, 1.0f, 0.0f)}})
    {
        ParticleSystem& parent = Still(Vector3f(1.0f, 2.0f, 3.0f), 1, 0.1f);
        ParticleSystem& child = Still(Vector3f(0.0f, 0.0f, 0.0f), 5, 10.0f);
        ParticleSystemRenderer* renderer = child.GetGameObject().QueryComponent<ParticleSystemRenderer>();
        ASSERT_NE(renderer, nullptr);
        // What the renderer's preparation for a camera does to a system drawn as meshes.
        const auto drawAsMeshes = [&]
        {
            renderer->SetRenderMode(kParticleSystemRenderModeMesh);
            child.GetParticles().SetUsesAxisOfRotation();
        };
        if (c.meshesWhenStaged)
            drawAsMeshes();
        DieInto(parent, child);
        ASSERT_EQ(child.GetStagingParticles().array_size(), 5u);
        EXPECT_EQ(child.GetStagingParticles().usesAxisOfRotation, c.meshesWhenStaged);
        if (!c.meshesWhenStaged)
            drawAsMeshes();
        ParticleSystem::Update(child, 0.1f, true, false, 0);
        const ParticleSystemParticles& joined = child.GetParticles();
        ASSERT_EQ(joined.array_size(), 5u);
        EXPECT_TRUE(joined.CheckConsistency());
        for (size_t i = 0; i < joined.array_size(); ++i)
        {
            EXPECT_EQ(joined.axisOfRotation[i].x, c.axis.x) << i << " meshes when staged " << c.meshesWhenStaged;
            EXPECT_EQ(joined.axisOfRotation[i].y, c.axis.y) << i << " meshes when staged " << c.meshesWhenStaged;
            EXPECT_EQ(joined.axisOfRotation[i].z, c.axis.z) << i << " meshes when staged " << c.meshesWhenStaged;
        }
    }
}
} // namespace ParticleSubEmittersTests
