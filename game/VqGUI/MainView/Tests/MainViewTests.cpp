// The game main view's panels on the account screens' host: the recent logins of the offline
// panel, the game lock on its login button, the unread badge, the tips' timing and the logout.
#include "game/AppLogic/Tests/AccountScreenFixture.h"

#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Data/VqXmlData.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/MainView/MainViewPanels.h"
#include "game/VqGUI/ServerChoice/ServerCells.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/Button.h"

#include <gtest/gtest.h>

namespace MainViewTests
{
namespace
{
using namespace VqGUI::MainView;
using VqGUI::MainView::UnreadBadgeText;
using ViewGame = GameLogic::GameManager;
using VqGUI::CommonDlg::EnumCommonDlgResult;

const char* const kOffline = "Canvas: Canvas\n"
                             "  Offline: size=750x900\n"
                             "    FirstRun: size=100x100\n"
                             "    GameLock: Image\n"
                             "    BtnLogin: Image Button size=200x60\n"
                             "    LoginEnabled: Image\n"
                             "    LoginDisabled: Image\n"
                             "    PassportName: Text\n"
                             "    RecentList: size=700x600\n"
                             "      ShowAll: Image Button size=100x40\n";

class MainViewTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        if (VqGUI::Scroller::ScrollerCellView::ScriptClass() == nullptr)
            VqGUI::Scroller::ScrollerCellView::Register(GameScriptImage());
        VqGUI::ServerChoice::RegisterServerChoiceCells(GameScriptImage());
        RegisterMainViewClasses(GameScriptImage());
        Data::VqXmlData::Instance().ResetForTests();
        Frame();
        rig->Log().clear();
        events.lines.clear();
    }
    void TearDown() override
    {
        Data::VqXmlData::Instance().ResetForTests();
        Singleton<ViewGame>::Release();
        Singleton<AppLogic::PassportInfoMgr>::Release();
        AccountScreenTest::TearDown();
    }
    void Passport(bool gameLock)
    {
        CppMsg::CppMsgPassportInfoList list;
        auto passport = std::make_shared<CppMsg::CppMsgPassportInfo>();
        passport->passportName = "hero1234";
        passport->bIsCurrPassport = true;
        passport->bGameLock = gameLock;
        list.infos.push_back(passport);
        Singleton<AppLogic::PassportInfoMgr>::Instance()->SetInfos(list);
    }
    static void Logins(int count)
    {
        for (int i = 0; i < count; ++i)
            Data::VqXmlData::Instance().AddLoginRecord("S" + std::to_string(i), 1, "-", "Aria", 1, i,
                                                       std::to_string(1750000000 + i));
    }
    MainViewOfflinePanel& Offline()
    {
        const OrvaneEngine::GameObjectRef root =
            Window(kOffline, "Offline", mono_class_from_name(GameScriptImage(), "", "MainViewOfflinePanel"));
        Attach(Object("RecentList"), mono_class_from_name(GameScriptImage(), "", "MainViewRecentListManager"));
        return *root.GetComponent<MainViewOfflinePanel>().GetWrapper();
    }
    static MainViewRecentListManager& List()
    {
        return *OrvaneEngine::GameObjectRef::Find("RecentList").GetComponent<MainViewRecentListManager>().GetWrapper();
    }
    static OrvaneEngine::GameObjectRef Root() { return OrvaneEngine::GameObjectRef::Find("Offline"); }
    VqGUI::Scroller::RecyclingScroller scroller; // not laid out: only its count is asked
};

TEST_F(MainViewTest, FourRecentLoginsShowThreeCellsAndTheShowAllButton)
{
    Passport(false);
    Logins(4);
    MainViewOfflinePanel& panel = Offline();
    panel.Init();
    EXPECT_FALSE(ActiveSelf(Root(), "FirstRun"));
    EXPECT_TRUE(ActiveSelf(Root(), "RecentList"));
    EXPECT_TRUE(ActiveSelf(Root(), "ShowAll"));
    EXPECT_EQ(List().GetNumberOfCells(scroller), 3);
    List().ShowAll();
    EXPECT_FALSE(ActiveSelf(Root(), "ShowAll"));
    EXPECT_EQ(List().GetNumberOfCells(scroller), 4);

    // Three logins need no show-all button.
    Data::VqXmlData::Instance().DelLoginRecord("S0", "-", "Aria");
    List().Reset();
    List().Refresh2();
    EXPECT_FALSE(ActiveSelf(Root(), "ShowAll"));
    EXPECT_EQ(List().GetNumberOfCells(scroller), 3);
    EXPECT_EQ(RecentCellCount(0, false), 0u);
}

TEST_F(MainViewTest, DeletingTheLastLoginShowsTheFirstRunObject)
{
    Passport(false);
    Logins(2);
    Offline().Init();
    Data::RecentLoginServerXmlData first = Data::VqXmlData::Instance().RecentList()[0];
    List().OnDelete(first);
    EXPECT_TRUE(ActiveSelf(Root(), "RecentList"));
    Data::RecentLoginServerXmlData second = Data::VqXmlData::Instance().RecentList()[0];
    List().OnDelete(second);
    EXPECT_TRUE(ActiveSelf(Root(), "FirstRun"));
    EXPECT_FALSE(ActiveSelf(Root(), "RecentList"));

    // Without any login the first-run object shows from the start.
    Offline().Init();
    EXPECT_TRUE(ActiveSelf(Root(), "FirstRun"));
}

