// The kit's joints against the raw Bullet work they stand for, one simulation step per
// iteration on the same bodies: a chain of 200 links on six-axis joints (linear axes locked,
// turns free) beside btGeneric6DofSpring2Constraint; 200 hinged boxes on the kit's revolute
// joint beside btHingeConstraint; 1,000 bodies each held by a breakable fixed joint, the kit
// comparing every joint's force with its break limits, beside the same step reading each
// btJointFeedback.
#include "Platform/Physics3D/PxJoint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "bench/common/PhysicsBenchMain.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
using namespace physx;

constexpr int kLinks = 200;
constexpr int kHinges = 200;
constexpr int kBreakable = 1000;
constexpr float kStep = 0.02f;

// The chain starts hanging straight down from its anchor, its links' x axes pointing down. A
// chain this long is more than the solver's iterations can hold once it swings: dropped from the
// horizontal (or started tilted) it is torn apart in both worlds, each in its own way, and the row
// would time two different explosions. Hanging, it stretches and bounces alike in both; the "drop"
// counter (how far the last link ends below the anchor) shows that the two end in the same state.
const btVector3 kChainAnchor(-0.25f, 100.0f, 0.0f);
btTransform LinkPose(int i)
{
    return btTransform(btQuaternion(btVector3(0.0f, 0.0f, 1.0f), -SIMD_HALF_PI),
                       kChainAnchor - btVector3(0.0f, 0.25f + 0.5f * static_cast<float>(i), 0.0f));
}

PxTransform FromBulletPose(const btTransform& pose)
{
    const btQuaternion turn = pose.getRotation();
    const btVector3& at = pose.getOrigin();
    return PxTransform(PxVec3(at.x(), at.y(), at.z()), PxQuat(turn.x(), turn.y(), turn.z(), turn.w()));
}

// ---- The kit ----

struct KitBodies
{
    std::vector<PxRigidDynamic*> bodies;
    std::vector<PxJoint*> joints;
    ~KitBodies()
    {
        for (PxJoint* joint : joints)
            joint->release();
        for (PxRigidDynamic* body : bodies)
            body->release();
    }
    // A link of the chain carries a query shape only: the links fold onto each other, and the
    // row measures the joints, not the contacts between the links.
    PxRigidDynamic* Add(const PxTransform& at, bool collides = true)
    {
        PxRigidDynamic* body = GetDynamicsSDK()->createRigidDynamic(at);
        body->createShape(PxBoxGeometry(0.1f, 0.2f, 0.1f), *GetDefaultPxMaterial(),
                          collides ? PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE
                                   : PxShapeFlag::eSCENE_QUERY_SHAPE);
        const float mass = 0.2f * 0.4f * 0.2f;
        body->setMass(mass);
        body->setMassSpaceInertiaTensor(
            PxVec3(mass * (0.16f + 0.04f) / 12.0f, mass * (0.04f + 0.04f) / 12.0f, mass * (0.04f + 0.16f) / 12.0f));
        body->setSleepThreshold(0.0f);
        // Ten solver passes, as the raw world's solver makes by default.
        body->setSolverIterationCounts(9, 1);
        GetDynamicsScene()->addActor(*body);
        bodies.push_back(body);
        return body;
    }
};

void StepKit()
{
    GetDynamicsScene()->simulate(kStep);
    GetDynamicsScene()->fetchResults(true);
}

void KitSixAxisChain(benchmark::State& state)
{
    KitBodies kit;
    PxRigidDynamic* previous = nullptr;
    for (int i = 0; i < kLinks; ++i)
    {
        PxRigidDynamic* link = kit.Add(FromBulletPose(LinkPose(i)), false);
        PxD6Joint* joint = PxD6JointCreate(*GetDynamicsSDK(), previous, PxTransform(PxVec3(0.25f, 0.0f, 0.0f)), link,
                                           PxTransform(PxVec3(-0.25f, 0.0f, 0.0f)));
        if (previous == nullptr)
            joint->setLocalPose(PxJointActorIndex::eACTOR0,
                                FromBulletPose(btTransform(btQuaternion::getIdentity(), kChainAnchor)));
        for (PxD6Axis::Enum axis : {PxD6Axis::eTWIST, PxD6Axis::eSWING1, PxD6Axis::eSWING2})
            joint->setMotion(axis, PxD6Motion::eFREE);
        kit.joints.push_back(joint);
        previous = link;
    }
    for (auto _ : state)
        StepKit();
    state.counters["drop"] = kChainAnchor.y() - previous->getGlobalPose().p.y;
}

void KitRevoluteHinges(benchmark::State& state)
{
    KitBodies kit;
    for (int i = 0; i < kHinges; ++i)
    {
        const PxVec3 at(static_cast<float>(i % 20), 100.0f, static_cast<float>(i / 20));
        PxRigidDynamic* box = kit.Add(PxTransform(at));
        PxRevoluteJoint* joint = PxRevoluteJointCreate(*GetDynamicsSDK(), box, PxTransform(PxVec3(0.0f, 0.2f, 0.0f)),
                                                       nullptr, PxTransform(PxVec3(at.x, at.y + 0.2f, at.z)));
        joint->setLimit(PxJointAngularLimitPair(-0.5f, 0.5f));
        joint->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, true);
        box->setAngularVelocity(PxVec3(1.0f, 0.0f, 0.0f));
        kit.joints.push_back(joint);
    }
    for (auto _ : state)
        StepKit();
}

