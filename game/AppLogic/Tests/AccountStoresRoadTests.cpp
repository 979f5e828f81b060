// The account stores over the application-server road: the native library asks the simulated
// server for the passport list, the safety check and the login records go on the connection,
// and what the server's account model answers lands in the stores and their files.
#include "game/AppLogic/MainScene/AppSafetyCheck/MsgPassportExam.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/AppLogic/MainScene/ConnectionLog/MsgLoginRecord.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/Network/Tests/RoadFixture.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "tools/appserver-sim/SimScript.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::PassportInfoMgr;
using AppLogic::MainScene::AppSafetyCheck::MsgPassportExam;
using AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager;
using AppLogic::MainScene::ConnectionLog::LoginRecordData;
using AppLogic::MainScene::ConnectionLog::MsgLoginRecord;

// Events 47, 80, 81 and 82 in the order they came.
struct AccountEvents
{
    // Kept as text so that the order across different events can be compared in one list, for
    // example "47" before "80".
    std::vector<std::string> seen;
    void OnReplaced() { seen.push_back("47"); }
    void OnChanged() { seen.push_back("80"); }
    // The passport's name is added to the number, so an event for acct reads "81:acct".
    void OnExam(std::string name) { seen.push_back("81:" + name); }
    void OnRecords(std::string name) { seen.push_back("82:" + name); }
    // The handlers are bound to this object's address, so it has to stay where it was made until
    // the destructor has removed them.
    AccountEvents()
    {
        MessageHelper::AddListener(MessageName::LoggedOutOrPassportsReplaced,
                                   MessageHandler<>::Bind<&AccountEvents::OnReplaced>(this));
        MessageHelper::AddListener(MessageName::PassportListChanged,
                                   MessageHandler<>::Bind<&AccountEvents::OnChanged>(this));
        MessageHelper::AddListener(MessageName::SafetyCheckSaved,
                                   MessageHandler<std::string>::Bind<&AccountEvents::OnExam>(this));
        MessageHelper::AddListener(MessageName::ConnectionLogReceived,
                                   MessageHandler<std::string>::Bind<&AccountEvents::OnRecords>(this));
    }
    ~AccountEvents()
    {
        // Each removal names the same event, method and object as the constructor did, because
        // that is how the bound handler is matched.
        MessageHelper::RemoveListener(MessageName::LoggedOutOrPassportsReplaced,
                                      MessageHandler<>::Bind<&AccountEvents::OnReplaced>(this));
        MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                      MessageHandler<>::Bind<&AccountEvents::OnChanged>(this));
        MessageHelper::RemoveListener(MessageName::SafetyCheckSaved,
                                      MessageHandler<std::string>::Bind<&AccountEvents::OnExam>(this));
        MessageHelper::RemoveListener(MessageName::ConnectionLogReceived,
                                      MessageHandler<std::string>::Bind<&AccountEvents::OnRecords>(this));
    }
};

class AccountStoresRoadTest : public RoadTesting::RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome("account-road"));
        // The store's clock is replaced before Init runs, and it reads gameTime at each call, so a
        // test moves time on by assigning the member.
        PassportInfoMgr::SetGameTimeSourceForTests([this] { return gameTime; });
        Passports().Init();
    }
    void TearDown() override
    {
        // Both handlers come off before the stores and the road go. The record handler was given a
        // pointer to a store that is local to its test.
        MsgPassportExam::UnregisterHandler();
        MsgLoginRecord::UnregisterHandler();
        Singleton<PassportInfoMgr>::Release();
        Singleton<PassportExamDataManager>::Release();
        // The time source captured this fixture, so it is cleared before the fixture goes.
        PassportInfoMgr::SetGameTimeSourceForTests(nullptr);
        VqSingleton<CppInterface::CppGuiEventHandler>::DestroyInstance();
        folders.reset();
        RoadTest::TearDown();
    }
    // Get makes the store when there is none, so the first call after a Release returns a new,
    // empty one.
    static PassportInfoMgr& Passports() { return *Singleton<PassportInfoMgr>::Get(); }
    void Script(const std::string& text)
    {
        std::string error;
        bool applied = false;
        Face().WithServer([&](AppServerSim::AppServer& server)
                          { applied = AppServerSim::ApplyScript(text, server, error); });
        // A failed assert leaves only this helper, not the calling test; the parser's message is
        // printed with the failure.
        ASSERT_TRUE(applied) << error;
    }
    size_t Received(uint16_t id)
    {
        size_t count = 0;
        // The comparison adds 1 for a frame with the wanted id and 0 for others.
        for (const AppServerSim::SimFrame& frame : Face().Received())
            count += frame.id == id;
        return count;
    }
    // A frame of the app: the road, then the passport store's announcement.
    bool RunFrames(const std::function<bool()>& done)
    {
        // The store is updated before the condition is tested, so a list that has just arrived is
        // already announced when done looks at the events.
        return RunUntil(
            [&]
            {
                Passports().OnUpdate();
                return done();
            });
    }

    std::unique_ptr<GameFolderScope> folders;
    CommonDlgRecorder dialogs;
    float gameTime = 10.0f;
};

