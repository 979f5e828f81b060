// The market dialog against the bridge recorder: the request stages of a search and of a page
// turn, the page-turn drag, the favourites strip, and the booth page with its item cells.
#include "GameMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/Market/BoothData.h"
#include "game/Global/Singleton.h"
#include "game/Network/StringEncodingConvert.h"
#include "game/VqGUI/GUICtrl/DragGestureDetector.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/Market/BoothPage.h"
#include "game/VqGUI/Market/GUIBoothDlg.h"
#include "game/VqGUI/Market/MarketScripts.h"
#include "game/VqGUI/Market/Testing/MarketTestEvents.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/Testing/BridgeRecorder.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace
{
using namespace GameWindowTesting;
using namespace MarketTesting;
using GameLogic::Market::BoothData;
using GameLogic::Market::GUIBoothDlg;
using GameLogic::Market::GUIBoothPanel;
using GameLogic::Market::GUIMarketBoothResultPanelCellView;
using GameLogic::Market::MarketBoothStandItemCellView;
using GameLogic::Market::MarketPlayerSellItemCellView;
using Page = GUIMarketBoothResultPanelCellView;

// Runs the market dialog on window trees built from text outlines and plays the game server by
// broadcasting booth records, then compares the requests caught by the bridge recorder and what
// the pages show. SetUp builds the prefabs before the dialog, and many tests go on from OpenOn,
// which leaves the panel idle with three booths filled and the request log empty. NameReply moves
// the request stages on, ItemReply fills a booth, and Drag and Hold call the panel's drag
// callbacks directly. The favourites and the swipe-tip flag are static and outlive the dialog, so
// they are cleared both before and after each test.
constexpr float kWidth = 700.0f;
// The actions of the booth requests. The next and previous queries name the booth they start from,
// so {115,0} asks for the first booth and {115,1} for the one after booth 1. Action 118 takes the
// place of 114 when the booth searched for is already on show.
constexpr uint32_t kQueryByNumber = 114, kRefreshByNumber = 118, kQueryPrevious = 148, kQueryNext = 115;

// One 1009 request as the tests compare them: its action and its booth number.
struct Request
{
    uint32_t action;
    uint32_t number;
    bool operator==(const Request&) const = default;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Request. A
// failed comparison then prints {115,1} instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Request& r)
{
    return out << "{" << r.action << "," << r.number << "}";
}
using Requests = std::vector<Request>;

// The fixture around one dialog, with a pointer, a hero's purse and a bridge that the tests steer
// or read. The dialog lasts for the whole test, so opening it a second time meets the same panel
// with whatever Leave did not reset.
class MarketTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        SetManagerPtrInContext(ManagerContext::kInputManager, ObjectTransferTesting::Produce<InputManager>());
        VqGUI::GUICtrl::SetPointerForTests(&pointer);
        // The classes have to be registered before BuildPrefabs and BuildDialog attach scripts of
        // these types to their objects.
        RegisterGUIKitClasses(GameScriptImage());
        GameLogic::Market::RegisterMarketGuiClasses(GameScriptImage());
        BoothData::ResetFavoritesForTests();
        Page::swipeTipShown = false;
        hero = std::make_unique<TestHero>();
        bridge = std::make_unique<BridgeRecorder>();
        // Text 20055 takes two arguments, the lowest and highest booth number, which is why the
        // range tip ends in "(1,98)"; the other three take none.
        strings->Set(20055, 2).Set(20052).Set(20053).Set(20054);
        // The screen has the size of the canvas built below, so a pointer move of 25 pixels is
        // also a move of 25 canvas units.
        SetScreen(750, 1334);
        BuildPrefabs();
        BuildDialog();
    }
    void TearDown() override
    {
        bridge.reset();
        hero.reset();
        BoothData::ResetFavoritesForTests();
        Page::swipeTipShown = false;
        // The pointer is a member of the fixture; without this the input code would keep an
        // address into a destroyed object.
        VqGUI::GUICtrl::SetPointerForTests(nullptr);
        GameWindowHost::TearDown();
    }
    // With the anchors in opposite corners and no extra size, the rect takes its parent's size
    // whatever size the outline gave it. A later move of an anchor to 0.1 is then exactly a tenth
    // of the parent.
    static void Stretch(const OrvaneEngine::RectTransformRef& rect)
    {
        rect.set_anchorMin(OrvaneEngine::Vector2(0.0f, 0.0f));
        rect.set_anchorMax(OrvaneEngine::Vector2(1.0f, 1.0f));
        rect.set_sizeDelta(OrvaneEngine::Vector2(0.0f, 0.0f));
    }
    void BuildPrefabs()
    {
        Build("SellCell: size=300x120\n"
              "  First: Image\n"
              "  ItemName: Text\n"
              "  EIcon: Image\n"
              "  MIcon: Image\n"
              "  Price: Text\n"
              "  ItemGrid: size=100x100\n");
        // The item grid's script is attached before the cell's, because the cell's itemGrid field
        // takes its address.
        AttachGame<VqGUI::ItemGui::WndItemGrid>("ItemGrid", [](VqGUI::ItemGui::WndItemGrid&) {});
        AttachGame<MarketPlayerSellItemCellView>("SellCell",
                                                 [&](MarketPlayerSellItemCellView& c)
                                                 {
                                                     c.itemGrid = &Get<VqGUI::ItemGui::WndItemGrid>("ItemGrid");
                                                     c.firstPart = &Get<OrvaneEngine::UI::Image>("First");
                                                     c.nameLabel = &Get<OrvaneEngine::UI::Text>("ItemName");
                                                     c.emoneyIcon = &Get<OrvaneEngine::UI::Image>("EIcon");
                                                     c.moneyIcon = &Get<OrvaneEngine::UI::Image>("MIcon");
                                                     c.priceLabel = &Get<OrvaneEngine::UI::Text>("Price");
                                                 });
        prefabs->Put(Page::kItemCellPrefab, Handle("SellCell"));
        // The owner menu starts hidden, and its 200x100 size is what the menu test measures its
        // taps against.
        Build("PageRoot: size=700x900\n"
              "  OwnerMenu: Image size=200x100 -inactive\n"
              "  Content: Image\n"
              "    Number: Text\n"
              "    Owner: Text\n"
              "    Viewport: Image size=700x700\n"
              "      Grid: GridLayoutGroup\n"
              "    Off1: Image\n"
              "    Off2: Image\n"
              "    On1: Image\n"
              "    On2: Image\n"
              "  Placeholder: Image\n"
              "  NotFound: Image\n"
              "    NotFoundNumber: Text\n");
        AttachGame<Page>("PageRoot",
                         [&](Page& p)
                         {
                             p.ownerMenu = &Get<OrvaneEngine::UI::Image>("OwnerMenu");
                             p.content = &Get<OrvaneEngine::UI::Image>("Content");
                             p.placeholder = &Get<OrvaneEngine::UI::Image>("Placeholder");
                             p.numberLabel = &Get<OrvaneEngine::UI::Text>("Number");
                             p.itemGrid = &Get<OrvaneEngine::UI::GridLayoutGroup>("Grid");
                             p.viewport = &Get<OrvaneEngine::UI::Image>("Viewport");
                             p.ownerLabel = &Get<OrvaneEngine::UI::Text>("Owner");
                             p.notFavorite1 = &Get<OrvaneEngine::UI::Image>("Off1");
                             p.notFavorite2 = &Get<OrvaneEngine::UI::Image>("Off2");
                             p.favorite1 = &Get<OrvaneEngine::UI::Image>("On1");
                             p.favorite2 = &Get<OrvaneEngine::UI::Image>("On2");
                             p.notFound = &Get<OrvaneEngine::UI::Image>("NotFound");
                             p.notFoundLabel = &Get<OrvaneEngine::UI::Text>("NotFoundNumber");
                         });
        prefabs->Put(GUIBoothPanel::kPagePrefab, Handle("PageRoot"));
    }
    void BuildDialog()
    {
        // Indentation gives the parent. The page area is 700 wide to agree with kWidth, from which
        // the drag distances are worked out.
        Build("Canvas: Canvas size=750x1334\n"
              "  Market: size=700x1000\n"
              "    Panel: size=700x1000\n"
              "      Booths: Image size=700x1000\n"
              "        PageArea: Image size=700x1000\n"
              "        Strip: Image size=700x100\n"
              "          FavScroller: ScrollRect size=700x100\n"
              "            FavContent: size=700x100\n"
              "          FavCell: Button size=120x100\n"
              "            FavText: Text\n"
              "      Change: -inactive\n"
              "        Input: Image InputField size=200x60\n"
              "          InputText: Text\n"
              "      Detector: size=700x1000\n");
        for (const char* name : {"Panel", "Booths", "PageArea", "Strip", "FavScroller", "Detector"})
            Stretch(Rect(name));
        // The content hangs from the left edge, spans the full height and has its pivot on the
        // left, so the strip's row grows to the right from x 0.
        const OrvaneEngine::RectTransformRef content = Rect("FavContent");
        content.set_anchorMin(OrvaneEngine::Vector2(0.0f, 0.0f));
        content.set_anchorMax(OrvaneEngine::Vector2(0.0f, 1.0f));
        content.set_pivot(OrvaneEngine::Vector2(0.0f, 0.5f));
        Get<OrvaneEngine::UI::ScrollRect>("FavScroller").set_content(content);
        Get<OrvaneEngine::UI::InputField>("Input").set_textComponent(&Get<OrvaneEngine::UI::Text>("InputText"));
        AttachGame<VqGUI::Scroller::RecyclingScroller>("FavScroller");
        AttachGame<MarketBoothStandItemCellView>("FavCell", [&](MarketBoothStandItemCellView& c)
                                                 { c.numberLabel = &Get<OrvaneEngine::UI::Text>("FavText"); });
        AttachGame<VqGUI::GUICtrl::DragGestureDetector>("Detector");
        // The panel comes after the scroller, the cell and the detector, whose addresses its
        // fields take, and the dialog comes last for the same reason.
        AttachGame<GUIBoothPanel>("Panel",
                                  [&](GUIBoothPanel& p)
                                  {
                                      p.favoriteScroller = &Get<VqGUI::Scroller::RecyclingScroller>("FavScroller");
                                      p.favoriteStrip = &Get<OrvaneEngine::UI::Image>("Strip");
                                      p.favoriteCellTemplate = &Get<MarketBoothStandItemCellView>("FavCell");
                                      p.boothPanel = &Get<OrvaneEngine::UI::Image>("Booths");
                                      // The search panel is wired to the Input object and not to
                                      // its parent Change, so Shown("Input") is what tells whether
                                      // the search is open.
                                      p.changePanel = &Get<OrvaneEngine::UI::InputField>("Input");
                                      p.numberInput = &Get<OrvaneEngine::UI::InputField>("Input");
                                      p.pageArea = &Get<OrvaneEngine::UI::Image>("PageArea");
                                      p.dragDetector = &Get<VqGUI::GUICtrl::DragGestureDetector>("Detector");
                                  });
        AttachGame<GUIBoothDlg>("Market", [&](GUIBoothDlg& d) { d.panel = &Get<GUIBoothPanel>("Panel"); });
    }
    GUIBoothPanel& Panel() { return Get<GUIBoothPanel>("Panel"); }
    GUIBoothDlg& Dialog() { return Get<GUIBoothDlg>("Market"); }
    // The booths are kept in the hero's data and not in the panel, so a test can check what was
    // stored apart from what a page draws.
    static BoothData& Booths() { return Singleton<GameLogic::GameManager>::Instance()->GetHeroData().m_BoothData; }

    // Counts messages of the item type only, in the order they were sent; the name message of
    // CheckPlayerInfo, for one, does not appear here.
    Requests Sent() const
    {
        Requests requests;
        for (const auto& m : bridge->Sent<CppMsg::CppMsgItem>())
            requests.push_back({m->usAction, m->dwData});
        return requests;
    }
    void ClearSent()
    {
        // The old recorder is destroyed before the new one is made. Assigning over it directly
        // would build the new one first and run the old one's destructor afterwards, with both
        // alive for a moment.
        bridge.reset();
        bridge = std::make_unique<BridgeRecorder>();
    }
    // The game server's booth-name record: booth number (0: none) and the owner's name.
    static void NameReply(uint32_t number, const std::string& owner = "") { BroadcastBoothName(number, owner); }
    // One item record of a booth: money price, or emoney price when inEmoney.
    static void ItemReply(uint32_t booth, uint32_t itemId, uint32_t price, bool inEmoney = false)
    {
        BroadcastBoothItem(booth, itemId, price, inEmoney);
    }
    // Opens the market on booth `number` with both neighbours answered.
    void OpenOn(uint32_t number)
    {
        // Without init strings the panel asks for the first booth and takes whatever number the
        // reply carries as the current one, so any booth can be opened without a search. The
        // replies must come as current, next, previous, the order of the requests. A number from 2
        // to 97 keeps both neighbours within the booths; for 1 the previous reply would be 0,
        // which means no booth.
        Dialog().Init(nullptr, false);
        NameReply(number, "Owner" + std::to_string(number));
        NameReply(number + 1, "Next");
        NameReply(number - 1, "Prev");
        ClearSent();
    }
    // A drag of the front page by dx in steps, then its release and the spring frames.
    void Drag(float dx)
    {
        GUIBoothPanel& panel = Panel();
        panel.DragBegin();
        const int steps = 4;
        panel.DragChangePageEventCallback(OrvaneEngine::Vector2(0.0f, 0.0f));
        // The distance arrives in four equal parts. A drag of 0.06 is 42 units in steps of 10.5,
        // so it stands at 31.5 after the third and passes 35, a twentieth of the width, only on
        // the fourth.
        for (int i = 0; i < steps; ++i)
            panel.DragChangePageEventCallback(OrvaneEngine::Vector2(dx / steps, 0.0f));
        panel.DragChangePageFinishEventCallback();
        // The cap of 200 frames makes a spring that does not settle end in a failed check instead
        // of an endless test.
        for (int i = 0; i < 200 && panel.IsAnimating(); ++i)
            panel.Update();
    }
    // A drag of the front page by dx in one step, the finger still down.
    void Hold(float dx)
    {
        // The finish callback is left out on purpose, so the panel keeps following and the offset
        // can be read or pushed further.
        GUIBoothPanel& panel = Panel();
        panel.DragBegin();
        panel.DragChangePageEventCallback(OrvaneEngine::Vector2(0.0f, 0.0f));
        panel.DragChangePageEventCallback(OrvaneEngine::Vector2(dx, 0.0f));
    }
    std::vector<std::string> ShownCellNames(Page& page)
    {
        std::vector<std::string> names;
        // Hidden cells are left out, so cells a page may keep from a fuller booth do not count as
        // items. Each entry reads name:price.
        for (const auto& part : page.cells)
            if (auto* cell = VqGUI::ItemGui::LivePart<MarketPlayerSellItemCellView>(part))
                if (VqGUI::ItemGui::IsOwnShown(cell))
                    names.push_back(VqGUI::ItemGui::PartText(cell->nameLabel) + ":" +
                                    VqGUI::ItemGui::PartText(cell->priceLabel));
        return names;
    }

    VqGUI::GUICtrl::ScriptedPointer pointer;
    std::unique_ptr<TestHero> hero;
    std::unique_ptr<BridgeRecorder> bridge;
};

