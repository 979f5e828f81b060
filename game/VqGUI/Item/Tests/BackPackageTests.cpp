// The backpack and storage window: the slots, the info panel, the buttons per mode and item,
// use, store, take out and merge, and which container changes redraw it.
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/GameLogic/VqGameData.h"
#include "game/VqGUI/Item/BackPackage.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/VqText.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/Testing/BridgeRecorder.h"
#include "game/VqGUI/Testing/EventBusRecorder.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/RectOffset.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <gtest/gtest.h>

namespace BackPackageTests
{
using namespace GameWindowTesting;
using GameLogic::ItemContainer;
using OrvaneEngine::UI::Button;
using OrvaneEngine::UI::GridLayoutGroup;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Text;
using VqGUI::ItemGui::BackPackage;
using VqGUI::ItemGui::ItemInfo;
using VqGUI::ItemGui::WndItemGrid;

// Only this type is written to the use-item asset in SetUp, so items of the stack type show a Use
// button that cannot be pressed.
constexpr uint32_t kUsableType = 1000050;
constexpr uint32_t kStackType = 1000060;

// Builds the text the tests expect for a string id: the id between guillemets, then the arguments
// in brackets, joined by commas without spaces. T(30161, {"0", "10"}) gives «30161»(0,10), so an
// assertion checks both the chosen string and its arguments.
std::string T(int id, std::initializer_list<std::string> args = {})
{
    std::string text = "\xC2\xAB" + std::to_string(id) + "\xC2\xBB";
    if (args.size() == 0)
        return text;
    text += "(";
    bool first = true;
    for (const std::string& a : args)
    {
        text += (first ? "" : ",") + a;
        first = false;
    }
    return text + ")";
}

// Sets up a hero with ten backpack slots and four storage slots, plus the scene and the cell
// prefab the window needs. A test stocks the hero first and then calls Window(), which opens and
// draws the window; later changes show only after a flush, a tab press or a package event.
class BackPackageTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        hero = std::make_unique<TestHero>();
        bridge = std::make_unique<BridgeRecorder>();
        // Level 59 is one below the level 60 that the scroll in the level test asks for.
        hero->Level(59).Capacity(ItemContainer::Package, 10).Capacity(ItemContainer::Storage, 4);
        table->Text(GameLogic::VqGameData::kUseItemAsset, std::to_string(kUsableType) + "\n");
        // Each pair is a string id and the number of arguments its text takes: 30161 takes two,
        // the used and total slots, while 30170 takes none.
        strings->Set({{30161, 2}, {30162, 2}, {30163, 2}, {30164, 2}, {30170, 0}, {30171, 0}, {30172, 0}, {30173, 0}})
            .Set({{30178, 1}, {30144, 0}, {30145, 0}, {30146, 0}, {30155, 1}, {30156, 1}, {30157, 0}, {30141, 2}});
        Build("Canvas: Canvas size=750x1334\n"
              "  Bag: size=700x1000\n"
              "    Popup: Image\n"
              "    Info: Image\n"
              "      Placeholder: Image\n"
              "      InfoFrame: Image\n"
              "      InfoIcon: Image\n"
              "      InfoText: Text\n"
              "    BagMark: Image\n"
              "    StoreMark: Image\n"
              "    Label1: Text\n"
              "    Label2: Text\n"
              "    View: size=600x800\n"
              "      Grid: GridLayoutGroup size=600x0\n"
              "    Capacity: Text\n"
              "    Money: Text\n"
              "    EMoney: Text\n"
              "    Token: Text\n"
              "    Row1: Image\n"
              "    In: Image Button\n"
              "    Use: Image Button\n"
              "    Out: Image Button\n"
              "    Compose: Image Button\n");
        Get<GridLayoutGroup>("Grid").set_constraint(GridLayoutGroup::Constraint::FixedColumns);
        Get<GridLayoutGroup>("Grid").set_constraintCount(5);
        Build("ItemCell: Image size=100x100\n"
              "  CellSel: Image\n"
              "  CellEmpty: Image\n"
              "  CellIcon: Image\n");
        GameLogic::ImageLoading& icon = AttachGame<GameLogic::ImageLoading>("CellIcon");
        AttachGame<WndItemGrid>("ItemCell",
                                [&](WndItemGrid& c)
                                {
                                    c.selectMark = &Get<Image>("CellSel");
                                    c.emptyImage = &Get<Image>("CellEmpty");
                                    c.icon = &icon;
                                });
        // Registered once the marks and the icon are wired, under the path from which the window
        // takes its cell prefab.
        prefabs->Put(BackPackage::kCellPrefab, Handle("ItemCell"));
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the bridge and the hero go while the host they
        // were created on still stands.
        bridge.reset();
        hero.reset();
        GameWindowHost::TearDown();
    }
    // Attaches the window from the inside out, because each outer part stores pointers to parts
    // that must already exist: the icon and the text go into the info panel, and the panel into
    // the window. The scene has one object of each name, so a test calls this once.
    BackPackage& Window()
    {
        GameLogic::ImageLoading& icon = AttachGame<GameLogic::ImageLoading>("InfoIcon");
        auto& body = AttachGame<VqGUI::ItemGui::VqText>("InfoText", [&](VqGUI::ItemGui::VqText& t)
                                                        { t.text = &Get<Text>("InfoText"); });
        auto& info = AttachGame<ItemInfo>("Info",
                                          [&](ItemInfo& i)
                                          {
                                              i.placeholder = &Get<Image>("Placeholder");
                                              i.frame = &Get<Image>("InfoFrame");
                                              i.icon = &icon;
                                              i.text = &body;
                                          });
        BackPackage& window = AttachGame<BackPackage>("Bag",
                                                      [&](BackPackage& b)
                                                      {
                                                          b.popup = &Get<Image>("Popup");
                                                          b.itemInfo = &info;
                                                          b.bagTabMark = &Get<Image>("BagMark");
                                                          b.storageTabMark = &Get<Image>("StoreMark");
                                                          b.tabLabel1 = &Get<Text>("Label1");
                                                          b.tabLabel2 = &Get<Text>("Label2");
                                                          b.grid = &Get<GridLayoutGroup>("Grid");
                                                          b.viewport = OrvaneEngine::UI::StoreRect(Rect("View"));
                                                          b.capacityText = &Get<Text>("Capacity");
                                                          b.moneyText = &Get<Text>("Money");
                                                          b.eMoneyText = &Get<Text>("EMoney");
                                                          b.tokenMoneyText = &Get<Text>("Token");
                                                          b.moneyRow1 = &Get<Image>("Row1");
                                                          b.btnCheckIn = &Get<Button>("In");
                                                          b.btnUse = &Get<Button>("Use");
                                                          b.btnCheckOut = &Get<Button>("Out");
                                                          b.btnCompose = &Get<Button>("Compose");
                                                      });
        window.Init(nullptr, false);
        return window;
    }
    // Makes a stack with the given id and amount. With the default limit of 10, Stack(2, 4) has
    // room for six more and Stack(2, 10) is full. The amount is also set on the item itself, not
    // only through the builder.
    std::shared_ptr<GameLogic::Item> Stack(uint32_t id, uint32_t amount, uint32_t limit = 10,
                                           uint32_t type = kStackType)
    {
        return ItemBuilder(type)
            .Name("Stack")
            .Amount(amount, limit)
            .Set([amount](GameLogic::Item& i) { i.SetAmount(amount); })
            .Make(id);
    }
    // Uses at(), so an index beyond the cells throws and fails the test instead of reading past
    // the vector.
    static WndItemGrid& Cell(const BackPackage& b, size_t i)
    {
        return *dynamic_cast<WndItemGrid*>(b.cells.at(i).Get());
    }
    std::string TextOf(const std::string& name) const { return Get<Text>(name).get_text(); }
    // Which buttons show, and which of them can be used: "In Use Compose" / "in" for not usable.
    std::string Buttons() const
    {
        std::string out;
        // The order of this list fixes the order of the words, so an expected string must read In,
        // Use, Out, Compose from left to right, with hidden buttons left out.
        for (const char* name : {"In", "Use", "Out", "Compose"})
            if (Shown(name))
            {
                std::string shown = name;
                if (!Get<Button>(name).get_interactable())
                    for (char& ch : shown)
                        ch = static_cast<char>(std::tolower(ch));
                out += (out.empty() ? "" : " ") + shown;
            }
        return out;
    }
    // Writes each item message as id/dwData/usAction. Using item 5 gives "5/0/4"; merging stack 2
    // into the chosen stack 1 gives "1/2/8". The list covers the whole test, so callers compare
    // sizes or look at the last entry.
    std::vector<std::string> ItemRequests() const
    {
        std::vector<std::string> out;
        for (const auto& m : bridge->Sent<CppMsg::CppMsgItem>())
            out.push_back(std::to_string(m->id) + "/" + std::to_string(m->dwData) + "/" + std::to_string(m->usAction));
        return out;
    }
    // Writes each package message as id/ucAction/ucType/idItem. In these tests action 0 asks for
    // the storage's content, 1 stores an item and 2 takes one out; "1980/2/10/8" takes out item 8.
    std::vector<std::string> PackageRequests() const
    {
        std::vector<std::string> out;
        for (const auto& m : bridge->Sent<CppMsg::CppMsgPackage>())
            out.push_back(std::to_string(m->id) + "/" + std::to_string(m->ucAction) + "/" + std::to_string(m->ucType) +
                          "/" + std::to_string(m->idItem));
        return out;
    }

    std::unique_ptr<TestHero> hero;
    std::unique_ptr<BridgeRecorder> bridge;
};

