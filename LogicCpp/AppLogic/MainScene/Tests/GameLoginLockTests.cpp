// Game-server login, game-lock requests and the synchronous queries.
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/CppInfoGetter.h"
#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/AppLogic/MainScene/MsgLoginGameHandler.h"
#include "LogicCpp/AppLogic/MainScene/Tests/AppServerFixture.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "MsgCommon.pb.h"
#include "MsgGameLock.pb.h"
#include "MsgLoginGame.pb.h"
#include "MsgPassport.pb.h"
#include "MsgQrCode.pb.h"

namespace LogicCpp
{

namespace
{
using Strings = std::vector<std::string>;

// Starts each test with a stored login already signed in, so the requests below are signed with a
// session the server knows.
class GameLoginTest : public AppServerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must come first because it creates the server and the link. The login has
        // to be stored before connecting, since the automatic login runs during the connect.
        AppServerTest::SetUp();
        StoreLogin("S-stored");
        ConnectAndDrain();
        Link().FinishConnect(true);
    }

    static PassportMgr* Passports() { return Singleton<PassportMgr>::Instance(); }

    std::vector<BridgeRecordCopy> LoginGame(const Strings& strings, const MsgHarlLoginGameRequestS2C& answer)
    {
        // Scripted before the event, because Run sends the request and collects the answer in one
        // go.
        Answer(32, 33, answer);
        return Run(5000, 7, strings);
    }
};

// Follows the two-step protocol of the synchronous queries: GetInfoReq works out the answer and
// returns its length, then GetInfoReturn copies it into a buffer the caller has sized. The second
// call is only meaningful straight after the first.
Strings Query(const Strings& request)
{
    CppMsgStrInfo info;
    for (const std::string& s : request)
        info.add_infos(s);
    std::string bytes = info.SerializeAsString();
    const int length = GetInfoReq(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    std::string answer(static_cast<size_t>(length), '\0');
    GetInfoReturn(reinterpret_cast<unsigned char*>(answer.data()));
    CppMsgStrInfo parsed;
    EXPECT_TRUE(parsed.ParseFromString(answer));
    return Strings(parsed.infos().begin(), parsed.infos().end());
}
} // namespace

// Sends the same game login with six different answers and compares the complete string list the
// behaviours get for each.
TEST_F(GameLoginTest, OutcomesOfTheGameLoginAnswer)
{
    Passports()->SetCurrPassport("acct");
    MsgHarlLoginGameRequestS2C granted;
    granted.set_serverip("10.1.2.3");
    granted.set_serverport(7000);
    granted.set_serverport2(7001);
    // Both numbers lie above the signed 32-bit range, so formatting them as signed would show:
    // 0xF0000001 must appear as 4026531841, not as a negative number.
    granted.set_connectdata(0xF0000001u);
    granted.set_accountid(4000000000u);
    // Computed with the library's own function, so this test fixes where the value stands in the
    // list, not how it is calculated.
    const std::string check = std::to_string(GameLoginCheckValue(0xF0000001u, 4000000000u));
    MsgHarlLoginGameRequestS2C needToken;
    needToken.mutable_returnvalue()->set_errcode(11);
    MsgHarlLoginGameRequestS2C pcOnline;
    pcOnline.mutable_returnvalue()->set_errcode(16);
    pcOnline.set_onlineinfo("PC at 10.0.0.9");
    // Copied after the online text was set, so the two answers differ only in their code; 16 and
    // 10975 must give the same result.
    MsgHarlLoginGameRequestS2C pcOnlineOther = pcOnline;
    pcOnlineOther.mutable_returnvalue()->set_errcode(10975);
    MsgHarlLoginGameRequestS2C other;
    // A code without a meaning of its own is passed on as text and nothing else, here "-77".
    other.mutable_returnvalue()->set_errcode(-77);
    // With nothing set at all the answer counts as a success with empty and zero fields.
    MsgHarlLoginGameRequestS2C empty;

    const std::vector<std::pair<const MsgHarlLoginGameRequestS2C*, Strings>> cases = {
        {&granted, {"success", "10.1.2.3", "7000", "7001", "4026531841", "4000000000", check}},
        {&needToken, {"needsectoken"}},
        {&pcOnline, {"pconline", "acct", "PC at 10.0.0.9"}},
        {&pcOnlineOther, {"pconline", "acct", "PC at 10.0.0.9"}},
        {&other, {"-77"}},
        {&empty, {"success", "", "0", "0", "0", "0", std::to_string(GameLoginCheckValue(0, 0))}},
    };
    for (const auto& [answer, expected] : cases)
        EXPECT_EQ(StrInfos(LoginGame({"LoginGame", "server-1", "123456"}, *answer), CppMsgId_GameLogin),
                  (std::vector<Strings>{expected}))
            << expected[0];

    MsgHarlLoginGameRequestC2S request;
    // Every round sent the same request, so the first frame stands for all of them. at(0) throws
    // if none arrived.
    ASSERT_TRUE(request.ParseFromString(ServerFrames(32).at(0).payload));
    EXPECT_EQ(request.passportname(), "acct");
    EXPECT_EQ(request.servername(), "server-1");
    EXPECT_EQ(request.sectoken(), 123456u);
}