TEST_F(MarketTest, OpeningWithoutInitStringsAsksForTheFirstBoothThenItsNextAndPreviousInTurn)
{
    Dialog().Init(nullptr, false);
    EXPECT_EQ(Sent(), (Requests{{kQueryNext, 0}}));
    NameReply(1, "Aria");
    EXPECT_EQ(Sent(), (Requests{{kQueryNext, 0}, {kQueryNext, 1}}));
    // Stage 2 is the wait for the next booth's reply; a turn starts the wait for the current booth
    // at stage 1, and 0 is idle.
    EXPECT_EQ(Panel().RequestStage(), 2);
    NameReply(2, "Bo");
    EXPECT_EQ(Sent(), (Requests{{kQueryNext, 0}, {kQueryNext, 1}, {kQueryPrevious, 1}}));
    // The booth before 1 is the last one, 98. The panel does not work the neighbour out itself but
    // stores the number the reply brings.
    NameReply(98, "Last");
    EXPECT_EQ(Panel().RequestStage(), 0);
    EXPECT_EQ(Booths().currentSlot->GetName(), "Aria");
    EXPECT_EQ(Booths().nextSlot->GetID(), 2u);
    EXPECT_EQ(Booths().previousSlot->GetID(), 98u);
    // Idle: a further reply is ignored and asks nothing.
    NameReply(40, "Stray");
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Booths().currentSlot->GetID(), 1u);
    EXPECT_EQ(Page::swipeTipShown, false);
    EXPECT_EQ(Panel().FrontPage()->get_BoothIDText(), "1");
}

