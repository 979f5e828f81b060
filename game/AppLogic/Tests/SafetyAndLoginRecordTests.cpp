// The safety-check records and the login-record store: when a passport is due for a check,
// what a reply stores, the merge of incremental login replies with the newest 20 kept, and the
// files of both in the passport's folder.
#include "Platform/URLLoading/BlockingRequest.h"
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/MsgPassportExam.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/AppLogic/MainScene/ConnectionLog/MsgLoginRecord.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Tests/AccountStoreFixture.h"
#include "game/Base/IpTranslate.h"
#include "game/GameContent/Config/CommonConfigString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
using AppLogic::MainScene::AppSafetyCheck::MsgPassportExam;
using AppLogic::MainScene::AppSafetyCheck::PassportExamData;
using AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager;
using AppLogic::MainScene::ConnectionLog::LoginRecordData;
using AppLogic::MainScene::ConnectionLog::MsgLoginRecord;

// The passport names of events 81 or 82.
struct NamedEvents
{
    // The handler is bound to this object's address, so the object must stay where it is while it
    // listens. Create it before the call under test, as earlier events are not collected.
    explicit NamedEvents(MessageName id) : m_Id(id)
    {
        MessageHelper::AddListener(m_Id, MessageHandler<std::string>::Bind<&NamedEvents::On>(this));
    }
    // Removal names the same message and the same binding as the registration; without it a later
    // event would call into a destroyed object.
    ~NamedEvents() { MessageHelper::RemoveListener(m_Id, MessageHandler<std::string>::Bind<&NamedEvents::On>(this)); }
    void On(std::string name) { names.push_back(std::move(name)); }
    std::vector<std::string> names;

private:
    MessageName m_Id;
};

// The values fill the fields in the order of the array below, at most seven of them; fields
// without a value keep the message's defaults. An errcode of 0 stands for an accepted reply.
NetMsg::MsgPassportExamS2C Reply(const std::string& passport, std::initializer_list<int> values, std::string phone,
                                 std::string email, int errcode = 0)
{
    NetMsg::MsgPassportExamS2C reply;
    reply.returnValue = std::make_shared<NetMsg::ErrorMsg>();
    reply.returnValue->errcode = errcode;
    reply.passport = passport;
    int32_t* fields[] = {&reply.logonLock, &reply.idCardStatus, &reply.secKey,      &reply.secQuestion,
                         &reply.pwdLevel,  &reply.vip,          &reply.accountLevel};
    int i = 0;
    for (int value : values)
        *fields[i++] = value;
    reply.secPhone = std::move(phone);
    reply.secEmail = std::move(email);
    return reply;
}

// The login's passport list holds these names: the stores keep nothing of any other.
void BindPassports(std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
        info->passportName = name;
        Singleton<AppLogic::PassportInfoMgr>::Get()->AddInfo(info);
    }
}

class SafetyRecordTest : public AccountStoreTest
{
protected:
    void SetUp() override
    {
        AccountStoreTest::SetUp();
        BindPassports({"p", "q"});
    }
    void TearDown() override
    {
        // Both singletons outlive the test, so records and bound names would otherwise show up in
        // the next one.
        Singleton<PassportExamDataManager>::Release();
        Singleton<AppLogic::PassportInfoMgr>::Release();
        AccountStoreTest::TearDown();
    }
    static PassportExamDataManager& Exams() { return *Singleton<PassportExamDataManager>::Get(); }
    // Only the record store is dropped. The passport list stays bound, so what is read afterwards
    // depends on the files alone.
    static void Restart() { Singleton<PassportExamDataManager>::Release(); }
    // Holds for plain names only, since the stores write a slash in a name as %2F.
    std::string ExamFile(const std::string& passport) const
    {
        return Persistent() + "/" + kAccount + "/" + passport + "/" + PassportExamData::kFileName;
    }
};

