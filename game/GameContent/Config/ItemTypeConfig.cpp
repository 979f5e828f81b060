/*
 * Answers item-type lookups from one process-wide state that holds two borrowed tables and a map
 * of rows added by hand. SetTables supplies the tables and Add fills the map, which Get consults
 * after both tables have missed. ResetForTests returns the state to empty.
 */
#include "game/GameContent/Config/ItemTypeConfig.h"

#include "game/GameContent/Config/ItemConfig.h"

#include <map>

namespace GameContent::Config
{
namespace
{
struct State
{
    // Map nodes stay where they are, so a pointer that Get returned for an added row survives
    // later calls of Add; adding the same id again rewrites that row in place.
    std::map<uint32_t, DataConfig::ItemType> added;
    // Both tables are borrowed: they must outlive their use here or be replaced through SetTables
    // first.
    const ItemConfig* first = nullptr;
    const ItemConfig* second = nullptr;
};

State& Items()
{
    static State state;
    return state;
}
} // namespace

const DataConfig::ItemType* ItemTypeConfig::Get(uint32_t id)
{
    State& state = Items();
    // The order is the precedence: an id in the first table hides the same id in the second and
    // among the added rows. A table that isn't set is skipped.
    for (const ItemConfig* table : {state.first, state.second})
    {
        if (const DataConfig::ItemType* type = table ? table->GetItemInfoByTypeId(id) : nullptr)
            return type;
    }
    const auto found = state.added.find(id);
    return found == state.added.end() ? nullptr : &found->second;
}

void ItemTypeConfig::CopyRow(DataConfig::ItemType& to, const DataConfig::ItemType& from)
{
    // Fields are copied one by one, so a field new to the message needs its own line here or added
    // rows lose its value.
    to.uID = from.uID;
    to.szName = from.szName;
    to.ucRequiredProfession = from.ucRequiredProfession;
    to.ucRequiredWeaponSkill = from.ucRequiredWeaponSkill;
    to.ucRequiredLevel = from.ucRequiredLevel;
    to.ucRequiredSex = from.ucRequiredSex;
    to.usRequiredForce = from.usRequiredForce;
    to.usRequiredSpeed = from.usRequiredSpeed;
    to.usRequiredHealth = from.usRequiredHealth;
    to.usRequiredSoul = from.usRequiredSoul;
    to.ucMonopoly = from.ucMonopoly;
    to.usWeight = from.usWeight;
    to.uPrice = from.uPrice;
    to.uLuck = from.uLuck;
    to.dwMaxAttack = from.dwMaxAttack;
    to.dwMinAttack = from.dwMinAttack;
    to.dwDefense = from.dwDefense;
    to.usDexterity = from.usDexterity;
    to.usDodge = from.usDodge;
    to.sLife = from.sLife;
    to.sMana = from.sMana;
    to.usAmount = from.usAmount;
    to.usAmountLimit = from.usAmountLimit;
    to.ucStatus = from.ucStatus;
    to.ucGem1 = from.ucGem1;
    to.ucGem2 = from.ucGem2;
    to.ucMagic1 = from.ucMagic1;
    to.ucMagic2 = from.ucMagic2;
    to.ucMagic3 = from.ucMagic3;
    to.dwMagicAttack = from.dwMagicAttack;
    to.dwMagicDefence = from.dwMagicDefence;
    to.usRange = from.usRange;
    to.usAttackSpeed = from.usAttackSpeed;
    to.nHitarte = from.nHitarte;
    to.usTarget = from.usTarget;
    to.uEPrice = from.uEPrice;
    to.Official1 = from.Official1;
    to.Official2 = from.Official2;
    to.Official3 = from.Official3;
    to.Official4 = from.Official4;
    to.Official5 = from.Official5;
    to.Official6 = from.Official6;
    to.Official7 = from.Official7;
    to.Official8 = from.Official8;
    to.Official9 = from.Official9;
    to.Official10 = from.Official10;
    to.Official11 = from.Official11;
    to.Official12 = from.Official12;
    to.Official13 = from.Official13;
    to.dwSoulValue = from.dwSoulValue;
    to.nReqGod = from.nReqGod;
    to.ucRequiredGodLevel = from.ucRequiredGodLevel;
    to.dwCanBeOffer = from.dwCanBeOffer;
    to.usDemon = from.usDemon;
    to.dwTimePrice = from.dwTimePrice;
    to.dwFlagBit = from.dwFlagBit;
    to.dwGrowthSec = from.dwGrowthSec;
    to.dwSacrificePoint = from.dwSacrificePoint;
    to.ucEquipType = from.ucEquipType;
    to.ucBagType = from.ucBagType;
    to.bCanCompose = from.bCanCompose;
    to.uCallupID = from.uCallupID;
    to.uMagicType = from.uMagicType;
    to.szGetDesc = from.szGetDesc;
    to.szDesc = from.szDesc;
}

void ItemTypeConfig::Add(const DataConfig::ItemType& row)
{
    // The index operator creates the row for a new id, so a repeated id keeps one row with the
    // latest values.
    CopyRow(Items().added[row.uID], row);
}

void ItemTypeConfig::Add(uint32_t id, uint32_t bagType, uint32_t equipType, uint32_t demon)
{
    DataConfig::ItemType row;
    row.uID = id;
    row.ucBagType = bagType;
    row.ucEquipType = equipType;
    row.usDemon = demon;
    Add(row);
}

void ItemTypeConfig::SetTables(const ItemConfig* first, const ItemConfig* second)
{
    // Both pointers change together, while added rows stay; passing null for one drops that table
    // alone.
    Items().first = first;
    Items().second = second;
}

void ItemTypeConfig::ResetForTests()
{
    // Pointers that Get returned for added rows are invalid after this.
    Items() = State();
}
} // namespace GameContent::Config
