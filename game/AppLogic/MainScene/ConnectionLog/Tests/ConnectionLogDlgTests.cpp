// The connection log on the UI host in the zone of UTC+8 at seven in the morning, when the
// UTC date is still yesterday's: the day separators, the year separator, the rows, the
// information view and the pull that asks for new logins.
#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/ConnectionLog/AppConnectionLogDlg.h"
#include "game/AppLogic/MainScene/ConnectionLog/AppConnectionLogRows.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/AppLogic/MainScene/ConnectionLog/MsgLoginRecord.h"
#include "game/AppLogic/MainScene/ConnectionLog/ScrollRectDelegate.h"
#include "game/AppLogic/MainScene/PassportHeader/PassportHeader.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/Tween/Tween.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{
using AppLogic::MainScene::ConnectionLog::AppConnectionLogDlg;
using AppLogic::MainScene::ConnectionLog::AppConnectionLogInformationDlg;
using AppLogic::MainScene::ConnectionLog::AppConnectionLogItem;
using AppLogic::MainScene::ConnectionLog::AppConnectionLogSpliter;
using Lines = std::vector<std::string>;
using State = CppMsg::CppMsgPassportInfo_PassportState;

// 2027-01-05 07:00 in Shanghai is 2027-01-04 23:00 UTC.
constexpr int64_t kNow = 1799103600;
constexpr int64_t kHour = 3600;
// China keeps no daylight saving time, so going back a whole number of days from kNow lands at
// 07:00 local time on the earlier date.
constexpr int64_t kDay = 86400;

// One login as a test states it; Arrive fills in the address and server name, which are the same
// for all. Only the time has to be given: {kNow - kHour} means channel 0, device 0 and an empty
// model.
struct Login
{
    int64_t time;
    int channel = 0;
    int device = 0;
    std::string model = std::string();
};