TEST_F(MainViewTest, DeleteAllAsksFirst)
{
    Passport(false);
    Logins(2);
    Offline().Init();
    List().OnDeleteAll();
    ASSERT_TRUE(dialogs.okCancelCallback);
    dialogs.okCancelCallback(EnumCommonDlgResult::Cancel);
    EXPECT_EQ(Data::VqXmlData::Instance().RecentList().size(), 2u);
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    EXPECT_TRUE(Data::VqXmlData::Instance().RecentList().empty());
    EXPECT_TRUE(ActiveSelf(Root(), "FirstRun"));
}

TEST_F(MainViewTest, AGameLockDisablesTheLoginButton)
{
    for (const bool locked : {true, false})
    {
        SCOPED_TRACE(locked);
        Passport(locked);
        MainViewOfflinePanel& panel = Offline();
        panel.Init();
        EXPECT_EQ(panel.LoginUsable(), !locked);
        EXPECT_EQ(ActiveSelf(Root(), "GameLock"), locked);
        EXPECT_EQ(ActiveSelf(Root(), "LoginEnabled"), !locked);
        EXPECT_EQ(ActiveSelf(Root(), "LoginDisabled"), locked);
        EXPECT_EQ(TextOf(Root(), "PassportName"), AppLogic::PassportInfoMgr::TransForShow("hero1234"));
        panel.Reset();
        EXPECT_FALSE(panel.LoginUsable());
        OrvaneEngine::ObjectRefBase::DestroyImmediate(Root());
    }
}

TEST_F(MainViewTest, ChoosingARecentLoginEntersItsServerFromTheRecentList)
{
    std::vector<std::string> chosen;
    struct Heard
    {
        std::vector<std::string>* names;
        void On(std::string name) { names->push_back(std::move(name)); }
    } heard{&chosen};
    MessageHelper::AddListener(MessageName::GameServerChosen, MessageHandler<std::string>::Bind<&Heard::On>(&heard));
    Passport(false);
    Logins(1);
    Offline().Init();
    int number = -1;
    List().CellChosen = [&](int n) { number = n; };
    GameLogic::ServerScrollerData server;
    server.name = "S0";
    server.value = 7;
    List().CellClicked(server);
    EXPECT_EQ(chosen, std::vector<std::string>{"S0"});
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(Singleton<ViewGame>::Instance()->IsLoginFromRecentList());
    EXPECT_EQ(Singleton<ViewGame>::Instance()->SelectedServer()->name, "S0");
    MessageHelper::RemoveListener(MessageName::GameServerChosen, MessageHandler<std::string>::Bind<&Heard::On>(&heard));
}

struct BadgeCase
{
    int unread;
    const char* text;
};

TEST(MainViewRulesTest, TheBadgeCountsToNinetyNine)
{
    const BadgeCase cases[] = {{0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {5000, "99+"}};
    for (const BadgeCase& c : cases)
        EXPECT_EQ(UnreadBadgeText(c.unread), c.text) << c.unread;
}

TEST(MainViewRulesTest, TipsComeAtOnceThenFiveSecondsAfterEachRanThrough)
{
    TipRotation tips;
    EXPECT_FALSE(tips.Step(false, false, false, 0.1f)); // not loaded yet
    EXPECT_TRUE(tips.Step(false, true, false, 0.1f));   // the first at once
    // Still running: no time counts.
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(tips.Step(false, true, false, 0.1f));
    // Ran through: 5 s later the next one.
    int frames = 0;
    bool shown = false;
    for (; frames < 200 && !shown; ++frames)
        shown = tips.Step(false, true, frames == 0, 0.1f);
    EXPECT_TRUE(shown);
    EXPECT_EQ(frames, 52); // 51 frames to pass 5 s, the tip on the next
    // A world broadcast stops them.
    tips.Restart();
    EXPECT_FALSE(tips.Step(true, true, true, 10.0f));
}

TEST_F(MainViewTest, LeavingTheServerIsAskedFirst)
{
    const OrvaneEngine::GameObjectRef root = Window("Canvas: Canvas\n  View: size=750x1334\n", "View",
                                                    mono_class_from_name(GameScriptImage(), "", "MainViewCtrler"));
    MainViewCtrler& view = *root.GetComponent<MainViewCtrler>().GetWrapper();
    struct Counter
    {
        int heard = 0;
        void On() { ++heard; }
    } counter;
    MessageHelper::AddListener(MessageName::LoggedOutOrPassportsReplaced,
                               MessageHandler<>::Bind<&Counter::On>(&counter));
    view.OnLogout();
    ASSERT_TRUE(dialogs.okCancelCallback);
    dialogs.okCancelCallback(EnumCommonDlgResult::Cancel);
    EXPECT_EQ(counter.heard, 0);
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    EXPECT_EQ(counter.heard, 1);
    MessageHelper::RemoveListener(MessageName::LoggedOutOrPassportsReplaced,
                                  MessageHandler<>::Bind<&Counter::On>(&counter));
}
TEST_F(MainViewTest, TheMarketButtonOpensTheMarketReturningHere)
{
    const OrvaneEngine::GameObjectRef root = Window("Canvas: Canvas\n  View: size=750x1334\n", "View",
                                                    mono_class_from_name(GameScriptImage(), "", "MainViewCtrler"));
    root.GetComponent<MainViewCtrler>().GetWrapper()->OnBtnMarket();
    EXPECT_TRUE(rig->IsShown(AppLogic::EnumSubDlg::Market));
    EXPECT_EQ(AppLogic::AppMainScene::GetDlg(AppLogic::EnumSubDlg::Market)->get_SubDlgReturnTo(),
              AppLogic::EnumSubDlg::GameMain);
}
} // namespace
} // namespace MainViewTests
