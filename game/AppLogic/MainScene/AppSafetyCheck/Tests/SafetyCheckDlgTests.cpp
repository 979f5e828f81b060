// The safety check on the UI host: a query goes out when the passport's stored result is due,
// the reply's event starts the items every 1.5 s of real time (a hand-moved clock), the level
// bar follows the passed checks, and the result names what to fix first.
#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/AppSafetyCheckDlg.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/AppSafetyCheckItem.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/MsgPassportExam.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockDlg.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/AppLogic/WindowParts.h"
#include "game/GameContent/Config/SafetyCheckItemDefConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/Global/GameContents.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "game/VqGUI/Tween/Tween.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using AppLogic::MainScene::AppSafetyCheck::AppSafetyCheckDlg;
using AppLogic::MainScene::AppSafetyCheck::AppSafetyCheckItem;
using AppLogic::MainScene::AppSafetyCheck::InstructionsDlg;
using AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager;
using Lines = std::vector<std::string>;
using State = CppMsg::CppMsgPassportInfo_PassportState;

// A server's check result: every check passing unless a field says otherwise.
struct Exam
{
    int logonLock = 1;
    int idCard = 1;
    int secKey = 1;
    int secQuestion = 1;
    int pwdLevel = 2;
    int accountLevel = 1;
    std::string phone = "138****0000";
    std::string email = "a@b.c";
};

class SafetyCheckDlgTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        using GameContent::Config::StrDefConfig;
        for (const int id : {10012, 10180, 20014, 20030, 20031, 20034, 20035, 20036})
            StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
        StrDefConfig::SetStr(20015, "«20015:{0}»");
        LoadItemTexts();
        MonoImage* image = GameScriptImage();
        RegisterGUIKitClasses(image);
        AppLogic::PassportHeader::RegisterClasses(image);
        AppLogic::MainScene::AppSafetyCheck::RegisterSafetyCheckClasses(image);
        VqGUI::SetClockForTests(&clock);
        SetPhoneAccount("13800000000");
        auto* app = Singleton<AppLogic::AppManager>::Get();
        app->AdoptAppNetworkForTests(std::make_unique<Network::NetWorkLogic>(false, true, false));
        AppLogic::MainScene::AppSafetyCheck::MsgPassportExam::RegisterHandler(app->AppNetwork());
        Network::NetWorkLogic::SetSendPacketObserverForTests(
            [this](const IExtensible* message, int16_t id)
            {
                if (id == 50 && message != nullptr)
                    queries.push_back(static_cast<const NetMsg::MsgPassportExamC2S*>(message)->passport.value_or(""));
            });
        auto& passports = *Singleton<AppLogic::PassportInfoMgr>::Get();
        passports.ClearInfo();
        for (const auto& [name, current] : {std::pair{"archer07", false}, std::pair{"swordsman01", true}})
        {
            auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
            info->passportName = name;
            info->state = static_cast<State>(0);
            info->bIsCurrPassport = current;
            passports.AddInfo(info);
        }
    }
    void TearDown() override
    {
        Network::NetWorkLogic::SetSendPacketObserverForTests(nullptr);
        AppLogic::MainScene::AppSafetyCheck::MsgPassportExam::UnregisterHandler();
        VqGUI::SetClockForTests(nullptr);
        AccountScreenTest::TearDown();
    }
    void LoadItemTexts()
    {
        items.items.clear();
        for (const uint32_t id : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 1000u, 1001u, 1002u, 2000u, 3000u, 3001u, 5000u, 5001u,
                                  6000u, 6001u, 7000u, 7001u})
        {
            auto row = std::make_shared<DataConfig::SafetyCheckItemDef>();
            row->stringID = id;
            row->Content = "t" + std::to_string(id);
            items.items.push_back(row);
        }
        auto config = std::make_unique<GameContent::Config::SafetyCheckItemDefConfig>();
        config->Load(std::shared_ptr<IExtensible>(std::shared_ptr<IExtensible>(), &items));
        Singleton<GameContents>::Get()->safetyCheck = std::move(config);
    }
    static void Reply(const std::string& passport, const Exam& exam)
    {
        NetMsg::MsgPassportExamS2C reply;
        reply.returnValue = std::make_shared<NetMsg::ErrorMsg>();
        reply.passport = passport;
        reply.logonLock = exam.logonLock;
        reply.idCardStatus = exam.idCard;
        reply.secKey = exam.secKey;
        reply.secQuestion = exam.secQuestion;
        reply.pwdLevel = exam.pwdLevel;
        reply.accountLevel = exam.accountLevel;
        reply.secPhone = exam.phone;
        reply.secEmail = exam.email;
        Singleton<PassportExamDataManager>::Get()->SaveCheckResult(reply);
    }

    AppSafetyCheckDlg& Open()
    {
        Build("Check: Image size=750x1334\n"
              "  ContentPanel: Image\n"
              "    CheckingPanel: Image\n"
              "      Spinner: Image\n"
              "      ProgressText: Text\n"
              "    ResultPanel: Image\n"
              "      LevelBar: Image\n"
              "      Badge0: Image\n"
              "      Badge1: Image\n"
              "      Badge2: Image\n"
              "    ItemContainer: Image\n"
              "      Top: Image\n"
              "      ResultLine: Text\n"
              "      TipLine: Text\n"
              "  AppSafetyCheckItem: Image LayoutElement\n"
              "    Icon: Image\n"
              "    Title: Text\n"
              "    StatusText: Text\n"
              "    Loading: Image\n"
              "    Marker: Image\n"
              "    Bg: Image\n");
        const OrvaneEngine::GameObjectRef root = OrvaneEngine::GameObjectRef::Find("Check");
        rig->Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GUISafetyCheckDlg" +
                     AppLogic::AppMainScene::kPrefabSuffix,
                 root);
        const OrvaneEngine::TransformRef top(root.get_transform());
        VqGUI::GUICtrl::FindNamedPart(top, "AppSafetyCheckItem").AddComponent<AppSafetyCheckItem>();
        root.AddComponent<AppSafetyCheckDlg>();
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::SafetyCheck, nullptr, AppLogic::EnumSubDlg::AppMain,
                                        false);
        dlg = dynamic_cast<AppSafetyCheckDlg*>(AppLogic::AppMainScene::GetDlg(AppLogic::EnumSubDlg::SafetyCheck));
        EXPECT_NE(dlg, nullptr);
        shown = OrvaneEngine::MonoBehaviourRef(dlg).get_gameObject();
        return *dlg;
    }
    // Real time and frame time move together; a frame runs the behaviours and the tweens.
    // The host's frame does not run the game's behaviours, so a step calls what the player
    // loop would: the items' and the tweens' updates, then the dialog's late update.
    void Step(float seconds)
    {
        clock.Advance(seconds);
        for (AppSafetyCheckItem* item : dlg->Items())
            if (OrvaneEngine::MonoBehaviourRef(item).get_gameObject().get_activeInHierarchy())
                item->Update();
        for (VqGUI::Tween::TweenRunner* runner : VqGUI::Tween::RunningOn(shown))
            runner->Update();
        dlg->LateUpdate();
    }
    void RunToResult()
    {
        for (int i = 0; i < 60 && !ActiveSelf(shown, "ResultPanel"); ++i)
            Step(0.5f);
        Step(0.5f);
        Step(0.5f);
    }
    // The ids of the items on screen, top to bottom.
    std::vector<uint32_t> ShownIds() const
    {
        std::vector<uint32_t> ids;
        const OrvaneEngine::TransformRef container(
            VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(shown.get_transform()), "ItemContainer")
                .get_transform());
        for (int i = 0; i < container.get_childCount(); ++i)
        {
            const OrvaneEngine::GameObjectRef child = container.GetChild(i).get_gameObject();
            if (auto* item = child.GetComponent<AppSafetyCheckItem>().GetWrapper())
                if (child.get_activeSelf())
                    ids.push_back(item->ItemID());
        }
        return ids;
    }
    float Fill() const { return AppLogic::ScreenParts(dlg).Get<OrvaneEngine::UI::Image>("LevelBar")->get_fillAmount(); }

    DataConfig::SafetyCheckItemDefArray items;
    VqGUI::ManualGuiClock clock;
    Lines queries;
    AppSafetyCheckDlg* dlg = nullptr;
    OrvaneEngine::GameObjectRef shown;
};

