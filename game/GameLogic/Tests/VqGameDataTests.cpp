/*
 * The lookups of VqGameData run here against tables held in memory instead of real assets. The
 * fixture keeps a map of asset bytes, a set of sprite paths, a read counter and the log lines, and
 * Make joins the first three to a new VqGameData through two callbacks. The callbacks look at the
 * maps on each call, so a test can change an asset between two lookups.
 */
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VqGameDataTests
{
using GameLogic::VqGameData;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Writes four bytes, lowest first: 500 is 0x1F4 and becomes F4 01 00 00. The shift works on the
// unsigned copy so that negative values give a well-defined byte pattern.
void PutInt(std::vector<uint8_t>& out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Builds the binary category table: a row count, then per row a name field of fixed width filled
// up with zeros, a range count, and the begin and end of each range. The numbers are 32 bits wide,
// written by PutInt.
std::vector<uint8_t> Category(const std::vector<std::pair<std::string, std::vector<std::pair<int32_t, int32_t>>>>& rows)
{
    std::vector<uint8_t> out;
    PutInt(out, static_cast<int32_t>(rows.size()));
    for (const auto& [name, ranges] : rows)
    {
        std::vector<uint8_t> field(VqGameData::kCategoryNameBytes, 0);
        // The name must fit in kCategoryNameBytes, as the copy takes its full length.
        std::memcpy(field.data(), name.data(), name.size());
        out.insert(out.end(), field.begin(), field.end());
        PutInt(out, static_cast<int32_t>(ranges.size()));
        for (const auto& [b, e] : ranges)
        {
            PutInt(out, b);
            PutInt(out, e);
        }
    }
    return out;
}

class Tables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGameLogSink([this](GameLogLevel, const std::string& text) { log.push_back(text); });
    }
    void TearDown() override
    {
        SetGameLogSink(nullptr);
        // The strings set through StrDefConfig outlive the fixture, so they are reset here to keep
        // one test from feeding the next.
        GameContent::Config::StrDefConfig::ResetForTests();
    }
    // The callbacks capture the fixture, so the returned object must not be used after the test
    // that made it.
    VqGameData Make()
    {
        return VqGameData(
            [this](const std::string& name) -> std::optional<std::vector<uint8_t>>
            {
                // Counted before the lookup, so tries for a missing asset count as well.
                ++reads[name];
                const auto found = assets.find(name);
                if (found == assets.end())
                    return std::nullopt;
                return found->second;
            },
            [this](const std::string& path) { return sprites.count(path) != 0; });
    }
    std::map<std::string, std::vector<uint8_t>> assets;
    std::set<std::string> sprites;
    std::map<std::string, int> reads;
    std::vector<std::string> log;
};

TEST_F(Tables, MergeKeysFollowTheDigitMapping)
{
    assets[VqGameData::kMergePetAsset] =
        Bytes("// key value\n,skip\n1074560 7\n1071560 9 extra\n1073560 x\n1073560 11\n");
    VqGameData data = Make();
    EXPECT_EQ(data.GetMergeInfo(1234567), 7);    // digit 4: key 1074560
    EXPECT_EQ(data.GetMergeInfo(1239567), 1500); // digit 9 -> 1: key 1071560, its row has three fields
    EXPECT_EQ(data.GetMergeInfo(1237567), 11);   // digit 7 -> 3: key 1073560; the broken row is skipped
    EXPECT_EQ(data.GetMergeInfo(1236567), 1500); // digit 6 -> 2: no row
    // Just one log line comes out of this text, and its number counts the comment and the skipped
    // line too: 1073560 x is the fifth line.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("line 5"), std::string::npos);
}

