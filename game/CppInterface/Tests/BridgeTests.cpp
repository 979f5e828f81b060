// The managed side of the bridge against the real native library: its record queue, its
// bridge receiver and its synchronous info answerer.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/CppInfoGetter.h"
#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/IMsgHandlerBase.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"
#include "MsgPassport.pb.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CppInterface;

namespace
{
// What the native library's bridge receiver got for one id.
struct NativeCapture : LogicCpp::IMsgHandlerBase
{
    std::vector<std::string> payloads;
    void Execute(short, unsigned char* data, short length) override
    {
        payloads.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    }
};

struct BridgeTest : LogicCpp::LogicTest
{
    std::vector<std::pair<GameLogLevel, std::string>> lines;
    std::vector<std::string> received; // what the behaviours' delegates got, in order

    void SetUp() override
    {
        LogicTest::SetUp();
        SetGameLogSink([this](GameLogLevel level, const std::string& text) { lines.emplace_back(level, text); });
    }
    void TearDown() override
    {
        VqSingleton<CppMsgReceiver>::DestroyInstance();
        VqSingleton<CppMsgSender>::DestroyInstance();
        VqSingleton<CppGuiEventHandler>::DestroyInstance();
        SetGameLogSink(nullptr);
        LogicTest::TearDown();
    }
    int Errors() const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.first == GameLogLevel::Error ? 1 : 0;
        return n;
    }

    // Queues a record the way the native library's controllers do.
    static void NativeQueue(short id, const google::protobuf::MessageLite& msg)
    {
        ASSERT_TRUE(LogicCpp::Singleton<LogicCpp::CSharpMsgSender>::Instance()->Send(id, &msg));
    }
    static ::CppMsgStrInfo NativeStr(const std::string& text)
    {
        ::CppMsgStrInfo msg;
        msg.add_infos(text);
        return msg;
    }

    void OnStr(std::shared_ptr<CppMsg::CppMsgStrInfo> msg)
    {
        received.push_back("str:" + std::to_string(msg->infos.size()) + ":" +
                           (msg->infos.empty() ? std::string() : msg->infos[0].substr(0, 8)));
    }
    void OnInt(std::shared_ptr<CppMsg::CppMsgIntInfo> msg)
    {
        received.push_back("int:" + std::to_string(msg->infos.size()));
    }
    void OnThrow(std::shared_ptr<CppMsg::CppMsgIntInfo>) { throw std::runtime_error("handler failed"); }

    void Listen(CppMsgReceiver& receiver, CppMsgId id)
    {
        receiver.m_MsgHandlerMgr.RegisterDelegate<CppMsg::CppMsgStrInfo>(
            int16_t(id), Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>::Bind<&BridgeTest::OnStr>(this));
    }
};
} // namespace

TEST_F(BridgeTest, ReceiverDispatchesRegisteredRecordsAndSkipsTheRest)
{
    CppMsgReceiver& receiver = *VqSingleton<CppMsgReceiver>::GetInstance();
    Listen(receiver, CppMsgId::ConnectResult);
    Listen(receiver, CppMsgId::Logout);
    NativeQueue(6, NativeStr("first"));
    NativeQueue(7, NativeStr("nobody")); // no type registered for 7
    NativeQueue(103, NativeStr("third"));
    NativeQueue(103, ::CppMsgStrInfo()); // an empty payload reads as an empty message
    receiver.OnUpdate();
    EXPECT_EQ(received, (std::vector<std::string>{"str:1:first", "str:1:third", "str:0:"}));
    EXPECT_EQ(LogicCpp::Singleton<LogicCpp::CSharpMsgSender>::Instance()->GetReqBufSize(), 0);

    received.clear();
    receiver.OnUpdate(); // nothing queued
    EXPECT_TRUE(received.empty());
}

