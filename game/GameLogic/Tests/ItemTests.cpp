/*
 * Tests a single item: what is read from the digits of its type id, what comes from its type row,
 * and what a pet, an egg or an item with a deadline keeps for itself. Make registers a row and
 * creates an item from it, so a test sets up the static type table and string table before asking
 * for texts. The log is collected in the fixture so that reports can be checked, and time is faked
 * for eggs and deadlines. A derived fixture supplies the game tables as assets for categories,
 * additions, reborn limits and quality names.
 */
#include "GameMessages.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/ColorString.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/Testing/GameDataAssets.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ItemTests
{
using GameContent::Config::ItemTypeConfig;
using GameContent::Config::StrDefConfig;
using GameLogic::Item;

class ItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ItemTypeConfig::ResetForTests();
        StrDefConfig::ResetForTests();
        // The sink captures this fixture, so TearDown must detach it before the object goes away.
        SetGameLogSink([this](GameLogLevel level, const std::string& text) { log.emplace_back(level, text); });
    }
    void TearDown() override
    {
        SetGameLogSink(nullptr);
        Base::TimeStamp::SetNowForTests(std::nullopt);
        Singleton<GameLogic::GameManager>::Release();
        ItemTypeConfig::ResetForTests();
        StrDefConfig::ResetForTests();
    }
    // An item of a type whose row has the given amount limit and name.
    Item Make(uint32_t type, uint32_t amountLimit = 0, const std::string& name = "N")
    {
        DataConfig::ItemType row;
        row.uID = type;
        row.usAmountLimit = amountLimit;
        row.szName = name;
        // Has to precede Create, which takes the name and the limits from the row.
        ItemTypeConfig::Add(row);
        Item item;
        item.Create(1, type);
        return item;
    }
    // The level must match exactly, while the text need only contain the part, so a test can look
    // for a type id without repeating the message.
    bool Logged(GameLogLevel level, const std::string& part) const
    {
        for (const auto& [l, text] : log)
            if (l == level && text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::pair<GameLogLevel, std::string>> log;
};

TEST(ItemDigits, SortTable)
{
    // The sort comes from the digits of the type id, with no type row registered; -1 means no
    // sort. Different ranges can share one: 400000 and 1200000 are both 4, and 110000 and 1310000
    // are both 1. From 1110000 on the hundreds count too, giving 16, 17 and 18, and 1110300 has
    // none. Zero and the largest uint32_t must also come out as -1.
    const std::vector<std::pair<uint32_t, int>> cases = {
        {110000, 1},   {120000, 2},   {130000, 3},   {140000, 12}, {150000, 7},       {160000, 8},   {170000, -1},
        {180000, 10},  {190000, 14},  {200000, 15},  {300000, -1}, {400000, 4},       {500000, 5},   {600000, 10},
        {700000, 9},   {800000, 13},  {900000, 6},   {1000000, 0}, {1110000, 16},     {1110100, 17}, {1110200, 18},
        {1110300, -1}, {1120000, -1}, {1200000, 4},  {1310000, 1}, {1320000, 2},      {1330000, 3},  {1360000, 8},
        {1440000, -1}, {1500000, 20}, {1600000, -1}, {0, -1},      {4294967295u, -1},
    };
    for (const auto& [type, sort] : cases)
        EXPECT_EQ(GameLogic::ItemGetSort(type), sort) << type;
}

TEST(ItemDigits, SubTypeQualityAndItemType)
{
    // Sort 0 drops the millions, so 1074567 gives 74567; sort 4 drops the hundred-thousands, so
    // 412345 gives 12345. 612345 has sort 10, for which there is no sub type.
    EXPECT_EQ(GameLogic::GetSubType(1074567), 74567);
    EXPECT_EQ(GameLogic::GetSubType(412345), 12345);
    EXPECT_EQ(GameLogic::GetSubType(612345), -1);
    // Quality is the last digit plus ten for each thousand million: 1234567895 gives 5 + 10 = 15,
    // and 4294967295 gives 5 + 40 = 45.
    EXPECT_EQ(GameLogic::GetQuality(1234567895), 15u);
    EXPECT_EQ(GameLogic::GetQuality(4294967295u), 45u);
    EXPECT_EQ(Item::GetItemType(1074567), 70000u); // sort 0: ten-thousands
    EXPECT_EQ(Item::GetItemType(412345), 12000u);  // sort 4: thousands
    EXPECT_EQ(Item::GetItemType(170123), 70000u);  // no sort: thousands
    // The last three digits stay and the thousands digit is mapped: 9 becomes 1, 7 becomes 3 and 4
    // stays 4, under the prefix 107.
    EXPECT_EQ(Item::GetMonsterItemNormalType(1239567), 1071567u);
    EXPECT_EQ(Item::GetMonsterItemNormalType(1237567), 1073567u);
    EXPECT_EQ(Item::GetMonsterItemNormalType(1234567), 1074567u);
    // 1079560 and 1071565 differ in the thousands and the last digit and still match, as both have
    // 56 in the hundreds and tens. 1071570 has 57 there and does not.
    EXPECT_TRUE(Item::IsSameMonsterItemType(1079560, 1071565));
    EXPECT_FALSE(Item::IsSameMonsterItemType(1079560, 1071570));
    // These tests look at the digits above the last one: 198 for the common type, 997, 196 and 699
    // for the others. 698 in the last line misses by one.
    EXPECT_TRUE(Item::IsMonsterCommonType(1071980));
    EXPECT_TRUE(Item::IsGodOMonster(1079970));
    EXPECT_TRUE(Item::IsGodXOMonster(1071960));
    EXPECT_TRUE(Item::IsBeastSoulMonster(1076990));
    EXPECT_FALSE(Item::IsBeastSoulMonster(1076980));
}

TEST(ItemDigits, MonsterLayerRequired)
{
    // Up to 20, negative values included, one layer is enough; above that a layer is added for
    // each ten begun, so 30 still needs 2 and 31 needs 3.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{20, 1}, {21, 2}, {30, 2}, {31, 3}, {40, 3},
                                                            {41, 4}, {50, 4}, {51, 5}, {-5, 1}};
    for (const auto& [v, layer] : cases)
        EXPECT_EQ(Item::GetMonsterLayerRequied(v), layer) << v;
}

