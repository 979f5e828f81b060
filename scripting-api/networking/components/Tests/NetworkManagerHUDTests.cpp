// The network manager's on-screen controls: the page laid out for each state of the manager
// (idle, connecting, a host before and after its client is ready, the restricted platform,
// offsets, hidden), the actions behind the controls, and the match host the manager works out.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"
#include "scripting-api/networking/NetworkPlatform.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkManagerHUD.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace NetworkManagerHUDTests
{
namespace
{
using OrvaneEngine::Networking::ClientScene;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkManager;
using OrvaneEngine::Networking::NetworkManagerHUD;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;
using Kind = NetworkManagerHUD::Control::Kind;
namespace Match = OrvaneEngine::Networking::Match;
namespace Types = OrvaneEngine::Networking::Types;

// Checks a NetworkManagerHUD through its model, not through GUI events: Layout() returns the
// controls for the current state, ExpectPage compares them with a table of Expected rows, and
// Press runs a control's own callback. The page follows from the manager, the client and server,
// the platform and the HUD's own fields, so the tests change one of these and then lay out again.
// Connections move on when a test calls NetworkClient::UpdateClients(), which lets it look at the
// page before and after. The key tests go through Update() instead, with an input manager they
// install themselves.
struct Expected
{
    Kind kind;
    float x, y, w, h;
    // Left empty, it takes the caption out of the comparison; kind and position still count.
    std::string text;
};

class NetworkManagerHUDTest : public NetworkObjectsTest
{
protected:
    // The manager goes on the object before the HUD, so it is already there for the HUD to find.
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        Orvane::GameObject& go = MakeObject("Manager");
        manager = &Script<NetworkManager>(Attach(go, NetworkManager::ManagedClass()));
        hud = &Script<NetworkManagerHUD>(Attach(go, mono_orvane_class_for_cpp_type(typeid(NetworkManagerHUD))));
    }
    // Servers and clients are reached through static calls and would carry over into the next
    // test, so they are shut down here, while the base fixture still stands.
    void TearDown() override
    {
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        NetworkServer::Shutdown();
        NetworkObjectsTest::TearDown();
    }
    // Copies each control into an Expected and drops its callback, which leaves plain values that
    // can be compared field by field.
    static std::vector<Expected> Page(const std::vector<NetworkManagerHUD::Control>& page)
    {
        std::vector<Expected> out;
        for (const NetworkManagerHUD::Control& c : page)
            out.push_back({c.kind, c.rect.get_x(), c.rect.get_y(), c.rect.get_width(), c.rect.get_height(), c.text});
        return out;
    }
    // Order matters: control i is held against row i. The size is asserted first because the loop
    // indexes both vectors. That assertion leaves only this helper, so the calling test carries on
    // after a mismatch.
    static void ExpectPage(const std::vector<NetworkManagerHUD::Control>& page, const std::vector<Expected>& want,
                           const char* state)
    {
        const std::vector<Expected> got = Page(page);
        ASSERT_EQ(got.size(), want.size()) << state;
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_EQ(got[i].kind, want[i].kind) << state << " control " << i;
            EXPECT_EQ(got[i].x, want[i].x) << state << " control " << i;
            EXPECT_EQ(got[i].y, want[i].y) << state << " control " << i;
            EXPECT_EQ(got[i].w, want[i].w) << state << " control " << i;
            EXPECT_EQ(got[i].h, want[i].h) << state << " control " << i;
            if (!want[i].text.empty())
            {
                EXPECT_EQ(got[i].text, want[i].text) << state << " control " << i;
            }
        }
    }
    // Runs the first control that has both this caption and a callback, so a label with the same
    // words is passed over. The page is not laid out again afterwards; callers pass a fresh
    // Layout() to see the state a press led to.
    static void Press(const std::vector<NetworkManagerHUD::Control>& page, const std::string& text)
    {
        for (const NetworkManagerHUD::Control& c : page)
            if (c.text == text && c.pressed)
            {
                c.pressed();
                return;
            }
        // This does not stop the test, so the expectations after a missing button run against the
        // unchanged state.
        ADD_FAILURE() << "no button " << text;
    }

    // Both are borrowed: the scripts belong to the "Manager" object made in SetUp.
    NetworkManager* manager = nullptr;
    NetworkManagerHUD* hud = nullptr;
};