TEST_F(MarketTest, AnInitStringWithTheKeywordOpensAtItsBooth)
{
    struct Case
    {
        std::vector<std::string> strings;
        uint32_t number;
    };
    // The keyword matches in either case and words after the number are ignored. Another keyword,
    // a missing or unreadable number and an empty list all give 0, which stands for no booth asked
    // for.
    const Case cases[] = {{{"booth 12"}, 12}, {{"BOOTH 7 x"}, 7}, {{"booth x"}, 0},
                          {{"shop 12"}, 0},   {{"booth"}, 0},     {{}, 0}};
    for (const Case& c : cases)
    {
        CppMsg::CppMsgStrInfo info;
        info.infos = c.strings;
        EXPECT_EQ(GUIBoothDlg::InitBoothNumber(&info), c.number) << (c.strings.empty() ? "" : c.strings[0]);
    }
    CppMsg::CppMsgStrInfo info;
    info.infos = {"booth 12"};
    Dialog().Init(&info, false);
    EXPECT_EQ(Sent(), (Requests{{kQueryByNumber, 12}}));
}

TEST_F(MarketTest, ASearchOutsideTheBoothsShowsTheRangeTipAndKeepsTheSearchOpen)
{
    OpenOn(5);
    // The texts cover a number below the range, one above it, an empty field, letters and a
    // negative number; all five lead to the same tip.
    for (const char* text : {"0", "120", "", "ab", "-3"})
    {
        Panel().ShowChangePanel();
        // Emptied for each text, so the comparison below also proves that the tip came exactly
        // once.
        dialogs->lines.clear();
        Panel().set_BoothIdSearchTarget(text);
        Panel().ChangeBoothFromInput();
        EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"tip:" + FakeText(20055, 0) + "(1,98)"})) << text;
        EXPECT_TRUE(Shown("Input")) << text;
    }
    EXPECT_EQ(Sent(), Requests{});
    // The upper bound belongs to the range: 98 is sent and closes the search, where 120 was
    // refused.
    Panel().set_BoothIdSearchTarget("98");
    Panel().ChangeBoothFromInput();
    EXPECT_EQ(Sent(), (Requests{{kQueryByNumber, 98}}));
    EXPECT_FALSE(Shown("Input"));
    // A name reply for another booth during the search is ignored; the searched one is taken.
    NameReply(97, "Other");
    // Booth 5 stays in the current slot until the searched booth answers, so a stray reply cannot
    // replace what is on show.
    EXPECT_EQ(Booths().currentSlot->GetID(), 5u);
    NameReply(98, "Found");
    EXPECT_EQ(Booths().currentSlot->GetName(), "Found");
    EXPECT_EQ(Panel().FrontPage()->get_BoothIDText(), "98");
}