TEST_F(ItemTest, PetsAreTheirTypeIdsNotTheirBagType)
{
    // Both ends of the pet range are here. 51070000 counts as well, because digits above the last
    // seven are ignored.
    for (uint32_t type : {1070000u, 1075555u, 1079999u, 51070000u})
    {
        const Item pet = Make(type);
        EXPECT_TRUE(pet.IsPet()) << type;
        EXPECT_EQ(pet.GetSort(), 0) << type;
        EXPECT_EQ(pet.GetPackageType(), 1) << type;
    }
    // One below the range, one above it, and an id that begins with the same digits but is too
    // short.
    for (uint32_t type : {1069999u, 1080000u, 107000u})
        EXPECT_FALSE(Make(type).IsPet()) << type;
    EXPECT_EQ(Make(1080001).GetPackageType(), 2);
    DataConfig::ItemType bagged;
    bagged.uID = 1070001;
    // A bag type in the row moves the pet to package type 5, yet it is still a pet: code that
    // looks for pets must ask IsPet and not the package type.
    bagged.ucBagType = 1;
    ItemTypeConfig::Add(bagged);
    Item item;
    item.Create(2, 1070001);
    EXPECT_TRUE(item.IsPet());
    EXPECT_EQ(item.GetPackageType(), 5);
}

TEST_F(ItemTest, EquipmentAndTrumpsFollowTheSort)
{
    EXPECT_TRUE(Make(110000).IsEquipment());
    EXPECT_FALSE(Make(200000).IsEquipment());
    // A trump, here of sort 17, is equipment too, so code that treats the two differently must
    // test for the trump first. 1110300 looks similar but has no sort.
    EXPECT_TRUE(Make(1110100).IsTrump());
    EXPECT_TRUE(Make(1110100).IsEquipment());
    EXPECT_FALSE(Make(1110300).IsTrump());
    EXPECT_TRUE(Make(1500000).IsNewMount());
}

TEST_F(ItemTest, AnUnknownTypeStillMakesANamedItem)
{
    StrDefConfig::SetStr(30179, "Unknown item");
    StrDefConfig::SetStr(30180, "No description");
    Item item;
    // Create succeeds although the type has no row. The item gets a row with the placeholder name
    // and keeps the id it was asked for, and a debug line tells of it.
    EXPECT_TRUE(item.Create(5, 424242));
    EXPECT_EQ(item.Id(), 5u);
    EXPECT_EQ(item.TypeId(), 424242u);
    EXPECT_EQ(item.Row().szName.value_or(""), "Unknown item");
    EXPECT_EQ(item.GetItemInfo(), "No description");
    EXPECT_TRUE(Logged(GameLogLevel::Debug, "424242"));
}