// The fixture never assigns hud->manager, so a match here means the HUD looked it up itself.
TEST_F(NetworkManagerHUDTest, TheHUDFindsItsManagerOnTheSameObject)
{
    EXPECT_EQ(hud->manager, manager);
}

// Takes one manager through its states in turn. Each setting is put back before the next step,
// because every later page is measured from the default one.
TEST_F(NetworkManagerHUDTest, EachStateLaysOutItsControls)
{
    // Rows step by 24 from y 40, giving 40, 64 and 88. The match-making button has a further gap
    // of 10: 88 + 24 + 10 = 122.
    ExpectPage(hud->Layout(),
               {{Kind::Button, 10, 40, 200, 20, "Host (H)"},
                {Kind::Button, 10, 64, 105, 20, "Client (C)"},
                {Kind::TextField, 110, 64, 95, 20, "localhost"},
                {Kind::Button, 10, 88, 200, 20, "Server only (S)"},
                {Kind::Button, 10, 122, 200, 20, "Match-making"}},
               "idle");

    // With this platform set there is no host button, so the client row moves up from 64 to 40,
    // and boxes stand where the server and match-making buttons were. The last one keeps the extra
    // gap: 64 + 24 + 10 = 98.
    OrvaneEngine::Networking::SetNetworkPlatformForTests(17);
    ExpectPage(hud->Layout(),
               {{Kind::Button, 10, 40, 105, 20, ""},
                {Kind::TextField, 110, 40, 95, 20, ""},
                {Kind::Box, 10, 64, 200, 25, ""},
                {Kind::Box, 5, 98, 220, 25, ""}},
               "platform 17");
    // The override is global; left in place it would change every page below.
    OrvaneEngine::Networking::SetNetworkPlatformForTests(std::nullopt);

    // The offsets shift the page's origin: 10 + 5 = 15 across and 40 + 7 = 47 down.
    hud->offsetX = 5;
    hud->offsetY = 7;
    EXPECT_EQ(hud->Layout().front().rect.get_x(), 15.0f);
    EXPECT_EQ(hud->Layout().front().rect.get_y(), 47.0f);
    hud->offsetX = 0;
    hud->offsetY = 0;

    // A hidden HUD lays out nothing at all, so there is no control left to press.
    hud->showGUI = false;
    EXPECT_TRUE(hud->Layout().empty());
    hud->showGUI = true;

    manager->networkAddress = "127.0.0.1";
    ASSERT_NE(manager->StartClient(), nullptr);
    EXPECT_EQ(hud->Layout().size(), 5u) << "no connection until the client's update makes it";
    // This makes the connection the page looks for, and the five idle controls give way to the two
    // connecting ones.
    NetworkClient::UpdateClients();
    ExpectPage(hud->Layout(),
               {{Kind::Label, 10, 40, 200, 20, "Connecting to 127.0.0.1:7777.."},
                {Kind::Button, 10, 64, 200, 20, "Cancel"}},
               "connecting");
    // Cancelling has to drop the manager's client as well, since a client left behind would keep
    // the manager from being idle.
    Press(hud->Layout(), "Cancel");
    EXPECT_EQ(manager->client, nullptr);
}

TEST_F(NetworkManagerHUDTest, AHostShowsBothStatusLinesReadyUntilItsClientIsReadyAndStop)
{
    Press(hud->Layout(), "Host (H)");
    ASSERT_TRUE(NetworkServer::get_active());
    // While the host's client is not ready, the Ready button holds the row at 88 and pushes Stop
    // down to 112. Once it is ready that row goes, and Stop moves up to 88.
    ExpectPage(hud->Layout(),
               {{Kind::Label, 10, 40, 300, 20, "Server on port 7777"},
                {Kind::Label, 10, 64, 300, 20, "Client of localhost on port 7777"},
                {Kind::Button, 10, 88, 200, 20, "Ready"},
                {Kind::Button, 10, 112, 200, 20, "Stop (X)"}},
               "host, client not ready");
    // The host's client hears its connect at the next update and becomes ready.
    NetworkClient::UpdateClients();
    ASSERT_TRUE(ClientScene::get_ready());
    ExpectPage(hud->Layout(),
               {{Kind::Label, 10, 40, 300, 20, ""},
                {Kind::Label, 10, 64, 300, 20, ""},
                {Kind::Button, 10, 88, 200, 20, "Stop (X)"}},
               "host, client ready");
    // One press ends both halves of the host, the server and the manager's own client.
    Press(hud->Layout(), "Stop (X)");
    EXPECT_FALSE(NetworkServer::get_active());
    EXPECT_EQ(manager->client, nullptr);
}

