// The item and creature packages: square cells fitted to the view, one cell per slot, the
// selection, the tips and the refresh on backpack changes.
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/VqGUI/Item/SquareCells.h"
#include "game/VqGUI/Item/VqItemPackage.h"
#include "game/VqGUI/Item/VqPetPackage.h"
#include "game/VqGUI/Monster/PetItemGrid.h"
#include "game/VqGUI/Testing/EventBusRecorder.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/RectOffset.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace PackageTests
{
using namespace GameWindowTesting;
using GameLogic::ItemContainer;
using OrvaneEngine::UI::GridLayoutGroup;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Text;
using VqGUI::ItemGui::VqItemPackage;
using VqGUI::ItemGui::VqPetPackage;
using VqGUI::ItemGui::WndItemGrid;
using VqGUI::Monster::PetItemGrid;

// The side is the width less both paddings and the gaps between columns, divided by the columns:
// (600 - 20 - 4 * 4) / 5 = 112.8. Five columns have four gaps.
TEST(SquareCells, TheSideFillsTheWidthAndNeverGoesBelowZero)
{
    struct Case
    {
        float width, left, right, spacing;
        int columns;
        float side;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The third case uses up the width exactly, 100 - 80 - 2 * 10 = 0. No columns, a negative
    // count and a width that is not a number must all give 0, so that no division by zero or NaN
    // reaches the layout.
    for (const Case& c : {Case{600, 10, 10, 4, 5, 112.8f}, Case{600, 0, 0, 0, 1, 600}, Case{100, 40, 40, 10, 3, 0},
                          Case{600, 10, 10, 4, 0, 0}, Case{600, 10, 10, 4, -2, 0}, Case{nan, 0, 0, 0, 4, 0}})
        EXPECT_FLOAT_EQ(VqGUI::ItemGui::SquareCellSide(c.width, c.left, c.right, c.spacing, c.columns), c.side)
            << c.width << " " << c.columns;
}

// Fixture with a viewport, a five-column grid and a cell prefab. A test fills the hero's
// containers, attaches a package and calls Flush, then inspects the cells the package made.
class PackageTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        Build("Canvas: Canvas size=750x1334\n"
              "  Package: size=600x800\n"
              "    View: size=600x800\n"
              "      Grid: GridLayoutGroup size=600x0\n");
        auto& grid = Get<GridLayoutGroup>("Grid");
        grid.set_constraint(GridLayoutGroup::Constraint::FixedColumns);
        // Five columns, a spacing of 4 and side paddings of 10 in a 600 wide view are the numbers
        // behind the 112.8 expected in the forty-slot test.
        grid.set_constraintCount(5);
        grid.set_spacing(OrvaneEngine::Vector2(4.0f, 4.0f));
        grid.set_padding(ScriptRef<OrvaneEngine::RectOffset>(new OrvaneEngine::RectOffset(10, 10, 0, 0)));
        // Deliberately off the top and off centre: a flush has to bring y back to 0 and leave x at
        // 7, and starting from zero would show neither.
        Rect("Grid").set_anchoredPosition(OrvaneEngine::Vector2(7.0f, 300.0f));
        MakeItemCellPrefab();
        hero = std::make_unique<TestHero>();
    }
    // The cell prefab with its parts wired to its own children.
    void MakeItemCellPrefab()
    {
        // The parts carry a Cell prefix because they are fetched by bare name, and the package
        // scene lives beside them.
        Build("ItemCell: Image size=100x100\n"
              "  CellSel: Image\n"
              "  CellEmpty: Image\n"
              "  CellFrame: Image\n"
              "  CellIcon: Image\n"
              "  CellBadge: Image\n"
              "    CellCount: Text\n");
        // The image loader has to exist before the cell is wired, since the cell's icon field
        // points at it.
        GameLogic::ImageLoading& icon = AttachGame<GameLogic::ImageLoading>("CellIcon");
        AttachGame<WndItemGrid>("ItemCell",
                                [&](WndItemGrid& c)
                                {
                                    c.selectMark = &Get<Image>("CellSel");
                                    c.emptyImage = &Get<Image>("CellEmpty");
                                    c.frame = &Get<Image>("CellFrame");
                                    c.icon = &icon;
                                    c.amountBadge = &Get<Image>("CellBadge");
                                    c.amountText = &Get<Text>("CellCount");
                                });
        // Registers the object under the key the package uses to find its cell prefab. This has to
        // happen before the first Flush, which creates the cells.
        prefabs->Put(VqItemPackage::kCellPrefab, Handle("ItemCell"));
    }
    VqItemPackage& ItemPackage()
    {
        return AttachGame<VqItemPackage>("Package",
                                         [&](VqItemPackage& p)
                                         {
                                             p.viewport = OrvaneEngine::UI::StoreRect(Rect("View"));
                                             p.grid = &Get<GridLayoutGroup>("Grid");
                                         });
    }
    // Fails loudly on a bad index, because at() throws. The cast result is dereferenced unchecked,
    // so use this only with packages whose cells are WndItemGrid.
    static WndItemGrid& CellAt(const VqItemPackage& package, size_t i)
    {
        return *dynamic_cast<WndItemGrid*>(package.Cells().at(i).Get());
    }
    // Asks for the cell's own shown state. The const_cast is there just because IsOwnShown takes a
    // non-const pointer.
    static bool CellShown(const OrvaneEngine::MonoBehaviour* cell)
    {
        return VqGUI::ItemGui::IsOwnShown(const_cast<OrvaneEngine::MonoBehaviour*>(cell));
    }
    // Reads the mark the player sees instead of the package's own record, so a selection that is
    // stored but not drawn is noticed.
    static bool Selected(WndItemGrid& cell) { return VqGUI::ItemGui::IsShown(cell.selectMark); }
    static bool Empty(WndItemGrid& cell) { return VqGUI::ItemGui::IsShown(cell.emptyImage); }
    // Type and item id grow together, so an order by either gives the same sequence and the tests
    // can expect id 1 first.
    std::shared_ptr<GameLogic::Item> Potion(uint32_t id) { return ItemBuilder(1000000 + id).Make(id); }

    std::unique_ptr<TestHero> hero;
};