TEST_F(ItemTest, ARowCopyKeepsAPetsOwnValues)
{
    DataConfig::ItemType row;
    row.uID = 1070010;
    row.dwMaxAttack = 50;
    row.usDodge = 9;
    ItemTypeConfig::Add(row);
    // The same values go in under a sword's id, so the difference below comes from the kind of
    // item and not from the row.
    row.uID = 110010;
    ItemTypeConfig::Add(row);
    Item pet;
    pet.Create(1, 1070010);
    // A pet keeps its own attack in the row's attack field, so Create clears the table's 50; dodge
    // has no such second use and stays at 9.
    EXPECT_EQ(pet.GetMaxAttack(), 0u);
    EXPECT_EQ(pet.GetDodge(), 9u);
    Item sword;
    sword.Create(2, 110010);
    EXPECT_EQ(sword.GetMaxAttack(), 50u);
}

TEST_F(ItemTest, PetValuesInTheRow)
{
    Item pet = Make(1070010);
    // Pet values live in fields that mean something else for other items: fidelity is the amount,
    // level the amount limit and damage type the first gem. Writing one changes what the general
    // getter shows.
    pet.SetMonsterFidelity(80);
    pet.SetMonsterLev(12);
    pet.SetMonsterDamageType(2);
    EXPECT_EQ(pet.GetMonsterFidelity(), 80u);
    EXPECT_EQ(pet.GetAmount(), 80u);
    EXPECT_EQ(pet.MonsterFidelity, 80u);
    EXPECT_EQ(pet.GetAmountLimit(), 12u);
    EXPECT_EQ(pet.MonsterLev, 12u);
    EXPECT_EQ(pet.GetGem1(), 2u);
    // The second argument picks the field: 0 sets NeiDanLev and 1 sets LianDanLev. The 9 passed
    // with 2 must reach neither.
    pet.SetMonsterLianDanLev(3, 0);
    pet.SetMonsterLianDanLev(4, 1);
    pet.SetMonsterLianDanLev(9, 2);
    EXPECT_EQ(pet.NeiDanLev, 3u);
    EXPECT_EQ(pet.LianDanLev, 4u);
    // Level and progress are packed in one number: 30042 / 10000 = 3, with 42 left over as
    // progress.
    pet.SetExtraAdditionInfo(30042);
    EXPECT_EQ(pet.GetGodAddition(), 3u);
    EXPECT_EQ(pet.GetGodAdditionProgress(), 42u);
    // The experience is kept for an empty third gem and dropped for a filled one: with gem 5 the
    // 77 reads back as 0, with gem 0 as 77.
    pet.SetGem3Info(5, 77);
    EXPECT_EQ(pet.GetGem(3), 5u);
    EXPECT_EQ(pet.Gem3Exp(), 0u);
    pet.SetGem3Info(0, 77);
    EXPECT_EQ(pet.Gem3Exp(), 77u);
}

