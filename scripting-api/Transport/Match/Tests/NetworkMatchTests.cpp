/*
 * Tests the match-making client by sending real HTTP requests to a simulated service and comparing
 * three things: the response the callback gets, the form the service saw and the text that was
 * logged. The fixture points a fresh client at an in-process service, and a test then issues a
 * request with a callback that fills a shared slot and steps frames until the slot has a value.
 * Requests that need a match's access token depend on an earlier call that stores the token from
 * the create response. One test, built only when the simulator's path is defined, runs the same
 * service as a child process instead.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/Match/MatchInfo.h"
#include "scripting-api/Transport/Match/NetworkMatch.h"
#include "scripting-api/Transport/Match/Testing/MatchServiceSim.h"
#include "scripting-api/Transport/Types/Utility.h"
#include "scripting-api/WWW.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace NetworkMatchTests
{
namespace Match = OrvaneEngine::Networking::Match;
namespace Types = OrvaneEngine::Networking::Types;
using MatchTesting::FormFields;
using MatchTesting::MatchServiceSim;

// Each test gets its own service and its own client component. The client makes progress only
// while frames are stepped, so a test that issues a request has to go through Await before it
// looks at the result.
class NetworkMatchTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        OrvaneEngine::WWW::Register();
        // Held until SetUp returns, so it is in place while FillCoreScriptingClasses runs.
        CapturedLog missingCoreEntries;
        FillCoreScriptingClasses();
        OrvaneEngine::Networking::Utility::ResetForTests();
        // Set before the client component is attached, so the address is there whenever the client
        // first reads it. A test that needs another address calls set_baseUri on the client
        // itself.
        Match::NetworkMatch::SetDefaultBaseUri(m_Service.BaseURL());
        m_Class = ManagedClassBuilder(m_TestImage, "OrvaneEngine.Networking.Match", "NetworkMatch")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<Match::NetworkMatch>();
        m_Native = &Attach(MakeObject("Matcher"), m_Class);
        Frame();
    }
    void TearDown() override
    {
        // The default address and the Utility state are shared by the whole process, so both are
        // put back here; otherwise the next test would start with the address of a service that is
        // gone and with tokens of old matches.
        Match::NetworkMatch::SetDefaultBaseUri("");
        OrvaneEngine::Networking::Utility::ResetForTests();
        BehaviourScriptTest::TearDown();
    }
    Match::NetworkMatch& Client() { return Script<Match::NetworkMatch>(*m_Native); }

    // Frames until the callback has run (the service answers on its own thread: only a hang
    // stops them).
    template<class T>
    std::optional<T> Await(const std::shared_ptr<std::optional<T>>& slot)
    {
        // The check is EXPECT and not ASSERT because a fatal assertion can only be used in a
        // function returning void. On a hang the slot comes back empty, and each caller decides
        // what to make of that.
        const bool done = HangGuard::StepUntil([&] { return slot->has_value(); },
                                               [&]
                                               {
                                                   Frame();
                                                   // Sleeps only when the frame brought no answer,
                                                   // which leaves the service's thread time to work
                                                   // without adding a delay after the callback has run.
                                                   if (!slot->has_value())
                                                       std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                               });
        EXPECT_TRUE(done) << "no callback";
        return *slot;
    }
    // Makes the pair a request needs: the slot to wait on and the callback that fills it. The
    // callback holds its own share of the slot, so an answer that comes after the test has left
    // its scope still writes to live memory. A second answer would replace the first.
    template<class T>
    static std::pair<std::shared_ptr<std::optional<T>>, Match::NetworkMatch::ResponseDelegate<T>> Slot()
    {
        auto slot = std::make_shared<std::optional<T>>();
        return {slot, [slot](const T& response) { *slot = response; }};
    }

    // Creates an advertised match and waits for the answer. If no callback comes, the caller gets
    // a default response, so its own check of success fails as well as the one in Await.
    Match::CreateMatchResponse Create(const std::string& name, uint32_t size, const std::string& password = "")
    {
        auto [slot, callback] = Slot<Match::CreateMatchResponse>();
        Client().CreateMatch(name, size, true, password, callback);
        return Await(slot).value_or(Match::CreateMatchResponse());
    }

    // Declared in the fixture, so it outlives the body of the test and is still there when
    // TearDown clears the default address.
    MatchServiceSim m_Service;
    MonoClass* m_Class = nullptr;
    MonoBehaviour* m_Native = nullptr;
};

// Keeps the order of the fields, and repeated names too, so that comparing the result checks the
// layout of the form and not just which fields are present.
std::vector<std::string> Names(const FormFields& fields)
{
    std::vector<std::string> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    return names;
}

TEST_F(NetworkMatchTest, CreateListJoinDropAndDestroyAgainstTheService)
{
    const Match::CreateMatchResponse created = Create("arena one", 4);
    ASSERT_TRUE(created.success);
    EXPECT_EQ(created.address, "127.0.0.1");
    EXPECT_TRUE(created.usingRelay);
    const OrvaneEngine::Networking::MatchInfo hostInfo(created);
    EXPECT_TRUE(hostInfo.accessToken.IsValid());
    // DestroyMatch takes no token argument: the client finds the token by network id. Without this
    // line the destroy form below could not carry the host's token.
    OrvaneEngine::Networking::Utility::SetAccessTokenForNetwork(created.networkId, hostInfo.accessToken);
    // A second match, with a password. It proves that the listing leaves it out, and it is the one
    // still counted after the first match is destroyed.
    Create("arena locked", 2, "pw");

    auto [listed, onList] = Slot<Match::ListMatchResponse>();
    Client().ListMatches(0, 10, "arena", onList);
    const Match::ListMatchResponse list = *Await(listed);
    ASSERT_TRUE(list.success);
    ASSERT_EQ(list.matches.size(), 1u); // the name filter, and password matches left out
    EXPECT_EQ(list.matches[0].networkId, created.networkId);
    EXPECT_EQ(list.matches[0].name, "arena one");
    EXPECT_EQ(list.matches[0].maxSize, 4);
    EXPECT_EQ(list.matches[0].averageEloScore, 0);

    auto [joined, onJoin] = Slot<Match::JoinMatchResponse>();
    Client().JoinMatch(created.networkId, "", onJoin);
    const Match::JoinMatchResponse join = *Await(joined);
    ASSERT_TRUE(join.success);
    EXPECT_EQ(join.networkId, created.networkId);
    // The joining client is given a node of its own. That node, and not the host's, is the one
    // dropped next.
    EXPECT_NE(join.nodeId, created.nodeId);

    auto [dropped, onDrop] = Slot<Match::BasicResponse>();
    Client().DropConnection(created.networkId, join.nodeId, onDrop);
    EXPECT_TRUE(Await(dropped)->success);
    // An empty token shows that the service itself has forgotten the dropped node, beyond merely
    // answering with success.
    EXPECT_EQ(m_Service.TokenOf(static_cast<uint64_t>(created.networkId), static_cast<uint16_t>(join.nodeId)), "");

    auto [destroyed, onDestroy] = Slot<Match::BasicResponse>();
    Client().DestroyMatch(created.networkId, onDestroy);
    EXPECT_TRUE(Await(destroyed)->success);
    // Two matches were created and one destroyed, so "arena locked" remains.
    EXPECT_EQ(m_Service.MatchCount(), 1u);

    // Each form carries the common fields first, in order, and the client's header.
    const std::vector<MatchTesting::SeenForm> forms = m_Service.Forms();
    // The six requests in the order they were sent: two creates, list, join, drop, destroy. The
    // indexes below rely on that order, so a request added above shifts them.
    ASSERT_EQ(forms.size(), 6u);
    const std::vector<std::string> common = {"projectId", "sourceId", "appId", "accessTokenString", "domain"};
    // Appends the fields of one request to a copy of the common ones, leaving the common list as
    // it is for the next use.
    auto with = [&](std::vector<std::string> tail)
    {
        std::vector<std::string> all = common;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    EXPECT_EQ(Names(forms[0].fields), with({"name", "size", "advertise", "password"}));
    // Spelled out in full because includePasswordMatches stands between appId and
    // accessTokenString here, which the helper cannot express.
    EXPECT_EQ(Names(forms[2].fields), (std::vector<std::string>{"projectId", "sourceId", "appId",
                                                                "includePasswordMatches", "accessTokenString",
                                                                "domain", "pageSize", "pageNum", "nameFilter"}));
    EXPECT_EQ(Names(forms[3].fields), with({"networkId", "password"}));
    EXPECT_EQ(Names(forms[4].fields), with({"networkId", "nodeId"}));
    EXPECT_EQ(Names(forms[5].fields), with({"networkId"}));
    EXPECT_EQ(MatchServiceSim::Field(forms[0].fields, "advertise"), "True");
    // A create request belongs to no network yet, so there is no token to look up and the field is
    // the plain text 0. The destroy form, checked next, carries the stored token.
    EXPECT_EQ(MatchServiceSim::Field(forms[0].fields, "accessTokenString"), "0");
    EXPECT_EQ(MatchServiceSim::Field(forms[5].fields, "accessTokenString"), hostInfo.accessToken.GetByteString());
    EXPECT_EQ(MatchServiceSim::Field(forms[0].fields, "sourceId"),
              Types::ToString(OrvaneEngine::Networking::Utility::GetSourceID()));
    for (const MatchTesting::SeenForm& form : forms)
        EXPECT_EQ(form.clientHeader, Match::kClientHeaderValue) << form.path;
}

#if defined(ORVANE_MATCH_SIM_PATH)
// The service in a process of its own on 127.0.0.1: a whole round of requests, the relay it was
// told to hand out, and a reply its script fixes.
TEST_F(NetworkMatchTest, TheServiceInAnotherProcessServesAWholeRound)
{
    // The process id in the name keeps test runs going on at the same time from writing the same
    // file.
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("match-sim-script-" + std::to_string(getpid()));
    {
        std::ofstream out(script);
        out << "# drops are refused with an explanation\n"
               "/match/drop 200 {\"success\":false,\"extendedInfo\":\"drops are closed\"}\n";
    }
    Testing::ChildProcess service;
    // Port 0 lets the system pick a free port, so the test cannot collide with another listener.
    // The real number is read from the line the service prints.
    ASSERT_TRUE(service.Start(
        {ORVANE_MATCH_SIM_PATH, "--port", "0", "--relay", "127.0.0.1:9123", "--script", script.string()}));
    const std::string prefix = "match-sim: listening on http://127.0.0.1:";
    ASSERT_TRUE(HangGuard::StepUntil([&] { return Testing::PortAfter(service.LineStarting(prefix), prefix) != 0; },
                                     [&] { ASSERT_TRUE(service.Read(100)) << service.all; }));
    // Removed only after the listening line has arrived. The scripted refusal of drops further
    // down depends on the service having read the file by then.
    std::filesystem::remove(script);
    Client().set_baseUri("http://127.0.0.1:" +
                         std::to_string(Testing::PortAfter(service.LineStarting(prefix), prefix)));

    const Match::CreateMatchResponse created = Create("arena far", 3);
    ASSERT_TRUE(created.success);
    EXPECT_EQ(created.address, "127.0.0.1");
    // The port given to the service as its relay comes back as the match's port, here and again in
    // the join response.
    EXPECT_EQ(created.port, 9123);
    OrvaneEngine::Networking::Utility::SetAccessTokenForNetwork(created.networkId,
                                                                 OrvaneEngine::Networking::MatchInfo(created).accessToken);
    EXPECT_EQ(m_Service.MatchCount(), 0u) << "the in-process service is not asked";

    auto [listed, onList] = Slot<Match::ListMatchResponse>();
    Client().ListMatches(0, 10, "", onList);
    const Match::ListMatchResponse list = *Await(listed);
    ASSERT_TRUE(list.success);
    ASSERT_EQ(list.matches.size(), 1u);
    EXPECT_EQ(list.matches[0].name, "arena far");
    EXPECT_EQ(list.matches[0].maxSize, 3);

    auto [joined, onJoin] = Slot<Match::JoinMatchResponse>();
    Client().JoinMatch(created.networkId, "", onJoin);
    const Match::JoinMatchResponse join = *Await(joined);
    ASSERT_TRUE(join.success);
    EXPECT_EQ(join.port, 9123);

    auto [dropped, onDrop] = Slot<Match::BasicResponse>();
    Client().DropConnection(created.networkId, join.nodeId, onDrop);
    const Match::BasicResponse drop = *Await(dropped);
    // The scripted reply has status 200, so the request itself succeeds and the refusal comes only
    // from the body. The match is untouched by it, and the destroy that follows still works.
    EXPECT_FALSE(drop.success);
    EXPECT_EQ(drop.extendedInfo, "drops are closed");

    auto [destroyed, onDestroy] = Slot<Match::BasicResponse>();
    Client().DestroyMatch(created.networkId, onDestroy);
    EXPECT_TRUE(Await(destroyed)->success);
    auto [relisted, onRelist] = Slot<Match::ListMatchResponse>();
    Client().ListMatches(0, 10, "", onRelist);
    EXPECT_TRUE(Await(relisted)->matches.empty());

    kill(service.pid, SIGTERM);
    const int status = service.Wait();
    // A process ended by the signal itself would not count as exited. Status 0 therefore shows
    // that the service handled SIGTERM and shut down in order.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << service.all;
}
#endif

TEST_F(NetworkMatchTest, ASecretReachesNoLog)
{
    CapturedLog log;
    const Match::CreateMatchResponse created = Create("hidden", 2, "pass-word-9");
    ASSERT_TRUE(created.success);
    OrvaneEngine::Networking::Utility::SetAccessTokenForNetwork(
        created.networkId, Types::NetworkAccessToken(created.accessTokenString));
    auto [destroyed, onDestroy] = Slot<Match::BasicResponse>();
    Client().DestroyMatch(created.networkId, onDestroy);
    EXPECT_TRUE(Await(destroyed)->success);
    // These two positive checks give the negative ones their meaning: the request and its response
    // were logged, so a missing password or token is not just the result of an empty log.
    EXPECT_TRUE(log.Contains("/match/create")) << log.Text();
    EXPECT_TRUE(log.Contains("CreateMatchResponse")) << log.Text();
    EXPECT_FALSE(log.Contains("pass-word-9"));
    // Looks for the first 20 characters only, so a token that was logged in shortened form is
    // found too.
    EXPECT_FALSE(log.Contains(created.accessTokenString.substr(0, 20))) << log.Text();
}

TEST_F(NetworkMatchTest, DestroyingWithoutAStoredTokenSendsSixtyFourZeroBytes)
{
    auto [destroyed, onDestroy] = Slot<Match::BasicResponse>();
    Client().DestroyMatch(Types::NetworkID{1000}, onDestroy);
    const Match::BasicResponse response = *Await(destroyed);
    // The client sends the request even though it holds no token for network 1000. The refusal,
    // with the id in its text, comes from the service, and the single form below confirms that the
    // request got there.
    EXPECT_FALSE(response.success);
    EXPECT_EQ(response.extendedInfo, "no match 1000");
    const std::vector<MatchTesting::SeenForm> forms = m_Service.Forms();
    ASSERT_EQ(forms.size(), 1u);
    const std::vector<uint8_t> zeros(64, 0);
    EXPECT_EQ(MatchServiceSim::Field(forms[0].fields, "accessTokenString"),
              Types::Base64Encode(zeros.data(), zeros.size()));
}

TEST_F(NetworkMatchTest, AFailedRequestCarriesTheServicesExplanation)
{
    CapturedLog log;
    auto [joined, onJoin] = Slot<Match::JoinMatchResponse>();
    const Match::CreateMatchResponse created = Create("locked", 2, "right");
    Client().JoinMatch(created.networkId, "wrong", onJoin);
    const Match::JoinMatchResponse join = *Await(joined);
    EXPECT_FALSE(join.success);
    EXPECT_EQ(join.extendedInfo, "wrong password");
    // The explanation has to arrive in both places, the response and the log.
    EXPECT_TRUE(log.Contains("wrong password"));
}

// One malformed reply: what names the case in a failure message, status and body are what the
// service answers, and logged is text that must turn up in the log.
struct BadReplyCase
{
    const char* what;
    int status;
    const char* body;
    const char* logged;
};

TEST_F(NetworkMatchTest, BadRepliesGiveTheCallbackADefaultResponse)
{
    const std::vector<BadReplyCase> cases = {
        {"a JSON array", 200, "[1,2,3]", "no JSON object: [1,2,3]"},
        {"no JSON at all", 200, "<html>busy</html>", "no JSON object: <html>busy</html>"},
        {"a server error", 500, "{\"success\":true}", "Match-making request failed"},
        {"an empty body", 200, "", "no JSON object"},
    };
    for (const BadReplyCase& c : cases)
    {
        m_Service.Override("/match/list", c.status, c.body);
        // A new log for each case. The text "no JSON object" fits three of the four cases, so with
        // a shared log an earlier case could satisfy a later check.
        CapturedLog log;
        auto [listed, onList] = Slot<Match::ListMatchResponse>();
        Client().ListMatches(0, 5, "", onList);
        const Match::ListMatchResponse response = *Await(listed);
        EXPECT_FALSE(response.success) << c.what;
        EXPECT_TRUE(response.matches.empty()) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
    }
    // A reply that lacks a key reaches the callback filled up to it, and is no success: the
    // caller would otherwise start a host on the placement the reply never gave.
    m_Service.Override("/match/create", 200, R"({"success":true,"extendedInfo":"","address":"127.0.0.1","port":5})");
    const Match::CreateMatchResponse partial = Create("x", 2);
    EXPECT_FALSE(partial.success);
    // Port 5 shows that the fields before the gap were kept, although success was turned from the
    // reply's true to false.
    EXPECT_EQ(partial.port, 5);
}

TEST_F(NetworkMatchTest, RequestsThatMayNotGoOutFailWithoutReachingAnyService)
{
    CapturedLog log;
    Client().set_baseUri("");
    auto [first, onFirst] = Slot<Match::CreateMatchResponse>();
    Client().CreateMatch("a", 2, true, "", onFirst);
    EXPECT_FALSE(Await(first)->success);
    EXPECT_TRUE(log.Contains("no service address"));

    // A password over plain http to any other host than 127.0.0.1 stays here.
    Client().set_baseUri("http://localhost:" + m_Service.BaseURL().substr(m_Service.BaseURL().rfind(':') + 1));
    auto [second, onSecond] = Slot<Match::JoinMatchResponse>();
    Client().JoinMatch(Types::NetworkID{1000}, "secret", onSecond);
    EXPECT_FALSE(Await(second)->success);
    EXPECT_TRUE(log.Contains("only to 127.0.0.1"));
    EXPECT_TRUE(m_Service.Forms().empty());
}
} // namespace NetworkMatchTests
