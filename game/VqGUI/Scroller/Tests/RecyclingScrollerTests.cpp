// The recycling scroller over a scroll view 400 high: only cells in sight get views, views are
// reused per prefab when cells leave the sight, jumps and reloads keep the position within the
// content, and the controller's wrong sizes do not break the layout.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/UI/ScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace VqGUI::Scroller;
using OrvaneEngine::Vector2;

// A cell that remembers which data index it was last filled for, so a test can tell a properly
// refilled view from one that was reused with its old content.
struct TestCell : ScrollerCellView
{
    // Copies keep only stored fields: the prefab shows in the copy's name.
    int Kind() { return OrvaneEngine::BehaviourRef(this).get_gameObject().get_name().rfind("PrefabB", 0) == 0; }
    // Stays -1 until the fixture's GetCellView fills the view; InSight compares it with the index
    // the scroller reports.
    int shown = -1;
};

// The fixture is its own delegate: the tests change count and sizes, reload or scroll, and read
// the result through InSight and CellTop.
class ScrollerTest : public GuiKitTesting::GuiKitHost, public IScrollerDelegate
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        // TestCell needs a managed class of its own before Attach can put it on the prefabs.
        MonoClass* cell = ManagedClassBuilder(GameScriptImage(), "ScrollerTests", "TestCell")
                              .Parent(ScrollerCellView::ScriptClass())
                              .CppType<TestCell>();
        Build("Canvas: Canvas\n  View: ScrollRect size=400x400\n    Content: size=400x400\n"
              "  PrefabA: size=400x100 -inactive\n  PrefabB: size=400x100 -inactive\n");
        const OrvaneEngine::RectTransformRef content = Rect("Content");
        // Anchors and pivot on the top edge make an anchored y of 0 the unscrolled state, and a y
        // of 150 a list scrolled down by 150.
        content.set_anchorMin(Vector2(0.0f, 1.0f));
        content.set_anchorMax(Vector2(1.0f, 1.0f));
        content.set_pivot(Vector2(0.5f, 1.0f));
        content.set_sizeDelta(Vector2(0.0f, 400.0f));
        content.set_anchoredPosition(Vector2(0, 0));
        auto& view = Get<OrvaneEngine::UI::ScrollRect>("View");
        view.set_content(content);
        view.set_horizontal(false);
        view.set_movementType(2); // clamped: the view never springs back over the test's moves
        // The order matters: GetCellView picks a prefab by the parity of the data index, so even
        // cells use PrefabA and odd ones PrefabB, which is what Kind checks.
        for (const char* prefab : {"PrefabA", "PrefabB"})
        {
            Attach(Object(prefab), cell);
            prefabs.push_back(&Get<TestCell>(prefab));
        }
        scroller = &AttachKit<RecyclingScroller>("View");
        scroller->SetDelegate(this);
        scroller->scrollerScrolled = [this](RecyclingScroller&, float position) { scrolled.push_back(position); };
    }

    int GetNumberOfCells(RecyclingScroller&) override
    {
        // Counts the reloads, as the tests expect one question for each reload and none for a
        // jump.
        ++countAsked;
        return count;
    }
    float GetCellViewSize(RecyclingScroller&, int dataIndex) override
    {
        // Indexes past the end of sizes are 100 high, so with sizes left empty 50 cells make 5000
        // of content and four fill the view.
        return dataIndex < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(dataIndex)] : 100.0f;
    }
    ScrollerCellView* GetCellView(RecyclingScroller& from, int dataIndex, int) override
    {
        auto* view = static_cast<TestCell*>(from.GetCellView(prefabs[static_cast<size_t>(dataIndex % 2)]));
        if (view != nullptr)
            view->shown = dataIndex;
        // The view may come from a pool with an older index in it, so shown is overwritten on each
        // request.
        return view;
    }

    // The data indexes with views, each checked to be shown by a view of its prefab.
    std::vector<int> InSight()
    {
        std::vector<int> indexes;
        for (int i = 0; i < count; ++i)
            if (auto* view = static_cast<TestCell*>(scroller->GetCellViewAtDataIndex(i)))
            {
                EXPECT_EQ(view->Kind(), i % 2) << i;
                EXPECT_EQ(view->shown, i);
                indexes.push_back(i);
            }
        return indexes;
    }
    float CellTop(int dataIndex)
    {
        // A cell without a view gives NAN, which equals nothing, so EXPECT_EQ fails instead of
        // passing on a made-up position.
        auto* view = scroller->GetCellViewAtDataIndex(dataIndex);
        return view != nullptr ? OrvaneEngine::RectTransformRef::From(
                                     OrvaneEngine::BehaviourRef(view).get_gameObject().get_transform())
                                     .get_anchoredPosition()
                                     .y
                               : NAN;
    }

    std::vector<TestCell*> prefabs;
    RecyclingScroller* scroller = nullptr;
    int count = 50;
    int countAsked = 0;
    std::vector<float> sizes;
    std::vector<float> scrolled;
};