// A pet's own attacks, defences, luck and first three talents are the row's fields, so the
// row's getters show them; the packed initial values read back in halves.
TEST_F(ItemTest, PetAttributesShareTheRowAndInitialValuesReadInHalves)
{
    Item pet = Make(1070010);
    struct RowCase
    {
        void (Item::*set)(uint32_t);
        uint32_t (Item::*get)() const;
        uint32_t (Item::*rowGet)() const;
    };
    const RowCase cases[] = {
        {&Item::SetMonsterMaxAtk, &Item::GetMonsterMaxAtk, &Item::GetMaxAttack},
        {&Item::SetMonsterMinAtk, &Item::GetMonsterMinAtk, &Item::GetMinAttack},
        {&Item::SetMonsterMagicMaxAtk, &Item::GetMonsterMagicMaxAtk, &Item::GetMaxMagicAttack},
        {&Item::SetMonsterDef, &Item::GetMonsterDef, &Item::GetDefense},
        {&Item::SetMonsterMagicDef, &Item::GetMonsterMagicDef, &Item::GetMagicDefence},
        {&Item::SetMonsterTalent1, &Item::GetMonsterTalent1, &Item::GetMagic1},
        {&Item::SetMonsterTalent2, &Item::GetMonsterTalent2, &Item::GetLucky},
        {&Item::SetMonsterTalent3, &Item::GetMonsterTalent3, &Item::GetAddition},
    };
    // A new value each round, so that a getter reading a field set in an earlier round would show
    // the wrong number.
    uint32_t value = 101;
    for (const RowCase& c : cases)
    {
        (pet.*c.set)(value);
        EXPECT_EQ((pet.*c.get)(), value);
        EXPECT_EQ((pet.*c.rowGet)(), value);
        ++value;
    }
    pet.SetMonsterLuck(7);
    EXPECT_EQ(pet.GetMonsterLuck(), 7u);
    EXPECT_EQ(pet.Row().uLuck, 7u);
    // The halves are two decimal digits each: 1234 gives 12 and 34. Anything above four digits is
    // cut off, so 98765 gives 87 and 65, and 5 gives 0 and 5. Life is not split and stays 321.
    pet.SetInitPhy(1234);
    pet.SetInitMagic(98765);
    pet.SetInitDef(5);
    pet.SetInitLife(321);
    EXPECT_EQ(
        (std::vector<uint32_t>{pet.GetInitMinPhy(), pet.GetInitMaxPhy(), pet.GetInitMinMagic(), pet.GetInitMaxMagic(),
                               pet.GetInitPhyDef(), pet.GetInitMangicDef(), pet.GetInitLife()}),
        (std::vector<uint32_t>{12, 34, 87, 65, 0, 5, 321}));
    pet.SetIdCard(9);
    pet.SetMonsterRebornTimes(2);
    pet.SetGodMonster(true);
    pet.SetGodMonsterLevel(4);
    pet.SetMonsterQualityLev(250);
    pet.SetOwnMonopolyType(0x20);
    EXPECT_EQ((std::vector<uint32_t>{pet.MonsterCard, pet.MonsterReborTimes, pet.GodMonsterLev, pet.QualityLev,
                                     pet.MonopolyType}),
              (std::vector<uint32_t>{9, 2, 4, 250, 0x20}));
    EXPECT_TRUE(pet.IsGodMonster);
    // Quality 250 makes 250 / 100 = 2 stars. The type id ends in 0, so this depends on the pet
    // having been reborn, which was set above.
    EXPECT_EQ(pet.GetStarLev(), 2u);
    // Returns the pet's own block to its starting state, so it must run before new pet values are
    // set and not after them.
    pet.InitPet();
    EXPECT_EQ((std::vector<uint32_t>{pet.GetIdCard(), pet.GetMonsterRebornTimes(), pet.GetGodMonsterLevel(),
                                     pet.GetMonsterQualityLev()}),
              (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_FALSE(pet.IsGodMonster);
    EXPECT_EQ(pet.GetOwnMonopolyType(), 0x20u); // the monopoly flags are not the pet block's
}

TEST_F(ItemTest, CountableAndNumberedItems)
{
    struct Case
    {
        uint32_t type;
        uint32_t limit;
        bool countable;
        bool numbered;
    };
    // An amount limit of 0 or 1 makes an item uncountable. With a limit of 5 a pet (1070001) and
    // an egg (1080001) can be numbered but not counted, as the limit field serves another purpose
    // for a pet. 1000001 can be numbered even at a limit of 1, and a sword is neither at any limit
    // tried here.
    const std::vector<Case> cases = {
        {170001, 1, false, false}, {170001, 0, false, false}, {170001, 5, true, true},   {171001, 5, true, true},
        {1000001, 5, true, true},  {1070001, 5, false, true}, {1080001, 5, false, true}, {1000001, 1, false, true},
        {810000, 5, true, true},   {820000, 5, false, true},  {830000, 5, false, false}, {110000, 5, false, false},
    };
    for (const Case& c : cases)
    {
        const Item item = Make(c.type, c.limit);
        EXPECT_EQ(item.IsCountAble(), c.countable) << c.type << "/" << c.limit;
        EXPECT_EQ(item.IsNumberAble(), c.numbered) << c.type << "/" << c.limit;
    }
}

TEST_F(ItemTest, EggHatchTime)
{
    Base::TimeStamp::SetNowForTests(1000);
    Item egg = Make(1080001);
    // What is stored is a point in time, not the seconds given, so AvailabeTime must be read
    // through GetEggHatchTime to get the time left.
    egg.SetEggHatchTime(3600);
    EXPECT_EQ(egg.AvailabeTime, 3601u);
    EXPECT_FALSE(egg.IsBeenHatch());
    EXPECT_EQ(egg.GetEggHatchTime(), 3600u);
    Base::TimeStamp::SetNowForTests(1100);
    EXPECT_EQ(egg.GetEggHatchTime(), 3501u);
    egg.SetEggHatchTime(10);
    EXPECT_EQ(egg.AvailabeTime, 13u);
    Base::TimeStamp::SetNowForTests(1200);
    // Long past the end the time left is 0; the fields are unsigned, so a plain subtraction would
    // wrap to a huge number.
    EXPECT_EQ(egg.GetEggHatchTime(), 0u);
    // Zero is stored as it is, without a time added, and is what marks the egg as hatched.
    egg.SetEggHatchTime(0);
    EXPECT_EQ(egg.AvailabeTime, 0u);
    EXPECT_TRUE(egg.IsBeenHatch());
}

// 2015-01-01 12:30 on a server eight hours east of UTC is 04:30 UTC.
constexpr int64_t kExpiryUtc = 1420086600;
constexpr int64_t kZone = 8 * 3600;

TEST_F(ItemTest, DateDeadlineBeforeAndAfterTheServerTime)
{
    GameLogic::HeroData& hero = Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
    hero.ServerZone = kZone;
    // The local clock runs 100 s ahead of the server's: asked at the expiry, the server
    // answers 100 s earlier.
    Base::TimeStamp::SetNowForTests(kExpiryUtc);
    // Question and answer fall on the same faked second, so the offset is the plain difference of
    // 100 with no round trip in it.
    hero.GetSystemTimeOff(true);
    hero.SetSystemTimeOff(static_cast<int32_t>(kExpiryUtc - 100));
    const int64_t offset = hero.SystemTimeOff();
    ASSERT_EQ(offset, 100);
    // The date-time conversion counts from the local epoch, whose zone offset may differ from
    // today's (summer time all year in some zones in 1970).
    const int64_t drift = Base::TimeStamp::LocalOffsetAt(0) - Base::TimeStamp::GetTimeUtcOffset();
    // Set 600 s before the expiry in server time: the offset moves it to the local clock and the
    // drift takes out the zone difference explained above.
    Base::TimeStamp::SetNowForTests(kExpiryUtc + offset - 600 - drift);
    Item item = Make(1000001);
    // The number holds two digits each for year, month, day, hour and minute: 15 01 01 12 30. The
    // date is in the future, so the item counts down and the call returns true.
    EXPECT_TRUE(item.InitDeadLineInfo(1501011230));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    EXPECT_EQ(item.DeadLineTimes, 600);
    // Exactly at the expiry the item already counts as expired. DeadLineTimes then holds the
    // packed date as given and not a number of seconds, so check the status before reading it.
    Base::TimeStamp::SetNowForTests(kExpiryUtc + offset - drift);
    EXPECT_FALSE(item.InitDeadLineInfo(1501011230));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_EXPIRED);
    EXPECT_EQ(item.DeadLineTimes, 1501011230);
}

TEST_F(ItemTest, ImpossibleDatesAreReportedAndChangeNothing)
{
    Base::TimeStamp::SetNowForTests(kExpiryUtc);
    Item item = Make(1000001);
    // Gives the item a known state, a duration of 90 minutes or 5400 s, so that a rejected date
    // which changed anything would show.
    item.InitDeadLineInfo(90);
    // In order: month 13, 29 February 2015, hour 24 and minute 60.
    for (int32_t v : {1513011200, 1502291200, 1501012400, 1501011260})
    {
        // Without this the report for an earlier date would still be in the log.
        log.clear();
        EXPECT_FALSE(item.InitDeadLineInfo(v)) << v;
        EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_DURATION) << v;
        EXPECT_EQ(item.DeadLineTimes, 90 * 60) << v;
        EXPECT_TRUE(Logged(GameLogLevel::Error, std::to_string(v))) << v;
    }
    // Day or month 0 changes nothing without a report; 2016-02-29 exists.
    log.clear();
    EXPECT_FALSE(item.InitDeadLineInfo(1500011200));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_DURATION);
    EXPECT_FALSE(Logged(GameLogLevel::Error, "1500011200"));
    EXPECT_TRUE(item.InitDeadLineInfo(1602291200));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_COUNTDOWN);
}

