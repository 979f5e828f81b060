// The main scene's dialog manager over probe dialogs: what shows, what leaves, where the return
// button leads, the prefabs it loads, and its answers to the native library's messages.
#include "GameMessages.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/Base/CrashReportClient.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/VqZone.h"
#include "game/Global/GameScripts.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgPlayer.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::AppMainScene;
using AppLogic::EnumSubDlg;
using AppLogic::EnumSubDlgAppCommon;
using Lines = std::vector<std::string>;

// A shared pointer, because the scene's message handlers take their message that way.
std::shared_ptr<CppMsg::CppMsgStrInfo> Info(const std::vector<std::string>& infos)
{
    auto info = std::make_shared<CppMsg::CppMsgStrInfo>();
    info->infos = infos;
    return info;
}

class AppMainSceneTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        rig = std::make_unique<DialogRig>();
    }
    void TearDown() override
    {
        // The rig goes before the base class takes down the host its objects live on.
        rig.reset();
        // Some tests set texts of their own, which must not reach the next test.
        GameContent::Config::StrDefConfig::ResetForTests();
        UIHostTest::TearDown();
    }
    // By default there is no return target; the probes log that value as 33, hence "1:->33" in the
    // expected lines.
    static void Show(EnumSubDlg dlg, EnumSubDlg returnTo = EnumSubDlg::None, bool isReturn = false,
                     const CppMsg::CppMsgStrInfo* info = nullptr)
    {
        AppMainScene::ShowDlg(dlg, info, returnTo, isReturn);
    }
    // Held by pointer so that a test can drop the scene, or make a second one, in the middle of
    // its run.
    std::unique_ptr<DialogRig> rig;
};

TEST_F(AppMainSceneTest, CrashReportsMadeWhileTheMainSceneRunsCarryItsTag)
{
    // The rig from SetUp has already set the tag. Removing it and zeroing the tag leaves the new
    // rig as the only thing that can set it.
    rig.reset();
    Base::CrashReportClient::SetSceneTag(0);
    rig = std::make_unique<DialogRig>();
    EXPECT_EQ(Base::CrashReportClient::SceneTag(), 11480);
}

TEST_F(AppMainSceneTest, APointsChangeShowsThePointsDialogWithTheChangeNotTheBalance)
{
    auto points = std::make_unique<AppLogic::MainScene::Integral::IntegralData>();
    // The two numbers differ, so the log shows which one was used: 30 is the change and 1250 the
    // balance.
    points->ApplyChange(30, 1250);
    // A manager made here goes again at the end: later tests read whether one exists.
    const bool hadManager = Singleton<AppLogic::AppManager>::InstanceIfExists() != nullptr;
    Singleton<AppLogic::AppManager>::Get()->AdoptPointsForTests(std::move(points));
    // Debug mode is on just around the broadcast, so the other tests run without it.
    LogModule::SetDebugMode(true);
    CapturedLog log;
    MessageHelper::Broadcast<>(MessageName::PointsChanged);
    LogModule::SetDebugMode(false);
    // The points are taken out again even if the manager stays, so a later test does not find
    // them.
    Singleton<AppLogic::AppManager>::Get()->AdoptPointsForTests(nullptr);
    if (!hadManager)
        Singleton<AppLogic::AppManager>::Release();
    EXPECT_TRUE(log.Contains("points dialog: 30")) << log.Text();
    EXPECT_FALSE(log.Contains("1250")) << log.Text();
}

TEST_F(AppMainSceneTest, ShowingTheCurrentDialogAgainDoesNothing)
{
    Show(EnumSubDlg::AppMain);
    EXPECT_EQ(rig->Log(), Lines{"1:->33"});
    rig->Log().clear();
    // The call names another return target, and even that does not start the dialog again.
    Show(EnumSubDlg::AppMain, EnumSubDlg::PassportList);
    EXPECT_TRUE(rig->Log().empty()) << "no Init, no Leave";
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::AppMain);
    EXPECT_TRUE(rig->IsShown(EnumSubDlg::AppMain));
}

