// The base window's back key over the main scene's probe dialogs and the real common dialogs:
// ignored under the wait, ok and ok/cancel dialogs, closing an app-common dialog first,
// returning on ordinary dialogs and arming the quit on the root dialogs for a window of fixed
// steps.
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/Login/GuiAppLoginDlg2.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"
#include "scripting-api/Time.h"

#include <gtest/gtest.h>

namespace CommonDlgTesting
{
namespace
{
using AppLogic::AppMainScene;
using AppLogic::EnumSubDlg;
using AppLogic::EnumSubDlgAppCommon;
using Lines = std::vector<std::string>;
using VqGUI::CommonDlg::GuiCommonDlg;

// Runs the window's back-key handling against the scene and common dialogs that the base fixture
// sets up, and adds a known quit text and two helpers. Tests press the key through OnBackKey or
// through OnUpdate, then read the result from the rig's log, the armed flag and the quits counter.
class BackKeyTest : public CommonDlgTest
{
protected:
    void SetUp() override
    {
        CommonDlgTest::SetUp();
        GameContent::Config::StrDefConfig::SetStr(GUIBaseWindow::kQuitTipText, "Back again to quit");
    }
    // The default returnTo of None suits root dialogs; an ordinary dialog needs the dialog the key
    // should lead back to. The scene must hold a window for dlg, because the result is
    // dereferenced at once.
    static GUIBaseWindow& Shown(EnumSubDlg dlg, EnumSubDlg returnTo = EnumSubDlg::None)
    {
        AppMainScene::ShowDlg(dlg, nullptr, returnTo, false);
        return *AppMainScene::GetDlg(dlg);
    }
    bool TipSays(const std::string& text)
    {
        // The active check comes first, so a tip that is hidden but still holds the expected text
        // counts as not shown.
        GuiCommonDlg::Tip* tip = Holder().dlgTip();
        return Active(tip) && TextOf(RootOf(tip), "Msg") == text;
    }
};

TEST_F(BackKeyTest, TheBackKeyDoesNothingWhileTheWaitOkOrOkCancelDialogIsUp)
{
    // Each entry fetches its dialog from the holder when it is run, so it acts on the state left
    // by the CloseAll just before it.
    const struct
    {
        const char* name;
        std::function<void(GuiCommonDlg&)> show;
    } cases[] = {
        {"wait", [](GuiCommonDlg& h) { h.dlgWait()->ShowMsg("Waiting", "", nullptr, 20.0f, 1.0f); }},
        {"ok", [](GuiCommonDlg& h) { h.dlgOk()->ShowMsg("Done", nullptr, "", 0); }},
        {"ok/cancel", [](GuiCommonDlg& h) { h.dlgOkCancel()->ShowMsg("Sure?", nullptr, "", "", ""); }},
    };
    // The main dialog would arm the quit and the passport list would return, so the two together
    // show that both effects of the key are blocked.
    for (const EnumSubDlg on : {EnumSubDlg::AppMain, EnumSubDlg::PassportList})
        for (const auto& c : cases)
        {
            GUIBaseWindow& window = Shown(on, EnumSubDlg::AppMain);
            GuiCommonDlg::CloseAll();
            c.show(Holder());
            // Showing the dialogs writes to the log as well; clearing it here leaves just what the
            // key presses add.
            rig->Log().clear();
            window.OnBackKey();
            // A second press is needed for the quit check: on an unblocked root dialog the first
            // one merely arms.
            window.OnBackKey();
            EXPECT_TRUE(rig->Log().empty()) << c.name;
            EXPECT_FALSE(window.IsQuitArmed()) << c.name;
            EXPECT_EQ(quits, 0) << c.name;
            EXPECT_EQ(AppMainScene::CurrShowDlg(), on) << c.name;
        }
}

TEST_F(BackKeyTest, OnARootDialogOnePressShowsTheTipAndASecondOneQuits)
{
    for (const EnumSubDlg root : {EnumSubDlg::Login, EnumSubDlg::AppMain, EnumSubDlg::LoginStart,
                                  EnumSubDlg::SecurityTools, EnumSubDlg::InfoPortal, EnumSubDlg::GameMain})
    {
        // The previous pass ended with one quit, so the counter has to start again for the exact
        // counts below.
        quits = 0;
        GUIBaseWindow& window = Shown(root);
        // A press on a window that is already armed quits, so the pass must begin disarmed.
        window.ResetQuitFlag();
        GuiCommonDlg::CloseAll();
        window.OnBackKey();
        EXPECT_TRUE(window.IsQuitArmed()) << static_cast<int>(root);
        EXPECT_TRUE(TipSays("Back again to quit")) << static_cast<int>(root);
        // The tip stays up for 2 seconds, the same length as the quit window.
        EXPECT_FLOAT_EQ(Holder().dlgTip()->Remaining(), 2.0f);
        EXPECT_EQ(quits, 0);
        window.OnBackKey();
        EXPECT_EQ(quits, 1) << static_cast<int>(root);
    }
}

TEST_F(BackKeyTest, TheQuitWindowCountsOneFixedStepPerUpdate)
{
    const struct
    {
        float step;
        int armedCalls;
    } cases[] = {{0.02f, 100}, {0.25f, 8}};
    // Both rows add up to the same 2 seconds: 100 steps of 0.02 and 8 steps of 0.25.
    for (const auto& c : cases)
    {
        OrvaneEngine::Time::set_fixedDeltaTime(c.step);
        GUIBaseWindow& window = Shown(EnumSubDlg::AppMain);
        window.ResetQuitFlag();
        window.OnBackKey();
        // One step short of the window: 99 x 0.02 = 1.98 and 7 x 0.25 = 1.75, so the quit must
        // still be armed.
        for (int i = 0; i < c.armedCalls - 1; ++i)
            window.OnUpdate();
        EXPECT_TRUE(window.IsQuitArmed()) << c.step;
        // Within two more calls the counted steps reach the window (float sums land on either
        // side of 2.0) and the quit disarms.
        window.OnUpdate();
        window.OnUpdate();
        window.OnUpdate();
        EXPECT_FALSE(window.IsQuitArmed()) << c.step;
        // Disarming sets the count back to zero, and updates on a disarmed window add nothing to
        // it, so an exact comparison holds even for the 0.02 steps.
        EXPECT_EQ(window.QuitElapsed(), 0.0f);
    }
    // The step is static state that outlives the test, so it is set explicitly whatever the last
    // row used.
    OrvaneEngine::Time::set_fixedDeltaTime(0.25f);
}

TEST_F(BackKeyTest, TheKeyReleasedInTheFrameIsWhatTheUpdateActsOn)
{
    GUIBaseWindow& window = Shown(EnumSubDlg::AppMain);
    GuiCommonDlg::CloseAll();
    // An update without a released key must leave the window disarmed, which ties the arming below
    // to the key alone.
    window.OnUpdate();
    EXPECT_FALSE(window.IsQuitArmed()) << "no key, no action";
    ReleaseBackKey();
    window.OnUpdate();
    EXPECT_TRUE(window.IsQuitArmed());
}

TEST_F(BackKeyTest, OnAnOrdinaryDialogTheBackKeyReturnsAndDisarms)
{
    Shown(EnumSubDlg::AppMain);
    GUIBaseWindow& list = Shown(EnumSubDlg::PassportList, EnumSubDlg::AppMain);
    GuiCommonDlg::CloseAll();
    list.OnBackKey();
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::AppMain);
    EXPECT_FALSE(list.IsQuitArmed());
    EXPECT_EQ(quits, 0);
}

TEST_F(BackKeyTest, AnAppCommonDialogUpTakesTheBackKeyFirst)
{
    GUIBaseWindow& main = Shown(EnumSubDlg::AppMain);
    GuiCommonDlg::CloseAll();
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::Settings, nullptr, EnumSubDlgAppCommon::CloseToMain, false);
    rig->Log().clear();
    // Any active window runs the key; it acts on the scene's current dialogs.
    main.OnBackKey();
    // The exact list shows that the press reached the settings dialog and left no entry from the
    // main dialog beneath it.
    EXPECT_EQ(rig->Log(), (Lines{"c4:return", "c4:leave"}));
    EXPECT_FALSE(main.IsQuitArmed());
    EXPECT_TRUE(rig->IsShown(EnumSubDlg::AppMain));
    main.OnBackKey();
    EXPECT_TRUE(main.IsQuitArmed()) << "with the settings closed the main dialog is a root again";
}
TEST_F(BackKeyTest, TheStartLoginScreenClosesTheCommonDialogsAndItsButtonOpensThePhoneLogin)
{
    const OrvaneEngine::GameObjectRef prefab = OrvaneEngine::GameObjectRef::New("GuiAppLoginDlg2");
    // The prefab goes under the path made of folder, name and suffix, where ShowDlg looks it up.
    // The script class is registered before it is added as a component.
    rig->Put(std::string(AppMainScene::kDlgFolder) + "GuiAppLoginDlg2" + AppMainScene::kPrefabSuffix, prefab);
    GuiAppLoginDlg2::Register(GameScriptImage());
    prefab.AddComponent<GuiAppLoginDlg2>();
    Holder().dlgTip()->ShowMsg("up", 5.0f);
    // The wait dialog gets an answer callback here so that the check below can tell a silent close
    // from one that reports a result.
    Holder().dlgWait()->ShowMsg("waiting", "", Answer(), 20.0f, 1.0f);
    AppMainScene::ShowDlg(EnumSubDlg::LoginStart, nullptr, EnumSubDlg::None, false);
    auto* screen = dynamic_cast<GuiAppLoginDlg2*>(AppMainScene::GetDlg(EnumSubDlg::LoginStart));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(Active(Holder().dlgTip()));
    EXPECT_FALSE(Active(Holder().dlgWait()));
    EXPECT_TRUE(answers.empty()) << "closed without answers";
    rig->Log().clear();
    screen->OnBtnLoginClick();
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::Login);
    EXPECT_EQ(rig->Log(), Lines{"0:->33"});
    EXPECT_FALSE(rig->IsShown(EnumSubDlg::LoginStart));
}
} // namespace
} // namespace CommonDlgTesting
