// The automatic layout's trees measured and placed by hand: margins, paddings, stretching,
// rounding and options of the groups, and the scroll group and the sizers.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUILayoutGroup.h"
#include "scripting-api/GUILayoutSizers.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUIStyle.h"

#include <gtest/gtest.h>

namespace OrvaneEngine
{
namespace
{
// Builds small layout trees by hand, with no OnGUI event, and checks the limits and rects that
// measuring and placing leave in them. The helpers make styles, leaves and groups, and TreePlace
// runs the four steps on a root: widths are measured and placed first, then heights. That order
// matters because some entries work their height out from the width they were given. Tests that
// need only part of this call the steps themselves. Entries refer to styles by raw pointer here,
// so each test keeps its styles in local references while the tree is in use.
struct TreeEdges
{
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Edges are given as left, right, top, bottom, so {0, 0, 6, 0} is a top margin of 6. Width
// stretching is off unless asked for, which keeps spare room out of the sums.
ScriptRef<GUIStyle> LayoutTestStyle(TreeEdges margin, TreeEdges padding = {}, bool stretchWidth = false)
{
    ScriptRef<GUIStyle> style(new GUIStyle());
    style->set_name("test");
    style->m_Native.m_Margin = ::RectOffset{margin.left, margin.right, margin.top, margin.bottom};
    style->m_Native.m_Padding = ::RectOffset{padding.left, padding.right, padding.top, padding.bottom};
    style->set_stretchWidth(stretchWidth);
    return style;
}

// A leaf of fixed limits that stretches only as told.
ScriptRef<GUILayoutEntry> TreeLeaf(float minW, float maxW, float minH, float maxH, GUIStyle* style = nullptr,
                                   int stretchW = 0, int stretchH = 0)
{
    ScriptRef<GUILayoutEntry> entry(new GUILayoutEntry(minW, maxW, minH, maxH, style));
    // Set after construction, so these values replace any stretching the constructor took from the
    // style.
    entry->stretchWidth = stretchW;
    entry->stretchHeight = stretchH;
    return entry;
}

ScriptRef<GUILayoutGroup> TreeGroup(bool vertical, GUIStyle* style = nullptr,
                                    const GUILayoutOptionList* options = nullptr)
{
    // No style is passed on as the shared empty style and not as null. A group with that style
    // behaves differently from one with a style of its own: it takes over its children's outer
    // margins.
    ScriptRef<GUILayoutGroup> group(new GUILayoutGroup(style != nullptr ? style : GUIStyle::get_none(), options));
    group->isVertical = vertical;
    return group;
}

// The root gets exactly the position and size given, even beyond its own limits; only its children
// are fitted into it.
void TreePlace(GUILayoutEntry& root, float x, float y, float width, float height)
{
    root.CalcWidth();
    // Must come before CalcHeight, since wrapped text and aspect entries read the placed width to
    // find their height.
    root.SetHorizontal(x, width);
    root.CalcHeight();
    root.SetVertical(y, height);
}

std::string TreeRectText(const Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.m_XMin, r.m_YMin, r.m_Width, r.m_Height);
    return text;
}

class GUILayoutTreeTest : public ::testing::Test
{
protected:
    // Clears what GUILayoutUtility keeps outside the trees, so that no test depends on one before
    // it.
    void TearDown() override { GUILayoutUtility::ResetForTests(); }
};

TEST_F(GUILayoutTreeTest, NeighbourMarginsCollapseToTheLargerOneAndSpacingComesOnTop)
{
    // A bottom margin of 4 meets a top margin of 6; the gap is max(4, 6) = 6.
    ScriptRef<GUIStyle> upper = LayoutTestStyle({0, 0, 0, 4});
    ScriptRef<GUIStyle> lower = LayoutTestStyle({0, 0, 6, 0});
    for (float spacing : {0.0f, 3.0f})
    {
        ScriptRef<GUILayoutGroup> column = TreeGroup(true);
        column->spacing = spacing;
        column->Add(TreeLeaf(10, 10, 20, 20, upper.Get()).Get());
        column->Add(TreeLeaf(10, 10, 20, 20, lower.Get()).Get());
        TreePlace(*column, 0, 0, 100, 100);
        SCOPED_TRACE(spacing);
        EXPECT_EQ(column->entries[1]->rect.m_YMin, 20.0f + spacing + 6.0f); // 6 apart, not 10
        // 20 + 20 for the leaves and 6 for the gap make 46. The outer margins are 0 and add
        // nothing.
        EXPECT_EQ(column->minHeight, 46.0f + spacing);
    }
}

TEST_F(GUILayoutTreeTest, TheFirstChildsMarginIsTheLargerOfItAndThePaddingOrMovesOntoAStylelessGroup)
{
    struct Case
    {
        int padding;
        int childMargin;
        float expectedX;
    } cases[] = {{5, 8, 8.0f}, {10, 8, 10.0f}, {0, 0, 0.0f}};
    // All four sides use the same number, so x and y must agree: padding 5 with margin 8 places
    // the child at 8, and padding 10 with margin 8 at 10. The two are never added.
    for (const Case& c : cases)
    {
        ScriptRef<GUIStyle> padded = LayoutTestStyle({}, {c.padding, c.padding, c.padding, c.padding});
        ScriptRef<GUIStyle> child = LayoutTestStyle({c.childMargin, c.childMargin, c.childMargin, c.childMargin});
        ScriptRef<GUILayoutGroup> column = TreeGroup(true, padded.Get());
        column->Add(TreeLeaf(10, 10, 10, 10, child.Get()).Get());
        TreePlace(*column, 0, 0, 100, 100);
        SCOPED_TRACE(c.padding);
        EXPECT_EQ(column->entries[0]->rect.m_XMin, c.expectedX);
        EXPECT_EQ(column->entries[0]->rect.m_YMin, c.expectedX);
    }
    // Without a style the child's outer margins become the group's own.
    ScriptRef<GUIStyle> child = LayoutTestStyle({7, 3, 5, 2});
    // All four margins differ, so that a mix-up of two sides would show.
    ScriptRef<GUILayoutGroup> plain = TreeGroup(true);
    plain->Add(TreeLeaf(10, 10, 10, 10, child.Get()).Get());
    TreePlace(*plain, 0, 0, 100, 100);
    EXPECT_EQ(plain->get_margin().m_Left, 7);
    EXPECT_EQ(plain->get_margin().m_Right, 3);
    EXPECT_EQ(plain->get_margin().m_Top, 5);
    EXPECT_EQ(plain->get_margin().m_Bottom, 2);
    // The margins moved outside the group, so its width is the child's 10 alone and not 7 + 10 +
    // 3.
    EXPECT_EQ(plain->minWidth, 10.0f);
}

TEST_F(GUILayoutTreeTest, AnEmptyGroupMeasuresAsItsPaddingAndPlacesNothing)
{
    ScriptRef<GUIStyle> padded = LayoutTestStyle({}, {3, 4, 5, 6});
    ScriptRef<GUILayoutGroup> empty = TreeGroup(false, padded.Get());
    TreePlace(*empty, 2, 3, 50, 60);
    // Left and right padding add up to 3 + 4 = 7, top and bottom to 5 + 6 = 11. With no children
    // the minimum and the maximum are the same.
    EXPECT_EQ(empty->minWidth, 7.0f);
    EXPECT_EQ(empty->maxWidth, 7.0f);
    EXPECT_EQ(empty->minHeight, 11.0f);
    EXPECT_EQ(empty->maxHeight, 11.0f);
    // The size handed down is kept although the maximum is 7 x 11: a group does not clamp its own
    // rect.
    EXPECT_EQ(TreeRectText(empty->rect), "(2, 3, 50, 60)");
}

TEST_F(GUILayoutTreeTest, CrossAxisChildrenAreClampedUnlessTheyStretch)
{
    // The margin of 3 is larger than the padding of 1, so the same places are expected with and
    // without a group style.
    ScriptRef<GUIStyle> margined = LayoutTestStyle({0, 0, 3, 3});
    const ScriptRef<GUIStyle> padded = LayoutTestStyle({}, {0, 0, 1, 1});
    struct Case
    {
        GUIStyle* groupStyle;
        const char* name;
    } cases[] = {{nullptr, "no style"}, {padded.Get(), "padding 1"}};
    for (const Case& c : cases)
    {
        ScriptRef<GUILayoutGroup> row = TreeGroup(false, c.groupStyle);
        row->Add(TreeLeaf(10, 10, 10, 20).Get());
        // The last argument lets this leaf stretch in height, so its maximum of 20 does not hold.
        row->Add(TreeLeaf(10, 10, 10, 20, margined.Get(), 0, 1).Get());
        TreePlace(*row, 0, 0, 100, 50);
        SCOPED_TRACE(c.name);
        const Rect& fixed = row->entries[0]->rect;
        const Rect& stretching = row->entries[1]->rect;
        // The leaf that does not stretch stops at its maximum of 20 although the row is 50 high.
        EXPECT_EQ(fixed.m_Height, 20.0f);
        EXPECT_EQ(stretching.m_YMin, 3.0f);
        // 50 less 3 above and 3 below is 44.
        EXPECT_EQ(stretching.m_Height, 44.0f); // the full row less the margins
    }
}

TEST_F(GUILayoutTreeTest, SpareRoomGoesToStretchingChildrenOnlyAndEveryChildTakesTheSameFraction)
{
    // Only the first child's stretching varies; the second never stretches. In the first case
    // nobody does, so 100 of the 300 points stay unused, and in the second the first child takes
    // them all on top of its 100.
    struct Case
    {
        float min1, max1, min2, max2;
        int stretch1;
        float width;
        const char* expected;
    } cases[] = {
        {50, 100, 50, 100, 0, 300, "(0, 0, 100, 10) (100, 0, 100, 10)"},
        {50, 100, 50, 100, 1, 300, "(0, 0, 200, 10) (200, 0, 100, 10)"},
        // Between the minimum (70) and the maximum (320): t = 230 / 250 for both.
        {50, 100, 20, 220, 0, 300, "(0, 0, 96, 10) (96, 0, 204, 10)"},
        // Below the minimum both keep their minimum.
        {50, 100, 20, 220, 0, 40, "(0, 0, 50, 10) (50, 0, 20, 10)"},
    };
    for (const Case& c : cases)
    {
        ScriptRef<GUILayoutGroup> row = TreeGroup(false);
        row->Add(TreeLeaf(c.min1, c.max1, 10, 10, nullptr, c.stretch1).Get());
        row->Add(TreeLeaf(c.min2, c.max2, 10, 10).Get());
        // In the third case t = 0.92 gives 50 + 50 * 0.92 = 96 and 20 + 200 * 0.92 = 204. In the
        // last one the children need 70 and run past the row's 40.
        TreePlace(*row, 0, 0, c.width, 10);
        EXPECT_EQ(TreeRectText(row->entries[0]->rect) + " " + TreeRectText(row->entries[1]->rect), c.expected);
    }
}

TEST_F(GUILayoutTreeTest, StackingPositionsRoundHalfToEvenAndTheCrossAxisIsNotRounded)
{
    ScriptRef<GUILayoutGroup> row = TreeGroup(false);
    for (int i = 0; i < 4; ++i)
        row->Add(TreeLeaf(10.5f, 10.5f, 5.5f, 5.5f).Get());
    // The row is exactly as wide as its content, 4 * 10.5 = 42, so no spare room blurs the
    // rounding.
    TreePlace(*row, 0, 0, 42, 5.5f);
    std::vector<float> xs, widths;
    for (const ScriptRef<GUILayoutEntry>& e : row->entries)
    {
        xs.push_back(e->rect.m_XMin);
        widths.push_back(e->rect.m_Width);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 21, 32})); // 10.5 -> 10, 31.5 -> 32
    // Widths are rounded on their own and not taken from the rounded edges: the third child spans
    // 21 to 31, and the next one starts at 32.
    EXPECT_EQ(widths, (std::vector<float>{10, 10, 10, 10}));
    EXPECT_EQ(row->entries[0]->rect.m_Height, 5.5f);

