// The novel list panel over the main scene's rig, a model of its own and a counted title request:
// the stored catalogue cut into the grid, no request offline, one request at a time, the wait
// lock only when nothing is stored, and a tap opening the reader with "id,type" over the portal.
#include "GameMessages.h"
#include "game/AppLogic/MainScene/Novel/GUINovelPanel.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/Global/GameScripts.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/MessageHelper.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/GUICtrl/CtrlWaitLock.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"

#include <gtest/gtest.h>

namespace AccountScreenTesting
{
namespace
{
using AppLogic::MainScene::Novel::GUINovelPanel;

class GUINovelPanelTest : public AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        RegisterGUIKitClasses(GameScriptImage());
        GUINovelPanel::Register(GameScriptImage());
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests([this] { return reachability; });
        GUINovelPanel::SetTitlesRequestForTests([this] { ++requests; });
        data = std::make_unique<AppLogic::Novel::NovelData>();
        AppLogic::Novel::SetNovelDataForTests(data.get());
        Build("List: size=720x1000\n  WaitLock: size=10x10\n");
        Attach(Object("WaitLock"), mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::CtrlWaitLock)));
        Attach(Object("List"), mono_orvane_class_for_cpp_type(typeid(GUINovelPanel)));
        panel = &Get<GUINovelPanel>("List");
    }
    void TearDown() override
    {
        GUINovelPanel::SetTitlesRequestForTests(nullptr);
        VqGUI::CommonDlg::GuiNotNetwork::SetReachabilityForTests(nullptr);
        AppLogic::Novel::SetNovelDataForTests(nullptr);
        data.reset();
        AccountScreenTest::TearDown();
    }
    void AddTitles(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto title = std::make_shared<AppLogic::Novel::NovelTitle>();
            title->novelId = static_cast<uint32_t>(9 + i);
            title->novelType = 2;
            title->name = "Novel " + std::to_string(i);
            data->UpdateNovelItem(title);
        }
    }
    bool Waiting() { return Get<VqGUI::GUICtrl::CtrlWaitLock>("WaitLock").IsRunning(); }

    std::unique_ptr<AppLogic::Novel::NovelData> data;
    GUINovelPanel* panel = nullptr;
    int reachability = 2;
    int requests = 0;
};

TEST_F(GUINovelPanelTest, OfflineShowsTheStoredCatalogueAndAsksNothing)
{
    AddTitles(9);
    reachability = 0;
    panel->Initalize();
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(panel->NumberOfRows(), 3);
    EXPECT_EQ(panel->RowHeight(), 360.0f);
    EXPECT_FALSE(Waiting());
}

TEST_F(GUINovelPanelTest, OneRequestAtATimeAndTheWaitLockOnlyWhenNothingIsStored)
{
    panel->Initalize();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(Waiting()) << "the first opening with an empty catalogue";
    panel->Initalize();
    EXPECT_EQ(requests, 1) << "a request is in flight";

    AddTitles(8);
    MessageHelper::Broadcast<bool>(MessageName::NovelPanelFlag, true);
    EXPECT_FALSE(panel->Requesting());
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(panel->NumberOfRows(), 4);
    EXPECT_EQ(panel->RowHeight(), 480.0f);

    panel->Initalize();
    EXPECT_EQ(requests, 2);
    EXPECT_FALSE(Waiting()) << "later openings refresh silently";
    // A failed answer frees the next request and keeps the grid.
    MessageHelper::Broadcast<bool>(MessageName::NovelPanelFlag, false);
    EXPECT_FALSE(panel->Requesting());
    EXPECT_EQ(panel->NumberOfRows(), 4);
}

TEST_F(GUINovelPanelTest, ATapOpensTheReaderOverThePortal)
{
    AddTitles(1);
    rig->Log().clear();
    // The screen's brightness as the reader opens is kept, for the reader's return to put back.
    float native = 0.3f;
    PlatFormFunc::Natives natives;
    natives.getBrightness = [&native] { return native; };
    PlatFormFunc::SetNatives(natives);
    VqGUI::GUICtrl::OrvaneBrightnessController* brightness = VqGUI::GUICtrl::OrvaneBrightnessController::GetInstance();
    ASSERT_NE(brightness, nullptr);
    native = 0.65f;
    panel->OnClickHandler(data->GetNovelTitle(9, 2));
    PlatFormFunc::SetNatives({});
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"15:9,2->14"}));
    EXPECT_FLOAT_EQ(brightness->get_OriginalBrightness(), 0.65f) << "stored on the tap, not when the controller began";
}
} // namespace
} // namespace AccountScreenTesting
