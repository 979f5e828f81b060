/*
 * Turns a type id and the values sent for one item into its sort, package, stacking rules,
 * additions, expiry and texts. Create stores the ids and copies the table row through Copy; the
 * setters then add what belongs to this one item. Classification cuts decimal digit groups out of
 * the id, and ItemGetSort is the base that GetPackageType, GetItemType and IsEquipment build on.
 * Pets reuse some row fields for their own values, so Copy, the accessors and the stacking tests
 * must agree on which fields those are. Table lookups go through the GameManager singleton.
 */
#include "game/GameLogic/Item.h"

#include "GameMessages.h"
#include "game/Base/DateTimeValue.h"
#include "game/Base/RemoteLog/RemoteLog.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameLogic/ColorString.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/GameText.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/OrvaneString.h"

#include <re2/re2.h>

#include <algorithm>

namespace GameLogic
{
namespace
{
using OrvaneEngine::OrvaneString;

// Wraps an already translated text in one of the ColorString formats; GetDeadLineText builds its
// coloured lines this way.
template<class... Args>
std::string Markup(const char* format, const Args&... args)
{
    return OrvaneString::Format(format, args...);
}

constexpr const char* kQualityNameFormat = "[{0}]{1}";
constexpr const char* kUnknownTypeLog = "Item: type {0} of item {1} is in no item table";
constexpr const char* kBadDateReport = "Item: deadline {0} of item {1} (type {2}) is no date";
// A bit of the item's own MonopolyType, not of the row's ucMonopoly. With it InitDeadLineInfo
// takes its value as minutes left, and GetDeadLineText shows hours, minutes and seconds without
// days.
constexpr uint32_t kMinuteLimited = 0x20;

bool IsLeapYear(int year)
{
    // Century years count only when 400 divides them: 2000 is a leap year, 2100 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12; InitDeadLineInfo rules out other months
// before it calls this. February 2020 gives 29, February 2019 gives 28.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}
} // namespace

// ---- Digit groups ----

eItemSort ItemGetSort(uint32_t t)
{
    // The millions and hundred-thousands digits form the group; higher digits are dropped. 1071980
    // gives 10, and so does 2001071980.
    const uint32_t a = (t % 10000000u) / 100000u;
    switch (a)
    {
    case 1:
        // Group 1 is split further by the ten-thousands digit: 130000 gives 13 and so sort 3,
        // while 170001 gives 17, which has no sort.
        switch ((t % 1000000u) / 10000u)
        {
        case 11:
            return static_cast<eItemSort>(1);
        case 12:
            return static_cast<eItemSort>(2);
        case 13:
            return static_cast<eItemSort>(3);
        case 14:
            return static_cast<eItemSort>(12);
        case 15:
            return static_cast<eItemSort>(7);
        case 16:
            return static_cast<eItemSort>(8);
        case 18:
            return static_cast<eItemSort>(10);
        case 19:
            return static_cast<eItemSort>(14);
        default:
            return ITEMSORT_INVALID;
        }
    case 2:
        return static_cast<eItemSort>(15);
    case 4:
        return static_cast<eItemSort>(4);
    case 5:
        return static_cast<eItemSort>(5);
    case 6:
        return static_cast<eItemSort>(10);
    case 7:
        return static_cast<eItemSort>(9);
    case 8:
        return static_cast<eItemSort>(13);
    case 9:
        return static_cast<eItemSort>(6);
    case 10:
        return ITEMSORT_OTHER;
    case 11:
        // A trump needs ten-thousands digit 1; the thousands and hundreds digits then pick the
        // kind. 1110100 passes with 1 and gives 01, a defence trump.
        if ((t % 100000u) / 10000u != 1)
            return ITEMSORT_INVALID;
        switch ((t % 10000u) / 100u)
        {
        case 0:
            return ITEMSORT_TRUMP_ATTACK;
        case 1:
            return ITEMSORT_TRUMP_DEFENCE;
        case 2:
            return ITEMSORT_TRUMP_ASSIST;
        default:
            return ITEMSORT_INVALID;
        }
    case 12:
        return static_cast<eItemSort>(4);
    case 13:
    case 14:
        // Groups 13 and 14 share one split by the ten-thousands digit: 1320000 and 1420000 both
        // give 2.
        switch ((t / 10000u) % 10u)
        {
        case 1:
            return static_cast<eItemSort>(1);
        case 2:
            return static_cast<eItemSort>(2);
        case 3:
            return static_cast<eItemSort>(3);
        case 6:
            return static_cast<eItemSort>(8);
        default:
            return ITEMSORT_INVALID;
        }
    case 15:
        return ITEMSORT_NEW_MOUNT;
    default:
        return ITEMSORT_INVALID;
    }
}

int32_t GetSubType(uint32_t t)
{
    // Five groups have a sub type, the last five digits: 410123 gives 10123. Other ids give -1,
    // which callers may divide by 10000 without a test, since -1 / 10000 is 0 and matches none of
    // their groups.
    const uint32_t a = (t % 10000000u) / 100000u;
    if (a == 4 || a == 5 || a == 7 || a == 8 || a == 10)
        return static_cast<int32_t>(t % 100000u);
    return -1;
}

uint32_t GetQuality(uint32_t t)
{
    // The billions digit goes in front of the last digit. 410007 gives 7 and 1000410007 gives 17;
    // ids below 1000000000 stay within 0 to 9.
    return (t / 1000000000u) * 10u + t % 10u;
}

bool IsEquipment(eItemSort sort)
{
    // Sorts 16 to 18 are the trumps, so they count as equipment; the new mount, sort 20, does not.
    switch (static_cast<int32_t>(sort))
    {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 10:
    case 12:
    case 14:
    case 16:
    case 17:
    case 18:
        return true;
    default:
        return false;
    }
}

// ---- Creation ----

ItemTypeCopy::ItemTypeCopy() : m_Row(std::make_unique<DataConfig::ItemType>()) {}
// Defined here and not in the header because unique_ptr can delete the row only where ItemType is
// a complete type.
ItemTypeCopy::~ItemTypeCopy() = default;
// Delegating to the default constructor first gives this copy a row of its own, which CopyRow then
// fills. Without it CopyRow would write through a null pointer.
ItemTypeCopy::ItemTypeCopy(const ItemTypeCopy& other) : ItemTypeCopy()
{
    GameContent::Config::ItemTypeConfig::CopyRow(*m_Row, *other.m_Row);
}
ItemTypeCopy& ItemTypeCopy::operator=(const ItemTypeCopy& other)
{
    // The values go into the row that already exists, so a reference taken from Row() stays valid
    // after an assignment and shows the new values.
    if (this != &other)
        GameContent::Config::ItemTypeConfig::CopyRow(*m_Row, *other.m_Row);
    return *this;
}

Item::Item()
{
    InitPet();
}

// Resets part of the pet block. The row is not touched, so GetMonsterLev and GetMonsterDamageType,
// which read the row, still return the old values afterwards; MonsterExp, GodRank and the special
// flags also keep theirs.
void Item::InitPet()
{
    MonsterLev = QualityLev = MonsterDamageType = DynamicRank = 0;
    MonsterFeedTimes = GodMonsterFeedTimes = DemonMonsterFeedTimes = 0;
    MonsterLife = MonsterCard = GodMonsterLev = 0;
    IsGodMonster = false;
    IsSouldMainPet = false;
    MonsterReborTimes = MonsterAddReborTimes = OrgItemType = MonsterAbleMask = 0;
}

bool Item::Create(uint32_t id, uint32_t typeId)
{
    // The ids are stored before the lookup, so an item of an unknown type still knows its id and
    // its type.
    m_Id = id;
    m_Type = typeId;
    if (const DataConfig::ItemType* row = ZQ::GetItemInfoByTypeId(typeId))
    {
        Copy(*row);
        return true;
    }
    GameLog(GameLogLevel::Debug, OrvaneString::Format(kUnknownTypeLog, typeId, id));
    // Name and description get fixed texts, so GetQualityName and GetItemInfo have something to
    // show without a table row.
    m_Row->szName = Str(30179);
    m_Row->szDesc = Str(30180);
    return true;
}

void Item::Copy(const DataConfig::ItemType& r)
{
    DataConfig::ItemType& m = *m_Row;
    // The type id must be copied first: GetPackageType below reads it through GetSort, and has to
    // judge the new type, not the one the row held before.
    m.uID = r.uID;
    m.szName = r.szName;
    m.ucRequiredProfession = r.ucRequiredProfession;
    m.ucRequiredWeaponSkill = r.ucRequiredWeaponSkill;
    m.ucRequiredLevel = r.ucRequiredLevel;
    m.ucRequiredSex = r.ucRequiredSex;
    m.usRequiredForce = r.usRequiredForce;
    m.usRequiredSpeed = r.usRequiredSpeed;
    m.usRequiredHealth = r.usRequiredHealth;
    m.usRequiredSoul = r.usRequiredSoul;
    m.ucMonopoly = r.ucMonopoly;
    m.usWeight = r.usWeight;
    m.uPrice = r.uPrice;
    // A pet keeps its own values in these fields: a new row must not overwrite them.
    if (GetPackageType() != 1)
    {
        // For a pet these fields hold its attacks, defences, luck, damage type (ucGem1), talents 1
        // to 3 (ucMagic1 to ucMagic3), level (usAmountLimit) and fidelity (usAmount). A field that
        // gets a new pet meaning has to move into this block, or the next Copy wipes the pet's
        // value.
        m.dwMaxAttack = r.dwMaxAttack;
        m.dwMinAttack = r.dwMinAttack;
        m.dwMagicAttack = r.dwMagicAttack;
        m.dwMagicDefence = r.dwMagicDefence;
        m.dwDefense = r.dwDefense;
        m.uLuck = r.uLuck;
        m.ucGem1 = r.ucGem1;
        m.ucMagic1 = r.ucMagic1;
        m.ucMagic2 = r.ucMagic2;
        m.ucMagic3 = r.ucMagic3;
        m.usAmountLimit = r.usAmountLimit;
        m.usAmount = r.usAmount;
        m.ucStatus = r.ucStatus;
    }
    m.usDexterity = r.usDexterity;
    m.usDodge = r.usDodge;
    m.sLife = r.sLife;
    m.sMana = r.sMana;
    // Gem 2 has no pet meaning, so it is taken from the row for pets too, unlike gem 1.
    m.ucGem2 = r.ucGem2;
    m.usRange = r.usRange;
    m.usAttackSpeed = r.usAttackSpeed;
    m.nHitarte = r.nHitarte;
    m.usTarget = r.usTarget;
    m.uEPrice = r.uEPrice;
    m.Official1 = r.Official1;
    m.Official2 = r.Official2;
    m.Official3 = r.Official3;
    m.Official4 = r.Official4;
    m.Official5 = r.Official5;
    m.Official6 = r.Official6;
    m.Official7 = r.Official7;
    m.Official8 = r.Official8;
    m.Official9 = r.Official9;
    m.Official10 = r.Official10;
    m.Official11 = r.Official11;
    m.Official12 = r.Official12;
    m.Official13 = r.Official13;
    m.dwSoulValue = r.dwSoulValue;
    m.nReqGod = r.nReqGod;
    m.ucRequiredGodLevel = r.ucRequiredGodLevel;
    m.dwCanBeOffer = r.dwCanBeOffer;
    m.usDemon = r.usDemon;
    m.dwTimePrice = r.dwTimePrice;
    m.dwFlagBit = r.dwFlagBit;
    m.dwGrowthSec = r.dwGrowthSec;
    m.dwSacrificePoint = r.dwSacrificePoint;
    m.ucEquipType = r.ucEquipType;
    m.ucBagType = r.ucBagType;
    m.bCanCompose = r.bCanCompose;
    m.uCallupID = r.uCallupID;
    m.uMagicType = r.uMagicType;
    m.szGetDesc = r.szGetDesc;
    m.szDesc = r.szDesc;
}

bool Item::IsNullItem() const
{
    return m_Id == 0;
}

void Item::SetReqGod(uint32_t typeId)
{
    // An unknown type leaves the present requirement as it was.
    if (const DataConfig::ItemType* row = ZQ::GetItemInfoByTypeId(typeId))
        m_Row->nReqGod = row->nReqGod;
}

// ---- Classification ----

bool Item::IsPet() const
{
    // Tests the digits alone: 1071980 gives 107. The bag type plays no part here, while in
    // GetPackageType it is looked at before the digits.
    return (m_Row->uID % 10000000u) / 10000u == 107u;
}

eItemSort Item::GetSort() const
{
    return ItemGetSort(m_Row->uID);
}

int32_t Item::GetSubType() const
{
    return GameLogic::GetSubType(m_Row->uID);
}

bool Item::IsTrump() const
{
    const eItemSort sort = GetSort();
    return sort == ITEMSORT_TRUMP_ATTACK || sort == ITEMSORT_TRUMP_DEFENCE || sort == ITEMSORT_TRUMP_ASSIST;
}

int Item::IsDemonItem() const
{
    return m_Row->usDemon == 1 ? 1 : 0;
}

bool Item::IsMonopolyItem() const
{
    return m_Row->ucMonopoly == 2 || m_Row->ucMonopoly == 3;
}

bool Item::TestMonoplyItem(uint32_t mask) const
{
    // Mask 0 asks for an item with no monopoly bits at all. Any other mask needs all its bits: a
    // value of 3 passes mask 1, a value of 2 fails mask 3.
    if (mask == 0)
        return m_Row->ucMonopoly == 0;
    return (m_Row->ucMonopoly & mask) == mask;
}

bool Item::TestStatus(uint32_t status) const
{
    // Status 0 matches an item whose status is 0. Otherwise one shared bit is enough, unlike
    // TestMonoplyItem, which wants them all.
    if (m_Row->ucStatus == 0 && status == 0)
        return true;
    return (m_Row->ucStatus & status) != 0;
}

bool Item::TestMonsterAlbeMask(uint32_t mask) const
{
    // Same rule as TestStatus: 0 matches 0, otherwise one common bit will do.
    if (MonsterAbleMask == 0 && mask == 0)
        return true;
    return (MonsterAbleMask & mask) != 0;
}

static VqGameData& GameTables()
{
    // Fetched on each call and not kept in the item, so items can be copied freely without
    // carrying a link to the tables.
    return Singleton<GameManager>::Instance()->GetGameData();
}

bool Item::InCategory(const char* name) const
{
    // Membership goes by m_Type, the id given to Create, and not by the id inside the row.
    return GameTables().IsItemCategory(name, m_Type);
}

bool Item::IsExpCrystal() const
{
    return InCategory(kCategoryExpCrystal);
}
bool Item::IsExpCrystalGift() const
{
    return InCategory(kCategoryExpCrystalGift);
}
bool Item::IsExpBallGift() const
{
    return InCategory(kCategoryExpBallGift);
}
bool Item::IsSpecialExpBall() const
{
    return InCategory(kCategorySpecialExpBall);
}
bool Item::IsSpecialExpBallGift() const
{
    return InCategory(kCategorySpecialExpBallGift);
}
bool Item::IsExpBall() const
{
    return InCategory(kCategoryExpBall);
}
bool Item::IsRebuildLuckGrass() const
{
    return InCategory(kCategoryRebuildLuckGrass);
}
bool Item::IsXoMonsterCoupons() const
{
    return InCategory(kCategoryXoMonsterCoupons);
}
bool Item::IsFlower() const
{
    return InCategory(kCategoryFlower);
}
bool Item::IsSoulDrug() const
{
    return InCategory(kCategorySoulDrug);
}
bool Item::IsNecromancerJieJieUplev() const
{
    return InCategory(kCategoryNecromancerJieJieUplev);
}
bool Item::IsSoulAttachMark() const
{
    return InCategory(kCategorySoulAttachMark);
}
bool Item::IsMarryMainRing() const
{
    return InCategory(kCategoryMarryMainRing);
}
bool Item::IsMarrySubRing() const
{
    return InCategory(kCategoryMarrySubRing);
}

bool Item::IsMonsterCommonType(uint32_t t)
{
    // Drops the last digit and keeps the three before it, so variants that differ in the last
    // digit answer alike: 1071980 and 1071985 both give 198.
    const uint32_t g = (t / 10u) % 1000u;
    return g == 198 || g == 199 || g == 998 || g == 999;
}

bool Item::IsGodOMonster(uint32_t t)
{
    const uint32_t g = (t / 10u) % 1000u;
    return g == 197 || g == 997;
}

bool Item::IsGodXOMonster(uint32_t t)
{
    const uint32_t g = (t / 10u) % 1000u;
    return g == 196 || g == 996;
}

bool Item::IsBeastSoulMonster(uint32_t t)
{
    // 1072990 gives 299 and 1076990 gives 699. Both have to be listed because the id is tested as
    // it stands, without GetMonsterItemNormalType, which would turn the second into the first.
    const uint32_t g = (t / 10u) % 1000u;
    return g == 299 || g == 699;
}

bool Item::IsSameMonsterItemType(uint32_t a, uint32_t b)
{
    // Two ids match when their normal forms agree in all but the last digit. 1079985 becomes
    // 1071985, so it matches 1071980: both give 107198.
    return GetMonsterItemNormalType(a) / 10u == GetMonsterItemNormalType(b) / 10u;
}

// ---- Values ----

int Item::GetPackageType() const
{
    // The bag type wins over the digits; the type id decides only when the bag type is neither 1
    // nor 2.
    if (m_Row->ucBagType == 1)
        return 5;
    if (m_Row->ucBagType == 2)
        return 6;
    if (GetSort() != ITEMSORT_OTHER)
        return 0;
    // Rounds the sub type down to its ten-thousands: 1071980 has sub type 71980, so group 70000
    // and package 1, the pets. 1080000 gives package 2.
    const int32_t group = (GetSubType() / 10000) * 10000;
    if (group == 70000)
        return 1;
    if (group == 80000)
        return 2;
    return 0;
}

uint32_t Item::GetItemType(uint32_t t)
{
    const int32_t sort = ItemGetSort(t);
    // Sort 4 and ids without a sort are told apart by thousands, so 412345 gives 12000. A sort
    // such as ITEMSORT_OTHER uses ten-thousands, so 1071980 gives 70000.
    const uint32_t d = sort == 4 || sort == 19 || sort == -1 ? 1000u : 10000u;
    return ((t % 100000u) / d) * d;
}

uint32_t Item::GetMonsterItemNormalType(uint32_t t)
{
    // The thousands digit is folded back: 9 becomes 1, and 6, 7 and 8 become 2, 3 and 4; 0 to 5
    // stay. The test for 9 comes first, as 9 - 4 would give 5.
    uint32_t d = (t % 10000u) / 1000u;
    if (d == 9)
        d = 1;
    else if (d > 5)
        d -= 4;
    // The result is put on the pet base 1070000 whatever the higher digits were, so the argument
    // should be a pet type. 1076993 becomes 1072993.
    return 1070000u + 1000u * d + t % 1000u;
}

uint32_t Item::GetResisterBeforeTypeID() const
{
    // With flag 0x8 set, the type from before is kept in OrgItemType and m_Type is not the one to
    // look up.
    return TestSpecialFlag2(0x8u) ? OrgItemType : m_Type;
}

int32_t Item::GetMonsterLayerRequied(int32_t v)
{
    // Steps of ten with the upper bound included: 20 and below, negatives too, give 1, 21 gives 2,
    // 50 gives 4 and 51 gives 5.
    if (v > 50)
        return 5;
    if (v > 40)
        return 4;
    if (v > 30)
        return 3;
    if (v > 20)
        return 2;
    return 1;
}

bool Item::IsCountAble() const
{
    // A limit of 0 or 1 leaves nothing to stack. For a pet this field holds the level, so a pet
    // above level 1 gets past this line and is turned away by the 70000 test below.
    if (m_Row->usAmountLimit <= 1)
        return false;
    // These two types have to be named because ItemGetSort finds no sort for them, so the tests
    // below would refuse them.
    if (m_Type == 170001 || m_Type == 171001)
        return true;
    const eItemSort sort = GetSort();
    const uint32_t itemType = GetItemType(m_Type);
    if (sort == ITEMSORT_OTHER)
        return itemType != 70000 && itemType != 80000;
    // 810000 has sort 13 and item type 10000, so it stacks; 820000 gives 20000 and does not.
    if (sort == 13)
        return itemType == 10000;
    return false;
}

bool Item::IsNumberAble() const
{
    const eItemSort sort = GetSort();
    // Wider than IsCountAble: ids of this sort pass whatever their limit, pets included.
    if (sort == ITEMSORT_OTHER)
        return true;
    if (sort == 13)
    {
        // Accepts group 2 as well, so 820000 passes here although IsCountAble refuses it.
        const int32_t group = GetSubType() / 10000;
        if (group == 1 || group == 2)
            return true;
    }
    return IsCountAble();
}

int32_t Item::GetMaxRebornTimes() const
{
    // Looks up the type from before, not the present one, then adds the extra times. The sum is
    // unsigned, so a large value wraps instead of overflowing a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(GameTables().GetMergeInfo(GetResisterBeforeTypeID())) +
                                MonsterAddReborTimes);
}

// ---- Values of the game tables ----

int32_t Item::AdditionValue(int index) const
{
    ItemAdditionInfo info;
    // The table is keyed by type, god addition and addition level. A combination without an entry
    // counts as no bonus and gives 0.
    if (!GameTables().GetItemAdditionInfo(m_Type, static_cast<int32_t>(m_GodAddition),
                                          static_cast<int32_t>(m_Row->ucMagic3), info))
        return 0;
    // The index is not tested, so callers must keep it inside the values array; the header's
    // getters pass fixed ones.
    return info.values[index];
}

bool Item::GetTrumpAdditionExp(uint32_t& cur, uint32_t& need) const
{
    cur = need = 0;
    ItemAdditionInfo info;
    // Asks for the entry one level up, with god addition 0. If there is none the trump is at its
    // top level, and the call fails with both outputs already 0.
    if (!IsTrump() || !GameTables().GetItemAdditionInfo(m_Type, 0, static_cast<int32_t>(m_Row->ucMagic3 + 1u), info))
        return false;
    cur = TrumpAdditionCurExp;
    // The need belongs to the present level, although the test above looked at the next one.
    need = GameTables().GetTrumpLevExp(GetSort(), static_cast<int32_t>(m_Row->ucMagic3));
    return true;
}

bool Item::GetGodAdditionExp(uint32_t& cur, uint32_t& need) const
{
    cur = need = 0;
    ItemAdditionInfo info;
    // The next god level must have an entry at the present addition level. Quality below 5 or an
    // item that is not equipment fails before the tables are asked.
    if (!IsEquipment() || GetQuality() < 5 ||
        !GameTables().GetItemAdditionInfo(m_Type, static_cast<int32_t>(m_GodAddition + 1u),
                                          static_cast<int32_t>(m_Row->ucMagic3), info))
        return false;
    cur = m_GodAdditionProgress;
    need = GameTables().GetGodAdditionMaxProgress(static_cast<int32_t>(m_GodAddition));
    return true;
}

bool Item::GetGem3Exp(uint32_t& cur, uint32_t& need) const
{
    cur = need = 0;
    // Progress towards the third gem exists while gem 2 is set and gem 3 is still 0. SetGem3Info
    // drops the progress once gem 3 is there.
    if (!IsEquipment() || GetQuality() < 5 || m_Row->ucGem2 == 0 || m_Gem3 != 0)
        return false;
    cur = m_Gem3Exp;
    need = 60000;
    return true;
}

std::string Item::GetMonsterQualityLevName() const
{
    // A type ending in 0 that was never reborn has no quality level to name; GetStarLev gives 0 on
    // the same condition.
    if (m_Type % 10u == 0 && MonsterReborTimes == 0)
        return Str(30291);
    // From 100 on, the hundreds are the number shown: 1250 gives 12. Lower levels take their name
    // from the game tables.
    if (QualityLev >= 100)
        return StrFormat(30290, QualityLev / 100u);
    return GameTables().GetMonsterQuality(static_cast<int32_t>(QualityLev));
}

// ---- Expiry ----

bool Item::InitDeadLineInfo(int32_t v)
{
    // MonopolyType must be set before this call, since its bit decides how v is read.
    if ((MonopolyType & kMinuteLimited) != 0)
    {
        // For a minute-limited item 0 means the time has run out, while without the bit 0 means
        // there is no deadline.
        if (v == 0)
        {
            DeadLineStatus = ITEM_DEADLINE_EXPIRED;
            DeadLineTimes = 0;
            return false;
        }
        DeadLineStatus = ITEM_DEADLINE_COUNTDOWN;
        // Minutes become seconds. The product is unsigned, so a large v wraps instead of being
        // signed overflow.
        DeadLineTimes = static_cast<int32_t>(static_cast<uint32_t>(v) * 60u);
        return true;
    }
    if (v == 0)
    {
        DeadLineStatus = ITEM_DEADLINE_NONE;
        DeadLineTimes = 0;
        return false;
    }
    // A negative value is ignored: status and time stay as they were.
    if (v < 0)
        return false;
    // Up to eight digits are a length in minutes, longer values a date. The result is false
    // because the time has not started to run.
    if (v <= 99999999)
    {
        DeadLineStatus = ITEM_DEADLINE_DURATION;
        DeadLineTimes = static_cast<int32_t>(static_cast<uint32_t>(v) * 60u);
        return false;
    }
    // Two digits are cut off for each part: 1906150830 gives 2019, month 6, day 15, 08:30.
    const int year = 2000 + v / 100000000;
    const int month = (v % 100000000) / 1000000;
    const int day = (v % 1000000) / 10000;
    const int hour = (v % 10000) / 100;
    const int minute = v % 100;
    // A zero month or day is dropped without a report, and the item keeps its earlier deadline.
    if (month <= 0 || day <= 0)
        return false;
    // A date that does not exist is the server's fault: report it and keep what the item had.
    if (month > 12 || day > DaysInMonth(year, month) || hour >= 24 || minute >= 60)
    {
        Base::RemoteLog::RemoteLog::Report(OrvaneString::Format(kBadDateReport, v, m_Id, m_Type));
        return false;
    }
    // The fields must have passed the test above: month and day are in range for the year here,
    // and so are hour and minute.
    const Base::DateTimeValue expiry = Base::DateTimeValue::FromFields(year, month, day, hour, minute);
    const HeroData& hero = Singleton<GameManager>::Instance()->GetHeroData();
    // The expiry is given in the server's local time, so the clock reading is corrected by the
    // hero's time difference and moved to the server's zone before the two are compared.
    const int64_t stamp = Base::TimeStamp::GetUtcNowTimeStampLong() - hero.SystemTimeOff() -
                          Base::TimeStamp::GetTimeUtcOffset() + hero.ServerZone;
    const Base::DateTimeValue now = Base::TimeStamp::StampToDateTime(std::to_string(stamp));
    // The moment of expiry itself already counts as expired.
    if (now.ticks >= expiry.ticks)
    {
        DeadLineStatus = ITEM_DEADLINE_EXPIRED;
        // Here the time field keeps the raw date number and not seconds, so GetDeadLine gives no
        // usable parts for it; GetDeadLineText shows a fixed text in this state.
        DeadLineTimes = v;
        return false;
    }
    DeadLineStatus = ITEM_DEADLINE_COUNTDOWN;
    // Whole seconds, rounded down, and capped on the next line so that a distant date still fits
    // the 32-bit field.
    const int64_t seconds = (expiry.ticks - now.ticks) / Base::kTicksPerSecond;
    DeadLineTimes = static_cast<int32_t>(std::min<int64_t>(seconds, INT32_MAX));
    return true;
}

void Item::GetDeadLine(int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds) const
{
    // 93784 seconds split into 1 day, 2 hours, 3 minutes and 4 seconds.
    const int32_t t = DeadLineTimes;
    days = t / 86400;
    hours = (t % 86400) / 3600;
    minutes = (t % 3600) / 60;
    seconds = t % 60;
}

void Item::GetDeadLine(int32_t& hours, int32_t& minutes, int32_t& seconds) const
{
    const int32_t t = DeadLineTimes;
    // Without a days part the hours run on past 23: 93784 seconds give 26 hours, 3 minutes and 4
    // seconds.
    hours = t / 3600;
    minutes = (t % 3600) / 60;
    seconds = t % 60;
}

std::string Item::GetDeadLineText() const
{
    if (DeadLineStatus == ITEM_DEADLINE_NONE)
        return std::string();
    int32_t d = 0, h = 0, m = 0, s = 0;
    if ((MonopolyType & kMinuteLimited) != 0)
    {
        // An expired minute-limited item has its own text, apart from the one for an expired date
        // below.
        if (DeadLineStatus == ITEM_DEADLINE_EXPIRED)
            return Markup(ColorString::kDeadLineWarning, Str(30313));
        GetDeadLine(h, m, s);
        return Markup(ColorString::kDeadLineNormal, StrFormat(30314, h, m, s));
    }
    GetDeadLine(d, h, m, s);
    // A length shows its largest unit alone, so 5400 seconds read as 1 hour. A countdown shows two
    // units: 93784 seconds read as 1 day and 2 hours.
    switch (DeadLineStatus)
    {
    case ITEM_DEADLINE_DURATION:
        if (d > 0)
            return Markup(ColorString::kDeadLineNormal, StrFormat(30315, d));
        if (h > 0)
            return Markup(ColorString::kDeadLineNormal, StrFormat(30316, h));
        return Markup(ColorString::kDeadLineNormal, StrFormat(30317, m));
    case ITEM_DEADLINE_COUNTDOWN:
        if (d > 0)
            return Markup(ColorString::kDeadLineWarning, StrFormat(30318, d, h));
        if (h > 0)
            return Markup(ColorString::kDeadLineWarning, StrFormat(30319, h, m));
        return Markup(ColorString::kDeadLineWarning, StrFormat(30320, m, s));
    // Reached when a date has expired. The parts computed above come from the raw date number
    // then, so this text must not use them.
    default:
        return Markup(ColorString::kDeadLineWarning, Str(30321));
    }
}

// ---- Quality and texts ----

uint32_t Item::GetQualityColoValuer(uint32_t quality)
{
    static constexpr uint32_t kColours[5] = {0xFFFFFF, 0x00FF00, 0x0080FF, 0xFF0000, 0xFF8040};
    // Qualities from 5 up share one colour, as they do in GetQualityNameColor.
    return quality < 5 ? kColours[quality] : 0xFFFF00;
}

std::string Item::GetQualityNameColor(uint32_t quality)
{
    return ColorString::kQuality[quality < 5 ? quality : 5];
}

std::string Item::GetQualityName(bool detailed, bool withGod, bool withAddition) const
{
    const std::string name = m_Row->szName.value_or(std::string());
    if (!IsEquipment())
        return name;
    // Qualities 1 to 4 take texts 30273 to 30276. For 5 to 9 the detailed form takes 30277 to
    // 30281 and the short form 30282 for all five, so quality 7 gives 30279 or 30282. Quality 0
    // and those from 10 up show the bare name.
    const uint32_t q = GetQuality();
    std::string text = name;
    if (q >= 1 && q <= 4)
        text = OrvaneString::Format(kQualityNameFormat, Str(30272 + static_cast<int>(q)), name);
    else if (q >= 5 && q <= 9)
        text = OrvaneString::Format(kQualityNameFormat, Str(detailed ? 30272 + static_cast<int>(q) : 30282), name);
    if (withGod)
        text += GetGodAdditionStr();
    if (withAddition)
        text += GetAdditionStr();
    return text;
}

std::string Item::GetGodAdditionStr() const
{
    if (m_GodAddition == 0)
        return std::string();
    // Trumps have a wording of their own for the god addition.
    return StrFormat(IsTrump() ? 30247 : 30248, m_GodAddition);
}

std::string Item::GetAdditionStr() const
{
    if (m_Row->ucMagic3 == 0)
        return std::string();
    return StrFormat(30283, m_Row->ucMagic3);
}

std::string Item::GetItemInfo() const
{
    std::string text = m_Row->szDesc.value_or(std::string());
    // An empty or absent description gives the same text Create sets for an unknown type.
    if (text.empty())
        return Str(30180);
    // Removes at most ten markup spans, so odd table text cannot keep the loop running: "<a>x<b>y"
    // becomes "xy" after two rounds.
    for (int round = 0; round < 10; ++round)
    {
        const size_t start = text.find(kMarkupStart);
        if (start == std::string::npos)
            break;
        const size_t end = text.find(kMarkupEnd);
        // With no end mark the text no longer changes, and the remaining rounds pass without
        // effect.
        if (end == std::string::npos)
            continue;
        // An end before its start would remove a negative length: stop removing.
        if (end < start)
            break;
        text.erase(start, end - start + 1);
    }
    // Descriptions carry escaped line breaks and runs of blanks from the table's tool.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    // Compiled once and kept. Line breaks are not in the set, so blank lines survive, and a single
    // tab stays a tab.
    static const re2::RE2 kBlankRuns("[ \\t]{2,}");
    re2::RE2::GlobalReplace(&text, kBlankRuns, " ");
    const size_t first = text.find_first_not_of(" \t\r\n");
    // A text that held nothing but markup and blanks ends up empty here, without the fallback
    // text.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

uint32_t Item::GetStarLev() const
{
    if (m_Type % 10u == 0 && MonsterReborTimes == 0)
        return 0;
    return QualityLev / 100u;
}

std::string Item::GetMonsterName() const
{
    // The pet's own name wins, then the type's name, then the fixed placeholder. A type name that
    // is present but empty is returned as it is.
    if (!MonsterName.empty())
        return MonsterName;
    if (m_Row->szName)
        return *m_Row->szName;
    return kDefaultPetName;
}

// ---- Egg hatching ----

void Item::SetEggHatchTime(uint32_t seconds)
{
    // The start has to be stored with each new duration, because GetEggHatchTime measures from it.
    m_EggHatchStart = Base::TimeStamp::SysTimeGetEx();
    m_Hatched = false;
    // 0 means the egg is done. Other durations get extra seconds: 3600 becomes 3601, and 600
    // becomes 603.
    if (seconds == 0)
    {
        AvailabeTime = 0;
        m_Hatched = true;
    }
    else if (seconds == 3600)
        AvailabeTime = 3601;
    else
        AvailabeTime = seconds + 3u;
}

uint32_t Item::GetEggHatchTime() const
{
    // A duration of 600 is stored as 603 and shows 503 after 100 seconds. The clamp keeps a passed
    // time from turning into a huge unsigned number, and hides the extra second of 3601. Reaching
    // 0 does not set m_Hatched.
    const int64_t left = static_cast<int64_t>(AvailabeTime) - (Base::TimeStamp::SysTimeGetEx() - m_EggHatchStart);
    return static_cast<uint32_t>(std::clamp<int64_t>(left, 0, 3600));
}

// ---- Row values ----

uint32_t Item::GetSexRequired() const
{
    return m_Row->ucRequiredSex;
}
uint32_t Item::GetProfessionRequired() const
{
    return m_Row->ucRequiredProfession;
}
uint32_t Item::GetLevelRequired() const
{
    return m_Row->ucRequiredLevel;
}
uint32_t Item::GetForceRequired() const
{
    return m_Row->usRequiredForce;
}
uint32_t Item::GetReqGod() const
{
    return m_Row->nReqGod;
}
uint32_t Item::GetHitarte() const
{
    return m_Row->nHitarte;
}
uint32_t Item::GetSoulValue() const
{
    return m_Row->dwSoulValue;
}
uint32_t Item::GetMaxAttack() const
{
    return m_Row->dwMaxAttack;
}
uint32_t Item::GetMinAttack() const
{
    return m_Row->dwMinAttack;
}
uint32_t Item::GetDefense() const
{
    return m_Row->dwDefense;
}
uint32_t Item::GetMaxMagicAttack() const
{
    return m_Row->dwMagicAttack;
}
uint32_t Item::GetMinMagicAttack() const
{
    // The lower magic attack sits in the dexterity field; dwMagicAttack holds the upper one.
    return m_Row->usDexterity;
}
uint32_t Item::GetMagicDefence() const
{
    return m_Row->dwMagicDefence;
}
uint32_t Item::GetLife() const
{
    return m_Row->sLife;
}
uint32_t Item::GetMana() const
{
    return m_Row->sMana;
}
uint32_t Item::GetDodge() const
{
    return m_Row->usDodge;
}
uint32_t Item::GetAtkRange() const
{
    return m_Row->usRange;
}
uint32_t Item::GetAttackSpeed() const
{
    return m_Row->usAttackSpeed;
}
// Values the type row keeps under the same name: the item reads and writes the row directly.
#define ORVANE_ITEM_ROW_VALUE(Name, field)                                                                             \
    void Item::Set##Name(uint32_t v)                                                                                   \
    {                                                                                                                  \
        m_Row->field = v;                                                                                              \
    }                                                                                                                  \
    uint32_t Item::Get##Name() const                                                                                   \
    {                                                                                                                  \
        return m_Row->field;                                                                                           \
    }
// On a pet these names reach the pet's own values: AmountLimit is its level, Amount its fidelity,
// Gem1 its damage type and Magic1 its first talent. SetAmount therefore changes what
// GetMonsterFidelity returns, but not the MonsterFidelity field.
ORVANE_ITEM_ROW_VALUE(AmountLimit, usAmountLimit)
ORVANE_ITEM_ROW_VALUE(Amount, usAmount)
ORVANE_ITEM_ROW_VALUE(Status, ucStatus)
ORVANE_ITEM_ROW_VALUE(Gem1, ucGem1)
ORVANE_ITEM_ROW_VALUE(Gem2, ucGem2)
ORVANE_ITEM_ROW_VALUE(Magic1, ucMagic1)
uint32_t Item::GetLucky() const
{
    // Equipment keeps its luck in ucMagic2, a pet in uLuck; on a pet this getter returns talent 2.
    return m_Row->ucMagic2;
}
void Item::SetMagic2(uint32_t v)
{
    m_Row->ucMagic2 = v;
}
uint32_t Item::GetAddition() const
{
    // The addition level, which is also the key for AdditionValue. On a pet the field holds talent
    // 3.
    return m_Row->ucMagic3;
}
void Item::SetMagic3(uint32_t v)
{
    m_Row->ucMagic3 = v;
}
bool Item::GetEquipType() const
{
    return m_Row->ucEquipType != 0;
}

uint32_t Item::GetGem(int32_t socket) const
{
    // Sockets count from 1. The first two live in the row, the third in the item itself, and any
    // other number gives 0.
    switch (socket)
    {
    case 1:
        return m_Row->ucGem1;
    case 2:
        return m_Row->ucGem2;
    case 3:
        return m_Gem3;
    default:
        return 0;
    }
}

void Item::SetMonsterFidelity(uint32_t v)
{
    // Both places must be written: GetMonsterFidelity reads the row, while the public field can be
    // read directly.
    m_Row->usAmount = v;
    MonsterFidelity = v;
}
uint32_t Item::GetMonsterFidelity() const
{
    return m_Row->usAmount;
}

void Item::SetMonsterLev(uint32_t v)
{
    // The level takes the row's stack limit, which is why IsCountAble has to exclude pets by type.
    m_Row->usAmountLimit = v;
    MonsterLev = v;
}
uint32_t Item::GetMonsterLev() const
{
    return m_Row->usAmountLimit;
}

void Item::SetMonsterDamageType(uint32_t v)
{
    // Shares the row field of gem 1, so SetGem1 on a pet would replace its damage type.
    m_Row->ucGem1 = v;
    MonsterDamageType = v;
}

// The pet values the type row keeps: a pet's own attacks, defences, luck and talents replace the
// row's, so the row's plain getters read them too.
ORVANE_ITEM_ROW_VALUE(MonsterMaxAtk, dwMaxAttack)
ORVANE_ITEM_ROW_VALUE(MonsterMinAtk, dwMinAttack)
ORVANE_ITEM_ROW_VALUE(MonsterMagicMaxAtk, dwMagicAttack)
ORVANE_ITEM_ROW_VALUE(MonsterDef, dwDefense)
ORVANE_ITEM_ROW_VALUE(MonsterMagicDef, dwMagicDefence)
ORVANE_ITEM_ROW_VALUE(MonsterLuck, uLuck)
ORVANE_ITEM_ROW_VALUE(MonsterTalent1, ucMagic1)
ORVANE_ITEM_ROW_VALUE(MonsterTalent2, ucMagic2)
ORVANE_ITEM_ROW_VALUE(MonsterTalent3, ucMagic3)
#undef ORVANE_ITEM_ROW_VALUE
uint32_t Item::GetMonsterDamageType() const
{
    return m_Row->ucGem1;
}

// ---- Additions and gems ----

void Item::SetExtraAdditionInfo(uint32_t v)
{
    // Level and progress come packed in one number: 30250 gives level 3 and progress 250. Progress
    // therefore cannot exceed 9999 here.
    m_GodAddition = v / 10000u;
    m_GodAdditionProgress = v % 10000u;
}

void Item::SetGem3Info(uint32_t gem3, uint32_t exp)
{
    m_Gem3 = gem3;
    // With a third gem in place there is nothing left to gather, so the progress is cleared
    // whatever was passed.
    m_Gem3Exp = gem3 != 0 ? 0 : exp;
}

void Item::SetMonsterLianDanLev(uint32_t value, int32_t index)
{
    // Index 0 sets NeiDanLev and 1 sets LianDanLev; other indexes change nothing.
    if (index == 0)
        NeiDanLev = value;
    else if (index == 1)
        LianDanLev = value;
}
} // namespace GameLogic