// Fixture with one current passport, a fixed clock and zone, and a recorder of outgoing login
// queries. A test calls Open first, since the helpers read dlg and shown, then Arrive to play the
// server's part.
class ConnectionLogDlgTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        // The old value is copied at once, because setenv may invalidate the pointer getenv
        // returned. An unset variable is kept apart from an empty one so that TearDown can restore
        // either.
        const char* zone = std::getenv("TZ");
        m_OldZone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "Asia/Shanghai", 1);
        // The C library takes up a changed TZ only when tzset is called; without it local times
        // could still be computed in the previous zone.
        tzset();
        AccountScreenTest::SetUp();
        Base::TimeStamp::SetNowForTests(kNow);
        using GameContent::Config::StrDefConfig;
        // Each text is its own id in marks, so an expectation such as «20011» shows which string
        // the dialog picked, independent of any wording.
        for (const int id : {10060, 10180, 20010, 20011, 20012, 20046})
            StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
        MonoImage* image = GameScriptImage();
        // The script classes have to be registered before Open, which looks them up by C++ type to
        // attach them to the prefab.
        RegisterGUIKitClasses(image);
        AppLogic::PassportHeader::RegisterClasses(image);
        AppLogic::MainScene::ConnectionLog::RegisterConnectionLogClasses(image);
        SetPhoneAccount("13800000000");
        auto* app = Singleton<AppLogic::AppManager>::Get();
        // The connection and the store are adopted first, since RegisterHandler below is given
        // both through the application manager's accessors.
        app->AdoptAppNetworkForTests(std::make_unique<Network::NetWorkLogic>(false, true, false));
        app->AdoptLoginRecordsForTests(std::make_unique<AppLogic::MainScene::ConnectionLog::LoginRecordData>());
        AppLogic::MainScene::ConnectionLog::MsgLoginRecord::RegisterHandler(app->AppNetwork(), app->LoginRecords());
        // The observer captures this fixture and outlives SetUp, so TearDown has to remove it
        // before the fixture is destroyed.
        Network::NetWorkLogic::SetSendPacketObserverForTests(
            [this](const IExtensible* message, int16_t id)
            {
                // The cast below is valid only for message 107, so other ids are turned away
                // first, as is a null message.
                if (id != 107 || message == nullptr)
                    return;
                const auto* query = static_cast<const NetMsg::MsgQueryLoginRecordC2S*>(message);
                // A query is noted as name/channel, for example "swordsman01/0", which lets a test
                // compare both the content and the order of the queries.
                queries.push_back(query->passportName.value_or("") + "/" + std::to_string(query->logChannel));
            });
        auto& passports = *Singleton<AppLogic::PassportInfoMgr>::Get();
        // The passport manager is a singleton and may still hold passports from an earlier test;
        // clearing it leaves exactly one, marked current, whose name the queries are expected to
        // carry.
        passports.ClearInfo();
        auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
        info->passportName = "swordsman01";
        info->state = static_cast<State>(0);
        info->bIsCurrPassport = true;
        passports.AddInfo(info);
    }
    void TearDown() override
    {
        // Removed first, so that nothing sent during the rest of the teardown reaches the queries
        // list of a fixture that is going away.
        Network::NetWorkLogic::SetSendPacketObserverForTests(nullptr);
        // Without an argument this acts on the application manager's connection, the same one
        // SetUp registered on.
        AppLogic::MainScene::ConnectionLog::MsgLoginRecord::UnregisterHandler();
        AccountScreenTest::TearDown();
        if (m_OldZone)
            setenv("TZ", m_OldZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // The replies of both channels, newest first as the server may send them in any order.
    static void Arrive(const std::vector<Login>& logins)
    {
        // Both channels are answered even when one has no logins: a test that lists only channel 0
        // still delivers an empty reply for channel 1, matching the two queries the dialog sends.
        for (const int channel : {0, 1})
        {
            NetMsg::MsgQueryLoginRecordS2C reply;
            reply.passportName = "swordsman01";
            // The value equals MsgLoginRecord::kIncremental. The reply is passed straight to
            // SetData below, so the message handler and its own check of the type take no part in
            // these tests.
            reply.subType = static_cast<NetMsg::RecordType>(3);
            reply.logChannel = channel;
            for (const Login& login : logins)
            {
                if (login.channel != channel)
                    continue;
                auto record = std::make_shared<NetMsg::LoginRecord>();
                record->LoginIp = "10.0.0.7";
                record->ServerName = "Orvane-1";
                record->LoginTime = static_cast<uint32_t>(login.time);
                record->LoginDevice = login.device;
                record->DeviceModel = login.model;
                reply.records.push_back(record);
            }
            Singleton<AppLogic::AppManager>::Get()->LoginRecords()->SetData(reply);
        }
    }

    AppConnectionLogDlg& Open()
    {
        // Indentation makes the hierarchy, and parts are found by these names, so a renamed node
        // is no longer found. RefreshTip starts with height 0, that is, closed. LocationText is
        // 200 wide, which the location tests rely on as room for eight characters.
        Build("Log: Image size=750x1334\n"
              "  ContentPanel: Image\n"
              "    EmptyPanel: Image\n"
              "    RefreshTip: Image size=750x0\n"
              "      RefreshArrow: Image\n"
              "      RefreshTipText: Text\n"
              "      RefreshLastUpdateText: Text\n"
              "    LogScroller: Image ScrollRect size=750x1000\n"
              "      LogContent: VerticalLayoutGroup size=750x3000\n"
              "  AppConnectionLogItem: Image size=750x120\n"
              "    ServerText: Text\n"
              "    LocationText: Text size=200x40\n"
              "    TimeText: Text\n"
              "    DevicePhone: Image\n"
              "    DevicePhoneOnline: Image\n"
              "    DeviceTablet: Image\n"
              "    DeviceTabletOnline: Image\n"
              "  AppConnectionLogSpliter: Image size=750x60\n"
              "    RelativeText: Text\n"
              "    MonthDayText: Text\n"
              "    YearText: Text\n"
              "  AppConnectionLogInformationDlg: Image\n"
              "    InfoTime: Text\n"
              "    InfoPassport: Text\n"
              "    InfoAddress: Text\n"
              "    InfoServer: Text\n"
              "    ModelRow: Image\n"
              "    ModelNameRow: Image\n"
              "      ModelText: Text\n");
        const OrvaneEngine::GameObjectRef root = OrvaneEngine::GameObjectRef::Find("Log");
        rig->Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GUIConnectionLogDlg" +
                     AppLogic::AppMainScene::kPrefabSuffix,
                 root);
        // Anchors and pivot at the top edge make the content hang from the top of the scroller and
        // stretch to its width, as a list that is pulled downwards needs.
        const OrvaneEngine::RectTransformRef content = Rect("LogContent");
        content.set_anchorMin(OrvaneEngine::Vector2(0.0f, 1.0f));
        content.set_anchorMax(OrvaneEngine::Vector2(1.0f, 1.0f));
        content.set_pivot(OrvaneEngine::Vector2(0.5f, 1.0f));
        Get<OrvaneEngine::UI::ScrollRect>("LogScroller").set_content(content);
        // The components go onto the prefab before ShowDlg, so that the dialog it brings up from
        // the prefab carries them too.
        const auto attach = [&](const char* name, const std::type_info& type)
        { Attach(Object(name), mono_orvane_class_for_cpp_type(type)); };
        attach("LogScroller", typeid(AppLogic::MainScene::ConnectionLog::ScrollRectDelegate));
        attach("AppConnectionLogItem", typeid(AppConnectionLogItem));
        attach("AppConnectionLogSpliter", typeid(AppConnectionLogSpliter));
        attach("AppConnectionLogInformationDlg", typeid(AppConnectionLogInformationDlg));
        attach("Log", typeid(AppConnectionLogDlg));
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::ConnectionLog, nullptr, AppLogic::EnumSubDlg::AppMain,
                                        false);
        dlg = dynamic_cast<AppConnectionLogDlg*>(AppLogic::AppMainScene::GetDlg(AppLogic::EnumSubDlg::ConnectionLog));
        EXPECT_NE(dlg, nullptr);
        // The helpers search below this object and not below "Log", because the dialog on screen
        // is separate from the prefab registered above.
        shown = OrvaneEngine::MonoBehaviourRef(dlg).get_gameObject();
        return *dlg;
    }
    // What each separator shows, in order ("*" marks the highlighted day).
    Lines SpliterTexts() const
    {
        Lines texts;
        for (const OrvaneEngine::GameObjectRef& row : dlg->Spliters())
        {
            // Hidden parts are left out and the rest are read in this fixed order. A row showing
            // both month-day and year would therefore list the month-day first.
            for (const char* part : {"RelativeText", "MonthDayText", "YearText"})
                if (ActiveSelf(row, part))
                {
                    const auto* text = VqGUI::GUICtrl::NamedPartComponent<OrvaneEngine::UI::Text>(
                        OrvaneEngine::TransformRef(row.get_transform()), part);
                    // The highlight is recognised by colour alone: a green component under 0.5 on
                    // RelativeText counts as highlighted, and the other parts are not tested for
                    // it.
                    const bool today = std::string(part) == "RelativeText" && text->get_color().g < 0.5f;
                    texts.push_back(text->get_text() + (today ? "*" : ""));
                }
        }
        return texts;
    }
    AppConnectionLogItem& Row(size_t index) const
    {
        // at() throws on an index past the end, so a missing row fails the test instead of reading
        // outside the list.
        return *dlg->Rows().at(index).GetComponent<AppConnectionLogItem>().GetWrapper();
    }
    // Builds a pointer event at height y that moved by dy since the previous one; a negative dy is
    // a downward move. The horizontal position is fixed, as the pulls tested here are vertical.
    static OrvaneEngine::EventSystems::PointerEventData Pointer(float y, float dy)
    {
        OrvaneEngine::EventSystems::PointerEventData data;
        data.position = OrvaneEngine::Vector2(300.0f, y);
        data.delta = OrvaneEngine::Vector2(0.0f, dy);
        return data;
    }
    void MoveContentTo(float y) const
    {
        // The getter returns a value, so the changed vector has to be written back; x and z keep
        // what they had.
        const OrvaneEngine::TransformRef content(PartObject("LogContent").get_transform());
        OrvaneEngine::Vector3 position = content.get_localPosition();
        position.y = y;
        content.set_localPosition(position);
    }
    std::string Text(const char* part) const { return TextOf(shown, part); }
    // A part of the dialog shown (the prefab's own objects stay on the shelf).
    template<class T>
    T* Part(const char* name) const
    {
        return VqGUI::GUICtrl::NamedPartComponent<T>(OrvaneEngine::TransformRef(shown.get_transform()), name);
    }
    OrvaneEngine::GameObjectRef PartObject(const char* name) const
    {
        return VqGUI::GUICtrl::FindNamedPart(OrvaneEngine::TransformRef(shown.get_transform()), name);
    }

    // Filled by the observer set in SetUp, in sending order. Tests clear it when they want to
    // count only what follows.
    Lines queries;
    // Null until Open has run; the helpers that use it do not check.
    AppConnectionLogDlg* dlg = nullptr;
    OrvaneEngine::GameObjectRef shown;

