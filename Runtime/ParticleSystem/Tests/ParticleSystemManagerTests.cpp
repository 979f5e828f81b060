// The particle update manager and playback: list membership, the two player-loop phases, job
// order, collision ray budgets, removal of finished systems, play, pause, stop, clear, awake
// and deactivation, Simulate with its prewarm, and the same particles on 0, 1 and 3 workers.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ParticleSystemManagerTests
{
namespace
{
// Shared set-up for the tests below: a clock with fixed steps, default quality settings registered
// as a manager, and helpers that make a quiet system and run one frame.
class ParticleSystemManagerTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    void SetUp() override
    {
        TimedParticleTest::SetUp();
        // The clock is put back to its start first, and time scale and capture rate are then set
        // on the clean state.
        m_Time->ResetTime(true);
        m_Time->SetTimeScale(1.0f);
        // At a capture rate of 50 each clock update advances by 1 / 50 = 0.02 s, whatever real
        // time has passed. The expected times below are multiples of this step.
        m_Time->SetCaptureFramerate(50);
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Quality->Reset();
        // Ray budgets come from the quality settings, which are looked up through the manager
        // context, so the object must be registered before a test runs.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
    }
    void TearDown() override
    {
        // The pointer is cleared before the base class tears down, so that nothing there finds
        // these settings through the context.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        TimedParticleTest::TearDown();
    }

    // A system on its own active game object; not playing.
    static ParticleSystem& NewSystem(const char* name = "ps", uint32_t seed = 5)
    {
        // The component names form an open-ended argument list that must close with nullptr.
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        // Adding the component played it on awake: back to stopped and empty.
        ps.Pause();
        // Stopping a playing system lets its particles play out. Pausing first takes it out of the
        // manager, so it does not linger in the list.
        ps.Stop();
        ps.SetRandomSeed(seed);
        ps.GetReadOnlyState().playOnAwake = false;
        // Loading from disk is the mode that starts playback, so playOnAwake has to be off before
        // this call. The seed is also in place by then.
        ps.AwakeFromLoad(kDidLoadFromDisk);
        return ps;
    }

    // One frame of the clock and the two particle phases around the scripts' LateUpdate.
    void Frame()
    {
        // The clock must move first, because both phases work with the delta time of the current
        // frame.
        m_Time->Update();
        gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll();
        gPlayerLoopCallbacks.ParticleSystemEndUpdateAll();
    }

    // A reference to the live list, so a later call or a kept reference shows the changes made by
    // frames in between.
    static const dynamic_array<ParticleSystem*>& Listed() { return GetParticleSystemManagerPtr()->activeEmitters; }

    QualitySettings* m_Quality = nullptr;
};
} // namespace
} // namespace ParticleSystemManagerTests

using namespace ParticleSystemManagerTests;

TEST_F(ParticleSystemManagerTest, ClassHooksThePhasesAndTheRendererCulling)
{
    EXPECT_NE(GetParticleSystemManagerPtr(), nullptr);
    // The player loop calls the phases through these pointers. Frame() uses the same pointers, so
    // the other tests depend on this hook too.
    EXPECT_EQ(gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll, &ParticleSystem::BeginUpdateAll);
    EXPECT_EQ(gPlayerLoopCallbacks.ParticleSystemEndUpdateAll, &ParticleSystem::EndUpdateAll);
    EXPECT_TRUE(GlobalCallbacks::Get().afterCullingOfRendererType[Renderer::kRendererParticleSystem].IsRegistered(
        &ParticleSystem::RendererCullingOutputReady));
    // Other modules of the program hook the after-load list too, so the particle hook is shown by
    // what it does: a playing system advances by the frame's delta time when a load ends.
    ParticleSystem& ps = NewSystem();
    ps.Play();
    m_Time->Update();
    GlobalCallbacks::Get().cleanupAfterLoad.Invoke();
    // One step of 0.02 s, although the test itself called neither phase.
    EXPECT_NEAR(ps.GetSecPosition(), 0.02f, 1e-4f);
}

