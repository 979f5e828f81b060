// The terrain asset's script face on a 33 x 33 heightmap with two painted layers (alphamap 16)
// and two detail layers (32 samples): exact-size writes pass and one column more raises and
// changes nothing, int32-overflowing rectangles are refused, empty reads are empty, the fixed
// refusal texts, layer indices checked before the databases, and trees that may change only
// their scales, rotation and colours.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Terrain/Testing/BindingsTerrainAsset.h"
#include "scripting-api/Terrain/TerrainData.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <limits>
#include <string>

namespace TerrainDataScriptTests
{
using OrvaneEngine::Array2D;
using OrvaneEngine::Array3D;
using ScriptingApiTesting::ScriptExceptionRaisedBy;
using ScriptTerrainData = OrvaneEngine::TerrainData;

// Rows come first, so Filled(33, 34, v) is 34 wide and 33 high. The factors are widened to size_t
// before multiplying, so the product is not computed in int.
Array2D<float> Filled(int rows, int columns, float value)
{
    Array2D<float> out;
    out.rows = rows;
    out.columns = columns;
    out.values.assign(size_t(rows) * size_t(columns), value);
    return out;
}

// Owns one native asset per test and reaches it through the script face. m_Data points at the face
// that belongs to m_Native and must not be used once the native is destroyed.
class TerrainDataScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // A fatal assertion in SetUp makes the test framework skip the test body, so the tests can use
    // m_Data without checking it.
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        m_Native = &TerrainBindingsTesting::MakeBindingsTerrainAsset();
        m_Data = ScriptTerrainData::From(m_Native);
        ASSERT_NE(m_Data, nullptr);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Native);
        ScriptingApiTest::TearDown();
    }

    ::TerrainData* m_Native = nullptr;
    ScriptTerrainData* m_Data = nullptr;
};

TEST_F(TerrainDataScriptTest, HeightWritesFitTheMapOrChangeNothing)
{
    ASSERT_EQ(m_Data->get_heightmapWidth(), 33);
    ASSERT_EQ(m_Data->get_heightmapHeight(), 33);
    // Fills the map with 0.25, while the refused finite writes below use 0.75. Even a partly
    // applied write would therefore show up when the whole map is read back.
    m_Data->SetHeights(0, 0, Filled(33, 33, 0.25f));
    // Heights are stored in 16 bits.
    EXPECT_NEAR(m_Data->GetHeights(32, 32, 1, 1).values[0], 0.25f, 1e-4);

    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Data->SetHeights(0, 0, Filled(33, 34, 0.75f)); }),
              "ArgumentException: X or Y base out of bounds. Setting up to 34x33 while map size is 33x33");
    // A base and width whose int32 sum overflows to a small number is still refused.
    EXPECT_NE(ScriptExceptionRaisedBy([&] { m_Data->SetHeights(INT_MAX, 0, Filled(1, 2, 0.75f)); }), "");
    // The delayed variant applies the same bounds check to a negative base.
    EXPECT_NE(ScriptExceptionRaisedBy([&] { m_Data->SetHeightsDelayLOD(-1, 0, Filled(1, 1, 0.75f)); }), "");
    const Array2D<float> all = m_Data->GetHeights(0, 0, 33, 33);
    for (float h : all.values)
        ASSERT_NEAR(h, 0.25f, 1e-4);

    CapturedLog log;
    // NaN is handled differently from a bad rectangle: the write is dropped with one log entry and
    // nothing is raised.
    m_Data->SetHeights(0, 0, Filled(1, 1, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_NEAR(m_Data->GetHeights(0, 0, 1, 1).values[0], 0.25f, 1e-4);
    EXPECT_EQ(log.Entries(), 1u);

    // A rectangle of zero size is valid and gives an empty array, whereas the negative width in
    // the list below raises.
    const Array2D<float> empty = m_Data->GetHeights(0, 0, 0, 0);
    EXPECT_EQ(empty.rows, 0);
    EXPECT_EQ(empty.columns, 0);
    EXPECT_TRUE(empty.values.empty());
    // Each entry is x, y, width, height. 34 is one column too many, 30 + 4 = 34 is one row too
    // many, and INT_MAX + 2 would wrap to a negative number in int32 and slip past a plain
    // comparison with 33.
    for (const std::array<int, 4>& r : {std::array<int, 4>{-1, 0, 1, 1}, std::array<int, 4>{0, 0, 34, 1},
                                     std::array<int, 4>{0, 30, 1, 4}, std::array<int, 4>{INT_MAX, 0, 2, 1},
                                     std::array<int, 4>{0, 0, -1, 1}})
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Data->GetHeights(r[0], r[1], r[2], r[3]); }),
                  "ArgumentException: Trying to access out-of-bounds terrain height information.")
            << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
}