TEST_F(MarketTest, SearchingTheBoothOnShowAsksForARefreshAndAMissingBoothShowsNotFound)
{
    OpenOn(5);
    Panel().MarketBoothChangeHandler(5);
    EXPECT_EQ(Sent(), (Requests{{kRefreshByNumber, 5}}));
    // This search starts while the refresh of booth 5 is still unanswered, and it takes over: the
    // reply below counts for booth 40.
    Panel().MarketBoothChangeHandler(40);
    NameReply(0);
    Page& front = *Panel().FrontPage();
    EXPECT_EQ(front.get_BoothId(), 0u);
    // The reply carries 0 for no booth, so the number shown must come from the request that was
    // made, 40, and not from the record.
    EXPECT_EQ(VqGUI::ItemGui::PartText(front.notFoundLabel), "40");
    EXPECT_TRUE(VqGUI::ItemGui::IsShown(front.notFound));
    EXPECT_FALSE(VqGUI::ItemGui::IsShown(front.placeholder));
    // The neighbours are still asked for.
    EXPECT_EQ(Sent().back(), (Request{kQueryNext, 0}));
}

TEST_F(MarketTest, AShortDragSpringsBackAndALongerOneTurnsToTheNeighbour)
{
    struct Case
    {
        float fraction;
        Requests sent;
        uint32_t current;
    };
    // The cases lie on both sides of the turning point at 0.05 of the width, which is 35 units:
    // 0.04 is 28 and springs back, 0.06 is 42 and turns. A drag to the right, with a positive
    // distance, brings the previous booth.
    const Case cases[] = {
        {0.04f, {}, 5},
        {-0.04f, {}, 5},
        {0.06f, {{kQueryPrevious, 5}}, 4},
        {-0.06f, {{kQueryNext, 5}}, 6},
    };
    for (const Case& c : cases)
    {
        OpenOn(5);
        const Page* frontBefore = Panel().FrontPage();
        Drag(c.fraction * kWidth);
        // A turn sends one request, and it names booth 5, the booth being left, with the direction
        // in the action.
        EXPECT_EQ(Sent(), c.sent) << c.fraction;
        // The current slot has changed before any reply: the turn takes over the neighbour loaded
        // earlier, and the reply only renews it.
        EXPECT_EQ(Booths().currentSlot->GetID(), c.current) << c.fraction;
        EXPECT_FALSE(Panel().IsAnimating()) << c.fraction;
        EXPECT_EQ(Panel().DragOffset(), 0.0f) << c.fraction;
        if (c.sent.empty())
        {
            EXPECT_EQ(Panel().FrontPage(), frontBefore) << c.fraction;
            EXPECT_EQ(VqGUI::ItemGui::OwnRect(Panel().FrontPage()).get_anchoredPosition().x, 0.0f) << c.fraction;
        }
        else
        {
            // The turned page went under; the booth beside it came on top, its neighbour emptied
            // and asked for once the reply of the new current booth arrives.
            EXPECT_NE(Panel().FrontPage(), frontBefore) << c.fraction;
            EXPECT_EQ(Panel().RequestStage(), 1) << c.fraction;
            EXPECT_EQ((c.fraction > 0 ? Booths().previousSlot : Booths().nextSlot)->GetID(), 0u) << c.fraction;
            // Booth 5 moves to the opposite side. After a turn to 6 it is the previous booth, so
            // going back needs no new request for that side.
            EXPECT_EQ((c.fraction > 0 ? Booths().nextSlot : Booths().previousSlot)->GetID(), 5u) << c.fraction;
            NameReply(c.current, "Turned");
            EXPECT_EQ(Panel().FrontPage()->get_BoothIDText(), std::to_string(c.current)) << c.fraction;
            // Only the emptied side is asked for now, counted from the new current booth: {148,4}
            // after a turn to 4, {115,6} after a turn to 6.
            EXPECT_EQ(Sent().back(), (Request{c.fraction > 0 ? kQueryPrevious : kQueryNext, c.current})) << c.fraction;
        }
        Dialog().Leave();
    }
}