TEST_F(ParticleSystemManagerTest, PlayListsTheSystemAndFramesAdvanceIt)
{
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(10.0f);
    // Setting a system up does not list it. Play does, and only listed systems are advanced by the
    // frames.
    EXPECT_FALSE(ps.IsInManager());
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_GT(ps.GetParticles().position.capacity(), 0u) << "the reservation is made on listing";
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    // 10 frames of 0.02 s.
    EXPECT_NEAR(ps.GetSecPosition(), 0.2f, 1e-4f);
    EXPECT_NEAR(ps.GetParticleCount(), 2, 1) << "rate 10 for 0.2 s";
    // The end phase has waited for the jobs, so none may be left running once a frame is over.
    EXPECT_FALSE(GetParticleSystemManagerPtr()->jobsInFlight);

    // A frame of delta time 0 runs no particle update at all.
    m_Time->SetTimeScale(0.0f);
    const Matrix4x4f before = ps.GetState().localToWorld;
    // The transform moves while the stored matrix was copied beforehand. Had the begin phase set
    // the system up, localToWorld would have picked up the new position and the byte comparison
    // would fail.
    ps.GetGameObject().GetComponentTransform().SetPosition(Vector3f(3, 0, 0));
    m_Time->Update();
    // The rest of the test means nothing unless the delta is exactly 0, hence an assertion that
    // ends the test.
    ASSERT_EQ(m_Time->GetDeltaTime(), 0.0f);
    gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll();
    EXPECT_FALSE(GetParticleSystemManagerPtr()->jobsInFlight);
    EXPECT_EQ(std::memcmp(&before, &ps.GetState().localToWorld, sizeof(before)), 0);
    gPlayerLoopCallbacks.ParticleSystemEndUpdateAll();
    EXPECT_NEAR(ps.GetSecPosition(), 0.2f, 1e-4f);
}

TEST_F(ParticleSystemManagerTest, DeactivatedSystemLeavesAndItsSuccessorIsStillUpdated)
{
    ParticleSystem& a = NewSystem("a");
    ParticleSystem& b = NewSystem("b");
    ParticleSystem& c = NewSystem("c");
    a.Play();
    b.Play();
    c.Play();
    // Deactivation itself takes a system out; one listed again while inactive goes in the
    // next begin phase, and the system moved into its place is updated in that same frame.
    b.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    ASSERT_FALSE(b.IsInManager());
    // c is taken out and added back after b, which gives the order a, b, c with the inactive b in
    // the middle.
    c.RemoveFromManager();
    b.AddToManager();
    c.AddToManager();
    ASSERT_EQ(Listed()[1], &b);
    // The new position marks whether c was set up: it reaches localToWorld only if the begin phase
    // visits c. When b is removed, c moves to index 1, and a loop that stepped on after the
    // removal would miss it.
    c.GetGameObject().GetComponentTransform().SetPosition(Vector3f(5, 0, 0));
    Frame();
    EXPECT_EQ(c.GetState().localToWorld.GetPosition(), Vector3f(5, 0, 0)) << "set up in the frame it moved up";
    EXPECT_FALSE(b.IsInManager());
    ASSERT_EQ(Listed().size(), 2u);
    EXPECT_EQ(Listed()[1], &c);
    // Exactly one step for c, so it was neither skipped nor updated twice in its new place.
    EXPECT_NEAR(c.GetSecPosition(), 0.02f, 1e-5f);
    EXPECT_NEAR(a.GetSecPosition(), 0.02f, 1e-5f);
    EXPECT_EQ(b.GetSecPosition(), 0.0f);
}

