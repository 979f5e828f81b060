// Key exchange, automatic and SMS login, logout and kick, driven against the simulated
// application server through the connection's buffers and the cipher slots.
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/MainScene/MsgHandLoginHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgKeyExchangeHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgLogoutHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgRegisterDeviceTokenHandler.h"
#include "LogicCpp/AppLogic/MainScene/Tests/AppServerFixture.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "LogicCpp/Plugin/NetCryptor/EncryptorTable.h"
#include "LogicCpp/Plugin/NetCryptor/dh64.h"
#include "Login.pb.h"
#include "MsgAppMainScene.pb.h"
#include "MsgCommon.pb.h"

namespace LogicCpp
{

namespace
{
using Strings = std::vector<std::string>;
using Frames = std::vector<AppServerSim::SimFrame>;

AppLoginMgr* Login()
{
    return Singleton<AppLoginMgr>::Instance();
}

// Stands for "leave the result code out". 0 and negative numbers are codes the tests send, so
// neither could serve as the marker.
constexpr int kNoResult = INT32_MIN;

// Builds the payload of a login result in which each part can be missing: a null pointer or
// kNoResult leaves its field unset. With neither code nor text the whole returnvalue is absent.
// Partial serialisation is needed because a text without a code lacks a required field.
std::string LoginResult(int code, const char* desc, const char* session)
{
    MsgLoginResultS2C result;
    if (code != kNoResult)
        result.mutable_returnvalue()->set_errcode(code);
    if (desc != nullptr)
        result.mutable_returnvalue()->set_desc(desc);
    if (session != nullptr)
        result.set_session(session);
    std::string bytes;
    result.SerializePartialToString(&bytes);
    return bytes;
}

class LoginTest : public AppServerTest
{
protected:
    // True when the library's send and receive ciphers both hold the two codes of the server's
    // last exchange. The final test for a non-zero code keeps slots that were never keyed from
    // matching a server that never exchanged keys.
    bool CiphersKeyedAsServer()
    {
        EncryptorTable* table = Singleton<EncryptorTable>::Instance();
        const EncryptorSlot* send = table->GetSlot(Link().SendSlot());
        const EncryptorSlot* recv = table->GetSlot(Link().RecvSlot());
        return send != nullptr && recv != nullptr && send->code1 == Server().LastCode1() &&
               send->code2 == Server().LastCode2() && recv->code1 == Server().LastCode1() &&
               recv->code2 == Server().LastCode2() && Server().LastCode1() != 0;
    }