TEST_F(PackageTest, FortySlotsWithThreeItemsShowFortyCellsThirtySevenEmpty)
{
    hero->Capacity(ItemContainer::Package, 40);
    // Put in out of order on purpose: the first cell can show id 1 only if the flush sorts the
    // container.
    for (uint32_t id : {3, 1, 2})
        hero->Put(ItemContainer::Package, Potion(id));
    VqItemPackage& package = ItemPackage();
    package.Flush();
    ASSERT_EQ(package.Cells().size(), 40u);
    int empty = 0;
    for (size_t i = 0; i < 40; ++i)
    {
        WndItemGrid& cell = CellAt(package, i);
        EXPECT_TRUE(CellShown(&cell)) << i;
        EXPECT_EQ(cell.get_Index(), static_cast<int>(i));
        // Counted over all forty cells, so that 40 slots less 3 items leaves 37, wherever the
        // empty cells are.
        empty += Empty(cell) ? 1 : 0;
    }
    EXPECT_EQ(empty, 37);
    EXPECT_TRUE(Selected(CellAt(package, 0)));
    EXPECT_EQ(package.GetCurrentItem(), CellAt(package, 0).item);
    EXPECT_EQ(package.GetCurrentItem()->Id(), 1u) << "the container is sorted first";
    for (size_t i = 1; i < 40; ++i)
        EXPECT_FALSE(Selected(CellAt(package, i))) << i;
    // The cells are square, fitted to the view, and the grid is back at its top.
    EXPECT_FLOAT_EQ(Get<GridLayoutGroup>("Grid").get_cellSize().x, 112.8f);
    // The height is checked too: the side comes from the width alone, and the cell must use it
    // both ways.
    EXPECT_FLOAT_EQ(Get<GridLayoutGroup>("Grid").get_cellSize().y, 112.8f);
    EXPECT_EQ(Rect("Grid").get_anchoredPosition().x, 7.0f);
    EXPECT_EQ(Rect("Grid").get_anchoredPosition().y, 0.0f);
}

