// The particle system as scripts see it: the records' accessors, emission, bulk particle access
// bounded by the script's array, the walk over child systems, and what a script's bad values do.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Gradient.h"
#include "scripting-api/Particles/ParticleModules.h"
#include "scripting-api/Particles/ParticleSystem.h"
#include "scripting-api/Particles/Tests/ParticleScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ParticleSystemScriptTests
{
using OrvaneEngine::Color32;
using OrvaneEngine::Vector3;
using ScriptingApiTesting::ScriptExceptionRaisedBy;
using ScriptParticle = OrvaneEngine::Particle;
using ScriptSystem = OrvaneEngine::ParticleSystem;

// The fixture keeps this as a plain function pointer and installs it just around the base SetUp,
// clearing it straight afterwards. It must therefore stay a free function without state. Both
// classes are needed: the tests create systems by class name and also look up the renderer on the
// same object.
void RegisterParticleScriptTestClasses()
{
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

// Compares component by component with a tolerance of 0.001, because degree values pass through
// radians and back. An angle such as 30 may return with a small rounding error, which an exact
// comparison would reject.
void ExpectVector(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// Base of the tests that need live engine objects: it brings the script world, the two particle
// classes and a reset time manager with a fixed step of 0.02. Tests on plain records or values use
// TEST instead and skip that set-up.
class ParticleSystemScriptTest : public ParticleScriptFixture::TimedScriptingApiTest
{
protected:
    ParticleSystemScriptTest() : TimedScriptingApiTest(&RegisterParticleScriptTestClasses) {}

    // A stopped system without emission of its own or a shape, so only the script adds particles.
    static ::ParticleSystem& Stopped(Transform& transform)
    {
        ::ParticleSystem& ps = *transform.GetGameObject().QueryComponent<::ParticleSystem>();
        // The component was just produced by the test, so it is woken by hand before any other
        // call. Pausing and stopping come after that, which leaves a system that reports neither
        // playing nor alive until a script acts on it.
        ps.AwakeFromLoad(kDefaultAwakeFromLoad);
        ps.Pause();
        ps.Stop();
        ps.SetStartLifeTime(1.0f);
        // The limit is far above the largest emission here (25), so a count never falls short
        // because of it. The test of refused values also expects to read back exactly 1000, so
        // change both together.
        ps.SetMaxNumParticles(1000);
        ps.GetShapeModule().SetEnabled(false);
        return ps;
    }

    ::ParticleSystem& MakeSystem(const char* name, Transform* parent = nullptr)
    {
        // Stopped dereferences the component it looks up, so the object has to be made with the
        // ParticleSystem class name. A bare transform must not be passed to it.
        return Stopped(ObjectModelTesting::MakeTransform(name, parent, "ParticleSystem"));
    }

    // The first argument is the life that remains, the second the whole life: Record(3, 4) is a
    // particle a quarter of the way through. Velocity, rotation and seed are not set here, so a
    // test that depends on one of them sets it itself.
    static ScriptParticle Record(float lifetime, float startLifetime, float x = 0.0f)
    {
        ScriptParticle particle;
        particle.set_position(Vector3(x, 0, 0));
        particle.set_axisOfRotation(Vector3(0, 1, 0));
        particle.set_startSize(1.0f);
        particle.set_startColor(Color32(255, 255, 255, 255));
        particle.set_lifetime(lifetime);
        particle.set_startLifetime(startLifetime);
        return particle;
    }

    // Copies the particles out through a temporary managed array of the given capacity. The result
    // has as many elements as GetParticles reported, not as many as the array holds, so its size
    // can be checked as the particle count. Pass a capacity above the expected count if a surplus
    // particle should show up.
    static std::vector<ScriptParticle> Read(const ScriptSystem& system, size_t capacity)
    {
        ScriptRef<MonoArray> array = ScriptParticle::NewArray(capacity);
        const int n = system.GetParticles(array.Get());
        const ScriptParticle* elements = OrvaneEngine::ParticleElements(array.Get());
        // The copy is made while the array reference is still in scope; the element pointer must
        // not outlive it.
        return std::vector<ScriptParticle>(elements, elements + n);
    }
};

TEST(ParticleRecordTest, DegreeAccessorsAndTheSeedsFloatView)
{
    ScriptParticle particle;
    particle.set_rotation3D(Vector3(10, 20, 30));
    // Setting the single angle replaces the whole rotation: (10, 20, 30) becomes (0, 0, 90), with
    // x and y dropped.
    particle.set_rotation(90);
    ExpectVector(particle.get_rotation3D(), Vector3(0, 0, 90));
    EXPECT_NEAR(particle.m_RotationRadians.z, 1.5707963f, 1e-6f) << "kept in radians";

    particle.set_angularVelocity3D(Vector3(10, 20, 30));
    // Unlike the single rotation, the single angular velocity writes z alone, so x = 10 and y = 20
    // survive. The two setters look alike but must not be made to share one rule.
    particle.set_angularVelocity(90);
    ExpectVector(particle.get_angularVelocity3D(), Vector3(10, 20, 90));

    // Seed and random value are two views of the same 32 bits, with no numeric conversion between
    // them. 1065353216 is 0x3F800000, the bit pattern of 1.0f, and storing 2.0f reads back as the
    // seed 0x40000000.
    particle.set_randomSeed(1065353216u);
    EXPECT_EQ(particle.get_randomValue(), 1.0f);
    particle.set_randomValue(2.0f);
    EXPECT_EQ(particle.get_randomSeed(), 0x40000000u);

    // Size and colour are other names for the start size and start colour: a write through one
    // name is read through the other.
    particle.set_size(3.0f);
    EXPECT_EQ(particle.get_startSize(), 3.0f);
    particle.set_color(Color32(1, 2, 3, 4));
    EXPECT_EQ(particle.get_startColor().b, 3);
}

TEST(ParticleRecordTest, EmitParamsSettersSetTheirFlagAndResetsKeepTheValue)
{
    OrvaneEngine::EmitParams params;
    // A fresh parameter block has its flags down, so the system's own settings apply until a
    // setter raises the flag for its value.
    EXPECT_FALSE(params.m_PositionSet || params.m_StartSizeSet || params.m_StartLifetimeSet) << "overrides nothing";
    params.set_startSize(4.0f);
    EXPECT_TRUE(params.m_StartSizeSet);
    // Reset lowers the flag and leaves the stored 4.0 in place. Whoever consumes the block must
    // look at the flag first, since the value alone does not tell whether it is meant to be used.
    params.ResetStartSize();
    EXPECT_FALSE(params.m_StartSizeSet);
    EXPECT_EQ(params.get_startSize(), 4.0f);
    // The vector setter and the single-angle getter work on the same rotation, so z = 45 comes
    // back from get_rotation, even after the reset. The comparison is a near one because the angle
    // is converted on the way.
    params.set_rotation3D(Vector3(0, 0, 45));
    params.set_angularVelocity(30);
    EXPECT_TRUE(params.m_RotationSet && params.m_AngularVelocitySet);
    params.ResetRotation();
    EXPECT_FALSE(params.m_RotationSet);
    EXPECT_NEAR(params.get_rotation(), 45.0f, 1e-3f);
}

TEST_F(ParticleSystemScriptTest, EmitWithValuesMakesOneParticleOfSeedFive)
{
    ScriptSystem system = ScriptSystem::From(&MakeSystem("ps"));
    // The arguments are position, velocity, size, lifetime and colour, in that order. Size 2 and
    // lifetime 3 differ on purpose, so swapping them would fail the checks below.
    system.Emit(Vector3(1, 2, 3), Vector3(0, 1, 0), 2.0f, 3.0f, Color32(10, 20, 30, 40));
    // Room for four, although one particle is expected, so a second one would be seen and not cut
    // off by the array.
    const std::vector<ScriptParticle> particles = Read(system, 4);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0].get_randomSeed(), 5u);
    // No simulation step has run, so the remaining life still equals the start life. Both are the
    // 3.0 passed in, not the 1.0 start lifetime set on the system.
    EXPECT_EQ(particles[0].get_lifetime(), 3.0f);
    EXPECT_EQ(particles[0].get_startLifetime(), 3.0f);
    EXPECT_EQ(particles[0].get_startSize(), 2.0f);
    ExpectVector(particles[0].get_position(), Vector3(1, 2, 3));
    EXPECT_EQ(particles[0].get_startColor().g, 20);
}

TEST_F(ParticleSystemScriptTest, GetParticlesIsBoundedByTheArrayAndLeavesTheRestUntouched)
{
    ScriptSystem system = ScriptSystem::From(&MakeSystem("ps"));
    system.Emit(25);
    ASSERT_EQ(system.get_particleCount(), 25);

    // With 25 live particles the cases cover an array that is too short (10 of 25 copied), one
    // with room to spare (all 25 copied) and an empty one (nothing copied).
    struct Case
    {
        size_t arrayLength;
        int expected;
    };
    for (const Case& c : {Case{10, 10}, Case{50, 25}, Case{0, 0}})
    {
        ScriptRef<MonoArray> array = ScriptParticle::NewArray(c.arrayLength);
        ScriptParticle* elements = OrvaneEngine::ParticleElements(array.Get());
        // A marker seed is put in each element before the call so that a write past the returned
        // count can be noticed. For the array of 50, elements 25 to 49 must still carry it
        // afterwards.
        for (size_t i = 0; i < c.arrayLength; ++i)
            elements[i].set_randomSeed(0xfeedu);
        EXPECT_EQ(system.GetParticles(array.Get()), c.expected) << c.arrayLength;
        for (size_t i = static_cast<size_t>(c.expected); i < c.arrayLength; ++i)
            EXPECT_EQ(elements[i].get_randomSeed(), 0xfeedu) << "element " << i << " of " << c.arrayLength;
    }
    EXPECT_EQ(system.GetParticles(nullptr), 0) << "a null array counts as empty";
}

TEST_F(ParticleSystemScriptTest, SetParticlesTakesItsCountFromTheSizeOrTheArray)
{
    ScriptSystem system = ScriptSystem::From(&MakeSystem("ps"));
    ScriptRef<MonoArray> array = ScriptParticle::NewArray(6);
    ScriptParticle* elements = OrvaneEngine::ParticleElements(array.Get());
    // The x position numbers the records from 0 to 5, and all six have 1 of 2 units of life left,
    // except for the element changed next.
    for (int i = 0; i < 6; ++i)
        elements[i] = Record(1.0f, 2.0f, static_cast<float>(i));
    elements[1].set_lifetime(5.0f); // more than its start lifetime

    struct Case
    {
        int size;
        int expected;
    };
    // A negative size means the whole array, and a size above the length is cut to it, so -1 and
    // 100 both give 6. The smallest int is included because it has no positive counterpart, so
    // code that negates the size would overflow. Every call replaces the previous particles: the
    // count goes from 6 to 3, back to 6, to 0 and to 6 again.
    for (const Case& c : {Case{-1, 6}, Case{3, 3}, Case{100, 6}, Case{0, 0}, Case{std::numeric_limits<int>::min(), 6}})
    {
        system.SetParticles(array.Get(), c.size);
        EXPECT_EQ(system.get_particleCount(), c.expected) << "size " << c.size;
    }
    // A size of 2 still takes in element 1, the one with 5 units remaining out of 2, so the clamp
    // becomes visible in what is read back.
    system.SetParticles(array.Get(), 2);
    const std::vector<ScriptParticle> back = Read(system, 6);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].get_lifetime(), 2.0f) << "clamped to the start lifetime";
    EXPECT_EQ(back[1].get_startLifetime(), 2.0f);
    system.SetParticles(nullptr, 4);
    EXPECT_EQ(system.get_particleCount(), 0) << "a null array counts as empty";
}

