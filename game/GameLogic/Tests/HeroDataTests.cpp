/*
 * Tests the hero's session data: combat sums over worn items, opened container sizes, creature
 * storages, the server time offset and what a reset drops or keeps. The hero lives inside the game
 * manager singleton, so a test reaches it through Hero() and the fixture releases the manager
 * afterwards to give the next test a fresh one. Worn items take their values from rows added to
 * the static item type table, and addition values come from text assets held by the fixture. Time
 * is faked through the time stamp class.
 */
#include "GameMessages.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/Testing/GameDataAssets.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace HeroDataTests
{
using GameContent::Config::ItemTypeConfig;
using GameLogic::HeroData;
using GameLogic::Item;
using GameLogic::ItemContainer;

class HeroDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGameLogSink([](GameLogLevel, const std::string&) {});
        ItemTypeConfig::ResetForTests();
        // The map is still empty here. Tests add their text afterwards, so an asset has to be in
        // place before the first call that reads its table, not before this one.
        UseGameDataAssets(assets);
    }
    void TearDown() override
    {
        // Detached first: a test may have installed a sink that captures its own locals, and those
        // are gone by now.
        SetGameLogSink(nullptr);
        Base::TimeStamp::SetNowForTests(std::nullopt);
        Singleton<GameLogic::GameManager>::Release();
        ItemTypeConfig::ResetForTests();
    }
    // The reference points into the singleton and is dead once the manager is released, so fetch
    // it again after a release.
    static HeroData& Hero() { return Singleton<GameLogic::GameManager>::Instance()->GetHeroData(); }
    // A worn item of a type whose row gives these values, at addition level 2.
    static std::shared_ptr<Item> Worn(uint32_t id, uint32_t type, uint32_t defense, uint32_t life)
    {
        DataConfig::ItemType row;
        row.uID = type;
        row.dwDefense = defense;
        row.dwMagicDefence = defense;
        row.sLife = life;
        row.ucMagic3 = 2;
        // The row goes in before Create, which looks the type up; without it the item would get
        // the values of an unknown type.
        ItemTypeConfig::Add(row);
        auto item = std::make_shared<Item>();
        item->Create(id, type);
        return item;
    }
    void Text(const char* name, const std::string& text) { assets[name].assign(text.begin(), text.end()); }

    std::map<std::string, std::vector<uint8_t>> assets;
};

TEST_F(HeroDataTest, CombatValuesAddTheCountingSlotsAndKeepTheirBounds)
{
    HeroData& hero = Hero();
    hero.m_Force = 10;
    hero.SetSoul(5);
    // Life has a floor of 1, while attack below has a floor of 0.
    EXPECT_EQ(hero.GetMaxLife(), 1) << "no maximum life and nothing worn";
    EXPECT_EQ(hero.GetMaxAtk(), 10);
    EXPECT_EQ(hero.GetMaxMagicAtk(), 5);

    // Additions of level 2 for this type: attack -1000, defence -4, magic defence -4.
    Text(GameLogic::VqGameData::kItemAdditionAsset, "110000 0 2 0 -1000 0 -4 0 0 -4 0 0 0\n");
    // Slots 1 and 7 count and slot 5 does not, so life is 30 + 20 = 50 and the 500 is left out.
    // The addition row for 110000 also serves type 110005; its -1000 takes the attack of 10 far
    // below zero, where it is cut to 0.
    hero.SetEquipment(1, Worn(1, 110005, 1, 30));
    hero.SetEquipment(5, Worn(2, 120005, 0, 500)); // not a counting slot
    hero.SetEquipment(7, Worn(3, 130005, 0, 20));
    EXPECT_EQ(hero.GetMaxAtk(), 0) << "never below 0";
    EXPECT_EQ(hero.GetMaxLife(), 50);
    // 1 - 4 = -3: defence truncates, magic defence rounds (-2.5 to -2).
    EXPECT_EQ(hero.GetDef(), -3);
    EXPECT_EQ(hero.GetMagicDef(), -2);
}

