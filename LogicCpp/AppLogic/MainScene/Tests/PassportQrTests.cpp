// The passport list, its changes and the QR-code login, driven by GUI events through the
// bridge and answered by the simulated application server.
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/AppLogic/MainScene/Tests/AppServerFixture.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "Login.pb.h"
#include "MsgAppMainScene.pb.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"
#include "MsgPassport.pb.h"
#include "MsgQrCode.pb.h"

namespace LogicCpp
{

namespace
{
using Strings = std::vector<std::string>;

MsgPassportInfo Passport(const std::string& name, int64_t bindTime, int state = 0, int secKey = 0, int lock = 0)
{
    MsgPassportInfo info;
    info.set_passportname(name);
    info.set_state(static_cast<MsgPassportInfo::PassportState>(state));
    info.set_bindtime(bindTime);
    info.set_seckey(secKey);
    info.set_gamelock(lock);
    return info;
}

ErrorMsg Result(int code, const std::string& desc = std::string())
{
    ErrorMsg result;
    result.set_errcode(code);
    if (!desc.empty())
        result.set_desc(desc);
    return result;
}

struct ListEntry
{
    std::string name;
    int state;
    bool current;
    bool securityKey;
    bool locked;
    bool operator==(const ListEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListEntry& e)
{
    return out << e.name << "/" << e.state << e.current << e.securityKey << e.locked;
}

class PassportTest : public AppServerTest
{
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        StoreLogin("S-stored");
        ConnectAndDrain();
        Link().FinishConnect(true);
    }

    static std::vector<std::vector<ListEntry>> Lists(const std::vector<BridgeRecordCopy>& records)
    {
        std::vector<std::vector<ListEntry>> lists;
        for (const BridgeRecordCopy& record : records)
        {
            if (record.id != CppMsgId_PassportList)
                continue;
            CppMsgPassportInfoList list;
            EXPECT_TRUE(list.ParseFromString(record.payload));
            std::vector<ListEntry> entries;
            for (const CppMsgPassportInfo& e : list.infos())
                entries.push_back(
                    {e.passportname(), e.state(), e.biscurrpassport(), e.bhadsecuritykey(), e.bgamelock()});
            lists.push_back(entries);
        }
        return lists;
    }

    std::vector<BridgeRecordCopy> LoadList(const std::vector<MsgPassportInfo>& passports, const std::string& current)
    {
        MsgReqPassportS2C reply;
        for (const MsgPassportInfo& p : passports)
            *reply.add_passports() = p;
        reply.set_currpassport(current);
        Answer(13, 14, reply);
        return Run(1060, 7, {"ReqPassportInfo"});
    }
};
} // namespace

TEST_F(PassportTest, ListAnswerIsSortedByBindTimeAndPublishedWithItsFlags)
{
    const auto records = LoadList(
        {Passport("late", 300, 0, 1, 2), Passport("early", 100, 1, 2, 3), Passport("middle", 200, 0, 0, 1)}, "middle");
    ASSERT_EQ(ServerFrames(13).size(), 1u);
    EXPECT_TRUE(ServerFrames(13)[0].payload.empty());
    EXPECT_TRUE(ServerFrames(13)[0].signatureValid);
    EXPECT_EQ(Lists(records), (std::vector<std::vector<ListEntry>>{{{"early", 1, false, false, false},
                                                                    {"middle", 0, true, false, true},
                                                                    {"late", 0, false, true, true}}}));
    EXPECT_STREQ(Singleton<PassportMgr>::Instance()->GetCurrPassport(), "middle");
}

TEST_F(PassportTest, EmptyAnswerAndEmptyCurrentNameMarkNothing)
{
    EXPECT_EQ(Lists(LoadList({}, "")), (std::vector<std::vector<ListEntry>>{{}}));
    EXPECT_EQ(Lists(LoadList({Passport("", 1)}, "")),
              (std::vector<std::vector<ListEntry>>{{{"", 0, false, false, false}}}));
}

TEST_F(PassportTest, UpdateAndUnbindNoticesChangeOnlyTheFirstRecordOfAName)
{
    LoadList({Passport("a", 1), Passport("b", 2), Passport("b", 3, 1)}, "a");

    MsgPassportUpdateS2C update;
    *update.add_passports() = Passport("b", 2, 1, 1, 0);
    *update.add_passports() = Passport("unknown", 9);
    EXPECT_EQ(Lists(Push(30, update)),
              (std::vector<std::vector<ListEntry>>{
                  {{"a", 0, true, false, false}, {"b", 1, false, true, false}, {"b", 1, false, false, false}}}));
    MsgPassportUnbindS2C unbind;
    unbind.add_passportnames("b");
    unbind.add_passportnames("nobody");
    EXPECT_EQ(Lists(Push(31, unbind)),
              (std::vector<std::vector<ListEntry>>{{{"a", 0, true, false, false}, {"b", 1, false, false, false}}}));
    EXPECT_FALSE(Singleton<PassportMgr>::Instance()->IsExistAndValid("b"));
    EXPECT_TRUE(Singleton<PassportMgr>::Instance()->IsExistAndValid("a"));
}

TEST_F(PassportTest, UndeclaredStateValueIsNeverTakenAsValid)
{
    // State 5 is not in this build's schema: the parser keeps it aside and the field reads
    // as "valid" unless taken from there.
    MsgPassportInfo odd = Passport("odd", 1);
    odd.clear_state();
    std::string bytes = odd.SerializeAsString() + std::string("\x10\x05", 2);
    MsgReqPassportS2C reply;
    ASSERT_TRUE(reply.add_passports()->ParseFromString(bytes));
    EXPECT_FALSE(reply.passports(0).has_state());
    Answer(13, 14, reply);
    EXPECT_EQ(Lists(Run(1060, 7, {"ReqPassportInfo"})),
              (std::vector<std::vector<ListEntry>>{{{"odd", 1, false, false, false}}}));
    EXPECT_FALSE(Singleton<PassportMgr>::Instance()->IsExistAndValid("odd"));
}

TEST_F(PassportTest, ChangeDefaultPassportRepublishesTheListBeforeTheResult)
{
    LoadList({Passport("a", 1), Passport("b", 2)}, "a");
    MsgChangeDefaultPassportS2C reply;
    reply.set_passportname("b");
    Answer(34, 35, reply);
    const auto records = Run(1060, 7, {"ChangeDefaultPassport", "b"});
    MsgChangeDefaultPassportC2S sent;
    ASSERT_TRUE(sent.ParseFromString(ServerFrames(34).at(0).payload));
    EXPECT_EQ(sent.passportname(), "b");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, CppMsgId_PassportList);
    EXPECT_EQ(StrInfos(records, CppMsgId_ChangeDefaultPassport), (std::vector<Strings>{{"success"}}));
    EXPECT_STREQ(Singleton<PassportMgr>::Instance()->GetCurrPassport(), "b");

