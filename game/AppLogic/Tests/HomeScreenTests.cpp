// The main dialog and its passport panel and rows, the settings dialog, and the server's pushed
// notices and message boxes.
#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AccountSelect.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/GUIAppMainDlg.h"
#include "game/AppLogic/MainScene/GuiAppMainPassportListItem.h"
#include "game/AppLogic/MainScene/GuiPassportInfoPanel.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/Settings/AppSettingsDlg.h"
#include "game/AppLogic/MsgDialogBoxHandler.h"
#include "game/AppLogic/MsgSecureNotifyHandler.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/PassportOlvic/PDesc.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/SystemInfo.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::PassportInfoMgr;
using AppLogic::MainScene::GUIAppMainDlg;
using AppLogic::MainScene::GuiAppMainPassportListItem;
using AppLogic::MainScene::GuiPassportInfoPanel;
using AppLogic::MainScene::Settings::AppSettingsDlg;
using Lines = std::vector<std::string>;
using State = CppMsg::CppMsgPassportInfo_PassportState;

// The eight-space indent matters: ShowMain inserts this text right after ListContent, which is
// indented by six, so the template becomes its child. The LayoutElement and the height of 100
// supply the preferred height from which the list panel's height is worked out.
const char* const kRow = "        RowTemplate: Image LayoutElement size=600x100\n"
                         "          NameText: Text\n"
                         "          Normal1: Image\n"
                         "          Normal2: Image\n"
                         "          Rebind1: Image\n"
                         "          Rebind2: Image\n"
                         "          Rebind3: Image\n";

// The state is passed as a plain number and cast. The tests use 0 for an ordinary passport and 1
// for one that has to be rebound.
std::shared_ptr<CppMsg::CppMsgPassportInfo> HomePassport(const std::string& name, int state, bool current = false)
{
    auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
    info->passportName = name;
    info->state = static_cast<State>(state);
    info->bIsCurrPassport = current;
    return info;
}