TEST_F(HeroDataTest, TheStrongestElementWinsAndTiesGoToTheLowerKind)
{
    HeroData& hero = Hero();
    // Both start at -1 so that the zeros expected next must have been written by the call.
    int64_t value = -1;
    int kind = -1;
    hero.GetMaxElement(value, kind);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(kind, 0);
    // Two kinds now stand at 4 each. The higher talent index is set first, which shows that the
    // order of setting does not decide the tie.
    hero.SetTalenAddattr(31, 4);
    hero.SetTalenAddattr(25, 4);
    hero.GetMaxElement(value, kind);
    EXPECT_EQ(kind, 1);
    auto worn = Worn(1, 110005, 0, 0);
    worn->ItemTavrelAttack4 = 3;
    // Talent 41 and the worn item's attack feed the same kind: 1 + 3 = 4 ties with kind 1 and
    // loses, and 1 + 4 = 5 wins as kind 3.
    hero.SetTalenAddattr(41, 1);
    hero.SetEquipment(2, worn);
    hero.GetMaxElement(value, kind);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(kind, 1) << "four against four: the lower kind";
    // The item is changed through the shared pointer while it is worn, so the sums must be taken
    // at the time of the call and not cached when the item is put on.
    worn->ItemTavrelAttack4 = 4;
    hero.GetMaxElement(value, kind);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(kind, 3);

    EXPECT_EQ(hero.GetTalenAddattr(57), 0u);
    // The largest uint32_t stands in for a negative index and must be refused, not used to index
    // the talents.
    EXPECT_FALSE(hero.SetTalenAddattr(static_cast<uint32_t>(-1), 9));
    hero.RestTalen();
    EXPECT_EQ(hero.GetTalenAddattr(31), 0u);
}

TEST_F(HeroDataTest, OpenSizesResizeTheirContainersAndZeroChangesNothing)
{
    HeroData& hero = Hero();
    // Both storages are made before the size is opened, because opening a size reaches the
    // storages that exist at that moment.
    hero.GetTvrItemContainer(600);
    hero.GetTvrItemContainer(601);
    hero.SetOpenPackageSize(0, ItemContainer::Package);
    EXPECT_EQ(hero.GetContainer(ItemContainer::Package)->ContainerSize, 40);
    hero.SetOpenPackageSize(52, ItemContainer::Package);
    // Egg and brood containers hold 6 and stay at 6 when 9 is asked for; the bag and the creature
    // storages follow the opened size.
    hero.SetOpenPackageSize(9, ItemContainer::EggPackage);
    hero.SetOpenPackageSize(9, ItemContainer::TvrBrood);
    hero.SetOpenPackageSize(24, ItemContainer::TvrStorage);
    EXPECT_EQ(hero.GetContainer(ItemContainer::Package)->ContainerSize, 52);
    EXPECT_EQ(hero.GetContainer(ItemContainer::EggPackage)->ContainerSize, 6);
    EXPECT_EQ(hero.GetContainer(ItemContainer::TvrBrood)->ContainerSize, 6);
    EXPECT_EQ(hero.GetTvrItemContainer(600)->ContainerSize, 24);
    EXPECT_EQ(hero.GetTvrItemContainer(601)->ContainerSize, 24);
    // A storage made later opens at its own size.
    EXPECT_EQ(hero.GetTvrItemContainer(602)->ContainerSize, 10);
}