TEST_F(BridgeTest, ReceiveBufferGrowsToExactlyTheBatch)
{
    CppMsgReceiver& receiver = *VqSingleton<CppMsgReceiver>::GetInstance();
    Listen(receiver, CppMsgId::SecurityNotice);
    // One string of n bytes (n >= 128) takes n + 3 bytes, and the record header 4 more.
    NativeQueue(118, NativeStr(std::string(1017, 'a')));
    ASSERT_EQ(LogicCpp::Singleton<LogicCpp::CSharpMsgSender>::Instance()->GetReqBufSize(), 1024);
    receiver.OnUpdate();
    EXPECT_EQ(receiver.ReceiveBufferCapacity(), 1024u);

    NativeQueue(118, NativeStr(std::string(1018, 'b')));
    receiver.OnUpdate();
    EXPECT_EQ(receiver.ReceiveBufferCapacity(), 1025u);
    EXPECT_EQ(received, (std::vector<std::string>{"str:1:aaaaaaaa", "str:1:bbbbbbbb"}));
}

TEST_F(BridgeTest, ARecordThatDoesNotReadOrWhoseHandlerThrowsLeavesTheRestOfTheBatch)
{
    CppMsgReceiver& receiver = *VqSingleton<CppMsgReceiver>::GetInstance();
    Listen(receiver, CppMsgId::ConnectResult);
    receiver.m_MsgHandlerMgr.RegisterDelegate<CppMsg::CppMsgIntInfo>(
        102, Network::HandleMsgDelegate<CppMsg::CppMsgIntInfo>::Bind<&BridgeTest::OnThrow>(this));
    ::CppMsgIntInfo numbers;
    numbers.add_infos(5);
    NativeQueue(6, numbers); // field 1 as a number: not a string list
    NativeQueue(102, numbers);
    NativeQueue(6, NativeStr("after"));
    receiver.OnUpdate();
    EXPECT_EQ(received, (std::vector<std::string>{"str:1:after"}));
    EXPECT_EQ(Errors(), 2);
}