    ScriptRef<GUILayoutGroup> column = TreeGroup(true);
    column->Add(TreeLeaf(10, 10, 10, 10, nullptr, 1).Get());
    // In a column x is the cross axis, so the quarter point and the half point reach the child as
    // they are.
    TreePlace(*column, 0.25f, 0, 50.5f, 10);
    EXPECT_EQ(column->entries[0]->rect.m_XMin, 0.25f);
    EXPECT_EQ(column->entries[0]->rect.m_Width, 50.5f);
}

TEST_F(GUILayoutTreeTest, AWidthOptionFixesAGroupAndAFixedStyleWidthOverridesEvenThat)
{
    // The same list serves both groups below, first with no style and then against a fixed style
    // width.
    const GUILayoutOptionList width{GUILayout::Width(120)};
    ScriptRef<GUILayoutGroup> row = TreeGroup(false, nullptr, &width);
    row->Add(TreeLeaf(50, 300, 10, 10, nullptr, 1).Get());
    // Measuring is enough here, as only the limits and flags are checked and nothing is placed.
    row->CalcWidth();
    EXPECT_EQ(row->minWidth, 120.0f);
    EXPECT_EQ(row->maxWidth, 120.0f);
    // The child stretches, but a group with a given width does not pass that on to its parent.
    EXPECT_EQ(row->stretchWidth, 0);
    EXPECT_TRUE(row->widthOptionGiven);
    EXPECT_FALSE(row->heightOptionGiven);

    ScriptRef<GUIStyle> fixed = LayoutTestStyle({});
    // The content wants 50 to 300 and the option says 120, yet the style's 80 wins for both
    // limits.
    fixed->set_fixedWidth(80);
    ScriptRef<GUILayoutGroup> fixedRow = TreeGroup(false, fixed.Get(), &width);
    fixedRow->Add(TreeLeaf(50, 300, 10, 10).Get());
    fixedRow->CalcWidth();
    EXPECT_EQ(fixedRow->minWidth, 80.0f);
    EXPECT_EQ(fixedRow->maxWidth, 80.0f);
}