// Shows the real main dialog through the dialog manager, from a prefab written as text. A test
// first stores passports with Cache, then calls ShowMain, and after that reads the objects under
// root or calls the dialog's methods directly. Panel, RowNames and root can be used once ShowMain
// has run.
class HomeScreenTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        MonoImage* image = GameScriptImage();
        // The classes must be registered before ShowMain, which looks them up by name in this same
        // script image and attaches them.
        GuiPassportInfoPanel::Register(image);
        GuiAppMainPassportListItem::Register(image);
        GUIAppMainDlg::Register(image);
        SetPhoneAccount("13800000000");
        Singleton<AppLogic::AppManager>::Get();
    }
    static PassportInfoMgr& Passports() { return *Singleton<PassportInfoMgr>::Get(); }
    // The list as the last run cached it (the dialog draws the cache first).
    static void Cache(const std::vector<std::shared_ptr<CppMsg::CppMsgPassportInfo>>& list)
    {
        // Old entries are removed first so that the file holds exactly the given list, in the
        // given order. The entries also stay in memory afterwards; a test that wants the file to
        // be read has to clear them again.
        Passports().ClearInfo();
        for (const auto& info : list)
            Passports().AddInfo(info);
        Passports().SaveToFile();
    }
    static MonoClass* Class(const char* name)
    {
        // This finds classes of the AppLogic.MainScene namespace. The settings dialog lives in a
        // nested namespace, so its fixture does its own lookup.
        return mono_class_from_name(GameScriptImage(), "AppLogic.MainScene", name);
    }

    // The main dialog shown by the dialog manager from a prefab of our own.
    void ShowMain()
    {
        Build(std::string("Main: Image size=750x1334\n"
                          "  PassportArea: Image\n"
                          "    InfoPanel: Image\n"
                          "      NameBg: Image size=100x40\n"
                          "        NameText: Text\n"
                          "      RebindMark: Image\n"
                          "      Rebind1: Image\n"
                          "      Rebind2: Image\n"
                          "      Normal1: Image\n"
                          "      Normal2: Image\n"
                          "      Normal3: Image\n"
                          "      LastLoginText: Text\n"
                          "      GameLockMark: Image\n"
                          "      CheckResult: Image -inactive\n"
                          "        Level2: Image\n"
                          "        Level1: Image\n"
                          "        Level0: Image\n"
                          "        RiskText: Text\n"
                          "      CheckingMark: Image -inactive\n"
                          "    BtnShowList: Image\n"
                          "    ShowListCompanion: Image\n"
                          "    BtnCollapse: Image\n"
                          "    ListPanel: LayoutElement\n"
                          "      ListContent: VerticalLayoutGroup\n") +
              kRow + "    LowerContent: Image\n");
        // The panel and row scripts go on first, so they are in place when the main dialog's
        // script is attached and shown.
        Attach(Object("InfoPanel"), Class("GuiPassportInfoPanel"));
        Attach(Object("RowTemplate"), Class("GuiAppMainPassportListItem"));
        Attach(Object("Main"), Class("GUIAppMainDlg"));
        main = OrvaneEngine::GameObjectRef::Find("Main");
        // Registers the built object as the dialog's prefab, under the path that ShowDlg asks for.
        // This has to happen before the call below.
        rig->Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GUIAppMainDlg" +
                     AppLogic::AppMainScene::kPrefabSuffix,
                 main);
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AppMain, nullptr, AppLogic::EnumSubDlg::None, false);
        shown = AppLogic::AppMainScene::GetDlg(AppLogic::EnumSubDlg::AppMain);
        // ASSERT_NE needs a function that returns void, which is why ShowMain hands its results
        // over in fields.
        ASSERT_NE(shown, nullptr);
        // The root is taken from the window that the manager shows and not from the prefab, so the
        // checks look at what is on screen.
        root = OrvaneEngine::MonoBehaviourRef(shown).get_gameObject();
    }
    GuiPassportInfoPanel* Panel() const { return AppLogic::ScreenParts(shown).Get<GuiPassportInfoPanel>("InfoPanel"); }
    // The names the active rows show, in order.
    Lines RowNames() const
    {
        Lines names;
        // The dialog keeps more row objects than there are passports to list, and the spare ones
        // are inactive. Without the filter they would be read too. An active row must have a
        // passport with a name, since value() throws on an empty one.
        for (const OrvaneEngine::GameObjectRef& row : static_cast<GUIAppMainDlg*>(shown)->Rows())
            if (row.get_activeSelf())
                names.push_back(
                    row.GetComponent<GuiAppMainPassportListItem>().GetWrapper()->Shown()->passportName.value());
        return names;
    }
    // Stores a check result as if the server had replied. The calls here leave risks at 0, which
    // makes secKey 1; a non-zero count would make it 0.
    void SaveExam(const std::string& name, int level, int risks = 0)
    {
        NetMsg::MsgPassportExamS2C reply;
        reply.returnValue = std::make_shared<NetMsg::ErrorMsg>();
        reply.passport = name;
        reply.accountLevel = level;
        reply.secKey = risks == 0 ? 1 : 0;
        Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Get()->SaveCheckResult(reply);
    }

    OrvaneEngine::GameObjectRef main;
    OrvaneEngine::GameObjectRef root;
    GUIBaseWindow* shown = nullptr;
};