TEST_F(ScrollerTest, OnlyCellsInSightGetViewsAndJumpsReuseThemPerPrefab)
{
    scroller->ReloadData();
    EXPECT_EQ(InSight(), (std::vector<int>{0, 1, 2, 3})) << "cell 4 starts where the view ends";
    EXPECT_EQ(scroller->CreatedViewCount(), 4);
    EXPECT_EQ(Rect("Content").get_rect().get_height(), 5000.0f);

    scroller->JumpToDataIndex(20);
    EXPECT_EQ(InSight(), (std::vector<int>{20, 21, 22, 23}));
    EXPECT_EQ(CellTop(20), -2000.0f);
    // Cell 20 leaves and cell 24 enters. Both are even and so share PrefabA, which lets one view
    // serve both without a new one.
    scroller->JumpToDataIndex(21);
    EXPECT_EQ(InSight(), (std::vector<int>{21, 22, 23, 24}));
    EXPECT_EQ(scroller->CreatedViewCount(), 4) << "every view so far came back from the pools";

    // Cell 49 starts at 4900, but the last position that still fills the view is 5000 - 400 =
    // 4600, where cell 46 is the first in sight.
    scroller->JumpToDataIndex(49);
    EXPECT_EQ(scroller->get_ScrollPosition(), 4600.0f) << "the content's end stays at the view's end";
    EXPECT_EQ(InSight(), (std::vector<int>{46, 47, 48, 49}));
    // An index below the first cell lands at the start of the list.
    scroller->JumpToDataIndex(-5);
    EXPECT_EQ(InSight(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ScrollerTest, ScrollingTheContentRefreshesTheViewsAndReportsThePosition)
{
    Frame();
    EXPECT_TRUE(scrolled.empty()) << "a list that has not moved reports nothing";
    scroller->ReloadData();
    // The view now covers 150 to 550, which touches cells 1 to 5. Cell 4 can take the PrefabA view
    // that cell 0 gave up, while cell 5 needs a fifth view.
    Rect("Content").set_anchoredPosition(Vector2(0, 150));
    Frame();
    EXPECT_EQ(InSight(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(scroller->CreatedViewCount(), 5);
    ASSERT_FALSE(scrolled.empty());
    EXPECT_EQ(scrolled.back(), 150.0f);
    const size_t reports = scrolled.size();
    Frame();
    EXPECT_EQ(scrolled.size(), reports) << "no move, no report";
}

TEST_F(ScrollerTest, AReloadAsksAgainAndKeepsThePositionWithinTheNewContent)
{
    scroller->ReloadData();
    scroller->JumpToDataIndex(30);
    // The position was 3000. Six cells are 600 high, so the reload has to pull it back to 600 -
    // 400 = 200, where cell 2 starts.
    count = 6;
    scroller->ReloadData();
    EXPECT_EQ(countAsked, 2);
    EXPECT_EQ(scroller->get_ScrollPosition(), 200.0f);
    EXPECT_EQ(InSight(), (std::vector<int>{2, 3, 4, 5}));
    // With no cells the content is lower than the view, so 0 is the only position left.
    count = 0;
    scroller->ReloadData();
    EXPECT_TRUE(InSight().empty());
    EXPECT_EQ(scroller->get_ScrollPosition(), 0.0f);
}

TEST_F(ScrollerTest, SizesAndSpacingPlaceTheCellsAndBadSizesCountAsNothing)
{
    count = 5;
    // Cells 1 to 3 have no height but keep their spacing, so the tops are 0, 60, 70, 80 and 90.
    // The content is 50 + 80 plus four gaps of 10, with none after the last cell.
    sizes = {50.0f, std::nanf(""), -20.0f, std::numeric_limits<float>::infinity(), 80.0f};
    scroller->set_spacing(10.0f);
    scroller->ReloadData();
    EXPECT_EQ(CellTop(0), 0.0f);
    EXPECT_EQ(CellTop(4), -90.0f) << "50 + 4 spacings; the bad sizes are 0";
    EXPECT_EQ(Rect("Content").get_rect().get_height(), 170.0f);
}
} // namespace

namespace
{
TEST_F(ScrollerTest, AMarkedListReloadsOnceAtItsNextLateUpdate)
{
    // Marking only sets a flag; the delegate is first asked during the next frame, which also
    // clears the flag.
    scroller->set_ReloadOnNextUpdate(true);
    EXPECT_EQ(countAsked, 0) << "nothing yet";
    Frame();
    EXPECT_EQ(countAsked, 1);
    EXPECT_EQ(InSight(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(scroller->get_ReloadOnNextUpdate());
    Frame();
    EXPECT_EQ(countAsked, 1) << "once";
}
} // namespace
