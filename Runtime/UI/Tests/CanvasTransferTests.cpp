/*
 * Pins down the serialised form of the canvas and the canvas group: field names, order, widths and
 * padding. Stored data depends on all of these, so a failure here means that existing data would
 * read differently. The tests approach it from three sides: the generated type tree, a write
 * followed by a read, and the raw bytes at fixed offsets.
 */
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/UI/Tests/UITestFixture.h"

#include <string>
#include <vector>

using namespace UITesting;
using namespace ObjectTransferTesting;
using UI::Canvas;

using CanvasTransferTest = UITest;

TEST_F(CanvasTransferTest, TheSerialisedFieldsComeInTheirOrderWithVersionTwo)
{
    Canvas& canvas = MakeCanvas("canvas", nullptr, Canvas::kRenderWorldSpace);
    TypeTree tree;
    GenerateObjectTree(canvas, tree);
    EXPECT_STREQ(tree.Root().Type(), "Canvas");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    std::vector<std::string> names;
    // Walks the root's direct children only, so the nodes inside a field, such as those of the
    // camera reference, do not appear among the names.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    const std::vector<std::string> expected = {"m_GameObject",           "m_Enabled",
                                               "m_RenderMode",           "m_Camera",
                                               "m_PlaneDistance",        "m_PixelPerfect",
                                               "m_ReceivesEvents",       "m_OverrideSorting",
                                               "m_OverridePixelPerfect", "m_SortingBucketNormalizedSize",
                                               "m_SortingLayerID",       "m_SortingOrder",
                                               "m_TargetDisplay"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(FindNode(tree.Root(), "m_Camera").Type(), "PPtr<Camera>");
    // The sorting order is stored in 16 bits and the target display in 8, so larger values do not
    // fit the stored form.
    EXPECT_STREQ(FindNode(tree.Root(), "m_SortingOrder").Type(), "SInt16");
    EXPECT_STREQ(FindNode(tree.Root(), "m_TargetDisplay").Type(), "SInt8");
    // Only this one flag bit is required; the mask ignores the others.
    EXPECT_EQ(FindNode(tree.Root(), "m_Camera").GetNode().m_MetaFlag & 0x800, 0x800);
}

TEST_F(CanvasTransferTest, ACanvasRoundTripsItsFields)
{
    Canvas& source = MakeCanvas("source", nullptr, Canvas::kRenderWorldSpace);
    source.SetPlaneDistance(42.0f);
    source.SetPixelPerfect(true);
    source.SetSortingBucketNormalizedSize(0.25f);
    source.SetSortingOrder(-7);
    const dynamic_array<uint8_t> bytes = WriteObject(source);
    // The target starts as an overlay canvas with its own defaults, so the values checked below
    // must come from the bytes.
    Canvas& target = MakeCanvas("target");
    // Equal sizes show that reading consumed exactly what writing produced.
    EXPECT_EQ(ReadObject<false>(target, bytes), bytes.size());
    EXPECT_EQ(target.GetOwnRenderMode(), Canvas::kRenderWorldSpace);
    EXPECT_EQ(target.GetPlaneDistance(), 42.0f);
    EXPECT_TRUE(target.GetPixelPerfect());
    EXPECT_EQ(target.GetSortingBucketNormalizedSize(), 0.25f);
    EXPECT_EQ(target.GetSortingOrder(), -7);
}

TEST_F(CanvasTransferTest, ACanvasGroupWritesItsFourFieldsWithoutAlignment)
{
    Orvane::GameObject& go = CreateGameObject("group", "RectTransform", "CanvasGroup", nullptr);
    auto& group = ObjectModelTesting::Get<UI::CanvasGroup>(go);
    group.SetAlpha(0.5f);
    group.SetBlocksRaycasts(false);
    const dynamic_array<uint8_t> bytes = WriteObject(group);
    // The component reference (12), the enabled byte aligned to 4, then 4 + 1 + 1 + 1.
    ASSERT_EQ(bytes.size(), 12u + 4u + 7u);
    float alpha;
    // Alpha starts at 12 + 4 = 16. The three flags follow at 20, 21 and 22 without padding, which
    // ends the data at 23 bytes.
    std::memcpy(&alpha, bytes.data() + 16, 4);
    EXPECT_EQ(alpha, 0.5f);
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(bytes[21], 0);
    EXPECT_EQ(bytes[22], 0);
}
