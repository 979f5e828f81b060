// One item of the player's containers, a market booth or a message: its own copy of its
// item-type row and the values the game server sends for it. Most of what an item is follows
// from the decimal digits of its type id (sort, sub type, package, quality, pet groups).
// Pets are items of a pet type and carry the pet values as well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace DataConfig
{
// The namespace must be inline here as well, so that DataConfig::ItemType names the same class as
// its full definition.
inline namespace Behaviours
{
// Declared only: code that reads fields through Row() has to include the full row type itself.
class ItemType;
}
} // namespace DataConfig

namespace GameLogic
{
// -1 means no sort.
enum eItemSort : int32_t
{
    // Given for ids whose digits match no known group. It is not equipment, and GetItemType rounds
    // such ids to thousands.
    ITEMSORT_INVALID = -1,
    // A real sort and not a missing one: ids of group 10 get it, pets among them.
    ITEMSORT_OTHER = 0,
    // IsEquipment lists the three trump sorts by number, so these values cannot change on their
    // own.
    ITEMSORT_TRUMP_ATTACK = 16,
    ITEMSORT_TRUMP_DEFENCE = 17,
    ITEMSORT_TRUMP_ASSIST = 18,
    ITEMSORT_NEW_MOUNT = 20,
};

// Tells how DeadLineTimes is to be read. InitDeadLineInfo sets both together, or leaves both alone
// when it rejects a value.
enum ITEM_DEADLINE_STATUS : int32_t
{
    ITEM_DEADLINE_NONE = 0,
    // A length that has not started to run; DeadLineTimes holds all of it in seconds.
    ITEM_DEADLINE_DURATION = 1,
    // Time is running; DeadLineTimes holds the seconds left when InitDeadLineInfo was called.
    ITEM_DEADLINE_COUNTDOWN = 2,
    // DeadLineTimes is 0 for a minute-limited item, and the raw date number for one that had a
    // date.
    ITEM_DEADLINE_EXPIRED = 3,
};

// The digit groups of a type id; every function takes any value (32-bit unsigned arithmetic).
eItemSort ItemGetSort(uint32_t typeId);
// The last five digits for groups 4, 5, 7, 8 and 10, else -1.
int32_t GetSubType(uint32_t typeId);
// 0 to 9 for ids below 1000000000; a billions digit adds ten for each unit.
uint32_t GetQuality(uint32_t typeId);
bool IsEquipment(eItemSort sort);

// The item's own copy of its item-type row, copied with the item (the row type is heavy to
// include, so it lives behind a pointer).
class ItemTypeCopy
{
public:
    // Makes a row at once, so the pointer is set from the start and the operators below need no
    // null test.
    ItemTypeCopy();
    ~ItemTypeCopy();
    // Declaring the copy operations leaves the class without move operations, so moving an Item
    // copies the row as well and the source keeps its own.
    ItemTypeCopy(const ItemTypeCopy& other);
    ItemTypeCopy& operator=(const ItemTypeCopy& other);
    // A const holder still hands out a row that can be written: const does not carry through the
    // pointer. Item::Row() adds it back for outside readers.
    DataConfig::ItemType& operator*() const { return *m_Row; }
    DataConfig::ItemType* operator->() const { return m_Row.get(); }

private:
    std::unique_ptr<DataConfig::ItemType> m_Row;
};

// Call Create first, as it fills the row that the classification reads. MonopolyType has to be set
// before InitDeadLineInfo, and the pet setters belong after the row copy. Copying an item copies
// its row too, so two items do not share values.
class Item
{
public:
    Item();

