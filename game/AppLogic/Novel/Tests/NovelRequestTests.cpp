// The novel requests against the simulated service over TLS on 127.0.0.1: the stamp the title
// list sends, changes checks and contents requests, two kinds at once, every fault of the
// service reaching its listeners as false, a wrong signing key, addresses that must not carry
// the signature, slow and stalled replies on the frame clock, and logs without secrets.
#include "game/AppLogic/Novel/Tests/NovelFixture.h"

#include "game/Base/PassportOlvic/PDesc.h"
#include "scripting-api/Time.h"

#include <functional>

namespace
{
using namespace NovelTesting;
using NovelServiceSim::Kind;
using NovelServiceSim::Knob;

// Each test drives the request manager against the simulated service and reads the outcome from
// m_Recorder, which turns what the listeners hear into short lines. "83 1" is a title list that
// ended true, and "84 0 1001 1" is a contents or changes request for novel 1001 of type 1 that
// ended false. "85" lines are chapter texts.
class NovelRequestTest : public NovelTest
{
protected:
    void SetUp() override
    {
        NovelTest::SetUp();
        StartSim(DefaultCatalogue());
    }
    std::string Body(const HttpTest::SeenRequest& request) const { return request.body; }
    // Builds a title by hand, so a test can ask about a novel without fetching the title list
    // first.
    NovelTitlePtr Title(uint32_t id, uint16_t type, uint32_t checked = 0)
    {
        auto title = std::make_shared<NovelTitle>();
        title->novelId = id;
        title->novelType = type;
        title->contentsCheckStamp = checked;
        return title;
    }
    // Pumps until the exact line is recorded. False means it never came, so callers assert on the
    // result before reading the data it stands for.
    bool Event(const std::string& event)
    {
        return PumpUntil([&] { return m_Recorder->Has(event); });
    }
};

TEST_F(NovelRequestTest, TheFirstTitleListSendsTheDefaultStampAndLaterOnesTheNewestSeen)
{
    Requests().PostTitlesRequest();
    ASSERT_TRUE(Event("83 1"));
    ASSERT_NE(m_Data->Titles(), nullptr);
    EXPECT_EQ(m_Data->Titles()->size(), 5u);
    EXPECT_EQ(m_Data->LastTitleUpdateTimestamp(), "1750000200");
    EXPECT_EQ(m_Data->GetNovelTitle(1001, 1)->name, "The Lantern Road");
    EXPECT_EQ(m_Data->GetNovelTitle(1002, 2)->coverFile, "cover1002.png");

    Requests().PostTitlesRequest();
    // The first "83 1" is still recorded, so waiting for its mere presence would end at once; the
    // count of two waits for the second reply.
    ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Count("83 1") == 2; }));
    const std::vector<HttpTest::SeenRequest> seen = m_Sim->Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, "{\"updateTime\":\"0\"}");
    EXPECT_EQ(seen[1].body, "{\"updateTime\":\"1750000200\"}");
    for (const HttpTest::SeenRequest& request : seen)
    {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(HttpTest::TestServer::HeaderValue(request, Names::kClientHeader), Names::kClientHeaderValue);
        EXPECT_EQ(HttpTest::TestServer::HeaderValue(request, Names::kRequestHeader), Names::kTitlesRequest);
    }
    // Answered counts accepted requests only: with a wrong key the service sees a request and this
    // count stays 0.
    EXPECT_EQ(m_Sim->Answered(Kind::Titles), 2) << "both signatures checked out";
}