TEST_F(GUILayoutTreeTest, OptionsOfTheWrongBoxedTypeAreInvalidCasts)
{
    ScriptRef<GUILayoutEntry> entry = TreeLeaf(0, 0, 0, 0);
    // A width must hold a float and stretching an int. The boxed type has to match exactly, so the
    // int 5 is not converted to 5.0f.
    const GUILayoutOptionList intWidth{GUILayoutOption(GUILayoutOption::Type::fixedWidth, 5)};
    EXPECT_THROW(entry->ApplyOptions(&intWidth), System::InvalidCastException);
    const GUILayoutOptionList floatStretch{GUILayoutOption(GUILayoutOption::Type::stretchWidth, 1.0f)};
    EXPECT_THROW(entry->ApplyOptions(&floatStretch), System::InvalidCastException);
    // Kinds nothing makes are ignored, whatever they hold.
    const GUILayoutOptionList unnamed{GUILayoutOption(static_cast<GUILayoutOption::Type>(9), 1.0f)};
    EXPECT_NO_THROW(entry->ApplyOptions(&unnamed));
}

TEST_F(GUILayoutTreeTest, HandingOutPastTheEndThrowsAndTheLastRectBeforeAnyIsAnError)
{
    ScriptRef<GUILayoutGroup> group = TreeGroup(true);
    for (int i = 0; i < 3; ++i)
        group->Add(TreeLeaf(1, 1, 1, 1).Get());
    {
        // Captures the log for this one call: asking too early does not throw, but logs an error
        // and returns the dummy rect.
        CapturedLog log;
        EXPECT_EQ(TreeRectText(group->GetLast()), TreeRectText(GUILayoutEntry::dummyRect));
        EXPECT_TRUE(log.Contains("before any control"));
    }
    for (int i = 0; i < 3; ++i)
        group->GetNext();
    // Caught by hand and not with EXPECT_THROW, because the message is checked too. Controls count
    // from 0, so the fourth is "control 3" of only 3.
    try
    {
        group->GetNext();
        ADD_FAILURE() << "a fourth control was handed out";
    }
    catch (const System::ArgumentException& e)
    {
        EXPECT_NE(e.GetMessage().find("control 3"), std::string::npos) << e.GetMessage();
        EXPECT_NE(e.GetMessage().find("only 3"), std::string::npos) << e.GetMessage();
    }
    // The position is still past the last entry, so looking ahead fails in the same way as taking.
    EXPECT_THROW(group->PeekNext(), System::ArgumentException);
}