TEST_F(ItemTest, DurationAndMinuteLimitedDeadlines)
{
    Item item = Make(1000001);
    // One digit short of a packed date, so it is read as minutes. 99999999 * 60 = 5999999940 does
    // not fit 32 bits and wraps to 1705032644; the expectation multiplies unsigned because signed
    // overflow is undefined.
    EXPECT_FALSE(item.InitDeadLineInfo(99999999));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_DURATION);
    EXPECT_EQ(item.DeadLineTimes, static_cast<int32_t>(99999999u * 60u));
    EXPECT_FALSE(item.InitDeadLineInfo(-5));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_DURATION);
    EXPECT_FALSE(item.InitDeadLineInfo(0));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_NONE);
    // With this flag the number is the minutes left and runs at once: 3 gives a countdown of 180
    // s. Zero then means expired, whereas without the flag it means no deadline.
    item.MonopolyType = 0x20;
    EXPECT_TRUE(item.InitDeadLineInfo(3));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    EXPECT_EQ(item.DeadLineTimes, 180);
    EXPECT_FALSE(item.InitDeadLineInfo(0));
    EXPECT_EQ(item.DeadLineStatus, GameLogic::ITEM_DEADLINE_EXPIRED);
}

TEST_F(ItemTest, DeadlineTexts)
{
    // Each text takes the values its case names.
    const std::vector<std::pair<int, const char*>> formats = {
        {30313, ""},        {30314, "{0},{1},{2}"}, {30315, "{0}"},     {30316, "{0}"}, {30317, "{0}"},
        {30318, "{0},{1}"}, {30319, "{0},{1}"},     {30320, "{0},{1}"}, {30321, ""}};
    // The string id is put in front of the format, so the result shows which string was chosen as
    // well as the values filled in.
    for (const auto& [id, format] : formats)
        StrDefConfig::SetStr(id, std::to_string(id) + ":" + format);
    const std::string warn = GameLogic::ColorString::kDeadLineWarning;
    const std::string normal = GameLogic::ColorString::kDeadLineNormal;
    // Puts the text into the colour format by hand. The format must contain {0}: without it the
    // second substr would start at a meaningless place.
    auto wrap = [](const std::string& format, const std::string& text)
    { return format.substr(0, format.find("{0}")) + text + format.substr(format.find("{0}") + 3); };
    Item item = Make(1000001);
    EXPECT_EQ(item.GetDeadLineText(), "");
    struct Case
    {
        GameLogic::ITEM_DEADLINE_STATUS status;
        int32_t seconds;
        uint32_t monopoly;
        std::string text;
        bool warning;
    };
    // The largest unit that is not zero picks the string. Minute-limited items show hours, minutes
    // and seconds: 3725 is 1, 2, 5. A duration shows one unit, so 2 days and 5 s is just 2. Other
    // countdowns show two: 90000 s is 1 day 1 hour, 3660 is 1 hour 1 minute, 65 is 1 minute 5 s.
    // Expired items and plain countdowns use the warning colour, minute-limited countdowns the
    // normal one.
    const std::vector<Case> cases = {
        {GameLogic::ITEM_DEADLINE_EXPIRED, 0, 0x20, "30313:", true},
        {GameLogic::ITEM_DEADLINE_COUNTDOWN, 3725, 0x20, "30314:1,2,5", false},
        {GameLogic::ITEM_DEADLINE_DURATION, 2 * 86400 + 5, 0, "30315:2", false},
        {GameLogic::ITEM_DEADLINE_DURATION, 7200, 0, "30316:2", false},
        {GameLogic::ITEM_DEADLINE_DURATION, 300, 0, "30317:5", false},
        {GameLogic::ITEM_DEADLINE_COUNTDOWN, 86400 + 3600, 0, "30318:1,1", true},
        {GameLogic::ITEM_DEADLINE_COUNTDOWN, 3660, 0, "30319:1,1", true},
        {GameLogic::ITEM_DEADLINE_COUNTDOWN, 65, 0, "30320:1,5", true},
        {GameLogic::ITEM_DEADLINE_EXPIRED, 0, 0, "30321:", true},
    };
    for (const Case& c : cases)
    {
        item.DeadLineStatus = c.status;
        item.DeadLineTimes = c.seconds;
        item.MonopolyType = c.monopoly;
        EXPECT_EQ(item.GetDeadLineText(), wrap(c.warning ? warn : normal, c.text)) << c.text;
    }
}

