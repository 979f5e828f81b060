// The legacy world collider: bounce, placement, energy loss, kill speed, resting particles,
// local space, the collision messages, and the real physics world underneath.
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/Testing/RecordingRaycast.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace WorldParticleColliderTests
{
namespace
{
// Rays from the collider land in m_Ground, which records each call and, as the expected numbers
// show, answers like a floor at world y = 0 with its normal pointing up. The emitter does not emit
// on its own, so a test works with just the particle it writes through One.
class LegacyColliderTest : public LegacyParticleFixture::LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        SetRaycastInterface(&m_Ground);
        m_Emitter = &NewPointEmitter("emitter", "WorldParticleCollider");
        m_Emitter->SetEmit(false);
        m_Collider = m_Emitter->GetGameObject().QueryComponent<WorldParticleCollider>();
    }
    void TearDown() override
    {
        // The global raycast pointer is cleared while m_Ground still exists, so nothing the base
        // teardown runs can cast through it. The collider returns early on a null interface.
        SetRaycastInterface(nullptr);
        LegacyParticleTest::TearDown();
    }
    // One particle of size 1 that this frame moved by velocity × dt to position.
    void One(const Vector3f& position, const Vector3f& velocity, float energy = 5.0f)
    {
        // The braces value-initialise the struct, so fields not set below do not carry garbage
        // into the emitter.
        SimpleParticle s{};
        s.position = position;
        s.velocity = velocity;
        s.size = 1.0f;
        s.energy = energy;
        s.startEnergy = energy;
        m_Emitter->WriteParticles(&s, 1);
    }
    RecordingRaycast m_Ground;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    WorldParticleCollider* m_Collider = nullptr;
};
} // namespace

TEST_F(LegacyColliderTest, AFallingParticleBouncesAndIsPlacedAboveTheHit)
{
    // With dt = 0.1 the step is (0, -1, 0), so the particle counts as having come from y = 0.5 and
    // crossed the floor at y = 0 on its way to -0.5.
    One(Vector3f(2, -0.5f, 0), Vector3f(0, -10, 0));
    m_Emitter->UpdateParticleSystem(0.1f);
    ASSERT_EQ(m_Ground.calls.size(), 1u);
    EXPECT_EQ(m_Ground.calls[0].ray.m_Origin, Vector3f(2, 0.5f, 0)) << "from where it was";
    // The ray covers the step of 1 plus half the particle's size of 1, so a particle is stopped
    // when its rim touches and not only when its centre passes through.
    EXPECT_FLOAT_EQ(m_Ground.calls[0].maxDistance, 1.0f + 0.5f);
    EXPECT_EQ(m_Ground.calls[0].layerMask, 0xFFFFFFFFu);
    ASSERT_EQ(m_Emitter->GetParticleCount(), 1);
    const Particle& p = m_Emitter->GetParticles()[0];
    // The default bounce factor of 0.5 turns -10 into -5, and reflection about the upward normal
    // makes it +5.
    EXPECT_NEAR(p.velocity.y, 5.0f, 1e-5f);
    // The centre is put 0.51 sizes above the hit point at y = 0, which leaves a gap of 0.01
    // between rim and floor.
    EXPECT_NEAR(p.position.y, 0.51f, 1e-5f);
    // The bounds must include the corrected position, since the particle was moved after its
    // ordinary step.
    EXPECT_EQ(m_Emitter->GetInfo().bounds.GetMax().y, p.position.y);
}