TEST_F(AccountStoresRoadTest, TwoListRequestsHalfASecondApartSendOneAndTheCurrentChangeComesFirst)
{
    // The script must be in place before the login, so that the server has both passports to list
    // when it is asked.
    Script("passport 13800138000 acct 0 current key\n"
           "passport 13800138000 second 1 lock\n");
    StoreLogin("S-stored");
    ASSERT_TRUE(ConnectAndLogin());
    // Listening starts after the login, so events raised while connecting are not in the list.
    AccountEvents events;

    Passports().ReqPassportInfo(true);
    // Half a second after the first request at 10.0 the store does not send again; the later
    // requests at 11.5 and 13.0 do go out.
    gameTime = 10.5f;
    Passports().ReqPassportInfo(true);
    EXPECT_EQ(Passports().ListRequests(), 1);
    ASSERT_EQ(dialogs.lines.size(), 1u); // the second request shows no waiting dialog
    // rfind from position 0 tests for a prefix, so the waiting text itself does not matter here.
    EXPECT_EQ(dialogs.lines[0].rfind("wait:", 0), 0u);
    Passports().OnUpdate(); // the next frame tells the screens to read what they have
    EXPECT_EQ(events.seen, std::vector<std::string>{"80"});

    // The count reaches 2 once the answer with both scripted passports has been stored.
    ASSERT_TRUE(RunFrames([&] { return Passports().GetBingPassportCount() == 2; }));
    EXPECT_EQ(Received(13), 1u);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"80", "80"})); // the first list: no 47
    EXPECT_EQ(dialogs.lines.back(), "closewait");
    EXPECT_EQ(Passports().GetCurrPassportName(), "acct");
    EXPECT_TRUE(Passports().GetInfo("acct")->bHadSecurityKey);
    EXPECT_TRUE(Passports().GetInfo("second")->bGameLock);

    // The same current passport again: 80 only; another one: 47 before 80.
    gameTime = 11.5f;
    Passports().ReqPassportInfo(false);
    ASSERT_TRUE(RunFrames([&] { return events.seen.size() == 3; }));
    // The old list is cleared first, so the script below replaces the passports and moves the
    // current mark from acct to second.
    Face().WithServer([](AppServerSim::AppServer& server) { server.Accounts().ClearPassports("13800138000"); });
    Script("passport 13800138000 acct 0\npassport 13800138000 second 0 current\n");
    gameTime = 13.0f;
    Passports().ReqPassportInfo(false);
    // This answer raises two events, 47 for the new current passport and then 80, which takes the
    // list from three entries to five.
    ASSERT_TRUE(RunFrames([&] { return events.seen.size() == 5; }));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"80", "80", "80", "47", "80"}));
    // Four requests were made and the second was held back, which leaves three frames with this id
    // on the server.
    EXPECT_EQ(Received(13), 3u);

    // The cache of this login lists them after a restart before the server answers.
    Singleton<PassportInfoMgr>::Release();
    // The new store has sent no request, so what it lists can only come from the file.
    Passports().LoadInfoFromFile();
    ASSERT_EQ(Passports().GetBingPassportCount(), 2);
    EXPECT_EQ(Passports().GetCurrPassportName(), "second");
}