TEST_F(HomeScreenTest, TheCachedListShowsAtOnceWithTheCurrentPassportInThePanelAndTheOthersInRows)
{
    Cache({HomePassport("archer07", 0), HomePassport("swordsman01", 0, true), HomePassport("mage_lee", 1)});
    // The list stays in the file but is gone from memory, so whatever the dialog shows must have
    // come from the cache.
    Passports().ClearInfo();
    ShowMain();
    EXPECT_EQ(TextOf(root, "NameText"), PassportInfoMgr::TransForShow("swordsman01"));
    EXPECT_EQ(Panel()->CurrentName(), "swordsman01");
    // The current passport stands second in the cached list; it is left out of the rows, and the
    // other two keep their order.
    EXPECT_EQ(RowNames(), (Lines{"archer07", "mage_lee"}));
    EXPECT_EQ(static_cast<GUIAppMainDlg*>(shown)->Rows().size(), 4u) << "the common table's maximum less one";
    EXPECT_TRUE(ActiveSelf(root, "BtnShowList"));
    EXPECT_FALSE(ActiveSelf(root, "ListPanel")) << "the list starts closed";
    EXPECT_TRUE(ActiveSelf(root, "PassportArea"));
    // Two rows of the template's preferred height.
    EXPECT_FLOAT_EQ(
        AppLogic::ScreenParts(shown).Get<OrvaneEngine::UI::LayoutElement>("ListPanel")->get_preferredHeight(),
        AppLogic::ScreenParts(shown).Get<OrvaneEngine::UI::LayoutElement>("RowTemplate")->get_preferredHeight() * 2);
    static_cast<GUIAppMainDlg*>(shown)->BtnShowListClick();
    EXPECT_TRUE(ActiveSelf(root, "ListPanel"));
    // Opening the list hides the content below it; both objects are children of PassportArea.
    EXPECT_FALSE(ActiveSelf(root, "LowerContent"));
}

TEST_F(HomeScreenTest, TheSafetyCheckStartsOnlyOnTheRefreshAfterTheFirstAndNeverForAPassportToRebind)
{
    Cache({HomePassport("swordsman01", 0, true)});
    ShowMain();
    EXPECT_FALSE(ActiveSelf(root, "CheckingMark")) << "not while initialising";
    EXPECT_FALSE(static_cast<GUIAppMainDlg*>(shown)->IsInitialising());
    EXPECT_FALSE(ActiveSelf(root, "BtnShowList")) << "one passport: no list";
    // The data has not changed since the dialog was shown. It is the second refresh by itself that
    // starts the check.
    static_cast<GUIAppMainDlg*>(shown)->ReflashPassportInfo();
    EXPECT_TRUE(ActiveSelf(root, "CheckingMark"));
    EXPECT_FALSE(ActiveSelf(root, "CheckResult"));

    // Changes the list in memory, without the file, so that the current passport is now one in
    // state 1.
    Passports().ClearInfo();
    Passports().AddInfo(HomePassport("mage_lee", 1, true));
    static_cast<GUIAppMainDlg*>(shown)->ReflashPassportInfo();
    EXPECT_TRUE(ActiveSelf(root, "RebindMark"));
    EXPECT_FALSE(ActiveSelf(root, "Normal1"));
    // This mark was on a moment ago, so the refresh has to switch it off; merely not starting a
    // new check would fail here.
    EXPECT_FALSE(ActiveSelf(root, "CheckingMark"));
    EXPECT_FALSE(ActiveSelf(root, "CheckResult"));
}

TEST_F(HomeScreenTest, TheLevelMarkFollowsTheStoredCheckAndAnotherPassportsResultChangesNothing)
{
    Cache({HomePassport("swordsman01", 0, true)});
    ShowMain();
    // The expected marks for one level. Level 3 has no mark of its own, yet the result area still
    // shows.
    struct Case
    {
        int level;
        bool l2, l1, l0;
    };
    for (const Case& c : {Case{2, true, false, false}, Case{1, false, true, false}, Case{0, false, false, true},
                          Case{3, false, false, false}})
    {
        // No refresh is called after saving: storing a result for the current passport is enough
        // to update the marks.
        SaveExam("swordsman01", c.level);
        SCOPED_TRACE(c.level);
        EXPECT_TRUE(ActiveSelf(root, "CheckResult"));
        EXPECT_EQ(ActiveSelf(root, "Level2"), c.l2);
        EXPECT_EQ(ActiveSelf(root, "Level1"), c.l1);
        EXPECT_EQ(ActiveSelf(root, "Level0"), c.l0);
    }
    // The loop ended on level 3 with no mark showing, so level 2 is restored first. A level 0 for
    // the other passport would then be visible as a change of mark.
    SaveExam("swordsman01", 2);
    SaveExam("archer07", 0);
    EXPECT_TRUE(ActiveSelf(root, "Level2"));
    EXPECT_FALSE(ActiveSelf(root, "Level0"));
}