TEST_F(TerrainDataScriptTest, AlphamapsCheckLayersAndBothEdges)
{
    ASSERT_EQ(m_Data->get_alphamapLayers(), 2);
    ASSERT_EQ(m_Data->get_alphamapWidth(), 16);
    Array3D paint;
    paint.rows = 2;
    paint.columns = 3;
    paint.layers = 2;
    // Six cells of two weights each make 12 values. The layer varies fastest, so values[0] and
    // values[1] are the two layers of the first cell.
    for (int i = 0; i < 6; ++i)
        paint.values.insert(paint.values.end(), {0.0f, 1.0f});
    m_Data->SetAlphamaps(4, 5, paint);
    const Array3D read = m_Data->GetAlphamaps(4, 5, 3, 2);
    ASSERT_EQ(read.values.size(), 12u);
    EXPECT_NEAR(read.values[0], 0.0f, 0.01f);
    EXPECT_NEAR(read.values[1], 1.0f, 0.01f);

    // On a map of 16, a width of 17 and the span 15 + 2 = 17 both pass the edge by one; the other
    // two have a negative base and a negative height.
    for (const std::array<int, 4>& r : {std::array<int, 4>{-1, 0, 1, 1}, std::array<int, 4>{0, 0, 17, 1},
                                     std::array<int, 4>{15, 15, 2, 1}, std::array<int, 4>{0, 0, 1, -2}})
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Data->GetAlphamaps(r[0], r[1], r[2], r[3]); }),
                  "ArgumentException: Invalid argument for GetAlphaMaps");
    paint.layers = 3;
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Data->SetAlphamaps(0, 0, paint); }),
              "ArgumentException: Float array size wrong (layers should be 2)");
    // Puts the layer count right again so that only the rectangle can be refused: 14 + 3 columns =
    // 17, past 16.
    paint.layers = 2;
    EXPECT_NE(ScriptExceptionRaisedBy([&] { m_Data->SetAlphamaps(14, 0, paint); }), "");
}

TEST_F(TerrainDataScriptTest, DetailLayersAreCheckedBeforeTheDatabase)
{
    ASSERT_EQ(m_Data->get_detailWidth(), 32);
    Array2D<int> details;
    details.rows = 2;
    details.columns = 2;
    details.values = {1, 2, 3, 4};
    // 30 + 2 = 32 ends exactly on the edge, the last position that fits. Layer 0 still reads
    // zeros, so the write stayed in its own layer.
    m_Data->SetDetailLayer(30, 30, 1, details);
    EXPECT_EQ(m_Data->GetDetailLayer(30, 30, 2, 2, 1).values, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(m_Data->GetDetailLayer(30, 30, 2, 2, 0).values, (std::vector<int>{0, 0, 0, 0}));
    // Starting at 31 needs 33 samples, one too many. The next two use layers 2 and -1, on either
    // side of the valid 0 and 1.
    EXPECT_NE(ScriptExceptionRaisedBy([&] { m_Data->SetDetailLayer(31, 30, 1, details); }), "");
    EXPECT_NE(ScriptExceptionRaisedBy([&] { m_Data->SetDetailLayer(0, 0, 2, details); }), "");
    EXPECT_NE(ScriptExceptionRaisedBy([&] { m_Data->GetDetailLayer(0, 0, 1, 1, -1); }), "");
    EXPECT_NE(ScriptExceptionRaisedBy([&] { m_Data->GetDetailLayer(INT_MAX, 0, 1, 1, 0); }), "");
}

TEST_F(TerrainDataScriptTest, TreesChangeOnlyScalesRotationAndColours)
{
    ::TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 0.25f);
    // Added through the native database, so the script face has to show a tree it did not create
    // itself.
    ASSERT_TRUE(m_Native->GetTreeDatabase().AddTree(tree));
    ASSERT_EQ(m_Data->get_treeInstanceCount(), 1);

    OrvaneEngine::TreeInstance copy = m_Data->GetTreeInstance(0);
    copy.m_WidthScale = 2.0f;
    // Not written back until assigned.
    EXPECT_EQ(m_Data->GetTreeInstance(0).m_WidthScale, 1.0f);
    m_Data->SetTreeInstance(0, copy);
    EXPECT_EQ(m_Data->GetTreeInstance(0).m_WidthScale, 2.0f);

    OrvaneEngine::TreeInstance moved = copy;
    // Even a shift of 0.001 counts as a move.
    moved.m_Position.x += 0.001f;
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Data->SetTreeInstance(0, moved); }),
              "ArgumentException: Cannot change the tree position.");
    OrvaneEngine::TreeInstance other = copy;
    // The asset has two prototypes, so 1 is a valid index and the refusal is about the change
    // itself.
    other.m_PrototypeIndex = 1;
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Data->SetTreeInstance(0, other); }),
              "ArgumentException: Cannot change the tree prototype.");
    // With one tree, index 1 is the first past the end; the instance passed is otherwise
    // acceptable.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Data->SetTreeInstance(1, copy); }), "IndexOutOfRangeException: index");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Data->GetTreeInstance(-1); }), "IndexOutOfRangeException: index");
}
} // namespace TerrainDataScriptTests