TEST_F(SafetyCheckDlgTest, EveryCheckPassingEndsAtAHundredPercentLevelOneBadgeAndNoTip)
{
    Open();
    EXPECT_EQ(queries, (Lines{"swordsman01"}));
    EXPECT_TRUE(dlg->IsChecking());
    EXPECT_EQ(TextOf(shown, "TipLine"), "«20036»");
    Step(5.0f);
    EXPECT_EQ(dlg->ItemsShown(), 0) << "nothing before the reply";
    Reply("swordsman01", Exam{});
    Step(0.01f); // the first frame after the reply starts the clock of the items
    Step(1.4f);
    EXPECT_EQ(dlg->ItemsShown(), 0);
    Step(0.1f);
    EXPECT_EQ(dlg->ItemsShown(), 1) << "1.5 s after that frame";
    Step(1.4f);
    EXPECT_EQ(dlg->ItemsShown(), 1);
    Step(0.1f);
    EXPECT_EQ(dlg->ItemsShown(), 2);
    RunToResult();
    EXPECT_EQ(dlg->ItemsShown(), 7);
    EXPECT_EQ(TextOf(shown, "ProgressText"), "100");
    EXPECT_FLOAT_EQ(dlg->LevelGoal(), 1.0f);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_TRUE(ActiveSelf(shown, "Badge1"));
    EXPECT_FALSE(ActiveSelf(shown, "Badge0"));
    EXPECT_FALSE(ActiveSelf(shown, "Badge2"));
    EXPECT_EQ(TextOf(shown, "ResultLine"), "«20014»");
    EXPECT_FALSE(ActiveSelf(shown, "TipLine"));
    EXPECT_EQ(ShownIds(), (std::vector<uint32_t>{7, 6, 5, 4, 3, 2, 1})) << "the newest on top; the key shown";
    EXPECT_EQ(dlg->ItemOf(1)->BgName(), AppSafetyCheckItem::BgSprite(AppSafetyCheckItem::First));
    EXPECT_EQ(dlg->ItemOf(7)->BgName(), AppSafetyCheckItem::BgSprite(AppSafetyCheckItem::Last));
    EXPECT_EQ(TextOf(OrvaneEngine::MonoBehaviourRef(dlg->ItemOf(1)).get_gameObject(), "StatusText"), "t1002");
}

// The bound e-mail and phone are the server's text: no markup of theirs applies, and a number
// of any length is bounded before it reaches its row.
TEST_F(SafetyCheckDlgTest, TheBoundAddressesShowAsTextWithinABound)
{
    Open();
    Exam hostile;
    hostile.email = "<color=red><size=80>HACKED";
    hostile.phone = std::string(3000, '9');
    Reply("swordsman01", hostile);
    RunToResult();
    const auto status = [&](uint32_t id)
    { return TextOf(OrvaneEngine::MonoBehaviourRef(dlg->ItemOf(id)).get_gameObject(), "StatusText"); };
    const std::string zws = "\xE2\x80\x8B";
    EXPECT_EQ(status(2), "<" + zws + "color=red><" + zws + "size=80>HACKED");
    EXPECT_LE(status(4).size(), 300u);
    EXPECT_EQ(status(4).substr(0, 10), "9999999999");
}

