// The game-server login's answers on the account screens' host: what each entry answer shows
// or asks, the secret token's round, the refusals of the game server, and what a user
// disconnect and a lost connection leave behind. The connects themselves run against the
// simulated servers in GameLoginRoadTests.
#include "game/AppLogic/Tests/AccountScreenFixture.h"

#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/CppInterface/CppMsgId.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameClock.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Login/GameCtrler.h"
#include "game/GameLogic/Login/TranslateLoginGameErrorCode.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::AppMainScene;
using AppLogic::EnumSubDlg;
using GameSession = GameLogic::GameManager;
using GameLogic::Login::GameCtrler;
using GameLogic::Login::TranslateLoginGameErrorCode;
using VqGUI::CommonDlg::EnumCommonDlgResult;

// Text ids whose test text is just the id in guillemets, so an expected dialog line such as
// "ok:«10163»" names the text that was looked up, not its wording.
constexpr int kPlain[] = {10012, 10013, 10163, 10166, 10160, 10162, 10169, 10170, 10172, 10175,
                          10176, 10177, 10178, 10232, 10250, 10251, 10274, 10275, 10276, 10277,
                          10311, 10312, 10313, 10314, 10329, 10330, 10331, 10332, 20008};
// These texts keep a {0}, so a line shows whether the place was filled. Code 13 gives
// «10161:«10176»», the inner text put into the outer one, while code 10024 gives «10173:{0}»
// (10024), where the place stays open and the code follows in brackets.
constexpr int kWithArgument[] = {10161, 10171, 10173, 10174};

// Runs one controller on the recorders of the account screens. Tests drive it by broadcasts and by
// answers handed to the message receiver, then compare whole recorder logs, so a line too many
// fails as surely as a missing one.
class GameCtrlerTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    // The texts and the current passport are in place before the controller wakes and the first
    // frame runs. The logs are emptied last, so a test starts from a log that holds its own
    // actions.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        for (const int id : kPlain)
            GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
        for (const int id : kWithArgument)
            GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + ":{0}»");
        GameContent::Config::StrDefConfig::SetStr(10249, "«10249:{0}/{1}»");
        GameContent::Config::StrDefConfig::SetStr(10310, "«10310:{0}/{1}»");
        // The current passport's name comes back in several expectations: whole in
        // "3:hero1234->24" and masked as "he****34" in the text of the second sign-in.
        CppMsg::CppMsgPassportInfoList list;
        auto passport = std::make_shared<CppMsg::CppMsgPassportInfo>();
        passport->passportName = "hero1234";
        passport->bIsCurrPassport = true;
        list.infos.push_back(passport);
        Singleton<AppLogic::PassportInfoMgr>::Instance()->SetInfos(list);
        GameLogic::SetGameTimeForTests(100.0f);
        ctrl.Awake();
        // The main scene starts (and hides every dialog) on its first frame.
        Frame();
        rig->Log().clear();
        events.lines.clear();
    }
    // The controller is taken down while the session and the passport list still exist. Both are
    // singletons that outlive the fixture, so they are released here to keep flags such as the
    // online state out of the next test.
    void TearDown() override
    {
        ctrl.OnDestroy();
        GameLogic::SetGameTimeForTests(-1.0f);
        Singleton<GameSession>::Release();
        Singleton<AppLogic::PassportInfoMgr>::Release();
        AccountScreenTest::TearDown();
    }
    // Hands the strings to the receiver as a GameLogin message. The handler runs within the call,
    // which is why the tests read the dialogs right after it without a frame in between.
    static void Answer(std::vector<std::string> strings)
    {
        auto info = std::make_shared<CppMsg::CppMsgStrInfo>();
        info->infos = std::move(strings);
        VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr.HandleMsg(
            static_cast<int16_t>(CppInterface::CppMsgId::GameLogin), info);
    }
    static GameSession& Game() { return *Singleton<GameSession>::Instance(); }

    GameCtrler ctrl;
};

