// The item cell, the equipment slot, the self-scrolling text and the item menu.
#include "game/GameLogic/ImageLoading.h"
#include "game/VqGUI/Item/ItemMenu.h"
#include "game/VqGUI/Item/VqText.h"
#include "game/VqGUI/Item/WndEquipGrid.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ItemCellTests
{
using namespace GameWindowTesting;
using GameLogic::ImageLoading;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Text;
using VqGUI::ItemGui::WndItemGrid;

// A sort-0 consumable, a piece of equipment (sort 4) and a coupon type.
constexpr uint32_t kPotion = 1000001;
constexpr uint32_t kBlade = 410005;
// SetUp puts this type into the coupon category, which makes the cell show half the amount in
// place of the amount itself.
constexpr uint32_t kCoupon = 1000100;

// Holds one fully wired item cell for the tests below. Events from the Recorder callback gather in
// events as text, so a test can compare a whole sequence of presses, releases and taps at once.
class ItemCellTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        // The base comes first because Build, AttachGame and the item table used below belong to
        // the host.
        GameWindowHost::SetUp();
        // Indentation sets the parent. Count sits under Badge, while the other texts hang directly
        // on the cell. The names are the keys that Get and Shown look up later.
        Build("Canvas: Canvas\n"
              "  Cell: Image size=100x100\n"
              "    Sel: Image\n"
              "    Empty: Image\n"
              "    Frame: Image\n"
              "    Icon: Image\n"
              "    Badge: Image\n"
              "      Count: Text\n"
              "    Crystal: Text\n"
              "    Level: Text\n"
              "    Expired: Image\n");
        // The icon's loader is attached before the cell because the wiring below stores its
        // address.
        ImageLoading& icon = AttachGame<ImageLoading>("Icon");
        cell = &AttachGame<WndItemGrid>("Cell",
                                        [&](WndItemGrid& c)
                                        {
                                            c.selectMark = &Get<Image>("Sel");
                                            c.emptyImage = &Get<Image>("Empty");
                                            c.frame = &Get<Image>("Frame");
                                            c.icon = &icon;
                                            c.amountBadge = &Get<Image>("Badge");
                                            c.amountText = &Get<Text>("Count");
                                            c.crystalText = &Get<Text>("Crystal");
                                            c.levelText = &Get<Text>("Level");
                                            c.expiredMark = &Get<Image>("Expired");
                                        });
        // First and last id are the same, so each of these two categories covers a single type.
        table->Category("XoMonsterCoupons", kCoupon, kCoupon);
        table->Category("ExpCrystal", 1000200, 1000200);
    }
    std::vector<std::string> ShownParts() const
    {
        std::vector<std::string> shown;
        // The parts are collected in this fixed order, so expected lists must follow it. The texts
        // are left out; tests read them through TextOf.
        for (const char* part : {"Sel", "Empty", "Frame", "Icon", "Badge", "Expired"})
            if (Shown(part))
                shown.push_back(part);
        return shown;
    }
    std::string TextOf(const char* part) { return Get<Text>(part).get_text(); }

    WndItemGrid* cell = nullptr;
    std::vector<std::string> events;
    // An event is written as index:kind. Kind 0 is a long press, 1 a release and 2 a tap, so "4:0"
    // is a long press on the cell with index 4. The callback keeps a pointer to the fixture and
    // adds to its events list.
    WndItemGrid::WndItemCallBackEx Recorder()
    {
        return [this](int index, WndItemGrid*, WndItemGrid::eItemEvenType kind)
        { events.push_back(std::to_string(index) + ":" + std::to_string(static_cast<int>(kind))); };
    }
};

TEST_F(ItemCellTest, AnEmptyFillShowsOnlyTheEmptyPictureEvenOnAReusedCell)
{
    // The cell is first given a count and a selection so that the empty fill has something to
    // clear. The assertion on "7" makes sure the empty text further down is the result of clearing
    // and not of a count that was not shown at all.
    cell->FlushItem(ItemBuilder(kPotion).Amount(7, 20).Make(), 0);
    cell->SetSelect(true);
    ASSERT_EQ(TextOf("Count"), "7");
    cell->FlushItem(nullptr, 3);
    EXPECT_EQ(ShownParts(), (std::vector<std::string>{"Empty"}));
    EXPECT_EQ(TextOf("Count"), "");
    EXPECT_EQ(TextOf("Crystal"), "");
    EXPECT_EQ(TextOf("Level"), "");
    // The index is taken over even when there is no item.
    EXPECT_EQ(cell->get_Index(), 3);
}