TEST_F(NetworkManagerHUDTest, TheKeysStartAndStopOnlyWhileTheControlsShow)
{
    // The test puts null back in this slot when it ends, which restores the earlier state only if
    // the slot was empty to begin with.
    ASSERT_EQ(GetManagerPtrFromContext(ManagerContext::kInputManager), nullptr);
    auto* input = ObjectTransferTesting::Produce<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    // A press takes two frames. The HUD updates once with the key down, then the release gets a
    // frame of its own, so the next press starts from a key that is up.
    const auto press = [&](int key) {
        input->SetKeyState(key, true);
        hud->Update();
        input->InputEndFrame();
        input->SetKeyState(key, false);
        input->InputEndFrame();
    };
    hud->showGUI = false;
    press(NetworkManagerHUD::kKeyHost);
    EXPECT_FALSE(NetworkServer::get_active()) << "hidden controls take no keys";
    hud->showGUI = true;
    OrvaneEngine::Networking::SetNetworkPlatformForTests(17);
    press(NetworkManagerHUD::kKeyHost);
    EXPECT_FALSE(NetworkServer::get_active()) << "no host on platform 17";
    OrvaneEngine::Networking::SetNetworkPlatformForTests(std::nullopt);
    // The same key now works, so the two refusals above came from the hidden controls and the
    // platform, not from the key handling.
    press(NetworkManagerHUD::kKeyHost);
    ASSERT_TRUE(NetworkServer::get_active());
    // The host's client has to hear its connect first, so that the stop key meets a connected
    // client.
    NetworkClient::UpdateClients();
    ASSERT_TRUE(manager->IsClientConnected());
    press(NetworkManagerHUD::kKeyStop);
    EXPECT_FALSE(NetworkServer::get_active());
    // Cleared before the object is destroyed, so the context never points at a freed input
    // manager.
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

// Goes through the match pages in the order a player meets them. A held match, a list of matches
// and the open host choice each change which rows appear.
TEST_F(NetworkManagerHUDTest, TheMatchPagesLayOutEnableCreateAndFindThenTheListOfMatches)
{
    Press(hud->Layout(), "Match-making");
    ASSERT_TRUE(manager->matchMaker);
    // The match page starts 10 lower than the idle one, at y 50. A second gap of 10 sits above
    // Find matches: 74 + 24 + 10 = 108.
    ExpectPage(hud->Layout(),
               {{Kind::Button, 10, 50, 200, 20, "Create match"},
                {Kind::Label, 10, 74, 100, 20, "Room name:"},
                {Kind::TextField, 110, 74, 100, 20, "default"},
                {Kind::Button, 10, 108, 200, 20, "Find matches"},
                {Kind::Button, 10, 132, 200, 20, "Change match host"},
                {Kind::Label, 10, 156, 300, 20, "Match host: https://match.orvane.invalid:443"},
                {Kind::Button, 10, 180, 200, 20, "Disable match-making"}},
               "match-making, no list");

    // Opening the choice adds three rows of 24 at 156, 180 and 204. What follows moves down by 72:
    // the host label from 156 to 228, the disable button from 180 to 252.
    Press(hud->Layout(), "Change match host");
    ExpectPage(hud->Layout(),
               {{Kind::Button, 10, 50, 200, 20, "Create match"},
                {Kind::Label, 10, 74, 100, 20, ""},
                {Kind::TextField, 110, 74, 100, 20, ""},
                {Kind::Button, 10, 108, 200, 20, "Find matches"},
                {Kind::Button, 10, 132, 200, 20, "Change match host"},
                {Kind::Button, 10, 156, 100, 20, "Local"},
                {Kind::Button, 10, 180, 100, 20, "Default"},
                {Kind::Button, 10, 204, 100, 20, "Staging"},
                {Kind::Label, 10, 228, 300, 20, ""},
                {Kind::Button, 10, 252, 200, 20, "Disable match-making"}},
               "host choice");
    // Picking a host closes the choice and readdresses the match-maker already in place.
    Press(hud->Layout(), "Staging");
    EXPECT_FALSE(hud->showServerChoice);
    EXPECT_EQ(manager->matchMaker.GetWrapper()->get_baseUri(), "https://staging-match.orvane.invalid:443");

    // No request may leave for the hosts above: an empty address fails every request at once.
    manager->matchMaker.GetWrapper()->set_baseUri("");
    Match::MatchDesc first;
    first.name = "arena one";
    first.networkId = Types::NetworkID(11);
    first.currentSize = 1;
    first.maxSize = 4;
    Match::MatchDesc second;
    second.name = "arena two";
    second.networkId = Types::NetworkID(12);
    second.currentSize = 3;
    second.maxSize = 8;
    // A list replaces the create, room name and find rows with one join button per match. Two
    // matches fill 50 and 74, so the next button lies at 50 + 2 * 24 = 98.
    manager->matches.emplace(std::vector<Match::MatchDesc>{first, second});
    ExpectPage(hud->Layout(),
               {{Kind::Button, 10, 50, 200, 20, "Join arena one"},
                {Kind::Button, 10, 74, 200, 20, "Join arena two"},
                {Kind::Button, 10, 98, 200, 20, "Change match host"},
                {Kind::Label, 10, 122, 300, 20, "Match host: "},
                {Kind::Button, 10, 146, 200, 20, "Disable match-making"}},
               "two matches");
    // No frame runs between the press and the checks, so the name and size come from the press
    // itself and not from a reply.
    Press(hud->Layout(), "Join arena two");
    EXPECT_EQ(manager->matchName, "arena two");
    EXPECT_EQ(manager->matchSize, 3u) << "the current size, not the maximum";

    // The list still holds two matches, yet a held match hides its join buttons.
    manager->matchInfo.emplace();
    ExpectPage(hud->Layout(),
               {{Kind::Button, 10, 50, 200, 20, "Change match host"},
                {Kind::Label, 10, 74, 300, 20, ""},
                {Kind::Button, 10, 98, 200, 20, "Disable match-making"}},
               "a match held");

    Press(hud->Layout(), "Disable match-making");
    EXPECT_FALSE(manager->matchMaker);
    EXPECT_FALSE(manager->matches.has_value());
    EXPECT_EQ(hud->Layout().front().text, "Host (H)") << "idle again";
}

// The same key starts a host when no match-maker is running, as the key test above shows; here the
// match-maker alone holds it back.
TEST_F(NetworkManagerHUDTest, WhileMatchMakingTheStartKeysDoNothing)
{
    auto* input = ObjectTransferTesting::Produce<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    manager->StartMatchMaker();
    input->SetKeyState(NetworkManagerHUD::kKeyHost, true);
    hud->Update();
    input->InputEndFrame();
    EXPECT_FALSE(NetworkServer::get_active());
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

// Each call replaces the address of the match-maker, so the three cases run one after another on
// the same manager.
TEST_F(NetworkManagerHUDTest, TheMatchHostNamesTheMachineForLocalAddressesAndPicksTheScheme)
{
    // Zero-filled and passed one byte short, so the name stays terminated even when it fills the
    // buffer.
    std::array<char, 256> name{};
    ASSERT_EQ(gethostname(name.data(), name.size() - 1), 0);
    const std::string machine(name.data());
    // No match-maker was started before this; SetMatchHost adds one itself.
    manager->SetMatchHost("localhost", 1337, false);
    ASSERT_TRUE(manager->matchMaker);
    const auto baseUri = [this] { return manager->matchMaker.GetWrapper()->get_baseUri(); };
    EXPECT_EQ(manager->matchHost, machine);
    EXPECT_EQ(baseUri(), "http://" + machine + ":1337");
    // The loopback address is swapped for the machine's name just as "localhost" is.
    manager->SetMatchHost("127.0.0.1", 443, true);
    EXPECT_EQ(baseUri(), "https://" + machine + ":443");
    // Any other host is kept as given. The flag picks the scheme, not the port: 8080 gives https
    // here as 443 did above.
    manager->SetMatchHost("match.example.test", 8080, true);
    EXPECT_EQ(baseUri(), "https://match.example.test:8080");
    EXPECT_EQ(manager->matchPort, 8080);
}
} // namespace
} // namespace NetworkManagerHUDTests
