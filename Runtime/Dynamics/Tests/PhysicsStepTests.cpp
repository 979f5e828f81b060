// The fixed step (simulate while the main thread helps, write poses back parents first) and the
// interpolation of bodies between steps.
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/ProcessorFeatures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace PhysicsStepTests
{
namespace
{
using namespace PhysicsTesting;
using namespace physx;

// Class 307: receives the velocity-changed message when `supports` says so.
class VelocityListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(VelocityListener, Orvane::Component, 307, "VelocityListener")
public:
    VelocityListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    // The answer follows the static flag, so a test sets `supports` before it adds the component.
    // With the flag off, the handler below is still registered for the class, but the object
    // reports no interest in the message.
    int CalculateSupportedMessages() override { return supports ? 0x20 : 0; }
    static void InitializeClass()
    {
        // The handler belongs to the class and finds the instance through `receiver`. The payload
        // is reinterpreted as a Vector3f without a check, so the message registered here must be
        // one that carries a vector.
        Orvane::GameObject::RegisterMessageHandler(
            kClassID, kDidVelocityChange,
            [](void* receiver, int, MessageData& data)
            { static_cast<VelocityListener*>(receiver)->seen.push_back(*reinterpret_cast<Vector3f*>(data.data)); },
            kDidVelocityChange.parameterClassId);
    }
    // One flag for all listeners, and it outlives a test, so TearDown has to put it back.
    static inline bool supports = false;
    std::vector<Vector3f> seen;
};
ORVANE_IMPLEMENT_OBJECT(VelocityListener, false)

void RegisterStepTestClasses()
{
    RegisterInitializeClassCallback(VelocityListener::kClassID, &VelocityListener::RegisterClass,
                                    &VelocityListener::InitializeClass, nullptr, nullptr);
}

class PhysicsStepTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The hook must be set before the base SetUp: that call starts the object model, which
        // runs RegisterPhysicsClasses, and there the pointer is read. Set later, class 307 would
        // be unknown when a test adds the component by name.
        s_ExtraPhysicsTestClasses = &RegisterStepTestClasses;
        PhysicsTest::SetUp();
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        // Cleared so that a later fixture in the same process does not register this file's class
        // as well.
        s_ExtraPhysicsTestClasses = nullptr;
        VelocityListener::supports = false;
    }
    // Runs bare fixed steps. The clock and the time manager do not move and no per-frame update
    // follows, so a test that needs poses between steps goes through Frame instead.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }
    // A body in a world without gravity, moving at the velocity.
    Rigidbody& Coasting(int interpolation, const Vector3f& velocity)
    {
        // Without gravity the velocity stays as set, so the expected travel is simple: 1 m/s over
        // one step of 0.02 s is 0.02 m.
        manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody& body = AddBox("coasting", Vector3f(0.0f, 5.0f, 0.0f));
        body.SetInterpolation(interpolation);
        body.SetVelocity(velocity);
        return body;
    }
    // Frames 100.0 and 100.02 start the clocks: game time 0.02, one fixed step behind it.
    void WarmUp()
    {
        // The tests that follow count on this start: from here a frame at 100.04 runs exactly one
        // fixed step, and a frame at 100.05 runs none.
        Frame(100.0);
        Frame(100.02);
        ASSERT_NEAR(time->GetCurTime(), 0.02, 1e-9);
    }
};

TEST_F(PhysicsStepTest, ABoxDroppedOneMetreRestsOnTheGroundWithinAMillimetre)
{
    AddGround();
    // The box has half extents of 0.5, so a centre at 1.5 puts its underside 1 m above the
    // ground's top at y = 0. At rest the centre is at 0.5.
    Rigidbody& body = AddBox("box", Vector3f(0.0f, 1.5f, 0.0f));
    Steps(100); // 2 s at 50 Hz
    EXPECT_NEAR(TransformOf(body).GetPosition().y, 0.5f, 0.001f);
    // The manager adds up its own time: 100 steps of 0.02 s make 2.0, although the clock was not
    // touched.
    EXPECT_NEAR(manager->GetPhysicsTime(), 2.0, 1e-6);
}