TEST_F(ParticleSystemScriptTest, RecordsAndValuesThatAreNotFiniteAreRefusedWithALogLine)
{
    ::ParticleSystem& native = MakeSystem("ps");
    ScriptSystem system = ScriptSystem::From(&native);
    ScriptRef<MonoArray> array = ScriptParticle::NewArray(3);
    ScriptParticle* elements = OrvaneEngine::ParticleElements(array.Get());
    for (int i = 0; i < 3; ++i)
        elements[i] = Record(1.0f, 1.0f);
    // Three good particles are the baseline. The refusals below are judged by this count staying
    // at 3, so this call must succeed before the loop starts.
    system.SetParticles(array.Get(), -1);
    ASSERT_EQ(system.get_particleCount(), 3);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        // These are plain function pointers, so the lambdas cannot capture anything. NaN and
        // infinity are passed in as arguments for that reason, and each lambda names just the one
        // it uses.
        void (*spoil)(ScriptParticle&, float, float);
    };
    const Case cases[] = {
        {"NaN position", [](ScriptParticle& p, float n, float) { p.set_position(Vector3(n, 0, 0)); }},
        {"infinite velocity", [](ScriptParticle& p, float, float i) { p.set_velocity(Vector3(0, i, 0)); }},
        {"NaN lifetime", [](ScriptParticle& p, float n, float) { p.set_lifetime(n); }},
        {"infinite start lifetime", [](ScriptParticle& p, float, float i) { p.set_startLifetime(i); }},
        {"infinite size", [](ScriptParticle& p, float, float i) { p.set_startSize(-i); }},
    };
    for (const Case& c : cases)
    {
        // The bad record sits at index 1 behind a good one. An implementation that stopped at the
        // bad record would leave one particle, and one that skipped the check would leave two; a
        // count of 3 shows that the whole array was refused before anything was replaced.
        ScriptRef<MonoArray> bad = ScriptParticle::NewArray(2);
        ScriptParticle* records = OrvaneEngine::ParticleElements(bad.Get());
        records[0] = Record(1.0f, 1.0f);
        records[1] = Record(1.0f, 1.0f);
        c.spoil(records[1], nan, inf);
        // The log is captured anew for each case, so a line from an earlier case cannot satisfy
        // the check for this one.
        CapturedLog log;
        system.SetParticles(bad.Get(), -1);
        EXPECT_EQ(system.get_particleCount(), 3) << c.what << ": the particles are left as they were";
        EXPECT_TRUE(log.Contains("particle 1 has a value that is not a finite number")) << c.what;
        // The same spoiled record is also refused when it is emitted alone, not just as part of an
        // array.
        system.Emit(records[1]);
        EXPECT_EQ(system.get_particleCount(), 3) << c.what << " emitted";
    }

    CapturedLog log;
    // These setters and calls return normally with bad input: the old state stays and, for the
    // last three, a log line is checked. No script exception is expected here.
    system.set_emissionRate(nan);
    system.set_startSpeed(inf);
    system.Simulate(nan);
    system.Emit(-5);
    system.set_maxParticles(-1);
    EXPECT_EQ(system.get_particleCount(), 3);
    // This is the limit from Stopped, so the negative value was dropped and not clamped to zero.
    EXPECT_EQ(system.get_maxParticles(), 1000);
    EXPECT_TRUE(std::isfinite(system.get_emissionRate()));
    EXPECT_TRUE(std::isfinite(system.get_startSpeed()));
    EXPECT_TRUE(log.Contains("a negative emit count was refused"));
    EXPECT_TRUE(log.Contains("a negative particle limit was refused"));
    EXPECT_TRUE(log.Contains("a simulation time that is not a finite number was refused"));

    // With its flag up, the NaN position makes the whole emission fail, so none of the four
    // particles is added.
    OrvaneEngine::EmitParams params;
    params.set_position(Vector3(0, nan, 0));
    system.Emit(params, 4);
    EXPECT_EQ(system.get_particleCount(), 3);
    // The reset lowers the flag but the NaN stays stored in the block. The check therefore has to
    // look at values whose flag is up, and the emission now succeeds: 3 + 4 = 7.
    params.ResetPosition();
    system.Emit(params, 4);
    EXPECT_EQ(system.get_particleCount(), 7) << "an unset NaN position is not used";
}