    // ---- Creation ----
    // Stores the ids and copies the type's row; an unknown type still makes an item, named by
    // the unknown-item text (a debug line says which type). Always true.
    bool Create(uint32_t id, uint32_t typeId);
    // Takes over a row's values field by field, but leaves a pet's own values alone. Neither the
    // id nor the type of the item changes.
    void Copy(const DataConfig::ItemType& row);
    void InitPet();
    // Id 0 marks an empty item; the type is not looked at.
    bool IsNullItem() const;
    // Takes the god requirement of another type's row, when that row exists.
    void SetReqGod(uint32_t typeId);
    // A read-only view of the item's own row, valid as long as the item lives. It shows values
    // changed by the setters, not the table's originals.
    const DataConfig::ItemType& Row() const { return *m_Row; }

    uint32_t Id() const { return m_Id; }
    // The id passed to Create, kept even when no table row exists for it.
    uint32_t TypeId() const { return m_Type; }

    // ---- Classification ----
    bool IsPet() const;
    // Worked out from the row's type id on each call, not stored.
    eItemSort GetSort() const;
    int32_t GetSubType() const;
    uint32_t GetQuality() const { return GameLogic::GetQuality(m_Type); }
    // Depends on the sort alone, so trumps pass as well.
    bool IsEquipment() const { return GameLogic::IsEquipment(GetSort()); }
    bool IsTrump() const;
    bool IsNewMount() const { return GetSort() == ITEMSORT_NEW_MOUNT; }
    int IsDemonItem() const;
    // Both ends belong to the range.
    bool IsGoddessEatItem() const { return m_Type >= 1027000 && m_Type <= 1028000; }
    bool IsMonopolyItem() const;
    bool TestMonoplyItem(uint32_t mask) const;
    // One common bit is enough, and mask 0 gives false. The stored value has 32 bits, so higher
    // bits of the mask cannot match.
    bool TestOwnMonopolyType(int64_t mask) const { return (static_cast<uint64_t>(mask) & MonopolyType) != 0; }
    bool TestStatus(uint32_t status) const;
    bool TestMonsterAlbeMask(uint32_t mask) const;
    // The base of the flag tests below that read the second flag word; GetResisterBeforeTypeID
    // uses it with 0x8.
    bool TestSpecialFlag2(uint32_t flag) const { return (MonsterSpecialFlag2 & flag) != 0; }
    // Any one of the mask's bits will do. It reads the item's own MonopolyType, while
    // IsMonopolyItem reads the row's ucMonopoly.
    bool IsSystemPresent() const { return (MonopolyType & 0x13010013u) != 0; }
    bool IsCreditBuyItem() const { return (MonopolyType & 0x40000040u) != 0; }
    // Ignores its argument and answers true for any item.
    bool IsItem(int) const { return true; }
    // This and the next three test the first flag word. The same bit means something else in the
    // second word: 0x1 there is IsChildren.
    bool IsRawTavrel() const { return (MonsterSpecialFlag & 0x1u) != 0; }
    bool IsMonsterLocked() const { return (MonsterSpecialFlag & 0x2u) != 0; }
    bool IsMonsterBindDown() const { return (MonsterSpecialFlag & 0x8u) != 0; }
    bool IsNecromancer() const { return (MonsterSpecialFlag & 0x200000u) != 0; }
    bool IsChildren() const { return TestSpecialFlag2(0x1u); }
    bool IsTokemRank() const { return TestSpecialFlag2(0x10u); }
    bool IsSealItem() const { return TestSpecialFlag2(0x20u); }
    bool IsSoulPet() const { return TestSpecialFlag2(0x40u); }
    bool IsNewBind() const { return TestSpecialFlag2(0x100u); }
    // Two sources count: the plain field, which InitPet clears, and flag 0x80 of the second word,
    // which it leaves.
    bool GetIsSouldMainPet() const { return IsSouldMainPet || TestSpecialFlag2(0x80u); }