TEST_F(Tables, AMissingMergeTableGivesTheDefaultAndIsTriedAgain)
{
    VqGameData data = Make();
    EXPECT_EQ(data.GetMergeInfo(1234567), 1500);
    EXPECT_EQ(data.GetMergeInfo(1234567), 1500);
    // Both lookups went to the asset, so a failed load is not remembered; that is what lets the
    // third lookup see the table added below.
    EXPECT_EQ(reads[VqGameData::kMergePetAsset], 2);
    assets[VqGameData::kMergePetAsset] = Bytes("1074560 3\n");
    EXPECT_EQ(data.GetMergeInfo(1234567), 3);
}

TEST_F(Tables, CategoryRangesIncludeBothEnds)
{
    assets[VqGameData::kItemCategoryAsset] = Category({{"ExpBall", {{100, 200}, {500, 500}}}, {"ExpBall", {{1, 2}}}});
    VqGameData data = Make();
    data.Init();
    EXPECT_FALSE(data.IsItemCategory("ExpBall", 99));
    EXPECT_TRUE(data.IsItemCategory("ExpBall", 100));
    EXPECT_TRUE(data.IsItemCategory("ExpBall", 200));
    EXPECT_FALSE(data.IsItemCategory("ExpBall", 201));
    EXPECT_TRUE(data.IsItemCategory("ExpBall", 500));
    EXPECT_FALSE(data.IsItemCategory("ExpBall", 1)); // the repeated name's ranges are not kept
    EXPECT_FALSE(data.IsItemCategory("Flower", 100));
    ASSERT_EQ(log.size(), 1u);
}

TEST_F(Tables, ACategoryTableWithCountsBeyondItsBytesIsRefusedWhole)
{
    std::vector<uint8_t> bytes = Category({{"A", {{1, 5}}}, {"B", {{6, 9}}}});
    bytes.resize(bytes.size() - 4); // the last range is cut short
    assets[VqGameData::kItemCategoryAsset] = bytes;
    VqGameData data = Make();
    data.Init();
    // Row A is complete in the bytes, yet it is refused together with the cut row B.
    EXPECT_FALSE(data.IsItemCategory("A", 3));
    EXPECT_FALSE(data.IsItemCategory("A", 3));
    EXPECT_EQ(log.size(), 1u); // logged once although retried
    std::vector<uint8_t> huge;
    PutInt(huge, 0x7FFFFFFF);
    assets[VqGameData::kItemCategoryAsset] = huge;
    EXPECT_FALSE(data.IsItemCategory("A", 3));
}

TEST_F(Tables, AdditionSumsWithAndWithoutTheGodRow)
{
    assets[VqGameData::kItemAdditionAsset] = Bytes("; base kind level values\n"
                                                   "110000 0 5 1 2 3 4 5 6 7 8 9 10\n"
                                                   "110000 1 3 10 20 30 40 50 60 70 80 90 100\n"
                                                   "110000 1 3 9 9 9 9 9 9 9 9 9 9\n"
                                                   "120000 0 5 1 2 3 4 5 6 7 8 9\n");
    VqGameData data = Make();
    GameLogic::ItemAdditionInfo info;
    // Item 110007 is looked up under base 110000. The row of kind 0 and level 5 starts with 1 and
    // the row of kind 1 and level 3 starts with 10, hence 11 in front; the repeated row of nines
    // is not used.
    ASSERT_TRUE(data.GetItemAdditionInfo(110007, 3, 5, info));
    const std::vector<int32_t> sums = {11, 22, 33, 44, 55, 66, 77, 88, 99, 100};
    EXPECT_EQ(std::vector<int32_t>(info.values, info.values + 10), sums);
    // Level 0 needs no row of kind 1: the table has none for it and the call still succeeds.
    ASSERT_TRUE(data.GetItemAdditionInfo(110007, 0, 5, info));
    EXPECT_EQ(info.values[9], 10);
    EXPECT_FALSE(data.GetItemAdditionInfo(110007, 4, 5, info)); // no (base, 1, 4) row
    // The call before had left 1 here, so a failed lookup does not leave old values standing.
    EXPECT_EQ(info.values[0], 0);
    EXPECT_FALSE(data.GetItemAdditionInfo(120000, 0, 5, info)); // twelve fields: no row
    EXPECT_EQ(log.size(), 1u);                                  // the repeated key
}