private:
    std::optional<std::string> m_OldZone;
};

TEST_F(ConnectionLogDlgTest, LocalDaysGroupTheLoginsAndADecemberLoginSeenInJanuaryGetsItsYear)
{
    Open();
    // Opening the dialog alone sends one query for each channel, before any drag.
    EXPECT_EQ(queries, (Lines{"swordsman01/0", "swordsman01/1"}));
    EXPECT_TRUE(dlg->Rows().empty()) << "the rows wait for the reply";
    Arrive({{kNow - kHour / 2}, // 06:30 local today, still yesterday in UTC
            {kNow - 2 * kHour},
            {kNow - kDay, 1, 1},
            {kNow - 3 * kDay},
            {kNow - 16 * kDay}}); // 2026-12-20
    // The first two logins, at 06:30 and 05:00 local time, share one separator, though both fall
    // on 4 January in UTC. "2026" stands before "12-20", so the year has a separator row of its
    // own: within a single row the month-day would have been read first.
    EXPECT_EQ(SpliterTexts(), (Lines{"Today*", "Yesterday", "01-02", "2026", "12-20"}));
    ASSERT_EQ(dlg->Rows().size(), 5u);
    // Only the newest login counts as online; the one at 05:00 today already does not.
    EXPECT_TRUE(Row(0).Online);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_FALSE(Row(i).Online) << i;
    EXPECT_TRUE(ActiveSelf(dlg->Rows()[0], "DevicePhoneOnline"));
    EXPECT_FALSE(ActiveSelf(dlg->Rows()[1], "DevicePhoneOnline"));
    EXPECT_EQ(TextOf(dlg->Rows()[0], "TimeText"), "2027-01-05 06:30");
    // For channel 1 the row shows string 20046 in place of the server name in the record, while
    // the channel 0 row below shows "Orvane-1".
    EXPECT_EQ(TextOf(dlg->Rows()[2], "ServerText"), "«20046»") << "channel 1";
    EXPECT_TRUE(ActiveSelf(dlg->Rows()[2], "DeviceTablet"));
    EXPECT_EQ(TextOf(dlg->Rows()[3], "ServerText"), "Orvane-1");
    EXPECT_FALSE(ActiveSelf(shown, "EmptyPanel"));

    // The separators of a day labelled from the same local today, whatever the UTC date.
    bool relative = false;
    bool highlighted = false;
    // The hour is part of the value on purpose: 3 January 00:00 is 55 hours before it and must
    // still count as two days.
    const Base::DateTimeValue today = Base::DateTimeValue::FromFields(2027, 1, 5, 7);
    EXPECT_EQ(
        AppConnectionLogSpliter::DayText(Base::DateTimeValue::FromFields(2027, 1, 3), today, relative, highlighted),
        "Two days ago");
    EXPECT_TRUE(relative);
    EXPECT_FALSE(highlighted);
    // The first call left relative true, so this one also checks that DayText sets it back to
    // false for a plain date.
    EXPECT_EQ(
        AppConnectionLogSpliter::DayText(Base::DateTimeValue::FromFields(2026, 1, 5), today, relative, highlighted),
        "01-05")
        << "the same day a year before";
    EXPECT_FALSE(relative);
}