// Every case hits the floor at speed 10 and leaves it at 5, so the kill speed is compared with 5
// and not with the speed of impact.
TEST_F(LegacyColliderTest, KillSpeedAndEnergyLoss)
{
    struct Case
    {
        float minKill, loss, energy;
        bool survives;
    };
    // A kill speed of 6 removes the particle, while 5 keeps it because the comparison is strict. A
    // loss of 2 out of an energy of 2 leaves nothing and kills, whereas a loss of 1 leaves some
    // energy and the particle lives.
    for (const Case c : {Case{6, 0, 5, false}, Case{5, 0, 5, true}, Case{0, 2, 2, false}, Case{0, 1, 2, true}})
    {
        m_Collider->m_MinKillVelocity = c.minKill;
        m_Collider->m_CollisionEnergyLoss = c.loss;
        // Each case writes its particle afresh, so a particle killed or bounced by the case before
        // has no influence.
        One(Vector3f(0, -0.5f, 0), Vector3f(0, -10, 0), c.energy);
        m_Emitter->UpdateParticleSystem(0.1f);
        EXPECT_EQ(m_Emitter->GetParticleCount(), c.survives ? 1 : 0) << c.minKill << " " << c.loss;
    }
}

TEST_F(LegacyColliderTest, RestingParticlesAreNeverCast)
{
    // The particle lies below the floor on purpose: with zero velocity the step has no length and
    // hence no direction to cast along, so it must stay at -3 without being pushed up.
    One(Vector3f(0, -3, 0), Vector3f::zero);
    m_Emitter->UpdateParticleSystem(0.1f);
    EXPECT_TRUE(m_Ground.calls.empty());
    EXPECT_EQ(m_Emitter->GetParticles()[0].position.y, -3.0f);
}

// Checks the round trip of a local-space emitter: position and step go out to world space for the
// cast, and the bounced velocity and placement come back through the inverse matrix.
TEST_F(LegacyColliderTest, LocalSpaceCastsInWorldAndAnswersInLocal)
{
    Transform& t = *m_Emitter->GetGameObject().QueryComponentTransform();
    t.SetPosition(Vector3f(0, 4, 0));
    t.SetRotation(EulerToQuaternion(Vector3f(0, 0, 3.14159265f))); // upside down: local +y is world -y
    m_Emitter->SetUseWorldSpace(false);
    // Local (0, 4.5) is world y = -0.5; local velocity +10 is world -10.
    One(Vector3f(0, 4.5f, 0), Vector3f(0, 10, 0));
    m_Emitter->UpdateParticleSystem(0.1f);
    ASSERT_EQ(m_Ground.calls.size(), 1u);
    EXPECT_NEAR(m_Ground.calls[0].ray.m_Origin.y, 0.5f, 1e-4f);
    const Particle& p = m_Emitter->GetParticles()[0];
    // In the world the particle leaves the floor at +5, which is -5 along the flipped local y
    // axis.
    EXPECT_NEAR(p.velocity.y, -5.0f, 1e-4f);
    // World y = 0.51 lies 3.49 below the emitter at y = 4, and below in the world is +y in its
    // local space, hence 4 - 0.51.
    EXPECT_NEAR(p.position.y, 4.0f - 0.51f, 1e-4f);
}

// ---- on the real physics world -------------------------------------------------------

// What a receiving script on the box does with "OnParticleCollision": destroy every stream (its
// emitter's update and the walk over the emitters still running), or replace their particles.
enum class ListenerAction
{
    kDestroyStreams,
    kClearParticles,
};
// The message handler is a plain function with no access to the fixture, so the test steers it and
// reads its results through these file-level variables.
ListenerAction s_ListenerAction = ListenerAction::kDestroyStreams;
int s_ListenerCalls = 0;
// Holds instance IDs rather than pointers, because the handler may destroy the objects and later
// calls must be able to notice that.
std::vector<int> s_Streams;

// Runs inside the delivery of a collision message. It acts on all streams, not just the one that
// hit, so it also reaches an emitter whose turn in the update walk has yet to come.
void OnLegacyCollision(void*, int, MessageData&)
{
    ++s_ListenerCalls;
    for (const int id : s_Streams)
    {
        auto* go = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(id));
        // A stream destroyed by an earlier call no longer resolves from its ID and is passed over.
        if (go == nullptr)
            continue;
        if (s_ListenerAction == ListenerAction::kDestroyStreams)
            DestroyObjectHighLevel(go);
        else
            go->QueryComponent<ParticleEmitter>()->WriteParticles(nullptr, 0);
    }
}