TEST_F(ParticleSystemManagerTest, LargestSystemsStartFirstUpToSixtyFour)
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 65; ++i)
    {
        ParticleSystem& ps = NewSystem();
        // Resizing the arrays directly gives each system a particle count without emitting. System
        // 3 is the only large one.
        ps.GetParticles().array_resize(size_t(i == 3 ? 1000 : 10));
        systems.push_back(&ps);
    }
    std::vector<ParticleSystem*> order(systems.begin(), systems.begin() + 2);
    // The input order is system 0 with 10 particles, then system 3 with 1000, so a correct sort
    // has to swap them.
    order[1] = systems[3];
    ParticleSystem::SortJobsLargestFirst(order.data(), 2);
    EXPECT_EQ(order[0], systems[3]);
    EXPECT_EQ(order[1], systems[0]);
    // 64 sorted, 65 kept in list order.
    order.assign(systems.begin(), systems.begin() + 64);
    // 64 is the largest count that is still sorted: system 3 moves from index 3 to the front.
    ParticleSystem::SortJobsLargestFirst(order.data(), 64);
    EXPECT_EQ(order[0], systems[3]);
    order = systems;
    // One more entry and the call leaves the array as it was, even though system 3 is still the
    // largest.
    ParticleSystem::SortJobsLargestFirst(order.data(), 65);
    EXPECT_EQ(order, systems);
    // Drops the made-up particles before the fixture is torn down.
    for (ParticleSystem* ps : systems)
        ps->GetParticles().array_resize(0);
}

TEST_F(ParticleSystemManagerTest, RayBudgetsAreSharedAndQualityTwoCastsEveryFifthFrame)
{
    // 100 rays per frame are to be shared by systems that together hold 410 particles.
    m_Quality->SetParticleRaycastBudget(100);
    ParticleSystem* systems[3];
    const size_t counts[3] = {10, 200, 200};
    for (int i = 0; i < 3; ++i)
    {
        ParticleSystem& ps = NewSystem();
        CollisionModule& collision = ps.GetCollisionModule();
        collision.SetEnabled(true);
        collision.SetType(kCollisionWorld);
        collision.SetQuality(1);
        ps.GetParticles().array_resize(counts[i]);
        // Listed without Play, since budgets are handed out over the manager's list and playback
        // is not needed for that.
        ps.AddToManager();
        systems[i] = &ps;
    }
    ParticleSystem::AssignRayBudgets();
    // The three results add up to 100. An even share is 100 / 3 = 33, system 0 needs just 10 for
    // its 10 particles, and the 24 rays left over go to system 1, giving 33 + 24 = 57.
    EXPECT_EQ(systems[0]->GetRayBudget(), 10);
    EXPECT_EQ(systems[1]->GetRayBudget(), 57);
    EXPECT_EQ(systems[2]->GetRayBudget(), 33);

    // Quality 0: one ray per particle, no budget.
    systems[1]->GetCollisionModule().SetQuality(0);
    ParticleSystem::AssignRayBudgets();
    // The full particle count, although it is twice the whole shared budget.
    EXPECT_EQ(systems[1]->GetRayBudget(), 200);

    // Quality 2: the frame it is set still casts as quality 1 left it; from then on the
    // skip interval of 4 gives a budget on every fifth frame.
    systems[2]->GetCollisionModule().SetQuality(2);
    EXPECT_TRUE(ParticleSystem::SystemWannaRayCast(*systems[2]));
    std::vector<int> casting;
    for (int frame = 0; frame < 15; ++frame)
    {
        // Each call counts as one frame for the skip interval, so it must run once per frame and
        // no more.
        ParticleSystem::AssignRayBudgets();
        if (systems[2]->GetRayBudget() > 0)
            casting.push_back(frame);
    }
    // Four frames without rays, then one with: indices 0 to 3 are skipped and 4 casts, and the
    // pattern repeats.
    EXPECT_EQ(casting, (std::vector<int>{4, 9, 14}));
    // Plane collision casts no rays.
    systems[0]->GetCollisionModule().SetType(kCollisionPlanes);
    EXPECT_FALSE(ParticleSystem::SystemWannaRayCast(*systems[0]));
    for (ParticleSystem* ps : systems)
        ps->GetParticles().array_resize(0);
}