TEST_F(SafetyRecordTest, FailAndRiskCountsFollowTheSevenChecks)
{
    struct Case
    {
        std::initializer_list<int> values; // logonLock idCard secKey secQuestion pwdLevel vip accountLevel
        const char* phone;
        const char* email;
        int fail;
        int risk;
    };
    // The seven checks are lock, id card, security key, question, password level, phone and email;
    // vip and accountLevel do not count. The risk count leaves out the security key, so the fourth
    // row, where all fail, gives 7 and 6. Password level 2 passes while 1 and 3 fail, and an id
    // card state of 5 passes as 1 does.
    const Case cases[] = {
        {{1, 1, 1, 1, 2, 0, 2}, "138", "a@b", 0, 0},
        {{1, 1, 0, 1, 2, 0, 2}, "138", "a@b", 1, 0}, // only the security key
        {{1, 1, 2, 1, 2, 0, 2}, "138", "a@b", 1, 0}, // a key state other than 1
        {{0, 0, 0, 0, 1, 0, 0}, "", "", 7, 6},
        {{2, 5, 1, 1, 3, 0, 0}, "138", "", 3, 3}, // lock 2, level 3 fail; card 5 passes
    };
    for (const Case& c : cases)
    {
        // Each reply replaces the record of the one before, so the counts must be worked out
        // afresh and not added up.
        Exams().SaveCheckResult(Reply("p", c.values, c.phone, c.email));
        const auto record = Exams().GetExamData("p");
        // An ASSERT, because the lines below read through the pointer.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->failCount, c.fail);
        EXPECT_EQ(record->riskCount, c.risk);
    }
}

TEST_F(SafetyRecordTest, AReplyIsStoredReadBackAfterARestartAndRefusalsStoreNothing)
{
    NamedEvents saved(MessageName::SafetyCheckSaved);
    Exams().SaveCheckResult(Reply("p", {1, 1, 1, 1, 2, 9, 2}, "138****0000", "a@b.c"));
    EXPECT_EQ(saved.names, std::vector<std::string>{"p"});
    // q is bound and its values are good, so the error code alone keeps the reply from being
    // stored or announced.
    for (int code : {5, 11, 12})
        Exams().SaveCheckResult(Reply("q", {1, 1, 1, 1, 2, 9, 2}, "1", "e", code));
    EXPECT_EQ(saved.names, std::vector<std::string>{"p"});
    EXPECT_EQ(Exams().GetExamData("q"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(ExamFile("q")));

    Restart();
    const auto record = Exams().GetExamData("p");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->passport, "p");
    EXPECT_EQ(record->secPhone, "138****0000");
    EXPECT_EQ(record->secEmail, "a@b.c");
    EXPECT_EQ(record->accountLevel, 2);
    // The reply carried 9.
    EXPECT_EQ(record->vip, 0); // never stored
    // The time of the check is the pinned clock in whole seconds, kept as text.
    EXPECT_EQ(record->checkTime, std::to_string(kStart));
    EXPECT_EQ(record->failCount, 0);
    EXPECT_TRUE(record->pwdStrong);

    // Marked after the restart: written back with the mark; marking again writes nothing.
    Exams().SetNeedChecKAgain("p");
    EXPECT_NE(Read(ExamFile("p")).find("<NeedCheckAgain>True</NeedCheckAgain>"), std::string::npos);
    // With the file gone, any write by the second mark would bring it back and be seen.
    std::filesystem::remove(ExamFile("p"));
    Exams().SetNeedChecKAgain("p");
    EXPECT_FALSE(std::filesystem::exists(ExamFile("p")));
    // Without a record nothing is created.
    Exams().SetNeedChecKAgain("never");
    EXPECT_EQ(Exams().GetExamData("never"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Persistent() + "/" + kAccount + "/never"));
}

TEST_F(SafetyRecordTest, ACheckAt2359IsDueAtMidnightLocal)
{
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    // The day is the local one, so the zone has to be fixed: in UTC the same minute runs from
    // 15:59 to 16:00 and no day changes.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    const int64_t lateEvening = 1750003140; // 2025-06-15 23:59:00 in UTC+8
    PinSeconds(lateEvening);
    Exams().SaveCheckResult(Reply("p", {1, 1, 1, 1, 2, 0, 2}, "1", "e"));
    PinSeconds(lateEvening + 59);
    EXPECT_FALSE(Exams().IsNeedCheck("p"));
    // Only 60 seconds have passed, yet the date is a new one: what counts is the calendar day, not
    // 24 hours since the check.
    PinSeconds(lateEvening + 60);
    EXPECT_TRUE(Exams().IsNeedCheck("p"));
    // A passport without a record is due at once.
    EXPECT_TRUE(Exams().IsNeedCheck("none"));
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(SafetyRecordTest, StoredFilesReadWithTheirRootInAnyCase)
{
    // Written before the store first looks for p, so the record comes from this text. The
    // unreadable LogonLock becomes 0 without spoiling the other fields, and the flag is accepted
    // as "true" although the store itself writes "True".
    Write(ExamFile("p"), "<PASSPORTRECORD><SecKey>1</SecKey><LogonLock>x</LogonLock><NeedCheckAgain>true"
                         "</NeedCheckAgain><CheckTime>1</CheckTime></PASSPORTRECORD>");
    const auto record = Exams().GetExamData("p");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->secKey, 1);
    EXPECT_EQ(record->logonLock, 0);
    EXPECT_TRUE(record->needCheckAgain);
    Write(ExamFile("o"), "<Other/>");
    EXPECT_EQ(Exams().GetExamData("o"), nullptr);
    EXPECT_TRUE(Exams().IsNeedCheck("o"));
    // Without a login nothing is read.
    SetAccount("");
    // The record of p is still in memory from the reads above; only a new instance has to look for
    // it without a login.
    Restart();
    EXPECT_EQ(Exams().GetExamData("p"), nullptr);
}