TEST_F(ItemCellTest, TheStackCountShowsCreaturesForCouponsAndOnlyRealStacks)
{
    struct Case
    {
        uint32_t type, amount, limit;
        bool badge;
        const char* count;
    };
    // Three coupons show 3 / 2 = 1.5. A potion needs both an amount above one and a type that
    // stacks: 1 of 20 fails the first condition, 2 with a limit of 1 fails the second, and 5 of 20
    // meets both.
    for (const Case& c : {Case{kCoupon, 3, 20, true, "1.5"}, Case{kPotion, 1, 20, false, ""},
                          Case{kPotion, 2, 1, false, ""}, Case{kPotion, 5, 20, true, "5"}})
    {
        cell->FlushItem(ItemBuilder(c.type).Amount(c.amount, c.limit).Make(), 0);
        EXPECT_EQ(Shown("Badge"), c.badge) << c.type << " " << c.amount << "/" << c.limit;
        EXPECT_EQ(TextOf("Count"), c.count) << c.type << " " << c.amount << "/" << c.limit;
        // The picture is requested by type id whether or not the badge shows.
        EXPECT_EQ(Get<ImageLoading>("Icon").LastRequest(), ImageLoading::Request::Item);
        EXPECT_EQ(Get<ImageLoading>("Icon").LastKey(), c.type);
    }
}

TEST_F(ItemCellTest, CrystalValueAndLevelBadgeOfVisibleRefinedEquipment)
{
    cell->FlushItem(ItemBuilder(1000200).Set([](GameLogic::Item& i) { i.Data = 150; }).Make(), 0);
    EXPECT_EQ(TextOf("Crystal"), "150");
    // An amount of 3000 with a limit of 3000 would count as a stack for a potion. Equipment must
    // be told apart by its type, or its 3000 would appear as a count.
    cell->FlushItem(ItemBuilder(kBlade).Refine(6).Amount(3000, 3000).Make(), 0);
    EXPECT_EQ(TextOf("Level"), "+6");
    EXPECT_EQ(TextOf("Count"), "") << "equipment is no stack";
    // The item still has refinement 6, so the status alone is what hides the "+6".
    cell->FlushItem(ItemBuilder(kBlade).Refine(6).Status(1).Make(), 0);
    EXPECT_EQ(TextOf("Level"), "") << "a concealed item shows no level";
}

TEST_F(ItemCellTest, AnItemWithoutTypeRecordShowsFrameAndIconButLoadsNothing)
{
    // With a record, 5 of 20 would show the badge, as the stack test proves. Without one the limit
    // is unknown to the cell, so the badge stays hidden and no picture is requested.
    cell->FlushItem(ItemBuilder(kPotion).NoRow().Amount(5, 20).Make(), 0);
    EXPECT_EQ(ShownParts(), (std::vector<std::string>{"Frame", "Icon"}));
    EXPECT_EQ(Get<ImageLoading>("Icon").LastRequest(), ImageLoading::Request::None);
}

TEST_F(ItemCellTest, TheExpiryMarkFollowsStatusThreeOncePerSecond)
{
    for (const auto& [status, mark] :
         std::vector<std::pair<GameLogic::ITEM_DEADLINE_STATUS, bool>>{{GameLogic::ITEM_DEADLINE_NONE, false},
                                                                       {GameLogic::ITEM_DEADLINE_DURATION, false},
                                                                       {GameLogic::ITEM_DEADLINE_COUNTDOWN, false},
                                                                       {GameLogic::ITEM_DEADLINE_EXPIRED, true}})
    {
        cell->FlushItem(ItemBuilder(kPotion).Deadline(status).Make(), 0);
        EXPECT_EQ(Shown("Expired"), mark) << status;
    }
    // The item runs out while shown: the mark follows at the next whole second, not before.
    const auto item = ItemBuilder(kPotion).Deadline(GameLogic::ITEM_DEADLINE_COUNTDOWN).Make();
    cell->FlushItem(item, 0);
    // The cell holds this same item object, so the change reaches it without a new fill. What is
    // tested is the cell's own periodic look at the status.
    item->DeadLineStatus = GameLogic::ITEM_DEADLINE_EXPIRED;
    // The first step of 0.6 s ends before the next look is due. The second brings the total to 1.2
    // s, which is past it.
    Tick(0.6f);
    EXPECT_FALSE(Shown("Expired"));
    Tick(0.6f);
    EXPECT_TRUE(Shown("Expired"));
}

// ---- Touch ----