TEST_F(GameCtrlerTest, ChoosingAServerAsksForEntryWithTheWaitOfItsOwn)
{
    // Raised first so that the false at the end proves that the choice itself lowers the mark.
    Game().SetIsDoingLoginGame(true);
    MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, "North");
    EXPECT_EQ(events.lines, std::vector<std::string>{"5000/7:LoginGame,North"});
    EXPECT_EQ(dialogs.lines, std::vector<std::string>{"wait:«10160»/«10012»/20.000000/1.000000"});
    EXPECT_EQ(ctrl.GameServerName(), "North");
    EXPECT_FALSE(Game().IsDoingLoginGame());
}

// One answer of the entry and the dialog lines it must leave. The first string is a word or a
// code, and what follows it depends on that word.
struct AnswerCase
{
    const char* name;
    std::vector<std::string> answer;
    std::vector<std::string> shown; // after the closing of the wait
};

TEST_F(GameCtrlerTest, EachRefusalOfEntryShowsItsText)
{
    // The cases mark the limits of the parsing. "pconline" with two strings instead of three shows
    // its text with both places open. An unknown code is put behind text 10013, so "16" ends as
    // «10013»16. A "success" of six strings, one short of the seven used in the port test, closes
    // the wait and does nothing more.
    const AnswerCase cases[] = {
        {"pc online", {"pconline", "hero1234", "Tessaly 3"}, {"ok:«10249:hero1234/Tessaly 3»"}},
        {"pc online without detail", {"pconline", "hero1234"}, {"ok:«10249:{0}/{1}»"}},
        {"rebind", {"13"}, {"okcancel:«10161:«10176»»//«10329»/«10330»"}},
        {"security lock", {"20"}, {"okcancel:«10161:«10275»»//«10331»/«10332»"}},
        {"plain code", {"14"}, {"ok:«10161:«10177»»"}},
        {"code with a bracket", {"10024"}, {"ok:«10161:«10173:{0}» (10024)»"}},
        {"unknown code", {"16"}, {"ok:«10161:«10013»16»"}},
        {"not a number", {"x9"}, {"ok:«10161:«10013»x9»"}},
        {"wrong token outside token mode", {"10"}, {"ok:«10161:«10013»10»"}},
        {"success cut short", {"success", "127.0.0.1", "1", "2", "3", "4"}, {}},
        {"empty answer", {}, {}},
    };
    for (const AnswerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied for each case, unlike the events. The check after the loop therefore covers the
        // whole run: none of these answers sends a command.
        dialogs.lines.clear();
        Answer(c.answer);
        std::vector<std::string> expected{"closewait"};
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(dialogs.lines, expected);
    }
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(GameCtrlerTest, TheRebindAndLockQuestionsOpenTheirDialogsOnOkOnly)
{
    Answer({"13"});
    // Calls the handler the recorder kept from the last question. Cancel must leave the screens
    // alone, and the same handler is then called with Ok to show that the difference lies in the
    // result passed.
    dialogs.okCancelCallback(EnumCommonDlgResult::Cancel);
    EXPECT_TRUE(rig->Log().empty());
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    Answer({"20"});
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    // Code 13 leads to dialog 3 and code 20 to dialog 11, both opened with the current passport's
    // name. The "3:leave" between them is the first dialog giving way to the second.
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"3:hero1234->24", "3:leave", "11:hero1234->24"}));
}

TEST_F(GameCtrlerTest, CodeSeventeenAlsoTellsTheServerPages)
{
    struct Counter
    {
        int heard = 0;
        void On() { ++heard; }
    } counter;
    MessageHelper::AddListener(MessageName::GameServerConnectAnswered, MessageHandler<>::Bind<&Counter::On>(&counter));
    Answer({"17"});
    Answer({"18"});
    // Code 18 is sent as well to show that the broadcast belongs to 17 and does not come with
    // every refusal. Both codes still show their text.
    EXPECT_EQ(counter.heard, 1);
    EXPECT_EQ(dialogs.lines.back(), "ok:«10161:«10251»»");
}