TEST_F(ItemTest, QualityNamesAndColours)
{
    // Only 30283 takes a value, the addition level; the others are plain quality names.
    for (int id = 30273; id <= 30283; ++id)
        StrDefConfig::SetStr(id, "Q" + std::to_string(id) + (id == 30283 ? "+{0}" : ""));
    StrDefConfig::SetStr(30247, "T{0}");
    StrDefConfig::SetStr(30248, "G{0}");
    EXPECT_EQ(Item::GetQualityColoValuer(0), 0xFFFFFFu);
    EXPECT_EQ(Item::GetQualityColoValuer(3), 0xFF0000u);
    EXPECT_EQ(Item::GetQualityColoValuer(4), 0xFF8040u);
    EXPECT_EQ(Item::GetQualityColoValuer(9), 0xFFFF00u);
    EXPECT_EQ(Item::GetQualityNameColor(2), GameLogic::ColorString::kQuality[2]);
    // 77 is beyond the colour table and falls back to entry 5 instead of reading past the end.
    EXPECT_EQ(Item::GetQualityNameColor(77), GameLogic::ColorString::kQuality[5]);
    // A non-equipment item is its name whatever its quality.
    EXPECT_EQ(Make(200003, 0, "Herb").GetQualityName(true, true, true), "Herb");
    EXPECT_EQ(Make(110000, 0, "Blade").GetQualityName(true, false, false), "Blade");
    // Quality 1 is string 30273, so quality 2 gives 30274 and 7 gives 30279. Quality 0 has no
    // prefix. With the first argument false the same quality 7 takes its name from the second set,
    // 30282.
    EXPECT_EQ(Make(110002, 0, "Blade").GetQualityName(true, false, false), "[Q30274]Blade");
    EXPECT_EQ(Make(110007, 0, "Blade").GetQualityName(true, false, false), "[Q30279]Blade");
    EXPECT_EQ(Make(110007, 0, "Blade").GetQualityName(false, false, false), "[Q30282]Blade");
    EXPECT_EQ(Make(1000110000u, 0, "Blade").GetQualityName(true, false, false), "Blade"); // quality 10
    Item sword = Make(110001, 0, "Blade");
    // 20000 is god level 2 with no progress, which gives "G2"; the 4 from Magic3 gives "+4". The
    // second argument turns the god part on and the third the addition, so the next two lines
    // differ just by "G2".
    sword.SetExtraAdditionInfo(20000);
    sword.SetMagic3(4);
    EXPECT_EQ(sword.GetQualityName(true, true, true), "[Q30273]BladeG2Q30283+4");
    EXPECT_EQ(sword.GetQualityName(true, false, true), "[Q30273]BladeQ30283+4");
    Item trump = Make(1110000, 0, "Bell");
    trump.SetExtraAdditionInfo(10000);
    // A trump takes its god text from string 30247 where the sword took 30248. Its addition level
    // is 0, so that part stays empty.
    EXPECT_EQ(trump.GetGodAdditionStr(), "T1");
    EXPECT_EQ(trump.GetAdditionStr(), "");
}

