// The points screens over the application manager's points: the mall asks for page 1 when it
// opens and for the next page only near the end of what it holds, one request at a time and
// never past the last page; a balance change refreshes it; the balance dialog shows the
// balance and no records and opens the mall.
#include "GameMessages.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/AppLogic/MainScene/Integral/MsgIntegral.h"
#include "game/AppLogic/MainScene/ScoreMall/GUIScoreMall.h"
#include "game/AppLogic/MainScene/ScoreMall/GUIVqScore.h"
#include "game/AppLogic/MainScene/ScoreMall/ScoreMallCells.h"
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

// Listeners of the event bus that earlier tests' dialogs left are dropped.
void ResetScoreMallEventsForTests();

namespace
{
using namespace AppLogic::MainScene;
using Integral::MsgIntegral;
using ScoreMall::GUIScoreMall;
using ScoreMall::GUIVqScore;

// Runs the points dialogs against real points data, with outgoing shop queries recorded instead of
// answered; a test plays the server by calling ArrivePage.
class ScoreMallScreenTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        // Done before the test as well as after it, so listeners left by other tests' dialogs do
        // not react to this test's messages.
        ResetScoreMallEventsForTests();
        ScoreMall::RegisterScoreMallClasses(GameScriptImage());
        rig = std::make_unique<DialogRig>();
        // The manager takes ownership of the data; points is a plain pointer into it for the tests
        // to read and set.
        Singleton<AppLogic::AppManager>::Get()->AdoptPointsForTests(std::make_unique<Integral::IntegralData>());
        points = Singleton<AppLogic::AppManager>::Get()->Points();
        MsgIntegral::SetSendHookForTests(
            [this](int16_t id, const IExtensible& message)
            {
                // The hook sees other messages too, and the cast below is valid only for this id.
                if (id != MsgIntegral::kShopQueryId)
                    return;
                const auto& query = static_cast<const NetMsg::MsgQueryIntegralShopItemC2S&>(message);
                queries.emplace_back(query.pageIndex, query.countPerPage);
            });
        // Drops what the setup logged, so a test can compare the whole log with what it caused
        // itself.
        rig->Log().clear();
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it goes first, before anything it could reach is torn
        // down.
        MsgIntegral::SetSendHookForTests(nullptr);
        rig.reset();
        Singleton<AppLogic::AppManager>::Release();
        ResetScoreMallEventsForTests();
        GuiKitHost::TearDown();
    }

    // The object names are those the dialog and its rows look up, so they must change together
    // with the code.
    GUIScoreMall& BuildMall()
    {
        Build("Canvas: Canvas\n"
              "  Mall: size=750x1334\n"
              "    ScoreText: Text\n"
              "    ListPanel:\n"
              "      MallScroller: ScrollRect size=750x1000\n"
              "        Content: size=750x1000\n"
              "      ScoreMallItemCellView: Button size=750x228\n"
              "        ItemId: Text\n        Price: Text\n        Stock: Text\n"
              "    DetailPanel: -inactive\n"
              "      DetailIdText: Text\n      DetailPriceText: Text\n");
        const OrvaneEngine::RectTransformRef content = Rect("Content");
        // Anchors and pivot at the top edge: the content stretches over the view's width and grows
        // downwards from the top, as the scroll positions in these tests assume.
        content.set_anchorMin(OrvaneEngine::Vector2(0.0f, 1.0f));
        content.set_anchorMax(OrvaneEngine::Vector2(1.0f, 1.0f));
        content.set_pivot(OrvaneEngine::Vector2(0.5f, 1.0f));
        Get<OrvaneEngine::UI::ScrollRect>("MallScroller").set_content(content);
        AttachKit<VqGUI::Scroller::RecyclingScroller>("MallScroller");
        AttachKit<ScoreMall::ScoreMallItemCellView>("ScoreMallItemCellView");
        // Attached last, because the dialog binds its parts once and needs the scroller and the
        // row to be there already.
        return AttachKit<GUIScoreMall>("Mall");
    }
    // A mall page as the server sends it: ids first..first+count-1, announced as message 113.
    static void ArrivePage(int page, int totalPage, int first, int count)
    {
        auto reply = std::make_shared<NetMsg::MsgQueryIntegralShopItemS2C>();
        reply->pageIndex = page;
        reply->totalPage = totalPage;
        for (int i = 0; i < count; ++i)
        {
            auto item = std::make_shared<NetMsg::IntegralShopItem>();
            item->idItem = first + i;
            item->integral = 100 * (first + i);
            item->remainCount = 3;
            reply->items.push_back(item);
        }
        MsgIntegral::HandleShopItems(reply);
    }
    VqGUI::Scroller::RecyclingScroller& Scroller() { return Get<VqGUI::Scroller::RecyclingScroller>("MallScroller"); }

    std::unique_ptr<DialogRig> rig;
    Integral::IntegralData* points = nullptr;
    // Page and page size of each shop query, in the order sent.
    std::vector<std::pair<int, int>> queries;
};