TEST_F(Tables, TrumpExperienceAndGodProgress)
{
    // The adjacent literals join, so the text reads 3=4 across the break. The first argument of
    // the lookup picks the section and the second is the key inside it.
    assets[VqGameData::kTrumpExpAsset] = Bytes("[Trump16]\n0=100\n1=200\n[Trump17]\n0=5\n[Trump18]\n0=1\n1=2\n2=3\n3="
                                               "4\n4=5\n5=6\n6=7\n7=8\n8=9\n9=10\n10=11\n11=12\n12=13\n");
    VqGameData data = Make();
    EXPECT_EQ(data.GetTrumpLevExp(16, 1), 200u);
    EXPECT_EQ(data.GetTrumpLevExp(16, 2), 0u);
    EXPECT_EQ(data.GetTrumpLevExp(18, 11), 12u);
    EXPECT_EQ(data.GetTrumpLevExp(16, 12), 0u);
    EXPECT_EQ(data.GetTrumpLevExp(15, 0), 0u);
    EXPECT_EQ(data.GetTrumpLevExp(17, -1), 0u);
    EXPECT_EQ(data.GetGodAdditionMaxProgress(0), 10000u);
    EXPECT_EQ(data.GetGodAdditionMaxProgress(11), 10000u);
    EXPECT_EQ(data.GetGodAdditionMaxProgress(12), 0u);
}

TEST_F(Tables, ProfessionNames)
{
    GameContent::Config::StrDefConfig::SetStr(30214, "Warrior");
    GameContent::Config::StrDefConfig::SetStr(30219, "Monk");
    GameContent::Config::StrDefConfig::SetStr(1000040, "Forty");
    // The lookup is static, so no VqGameData is made. 40 has a string id far from the other two.
    EXPECT_EQ(VqGameData::GetProfessionalName(10), "Warrior");
    EXPECT_EQ(VqGameData::GetProfessionalName(70), "Monk");
    EXPECT_EQ(VqGameData::GetProfessionalName(40), "Forty");
}

TEST_F(Tables, GbTablesMonsterQualityAndChaw)
{
    // "优=0,10" and "良 = 10 , 20" in code page 936, a broken row between them.
    assets[VqGameData::kMonsterQualityAsset] = {0xD3, 0xC5, '=',  '0',  ',',  '1', '0', '\n', 'x', '=', 'a',
                                                ',',  '1',  '\n', 0xC1, 0xBC, ' ', '=', ' ',  '1', '0', ' ',
                                                ',',  ' ',  '2',  '0',  '\n', 'y', '=', '1',  '\n'};
    assets[VqGameData::kChawAsset] = Bytes("; id name\n  7 Tiger 0 0 0 0 0 0 0 0 0  \n8 Short 0\n");
    VqGameData data = Make();
    EXPECT_EQ(data.GetMonsterQuality(0), "\xE4\xBC\x98");
    // 10 ends the first range and begins the second, and the second name wins; 20 has no name, so
    // the end of a range is exclusive.
    EXPECT_EQ(data.GetMonsterQuality(10), "\xE8\x89\xAF");
    EXPECT_EQ(data.GetMonsterQuality(20), "");
    EXPECT_EQ(data.GetChawName(0), "");
    // Id 0 is answered without reading the table at all.
    EXPECT_EQ(reads[VqGameData::kChawAsset], 0);
    EXPECT_FALSE(data.IsChawTableBuilt());
    EXPECT_EQ(data.GetChawName(7), "Tiger");
    // Row 7 has eleven fields and is found; row 8 has just three and gives no name.
    EXPECT_EQ(data.GetChawName(8), "");
}