TEST_F(MarketTest, ATurnedPageCannotBeDraggedBackBeyondATenthOfTheWidth)
{
    OpenOn(5);
    GUIBoothPanel& panel = Panel();
    Hold(0.06f * kWidth);
    ASSERT_EQ(panel.TurnDirection(), 1);
    // The move would take the offset from 42 to -308, but once the page has turned it stops at a
    // tenth of the width, 70.
    panel.DragChangePageEventCallback(OrvaneEngine::Vector2(-0.5f * kWidth, 0.0f));
    EXPECT_FLOAT_EQ(panel.DragOffset(), 0.1f * kWidth);
    EXPECT_EQ(Sent().size(), 1u); // one turn only
    panel.DragChangePageEventCallback(OrvaneEngine::Vector2(0.3f * kWidth, 0.0f));
    // The drag goes on from the held 70 and not from the -308 the finger reached: 70 + 210 = 280,
    // which is 0.4 of the width.
    EXPECT_FLOAT_EQ(panel.DragOffset(), 0.4f * kWidth);
}

// A tap on a page (on an item's picture, say) ends a gesture that moved no page: the drag that
// follows still holds the page under the finger until it is released, and then springs back.
TEST_F(MarketTest, AfterATapOnAPageTheNextDragHoldsThePageUnderTheFinger)
{
    OpenOn(5);
    pointer.width = 750;
    pointer.height = 1334;
    const float x0 = 375.0f, y = 667.0f, moved = 25.0f; // past the horizontal threshold, below a turn
    // Sends the pointer through whole frames, so the detector itself has to recognise the tap and
    // the drag, where Drag and Hold call the panel directly. The flags mark the frame of the press
    // and of the release; with both false the pointer stays as the last flag left it, held or up.
    auto frame = [&](float x, bool down, bool up)
    {
        pointer.MoveTo(x, y);
        pointer.mouseDown = down;
        pointer.mouseUp = up;
        Frame();
    };
    frame(x0, true, false); // the tap
    frame(x0, false, true);
    frame(x0, false, false);
    Page* front = Panel().FrontPage();
    frame(x0, true, false); // the drag
    // The pointer jumps by 25 once and then rests. The page must be under the finger from the
    // second frame on and stay there, since the later frames bring no further movement.
    for (int i = 0; i < 6; ++i)
    {
        frame(x0 + moved, false, false);
        if (i >= 1)
        {
            EXPECT_FLOAT_EQ(VqGUI::ItemGui::OwnRect(front).get_anchoredPosition().x, moved) << i;
        }
    }
    EXPECT_TRUE(Panel().IsFollowing());
    frame(x0 + moved, false, true);
    // The spring runs inside the ordinary frames here, with the pointer up, instead of through
    // direct calls of Update.
    for (int i = 0; i < 200 && Panel().IsAnimating(); ++i)
        frame(x0 + moved, false, false);
    EXPECT_FALSE(Panel().IsAnimating());
    EXPECT_EQ(VqGUI::ItemGui::OwnRect(front).get_anchoredPosition().x, 0.0f);
    EXPECT_EQ(Sent(), Requests{});
    EXPECT_EQ(Booths().currentSlot->GetID(), 5u);
}