TEST_F(ParticleSystemScriptTest, TheWalkDescendsOnlyThroughChildrenThatCarryASystem)
{
    // parent (system) -> child (system) -> grandchild (system); parent -> bare -> hidden (system).
    ::ParticleSystem& parent = MakeSystem("parent");
    Transform& parentTransform = parent.GetGameObject().GetComponentTransform();
    ::ParticleSystem& child = MakeSystem("child", &parentTransform);
    ::ParticleSystem& grandchild = MakeSystem("grandchild", &child.GetGameObject().GetComponentTransform());
    // This object has a transform but no particle system, which breaks the chain between parent
    // and hidden. The walk has to stop here even though there is a system further down.
    Transform& bare = ObjectModelTesting::MakeTransform("bare", &parentTransform);
    ::ParticleSystem& hidden = MakeSystem("hidden", &bare);
    ScriptSystem system = ScriptSystem::From(&parent);

    // All systems are stopped and empty, so a later true can come only from the particle that is
    // emitted next.
    EXPECT_FALSE(system.IsAlive(true));
    ScriptSystem::From(&grandchild).Emit(1);
    EXPECT_TRUE(system.IsAlive(true)) << "alive through the grandchild";
    EXPECT_FALSE(system.IsAlive(false));
    // After this emission and the clear that follows, the sole remaining particle belongs to
    // hidden. If the walk passed through the bare object, IsAlive would return true.
    ScriptSystem::From(&hidden).Emit(1);
    ScriptSystem::From(&grandchild).Clear(false);
    EXPECT_FALSE(system.IsAlive()) << "the system below a child without one is not visited";
    ScriptSystem::From(&hidden).Clear();

    system.Play(false);
    EXPECT_TRUE(parent.IsPlaying());
    EXPECT_FALSE(child.IsPlaying()) << "Play(false) affects the receiver only";
    // Everything is stopped again first, so the next Play starts from a known state and a playing
    // child must be its doing. Without an argument, Play includes the children.
    system.Stop();
    system.Play();
    EXPECT_TRUE(child.IsPlaying() && grandchild.IsPlaying());
    EXPECT_FALSE(hidden.IsPlaying());
    system.Pause();
    EXPECT_TRUE(parent.IsPaused() && grandchild.IsPaused());
    EXPECT_FALSE(hidden.IsPaused());
}

// A script on a system's object that hears its collision messages and does what its hook says.
struct CollisionScript : OrvaneEngine::MonoBehaviour
{
    void OnParticleCollision(MonoObject*)
    {
        // The hook is moved out and cleared before it is called, so it runs at most once. The
        // callable then lives in a temporary and not in this object, which matters because the
        // hook may destroy the script it was called from. A message without a hook does nothing.
        if (hook)
            std::exchange(hook, nullptr)();
    }
    // The hooks capture locals of the test by reference, so they must run before the scope that
    // set them ends.
    std::function<void()> hook;
};