TEST_F(ParticleSystemManagerTest, StoppedEmptySystemLeavesAtTheEndPhase)
{
    ParticleSystem& ps = NewSystem();
    // A lifetime of 0.05 s is two and a half frames. At rate 100 about two particles appear per
    // frame, so after five frames some are alive while the first are already gone.
    ps.SetStartLifeTime(0.05f);
    ps.SetEmissionRate(100.0f);
    ps.Play();
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    ASSERT_GT(ps.GetParticleCount(), 0);
    ps.Stop();
    EXPECT_TRUE(ps.IsPlaying()) << "stopping plays the particles out";
    EXPECT_TRUE(ps.IsAlive());
    // No new particles appear, so the last one dies within three frames. The limit of five keeps
    // the loop finite if the system never leaves the list.
    for (int frame = 0; frame < 5 && ps.IsInManager(); ++frame)
        Frame();
    EXPECT_EQ(ps.GetParticleCount(), 0);
    // The end phase takes the system out once it is stopped and empty, and that is also the point
    // where IsPlaying turns false.
    EXPECT_FALSE(ps.IsInManager());
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleSystemManagerTest, PauseKeepsTimeAndDelayStopRestarts)
{
    ParticleSystem& ps = NewSystem();
    // 0.1 s of delay uses up five frames.
    ps.SetStartDelay(0.1f);
    ps.Play();
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    const float t = ps.GetSecPosition();
    // 10 frames are 0.2 s, and the delay takes the first 0.1 s, during which the system's own time
    // stands still.
    EXPECT_NEAR(t, 0.1f, 1e-4f);
    ps.Pause();
    EXPECT_TRUE(ps.IsPaused());
    EXPECT_FALSE(ps.IsInManager());
    EXPECT_TRUE(ps.IsAlive()) << "paused, even without particles";
    Frame();
    // Exact equality: a paused system is not listed, so a frame does not touch its time at all.
    EXPECT_EQ(ps.GetSecPosition(), t);
    ps.Play();
    Frame();
    EXPECT_NEAR(ps.GetSecPosition(), t + 0.02f, 1e-4f) << "no restart, no new delay";

    ps.Stop();
    // Stop alone would leave the system playing until its particles die. Clearing them as well
    // ends playback at once, without another frame.
    ps.Clear(true, false);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_EQ(ps.GetParticleCount(), 0);
    ps.Play();
    // From the stopped state Play starts over at time 0, unlike the resume from pause above.
    EXPECT_EQ(ps.GetSecPosition(), 0.0f);
    EXPECT_NEAR(ps.GetState().delayT, 0.1f, 1e-6f) << "a new start delay";
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    // Five frames cover just the new delay, so the system's time has not begun to move.
    EXPECT_EQ(ps.GetSecPosition(), 0.0f);
}

TEST_F(ParticleSystemManagerTest, AwakePlaysOnAwakeButNotForAnimation)
{
    for (const AwakeFromLoadMode mode : {kDidLoadFromDisk, kAnimationAwakeFromLoad, kDefaultAwakeFromLoad})
    {
        SCOPED_TRACE(mode);
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.Pause(); // whatever adding the component did
        ps.Stop();
        // Forces the flag off, so that IsPlaying below reflects the awake call and nothing
        // earlier.
        ps.GetState().playing = false;
        ps.GetReadOnlyState().playOnAwake = true;
        ps.AwakeFromLoad(mode);
        // Only the load from disk starts playback and lists the system. The animation and default
        // modes leave it as it was, even with playOnAwake set.
        EXPECT_EQ(ps.IsPlaying(), mode == kDidLoadFromDisk);
        EXPECT_EQ(ps.IsInManager(), mode == kDidLoadFromDisk);
    }
    // Deactivation stops, clears and unlists.
    ParticleSystem& ps = NewSystem();
    ps.Play();
    Frame();
    ps.GetParticles().array_resize(ps.GetParticleCount());
    // Unlike Stop, which plays the particles out, deactivation must leave none behind, because an
    // inactive system gets no further frames.
    ps.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    EXPECT_FALSE(ps.IsInManager());
    EXPECT_EQ(ps.GetParticleCount(), 0);
    EXPECT_TRUE(ps.IsStopped());
}

