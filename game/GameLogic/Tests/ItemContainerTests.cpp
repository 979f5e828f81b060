/*
 * Tests item containers: holding items by id, capacity after a reset, the pet ranking and the two
 * sort orders, with the equipment slots and the counsellor list beside them. Items are made
 * through Make, which registers a type row before creating the item. Sorting a pet package also
 * writes the ids of the three best pets to a static array, which IsTopQualityPet reads later, so a
 * sort of one container changes the answers of another. The fixture clears that array and the
 * static tables around each test, and a derived fixture adds a binary category table for SortItem.
 */
#include "GameMessages.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/GameLogic/TavrelData.h"
#include "game/GameLogic/Testing/GameDataAssets.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ItemContainerTests
{
using GameContent::Config::ItemTypeConfig;
using GameContent::Config::StrDefConfig;
using GameLogic::EquipItems;
using GameLogic::Item;
using GameLogic::ItemContainer;
using GameLogic::TavrelData;

// Type ids: a plain creature line, a common-type creature ((type / 10) % 1000 of 198) and a
// god-common one (197).
constexpr uint32_t kCreature = 1074560;
constexpr uint32_t kCommonCreature = 1071980;
constexpr uint32_t kGodCommonCreature = 1071970;

// An item of a type the type table knows (the item's sort comes from its row).
std::shared_ptr<Item> Make(uint32_t id, uint32_t type, uint32_t quality = 0)
{
    DataConfig::ItemType row;
    row.uID = type;
    // Must come before Create, which reads the row; registering one type several times is fine,
    // and the tests do so.
    ItemTypeConfig::Add(row);
    auto item = std::make_shared<Item>();
    item->Create(id, type);
    item->QualityLev = quality;
    return item;
}

// Gives the ids in container order, so one comparison checks both the contents and the sorting.
std::vector<uint32_t> Ids(const ItemContainer& container)
{
    std::vector<uint32_t> ids;
    for (const auto& item : container.Items())
        ids.push_back(item->Id());
    return ids;
}

class ItemContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGameLogSink([](GameLogLevel, const std::string&) {});
        StrDefConfig::ResetForTests();
        ItemTypeConfig::ResetForTests();
        // The array is static and shared by the containers; left alone, the ids of one test would
        // count as reference pets in the next.
        ItemContainer::topQualityPetIds = {};
    }
    void TearDown() override
    {
        SetGameLogSink(nullptr);
        Singleton<GameLogic::GameManager>::Release();
        StrDefConfig::ResetForTests();
        ItemTypeConfig::ResetForTests();
        ItemContainer::topQualityPetIds = {};
    }
};

TEST_F(ItemContainerTest, ItemsAreHeldOncePerIdAndReachedByIndexOrId)
{
    ItemContainer bag(2, ItemContainer::Package);
    const auto first = Make(7, 110000);
    EXPECT_FALSE(bag.AddItem(nullptr));
    EXPECT_TRUE(bag.AddItem(first));
    // The id alone decides: another type under id 7 is refused and the first item stays, as its
    // type id 110000 shows below.
    EXPECT_FALSE(bag.AddItem(Make(7, 120000)));
    EXPECT_EQ(bag.GetItemAmount(), 1);
    EXPECT_EQ(bag.GetItemById(7), first);
    EXPECT_EQ(bag.GetItemById(7)->TypeId(), 110000u);
    EXPECT_FALSE(bag.IsFull());
    EXPECT_TRUE(bag.AddItem(Make(8, 120000)));
    EXPECT_TRUE(bag.IsFull());
    EXPECT_EQ(bag.GetItemByIndex(1)->Id(), 8u);
    for (int32_t outside : {-1, 2})
        EXPECT_EQ(bag.GetItemByIndex(outside), nullptr) << outside;
    // Id 0 finds nothing and deletes nothing; it is not a usable item id here.
    EXPECT_EQ(bag.GetItemById(0), nullptr);
    EXPECT_FALSE(bag.DelItemById(0));
    EXPECT_FALSE(bag.DelItemById(99));
    // Two items are held, so index 2 is the first one past the end.
    EXPECT_FALSE(bag.DelItemByIndex(2));
    EXPECT_TRUE(bag.DelItemByIndex(0));
    // Deleting by index closes the gap: item 8 is now the first.
    EXPECT_EQ(Ids(bag), std::vector<uint32_t>{8});
    EXPECT_TRUE(bag.DelItemById(8));
    EXPECT_EQ(bag.GetItemAmount(), 0);
}

TEST_F(ItemContainerTest, ResetEmptiesAndRestoresTheCapacityOfItsType)
{
    const struct
    {
        int type;
        int32_t opened;
        int32_t afterReset;
    } cases[] = {
        {ItemContainer::Package, 55, 40},     {ItemContainer::PetPackage, 20, 12}, {ItemContainer::EggPackage, 9, 6},
        {ItemContainer::Storage, 180, 100},   {ItemContainer::TvrStorage, 10, 20}, {ItemContainer::TvrBrood, 8, 6},
        {ItemContainer::TaskPackage, 33, 33},
    };
    for (const auto& c : cases)
    {
        ItemContainer container(c.opened, c.type);
        container.AddItem(Make(1, 110000));
        container.Reset();
        EXPECT_EQ(container.GetItemAmount(), 0) << c.type;
        EXPECT_EQ(container.ContainerSize, c.afterReset) << c.type;
    }
}