TEST_F(PhysicsStepTest, ParentsAreWrittenBackBeforeTheirChildren)
{
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    // The parent starts without a body, so that the child's body comes into being first. The
    // listeners on both objects write the journal that shows the order of the transform changes.
    Transform& parentTransform = ObjectModelTesting::MakeTransform("parent", nullptr, "TransformListener");
    // The child's body is filed first; its depth still puts it after its parent.
    Rigidbody& child = AddBox("child", Vector3f(0.0f, 0.0f, 3.0f), 0, &parentTransform);
    AddComponents(child.GetGameObject(), "TransformListener", nullptr);
    AddComponents(parentTransform.GetGameObject(), "Rigidbody", nullptr);
    auto& parent = *static_cast<Rigidbody*>(parentTransform.GetGameObject().QueryComponentExactTypeImplementation(54));
    // This body does not come from AddBox, so it has no shape until one is made here.
    parent.GetActor()->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *GetDefaultPxMaterial());
    parent.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    child.SetVelocity(Vector3f(0.0f, 1.0f, 0.0f));
    // Placing the objects can write to the journal too; cleared here, it holds the entries of the
    // one step.
    ObjectModelTesting::Journal().clear();
    Steps(1);
    const std::vector<std::string>& journal = ObjectModelTesting::Journal();
    // The count is a lower bound because moving a parent may also report its child. The first and
    // the last entry are enough to tell the order.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_TRUE(journal.front().starts_with("transform parent")) << journal.front();
    EXPECT_TRUE(journal.back().starts_with("transform child")) << journal.back();
    // Both positions are in world space and come from each body's own velocity, 1 m/s * 0.02 s.
    // Written in the wrong order, the parent's move would carry the already placed child along
    // with it.
    EXPECT_NEAR(TransformOf(child).GetPosition().y, 0.02f, 1e-5f);
    EXPECT_NEAR(parentTransform.GetPosition().x, 0.02f, 1e-5f);
}

TEST_F(PhysicsStepTest, ASleepingBodysTransformIsLeftAlone)
{
    Rigidbody& body = AddBox("sleeper", Vector3f(0.0f, 5.0f, 0.0f));
    body.SetInterpolation(kInterpolate);
    Steps(2);
    body.Sleep();
    // The marker is far from the body and is set without notification, so the body does not learn
    // of it. Any write-back from the body would replace it with a pose near (0, 5, 0) and show up
    // in the last check.
    const Vector3f marker(7.0f, 8.0f, 9.0f);
    TransformOf(body).SetPositionAndRotationSafeWithoutNotification(marker, Quaternionf::identity);
    // From here the calls that could write a pose run in turn: whole frames, one of them between
    // steps, then bare steps, the reset to the simulated pose and the per-frame update.
    WarmUp();
    Frame(100.03);
    Steps(3);
    manager->ResetInterpolatedTransformPosition();
    manager->Update();
    // Shows that the marker survived because the body slept through all of it.
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(TransformOf(body).GetPosition(), marker);
}

TEST_F(PhysicsStepTest, TheVelocityMessageGoesOnlyToObjectsThatReceiveIt)
{
    for (bool supports : {false, true})
    {
        // Set before the component is added, since the component's supported messages are derived
        // from this flag.
        VelocityListener::supports = supports;
        Rigidbody& body = AddBox(supports ? "receiver" : "deaf", Vector3f(0.0f, 5.0f, 0.0f));
        AddComponents(body.GetGameObject(), "VelocityListener", nullptr);
        auto& listener =
            *static_cast<VelocityListener*>(body.GetGameObject().QueryComponentExactTypeImplementation(VelocityListener::kClassID));
        Steps(1);
        if (!supports)
        {
            EXPECT_TRUE(listener.seen.empty());
            continue;
        }
        ASSERT_EQ(listener.seen.size(), 1u);
        // The message carries the velocity after the step, compared exactly. The check below on y
        // shows that gravity had acted, so that a message holding a zero vector could not pass.
        EXPECT_EQ(listener.seen[0], body.GetVelocity());
        EXPECT_LT(listener.seen[0].y, 0.0f);
    }
}

