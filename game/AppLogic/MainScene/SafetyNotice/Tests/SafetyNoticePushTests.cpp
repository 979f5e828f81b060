// What a push notification does with the notice store over a main scene of probe dialogs:
// the foreground dialogs, the re-bind question, the jumps tapped from the background (also
// before the notice itself has arrived), and the texts each notice type shows.
#include "GameMessages.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeTexts.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::AppMainScene;
using AppLogic::EnumSubDlg;
using AppLogic::MainScene::SafetyNotice::SafetyNotice;
using AppLogic::MainScene::SafetyNotice::SafetyNoticeData;
using AppLogic::MainScene::SafetyNotice::SafetyNoticeType;
using Lines = std::vector<std::string>;
using Result = VqGUI::CommonDlg::EnumCommonDlgResult;

// A string table that shows each id and its arguments: «N»({0}), the two reasons of two
// arguments «N»({0}|{1}).
void FakeNoticeStrings()
{
    for (int id : {10012, 10077, 10079, 30002, 30004, 30005})
        GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
    auto set = [](int id)
    {
        const bool two = id == 30018 || id == 30020;
        GameContent::Config::StrDefConfig::SetStr(id, "«" + std::to_string(id) + (two ? "»({0}|{1})" : "»({0})"));
    };
    for (int id = 30015; id <= 30049; ++id)
        set(id);
    for (int id = 30500; id <= 30516; ++id)
        set(id);
}

std::string PushPayload(int type, const std::string& time, const std::string& text = "alert")
{
    return R"({"Text":")" + text + R"(","SecureNotifyType":")" + std::to_string(type) + R"(","timeStamp":")" + time +
           R"(","passport":"pushed","param":"x"})";
}

NetMsg::SecureNotifyInfo PushedSecurity(int type, uint32_t time)
{
    NetMsg::SecureNotifyInfo info;
    info.type = type;
    info.timeStamp = time;
    info.passport = "passport1";
    info.param = "param";
    return info;
}

class NoticePushTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        rig = std::make_unique<DialogRig>();
        AppMainScene::ShowDlg(EnumSubDlg::AppMain, nullptr, EnumSubDlg::None, false);
        FakeNoticeStrings();
        rig->Log().clear();
    }
    void TearDown() override
    {
        rig.reset();
        GameContent::Config::StrDefConfig::ResetForTests();
        UIHostTest::TearDown();
    }
    // The store as message 106 leaves it: each notice added, one sort, the pending jump.
    void Deliver106(std::initializer_list<NetMsg::SecureNotifyInfo> notices)
    {
        for (const NetMsg::SecureNotifyInfo& info : notices)
            store.AddData(info, false);
        store.SortData();
        store.FlushJumpAction();
    }
    std::unique_ptr<DialogRig> rig;
    CommonDlgRecorder dialogs;
    SafetyNoticeData store;
};

