/*
 * Checks how layout groups and the layout utility turn minimum, preferred and flexible sizes into
 * positions, and which changes queue a rebuild. A test builds a small hierarchy from a text spec
 * or with MakeRect, sets its sizes, and either runs Layout on a root for an immediate rebuild or
 * runs Frame and counts what is queued afterwards. Place converts a child's rectangle to distances
 * from its parent's left and top edges, so expected values can be worked out by hand. The grid
 * tests share a helper that makes a grid with any number of plain children.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/HorizontalOrVerticalLayoutGroup.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/LayoutUtility.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace UITesting
{
namespace
{
using OrvaneEngine::RectOffset;
using OrvaneEngine::TextAnchor;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::GridLayoutGroup;
using OrvaneEngine::UI::HorizontalLayoutGroup;
using OrvaneEngine::UI::LayoutElement;
using OrvaneEngine::UI::LayoutRebuilder;
namespace LayoutUtility = OrvaneEngine::UI::LayoutUtility;

// Where a child sits in its parent: from the left and top edges, and its size.
struct Placement
{
    float x, top, width, height;
};

// A participant of settable sizes and priority.
struct SizeProbe : OrvaneEngine::EventSystems::UIBehaviour, OrvaneEngine::UI::ILayoutElement
{
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return minWidth; }
    float get_preferredWidth() const override { return preferredWidth; }
    // A negative size means that the property is not provided, so the lookup passes over it and
    // uses another component or the default.
    float get_flexibleWidth() const override { return -1.0f; }
    float get_minHeight() const override { return -1.0f; }
    float get_preferredHeight() const override { return -1.0f; }
    float get_flexibleHeight() const override { return -1.0f; }
    int get_layoutPriority() const override { return priority; }
    float minWidth = -1.0f;
    float preferredWidth = -1.0f;
    // Zero ranks below a LayoutElement with its default priority, which is why the element's 40
    // beats this probe's 100 in the priority test.
    int priority = 0;
};

class LayoutTest : public UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        // Registers the probe as a managed class, so that build specs can name it and Get can
        // return the C++ type. The name given here must match the one used in the specs.
        ManagedClassBuilder(m_TestImage, "Tests", "SizeProbe")
            .Parent(OrvaneEngine::EventSystems::UIBehaviour::Class())
            .CppType<SizeProbe>();
    }
    Placement Place(const std::string& name) const
    {
        OrvaneEngine::RectTransformRef r = Rect(name);
        const OrvaneEngine::Rect rect = r.get_rect();
        const Vector2 position = r.get_anchoredPosition();
        const Vector2 pivot = r.get_pivot();
        // The anchored position locates the pivot, with y pointing up, so the pivot's share of the
        // size is taken off to reach the edge. This holds for a child anchored to its parent's top
        // left corner. With width 20, pivot 0.5 and position 10, x is 10 - 10 = 0; with height 50
        // and y at -25, top is 25 - 25 = 0.
        return {position.x - rect.get_width() * pivot.x, -position.y - rect.get_height() * (1.0f - pivot.y),
                rect.get_width(), rect.get_height()};
    }
    void Size(const std::string& name, float width, float height) { Rect(name).set_sizeDelta(Vector2(width, height)); }
    // Rebuilds at once without waiting for a frame, so positions can be read on the next line.
    void Layout(const std::string& root) { LayoutRebuilder::ForceRebuildLayoutImmediate(Rect(root)); }
    // Three children of min 10 and preferred 20 under a horizontal group with spacing 5.
    HorizontalLayoutGroup& ThreeChildRow(bool forceExpand)
    {
        Build(R"(
Row: HorizontalLayoutGroup
  A: LayoutElement
  B: LayoutElement
  C: LayoutElement
)");
        for (const char* name : {"A", "B", "C"})
        {
            auto& element = Get<LayoutElement>(name);
            element.set_minWidth(10.0f);
            element.set_preferredWidth(20.0f);
        }
        auto& row = Get<HorizontalLayoutGroup>("Row");
        row.set_spacing(5.0f);
        row.set_childForceExpandWidth(forceExpand);
        return row;
    }
};

// ---- Layout utility ----

TEST_F(LayoutTest, TheHighestPrioritySettingAPropertyWinsAndEqualPrioritiesTakeTheLargest)
{
    Build(R"(
Empty
Pair: SizeProbe LayoutElement
Equal: SizeProbe SizeProbe
MinAbove: LayoutElement
)");
    // With no layout component on the object, the default of 0 is returned.
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(Rect("Empty")), 0.0f);
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(OrvaneEngine::RectTransformRef(),
                                               &OrvaneEngine::UI::ILayoutElement::get_minWidth, 7.0f),
              0.0f)
        << "a null rectangle reads 0 whatever the default";
    auto& image = Get<SizeProbe>("Pair");
    // The element on the same object has the higher priority but no preferred width yet. Its unset
    // value must not hide this 100.
    image.preferredWidth = 100.0f;
    auto& element = Get<LayoutElement>("Pair");
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(Rect("Pair")), 100.0f) << "an unset override hides nothing";
    // Now 40 wins over 100, which shows that priority is compared before size.
    element.set_preferredWidth(40.0f);
    // This overload also reports the component that supplied the value, which must be the element
    // and not the probe.
    OrvaneEngine::UI::ILayoutElement* source = nullptr;
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(Rect("Pair"), &OrvaneEngine::UI::ILayoutElement::get_preferredWidth,
                                               0.0f, source),
              40.0f);
    EXPECT_EQ(source, static_cast<OrvaneEngine::UI::ILayoutElement*>(&element));
    OrvaneEngine::BehaviourRef(&element).set_enabled(false);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(Rect("Pair")), 100.0f) << "a disabled element is ignored";

    // The second round gives the larger width to the other component, so the result cannot depend
    // on the order of components.
    for (bool swapped : {false, true})
    {
        std::vector<SizeProbe*> probes;
        std::vector<MonoObject*> scripts;
        OrvaneEngine::UI::ScriptComponentsOf(Object("Equal"), scripts);
        for (MonoObject* s : scripts)
            if (auto* probe = dynamic_cast<SizeProbe*>(s))
                probes.push_back(probe);
        ASSERT_EQ(probes.size(), 2u);
        probes[swapped ? 1 : 0]->preferredWidth = 30.0f;
        probes[swapped ? 0 : 1]->preferredWidth = 50.0f;
        EXPECT_EQ(LayoutUtility::GetPreferredWidth(Rect("Equal")), 50.0f) << swapped;
    }
    auto& minAbove = Get<LayoutElement>("MinAbove");
    minAbove.set_minWidth(80.0f);
    minAbove.set_preferredWidth(20.0f);
    // The preferred size is never less than the minimum: the larger of 80 and 20 is returned.
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(Rect("MinAbove")), 80.0f);
    EXPECT_EQ(LayoutUtility::GetMinSize(Rect("MinAbove"), 0), 80.0f);
    // Axis 1 is the height, where no flexible size is set. The result is the default 0, not the
    // stored negative value.
    EXPECT_EQ(LayoutUtility::GetFlexibleSize(Rect("MinAbove"), 1), 0.0f);
}

TEST_F(LayoutTest, ALayoutElementMarksOnlyOnARealChange)
{
    Build(R"(
Group: HorizontalLayoutGroup
  Child: LayoutElement
)");
    // Runs the rebuilds that building the hierarchy queued, so that the counts below start from an
    // empty queue.
    Frame();
    auto& element = Get<LayoutElement>("Child");
    const auto queued = [] { return OrvaneEngine::UI::CanvasUpdateRegistry::instance().LayoutQueueCountForTests(); };
    // Both calls pass the value that the element already has, so neither may queue a rebuild.
    element.set_preferredWidth(-1.0f);
    element.set_ignoreLayout(false);
    EXPECT_EQ(queued(), 0);
    element.set_preferredWidth(25.0f);
    // The change climbs to the group, which is queued once.
    EXPECT_EQ(queued(), 1);
}

TEST_F(LayoutTest, MovingAnElementMarksTheLayoutsUnderItsOldAndNewParents)
{
    Build(R"(
Left: HorizontalLayoutGroup
  Item: LayoutElement
Right: VerticalLayoutGroup
Plain
)");
    Frame();
    const auto queued = [] { return OrvaneEngine::UI::CanvasUpdateRegistry::instance().LayoutQueueCountForTests(); };
    // Both groups have to be laid out again: Left has a gap to close and Right has a new child to
    // place.
    Object("Item").GetComponentTransform().SetParent(&Object("Right").GetComponentTransform(),
                                                     Transform::kLocalPositionStays);
    EXPECT_EQ(queued(), 2) << "both groups";
    Frame();
    // A new child of a group marks it through the children-changed notification alone.
    MakeRect("Newcomer", &Object("Left"));
    EXPECT_EQ(queued(), 1);
    Frame();
    // Plain has no layout group and neither does the new child, so there is nothing to rebuild.
    MakeRect("Loose", &Object("Plain"));
    EXPECT_EQ(queued(), 0);
}

// ---- Horizontal and vertical groups ----

TEST_F(LayoutTest, ARowSharesItsWidthByMinimumPreferredAndFlexibleSizes)
{
    struct Case
    {
        const char* what;
        bool forceExpand;
        float width;
        TextAnchor alignment;
        float x[3];
        float childWidth;
    };
    // With width 55, half of the 30 between minimum 40 and preferred 70 is available, so each
    // child gets 10 + 5 = 15 and steps by 20. With width 100, 30 is left over: it stays unused at
    // the upper left, puts 15 in front when centred, or adds 10 to each child under force expand.
    // At width 20 the children keep their minimum of 10 and run past the edge.
    const Case cases[] = {
        {"between min and preferred", false, 55.0f, TextAnchor::UpperLeft, {0, 20, 40}, 15.0f},
        {"above preferred, inflexible", false, 100.0f, TextAnchor::UpperLeft, {0, 25, 50}, 20.0f},
        {"centred run", false, 100.0f, TextAnchor::MiddleCenter, {15, 40, 65}, 20.0f},
        {"force expand", true, 100.0f, TextAnchor::UpperLeft, {0, 35, 70}, 30.0f},
        {"below minimum", false, 20.0f, TextAnchor::UpperLeft, {0, 15, 30}, 10.0f},
    };
    for (const Case& c : cases)
    {
        HorizontalLayoutGroup& row = ThreeChildRow(c.forceExpand);
        row.set_childAlignment(c.alignment);
        Size("Row", c.width, 50.0f);
        Layout("Row");
        // Three children and two gaps of 5: 3 * 10 + 10 = 40 for the minimum, 3 * 20 + 10 = 70 for
        // the preferred width.
        EXPECT_EQ(row.get_minWidth(), 40.0f) << c.what;
        EXPECT_EQ(row.get_preferredWidth(), 70.0f) << c.what;
        // Force expand counts each child as at least 1 flexible, giving 3. Without it the unset
        // values add up to 0, not to a negative total.
        EXPECT_EQ(row.get_flexibleWidth(), c.forceExpand ? 3.0f : 0.0f) << c.what;
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(Place(names[i]).x, c.x[i]) << c.what << " " << names[i];
            EXPECT_FLOAT_EQ(Place(names[i]).width, c.childWidth) << c.what << " " << names[i];
        }
    }
}

TEST_F(LayoutTest, TheCrossAxisTakesThePreferredSizeOrFillsWhenFlexible)
{
    for (bool flexible : {false, true})
    {
        Build(R"(
Row: HorizontalLayoutGroup size=100x50
  Child: LayoutElement
  Big: LayoutElement
)");
        auto& row = Get<HorizontalLayoutGroup>("Row");
        // Forcing the height to expand makes each child flexible across the row, which is the case
        // that fills.
        row.set_childForceExpandHeight(flexible);
        row.set_childAlignment(TextAnchor::MiddleLeft);
        Get<LayoutElement>("Child").set_preferredHeight(30.0f);
        Get<LayoutElement>("Big").set_minHeight(70.0f);
        Layout("Row");
        // The inner height is 50. A preferred height of 30 leaves 20, half of it above the child,
        // so top is 10; a flexible child takes all 50 and starts at 0. For Big the same halving
        // gives (50 - 70) / 2 = -10, so it sticks out equally at both ends.
        EXPECT_FLOAT_EQ(Place("Child").height, flexible ? 50.0f : 30.0f) << flexible;
        EXPECT_FLOAT_EQ(Place("Child").top, flexible ? 0.0f : 10.0f) << flexible;
        // A minimum above the inner size is kept, and overflows by the alignment.
        EXPECT_FLOAT_EQ(Place("Big").height, 70.0f) << flexible;
        EXPECT_FLOAT_EQ(Place("Big").top, -10.0f) << flexible;
    }
}

TEST_F(LayoutTest, PaddingAndAlignmentSetTheStartOfTheRun)
{
    Build(R"(
Column: VerticalLayoutGroup size=100x100
Row: HorizontalLayoutGroup size=100x40
  Child: LayoutElement
)");
    auto& row = Get<HorizontalLayoutGroup>("Row");
    // The padding takes 10 from each side and leaves 80. The child's 50 leaves 30 spare, so
    // centring starts it at 10 + 15 = 25 and right alignment at 10 + 30 = 40.
    row.set_padding(ScriptRef<RectOffset>(new RectOffset(10, 10, 0, 0)));
    row.set_childAlignment(TextAnchor::MiddleCenter);
    // An expanding child would take all the inner width, leaving no spare room for the alignment
    // to share out.
    row.set_childForceExpandWidth(false);
    Get<LayoutElement>("Child").set_preferredWidth(50.0f);
    Layout("Row");
    EXPECT_FLOAT_EQ(Place("Child").x, 25.0f);
    row.set_childAlignment(TextAnchor::LowerRight);
    Layout("Row");
    EXPECT_FLOAT_EQ(Place("Child").x, 40.0f);
    // A group without children reports its padding.
    auto& column = Get<OrvaneEngine::UI::VerticalLayoutGroup>("Column");
    column.set_padding(ScriptRef<RectOffset>(new RectOffset(1, 2, 3, 4)));
    Layout("Column");
    // The offset's values are left, right, top and bottom, so the height is 3 + 4 = 7 and the
    // width 1 + 2 = 3. Spacing must not be counted when there are no children.
    EXPECT_EQ(column.get_minHeight(), 7.0f);
    EXPECT_EQ(column.get_preferredWidth(), 3.0f);
    EXPECT_EQ(column.get_flexibleHeight(), 0.0f);
}

TEST_F(LayoutTest, ChildrenThatAreInactiveOrIgnoredTakeNoPart)
{
    Build(R"(
Row: HorizontalLayoutGroup
  Kept
  Asleep -inactive
  Ignored: LayoutElement
  DisabledIgnorer: LayoutElement
  TwoIgnorers: LayoutElement LayoutElement
)");
    Get<LayoutElement>("Ignored").set_ignoreLayout(true);
    auto& disabled = Get<LayoutElement>("DisabledIgnorer");
    disabled.set_ignoreLayout(true);
    // Disabling the component does not bring the child back, although a disabled element's sizes
    // are ignored elsewhere.
    OrvaneEngine::BehaviourRef(&disabled).set_enabled(false);
    Get<LayoutElement>("TwoIgnorers").set_ignoreLayout(true); // the first of the two
    auto& row = Get<HorizontalLayoutGroup>("Row");
    // This call collects the children, so it has to come before the list is read.
    row.CalculateLayoutInputHorizontal();
    std::vector<std::string> names;
    for (const OrvaneEngine::RectTransformRef& child : row.rectChildren())
        names.push_back(child.get_name());
    // Kept takes part without any layout component. TwoIgnorers stays in because its second
    // element does not ask to be ignored, and one such answer is enough.
    EXPECT_EQ(names, (std::vector<std::string>{"Kept", "TwoIgnorers"}));
}

TEST_F(LayoutTest, OnlyARootGroupMarksWhenItsRectangleChangesSize)
{
    Build(R"(
Outer: VerticalLayoutGroup
  Inner: HorizontalLayoutGroup
)");
    Frame();
    const auto queued = [] { return OrvaneEngine::UI::CanvasUpdateRegistry::instance().LayoutQueueCountForTests(); };
    // The size of Inner is controlled by the group above it, so resizing it must not start another
    // rebuild.
    Size("Inner", 300.0f, 20.0f);
    EXPECT_EQ(queued(), 0);
    Size("Outer", 300.0f, 20.0f);
    EXPECT_EQ(queued(), 1);
    Frame();
    // A new offset with the same values is a change; the same offset is not.
    auto& outer = Get<OrvaneEngine::UI::VerticalLayoutGroup>("Outer");
    // Passing back the offset object already held is no change. The comparison is by object and
    // not by values, as the new offset below shows.
    outer.set_padding(outer.get_padding());
    EXPECT_EQ(queued(), 0);
    outer.set_padding(ScriptRef<RectOffset>(new RectOffset()));
    EXPECT_EQ(queued(), 1);
}

// ---- Grid ----

class GridTest : public LayoutTest
{
protected:
    GridLayoutGroup& Grid(int children, float width, float height)
    {
        Orvane::GameObject& grid = MakeRect("Grid", nullptr, width, height);
        // The group is added before its children, so they arrive in a grid that already exists.
        // The children have no layout components and take the grid's cell size.
        auto& group = static_cast<GridLayoutGroup&>(AddScript(grid, "GridLayoutGroup"));
        for (int i = 0; i < children; ++i)
            MakeRect("Cell" + std::to_string(i), &grid);
        return group;
    }
};

TEST_F(GridTest, AFreeGridTakesItsColumnsFromItsWidth)
{
    GridLayoutGroup& grid = Grid(5, 250.0f, 400.0f);
    grid.set_spacing(Vector2(10.0f, 10.0f));
    Layout("Grid");
    EXPECT_EQ(grid.get_minWidth(), 100.0f);
    // Without a fixed count the preferred width aims at a square: the root of 5, rounded up, is 3
    // columns, so 3 * 110 - 10 = 320. The minimum is a single column of 100.
    EXPECT_EQ(grid.get_preferredWidth(), 320.0f);
    EXPECT_EQ(grid.get_flexibleWidth(), -1.0f);
    // The height follows from the real width: (250 + 10) / 110 rounds down to 2 columns, 5 cells
    // then need 3 rows, and 3 * 110 - 10 = 320. Cell2 therefore starts the second row and Cell3
    // stands beside it.
    EXPECT_EQ(grid.get_preferredHeight(), 320.0f) << "2 columns, 3 rows";
    EXPECT_FLOAT_EQ(Place("Cell2").x, 0.0f);
    EXPECT_FLOAT_EQ(Place("Cell2").top, 110.0f);
    EXPECT_FLOAT_EQ(Place("Cell3").x, 110.0f);
    EXPECT_EQ(Place("Cell3").width, 100.0f);
}

TEST_F(GridTest, FixedColumnsRoundExactMultiplesDown)
{
    for (int children : {6, 7})
    {
        GridLayoutGroup& grid = Grid(children, 300.0f, 300.0f);
        grid.set_constraint(GridLayoutGroup::Constraint::FixedColumns);
        grid.set_constraintCount(3);
        Layout("Grid");
        // Six cells in 3 columns fill exactly 2 rows, which is 200, and must not be rounded up to
        // a third. The seventh cell does need one, giving 300.
        EXPECT_EQ(grid.get_preferredHeight(), children == 6 ? 200.0f : 300.0f) << children;
        EXPECT_EQ(grid.get_preferredWidth(), 300.0f);
    }
    GridLayoutGroup& grid = Grid(0, 100.0f, 100.0f);
    for (int count : {0, -4})
    {
        // A count below 1 is stored as 1.
        grid.set_constraintCount(count);
        EXPECT_EQ(grid.get_constraintCount(), 1) << count;
    }
}

TEST_F(GridTest, ABottomRightStartFillsFromThatCorner)
{
    // The width holds (210 + 10) / 110 = 2 columns, and 5 cells need 3 rows, which take 320 of the
    // 330 height. The block starts at the top, so its rows are at 0, 110 and 220, and the spare 10
    // stays below.
    GridLayoutGroup& grid = Grid(5, 210.0f, 330.0f);
    grid.set_spacing(Vector2(10.0f, 10.0f));
    grid.set_startCorner(GridLayoutGroup::Corner::BottomRight);
    Layout("Grid");
    struct Expect
    {
        const char* cell;
        float x, top;
    };
    // Filling goes right to left and then upwards. Cell0 takes the last column of the bottom row,
    // Cell1 the place to its left, and Cell4 is alone in the top row, again on the right.
    for (const Expect& e :
         {Expect{"Cell0", 110, 220}, Expect{"Cell1", 0, 220}, Expect{"Cell2", 110, 110}, Expect{"Cell4", 110, 0}})
    {
        EXPECT_FLOAT_EQ(Place(e.cell).x, e.x) << e.cell;
        EXPECT_FLOAT_EQ(Place(e.cell).top, e.top) << e.cell;
    }
}

TEST_F(GridTest, TheUsedBlockIsAlignedAndUnusedCapacityDoesNotShiftIt)
{
    // There is room for 4 columns and 4 rows, but two cells use a block of only 200 by 100.
    // Centring that block gives (400 - 200) / 2 = 100 and (400 - 100) / 2 = 150. Centring the full
    // capacity would have put Cell0 at 0.
    GridLayoutGroup& grid = Grid(2, 400.0f, 400.0f);
    grid.set_childAlignment(TextAnchor::MiddleCenter);
    Layout("Grid");
    EXPECT_FLOAT_EQ(Place("Cell0").x, 100.0f);
    EXPECT_FLOAT_EQ(Place("Cell0").top, 150.0f);
    EXPECT_FLOAT_EQ(Place("Cell1").x, 200.0f);
}

TEST_F(GridTest, SizesOfAnyValueGiveABoundedGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        Vector2 cell, spacing;
    };
    // These values strain the division that works out how many cells fit. In the first case the
    // horizontal step is -10 + 10 = 0, which would be the divisor; the others make the step NaN,
    // infinite or negative.
    const Case cases[] = {
        {"cell plus spacing 0", Vector2(-10.0f, 50.0f), Vector2(10.0f, 0.0f)},
        {"NaN cell", Vector2(nan, nan), Vector2(0.0f, 0.0f)},
        {"infinite spacing", Vector2(10.0f, 10.0f), Vector2(inf, -inf)},
        {"negative cell", Vector2(-50.0f, -50.0f), Vector2(-1.0f, -1.0f)},
    };
    // The same value, or both NaN.
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (const Case& c : cases)
    {
        GridLayoutGroup& grid = Grid(4, 100.0f, 100.0f);
        grid.set_cellSize(c.cell);
        grid.set_spacing(c.spacing);
        Layout("Grid");
        // The layout reached every child and gave it the cell size as it stands.
        for (int i = 0; i < 4; ++i)
        {
            OrvaneEngine::RectTransformRef cell = Rect("Cell" + std::to_string(i));
            // The sizes are compared unclamped, so a negative or NaN cell size must reach the
            // child unchanged. NaN never equals itself, which is why the helper is used in place
            // of a plain comparison.
            EXPECT_TRUE(same(cell.get_sizeDelta().x, c.cell.x)) << c.what << " " << i;
            EXPECT_TRUE(same(cell.get_sizeDelta().y, c.cell.y)) << c.what << " " << i;
        }
        // A finite step puts each child within the four lines the children can fill.
        const float stepX = c.cell.x + c.spacing.x;
        const float stepY = c.cell.y + c.spacing.y;
        // With a NaN or infinite step there is no finite distance to compare, so only the sizes
        // are checked in those cases.
        if (std::isfinite(stepX) && std::isfinite(stepY))
        {
            const Placement first = Place("Cell0");
            for (int i = 1; i < 4; ++i)
            {
                const Placement p = Place("Cell" + std::to_string(i));
                // Four children take up line numbers 0 to 3, so no two can be more than 3 steps
                // apart; the small addition allows for rounding. When the step is 0 all of them
                // must share the same x.
                EXPECT_LE(std::fabs(p.x - first.x), 3.0f * std::fabs(stepX) + 1e-3f) << c.what << " " << i;
                EXPECT_LE(std::fabs(p.top - first.top), 3.0f * std::fabs(stepY) + 1e-3f) << c.what << " " << i;
            }
        }
        // The next case makes another object called Grid with the same cell names, so this one is
        // removed first.
        DestroyObjectHighLevel(&Object("Grid"));
    }
    // Unlimited columns: every child in one row.
    GridLayoutGroup& grid = Grid(4, 100.0f, 100.0f);
    // The horizontal step is 0 again, so any number of columns fits. A second row would start at
    // 50, so a top of 0 for each cell shows that the column count is at least the number of
    // children.
    grid.set_cellSize(Vector2(-10.0f, 50.0f));
    grid.set_spacing(Vector2(10.0f, 0.0f));
    Layout("Grid");
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Place("Cell" + std::to_string(i)).top, 0.0f) << i;
}
} // namespace
} // namespace UITesting
