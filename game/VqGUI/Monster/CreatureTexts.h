// The head lines both creature tips show the same way.
#pragma once

#include <string>

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
// An evolved type (id not a multiple of 10) or a reborn creature; false for none.
bool IsRebornOrEvolved(const GameLogic::Item* pet);
// The creature's name (tags neutralised), with text 30139 when bit 0x100 of its second flag
// word is set.
std::string CreatureName(const GameLogic::Item& pet);
// Text 30285 with the level.
std::string CreatureLevel(const GameLogic::Item& pet);
// Text 30286 with the life (never above the maximum) and the maximum.
std::string CreatureLife(const GameLogic::Item& pet);
// Text 30287 with the type's name.
std::string CreatureSpecies(const GameLogic::Item& pet);
// Text 30288 with the loyalty.
std::string CreatureLoyalty(const GameLogic::Item& pet);
} // namespace VqGUI::Monster