    // A hand login by SMS code on an established connection; returns the bridge records.
    std::vector<BridgeRecordCopy> HandLogin(std::string code)
    {
        std::string phone = kPhone;
        // Calls the handler directly instead of going through a GUI event, so only the message
        // path is tested.
        MsgHandLoginHandler::Send(phone, code);
        Link().Pump();
        return DrainBridge();
    }
};
} // namespace

// Without a stored login the connect ends with the key exchange: one signed request, a plain
// "success" and no automatic login (id 6).
TEST_F(LoginTest, KeyExchangeWithoutStoredLoginReportsSuccessAndKeysBothCiphers)
{
    const std::vector<BridgeRecordCopy> records = ConnectAndDrain();

    const Frames exchange = ServerFrames(1);
    ASSERT_EQ(exchange.size(), 1u);
    EXPECT_TRUE(exchange[0].signatureValid);
    MsgKeyExchangeC2S request;
    ASSERT_TRUE(request.ParseFromString(exchange[0].payload));
    // The phone number is left out entirely when there is no stored login, not sent as an empty
    // string.
    EXPECT_FALSE(request.has_phoneno());
    EXPECT_EQ(request.mode(), 1);
    EXPECT_EQ(request.clienttimestamp(), Login()->GetClientTimeStamp());
    EXPECT_EQ(Login()->GetServerTimeStamp(), 1700000000);

    EXPECT_EQ(StrInfos(records, CppMsgId_ConnectResult), (std::vector<Strings>{{"success"}}));
    EXPECT_TRUE(ServerFrames(6).empty());
    EXPECT_TRUE(CiphersKeyedAsServer());
    EXPECT_EQ(Server().SignatureFailures(), 0);
}

TEST_F(LoginTest, SmsLoginAfterTheExchangeGrantsAndStoresTheSession)
{
    ConnectAndDrain();
    // The tests pass true after a connect that went well and false after one that reported a
    // failed login.
    Link().FinishConnect(true);

    MsgReqHandLoginVeriCodeHandler::Send(kPhone);
    Link().Pump();
    std::vector<BridgeRecordCopy> records = DrainBridge();
    ASSERT_EQ(CountId(records, CppMsgId_LoginVeriCode), 1);
    CppMsgIntInfo codeSent;
    // Reads the first record, so the code's answer has to be the first thing that reached the
    // behaviours. A single 0 means the code was sent.
    ASSERT_TRUE(codeSent.ParseFromString(records[0].payload));
    EXPECT_EQ(codeSent.infos_size(), 1);
    EXPECT_EQ(codeSent.infos(0), 0);

    records = HandLogin(kCode);
    EXPECT_EQ(StrInfos(records, CppMsgId_LoginResult), (std::vector<Strings>{{"success"}}));
    const Frames login = ServerFrames(4);
    ASSERT_EQ(login.size(), 1u);
    MsgHandLoginC2S request;
    ASSERT_TRUE(request.ParseFromString(login[0].payload));
    EXPECT_EQ(request.deviceinfo().sn(), Login()->GetSn());
    EXPECT_EQ(request.binversion(), "1.0.3");
    EXPECT_EQ(request.resversion(), "7");
    // The session is made by the server, so the test compares the two sides instead of expecting a
    // fixed text. The check for a non-empty session below keeps two empty strings from passing as
    // equal.
    EXPECT_EQ(Login()->GetSession(), Server().FindPhone(kPhone)->session);
    EXPECT_EQ(Server().FindPhone(kPhone)->deviceSn, Login()->GetSn());
    EXPECT_FALSE(Login()->GetSession().empty());
    EXPECT_EQ(Server().SignatureFailures(), 0);

    // The next frame is signed with the new session, and the server accepts it.
    MsgRegisterDeviceTokenHandler::Send("token-1");
    Link().Pump();
    ASSERT_EQ(ServerFrames(44).size(), 1u);
    EXPECT_TRUE(ServerFrames(44)[0].signatureValid);
}

// A stored login makes the connect go further: the key exchange names the phone, and frame 6
// follows it without any action from the user.
TEST_F(LoginTest, StoredLoginSignsInAutomaticallyThroughTheConnectionMessages)
{
    StoreLogin("S-stored");
    const std::vector<BridgeRecordCopy> records = ConnectAndDrain();

    MsgKeyExchangeC2S request;
    ASSERT_TRUE(request.ParseFromString(ServerFrames(1).at(0).payload));
    EXPECT_EQ(request.phoneno(), kPhone);
    const Frames autoLogin = ServerFrames(6);
    ASSERT_EQ(autoLogin.size(), 1u);
    // Signed with the stored session, which the server knows from StoreLogin.
    EXPECT_TRUE(autoLogin[0].signatureValid);
    // One report only, from the login result.
    EXPECT_EQ(StrInfos(records, CppMsgId_ConnectResult), (std::vector<Strings>{{"success", "AutoLogin"}}));
    EXPECT_EQ(Login()->GetSession(), "S-stored");
    EXPECT_TRUE(Login()->IsAutoLogin());
}

TEST_F(LoginTest, FailedAutomaticLoginReportsTheCodeAndEndsTheStoredLogin)
{
    StoreLogin("S-stored");
    // Reply 9 answers both the automatic login (6) and the hand login (4), so the library must
    // remember which one is running to report on the right channel.
    Server().ScriptReply(6, {{9, LoginResult(5, "session expired", nullptr)}}, true);
    // A frame kept from before the connect must not go out after the failure.
    NetWorkLogic* network = NetWorkLogic::GetNetwork(Link().NetworkIndex());
    MsgRegisterDeviceTokenHandler::Send("token-1");
    // Moves the queued frame into the backup, as a lost connection would, so there is something to
    // discard.
    network->BackupNetMsg();
    ASSERT_GT(network->GetBackupSize(), 0);

    const std::vector<BridgeRecordCopy> records = ConnectAndDrain();
    EXPECT_EQ(StrInfos(records, CppMsgId_ConnectResult), (std::vector<Strings>{{"5", "session expired"}}));
    // The kept frames belong to the login that has just ended, so they go with it.
    EXPECT_EQ(network->GetBackupSize(), 0);
    // Only the session is forgotten. The phone number stays, so it is still there for the next
    // hand login.
    EXPECT_FALSE(Login()->IsHaveLocalLoginInfo());
    EXPECT_EQ(Login()->GetPhoneNo(), kPhone);

    // The hand login afterwards answers on the hand-login channel.
    Link().FinishConnect(false);
    const std::vector<BridgeRecordCopy> hand = HandLogin(kCode);
    EXPECT_EQ(StrInfos(hand, CppMsgId_LoginResult), (std::vector<Strings>{{"success"}}));
    EXPECT_EQ(CountId(hand, CppMsgId_ConnectResult), 0);
    // Even after a new successful login the discarded frame must not turn up.
    EXPECT_TRUE(ServerFrames(44).empty());
}

TEST_F(LoginTest, StoredSessionOfAnotherDeviceIsRefused)
{
    StoreLogin("S-stored");
    // The session text matches but the device does not, and that alone is enough for a refusal.
    Server().AddPhone({kPhone, kCode, "S-stored", "OTHER-DEVICE"});
    EXPECT_EQ(StrInfos(ConnectAndDrain(), CppMsgId_ConnectResult), (std::vector<Strings>{{"5", "session expired"}}));
    EXPECT_FALSE(Login()->IsHaveLocalLoginInfo());
}

TEST_F(LoginTest, StoredLoginTheServerDoesNotHoldEndsAsAnExpiredOne)
{
    // The server holds no session for the phone (a login from an earlier installation).
    Login()->SetPhoneNo(kPhone);
    // Set directly and not through StoreLogin, which would give the session to the server as well.
    Login()->SetSession("S-gone");
    DrainBridge();
    EXPECT_EQ(StrInfos(ConnectAndDrain(), CppMsgId_ConnectResult), (std::vector<Strings>{{"5", "session expired"}}));
    EXPECT_FALSE(Login()->IsHaveLocalLoginInfo());
    // The ciphers are keyed although the login failed, so the connection stays usable for the hand
    // login below.
    EXPECT_TRUE(CiphersKeyedAsServer());
    // The key exchange and the automatic login signed before the answer arrived are refused.
    EXPECT_EQ(Server().SignatureFailures(), 2);
    ASSERT_EQ(ServerFrames(6).size(), 1u);
    EXPECT_FALSE(ServerFrames(6)[0].signatureValid);

    // Signed with no session from then on, the hand login goes through.
    Link().FinishConnect(false);
    EXPECT_EQ(StrInfos(HandLogin(kCode), CppMsgId_LoginResult), (std::vector<Strings>{{"success"}}));
    // Still 2, the same as before the hand login: none of the later frames was refused.
    EXPECT_EQ(Server().SignatureFailures(), 2);
}

TEST_F(LoginTest, WrongSmsCodeReportsTheServerErrorOnTheHandLoginChannel)
{
    ConnectAndDrain();
    Link().FinishConnect(true);
    const std::vector<BridgeRecordCopy> records = HandLogin("000000");
    // The server's code for a wrong SMS code, with no text of its own: the app shows its own text.
    EXPECT_EQ(StrInfos(records, CppMsgId_LoginResult), (std::vector<Strings>{{"11", ""}}));
    // A refused login must not leave a session behind.
    EXPECT_TRUE(Login()->GetSession().empty());
}

TEST_F(LoginTest, KickEndsTheLoginAndRaisesTheSecurityNotice)
{
    ConnectAndDrain();
    Link().FinishConnect(true);
    // The security notice below quotes this number.
    Login()->SetPhoneNo(kPhone);
    HandLogin(kCode);
    ASSERT_TRUE(Login()->IsHaveLocalLoginInfo());

    Server().PushKick(1712345678, "Other Phone");
    Link().Pump();
    const std::vector<BridgeRecordCopy> records = DrainBridge();
    ASSERT_EQ(CountId(records, CppMsgId_KickOff), 1);
    // The kick also raises other records, so the loop picks out the one to parse.
    for (const BridgeRecordCopy& record : records)
    {
        if (record.id != CppMsgId_KickOff)
            continue;
        CppMsgKickOff kick;
        ASSERT_TRUE(kick.ParseFromString(record.payload));
        EXPECT_EQ(kick.timestamp(), 1712345678);
        EXPECT_EQ(kick.devicename(), "Other Phone");
    }
    // One push gives two records. The notice starts with its kind, "0" for a kick, followed by
    // phone number, time and device name, all as text.
    EXPECT_EQ(StrInfos(records, CppMsgId_SecurityNotice),
              (std::vector<Strings>{{"0", kPhone, "1712345678", "Other Phone"}}));
    EXPECT_FALSE(Login()->IsHaveLocalLoginInfo());
    EXPECT_EQ(Login()->GetPhoneNo(), kPhone);
}

TEST_F(LoginTest, LogoutReplyEndsTheLoginWhateverItSays)
{
    // 0 stands for success and 7 for a refusal; both must end the login in the same way.
    for (int code : {0, 7})
    {
        ConnectAndDrain();
        Link().FinishConnect(true);
        Login()->SetPhoneNo(kPhone);
        HandLogin(kCode);
        ASSERT_TRUE(Login()->IsHaveLocalLoginInfo());
        MsgLogoutS2C reply;
        reply.mutable_returnvalue()->set_errcode(code);
        Server().ScriptReply(10, {{11, reply.SerializeAsString()}}, true);
        MsgLogoutHandler::Send(kPhone);
        Link().Pump();
        const std::vector<BridgeRecordCopy> records = DrainBridge();
        // Exactly one logout record with no strings in it, so the reply's code is not passed on.
        EXPECT_EQ(StrInfos(records, CppMsgId_Logout), (std::vector<Strings>{{}})) << code;
        EXPECT_FALSE(Login()->IsHaveLocalLoginInfo()) << code;
        // Ends the connection so that the next round starts with a fresh key exchange.
        Link().Drop();
    }
}

TEST_F(LoginTest, NeedUpdateIsReportedAfterTheCiphersAreKeyed)
{
    StoreLogin("S-stored");
    // Code 11 asks for an update. It stops the automatic login even though a valid one is stored,
    // but only after the keys are in place.
    Server().SetKeyExchangeErrcode(11);
    const std::vector<BridgeRecordCopy> records = ConnectAndDrain();
    EXPECT_EQ(StrInfos(records, CppMsgId_ConnectResult), (std::vector<Strings>{{"needupdate"}}));
    EXPECT_TRUE(CiphersKeyedAsServer());
    EXPECT_TRUE(ServerFrames(6).empty());
    // Any other code is taken as success.
    Link().Drop();
    Server().SetKeyExchangeErrcode(3);
    EXPECT_EQ(StrInfos(ConnectAndDrain(), CppMsgId_ConnectResult), (std::vector<Strings>{{"success", "AutoLogin"}}));
}

TEST_F(LoginTest, WeakServerPublicValuesFailTheConnectionInsteadOfKeyingWithThem)
{
    // With these values the shared secret would not depend on the private key in any useful way: 0
    // stays 0, 1 stays 1, and p - 1 gives only 1 or p - 1. The last two, p itself and the largest
    // 64-bit number, lie outside the valid range.
    for (uint64_t weak : std::vector<uint64_t>{0, 1, kDh64Prime - 1, kDh64Prime, ~0ull})
    {
        Server().SetPublicOverride(true, weak);
        const std::vector<BridgeRecordCopy> records = ConnectAndDrain();
        EXPECT_EQ(StrInfos(records, CppMsgId_ConnectResult), (std::vector<Strings>{{"-1", "key exchange refused"}}))
            << weak;
        // A first code of 0 shows that the slot was never keyed.
        EXPECT_EQ(Singleton<EncryptorTable>::Instance()->GetSlot(Link().SendSlot())->code1, 0u) << weak;
        Link().Drop();
    }
    EXPECT_NE(ErrorLog().find("refused public value"), std::string::npos);
}

// The update code is looked at before the public value, so a client that must update hears about
// it even if the exchange itself could not have worked. The last case has the same public value as
// the first but another code, and is refused.
TEST_F(LoginTest, UpdateNoticeIsReportedWhateverPublicValueComesWithIt)
{
    // A scripted reply is needed here because the override can change the public value but not
    // leave it out.
    MsgKeyExchangeS2C withoutKey;
    withoutKey.set_servertimestamp(1700000000);
    withoutKey.mutable_returnvalue()->set_errcode(11);
    struct Case
    {
        const char* name;
        int errcode;
        bool noPublicValue; // the reply carries no public value at all
        uint64_t weak;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {"code 11, public value 0", 11, false, 0, {"needupdate"}},
        {"code 11, public value p", 11, false, kDh64Prime, {"needupdate"}},
        {"code 11, no public value", 11, true, 0, {"needupdate"}},
        {"code 3, public value 0", 3, false, 0, {"-1", "key exchange refused"}},
    };
    StoreLogin("S-stored");
    for (const Case& c : cases)
    {
        Server().SetKeyExchangeErrcode(c.errcode);
        if (c.noPublicValue)
            Server().ScriptReply(1, {{2, withoutKey.SerializeAsString()}}, true);
        else
            Server().SetPublicOverride(true, c.weak);
        const std::vector<BridgeRecordCopy> records = ConnectAndDrain();
        EXPECT_EQ(StrInfos(records, CppMsgId_ConnectResult), (std::vector<Strings>{c.expected})) << c.name;
        // Never keyed with a guessable secret, and no automatic login after the notice.
        EXPECT_EQ(Singleton<EncryptorTable>::Instance()->GetSlot(Link().SendSlot())->code1, 0u) << c.name;
        EXPECT_TRUE(ServerFrames(6).empty()) << c.name;
        Link().Drop();
        // The override would otherwise carry over into the next case. The error code needs no
        // reset, as each round sets its own.
        Server().SetPublicOverride(false);
    }
}

// Frames sent while the connection is down are kept and go out after the next login. They must
// carry signatures that fit the new connection, and they must arrive once and in their first
// order.
TEST_F(LoginTest, ReconnectResendsKeptFramesSignedUnderTheNewExchange)
{
    StoreLogin("S-stored");
    // A fixed clock makes the time at which the frames are created known and lets the test move it
    // later.
    SetWallClockForTests([] { return time_t{1800000000}; });
    ConnectAndDrain();
    Link().FinishConnect(true);

    Link().Drop();
    MsgRegisterDeviceTokenHandler::Send("token-kept");
    MsgReqHandLoginVeriCodeHandler::Send(kPhone);
    Link().Pump(); // nothing can go out: the frames are kept
    NetWorkLogic* network = NetWorkLogic::GetNetwork(Link().NetworkIndex());
    ASSERT_GT(network->GetBackupSize(), 0);
    EXPECT_TRUE(ServerFrames(44).empty());

    // The client clock moves on by 100 seconds and the server's time changes as well, so the two
    // exchanges do not share their timestamps.
    SetWallClockForTests([] { return time_t{1800000100}; });
    Server().SetServerTime(1800000050);
    const std::vector<BridgeRecordCopy> records = ConnectAndDrain();
    EXPECT_EQ(StrInfos(records, CppMsgId_ConnectResult), (std::vector<Strings>{{"success", "AutoLogin"}}));
    Link().FinishConnect(true);

    // Exactly one frame: resending must not duplicate it.
    ASSERT_EQ(ServerFrames(44).size(), 1u);
    EXPECT_TRUE(ServerFrames(44)[0].signatureValid);
    ASSERT_EQ(ServerFrames(3).size(), 1u);
    EXPECT_TRUE(ServerFrames(3)[0].signatureValid);
    EXPECT_EQ(Server().SignatureFailures(), 0);
    // One exchange for each of the two connects.
    EXPECT_EQ(Server().KeyExchanges(), 2);
    // The order of the kept frames is kept.
    const Frames& all = Server().Received();
    // The kept frames are the last two the server received, the device token (44) before the code
    // request (3), just as they were sent.
    EXPECT_EQ(all[all.size() - 2].id, 44);
    EXPECT_EQ(all.back().id, 3);
}

TEST_F(LoginTest, FramesSignedWithAnUnknownSessionAreRefusedByTheServer)
{
    ConnectAndDrain();
    Link().FinishConnect(true);
    Login()->SetPhoneNo(kPhone);
    // Changed only after the connect, so the exchange itself is still accepted and the single
    // failure below belongs to the code request.
    Login()->SetSession("S-forged");
    MsgReqHandLoginVeriCodeHandler::Send(kPhone);
    Link().Pump();
    EXPECT_EQ(Server().SignatureFailures(), 1);
    // The server does not answer a frame it refuses, so nothing reaches the behaviours.
    EXPECT_EQ(CountId(DrainBridge(), CppMsgId_LoginVeriCode), 0);
}

// A login counts as granted only with code 0 and a session. Code 0 without a session is reported
// as -1, and a payload that cannot be parsed is dropped with a log line and no report at all.
TEST_F(LoginTest, MalformedLoginResultsNeverReportSuccess)
{
    struct Case
    {
        const char* name;
        std::string payload;
        Strings expected; // empty: nothing reaches the behaviours
    };
    // The truncated payload is written as two literals because a hex escape takes every hex digit
    // that follows, and a, b and c are hex digits.
    const std::vector<Case> cases = {
        {"no result, no session", LoginResult(kNoResult, nullptr, nullptr), {"-1", "no session"}},
        {"success without session", LoginResult(0, nullptr, nullptr), {"-1", "no session"}},
        {"code and text", LoginResult(9, "banned", nullptr), {"9", "banned"}},
        {"negative code", LoginResult(-20, "x", "S-1"), {"-20", "x"}},
        {"wire-format garbage", std::string("\x0a\xff\xff\xff", 4), {}},
        {"truncated field",
         std::string("\x12\x10"
                     "abc",
                     5),
         {}},
    };
    ConnectAndDrain();
    Link().FinishConnect(true);
    for (const Case& c : cases)
    {
        // Scripted again for each round, so every hand login gets its own case's payload in place
        // of the server's normal answer.
        Server().ScriptReply(4, {{9, c.payload}}, true);
        const std::vector<BridgeRecordCopy> records = HandLogin(kCode);
        if (c.expected.empty())
            EXPECT_EQ(CountId(records, CppMsgId_LoginResult), 0) << c.name;
        else
            EXPECT_EQ(StrInfos(records, CppMsgId_LoginResult), (std::vector<Strings>{c.expected})) << c.name;
        // Holds for the negative code too: its reply carries a session, which must not be stored.
        EXPECT_TRUE(Login()->GetSession().empty()) << c.name;
    }
    EXPECT_NE(ErrorLog().find("Unreadable message dropped"), std::string::npos);
}

TEST_F(LoginTest, ResultWithoutTheRequiredCodeIsStillProcessed)
{
    // errcode is required inside the result; a result holding only its text parses with the
    // code at its default 0, as the peer's runtime would.
    ConnectAndDrain();
    Link().FinishConnect(true);
    MsgLoginResultS2C result;
    result.mutable_returnvalue()->set_desc("only text");
    result.set_session("S-9");
    // The usual serialisation expects all required fields, so the partial form is used for this
    // message.
    Server().ScriptReply(4, {{9, result.SerializePartialAsString()}}, true);
    // The text is ignored, since the missing code reads as 0 and a session is present.
    EXPECT_EQ(StrInfos(HandLogin(kCode), CppMsgId_LoginResult), (std::vector<Strings>{{"success"}}));
    EXPECT_EQ(Login()->GetSession(), "S-9");
}

// Each fault is raw data pushed on a working connection. The link must refuse it, go down and hand
// nothing to a handler.
TEST_F(LoginTest, BrokenServerFramesDropTheConnectionWithoutReachingTheHandlers)
{
    // The lengths are given explicitly because the data contains zero bytes, at which a string
    // built from the bare literal would end.
    const std::vector<std::string> faults = {
        std::string("\x03\x00\x09\x00", 4), // shorter than its header
        std::string("\x00\x80\x09\x00", 4), // past the longest frame
        std::string("\x28\x00\x09\x00"
                    "ab",
                    6), // truncated: connection ends mid-frame
    };
    for (const std::string& fault : faults)
    {
        ConnectAndDrain();
        Link().FinishConnect(true);
        // Read anew in each round, because the check below is for one more refusal and not for a
        // fixed total.
        const int refused = Link().RefusedFrames();
        Server().PushRaw(fault);
        Link().Pump();
        EXPECT_EQ(Link().RefusedFrames(), refused + 1);
        // The link being down here is also what lets the next round connect again.
        EXPECT_FALSE(Link().IsUp());
        EXPECT_EQ(CountId(DrainBridge(), CppMsgId_LoginResult), 0);
    }
}

TEST_F(LoginTest, ServerRefusesClientFramesWithImpossibleLengths)
{
    ConnectAndDrain();
    Link().FinishConnect(true);
    const unsigned char tooShort[4] = {0x05, 0x00, 0x03, 0x00};
    std::vector<unsigned char> bytes(tooShort, tooShort + 4);
    // The server decrypts what it is fed, so the bytes are first encrypted in place with the
    // client's send cipher. Unencrypted, they would reach its length check as different values.
    Encrypt(Link().SendSlot(), bytes.data(), 4);
    Server().FeedFromClient(bytes.data(), bytes.size());
    // The server counts one framing error and closes the connection without waiting for more data.
    EXPECT_EQ(Server().FramingErrors(), 1);
    EXPECT_FALSE(Server().IsConnected());
}

} // namespace LogicCpp