TEST_F(ParticleSystemManagerTest, SimulateFastForwardsAndPrewarmFails)
{
    // Cycle 5, lifetime 1: only the second before t = 3 is simulated, from cycle time 2.
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(10.0f);
    ps.SetStartLifeTime(1.0f);
    // With restart the time ends at 3. Particles born before second 2 would be dead by then, so
    // they need not be simulated: rate 10 over the remaining second gives about 10.
    ps.Simulate(3.0f, true);
    EXPECT_TRUE(ps.IsPaused());
    EXPECT_FALSE(ps.IsInManager());
    // The tolerance is just over one frame of 0.02 s.
    EXPECT_NEAR(ps.GetSecPosition(), 3.0f, 0.021f);
    EXPECT_NEAR(ps.GetParticleCount(), 10, 1);
    // An age above 100 percent would be a particle that outlived its lifetime and was not removed.
    for (size_t i = 0; i < ps.GetParticles().array_size(); ++i)
        EXPECT_LE(ps.GetParticles().agePercent[i], 100.0f);
    // Without restart: t more seconds.
    ps.Simulate(0.5f, false);
    // The time adds to the earlier 3 s, and the system is paused again afterwards.
    EXPECT_NEAR(ps.GetSecPosition(), 3.5f, 0.021f);
    EXPECT_TRUE(ps.IsPaused());

    // A finite cycle of 1 with lifetime 1 has nothing alive at 5.
    ParticleSystem& finite = NewSystem();
    // Emission ends at 1 s and the last particle dies by 2 s, so there is no useful start time for
    // 5 s and the call returns false. Simulate then leaves the system stopped, not paused.
    finite.SetLoop(false);
    finite.GetReadOnlyState().lengthInSec = 1.0f;
    finite.SetStartLifeTime(1.0f);
    float prewarm = 0.0f;
    EXPECT_FALSE(finite.ComputePrewarmStartParameters(prewarm, 5.0f));
    finite.Simulate(5.0f, true);
    EXPECT_TRUE(finite.IsStopped());
    EXPECT_EQ(finite.GetParticleCount(), 0);

    // A cycle of 1e8 with prewarm is too coarse for the fixed step.
    ParticleSystem& longCycle = NewSystem();
    // Floats near 1e8 lie 8 apart, so adding a small step such as 0.02 to a time of that size
    // changes nothing and the simulation could not move forward.
    longCycle.GetReadOnlyState().lengthInSec = 1e8f;
    longCycle.GetReadOnlyState().prewarm = true;
    longCycle.SetStartLifeTime(1e8f);
    // The capture must exist before Play, since the message is logged during that call.
    CapturedLog log;
    longCycle.Play(true);
    EXPECT_TRUE(log.Contains("Precision issue while prewarming particle system"));

    // A lifetime range that overflows to infinity (as a curve of huge keys times its scalar
    // can) puts the prewarm's start in no cycle at all: refused like a too coarse one, and the
    // system keeps a cycle time of 0 rather than one that is not a number.
    ParticleSystem& endless = NewSystem();
    endless.GetReadOnlyState().prewarm = true;
    endless.GetInitialModule().GetLifeTimeCurve().SetScalar(std::numeric_limits<float>::infinity());
    CapturedLog endlessLog;
    endless.Simulate(0.0f, true);
    EXPECT_TRUE(endlessLog.Contains("Precision issue while prewarming particle system"));
    EXPECT_TRUE(endless.IsStopped());
    // Comparing with 0 also rules out not-a-number, which equals nothing.
    EXPECT_EQ(endless.GetState().t, 0.0f);

    // Non-finite times are refused.
    CapturedLog refused;
    ps.Simulate(std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_TRUE(refused.Contains("not finite"));
    // The refusal comes before any restart: the system keeps the 3.5 s it had from the earlier
    // calls.
    EXPECT_NEAR(ps.GetSecPosition(), 3.5f, 0.021f);
}

TEST_F(ParticleSystemManagerTest, PrewarmedLoopStartsWithAFullCycle)
{
    ParticleSystem& ps = NewSystem();
    // Prewarm is set before Play, because Play itself does the simulating and no frame is run in
    // this test.
    ps.GetReadOnlyState().prewarm = true;
    ps.GetReadOnlyState().lengthInSec = 2.0f;
    ps.SetEmissionRate(20.0f);
    ps.SetStartLifeTime(2.0f);
    ps.Play(true);
    EXPECT_TRUE(ps.IsPlaying());
    // Rate 20 with a lifetime of 2 s keeps 20 * 2 = 40 particles alive once a cycle has filled up.
    EXPECT_NEAR(ps.GetParticleCount(), 40, 2);
}

// Between the phases the jobs run while scripts do their LateUpdate: a script call waits for
// them and finishes every system first.
TEST_F(ParticleSystemManagerTest, ScriptCallsBetweenThePhasesWaitForTheJobs)
{
    // Real workers are needed here, so that jobs can still be running when the script calls come
    // in.
    CreateJobSystem(2);
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 4; ++i)
    {
        ParticleSystem& ps = NewSystem("ps", uint32_t(i + 1));
        ps.SetEmissionRate(500.0f);
        ps.Play();
        systems.push_back(&ps);
    }
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Time->Update();
        // The phases are called one by one rather than through Frame(), which leaves room for
        // script calls between them.
        ParticleSystem::BeginUpdateAll();
        ASSERT_TRUE(GetParticleSystemManagerPtr()->jobsInFlight);
        // LateUpdate: a setter on one system, Simulate on another.
        systems[0]->SetStartSize(2.0f + float(frame));
        // One setter on system 0 is enough to finish the jobs of all systems, which is why the
        // times of all four can be read next.
        EXPECT_FALSE(GetParticleSystemManagerPtr()->jobsInFlight);
        // Each system has had frame + 1 steps of 0.02 s. System 1 also carries 0.1 s from each
        // earlier Simulate: in frame 2 that is 0.06 + 0.2 = 0.26.
        for (size_t i = 0; i < systems.size(); ++i)
            EXPECT_NEAR(systems[i]->GetSecPosition(), 0.02f * float(frame + 1) + (i == 1 ? 0.1f * float(frame) : 0.0f),
                        1e-4f)
                << i;
        // Simulate pauses the system and takes it off the list in the middle of the frame, so the
        // end phase has to cope with a list that is shorter than in the begin phase.
        systems[1]->Simulate(0.1f, false);
        ParticleSystem::EndUpdateAll();
        // Resumes the paused system and lists it again, so that the next begin phase includes it.
        systems[1]->Play();
    }
    EXPECT_TRUE(systems[1]->IsPlaying());
    DestroyJobSystem();
}