TEST_F(GameLoginTest, TokenTextAndMissingPassport)
{
    Passports()->SetCurrPassport("acct");
    // A missing or empty token becomes 0. In " -2x" the leading space is skipped and reading stops
    // at the x; -2 as an unsigned 32-bit value is 4294967294, or 0xFFFFFFFE.
    for (const auto& [strings, token] : std::vector<std::pair<Strings, uint32_t>>{
             {{"LoginGame", "s"}, 0u}, {{"LoginGame", "s", ""}, 0u}, {{"LoginGame", "s", " -2x"}, 0xFFFFFFFEu}})
    {
        // Without this, at(0) below would keep returning the first round's frame.
        Server().ClearReceived();
        LoginGame(strings, MsgHarlLoginGameRequestS2C());
        MsgHarlLoginGameRequestC2S request;
        ASSERT_TRUE(request.ParseFromString(ServerFrames(32).at(0).payload));
        // The field must be present even when its value is 0.
        EXPECT_TRUE(request.has_sectoken());
        EXPECT_EQ(request.sectoken(), token);
    }
    Server().ClearReceived();
    // Three ways to send nothing: no server name, an event type other than 7, and no current
    // passport. The frame check after them covers all three, as the list was cleared just before.
    EXPECT_TRUE(Run(5000, 7, {"LoginGame"}).empty());
    EXPECT_TRUE(Run(5000, 0, {"LoginGame", "s"}).empty());
    Passports()->SetCurrPassport("");
    EXPECT_TRUE(Run(5000, 7, {"LoginGame", "s"}).empty());
    EXPECT_TRUE(ServerFrames(32).empty());
    EXPECT_NE(ErrorLog().find("MsgLoginGameHandler::Send, not bind any passport"), std::string::npos);
}

TEST_F(GameLoginTest, CheckValueFollowsItsSettings)
{
    const uint32_t before = GameLoginCheckValue(0x12345678u, 0x9ABCDEF0u);
    // The constant is XORed in as the last step, so flipping its lowest bit flips only the lowest
    // bit of the result.
    GetGameLoginCheckSettings().constant ^= 1u;
    EXPECT_EQ(GameLoginCheckValue(0x12345678u, 0x9ABCDEF0u), before ^ 1u);
    // Rotations by 0 and by 32 must both leave a value as it is. With the constant at 0 too, the
    // formula shrinks to a ^ (a + b): for 3 and 5 that is 3 ^ 8, which is 11.
    GetGameLoginCheckSettings().rotateFirst = 0;
    GetGameLoginCheckSettings().rotateSecond = 32;
    GetGameLoginCheckSettings().constant = 0;
    EXPECT_EQ(GameLoginCheckValue(3u, 5u), 3u ^ (3u + 5u));
}

TEST_F(GameLoginTest, LockRequestsSendTheirMessages)
{
    // Seven events give four requests. 1090 sends only for type 7 with a name, the two 1091 events
    // give one request between them, and 1092 sends for both of its types.
    Run(1090, 7, {"QueryLockStatus", "acct"});
    Run(1090, 7, {"QueryLockStatus"});
    Run(1090, 0, {"QueryLockStatus", "acct"});
    Run(1091, 3, {"acct"});
    Run(1091, 7, {});
    Run(1092, 0, {"acct"});
    Run(1092, 5, {"acct", "9876"});
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(ServerFrames(100).size(), 1u);
    MsgQueryLockStatusC2S query;
    ASSERT_TRUE(query.ParseFromString(ServerFrames(100)[0].payload));
    EXPECT_EQ(query.passportname(), "acct");
    ASSERT_EQ(ServerFrames(102).size(), 1u);
    const auto unlocks = ServerFrames(104);
    ASSERT_EQ(unlocks.size(), 2u);
    MsgUnlockGameC2S unlock;
    ASSERT_TRUE(unlock.ParseFromString(unlocks[0].payload));
    // An unlock without a safe code still carries the field, set to an empty string.
    EXPECT_TRUE(unlock.has_safecode());
    EXPECT_EQ(unlock.safecode(), "");
    ASSERT_TRUE(unlock.ParseFromString(unlocks[1].payload));
    EXPECT_EQ(unlock.safecode(), "9876");
    EXPECT_EQ(Server().SignatureFailures(), 0);
}