TEST_F(ScoreMallScreenTest, PageTwoIsAskedForOnlyWhenTheServerHasIt)
{
    GUIScoreMall& mall = BuildMall();
    // Each opening starts at page 1 again; the goods of earlier openings are kept by id.
    for (const int totalPage : {1, 2, 5})
    {
        SCOPED_TRACE(totalPage);
        queries.clear();
        // The second round left a request for page 2 unanswered; the opening in the third round
        // asks for page 1 regardless.
        mall.Init(nullptr, false);
        ASSERT_EQ(queries, (std::vector<std::pair<int, int>>{{1, 6}})) << "page 1 of 6 at the opening";
        EXPECT_TRUE(mall.IsQuerying());
        ArrivePage(1, totalPage, 1, 6);
        EXPECT_FALSE(mall.IsQuerying());
        EXPECT_EQ(mall.CurrentPage(), 1);
        // Still 6 in later rounds, since the same ids 1 to 6 arrive again.
        EXPECT_EQ(Scroller().get_NumberOfCells(), 6);
        // Six goods put the threshold at (6 - 6) × 228 = 0, so even position 0 is near enough to
        // the end; only the page total decides whether a request follows.
        mall.ScrollerScrolled(0.0f);
        if (totalPage >= 2)
            EXPECT_EQ(queries.back(), (std::pair<int, int>{2, 6}));
        else
            EXPECT_EQ(queries.size(), 1u);
    }
}

TEST_F(ScoreMallScreenTest, PageThreeWaitsForTheEndOfTwelveGoodsAndOneRequestAtATime)
{
    GUIScoreMall& mall = BuildMall();
    mall.Init(nullptr, false);
    ArrivePage(1, 4, 1, 6);
    // Asks for page 2, as the threshold is 0 with six goods; the next scroll finds that request
    // pending and sends nothing.
    mall.ScrollerScrolled(10.0f);
    mall.ScrollerScrolled(20.0f);
    EXPECT_EQ(queries.size(), 2u) << "page 2 is in flight: no second request";
    ArrivePage(2, 4, 7, 6);
    EXPECT_EQ(mall.CurrentPage(), 2);
    ASSERT_EQ(points->ShopItems().size(), 12u);
    // One unit short of the threshold for twelve goods. The scroller has no spacing here, so a row
    // counts for exactly 228.
    mall.ScrollerScrolled(1367.0f);
    EXPECT_EQ(queries.size(), 2u);
    mall.ScrollerScrolled(1368.0f); // 6 × 228
    EXPECT_EQ(queries.back(), (std::pair<int, int>{3, 6}));
    // A lost page blocks paging until the next opening.
    mall.ScrollerScrolled(5000.0f);
    EXPECT_EQ(queries.size(), 3u);
    mall.Init(nullptr, false);
    EXPECT_EQ(queries.back(), (std::pair<int, int>{1, 6}));
    // Back to 0, as the opening resets the page and no reply has come; the page 2 reached before
    // is forgotten.
    EXPECT_EQ(mall.CurrentPage(), 0);
}