    *reply.mutable_returnvalue() = Result(4, "not yours");
    Answer(34, 35, reply);
    const auto failed = Run(1060, 7, {"ChangeDefaultPassport", "a"});
    EXPECT_EQ(StrInfos(failed, CppMsgId_ChangeDefaultPassport), (std::vector<Strings>{{"4", "not yours"}}));
    EXPECT_EQ(CountId(failed, CppMsgId_PassportList), 0);
    EXPECT_STREQ(Singleton<PassportMgr>::Instance()->GetCurrPassport(), "b");
}

TEST_F(PassportTest, EachRequestControlSendsItsMessageAndReportsItsReply)
{
    MsgPassportLoginS2C login;
    MsgCheckPassportVeriCodeS2C check;
    MsgReqBindVeriCodeS2C bindCode;
    MsgUnbindPassportS2C unbind;
    MsgReqUnbindVeriCodeS2C unbindCode;
    MsgCheckUnbindCodeS2C unbindCheck;
    struct Case
    {
        int ctrl;
        int type;
        Strings strings;
        uint16_t request;
        uint16_t reply;
        google::protobuf::MessageLite* answer;
        short bridge;
        Strings expected;
    };
    login.set_param("+86 139****0000");
    *login.mutable_returnvalue() = Result(13);
    bindCode.set_param("60");
    unbindCode.set_param("30");
    *unbind.mutable_returnvalue() = Result(-8, "busy");
    *unbindCheck.mutable_returnvalue() = Result(6, "wrong code");
    const std::vector<Case> cases = {
        {1071, 0, {"acct", "token"}, 15, 16, &login, CppMsgId_AddPassport, {"alreadybinding", "+86 139****0000"}},
        {1076, 0, {"acct", "1234"}, 19, 20, &check, CppMsgId_CheckBindCode, {"success"}},
        {1077, 0, {"acct"}, 22, 23, &bindCode, CppMsgId_ReqBindCode, {"success", "60"}},
        {1060, 7, {"UnBind", "acct"}, 24, 25, &unbind, CppMsgId_Unbind, {"-8", "busy"}},
        {1082, 0, {"acct"}, 26, 27, &unbindCode, CppMsgId_ReqUnbindCode, {"success", "30"}},
        {1081, 0, {"acct", "9999"}, 28, 29, &unbindCheck, CppMsgId_CheckUnbindCode, {"6", "wrong code"}},
    };
    for (const Case& c : cases)
    {
        Answer(c.request, c.reply, *c.answer);
        const auto records = Run(c.ctrl, c.type, c.strings);
        EXPECT_EQ(ServerFrames(c.request).size(), 1u) << c.request;
        EXPECT_EQ(StrInfos(records, c.bridge), (std::vector<Strings>{c.expected})) << c.request;
    }
    // A rebind sends only its message.
    Run(1070, 7, {"rebind", "acct"});
    MsgPassportContinueBindC2S rebind;
    ASSERT_TRUE(rebind.ParseFromString(ServerFrames(17).at(0).payload));
    EXPECT_EQ(rebind.passportname(), "acct");
}

