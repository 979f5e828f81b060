// The network manager's match-making against the in-memory match service: the client it adds, a
// created match starting a host through the relay, a joined one a client, refused replies
// starting nothing, the kept list, and no log line carrying a match's token.
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/Match/MatchResponses.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"
#include "scripting-api/Transport/Match/Testing/MatchServiceSim.h"
#include "scripting-api/Transport/Types/Utility.h"
#include "scripting-api/WWW.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace NetworkManagerMatchTests
{
namespace
{
namespace Match = OrvaneEngine::Networking::Match;
namespace Types = OrvaneEngine::Networking::Types;
using OrvaneEngine::Networking::LogFilter;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkManager;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::Utility;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

// Runs the manager's match-making for real against a service inside the process. Requests leave
// through the manager's NetworkMatch, the service answers on its own thread, and the tests run
// frames until the effect of the reply shows. The manager's callbacks then start a host or a
// client and keep the match and its access token, or leave everything untouched when the reply is
// refused. Tokens live in static state behind Utility, so they are cleared before and after each
// test.
class NetworkManagerMatchTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        OrvaneEngine::WWW::Register();
        {
            // Takes the lines logged while the core classes are filled in, in a scope that closes
            // before a test opens its own capture.
            CapturedLog missingCoreEntries;
            FillCoreScriptingClasses();
        }
        // A token left by an earlier test would make HasAccessTokenForTests answer true for the
        // wrong reason.
        Utility::ResetForTests();
        Orvane::GameObject& go = MakeObject("Manager");
        manager = &Script<NetworkManager>(Attach(go, NetworkManager::ManagedClass()));
        manager->StartMatchMaker();
        // The match-maker must be pointed at the local service before any request is made. If it
        // is absent, this is passed over and the first test reports it.
        if (manager->matchMaker)
            manager->matchMaker.GetWrapper()->set_baseUri(m_Service.BaseURL());
        // Debug lines are let through so that the checks for a leaked token cover them too.
        LogFilter::set_currentLogLevel(LogFilter::Debug);
    }
    void TearDown() override
    {
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        NetworkServer::Shutdown();
        Utility::ResetForTests();
        NetworkObjectsTest::TearDown();
    }
    // Needs a live manager with a match-maker; it must not be called after StopMatchMaker or once
    // manager is null.
    Match::NetworkMatch& Client() { return *manager->matchMaker.GetWrapper(); }

    // Frames until done holds (the service answers on its own thread: only a hang stops them).
    void FramesUntil(const std::function<bool()>& done)
    {
        // The condition is tested again after the frame, so the pause that gives the service time
        // is taken only while the reply is still outstanding.
        const bool reached = HangGuard::StepUntil(done, [&] {
            Frame();
            if (!done())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        // This does not end the calling test, so callers assert whatever they go on to
        // dereference.
        EXPECT_TRUE(reached) << "no reply";
    }
    // A match made on the service by another participant, through the same client.
    Match::CreateMatchResponse CreateElsewhere(const std::string& name, uint32_t size)
    {
        // Shared with the callback, so a reply arriving after this function has given up still has
        // somewhere to be written.
        auto reply = std::make_shared<std::optional<Match::CreateMatchResponse>>();
        // Uses its own callback and not the manager's, so the manager starts no host for this
        // match.
        Client().CreateMatch(name, size, true, "", [reply](const Match::CreateMatchResponse& r) { *reply = r; });
        FramesUntil([&] { return reply->has_value(); });
        // Without a reply this yields a default response, which is why the caller checks success.
        return reply->value_or(Match::CreateMatchResponse());
    }

    // A member of the fixture, so it outlives TearDown and is still there while the manager and
    // clients shut down.
    MatchTesting::MatchServiceSim m_Service;
    NetworkManager* manager = nullptr;
};

TEST_F(NetworkManagerMatchTest, TheMatchMakerIsAddedOnceAndStoppingDestroysItAndForgetsTheMatch)
{
    ASSERT_TRUE(manager->matchMaker);
    Match::NetworkMatch* first = manager->matchMaker.GetWrapper();
    // SetUp has already started the match-maker; this must readdress that one and not add a
    // second.
    manager->SetMatchHost("match.example.test", 8080, true);
    EXPECT_EQ(manager->matchMaker.GetWrapper(), first);
    EXPECT_EQ(first->get_baseUri(), "https://match.example.test:8080");

    // Stand for a listed and a held match without asking the service; both must go together with
    // the match-maker.
    manager->matches.emplace(2);
    manager->matchInfo.emplace();
    manager->StopMatchMaker();
    EXPECT_FALSE(manager->matchMaker);
    EXPECT_FALSE(manager->matches.has_value());
    EXPECT_FALSE(manager->matchInfo.has_value());
    // Without a match-maker it still forgets both.
    manager->matches.emplace();
    manager->matchInfo.emplace();
    manager->StopMatchMaker();
    EXPECT_FALSE(manager->matches.has_value());
    EXPECT_FALSE(manager->matchInfo.has_value());
    // Destruction may wait for the end of the frame, so one is run before looking for the
    // component.
    Frame();
    EXPECT_FALSE(OrvaneEngine::ObjectRef<Match::NetworkMatch>(first));
}

TEST_F(NetworkManagerMatchTest, ACreatedMatchStartsAHostThroughTheRelayAndNoLineHoldsTheToken)
{
    CapturedLog log;
    // The manager's own callback handles the reply, so starting the host is entirely its doing.
    Client().CreateMatch("arena", 4, true, "", manager->MatchCreateCallback());
    FramesUntil([] { return NetworkServer::get_active(); });
    ASSERT_TRUE(manager->matchInfo.has_value());
    EXPECT_TRUE(manager->matchInfo->usingRelay);
    EXPECT_EQ(manager->matchInfo->address, "127.0.0.1");
    ASSERT_NE(manager->client, nullptr);
    EXPECT_TRUE(manager->networkActive);
    const Types::NetworkID network = manager->matchInfo->networkId;
    EXPECT_TRUE(Utility::HasAccessTokenForTests(network));
    // The creator is node 1 of its match, so this is the token the manager was handed.
    const std::string token = m_Service.TokenOf(static_cast<uint64_t>(network), 1);
    // An empty token would be found in any log and make the last check meaningless.
    ASSERT_FALSE(token.empty());
    // Shows the capture did see the manager handle the reply, which gives weight to the token's
    // absence.
    EXPECT_TRUE(log.Contains("OnMatchCreate")) << log.Text();
    EXPECT_FALSE(log.Contains(token)) << log.Text();
}

TEST_F(NetworkManagerMatchTest, AJoinedMatchStartsAClientForIt)
{
    // The match has to exist before it can be joined, and its creation must leave this manager
    // without a server or client.
    const Match::CreateMatchResponse created = CreateElsewhere("arena", 4);
    ASSERT_TRUE(created.success);
    CapturedLog log;
    Client().JoinMatch(created.networkId, "", manager->MatchJoinedCallback());
    FramesUntil([&] { return manager->client != nullptr; });
    EXPECT_FALSE(NetworkServer::get_active());
    ASSERT_TRUE(manager->matchInfo.has_value());
    EXPECT_EQ(manager->matchInfo->networkId, created.networkId);
    // Joining gives a node of its own, so the token below is looked up by matchInfo's node and not
    // by the creator's.
    EXPECT_NE(manager->matchInfo->nodeId, created.nodeId);
    EXPECT_TRUE(Utility::HasAccessTokenForTests(created.networkId));
    const std::string token =
        m_Service.TokenOf(static_cast<uint64_t>(created.networkId), static_cast<uint16_t>(manager->matchInfo->nodeId));
    ASSERT_FALSE(token.empty());
    EXPECT_FALSE(log.Contains(token)) << log.Text();
}

TEST_F(NetworkManagerMatchTest, RefusedOrMalformedPlacementsStartNothing)
{
    struct Case
    {
        const char* name;
        const char* path;
        const char* body;
        bool join;
        const char* line;
    };
    // All three come back with HTTP status 200, so the refusal has to be read from the body. The
    // last one claims success but carries a token that cannot be decoded, and must be turned down
    // before anything from it is kept.
    const Case cases[] = {
        {"create refused", "/match/create", R"({"success":false,"extendedInfo":"full"})", false, "Create Failed"},
        {"join refused", "/match/join", R"({"success":false,"extendedInfo":"no such match"})", true, "Join Failed"},
        {"create with a malformed token", "/match/create",
         R"({"success":true,"extendedInfo":"","address":"127.0.0.1","port":9000,"networkId":"5","accessTokenString":"@@@",)"
         R"("nodeId":1,"usingRelay":true})",
         false, "malformed"},
    };
    for (const Case& c : cases)
    {
        m_Service.Override(c.path, 200, c.body);
        // A fresh capture for each case, so one case's line cannot satisfy the next.
        CapturedLog log;
        bool answered = false;
        // A refusal changes nothing that could be waited for, so the handlers are called from a
        // wrapper that sets a flag once they have returned.
        if (c.join)
            Client().JoinMatch(Types::NetworkID(5), "", [&](const Match::JoinMatchResponse& r) {
                manager->OnMatchJoined(r);
                answered = true;
            });
        else
            Client().CreateMatch("arena", 4, true, "", [&](const Match::CreateMatchResponse& r) {
                manager->OnMatchCreate(r);
                answered = true;
            });
        FramesUntil([&] { return answered; });
        EXPECT_FALSE(NetworkServer::get_active()) << c.name;
        EXPECT_EQ(manager->client, nullptr) << c.name;
        EXPECT_FALSE(manager->matchInfo.has_value()) << c.name;
        EXPECT_FALSE(manager->networkActive) << c.name;
        // The join and the malformed create both concern network 5, so a token stored too early
        // would show here.
        EXPECT_FALSE(Utility::HasAccessTokenForTests(Types::NetworkID(5))) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name << ": " << log.Text();
    }
}

TEST_F(NetworkManagerMatchTest, AListIsKeptAndAReplyAfterTheManagerIsGoneReachesNoOne)
{
    CreateElsewhere("arena one", 4);
    CreateElsewhere("arena two", 2);
    Client().ListMatches(0, 20, "", manager->MatchListCallback());
    // The list stays unset until the reply is handled, which tells an answered request from one
    // still under way.
    FramesUntil([&] { return manager->matches.has_value(); });
    ASSERT_EQ(manager->matches->size(), 2u);
    EXPECT_EQ((*manager->matches)[0].name, "arena one");
    EXPECT_EQ((*manager->matches)[1].maxSize, 2);

    // The client outlives a manager destroyed alone; its reply must not reach the freed manager.
    bool answered = false;
    // Taken while the manager is alive and run after it is gone, as happens with a request already
    // on its way.
    const auto callback = manager->MatchListCallback();
    Client().ListMatches(0, 20, "", [&](const Match::ListMatchResponse& r) {
        callback(r);
        answered = true;
    });
    // Destroys the manager component alone and at once; the request sent above is still open on
    // the match client.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::ObjectRef<NetworkManager>(manager));
    // From here Client() may not be used, as it goes through this pointer.
    manager = nullptr;
    // The flag is set after the manager's callback returns, so reaching it shows the callback came
    // back with no manager to write to.
    FramesUntil([&] { return answered; });
}
} // namespace
} // namespace NetworkManagerMatchTests