TEST_F(AppMainSceneTest, AnotherDialogTakesThePlaceAndAReturnKeepsItsReturnTarget)
{
    CppMsg::CppMsgStrInfo passport;
    passport.infos = {"p1"};
    Show(EnumSubDlg::AppMain);
    // The info is passed with this call only. The later return passes none, so the last line reads
    // "3:->1" without p1.
    Show(EnumSubDlg::AddPassport, EnumSubDlg::AppMain, false, &passport);
    Show(EnumSubDlg::PassportList, EnumSubDlg::AddPassport);
    // Back to 3 as a return: its own return target (1) stays.
    Show(EnumSubDlg::AddPassport, EnumSubDlg::PassportList, true);
    // The dialogs are walked in number order: a lower one leaves before the shown one starts,
    // a higher one after.
    EXPECT_EQ(rig->Log(), (Lines{"1:->33", "1:leave", "3:p1->1", "2:->3", "3:leave", "2:leave", "3:->1 (return)"}));
    EXPECT_FALSE(rig->IsShown(EnumSubDlg::AppMain));
    EXPECT_FALSE(rig->IsShown(EnumSubDlg::PassportList));
    EXPECT_TRUE(rig->IsShown(EnumSubDlg::AddPassport));
    EXPECT_EQ(AppMainScene::GetDlg(EnumSubDlg::AddPassport)->get_SubDlgReturnTo(), EnumSubDlg::AppMain);
}

TEST_F(AppMainSceneTest, AnAppCommonDialogShownAgainInitialisesAgainAndLeavesTheDialogBelow)
{
    Show(EnumSubDlg::AppMain);
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::Settings, nullptr, EnumSubDlgAppCommon::CloseToMain, false);
    // The second call changes only the return target. The dialog gets a second Init with the new
    // target 1 and no Leave in between.
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::Settings, nullptr, EnumSubDlgAppCommon::NoticeList, false);
    EXPECT_EQ(rig->Log(), (Lines{"1:->33", "c4:->9", "c4:->1"}));
    EXPECT_EQ(AppMainScene::get_CurrShowDlgAppCommon(), EnumSubDlgAppCommon::Settings);
    EXPECT_TRUE(rig->IsShown(EnumSubDlg::AppMain)) << "main-scene dialogs stay as they are";
}

TEST_F(AppMainSceneTest, TheGameDialogPreloadsChatAndSocialHiddenAndIsRemembered)
{
    // Starting from a different game dialog makes it visible that showing GameMain changes the
    // remembered one.
    AppMainScene::SetRememberedGameDlg(EnumSubDlg::GameServer);
    Show(EnumSubDlg::GameMain);
    for (const EnumSubDlg preloaded : {EnumSubDlg::Chat, EnumSubDlg::Social})
    {
        ASSERT_NE(AppMainScene::GetDlg(preloaded), nullptr) << static_cast<int>(preloaded);
        EXPECT_FALSE(rig->IsShown(preloaded));
    }
    // The market dialog is not loaded ahead, so it has no instance until it is shown.
    EXPECT_EQ(AppMainScene::GetDlg(EnumSubDlg::Market), nullptr);
    // There are no lines for chat or social: loading them ahead runs neither Init nor Leave.
    EXPECT_EQ(rig->Log(), Lines{"24:->33"});
    EXPECT_EQ(AppMainScene::RememberedGameDlg(), EnumSubDlg::GameMain);
    Show(EnumSubDlg::AppMain);
    EXPECT_EQ(AppMainScene::RememberedGameDlg(), EnumSubDlg::GameMain) << "only 21 to 24 are remembered";
}

TEST_F(AppMainSceneTest, ADialogWithoutAPrefabHidesTheOthersAndStillBecomesCurrent)
{
    Show(EnumSubDlg::AppMain);
    // The rig hands out no prefab for this dialog from now on, as if the resource did not exist.
    rig->Remove(EnumSubDlg::PassportUnbind);
    Show(EnumSubDlg::PassportUnbind);
    // The current number is set even though no window exists, so a caller must be ready for GetDlg
    // to return null.
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::PassportUnbind);
    EXPECT_EQ(AppMainScene::GetDlg(EnumSubDlg::PassportUnbind), nullptr);
    EXPECT_FALSE(rig->IsShown(EnumSubDlg::AppMain));
    // A number without a dialog at all behaves the same.
    Show(EnumSubDlg::Reserved16);
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::Reserved16);
}