// Leaving the market with a finger still on a page: the next visit starts its drags afresh.
TEST_F(MarketTest, ADragCutShortByLeavingIsForgottenByTheNextVisit)
{
    OpenOn(5);
    GUIBoothPanel& panel = Panel();
    // This drag of 28 units is not finished before Leave, so no callback tells the panel that the
    // finger has gone.
    Hold(0.04f * kWidth);
    Dialog().Leave();
    OpenOn(5);
    EXPECT_EQ(panel.DragOffset(), 0.0f);
    EXPECT_FALSE(panel.IsFollowing());
    // If the 28 units of the first visit were still counted, these 28 would make 56, pass the 35
    // of a turn and send a request.
    Drag(0.04f * kWidth);
    EXPECT_EQ(Sent(), Requests{});
    EXPECT_EQ(Booths().currentSlot->GetID(), 5u);
}

// Replies still on their way when the market is left fill nothing and ask for no neighbours.
TEST_F(MarketTest, RepliesArrivingAfterTheMarketWasLeftAreIgnored)
{
    // Covers both kinds of request that can be open on leaving: one sent by a page turn and one
    // sent by opening the market.
    for (const bool turned : {false, true})
    {
        if (turned)
        {
            OpenOn(5);
            Drag(-0.06f * kWidth); // asks for the booth after 5
        }
        else
            Dialog().Init(nullptr, false); // asks for the first booth
        const Page* front = Panel().FrontPage();
        // Cleared before Leave and not after it, so a request sent by leaving itself would also
        // fail the check below.
        ClearSent();
        Dialog().Leave();
        // After the turn, 6 is the very booth the panel was waiting for, so the reply is refused
        // because the market was left and not because of its number.
        NameReply(6, "Late");
        ItemReply(6, 61, 100);
        EXPECT_EQ(Sent(), Requests{}) << turned;
        EXPECT_EQ(Panel().RequestStage(), 0) << turned;
        EXPECT_EQ(Booths().currentSlot->GetID(), 0u) << turned;
        EXPECT_EQ(Booths().currentSlot->GetItemAmount(), 0) << turned;
        EXPECT_EQ(front->get_BoothId(), 0u) << turned;
    }
}

TEST_F(MarketTest, AnItemOfTheNextBoothIsStoredThereWithoutRefreshingTheFrontPage)
{
    OpenOn(5);
    // An item finds its slot by its owner's number: 6 is the next booth here, so the item is
    // stored there and the front page, which shows 5, stays empty.
    ItemReply(6, 61, 100);
    EXPECT_EQ(Booths().nextSlot->GetItemAmount(), 1);
    EXPECT_EQ(ShownCellNames(*Panel().FrontPage()).size(), 0u);
    ItemReply(5, 51, 100);
    EXPECT_EQ(Booths().currentSlot->GetItemAmount(), 1);
    EXPECT_EQ(ShownCellNames(*Panel().FrontPage()).size(), 1u);
}