TEST_F(ItemCellTest, PressesReleasesAndTapsAsTheRecogniserTellsThem)
{
    struct Case
    {
        // whileHeld lists the events expected before the finger lifts, afterRelease those added by
        // the first update after it.
        const char* name;
        float held;
        bool tap;
        std::vector<std::string> whileHeld, afterRelease;
    };
    // The limit lies at 0.3 s, so 0.31 s counts as a long press and 0.2 s does not. After a long
    // press the recorder gets no tap (kind 2) even if a click follows, while a short touch needs
    // the click to become a tap.
    const std::vector<Case> cases = {
        {"long press", 0.31f, false, {"4:0"}, {"4:1"}},
        {"long press with a click", 0.5f, true, {"4:0"}, {"4:1"}},
        {"short tap", 0.2f, true, {}, {"4:1", "4:2"}},
        {"short touch without click", 0.2f, false, {}, {"4:1"}},
    };
    for (const Case& c : cases)
    {
        events.clear();
        int taps = 0;
        // Two fills are needed because each sets one kind of callback and leaves the other in
        // place. The second passes cell->item so that the cell keeps the same item. The new lambda
        // also replaces the one from the previous case, which referred to a counter that no longer
        // exists.
        cell->FlushItem(ItemBuilder(kPotion).Make(), 4,
                        WndItemGrid::WndItemCallBack([&](int, WndItemGrid*) { ++taps; }));
        cell->FlushItem(cell->item, 4, Recorder());
        Down(*cell);
        Tick(c.held);
        EXPECT_EQ(events, c.whileHeld) << c.name;
        Up(*cell);
        // The click comes after the release, and both arrive before the next update, so the cell
        // has to sort out release and tap together.
        if (c.tap)
            Click(*cell);
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.name << ": the tap callback runs in the click itself";
        // The release is only noted when it happens; the recorder hears of it from the cell's next
        // update. The tap callback above differs, as it has already run by now.
        EXPECT_EQ(events, c.whileHeld) << c.name << ": nothing before the next update";
        Tick(0.01f);
        std::vector<std::string> all = c.whileHeld;
        all.insert(all.end(), c.afterRelease.begin(), c.afterRelease.end());
        EXPECT_EQ(events, all) << c.name;
        // A further second without a touch must bring neither a second long press nor a repeated
        // release.
        Tick(1.0f);
        EXPECT_EQ(events, all) << c.name << ": a long press fires once";
    }
}