// A size is the number of cells the package windows build: a server's absurd size is refused with
// a warning and the container keeps the capacity it had, while a large real one is taken.
TEST_F(HeroDataTest, AnAbsurdOpenSizeIsRefusedAndLogged)
{
    std::vector<std::string> warnings;
    SetGameLogSink(
        [&warnings](GameLogLevel level, const std::string& text)
        {
            if (level == GameLogLevel::Warning)
                warnings.push_back(text);
        });
    struct Case
    {
        int type;
        uint32_t size;
        int32_t capacity;
        bool warned;
    };
    // 1000 is taken and 1001 refused, which pins the limit. 0xFFFFFFFF would turn into -1 as a
    // signed capacity, and 0x7FFFFFFF would stay positive, so a check for negative numbers alone
    // would let it through.
    const Case cases[] = {
        {ItemContainer::PetPackage, 0xFFFFFFFFu, 12, true}, {ItemContainer::Package, 0x7FFFFFFFu, 40, true},
        {ItemContainer::Storage, 1001, 100, true},          {ItemContainer::TvrStorage, 5000000, 10, true},
        {ItemContainer::Package, 1000, 1000, false},        {ItemContainer::Storage, 250, 250, false},
    };
    for (const Case& c : cases)
    {
        // A new hero for each case: capacity and remembered size would otherwise carry over, as
        // the bag occurs twice.
        Singleton<GameLogic::GameManager>::Release();
        HeroData& hero = Hero();
        ItemContainer* container =
            c.type == ItemContainer::TvrStorage ? hero.GetTvrItemContainer(600) : hero.GetContainer(c.type);
        warnings.clear();
        hero.SetOpenPackageSize(c.size, c.type);
        EXPECT_EQ(container->ContainerSize, c.capacity) << c.type << " " << c.size;
        // A refused size is not remembered either, so it reads back as 0 and cannot be applied
        // later.
        EXPECT_EQ(hero.GetOpenPackageSize(c.type), c.warned ? 0u : c.size) << c.type << " " << c.size;
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u) << c.type << " " << c.size;
    }
}

TEST_F(HeroDataTest, TheNamedContainersAnswerByTypeAndNoOtherTypeDoes)
{
    HeroData& hero = Hero();
    const struct
    {
        int type;
        ItemContainer* expected;
        int32_t capacity;
    } cases[] = {
        {0, &hero.BackPack(), 40},      {1, &hero.BuyPetPack(), 12},   {2, &hero.EggPack(), 6},
        {10, &hero.StoragePack(), 100}, {12, &hero.TvrBroodPack(), 6},
    };
    for (const auto& c : cases)
    {
        // Pointers are compared, so the lookup by type must give the very container that the named
        // accessor gives, not an equal one.
        ASSERT_EQ(hero.GetItemContainer(c.type), c.expected) << c.type;
        EXPECT_EQ(c.expected->GetType(), c.type);
        EXPECT_EQ(c.expected->ContainerSize, c.capacity) << c.type;
    }
    // With a creature storage in existence, the nulls below show that the lookup by type does not
    // reach into those storages.
    hero.GetTvrItemContainer(600);
    for (const int other : {-1, 3, 5, 6, 11, 13, 70})
        EXPECT_EQ(hero.GetItemContainer(other), nullptr) << other;
}

TEST_F(HeroDataTest, CreatureStoragesAreMadeOnFirstUseAndSearchedInOrder)
{
    HeroData& hero = Hero();
    auto pet = std::make_shared<Item>();
    pet->Create(7, 1074560);
    // Storage 601 does not exist yet and is made by this call. The lookups that follow give no
    // storage id, so they have to search the storages for the item.
    hero.AddTvrItemToStorage(pet, 601);
    EXPECT_EQ(hero.GetTvrStorageItem(7), pet);
    EXPECT_EQ(hero.GetTvrStorageItem(8), nullptr);
    EXPECT_TRUE(hero.DelTvrStorageItemById(7));
    EXPECT_FALSE(hero.DelTvrStorageItemById(7));
    // Neither the item nor storage 999 is there; the call has to cope with both.
    hero.RemoveTvrItemFromStorage(7, 999);
    hero.ResetTvrItemStorages();
    EXPECT_EQ(hero.GetTvrItemContainer(601)->GetItemAmount(), 0);
}

TEST_F(HeroDataTest, TheBloodSoulIdForgetsAnotherItemAndAPigeonItemIsNeverEmptied)
{
    HeroData& hero = Hero();
    auto soul = std::make_shared<Item>();
    soul->Create(5, 110005);
    hero.SetBloodSoul(soul);
    // The id matches the item held, so the item stays. Setting 6 next drops it, which keeps the id
    // and the held item from disagreeing.
    hero.SetBloodSoulItemID(5);
    EXPECT_EQ(hero.GetBloodSoul(), soul);
    hero.SetBloodSoulItemID(6);
    EXPECT_EQ(hero.GetBloodSoul(), nullptr);
    EXPECT_EQ(hero.BloodSoulItemID(), 6u);

    hero.SetPigeonItem(soul);
    // A null is ignored here, unlike a null given to an equipment slot, which empties the slot.
    hero.SetPigeonItem(nullptr);
    EXPECT_EQ(hero.GetPigeonItem(), soul);
}