TEST_F(AppMainSceneTest, ReflashHidesEverythingAndTheStartAnswerShowsItsScreen)
{
    Show(EnumSubDlg::LoginStart);
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::WebPage, nullptr, EnumSubDlgAppCommon::CloseToMain, false);
    rig->Log().clear();
    AppMainScene::Reflash();
    // The app-common dialog leaves before the main-scene one.
    EXPECT_EQ(rig->Log(), (Lines{"c3:leave", "6:leave"}));
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::None);
    EXPECT_EQ(AppMainScene::get_CurrShowDlgAppCommon(), EnumSubDlgAppCommon::None);
    EXPECT_FALSE(rig->IsShown(EnumSubDlg::LoginStart));
    // An empty answer and an unknown word both leave the scene with no dialog; only the two known
    // words show one.
    const struct
    {
        std::vector<std::string> infos;
        EnumSubDlg shown;
    } cases[] = {
        {{}, EnumSubDlg::None},
        {{"Unknown"}, EnumSubDlg::None},
        {{"LoginDlg"}, EnumSubDlg::LoginStart},
        {{"HaveLogined"}, EnumSubDlg::AppMain},
    };
    for (const auto& c : cases)
    {
        // Each case starts with no dialog, so one shown by the case before cannot pass for the
        // result of this one.
        AppMainScene::Reflash();
        rig->Scene().OnStartCppCall(Info(c.infos));
        EXPECT_EQ(AppMainScene::CurrShowDlg(), c.shown) << (c.infos.empty() ? "empty" : c.infos[0]);
    }
}

TEST_F(AppMainSceneTest, ALoginResultShowsTheMainDialogOrTheErrorUnlessTheSessionExpiredOnALoginScreen)
{
    GameContent::Config::StrDefConfig::SetStr(10009, "Failed: {0}");
    // This text goes before a bare code: with 7 and an empty message it gives "Error 7", which
    // 10009 turns into "Failed: Error 7".
    GameContent::Config::StrDefConfig::SetStr(10013, "Error ");
    GameContent::Config::StrDefConfig::SetStr(10031, "The SMS code is wrong.");
    // Code 5 is kept quiet on both login screens but reported on the main dialog. A message sent
    // by the server is preferred to the code, and an empty result only closes the waiting dialog.
    const struct
    {
        EnumSubDlg on;
        std::vector<std::string> infos;
        Lines dialogs;
        EnumSubDlg after;
    } cases[] = {
        {EnumSubDlg::LoginStart, {"success"}, {"closewait"}, EnumSubDlg::AppMain},
        {EnumSubDlg::LoginStart, {"success", "AutoLogin"}, {"closewait"}, EnumSubDlg::AppMain},
        {EnumSubDlg::LoginStart, {"5", "expired"}, {"closewait"}, EnumSubDlg::LoginStart},
        {EnumSubDlg::Login, {"5"}, {"closewait"}, EnumSubDlg::Login},
        // A wrong SMS code on the phone login is said, not swallowed like an expired session.
        {EnumSubDlg::Login, {"11", ""}, {"closewait", "ok:Failed: The SMS code is wrong."}, EnumSubDlg::Login},
        {EnumSubDlg::AppMain, {"5"}, {"closewait", "ok:Failed: Error 5"}, EnumSubDlg::AppMain},
        {EnumSubDlg::LoginStart, {"7", "Try later"}, {"closewait", "ok:Failed: Try later"}, EnumSubDlg::LoginStart},
        {EnumSubDlg::LoginStart, {"7", ""}, {"closewait", "ok:Failed: Error 7"}, EnumSubDlg::LoginStart},
        {EnumSubDlg::LoginStart, {}, {"closewait"}, EnumSubDlg::LoginStart},
    };
    for (const auto& c : cases)
    {
        // A new recorder for each case keeps lines and button callbacks from one case out of the
        // next.
        CommonDlgRecorder dialogs;
        Show(c.on);
        rig->Scene().OnAppLoginResult(Info(c.infos));
        EXPECT_EQ(dialogs.lines, c.dialogs) << (c.infos.empty() ? "empty" : c.infos[0]);
        EXPECT_EQ(AppMainScene::CurrShowDlg(), c.after);
        // The callback is present only in cases that showed an error, so calling it stands for a
        // press of that dialog's button.
        if (dialogs.okCallback)
        {
            dialogs.okCallback();
            EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::Login) << "the error's button leads to the login";
        }
    }
}