// A press is timed on the touches' clock, not by how long the frames took to draw: a scripted
// tap of two frames on a loaded machine (a second of real time each) is a tap, and a press held
// for more than 0.3 s of touch time is a long press however quickly its frames were drawn.
TEST_F(ItemCellTest, APressLastsAsLongAsTheTouchesClockSays)
{
    struct Case
    {
        const char* name;
        int frames;
        float drawSeconds;
        std::vector<std::string> expected;
    };
    // Of the frames counted here, the last one runs after the release. Two frames therefore hold
    // the press for 1/60 s, and twenty hold it for 19/60 s, about 0.317 s, just above the limit of
    // 0.3 s.
    const std::vector<Case> cases = {
        {"two frames drawn slowly", 2, 1.0f, {"4:1", "4:2"}},
        {"two frames drawn at once", 2, 0.0f, {"4:1", "4:2"}},
        {"twenty frames drawn at once", 20, 0.0f, {"4:0", "4:1"}},
        {"twenty frames drawn slowly", 20, 1.0f, {"4:0", "4:1"}},
    };
    for (const Case& c : cases)
    {
        events.clear();
        cell->FlushItem(ItemBuilder(kPotion).Make(), 4, Recorder());
        const auto frame = [&]
        {
            // The two clocks are moved apart on purpose. With slow drawing, a single held frame
            // adds a whole second of real time, which would turn the tap into a long press if the
            // cell timed it on that clock. With drawing at once, real time stands still and no
            // long press would come.
            clock->gui.realTime += c.drawSeconds;
            clock->gui.touchTime += 1.0f / 60.0f;
            Frame();
        };
        Down(*cell);
        for (int i = 1; i < c.frames; ++i)
            frame();
        Up(*cell);
        // The click is sent in the long cases too, and their expected lists hold no "4:2": the
        // long press has used up the tap.
        Click(*cell);
        frame();
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

TEST_F(ItemCellTest, ACellWithoutThePressCallbackStillPassesTaps)
{
    int taps = 0;
    cell->FlushItem(ItemBuilder(kPotion).Make(), 2,
                    WndItemGrid::WndItemCallBack(
                        [&](int index, WndItemGrid* c)
                        {
                            EXPECT_EQ(index, 2);
                            EXPECT_EQ(c, cell);
                            ++taps;
                        }));
    Down(*cell);
    // Half a second would be a long press for a cell with a press callback. Here no such callback
    // is set, so the length of the touch does not matter and the click still counts.
    Tick(0.5f);
    Up(*cell);
    Click(*cell);
    Tick(0.1f);
    EXPECT_EQ(taps, 1);
    // The flags must stay clear after the touch; left set, they could be reported as soon as a
    // later fill brings a press callback.
    EXPECT_FALSE(cell->touch.pressed || cell->touch.released) << "presses are ignored";
}

TEST_F(ItemCellTest, EachFillKeepsTheOtherCallback)
{
    int taps = 0;
    cell->FlushItem(nullptr, 0, Recorder());
    cell->FlushItem(nullptr, 1, WndItemGrid::WndItemCallBack([&](int, WndItemGrid*) { ++taps; }));
    // This fill brings no callback at all, so both earlier ones must survive it. The index does
    // change: the events below carry 5 and not the 0 that was in force when the recorder was set.
    cell->FlushItem(nullptr, 5);
    Down(*cell);
    Up(*cell);
    Click(*cell);
    Tick(0.05f);
    EXPECT_EQ(taps, 1);
    // An empty cell's tap still counts: the package's owner decides what it means.
    EXPECT_EQ(events, (std::vector<std::string>{"5:1", "5:2"}));
}

// ---- Equipment slot ----

class EquipSlotTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        // As in the cell's fixture, the host is set up first and the icon's loader exists before
        // the slot that refers to it.
        GameWindowHost::SetUp();
        Build("Canvas: Canvas\n"
              "  Slot: Image size=100x100\n"
              "    Icon: Image\n"
              "    Name: Text\n"
              "    Level: Text\n"
              "    Empty: Image\n"
              "    Frame: Image\n");
        ImageLoading& icon = AttachGame<ImageLoading>("Icon");
        slot = &AttachGame<VqGUI::ItemGui::WndEquipGrid>("Slot",
                                                         [&](VqGUI::ItemGui::WndEquipGrid& s)
                                                         {
                                                             s.icon = &icon;
                                                             s.slotName = &Get<Text>("Name");
                                                             s.levelText = &Get<Text>("Level");
                                                             s.emptyImage = &Get<Image>("Empty");
                                                             s.frame = &Get<Image>("Frame");
                                                         });
        // The slot names are plain strings, while 30434, the level text, takes one argument: the
        // refinement level.
        strings->Range(30435, 30446).Set(30434, 1);
    }
    VqGUI::ItemGui::WndEquipGrid* slot = nullptr;
};

TEST_F(EquipSlotTest, AnEmptySlotShowsItsNameByPosition)
{
    // The string ids do not follow the positions: 3 leads to 30439, 7 to 30437 and 26 to 30443, so
    // the name cannot be worked out by adding an offset. Positions without a name, 0 among them,
    // give empty text.
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {1, "\xC2\xAB"
            "30435\xC2\xBB"},
        {2, "\xC2\xAB"
            "30436\xC2\xBB"},
        {3, "\xC2\xAB"
            "30439\xC2\xBB"},
        {4, "\xC2\xAB"
            "30438\xC2\xBB"},
        {7, "\xC2\xAB"
            "30437\xC2\xBB"},
        {8, "\xC2\xAB"
            "30440\xC2\xBB"},
        {9, "\xC2\xAB"
            "30441\xC2\xBB"},
        {12, "\xC2\xAB"
             "30442\xC2\xBB"},
        {13, "\xC2\xAB"
             "30444\xC2\xBB"},
        {14, "\xC2\xAB"
             "30445\xC2\xBB"},
        {15, "\xC2\xAB"
             "30446\xC2\xBB"},
        {26, "\xC2\xAB"
             "30443\xC2\xBB"},
        {5, ""},
        {6, ""},
        {10, ""},
        {11, ""},
        {16, ""},
        {25, ""},
        {27, ""},
        {0, ""},
    };
    for (const auto& [position, name] : cases)
    {
        // One slot goes through the whole list, so the nameless positions after 26 also prove that
        // an old name is cleared and does not stay on show.
        slot->Flush(nullptr, position);
        EXPECT_EQ(Get<Text>("Name").get_text(), name) << position;
        EXPECT_TRUE(Shown("Empty")) << position;
        EXPECT_FALSE(Shown("Frame")) << position;
    }
}