    // Membership of the item categories of the game tables.
    bool IsExpCrystal() const;
    bool IsExpCrystalGift() const;
    bool IsExpBallGift() const;
    bool IsSpecialExpBall() const;
    bool IsSpecialExpBallGift() const;
    bool IsExpBall() const;
    bool IsRebuildLuckGrass() const;
    bool IsXoMonsterCoupons() const;
    bool IsFlower() const;
    bool IsSoulDrug() const;
    bool IsNecromancerJieJieUplev() const;
    bool IsSoulAttachMark() const;
    bool IsMarryMainRing() const;
    bool IsMarrySubRing() const;
    bool IsMarryRingItem() const { return IsMarryMainRing() || IsMarrySubRing(); }
    // Full from 1000000 on; 999999 is not yet full.
    bool IsFullExpBall() const { return IsExpBall() && Data > 999999; }
    // Full from 201 on, counted in the same Data field as the balls.
    bool IsFullExpCrystal() const { return IsExpCrystal() && Data > 200; }

    static bool IsMonsterCommonType(uint32_t t);
    static bool IsGodOMonster(uint32_t t);
    static bool IsGodXOMonster(uint32_t t);
    // True for the digit groups 196, 197, 996 and 997; the groups of IsMonsterCommonType are not
    // among them.
    static bool IsGodMonsterCommonType(uint32_t t) { return IsGodOMonster(t) || IsGodXOMonster(t); }
    static bool IsBeastSoulMonster(uint32_t t);
    // Compares the ids by their normal forms and ignores the last digit.
    static bool IsSameMonsterItemType(uint32_t a, uint32_t b);
    bool IsMonsterCommonType() const { return IsMonsterCommonType(m_Type); }
    bool IsGodOMonster() const { return IsGodOMonster(m_Type); }
    bool IsGodXOMonster() const { return IsGodXOMonster(m_Type); }
    bool IsGodMonsterCommonType() const { return IsGodMonsterCommonType(m_Type); }
    bool IsBeastSoulMonster() const { return IsBeastSoulMonster(m_Type); }

    // ---- Values ----
    int GetPackageType() const;
    // The last five digits rounded down, to thousands or ten-thousands depending on the sort.
    static uint32_t GetItemType(uint32_t t);
    // Maps the variants of a pet type to one id: 1079985 gives 1071985.
    static uint32_t GetMonsterItemNormalType(uint32_t t);
    uint32_t GetResisterBeforeTypeID() const;
    static int32_t GetMonsterLayerRequied(int32_t v);
    bool IsCountAble() const;
    // Accepts more than IsCountAble: whatever stacks passes, and so do some items that do not.
    bool IsNumberAble() const;
    int32_t GetMaxRebornTimes() const;

    // ---- Values of the game tables ----
    int32_t GetAdditionPhyAttackMax() const { return AdditionValue(1); }
    // The numbers passed here are positions in the table entry's values; without an entry the
    // result is 0.
    int32_t GetAdditionPhyDef() const { return AdditionValue(3); }
    int32_t GetAdditionMgcAttackMax() const { return AdditionValue(4); }
    int32_t GetAdditionMgcAttackMin() const { return AdditionValue(5); }
    int32_t GetAdditionMgcDef() const { return AdditionValue(6); }
    // This and the next two give false with cur and need at 0 when there is no further step to
    // gather for.
    bool GetTrumpAdditionExp(uint32_t& cur, uint32_t& need) const;
    bool GetGodAdditionExp(uint32_t& cur, uint32_t& need) const;
    bool GetGem3Exp(uint32_t& cur, uint32_t& need) const;
    std::string GetMonsterQualityLevName() const;

    // ---- Expiry ----
    // v: 0 none, minutes of a duration, or a YYMMDDhhmm server date-time; minutes of a
    // countdown for a minute-limited item. True when a countdown runs.
    bool InitDeadLineInfo(int32_t v);
    void GetDeadLine(int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds) const;
    // The hours hold the whole days too, so 26 hours stay 26.
    void GetDeadLine(int32_t& hours, int32_t& minutes, int32_t& seconds) const;
    // Empty without a deadline. It shows DeadLineTimes as it stands and does not read the clock.
    std::string GetDeadLineText() const;
    // Seconds for a length or a countdown; see the status before using it.
    int32_t DeadLineTimes = 0;
    ITEM_DEADLINE_STATUS DeadLineStatus = ITEM_DEADLINE_NONE;

