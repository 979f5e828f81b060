// The network manager's on-screen controls clicked through the immediate-mode GUI, as a player
// clicks them: a press and release at a button's centre acts, one pixel outside it nothing, and
// hidden controls take no clicks.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkManagerHUD.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <gtest/gtest.h>

#include <optional>

namespace NetworkManagerHUDClickTests
{
namespace
{
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkManager;
using OrvaneEngine::Networking::NetworkManagerHUD;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::Testing::FakeTransportScope;

constexpr int kMouseDown = 0;
constexpr int kMouseUp = 1;

class NetworkManagerHUDClickTest : public IMGUIScriptTesting::IMGUIScriptTest
{
protected:
    void SetUp() override
    {
        IMGUIScriptTest::SetUp();
        ResetNetworkingForTests();
        RegisterNetworkingClasses();
        m_Fake.emplace();
        Orvane::GameObject& go = MakeObject("Manager");
        manager = &Script<NetworkManager>(Attach(go, NetworkManager::ManagedClass()));
        hud = &Script<NetworkManagerHUD>(Attach(go, mono_orvane_class_for_cpp_type(typeid(NetworkManagerHUD))));
    }
    void TearDown() override
    {
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        NetworkServer::Shutdown();
        ResetNetworkingForTests();
        m_Fake.reset();
        IMGUIScriptTest::TearDown();
    }
    static void Click(float x, float y)
    {
        Send(kMouseDown, x, y);
        Send(kMouseUp, x, y);
    }

    std::optional<FakeTransportScope> m_Fake;
    NetworkManager* manager = nullptr;
    NetworkManagerHUD* hud = nullptr;
};

// "Server only (S)" lies at (10, 88, 200, 20) on the idle page.
TEST_F(NetworkManagerHUDClickTest, AClickAtAButtonsCentreActsAndOnePixelOutsideDoesNothing)
{
    struct Case
    {
        float x, y;
    };
    // Left of it, above it (between it and the client row) and below it.
    const Case outside[] = {{9.0f, 98.0f}, {110.0f, 87.0f}, {110.0f, 109.0f}};
    for (const Case& c : outside)
    {
        Click(c.x, c.y);
        EXPECT_FALSE(NetworkServer::get_active()) << c.x << ", " << c.y;
        EXPECT_EQ(manager->client, nullptr) << c.x << ", " << c.y;
    }
    hud->showGUI = false;
    Click(110.0f, 98.0f);
    EXPECT_FALSE(NetworkServer::get_active()) << "hidden controls take no clicks";
    hud->showGUI = true;
    Click(110.0f, 98.0f);
    EXPECT_TRUE(NetworkServer::get_active());
    EXPECT_EQ(manager->client, nullptr) << "a server only";
}

// "Host (H)" at (10, 40, 200, 20): a host, with its own client.
TEST_F(NetworkManagerHUDClickTest, TheHostButtonStartsAHost)
{
    Click(110.0f, 50.0f);
    EXPECT_TRUE(NetworkServer::get_active());
    EXPECT_NE(manager->client, nullptr);
}
// "Match-making" at (10, 122, 200, 20) on the idle page; on the match page that opens,
// "Change match host" lies at (10, 132, 200, 20).
TEST_F(NetworkManagerHUDClickTest, TheMatchMakingButtonsTakeClicksAtTheirCentres)
{
    Click(110.0f, 143.0f);
    Click(110.0f, 121.0f);
    EXPECT_FALSE(manager->matchMaker) << "one pixel above or below";
    Click(110.0f, 132.0f);
    ASSERT_TRUE(manager->matchMaker);
    Click(110.0f, 153.0f);
    EXPECT_FALSE(hud->showServerChoice) << "one pixel below";
    Click(110.0f, 142.0f);
    EXPECT_TRUE(hud->showServerChoice);
}
} // namespace
} // namespace NetworkManagerHUDClickTests