// ---- the scroll group and the sizers ----

TEST_F(GUILayoutTreeTest, AScrollGroupReportsASmallMinimumAndLaysItsContentOutAtFullSize)
{
    for (bool canScroll : {true, false})
    {
        ScriptRef<GUIScrollGroup> scroll(new GUIScrollGroup());
        scroll->canScrollHorizontally = canScroll;
        scroll->Add(TreeLeaf(500, 500, 20, 20).Get());
        scroll->CalcWidth();
        SCOPED_TRACE(canScroll);
        // A group that may scroll can be far narrower than its content and asks for just 32; one
        // that may not needs the full 500.
        EXPECT_EQ(scroll->minWidth, canScroll ? 32.0f : 500.0f);
        scroll->SetHorizontal(0, 200);
        // The content is 500 wide in a room of 200 both times, but a bar is wanted only where
        // scrolling is allowed.
        EXPECT_EQ(scroll->needsHorizontalScrollbar, canScroll);
        EXPECT_EQ(scroll->rect.m_Width, 200.0f);
        if (canScroll)
        {
            // The group itself stays 200 wide while its content keeps the full 500, the part
            // beyond being reached by scrolling.
            EXPECT_EQ(scroll->entries[0]->rect.m_Width, 500.0f);
            EXPECT_EQ(scroll->clientWidth, 500.0f);
        }
    }
}