    // ---- Quality and texts ----
    static uint32_t GetQualityColoValuer(uint32_t quality);
    static std::string GetQualityNameColor(uint32_t quality);
    std::string GetQualityNameColor() const { return GetQualityNameColor(GetQuality()); }
    std::string GetQualityName(bool detailed, bool withGod, bool withAddition) const;
    std::string GetGodAdditionStr() const;
    std::string GetAdditionStr() const;
    std::string GetItemInfo() const;
    uint32_t GetStarLev() const;
    std::string GetMonsterName() const;

    // ---- Egg hatching ----
    void SetEggHatchTime(uint32_t seconds);
    uint32_t GetEggHatchTime() const;
    uint32_t AvailabeTime = 0; // also the hatch duration
    // Set by SetEggHatchTime when it gets 0. It does not turn true by itself when the time runs
    // out.
    bool IsBeenHatch() const { return m_Hatched; }

    // ---- Row values ----
    uint32_t GetSexRequired() const;
    uint32_t GetProfessionRequired() const;
    uint32_t GetLevelRequired() const;
    uint32_t GetForceRequired() const;
    uint32_t GetReqGod() const;
    uint32_t GetHitarte() const;
    uint32_t GetSoulValue() const;
    uint32_t GetMaxAttack() const;
    uint32_t GetMinAttack() const;
    uint32_t GetDefense() const;
    uint32_t GetMaxMagicAttack() const;
    // Read from the row's dexterity field.
    uint32_t GetMinMagicAttack() const;
    uint32_t GetMagicDefence() const;
    uint32_t GetLife() const;
    uint32_t GetMana() const;
    uint32_t GetDodge() const;
    uint32_t GetAtkRange() const;
    uint32_t GetAttackSpeed() const;
    uint32_t GetAmountLimit() const;
    uint32_t GetAmount() const;
    void SetAmount(uint32_t v);
    void SetAmountLimit(uint32_t v);
    uint32_t GetStatus() const;
    void SetStatus(uint32_t v);
    uint32_t GetGem1() const;
    void SetGem1(uint32_t v);
    uint32_t GetGem2() const;
    void SetGem2(uint32_t v);
    uint32_t GetMagic1() const;
    void SetMagic1(uint32_t v);
    // Reads what SetMagic2 writes, and GetAddition reads what SetMagic3 writes: the names differ,
    // the fields are the same.
    uint32_t GetLucky() const;
    void SetMagic2(uint32_t v);
    uint32_t GetAddition() const;
    void SetMagic3(uint32_t v);
    bool GetEquipType() const;
    // Socket 1, 2 or 3; any other number gives 0, the same as an empty socket.
    uint32_t GetGem(int32_t socket) const;

    // Pet values kept in the row (the setter writes the pet-block field too).
    void SetMonsterFidelity(uint32_t v);
    uint32_t GetMonsterFidelity() const;
    void SetMonsterLev(uint32_t v);
    uint32_t GetMonsterLev() const;
    void SetMonsterDamageType(uint32_t v);
    uint32_t GetMonsterDamageType() const;
    // From here to talent 3 the setters write the row alone; there is no second copy in the pet
    // block.
    void SetMonsterMaxAtk(uint32_t v);
    uint32_t GetMonsterMaxAtk() const;
    void SetMonsterMinAtk(uint32_t v);
    uint32_t GetMonsterMinAtk() const;
    void SetMonsterMagicMaxAtk(uint32_t v);
    uint32_t GetMonsterMagicMaxAtk() const;
    void SetMonsterDef(uint32_t v);
    uint32_t GetMonsterDef() const;
    void SetMonsterMagicDef(uint32_t v);
    uint32_t GetMonsterMagicDef() const;
    void SetMonsterLuck(uint32_t v);
    uint32_t GetMonsterLuck() const;
    void SetMonsterTalent1(uint32_t v);
    uint32_t GetMonsterTalent1() const;
    void SetMonsterTalent2(uint32_t v);
    uint32_t GetMonsterTalent2() const;
    void SetMonsterTalent3(uint32_t v);
    uint32_t GetMonsterTalent3() const;