TEST_F(EquipSlotTest, AWornItemShowsItsLevelAndItsTipOnATap)
{
    // Refinement 3 becomes the argument of string 30434, which the string fake shows in brackets
    // behind the id. The name gives way to the item.
    slot->Flush(ItemBuilder(kBlade).Refine(3).Make(9), 1);
    EXPECT_EQ(Get<Text>("Level").get_text(), "\xC2\xAB"
                                             "30434\xC2\xBB(3)");
    EXPECT_EQ(Get<Text>("Name").get_text(), "");
    EXPECT_TRUE(Shown("Frame"));
    EXPECT_FALSE(Shown("Empty"));
    // The dialog fake keeps a line for what was opened, so the tip can be checked without building
    // its window.
    Click(*slot);
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"itemtip"}));
    // The same item id comes back without refinement, so the level text of the previous fill has
    // to be cleared.
    slot->Flush(ItemBuilder(kBlade).Make(9), 1);
    EXPECT_EQ(Get<Text>("Level").get_text(), "") << "level 0 shows nothing";
    slot->Flush(nullptr, 1);
    Click(*slot);
    EXPECT_EQ(dialogs->lines.size(), 1u) << "an empty slot opens no tip";
}

// ---- Self-scrolling text and menu ----

TEST_F(ItemCellTest, TheScrollingTextGoesBackToTheTopEvenForTheSameText)
{
    // The label is 600 high in a frame of 100, so it has room to scroll.
    Build("Scroll: size=300x100\n  Label: Text size=300x600\n");
    auto& label =
        AttachGame<VqGUI::ItemGui::VqText>("Label", [&](VqGUI::ItemGui::VqText& t) { t.text = &Get<Text>("Label"); });
    label.set_text("long text");
    EXPECT_EQ(label.get_text(), "long text");
    for (int round = 0; round < 2; ++round)
    {
        // The label is moved on both axes so that the test can tell a reset of y from a reset of
        // the whole position: x must stay at 12.
        Rect("Label").set_anchoredPosition(OrvaneEngine::Vector2(12.0f, 240.0f));
        // The text equals the one already set, in both rounds. A setter that returned early for an
        // unchanged text would leave y at 240.
        label.set_text("long text");
        EXPECT_EQ(Rect("Label").get_anchoredPosition().x, 12.0f);
        EXPECT_EQ(Rect("Label").get_anchoredPosition().y, 0.0f) << "round " << round;
    }
}

TEST_F(ItemCellTest, TheMenuShowsCaptionedButtonsAndForgetsBothCallbacksAfterAPress)
{
    Build("Menu: size=300x200\n  B1: Image Button\n    L1: Text\n  B2: Image Button\n    L2: Text\n");
    auto& menu = AttachGame<VqGUI::ItemGui::ItemMenu>("Menu",
                                                      [&](VqGUI::ItemGui::ItemMenu& m)
                                                      {
                                                          m.button1 = &Get<OrvaneEngine::UI::Button>("B1");
                                                          m.label1 = &Get<Text>("L1");
                                                          m.button2 = &Get<OrvaneEngine::UI::Button>("B2");
                                                          m.label2 = &Get<Text>("L2");
                                                      });
    std::vector<std::string> ran;
    // The second button gets a callback but an empty caption. The caption alone decides whether a
    // button shows, yet the callback is stored and has to be cleared later.
    menu.ShowMsg(
        "Use", [&] { ran.push_back("use"); }, "", [&] { ran.push_back("drop"); });
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_TRUE(Shown("B1"));
    EXPECT_FALSE(Shown("B2")) << "no caption, no button";
    EXPECT_EQ(Get<Text>("L1").get_text(), "Use");
    // The press goes through the button's own click event, so this also covers the link from the
    // button to the menu.
    Get<OrvaneEngine::UI::Button>("B1").get_onClick()->Invoke();
    EXPECT_EQ(ran, (std::vector<std::string>{"use"}));
    EXPECT_FALSE(Shown("Menu"));
    EXPECT_FALSE(menu.callBack1);
    EXPECT_FALSE(menu.callBack2) << "the other callback is forgotten too";
    // Btn2 is called directly because its button is hidden. With its callback gone it must do
    // nothing: "drop" does not run and ran stays at one entry.
    menu.Btn2();
    EXPECT_EQ(ran.size(), 1u);
    // Its buttons hold the menu: destroyed, it lets go of them and they of it.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(Handle("Menu"));
}
} // namespace ItemCellTests