// Simulate sends the step's collision messages: a script that destroys the system walked, or the
// parent whose children the walk goes through, ends the walk with the null-reference exception a
// destroyed system raises, and nothing reads what went.
TEST_F(ParticleSystemScriptTest, ASimulateWalkWhoseSystemsAScriptDestroysRaisesAndReadsNothingFreed)
{
    // The managed class is built once and shared by both rounds. It binds the C++ struct and its
    // message method to a script type derived from MonoBehaviour.
    MonoClass* scriptClass = ManagedClassBuilder(m_TestImage, "Tests", "CollisionScript")
                                 .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                                 .CppType<CollisionScript>()
                                 .Method<&CollisionScript::OnParticleCollision>("OnParticleCollision");
    // Puts a script on the system's object and returns its C++ instance, so the caller can set the
    // hook. The script type is assigned and the component is added to the object before it is
    // woken, and the instance is fetched last.
    const auto attach = [&](::ParticleSystem& system) -> CollisionScript&
    {
        auto* behaviour = static_cast<::MonoBehaviour*>(
            ::Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(PPtr<::MonoScript>(CreateMonoScriptFromScriptingType(scriptClass)));
        Orvane::GameObject::AddComponentInternal(system.GetGameObject(), behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        // The system has to be told to send collision messages, otherwise the queued event would
        // not reach the script and the hook would not run.
        system.GetCollisionModule().SetCollisionMessages(true);
        return *static_cast<CollisionScript*>(behaviour->GetInstance());
    };
    // One collision of the system with the wall, sent by its next step.
    Transform& wall = ObjectModelTesting::MakeTransform("wall");
    // The event is added straight to the particle data, so no physics world or real contact is
    // needed. It has to be queued before Simulate, whose step delivers it.
    const auto collides = [&](::ParticleSystem& system)
    {
        ParticleCollisionEvent event{};
        event.receiverInstanceID = wall.GetInstanceID();
        system.GetParticles().collisionEvents.AddEvent(event);
    };
    // In the first round the parent dies during its own step. In the second the parent's step is
    // already done and it dies while its child is being stepped, so the walk has to notice that
    // the object whose children it goes through has vanished.
    for (const bool byChild : {false, true})
    {
        SCOPED_TRACE(byChild ? "the child's script destroys the parent" : "the parent's script destroys it");
        ::ParticleSystem& parent = MakeSystem("parent");
        ::ParticleSystem& child = MakeSystem("child", &parent.GetGameObject().GetComponentTransform());
        // The grandchild gives the walk something more to visit after the child, so continuing
        // past the destroyed parent would have an effect.
        MakeSystem("grandchild", &child.GetGameObject().GetComponentTransform());
        CollisionScript& script = attach(byChild ? child : parent);
        collides(byChild ? child : parent);
        // The ID is kept instead of the reference, because the native object is gone by the time
        // the final check runs. Looking up an ID is still valid then; touching the parent
        // reference would not be.
        const int parentObject = parent.GetGameObject().GetInstanceID();
        script.hook = [&] { DestroyObjectHighLevel(Object::IDToPointer(parentObject)); };
        ScriptSystem system = ScriptSystem::From(&parent);
        const std::string raised = ScriptExceptionRaisedBy([&] { system.Simulate(0.02f, true, false); });
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the text begins with the exception name. The rest of the message is free to change.
        EXPECT_EQ(raised.rfind("NullReferenceException", 0), 0u) << raised;
        // A null lookup shows that the hook really ran, so the exception was raised for the
        // intended reason.
        EXPECT_EQ(Object::IDToPointer(parentObject), nullptr);
    }
}

TEST_F(ParticleSystemScriptTest, ADeadSystemRaisesBeforeAnyChildIsVisited)
{
    ::ParticleSystem& parent = MakeSystem("parent");
    ::ParticleSystem& child = MakeSystem("child", &parent.GetGameObject().GetComponentTransform());
    ScriptSystem system = ScriptSystem::From(&parent);
    // This destroys the component alone and not its game object, so the child object stays alive
    // and its state can still be read below.
    DestroyObjectHighLevel(&parent);
    const std::string raised = ScriptExceptionRaisedBy([&] { system.Play(); });
    EXPECT_EQ(raised.rfind("NullReferenceException", 0), 0u) << raised;
    // The receiver is checked before the walk begins: a dead parent must not start its children
    // and then raise.
    EXPECT_FALSE(child.IsPlaying());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { system.get_particleCount(); }).rfind("NullReferenceException", 0), 0u);
    // A default-constructed reference never had a system behind it and raises the same exception
    // as one whose system was destroyed.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { ScriptSystem().Emit(1); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(ParticleSystemScriptTest, PropertiesReachTheNativeSystem)
{
    ::ParticleSystem& native = MakeSystem("ps");
    ScriptSystem system = ScriptSystem::From(&native);
    // The start rotation of a system is passed in radians, whereas the rotation of a particle
    // record is passed in degrees. Mixing up the two conventions would show as 1.5 being
    // converted.
    system.set_startRotation3D(Vector3(0.5f, 1.0f, 1.5f));
    ExpectVector(system.get_startRotation3D(), Vector3(0.5f, 1.0f, 1.5f));
    EXPECT_EQ(native.GetStartRotation3D().z, 1.5f) << "stored in radians, unconverted";
    system.set_startColor(OrvaneEngine::Color(1.0f, 0.5f, 0.25f, 1.0f));
    // The start colour is kept in 8 bits a channel: 0.5 comes back as 128/255.
    EXPECT_FLOAT_EQ(native.GetStartColor().g, 128.0f / 255.0f);
    // 0.25 becomes 63.75 of 255, which is rounded up to 64, so the value read back is slightly
    // above the one written.
    EXPECT_FLOAT_EQ(system.get_startColor().b, 64.0f / 255.0f);
    system.set_simulationSpace(1);
    EXPECT_EQ(native.GetSimulationSpace(), 1);
    system.set_randomSeed(77u);
    EXPECT_EQ(system.get_randomSeed(), 77u);
}

TEST_F(ParticleSystemScriptTest, CollisionEventsAndTheirColliders)
{
    ::ParticleSystem& native = MakeSystem("ps");
    ScriptSystem system = ScriptSystem::From(&native);
    // Nothing has collided yet, so both the suggested array size and the number of events copied
    // are 0, even though the array has room for four.
    EXPECT_EQ(system.GetSafeCollisionEventSize(), 0);
    Transform& wall = ObjectModelTesting::MakeTransform("wall");
    ScriptRef<MonoArray> events = OrvaneEngine::ParticleCollisionEvent::NewArray(4);
    EXPECT_EQ(system.GetCollisionEvents(OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(
                                            Scripting::ScriptingWrapperFor(&wall.GetGameObject()))),
                                        events.Get()),
              0);
    // An empty object reference raises. It is not treated as an object without events, which would
    // give 0 as above.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { system.GetCollisionEvents(OrvaneEngine::GameObjectRef(), events.Get()); })
                  .rfind("NullReferenceException", 0),
              0u);

    OrvaneEngine::ParticleCollisionEvent event;
    // An event stores just an instance ID and looks the object up on each call. Here the ID is
    // that of a component, so both getters find something.
    event.m_ColliderInstanceID = wall.GetInstanceID();
    EXPECT_NE(event.get_collider(), nullptr);
    EXPECT_NE(event.get_colliderComponent(), nullptr);
    event.m_ColliderInstanceID = wall.GetGameObject().GetInstanceID();
    EXPECT_NE(event.get_collider(), nullptr);
    EXPECT_EQ(event.get_colliderComponent(), nullptr) << "a game object is no component";
    // The event still holds the ID of the game object just destroyed. The lookup now finds nothing
    // and gives null, with no stale pointer involved.
    DestroyObjectHighLevel(&wall.GetGameObject());
    EXPECT_EQ(event.get_collider(), nullptr) << "the object is gone";
}