TEST_F(GUILayoutTreeTest, AScrollGroupTooShortLaysItsContentOutAgainBesideAVerticalBar)
{
    ScriptRef<GUIStyle> bar = LayoutTestStyle({});
    // The bar's width is what the content has to give up.
    bar->set_fixedWidth(12);
    ScriptRef<GUIScrollGroup> scroll(new GUIScrollGroup());
    scroll->verticalScrollbar = bar;
    scroll->horizontalScrollbar = bar;
    scroll->Add(TreeLeaf(50, 300, 400, 400, nullptr, 1).Get());
    // That a vertical bar is needed shows only once the heights are known, 400 in a room of 100.
    // By then the widths have been placed at 200, so they are worked out again for 200 - 12 = 188.
    TreePlace(*scroll, 0, 0, 200, 100);
    // The leaf can shrink to 50 and fits beside the bar, so no horizontal bar is needed.
    EXPECT_FALSE(scroll->needsHorizontalScrollbar);
    EXPECT_EQ(scroll->clientWidth, 188.0f);
    EXPECT_EQ(scroll->clientHeight, 400.0f);
    EXPECT_EQ(scroll->entries[0]->rect.m_Width, 188.0f);
    // The bar is taken from the inside, so the group's own rect stays as given.
    EXPECT_EQ(TreeRectText(scroll->rect), "(0, 0, 200, 100)");
}