TEST_F(GameLoginTest, SynchronousQueries)
{
    MsgPassportInfo valid;
    valid.set_passportname("good");
    MsgPassportInfo invalid;
    invalid.set_passportname("bad");
    invalid.set_state(MsgPassportInfo::PASSPORT_INVALID);
    Passports()->AddInfo(valid);
    Passports()->AddInfo(invalid);
    PlatformHooks hooks;
    // Replaces the platform calls for the test. canOpenURL returning false is what makes
    // OpenSystemSetDlg answer "false" below.
    hooks.systemLog = [](const char*) {};
    hooks.canOpenURL = [](const char*) { return false; };
    PlatFormFunc::SetHooks(hooks);

    // Request kinds are matched with their case, so a small first letter is an unknown kind. An
    // unknown passport gets the same "false" as an invalid one, and the account is the phone
    // number stored in SetUp.
    const std::vector<std::pair<Strings, Strings>> cases = {
        {{}, {"unexpectreqtype"}},
        {{"checkIsPassportExistAndValid", "good"}, {"unexpectreqtype"}},
        {{"CheckIsPassportExistAndValid"}, {"errorparam"}},
        {{"CheckIsPassportExistAndValid", "good"}, {"true"}},
        {{"CheckIsPassportExistAndValid", "bad"}, {"false"}},
        {{"CheckIsPassportExistAndValid", "none"}, {"false"}},
        {{"GetCurrHarlAccount"}, {kPhone}},
        {{"GetNetWorkState"}, {"0"}},
        {{"OpenSystemSetDlg"}, {"false"}},
    };
    for (const auto& [request, answer] : cases)
        EXPECT_EQ(Query(request), answer) << (request.empty() ? "" : request[0]);
}

TEST_F(GameLoginTest, QueryAnswerBufferGrowsToFitAndKeepsItsSize)
{
    Singleton<AppLoginMgr>::Instance()->SetPhoneNo(std::string(200, '1'));
    EXPECT_EQ(Query({"GetCurrHarlAccount"}), (Strings{std::string(200, '1')}));
    CppMsgStrInfo expected;
    expected.add_infos(std::string(200, '1'));
    // The capacity is exactly the serialised size: the 200 characters plus the field's tag and
    // length prefix.
    EXPECT_EQ(Singleton<CppInfoGetter>::Instance()->AnswerCapacity(), static_cast<int>(expected.ByteSizeLong()));
    // A short answer after a long one must come back without remains of the longer text, while the
    // buffer keeps its size.
    EXPECT_EQ(Query({"GetNetWorkState"}), (Strings{"0"}));
    EXPECT_EQ(Singleton<CppInfoGetter>::Instance()->AnswerCapacity(), static_cast<int>(expected.ByteSizeLong()));
    // A request that is not a record answers as an unknown kind.
    unsigned char garbage[3] = {0x0A, 0x7F, 0x00};
    // A positive length shows that an answer is still produced, so the caller can go on to
    // GetInfoReturn as usual.
    EXPECT_GT(GetInfoReq(garbage, 3), 0);
}

} // namespace LogicCpp

namespace LogicCpp
{

// The whole road of a session: key exchange, automatic login with the stored login, the
// passport list, a QR-code login of the PC client and its confirmation, then the game login.
TEST_F(AppServerTest, SessionFromKeyExchangeToGameLogin)
{
    StoreLogin("S-stored");
    EXPECT_EQ(StrInfos(ConnectAndDrain(), CppMsgId_ConnectResult), (std::vector<Strings>{{"success", "AutoLogin"}}));
    Link().FinishConnect(true);

    MsgReqPassportS2C list;
    MsgPassportInfo* passport = list.add_passports();
    passport->set_passportname("acct");
    passport->set_bindtime(5);
    list.set_currpassport("acct");
    // Each reply is scripted just before the event that asks for it, so the steps stay in the
    // order a user would take them.
    Answer(13, 14, list);
    EXPECT_EQ(CountId(Run(1060, 7, {"ReqPassportInfo"}), CppMsgId_PassportList), 1);

    // An empty reply means success; its unset fields reach the behaviours as two empty strings and
    // "0".
    Answer(36, 37, MsgQrCodeAuthS2C());
    EXPECT_EQ(StrInfos(Run(1100, 7, {"login", "acct", "qr"}), CppMsgId_QrCodeAuth),
              (std::vector<Strings>{{"success", "", "", "0"}}));
    Answer(38, 39, MsgQrCodeLoginS2C());
    EXPECT_EQ(StrInfos(Run(1111, 0, {"qr", "1"}), CppMsgId_QrCodeLogin), (std::vector<Strings>{{"success"}}));

    MsgHarlLoginGameRequestS2C granted;
    granted.set_serverip("127.0.0.1");
    granted.set_serverport(9000);
    Answer(32, 33, granted);
    // No token is given here, which the login accepts.
    const std::vector<Strings> game = StrInfos(Run(5000, 7, {"LoginGame", "server-1"}), CppMsgId_GameLogin);
    ASSERT_EQ(game.size(), 1u);
    ASSERT_EQ(game[0].size(), 7u);
    EXPECT_EQ(game[0][0], "success");
    EXPECT_EQ(game[0][1], "127.0.0.1");
    EXPECT_EQ(game[0][2], "9000");
    // Covers all frames since the connect: none was refused for its signature or its length.
    EXPECT_EQ(Server().SignatureFailures(), 0);
    EXPECT_EQ(Server().FramingErrors(), 0);
}

} // namespace LogicCpp