// ---- Login records ----

std::shared_ptr<NetMsg::LoginRecord> Login(const std::string& ip, uint32_t time)
{
    // Only address and time vary between records. Location and PassportName are left unset,
    // because the store fills them in.
    auto record = std::make_shared<NetMsg::LoginRecord>();
    record->LoginIp = ip;
    record->ServerName = "S1";
    record->LoginTime = time;
    record->LoginDevice = 1;
    record->DeviceModel = "Phone X";
    return record;
}

NetMsg::MsgQueryLoginRecordS2C RecordReply(const std::string& name, int channel,
                                           std::vector<std::shared_ptr<NetMsg::LoginRecord>> records)
{
    NetMsg::MsgQueryLoginRecordS2C reply;
    reply.passportName = name;
    // The one kind of reply that the message handler passes on to the store. The channel belongs
    // to the whole reply, not to a single record.
    reply.subType = NetMsg::RecordType::RECORD_CONNECTION_LOG;
    reply.logChannel = channel;
    reply.records = std::move(records);
    return reply;
}

class LoginRecordTest : public AccountStoreTest
{
protected:
    void SetUp() override
    {
        AccountStoreTest::SetUp();
        // The name with a slash is bound too; otherwise the store would refuse it as unknown and
        // its folder name would never be tried.
        BindPassports({"p", "../x"});
    }
    void TearDown() override
    {
        Singleton<AppLogic::PassportInfoMgr>::Release();
        // The handler may still point to the store below, which is destroyed with this fixture.
        MsgLoginRecord::UnregisterHandler();
        // The handlers set by the tests hold a reference to a local counter that is already gone
        // by now.
        URLLoading::SetBlockingRequestHandler(nullptr);
        // The address template and the translation state are shared by the whole process, and left
        // in place they would affect the lookups of later tests.
        GameContent::Config::ResetCommonConfigStringsForTests();
        Base::IpTranslate::ResetForTests();
        AccountStoreTest::TearDown();
    }
    // A plain object and not a singleton, so a restart is played by a second LoginRecordData that
    // loads the same files.
    LoginRecordData store;
};

TEST_F(LoginRecordTest, TwentyFiveRecordsLeaveTheTwentyNewestInTheFile)
{
    NamedEvents stored(MessageName::ConnectionLogReceived);
    EXPECT_FALSE(store.IsLogExist("p"));
    std::vector<std::shared_ptr<NetMsg::LoginRecord>> records;
    // 7 and 25 share no factor, so i * 7 % 25 takes each value from 0 to 24 once: the times run
    // 1000, 1007, 1014, 1021, 1003 and so on, all different and out of order. The newest twenty
    // are therefore 1024 down to 1005.
    for (uint32_t i = 0; i < 25; ++i)
        records.push_back(Login("10.0.0." + std::to_string(i), 1000 + (i * 7) % 25)); // shuffled times
    store.SetData(RecordReply("p", 0, records));
    EXPECT_EQ(stored.names, std::vector<std::string>{"p"});
    ASSERT_EQ(store.Logs().at("p").size(), 20u);
    EXPECT_EQ(store.Logs().at("p").front().LoginTime, 1024u);
    EXPECT_EQ(store.Logs().at("p").back().LoginTime, 1005u);
    EXPECT_EQ(store.GetLastLogTimeByPassportName("p", 0), 1024u);

    LoginRecordData restarted;
    restarted.LoadFileByPassportName("p");
    ASSERT_TRUE(restarted.IsLogExist("p"));
    const auto& list = restarted.Logs().at("p");
    ASSERT_EQ(list.size(), 20u);
    // Strictly greater, since no two times are equal; the file must keep the newest first.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        EXPECT_GT(list[i].LoginTime, list[i + 1].LoginTime);
    EXPECT_EQ(list[0].Location, list[0].LoginIp); // no region service configured
    EXPECT_EQ(list[0].DeviceModel, "Phone X");
    EXPECT_EQ(list[0].PassportName, "p");
    EXPECT_EQ(restarted.GetLastLogTimeByPassportName("p", 0), 1024u);
    // No reply came for channel 1, and 0 stands for no known time.
    EXPECT_EQ(restarted.GetLastLogTimeByPassportName("p", 1), 0u);
}