TEST_F(NovelRequestTest, AChangesCheckWithoutChangesAnswersFalseAndOneWithChangesFetchesTheContents)
{
    // The service's stamp of 1001 is 1750000100.
    const NovelTitlePtr unchanged = Title(1001, 1, 1750000100);
    // The stamp sent equals the service's own, 1750000100, so nothing is newer and no contents
    // request may follow.
    Requests().CheckNovelTitleItemUpdate(unchanged, std::to_string(unchanged->contentsCheckStamp));
    ASSERT_TRUE(Event("84 0 1001 1"));
    EXPECT_EQ(m_Recorder->Count("86"), 0);
    EXPECT_EQ(SimRequests(std::string(Names::kContentsRequest) + "1001"), 0);
    EXPECT_EQ(m_Sim->Requests().at(0).body, "{\"updateTime\":\"1750000100\",\"novelType\":\"1\"}");

    // The whole event list is compared below, so the line of the first check has to go.
    m_Recorder->Clear();
    // This stamp is 100 seconds older than the service's 1750000100, which makes the novel count
    // as changed.
    const NovelTitlePtr changed = Title(1001, 1, 1750000000);
    // Starts from false so that the true found below can only come from the check.
    changed->hasUpdate = false;
    Requests().CheckNovelTitleItemUpdate(changed, std::to_string(changed->contentsCheckStamp));
    ASSERT_TRUE(Event("84 1 1001 1"));
    EXPECT_TRUE(changed->hasUpdate);
    // The order matters here: the "86" line comes before the "84" line that ends the check.
    EXPECT_EQ(m_Recorder->events, (std::vector<std::string>{"86 1001 1", "84 1 1001 1"}));
    EXPECT_EQ(SimRequests(std::string(Names::kContentsRequest) + "1001"), 1);
    EXPECT_EQ(changed->contentsCheckStamp, static_cast<uint32_t>(kNow)) << "the contents request's end, in UTC";
    const NovelContents* contents = m_Data->GetContentsByNIDandType(1001, 1);
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->size(), 4u);
    EXPECT_TRUE(contents->back()->chapters.empty()) << "the afterword has no chapters";
}

TEST_F(NovelRequestTest, AContentsCheckOfANovelWithoutAContentsFileAsksForTheContentsDirectly)
{
    const NovelTitlePtr title = Title(1002, 2);
    // The precondition of this test: with a contents file stored, the check would take the changes
    // route instead.
    ASSERT_FALSE(m_Data->CheckContentsExistByNIDandType(1002, 2));
    Requests().CheckContentsUpdate(title);
    ASSERT_TRUE(Event("84 1 1002 2"));
    EXPECT_EQ(SimRequests(std::string(Names::kContentsRequest) + "1002"), 1);
    EXPECT_EQ(SimRequests(std::string(Names::kChangesRequest) + "1002"), 0);
    // With the file stored, the next check asks for changes since the last contents request
    // (none since: the stored contents stand).
    m_Recorder->Clear();
    Requests().CheckContentsUpdate(title);
    ASSERT_TRUE(Event("84 0 1002 2"));
    EXPECT_EQ(SimRequests(std::string(Names::kChangesRequest) + "1002"), 1);
}

TEST_F(NovelRequestTest, TwoKindsInFlightAtOnceBothReachTheirListeners)
{
    // A slow reply moves on one piece per Step until ReleaseAll lets the rest go, which keeps the
    // title list open as long as the test wants.
    m_Sim->SetKnob(Kind::Titles, Knob::Slow);
    Requests().PostTitlesRequest();
    Requests().PostContentRequest(Title(1003, 1));
    // Checked before any frame is pumped, so neither request can have ended yet.
    ASSERT_EQ(m_Data->InFlightState().size(), 2u);
    // The contents reply lands while the title list is still arriving.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            m_Sim->Step();
            return m_Recorder->Has("84 1 1003 1");
        }));
    EXPECT_EQ(m_Recorder->Count("83"), 0);
    m_Sim->ReleaseAll();
    ASSERT_TRUE(Event("83 1"));
    EXPECT_EQ(m_Data->Titles()->size(), 5u);
    EXPECT_EQ(m_Data->GetContentsByNIDandType(1003, 1)->size(), 1u);
}

TEST_F(NovelRequestTest, EveryFaultOfTheServiceReachesTheListenersAsFalse)
{
    const NovelTitlePtr title = Title(1001, 1);
    // Stores contents with chapter 1 under content 11, the pair the chapter request below asks
    // for.
    ASSERT_TRUE(m_Data->NovelContentJsonDataToLocalData(
        Reply("{\"data\":[{\"contentId\":11,\"chapters\":[{\"chapterId\":1}]}]}").get(), 1001, 1));
    // One row per kind of request: the knob's target, the line its failure must record, and the
    // call that sends it.
    struct Send
    {
        Kind kind;
        const char* failed;
        std::function<void(NovelRequestManager&)> send;
    };
    const Send sends[] = {
        {Kind::Titles, "83 0", [](NovelRequestManager& m) { m.PostTitlesRequest(); }},
        {Kind::Contents, "84 0 1001 1", [&](NovelRequestManager& m) { m.PostContentRequest(title); }},
        {Kind::Changes, "84 0 1001 1", [&](NovelRequestManager& m) { m.CheckNovelTitleItemUpdate(title, "0"); }},
        {Kind::Chapter, "85 0 1001 1", [&](NovelRequestManager& m) { m.RequestNovelTextData(title, 11, 1); }},
    };
    // Five faults times four kinds make twenty runs, each with one kind at fault.
    for (const Knob knob : {Knob::ErrorCode, Knob::Malformed, Knob::NonObject, Knob::Http500, Knob::Close})
        for (const Send& send : sends)
        {
            m_Recorder->Clear();
            m_Sim->SetKnob(send.kind, knob);
            send.send(Requests());
            // A title list with a service error is a successful, empty list.
            const std::string expected = send.kind == Kind::Titles && knob == Knob::ErrorCode ? "83 1" : send.failed;
            // Waits for whichever event comes first rather than the expected one, so a wrong event
            // shows up in the comparison below and not as a timeout.
            EXPECT_TRUE(PumpUntil([&] { return !m_Recorder->events.empty(); })) << static_cast<int>(knob);
            EXPECT_EQ(m_Recorder->events, std::vector<std::string>{expected})
                << static_cast<int>(knob) << " " << static_cast<int>(send.kind);
            // Without this reset the fault would stay on while the next kind is under test.
            m_Sim->SetKnob(send.kind, Knob::None);
        }
    // The service error reported "83 1" for the list, yet even that run must leave no titles
    // behind.
    EXPECT_EQ(m_Data->Titles(), nullptr) << "no fault brought titles";
    EXPECT_FALSE(std::filesystem::exists(m_Data->GetNovelTextUrl(1001, 1, NovelData::GetChapterKey(11, 1))));
}