TEST_F(ConnectionLogDlgTest, LocationsAreCutAtTheSeparatorAndToTheWidthOfTheirRectangle)
{
    Open();
    struct Case
    {
        const char* location;
        const char* shown;
    };
    // A bar at the very start does not cut, as that would leave nothing to show. The Chinese case
    // has eleven characters and keeps eight, which are 24 bytes of UTF-8, so the cut has to count
    // characters and never split one.
    for (const Case& c :
         {Case{"ABCDEFGHIJ", "ABCDEFGH"}, Case{"ABCDEFGH", "ABCDEFGH"}, Case{"Shanghai|Pudong", "Shanghai"},
          Case{"|Pudong", "|Pudong"}, Case{"上海市浦东新区陆家嘴街", "上海市浦东新区陆"}})
    {
        SCOPED_TRACE(c.location);
        auto& item = *Part<AppConnectionLogItem>("AppConnectionLogItem");
        item.SetData("s", "1.2.3.4", "1799103600", 0, c.location, false, "p", "", 0);
        EXPECT_EQ(TextOf(PartObject("AppConnectionLogItem"), "LocationText"), c.shown);
        // Only the label is shortened; the item keeps the whole location, which the information
        // view can use later.
        EXPECT_EQ(item.Location, c.location);
    }
}

