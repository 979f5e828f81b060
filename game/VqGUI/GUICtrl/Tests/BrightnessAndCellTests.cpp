// The brightness controller and slider over the platform's brightness, and the collapsible
// cell and its scroller cell view.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"

#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/Global/PlatFormFunc.h"
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellItem.h"
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellView.h"
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace BrightnessAndCellTests
{
namespace
{
using namespace VqGUI::GUICtrl;

// ---- Brightness ----

class BrightnessTest : public GuiKitTesting::GuiKitHost
{
protected:
    // The platform's brightness calls are replaced with lambdas over this fixture's own fields, so
    // a test can play the device by writing device and can see each write the controller makes.
    void SetUp() override
    {
        GuiKitHost::SetUp();
        PlatFormFunc::Natives natives;
        natives.getBrightness = [this] { return device; };
        natives.setBrightness = [this](float level)
        {
            device = level;
            // Counts writes apart from their value, so a test can tell a refused level from one
            // that wrote the same value again.
            ++sets;
        };
        PlatFormFunc::SetNatives(natives);
    }
    void TearDown() override
    {
        // The lambdas hold this fixture's address, so they are taken out before the fixture is
        // gone.
        PlatFormFunc::SetNatives({});
        GuiKitHost::TearDown();
    }
    // The level each test starts from, and so the original brightness a controller finds when it
    // is created.
    float device = 0.6f;
    int sets = 0;
};

// GetInstance makes a controller when the scene has none and returns the same one from then on.
// Restore goes back to the 0.6 found at the start, whatever was set in between.
TEST_F(BrightnessTest, TheControllerKeepsTheBrightnessFoundAndPutsItBack)
{
    OrvaneBrightnessController* controller = OrvaneBrightnessController::GetInstance();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(OrvaneBrightnessController::GetInstance(), controller);
    EXPECT_EQ(controller->get_OriginalBrightness(), 0.6f);
    EXPECT_EQ(controller->get_Brightness(), 0.6f);
    struct Case
    {
        float level, expected;
    };
    // Levels are clamped to 0 to 1 before they reach the device: 1.5 arrives as 1 and -3 as 0,
    // while 0.2 passes unchanged. Brightness reports the clamped value, not the one asked for.
    for (const Case& c : {Case{0.2f, 0.2f}, Case{1.5f, 1.0f}, Case{-3.0f, 0.0f}})
    {
        controller->SetNativeBrightness(c.level);
        EXPECT_EQ(device, c.expected) << c.level;
        EXPECT_EQ(controller->get_Brightness(), c.expected) << c.level;
    }
    controller->Restore();
    EXPECT_EQ(device, 0.6f);
}

// Clamping alone would not do here: infinity would become full brightness, and a NaN fails every
// comparison. Both are refused before the device is written, with one log line each, which makes
// the two lines counted at the end.
TEST_F(BrightnessTest, ALevelThatIsNoNumberIsRefusedWithALogLine)
{
    CapturedLog log;
    OrvaneBrightnessController* controller = OrvaneBrightnessController::GetInstance();
    controller->SetNativeBrightness(0.3f);
    // Taken after the valid 0.3 was written, so only writes caused by the bad levels could change
    // the count.
    const int before = sets;
    for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity()})
        controller->SetNativeBrightness(bad);
    EXPECT_EQ(sets, before) << "the device is not touched";
    EXPECT_EQ(device, 0.3f);
    EXPECT_EQ(controller->get_Brightness(), 0.3f);
    EXPECT_EQ(log.Count("Brightness"), 2u) << log.Text();
}

// Shows that the original and the current brightness are kept apart. The placed controller finds
// 0.6 as its original; reading the device again at 0.4 changes only the current level, so the
// slider starts at 0.4 but restoring gives 0.6.
TEST_F(BrightnessTest, AControllerAlreadyInTheSceneIsTakenAndTheSliderFollowsIt)
{
    Build("Canvas: Canvas\n  Keeper: size=10x10\n  Bar: Slider size=200x20\n");
    OrvaneBrightnessController& placed = AttachKit<OrvaneBrightnessController>("Keeper");
    EXPECT_EQ(OrvaneBrightnessController::GetInstance(), &placed);
    // The device changes behind the controller's back, which notices only when GetNativeBrightness
    // reads it again.
    device = 0.4f;
    placed.GetNativeBrightness();
    auto& slider = Get<OrvaneEngine::UI::Slider>("Bar");
    BrightnessSlider& bar = AttachKit<BrightnessSlider>("Bar", [&](BrightnessSlider& b) { b.SetSlider(&slider); });
    EXPECT_FLOAT_EQ(bar.GetSliderValue(), 0.4f);
    bar.DoValueChange(0.9f);
    EXPECT_EQ(device, 0.9f);
    bar.RestoreOriginalValue();
    EXPECT_EQ(device, 0.6f);
}