TEST_F(LoginRecordTest, NewestTimesOnlyGrowAndOutlastClear)
{
    store.SetData(RecordReply("p", 0, {Login("1.1.1.1", 500)}));
    // An older record joins the list but must not pull the newest time back from 500 to 300.
    store.SetData(RecordReply("p", 0, {Login("1.1.1.2", 300)}));
    EXPECT_EQ(store.GetLastLogTimeByPassportName("p", 0), 500u);
    // Each channel has its own newest time, so 200 counts here although channel 0 is at 500.
    store.SetData(RecordReply("p", 1, {Login("1.1.1.3", 200)}));
    EXPECT_EQ(store.GetLastLogTimeByPassportName("p", 1), 200u);
    // Only channels 0 and 1 are tracked; a time for another one is ignored.
    store.UpdateLastLogTimeByPassportName("p", 2, 9999);
    EXPECT_EQ(store.GetLastLogTimeByPassportName("p", 2), 0u);
    store.Clear();
    EXPECT_FALSE(store.IsLogExist("p"));
    // Clear drops the records but keeps the newest times.
    EXPECT_EQ(store.GetLastLogTimeByPassportName("p", 0), 500u);
}

TEST_F(LoginRecordTest, ARefreshIsSavedAndAnnouncedOnlyOnceNotReceiving)
{
    NamedEvents stored(MessageName::ConnectionLogReceived);
    store.SetIsReceivingMessageByName("p", true);
    store.SetData(RecordReply("p", 5, {Login("1.1.1.1", 500)})); // no channel 0 or 1: still receiving
    EXPECT_TRUE(store.GetIsReceivingMessageByName("p"));
    EXPECT_TRUE(stored.names.empty());
    EXPECT_TRUE(store.IsLogExist("p"));
    // A reply without records on channel 1 still ends the refresh, and the event held back until
    // now is sent once. The record from channel 5 was already in memory.
    store.SetData(RecordReply("p", 1, {}));
    EXPECT_FALSE(store.GetIsReceivingMessageByName("p"));
    EXPECT_EQ(stored.names, std::vector<std::string>{"p"});
    EXPECT_FALSE(store.GetIsReceivingMessageByName("never"));
}

TEST_F(LoginRecordTest, OnlyIncrementalRepliesReachTheStore)
{
    // The handler keeps the address of the store, which has to live until TearDown unregisters it.
    MsgLoginRecord::RegisterHandler(nullptr, &store);
    auto reply = std::make_shared<NetMsg::MsgQueryLoginRecordS2C>(RecordReply("p", 0, {Login("1.1.1.1", 5)}));
    reply->subType = NetMsg::RecordType::RECORD_LATEST_LOGIN;
    MsgLoginRecord::HandleStructMsg(reply);
    EXPECT_FALSE(store.IsLogExist("p"));
    // The same reply with only its subtype changed, so nothing else can explain the different
    // outcome.
    reply->subType = NetMsg::RecordType::RECORD_CONNECTION_LOG;
    MsgLoginRecord::HandleStructMsg(reply);
    EXPECT_TRUE(store.IsLogExist("p"));
}

TEST_F(LoginRecordTest, AFailingRegionServiceIsAskedOncePerReply)
{
    GameContent::Config::SetCommonConfigStringForTests(Base::IpTranslate::kUrlTemplateKey,
                                                       "http://127.0.0.1:9/region?ip={0}");
    // Counts across both handlers below, so the second expectation of 2 means one more request.
    int asked = 0;
    URLLoading::SetBlockingRequestHandler(
        [&](const URLLoading::BlockingRequest&)
        {
            ++asked;
            return URLLoading::BlockingResponse{false, 0, "", "refused"};
        });
    store.SetData(RecordReply("p", 0, {Login("10.0.0.1", 3), Login("10.0.0.2", 2), Login("10.0.0.3", 1)}));
    // After the first refusal the other two addresses are not asked for, and all three records
    // show their address as location.
    EXPECT_EQ(asked, 1);
    for (const auto& log : store.Logs().at("p"))
        EXPECT_EQ(log.Location, log.LoginIp);
    URLLoading::SetBlockingRequestHandler(
        [&](const URLLoading::BlockingRequest&)
        {
            ++asked;
            // The region is taken from the second line of the answer.
            return URLLoading::BlockingResponse{true, 200, "ip\nHarbour", ""};
        });
    // The failure is forgotten with the next reply, so the service is asked again. Only the new
    // address is looked up: trying the three older ones as well would bring the count to 5.
    store.SetData(RecordReply("p", 0, {Login("10.0.0.4", 4)}));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store.Logs().at("p").front().Location, "Harbour");
}