// A record's texts come from the server: they read as the characters they hold, no tag of theirs
// takes effect, and a line of any length is bounded before it reaches its row.
TEST_F(ConnectionLogDlgTest, AHostileRecordShowsItsTextsAsTextWithinABound)
{
    Open();
    const std::string markup = "<color=red><size=80>HACKED";
    // U+200B, the zero-width space, in UTF-8. Placed right after each "<" it stops the text
    // component from recognising a tag, while the reader still sees the same characters.
    const std::string zws = "\xE2\x80\x8B";
    const std::string tags = "<" + zws + "color=red><" + zws + "size=80>HACKED";
    auto& item = *Part<AppConnectionLogItem>("AppConnectionLogItem");
    // Device 1 on channel 0 is the combination for which the model is shown, and channel 0 keeps
    // the record's own server name, so both of these texts are put to the test.
    item.SetData(markup, markup, "1799103600", 1, "<b>" + std::string(24000, 'W'), false, "swordsman01", markup, 0);
    const OrvaneEngine::GameObjectRef row = PartObject("AppConnectionLogItem");
    EXPECT_EQ(TextOf(row, "ServerText"), tags);
    // The eight are "<b>" and five W; the inserted zero-width space takes up none of them.
    EXPECT_EQ(TextOf(row, "LocationText"), "<" + zws + "b>WWWWW") << "cut to the rectangle's eight characters";

    auto* info = Part<AppConnectionLogInformationDlg>("AppConnectionLogInformationDlg");
    ASSERT_NE(info, nullptr);
    info->SetData(item);
    const OrvaneEngine::GameObjectRef view = OrvaneEngine::MonoBehaviourRef(info).get_gameObject();
    EXPECT_EQ(TextOf(view, "ModelText"), tags);
    EXPECT_EQ(TextOf(view, "InfoServer"), tags);
    const std::string address = TextOf(view, "InfoAddress");
    // The line starts with the address, here the markup string with its tags broken up, and the
    // long location comes after it.
    EXPECT_EQ(address.substr(0, tags.size()), tags);
    EXPECT_LE(address.size(), 400u) << "24,000 bytes of location are cut";
    // The bound and the tag handling must both hold for the location: shortening it may not bring
    // back a raw tag.
    EXPECT_EQ(address.find("<b>"), std::string::npos);
}

TEST_F(ConnectionLogDlgTest, TheInformationViewShowsTheModelOnlyForTabletsOnChannelZeroAndLocksThePassport)
{
    Open();
    // The times fall by an hour each, so rows 0, 1 and 2 keep the order given here: a tablet on
    // channel 0, a tablet on channel 1, and device 0 on channel 0.
    Arrive({{kNow - kHour, 0, 1, "Tab8,1"}, {kNow - 2 * kHour, 1, 1, "Tab8,1"}, {kNow - 3 * kHour, 0, 0, "x"}});
    ASSERT_EQ(dlg->Rows().size(), 3u);
    auto* info = Part<AppConnectionLogInformationDlg>("AppConnectionLogInformationDlg");
    ASSERT_NE(info, nullptr);
    const OrvaneEngine::GameObjectRef view = OrvaneEngine::MonoBehaviourRef(info).get_gameObject();
    EXPECT_FALSE(view.get_activeSelf());
    struct Case
    {
        size_t row;
        bool model;
    };
    // Row 1 fails on its channel and row 2 on its device, though both records carry a model.
    // Clicking them one after another also checks that the model row is hidden again after row 0
    // showed it.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}})
    {
        SCOPED_TRACE(c.row);
        Row(c.row).OnClick();
        EXPECT_TRUE(view.get_activeSelf());
        EXPECT_EQ(info->IsModelShown(), c.model);
    }
    // The loop ended on row 2, so row 0 is opened again before its texts are read.
    Row(0).OnClick();
    EXPECT_EQ(TextOf(view, "ModelText"), "Tab8,1") << "no model table: the identifier itself";
    // Arrive gives the records no location, and the address then stands in its place as well.
    EXPECT_EQ(TextOf(view, "InfoAddress"), "10.0.0.7 10.0.0.7");
    EXPECT_EQ(TextOf(view, "InfoPassport"), AppLogic::PassportInfoMgr::TransForShow("swordsman01"));
    // Emptied so that the comparison below sees only what Lockdown causes.
    rig->Log().clear();
    info->Lockdown();
    EXPECT_EQ(rig->Log(), (Lines{"11:swordsman01->10"}));
}