TEST_F(PassportTest, EventsWithTooFewStringsOrTheWrongKeywordSendNothing)
{
    const std::vector<std::pair<int, Strings>> ignored = {
        {1060, {"UnBind"}},
        {1060, {"ChangeDefaultPassport"}},
        {1060, {"unbind", "x"}},
        {1070, {"rebind"}},
        {1071, {"only"}},
        {1076, {"only"}},
        {1077, {}},
        {1081, {"only"}},
        {1082, {}},
        {1100, {"login", "acct"}},
        {1003, {kPhone}},
        {1002, {}},
    };
    const size_t before = Server().Received().size();
    for (const auto& [ctrl, strings] : ignored)
        EXPECT_TRUE(Run(ctrl, 7, strings).empty()) << ctrl;
    Run(1060, 0, {"ReqPassportInfo"}); // a command needs event type 7
    EXPECT_EQ(Server().Received().size(), before);
}

TEST_F(PassportTest, ConfirmedBindAndUnbindWriteSecurityNotices)
{
    MsgCheckPassportVeriCodeS2C bound;
    *bound.mutable_passportinfo() = Passport("acct", 1712000000);
    Answer(19, 20, bound);
    auto records = Run(1076, 0, {"acct", "1234"});
    EXPECT_EQ(StrInfos(records, CppMsgId_SecurityNotice), (std::vector<Strings>{{"1", "acct", "1712000000", kPhone}}));

    Answer(19, 20, MsgCheckPassportVeriCodeS2C());
    records = Run(1076, 0, {"acct", "1234"});
    EXPECT_EQ(StrInfos(records, CppMsgId_SecurityNotice), (std::vector<Strings>{{"1", "", "0", kPhone}}));

    MsgCheckPassportVeriCodeS2C refused;
    *refused.mutable_returnvalue() = Result(3);
    Answer(19, 20, refused);
    EXPECT_EQ(CountId(Run(1076, 0, {"acct", "1234"}), CppMsgId_SecurityNotice), 0);

    MsgCheckUnbindCodeS2C unbound;
    unbound.set_passportname("acct");
    unbound.set_timestamp(3000000000u);
    Answer(28, 29, unbound);
    records = Run(1081, 0, {"acct", "1234"});
    EXPECT_EQ(StrInfos(records, CppMsgId_CheckUnbindCode), (std::vector<Strings>{{"success"}}));
    EXPECT_EQ(StrInfos(records, CppMsgId_SecurityNotice), (std::vector<Strings>{{"2", "acct", "3000000000", kPhone}}));

    unbound.clear_timestamp();
    Answer(28, 29, unbound);
    EXPECT_EQ(CountId(Run(1081, 0, {"acct", "1234"}), CppMsgId_SecurityNotice), 0);
}

TEST_F(PassportTest, BindTakenOverElsewhereIsReported)
{
    MsgPassportKickBindS2C notice;
    notice.set_passportname("acct");
    EXPECT_EQ(StrInfos(Push(21, notice), CppMsgId_PassportKickBind), (std::vector<Strings>{{"acct", ""}}));
}

TEST_F(PassportTest, QrCodeLoginRunsFromAuthorisationToConfirmation)
{
    LoadList({Passport("acct", 1)}, "acct");

    MsgQrCodeAuthS2C auth;
    auth.set_extratext("not shown");
    auth.set_displaytext("PC client");
    auth.set_ipaddress("10.0.0.7");
    auth.set_logintype(7);
    Answer(36, 37, auth);
    auto records = Run(1100, 7, {"login", "acct", "qr:abc"});
    MsgQrCodeAuthC2S sentAuth;
    ASSERT_TRUE(sentAuth.ParseFromString(ServerFrames(36).at(0).payload));
    EXPECT_EQ(sentAuth.passportname(), "acct");
    EXPECT_EQ(sentAuth.qrcode(), "qr:abc");
    EXPECT_EQ(StrInfos(records, CppMsgId_QrCodeAuth),
              (std::vector<Strings>{{"success", "PC client", "10.0.0.7", "7"}}));

    Answer(38, 39, MsgQrCodeLoginS2C());
    records = Run(1111, 0, {"abc", "12x"});
    MsgQrCodeLoginC2S sentLogin;
    ASSERT_TRUE(sentLogin.ParseFromString(ServerFrames(38).at(0).payload));
    EXPECT_EQ(sentLogin.confirmcode(), "abc");
    EXPECT_EQ(sentLogin.logintype(), 12);
    EXPECT_EQ(StrInfos(records, CppMsgId_QrCodeLogin), (std::vector<Strings>{{"success"}}));
    EXPECT_EQ(Server().SignatureFailures(), 0);
}