// A script adding a particle system gets the renderer that draws it with it, without a material.
TEST_F(ParticleSystemScriptTest, AScriptAddingASystemGetsItsRenderer)
{
    // The object starts without a particle system, since the point is what the script's own
    // AddComponent brings along.
    Transform& transform = ObjectModelTesting::MakeTransform("ps");
    const OrvaneEngine::GameObjectRef go(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&transform.GetGameObject())));
    ASSERT_TRUE(go.AddComponent("ParticleSystem"));
    const OrvaneEngine::ObjectRef<> renderer = go.GetComponent("ParticleSystemRenderer");
    ASSERT_TRUE(renderer) << "no renderer came with the system";
    const auto* native = static_cast<const ::ParticleSystemRenderer*>(renderer.GetCachedPtr());
    EXPECT_EQ(native, transform.GetGameObject().QueryComponent<::ParticleSystemRenderer>());
    // There is one material slot and it is empty: the slot exists from the start, so code that
    // draws must cope with a null material in it.
    EXPECT_EQ(native->GetMaterialCount(), 1);
    EXPECT_TRUE(native->GetMaterial(0).IsNull());
}

TEST_F(ParticleSystemScriptTest, TheRendererFaceReadsAndWritesItsSettings)
{
    // Making the object by the ParticleSystem class name also gives it a renderer, which the
    // lookup below depends on. The system is not touched here, so it needs no stopping.
    Transform& transform = ObjectModelTesting::MakeTransform("ps", nullptr, "ParticleSystem");
    ::ParticleSystemRenderer& native = *transform.GetGameObject().QueryComponent<::ParticleSystemRenderer>();
    OrvaneEngine::ParticleSystemRenderer renderer = OrvaneEngine::ParticleSystemRenderer::From(&native);
    renderer.set_pivot(Vector3(1, 2, 3));
    ExpectVector(renderer.get_pivot(), Vector3(1, 2, 3));
    renderer.set_renderMode(3);
    EXPECT_EQ(native.GetRenderMode(), 3);
    renderer.set_maxParticleSize(0.25f);
    EXPECT_EQ(native.GetMaxParticleSize(), 0.25f);
    // A default-constructed script mesh already has a native mesh behind it, as the non-zero
    // instance ID below shows. Wrapping nullptr instead gives an empty reference, which clears the
    // slot.
    const OrvaneEngine::Mesh mesh;
    renderer.set_mesh(mesh);
    // The getter returns the very wrapper that was set, not a second one for the same native mesh,
    // so a script can compare the two by identity.
    EXPECT_EQ(renderer.get_mesh().GetWrapper(), mesh.GetWrapper());
    EXPECT_NE(native.GetMesh(0).GetInstanceID(), 0);
    renderer.set_mesh(OrvaneEngine::Mesh(nullptr));
    EXPECT_EQ(native.GetMesh(0).GetInstanceID(), 0);
    EXPECT_FALSE(renderer.get_mesh());
    DestroyObjectHighLevel(&native);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { renderer.get_lengthScale(); }).rfind("NullReferenceException", 0), 0u);
}

// ---- curve, colour and burst values; the module structs ----
using OrvaneEngine::Burst;
using OrvaneEngine::ParticleSystemCurveMode;
using OrvaneEngine::ParticleSystemGradientMode;
using ScriptColor = OrvaneEngine::Color;
using ScriptCurve = OrvaneEngine::MinMaxCurve;
using ScriptGradient = OrvaneEngine::MinMaxGradient;

// True only when the text starts with the exception name; an empty string gives false. The check
// therefore also fails when a different exception was raised.
bool IsNullReference(const std::string& raised)
{
    return raised.rfind("NullReferenceException", 0) == 0;
}