// The number of shown cells is the larger of slots and items, while the number of existing cells
// never falls. Capacity 6 makes six, then 2 slots with 3 items show three and hide three, and
// capacity 8 shows those again and adds two.
TEST_F(PackageTest, CellsOnlyGrowAndTheSpareOnesHide)
{
    hero->Capacity(ItemContainer::Package, 6);
    VqItemPackage& package = ItemPackage();
    package.Flush();
    ASSERT_EQ(package.Cells().size(), 6u);
    // Addresses of the first six cells, kept to prove that later flushes reuse the same objects in
    // the same order instead of making new ones.
    std::vector<MonoObject*> first;
    for (const auto& cell : package.Cells())
        first.push_back(cell.Get());
    hero->Capacity(ItemContainer::Package, 2);
    for (uint32_t id = 1; id <= 3; ++id)
        hero->Put(ItemContainer::Package, Potion(id));
    package.Flush();
    ASSERT_EQ(package.Cells().size(), 6u) << "more items than slots: one cell per item, none destroyed";
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(package.Cells()[i].Get(), first[i]) << "cell " << i << " is reused";
        EXPECT_EQ(CellShown(&CellAt(package, i)), i < 3) << i;
    }
    hero->Capacity(ItemContainer::Package, 8);
    package.Flush();
    EXPECT_EQ(package.Cells().size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(CellShown(&CellAt(package, i))) << i;
}

TEST_F(PackageTest, SelectingMovesTheMarkAndOnlyATapTellsTheOwner)
{
    // Four slots and two items leave cells 2 and 3 empty, which the empty-cell part below needs.
    hero->Capacity(ItemContainer::Package, 4);
    for (uint32_t id : {1, 2})
        hero->Put(ItemContainer::Package, Potion(id));
    VqItemPackage& package = ItemPackage();
    // Counts calls to the owner's callback. At the end it is 1: the release and the long presses
    // do not add to it.
    int selects = 0;
    package.onSelect = [&] { ++selects; };
    package.Flush();
    WndItemGrid& second = CellAt(package, 1);
    // A release moves the selection only.
    package.SelectCallBack(1, &second, WndItemGrid::eItemEvenType::Release);
    EXPECT_FALSE(Selected(CellAt(package, 0)));
    EXPECT_TRUE(Selected(second));
    EXPECT_EQ(package.GetCurrentItem()->Id(), 2u);
    EXPECT_EQ(selects, 0);
    EXPECT_TRUE(dialogs->lines.empty());
    // A long press opens the tip of the item.
    package.SelectCallBack(1, &second, WndItemGrid::eItemEvenType::LongPress);
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"itemtip"}));
    // An empty cell is remembered without an item and without a mark, and its tap still counts.
    WndItemGrid& empty = CellAt(package, 3);
    package.SelectCallBack(3, &empty, WndItemGrid::eItemEvenType::Tap);
    EXPECT_EQ(package.GetCurrentItem(), nullptr);
    // The cell is remembered even though it has no item, so GetCurrentItem returning null does not
    // mean that nothing was selected.
    EXPECT_EQ(package.selectedCell.Get(), &empty);
    EXPECT_FALSE(Selected(empty));
    EXPECT_FALSE(Selected(second));
    EXPECT_EQ(selects, 1);
    package.SelectCallBack(3, &empty, WndItemGrid::eItemEvenType::LongPress);
    // The recorded lines pile up through the test, so the one entry is still the tip from the
    // earlier long press.
    EXPECT_EQ(dialogs->lines.size(), 1u) << "no tip without an item";
    // Every refresh selects the first cell again.
    package.Flush();
    EXPECT_TRUE(Selected(CellAt(package, 0)));
    EXPECT_EQ(package.GetCurrentItem()->Id(), 1u);
}

// Takes the real pointer path, where the test above calls SelectCallBack directly. This also
// covers that the package hooks itself up to the cells it makes.
TEST_F(PackageTest, ALongPressOnACellReachesThePackage)
{
    hero->Capacity(ItemContainer::Package, 2);
    hero->Put(ItemContainer::Package, Potion(1));
    hero->Put(ItemContainer::Package, Potion(2));
    VqItemPackage& package = ItemPackage();
    package.Flush();
    WndItemGrid& second = CellAt(package, 1);
    Down(second);
    // The pointer is never released: the long press has to fire while it is still down, and it
    // selects the cell as well as opening the tip.
    Tick(0.4f);
    EXPECT_TRUE(Selected(second));
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"itemtip"}));
}