TEST_F(ConnectionLogDlgTest, APullPastTheThresholdReleasedAtTheTopAsksOnceAndShortPullsAskNothing)
{
    Open();
    Arrive({{kNow - kHour}});
    // Drops the two queries sent by Open, so that the list holds only those caused by pulling.
    queries.clear();
    auto begin = Pointer(800.0f, 0.0f);
    dlg->OnBeginDrag(begin);
    EXPECT_EQ(Text("RefreshTipText"), "«20010»");
    auto drag = Pointer(650.0f, -150.0f);
    // The test moves the content itself, standing in for the scroll view. The tip height follows
    // this offset: content at -150 gives a tip of 150.
    MoveContentTo(-150.0f);
    dlg->OnDrag(drag);
    EXPECT_EQ(Text("RefreshTipText"), "«20010»") << "150 is not yet far enough";
    EXPECT_FLOAT_EQ(dlg->TipHeight(), 150.0f);
    // 800 - 620 = 180 below the start of the drag, with a delta of -30.
    drag = Pointer(620.0f, -30.0f);
    dlg->OnDrag(drag);
    EXPECT_EQ(Text("RefreshTipText"), "«20011»") << "180 down and moving down";
    EXPECT_TRUE(dlg->IsReleased());
    // rfind with position 0 tests for a prefix; what follows the string is not compared.
    EXPECT_EQ(Text("RefreshLastUpdateText").rfind("«20012»", 0), 0u);

    // A normalised position of 1 is the top of the list. Setting it moves the content, so the pull
    // of 150 has to be put back afterwards, not before.
    Part<OrvaneEngine::UI::ScrollRect>("LogScroller")->set_verticalNormalizedPosition(1.0f);
    MoveContentTo(-150.0f);
    dlg->OnDrag(drag);
    dlg->OnEndDrag(drag);
    EXPECT_EQ(queries, (Lines{"swordsman01/0", "swordsman01/1"}));
    EXPECT_EQ(Text("RefreshTipText"), "«10060»");
    EXPECT_FLOAT_EQ(dlg->TipHeight(), 150.0f) << "open until the reply";

    // While that refresh is out, another pull asks nothing.
    dlg->OnBeginDrag(begin);
    dlg->OnDrag(drag);
    dlg->OnEndDrag(drag);
    EXPECT_EQ(queries.size(), 2u);

    // The reply redraws and closes the tip; a pull of less than 100 asks nothing.
    Arrive({{kNow - kHour}, {kNow - 60}});
    EXPECT_EQ(VqGUI::Tween::CountRunning(shown), 1) << "the tip closes";
    dlg->SetTipHeight(0.0f);
    dlg->OnBeginDrag(begin);
    // The drag event still says 180 down, but the content has moved by only 80, and the release
    // asks nothing: the pointer's distance alone is not enough.
    MoveContentTo(-80.0f);
    dlg->OnDrag(drag);
    dlg->OnEndDrag(drag);
    EXPECT_EQ(queries.size(), 2u);
    EXPECT_FLOAT_EQ(dlg->TipHeight(), 80.0f);
    EXPECT_EQ(VqGUI::Tween::CountRunning(shown), 1) << "moving back";
}
} // namespace