TEST_F(HomeScreenTest, ALastLoginAnswerChangesOnlyThePanelOfItsPassport)
{
    Cache({HomePassport("swordsman01", 0, true)});
    ShowMain();
    // Without a login-record store the first, cached refresh leaves the line as it was.
    EXPECT_EQ(TextOf(root, "LastLoginText"), "");
    // One answer object is reused and altered between calls, so that each rejected call differs
    // from the accepted one in a known way: first the wrong passport and then the wrong kind.
    auto answer = std::make_shared<NetMsg::MsgQueryLoginRecordS2C>();
    answer->passportName = "archer07";
    answer->subType = static_cast<NetMsg::RecordType>(1);
    auto record = std::make_shared<NetMsg::LoginRecord>();
    record->LoginTime = 1765990000;
    answer->records.push_back(record);
    Panel()->HandleLoginRecordMsg(answer);
    EXPECT_EQ(TextOf(root, "LastLoginText"), "") << "a late answer for another passport";
    answer->passportName = "swordsman01";
    answer->subType = static_cast<NetMsg::RecordType>(3);
    Panel()->HandleLoginRecordMsg(answer);
    EXPECT_FALSE(Panel()->RecordShown()) << "only the latest-login kind";
    answer->subType = static_cast<NetMsg::RecordType>(1);
    Panel()->HandleLoginRecordMsg(answer);
    EXPECT_TRUE(Panel()->RecordShown());
    // A search with rfind from position 0 tests for a prefix. The time 1765990000 falls in
    // mid-December 2025, so the year is the same in every time zone, while the day and hour could
    // differ and are left out of the comparison.
    EXPECT_EQ(TextOf(root, "LastLoginText").rfind("«10018:2025-", 0), 0u) << TextOf(root, "LastLoginText");
    answer->records.clear();
    Panel()->HandleLoginRecordMsg(answer);
    // An answer without records still rewrites the line, here with a text of its own, so the
    // earlier date does not stay on screen.
    EXPECT_EQ(TextOf(root, "LastLoginText"), "«10018:«10019»»");
}

TEST_F(HomeScreenTest, RowTapsChangeTheCurrentPassportOrOfferRebinding)
{
    Cache({HomePassport("archer07", 0), HomePassport("swordsman01", 0, true), HomePassport("mage_lee", 1)});
    ShowMain();
    const auto& rows = static_cast<GUIAppMainDlg*>(shown)->Rows();
    dialogs.lines.clear();
    // Rows leave out the current passport, so row 0 is archer07 and row 1 is mage_lee, although
    // mage_lee is third in the cached list.
    rows[0].GetComponent<GuiAppMainPassportListItem>().GetWrapper()->ItemClick();
    EXPECT_EQ(events.lines.back(), "1060/7:ChangeDefaultPassport,archer07");
    EXPECT_EQ(dialogs.lines, Lines{"wait:«10200»/«10012»/20.000000/1.000000"});
    // The count is taken after the first tap, so that an unchanged size proves the second tap sent
    // nothing.
    const size_t sent = events.lines.size();
    rows[1].GetComponent<GuiAppMainPassportListItem>().GetWrapper()->ItemClick();
    EXPECT_EQ(events.lines.size(), sent) << "a passport to rebind cannot become current";
    EXPECT_EQ(dialogs.lines.back(), "ok:«10083»");
    rig->Log().clear();
    // The tap itself just asks; the dialog is opened by the OK callback, and the logged line
    // carries the name of the tapped passport.
    dialogs.okCallback();
    EXPECT_EQ(rig->Log(), Lines{"3:mage_lee->1"});
}

TEST_F(HomeScreenTest, WithoutPassportsOnlyTheNoPassportContentShows)
{
    ShowMain();
    // Hiding this one object also takes the panel, the list and the lower content off the screen,
    // since they are its children.
    EXPECT_FALSE(ActiveSelf(root, "PassportArea"));
}

// ---- Settings ---------------------------------------------------------------------------

class SettingsTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    // The settings dialog is attached straight to a built object, without the dialog manager, so
    // the tests call its handlers themselves. The tests for notices and message boxes further down
    // share this fixture and its recorded dialogs and log.
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        AppSettingsDlg::Register(GameScriptImage());
        Build("Settings: Image size=750x1334\n"
              "  PhoneText: Text\n"
              "  PointsText: Text\n"
              "  Caption20016: Text\n"
              "  UpdateText: Text\n"
              "  NewVersionMark: Image\n"
              "  AboutPanel: Image\n");
        Attach(Object("Settings"),
               mono_class_from_name(GameScriptImage(), "AppLogic.MainScene.Settings", "AppSettingsDlg"));
        root = OrvaneEngine::GameObjectRef::Find("Settings");
        dialog = root.GetComponent<AppSettingsDlg>().GetWrapper();
        ASSERT_NE(dialog, nullptr);
    }
    OrvaneEngine::GameObjectRef root;
    AppSettingsDlg* dialog = nullptr;
};

TEST_F(SettingsTest, ThePhoneNumberIsMasked)
{
    // The first three digits stay if the number is longer than three, then come six stars, then
    // whatever follows the ninth digit. Eleven digits therefore keep their last two, ten keep one
    // and nine keep none. The number of stars is fixed, so a short or empty number gives no error
    // and no shorter mask.
    const std::pair<const char*, const char*> cases[] = {
        {"13800000000", "138******00"},
        {"1380000000", "138******0"},
        {"138000000", "138******"},
        {"1380", "138******"},
        {"138", "******"},
        {"", "******"},
    };
    for (const auto& [phone, masked] : cases)
        EXPECT_EQ(AppSettingsDlg::MaskPhone(phone), masked) << phone;
    CppMsg::CppMsgStrInfo info;
    info.infos = {"13800000000"};
    dialog->Init(&info, false);
    EXPECT_EQ(TextOf(root, "PhoneText"), "138******00");
    EXPECT_EQ(TextOf(root, "Caption20016"), "«20016»");
    EXPECT_EQ(TextOf(root, "UpdateText"), "«30176»");
    EXPECT_FALSE(ActiveSelf(root, "NewVersionMark"));
}

TEST_F(SettingsTest, TheFeedbackAddressIsSignedAndItsFieldsEncoded)
{
    // The pattern separates its parameters with the escaped form of the ampersand, which has to
    // come out as a plain one in the finished address.
    const std::string pattern = "https://help.example/fb?a={0}&amp;p={1}&amp;s={2}&amp;t={3}&amp;m={4}&amp;o={5}";
    const std::string url =
        AppSettingsDlg::FeedbackUrl(pattern, "K3y", "13800000000", "", "1750000000", "Model X", "Linux 6/1");
    // The signed text is phone, passport, time and key joined without separators; here the
    // passport is empty. Device model and system are not part of it.
    const std::string signature = Base::PassportOlvic::PDesc::Std_Encrypt_MD5("138000000001750000000K3y", "utf-8");
    EXPECT_EQ(url,
              "https://help.example/fb?a=13800000000&p=&s=" + signature + "&t=1750000000&m=Model%20X&o=Linux%206%2F1");
    // A passport joins the signed text; a field cannot add a parameter of its own.
    const std::string second = AppSettingsDlg::FeedbackUrl(pattern, "K3y", "138", "a&b=c", "1", "m", "o");
    EXPECT_NE(second.find("p=a%26b%3Dc&"), std::string::npos);
    // The signature is made from the raw passport a&b=c, while the address carries its encoded
    // form. Encoding before signing would give a different hash.
    EXPECT_NE(second.find(Base::PassportOlvic::PDesc::Std_Encrypt_MD5("138a&b=c1K3y", "utf-8")), std::string::npos);
}

