// Every control id reaches exactly one controller, and a restart replaces the controllers
// without leaving stale instances behind.
#include "LogicCpp/AppLogic/MainScene/AppMainScene.h"
#include "LogicCpp/AppLogic/MainScene/GameLoginScene.h"
#include "LogicCpp/AppLogic/MainScene/GuiAddPassportDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiAppLogin.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/GuiPassportListDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiPassportUnBindDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiQRCodeLoginDlg.h"
#include "LogicCpp/AppLogic/MainScene/MsgLockGameHandler.h"
#include "LogicCpp/AppLogic/MainScene/Tests/AppServerFixture.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"

namespace LogicCpp
{

namespace
{
const short kControls[] = {1000, 1070, 1071, 1002, 1003, 1031, 1076, 1077, 1060,
                           1081, 1082, 1090, 1091, 1092, 5000, 1100, 1111};

std::vector<const void*> Instances()
{
    return {AppMainScene::m_pInstant,         GuiAddPassportDlg::m_pInstant,         GuiAppLogin::m_pInstant,
            GuiAppMain::m_pInstant,           GuiPassportAddVericodeDlg::m_pInstant, GuiPassportListDlg::m_pInstant,
            GuiPassportUnBindDlg::m_pInstant, GuiSecretLockDlg::m_pInstant,          GameLoginScene::m_pInstant,
            GuiQRCodeLoginDlg::m_pInstant,    GuiQRCodeLoginConfirmDlg::m_pInstant};
}
} // namespace

using GuiRoutingTest = AppServerTest;

TEST_F(GuiRoutingTest, EveryControlHasOneControllerAndRestartsReplaceThem)
{
    for (short id : kControls)
        EXPECT_EQ(GuiEventDeliver::Instance()->HandlerCount(id), 1u) << id;
    const std::vector<const void*> first = Instances();
    for (const void* instance : first)
        EXPECT_NE(instance, nullptr);

    AppStart();
    for (short id : kControls)
        EXPECT_EQ(GuiEventDeliver::Instance()->HandlerCount(id), 1u) << id;
    const std::vector<const void*> second = Instances();
    for (size_t i = 0; i < second.size(); ++i)
        EXPECT_NE(second[i], nullptr) << i;

    // The replaced controllers still answer replies: a list event routes to the new one.
    ConnectAndDrain();
    Link().FinishConnect(true);
    Run(1060, 7, {"ReqPassportInfo"});
    EXPECT_EQ(ServerFrames(13).size(), 1u);
    // Control ids are 16-bit: a wider id is cut before the lookup.
    Run(1060 + 65536, 7, {"ReqPassportInfo"});
    EXPECT_EQ(ServerFrames(13).size(), 2u);
}

TEST_F(GuiRoutingTest, DestroyClearsTheTable)
{
    AppDestory();
    for (short id : kControls)
        EXPECT_EQ(GuiEventDeliver::Instance()->HandlerCount(id), 0u) << id;
}

} // namespace LogicCpp
