// The game login from the connect request on, against the simulated game server.
#include "GameMessages.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/Data/VqXmlData.h"
#include "game/GameLogic/GameManager.h"
#include "game/Network/StructMsg/LoginMsgs.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <gtest/gtest.h>

namespace StructMsgTesting
{
namespace
{
using LoginSessionTest = StructMsgTest;
} // namespace

// The steps share one session and build on each other: connect, login, clock answer, role
// selection. ServerFrames returns what the server received since its previous call, so each check
// sees just the frames of its own step, and a call added or removed shifts what the next one gets.
TEST_F(LoginSessionTest, UserInformationEndsTheLoginAndStartsTheSession)
{
    // Gives the login log some text first; without it the later check for an empty log would pass
    // even if the login never cleared it.
    Singleton<Base::RemoteLog::GameLoginLog>::Instance()->AddLogInfo("connecting");
    Game().m_CurrentServer = {7, 3, "section", "server"};
    StartSession();
    const auto connect = ServerFrames();
    ASSERT_EQ(connect.size(), 1u);
    EXPECT_EQ(connect[0].id, 1052);
    // The length 4 in std::string("257", 4) takes in the literal's terminator, so bytes 29 to 32
    // hold the three digits and a zero.
    EXPECT_EQ(connect[0].payload, RecordBytes(LogicCpp::RecordBuilder(48)
                                                  .Put(0, 4, kAccount)
                                                  .Put(4, 4, kConnectValue)
                                                  .Put(28, 1, 255)
                                                  .Bytes(29, std::string("257", 4))));
    ASSERT_TRUE(server->LoggedIn());

    // Lets the client handle the server's answers. The client state below changes only through
    // this.
    Pump();
    EXPECT_FALSE(Game().IsDoingLoginGame());
    EXPECT_TRUE(Game().OnLineState());
    EXPECT_TRUE(Game().MainDialogShown());
    EXPECT_EQ(Singleton<Base::RemoteLog::GameLoginLog>::Instance()->Text(), "");
    EXPECT_EQ(dialogs.lines, std::vector<std::string>{"wait closed:0"});
    EXPECT_EQ(Hero().HeroUserId(), kUser);
    ASSERT_TRUE(Hero().HeroUserInfo);
    EXPECT_EQ(Hero().HeroUserInfo->id, kUser);
    // The simulated record carries no name.
    EXPECT_EQ(Hero().HeroName, "");
    EXPECT_EQ(Hero().HeroMate, "");
    // The values set in m_CurrentServer come back here: 7 as the last server and as groupKey, 3 as
    // number, then the two names.
    EXPECT_EQ(Data::VqXmlData::Instance().m_LastServer, 7);
    ASSERT_EQ(Data::VqXmlData::Instance().RecentList().size(), 1u);
    const Data::RecentLoginServerXmlData& login = Data::VqXmlData::Instance().RecentList()[0];
    EXPECT_EQ(login.serverName, "section");
    EXPECT_EQ(login.secondText, "server");
    EXPECT_EQ(login.groupKey, 7);
    EXPECT_EQ(login.number, 3);
    EXPECT_EQ(login.loginTime, kNow);

    // The server-time query, then the action that tells the server the login is done.
    const auto after = ServerFrames();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].id, 1123);
    EXPECT_EQ(after[0].payload, RecordBytes(LogicCpp::RecordBuilder(12).Put(4, 4, 1).Put(8, 4, 1)));
    EXPECT_EQ(after[1].id, 1010);
    EXPECT_EQ(after[1].payload, RecordBytes(LogicCpp::RecordBuilder(24).Put(4, 4, kUser).Put(20, 2, 9541)));

    // The server clock comes back with the top bit set: a negative time, widened.
    server->Push(1123, RecordBytes(LogicCpp::RecordBuilder(12).Put(4, 4, 0xFFFFFFF0u).Put(8, 4, 8)));
    Pump();
    // 0xFFFFFFF0 read as a signed 32-bit number is -16. Widened without its sign it would be
    // 4294967280.
    EXPECT_EQ(Hero().ServerTime, -16);
    EXPECT_EQ(Hero().ServerZone, 8);
    EXPECT_EQ(Hero().LastCliTime, kNow);
    // The offset is client time minus server time: kNow - (-16) = kNow + 16.
    EXPECT_EQ(Hero().SystemTimeOff(), kNow + 16);

    // Role selection reaches the server as its record.
    Network::StructMsg::MsgRoleSelect::SendMsg(kAccount, kAccount);
    const auto role = ServerFrames();
    ASSERT_EQ(role.size(), 1u);
    EXPECT_EQ(role[0].id, 1066);
    EXPECT_EQ(role[0].payload, RecordBytes(LogicCpp::RecordBuilder(8).Put(0, 4, kAccount).Put(4, 4, kAccount)));
    EXPECT_EQ(server->FramingErrors(), 0);
}

TEST_F(LoginSessionTest, ResumedPlayerShowsItsTextAndRaisesTheEvent)
{
    StartSession();
    Pump();
    // Drops the "wait closed:0" of the login itself, so the one expected below must come from
    // message 1053.
    dialogs.lines.clear();
    server->Push(1053, std::string(28, '\0'));
    Pump();
    EXPECT_EQ(dialogs.lines, (std::vector<std::string>{"wait closed:0", "ok:T10170({0})/none//0"}));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"47"});
}
} // namespace StructMsgTesting