// Records where and when the scene's events arrive.
struct ThreadRecorder : PxSimulationEventCallback
{
    // Not owned, and read without a null check in Note, so it has to be set before the first event
    // arrives.
    const physx::testing::ScopedCallLog* log = nullptr;
    std::vector<std::thread::id> threads;
    std::vector<std::string> lastCall;
    void Note()
    {
        // Both vectors grow together: entry i of each describes the same event. The test for an
        // empty log is needed because back() on an empty vector is undefined.
        threads.push_back(std::this_thread::get_id());
        lastCall.push_back(log->Lines().empty() ? "" : log->Lines().back());
    }
    void onConstraintBreak(PxConstraintInfo*, PxU32) override { Note(); }
    void onWake(PxActor**, PxU32) override { Note(); }
    void onSleep(PxActor**, PxU32) override { Note(); }
    void onContact(const PxContactPairHeader&, const PxContactPair*, PxU32) override { Note(); }
    void onTrigger(PxTriggerPair*, PxU32) override { Note(); }
};

TEST_F(PhysicsStepTest, EventsReachTheMainThreadInsideFetchResultsWithWorkers)
{
    CreateJobSystem(3);
    AddGround();
    AddBox("box", Vector3f(0.0f, 1.5f, 0.0f));
    ThreadRecorder recorder;
    recorder.log = callLog.get();
    GetDynamicsScene()->setSimulationEventCallback(&recorder);
    for (int i = 0; i < 20; ++i)
    {
        // Injected pairs give a known number of events: one contact and one trigger in each of 20
        // steps make the 40 expected below.
        physx::testing::InjectContact(*GetDynamicsScene(), PxContactPairHeader(), {PxContactPair()});
        physx::testing::InjectTrigger(*GetDynamicsScene(), PxTriggerPair());
        Steps(1);
    }
    // Stopped before the first fatal assertion, which would leave the test early and keep the
    // workers running into the next one.
    DestroyJobSystem();
    ASSERT_EQ(recorder.threads.size(), 40u);
    for (size_t i = 0; i < recorder.threads.size(); ++i)
    {
        EXPECT_EQ(recorder.threads[i], std::this_thread::get_id());
        // The newest kit call at the time of the event is fetchResults, so the callbacks run
        // inside it on the calling thread, not on a worker during the simulation.
        EXPECT_EQ(recorder.lastCall[i], "PxScene::fetchResults");
    }
}

TEST_F(PhysicsStepTest, TheSameSceneGivesBitIdenticalPosesWithAnyWorkerCount)
{
    std::vector<std::vector<float>> runs;
    // The run with 0 workers comes first and is the reference for the other two.
    for (int workers : {0, 1, 3})
    {
        CreateJobSystem(workers);
        AddGround();
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 8; ++i)
        {
            const float f = static_cast<float>(i);
            // Boxes of height 1 at a spacing of 1.05 start 0.05 apart, the lowest 0.1 above the
            // ground. The sideways shift and the spin make the pile uneven, so that many contacts
            // feed into the result.
            bodies.push_back(&AddBox("stacked", Vector3f(0.2f * f, 0.6f + 1.05f * f, 0.1f * f)));
            bodies.back()->SetAngularVelocity(Vector3f(0.3f * f, 0.0f, 0.1f));
        }
        Steps(120);
        std::vector<float> poses;
        for (Rigidbody* body : bodies)
        {
            const Vector3f p = TransformOf(*body).GetPosition();
            const Quaternionf q = TransformOf(*body).GetRotation();
            // Seven floats for each of 8 bodies, so a run is a row of 56 floats.
            poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            // The body may go at once: its pose is copied, its pointer is not used again, and no
            // step runs before the remaining poses are read.
            DestroyObjectHighLevel(&body->GetGameObject(), true);
        }
        runs.push_back(poses);
        DestroyJobSystem();
        // Only the ground is left: the next run starts in a new scene.
        PxActor* ground = nullptr;
        // The ground was added straight to the scene and belongs to no game object, so destroying
        // the bodies leaves it behind. The buffer takes one actor, which is enough for the one
        // static in the scene.
        GetDynamicsScene()->getActors(PxActorTypeSelectionFlag::eRIGID_STATIC, &ground, 1);
        ground->release();
        GlobalCallbacks::Get().didDestroyWorld.Invoke();
    }
    for (size_t run = 1; run < runs.size(); ++run)
    {
        ASSERT_EQ(runs[run].size(), runs[0].size());
        // Compares bits, not values: even 0.0 against -0.0 would count as a difference.
        EXPECT_EQ(std::memcmp(runs[run].data(), runs[0].data(), runs[0].size() * sizeof(float)), 0) << run;
    }
}