TEST_F(NovelRequestTest, AWrongSigningKeyGetsTheServiceErrorReply)
{
    // Only the client's key changes. The service still checks against its own, refuses the
    // signature with error 401 in an ordinary reply, and the list therefore ends as "83 1" without
    // titles.
    GameContent::Config::SetCommonConfigStringForTests(Names::kSignPrefixKey, "another-key");
    Requests().PostTitlesRequest();
    ASSERT_TRUE(Event("83 1"));
    EXPECT_EQ(m_Data->Titles(), nullptr);
    EXPECT_EQ(m_Sim->Answered(Kind::Titles), 0);
    ASSERT_EQ(m_Sim->Requests().size(), 1u);
    const std::vector<std::string> warnings = Lines("2 ");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("error 401"), std::string::npos) << warnings[0];
}

TEST_F(NovelRequestTest, AnAddressThatIsNotHttpsToAnAllowedHostSendsNothingAndWarnsOnceNamingTheHost)
{
    // Every address below carries the simulator's real port, so a request that did go out could
    // reach it and would break the check for an empty request list at the end.
    const std::string port = std::to_string(m_Sim->Port());
    struct Case
    {
        std::string base;
        const char* host;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + port, "127.0.0.1"},
        {"https://localhost:" + port, "localhost"},
        {"https://evil.example@127.0.0.1:" + port, "evil.example@127.0.0.1"},
        {"ftp://127.0.0.1:" + port, "127.0.0.1"},
    };
    for (const Case& c : cases)
    {
        ContentScriptTesting::LogLines().clear();
        m_Recorder->Clear();
        PointAt(c.base);
        NovelRequestManager* fresh = &Requests();
        // Destroys the current manager so that each address is tried by a new one.
        OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(fresh).get_gameObject());
        Requests().PostTitlesRequest();
        // No frame is pumped before this check: the refusal reaches the listeners within the call
        // itself.
        EXPECT_EQ(m_Recorder->events, std::vector<std::string>{"83 0"}) << c.base;
        // Extra frames give a repeated warning the chance to appear before the lines are counted.
        Frames(4);
        const std::vector<std::string> warnings = Lines("2 ");
        ASSERT_EQ(warnings.size(), 1u) << c.base;
        // The space after the host makes the match end there, so a port or a longer name in the
        // warning would not pass.
        EXPECT_NE(warnings[0].find(std::string("host ") + c.host + " "), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find(kAccount), std::string::npos);
    }
    EXPECT_TRUE(m_Sim->Requests().empty());
}

TEST_F(NovelRequestTest, ASlowReplyThatKeepsArrivingIsWaitedForPastFifteenSecondsOfFrameTime)
{
    m_Sim->SetKnob(Kind::Titles, Knob::Slow);
    Requests().PostTitlesRequest();
    const float started = OrvaneEngine::Time::get_time();
    // One piece a frame, each seen before the frame runs.
    for (int frame = 0; frame < 64; ++frame)
    {
        m_Sim->Step();
        Pump();
        ASSERT_TRUE(m_Recorder->events.empty()) << "frame " << frame;
    }
    EXPECT_GE(OrvaneEngine::Time::get_time() - started, 15.0f);
    m_Sim->ReleaseAll();
    ASSERT_TRUE(Event("83 1"));
    EXPECT_EQ(m_Data->Titles()->size(), 5u);
}