TEST_F(SettingsTest, TheFeedbackPageOpensWithoutLoggingItsAddress)
{
    SetPhoneAccount("13800000000");
    // The phone number is placeholder 0 of this pattern, so a log line with the full address would
    // contain it and be caught by the search below.
    SetCommon(AppSettingsDlg::kFeedbackUrlKey, 0, "https://help.example/fb?a={0}&s={2}&t={3}");
    SetCommon(AppSettingsDlg::kFeedbackSignKey, 0, "K3y");
    dialog->BtnSendReviewClic();
    for (const int type : {0, 1, 2, 3})
        for (const std::string& line : LogLinesOfType(type))
            EXPECT_EQ(line.find("13800000000"), std::string::npos) << line;
}

TEST_F(SettingsTest, LogoutAsksFirstAndCancelSendsNothing)
{
    dialog->BtnLogoutClick();
    EXPECT_EQ(dialogs.lines, Lines{"okcancel:«10050»//«10051»/«10052»"});
    // Invokes the answer callback that the recorded dialog kept. Cancel must leave the settings
    // dialog open as well as send nothing.
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Cancel);
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(root.get_activeSelf());
    // The same callback is run again, this time with Ok. The single event in the list then comes
    // from this call alone.
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_EQ(events.lines, Lines{"1031/5:"});
    EXPECT_FALSE(root.get_activeSelf());
}

// ---- Pushed notices and message boxes -----------------------------------------------------

TEST_F(SettingsTest, NoticesOfOneMessageAreAllStoredNewestFirstAndMarkUnread)
{
    Singleton<AppLogic::AppManager>::Get();
    auto message = std::make_shared<NetMsg::MsgSecureNotifyS2C>();
    // The times arrive out of order, with the newest in the middle, so neither arrival order nor
    // its reverse would pass. Type and passport are equal in all three, which shows that such
    // notices are not merged into one.
    for (const uint32_t time : {1765999000u, 1765999900u, 1765999500u})
    {
        auto info = std::make_shared<NetMsg::SecureNotifyInfo>();
        info->type = 1;
        info->passport = "swordsman01";
        info->timeStamp = time;
        message->info.push_back(info);
    }
    AppLogic::MsgSecureNotifyHandler::HandleStructMsg(message);
    auto* store = Singleton<AppLogic::AppManager>::Get()->Notices();
    ASSERT_EQ(store->Notices().size(), 3u);
    // The stored time is an optional string; value_or turns a missing one into a plain mismatch
    // instead of an exception.
    EXPECT_EQ(store->Notices()[0].TimeStamp.value_or(""), "1765999900");
    EXPECT_EQ(store->Notices()[1].TimeStamp.value_or(""), "1765999500");
    EXPECT_EQ(store->Notices()[2].TimeStamp.value_or(""), "1765999000");
    EXPECT_EQ(store->GetNoticeState(), 1);
    // An empty message only sorts and replays a pending jump.
    AppLogic::MsgSecureNotifyHandler::HandleStructMsg(std::make_shared<NetMsg::MsgSecureNotifyS2C>());
    EXPECT_EQ(store->Notices().size(), 3u);
}

TEST_F(SettingsTest, MessageBoxesByKind)
{
    struct Case
    {
        int kind;
        Lines shown;
    };
    // Kind 1 gives an ok box, kinds 2 and 3 an ok/cancel box, and 0 and the unlisted 9 a tip. The
    // boxes close the wait dialog first; a tip does not. A zero-width space after the < keeps the
    // text from being read as a tag. The literal is split there because the b would otherwise
    // count as another hex digit of the escape before it.
    const Case cases[] = {
        {1,
         {"closewait", "ok:Locked <\xE2\x80\x8B"
                       "b>now"}},
        {2,
         {"closewait", "okcancel:Locked <\xE2\x80\x8B"
                       "b>now///"}},
        {3,
         {"closewait", "okcancel:Locked <\xE2\x80\x8B"
                       "b>now///"}},
        {0,
         {"tip:Locked <\xE2\x80\x8B"
          "b>now"}},
        {9,
         {"tip:Locked <\xE2\x80\x8B"
          "b>now"}},
    };
    for (const Case& c : cases)
    {
        dialogs.lines.clear();
        auto box = std::make_shared<NetMsg::MsgDialogBox>();
        box->content = "Locked <b>now";
        // The cast lets the table use 9, a value outside the listed kinds, to reach the fallback.
        box->dlType = static_cast<NetMsg::MsgDialogBox_DialogType>(c.kind);
        AppLogic::MsgDialogBoxHandler::HandleStructMsg(box);
        EXPECT_EQ(dialogs.lines, c.shown) << c.kind;
    }
    // The server's text never reaches the log.
    for (const int type : {0, 1, 2, 3})
        for (const std::string& line : LogLinesOfType(type))
            EXPECT_EQ(line.find("Locked"), std::string::npos) << line;
}
} // namespace