TEST_F(AccountStoresRoadTest, SafetyChecksAndLoginRecordsComeFromTheAccountModel)
{
    std::string script = "exam acct 0 1 1 0 1 2 3 1 138****8000 -\n"
                         "exam refused 5\n";
    // The 25 records have the times 1000 to 1024, which is more than the 20 the store is expected
    // to keep.
    for (int i = 0; i < 25; ++i)
        script += "record acct 0 10.0.0." + std::to_string(i) + " S1 " + std::to_string(1000 + i) + " 1 Phone\n";
    script += "record acct 1 10.1.0.1 S2 900 2 Pad\n";
    Script(script);
    StoreLogin("S-stored");
    ASSERT_TRUE(ConnectAndLogin());
    AccountEvents events;
    MsgPassportExam::RegisterHandler(&Net());
    LoginRecordData records;
    MsgLoginRecord::RegisterHandler(&Net(), &records);

    {
        auto bound = std::make_shared<CppMsg::CppMsgPassportInfo>();
        bound->passportName = "acct";
        (&Passports())->AddInfo(bound); // results are kept for bound passports only
    }
    // The refused name is asked for first, so an event for it would be expected ahead of the one
    // for acct. The list below holds acct alone.
    MsgPassportExam::SendQuery("refused");
    MsgPassportExam::SendQuery("acct");
    ASSERT_TRUE(RunFrames([&] { return !events.seen.empty(); }));
    EXPECT_EQ(events.seen, std::vector<std::string>{"81:acct"});
    auto& exams = *Singleton<PassportExamDataManager>::Get();
    EXPECT_EQ(exams.GetExamData("refused"), nullptr);
    const auto exam = exams.GetExamData("acct");
    ASSERT_NE(exam, nullptr);
    EXPECT_EQ(exam->failCount, 2); // the key and the e-mail
    EXPECT_EQ(exam->riskCount, 1);
    EXPECT_EQ(exam->secPhone, "138****8000");

    // A first refresh asks both channels from 0.
    records.SetIsReceivingMessageByName("acct", true);
    // Nothing is stored yet, so the last time is 0 for both channels and the server may send its
    // whole log.
    for (int channel : {0, 1})
        MsgLoginRecord::SendQuery("acct", MsgLoginRecord::kIncremental, channel,
                                  records.GetLastLogTimeByPassportName("acct", channel));
    // One event came from the safety check and each channel's answer adds one, which makes three.
    ASSERT_TRUE(RunFrames([&] { return events.seen.size() == 3; }));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"81:acct", "82:acct", "82:acct"}));
    ASSERT_EQ(records.Logs().at("acct").size(), 20u);
    // The newest record is at the front: the last one scripted on channel 0 has the time 1000 + 24
    // = 1024.
    EXPECT_EQ(records.Logs().at("acct").front().LoginTime, 1024u);
    // The last time is kept per channel: channel 1 stands at 900 although channel 0 has reached
    // 1024, so each refresh starts from its own value.
    EXPECT_EQ(records.GetLastLogTimeByPassportName("acct", 1), 900u);
    // The next refresh asks only for what is newer: nothing new comes.
    MsgLoginRecord::SendQuery("acct", MsgLoginRecord::kIncremental, 0, records.GetLastLogTimeByPassportName("acct", 0));
    // An answer without new records still raises the event, which lets the test wait for it before
    // checking that the list has not grown.
    ASSERT_TRUE(RunFrames([&] { return events.seen.size() == 4; }));
    EXPECT_EQ(records.Logs().at("acct").size(), 20u);

    // A second store with no handler on the connection can only have its records from the file.
    LoginRecordData restarted;
    restarted.LoadFileByPassportName("acct");
    EXPECT_EQ(restarted.Logs().at("acct").size(), 20u);
    EXPECT_EQ(restarted.GetLastLogTimeByPassportName("acct", 0), 1024u);
    // The server's log names the ids it got, never a payload.
    EXPECT_EQ(Received(50), 2u);
    // Two queries for the first refresh and one for the second make three.
    EXPECT_EQ(Received(107), 3u);
}
} // namespace