TEST_F(LoginRecordTest, FilesReadWhatTheyHoldAndOutsideNamesStayInTheirFolder)
{
    const std::string folder = Persistent() + "/" + kAccount + "/p";
    // Fields that cannot be read become 0 and the record is kept: channel x in the first, time y
    // in the second, which has no address either. The element CheckTime holds what the code calls
    // LoginTime.
    Write(folder + "/" + LoginRecordData::kFileName,
          "<passportrecord><Record><LoginIp>1.2.3.4</LoginIp><CheckTime>77</CheckTime><Channel>x</Channel>"
          "<LoginDevice>2</LoginDevice></Record><Record><CheckTime>y</CheckTime><Channel>1</Channel></Record>"
          "<LastLogTime0>77</LastLogTime0><LastLogTime1>z</LastLogTime1></passportrecord>");
    // Set before loading on purpose: the file's unreadable value counts as 0 and replaces the 50,
    // so loading does not merge with what memory holds.
    store.UpdateLastLogTimeByPassportName("p", 1, 50);
    store.LoadFileByPassportName("p");
    ASSERT_TRUE(store.IsLogExist("p"));
    const auto& list = store.Logs().at("p");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Channel, 0);
    EXPECT_EQ(list[0].LoginTime, 77u);
    EXPECT_EQ(list[0].LoginDevice, 2);
    EXPECT_EQ(list[1].LoginTime, 0u);
    EXPECT_EQ(list[1].Channel, 1);
    EXPECT_EQ(store.GetLastLogTimeByPassportName("p", 0), 77u);
    EXPECT_EQ(store.GetLastLogTimeByPassportName("p", 1), 0u); // replaced by the file's value

    store.SetData(RecordReply("../x", 0, {Login("1.1.1.1", 5)}));
    // Taken as a path, the name would leave the login's folder and end up here.
    EXPECT_FALSE(std::filesystem::exists(Persistent() + "/x"));
    EXPECT_TRUE(std::filesystem::exists(Persistent() + "/" + kAccount + "/..%2Fx/" + LoginRecordData::kFileName));
    LoginRecordData restarted;
    restarted.LoadFileByPassportName("../x");
    EXPECT_TRUE(restarted.IsLogExist("../x"));
}
// A server may answer for any name: a passport the login has not bound adds no folder and no
// file, to either store, however many names arrive.
TEST_F(LoginRecordTest, RepliesForPassportsThatAreNotBoundAreNotKept)
{
    BindPassports({"bound"});
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = "stranger" + std::to_string(i);
        store.SetData(RecordReply(name, 0, {Login("1.1.1.1", 5)}));
        Singleton<PassportExamDataManager>::Get()->SaveCheckResult(Reply(name, {1, 1, 1, 1, 2, 9, 2}, "1", "e"));
        EXPECT_FALSE(store.IsLogExist(name));
        EXPECT_EQ(Singleton<PassportExamDataManager>::Get()->GetExamData(name), nullptr);
    }
    // The same two calls for a bound name do store something, so the binding makes the difference
    // above.
    store.SetData(RecordReply("bound", 0, {Login("1.1.1.1", 5)}));
    Singleton<PassportExamDataManager>::Get()->SaveCheckResult(Reply("bound", {1, 1, 1, 1, 2, 9, 2}, "1", "e"));
    std::vector<std::string> folders;
    // Listing the folder also catches a stray entry under an unexpected name. The names p and ../x
    // are bound as well but got no reply, so binding alone creates no folder.
    for (const auto& entry : std::filesystem::directory_iterator(Persistent() + "/" + kAccount))
        folders.push_back(entry.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{"bound"});
    // This fixture's TearDown does not release the safety-check store, which only this test of the
    // group uses.
    Singleton<PassportExamDataManager>::Release();
}
} // namespace