TEST_F(BackPackageTest, AnEmptyBackpackShowsEmptySlotsNoInfoAndNoButtons)
{
    // The last amount is the largest 32-bit unsigned value: a conversion through a signed 32-bit
    // number would show -1 instead of 4294967295.
    hero->Money(7, 8, 4294967295u);
    BackPackage& b = Window();
    // An assertion rather than an expectation, because the loop below indexes ten cells.
    ASSERT_EQ(b.cells.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_TRUE(VqGUI::ItemGui::IsShown(Cell(b, i).emptyImage)) << i;
    EXPECT_TRUE(Shown("Placeholder"));
    EXPECT_FALSE(Shown("InfoFrame"));
    EXPECT_EQ(Buttons(), "");
    EXPECT_EQ(TextOf("Capacity"), T(30161, {"0", "10"}));
    EXPECT_EQ(TextOf("Label1"), T(30170));
    EXPECT_EQ(TextOf("Label2"), T(30173));
    EXPECT_EQ(TextOf("Token"), "4294967295");
    EXPECT_TRUE(Shown("Row1"));
    EXPECT_FALSE(Shown("Popup"));
    // An empty storage is asked for once when the window opens.
    EXPECT_EQ(PackageRequests(), (std::vector<std::string>{"1980/0/10/0"}));
}

TEST_F(BackPackageTest, AFullStorageShowsItsFullTextAndRefusesACheckIn)
{
    // Four stacks fill the four storage slots, so the capacity line must switch from string 30161
    // to 30164 with 4 of 4.
    for (uint32_t id = 1; id <= 4; ++id)
        hero->Put(ItemContainer::Storage, Stack(id, 1));
    // Gives the backpack an item to choose, so the refused check-in below comes from the full
    // storage and not from having nothing to store.
    hero->Put(ItemContainer::Package, Stack(9, 1));
    BackPackage& b = Window();
    EXPECT_TRUE(PackageRequests().empty()) << "a storage that holds items is not asked for";
    b.OnBtnStorgePackage();
    EXPECT_EQ(TextOf("Capacity"), T(30164, {"4", "4"}));
    EXPECT_EQ(TextOf("Label1"), T(30171));
    EXPECT_FALSE(Shown("Row1"));
    EXPECT_EQ(Buttons(), "Out");
    // Check-in works from the backpack tab, so the test goes back there after looking at the
    // storage.
    b.OnBtnBgPackage();
    b.CheckIn();
    EXPECT_EQ(dialogs->lines.back(), "tip:" + T(30144));
    EXPECT_TRUE(bridge->ids.empty());
}

TEST_F(BackPackageTest, UsingChecksTheRequiredLevel)
{
    const auto scroll =
        ItemBuilder(kUsableType).Name("Scroll").Row([](DataConfig::ItemType& r) { r.ucRequiredLevel = 60; }).Make(5);
    hero->Put(ItemContainer::Package, scroll);
    BackPackage& b = Window();
    // One window serves both levels, which shows that the hero's level is read at each use and not
    // kept from opening. At 59 the use gives one tip and no request; at 60 it gives no tip and one
    // request. The request count is a running total, which fits because the first pass sends
    // nothing.
    for (const auto& [level, tip, sent] : {std::tuple{59u, true, 0u}, std::tuple{60u, false, 1u}})
    {
        hero->Level(level);
        dialogs->lines.clear();
        b.UseItem();
        EXPECT_EQ(dialogs->lines.size(), tip ? 1u : 0u) << level;
        if (tip)
            EXPECT_EQ(dialogs->lines[0], "tip:" + T(30178, {"60"}));
        EXPECT_EQ(ItemRequests().size(), sent) << level;
    }
    EXPECT_EQ(ItemRequests().back(), "5/0/4");
}

// An empty cell takes over selectedCell while selectedItem, the info text and the buttons stay
// with the earlier item. This differs from PackageBase::SelectCell, where an empty cell clears
// selectedItem.
TEST_F(BackPackageTest, TappingAnEmptyCellKeepsTheChosenItem)
{
    hero->Put(ItemContainer::Package, Stack(1, 2));
    hero->Put(ItemContainer::Package, Stack(2, 3));
    BackPackage& b = Window();
    b.SelectCallBack(1, &Cell(b, 1));
    ASSERT_EQ(b.selectedItem->Id(), 2u);
    const std::string info = TextOf("InfoText");
    const std::string buttons = Buttons();
    // Two items in ten slots leave cell 6 empty.
    b.SelectCallBack(6, &Cell(b, 6));
    EXPECT_EQ(b.selectedItem->Id(), 2u);
    EXPECT_EQ(TextOf("InfoText"), info);
    EXPECT_EQ(Buttons(), buttons);
    EXPECT_FALSE(VqGUI::ItemGui::IsShown(Cell(b, 1).selectMark)) << "the old mark is switched off";
    EXPECT_EQ(b.selectedCell.Get(), &Cell(b, 6));
}

TEST_F(BackPackageTest, MergingFindsTheFirstOpenStackOfTheSameKind)
{
    struct Case
    {
        const char* name;
        std::function<void(GameLogic::Item&)> other;
        bool sent;
    };
    // Each row changes one property of the second stack, so a wrong result points to the one
    // comparison that failed. The first row changes nothing and is the only one that must send a
    // request; the full stack reaches the limit of 10.
    const Case cases[] = {
        {"an open stack", [](GameLogic::Item&) {}, true},
        {"a full stack", [](GameLogic::Item& i) { i.SetAmount(10); }, false},
        {"another owner mark", [](GameLogic::Item& i) { i.SetOwnMonopolyType(1); }, false},
        {"another lock", [](GameLogic::Item& i) { i.EquipmentLockedStatus = 1; }, false},
        {"another time left", [](GameLogic::Item& i) { i.DeadLineTimes = 30; }, false},
        {"another status", [](GameLogic::Item& i) { i.SetStatus(4); }, false},
    };
    BackPackage& b = Window();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hero->Data().BackPack().Reset();
        hero->Capacity(ItemContainer::Package, 10);
        auto chosen = Stack(1, 3);
        ASSERT_TRUE(chosen->IsCountAble());
        auto other = Stack(2, 4);
        c.other(*other);
        hero->Put(ItemContainer::Package, chosen).Put(ItemContainer::Package, other);
        // A third stack with plenty of room but of another type. In the rows that must not send,
        // it would be the tempting wrong partner.
        hero->Put(ItemContainer::Package, Stack(3, 1, 10, kStackType + 1));
        // The pack was refilled behind the window's back, so it has to be redrawn before a cell is
        // chosen. The assertion below then confirms that stack 1 really is in the first cell.
        b.Flush();
        b.SelectCallBack(0, &Cell(b, 0));
        ASSERT_EQ(b.selectedItem, chosen);
        // Requests pile up over the rows because the bridge is shared, so each row counts from
        // here. The count is taken before the second tap on the same cell: that tap must neither
        // send anything nor drop the choice.
        const size_t before = ItemRequests().size();
        b.SelectCallBack(0, &Cell(b, 0));
        b.BtnComItem();
        EXPECT_EQ(ItemRequests().size(), before + (c.sent ? 1 : 0));
        if (c.sent)
            EXPECT_EQ(ItemRequests().back(), "1/2/8");
    }
    // A chosen stack at its limit only redraws: the selection goes back to the first cell.
    hero->Data().BackPack().Reset();
    // Stack 1 has room and is of the same type, so only the full state of the chosen stack 2
    // stands in the way of a merge.
    hero->Put(ItemContainer::Package, Stack(1, 1)).Put(ItemContainer::Package, Stack(2, 10));
    b.Flush();
    b.SelectCallBack(1, &Cell(b, 1));
    // Makes sure the choice was on stack 2, since the final check that it is back on stack 1 would
    // otherwise prove nothing.
    ASSERT_EQ(b.selectedItem->Id(), 2u);
    const size_t before = ItemRequests().size();
    b.BtnComItem();
    EXPECT_EQ(ItemRequests().size(), before);
    EXPECT_EQ(b.selectedItem->Id(), 1u);
}