TEST(ParticleValueTest, ConstructorsSetTheirModeAndFields)
{
    const ScriptCurve zero;
    EXPECT_EQ(zero.get_mode(), ParticleSystemCurveMode::Constant);
    EXPECT_EQ(zero.get_constantMax(), 0.0f);
    // The lower constant comes first. Negative values are kept as given, with no sorting or
    // absolute value.
    const ScriptCurve range(-3.0f, -1.0f);
    EXPECT_EQ(range.get_mode(), ParticleSystemCurveMode::TwoConstants);
    EXPECT_EQ(range.get_constantMin(), -3.0f);
    EXPECT_EQ(range.get_constantMax(), -1.0f);
    // A single colour goes into the max field. The min field keeps its own default, whose alpha is
    // 1, while the default-constructed gradient below has alpha 0 in its max colour.
    const ScriptGradient one(ScriptColor(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(one.get_mode(), ParticleSystemGradientMode::Color);
    EXPECT_EQ(one.get_colorMax().g, 0.4f);
    EXPECT_EQ(one.get_colorMin().a, 1.0f) << "the unused colour is opaque black";
    EXPECT_EQ(ScriptGradient().get_colorMax().a, 0.0f) << "an all-zero record is colour (0, 0, 0, 0)";
    // One count fills both ends of the range; with two counts the first is the minimum and the
    // second the maximum.
    const Burst burst(1.5f, 10);
    EXPECT_EQ(burst.get_minCount(), 10);
    EXPECT_EQ(burst.get_maxCount(), 10);
    EXPECT_EQ(Burst(2.0f, 3, 7).get_maxCount(), 7);
}

TEST_F(ParticleSystemScriptTest, CurvesReadBackAsTheModuleStoresThem)
{
    ScriptSystem system = ScriptSystem::From(&MakeSystem("ps"));
    // The module value is const, yet its setters work: it refers to the system's module and does
    // not hold the settings itself. Copying it gives a second view of the same module.
    const auto size = system.get_sizeOverLifetime();
    struct Case
    {
        ScriptCurve written;
        ParticleSystemCurveMode mode;
        float min, max;
    };
    // The comparisons below allow for a small rounding error. A range that is negative at both
    // ends must come back with its signs and order intact, and a single constant of 4 comes back
    // as max 4 with min 0.
    const Case cases[] = {
        {ScriptCurve(2.0f, 5.0f), ParticleSystemCurveMode::TwoConstants, 2.0f, 5.0f},
        {ScriptCurve(-3.0f, -1.0f), ParticleSystemCurveMode::TwoConstants, -3.0f, -1.0f}, // scalar 0.001
        {ScriptCurve(4.0f), ParticleSystemCurveMode::Constant, 0.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        size.set_size(c.written);
        const ScriptCurve read = size.get_size();
        EXPECT_EQ(read.get_mode(), c.mode);
        EXPECT_NEAR(read.get_constantMin(), c.min, 1e-5f);
        EXPECT_NEAR(read.get_constantMax(), c.max, 1e-5f);
    }
    auto curve = OrvaneEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    // The native side receives the scalar 2 and both keys of the curve, so writing a curve works
    // in full. Only reading it back is limited, as shown next.
    size.set_size(ScriptCurve(2.0f, curve));
    EXPECT_EQ(system.Native().GetSizeModule().GetCurve().GetScalar(), 2.0f);
    EXPECT_EQ(system.Native().GetSizeModule().GetCurve().GetEditorCurves().max.GetKeyCount(), 2);
    // The log is captured after the writes, so the single line counted below must come from the
    // one read.
    CapturedLog log;
    // Of a setting in curve mode just the mode comes back. The curve is empty, and the constant
    // and the scalar read as 0, although the native scalar is 2. Writing this value back would not
    // restore the setting.
    const ScriptCurve read = size.get_size();
    EXPECT_EQ(read.get_mode(), ParticleSystemCurveMode::Curve);
    EXPECT_FALSE(read.get_curveMax());
    EXPECT_EQ(read.get_constantMax(), 0.0f);
    EXPECT_EQ(read.get_curveScalar(), 0.0f);
    EXPECT_EQ(log.Count("Reading particle curves from script is unsupported"), 1u);
}

TEST_F(ParticleSystemScriptTest, AModeWhoseCurveOrGradientIsMissingIsRefusedNamingTheSetting)
{
    ScriptSystem system = ScriptSystem::From(&MakeSystem("ps"));
    // A known good setting comes first, so a refused write can be told from an accepted one: the
    // scalar must remain 3 and must not become the 2 tried below.
    system.get_sizeOverLifetime().set_size(ScriptCurve(3.0f));
    // The flag is lowered after that valid write and before the bad ones, since accepted writes
    // can raise it. If it is up at the end, a refused write touched the system.
    system.Native().GetState().invalidateProcedural = false;
    CapturedLog log;
    ScriptCurve missing(2.0f, ScriptRef<OrvaneEngine::AnimationCurve>());
    system.get_sizeOverLifetime().set_size(missing);
    auto curve = OrvaneEngine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    // Two curves are needed here and just the second is missing. One valid curve is not enough to
    // have the value accepted.
    system.get_limitVelocityOverLifetime().set_limitY(ScriptCurve(1.0f, curve, nullptr));
    ScriptCurve unknown(1.0f);
    // The cast makes a mode outside the enum's known values, as a script could do with an integer.
    // The number has to be turned down by name, not used to pick a branch.
    unknown.set_mode(static_cast<ParticleSystemCurveMode>(7));
    system.get_rotationOverLifetime().set_z(unknown);
    system.get_colorOverLifetime().set_color(ScriptGradient(ScriptRef<OrvaneEngine::Gradient>(), nullptr));
    system.get_colorBySpeed().set_color(ScriptGradient(ScriptColor(NAN, 0, 0, 1)));
    // Each message names module and property, so a script author can find the wrong assignment.
    // Counting exactly one also shows that a refusal is not logged twice.
    EXPECT_EQ(log.Count("SizeOverLifetimeModule.size: the mode needs a curve"), 1u);
    EXPECT_EQ(log.Count("LimitVelocityOverLifetimeModule.limitY: the mode needs a curve"), 1u);
    EXPECT_EQ(log.Count("RotationOverLifetimeModule.z: curve mode 7 is not a mode"), 1u);
    EXPECT_EQ(log.Count("ColorOverLifetimeModule.color: the mode needs a gradient"), 1u);
    EXPECT_EQ(log.Count("not a finite number"), 1u);
    EXPECT_EQ(system.Native().GetSizeModule().GetCurve().GetMinMaxState(), kCurveStateConstant);
    EXPECT_EQ(system.Native().GetSizeModule().GetCurve().GetScalar(), 3.0f);
    EXPECT_EQ(system.Native().GetColorModule().GetGradient().minMaxState, kGradientStateColor);
    EXPECT_FALSE(system.Native().GetState().invalidateProcedural) << "refused writes change nothing";
}

TEST_F(ParticleSystemScriptTest, ColoursAreQuantisedAndGradientModesReadBackWithoutGradients)
{
    ScriptSystem system = ScriptSystem::From(&MakeSystem("ps"));
    const auto color = system.get_colorOverLifetime();
    color.set_color(ScriptGradient(ScriptColor(0.5f, 0.5f, 0.5f, 1.0f)));
    const ScriptGradient read = color.get_color();
    EXPECT_EQ(read.get_mode(), ParticleSystemGradientMode::Color);
    // 0.5 is 127.5 of 255 and is stored as 128, so it reads back as about 0.502. An alpha of 1
    // maps to 255 and comes back exactly.
    EXPECT_NEAR(read.get_colorMax().r, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(read.get_colorMax().b, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(read.get_colorMax().a, 1.0f);
    auto gradient = Scripting::New<OrvaneEngine::Gradient>();
    color.set_color(ScriptGradient(gradient));
    CapturedLog log;
    // As with curves, the mode survives the read but the gradients do not: both come back empty,
    // with one log line for the read.
    const ScriptGradient modal = color.get_color();
    EXPECT_EQ(modal.get_mode(), ParticleSystemGradientMode::Gradient);
    EXPECT_FALSE(modal.get_gradientMax());
    EXPECT_FALSE(modal.get_gradientMin());
    EXPECT_EQ(log.Count("Reading particle gradients from script is unsupported"), 1u);
}

TEST_F(ParticleSystemScriptTest, BurstsKeepFourAndCopyBackWhatFits)
{
    ScriptSystem system = ScriptSystem::From(&MakeSystem("ps"));
    const auto emission = system.get_emission();
    ScriptRef<MonoArray> six = Burst::NewArray(6);
    Burst* bursts = OrvaneEngine::BurstElements(six.Get());
    // The three numbers of a burst differ so that mixed-up fields show: burst 1 has time 0.5,
    // minimum 2 and maximum 11.
    for (int i = 0; i < 6; ++i)
        bursts[i] = Burst(0.5f * static_cast<float>(i), static_cast<int16_t>(i + 1), static_cast<int16_t>(10 * i + 1));
    bursts[2].set_minCount(-4);
    // Six bursts go in and the first four are kept; the rest are dropped without an error. A
    // script has to read the burst count to learn how many were taken.
    emission.SetBursts(six.Get());
    EXPECT_EQ(emission.get_burstCount(), 4);
    ScriptRef<MonoArray> out = Burst::NewArray(3);
    EXPECT_EQ(emission.GetBursts(out.Get()), 3) << "min(array length, burst count)";
    const Burst* back = OrvaneEngine::BurstElements(out.Get());
    EXPECT_EQ(back[1].get_time(), 0.5f);
    EXPECT_EQ(back[1].get_maxCount(), 11);
    EXPECT_EQ(back[2].get_minCount(), 0) << "a negative count is stored as none";
    // The explicit size works as it does for particles: 2 takes the first two, a negative one
    // takes the array (still capped at four), and 0 removes all bursts.
    emission.SetBursts(six.Get(), 2);
    EXPECT_EQ(emission.get_burstCount(), 2);
    emission.SetBursts(six.Get(), -1);
    EXPECT_EQ(emission.get_burstCount(), 4) << "a negative size takes the whole array";
    emission.SetBursts(six.Get(), 0);
    EXPECT_EQ(emission.get_burstCount(), 0);
    EXPECT_EQ(system.Native().GetEmissionModule().GetEmissionData().burstCount, 0);
    // The form without a size has to ask the array for its length, so null raises. The form with a
    // size accepts null and treats it as empty; the two must stay different.
    EXPECT_TRUE(IsNullReference(ScriptExceptionRaisedBy([&] { emission.SetBursts(nullptr); })));
    emission.SetBursts(nullptr, 3);
    EXPECT_EQ(emission.get_burstCount(), 0) << "a null array with a size is empty";
}

TEST_F(ParticleSystemScriptTest, ModuleSettingsReachTheNativeModules)
{
    ::ParticleSystem& native = MakeSystem("ps");
    ScriptSystem system = ScriptSystem::From(&native);
    // Lowered first, so that finding it up after the change of space proves that the write itself
    // raised it.
    native.GetState().invalidateProcedural = false;
    const auto velocity = system.get_velocityOverLifetime();
    velocity.set_space(1);
    EXPECT_EQ(velocity.get_space(), 1);
    EXPECT_TRUE(native.GetState().invalidateProcedural);
    velocity.set_space(2);
    EXPECT_EQ(velocity.get_space(), 0) << "any value but 1 is local space";

    const auto shape = system.get_shape();
    shape.set_shapeType(4);
    shape.set_angle(20.0f);
    shape.set_radius(0.25f);
    shape.set_box(Vector3(1, 2, 3));
    EXPECT_EQ(native.GetShapeModule().m_Type, 4);
    EXPECT_EQ(shape.get_angle(), 20.0f);
    EXPECT_EQ(shape.get_radius(), 0.25f);
    ExpectVector(shape.get_box(), Vector3(1, 2, 3));
    // 99 ends up as 14 and an angle of 200 as 90. The limits belong to the native module, so
    // script values pass through its setters and are not written to the fields directly.
    shape.set_shapeType(99);
    shape.set_angle(200.0f);
    EXPECT_EQ(shape.get_shapeType(), 14) << "the module's own rules hold for script values";
    EXPECT_EQ(shape.get_angle(), 90.0f);

    const auto sheet = system.get_textureSheetAnimation();
    sheet.set_numTilesX(4);
    // Zero columns or rows would leave a sheet without a tile, so the module raises 0 to 1.
    sheet.set_numTilesY(0);
    sheet.set_cycleCount(3);
    EXPECT_EQ(sheet.get_numTilesX(), 4);
    EXPECT_EQ(sheet.get_numTilesY(), 1) << "a sheet keeps at least one row";
    EXPECT_EQ(sheet.get_cycleCount(), 3);
    // The native cycle count is a float and the script's is an int, so a fraction set on the
    // native side is lost on reading: 2.75 gives 2, not 3.
    native.GetUVModule().SetCycles(2.75f);
    EXPECT_EQ(sheet.get_cycleCount(), 2) << "truncated toward zero";

    const auto collision = system.get_collision();
    // The value is a bit mask with bits 0 and 2 set, and it reaches the native module unchanged.
    collision.set_collidesWith(0x5);
    collision.set_sendCollisionMessages(true);
    collision.set_quality(2);
    EXPECT_EQ(native.GetCollisionModule().GetCollidesWith(), 0x5u);
    EXPECT_TRUE(native.GetCollisionModule().GetCollisionMessages());
    EXPECT_EQ(collision.get_quality(), 2);
    EXPECT_EQ(collision.get_maxPlaneCount(), 6);
    system.get_externalForces().set_multiplier(0.5f);
    EXPECT_EQ(native.GetExternalForcesModule().GetMultiplier(), 0.5f);
    system.get_sizeBySpeed().set_range(OrvaneEngine::Vector2(2, 8));
    EXPECT_EQ(system.get_sizeBySpeed().get_range().y, 8.0f);
    system.get_rotationBySpeed().set_separateAxes(true);
    EXPECT_TRUE(native.GetRotationBySpeedModule().GetSeparateAxes());
    // The module is fetched twice on purpose: the second view sees what the first one wrote,
    // because both refer to the same native settings.
    system.get_emission().set_enabled(false);
    EXPECT_FALSE(native.GetEmissionModule().GetEnabled());
    EXPECT_FALSE(system.get_emission().get_enabled());
}

TEST_F(ParticleSystemScriptTest, PlanesClampTheirIndexAndSubEmittersFillTheirSlots)
{
    ::ParticleSystem& native = MakeSystem("ps");
    ::ParticleSystem& child = MakeSystem("child");
    Transform& wall = ObjectModelTesting::MakeTransform("wall", nullptr);
    ScriptSystem system = ScriptSystem::From(&native);
    const auto collision = system.get_collision();
    const OrvaneEngine::TransformRef plane(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&wall)));
    // There are six planes, so index 9 is clamped to 5, the last slot, and negative indices are
    // clamped to 0. Neither case raises or logs a check failure here; the write lands in the
    // nearest slot.
    collision.SetPlane(9, plane);
    EXPECT_EQ(native.GetCollisionModule().GetPlane(5).GetInstanceID(), wall.GetInstanceID());
    EXPECT_EQ(collision.GetPlane(5).GetWrapper(), plane.GetWrapper());
    collision.SetPlane(-3, plane);
    EXPECT_EQ(collision.GetPlane(-1).GetWrapper(), plane.GetWrapper()) << "-1 reads plane 0";

    // Lowered so that the check below can show the exception to the usual rule: setting a
    // sub-emitter must not raise it, whereas a change such as the velocity space does.
    native.GetState().invalidateProcedural = false;
    const auto sub = system.get_subEmitters();
    sub.set_collision1(ScriptSystem::From(&child));
    // The second collision sub-emitter lives in slot 3. Writing it leaves the birth slot empty,
    // and writing an empty system clears it again to instance ID 0.
    EXPECT_EQ(native.GetSubModule().GetSlot(3).GetInstanceID(), child.GetInstanceID());
    EXPECT_EQ(sub.get_collision1().GetWrapper(), ScriptSystem::From(&child).GetWrapper());
    EXPECT_FALSE(sub.get_birth0());
    EXPECT_FALSE(native.GetState().invalidateProcedural) << "sub-emitter writes keep the procedural path";
    sub.set_collision1(ScriptSystem());
    EXPECT_EQ(native.GetSubModule().GetSlot(3).GetInstanceID(), 0);
}

TEST_F(ParticleSystemScriptTest, ModulesOfADestroyedSystemAnswerDefaultsButPlanesAndSubEmittersRaise)
{
    ::ParticleSystem& native = MakeSystem("ps");
    ScriptSystem system = ScriptSystem::From(&native);
    // The shape is switched on before the system is destroyed, so the false read afterwards must
    // be the default and not the last value the module held.
    native.GetShapeModule().SetEnabled(true);
    const auto shape = system.get_shape();
    const auto emission = system.get_emission();
    const auto collision = system.get_collision();
    const auto sub = system.get_subEmitters();
    DestroyObjectHighLevel(&native);
    EXPECT_FALSE(shape.get_enabled());
    EXPECT_EQ(shape.get_radius(), 0.0f);
    // The write after destruction is ignored without an exception, and the rate then reads 0, not
    // 5. The number of planes stays 6 because it does not depend on the system.
    emission.set_rate(ScriptCurve(5.0f));
    EXPECT_EQ(emission.get_rate().get_constantMax(), 0.0f);
    EXPECT_EQ(collision.get_maxPlaneCount(), 6);
    EXPECT_FALSE(sub.get_enabled());
    EXPECT_TRUE(IsNullReference(ScriptExceptionRaisedBy([&] { collision.SetPlane(0, OrvaneEngine::TransformRef()); })));
    EXPECT_TRUE(IsNullReference(ScriptExceptionRaisedBy([&] { collision.GetPlane(0); })));
    EXPECT_TRUE(IsNullReference(ScriptExceptionRaisedBy([&] { sub.get_death0(); })));
    // Even assigning an empty system raises, so the living system is required before the value is
    // looked at.
    EXPECT_TRUE(IsNullReference(ScriptExceptionRaisedBy([&] { sub.set_birth1(ScriptSystem()); })));
}

// A record's current size and colour are the system's render-time modules applied to it, each
// only while enabled, over its age (remaining over start lifetime) and its speed.
TEST_F(ParticleSystemScriptTest, ARecordsCurrentSizeAndColourComeFromTheSystemsModules)
{
    ::ParticleSystem& native = MakeSystem("ps");
    ScriptSystem system = ScriptSystem::From(&native);
    // With 3 of 4 units of life left the particle's age is 1 - 3/4 = 0.25, the point where the
    // lifetime curves below are read.
    ScriptParticle particle = Record(3.0f, 4.0f);
    particle.set_startSize(4.0f);
    particle.set_startColor(Color32(200, 100, 50, 250));
    // Speed is the length of the velocity, here 3, and is what the by-speed modules use.
    particle.set_velocity(Vector3(0, 3, 0));
    EXPECT_EQ(particle.GetCurrentSize(system), 4.0f) << "no module: the record's own size";
    EXPECT_EQ(particle.GetCurrentColor(system).g, 100);

    const auto size = system.get_sizeOverLifetime();
    size.set_enabled(true);
    size.set_size(ScriptCurve(2.0f, OrvaneEngine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)));
    EXPECT_NEAR(particle.GetCurrentSize(system), 4.0f * 2.0f * 0.25f, 1e-5f) << "a quarter through its life";
    const auto sizeBySpeed = system.get_sizeBySpeed();
    sizeBySpeed.set_enabled(true);
    sizeBySpeed.set_size(ScriptCurve(2.0f, OrvaneEngine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f)));
    // The speed is mapped onto the range first: (3 - 2) / (4 - 2) = 0.5. The curve gives 0.5
    // there, times its scalar 2 makes a factor of 1, so the size of 2 from the lifetime module is
    // unchanged.
    sizeBySpeed.set_range(OrvaneEngine::Vector2(2.0f, 4.0f));
    EXPECT_NEAR(particle.GetCurrentSize(system), 2.0f * 1.0f, 1e-5f) << "speed 3 is half way through (2, 4)";
    // With the lifetime module off, just the speed factor is left: 4 * 1 = 4. A disabled module
    // keeps its curve but takes no part.
    size.set_enabled(false);
    EXPECT_NEAR(particle.GetCurrentSize(system), 4.0f * 1.0f, 1e-5f);
    // A start lifetime of zero cannot be divided by, so the age is taken as 0. The curve starts at
    // 0 there, which makes the size 0 whatever the speed factor is.
    particle.set_startLifetime(0.0f);
    size.set_enabled(true);
    EXPECT_EQ(particle.GetCurrentSize(system), 0.0f) << "without a start lifetime the age curve is read at 0";

    system.get_colorOverLifetime().set_enabled(true);
    system.get_colorOverLifetime().set_color(ScriptGradient(ScriptColor(0.5f, 0.5f, 0.5f, 1.0f)));
    const Color32 tinted = particle.GetCurrentColor(system);
    // The tint's 0.5 is stored as 128, and multiplying uses 128 + 1 with a shift by 8: 200 * 129 =
    // 25800, shifted to 100. The added one lets a full channel of 255 act as 256 / 256, so the
    // alpha of 250 is kept exactly.
    EXPECT_EQ(tinted.r, (200 * 129) >> 8);
    EXPECT_EQ(tinted.g, (100 * 129) >> 8);
    EXPECT_EQ(tinted.a, (250 * 256) >> 8);
    system.get_colorBySpeed().set_enabled(true);
    system.get_colorBySpeed().set_color(ScriptGradient(ScriptColor(0.5f, 1.0f, 1.0f, 1.0f)));
    // The second tint works on the already rounded result: 100 * 129 = 12900, shifted to 50.
    // Combining the two tints before applying them could round differently.
    EXPECT_EQ(particle.GetCurrentColor(system).r, (((200 * 129) >> 8) * 129) >> 8) << "the speed tint on top";

    DestroyObjectHighLevel(&native);
    // The record itself is still valid, but its current size and colour need the system's modules.
    // A destroyed system and an empty reference both raise here and do not fall back to the start
    // values.
    EXPECT_TRUE(IsNullReference(ScriptExceptionRaisedBy([&] { particle.GetCurrentSize(system); })));
    EXPECT_TRUE(IsNullReference(ScriptExceptionRaisedBy([&] { particle.GetCurrentColor(ScriptSystem()); })));
}
} // namespace ParticleSystemScriptTests