TEST_F(PassportTest, QrCodeErrorsReportTheirCodes)
{
    MsgQrCodeAuthS2C auth;
    *auth.mutable_returnvalue() = Result(-3, "not shown either");
    Answer(36, 37, auth);
    EXPECT_EQ(StrInfos(Run(1100, 7, {"login", "acct", "qr"}), CppMsgId_QrCodeAuth), (std::vector<Strings>{{"-3"}}));

    for (const auto& [code, expected] : std::vector<std::pair<int, Strings>>{{17, {"timeout"}}, {18, {"18", "late"}}})
    {
        MsgQrCodeLoginS2C login;
        *login.mutable_returnvalue() = Result(code, "late");
        Answer(38, 39, login);
        EXPECT_EQ(StrInfos(Run(1111, 0, {}), CppMsgId_QrCodeLogin), (std::vector<Strings>{expected})) << code;
    }
    MsgQrCodeLoginC2S empty;
    ASSERT_TRUE(empty.ParseFromString(ServerFrames(38).at(0).payload));
    EXPECT_EQ(empty.confirmcode(), "");
    EXPECT_EQ(empty.logintype(), 0);
}

TEST_F(PassportTest, LoginControlsDriveTheSmsLoginAndTheLogout)
{
    Link().Drop();
    Singleton<AppLoginMgr>::Instance()->Clear();
    ConnectAndDrain();
    Link().FinishConnect(true);
    Singleton<AppLoginMgr>::Instance()->SetPhoneNo("");

    Run(1002, 0, {kPhone});
    EXPECT_EQ(ServerFrames(3).size(), 1u);
    const auto records = Run(1003, 0, {kPhone, kCode});
    EXPECT_EQ(StrInfos(records, CppMsgId_LoginResult), (std::vector<Strings>{{"success"}}));
    EXPECT_EQ(Singleton<AppLoginMgr>::Instance()->GetPhoneNo(), kPhone);
    EXPECT_TRUE(Singleton<AppLoginMgr>::Instance()->IsHaveLocalLoginInfo());

    EXPECT_EQ(CountId(Run(1031, 0, {}), CppMsgId_Logout), 1);
    MsgLogoutC2S logout;
    ASSERT_TRUE(logout.ParseFromString(ServerFrames(10).at(0).payload));
    EXPECT_EQ(logout.phoneno(), kPhone);
    EXPECT_FALSE(Singleton<AppLoginMgr>::Instance()->IsHaveLocalLoginInfo());
}

} // namespace LogicCpp

namespace LogicCpp
{

TEST_F(PassportTest, TwoListRequestsSendTwoEmptyMessages)
{
    Run(1060, 7, {"ReqPassportInfo"});
    Run(1060, 7, {"ReqPassportInfo"});
    const auto requests = ServerFrames(13);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].payload.empty());
    EXPECT_TRUE(requests[1].payload.empty());
    EXPECT_TRUE(requests[1].signatureValid);
}

// Without an application connection every request goes nowhere, and nothing breaks.
TEST_F(LogicTest, RequestsWithoutAnApplicationConnectionGoNowhere)
{
    AppStart();
    AppStart2();
    const std::vector<std::pair<int, std::vector<std::string>>> events = {
        {1002, {"13800138000"}},     {1003, {"13800138000", "1"}}, {1031, {}},
        {1060, {"ReqPassportInfo"}}, {1071, {"a", "b"}},           {1091, {"a"}},
        {1100, {"login", "a", "q"}}, {1111, {"q", "1"}},           {5000, {"LoginGame", "s"}},
    };
    for (const auto& [ctrl, strings] : events)
    {
        CppMsgGuiEvent event;
        event.set_nctrlid(ctrl);
        event.set_neventtype(7);
        for (const std::string& s : strings)
            event.add_infos(s);
        std::string bytes = event.SerializeAsString();
        SendReqToCpp(2, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    }
    OnConnectToAppServer();
    EXPECT_EQ(NetWorkLogic::NetworkCount(), 0u);
}

} // namespace LogicCpp