TEST_F(PhysicsStepTest, TooDeepBodiesShareTheLastListWithAMessage)
{
    // Nodes without a body are enough here, because AddBody is only asked to file them by depth.
    ListNode<Rigidbody> shallow(nullptr), deep(nullptr), deeper(nullptr);
    CapturedLog log;
    // Depth 62 still has its own list. Depth 63 is the first to log the message, and 100 lands in
    // the same list behind it, as the link from `deep` to `deeper` shows.
    manager->AddBody(62, shallow);
    EXPECT_FALSE(log.Contains("Too deep hierarchy"));
    manager->AddBody(63, deep);
    manager->AddBody(100, deeper);
    EXPECT_EQ(log.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"), 2u);
    EXPECT_EQ(deep.GetNext(), &deeper);
}

// ---- Interpolation ----

TEST(RigidbodyInterpolationMath, TheFractionIsClampedAndKeepsItsPrecisionAfterADay)
{
    struct Case
    {
        double now, last;
        float expected;
    };
    // The fraction is (now - last) / 0.02, held to 0..1. For example 0.03 - 0.02 gives 0.5, 0.07
    // gives 2.5 and is cut to 1, and 0.01 gives -0.5 and is raised to 0.
    const Case cases[] = {
        {0.02, 0.02, 0.0f}, {0.03, 0.02, 0.5f}, {0.04, 0.02, 1.0f}, {0.07, 0.02, 1.0f}, {0.01, 0.02, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(InterpolationFraction(c.now, c.last, 0.02f), c.expected, 1e-5f) << c.now;
    // A day into the game the fraction moves as evenly as in its first second.
    float previous = -1.0f;
    for (int ms = 0; ms < 20; ++ms)
    {
        const float early = InterpolationFraction(0.0 + ms * 0.001, 0.0, 0.02f);
        // Near 86400 neighbouring floats are 1/128 s apart, about 0.0078, so times narrowed to
        // float would make the fraction jump in a few coarse stairs. The difference has to be
        // taken in double first.
        const float late = InterpolationFraction(86400.0 + ms * 0.001, 86400.0, 0.02f);
        EXPECT_NEAR(late, early, 1e-4f) << ms;
        // Strict growth catches such stairs; `previous` starts at -1 so that the first fraction,
        // 0, passes.
        EXPECT_GT(late, previous) << ms;
        previous = late;
    }
    EXPECT_NEAR(InterpolationFraction(86400.013, 86400.0, 0.02f), 0.65f, 1e-4f);
}

TEST(RigidbodyInterpolationMath, ExtrapolatingWithoutAngularVelocityKeepsTheRotation)
{
    const Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.68f));
    const Quaternionf kept = ExtrapolatedRotation(Vector3f(0.0f, 0.0f, 0.0f), 0.013f, rotation);
    // The same bits, not just a near value: with no angular velocity the rotation must not even be
    // normalised again, or a resting body would drift in its last digits.
    EXPECT_EQ(std::memcmp(&kept, &rotation, sizeof(rotation)), 0);
    // Turning about y at pi rad/s for 0.5 s is a quarter turn.
    const Quaternionf turned = ExtrapolatedRotation(Vector3f(0.0f, 3.14159265f, 0.0f), 0.5f, Quaternionf::identity);
    // A quaternion holds half the angle: pi * 0.5 is a turn of pi / 2, so y and w are the sine and
    // cosine of pi / 4.
    EXPECT_NEAR(turned.y, std::sin(3.14159265f / 4.0f), 1e-5f);
    EXPECT_NEAR(turned.w, std::cos(3.14159265f / 4.0f), 1e-5f);
}

// A unit rotation `angle` radians away from `from` in the space of quaternions (their dot is
// cos angle), towards a direction drawn from the seed; made in double, then rounded.
Quaternionf RotationAway(const Quaternionf& from, double angle, uint32_t seed)
{
    double a[4] = {from.x, from.y, from.z, from.w};
    double u[4];
    for (double& c : u)
    {
        // A small generator in unsigned arithmetic, where overflow wraps by definition, so a seed
        // gives the same direction on any platform. The upper 24 bits divided by 2^24 fall in [0,
        // 1), shifted to [-0.5, 0.5).
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    }
    const double along = u[0] * a[0] + u[1] * a[1] + u[2] * a[2] + u[3] * a[3];
    double length = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        // Takes away the part of the draw that lies along `from`, which must have unit length for
        // this. What remains is perpendicular, so the cosine and sine mix below has unit length
        // and a dot of cos(angle) with `from`.
        u[i] -= along * a[i];
        length += u[i] * u[i];
    }
    length = std::sqrt(length);
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = a[i] * std::cos(angle) + u[i] / length * std::sin(angle);
    return Quaternionf(static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                       static_cast<float>(r[3]));
}