TEST_F(ItemContainerTest, SortPicksTheThreeBestPetsAndOrdersSoulMainPetsThenChildrenFirst)
{
    ItemContainer pets(12, ItemContainer::PetPackage);
    pets.AddItem(Make(1, kCreature, 200));
    pets.AddItem(Make(2, kCreature, 400));
    auto present = Make(3, kCreature, 900);
    // The highest quality of the package, 900, goes to a pet that cannot rank, and 800 to another,
    // so a ranking by quality alone would fail.
    present->MonopolyType = 0x10;
    pets.AddItem(present);
    pets.AddItem(Make(4, kCommonCreature, 800));
    pets.AddItem(Make(5, kCreature, 300));
    pets.AddItem(Make(6, kCreature + 10, 500));
    auto child = Make(7, kCreature, 99);
    child->MonsterSpecialFlag2 = 0x1;
    pets.AddItem(child);
    auto soulMain = Make(8, kCreature, 50);
    soulMain->IsSouldMainPet = true;
    pets.AddItem(soulMain);

    // The pets that can rank are 6 (500), 2 (400), 5 (300) and 1 (200), which gives 6, 2, 5. In
    // the package the soul main pet 8 comes first and the child 7 second despite their low
    // quality; the others follow by falling quality, 900, 800, 500, 400, 300, 200, with the
    // unranked 3 and 4 among them.
    pets.Sort();
    // A system present and a common-type creature never rank; a quality below 100 does not.
    EXPECT_EQ(ItemContainer::topQualityPetIds, (std::array<uint32_t, 3>{6, 2, 5}));
    EXPECT_EQ(Ids(pets), (std::vector<uint32_t>{8, 7, 3, 4, 6, 2, 5, 1}));

    EXPECT_TRUE(pets.IsTopQualityPet(pets.GetItemById(2).get()));
    // Quality 200 is neither among the three ids nor better than the weakest of them at 300.
    EXPECT_FALSE(pets.IsTopQualityPet(pets.GetItemById(1).get()));
    // Better than one of the three it holds: a new pet of 350 beats the 300.
    const auto newcomer = Make(20, kCreature, 350);
    EXPECT_TRUE(pets.IsTopQualityPet(newcomer.get()));
    // A god-common creature is turned away by its type before its 999 is compared.
    EXPECT_FALSE(pets.IsTopQualityPet(Make(21, kGodCommonCreature, 999).get()));
    EXPECT_FALSE(pets.IsTopQualityPet(nullptr));

    // Sorting any other container forgets the three: only the comparison is left, and it has no
    // reference pet.
    ItemContainer bag(40, ItemContainer::Package);
    bag.Sort();
    EXPECT_EQ(ItemContainer::topQualityPetIds, (std::array<uint32_t, 3>{}));
    EXPECT_FALSE(pets.IsTopQualityPet(pets.GetItemById(2).get()));
}

TEST_F(ItemContainerTest, FourEligiblePetsGiveTheFirstThreeAsTheBest)
{
    ItemContainer pets(12, ItemContainer::PetPackage);
    // Qualities are 500, 400, 300 and 200, already in falling order, so the three best are simply
    // the first three.
    for (uint32_t i = 0; i < 4; ++i)
        pets.AddItem(Make(i + 1, kCreature, 500 - 100 * i));
    pets.Sort();
    EXPECT_EQ(ItemContainer::topQualityPetIds, (std::array<uint32_t, 3>{1, 2, 3}));
    EXPECT_FALSE(pets.IsTopQualityPet(pets.GetItemById(4).get()));
}

class ItemSortTest : public ItemContainerTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it resets the static tables; the assets are registered after
        // that.
        ItemContainerTest::SetUp();
        // Three categories over type ranges: crystals 10000-10999, balls 20000-20999, flowers
        // 30000-30999.
        std::vector<uint8_t> bytes = {3, 0, 0, 0};
        // Layout of the table: a count of categories, then for each a name of fixed width, a count
        // of ranges and the first and last type id of each range. The last id is inclusive, hence
        // from + 999.
        const std::pair<const char*, uint32_t> categories[] = {
            {Item::kCategoryExpCrystal, 10000}, {Item::kCategoryExpBall, 20000}, {Item::kCategoryFlower, 30000}};
        for (const auto& [name, from] : categories)
        {
            // Zeros pad the name to its full width. The copy takes the length of the name, so a
            // name longer than kCategoryNameBytes would write past the field.
            std::vector<uint8_t> field(GameLogic::VqGameData::kCategoryNameBytes, 0);
            std::memcpy(field.data(), name, std::strlen(name));
            bytes.insert(bytes.end(), field.begin(), field.end());
            const uint32_t range[] = {1, from, from + 999};
            // The numbers are copied as they lie in memory, which matches the low-byte-first count
            // above on a little-endian machine.
            const auto* raw = reinterpret_cast<const uint8_t*>(range);
            bytes.insert(bytes.end(), raw, raw + sizeof(range));
        }
        assets[GameLogic::VqGameData::kItemCategoryAsset] = bytes;
        UseGameDataAssets(assets);
    }
    std::map<std::string, std::vector<uint8_t>> assets;
};

