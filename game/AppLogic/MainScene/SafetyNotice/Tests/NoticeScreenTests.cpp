// The notice screens over the application manager's store: the list's rows and empty hint, a
// tap on an unread row (file, background, indicator, information dialog), leaving marks all
// read, the notice list message adds its rows once, and the information dialog's texts and
// body height.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifyHandlers.h"
#include "game/AppLogic/MainScene/SafetyNotice/NoticeInfoDlg.h"
#include "game/AppLogic/MainScene/SafetyNotice/NoticeScreenScripts.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeDlg.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeItem.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"

#include "game/AppLogic/MainScene/SafetyNotice/Tests/PinnedZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace
{
using namespace AppLogic::MainScene::SafetyNotice;
using Lines = std::vector<std::string>;

constexpr const char* kNoticeAccount = "13800000000";
constexpr int64_t kScreenNoon = 1749960000; // 2025-06-15 12:00 in UTC+8

// The passport and parameter are the same for each notice, so tests tell security notices apart by
// type and time.
NetMsg::SecureNotifyInfo ScreenSecurity(int type, int64_t time)
{
    NetMsg::SecureNotifyInfo info;
    info.type = type;
    info.timeStamp = static_cast<uint32_t>(time);
    info.passport = "passport1";
    info.param = "kicked here";
    return info;
}

std::shared_ptr<NetMsg::NotifyInfo> ScreenGeneral(int64_t id, int64_t time)
{
    auto info = std::make_shared<NetMsg::NotifyInfo>();
    info->id = id;
    // The id in the title lets a test see which notice landed in which row.
    info->title = "news " + std::to_string(id);
    info->content = "text";
    info->begin_time = static_cast<int32_t>(time);
    info->isNewMsg = true;
    return info;
}

// Hosts the notice screens with a pinned time zone and clock, a scratch folder for each test and a
// recording dialog rig. The store is the application manager's own, the one the screens reach
// through NoticeStore.
class NoticeScreenTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        // Zone and clock are pinned before the store loads, because day separators and the words
        // "Today" and "Yesterday" depend on both.
        zone = std::make_unique<PinnedZone>("Asia/Shanghai");
        Base::TimeStamp::SetNowForTests(kScreenNoon);
        // Named after the running test, so one test's notice file does not turn up in another.
        folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome(
            std::string("notice-screens-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo(kNoticeAccount);
        // The script classes have to be registered before BuildList or a test attaches them.
        RegisterNoticeScreenClasses(GameScriptImage());
        rig = std::make_unique<DialogRig>();
        store = Singleton<AppLogic::AppManager>::Get()->Notices();
        store->LoadData();
        // Counts refreshes of the indicator; tests reset the count just before the step they
        // measure.
        SafetyNoticeData::SetNoticeStateObserver([this] { ++indicatorRefreshes; });
        // Each string shows its own id and its first argument, so an expected text such as
        // «30022»(x) proves both which string was chosen and what was put into it.
        for (int id : {30036, 30037, 30016, 30035, 30015, 30047, 30042, 30022, 30021, 30038, 30516})
            GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»({0})");
        // Drops whatever setup logged, so tests compare only their own dialog openings.
        rig->Log().clear();
    }
    void TearDown() override
    {
        // Removed first, as the observer captures this fixture.
        SafetyNoticeData::SetNoticeStateObserver(nullptr);
        rig.reset();
        // The manager holds the store, so the store pointer must not be used after this.
        Singleton<AppLogic::AppManager>::Release();
        // The login manager is a process-wide singleton, so the number would otherwise carry over
        // into the next test.
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("");
        folders.reset();
        GameContent::Config::StrDefConfig::ResetForTests();
        Base::TimeStamp::SetNowForTests(std::nullopt);
        zone.reset();
        GuiKitHost::TearDown();
    }

    // Builds the list's object tree under the names the dialog and the row look up, then attaches
    // the scripts.
    SafetyNoticeDlg& BuildList()
    {
        Build("Canvas: Canvas\n"
              "  NoticeList: size=750x1334\n"
              "    NoticeScroller: ScrollRect size=750x1000\n"
              "      Content: size=750x1000\n"
              "    EmptyHint: size=200x50\n"
              "    SafetyNoticeItem: Button Image LayoutElement size=750x134\n"
              "      Title: Text\n      Reason: Text\n      Time1: Text\n      Time2: Text\n"
              "      TitleCopy: Text\n      ReasonCopy: Text\n      Date: Text\n"
              "      SecurityIcon1:\n      SecurityIcon2:\n      GeneralIcon1:\n      GeneralIcon2:\n"
              "      BgRead:\n      BgUnread:\n");
        const OrvaneEngine::RectTransformRef content = Rect("Content");
        // Content hangs from the top edge at full width, with its pivot at the top, so it grows
        // downwards as rows are added.
        content.set_anchorMin(OrvaneEngine::Vector2(0.0f, 1.0f));
        content.set_anchorMax(OrvaneEngine::Vector2(1.0f, 1.0f));
        content.set_pivot(OrvaneEngine::Vector2(0.5f, 1.0f));
        Get<OrvaneEngine::UI::ScrollRect>("NoticeScroller").set_content(content);
        AttachKit<VqGUI::Scroller::RecyclingScroller>("NoticeScroller");
        AttachKit<SafetyNoticeItem>("SafetyNoticeItem");
        // Attached last: the dialog binds its parts only once and needs the scroller and row
        // scripts to be there already.
        return AttachKit<SafetyNoticeDlg>("NoticeList");
    }
    VqGUI::Scroller::RecyclingScroller& Scroller() { return Get<VqGUI::Scroller::RecyclingScroller>("NoticeScroller"); }
    // Null when the scroller has no view for that row, so tests check it before relying on the
    // row.
    SafetyNoticeItem* RowView(int row)
    {
        return dynamic_cast<SafetyNoticeItem*>(Scroller().GetCellViewAtDataIndex(row));
    }
    static bool PartShown(OrvaneEngine::MonoBehaviour* owner, const char* name)
    {
        // Searched below the given owner, since each row view has parts of the same names.
        const auto part = VqGUI::GUICtrl::FindNamedPart(
            OrvaneEngine::TransformRef(OrvaneEngine::BehaviourRef(owner).get_transform()), name);
        // The part's own flag, whatever its parents' state; a part that is not found counts as
        // hidden.
        return part && part.get_activeSelf();
    }
    static std::string PartText(OrvaneEngine::MonoBehaviour* owner, const char* name)
    {
        auto* text = VqGUI::GUICtrl::NamedPartComponent<OrvaneEngine::UI::Text>(
            OrvaneEngine::TransformRef(OrvaneEngine::BehaviourRef(owner).get_transform()), name);
        // A missing text differs from an empty one, so a wrong part name fails a comparison with
        // "".
        return text != nullptr ? text->get_text() : "<none>";
    }
    // Reads from disk, so a check sees what was saved and not what the store holds in memory.
    std::string NoticeFile() const
    {
        std::ifstream file(store->FilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::unique_ptr<GameFolderScope> folders;
    std::unique_ptr<DialogRig> rig;
    SafetyNoticeData* store = nullptr;
    int indicatorRefreshes = 0;

private:
    std::unique_ptr<PinnedZone> zone;
};

TEST_F(NoticeScreenTest, AnEmptyStoreShowsTheHintAndNoRows)
{
    SafetyNoticeDlg& list = BuildList();
    list.Flush();
    EXPECT_TRUE(Shown("EmptyHint"));
    EXPECT_EQ(Scroller().get_NumberOfCells(), 0);
    EXPECT_EQ(Scroller().ActiveViewCount(), 0);
    EXPECT_FALSE(Shown("SafetyNoticeItem")) << "the row prefab stays hidden";
}

TEST_F(NoticeScreenTest, TappingAnUnreadRowMarksItReadAndOpensTheNotice)
{
    ASSERT_FALSE(store->FilePath().empty());
    // One notice from 11:59 today and one from noon yesterday. After sorting, index 0 is today's,
    // so ModifyStateByIndex(1) marks yesterday's as read.
    store->AddData(ScreenSecurity(2, kScreenNoon - 60), false);
    store->AddData(ScreenSecurity(2, kScreenNoon - 86400), false);
    store->SortData();
    store->ModifyStateByIndex(1);
    SafetyNoticeDlg& list = BuildList();
    list.Flush();
    EXPECT_FALSE(Shown("EmptyHint"));
    ASSERT_EQ(Scroller().get_NumberOfCells(), 4);
    // Separator of today, the unread notice, separator of yesterday, the read one.
    ASSERT_NE(RowView(0), nullptr);
    EXPECT_EQ(PartText(RowView(0), "Date"), "Today");
    EXPECT_EQ(PartText(RowView(2), "Date"), "Yesterday");
    SafetyNoticeItem* unread = RowView(1);
    ASSERT_NE(unread, nullptr);
    EXPECT_FALSE(unread->IsRead());
    EXPECT_TRUE(PartShown(unread, "BgUnread"));
    EXPECT_FALSE(PartShown(unread, "BgRead"));
    // Type 2 formats string 30022 with only the masked passport in the row.
    EXPECT_EQ(PartText(unread, "Reason"), "«30022»(" + AppLogic::PassportInfoMgr::TransForShow("passport1") + ")");
    EXPECT_EQ(PartText(unread, "ReasonCopy"), PartText(unread, "Reason"));
    EXPECT_EQ(PartText(unread, "Time1"), "2025-06-15 11:59");
    EXPECT_TRUE(PartShown(unread, "SecurityIcon1"));
    EXPECT_FALSE(PartShown(unread, "GeneralIcon1"));
    // The title's only argument is empty, hence the empty brackets.
    EXPECT_EQ(PartText(RowView(3), "Title"), "«30042»()") << "the read title";
    EXPECT_EQ(store->GetNoticeState(), 1);

    // From here only refreshes caused by the tap count.
    indicatorRefreshes = 0;
    unread->OnPointerClick();
    // The same view is checked without another list Flush: the tap refills its own row.
    EXPECT_TRUE(unread->IsRead());
    EXPECT_TRUE(PartShown(unread, "BgRead"));
    EXPECT_FALSE(PartShown(unread, "BgUnread"));
    // At least one, so the test does not depend on how often the store itself refreshes.
    EXPECT_GE(indicatorRefreshes, 1);
    EXPECT_EQ(store->GetNoticeState(), 0) << "nothing else is unread: the indicator goes";
    EXPECT_EQ(NoticeFile().find("\"State\":0"), std::string::npos) << "the file was rewritten";
    // Exactly one dialog was opened by the tap.
    EXPECT_EQ(rig->Log(), (Lines{"c2:0->1"}));
    // A separator does nothing.
    rig->Log().clear();
    // OnPointerClick returns on a separator row before it touches the store or opens a dialog.
    RowView(0)->OnPointerClick();
    EXPECT_TRUE(rig->Log().empty());
}

TEST_F(NoticeScreenTest, LeavingTheListMarksEveryNoticeRead)
{
    store->AddData(ScreenSecurity(3, kScreenNoon - 10), false);
    // Sorting with the last addition orders both notices.
    store->AddData(ScreenSecurity(4, kScreenNoon - 20), true);
    SafetyNoticeDlg& list = BuildList();
    list.Flush();
    indicatorRefreshes = 0;
    list.BtnReturnClick();
    EXPECT_EQ(store->GetNoticeState(), 0);
    // The read state has to reach the file too, or the notices would be unread again after the
    // next load.
    EXPECT_EQ(NoticeFile().find("\"State\":0"), std::string::npos);
    EXPECT_GE(indicatorRefreshes, 1);
}

TEST_F(NoticeScreenTest, TheNoticeListMessageAddsItsRowsOnce)
{
    auto message = std::make_shared<NetMsg::MsgNotifysInfoS2C>();
    // Ids 1, 2 and 3 lie 100, 200 and 300 seconds before noon: all on one day, with id 1 the
    // newest.
    for (int id : {1, 2, 3})
        message->listNotifysInfo.push_back(ScreenGeneral(id, kScreenNoon - id * 100));
    indicatorRefreshes = 0;
    MsgNotifysInfoS2CHandler::HandleStructMsg(message);
    // One refresh for the whole message, not one for each of its three notices.
    EXPECT_EQ(indicatorRefreshes, 1) << "sorted once";
    SafetyNoticeDlg& list = BuildList();
    list.Flush();
    EXPECT_EQ(Scroller().get_NumberOfCells(), 4) << "one separator, three rows";
    // Row 0 is the separator, so the newest notice is in row 1.
    EXPECT_EQ(PartText(RowView(1), "Title"), "news 1");
    EXPECT_TRUE(PartShown(RowView(1), "GeneralIcon2"));
    EXPECT_FALSE(PartShown(RowView(1), "SecurityIcon2"));
    // The same message again: its notices are already stored, so neither the rows nor the notices
    // grow.
    MsgNotifysInfoS2CHandler::HandleStructMsg(message);
    list.Flush();
    EXPECT_EQ(Scroller().get_NumberOfCells(), 4);
    // Notices leaves out the separator that the cell count includes.
    EXPECT_EQ(store->Notices().size(), 3u);
}

TEST_F(NoticeScreenTest, TheInformationDialogShowsTheNoticeOfItsIndex)
{
    // Type 10 is ten seconds newer than type 2, so after sorting they have indexes 0 and 1.
    store->AddData(ScreenSecurity(10, kScreenNoon - 10), false);
    store->AddData(ScreenSecurity(2, kScreenNoon - 20), false);
    store->SortData();
    Build("Canvas: Canvas\n"
          "  Info: size=750x1334\n"
          "    BtnOk:\n    BtnAlt:\n    Title: Text\n    Passport: Text\n    Header: Text\n    Time: Text\n"
          "    GeneralText: Text\n    SecurityPanel:\n    GeneralPanel:\n"
          "    Body: Text LayoutElement size=600x100\n");
    NoticeInfoDlg& info = AttachKit<NoticeInfoDlg>("Info");
    CppMsg::CppMsgStrInfo message;
    message.infos = {"0"};
    info.Init(&message, false);
    EXPECT_TRUE(Shown("BtnAlt")) << "the login taken over shows the alternative button";
    EXPECT_FALSE(Shown("BtnOk"));
    EXPECT_TRUE(Shown("SecurityPanel"));
    EXPECT_FALSE(Shown("GeneralPanel"));
    // The header is shown unformatted, so its placeholder stays.
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Header").get_text(), "«30035»({0})");
    // Formatted twice: 30016 takes the parameter, and the result becomes the argument of 30036.
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Body").get_text(), "«30036»(«30016»(kicked here))");
    // Ten seconds before noon is 11:59:50, and the seconds are cut.
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Time").get_text(), "«30037»(2025-06-15 11:59)");
    EXPECT_EQ(store->Notices()[0].State, 1) << "opening marks it read";
    auto& body = Get<OrvaneEngine::UI::Text>("Body");
    // The layout height follows the text with a fixed 60 added, so a longer reason makes a taller
    // body.
    EXPECT_EQ(Get<OrvaneEngine::UI::LayoutElement>("Body").get_preferredHeight(), body.get_preferredHeight() + 60.0f);

    // Index 1 is the type 2 notice, which has the ordinary button and header 30038; the loop below
    // relies on that header.
    message.infos = {"1"};
    info.Init(&message, false);
    EXPECT_TRUE(Shown("BtnOk"));
    EXPECT_FALSE(Shown("BtnAlt"));
    // Without exactly one string, or with an index out of range, no notice shows.
    for (const Lines& infos : {Lines{}, Lines{"0", "1"}, Lines{"9"}, Lines{"x"}})
    {
        // No string, two strings, an index past the end and text that is no number, in that order.
        message.infos = infos;
        info.Init(&message, false);
        EXPECT_FALSE(Shown("BtnOk"));
        EXPECT_FALSE(Shown("BtnAlt"));
        // The header is still the one from index 1, so a refused message hides the buttons but
        // leaves the texts.
        EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Header").get_text(), "«30038»({0})") << "texts unchanged";
    }
}
// Notices come from the server: their titles, texts and the security notices' details read as the
// characters they hold in the rows and in the information dialog, bounded however long.
TEST_F(NoticeScreenTest, HostileNoticeTextsShowAsTextWithinABound)
{
    const std::string markup = "<color=red><size=80>HACKED";
    const std::string zws = "\xE2\x80\x8B";
    // The expected form: a zero-width space after each "<" breaks the tag, while the text looks
    // the same to the reader.
    const std::string tags = "<" + zws + "color=red><" + zws + "size=80>HACKED";
    auto general = ScreenGeneral(7, kScreenNoon - 100);
    general->title = markup;
    // One tag and 24,000 letters, to test the tag handling and the length limit together.
    general->content = "<b>" + std::string(24000, 'W');
    auto message = std::make_shared<NetMsg::MsgNotifysInfoS2C>();
    message->listNotifysInfo.push_back(general);
    MsgNotifysInfoS2CHandler::HandleStructMsg(message);
    // Type 10 puts the parameter into both the row's reason and the dialog's, so the markup is
    // followed through both.
    NetMsg::SecureNotifyInfo security = ScreenSecurity(10, kScreenNoon - 200);
    security.param = markup;
    store->AddData(security, false);
    store->SortData();
    // Used on each screen's text: at most 600 bytes, and neither tag left in a form the text
    // component would read as markup.
    const auto bounded = [&](const std::string& text)
    {
        EXPECT_LE(text.size(), 600u) << "24,000 bytes are cut";
        EXPECT_EQ(text.find("<b>"), std::string::npos);
        EXPECT_EQ(text.find("<color"), std::string::npos);
    };

    SafetyNoticeDlg& list = BuildList();
    list.Flush();
    ASSERT_EQ(Scroller().get_NumberOfCells(), 3) << "one separator, two rows";
    EXPECT_EQ(PartText(RowView(1), "Title"), tags);
    bounded(PartText(RowView(1), "Reason"));
    bounded(PartText(RowView(1), "ReasonCopy"));
    // The reason wraps the parameter in string 30016, so the tags are searched for inside it and
    // not compared whole.
    EXPECT_NE(PartText(RowView(2), "Reason").find(tags), std::string::npos) << PartText(RowView(2), "Reason");

    Build("Canvas: Canvas\n"
          "  Info: size=750x1334\n"
          "    BtnOk:\n    BtnAlt:\n    Title: Text\n    Passport: Text\n    Header: Text\n    Time: Text\n"
          "    GeneralText: Text\n    SecurityPanel:\n    GeneralPanel:\n"
          "    Body: Text LayoutElement size=600x100\n");
    NoticeInfoDlg& info = AttachKit<NoticeInfoDlg>("Info");
    CppMsg::CppMsgStrInfo open;
    // The general notice is 100 seconds newer than the security one, so it has index 0 and the
    // security notice index 1.
    open.infos = {"0"};
    info.Init(&open, false);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Title").get_text(), tags);
    bounded(Get<OrvaneEngine::UI::Text>("GeneralText").get_text());
    open.infos = {"1"};
    info.Init(&open, false);
    const std::string body = Get<OrvaneEngine::UI::Text>("Body").get_text();
    // The body wraps the parameter in two strings, and the broken tags must come through both
    // formats unchanged.
    EXPECT_NE(body.find(tags), std::string::npos) << body;
    bounded(body);
}
} // namespace
