// The road up to the behaviours' side of the message bridge, over TCP: GUI events go in through
// the bridge's event handler, the native library talks to the simulated server, and what comes
// back reaches delegates on the bridge receiver's table and, for the kick, the event bus.
#include "GameMessages.h"
#include "Login.pb.h"
#include "MsgPassport.pb.h"
#include "MsgQrCode.pb.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgId.h"
#include "game/Global/MessageHelper.h"
#include "game/Network/Tests/RoadFixture.h"

#include <gtest/gtest.h>

namespace RoadTesting
{

namespace
{
using CppInterface::CppMsgId;
using Ids = std::vector<uint16_t>;
using Strings = std::vector<std::string>;

// The bridge records of one id that reached a delegate on the receiver's table.
template<class T>
struct BridgeRecords
{
    explicit BridgeRecords(CppMsgId id)
        : listener(BridgeTable(), static_cast<int16_t>(id), [this](int16_t, std::shared_ptr<T> m) { got.push_back(m); })
    {
    }
    std::vector<std::shared_ptr<T>> got;
    TableListener<T> listener;
};

// The entry behaviour's kick handler, reduced to what it tells the rest of the game: the login
// is gone (event 47).
struct KickHandlerStandIn
{
    KickHandlerStandIn()
        : listener(BridgeTable(), static_cast<int16_t>(CppMsgId::KickOff),
                   [](int16_t, std::shared_ptr<CppMsg::CppMsgKickOff>)
                   { MessageHelper::Broadcast<>(MessageName::LoggedOutOrPassportsReplaced); })
    {
    }
    TableListener<CppMsg::CppMsgKickOff> listener;
};

// Counts event 47 for as long as it lives.
struct LoggedOutEvents
{
    int count = 0;
    void On() { ++count; }
    LoggedOutEvents()
    {
        MessageHelper::AddListener(MessageName::LoggedOutOrPassportsReplaced,
                                   MessageHandler<>::Bind<&LoggedOutEvents::On>(this));
    }
    ~LoggedOutEvents()
    {
        MessageHelper::RemoveListener(MessageName::LoggedOutOrPassportsReplaced,
                                      MessageHandler<>::Bind<&LoggedOutEvents::On>(this));
    }
};

MsgPassportInfo Passport(const std::string& name, int64_t bindTime, int secKey, int lock)
{
    MsgPassportInfo info;
    info.set_passportname(name);
    info.set_state(MsgPassportInfo::PASSPORT_VALID);
    info.set_bindtime(bindTime);
    info.set_seckey(secKey);
    info.set_gamelock(lock);
    return info;
}

class RoadBridgeTest : public RoadTest
{
protected:
    // The server's next answer to a request id.
    void Answer(uint16_t request, uint16_t reply, const google::protobuf::MessageLite& message)
    {
        Face().ScriptReply(request, {{reply, message.SerializePartialAsString()}}, true);
    }

    CppInterface::CppGuiEventHandler gui;
};
} // namespace

TEST_F(RoadBridgeTest, AStoredLoginSignsInAutomaticallyAndTheResultReachesTheBridge)
{
    StoreLogin("S-stored");
    ASSERT_TRUE(ConnectAndLogin());
    EXPECT_EQ(Rig().connectResults, (std::vector<Strings>{{"success", "AutoLogin"}}));
    // The key exchange and the sign-in, then what an automatic login sends after it: the device
    // token (44) and the notices query (53).
    ASSERT_TRUE(RunUntil([&] { return Rig().ServerIds().size() >= 4; }));
    EXPECT_EQ(Rig().ServerIds(), (Ids{1, 6, 44, 53}));
    MsgAutoLoginC2S request;
    ASSERT_TRUE(request.ParseFromString(ServerFrames(6).at(0).payload));
    EXPECT_EQ(request.phoneno(), kPhone);
    EXPECT_EQ(request.binversion(), "1.0.3");
    EXPECT_TRUE(ServerFrames(6)[0].signatureValid);
    EXPECT_EQ(Face().SignatureFailures(), 0);
    EXPECT_FALSE(Rig().LoginPhase());
}

TEST_F(RoadBridgeTest, PassportListThenQrCodeLoginAndItsConfirmation)
{
    StoreLogin("S-stored");
    ASSERT_TRUE(ConnectAndLogin());

    BridgeRecords<CppMsg::CppMsgPassportInfoList> lists(CppMsgId::PassportList);
    MsgReqPassportS2C passports;
    *passports.add_passports() = Passport("acct", 200, 1, 1);
    *passports.add_passports() = Passport("older", 100, 0, 0);
    passports.set_currpassport("acct");
    Answer(13, 14, passports);
    gui.Handle(1060, 7, {"ReqPassportInfo"});
    ASSERT_TRUE(RunUntil([&] { return !lists.got.empty(); }));
    ASSERT_EQ(lists.got.size(), 1u);
    const auto& entries = lists.got[0]->infos;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->passportName, "older"); // by bind time
    EXPECT_FALSE(entries[0]->bIsCurrPassport);
    EXPECT_EQ(entries[1]->passportName, "acct");
    EXPECT_TRUE(entries[1]->bIsCurrPassport);
    EXPECT_TRUE(entries[1]->bHadSecurityKey);
    EXPECT_TRUE(entries[1]->bGameLock);