// ---- The account drop-down ---------------------------------------------------------------

namespace
{
// Drives the drop-down's slide on a clock that moves only when Step advances it, so positions part
// of the way through can be checked without real waiting.
class AccountSelectTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        VqGUI::SetClockForTests(&clock);
        RegisterGUIKitClasses(GameScriptImage());
        AppLogic::MainScene::AccountSelect::Register(GameScriptImage());
        Build("Select: size=600x400\n"
              "  Panel: Image size=500x240\n"
              "  ArrowText: Text\n");
        // The position is set before the script is attached, because the script takes the open and
        // closed positions from where the panel stands and from its height.
        Rect("Panel").set_anchoredPosition(OrvaneEngine::Vector2(10, 50));
        Attach(Object("Select"), mono_class_from_name(GameScriptImage(), "AppLogic.MainScene", "AccountSelect"));
        select = FindScript<AppLogic::MainScene::AccountSelect>("Select");
        ASSERT_NE(select, nullptr);
    }
    void TearDown() override
    {
        // The clock is a member of this fixture while the pointer to it is global, so the pointer
        // must be cleared before the fixture is destroyed.
        VqGUI::SetClockForTests(nullptr);
        AccountScreenTest::TearDown();
    }
    // Frames of the tween runner on the manual clock.
    void Step(float seconds, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The clock moves before the frame runs, so the frame already sees the new time.
            clock.Advance(seconds);
            Frame();
        }
    }
    VqGUI::ManualGuiClock clock;
    AppLogic::MainScene::AccountSelect* select = nullptr;
};
} // namespace

TEST_F(AccountSelectTest, TheArrowSlidesThePanelByItsHeightAndBack)
{
    EXPECT_EQ(select->UpperPosition(), OrvaneEngine::Vector2(10, 50));
    // The lower position is the starting y less the panel's height: 50 - 240 = -190. The x stays
    // at 10.
    EXPECT_EQ(select->LowerPosition(), OrvaneEngine::Vector2(10, -190));
    select->ArrowClicked();
    EXPECT_TRUE(select->IsListOpen());
    EXPECT_EQ(TextOf(OrvaneEngine::GameObjectRef::Find("Select"), "ArrowText"),
              AppLogic::MainScene::AccountSelect::kOpenArrow);
    // A quarter of a second is half of the slide, which puts y near 50 - 169.71 = -119.71.
    Step(0.25f, 1);
    // Half the time of an ease-out sine is 0.7071 of the way.
    EXPECT_NEAR(Rect("Panel").get_anchoredPosition().y, 50 - 240 * 0.7071068f, 0.01f);
    // This brings the total to 0.75 seconds, past the end of the slide; the panel must stop
    // exactly at its target and not run beyond it.
    Step(0.25f, 2);
    EXPECT_EQ(Rect("Panel").get_anchoredPosition(), OrvaneEngine::Vector2(10, -190));
    // Closing while it slides back starts from where the panel is.
    select->ArrowClicked();
    EXPECT_FALSE(select->IsListOpen());
    // Three frames again cover more than the whole slide, so the panel must be back at its exact
    // starting position.
    Step(0.25f, 3);
    EXPECT_EQ(Rect("Panel").get_anchoredPosition(), OrvaneEngine::Vector2(10, 50));
    EXPECT_EQ(TextOf(OrvaneEngine::GameObjectRef::Find("Select"), "ArrowText"),
              AppLogic::MainScene::AccountSelect::kClosedArrow);
}