// The interpolation's rotation against Slerp itself: every pair from identical through the
// 0.95 threshold (on both sides) to opposite rotations, at fractions 0 to 1. Both are float
// evaluations of the same steps; they stay within 5e-7 (about four float steps at 1), where the
// two already differ from the exact arc by up to 3e-7.
TEST(RigidbodyInterpolationMath, TheRotationIsSlerpsWithinFourFloatSteps)
{
    const double threshold = std::acos(0.95);
    // The angles are in quaternion space, so the dot passes 0.95 at the threshold, changes sign
    // around pi / 2, and nears -1 at the end, where the two are almost negations of each other.
    const double angles[] = {0.0,    1e-7,   1e-5,   1e-3,   0.1,    threshold - 1e-6, threshold - 1e-7,
                             threshold, threshold + 1e-7, threshold + 1e-6, 0.5,  1.0,   1.5707963, 1.5707964,
                             2.0,    2.5,    3.0,    3.14059, 3.1415,  3.14159265};
    const float fractions[] = {0.0f, 1e-6f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f - 1e-6f, 1.0f};
    int compared = 0;
    int onArc = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        const Quaternionf from = Normalize(RotationAway(Quaternionf::identity, 0.37 * seed, seed * 7919u));
        for (const double angle : angles)
        {
            const Quaternionf to = RotationAway(from, angle, seed);
            onArc += std::fabs(Dot(from, to)) < 0.95f ? 1 : 0;
            for (const float f : fractions)
            {
                const Quaternionf expected = Slerp(from, to, f);
                // Compared component by component, so a result with the opposite sign fails
                // although it would mean the same rotation.
                const Quaternionf got = InterpolatedRotation(from, to, f);
                ASSERT_NEAR(got.x, expected.x, 5e-7f) << seed << " " << angle << " " << f;
                ASSERT_NEAR(got.y, expected.y, 5e-7f) << seed << " " << angle << " " << f;
                ASSERT_NEAR(got.z, expected.z, 5e-7f) << seed << " " << angle << " " << f;
                ASSERT_NEAR(got.w, expected.w, 5e-7f) << seed << " " << angle << " " << f;
                ++compared;
            }
        }
    }
    // 300 seeds, 20 angles and 9 fractions; the count must be changed together with the tables.
    EXPECT_EQ(compared, 300 * 20 * 9);
    // The angles 0.5, 1.0, the two at pi / 2, 2.0 and 2.5 are clearly on the arc, 6 for each seed.
    // More than 300 * 6 means that pairs just past the threshold took part too.
    EXPECT_GT(onArc, 300 * 6) << "both sides of the threshold are compared";
    // A rotation and its negation are one rotation: the blend stays on it.
    const Quaternionf q = Normalize(Quaternionf(0.3f, -0.5f, 0.1f, 0.8f));
    // Blending q and -q halfway without turning one of them round would give the zero quaternion.
    const Quaternionf same = InterpolatedRotation(q, -q, 0.5f);
    EXPECT_NEAR(std::fabs(Dot(same, q)), 1.0f, 1e-6f);
    // Not a number in, not a number out, as from Slerp.
    const Quaternionf broken = InterpolatedRotation(Quaternionf(NAN, 0.0f, 0.0f, 1.0f), q, 0.5f);
    EXPECT_TRUE(std::isnan(broken.x) && std::isnan(broken.w));
}