TEST_F(NovelRequestTest, AStalledReplyIsAbandonedAfterTenSecondsOfFrameTimeWithoutData)
{
    m_Sim->SetKnob(Kind::Titles, Knob::Stall);
    Requests().PostTitlesRequest();
    // The stall has to begin after some data has come, otherwise the test would time a reply that
    // never started.
    ASSERT_TRUE(FirstBytesArrived());
    // The first look sees the bytes; from then on each frame adds its 0.25 s.
    Frames(41);
    EXPECT_TRUE(m_Recorder->events.empty()) << "not before ten seconds";
    Frames(1);
    EXPECT_EQ(m_Recorder->events, std::vector<std::string>{"83 0"});
    EXPECT_TRUE(m_Data->InFlightState().empty());
    EXPECT_EQ(m_Data->ReplyText(NovelRequestKind::TitleList), nullptr);
}

// A reply that keeps trickling in never stalls, but the request's whole deadline ends it, and the
// list hears of the failure.
TEST_F(NovelRequestTest, AReplyTricklingPastTheRequestsDeadlineIsAbandonedAndReported)
{
    m_Sim->SetKnob(Kind::Titles, Knob::Slow);
    Requests().PostTitlesRequest();
    for (int frame = 0; frame < 8; ++frame)
    {
        m_Sim->Step();
        Pump();
        // The deadline runs on this clock, apart from the frame clock. Eight rounds of 14 s make
        // 112 s, below the limit of 120, while the Step in each round keeps data coming so that
        // the stall limit stays out of play.
        m_RequestClock += 14.0;
    }
    ASSERT_TRUE(m_Recorder->events.empty()) << "112 s: still waiting";
    // Sets the clock outright to 119.5 s, then to exactly 120 s below, to pin the deadline from
    // both sides.
    m_RequestClock = NovelData::kRequestSeconds - 0.5;
    m_Sim->Step();
    Pump();
    ASSERT_TRUE(m_Recorder->events.empty()) << "just before the deadline";
    m_RequestClock = NovelData::kRequestSeconds;
    m_Sim->Step();
    Pump();
    Frames(1);
    EXPECT_EQ(m_Recorder->events, std::vector<std::string>{"83 0"});
    EXPECT_TRUE(m_Data->InFlightState().empty());
    EXPECT_EQ(m_Data->ReplyText(NovelRequestKind::TitleList), nullptr);
    const std::vector<std::string> warnings = Lines("2 ");
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("no whole reply in 120 s"), std::string::npos) << warnings.back();
}

TEST_F(NovelRequestTest, NoLogLineHoldsTheAccountTheStampThePrefixOrTheSignature)
{
    // Debug mode brings the debug lines into the log, so they are searched as well.
    LogModule::SetDebugMode(true);
    Requests().PostTitlesRequest();
    Requests().PostContentRequest(Title(1001, 1));
    // The dropped connection makes the chapter request fail, and a failed request is what logs its
    // address.
    m_Sim->SetKnob(Kind::Chapter, Knob::Close);
    Requests().RequestNovelTextData(Title(1001, 1), 11, 1);
    ASSERT_TRUE(PumpUntil([&] { return m_Recorder->events.size() == 3; }));
    const std::string stamp = Base::TimeStamp::GetNowTimeStamp();
    // Rebuilds the signature as the MD5 of key, account and stamp in that order, to have its exact
    // text to search for.
    const std::string signature =
        Base::PassportOlvic::PDesc::Std_Encrypt_MD5(std::string(kSigningKey) + kAccount + stamp, "utf-8");
    ASSERT_FALSE(ContentScriptTesting::LogLines().empty());
    // Proves that the log did mention a request, so the searches above it do not pass merely for
    // lack of relevant lines.
    bool sawAddress = false;
    for (const std::string& line : ContentScriptTesting::LogLines())
    {
        EXPECT_EQ(line.find(kAccount), std::string::npos) << line;
        EXPECT_EQ(line.find(stamp), std::string::npos) << line;
        EXPECT_EQ(line.find(kSigningKey), std::string::npos) << line;
        EXPECT_EQ(line.find(signature), std::string::npos) << line;
        sawAddress = sawAddress || line.find(m_Sim->BaseURL() + "/novel") != std::string::npos;
    }
    EXPECT_TRUE(sawAddress) << "the failed request names scheme, host and path";
}
} // namespace
