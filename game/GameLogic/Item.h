// One item of the game data: its type's row and the values the game server sends for it.
// Companion creatures are items of package type 1 and carry the creature values as well.
#pragma once

#include "game/GameContent/Config/ItemTypeConfig.h"

#include <cstdint>
#include <string>

namespace GameLogic
{
class Item
{
public:
    // Takes the type's row from the item-type table; false (the item unchanged) for an unknown
    // type.
    bool Create(uint32_t id, uint32_t type);

    uint32_t Id() const { return m_Id; }
    uint32_t TypeId() const { return m_Type; }
    int GetPackageType() const;
    int GetEquipType() const;
    bool IsEquipment() const { return GetEquipType() != 0; }
    bool IsNewMount() const;
    bool IsPet() const { return GetPackageType() == 1; }
    bool IsTrump() const;
    // The row's demon mark (1 a demon creature).
    int IsDemonItem() const;

    void SetStatus(uint32_t status) { m_Status = status; }
    uint32_t Status() const { return m_Status; }
    void SetGem3Info(uint32_t gem, uint32_t progress)
    {
        m_Gem3 = gem;
        m_Gem3Progress = progress;
    }
    void SetExtraAdditionInfo(int32_t value) { m_ExtraAddition = value; }
    // The item's end of life in minutes from now (0: none).
    void InitDeadLineInfo(uint32_t minutes) { m_DeadLineMinutes = minutes; }
    void SetReqGod(uint32_t type) { m_ReqGod = type; }
    void SetMonsterFidelity(uint32_t v) { m_Fidelity = v; }
    void SetMonsterLev(uint32_t v) { m_Level = v; }
    void SetMonsterDamageType(uint32_t v) { m_DamageType = v; }
    void SetEggHatchTime(uint32_t v) { m_EggHatchTime = v; }
    // kind 0 the cinnabar level, 1 the panacea level.
    void SetMonsterLianDanLev(uint32_t v, int kind) { (kind == 0 ? m_Cinnabar : m_Panacea) = v; }
    void SetNeiDanLev(uint32_t v) { m_NeiDanLev = v; }
    void SetLianDanLev(uint32_t v) { m_LianDanLev = v; }
    void SetSecKill(uint32_t v) { m_SecKill = v; }
    void SetSagacity(uint32_t v) { m_Sagacity = v; }
    void SetWisdom(uint32_t v) { m_Wisdom = v; }
    uint32_t GetSecKill() const { return m_SecKill; }
    uint32_t GetSagacity() const { return m_Sagacity; }
    uint32_t GetWisdom() const { return m_Wisdom; }
    void SetEuAttSoulValue(uint32_t v) { m_EuAttSoul = v; }
    void SetMaxEuAttSoulValue(uint32_t v) { m_MaxEuAttSoul = v; }
    void SetInitPhyOrg(uint32_t v) { m_InitPhyOrg = v; }
    void SetInitMagicOrg(uint32_t v) { m_InitMagicOrg = v; }
    void SetInitDefOrg(uint32_t v) { m_InitDefOrg = v; }
    void SetInitLifeOrg(uint32_t v) { m_InitLifeOrg = v; }

    // Ordinary item values.
    std::string MonsterName;
    std::string ForgeName;
    uint32_t MonopolyType = 0;
    uint32_t Amount = 0;
    uint32_t AmountLimit = 0;
    uint32_t Gem1 = 0;
    uint32_t Gem2 = 0;
    uint32_t Magic1 = 0;
    uint32_t Magic2 = 0;
    uint32_t Magic3 = 0;
    uint32_t GemAtkType = 0;
    uint32_t WarGhostExp = 0;
    uint32_t AvailableTime = 0;
    int64_t ActiveSeconds = -1; // remaining active seconds; negative: not set
    uint32_t TrumpAddExp = 0;
    int32_t GrowthValue = 0;
    uint32_t LockStatus = 0;
    uint32_t TavrelAttack[4] = {};
    uint32_t SpecialEffect = 0;
    int32_t Data = 0;
    bool IsBloodSould = false;
    uint32_t FeedTimes = 0;
    uint32_t GodFeedTimes = 0;
    uint32_t DemonFeedTimes = 0;

    // Creature values.
    uint32_t PhyAtkMax = 0, PhyAtkMin = 0, MgcAtkMax = 0, MgcAtkMin = 0;
    uint32_t PhyDef = 0, MgcDef = 0, Life = 0, MaxLife = 0;
    uint64_t Exp = 0;
    uint32_t ExpType = 0, GodExpType = 0, Luck = 0, DamageType = 0;
    uint32_t Talent[5] = {};
    uint32_t InitLife = 0, InitPhy = 0, InitDef = 0, InitMgc = 0;
    uint32_t QualityLevel = 0, MonsterCard = 0, RebornTimes = 0;
    bool IsGodMonster = false;
    uint32_t GodLevel = 0, GodRank = 0, GodRankSoul = 0;
    // A purchased creature's rank, 1 to 6; 0 until the server reports it.
    uint32_t DynamicRank = 0;
    uint32_t MonsterSpecialFlag = 0, MonsterSpecialFlag2 = 0, MonsterAbleMask = 0;
    uint32_t MonsterAddReborTimes = 0, MonsterStudyFlag = 0, OrgItemType = 0;
    bool IsSouldMainPet = false;

    uint32_t Fidelity() const { return m_Fidelity; }
    uint32_t Level() const { return m_Level; }
    uint32_t MonsterDamageType() const { return m_DamageType; }
    uint32_t EggHatchTime() const { return m_EggHatchTime; }
    uint32_t Cinnabar() const { return m_Cinnabar; }
    uint32_t Panacea() const { return m_Panacea; }
    uint32_t Gem3() const { return m_Gem3; }
    uint32_t DeadLineMinutes() const { return m_DeadLineMinutes; }
    uint32_t ReqGod() const { return m_ReqGod; }

private:
    uint32_t m_Id = 0;
    uint32_t m_Type = 0;
    GameContent::Config::ItemTypeRow m_Row; // a copy: the table may be reloaded
    uint32_t m_Status = 0;
    uint32_t m_Gem3 = 0, m_Gem3Progress = 0;
    int32_t m_ExtraAddition = 0;
    uint32_t m_DeadLineMinutes = 0;
    uint32_t m_ReqGod = 0;
    uint32_t m_Fidelity = 0, m_Level = 0, m_DamageType = 0, m_EggHatchTime = 0;
    uint32_t m_Cinnabar = 0, m_Panacea = 0, m_NeiDanLev = 0, m_LianDanLev = 0;
    uint32_t m_SecKill = 0, m_Sagacity = 0, m_Wisdom = 0;
    uint32_t m_EuAttSoul = 0, m_MaxEuAttSoul = 0;
    uint32_t m_InitPhyOrg = 0, m_InitMagicOrg = 0, m_InitDefOrg = 0, m_InitLifeOrg = 0;
};
} // namespace GameLogic