// ---- Collapsible cell ----

struct Row : CtrlCollapsableCellItem::ISubItemData
{
};

// A sub-item view that keeps what it was given.
struct RecordingRowView : CtrlCollapsableCellItem::SubItemView
{
    // Keeps the shared pointer itself, so a test can compare it with the row it passed in and
    // learn which index was used. The click callback is ignored.
    void SetData(const std::shared_ptr<CtrlCollapsableCellItem::ISubItemData>& data,
                 const CtrlCollapsableCellItem::OnItemClickDele&) override
    {
        shown = data;
    }
    std::shared_ptr<CtrlCollapsableCellItem::ISubItemData> shown;
};

// The fixture is its own scroller's delegate. It offers no cells and only counts how often it is
// asked for their number, which is how a test sees a reload.
class CellTest : public GuiKitTesting::GuiKitHost, public VqGUI::Scroller::IScrollerDelegate
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        // The body has five children of height 40, more than any test has rows, so that spare
        // children exist. The template is inactive and lies outside the cell, so it is not counted
        // among them.
        Build("Canvas: Canvas\n  View: ScrollRect size=400x400\n    Content: size=400x400\n"
              "  Cell: size=400x200\n    Header: LayoutElement size=400x60\n    Body: LayoutElement size=400x120\n"
              "      B0: size=400x40\n      B1: size=400x40\n      B2: size=400x40\n      B3: size=400x40\n"
              "      B4: size=400x40\n  Template: size=400x40 -inactive\n");
        Get<OrvaneEngine::UI::LayoutElement>("Header").set_preferredHeight(60.0f);
        for (const char* child : {"B0", "B1", "B2", "B3", "B4"})
            AttachKit<CtrlCollapsableCellItem::SubItemView>(child);
        AttachKit<CtrlCollapsableCellItem::SubItemView>("Template");
        Get<OrvaneEngine::UI::ScrollRect>("View").set_content(Rect("Content"));
        scroller = &AttachKit<VqGUI::Scroller::RecyclingScroller>("View");
        scroller->SetDelegate(this);
    }
    int GetNumberOfCells(VqGUI::Scroller::RecyclingScroller&) override { return ++asked, 0; }
    float GetCellViewSize(VqGUI::Scroller::RecyclingScroller&, int) override { return 0.0f; }
    VqGUI::Scroller::ScrollerCellView* GetCellView(VqGUI::Scroller::RecyclingScroller&, int, int) override
    {
        return nullptr;
    }
    // Attaches the item to the cell built in SetUp. The first part is passed as null, so these
    // tests run without it.
    CtrlCollapsableCellItem& MakeItem()
    {
        return AttachKit<CtrlCollapsableCellItem>(
            "Cell",
            [this](CtrlCollapsableCellItem& item)
            {
                item.SetParts(nullptr, &Get<OrvaneEngine::UI::LayoutElement>("Header"),
                              &Get<OrvaneEngine::UI::LayoutElement>("Body"), Rect("Body").GetWrapper());
            });
    }
    VqGUI::Scroller::RecyclingScroller* scroller = nullptr;
    int asked = 0;
};

// The extended height is the header plus the rows: 60 + 3 × 40 = 180. Folded, only the header's 60
// counts. Each toggle also writes the new height into the shared item data, where the owner of the
// list can read it.
TEST_F(CellTest, ThreeSubItemsOfFortyExtendToTheirSumAndFoldToTheHeaderLeavingSpareChildrenHidden)
{
    CtrlCollapsableCellItem& item = MakeItem();
    auto data = std::make_shared<CtrlCollapsableCellItem::ItemData>();
    const CtrlCollapsableCellItem::SubItems rows{std::make_shared<Row>(), std::make_shared<Row>(),
                                                 std::make_shared<Row>()};
    item.SetData(data, OrvaneEngine::Color(1, 1, 1, 1), &rows, &Get<CtrlCollapsableCellItem::SubItemView>("Template"),
                 nullptr);
    EXPECT_EQ(item.GetHeightWhenExtend(), 180.0f);
    EXPECT_EQ(item.GetHeightWhenCollapse(), 60.0f);
    EXPECT_EQ(data->height, 180.0f);
    EXPECT_TRUE(Shown("B2"));
    EXPECT_FALSE(Shown("B3")) << "children beyond the rows are hidden, not destroyed";
    EXPECT_FALSE(Shown("B4"));
    // The first click folds because fresh item data starts extended; the second brings back the
    // full 180.
    item.BtnCollapseClick();
    EXPECT_EQ(data->height, 60.0f);
    EXPECT_FALSE(Shown("Body"));
    item.BtnCollapseClick();
    EXPECT_EQ(data->height, 180.0f);
}