// The batched pass gives each body the bits of the one-body forms, whatever its place and
// whichever registers the processor lets it use: every count up to 45 (runs of groups of eight,
// groups of eight and four, the tail), arc and blend lanes mixed in one group, all-blend groups,
// and nothing written past the last body.
TEST(RigidbodyInterpolationMath, TheBatchGivesEachBodyTheOneBodyBits)
{
    // 45 is 5 * 8 + 4 + 1, so the largest count has groups of eight, a group of four and a tail of
    // one.
    constexpr size_t kMost = 45;
    std::vector<InterpolationPose> previous(kMost), current(kMost);
    for (size_t i = 0; i < kMost; ++i)
    {
        const float s = static_cast<float>(i);
        previous[i].position = Vector3f(s * 0.7f - 3.0f, 1.0f / (s + 1.0f), -s * s);
        current[i].position = previous[i].position + Vector3f(0.3f, -s * 0.01f, 2.5f);
        previous[i].rotation = Normalize(RotationAway(Quaternionf::identity, 0.9 * s, 11u + i));
        // These bodies turn far (the arc); bodies 7 and 38 turn to their own negation.
        const bool far = i == 3 || i == 4 || i == 9 || i == 15 || i == 20 || i == 26 || i == 33 || i == 44;
        // Far turns run from 1.16 to 1.98, where the dot stays within 0.4 of zero and takes the
        // arc. The near ones reach at most 0.002 * 44 = 0.088, and a negation has a dot of -1;
        // both take the blend.
        current[i].rotation = i == 7 || i == 38
                                  ? -previous[i].rotation
                                  : RotationAway(previous[i].rotation, far ? 1.1 + 0.02 * s : 0.002 * s, 97u + i);
    }
    // The call returns the earlier setting, which the last line of the test puts back.
    const bool wideBefore = AllowWideInterpolation(true);
    for (const bool wide : {true, false})
    {
        AllowWideInterpolation(wide);
        // Where the processor has the wide registers, allowing them takes them.
        EXPECT_EQ(WideInterpolation(), wide && ProcessorFeatures::HasAvx2());
        for (const float f : {0.0f, 0.3f, 0.65f, 1.0f})
        {
            for (size_t count = 0; count <= kMost; ++count)
            {
                // One pose more than asked for serves as a guard. The fill pattern makes a write
                // to it visible, also at count 0.
                std::vector<InterpolationPose> out(count + 1);
                std::memset(static_cast<void*>(out.data()), 0x5A, out.size() * sizeof(InterpolationPose));
                InterpolatePoses(previous.data(), current.data(), f, out.data(), count);
                for (size_t i = 0; i < count; ++i)
                {
                    InterpolationPose expected;
                    // The form of this sum matters: previous + (current - previous) * f is equal
                    // on paper but rounds differently, and the comparison below is of bits.
                    expected.position = current[i].position * f + previous[i].position * (1.0f - f);
                    expected.rotation = InterpolatedRotation(previous[i].rotation, current[i].rotation, f);
                    ASSERT_EQ(std::memcmp(&out[i], &expected, sizeof(expected)), 0)
                        << (wide ? "wide " : "narrow ") << f << " " << count << " " << i;
                }
                const unsigned char* after = reinterpret_cast<const unsigned char*>(&out[count]);
                for (size_t b = 0; b < sizeof(InterpolationPose); ++b)
                {
                    ASSERT_EQ(after[b], 0x5A) << "written past the last body: " << count << (wide ? " wide" : " narrow");
                }
            }
        }
    }
    AllowWideInterpolation(wideBefore);
}