TEST_F(Tables, UseItemsSkipRowsThatAreNoNumber)
{
    assets[VqGameData::kUseItemAsset] = Bytes(" 1001 \nabc\n0\n1002\n");
    VqGameData data = Make();
    EXPECT_TRUE(data.IsUseItem(1001));
    EXPECT_TRUE(data.IsUseItem(1002));
    EXPECT_FALSE(data.IsUseItem(0));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Tables, BoothNavigation)
{
    assets[VqGameData::kBoothAsset] = Bytes("[North]\ni=1\nid=30\npos=10,20\n"
                                            "[South]\ni=2\nid=30\npos=5,6\n"
                                            "[Two]\ni=3\nid=31\n"
                                            "[Bad]\ni=4\nid=32\npos=1,2,3\n"
                                            "[East]\ni=1\nid=33\npos=7,8\n");
    VqGameData data = Make();
    const GameLogic::BoothNavigateInfo* booth = data.GetBoothNavigateInfo(30);
    ASSERT_NE(booth, nullptr);
    EXPECT_EQ(booth->strName, "South"); // the later section of the same id replaces the earlier
    EXPECT_EQ(booth->nPosX, 5);
    EXPECT_EQ(data.GetBoothNavigateInfo(31), nullptr);
    EXPECT_EQ(data.GetBoothNavigateInfo(32), nullptr);
    ASSERT_NE(data.GetBoothNavigateInfoByIndex(1), nullptr);
    // North had index 1 as well, so the later section wins for the index just as it does for the
    // id.
    EXPECT_EQ(data.GetBoothNavigateInfoByIndex(1)->strName, "East");
    EXPECT_EQ(data.GetBoothNavigateInfoByIndex(9), nullptr);
}

TEST_F(Tables, SpriteLookups)
{
    const std::string prefix = VqGameData::kAniPrefix;
    assets[prefix + "ItemIcon" + VqGameData::kAniSuffix] =
        Bytes("[itemdefault]\nframes=1\npath=item/default.tga\n[item5]\nframes=1\npath=item/five.tga\n");
    assets[prefix + "ItemIcon2" + VqGameData::kAniSuffix] = Bytes("[item6]\nframes=x\npath=item/six\n");
    assets[prefix + "PetPicture" + VqGameData::kAniSuffix] =
        Bytes("[pet1]\nframes=1\npath=pet/wolf3.tga\n[pet2]\nframes=1\npath=pet/bear3.tga\n[pet3]\nframes=1\n");
    sprites = {"group/icons/item/default.png", "group/icons/item/six", "group/icons/pet/wolf0.png"};
    VqGameData data = Make();
    bool found = false;
    std::string frame;
    // No frame path in either item file: the default icon, found.
    EXPECT_EQ(data.GetItemSpritePathEx(7, found, frame), "group/icons/item/default.png");
    EXPECT_TRUE(found);
    EXPECT_EQ(frame, "");
    // A frame path whose sprite is missing: the default icon, not found.
    EXPECT_EQ(data.GetItemSpritePathEx(5, found, frame), "group/icons/item/default.png");
    EXPECT_FALSE(found);
    EXPECT_EQ(frame, "item/five.png");
    // The second item file, a frame path without a '.'.
    EXPECT_EQ(data.GetItemSpritePathEx(6, found, frame), "group/icons/item/six");
    EXPECT_TRUE(found);
    EXPECT_EQ(data.GetItemSpritePath(5), "group/icons/item/default.png");
    // A missing variant 3 picture falls back to variant 0, else the default pet picture.
    EXPECT_EQ(data.GetPetSpritePath(1), "group/icons/pet/wolf0.png");
    // Neither bear0 nor the default picture is among the sprites: the default path is returned
    // even though it does not exist.
    EXPECT_EQ(data.GetPetSpritePath(2), "group/icons/pet/default.png");
    EXPECT_EQ(data.GetPetSpritePath(3), "");
    // Unlike GetPetSpritePath, this one does not fall back to wolf0 and answers with the default
    // picture.
    EXPECT_EQ(data.GetPetSpritePathEx(1, found, frame), "group/icons/pet/default.png");
    EXPECT_FALSE(found);
}
} // namespace VqGameDataTests
