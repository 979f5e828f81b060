// The game session end to end over TCP: the simulated application server for the key exchange,
// the login and the game login, the simulated game server for the game connection, with the
// library between them driven as the behaviours drive it.
#include "GameServerMsg.pb.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "LogicCpp/Tests/AppServerLink.h"
#include "LogicCpp/Tests/GameServerLink.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "LogicCpp/Tests/SocketPeer.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"
#include "MsgLoginGame.pb.h"
#include "MsgPassport.pb.h"
#include "Runtime/Testing/HangGuard.h"
#include "tools/appserver-sim/TcpFace.h"
#include "tools/gameserver-sim/GameTcpFace.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace LogicCpp
{

namespace
{
constexpr const char* kSessionPhone = "13800138000";
constexpr uint32_t kSessionAccount = 4001;
constexpr uint32_t kSessionConnect = 0xC0FFEE11u;
constexpr uint32_t kSessionUser = 77;

struct SessionRecord
{
    short id;
    size_t size;
    std::vector<RecordFieldValue> puts; // counts kept small, the action that goes on
};

// One record of every kind the game-record handlers take but the tick, filled with a pattern.
const SessionRecord kSessionRecords[] = {
    {1010, 24, {{20, 2, 9810}}},
    {1019, 52, {}},
    {1128, 192, {{6, 2, 1}}},
    {1015, 7, {}},
    {2059, 44, {}},
    {2038, 104, {{1, 1, 1}}},
    {1107, 14, {}},
    {1106, 104, {}},
    {1112, 52, {}},
    {2056, 16, {{4, 4, 1}}},
    {1004, 21, {}},
    {1006, 288, {}},
    {1008, 77, {}},
    {1009, 24, {}},
    {2036, 12, {{2, 1, 2}}},
    {2037, 36, {{24, 4, 1}}},
    {1053, 28, {}},
    {1017, 16, {{4, 4, 1}}},
    {1102, 204, {}},
    {2045, 24, {{4, 4, 2}}},
    {1123, 12, {}},
    {1117, 184, {{14, 2, 1}}},
    {1014, 213, {}},
    {2051, 17, {}},
    {2053, 84, {}},
    {1032, 25, {}},
    {1108, 81, {}},
    {1040, 72, {{6, 2, 1}}},
};

std::string SessionPattern(const SessionRecord& record)
{
    RecordBuilder builder(record.size);
    for (size_t k = 0; k < record.size; ++k)
        builder.Put(static_cast<unsigned>(k), 1, (k * 37 + static_cast<size_t>(record.id)) & 0xFF);
    for (const RecordFieldValue& put : record.puts)
        builder.Put(put);
    return std::string(builder.Record().begin(), builder.Record().end());
}

bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void SessionRequest(short id, const google::protobuf::MessageLite& message)
{
    std::string bytes = message.SerializeAsString();
    SendReqToCpp(id, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
}

std::string RecordBytes(const RecordBuilder& record)
{
    return std::string(record.Record().begin(), record.Record().end());
}

class GameSessionTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        AppServerSim::SimSettings appSettings;
        memcpy(appSettings.defaultSeed, kDefaultCipherSeed, sizeof(appSettings.defaultSeed));
        m_AppFace = std::make_unique<AppServerSim::TcpFace>(appSettings);
        std::string error;
        ASSERT_TRUE(m_AppFace->Start(0, error)) << error;
        m_AppPeer = std::make_unique<SocketPeer>(m_AppFace->Port());
        AppStart();
        PushStartSettings();
        m_AppLink = std::make_unique<AppServerLink>(*m_AppPeer, true);
        AppStart2();
        DrainBridge();
    }

    void TearDown() override
    {
        m_GameLink.reset();
        m_GamePeer.reset();
        m_GameFace.reset();
        m_AppLink.reset();
        m_AppPeer.reset();
        m_AppFace.reset();
        LogicTest::TearDown();
    }

    static GameServerSim::GameSimSettings GameSettings()
    {
        GameServerSim::GameSimSettings settings;
        memcpy(settings.defaultSeed, kDefaultCipherSeed, sizeof(settings.defaultSeed));
        settings.accountId = kSessionAccount;
        settings.connectData = kSessionConnect;
        settings.userId = kSessionUser;
        // The login, then the role selection under the new code.
        settings.changeCodeAfter = 1;
        settings.changeCode = GameServerSim::SimLoginCheckValue(kSessionConnect, kSessionAccount);
        return settings;
    }

    std::vector<BridgeRecordCopy> Gui(int ctrlId, int type, const std::vector<std::string>& strings)
    {
        CppMsgGuiEvent event;
        event.set_nctrlid(ctrlId);
        event.set_neventtype(type);
        for (const std::string& s : strings)
            event.add_infos(s);
        SessionRequest(2, event);
        m_AppLink->Pump();
        return DrainBridge();
    }

    void AnswerApp(uint16_t request, uint16_t reply, const google::protobuf::MessageLite& message)
    {
        m_AppFace->ScriptReply(request, {{reply, message.SerializePartialAsString()}}, true);
    }

    // Key exchange and automatic login, the passport, the game login naming the game server,
    // then the connect request, the code change and the user information.
    void LoginToGame(const GameServerSim::GameSimSettings& settings)
    {
        m_GameFace = std::make_unique<GameServerSim::GameTcpFace>(settings);
        std::string error;
        ASSERT_TRUE(m_GameFace->Start(0, error)) << error;

        AppLoginMgr* login = Singleton<AppLoginMgr>::Instance();
        login->SetPhoneNo(kSessionPhone);
        login->SetSession("S-stored");
        m_AppFace->WithServer(
            [&](AppServerSim::AppServer& server)
            {
                server.SetDeviceSn(login->GetSn());
                server.AddPhone({kSessionPhone, "246810", "S-stored", ""});
            });
        DrainBridge();
        m_AppLink->Connect();
        ASSERT_EQ(StrInfos(DrainBridge(), CppMsgId_ConnectResult),
                  (std::vector<std::vector<std::string>>{{"success", "AutoLogin"}}));
        m_AppLink->FinishConnect(true);

        MsgReqPassportS2C list;
        list.add_passports()->set_passportname("acct");
        list.set_currpassport("acct");
        AnswerApp(13, 14, list);
        Gui(1060, 7, {"ReqPassportInfo"});

        MsgHarlLoginGameRequestS2C granted;
        granted.set_serverip("127.0.0.1");
        granted.set_serverport(m_GameFace->Port());
        granted.set_connectdata(kSessionConnect);
        granted.set_accountid(kSessionAccount);
        AnswerApp(32, 33, granted);
        const auto game = StrInfos(Gui(5000, 7, {"LoginGame", "server-1"}), CppMsgId_GameLogin);
        ASSERT_EQ(game.size(), 1u);
        ASSERT_EQ(game[0].size(), 7u);
        ASSERT_EQ(game[0][0], "success");
        ASSERT_EQ(game[0][2], std::to_string(m_GameFace->Port()));
        const uint32_t loginKey = static_cast<uint32_t>(std::stoul(game[0][4]));
        const uint32_t account = static_cast<uint32_t>(std::stoul(game[0][5]));
        const uint32_t cipherCode = static_cast<uint32_t>(std::stoul(game[0][6]));
        // The check value is the game server's own formula.
        EXPECT_EQ(cipherCode, GameServerSim::SimLoginCheckValue(kSessionConnect, kSessionAccount));

        m_GamePeer = std::make_unique<SocketPeer>(static_cast<int>(std::stoul(game[0][2])));
        m_GameLink = std::make_unique<GameServerLink>(*m_GamePeer);
        m_GameLink->Connect();
        ASSERT_TRUE(m_GameLink->IsUp());
        CppMsgConnect connect;
        connect.set_idaccount(account);
        connect.set_dwdata(loginKey);
        SessionRequest(1052, connect);
        m_GameLink->Flush();
        m_GameLink->ChangeSendCode(cipherCode);
        ASSERT_EQ(m_GameLink->Receive(1), 1);
        const std::vector<BridgeRecordCopy> info = DrainBridge();
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].id, 1006);
        WireFields fields;
        ASSERT_TRUE(DecodeWire(info[0].payload, fields));
        uint64_t user = 0;
        ASSERT_TRUE(WireNumber(fields, 1, user));
        EXPECT_EQ(user, kSessionUser);
        PushSetting("GameUserId", std::to_string(user));
        EXPECT_TRUE(m_GameFace->LoggedIn());

        CppMsgRoleSelect role;
        role.set_idaccount(account);
        SessionRequest(1066, role);
        m_GameLink->Flush();
        ASSERT_TRUE(WaitUntil([&] { return m_GameFace->Received().size() == 2; }));
        EXPECT_EQ(m_GameFace->Received()[0].id, 1052);
        EXPECT_EQ(m_GameFace->Received()[0].payload, RecordBytes(RecordBuilder(48)
                                                               .Put(0, 4, account)
                                                               .Put(4, 4, loginKey)
                                                               .Put(28, 1, 255)
                                                               .Bytes(29, std::string("257", 4))));
        EXPECT_EQ(m_GameFace->Received()[1].id, 1066);
        EXPECT_EQ(m_GameFace->Received()[1].payload, RecordBytes(RecordBuilder(8).Put(0, 4, account)));
        EXPECT_EQ(m_GameFace->FramingErrors(), 0);
    }

    // Pushes every record kind and returns what reached the bridge for each.
    std::map<short, std::string> PushEveryRecord()
    {
        std::map<short, std::string> twins;
        for (const SessionRecord& record : kSessionRecords)
        {
            m_GameFace->Push(static_cast<uint16_t>(record.id), SessionPattern(record));
            EXPECT_EQ(m_GameLink->Receive(1), 1) << record.id;
            const std::vector<BridgeRecordCopy> out = DrainBridge();
            EXPECT_EQ(out.size(), 1u) << record.id;
            if (out.size() != 1)
                continue;
            EXPECT_EQ(out[0].id, record.id);
            WireFields fields;
            EXPECT_TRUE(DecodeWire(out[0].payload, fields)) << record.id;
            twins[record.id] = out[0].payload;
        }
        return twins;
    }

    std::string ErrorLog() const { return ReadFile(Folder() + "/CppError_" + GetSysTimeStr("%Y%m%d") + ".log"); }

    std::unique_ptr<AppServerSim::TcpFace> m_AppFace;
    std::unique_ptr<SocketPeer> m_AppPeer;
    std::unique_ptr<AppServerLink> m_AppLink;
    std::unique_ptr<GameServerSim::GameTcpFace> m_GameFace;
    std::unique_ptr<SocketPeer> m_GamePeer;
    std::unique_ptr<GameServerLink> m_GameLink;
};
} // namespace