TEST_F(MarketTest, TheFavouritesStripShowsInTheBottomTenthOnceThereIsAFavourite)
{
    OpenOn(5);
    EXPECT_FALSE(Shown("Strip"));
    EXPECT_EQ(Rect("PageArea").get_anchorMin().y, 0.0f);
    Panel().FrontPage()->SwitchFavoriteStat();
    EXPECT_TRUE(BoothData::CheckFavorite(5));
    EXPECT_TRUE(Shown("Strip"));
    // The page area's lower edge and the strip's upper edge meet at the same tenth, so the two
    // neither overlap nor leave a gap.
    EXPECT_FLOAT_EQ(Rect("PageArea").get_anchorMin().y, 0.1f);
    EXPECT_FLOAT_EQ(Rect("Strip").get_anchorMax().y, 0.1f);
    // The strip has only just been shown; a frame and a late update give the list time to fill
    // before its cells are counted.
    Frame();
    Get<VqGUI::Scroller::RecyclingScroller>("FavScroller").LateUpdate();
    EXPECT_EQ(Get<VqGUI::Scroller::RecyclingScroller>("FavScroller").get_NumberOfCells(), 1);
    EXPECT_TRUE(VqGUI::ItemGui::IsShown(Panel().FrontPage()->favorite1));
    EXPECT_FALSE(VqGUI::ItemGui::IsShown(Panel().FrontPage()->notFavorite1));

    // Clearing asks first; a cancel changes nothing, OK empties the list and hides the strip.
    Panel().ClearAllFavorites();
    ASSERT_TRUE(dialogs->okCancelCallback);
    // The list is emptied in the answer to the question and not in ClearAllFavorites itself, so
    // the callback is run here with each answer in turn.
    dialogs->okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Cancel);
    EXPECT_TRUE(BoothData::CheckFavorite(5));
    EXPECT_TRUE(Shown("Strip"));
    Panel().ClearAllFavorites();
    dialogs->okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_EQ(BoothData::GetFavoriteAmount(), 0);
    EXPECT_FALSE(Shown("Strip"));
    EXPECT_EQ(Rect("PageArea").get_anchorMin().y, 0.0f);
    EXPECT_TRUE(VqGUI::ItemGui::IsShown(Panel().FrontPage()->notFavorite1));
}

TEST_F(MarketTest, AFavouriteCellAsksForItsBooth)
{
    OpenOn(5);
    BoothData::AddToFavoriteList(30);
    MarketBoothStandItemCellView& cell = Get<MarketBoothStandItemCellView>("FavCell");
    // The argument is a place in the favourites list, not a booth number: place 0 holds booth 30,
    // the only favourite.
    cell.SetData(0);
    EXPECT_EQ(VqGUI::ItemGui::PartText(cell.numberLabel), "30");
    cell.OnClicked();
    EXPECT_EQ(Sent(), (Requests{{kQueryByNumber, 30}}));
}

TEST_F(MarketTest, APageShowsTheItemsOfItsBoothOnlyAndPricesByWhatTheHeroCanAfford)
{
    hero->Money(499, 10);
    OpenOn(5);
    for (uint32_t i = 1; i <= 5; ++i)
        ItemReply(5, i, 100 * i);
    Page& front = *Panel().FrontPage();
    EXPECT_EQ(ShownCellNames(front).size(), 5u);
    // The same front page goes from a booth of five items to one of two, so the count below fails
    // if anything of booth 5 is still shown.
    Panel().MarketBoothChangeHandler(9);
    NameReply(9, "Other");
    ItemReply(9, 11, 500);
    ItemReply(9, 12, 20, true);
    const std::vector<std::string> shown = ShownCellNames(front);
    ASSERT_EQ(shown.size(), 2u);

    struct Case
    {
        uint32_t money, emoney;
        int cell;
        OrvaneEngine::Color colour;
        bool emoneyIcon;
    };
    // Each price is tried one short and exactly met: 499 and 500 against 500, 19 and 20 against
    // 20. An equal amount is enough. The other purse is empty in all four cases, so a price
    // compared with the wrong currency would show the wrong colour.
    const Case cases[] = {
        {499, 0, 0, MarketPlayerSellItemCellView::kWarningColor, false},
        {500, 0, 0, MarketPlayerSellItemCellView::kNormalColor, false},
        {0, 19, 1, MarketPlayerSellItemCellView::kWarningColor, true},
        {0, 20, 1, MarketPlayerSellItemCellView::kNormalColor, true},
    };
    for (const Case& c : cases)
    {
        hero->Money(c.money, c.emoney);
        auto* cell = VqGUI::ItemGui::LivePart<MarketPlayerSellItemCellView>(front.cells[static_cast<size_t>(c.cell)]);
        ASSERT_NE(cell, nullptr);
        // The data is set again after the purse has changed, so the colour is worked out from the
        // new amounts.
        cell->SetData(*Booths().currentSlot, c.cell);
        EXPECT_EQ(VqGUI::ItemGui::PartText(cell->priceLabel), c.cell == 0 ? "500" : "20");
        EXPECT_EQ(VqGUI::ItemGui::IsShown(cell->emoneyIcon), c.emoneyIcon);
        EXPECT_EQ(VqGUI::ItemGui::IsShown(cell->moneyIcon), !c.emoneyIcon);
        EXPECT_EQ(VqGUI::ItemGui::LivePart<OrvaneEngine::UI::Text>(cell->priceLabel)->get_color(), c.colour)
            << c.money << "/" << c.emoney;
    }
}