TEST_F(ItemTest, DescriptionMarkupIsRemoved)
{
    StrDefConfig::SetStr(30180, "none");
    struct Case
    {
        std::string desc;
        std::string info;
    };
    // An empty description gives string 30180. Tags go, runs of spaces shrink to one, the ends are
    // trimmed, and a backslash followed by n becomes a line break. A start without an end is left
    // alone, and at most ten tags are removed, so the eleventh stays.
    const std::vector<Case> cases = {
        {"", "none"},
        {"  <b>Strong</b>  potion\\nheals ", "Strong potion\nheals"},
        {"a<x", "a<x"},
        {"a>b<c>d", "a>b<c>d"}, // an end before its start ends the removal
        {"<1><2><3><4><5><6><7><8><9><10><11>z", "<11>z"},
    };
    for (const Case& c : cases)
    {
        DataConfig::ItemType row;
        row.uID = 200001;
        row.szDesc = c.desc;
        // The same type is added again for each case; the new row takes the place of the old one,
        // and the item has to be created after that to see it.
        ItemTypeConfig::Add(row);
        Item item;
        item.Create(1, 200001);
        EXPECT_EQ(item.GetItemInfo(), c.info) << c.desc;
    }
}

TEST_F(ItemTest, PetNameAndStars)
{
    Item pet = Make(1070010, 0, "Wolf");
    EXPECT_EQ(pet.GetMonsterName(), "Wolf");
    pet.MonsterName = "Rex";
    EXPECT_EQ(pet.GetMonsterName(), "Rex");
    // 350 would be 3 stars, but a type ending in 0 shows none until the pet has been reborn; the
    // first rebirth below brings them out.
    pet.QualityLev = 350;
    EXPECT_EQ(pet.GetStarLev(), 0u); // type ends in 0, never reborn
    pet.MonsterReborTimes = 1;
    EXPECT_EQ(pet.GetStarLev(), 3u);
}
// The game tables an item reads, from assets of this test.
class ItemTablesTest : public ItemTest
{
protected:
    void SetUp() override
    {
        // The base resets the static tables first. The assets are registered empty, and a test
        // fills them before it asks the item anything that needs a table.
        ItemTest::SetUp();
        UseGameDataAssets(assets);
    }
    void Text(const char* name, const std::string& text) { assets[name].assign(text.begin(), text.end()); }
    std::map<std::string, std::vector<uint8_t>> assets;
};