TEST_F(PackageTest, BackpackChangesRefreshOnlyWhileShown)
{
    hero->Capacity(ItemContainer::Package, 3);
    VqItemPackage& package = ItemPackage();
    package.Flush();
    ASSERT_EQ(package.Cells().size(), 3u);
    hero->Capacity(ItemContainer::Package, 5);
    // The event's number tells which list arrived: 0 is the backpack and 1 the storage. Capacity
    // is already 5 here, so a wrong refresh would show up as two more cells.
    BroadcastIntEvent(MessageName::ItemPackageReceived, 1);
    EXPECT_EQ(package.Cells().size(), 3u) << "the storage list is not the backpack";
    BroadcastIntEvent(MessageName::ItemPackageReceived, 0);
    EXPECT_EQ(package.Cells().size(), 5u);
    // While hidden, both ways in are tried, the broadcast and a direct Flush, and neither may grow
    // the cells to 7.
    Handle("Package").SetActive(false);
    hero->Capacity(ItemContainer::Package, 7);
    BroadcastIntEvent(MessageName::ItemPackageReceived, 0);
    package.Flush();
    EXPECT_EQ(package.Cells().size(), 5u) << "a hidden package does not refresh";
    // Destroyed at once, so the broadcast that follows meets no listener. The package reference is
    // dead from here on and must not be used again.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(Handle("Package"));
    BroadcastIntEvent(MessageName::ItemPackageReceived, 0); // a destroyed package has stopped listening
}

// ---- The creature package ----

class PetPackageTest : public PackageTest
{
protected:
    // Builds on the item fixture, so the view, grid and hero are shared; only the pet cell prefab
    // is added, under the pet package's own key.
    void SetUp() override
    {
        PackageTest::SetUp();
        Build("PetCell: Image size=100x100\n"
              "  PetSel: Image\n"
              "  PetNormal: Image\n"
              "  PetPicture: Image\n");
        GameLogic::ImageLoading& picture = AttachGame<GameLogic::ImageLoading>("PetPicture");
        AttachGame<PetItemGrid>("PetCell",
                                [&](PetItemGrid& c)
                                {
                                    c.selectedFrame = &Get<Image>("PetSel");
                                    c.normalFrame = &Get<Image>("PetNormal");
                                    c.picture = &picture;
                                });
        prefabs->Put(VqPetPackage::kCellPrefab, Handle("PetCell"));
    }
    // Attaches to the same Package object as ItemPackage(), so a test uses one or the other.
    VqPetPackage& PetPackage()
    {
        return AttachGame<VqPetPackage>("Package",
                                        [&](VqPetPackage& p)
                                        {
                                            p.viewport = OrvaneEngine::UI::StoreRect(Rect("View"));
                                            p.grid = &Get<GridLayoutGroup>("Grid");
                                        });
    }
};

TEST_F(PetPackageTest, PetCellsReportToThePackageAndALongPressOpensTheTip)
{
    hero->Capacity(ItemContainer::PetPackage, 3);
    // One pet in three slots: cell 0 holds it and cells 1 and 2 are empty.
    hero->Put(ItemContainer::PetPackage, ItemBuilder(1074561).Pet(80, 300).Life(10, 10).Make(5));
    VqPetPackage& package = PetPackage();
    int selects = 0;
    package.onSelect = [&] { ++selects; };
    package.Flush();
    ASSERT_EQ(package.Cells().size(), 3u);
    auto* first = dynamic_cast<PetItemGrid*>(package.Cells()[0].Get());
    auto* empty = dynamic_cast<PetItemGrid*>(package.Cells()[2].Get());
    // The two frames take turns. The pet cell is selected by the flush, so it shows the selected
    // frame and hides the normal one.
    EXPECT_TRUE(VqGUI::ItemGui::IsShown(first->selectedFrame));
    EXPECT_FALSE(VqGUI::ItemGui::IsShown(first->normalFrame));
    EXPECT_TRUE(VqGUI::ItemGui::IsShown(empty->normalFrame)) << "an empty pet cell shows its frame";
    EXPECT_EQ(package.GetCurrentItem()->Id(), 5u);
    Down(*first);
    Tick(0.35f);
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"itemtip"}));
    // A complete tap on an empty cell: press, release and click, with a short tick for anything
    // delayed. Only the release gets through, moving the selection off the pet without calling
    // onSelect. An item package does report a tap on an empty cell.
    Down(*empty);
    Up(*empty);
    Click(*empty);
    Tick(0.05f);
    EXPECT_EQ(selects, 0) << "a pet cell without a pet is never tapped";
    EXPECT_EQ(package.GetCurrentItem(), nullptr) << "its release still moves the selection";
    EXPECT_FALSE(VqGUI::ItemGui::IsShown(first->selectedFrame));
}
} // namespace PackageTests