// Each cell draws its item in its item grid, and a tap on the grid opens the item's tip.
TEST_F(MarketTest, ACellsItemGridShowsItsItemAndATapOnItOpensTheTip)
{
    OpenOn(5);
    ItemReply(5, 1, 100);
    ItemReply(5, 2, 200);
    Page& front = *Panel().FrontPage();
    ASSERT_GE(front.cells.size(), 2u);
    auto* cell = VqGUI::ItemGui::LivePart<MarketPlayerSellItemCellView>(front.cells[1]);
    ASSERT_NE(cell, nullptr);
    auto* grid = VqGUI::ItemGui::LivePart<VqGUI::ItemGui::WndItemGrid>(cell->itemGrid);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->GetItem());
    EXPECT_EQ(grid->GetItem()->Id(), 2u);
    // The grid carries its cell's place, 1 for the second item, and hands it back in the callback
    // below.
    EXPECT_EQ(grid->get_Index(), 1);
    dialogs->lines.clear();
    ASSERT_TRUE(grid->callBack);
    grid->callBack(grid->get_Index(), grid);
    EXPECT_EQ(dialogs->lines, std::vector<std::string>{"itemtip"});
}

TEST_F(MarketTest, TheSwipeTipShowsOncePerVisit)
{
    OpenOn(5);
    Page& front = *Panel().FrontPage();
    dialogs->lines.clear();
    // The scroll position runs from 1 at the top to 0 at the bottom. Half way shows no tip, the
    // first arrival at 0 shows it, and the second adds nothing.
    front.OnBoothContentScrollViewValueChangeEvent(OrvaneEngine::Vector2(0.0f, 0.5f));
    front.OnBoothContentScrollViewValueChangeEvent(OrvaneEngine::Vector2(0.0f, 0.0f));
    front.OnBoothContentScrollViewValueChangeEvent(OrvaneEngine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"tip:" + FakeText(20054, 0)}));
    // Leave gives the tip back: without that the static flag would still be set and the second
    // visit would show none.
    Dialog().Leave();
    OpenOn(5);
    dialogs->lines.clear();
    Panel().FrontPage()->OnBoothContentScrollViewValueChangeEvent(OrvaneEngine::Vector2(0.0f, 0.0f));
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"tip:" + FakeText(20054, 0)}));
}

TEST_F(MarketTest, TheOwnerMenuKeepsTapsInsideAndClosesOnOthers)
{
    OpenOn(5);
    Page& front = *Panel().FrontPage();
    front.ShowOwnerPopMenu();
    // A frame lets the menu, shown just now, settle before its position is read.
    Frame();
    const OrvaneEngine::RectTransformRef menu = VqGUI::ItemGui::PartRect(front.ownerMenu);
    const OrvaneEngine::Vector3 centre = menu.get_position();
    front.OnScreenPress(OrvaneEngine::Vector2(centre.x, centre.y));
    EXPECT_TRUE(VqGUI::ItemGui::IsShown(front.ownerMenu));
    // The menu is 200 wide, so its edge is 100 from the centre, and a tap 150 to the side falls
    // outside.
    front.OnScreenPress(OrvaneEngine::Vector2(centre.x + 150.0f, centre.y));
    EXPECT_FALSE(VqGUI::ItemGui::IsShown(front.ownerMenu));
}

TEST_F(MarketTest, AnOwnerNameIsShownAsPlainTextAndDetailsAskForTheNameAsSent)
{
    Dialog().Init(nullptr, false);
    // The owner's name holds a rich-text tag, which a label given the raw name could read as
    // formatting instead of showing it as text.
    NameReply(3, "<color=red>Eve");
    Page& front = *Panel().FrontPage();
    const std::string shown = VqGUI::ItemGui::PartText(front.ownerLabel);
    EXPECT_EQ(shown.find('<'), std::string::npos);
    EXPECT_NE(shown.find("Eve"), std::string::npos);
    front.CheckPlayerInfo();
    const auto names = bridge->Sent<CppMsg::CppMsgName>();
    // The name reply above was broadcast inside the game and did not cross the bridge, so the one
    // message found here is the query sent by CheckPlayerInfo.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0]->usType, 30u);
    ASSERT_EQ(names[0]->szBufs.size(), 1u);
    // The query must carry the name with its tag. The cleaned text of the label would name a
    // different player, so it must not be used for the request.
    EXPECT_EQ(Network::StringEncodingConvert::GetUniStr(names[0]->szBufs[0]), "<color=red>Eve");
}
} // namespace