    // Pet-block values under the accessor names the windows use.
    void SetIdCard(uint32_t v) { MonsterCard = v; }
    // The card value goes by two names: the field MonsterCard and this accessor.
    uint32_t GetIdCard() const { return MonsterCard; }
    void SetMonsterRebornTimes(uint32_t v) { MonsterReborTimes = v; }
    uint32_t GetMonsterRebornTimes() const { return MonsterReborTimes; }
    void SetGodMonster(bool v) { IsGodMonster = v; }
    void SetGodMonsterLevel(uint32_t v) { GodMonsterLev = v; }
    uint32_t GetGodMonsterLevel() const { return GodMonsterLev; }
    void SetMonsterQualityLev(uint32_t v) { QualityLev = v; }
    uint32_t GetMonsterQualityLev() const { return QualityLev; }
    void SetOwnMonopolyType(uint32_t v) { MonopolyType = v; }
    uint32_t GetOwnMonopolyType() const { return MonopolyType; }
    void SetMonsterExp(int64_t v) { MonsterExp = v; }
    int64_t GetMonsterExp() const { return MonsterExp; }
    void SetMonsterGrow(uint32_t v) { MonsterGrow = v; }
    uint32_t GetMonsterGrow() const { return MonsterGrow; }
    const std::string& GetItemForgeName() const { return m_ForgeName; }
    void SetItemForgeName(const std::string& name) { m_ForgeName = name; }

    // ---- Additions, gems, packed initial values ----
    void SetExtraAdditionInfo(uint32_t v);
    // Any level above 0 counts; progress alone does not.
    bool IsGodAddition() const { return m_GodAddition != 0; }
    uint32_t GetGodAddition() const { return m_GodAddition; }
    uint32_t GetGodAdditionProgress() const { return m_GodAdditionProgress; }
    void SetGem3Info(uint32_t gem3, uint32_t exp);
    uint32_t Gem3() const { return m_Gem3; }
    uint32_t Gem3Exp() const { return m_Gem3Exp; }
    void SetMonsterLianDanLev(uint32_t value, int32_t index);
    // 200 for each rank: rank 3 needs 600, and rank 0 needs nothing.
    uint32_t CurrentNeedGodRankSoul() const { return GodRank * 200; }
    void SetInitPhyOrg(uint32_t v) { InitPhyOrg = v; }
    void SetInitMagicOrg(uint32_t v) { InitMagicOrg = v; }
    void SetInitDefOrg(uint32_t v) { InitDefOrg = v; }
    void SetInitLifeOrg(uint32_t v) { InitLifeOrg = v; }
    // Two values share one number, two decimal digits each: 1234 gives 12 here and 34 for the
    // maximum. Digits above the fourth are dropped, so 51234 also gives 12.
    uint32_t GetInitMinPhyOrg() const { return (InitPhyOrg / 100) % 100; }
    uint32_t GetInitMaxPhyOrg() const { return InitPhyOrg % 100; }
    uint32_t GetInitMinMagicOrg() const { return (InitMagicOrg / 100) % 100; }
    uint32_t GetInitMaxMagicOrg() const { return InitMagicOrg % 100; }
    // The defence number is split between kinds and not between minimum and maximum: physical in
    // the upper half, magic in the lower.
    uint32_t GetInitPhyDefOrg() const { return (InitDefOrg / 100) % 100; }
    uint32_t GetInitMangicDefOrg() const { return InitDefOrg % 100; }
    // Life is not packed and comes back as it was set.
    uint32_t GetInitLifeOrg() const { return InitLifeOrg; }
    // The packed initial values, written whole and read in halves.
    void SetInitPhy(uint32_t v) { InitPhy = v; }
    void SetInitMagic(uint32_t v) { InitMagic = v; }
    void SetInitDef(uint32_t v) { InitDef = v; }
    void SetInitLife(uint32_t v) { InitLife = v; }
    // Split the same way as the Org values: 2035 gives 20 as the minimum and 35 as the maximum.
    uint32_t GetInitMinPhy() const { return (InitPhy / 100) % 100; }
    uint32_t GetInitMaxPhy() const { return InitPhy % 100; }
    uint32_t GetInitMinMagic() const { return (InitMagic / 100) % 100; }
    uint32_t GetInitMaxMagic() const { return InitMagic % 100; }
    // Again physical defence above and magic defence below, so 1520 gives 15 and 20.
    uint32_t GetInitPhyDef() const { return (InitDef / 100) % 100; }
    uint32_t GetInitMangicDef() const { return InitDef % 100; }
    uint32_t GetInitLife() const { return InitLife; }
    void SetNeiDanLev(uint32_t v) { NeiDanLev = v; }
    void SetLianDanLev(uint32_t v) { LianDanLev = v; }
    void SetSecKill(uint32_t v) { SecKill = v; }
    void SetSagacity(uint32_t v) { Sagacity = v; }
    void SetWisdom(uint32_t v) { Wisdom = v; }
    uint32_t GetSecKill() const { return SecKill; }
    uint32_t GetSagacity() const { return Sagacity; }
    uint32_t GetWisdom() const { return Wisdom; }
    void SetEuAttSoulValue(uint32_t v) { m_EuAttSoul = v; }
    void SetMaxEuAttSoulValue(uint32_t v) { m_MaxEuAttSoul = v; }
    uint32_t GetEuAttSoulValue() const { return m_EuAttSoul; }
    uint32_t GetMaxEuAttSoulValue() const { return m_MaxEuAttSoul; }