TEST_F(AppMainSceneTest, TheReturnButtonFollowsTheReturnTargets)
{
    Show(EnumSubDlg::AppMain);
    Show(EnumSubDlg::PassportList, EnumSubDlg::AppMain);
    rig->Log().clear();
    AppMainScene::GetDlg(EnumSubDlg::PassportList)->BtnReturnClick();
    // Dialog 1 starts before 2 leaves because the walk goes by number. The suffix shows that the
    // scene passed the return flag on.
    EXPECT_EQ(rig->Log(), (Lines{"2:return", "1:->33 (return)", "2:leave"}));

    // An app-common dialog returning to 9 closes and uncovers the dialog below; to another
    // app-common dialog it shows that one; with none (10) nothing happens.
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::Settings, nullptr, EnumSubDlgAppCommon::CloseToMain, false);
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::WebPage, nullptr, EnumSubDlgAppCommon::Settings, false);
    rig->Log().clear();
    AppMainScene::GetAppCommonDlg(EnumSubDlgAppCommon::WebPage)->BtnReturnClick();
    // The settings dialog starts again with its own target 9; returning to it did not replace that
    // with the web page.
    EXPECT_EQ(rig->Log(), (Lines{"c3:return", "c3:leave", "c4:->9 (return)"}));
    rig->Log().clear();
    GUIBaseWindow* settings = AppMainScene::GetAppCommonDlg(EnumSubDlgAppCommon::Settings);
    settings->BtnReturnClick();
    // Closing to the main scene starts nothing again: the dialog below was never hidden, so it
    // logs no new Init.
    EXPECT_EQ(rig->Log(), (Lines{"c4:return", "c4:leave"}));
    EXPECT_FALSE(OrvaneEngine::MonoBehaviourRef(settings).get_gameObject().get_activeSelf());
    EXPECT_TRUE(rig->IsShown(EnumSubDlg::AppMain));

    rig->Log().clear();
    GUIBaseWindow* main = AppMainScene::GetDlg(EnumSubDlg::AppMain);
    // Both targets must be none here, otherwise the click below would lead somewhere and test
    // something else.
    ASSERT_EQ(main->get_SubDlgReturnTo(), EnumSubDlg::None);
    ASSERT_EQ(main->AppCommonReturnTo(), EnumSubDlgAppCommon::None);
    main->BtnReturnClick();
    // The one line is the probe noting the click itself; no dialog starts or leaves.
    EXPECT_EQ(rig->Log(), Lines{"1:return"});
    main->SetReturnToDlg(EnumSubDlg::None, EnumSubDlgAppCommon::None);
    EXPECT_EQ(main->get_SubDlgReturnTo(), EnumSubDlg::None);
    // Real values are set first, so the next call can show that none values leave them in place.
    main->SetReturnToDlg(EnumSubDlg::PassportList, EnumSubDlgAppCommon::Settings);
    main->SetReturnToDlg(EnumSubDlg::None, EnumSubDlgAppCommon::None);
    EXPECT_EQ(main->get_SubDlgReturnTo(), EnumSubDlg::PassportList) << "none values change nothing";
    EXPECT_EQ(main->AppCommonReturnTo(), EnumSubDlgAppCommon::Settings);
}

TEST_F(AppMainSceneTest, WithoutAMainSceneTheStaticCallsDoNothing)
{
    rig.reset();
    // Clears the class's static state, so the calls below cannot use the scene that has just gone.
    AppMainScene::ResetForTests();
    // No scene object of the class is left either: the lookup finds none.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::GameObjectRef::Find("MainScene"));
    Show(EnumSubDlg::AppMain);
    EXPECT_EQ(AppMainScene::GetDlg(EnumSubDlg::AppMain), nullptr);
    EXPECT_EQ(AppMainScene::GetAppCommonDlg(EnumSubDlgAppCommon::Settings), nullptr);
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::None);
    // There is nothing to check after this call; the test passes if it returns without a scene.
    AppMainScene::Reflash();
}