TEST_F(GameCtrlerTest, TheSecretTokenRoundSendsOnlyAnEnteredToken)
{
    MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, "North");
    // The server has to be chosen before this, because the command sent later with the token
    // repeats its name. The answer turns token mode on and opens the pad, common dialog 6.
    Answer({"needsectoken"});
    EXPECT_TRUE(ctrl.TokenMode());
    EXPECT_EQ(rig->Log(), std::vector<std::string>{"c6:->9"});
    events.lines.clear();
    dialogs.lines.clear();

    // The pad answers with an empty string when the player returns or the time runs out, so an
    // empty token means giving up: no command and no wait.
    ctrl.SecretTokenWndCallBack("");
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(dialogs.lines.empty());

    ctrl.SecretTokenWndCallBack("123456");
    // The same command as for the first entry with the token added as a last argument; the wait is
    // the same too.
    EXPECT_EQ(events.lines, std::vector<std::string>{"5000/7:LoginGame,North,123456"});
    EXPECT_EQ(dialogs.lines, std::vector<std::string>{"wait:«10160»/«10012»/20.000000/1.000000"});

    // A wrong token shows its text, whose ok opens the pad again.
    rig->Log().clear();
    Answer({GameCtrler::kWrongTokenCode});
    EXPECT_EQ(dialogs.lines.back(), "ok:«10232»");
    // Checked with ASSERT because calling an empty std::function would throw and hide the real
    // failure.
    ASSERT_TRUE(dialogs.okCallback);
    dialogs.okCallback();
    EXPECT_EQ(rig->Log(), std::vector<std::string>{"c6:->9"});
}

TEST_F(GameCtrlerTest, NoPortAtAllFailsAtOnceAndReportsWhereItFailed)
{
    Game().AdoptGameNetworkForTests(std::make_unique<Network::NetWorkLogic>(true, false, false));
    MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, "North");
    dialogs.lines.clear();
    // After the word come the address, the two ports, a value, the account id and one more value.
    // Both ports count as missing here, "0" by itself and "70000" for being above 65535, so there
    // is nothing to connect to.
    Answer({"success", "10.1.2.3", "0", "70000", "55", "4001", "66"});
    EXPECT_EQ(ctrl.FirstPort(), 0);
    EXPECT_EQ(ctrl.SecondPort(), 0); // outside 1..65535 is no port
    EXPECT_EQ(ctrl.Attempt(), 1);
    // The answer closes the wait once, as every answer does, and the failure closes it again
    // before its own text.
    EXPECT_EQ(dialogs.lines, (std::vector<std::string>{"closewait", "closewait", "ok:«10163»"}));
    // The account id is taken from the answer even though no connection follows.
    EXPECT_EQ(Game().GetHeroData().HeroAccountId, 4001u);
}

struct RefusalCase
{
    const char* reason;
    const char* shown;
};

TEST_F(GameCtrlerTest, AGameServerRefusalShowsItsTextAndLeavesTheServer)
{
    // The reason is recognised by its wording. The sentence in capitals still finds its text,
    // which is filled with the masked name, "hero1234" cut to "he****34", and with the second
    // broadcast text. A sentence that matches none is shown as it came.
    const RefusalCase cases[] = {
        {"Your character was signed in again elsewhere.", "ok:«10170»"},
        {"YOUR ACCOUNT WAS SIGNED IN FROM ANOTHER ADDRESS.", "ok:«10310:he****34/Ningbo»"},
        {"Your password was changed.", "ok:«10311»"},
        {"Your account was locked.", "ok:«10312»"},
        {"Your account was unlocked.", "ok:«10313»"},
        {"The server is full", "ok:The server is full"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.reason);
        dialogs.lines.clear();
        // Both marks are raised again for each case, since the refusal before has lowered them.
        // The reconnect mark must fall too, or the loss that follows a refusal would enter the
        // same server again.
        Game().SetOnLineState(true);
        Game().SetIsNeedReconnectWhenDisconnect(true);
        MessageHelper::Broadcast<std::string, std::string>(MessageName::TalkMsgTwoTexts, c.reason, "Ningbo");
        ASSERT_EQ(dialogs.lines.size(), 2u);
        EXPECT_EQ(dialogs.lines[0], "closewait");
        EXPECT_EQ(dialogs.lines[1], c.shown);
        EXPECT_FALSE(Game().OnLineState());
        EXPECT_FALSE(Game().IsNeedReconnectWhenDisconnect());
    }
}