void KitBreakableJoints(benchmark::State& state)
{
    KitBodies kit;
    for (int i = 0; i < kBreakable; ++i)
    {
        const PxVec3 at(static_cast<float>(i % 40), 100.0f, static_cast<float>(i / 40));
        PxRigidDynamic* box = kit.Add(PxTransform(at));
        PxFixedJoint* joint = PxFixedJointCreate(*GetDynamicsSDK(), box, PxTransform(), nullptr, PxTransform(at));
        joint->setBreakForce(1e6f, 1e6f);
        kit.joints.push_back(joint);
    }
    for (auto _ : state)
        StepKit();
}

// ---- Raw Bullet ----

struct RawWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape box{btVector3(0.1f, 0.2f, 0.1f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::vector<std::unique_ptr<btJointFeedback>> feedback;
    RawWorld() { world.setGravity(btVector3(0.0f, -9.81f, 0.0f)); }
    ~RawWorld()
    {
        for (auto& constraint : constraints)
            world.removeConstraint(constraint.get());
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
    // Without contacts when collides is clear, like the kit's chain links.
    btRigidBody& Add(const btVector3& at, bool collides = true)
    {
        return Add(btTransform(btQuaternion::getIdentity(), at), collides);
    }
    btRigidBody& Add(const btTransform& at, bool collides = true)
    {
        const float mass = 0.2f * 0.4f * 0.2f;
        btVector3 inertia;
        box.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box, inertia);
        info.m_startWorldTransform = at;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        if (collides)
            world.addRigidBody(bodies.back().get());
        else
            world.addRigidBody(bodies.back().get(), btBroadphaseProxy::DefaultFilter, 0);
        return *bodies.back();
    }
    void AddConstraint(std::unique_ptr<btTypedConstraint> constraint)
    {
        world.addConstraint(constraint.get(), true);
        constraints.push_back(std::move(constraint));
    }
};

void RawGeneric6DofChain(benchmark::State& state)
{
    RawWorld raw;
    btRigidBody* previous = nullptr;
    for (int i = 0; i < kLinks; ++i)
    {
        btRigidBody& link = raw.Add(LinkPose(i), false);
        const btTransform frameA(btQuaternion::getIdentity(),
                                 previous != nullptr ? btVector3(0.25f, 0.0f, 0.0f) : kChainAnchor);
        const btTransform frameB(btQuaternion::getIdentity(), btVector3(-0.25f, 0.0f, 0.0f));
        auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
            previous != nullptr ? *previous : btTypedConstraint::getFixedBody(), link, frameA, frameB);
        for (int axis = 3; axis < 6; ++axis)
            joint->setLimit(axis, 1.0f, -1.0f);
        raw.AddConstraint(std::move(joint));
        previous = &link;
    }
    for (auto _ : state)
        raw.world.stepSimulation(kStep, 0, kStep);
    state.counters["drop"] = kChainAnchor.y() - previous->getWorldTransform().getOrigin().y();
}

void RawHinges(benchmark::State& state)
{
    RawWorld raw;
    const btTransform turn(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    for (int i = 0; i < kHinges; ++i)
    {
        const btVector3 at(static_cast<float>(i % 20), 100.0f, static_cast<float>(i / 20));
        btRigidBody& box = raw.Add(at);
        auto hinge = std::make_unique<btHingeConstraint>(
            box, btTypedConstraint::getFixedBody(),
            btTransform(btQuaternion::getIdentity(), btVector3(0, 0.2f, 0)) * turn,
            btTransform(btQuaternion::getIdentity(), at + btVector3(0, 0.2f, 0)) * turn, true);
        hinge->setLimit(-0.5f, 0.5f, 0.9f, 0.3f, 1.0f);
        box.setAngularVelocity(btVector3(1.0f, 0.0f, 0.0f));
        raw.AddConstraint(std::move(hinge));
    }
    for (auto _ : state)
        raw.world.stepSimulation(kStep, 0, kStep);
}

void RawFeedbackRead(benchmark::State& state)
{
    RawWorld raw;
    for (int i = 0; i < kBreakable; ++i)
    {
        const btVector3 at(static_cast<float>(i % 40), 100.0f, static_cast<float>(i / 40));
        btRigidBody& box = raw.Add(at);
        auto fixed =
            std::make_unique<btFixedConstraint>(box, btTypedConstraint::getFixedBody(), btTransform::getIdentity(),
                                                btTransform(btQuaternion::getIdentity(), at));
        raw.feedback.push_back(std::make_unique<btJointFeedback>());
        fixed->setJointFeedback(raw.feedback.back().get());
        fixed->enableFeedback(true);
        raw.AddConstraint(std::move(fixed));
    }
    int broken = 0;
    for (auto _ : state)
    {
        raw.world.stepSimulation(kStep, 0, kStep);
        for (const auto& fb : raw.feedback)
            broken += fb->m_appliedForceBodyA.length() > 1e6f || fb->m_appliedTorqueBodyA.length() > 1e6f ? 1 : 0;
    }
    benchmark::DoNotOptimize(broken);
}

BENCHMARK(KitSixAxisChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawGeneric6DofChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(KitRevoluteHinges)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawHinges)->Unit(benchmark::kMicrosecond);
BENCHMARK(KitBreakableJoints)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawFeedbackRead)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv);
}
