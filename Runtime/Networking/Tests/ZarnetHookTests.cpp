/*
 * Drives the player loop's transport hook by hand and checks when the managed static update runs
 * relative to the transport's own pass. The fixture registers a native function as that managed
 * method; each call appends the reactor's running host count to a shared list, so the list shows
 * both how often the update ran and what the reactor had done by then.
 * ZarnetManager::InitializeClass installs the hook and Cleanup removes it.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Networking/ZarnetManager.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ZarnetHookTests
{
namespace
{
// What the high-level library's update saw each time it ran: the hosts the reactor had taken in.
std::vector<size_t>& StaticUpdates()
{
    // One list for the whole process, so SetUp must clear it or a test would see the counts of the
    // one before.
    static std::vector<size_t> seen;
    return seen;
}

void ZarnetStaticUpdate()
{
    Zarnet::NetLibraryManager* manager = ZarnetManager::GetIfExists();
    // 99 marks a call made while no manager existed; no test here starts that many hosts, so it
    // can't pass for a real count.
    StaticUpdates().push_back(manager != nullptr ? manager->GetReactor().GetRunningHostCount() : 99);
}

class ZarnetHookTest : public ScriptingTesting::ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTesting::ScriptingTest::SetUp();
        StaticUpdates().clear();
    }
    void TearDown() override
    {
        // The transport goes before the scripting fixture, as its hook can call into the managed
        // method that the fixture's runtime provides.
        ZarnetManager::Cleanup();
        ScriptingTesting::ScriptingTest::TearDown();
    }
    static void RegisterStaticUpdate()
    {
        constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
        MonoImage* image = mono_orvane_register_image("OrvaneEngine.Networking.dll");
        ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkIdentity")
            .Method<&ZarnetStaticUpdate>("ZarnetStaticUpdate", kStatic);
    }
    static ZarnetGlobalProfile MainThread()
    {
        ZarnetGlobalProfile profile;
        profile.ReactorModel = Zarnet::kReactorMainThread;
        return profile;
    }
};
} // namespace

TEST_F(ZarnetHookTest, TheLibrarysUpdateRunsOnceAFrameAfterTheTransportsPass)
{
    TransportTestClock::Scope clock;
    RegisterStaticUpdate();
    EXPECT_EQ(gPlayerLoopCallbacks.ZarnetUpdate, nullptr);
    const ZarnetGlobalProfile profile = MainThread();
    Zarnet::NetLibraryManager& manager = ZarnetManager::InitializeClass(&profile);
    EXPECT_EQ(&ZarnetManager::InitializeClass(), &manager) << "one manager";
    ASSERT_NE(gPlayerLoopCallbacks.ZarnetUpdate, nullptr);
    ZarnetHostTopology topology;
    topology.MaxDefaultConnections = 1;
    topology.DefaultConfig.AddChannel(Zarnet::kQosReliable);
    // Port 0 lets the system pick a free port, so the test can't collide with a running program.
    // The first host gets id 0.
    ASSERT_EQ(manager.AddHost(topology, "127.0.0.1", 0), 0);
    for (int frame = 0; frame < 3; ++frame)
    {
        TransportTestClock::s_NowMs += 16;
        gPlayerLoopCallbacks.ZarnetUpdate();
    }
    // The first frame's reactor pass took the host in before the library's update ran.
    EXPECT_EQ(StaticUpdates(), (std::vector<size_t>{1, 1, 1}));
    // Cleaned up here to check the result; TearDown calls Cleanup again, so a second call has to
    // be harmless.
    ZarnetManager::Cleanup();
    EXPECT_EQ(gPlayerLoopCallbacks.ZarnetUpdate, nullptr);
    EXPECT_FALSE(ZarnetManager::IsStarted());
}

TEST_F(ZarnetHookTest, WithoutTheLibraryTheHookOnlyRunsTheTransport)
{
    TransportTestClock::Scope clock;
    const ZarnetGlobalProfile profile = MainThread();
    ZarnetManager::InitializeClass(&profile);
    EXPECT_TRUE(ZarnetManager::IsStarted());
    gPlayerLoopCallbacks.ZarnetUpdate();
    gPlayerLoopCallbacks.ZarnetUpdate();
    EXPECT_TRUE(StaticUpdates().empty());
}
} // namespace ZarnetHookTests