TEST_F(HeroDataTest, TheServerTimeOffsetCountsHalfTheRoundTrip)
{
    HeroData& hero = Hero();
    Base::TimeStamp::SetNowForTests(1000);
    // Passing true notes 1000 as the moment of asking. The answer 900 arrives at 1002, so it is
    // matched with the midpoint 1001, and 1001 - 900 = 101.
    EXPECT_EQ(hero.GetSystemTimeOff(true), 0);
    Base::TimeStamp::SetNowForTests(1002);
    hero.SetSystemTimeOff(900);
    EXPECT_EQ(hero.GetSystemTimeOff(false), 101);
}

TEST_F(HeroDataTest, ResetEmptiesTheSessionAndKeepsIdentityMoneyAndTheOffset)
{
    HeroData& hero = Hero();
    hero.HeroName = "Ayla";
    hero.m_Money = 300;
    hero.SetMaxLife(80);
    hero.HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
    Base::TimeStamp::SetNowForTests(1000);
    hero.GetSystemTimeOff(true);
    // Asked and answered at 1000, so there is no round trip to halve and the offset is 1000 - 990
    // = 10.
    hero.SetSystemTimeOff(990);
    auto item = std::make_shared<Item>();
    item->Create(3, 110005);
    hero.GetContainer(ItemContainer::Package)->AddItem(item);
    hero.SetOpenPackageSize(150, ItemContainer::Storage);
    hero.SetOpenPackageSize(60, ItemContainer::Package);
    // The same item sits in the bag, a creature storage, an equipment slot and the blood soul.
    // They share ownership, so a reset has to let go of it in each place separately.
    hero.AddTvrItemToStorage(item, 600);
    hero.SetEquipment(1, item);
    hero.SetBloodSoul(item);
    hero.SetBloodSoulItemID(3);
    hero.SetTalenAddattr(3, 9);
    hero.m_FamilyName = "Oak";
    hero.m_BestBattleLev = 4;
    hero.DetoryTime = 77;
    // The composer was opened for this hero: its input is no longer cleared on opening.
    hero.m_PigeonSend.clearInputOnOpen = false;

    hero.Reset();
    EXPECT_EQ(hero.GetContainer(ItemContainer::Package)->GetItemAmount(), 0);
    EXPECT_EQ(hero.GetContainer(ItemContainer::Storage)->ContainerSize, 100);
    // The storage reads back its base size of 100 after a reset, while the bag reads back 0, the
    // value for nothing opened.
    EXPECT_EQ(hero.GetOpenPackageSize(ItemContainer::Storage), 100u);
    EXPECT_EQ(hero.GetContainer(ItemContainer::Package)->ContainerSize, 40);
    EXPECT_EQ(hero.GetOpenPackageSize(ItemContainer::Package), 0u) << "the opened size goes with the capacity";
    EXPECT_EQ(hero.GetTvrStorageItem(3), nullptr);
    EXPECT_EQ(hero.GetEquipment(1), nullptr);
    EXPECT_EQ(hero.GetBloodSoul(), nullptr);
    EXPECT_EQ(hero.BloodSoulItemID(), 0u);
    EXPECT_EQ(hero.GetTalenAddattr(3), 0u);
    EXPECT_EQ(hero.m_FamilyName, "");
    EXPECT_EQ(hero.m_BestBattleLev, 0);
    EXPECT_EQ(hero.DetoryTime, 0u);
    EXPECT_TRUE(hero.m_PigeonSend.clearInputOnOpen) << "the next hero's composer would open on this one's text";
    // From here on the values must survive: they belong to the character or the connection, not to
    // the session's contents.
    EXPECT_EQ(hero.HeroName, "Ayla");
    EXPECT_EQ(hero.m_Money, 300u);
    EXPECT_EQ(hero.GetMaxLife(), 80);
    EXPECT_NE(hero.HeroUserInfo, nullptr);
    EXPECT_EQ(hero.SystemTimeOff(), 10);
}
} // namespace HeroDataTests