TEST_F(ItemTablesTest, CategoryPredicates)
{
    std::vector<uint8_t> bytes = {2, 0, 0, 0};
    // Both categories cover the same range on purpose: one item can belong to two categories, and
    // finding the first must not stop the search for the other.
    for (const char* name : {"ExpBall", "MarrySubRing"})
    {
        std::vector<uint8_t> field(GameLogic::VqGameData::kCategoryNameBytes, 0);
        std::memcpy(field.data(), name, std::strlen(name));
        bytes.insert(bytes.end(), field.begin(), field.end());
        const uint8_t range[] = {1, 0, 0, 0, 0x10, 0x27, 0, 0, 0x20, 0x4E, 0, 0}; // 10000..20000
        bytes.insert(bytes.end(), range, range + sizeof(range));
    }
    assets[GameLogic::VqGameData::kItemCategoryAsset] = bytes;
    Item ball = Make(15000);
    EXPECT_TRUE(ball.IsExpBall());
    EXPECT_FALSE(ball.IsFullExpBall());
    // An experience ball is full at 1000000; at the 0 it starts with it is a ball but not a full
    // one.
    ball.Data = 1000000;
    EXPECT_TRUE(ball.IsFullExpBall());
    EXPECT_TRUE(ball.IsMarryRingItem());
    EXPECT_FALSE(ball.IsMarryMainRing());
    // This category is missing from the table, which must read as false and not as an error.
    EXPECT_FALSE(ball.IsFlower());
    EXPECT_FALSE(Make(20001).IsExpBall());
}

TEST_F(ItemTablesTest, AdditionsRebornTimesAndQualityNames)
{
    // A row is the base type, 0 for plain or 1 for god, the level, then the values. The sword
    // 110005 uses the rows of 110000 and its Magic3 of 2 picks the level, so its attack is the
    // second value, 2, and its magic defence the seventh, 7.
    Text(GameLogic::VqGameData::kItemAdditionAsset, "110000 0 2 1 2 3 4 5 6 7 8 9 10\n"
                                                    "110000 1 1 1 1 1 1 1 1 1 1 1 1\n"
                                                    "110000 1 2 5 5 5 5 5 5 5 5 5 5\n"
                                                    "1110000 0 3 0 0 0 0 0 0 0 0 0 0\n");
    Text(GameLogic::VqGameData::kMergePetAsset, "1074560 6\n");
    Text(GameLogic::VqGameData::kTrumpExpAsset, "[Trump16]\n0=1\n1=2\n2=30\n[Trump17]\n0=1\n[Trump18]\n0=1\n");
    Text(GameLogic::VqGameData::kMonsterQualityAsset, "Fine=0,50\n");
    Item sword = Make(110005);
    sword.SetMagic3(2);
    EXPECT_EQ(sword.GetAdditionPhyAttackMax(), 2);
    EXPECT_EQ(sword.GetAdditionMgcDef(), 7);
    sword.SetExtraAdditionInfo(10042);
    EXPECT_EQ(sword.GetAdditionPhyAttackMax(), 3); // the god row's value plus the plain row's
    // Both start at 9 so that the numbers checked afterwards, the 0 on failure included, must have
    // been written by the call.
    uint32_t cur = 9, need = 9;
    EXPECT_TRUE(sword.GetGodAdditionExp(cur, need)); // quality 5, a (base, 1, 2) row
    EXPECT_EQ(cur, 42u);
    EXPECT_EQ(need, 10000u);
    sword.SetExtraAdditionInfo(20000);
    // Level 2 is the last god row, so there is nothing left to work towards: the call fails and
    // clears the progress.
    EXPECT_FALSE(sword.GetGodAdditionExp(cur, need));
    EXPECT_EQ(cur, 0u);
    Item trump = Make(1110000);
    trump.SetMagic3(2);
    trump.TrumpAdditionCurExp = 12;
    // A trump of sort 16 reads section Trump16, where level 2 needs 30. Level 3 has no entry
    // there, so the next call fails.
    EXPECT_TRUE(trump.GetTrumpAdditionExp(cur, need));
    EXPECT_EQ(need, 30u);
    trump.SetMagic3(3);
    EXPECT_FALSE(trump.GetTrumpAdditionExp(cur, need));
    // 1234567 is first mapped to its normal type 1074567, whose row 1074560 allows 6 rebirths; the
    // 2 added ones make 8.
    Item pet = Make(1234567);
    pet.MonsterAddReborTimes = 2;
    EXPECT_EQ(pet.GetMaxRebornTimes(), 8);
    StrDefConfig::SetStr(30290, "Stars{0}");
    StrDefConfig::SetStr(30291, "Raw");
    // Quality 0 lies in the table's range of 0 to 50 and gets its name. 250 is outside, so the
    // star text is used with 250 / 100 = 2.
    EXPECT_EQ(pet.GetMonsterQualityLevName(), "Fine");
    pet.QualityLev = 250;
    EXPECT_EQ(pet.GetMonsterQualityLevName(), "Stars2");
    // This pet also has quality 0, but its type ends in 0 and it was never reborn, and that
    // decides before the table is asked.
    EXPECT_EQ(Make(1070010).GetMonsterQualityLevName(), "Raw");
}
} // namespace ItemTests
