// The main scene answers a counted change of the balance (event 95) with the points dialog
// showing the change itself, not the balance.
#include "GameMessages.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/AppLogic/MainScene/Integral/MsgIntegral.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"

#include <gtest/gtest.h>

namespace CommonDlgTesting
{
namespace
{
TEST_F(CommonDlgTest, ACountedChangeShowsThePointsDialogWithTheChange)
{
    Singleton<AppLogic::AppManager>::Get()->AdoptPointsForTests(
        std::make_unique<AppLogic::MainScene::Integral::IntegralData>());
    auto change = std::make_shared<NetMsg::MsgIntegralChange>();
    change->actionType = 1;
    change->integral = -30;
    change->totalIntegral = 1170;
    AppLogic::MainScene::Integral::MsgIntegral::HandleChange(change);
    VqGUI::CommonDlg::GuiCommonDlg::Integral* dialog = Holder().dlgIntegral();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Active(dialog));
    EXPECT_EQ(TextOf(RootOf(dialog), "Msg"), "30");
    Singleton<AppLogic::AppManager>::Release();
}
} // namespace
} // namespace CommonDlgTesting