// Uses the cell count as the sign of a redraw. Raising the capacity from 10 to 12 changes nothing
// on screen by itself; event value 1 (storage) leaves the backpack tab at 10 cells, and value 0
// (backpack) brings it to 12.
TEST_F(BackPackageTest, AStorageChangeRedrawsOnlyTheStorageTab)
{
    BackPackage& b = Window();
    ASSERT_EQ(b.cells.size(), 10u);
    hero->Capacity(ItemContainer::Package, 12);
    BroadcastIntEvent(MessageName::ItemPackageReceived, 1);
    EXPECT_EQ(b.cells.size(), 10u);
    BroadcastIntEvent(MessageName::ItemPackageReceived, 0);
    EXPECT_EQ(b.cells.size(), 12u);
    b.OnBtnStorgePackage();
    // Put in after the tab was opened, so only the redraw caused by the event can make item 5 the
    // selected one.
    hero->Put(ItemContainer::Storage, Stack(5, 1));
    BroadcastIntEvent(MessageName::ItemPackageReceived, 1);
    EXPECT_EQ(b.selectedItem->Id(), 5u);
}

TEST_F(BackPackageTest, TheButtonsSuitTheModeAndTheItem)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        bool usable;
        uint32_t monopoly;
        std::string buttons;
    };
    // A monopoly value of 2 makes the In button unusable, while 0 and 1 leave it usable. Whether
    // the type is usable affects only Use, and the storage tab shows Out alone even for a usable,
    // bound item.
    const Case cases[] = {
        {"usable, bound", 0, true, 2, "in Use Compose"},        {"usable", 0, true, 0, "In Use Compose"},
        {"not usable, bound", 0, false, 2, "in use Compose"},   {"not usable", 0, false, 0, "In use Compose"},
        {"other monopoly bits", 0, false, 1, "In use Compose"}, {"storage", 1, true, 2, "Out"},
    };
    BackPackage& b = Window();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both containers are emptied, so the new item is the only one and gets selected when the
        // tab is drawn.
        hero->Data().BackPack().Reset();
        hero->Data().StoragePack().Reset();
        hero->Capacity(ItemContainer::Package, 10).Capacity(ItemContainer::Storage, 4);
        const uint32_t monopoly = c.monopoly;
        auto item = ItemBuilder(c.usable ? kUsableType : kStackType)
                        .Row([monopoly](DataConfig::ItemType& r) { r.ucMonopoly = monopoly; })
                        .Make(7);
        hero->Put(c.mode == 0 ? ItemContainer::Package : ItemContainer::Storage, item);
        // No Flush follows the refill, and several rows in a row stay in mode 0. The test
        // therefore relies on a tab press redrawing the window even when that tab is already open.
        if (c.mode == 0)
            b.OnBtnBgPackage();
        else
            b.OnBtnStorgePackage();
        EXPECT_EQ(Buttons(), c.buttons);
    }
}