TEST_F(SafetyCheckDlgTest, OnlyTheKeyFailingHidesItsItemCountsNoRiskAndScalesTheLevelOverSix)
{
    Open();
    Exam exam;
    exam.secKey = 0;
    exam.accountLevel = 0;
    Reply("swordsman01", exam);
    RunToResult();
    EXPECT_EQ(dlg->RiskCount(), 0);
    EXPECT_EQ(TextOf(shown, "TipLine"), "«20036»") << "no risk count was ever shown";
    EXPECT_EQ(dlg->PassedCount(), 6);
    EXPECT_FLOAT_EQ(dlg->LevelGoal(), 6.0f / 6.0f * 0.33f);
    EXPECT_EQ(TextOf(shown, "ResultLine"), "«20035»");
    EXPECT_EQ(ShownIds(), (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_TRUE(ActiveSelf(shown, "Badge0"));
}

TEST_F(SafetyCheckDlgTest, TheLevelTargetFollowsPassedChecksAndNeverDividesByZero)
{
    struct Case
    {
        int shown, passed, failCount, level;
        float target;
    };
    for (const Case& c : {Case{3, 3, 0, 0, 3.0f / 7.0f}, Case{7, 7, 0, 2, 1.0f}, Case{4, 2, 3, 1, 2.0f / 4.0f * 0.67f},
                          Case{7, 0, 7, 2, 0.0f}, Case{7, 1, 6, 5, 1.0f}, Case{7, 0, 9, 1, 0.0f}})
    {
        SCOPED_TRACE(c.failCount);
        const float target = AppSafetyCheckDlg::LevelTarget(c.shown, c.passed, c.failCount, c.level);
        EXPECT_TRUE(std::isfinite(target));
        EXPECT_FLOAT_EQ(target, c.target);
    }
    // Every check failing, through the dialog: the bar stays empty.
    Open();
    Reply("swordsman01", Exam{0, 0, 0, 0, 0, 2, "", ""});
    RunToResult();
    EXPECT_FLOAT_EQ(dlg->LevelGoal(), 0.0f);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_EQ(TextOf(shown, "TipLine"), "«20034»");
    EXPECT_EQ(dlg->RiskCount(), 6);
    // The group to fix first reads 6, 5, 1 from the top, above the other items.
    EXPECT_EQ(ShownIds(), (std::vector<uint32_t>{6, 5, 1, 4, 3, 2}));
    EXPECT_EQ(dlg->ItemOf(6)->BgName(), AppSafetyCheckItem::BgSprite(AppSafetyCheckItem::Last));
    EXPECT_EQ(dlg->ItemOf(1)->BgName(), AppSafetyCheckItem::BgSprite(AppSafetyCheckItem::First));
}

TEST_F(SafetyCheckDlgTest, AFrameFourSecondsLateShowsTwoItemsAndARiskCountsInTheTip)
{
    Open();
    Exam exam;
    exam.pwdLevel = 1;
    Reply("swordsman01", exam);
    Step(0.1f);
    Step(4.0f);
    EXPECT_EQ(dlg->ItemsShown(), 2);
    EXPECT_EQ(TextOf(shown, "TipLine"), "«20015:1»") << "item 1 (the password) failed";
}

TEST_F(SafetyCheckDlgTest, TheLogonLockTipNeedsTheKeyAndOnlyTheLogonLockMissing)
{
    struct Case
    {
        int secKey;
        const char* tip;
    };
    for (const Case& c : {Case{1, "«20030»"}, Case{0, "«20034»"}})
    {
        SCOPED_TRACE(c.tip);
        Exam exam;
        exam.logonLock = 0;
        exam.secKey = c.secKey;
        if (dlg == nullptr)
            Open();
        else
            dlg->SendQuery();
        Reply("swordsman01", exam);
        RunToResult();
        EXPECT_EQ(TextOf(shown, "TipLine"), c.tip);
        EXPECT_EQ(ShownIds().front(), 6u);
        EXPECT_EQ(dlg->ItemOf(6)->BgName(), AppSafetyCheckItem::BgSprite(AppSafetyCheckItem::Only));
    }
}

TEST_F(SafetyCheckDlgTest, AReplyForAnotherPassportStartsNothingAndTwentySecondsWithoutOneEndTheCheck)
{
    Reply("swordsman01", Exam{}); // a stored result, then marked for a new check
    Singleton<PassportExamDataManager>::Get()->SetNeedChecKAgain("swordsman01");
    Open();
    Reply("archer07", Exam{});
    Step(3.0f);
    EXPECT_EQ(dlg->ItemsShown(), 0);
    EXPECT_TRUE(dlg->IsChecking());
    Step(17.5f);
    EXPECT_FALSE(dlg->IsChecking());
    ASSERT_EQ(dialogs.lines, (Lines{"ok:«10012»"}));
    dialogs.okCallback();
    EXPECT_TRUE(ActiveSelf(shown, "ResultPanel")) << "the stored result is shown";
    EXPECT_FALSE(ActiveSelf(shown, "CheckingPanel"));
    EXPECT_EQ(ShownIds().size(), 7u);
}

TEST_F(SafetyCheckDlgTest, NoReplyAndNoStoredResultReturns)
{
    Open();
    Step(21.0f);
    ASSERT_EQ(dialogs.lines, (Lines{"ok:«10012»"}));
    rig->Log().clear();
    dialogs.okCallback();
    EXPECT_FALSE(rig->IsShown(AppLogic::EnumSubDlg::SafetyCheck));
    EXPECT_EQ(rig->Log(), (Lines{"1:->33 (return)"}));
}

TEST_F(SafetyCheckDlgTest, ItemTapsOpenTheirPagesAndTheLogonLockWithTheMarkerOnlyOnce)
{
    GameLogic::PlayerPreferenceData::SetHaveShownLoginLockInstruction(0);
    Open();
    Reply("swordsman01", Exam{});
    RunToResult();
    rig->Log().clear();
    dlg->ItemOf(6)->OnClicked();
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::SafetyCheck, nullptr, AppLogic::EnumSubDlg::AppMain, true);
    EXPECT_TRUE(ActiveSelf(shown, "ResultPanel")) << "back from the lock dialog, the result is as it was";
    dlg->ItemOf(6)->OnClicked();
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::SafetyCheck, nullptr, AppLogic::EnumSubDlg::AppMain, true);
    dlg->ItemOf(7)->OnClicked();
    dlg->ItemOf(2)->OnClicked();
    dlg->ItemOf(1)->OnClicked();
    EXPECT_EQ(rig->Log(), (Lines{"11:swordsman01,LogonLockInstruction->12", "11:leave", "11:swordsman01->12",
                                 "11:leave", "c5:5->9", "c5:1->9"}));
    EXPECT_EQ(GameLogic::PlayerPreferenceData::HaveShownLoginLockInstruction(), 1);
}

