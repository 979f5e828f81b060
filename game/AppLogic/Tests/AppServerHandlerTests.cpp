// The application-server handlers the application manager joins, against the simulated server
// over TCP: the device question is answered with this device's model and system, and a count
// of new notices asks for them with the newest id held.
#include "GameMessages.h"
#include "MsgSecurity.pb.h"
#include "game/AppLogic/MainScene/Login/MsgSynDeviceInfoHandler.h"
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifyHandlers.h"
#include "game/Network/Tests/RoadFixture.h"
#include "scripting-api/SystemInfo.h"

#include <gtest/gtest.h>

namespace RoadTesting
{
namespace
{
using AppServerHandlerTest = RoadTest;

TEST_F(AppServerHandlerTest, TheDeviceQuestionIsAnsweredWithThisDevice)
{
    AppLogic::MainScene::Login::MsgSynDeviceInfoHandler::RegisterHandler();
    ASSERT_TRUE(ConnectAndLogin());
    ::MsgSynDeviceInfo question;
    question.set_devicemodel("asked");
    Face().Push(150, question.SerializeAsString());
    ASSERT_TRUE(RunUntil([&] { return !ServerFrames(150).empty(); }));
    const auto answers = ServerFrames(150);
    ASSERT_EQ(answers.size(), 1u);
    ::MsgSynDeviceInfo answer;
    ASSERT_TRUE(answer.ParseFromString(answers[0].payload));
    EXPECT_EQ(answer.devicemodel(), OrvaneEngine::SystemInfo::get_deviceModel());
    EXPECT_EQ(answer.deviceos(), OrvaneEngine::SystemInfo::get_operatingSystem());
    EXPECT_TRUE(answers[0].signatureValid);
}

TEST_F(AppServerHandlerTest, NewNoticesAreAskedForAndTheirListIsTaken)
{
    AppLogic::MainScene::SafetyNotice::MsgNewNotifyS2CHandler::RegisterHandler();
    AppLogic::MainScene::SafetyNotice::MsgNotifysInfoS2CHandler::RegisterHandler();
    ASSERT_TRUE(ConnectAndLogin());
    ::MsgNewNotifyS2C count;
    count.set_count(2);
    Face().Push(52, count.SerializeAsString());
    ASSERT_TRUE(RunUntil([&] { return !ServerFrames(53).empty(); }));
    ::MsgNotifysInfoC2S query;
    ASSERT_TRUE(query.ParseFromString(ServerFrames(53).at(0).payload));
    EXPECT_EQ(query.lastexitnotifyid(), 0);

    // The list arrives and is taken without a second query.
    ::MsgNotifysInfoS2C list;
    ::NotifyInfo* notice = list.add_listnotifysinfo();
    notice->set_id(9);
    notice->set_title("t");
    notice->set_content("c");
    notice->set_begin_time(1);
    notice->set_invalid_time(2);
    notice->set_isnewmsg(true);
    Face().Push(54, list.SerializeAsString());
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(ServerFrames(53).size(), 1u);
}
} // namespace
} // namespace RoadTesting