TEST_F(GameCtrlerTest, ARefusalDuringTheLoginLeavesTheViewAlone)
{
    // Puts a view up that could be left; without it an empty log would prove little.
    AppMainScene::ShowDlg(EnumSubDlg::GameServer, nullptr, EnumSubDlg::None, false);
    rig->Log().clear();
    Game().SetIsDoingLoginGame(true);
    MessageHelper::Broadcast<std::string, std::string>(MessageName::TalkMsgTwoTexts, "full", "");
    EXPECT_TRUE(rig->Log().empty());
    // The first refusal uses up the login mark, so the identical broadcast below takes the other
    // path and switches from dialog 23 to 24.
    EXPECT_FALSE(Game().IsDoingLoginGame());

    // Outside a login the refusal brings the game main view.
    MessageHelper::Broadcast<std::string, std::string>(MessageName::TalkMsgTwoTexts, "full", "");
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"23:leave", "24:->33"}));
}

TEST_F(GameCtrlerTest, TheMainViewIsInitialisedAgainWhenItIsUp)
{
    // The game main view is shown once and then covered by the app's main view, so it has existed
    // but is not the current one when the first call comes.
    AppMainScene::ShowDlg(EnumSubDlg::GameMain, nullptr, EnumSubDlg::None, false);
    AppMainScene::ShowDlg(EnumSubDlg::AppMain, nullptr, EnumSubDlg::None, false);
    rig->Log().clear();
    // Below the game dialogs nothing changes.
    GameCtrler::ReflashGameMainDlg();
    EXPECT_TRUE(rig->Log().empty());
    AppMainScene::ShowDlg(EnumSubDlg::GameMain, nullptr, EnumSubDlg::None, false);
    rig->Log().clear();
    Game().GetFriendData().Reset();
    GameCtrler::ReflashGameMainDlg();
    // There is no leave line before it: the view is initialised in place, not closed and opened.
    EXPECT_EQ(rig->Log(), std::vector<std::string>{"24:->33"});
}

TEST_F(GameCtrlerTest, AUserDisconnectGoesOfflineAndDropsTheReconnectMark)
{
    Game().SetOnLineState(true);
    Game().SetIsNeedReconnectWhenDisconnect(true);
    MessageHelper::Broadcast<>(MessageName::LoggedOutOrPassportsReplaced);
    EXPECT_FALSE(Game().OnLineState());
    EXPECT_FALSE(Game().IsNeedReconnectWhenDisconnect());
}

struct TranslateCase
{
    const char* code;
    const char* text;
};