TEST_F(SafetyCheckDlgTest, TheInstructionsShowOnePageOfEightAndNothingForOtherTexts)
{
    Build("Instr: Image\n  Page0: Image -inactive\n  Page3: Image -inactive\n  Page7: Image -inactive\n");
    Attach(Object("Instr"), mono_orvane_class_for_cpp_type(typeid(InstructionsDlg)));
    auto* instructions = FindScript<InstructionsDlg>("Instr");
    ASSERT_NE(instructions, nullptr);
    const OrvaneEngine::GameObjectRef root = OrvaneEngine::GameObjectRef::Find("Instr");
    struct Case
    {
        const char* text;
        int page;
    };
    for (const Case& c :
         {Case{"3", 3}, Case{"7", 7}, Case{"5", -1}, Case{"8", -1}, Case{"-1", -1}, Case{"x", -1}, Case{"0", 0}})
    {
        SCOPED_TRACE(c.text);
        CppMsg::CppMsgStrInfo info;
        info.infos = {c.text};
        instructions->Init(&info, false);
        EXPECT_EQ(instructions->ShownPage(), c.page);
        for (const char* page : {"Page0", "Page3", "Page7"})
            EXPECT_EQ(ActiveSelf(root, page), std::string("Page") + std::to_string(c.page) == page);
    }
    instructions->OnShow(false);
    EXPECT_FALSE(ActiveSelf(root, "Page0"));
}
} // namespace