TEST_F(GUILayoutTreeTest, GridSizersCountRowsAndSpacingFromTheButtonStyle)
{
    const std::vector<ScriptRef<GUIContent>> five = GUIContent::Temp(std::vector<std::string>{"a", "b", "c", "d", "e"});
    ScriptRef<GUIStyle> cells = LayoutTestStyle({4, 6, 0, 0});
    cells->set_fixedWidth(30);
    cells->set_fixedHeight(10);
    ScriptRef<GUIGridSizer> grid(new GUIGridSizer(five, 2, cells.Get(), nullptr));
    // Five buttons in two columns fill two rows and begin a third, so the count rounds up.
    EXPECT_EQ(grid->get_rows(), 3);
    // The gap between columns is the larger of the margins 4 and 6, which gives 60 + 6 = 66.
    EXPECT_EQ(grid->minWidth, 30.0f * 2 + 6.0f * (2 - 1));
    EXPECT_EQ(grid->minHeight, 30.0f);

    const std::vector<ScriptRef<GUIContent>> three = GUIContent::Temp(std::vector<std::string>{"a", "b", "c"});
    ScriptRef<GUIStyle> wide = LayoutTestStyle({2, 5, 0, 0});
    wide->set_fixedWidth(40);
    ScriptRef<GUIGridSizer> row(new GUIGridSizer(three, 3, wide.Get(), nullptr));
    // 3 * 40 for the buttons and 2 gaps of max(2, 5) = 5 make 130. The fixed width makes the
    // maximum equal to the minimum.
    EXPECT_EQ(row->minWidth, 130.0f);
    EXPECT_EQ(row->maxWidth, 130.0f);

    // No columns: the options and style keep the sizes.
    ScriptRef<GUIGridSizer> none(new GUIGridSizer(three, 0, wide.Get(), nullptr));
    EXPECT_EQ(none->minWidth, 0.0f);
}

TEST_F(GUILayoutTreeTest, AspectAndWordWrapSizersMeasureHeightsFromThePlacedWidth)
{
    ScriptRef<GUIAspectSizer> aspect(new GUIAspectSizer(2.0f, nullptr));
    // Stretching makes the column hand over its whole 300 points, and the height follows as 300 /
    // 2.0 = 150.
    aspect->stretchWidth = 1;
    ScriptRef<GUILayoutGroup> column = TreeGroup(true);
    column->Add(aspect.Get());
    column->CalcWidth();
    column->SetHorizontal(0, 300);
    column->CalcHeight();
    EXPECT_EQ(aspect->minHeight, 150.0f);
    EXPECT_EQ(aspect->maxHeight, 150.0f);

    ScriptRef<GUIStyle> wrapping = LayoutTestStyle({});
    wrapping->set_wordWrap(true);
    const GUILayoutOptionList heights{GUILayout::MinHeight(12), GUILayout::MaxHeight(40)};
    ScriptRef<GUIWordWrapSizer> wrapped(new GUIWordWrapSizer(wrapping.Get(), GUIContent::Temp("some words"), &heights));
    // Set by hand in place of SetHorizontal, because CalcHeight wraps the text at this width.
    wrapped->rect.m_Width = 5;
    wrapped->CalcHeight();
    // Heights given as options come before the measured one, so the limits are 12 and 40 however
    // many lines the text takes.
    EXPECT_EQ(wrapped->minHeight, 12.0f);
    EXPECT_EQ(wrapped->maxHeight, 40.0f);
}

TEST_F(GUILayoutTreeTest, OnlyLayoutGroupTypesAreMadeByTheGroupFactory)
{
    // The cast proves that the factory made the derived type asked for and not a plain group.
    EXPECT_NE(dynamic_cast<GUIScrollGroup*>(
                  GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(typeid(GUIScrollGroup)).Get()),
              nullptr);
    EXPECT_NE(GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(typeid(GUILayoutGroup)).Get(), nullptr);
    // GUILayoutEntry belongs to the layout but is no group, so it is refused just like the
    // unrelated int.
    EXPECT_THROW(GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(typeid(GUILayoutEntry)),
                 System::ArgumentException);
    EXPECT_THROW(GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(typeid(int)), System::ArgumentException);
}
} // namespace
} // namespace OrvaneEngine