// 20 systems over 300 frames give the same particles whatever the worker count.
TEST_F(ParticleSystemManagerTest, SameParticlesOnZeroOneAndThreeWorkers)
{
    // One byte string per worker count. The run without workers is the reference for the other
    // two.
    std::vector<std::vector<uint8_t>> runs;
    for (const int workers : {0, 1, 3})
    {
        CreateJobSystem(workers);
        // Random state and clock both go back to the same start, since a difference carried over
        // from the previous run would look like a threading error.
        ResetGlobalRandomSeedForTests();
        m_Time->ResetTime(true);
        m_Time->SetCaptureFramerate(50);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 20; ++i)
        {
            // Seeds differ between systems but are the same in each run.
            ParticleSystem& ps = NewSystem("ps", uint32_t(i + 1));
            ps.SetEmissionRate(5.0f + float(i));
            ps.SetStartLifeTime(1.0f + 0.1f * float(i));
            ps.SetGravityModifier(i % 3 == 0 ? 1.0f : 0.0f);
            // Odd and even systems use different simulation spaces. Together with the moving
            // transforms below, this covers both ways of placing particles.
            ps.SetSimulationSpace(i % 2);
            ps.Play();
            systems.push_back(&ps);
        }
        std::vector<uint8_t> bytes;
        // 300 frames are 6 s, longer than the longest lifetime of 1 + 0.1 * 19 = 2.9 s, so births
        // and deaths are both well covered.
        for (int frame = 0; frame < 300; ++frame)
        {
            for (size_t i = 0; i < systems.size(); ++i)
                systems[i]->GetGameObject().GetComponentTransform().SetPosition(
                    Vector3f(0.01f * float(frame) * float(i), 0.0f, 0.0f));
            Frame();
        }
        for (ParticleSystem* ps : systems)
        {
            const ParticleSystemParticles& p = ps->GetParticles();
            const auto* position = reinterpret_cast<const uint8_t*>(p.position.data());
            // The arrays are compared byte for byte, without a tolerance, so even a change in the
            // order of particles counts as a difference. The length follows array_size, not the
            // reserved capacity.
            bytes.insert(bytes.end(), position, position + p.array_size() * sizeof(Vector3f));
            const auto* velocity = reinterpret_cast<const uint8_t*>(p.velocity.data());
            bytes.insert(bytes.end(), velocity, velocity + p.array_size() * sizeof(Vector3f));
            const auto* age = reinterpret_cast<const uint8_t*>(p.agePercent.data());
            bytes.insert(bytes.end(), age, age + p.array_size() * sizeof(float));
            // The systems must be gone before the next run, or they would stay listed and be
            // updated along with the new ones.
            DestroyObjectHighLevel(&ps->GetGameObject());
        }
        runs.push_back(bytes);
        DestroyJobSystem();
    }
    // Empty runs would equal each other and prove nothing.
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
}