TEST_F(GameSessionTest, FromGameLoginToARunningSession)
{
    LoginToGame(GameSettings());
    ASSERT_FALSE(HasFailure());

    // Ticks and the verification are answered at once, and reach no behaviour.
    for (uint32_t tick : {1u, 2u, 0xFFFFFFFFu})
    {
        m_GameFace->PushTick(tick);
        EXPECT_EQ(m_GameLink->Receive(1), 1);
    }
    m_GameFace->PushActionChallenge(0x5EED);
    EXPECT_EQ(m_GameLink->Receive(1), 1);
    EXPECT_TRUE(WaitUntil([&] { return m_GameFace->TicksAnswered() == 3 && m_GameFace->ChallengesAnswered() == 1; }));
    EXPECT_TRUE(DrainBridge().empty());

    const std::map<short, std::string> twins = PushEveryRecord();
    EXPECT_EQ(twins.size(), std::size(kSessionRecords));

    // Each bridge request reaches the game server as its record.
    // The empty requests are records of zeros of their layout's length.
    CppMsgQueryBuiFriend query;
    query.set_usaction(3);
    query.set_idtarget(10);
    CppMsgSyndicate legion;
    legion.set_usaction(5);
    legion.set_idtarget(6);
    legion.set_iduser(7);
    CppMsgSynMemberInfo member;
    member.set_szname("Al");
    CppMsgFamily family;
    family.set_usaction(2);
    family.set_dwdata(9);
    CppMsgDataArray talent;
    talent.set_ucaction(289);
    talent.set_ucamout(1);
    CppMsgAction2 action2;
    action2.set_usaction(4);
    CppMsgMsgAction action;
    action.set_usaction(9576);
    action.set_dwdata(5);
    const std::vector<std::pair<short, std::pair<std::string, std::string>>> requests = {
        {2059, {query.SerializeAsString(), RecordBytes(RecordBuilder(12).Put(0, 2, 3).Put(4, 4, 10))}},
        {1107, {legion.SerializeAsString(), RecordBytes(RecordBuilder(16).Put(0, 2, 5).Put(4, 4, 6).Put(8, 4, 7))}},
        {1112, {member.SerializeAsString(), RecordBytes(RecordBuilder(52).Bytes(12, "Al"))}},
        {2051, {family.SerializeAsString(), RecordBytes(RecordBuilder(17).Put(0, 2, 2).Put(8, 4, 9))}},
        {2036, {talent.SerializeAsString(), RecordBytes(RecordBuilder(12).Put(0, 2, 289).Put(2, 1, 1))}},
        {1032, {action2.SerializeAsString(), RecordBytes(RecordBuilder(28).Put(18, 2, 4))}},
        {1010, {action.SerializeAsString(), RecordBytes(RecordBuilder(24).Put(16, 4, 5).Put(20, 2, 9576))}},
        {1015, {CppMsgName().SerializeAsString(), std::string(8, '\0')}},
        {1004, {CppMsgTalk().SerializeAsString(), std::string(24, '\0')}},
        {1009, {CppMsgItem().SerializeAsString(), std::string(24, '\0')}},
        {1102, {CppMsgPackage().SerializeAsString(), std::string(204, '\0')}},
        {1123, {CppMsgServerInfo().SerializeAsString(), std::string(12, '\0')}},
        {1041, {CppMsgQueryInfo().SerializeAsString(), std::string(16, '\0')}},
        {1117, {CppMsgTvrPackage().SerializeAsString(), std::string(184, '\0')}},
        {1040, {CppMsgOfficialTvr().SerializeAsString(), std::string(72, '\0')}},
    };
    for (const auto& [id, request] : requests)
    {
        const size_t before = m_GameFace->Received().size();
        std::string bytes = request.first;
        SendReqToCpp(id, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
        m_GameLink->Flush();
        ASSERT_TRUE(WaitUntil([&] { return m_GameFace->Received().size() == before + 1; })) << id;
        const GameServerSim::GameFrame frame = m_GameFace->Received().back();
        EXPECT_EQ(frame.id, id);
        EXPECT_EQ(frame.payload, request.second) << id;
    }
    EXPECT_EQ(m_GameFace->FramingErrors(), 0);
    EXPECT_EQ(m_GameFace->AnswerFaults(), 0);
    EXPECT_EQ(m_GameFace->Refusals(), 0);
    EXPECT_EQ(m_GameLink->RefusedFrames(), 0);
}

TEST_F(GameSessionTest, VariantLayoutsWithTheirRulesGiveTheSameBridgeMessages)
{
    // The plain layouts first, for the messages to compare with.
    LoginToGame(GameSettings());
    ASSERT_FALSE(HasFailure());
    const std::map<short, std::string> plain = PushEveryRecord();
    m_GameLink->Drop();
    m_GameLink.reset();
    m_GamePeer.reset();
    m_GameFace.reset();
    m_AppLink->Drop();

    GameServerSim::GameSimSettings settings = GameSettings();
    settings.variants = {
        {1019, true, 13, 2},  {1106, true, 62, 3},  {2045, true, 4, 2, 4, 4, 8, 8}, {2038, true, 36, 1, 1, 1, 4, 100},
        {1112, false, 52, 4}, {2059, false, 12, 2},
    };
    const std::string rules = GameServerSim::GameServer(settings).VariantRuleText();
    PushSetting("gamenetbufadjust", rules);
    LoginToGame(settings);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(PushEveryRecord(), plain);

    CppMsgSynMemberInfo member;
    member.set_szname("Al");
    SessionRequest(1112, member);
    CppMsgQueryBuiFriend query;
    query.set_usaction(3);
    SessionRequest(2059, query);
    m_GameLink->Flush();
    ASSERT_TRUE(WaitUntil([&] { return m_GameFace->Received().size() == 4; }));
    EXPECT_EQ(m_GameFace->Received()[2].payload, RecordBytes(RecordBuilder(52).Bytes(12, "Al")));
    EXPECT_EQ(m_GameFace->Received()[3].payload, RecordBytes(RecordBuilder(12).Put(0, 2, 3)));
    EXPECT_EQ(m_GameFace->AnswerFaults(), 0);
}

TEST_F(GameSessionTest, InjectedFaultsAreLoggedRefusals)
{
    LoginToGame(GameSettings());
    ASSERT_FALSE(HasFailure());

    // Frames split at every byte, then batched in one write.
    m_GameFace->SetSplitWrites(1, 0);
    m_GameFace->Push(1019, RecordBytes(RecordBuilder(52).Put(0, 4, 11).Bytes(16, "Ab")));
    EXPECT_EQ(m_GameLink->Receive(1), 1);
    m_GameFace->SetSplitWrites(0, 0);
    m_GameFace->HoldOutput();
    for (uint32_t friendId = 1; friendId <= 3; ++friendId)
        m_GameFace->Push(1019, RecordBytes(RecordBuilder(52).Put(0, 4, friendId)));
    m_GameFace->ReleaseOutput();
    EXPECT_EQ(m_GameLink->Receive(3), 3);
    EXPECT_EQ(DrainBridge().size(), 4u);

    // Counts beyond the record and texts without their zero:
    // bounded, logged, never a wrong field.
    m_GameFace->Push(2038, RecordBytes(RecordBuilder(104).Put(1, 1, 255)));
    m_GameFace->Push(1019, RecordBytes(RecordBuilder(52).Bytes(16, std::string(16, 'N')).Bytes(32, std::string(16, 'R'))));
    EXPECT_EQ(m_GameLink->Receive(2), 2);
    std::vector<BridgeRecordCopy> out = DrainBridge();
    ASSERT_EQ(out.size(), 2u);
    WireFields school;
    ASSERT_TRUE(DecodeWire(out[0].payload, school));
    EXPECT_EQ(WireBytesList(school, 2).size(), 1u);
    EXPECT_NE(ErrorLog().find("Record entries cut, Id:2038,"), std::string::npos);
    WireFields friendFields;
    ASSERT_TRUE(DecodeWire(out[1].payload, friendFields));
    EXPECT_EQ(WireBytesList(friendFields, 7), std::vector<std::string>{std::string(16, 'N')});

    // A record larger than the record area: refused by the library,
    // the session goes on.
    m_GameFace->Push(1019, std::string(1100, 'x'));
    EXPECT_EQ(m_GameLink->Receive(1), 1);
    EXPECT_TRUE(DrainBridge().empty());
    EXPECT_NE(ErrorLog().find("Unreadable record dropped, Id:1019,"), std::string::npos);

    // A header below 4 and one above the frame limit: the frame
    // boundaries are lost.
    for (const std::string& header : {std::string("\x02\x00\xFB\x03", 4), std::string("\xFF\xFF\xFB\x03", 4)})
    {
        m_GameFace->PushRaw(header);
        m_GameLink->Receive(1);
        EXPECT_FALSE(m_GameLink->IsUp());
        m_GameLink->Connect();
        CppMsgConnect connect;
        connect.set_idaccount(kSessionAccount);
        connect.set_dwdata(kSessionConnect);
        SessionRequest(1052, connect);
        m_GameLink->Flush();
        m_GameLink->ChangeSendCode(GameServerSim::SimLoginCheckValue(kSessionConnect, kSessionAccount));
        EXPECT_EQ(m_GameLink->Receive(1), 1);
        DrainBridge();
    }
    EXPECT_EQ(m_GameLink->RefusedFrames(), 2);

    // A dropped connection: nothing more arrives and nothing
    // breaks.
    m_GameFace->DropClient();
    EXPECT_EQ(m_GameLink->Receive(1), 0);
    EXPECT_FALSE(m_GameLink->IsUp());
    EXPECT_TRUE(DrainBridge().empty());
}

} // namespace LogicCpp