// A component whose only job is to receive the collision message. It is put on the box, so it
// hears the second message of each hit, the one that carries the stream's game object.
class LegacyCollisionListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(LegacyCollisionListener, Orvane::Component, 305, "LegacyCollisionListener")
public:
    LegacyCollisionListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        // The handler is registered per class and names GameObject as its argument type, which
        // matches the class ID that SendCollisionMessages puts into the message.
        Orvane::GameObject::RegisterMessageHandler(kClassID, kParticleCollisionEvent, &OnLegacyCollision,
                                                   Orvane::GameObject::kClassID);
    }
};
ORVANE_IMPLEMENT_OBJECT(LegacyCollisionListener, false)

void RegisterLegacyClassesForPhysics()
{
    RegisterInitializeClassCallback(LegacyCollisionListener::kClassID, &LegacyCollisionListener::RegisterClass,
                                    &LegacyCollisionListener::InitializeClass, nullptr, nullptr);
    RegisterParticlesLegacyClasses();
}

class LegacyColliderPhysicsTest : public PhysicsTesting::PhysicsTest
{
protected:
    void SetUp() override
    {
        // The hook has to be in place before the base SetUp, which is where the extra classes are
        // wanted, and is cleared right after so that it does not leak into other physics fixtures.
        PhysicsTesting::s_ExtraPhysicsTestClasses = &RegisterLegacyClassesForPhysics;
        PhysicsTest::SetUp();
        PhysicsTesting::s_ExtraPhysicsTestClasses = nullptr;
        SetRaycastInterface(&raycast);
    }
    void TearDown() override
    {
        // Undone in reverse order: the global pointer goes before the physics world and before the
        // raycast member it points to.
        SetRaycastInterface(nullptr);
        PhysicsTest::TearDown();
    }
    PhysXRaycast raycast;
};

TEST_F(LegacyColliderPhysicsTest, ParticlesFallingOnABoxRestOnItAndBothObjectsHear)
{
    Orvane::GameObject& box = CreateGameObject("box", "Transform", "BoxCollider", "CatchAllComponent", nullptr);
    // A box one unit high centred at y = -0.5 has its top face at y = 0, so expected heights can
    // be read directly as distances above the surface.
    box.GetComponentTransform().SetPosition(Vector3f(0, -0.5f, 0));
    ObjectModelTesting::Get<BoxCollider>(box).SetSize(Vector3f(10, 1, 10));
    Orvane::GameObject& go = CreateGameObject("stream", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator",
                                              "WorldParticleCollider", "CatchAllComponent", nullptr);
    go.GetComponentTransform().SetPosition(Vector3f(0, 2, 0));
    auto& emitter = *go.QueryComponent<EllipsoidParticleEmitter>();
    // A zero y radius makes the emission volume flat, so particles begin at the emitter's height
    // of 2 and fall the same distance.
    emitter.m_Ellipsoid = Vector3f(1, 0, 1);
    emitter.SetMinEmission(20.0f);
    emitter.SetMaxEmission(20.0f);
    // Under an acceleration of 20, a fall of 2 units takes about 0.45 s, or some 23 of the 60
    // frames, which leaves time for particles to land and settle.
    go.QueryComponent<ParticleAnimator>()->SetForce(Vector3f(0, -20, 0));
    auto& collider = *go.QueryComponent<WorldParticleCollider>();
    // With no bounce a hit removes all velocity. The force then drives the particle down again, so
    // it stays on the box by being hit and placed anew, not by being skipped as motionless.
    collider.m_BounceFactor = 0.0f;
    collider.m_SendCollisionMessage = true;
    for (int frame = 0; frame < 60; ++frame)
        emitter.UpdateParticleSystem(0.02f);
    ASSERT_GT(emitter.GetParticleCount(), 5);
    int resting = 0;
    for (const Particle& p : emitter.GetParticles())
    {
        EXPECT_GT(p.position.y, -0.01f) << "never below the box top";
        // A resting particle of size 0.1 sits at 0.51 × 0.1 = 0.051. The tolerance of 0.02 allows
        // for the small sink and correction between frames.
        if (std::abs(p.position.y - 0.051f) < 0.02f)
            ++resting;
    }
    EXPECT_GT(resting, 0);
    // Each hit speaks to the stream first, then to the box.
    std::vector<std::string> heard;
    for (const std::string& line : ObjectModelTesting::Journal())
        if (line.find("OnParticleCollision") != std::string::npos)
            heard.push_back(line);
    // This must stop the test on failure, because the two lines below index into the list.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], "catchall stream OnParticleCollision");
    EXPECT_EQ(heard[1], "catchall box OnParticleCollision");
}