TEST_F(CellTest, TheCellViewPassesTheDataOnAndReloadsItsScrollerAfterAToggle)
{
    // Adds a bare object beside the tree from SetUp, whose cell and template are still used below.
    Build("Host: size=400x200\n");
    CtrlCollapsableCellView& empty = AttachKit<CtrlCollapsableCellView>("Host");
    // A view without an item must answer 0 and take a click without failing. The count of 0 also
    // shows that setting the delegate in SetUp asked for nothing.
    EXPECT_EQ(empty.GetHeightWhenCollapse(), 0.0f) << "no item";
    empty.BtnCollapseClick();
    EXPECT_EQ(asked, 0) << "no scroller yet";

    CtrlCollapsableCellItem& item = MakeItem();
    CtrlCollapsableCellView& view =
        AttachKit<CtrlCollapsableCellView>("Cell", [&](CtrlCollapsableCellView& v) { v.SetItem(&item); });
    auto data = std::make_shared<CtrlCollapsableCellItem::ItemData>();
    // The data starts folded, so SetData must give the header's 60 rather than the extended
    // height. The click then unfolds it to 60 + 1 × 40 = 100 and makes the scroller ask for its
    // cells once.
    data->collapsed = true;
    const CtrlCollapsableCellItem::SubItems rows{std::make_shared<Row>()};
    view.SetData(scroller, data, OrvaneEngine::Color(1, 1, 1, 1), &rows,
                 &Get<CtrlCollapsableCellItem::SubItemView>("Template"), nullptr);
    EXPECT_EQ(view.GetHeightWhenCollapse(), 60.0f);
    EXPECT_EQ(data->height, 60.0f);
    view.BtnCollapseClick();
    EXPECT_FALSE(data->collapsed);
    EXPECT_EQ(data->height, 100.0f);
    EXPECT_EQ(asked, 1) << "the scroller asked for its cells again";
}
// Here the item itself answers the scroller's questions, and the fixture's own delegate methods
// play no part. The number of cells follows the rows given to SetData.
TEST_F(CellTest, AsTheDataSourceOfANestedListTheCellGivesEachRowItsView)
{
    // The recording view needs a managed class of its own, with the sub-item view's class as
    // parent, before it is attached to an object below.
    ManagedClassBuilder(GameScriptImage(), "", "RecordingRowView")
        .Parent(mono_orvane_class_for_cpp_type(typeid(CtrlCollapsableCellItem::SubItemView)))
        .CppType<RecordingRowView>();
    Build("Canvas2: Canvas\n  RowTemplate: size=400x40 -inactive\n");
    auto& rowTemplate = AttachKit<RecordingRowView>("RowTemplate");
    CtrlCollapsableCellItem& item = MakeItem();
    EXPECT_EQ(item.GetNumberOfCells(*scroller), 0) << "no rows given yet";

    auto data = std::make_shared<CtrlCollapsableCellItem::ItemData>();
    const CtrlCollapsableCellItem::SubItems rows{std::make_shared<Row>(), std::make_shared<Row>(),
                                                 std::make_shared<Row>()};
    item.SetData(data, OrvaneEngine::Color(1, 1, 1, 1), &rows, &rowTemplate, nullptr);
    EXPECT_EQ(item.GetNumberOfCells(*scroller), 3);
    // The size of a cell is the height of the row template, 40.
    EXPECT_EQ(item.GetCellViewSize(*scroller, 1), 40.0f);
    // Index 2 is the last of three rows. Comparing the pointer with rows[2] shows that the view
    // got that very row and not merely an equal one.
    auto* view = dynamic_cast<RecordingRowView*>(item.GetCellView(*scroller, 2, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view, &rowTemplate) << "a copy of the template, not the template";
    EXPECT_EQ(view->shown, rows[2]);
    // Index 7 is past the three rows. The item still returns a view, but with null data, so a
    // caller need not expect a null view here.
    auto* outside = dynamic_cast<RecordingRowView*>(item.GetCellView(*scroller, 7, 0));
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->shown, nullptr) << "an index past the rows gets no row";
}
} // namespace
} // namespace BrightnessAndCellTests