TEST_F(AppMainSceneTest, TheViewedPlayersWindowReturnsToTheLastOfChatSocialAndMarketThatIsUp)
{
    // With none of the three up, the way back is the game dialog, number 24.
    const struct
    {
        const char* name;
        std::vector<EnumSubDlg> up;
        int back;
    } cases[] = {
        {"none", {}, 24},
        {"chat", {EnumSubDlg::Chat}, 28},
        {"social", {EnumSubDlg::Social}, 25},
        {"market", {EnumSubDlg::Market}, 32},
    };
    int flushes = 0;
    AppMainScene::SetFlushPlayerWindowHook([&flushes](int mode) { flushes += mode == 0 ? 1 : 100; });
    for (const auto& c : cases)
    {
        // Each case starts from the game dialog, and a listed dialog is then shown over it.
        Show(EnumSubDlg::GameMain);
        for (const EnumSubDlg dlg : c.up)
            Show(dlg);
        rig->Log().clear();
        auto msg = std::make_shared<CppMsg::CppMsgPlayer>();
        msg->ucType = Network::StructMsg::MsgPlayer::kViewedPlayer;
        Network::StructMsg::MsgPlayer::HandleStructMsg(msg);
        EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::Player) << c.name;
        ASSERT_NE(AppMainScene::GetDlg(EnumSubDlg::Player), nullptr);
        EXPECT_EQ(static_cast<int>(AppMainScene::GetDlg(EnumSubDlg::Player)->get_SubDlgReturnTo()), c.back) << c.name;
        // The player window is shown again for the next case from another dialog.
        Show(EnumSubDlg::AppMain);
    }
    // Mode 0 adds 1 and any other mode 100, so 4 means one flush with mode 0 per case; a single
    // wrong mode would give 103.
    EXPECT_EQ(flushes, 4);
}
} // namespace

namespace
{
// The main scene drives the application manager's notice store: a start on a signed-in run
// runs the deferred jump once, a completed sign-in marks the run online, and the main dialog
// shown after it forgets a jump left from before.
TEST_F(AppMainSceneTest, StartAndSignInDriveTheNoticeStore)
{
    AppLogic::AppManager& app = *Singleton<AppLogic::AppManager>::Get();
    AppLogic::MainScene::SafetyNotice::SafetyNoticeData& notices = *app.Notices();
    int jumps = 0;
    // The counter tells a jump that ran from one that was only dropped.
    notices.SetPendingJumpAction([&jumps] { ++jumps; });
    rig->Scene().OnStartCppCall(Info({"HaveLogined"}));
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::AppMain);
    // The start answer ran the jump once and removed it, so a second start would find nothing to
    // run.
    EXPECT_EQ(jumps, 1);
    EXPECT_FALSE(notices.HasPendingJumpAction());

    Show(EnumSubDlg::LoginStart);
    // Set to offline by hand, so that only the login result below can turn it back on.
    notices.SetIsOnLine(false);
    {
        // Takes the dialog calls of the login result; closing the waiting dialog is one of them.
        CommonDlgRecorder dialogs;
        rig->Scene().OnAppLoginResult(Info({"success"}));
    }
    EXPECT_TRUE(notices.IsOnLine());

    notices.SetPendingJumpAction([&jumps] { ++jumps; });
    Show(EnumSubDlg::LoginStart);
    rig->Scene().OnAppLoginSuccess();
    EXPECT_FALSE(notices.HasPendingJumpAction());
    // Still 1: the jump was dropped without being run.
    EXPECT_EQ(jumps, 1);
    // The store referred to by notices belongs to the manager, so nothing may use it after this.
    Singleton<AppLogic::AppManager>::Release();
}
} // namespace

namespace
{
// A dialog whose prefab holds the plain game window shows, returns and leaves as any window.
TEST_F(AppMainSceneTest, APlainGameWindowIsShownAndLeftAsAnyDialog)
{
    // The class has to be registered before a component of it can be added to the prefab.
    VqZone::Register(GameScriptImage());
    const EnumSubDlg dlg = EnumSubDlg::GameServer;
    const OrvaneEngine::GameObjectRef prefab = OrvaneEngine::GameObjectRef::New("Zone");
    // The parent is set before the component is added, so the window is created below the inactive
    // shelf.
    OrvaneEngine::TransformRef(prefab.get_transform()).SetParent(rig->Shelf(), false);
    prefab.AddComponent<VqZone>();
    // The shelf is keyed by the full path, so folder, name and suffix must be joined just as the
    // loader asks for them.
    rig->Put(AppMainScene::kDlgFolder + rig->Scene().PrefabName(dlg) + AppMainScene::kPrefabSuffix, prefab);
    Show(dlg, EnumSubDlg::AppMain);
    // The cast proves that the dialog came from this prefab; a probe window would give null here.
    ASSERT_NE(dynamic_cast<VqZone*>(AppMainScene::GetDlg(dlg)), nullptr);
    EXPECT_TRUE(rig->IsShown(dlg));
    // This window writes no probe lines, so its leaving is checked by whether it is still shown.
    Show(EnumSubDlg::AppMain);
    EXPECT_FALSE(rig->IsShown(dlg));
    EXPECT_EQ(AppMainScene::CurrShowDlg(), EnumSubDlg::AppMain);
}
} // namespace