TEST_F(BackPackageTest, StoringAndTakingOutAskTheServerOrSayWhyNot)
{
    auto bound = ItemBuilder(kStackType).Row([](DataConfig::ItemType& r) { r.ucMonopoly = 2; }).Make(3);
    hero->Put(ItemContainer::Package, Stack(1, 1)).Put(ItemContainer::Package, bound);
    // With an item in the storage the window asks for nothing on opening, so the first package
    // request in the list is the check-in.
    hero->Put(ItemContainer::Storage, Stack(8, 1));
    BackPackage& b = Window();
    // Stores the item selected on opening, stack 1, without a tap.
    b.CheckIn();
    EXPECT_EQ(PackageRequests(), (std::vector<std::string>{"1980/1/10/1"}));
    // The bound item is refused with a tip, and the request count stays at 1.
    b.SelectCallBack(1, &Cell(b, 1));
    b.CheckIn();
    EXPECT_EQ(dialogs->lines.back(), "tip:" + T(30145));
    EXPECT_EQ(PackageRequests().size(), 1u);
    b.OnBtnStorgePackage();
    b.CheckOut();
    EXPECT_EQ(PackageRequests().back(), "1980/2/10/8");
    // Eight more stacks join items 1 and 3, which are still in the backpack because a request
    // alone moves nothing here: 2 + 8 = 10 fills every slot. The second check-out must then show
    // the tip, with the count staying at 2.
    for (uint32_t id = 20; id < 28; ++id)
        hero->Put(ItemContainer::Package, Stack(id, 1));
    b.CheckOut();
    EXPECT_EQ(dialogs->lines.back(), "tip:" + T(30146));
    EXPECT_EQ(PackageRequests().size(), 2u);
}
} // namespace BackPackageTests