TEST_F(ItemSortTest, SortItemPutsCrystalsBallsFlowersAndSortThirteenBeforeTheRestEachByType)
{
    ItemContainer bag(40, ItemContainer::Package);
    const uint32_t flower = 30005, crystal = 10002, sword = 110005, ball = 20001;
    for (const auto& [id, type] :
         std::vector<std::pair<uint32_t, uint32_t>>{{1, flower}, {2, crystal}, {3, sword}, {4, ball}})
        bag.AddItem(Make(id, type));
    // Crystal, ball, flower, then the sword from the rest. The flower has a higher type id than
    // the ball and was added first, so neither insertion order nor chance gives this result.
    bag.SortItem();
    EXPECT_EQ(Ids(bag), (std::vector<uint32_t>{2, 4, 1, 3}));

    // Within a group and in the rest, type ids rise; equal items keep their order.
    ItemContainer mixed(40, ItemContainer::Package);
    for (const auto& [id, type] : std::vector<std::pair<uint32_t, uint32_t>>{
             {1, 130000}, {2, 800000}, {3, 10009}, {4, 110000}, {5, 10001}, {6, 110000}, {7, 800000}})
        mixed.AddItem(Make(id, type));
    // Crystals 10001 and 10009 lead. Both 800000 items, whose sort is 13, come next although their
    // type id is the largest, with 2 still before 7. The rest follows by type: 4 and 6 at 110000,
    // then 1 at 130000.
    mixed.SortItem();
    EXPECT_EQ(Ids(mixed), (std::vector<uint32_t>{5, 3, 2, 7, 4, 6, 1}));
}

TEST_F(ItemContainerTest, EquipItemsTwentySixSlotsFromOneWithIndexZeroAsSlotOne)
{
    EquipItems worn;
    const auto helmet = Make(1, 110000);
    const auto boots = Make(2, 160000);
    EXPECT_TRUE(worn.SetEquipment(1, helmet));
    EXPECT_TRUE(worn.SetEquipment(26, boots));
    for (uint32_t outside : {0u, 27u})
    {
        EXPECT_FALSE(worn.SetEquipment(outside, helmet)) << outside;
        EXPECT_EQ(worn.GetEquipment(outside), nullptr) << outside;
    }
    // The amount is the number of slots, not of worn items: it is 26 with just two slots filled. A
    // loop over it must therefore expect null entries.
    EXPECT_EQ(worn.GetItemAmount(), 26);
    EXPECT_EQ(worn.GetItemByIndex(0), helmet);
    EXPECT_EQ(worn.GetItemByIndex(25), boots);
    EXPECT_EQ(worn.GetItemByIndex(26), nullptr);
    EXPECT_EQ(worn.GetItemByIndex(-1), nullptr);
    // A null is a valid value that empties the slot and reports success; false is for a slot
    // outside 1 to 26.
    EXPECT_TRUE(worn.SetEquipment(1, nullptr));
    EXPECT_EQ(worn.GetEquipment(1), nullptr);
    worn.Reset();
    EXPECT_EQ(worn.GetEquipment(26), nullptr);
}

TEST_F(ItemContainerTest, CounsellorsAreFoundByCreatureAndNamedByTheirOffice)
{
    StrDefConfig::SetStr(30634, "none");
    // The office names follow on from string 30635, so office 1 is 30635 and office 13 is 30647;
    // 30634 is the name for a type outside that range.
    for (int i = 0; i < TavrelData::kTypeNameCount; ++i)
        StrDefConfig::SetStr(30635 + i, "office " + std::to_string(i + 1));
    TavrelData data;
    data.Add(nullptr);
    auto info = std::make_shared<TavrelData::COUNSELLOR_INFO>();
    // The tens of the type give the office: 37 / 10 = 3, so the name is "office 3" and the last
    // digit plays no part in it.
    info->nType = 37;
    info->idTavrel = 900;
    data.Add(info);
    EXPECT_EQ(data.Counsellors().size(), 1u);
    EXPECT_TRUE(data.IsCounsellor(900));
    EXPECT_FALSE(data.IsCounsellor(901));
    EXPECT_EQ(data.GetCounsellorNameByID(900), "office 3");
    // An unknown creature gives an empty name, not the "none" that an unknown office gives.
    EXPECT_EQ(data.GetCounsellorNameByID(901), "");
    for (int32_t outside : {0, 14})
        EXPECT_EQ(data.GetCounsellorTypeName(outside), "none") << outside;
    EXPECT_EQ(data.GetCounsellorTypeName(13), "office 13");
    data.Reset();
    EXPECT_FALSE(data.IsCounsellor(900));
}
} // namespace ItemContainerTests
