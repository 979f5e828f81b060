// The default content's release (content/update) built by the content builder's update mode:
// a first start copies the package's bundle, then updates it from the simulated server, and
// the game reads the new XML file from the cache, and the game tables from the packaged
// game data bundle and the configuration tables from the packaged configuration bundle.
#include "GameMessages.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/Data/GetXML2.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameContents.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/Resource/UIResource.h"
#include "game/XMLParse/XML.h"
#include "scripting-api/Sprite.h"
#include "tools/content-builder/ContentBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ResManagerTesting
{
namespace
{
TEST_F(ResManagerTest, TheDefaultReleaseUpdatesThePackagedServerList)
{
    std::string error;
    ASSERT_TRUE(BuildTheDefaultRelease(error)) << error;
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), ResManager::UpdateResult::Ready);
    EXPECT_EQ(m_Server->RequestCount("bundles/iOS/lzma/res/group/xml.ab"), 1);
    const XMLParse::XMLTagPtr servers = XMLParse::XML::parseXmlResourceTag("group/xml/serverlist.xml");
    ASSERT_TRUE(servers);
    ASSERT_FALSE(servers->attributes.empty());
    EXPECT_EQ(servers->attributes[0].value, "2");
    ASSERT_NE(servers->inside("server"), nullptr);
}

void WriteSourceFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(ResManagerTest, ASourceTakesTextAssetBytesFromFilesBelowItsFolder)
{
    const std::filesystem::path folder = std::filesystem::path(m_Home) / "source";
    std::filesystem::create_directories(folder / "data");
    const std::string bytes("\xB0\xA1\0tail\n", 8);
    WriteSourceFile(folder / "data" / "table.bin", bytes);
    WriteSourceFile(folder / "good.json",
                    R"({"file": "f", "objects": [{"m_Script": {"bytesFromFile": "data/table.bin"}}]})");
    std::string text, error;
    ASSERT_TRUE(ReadContentSource((folder / "good.json").string(), text, error)) << error;
    // The bytes stand as a JSON text: raw bytes kept, the zero and the line end escaped (the
    // default release's binary and GB tables show that they read back whole).
    EXPECT_NE(text.find("\"m_Script\":\"\xB0\xA1\\u0000tail\\n\""), std::string::npos) << text;

    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{"../outside.bin", "below the source's folder"},
                          {"data/../../outside.bin", "below the source's folder"},
                          {"/etc/hostname", "below the source's folder"},
                          {"", "below the source's folder"},
                          {"data/missing.bin", "cannot read"}};
    WriteSourceFile(std::filesystem::path(m_Home) / "outside.bin", "secret");
    for (const Case& c : cases)
    {
        WriteSourceFile(folder / "bad.json",
                        std::string(R"({"file": "f", "objects": [{"m_Script": {"bytesFromFile": ")") + c.name +
                            R"("}}]})");
        error.clear();
        EXPECT_FALSE(ReadContentSource((folder / "bad.json").string(), text, error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(ResManagerTest, ASourcesStreamedBytesMoveIntoItsResourceFileAndAreReferencedThere)
{
    const std::filesystem::path folder = std::filesystem::path(m_Home) / "streamed";
    std::filesystem::create_directories(folder);
    WriteSourceFile(folder / "a.wav", "RIFFaaaa");
    WriteSourceFile(folder / "b.wav", "RIFFbb");
    std::string text = R"({"file": "shared.assets", "objects": [{"m_Resource": {"streamedFromFile": "a.wav"}},
                           {"m_Resource": {"streamedFromFile": "b.wav"}}]})";
    std::string resourceName, error;
    std::vector<uint8_t> resource;
    ASSERT_TRUE(MoveStreamedResources(text, (folder / "s.json").string(), resourceName, resource, error)) << error;
    EXPECT_EQ(resourceName, "shared.assets.resource");
    EXPECT_EQ(std::string(resource.begin(), resource.end()), "RIFFaaaaRIFFbb");
    // Each reference names the resource file and its own range in it.
    EXPECT_NE(text.find(R"({"m_Source":"shared.assets.resource","m_Offset":0,"m_Size":8})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"({"m_Source":"shared.assets.resource","m_Offset":8,"m_Size":6})"), std::string::npos) << text;

    // A source without streamed bytes is left as it is.
    std::string plain = R"({"file": "p", "objects": [{"m_Name": "x"}]})";
    const std::string before = plain;
    resource.clear();
    ASSERT_TRUE(MoveStreamedResources(plain, (folder / "p.json").string(), resourceName, resource, error));
    EXPECT_EQ(plain, before);
    EXPECT_TRUE(resource.empty());

    // Names outside the folder are refused as for inlined bytes.
    for (const char* name : {"../a.wav", "/etc/hostname", "missing.wav"})
    {
        std::string bad =
            std::string(R"({"file": "f", "objects": [{"m_Resource": {"streamedFromFile": ")") + name + R"("}}]})";
        error.clear();
        EXPECT_FALSE(MoveStreamedResources(bad, (folder / "f.json").string(), resourceName, resource, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST_F(ResManagerTest, TheDefaultReleaseShipsTheGameTables)
{
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;

    GameLogic::VqGameData tables;
    tables.Init();
    // The binary category table, both ends of a range and one past it.
    EXPECT_TRUE(tables.IsItemCategory("ExpBall", 1001000));
    EXPECT_TRUE(tables.IsItemCategory("ExpBall", 1001009));
    EXPECT_FALSE(tables.IsItemCategory("ExpBall", 1001010));
    EXPECT_TRUE(tables.IsItemCategory("MarrySubRing", 1003001));
    // Text tables.
    EXPECT_EQ(tables.GetMergeInfo(1071010), 2);
    EXPECT_EQ(tables.GetMergeInfo(1074012), 5);
    EXPECT_TRUE(tables.IsUseItem(1002000));
    EXPECT_FALSE(tables.IsUseItem(1002001));
    GameLogic::ItemAdditionInfo info;
    ASSERT_TRUE(tables.GetItemAdditionInfo(410003, 1, 1, info));
    EXPECT_EQ(info.values[1], 17); // 5 of the god row and 12 of the plain one
    EXPECT_EQ(info.values[9], 7);  // the god row's alone
    // INI assets.
    EXPECT_EQ(tables.GetTrumpLevExp(16, 0), 100u);
    EXPECT_EQ(tables.GetTrumpLevExp(18, 11), 2400u);
    ASSERT_NE(tables.GetBoothNavigateInfo(102), nullptr);
    EXPECT_EQ(tables.GetBoothNavigateInfo(102)->strName, "Smith");
    EXPECT_EQ(tables.GetBoothNavigateInfo(102)->nPosY, 96);
    // The GB tables read back as UTF-8.
    EXPECT_EQ(tables.GetMonsterQuality(45), "\u7CBE\u826F");
    EXPECT_EQ(tables.GetChawName(2), "\u767D\u864E");
    // The four animation description files.
    EXPECT_EQ(tables.GetFramePath(GameLogic::VqGameData::kDefaultItemKey, GameLogic::ANI_ITEM), "item/default.png");
    EXPECT_EQ(tables.GetFramePath("item410000", GameLogic::ANI_ITEM2), "item/sword.png");
    EXPECT_EQ(tables.GetFramePath("pet1072010", GameLogic::ANI_PET), "pet/bear1.png");
    EXPECT_EQ(tables.GetFramePath("talent2", GameLogic::ANI_PET_TALENT), "talent/wisdom.png");
    // The server choice's versions.
    const std::optional<std::vector<uint8_t>> versions =
        ResManager::LoadTextAssetBytes(Data::GetXML2::kVersionConfigAsset);
    ASSERT_TRUE(versions);
    Data::GetXML2 servers;
    EXPECT_EQ(servers.LoadVersionConfig(std::string(versions->begin(), versions->end())), 1);
    ASSERT_EQ(servers.get_VersionData().size(), 1u);
    EXPECT_EQ(servers.get_VersionData()[0].key, 1);
    EXPECT_EQ(servers.get_VersionData()[0].name, "Classic");
}
// The colour of a solid icon, read from its texture's pixels (0-255 per channel); "none"
// without a sprite or texture.
std::string IconColour(Sprite* sprite)
{
    if (sprite == nullptr)
        return "none";
    Texture2D* texture = sprite->GetRenderData().texture;
    if (texture == nullptr)
        return "no texture";
    std::string text;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            const ColorRGBAf c = texture->GetPixel(0, x, y);
            const std::string pixel = std::to_string(int(c.r * 255.0f + 0.5f)) + "," +
                                      std::to_string(int(c.g * 255.0f + 0.5f)) + "," +
                                      std::to_string(int(c.b * 255.0f + 0.5f));
            if (text.empty())
                text = pixel;
            else if (pixel != text)
                return "mixed " + text + " / " + pixel;
        }
    return text;
}

TEST_F(ResManagerTest, TheDefaultReleaseShipsTheIconSprites)
{
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;

    GameLogic::VqGameData tables;
    // A bundle loads a sprite before its texture: the load logs nothing.
    CapturedLog log;
    const std::string grey = "128,128,128";
    bool found = false;
    std::string frame;
    // Icons of the first and the second item file.
    EXPECT_EQ(IconColour(tables.GetItemSprite(1001000)), "255,215,0");                 // gold
    EXPECT_EQ(IconColour(tables.GetItemSpriteEx(410000, found, frame)), "70,130,180"); // steel blue
    EXPECT_TRUE(found);
    EXPECT_EQ(frame, "item/sword.png");
    // No frame path anywhere: the default icon, found.
    EXPECT_EQ(IconColour(tables.GetItemSpriteEx(1999999, found, frame)), grey);
    EXPECT_TRUE(found);
    EXPECT_EQ(IconColour(tables.GetItemDefault()), grey);
    EXPECT_EQ(IconColour(tables.GetItemSprite(1999999)), grey);
    // Pets: the wolf's picture 1 is not shipped, so its picture 0 stands in; the bear's is.
    EXPECT_EQ(IconColour(tables.GetPetSprite(1071010)), "165,42,42"); // brown
    EXPECT_EQ(IconColour(tables.GetPetSprite(1072010)), "139,69,19"); // saddle brown
    EXPECT_EQ(tables.GetPetSprite(1079999), nullptr);
    // Without the digit fallback the wolf shows the default pet picture, not found.
    EXPECT_EQ(IconColour(tables.GetPetSpriteEx(1071010, found, frame)), "192,192,192"); // silver
    EXPECT_FALSE(found);
    EXPECT_EQ(frame, "pet/wolf1.png");
    // Talent icons: one shipped, one missing (its default), one without an entry.
    EXPECT_EQ(IconColour(tables.GetPetTantleIcon(1, found, frame)), "255,0,0");
    EXPECT_TRUE(found);
    EXPECT_EQ(IconColour(tables.GetPetTantleIcon(2, found, frame)), "255,255,255");
    EXPECT_FALSE(found);
    EXPECT_EQ(tables.GetPetTantleIcon(3, found, frame), nullptr);
    // The same sprite object each time: the bundle stays open and the load is kept.
    EXPECT_EQ(tables.GetItemDefault(), tables.GetItemSprite(1999999));
    ASSERT_NE(tables.GetItemDefault(), nullptr);
    EXPECT_EQ(tables.GetItemDefault()->GetRect().width, 2.0f);
    EXPECT_FALSE(log.Contains("Recursive")) << log.Text();
    EXPECT_FALSE(log.Contains("refused")) << log.Text();
}

// The head pictures and the chat channels' icons are in the GUI bundle under the names the game
// looks them up by: the demo hero's head its own, any other look the fallback head.
TEST_F(ResManagerTest, TheDefaultReleaseShipsTheHeadsAndChannelIcons)
{
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    using VqGUI::UIResource;
    OrvaneEngine::Sprite* fallback = UIResource::GetHeadSprite(99);
    ASSERT_NE(fallback, nullptr);
    OrvaneEngine::Sprite* hero = UIResource::GetHeadSprite(1240017);
    ASSERT_NE(hero, nullptr);
    EXPECT_NE(hero, fallback);
    EXPECT_EQ(hero->get_rect().get_width(), 128.0f);
    std::set<OrvaneEngine::Sprite*> chat, mainView;
    for (const int channel : {1, 4, 5, 6, 7})
    {
        OrvaneEngine::Sprite* icon = UIResource::GetChatChannelSprite(channel);
        OrvaneEngine::Sprite* card = UIResource::GetMainViewChatChannelSprite(channel);
        EXPECT_NE(icon, nullptr) << channel;
        EXPECT_NE(card, nullptr) << channel;
        chat.insert(icon);
        mainView.insert(card);
    }
    EXPECT_EQ(chat.size(), 5u);
    EXPECT_EQ(mainView.size(), 5u);
}

TEST_F(ResManagerTest, TheDefaultReleaseShipsTheConfigurationTables)
{
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;

    using GameContent::Config::ItemTypeConfig;
    using GameContent::Config::StrDefConfig;
    GameContents contents;
    contents.Initialize();
    // Texts of the item records, the professions and the expiry lines.
    EXPECT_EQ(StrDefConfig::GetStrById(30179), "Unknown item");
    EXPECT_EQ(GameLogic::VqGameData::GetProfessionalName(10), "Warrior");
    EXPECT_EQ(GameLogic::VqGameData::GetProfessionalName(70), "Knight");
    EXPECT_EQ(StrDefConfig::GetStrById(30314), "Expires in {0}h {1}m {2}s");
    // Item types: every field of a row survives the encoding, the last ones included.
    const DataConfig::ItemType* sword = ItemTypeConfig::Get(410003);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->szName, "Bronze Sword of Wisdom");
    EXPECT_EQ(sword->dwMaxAttack, 24u);
    EXPECT_EQ(sword->ucMagic3, 3u);
    EXPECT_EQ(sword->szDesc, "A bronze blade that sharpens the mind.");
    ASSERT_NE(ItemTypeConfig::Get(1072010), nullptr);
    EXPECT_EQ(ItemTypeConfig::Get(1072010)->szName, "Brown Bear");
    // Records made from them: a known type takes its row, an unknown one the unknown-item text.
    GameLogic::Item known;
    ASSERT_TRUE(known.Create(1, 410003));
    EXPECT_EQ(known.Row().szName, "Bronze Sword of Wisdom");
    // The swords' type ids give the weapon sort, so their tips name a weapon; an id of the
    // head-gear group would name a hat.
    for (const uint32_t type : {410000u, 410003u})
    {
        GameLogic::Item sword;
        ASSERT_TRUE(sword.Create(3, type));
        EXPECT_EQ(static_cast<int>(sword.GetSort()), 4) << type;
        EXPECT_TRUE(sword.IsEquipment()) << type;
    }
    GameLogic::Item unknown;
    ASSERT_TRUE(unknown.Create(2, 4242424));
    EXPECT_EQ(unknown.Row().szName, "Unknown item");
    EXPECT_EQ(unknown.Row().szDesc, "This item is not in the game data yet.");
}
} // namespace
} // namespace ResManagerTesting
