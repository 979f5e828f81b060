// The content builder's tree layers: a layer may keep its trees to an area of the terrain, so a
// sample can stand a few trees where its camera looks; a bad area is refused, not clamped.
#include "tools/content-builder/TerrainRecords.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <string>

namespace TerrainTreeLayerTests
{
// The fixture holds one TerrainData with a single tree prototype. Each test fills it from a JSON
// description and reads the planted instances back from its tree database.
class TerrainTreeLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses);
        data = ObjectTransferTesting::Produce<TerrainData>();
        // The layers in these tests name prototype 0, so an entry has to be in the list before a
        // description is filled in.
        data->GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    }
    void TearDown() override
    {
        // The terrain data is an object of the model, so it is destroyed while the model is still
        // running.
        DestroySingleObject(data);
        ObjectModelTesting::StopObjectModel();
    }
    // A flat 100 x 10 x 100 terrain at half height with the one tree layer.
    bool Fill(const std::string& layer, std::string& error)
    {
        const std::string text = "{\"resolution\": 33, \"size\": [100, 10, 100], "
                                 "\"heights\": {\"function\": \"flat\", \"height\": 0.5}, \"trees\": [" +
                                 layer + "]}";
        rapidjson::Document description;
        description.Parse(text.c_str());
        // A description that does not parse is reported here with its text, so a refusal seen by a
        // test is about the content of the layer and not about malformed JSON.
        EXPECT_FALSE(description.HasParseError()) << text;
        return FillTerrainFromDescription(description, *data, error);
    }
    TerrainData* data = nullptr;
};

TEST_F(TerrainTreeLayerTest, ALayersAreaHoldsEveryTreeAndTheWholeTerrainIsTheDefault)
{
    std::string error;
    // The four numbers are low u, low v, high u, high v: here u runs from 0.2 to 0.35 and v from
    // 0.6 to 0.9.
    ASSERT_TRUE(Fill("{\"prototype\": 0, \"count\": 200, \"seed\": 5, \"area\": [0.2, 0.6, 0.35, 0.9]}", error))
        << error;
    const auto& inArea = data->GetTreeDatabase().GetInstances();
    ASSERT_EQ(inArea.size(), 200u);
    // The bounds start inside out, so the first tree sets all four of them.
    float lowU = 1, highU = 0, lowV = 1, highV = 0;
    for (const TreeInstance& tree : inArea)
    {
        lowU = std::min(lowU, tree.position.x), highU = std::max(highU, tree.position.x);
        lowV = std::min(lowV, tree.position.z), highV = std::max(highV, tree.position.z);
    }
    EXPECT_GE(lowU, 0.2f);
    EXPECT_LE(highU, 0.35f);
    EXPECT_GE(lowV, 0.6f);
    EXPECT_LE(highV, 0.9f);
    // Spread over the area, not bunched in a corner of it.
    EXPECT_LT(lowU, 0.22f);
    EXPECT_GT(highU, 0.33f);
    EXPECT_LT(lowV, 0.63f);
    EXPECT_GT(highV, 0.87f);

    data->GetTreeDatabase().GetInstances().clear();
    ASSERT_TRUE(Fill("{\"prototype\": 0, \"count\": 200, \"seed\": 5}", error)) << error;
    int outside = 0;
    for (const TreeInstance& tree : data->GetTreeDatabase().GetInstances())
    {
        EXPECT_TRUE(tree.position.x >= 0.02f && tree.position.x <= 0.98f && tree.position.z >= 0.02f &&
                    tree.position.z <= 0.98f);
        // The area covers 0.15 x 0.3 = 0.045 of the terrain, so about 10 of 200 evenly spread
        // trees fall in it; asking for more than 150 outside leaves wide slack.
        outside += tree.position.x < 0.2f || tree.position.x > 0.35f || tree.position.z < 0.6f ||
                   tree.position.z > 0.9f;
    }
    EXPECT_GT(outside, 150);
}

TEST_F(TerrainTreeLayerTest, AnAreaOutsideTheTerrainOrTurnedAroundIsRefused)
{
    const char* const areas[] = {
        "[0.4, 0.1, 0.3, 0.5]", // u reversed
        "[0.1, 0.5, 0.3, 0.5]", // no height
        "[-0.1, 0.1, 0.3, 0.5]", "[0.1, 0.1, 1.2, 0.5]", "[0.1, 0.1, 0.3]", "[0.1, 0.1, 0.3, \"0.5\"]", "0.5",
    };
    for (const char* area : areas)
    {
        std::string error;
        EXPECT_FALSE(Fill(std::string("{\"prototype\": 0, \"count\": 10, \"area\": ") + area + "}", error)) << area;
        EXPECT_NE(error.find("an area inside the terrain"), std::string::npos) << area << ": " << error;
        // All cases share one terrain, so a refused layer must leave no tree behind for the next
        // case to find.
        EXPECT_TRUE(data->GetTreeDatabase().GetInstances().empty()) << area;
    }
}
} // namespace TerrainTreeLayerTests
