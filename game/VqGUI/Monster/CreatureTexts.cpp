/*
 * Turns an item's monster fields into the head lines of a creature tip. Each function is
 * independent and keeps no state; names are run through the markup and UTF-8 helpers before they
 * are returned.
 */
#include "game/VqGUI/Monster/CreatureTexts.h"

#include "GameMessages.h"
#include "game/GameLogic/Item.h"
#include "game/VqGUI/Item/ItemTipBase.h"
#include "game/VqGUI/Item/TipText.h"

#include <algorithm>

namespace VqGUI::Monster
{
using ItemGui::TipStr;
using OrvaneEngine::FormatArgument;

bool IsRebornOrEvolved(const GameLogic::Item* pet)
{
    // A null pet is accepted only here; the other functions take a reference. Type 1050 with no
    // rebirths gives false, 1053 gives true.
    if (pet == nullptr)
        return false;
    return pet->TypeId() % 10u != 0 || pet->GetMonsterRebornTimes() != 0;
}

std::string CreatureName(const GameLogic::Item& pet)
{
    std::string name = ItemGui::PlainName(pet.GetMonsterName());
    if (pet.TestSpecialFlag2(0x100))
        name += TipStr(30139);
    return ItemGui::ValidUtf8(name);
}

std::string CreatureLevel(const GameLogic::Item& pet)
{
    return TipStr(30285, {FormatArgument(pet.GetMonsterLev())});
}

std::string CreatureLife(const GameLogic::Item& pet)
{
    // A life of 120 with a maximum of 100 is passed on as 100.
    const float life = static_cast<float>(std::min(pet.MonsterLife, pet.MonsterMaxLife));
    return TipStr(30286, {FormatArgument(life), FormatArgument(pet.MonsterMaxLife)});
}

std::string CreatureSpecies(const GameLogic::Item& pet)
{
    // A row without a name gives an empty name argument.
    return ItemGui::ValidUtf8(
        TipStr(30287, {FormatArgument(ItemGui::PlainName(pet.Row().szName.value_or(std::string())))}));
}

std::string CreatureLoyalty(const GameLogic::Item& pet)
{
    return TipStr(30288, {FormatArgument(pet.GetMonsterFidelity())});
}
} // namespace VqGUI::Monster
