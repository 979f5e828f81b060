// The configuration tables decoded from a bundle of the cache: every table with its lookups,
// the first row of a key winning, the missing-key marker, the second item table through the
// game data's lookup, and one broken table among good ones.
#include "GameMessages.h"
#include "game/GameContent/Config/AudioConfig.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/GameMainCharacterPositionConfig.h"
#include "game/GameContent/Config/ItemConfig.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/ProfessionalNameConfig.h"
#include "game/GameContent/Config/SafetyCheckItemDefConfig.h"
#include "game/GameContent/Config/SceneConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/SynRankDefConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/Messages/AOTDataConfig.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
using namespace GameContent::Config;

// Makes a row with default fields and lets the callback set the ones that matter. Row has to be
// named at the call, since it cannot be deduced from a lambda; naming it also fixes the type
// behind the callers' auto&.
template<class Row>
std::shared_ptr<Row> Make(const std::function<void(Row&)>& fill)
{
    auto row = std::make_shared<Row>();
    fill(*row);
    return row;
}

// Turns a table message into the bytes of a bundle asset, using the game's own serializer, so the
// tests need no hand-written table data.
Bytes Encode(const IExtensible& message)
{
    const std::string bytes = AOTDataConfig().SerializeMessage(message);
    return Bytes(bytes.begin(), bytes.end());
}

// Pairs an encoded table with its place in the bundle. The path is asked of GameContents itself,
// so the tests follow along if the naming of the assets changes.
template<class Array>
std::pair<std::string, Bytes> Table(const std::string& name, const Array& array)
{
    return {"res/" + GameContents::AssetPathOf(name), Encode(array)};
}

std::shared_ptr<DataConfig::StrDef> Str(uint32_t id, const char* text)
{
    return Make<DataConfig::StrDef>([&](DataConfig::StrDef& r) { r.stringID = id, r.Content = text; });
}

