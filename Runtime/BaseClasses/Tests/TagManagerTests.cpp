/*
 * Checks how tag, layer and sorting layer names map to numbers and back, on a manager that is
 * reset to its built-in names before each test. The tests pass lists as a load would through
 * ApplyReadState, with null for the kinds of list they leave out, and then look names up in both
 * directions. Where an error is expected, a CapturedLog is declared before the call that logs, so
 * that its messages can be counted.
 */
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace ObjectModelTesting;

namespace
{
class TagManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The cast is unchecked, so the class ID given here has to be that of TagManager.
        m_Tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Tags->Reset();
    }
    TagManager* m_Tags = nullptr;
};
} // namespace

TEST_F(TagManagerTest, ResetRegistersTheBuiltInNames)
{
    EXPECT_EQ(m_Tags->StringToTag("Player"), 6);
    EXPECT_EQ(m_Tags->StringToTag("GameController"), 7);
    EXPECT_EQ(m_Tags->TagToString(4), "");
    EXPECT_EQ(m_Tags->StringToTag("Nope"), -1);
    EXPECT_EQ(m_Tags->StringToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(m_Tags->LayerToString(3), "");
    EXPECT_EQ(m_Tags->LayerToString(5), "UI");
    EXPECT_EQ(m_Tags->GetSortingLayerCount(), 1);
    EXPECT_EQ(m_Tags->GetSortingLayerNameFromUniqueID(0), "Default");
}

TEST_F(TagManagerTest, LayerThirtyTwoIsAnErrorAndEmpty)
{
    CapturedLog log;
    EXPECT_EQ(m_Tags->LayerToString(32), "");
    EXPECT_EQ(log.Count("Layer index out of bounds"), 1u);
}

TEST_F(TagManagerTest, ProjectTagsAreNumberedFromTwentyThousandSkippingEmptyNames)
{
    std::vector<std::string> tags = {"Enemy", "", "Boss"};
    m_Tags->ApplyReadState(&tags, nullptr, nullptr);
    // The empty entry uses up no number: Boss gets 20001, not 20002, and the list for writing
    // comes back without the gap.
    EXPECT_EQ(m_Tags->StringToTag("Enemy"), 20000);
    EXPECT_EQ(m_Tags->StringToTag("Boss"), 20001);
    EXPECT_EQ(m_Tags->GetUserTagsForWriting(), (std::vector<std::string>{"Enemy", "Boss"}));
}

TEST_F(TagManagerTest, AProjectTagNamedLikeABuiltInOneKeepsTheBuiltInNumber)
{
    CapturedLog log;
    std::vector<std::string> tags = {"Player"};
    m_Tags->ApplyReadState(&tags, nullptr, nullptr);
    EXPECT_EQ(log.Count("Default GameObject Tag: Player already registered"), 1u);
    EXPECT_EQ(m_Tags->StringToTag("Player"), 6);
    // The clash affects one direction only. The name still leads to 6, while the number 20000 also
    // answers with the name.
    EXPECT_EQ(m_Tags->TagToString(20000), "Player");
}

TEST_F(TagManagerTest, StoredNamesOfBuiltInLayersAreIgnored)
{
    // The index in this list is the layer number, so slot 0 names a built-in layer and slot 8 a
    // free one.
    std::vector<std::string> layers(32);
    layers[0] = "Renamed";
    layers[8] = "Terrain";
    layers[9] = "Water"; // a duplicate name keeps the first mapping
    CapturedLog log;
    m_Tags->ApplyReadState(nullptr, &layers, nullptr);
    EXPECT_EQ(m_Tags->LayerToString(0), "Default");
    EXPECT_EQ(m_Tags->StringToLayer("Terrain"), 8);
    EXPECT_EQ(m_Tags->StringToLayer("Water"), 4);
    EXPECT_EQ(m_Tags->LayerToString(9), "Water");
    EXPECT_EQ(log.Count("Default GameObject BitMask: Water already registered"), 1u);
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    std::vector<SortingLayerEntry> layers = {{"Background", 17}, {"Default", 0}, {"Front", 9}};
    m_Tags->ApplyReadState(nullptr, nullptr, &layers);
    // A value is the list position minus the position of Default: Background is 0 - 1 = -1 and
    // Front is 2 - 1 = 1.
    EXPECT_EQ(m_Tags->GetSortingLayerValueFromUniqueID(17), -1);
    EXPECT_EQ(m_Tags->GetSortingLayerValueFromUniqueID(0), 0);
    EXPECT_EQ(m_Tags->GetSortingLayerValueFromName("Front"), 1);
    EXPECT_EQ(m_Tags->GetSortingLayerNameFromUniqueID(5), "<unknown layer>");
    EXPECT_EQ(m_Tags->GetSortingLayerUniqueIDFromName("Front"), 9u);
    EXPECT_EQ(m_Tags->GetSortingLayerUniqueIDFromName(""), 0u);
    EXPECT_TRUE(m_Tags->IsSortingLayerUniqueIDValid(9));
    EXPECT_FALSE(m_Tags->IsSortingLayerUniqueIDValid(5));

    std::vector<SortingLayerEntry> withoutDefault = {{"Back", 3}, {"Fore", 4}};
    m_Tags->ApplyReadState(nullptr, nullptr, &withoutDefault);
    // A list without Default gets it put in front, so two entries become three and Fore has the
    // value 2 - 0 = 2.
    EXPECT_EQ(m_Tags->GetSortingLayerCount(), 3);
    EXPECT_EQ(m_Tags->GetSortingLayerUniqueID(0), 0u);
    EXPECT_EQ(m_Tags->GetSortingLayerValueFromUniqueID(4), 2);
}

TEST_F(TagManagerTest, ReadingDoesNotAccumulateAcrossLoads)
{
    std::vector<std::string> first = {"A", "B"};
    m_Tags->ApplyReadState(&first, nullptr, nullptr);
    std::vector<std::string> second = {"C"};
    m_Tags->ApplyReadState(&second, nullptr, nullptr);
    EXPECT_EQ(m_Tags->StringToTag("A"), -1);
    // Numbering starts again with each load: C gets 20000, not 20002.
    EXPECT_EQ(m_Tags->StringToTag("C"), 20000);
}