TEST_F(NoticePushTest, ForegroundPushesShowTheAlertOrAskToBindAgain)
{
    struct Case
    {
        int type;
        Lines dialogs;
    };
    const Case cases[] = {
        {1, {}},
        {2, {}},
        {3, {"ok:alert"}},
        {6, {"okcancel:alert/«10077»/«30005»/«30004»"}},
        {9, {"okcancel:alert/«10077»/«30005»/«30004»"}},
        {11, {"okcancel:alert/«10077»/«30005»/«30004»"}},
        {12, {"ok:alert"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        dialogs.lines.clear();
        store.OpenDialg(PushPayload(c.type, "100"));
        EXPECT_EQ(dialogs.lines, c.dialogs);
    }
    // Ok on the question opens the add-passport dialog for the pushed passport, then waits.
    dialogs.lines.clear();
    dialogs.okCancelCallback(Result::Ok);
    EXPECT_EQ(rig->Log(), (Lines{"1:leave", "3:pushed->1"}));
    EXPECT_EQ(dialogs.lines, (Lines{"wait:«10079»/«10012»/20.000000/1.000000"}));
    // Cancel opens nothing.
    rig->Log().clear();
    dialogs.lines.clear();
    store.OpenDialg(PushPayload(11, "100"));
    dialogs.okCancelCallback(Result::Cancel);
    EXPECT_TRUE(rig->Log().empty());
}

TEST_F(NoticePushTest, PayloadsThatAreNoObjectOrHaveNoDecimalTypeAreIgnored)
{
    store.AddData(PushedSecurity(4, 100), true);
    store.SetIsOnLine(true);
    for (const char* payload : {"", "[1]", "\"text\"", "{\"SecureNotifyType\":\"5x\",\"timeStamp\":\"100\"}",
                                "{\"SecureNotifyType\":5,\"timeStamp\":\"100\"}", "{\"timeStamp\":\"100\""})
    {
        SCOPED_TRACE(payload);
        store.OpenDialg(payload);
        store.JumpNoticeInfoDlg(payload);
    }
    EXPECT_TRUE(dialogs.lines.empty());
    EXPECT_TRUE(rig->Log().empty());
    EXPECT_EQ(store.PendingType(), SafetyNoticeType::None);
}

TEST_F(NoticePushTest, ABackgroundPushOpensItsNoticeOrWaitsForIt)
{
    store.AddData(PushedSecurity(17, 300), false);
    store.AddData(PushedSecurity(4, 200), false);
    store.SortData();
    store.SetIsOnLine(true);
    // Push 11 is the server's type 17.
    store.JumpNoticeInfoDlg(PushPayload(11, "300"));
    EXPECT_EQ(rig->Log(), (Lines{"c2:0->1"}));
    EXPECT_EQ(store.PendingType(), SafetyNoticeType::None);

    // Push 6 (type 5) before its notice: pending, then message 106 brings it.
    rig->Log().clear();
    store.JumpNoticeInfoDlg(PushPayload(6, "400"));
    EXPECT_TRUE(rig->Log().empty());
    EXPECT_EQ(store.PendingType(), static_cast<SafetyNoticeType>(5));
    Deliver106({PushedSecurity(3, 400)});
    EXPECT_TRUE(rig->Log().empty()) << "another type at that time is not the notice";
    Deliver106({PushedSecurity(5, 400)});
    const int index = store.GetSafetyIndexByTimeAndType("400", static_cast<SafetyNoticeType>(5));
    ASSERT_GE(index, 0);
    EXPECT_EQ(rig->Log(), (Lines{"c2:" + std::to_string(index) + "->1"}));
    rig->Log().clear();
    Deliver106({});
    EXPECT_TRUE(rig->Log().empty()) << "opened once";
}

TEST_F(NoticePushTest, AJumpWhileOfflineWaitsForTheSignIn)
{
    store.AddData(PushedSecurity(4, 200), true);
    store.JumpNoticeInfoDlg(PushPayload(5, "200"));
    EXPECT_TRUE(rig->Log().empty());
    store.FlushJumpAction();
    EXPECT_EQ(rig->Log(), (Lines{"c2:0->1"}));

    // The exceptional-address login runs at the stored-login start, or now when online.
    SafetyNoticeData offline;
    rig->Log().clear();
    offline.JumpNoticeInfoDlg(PushPayload(12, "1"));
    EXPECT_TRUE(rig->Log().empty());
    EXPECT_TRUE(offline.HasPendingJumpAction());
    offline.AutoLogJumpAction();
    EXPECT_EQ(rig->Log().front(), "1:leave");
    EXPECT_EQ(rig->Log().at(1), "10:->13");
    EXPECT_FALSE(offline.HasPendingJumpAction());
    // A second jump drops a deferred one.
    SafetyNoticeData other;
    other.JumpNoticeInfoDlg(PushPayload(12, "1"));
    other.JumpNoticeInfoDlg(PushPayload(3, "1"));
    EXPECT_FALSE(other.HasPendingJumpAction());
}

TEST_F(NoticePushTest, EachTypeShowsItsTitlesHeaderReasonAndButton)
{
    struct Case
    {
        int type;
        const char* rowTitle;
        const char* rowReason;
        const char* detailTitle;
        const char* header;
        const char* detailReason;
        bool alternative;
    };
    // P stands for the masked "passport1".
    const std::string p = AppLogic::PassportInfoMgr::TransForShow("passport1");
    const Case cases[] = {
        {1, "«30046»()", "«30018»(P|param)", "«30017»({0})", "«30038»({0})", "«30018»(|param)", false},
        {2, "«30047»()", "«30022»(P)", "«30021»({0})", "«30038»({0})", "«30022»()", false},
        {5, "«30047»()", "«30025»(param)", "«30021»({0})", "«30038»({0})", "«30025»()", false},
        {8, "«30049»()", "«30028»(P)", "«30039»({0})", "«30038»({0})", "«30028»()", false},
        {10, "«30045»()", "«30016»(param)", "«30015»({0})", "«30035»({0})", "«30016»(param)", true},
        {12, "«30046»()", "«30020»(P|param)", "«30019»({0})", "«30038»({0})", "«30020»(|param)", false},
        {16, "«30048»()", "«30034»(P)", "«30029»({0})", "«30038»({0})", "«30034»()", false},
        {17, "«30046»()", "«30020»(P|param)", "«30019»({0})", "«30038»({0})", "«30020»(|param)", false},
        {18, "«30510»()", "«30500»(P)", "«30510»({0})", "«30038»({0})", "«30500»(P)", false},
        {24, "«30510»()", "«30506»(P)", "«30510»({0})", "«30511»({0})", "«30506»(P)", false},
        {27, "«30510»()", "«30509»(P)", "«30510»({0})", "«30038»({0})", "«30509»(P)", false},
    };
    auto withP = [&p](std::string text)
    {
        if (const size_t at = text.find("(P"); at != std::string::npos)
            text.replace(at + 1, 1, p);
        return text;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        SafetyNotice notice;
        notice.NotifyType = c.type;
        notice.Passport = "passport1";
        notice.Param = "param";
        const auto texts = AppLogic::MainScene::SafetyNotice::TextsOfSecurityNotice(notice, false);
        ASSERT_TRUE(texts.has_value());
        EXPECT_EQ(texts->rowTitle, c.rowTitle);
        EXPECT_EQ(texts->rowReason, withP(c.rowReason));
        EXPECT_EQ(texts->detailTitle, c.detailTitle);
        EXPECT_EQ(texts->detailHeader, c.header);
        EXPECT_EQ(texts->detailReason, withP(c.detailReason));
        EXPECT_EQ(texts->alternativeButton, c.alternative);
    }
    // Read rows of types 1 to 17 have their own title; the others share it.
    SafetyNotice notice;
    for (const auto& [type, read] :
         {std::pair{1, "«30041»()"}, {9, "«30043»()"}, {10, "«30040»()"}, {17, "«30041»()"}, {20, "«30510»()"}})
    {
        notice.NotifyType = type;
        EXPECT_EQ(AppLogic::MainScene::SafetyNotice::TextsOfSecurityNotice(notice, true)->rowTitle, read) << type;
    }
    for (int outside : {0, 28, -1})
    {
        notice.NotifyType = outside;
        EXPECT_FALSE(AppLogic::MainScene::SafetyNotice::TextsOfSecurityNotice(notice, false).has_value()) << outside;
    }
}
} // namespace