// Gives each test clean static tables and a cache to publish into. m_Contents stays null until
// Install has run, so a test calls Install before it looks anything up.
class GameContentsTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        // These three stores are reached through static functions and survive a GameContents.
        // Without the resets, string 30174 from one test would still answer in the test that
        // expects it to be missing.
        StrDefConfig::ResetForTests();
        ItemTypeConfig::ResetForTests();
        ResetCommonConfigStringsForTests();
    }
    void TearDown() override
    {
        // The contents go first, while the static stores and the base fixture they were loaded
        // with are still in place.
        m_Contents.reset();
        StrDefConfig::ResetForTests();
        ItemTypeConfig::ResetForTests();
        ResetCommonConfigStringsForTests();
        ResManagerTest::TearDown();
    }
    // Publishes the tables as one bundle of the package and runs the update (server down).
    void Install(const std::vector<std::pair<std::string, Bytes>>& tables)
    {
        // The manifest and the bundle list have to name the same path, res/group/config.ab, for
        // the published bundle to be found.
        UpdateServerSim::Release package;
        package.manifest = Manifest({{"res/group/config.ab", {}}});
        package.bundles = {{"res/group/config.ab", Bundle({"config", {}, tables})}};
        PublishPackage(package);
        // The version file answers NotFound, so the manager has to become ready with what the
        // package brought.
        m_Server->SetFault("version/iOS/version.txt", UpdateServerSim::Fault::NotFound);
        ASSERT_TRUE(RunUpdate());
        ASSERT_TRUE(Manager().IsReady());
        m_Contents = std::make_unique<GameContents>();
        // The tables are read here, which is why the manager must be ready before this point.
        m_Contents->Initialize();
    }
    // One small table of each kind, with clashes planted on purpose: repeated keys, names that
    // differ only in case, and an item present in both item tables. The expected values in the
    // tests below depend on the order of these rows.
    std::vector<std::pair<std::string, Bytes>> AllTables()
    {
        DataConfig::AudioArray audio;
        // Both rows have clip 3. The lookup must answer "click", so a later row may not overwrite
        // an earlier one.
        audio.items = {Make<DataConfig::Audio>([](auto& r) { r.clipID = 3, r.name = "click"; }),
                       Make<DataConfig::Audio>([](auto& r) { r.clipID = 3, r.name = "later"; })};
        DataConfig::SceneArray scenes;
        // "Town" differs from "town" only in case, and two rows share "town". A lookup by name
        // must skip scene 1 and stop at scene 2, while scene 3 is still reached by its id.
        scenes.items = {Make<DataConfig::Scene>([](auto& r) { r.sceneID = 1, r.resName = "Town"; }),
                        Make<DataConfig::Scene>([](auto& r) { r.sceneID = 2, r.resName = "town"; }),
                        Make<DataConfig::Scene>([](auto& r) { r.sceneID = 3, r.resName = "town"; })};
        DataConfig::ItemTypeArray items, items2;
        // Item 100 is in both tables with bag type 1 here and 2 in the second, so the answer tells
        // which table was asked first. Item 200 is only in the second.
        items.items = {Make<DataConfig::ItemType>([](auto& r) { r.uID = 100, r.ucBagType = 1, r.usDemon = 1; })};
        items2.items = {Make<DataConfig::ItemType>([](auto& r) { r.uID = 100, r.ucBagType = 2; }),
                        Make<DataConfig::ItemType>([](auto& r) { r.uID = 200, r.ucEquipType = 4; })};
        DataConfig::StrDefArray strings;
        // String 7 exists with an empty text, which must come back as it is and not as the
        // missing-key marker.
        strings.items = {Str(30174, "nothing newer"), Str(30174, "second"), Str(7, "")};
        DataConfig::CommonConfigArray common;
        // The number 60 and the text "60s" differ, so a lookup that reads the wrong field shows
        // up.
        common.items = {Make<DataConfig::CommonConfig>(
            [](auto& r) { r.ConfigKey = "Interval", r.nValue = 60, r.strValue = "60s"; })};
        DataConfig::SynRankDefArray ranks;
        ranks.items = {Make<DataConfig::SynRankDef>([](auto& r) { r.stringID = 1, r.Content = "leader"; })};
        DataConfig::SafetyCheckItemDefArray safety;
        safety.items = {Make<DataConfig::SafetyCheckItemDef>(
            [](auto& r) { r.stringID = 5, r.Content = "check", r.Url = "http://x"; })};
        DataConfig::ProfessionalNameArray professions;
        professions.items = {Make<DataConfig::ProfessionalName>([](auto& r) { r.stringID = 2, r.Content = "mage"; })};
        DataConfig::GameMainCharacterPositionConfigArray positions;
        positions.items = {Make<DataConfig::GameMainCharacterPositionConfig>(
            [](auto& r) { r.ProfessionKey = 2, r.xPos = 1.5f, r.yPos = -2.0f; })};
        return {Table("Audio", audio),
                Table("Scene", scenes),
                Table("ItemType", items),
                Table("ItemType2", items2),
                Table("StrDef", strings),
                Table("CommonConfig", common),
                Table("SynRankDef", ranks),
                Table("SafetyCheckItemDef", safety),
                Table("ProfessionalName", professions),
                Table("GameMainCharacterPosition", positions)};
    }

    std::unique_ptr<GameContents> m_Contents;
};