// Receivers run arbitrary code, so destroying the emitters or emptying their particle arrays
// during delivery must not leave the update working on dead objects or stale arrays.
TEST_F(LegacyColliderPhysicsTest, AReceiverMayDestroyTheEmittersOrReplaceTheirParticles)
{
    Orvane::GameObject& box = CreateGameObject("box", "Transform", "BoxCollider", "LegacyCollisionListener", nullptr);
    box.GetComponentTransform().SetPosition(Vector3f(0, -0.5f, 0));
    ObjectModelTesting::Get<BoxCollider>(box).SetSize(Vector3f(10, 1, 10));
    time->SetCaptureFramerate(50);
    // Clearing comes first and its streams are destroyed by the cleanup at the end of the pass, so
    // each action begins with just its own two streams.
    for (const ListenerAction action : {ListenerAction::kClearParticles, ListenerAction::kDestroyStreams})
    {
        s_ListenerAction = action;
        s_ListenerCalls = 0;
        s_Streams.clear();
        // Two streams: the first one's hits reach the box while the walk has the second to do.
        for (const char* name : {"first", "second"})
        {
            Orvane::GameObject& go =
                CreateGameObject(name, "Transform", "EllipsoidParticleEmitter", "WorldParticleCollider", nullptr);
            go.GetComponentTransform().SetPosition(Vector3f(0, 0.1f, 0));
            auto& emitter = *go.QueryComponent<EllipsoidParticleEmitter>();
            emitter.m_Ellipsoid = Vector3f::zero;
            // At speed 10 a frame of 0.02 s covers 0.2 units, twice the 0.1 between emitter and
            // box top, so particles cross the surface within a frame.
            emitter.SetWorldVelocity(Vector3f(0, -10, 0));
            emitter.SetMinEmission(200.0f);
            emitter.SetMaxEmission(200.0f);
            go.QueryComponent<WorldParticleCollider>()->m_SendCollisionMessage = true;
            s_Streams.push_back(go.GetInstanceID());
        }
        for (int frame = 0; frame < 4; ++frame)
        {
            time->Update();
            // Goes through the walk over all emitters instead of updating one directly, since that
            // walk is what the handler disturbs.
            ParticleEmitter::UpdateAllParticleSystems();
        }
        // Without this check the test would pass even if no particle ever reached the box.
        EXPECT_GT(s_ListenerCalls, 0);
        for (const int id : s_Streams)
        {
            Object* left = Object::IDToPointer(id);
            // In the destroying pass the IDs must no longer resolve. In the other pass the streams
            // may still exist and are removed here.
            if (action == ListenerAction::kDestroyStreams)
                EXPECT_EQ(left, nullptr);
            else if (left != nullptr)
                DestroyObjectHighLevel(static_cast<Orvane::GameObject*>(left));
        }
    }
}
// The stored form laid out by hand: bounce, energy loss, the layer mask's bits, the message
// flag padded to four bytes, the kill speed. Read back by the streamed and the checked reads in
// both byte orders; stored values that are not finite take their defaults.
TEST_F(LegacyColliderTest, TheStoredFormIsTheFieldsInOrderWithTheFlagPadded)
{
    struct Case
    {
        const char* name;
        float bounce, loss, kill;
        float readBounce, readLoss, readKill;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{"finite", 0.25f, 0.125f, 3.0f, 0.25f, 0.125f, 3.0f},
                          {"not finite", nan, inf, -inf, 0.5f, 0.0f, 0.0f}};
    const dynamic_array<uint8_t> base = ObjectTransferTesting::WriteObject(*m_Collider);
    // The five stored fields take four bytes each, 20 in all, and stand at the end. Whatever
    // precedes them belongs to the base class and is reused unchanged as the prefix.
    ASSERT_GE(base.size(), 20u);
    const size_t prefix = base.size() - 20;
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*m_Collider, tree);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        dynamic_array<uint8_t> bytes;
        bytes.resize_initialized(prefix);
        std::memcpy(bytes.data(), base.data(), prefix);
        // Appends raw bytes in native order. The offset is taken before the resize and the address
        // after it, because growing the array may move its storage.
        auto put = [&bytes](const void* value, size_t size)
        {
            const size_t at = bytes.size();
            bytes.resize_initialized(at + size);
            std::memcpy(&bytes[at], value, size);
        };
        const uint32_t mask = 0x00000505u;
        const uint8_t flagAndPadding[4] = {1, 0, 0, 0};
        put(&test.bounce, 4);
        put(&test.loss, 4);
        put(&mask, 4);
        put(flagAndPadding, 4);
        put(&test.kill, 4);
        // Just the finite row is compared with the writer's output, so the hand-made layout is
        // confirmed before the reads rely on it.
        if (&test == &cases[0])
        {
            m_Collider->m_BounceFactor = test.bounce;
            m_Collider->m_CollisionEnergyLoss = test.loss;
            m_Collider->m_CollidesWith.m_Bits = mask;
            m_Collider->m_SendCollisionMessage = true;
            m_Collider->m_MinKillVelocity = test.kill;
            const dynamic_array<uint8_t> written = ObjectTransferTesting::WriteObject(*m_Collider);
            ASSERT_EQ(written.size(), bytes.size());
            EXPECT_EQ(std::memcmp(written.data(), bytes.data(), bytes.size()), 0) << "the writer lays it out alike";
        }
        const dynamic_array<uint8_t> swapped = ObjectTransferTesting::SwappedBytes(*m_Collider, bytes);
        // Reads 0 and 1 are streamed, in native and swapped order; reads 2 and 3 go through the
        // type tree, again native and then swapped.
        for (int read = 0; read < 4; ++read)
        {
            SCOPED_TRACE(read);
            // Read back into the same component: the stored game object is its own.
            WorldParticleCollider& collider = *m_Collider;
            // Reset makes a read that stores nothing visible. In the row that is not finite the
            // expected floats equal the defaults, so there the mask, 0x505 against all bits set,
            // and the flag prove that data arrived.
            collider.Reset();
            ASSERT_FALSE(collider.m_SendCollisionMessage);
            if (read == 0)
                EXPECT_EQ(ObjectTransferTesting::ReadObject<false>(collider, bytes), bytes.size());
            else if (read == 1)
                EXPECT_EQ(ObjectTransferTesting::ReadObject<true>(collider, swapped), bytes.size());
            else if (read == 2)
                ObjectTransferTesting::SafeReadObject(collider, tree, bytes);
            else
                ObjectTransferTesting::SafeReadObject(collider, tree, swapped, kSwapEndianess);
            EXPECT_EQ(collider.m_BounceFactor, test.readBounce);
            EXPECT_EQ(collider.m_CollisionEnergyLoss, test.readLoss);
            EXPECT_EQ(collider.m_CollidesWith.m_Bits, mask);
            EXPECT_TRUE(collider.m_SendCollisionMessage);
            EXPECT_EQ(collider.m_MinKillVelocity, test.readKill);
        }
    }
}
} // namespace WorldParticleColliderTests