TEST_F(ScoreMallScreenTest, ABalanceChangeRefreshesTheMallAndARowOpensItsDetail)
{
    GUIScoreMall& mall = BuildMall();
    // Set before the opening, so the text comes from Init and not from a balance message.
    points->SetTotal(1200);
    mall.Init(nullptr, false);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("ScoreText").get_text(), "1200");
    auto change = std::make_shared<NetMsg::MsgIntegralChange>();
    change->actionType = 1;
    change->integral = -30;
    change->totalIntegral = 1170;
    // The text follows the new total, 1170, through the dialog's listener, while LastChange keeps
    // the size of the change without its sign: 30 for -30.
    MsgIntegral::HandleChange(change);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("ScoreText").get_text(), "1170");
    EXPECT_EQ(points->LastChange(), 30);

    ArrivePage(1, 1, 7, 2);
    // The page holds ids 7 and 8, so data index 1 is id 8 at price 800. Both rows fit the
    // 1000-high view, at 2 × 228 = 456, so the row exists without scrolling.
    auto* row = dynamic_cast<ScoreMall::ScoreMallItemCellView*>(Scroller().GetCellViewAtDataIndex(1));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Item().itemId, 8);
    // Goes the full way of a tap: the row calls itemSelected, which GetCellView pointed at
    // OnItemSelected, and that fills the detail and swaps the panels.
    row->OnClicked();
    EXPECT_FALSE(Shown("ListPanel"));
    EXPECT_TRUE(Shown("DetailPanel"));
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("DetailIdText").get_text(), "8");
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("DetailPriceText").get_text(), "800");
    mall.CloseDetailPanel();
    EXPECT_TRUE(Shown("ListPanel"));
    EXPECT_FALSE(Shown("DetailPanel"));
}

TEST_F(ScoreMallScreenTest, TheBalanceDialogShowsTheBalanceAnEmptyListAndOpensTheMall)
{
    Build("Canvas: Canvas\n"
          "  Score: size=750x1334\n"
          "    ScoreText: Text\n"
          "    ScoreScroller: ScrollRect size=750x1000\n"
          "      ScoreContent: size=750x1000\n"
          "    ScoreInfoListItemCellView: size=750x122\n");
    Get<OrvaneEngine::UI::ScrollRect>("ScoreScroller").set_content(Rect("ScoreContent"));
    AttachKit<VqGUI::Scroller::RecyclingScroller>("ScoreScroller");
    AttachKit<ScoreMall::ScoreInfoListItemCellView>("ScoreInfoListItemCellView");
    GUIVqScore& score = AttachKit<GUIVqScore>("Score");
    points->SetTotal(1200);
    // Init only marks the list for a reload on the next update, which the LateUpdate below stands
    // in for.
    score.Init(nullptr, false);
    // The scroller's late update, without the dialog's frame (which reads the input).
    Get<VqGUI::Scroller::RecyclingScroller>("ScoreScroller").LateUpdate();
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("ScoreText").get_text(), "1200");
    EXPECT_EQ(Get<VqGUI::Scroller::RecyclingScroller>("ScoreScroller").get_NumberOfCells(), 0);
    auto change = std::make_shared<NetMsg::MsgIntegralChange>();
    change->actionType = 1;
    change->integral = 5;
    change->totalIntegral = 1205;
    MsgIntegral::HandleChange(change);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("ScoreText").get_text(), "1205");
    score.ShowScoreMall();
    // The log holds this one entry: dialog 7, the mall, opened from dialog 8, the balance.
    EXPECT_EQ(rig->Log(), (std::vector<std::string>{"c7:->8"}));
}
// A points record's description comes from the server: it reads as the characters it holds,
// bounded however long.
TEST_F(ScoreMallScreenTest, ARecordsDescriptionShowsAsTextWithinABound)
{
    Build("Canvas: Canvas\n"
          "  Cell: size=750x122\n"
          "    Description: Text\n    Time: Text\n    Points: Text\n");
    auto& cell = AttachKit<ScoreMall::ScoreInfoListItemCellView>("Cell");
    // Markup at the front checks the tags, and the long tail makes over 24000 bytes to check the
    // bound.
    cell.SetData({"<color=red><size=80>HACKED" + std::string(24000, 'W'), "1750000000", 5});
    const std::string shown = Get<OrvaneEngine::UI::Text>("Description").get_text();
    // The bytes E2 80 8B are a zero-width space, which after each < keeps the tag from being read
    // as markup. The prefix is 27 bytes: 4 + 10 + 4 + 8 + 1. The literal is split because a hex
    // escape would take the c of color as a further digit.
    EXPECT_EQ(shown.substr(0, 27), "<\xE2\x80\x8B"
                                   "color=red><\xE2\x80\x8B"
                                   "size=80>H");
    // The size is in bytes, so the inserted spaces count three each towards the 600.
    EXPECT_LE(shown.size(), 600u);
}
} // namespace