    BridgeRecords<CppMsg::CppMsgStrInfo> auth(CppMsgId::QrCodeAuth);
    MsgQrCodeAuthS2C authorised;
    authorised.set_displaytext("PC client");
    authorised.set_ipaddress("10.0.0.7");
    authorised.set_logintype(7);
    Answer(36, 37, authorised);
    gui.Handle(1100, 7, {"login", "acct", "qr:abc"});
    ASSERT_TRUE(RunUntil([&] { return !auth.got.empty(); }));
    EXPECT_EQ(auth.got[0]->infos, (Strings{"success", "PC client", "10.0.0.7", "7"}));
    MsgQrCodeAuthC2S sentAuth;
    ASSERT_TRUE(sentAuth.ParseFromString(ServerFrames(36).at(0).payload));
    EXPECT_EQ(sentAuth.passportname(), "acct");
    EXPECT_EQ(sentAuth.qrcode(), "qr:abc");

    BridgeRecords<CppMsg::CppMsgStrInfo> confirmed(CppMsgId::QrCodeLogin);
    Answer(38, 39, MsgQrCodeLoginS2C());
    gui.Handle(1111, 0, {"abc", "12x"});
    ASSERT_TRUE(RunUntil([&] { return !confirmed.got.empty(); }));
    EXPECT_EQ(confirmed.got[0]->infos, (Strings{"success"}));
    MsgQrCodeLoginC2S sentLogin;
    ASSERT_TRUE(sentLogin.ParseFromString(ServerFrames(38).at(0).payload));
    EXPECT_EQ(sentLogin.confirmcode(), "abc");
    EXPECT_EQ(sentLogin.logintype(), 12);
    EXPECT_EQ(Face().SignatureFailures(), 0);
}

TEST_F(RoadBridgeTest, AKickNoticeReachesTheBridgeTheNoticeListAndTheBus)
{
    StoreLogin("S-stored");
    ASSERT_TRUE(ConnectAndLogin());
    BridgeRecords<CppMsg::CppMsgKickOff> kicks(CppMsgId::KickOff);
    BridgeRecords<CppMsg::CppMsgStrInfo> notices(CppMsgId::SecurityNotice);
    KickHandlerStandIn kickHandler;
    LoggedOutEvents loggedOut;

    Face().PushKick(1712345678, "Other Phone");
    ASSERT_TRUE(RunUntil([&] { return loggedOut.count > 0; }));
    ASSERT_EQ(kicks.got.size(), 1u);
    EXPECT_EQ(kicks.got[0]->timestamp, 1712345678);
    EXPECT_EQ(kicks.got[0]->devicename, "Other Phone");
    ASSERT_EQ(notices.got.size(), 1u);
    EXPECT_EQ(notices.got[0]->infos, (Strings{"0", kPhone, "1712345678", "Other Phone"}));
    EXPECT_EQ(loggedOut.count, 1);
}

TEST_F(RoadBridgeTest, TheDialogsReconnectSignsInAgainWithTheStoredLogin)
{
    StoreLogin("S-stored");
    ASSERT_TRUE(ConnectAndLogin());
    // An automatic login sends the device token (44) and the notices query (53) after it; they
    // reach the server before the drop, so the reconnect's messages follow them.
    ASSERT_TRUE(RunUntil([&] { return Rig().ServerIds().size() >= 4; }));
    EXPECT_EQ(Rig().ServerIds(), (Ids{1, 6, 44, 53}));
    Face().DropClient();
    ASSERT_TRUE(RunUntil([&] { return Rig().lostEvents == 1; }));

    Rig().Dialog().DoConnect();
    EXPECT_TRUE(Rig().LoginPhase());
    Rig().Dialog().DoConnect(); // one connect at a time
    ASSERT_TRUE(RunUntil([&] { return Rig().connectResults.size() == 2 && !Rig().LoginPhase(); }));
    EXPECT_EQ(Rig().connectResults[1], (Strings{"success", "AutoLogin"}));
    ASSERT_TRUE(RunUntil([&] { return Rig().ServerIds().size() >= 8; }));
    EXPECT_EQ(Rig().ServerIds(), (Ids{1, 6, 44, 53, 1, 6, 44, 53}));
    EXPECT_EQ(Face().Accepted(), 2);
    EXPECT_EQ(Rig().connectEvents.size(), 2u);
    EXPECT_EQ(Face().SignatureFailures(), 0);
}

} // namespace RoadTesting