TEST_F(BridgeTest, RecordHeadersThatCannotBeRightEndTheWalk)
{
    CppMsgReceiver& receiver = *VqSingleton<CppMsgReceiver>::GetInstance();
    Listen(receiver, CppMsgId::ConnectResult);
    const std::string good = NativeStr("ok").SerializeAsString();
    auto record = [](int length, int id, const std::string& payload)
    {
        std::string r = {char(length & 0xFF), char((length >> 8) & 0xFF), char(id), 0};
        return r + payload;
    };
    const std::string ok = record(int(good.size()) + 4, 6, good);
    struct Case
    {
        const char* name;
        std::string batch;
        size_t dispatched;
    };
    const Case cases[] = {
        {"length below the header", ok + record(2, 6, "") + ok, 1},
        {"length past the batch", ok + record(int(good.size()) + 5, 6, good), 1},
        {"negative length", record(0x8004, 6, "") + ok, 0},
        {"three stray bytes", ok + std::string("\x05\x00\x06", 3), 1},
        {"one stray byte", ok + std::string("\x05", 1), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        received.clear();
        lines.clear();
        receiver.DispatchBatch(reinterpret_cast<const unsigned char*>(c.batch.data()), int(c.batch.size()));
        EXPECT_EQ(received.size(), c.dispatched);
        EXPECT_EQ(Errors(), 1);
    }
}

TEST_F(BridgeTest, SenderHandsMessagesToTheNativeReceiverAndGrowsItsBuffer)
{
    NativeCapture capture;
    LogicCpp::Singleton<LogicCpp::CSharpMsgReceiver>::Instance()->RegisterHandler(8, &capture);
    CppMsgSender& sender = *VqSingleton<CppMsgSender>::GetInstance();

    CppMsg::CppMsgKeyBytesPair pair;
    pair.strKey = "k";
    pair.bytesValue = std::string(2994, 'x'); // 3000 bytes with the field headers
    ASSERT_TRUE(sender.Send(&pair, CppMsgId::PushInfoToCpp2));
    EXPECT_GE(sender.SendBufferCapacity(), 3000u);
    EXPECT_GE(sender.SendBufferCapacity(), 2048u);
    ASSERT_EQ(capture.payloads.size(), 1u);
    EXPECT_EQ(capture.payloads[0].size(), 3000u);
    ::CppMsgKeyBytesPair native;
    ASSERT_TRUE(native.ParseFromString(capture.payloads[0]));
    EXPECT_EQ(native.bytesvalue(), pair.bytesValue);

    ASSERT_TRUE(sender.Send(nullptr, CppMsgId::PushInfoToCpp2));
    ASSERT_EQ(capture.payloads.size(), 2u);
    EXPECT_TRUE(capture.payloads[1].empty());

    // Too long for the record format's 16-bit length: refused, nothing reaches the library.
    pair.bytesValue = std::string(32767, 'y');
    EXPECT_FALSE(sender.Send(&pair, CppMsgId::PushInfoToCpp2));
    EXPECT_EQ(capture.payloads.size(), 2u);
    EXPECT_EQ(Errors(), 1);
}

TEST_F(BridgeTest, GuiEventsCarryOnlyTheirOwnStrings)
{
    NativeCapture capture;
    LogicCpp::Singleton<LogicCpp::CSharpMsgReceiver>::Instance()->RegisterHandler(2, &capture);
    CppGuiEventHandler& gui = *VqSingleton<CppGuiEventHandler>::GetInstance();
    gui.Handle(1100, 7, {"code", "more"});
    gui.Handle(1000, 0);
    ASSERT_EQ(capture.payloads.size(), 2u);
    ::CppMsgGuiEvent first, second;
    ASSERT_TRUE(first.ParseFromString(capture.payloads[0]));
    ASSERT_TRUE(second.ParseFromString(capture.payloads[1]));
    EXPECT_EQ(first.nctrlid(), 1100);
    EXPECT_EQ(first.neventtype(), 7);
    ASSERT_EQ(first.infos_size(), 2);
    EXPECT_EQ(first.infos(1), "more");
    EXPECT_EQ(second.nctrlid(), 1000);
    EXPECT_EQ(second.neventtype(), 0);
    EXPECT_EQ(second.infos_size(), 0);
}

TEST_F(BridgeTest, InfoQueriesReadTheNativeAnswers)
{
    EXPECT_EQ(CppInfoGetter::GetNetWorkState(), 0);
    EXPECT_EQ(CppInfoGetter::GetCurrHarlAccount(), "");
    LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("13800000000");
    EXPECT_EQ(CppInfoGetter::GetCurrHarlAccount(), "13800000000");

    EXPECT_FALSE(CppInfoGetter::CheckIsPassportExistAndValid("nobody"));
    MsgPassportInfo passport;
    passport.set_passportname("alice");
    passport.set_state(MsgPassportInfo::PASSPORT_VALID);
    LogicCpp::Singleton<LogicCpp::PassportMgr>::Instance()->AddInfo(passport);
    EXPECT_TRUE(CppInfoGetter::CheckIsPassportExistAndValid("alice"));

    LogicCpp::PlatformHooks hooks;
    hooks.systemLog = [](const char*) {};
    hooks.systemVersion = [] { return 14.0f; };
    hooks.cameraAuthorizationStatus = [] { return 3; };
    hooks.canOpenURL = [](const char*) { return false; };
    LogicCpp::PlatFormFunc::SetHooks(hooks);
    const int authorised = CppInfoGetter::GetCameraStatus();
    hooks.cameraAuthorizationStatus = [] { return 2; };
    LogicCpp::PlatFormFunc::SetHooks(hooks);
    EXPECT_NE(CppInfoGetter::GetCameraStatus(), authorised);
    EXPECT_FALSE(CppInfoGetter::OpenSystemSetDlg());
    hooks.canOpenURL = [](const char*) { return true; };
    LogicCpp::PlatFormFunc::SetHooks(hooks);
    EXPECT_TRUE(CppInfoGetter::OpenSystemSetDlg());

    EXPECT_EQ(CppInfoGetter::SendCppReq({"NoSuchQuery"}), (std::vector<std::string>{"unexpectreqtype"}));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(BridgeTest, DecimalAnswersFallBackWithALogLine)
{
    struct Case
    {
        std::vector<std::string> answer;
        int expected;
        int errors;
    };
    const Case cases[] = {{{"12"}, 12, 0}, {{"-3"}, -3, 0},        {{}, 2, 0}, {{""}, 2, 1}, {{"abc"}, 2, 1},
                          {{"7x"}, 2, 1},  {{"99999999999"}, 2, 1}};
    for (const Case& c : cases)
    {
        lines.clear();
        EXPECT_EQ(CppInfoGetter::ParseDecimalAnswer(c.answer, 2, "GetCameraStatus"), c.expected)
            << (c.answer.empty() ? "(none)" : c.answer[0]);
        EXPECT_EQ(Errors(), c.errors);
    }
}