    // ---- Transmitted values ----
    std::string MonsterName; // the stored pet name; read through GetMonsterName
    // The item's own bits, separate from the row's ucMonopoly. Bit 0x20 changes how the deadline
    // is read and shown.
    uint32_t MonopolyType = 0;
    uint32_t GemAtkType = 0;
    uint32_t WarGhostExp = 0;
    int64_t ActiveSeconds = -1; // remaining active seconds; negative: not set
    // Handed out as the current value by GetTrumpAdditionExp.
    uint32_t TrumpAdditionCurExp = 0;
    uint32_t MonsterGrow = 0; // the creature growth value
    uint32_t ItemTavrelAttack1 = 0, ItemTavrelAttack2 = 0, ItemTavrelAttack3 = 0, ItemTavrelAttack4 = 0;
    uint32_t ItemSpecialEffect = 0;
    uint32_t EquipmentLockedStatus = 0;
    // The fill of balls and crystals, as IsFullExpBall and IsFullExpCrystal read it.
    int32_t Data = 0;
    bool IsBloodSould = false;
    bool IsSouldMainPet = false;
    uint32_t SecKill = 0, Sagacity = 0, Wisdom = 0, NeiDanLev = 0, LianDanLev = 0;
    uint32_t InitPhyOrg = 0, InitMagicOrg = 0, InitDefOrg = 0, InitLifeOrg = 0;