// More interpolating bodies than one batch holds, each turning at its own rate: every body's
// transform between two steps is its own pose f of the way from the one before the step.
TEST_F(PhysicsStepTest, InterpolationBatchesGiveEveryBodyItsOwnPose)
{
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 150; ++i)
    {
        // 3 m between unit boxes keeps them from touching, so each body moves by its own
        // velocities alone.
        Rigidbody& body = AddBox("spinning", Vector3f(static_cast<float>(i) * 3.0f, 5.0f, 0.0f));
        // Bodies 17, 67 and 117 extrapolate. They sit among the others, so a batch that mixed up
        // its places would give a neighbour's pose.
        body.SetInterpolation(i % 50 == 17 ? kExtrapolate : kInterpolate);
        body.SetVelocity(Vector3f(0.0f, 0.01f * static_cast<float>(i), 0.0f));
        body.SetAngularVelocity(Vector3f(0.05f * static_cast<float>(i % 7), 0.03f * static_cast<float>(i), -1.0f));
        bodies.push_back(&body);
    }
    WarmUp();
    ASSERT_EQ(Frame(100.04), 1);
    ASSERT_EQ(Frame(100.053), 0);
    // Game time 0.053 with the last step at 0.04 gives 0.013 / 0.02 = 0.65, inside the bounds
    // asserted next.
    const float f = InterpolationFraction(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());
    ASSERT_GT(f, 0.5f);
    ASSERT_LT(f, 0.8f);
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        Rigidbody& body = *bodies[i];
        const Transform& transform = TransformOf(body);
        if (body.GetInterpolation() == kExtrapolate)
        {
            EXPECT_NE(transform.GetPosition(), body.GetPosition()) << i;
            continue;
        }
        // The info holds the pose from before the step and the body the one after it; the
        // transform must lie f of the way between them.
        const RigidbodyInterpolationInfo& info = *body.GetInterpolationInfo();
        const Vector3f position = body.GetPosition() * f + info.position * (1.0f - f);
        const Quaternionf rotation = InterpolatedRotation(info.rotation, body.GetRotation(), f);
        EXPECT_NEAR(Magnitude(transform.GetPosition() - position), 0.0f, 1e-5f) << i;
        EXPECT_NEAR(std::fabs(Dot(transform.GetRotation(), rotation)), 1.0f, 1e-6f) << i;
        // All bodies turn at about 1 rad/s or more, so at 0.65 at least 0.007 rad are still to go.
        // The cosine of half of that is about 6e-6 below 1, which a float can still tell apart.
        EXPECT_LT(std::fabs(Dot(transform.GetRotation(), body.GetRotation())), 1.0f)
            << "between the steps, not on the simulated pose: " << i;
    }
}

TEST_F(PhysicsStepTest, InterpolationShowsThePreviousPoseAtTheStepAndBlendsBetweenSteps)
{
    Rigidbody& body = Coasting(kInterpolate, Vector3f(1.0f, 0.0f, 0.0f));
    WarmUp();
    const float before = body.GetPosition().x;
    ASSERT_EQ(Frame(100.04), 1);
    // The frame is exactly at the last step: the previous pose.
    const float simulated = body.GetPosition().x;
    EXPECT_NEAR(simulated - before, 0.02f, 1e-5f);
    // At game time 0.04 the fraction is 0, so the transform trails the body by one whole step.
    EXPECT_NEAR(TransformOf(body).GetPosition().x, before, 1e-6f);
    ASSERT_EQ(Frame(100.05), 0);
    // Game time 0.05 is 0.01 past the step, half of 0.02, hence the midpoint.
    EXPECT_NEAR(TransformOf(body).GetPosition().x, before + 0.5f * (simulated - before), 1e-5f);
}

TEST_F(PhysicsStepTest, ExtrapolationRunsAheadOfTheSimulatedPose)
{
    Rigidbody& body = Coasting(kExtrapolate, Vector3f(2.0f, 0.0f, 0.0f));
    const Quaternionf rotation = body.GetRotation();
    WarmUp();
    ASSERT_EQ(Frame(100.04), 1);
    ASSERT_EQ(Frame(100.05), 0);
    // 0.01 s past the step at 2 m/s puts the transform 0.02 m ahead of the body, which itself does
    // not move between steps.
    EXPECT_NEAR(TransformOf(body).GetPosition().x, body.GetPosition().x + 2.0f * 0.01f, 1e-5f);
    EXPECT_EQ(TransformOf(body).GetRotation(), rotation);
}

TEST_F(PhysicsStepTest, AScriptSetPositionIsNotInterpolatedBeforeTheNextStep)
{
    Rigidbody& body = Coasting(kInterpolate, Vector3f(1.0f, 0.0f, 0.0f));
    WarmUp();
    ASSERT_EQ(Frame(100.04), 1);
    const Vector3f placed(-4.0f, 2.0f, 1.0f);
    // This setter notifies, so the body follows at once, and interpolation pauses until the next
    // step.
    TransformOf(body).SetPosition(placed);
    EXPECT_EQ(body.GetPosition(), placed);
    // Blending here would show a point between the old pose and the new one, dragging the object
    // through space it was moved across.
    ASSERT_EQ(Frame(100.05), 0);
    EXPECT_EQ(TransformOf(body).GetPosition(), placed);
    ASSERT_EQ(Frame(100.06), 1);
    ASSERT_EQ(Frame(100.07), 0);
    // The step at 100.06 gives a new pair of poses, so halfway to the next one the transform
    // trails the body again.
    EXPECT_NE(TransformOf(body).GetPosition(), body.GetPosition()) << "interpolating again";
}
} // namespace
} // namespace PhysicsStepTests