TEST_F(GameContentsTest, EveryTableDecodesWithItsLookups)
{
    Install(AllTables());
    GameContents& c = *m_Contents;
    ASSERT_NE(c.audio->GetAudioByID(3), nullptr);
    EXPECT_EQ(c.audio->GetAudioByID(3)->name, "click"); // the first row of a key
    EXPECT_EQ(c.audio->GetAudioByID(4), nullptr);
    EXPECT_EQ(c.scene->GetSceneInfoByName("town")->sceneID, 2u); // exact case, first in order
    EXPECT_EQ(c.scene->GetSceneInfoByTypeId(3)->sceneID, 3u);
    EXPECT_EQ(c.scene->GetSceneInfoByName("TOWN"), nullptr);
    EXPECT_EQ(StrDefConfig::GetStrById(30174), "nothing newer");
    EXPECT_EQ(StrDefConfig::GetStrById(7), "");
    // A missing string answers the marker followed by its id, here the marker and "99", so the gap
    // can be traced from the text alone.
    EXPECT_EQ(StrDefConfig::GetStrById(99), std::string(BaseConfig::kMissingMarker) + "99");
    EXPECT_EQ(c.common->GetNValue("Interval"), 60);
    // The common table has no marker: an absent key gives 0 or an empty text, which a caller
    // cannot tell from a stored 0 or empty text.
    EXPECT_EQ(c.common->GetNValue("absent"), 0);
    EXPECT_EQ(c.common->GetStrValue("absent"), "");
    EXPECT_EQ(GetCommonConfigString("Interval"), "60s");
    EXPECT_EQ(c.synRank->GetStrById(1), "leader");
    EXPECT_EQ(c.synRank->GetStrById(9), std::string(BaseConfig::kMissingMarker) + "9");
    EXPECT_EQ(c.safetyCheck->GetStrById(5), "check");
    EXPECT_EQ(c.safetyCheck->GetUrlById(5), "http://x");
    EXPECT_EQ(c.safetyCheck->GetUrlById(6), std::string(BaseConfig::kMissingMarker) + "6");
    EXPECT_EQ(c.professionName->GetStrById(2), "mage");
    const auto position = c.characterPosition->GetPositionByProfessionKey(2);
    ASSERT_TRUE(position);
    // Both coordinates, 1.5 and -2, are exact in a float, so they are compared without a
    // tolerance.
    EXPECT_EQ((*position)[0], 1.5f);
    EXPECT_EQ((*position)[1], -2.0f);
    EXPECT_FALSE(c.characterPosition->GetPositionByProfessionKey(3));
    // The game data's lookup: the first item table, then the second.
    ASSERT_NE(ItemTypeConfig::Get(100), nullptr);
    EXPECT_EQ(ItemTypeConfig::Get(100)->ucBagType, 1u);
    EXPECT_EQ(ItemTypeConfig::Get(100)->usDemon, 1u);
    // The first table has no item 200, so this row proves the step on to the second. Item 300 is
    // in neither and ends as null.
    ASSERT_NE(ItemTypeConfig::Get(200), nullptr);
    EXPECT_EQ(ItemTypeConfig::Get(200)->ucEquipType, 4u);
    EXPECT_EQ(ItemTypeConfig::Get(300), nullptr);
}

TEST_F(GameContentsTest, ABrokenTableIsLoggedByNameAndTheOthersStillLoad)
{
    std::vector<std::pair<std::string, Bytes>> tables = AllTables();
    for (auto& [path, bytes] : tables)
    {
        // The slash and the dot limit the match to the asset named exactly Scene; the other tables
        // keep their good bytes.
        if (path.find("/Scene.") != std::string::npos)
            bytes = {0x0a, 0xff, 0x01}; // a row longer than the table
    }
    Install(tables);
    // The failed table still has its object, which holds no rows, so callers can go on asking it.
    EXPECT_EQ(m_Contents->scene->Count(), 0u);
    EXPECT_EQ(StrDefConfig::GetStrById(30174), "nothing newer"); // loaded after the broken one
    EXPECT_EQ(m_Contents->characterPosition->Count(), 1u);
    bool logged = false;
    // Both words must stand in the same line. A line that names only the loader would not tell a
    // maintainer which table is broken.
    for (const std::string& line : ContentScriptTesting::LogLines())
        logged = logged || (line.find("GameContents") != std::string::npos && line.find("Scene") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(GameContentsTest, MissingTablesStayEmptyAndLookupsAnswerTheirDefaults)
{
    // The bundle holds a single table, and that one has no rows. This covers both cases at once:
    // strings are present but empty, and the other tables are not in the bundle at all.
    Install({Table("StrDef", DataConfig::StrDefArray())});
    EXPECT_EQ(m_Contents->audio->GetAudioByID(1), nullptr);
    // An absent second item table is an empty object too, not a null one.
    EXPECT_EQ(m_Contents->item2->Count(), 0u);
    EXPECT_EQ(StrDefConfig::GetStrById(30174), std::string(BaseConfig::kMissingMarker) + "30174");
    EXPECT_EQ(GetCommonConfigString("Interval"), "");
}
} // namespace
} // namespace ResManagerTesting