TEST(TranslateLoginGameErrorCodeTest, EveryCodeFindsItsText)
{
    // This test runs without the fixture, so it clears the shared text table itself, before and
    // after, to keep its "T" texts apart from the guillemet texts of the other tests.
    GameContent::Config::StrDefConfig::ResetForTests();
    for (int id : {10013, 10169, 10171, 10172, 10173, 10174, 10175, 10176, 10177, 10178, 10250, 10251, 10274, 10275,
                   10276, 10277, 10314})
        GameContent::Config::StrDefConfig::SetStr(id, "T" + std::to_string(id));
    // Three shapes of result: the text alone, the text with the code in brackets, and text 10013
    // with the code joined on, as "16" gives "T10013" + "16". Codes 10023 and 10029 sit between
    // known ones and are still unknown, so the codes cannot be matched as ranges. "1e3" must stay
    // text and not be read as a number.
    const TranslateCase cases[] = {
        {"12", "T10175"},
        {"10976", "T10175"},
        {"13", "T10176"},
        {"14", "T10177"},
        {"15", "T10178"},
        {"17", "T10250"},
        {"18", "T10251"},
        {"19", "T10274"},
        {"20", "T10275"},
        {"21", "T10276"},
        {"22", "T10277"},
        {"10010", "T10171 (10010)"},
        {"10020", "T10171 (10020)"},
        {"10011", "T10172"},
        {"10012", "T10173 (10012)"},
        {"10022", "T10173 (10022)"},
        {"10024", "T10173 (10024)"},
        {"10028", "T10173 (10028)"},
        {"10021", "T10169"},
        {"10030", "T10174 (10030)"},
        {"10031", "T10174 (10031)"},
        {"10991", "T10314"},
        {"16", "T1001316"},
        {"10023", "T1001310023"},
        {"10029", "T1001310029"},
        {"10013", "T1001310013"},
        {"", "T10013"},
        {"1e3", "T100131e3"},
    };
    for (const TranslateCase& c : cases)
        EXPECT_EQ(TranslateLoginGameErrorCode::TransLGErrorCode(c.code), c.text) << c.code;
    GameContent::Config::StrDefConfig::ResetForTests();
}
} // namespace

namespace
{
// Runs the same success from three places: the account screens, where just the online state
// changes, the server page, which gives way to the main view, and the main view itself, which is
// initialised again without a leave line.
TEST_F(GameCtrlerTest, TheLoginsSuccessShowsTheGameMainViewOrInitialisesItAgain)
{
    AppMainScene::ShowDlg(EnumSubDlg::AppMain, nullptr, EnumSubDlg::None, false);
    rig->Log().clear();
    Game().OnLoginGameSucc();
    EXPECT_TRUE(Game().OnLineState());
    EXPECT_TRUE(rig->Log().empty()); // not from the account screens

    AppMainScene::ShowDlg(EnumSubDlg::GameServer, nullptr, EnumSubDlg::None, false);
    rig->Log().clear();
    Game().OnLoginGameSucc();
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"23:leave", "24:->33"}));

    rig->Log().clear();
    Game().OnLoginGameSucc();
    EXPECT_EQ(rig->Log(), std::vector<std::string>{"24:->33"});
    EXPECT_EQ(AppMainScene::get_CurrShowDlg(), EnumSubDlg::GameMain);
}
} // namespace

namespace
{
TEST_F(GameCtrlerTest, SystemTalkWithATipWordIsShownWholeOnce)
{
    // The words are split at spaces, and the double space makes an empty word between them. An
    // empty string is found in any text, so unless it is skipped every system line would become a
    // tip.
    GameContent::Config::SetCommonConfigStringForTests(GameLogic::GameManager::kSysTalkTipWordsKey, "legion  market");
    Game().SysTalkShowTip("nothing to see");
    Game().SysTalkShowTip("the {market} opens at dusk");
    Game().SysTalkShowTip("an empty word between two spaces matches nothing");
    EXPECT_EQ(dialogs.lines, std::vector<std::string>{"tip:the {market} opens at dusk"});
    // The words are read once: a later change of the table is not seen.
    GameContent::Config::SetCommonConfigStringForTests(GameLogic::GameManager::kSysTalkTipWordsKey, "dusk");
    // Would match the new table, so the count staying at one shows that the first list is still in
    // use.
    Game().SysTalkShowTip("dusk falls");
    EXPECT_EQ(dialogs.lines.size(), 1u);
    GameContent::Config::ResetCommonConfigStringsForTests();
}
} // namespace