    // Pet block, as the creature messages fill it. The attacks, defences, luck and the first
    // three talents live in the type row (the accessors below); these are the rest.
    uint32_t MonsterMagicMinAtk = 0, MonsterMaxLife = 0, MonsterTalent4 = 0, MonsterTalent5 = 0;
    uint32_t InitLife = 0, InitPhy = 0, InitDef = 0, InitMagic = 0;
    int64_t MonsterExp = 0;
    uint32_t ExpType = 0, GodExpType = 0;
    uint32_t BoothSellPrice = 0, BoothEPrice = 0;
    // The level and the damage type are second copies of row fields. Change them through their
    // setters, since the getters read the row. QualityLev has no copy there.
    uint32_t MonsterLev = 0, QualityLev = 0, MonsterDamageType = 0;
    // A purchased creature's rank, 1 to 6; 0 until the server reports it.
    uint32_t DynamicRank = 0;
    uint32_t MonsterFeedTimes = 0, GodMonsterFeedTimes = 0, DemonMonsterFeedTimes = 0;
    // MonsterFidelity is a second copy as well: its getter reads the row's usAmount.
    uint32_t MonsterFidelity = 0, MonsterLife = 0, MonsterCard = 0;
    uint32_t GodMonsterLev = 0;
    bool IsGodMonster = false;
    uint32_t GodRank = 0, GodRankSoul = 0;
    // OrgItemType is read when flag 0x8 of the second flag word is set. MonsterAddReborTimes
    // raises the limit GetMaxRebornTimes returns.
    uint32_t MonsterReborTimes = 0, MonsterAddReborTimes = 0, OrgItemType = 0, MonsterAbleMask = 0;
    uint32_t MonsterStudyFlag = 0, MonsterSpecialFlag = 0, MonsterSpecialFlag2 = 0;

    // ---- Fixed texts ----
    static constexpr const char* kDefaultPetName = "???";
    // GetItemInfo takes out each span from this mark to the next one, both marks included, for up
    // to ten spans.
    static constexpr const char* kMarkupStart = "<";
    static constexpr const char* kMarkupEnd = ">";

    // The category name behind each category predicate.
    static constexpr const char* kCategoryExpCrystal = "ExpCrystal";
    // These strings are the lookup keys of the game tables, so a changed letter makes the test
    // miss its category.
    static constexpr const char* kCategoryExpCrystalGift = "ExpCrystalGift";
    static constexpr const char* kCategoryExpBallGift = "ExpBallGift";
    static constexpr const char* kCategorySpecialExpBall = "SpecialExpBall";
    static constexpr const char* kCategorySpecialExpBallGift = "SpecialExpBallGift";
    static constexpr const char* kCategoryExpBall = "ExpBall";
    static constexpr const char* kCategoryRebuildLuckGrass = "RebuildLuckGrass";
    static constexpr const char* kCategoryXoMonsterCoupons = "XoMonsterCoupons";
    static constexpr const char* kCategoryFlower = "Flower";
    static constexpr const char* kCategorySoulDrug = "SoulDrug";
    static constexpr const char* kCategoryNecromancerJieJieUplev = "NecromancerJieJieUplev";
    static constexpr const char* kCategorySoulAttachMark = "SoulAttachMark";
    static constexpr const char* kCategoryMarryMainRing = "MarryMainRing";
    static constexpr const char* kCategoryMarrySubRing = "MarrySubRing";

private:
    bool InCategory(const char* name) const;
    // Looks up the bonus for the present type, god addition and addition level; the index must lie
    // inside the entry's values.
    int32_t AdditionValue(int index) const;

    std::string m_ForgeName;
    // Holds the type's values plus what the setters changed for this item, so it can differ from
    // the table.
    ItemTypeCopy m_Row;
    uint32_t m_Id = 0;
    // The type asked for in Create. Quality, categories and table lookups use it, while sort, sub
    // type and IsPet read the id in the row.
    uint32_t m_Type = 0;
    // Level and progress are set together by SetExtraAdditionInfo; the level is also a key of the
    // addition table.
    uint32_t m_GodAddition = 0;
    uint32_t m_GodAdditionProgress = 0;
    // After SetGem3Info at most one of the two is not 0.
    uint32_t m_Gem3 = 0, m_Gem3Exp = 0;
    uint32_t m_EuAttSoul = 0, m_MaxEuAttSoul = 0;
    // Clock reading from the last SetEggHatchTime; together with AvailabeTime it gives the time
    // left.
    int64_t m_EggHatchStart = 0;
    bool m_Hatched = false;
};
} // namespace GameLogic