// Parents in jobs record their death and birth sub-emissions as commands; the main thread
// plays them back. Curve modules, wind, plane collision and sub-emitters give the same
// particles on any worker count.
TEST_F(ParticleSystemManagerTest, ThreadedSubEmittersAndCurveModulesMatchOnZeroOneAndThreeWorkers)
{
    std::vector<std::vector<uint8_t>> runs;
    // Final particle counts of the two child systems, one entry per run.
    std::vector<size_t> childCounts;
    for (const int workers : {0, 1, 3})
    {
        CreateJobSystem(workers);
        ResetGlobalRandomSeedForTests();
        m_Time->ResetTime(true);
        m_Time->SetCaptureFramerate(50);
        std::vector<ParticleSystem*> systems;
        // The test never plays the two children itself. Their particles come from sub-emissions of
        // the parents.
        ParticleSystem& deathChild = NewSystem("death", 90);
        ParticleSystem& birthChild = NewSystem("birth", 91);
        birthChild.SetEmissionRate(20.0f);
        // With rate 0 the burst is the one source of particles for this child.
        deathChild.SetEmissionRate(0.0f);
        ParticleSystemEmissionData& burst = deathChild.GetEmissionModule().GetEmissionData();
        burst.burstCount = 1;
        burst.burstTime[0] = 0.0f;
        // Equal minimum and maximum fix the burst at 4, so its size does not hang on a random
        // draw.
        burst.burstParticleCount[0] = burst.burstParticleMaxCount[0] = 4;
        deathChild.SetStartLifeTime(0.5f);
        birthChild.SetStartLifeTime(0.3f);
        // Wind read by the jobs from the frame's snapshot: a pulsing directional zone and a
        // spherical one the moving systems reach.
        Orvane::GameObject& breeze = CreateGameObject("breeze", "Transform", "WindZone", nullptr);
        // The pulse makes the wind change with time, so jobs that saw different moments would give
        // different particles.
        breeze.QueryComponent<WindZone>()->SetWindPulseFrequency(0.5f);
        Orvane::GameObject& gust = CreateGameObject("gust", "Transform", "WindZone", nullptr);
        gust.QueryComponentTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
        gust.QueryComponent<WindZone>()->SetMode(WindZone::Spherical);
        // Around x = 3 the zone spans 1 to 5. System 2 moves 0.04 per frame and reaches about 4.8
        // at the end, so it enters the zone on the way.
        gust.QueryComponent<WindZone>()->SetRadius(2.0f);
        // A floor the falling particles of some systems bounce off, one collision sub-emitting.
        Orvane::GameObject& floor = CreateGameObject("floor", "Transform", nullptr);
        floor.QueryComponentTransform()->SetPosition(Vector3f(0.0f, -0.3f, 0.0f));
        for (int i = 0; i < 6; ++i)
        {
            ParticleSystem& ps = NewSystem("ps", uint32_t(i + 1));
            ps.SetEmissionRate(10.0f + float(i));
            ps.SetStartLifeTime(0.4f + 0.1f * float(i));
            ps.SetSimulationSpace(i % 2);
            ps.GetVelocityModule().SetEnabled(true);
            ps.GetForceModule().SetEnabled(i % 2 == 0);
            // New random forces each frame make the result depend on the order of draws, so a
            // generator shared between jobs would show up as a difference between runs.
            ps.GetForceModule().SetRandomizePerFrame(true);
            ps.GetClampVelocityModule().SetEnabled(true);
            ps.GetClampVelocityModule().GetMagnitude().SetScalar(1.5f);
            ps.GetRotationModule().SetEnabled(true);
            // System 1 goes without wind, so the same frame holds jobs with and without it.
            ps.GetExternalForcesModule().SetEnabled(i != 1);
            ps.GetSubModule().SetEnabled(true);
            // All six parents feed the same child. The order in which their commands are played
            // back decides the order of its particles, so it must not depend on which job ended
            // first.
            ps.GetSubModule().SetSlot(4, PPtr<ParticleSystem>(&deathChild));
            if (i < 2)
                ps.GetSubModule().SetSlot(0, PPtr<ParticleSystem>(&birthChild));
            // Systems 0 and 3 fall and hit the floor at -0.3. The collision slot is filled for
            // system 0 alone.
            if (i % 3 == 0)
            {
                ps.SetGravityModifier(1.0f);
                CollisionModule& collision = ps.GetCollisionModule();
                collision.SetEnabled(true);
                collision.SetPlane(0, PPtr<Transform>(floor.QueryComponentTransform()));
                collision.GetBounce().SetScalar(0.5f);
                collision.GetDampen().SetScalar(0.2f);
                if (i == 0)
                    ps.GetSubModule().SetSlot(2, PPtr<ParticleSystem>(&deathChild));
            }
            ps.Play();
            systems.push_back(&ps);
        }
        // The children go last in the list, so the loop that moves the parents can leave out the
        // final two entries.
        systems.push_back(&deathChild);
        systems.push_back(&birthChild);
        std::vector<uint8_t> bytes;
        for (int frame = 0; frame < 120; ++frame)
        {
            // Written as i + 2 < size because size() is unsigned and subtracting from it could
            // wrap around.
            for (size_t i = 0; i + 2 < systems.size(); ++i)
                systems[i]->GetGameObject().GetComponentTransform().SetPosition(
                    Vector3f(0.02f * float(frame) * float(i), 0.0f, 0.0f));
            Frame();
        }
        childCounts.push_back(deathChild.GetParticles().array_size() + birthChild.GetParticles().array_size());
        for (ParticleSystem* ps : systems)
        {
            const ParticleSystemParticles& p = ps->GetParticles();
            const auto* position = reinterpret_cast<const uint8_t*>(p.position.data());
            bytes.insert(bytes.end(), position, position + p.array_size() * sizeof(Vector3f));
            const auto* velocity = reinterpret_cast<const uint8_t*>(p.velocity.data());
            bytes.insert(bytes.end(), velocity, velocity + p.array_size() * sizeof(Vector3f));
            // Rotation is kept as one array per axis, and the third one is compared here.
            const auto* rotation = reinterpret_cast<const uint8_t*>(p.rotation[2].data());
            bytes.insert(bytes.end(), rotation, rotation + p.array_size() * sizeof(float));
        }
        // Everything is read before anything is destroyed, since the parents' slots refer to the
        // children at the end of the list.
        for (ParticleSystem* ps : systems)
            DestroyObjectHighLevel(&ps->GetGameObject());
        // Wind zones left over would blow on the next run as well and make it differ from this
        // one.
        DestroyObjectHighLevel(&breeze);
        DestroyObjectHighLevel(&gust);
        DestroyObjectHighLevel(&floor);
        runs.push_back(bytes);
        DestroyJobSystem();
    }
    ASSERT_FALSE(runs[0].empty());
    // Without this check the test could pass with sub-emission not working at all, as counts of 0
    // agree in each run.
    EXPECT_GT(childCounts[0], 0u) << "played-back commands reached the children";
    EXPECT_EQ(childCounts[0], childCounts[1]);
    EXPECT_EQ(childCounts[0], childCounts[2]);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
}
