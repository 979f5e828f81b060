// What a pet cell asks of the merge dialog it belongs to: the merge kind chosen and the main
// pet picked so far, and how far the choice has gone.
#pragma once
#include "game/GameLogic/PetMgr.h"

#include <memory>

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
enum class eMergeFlushState : int
{
    NoMain = 0,
    MainChosen = 1,
    SubChosen = 2,
};

class PetMergeOwner
{
public:
    virtual ~PetMergeOwner() = default;
    virtual GameLogic::MonsterMergeDlg::eCheckState GetCheckState() const = 0;
    virtual std::shared_ptr<GameLogic::Item> GetMainPet() const = 0;
};
} // namespace VqGUI::Monster
