// The creature package as a scrollable grid of pet cells sized to the grid's width, with one
// selected cell; a long press opens the creature's tip, a tap tells the owner.
#pragma once
#include "game/VqGUI/Item/PackageCells.h"
#include "game/VqGUI/Monster/PetItemGrid.h"

struct MonoImage;
struct MonoClass;

namespace VqGUI::ItemGui
{
class VqPetPackage : public PackageBase
{
public:
    static constexpr const char* kCellPrefab = "group/gui/item/PetItemGrid.prefab";

    void Awake();
    GameLogic::ItemContainer* GetItemContainer() const override;
    void FlushPackage() override;
    void ChildCallBack(int index, Monster::PetItemGrid::ePetItemEvenType kind);
    void SelectCallBack(int index, Monster::PetItemGrid* cell, Monster::PetItemGrid::ePetItemEvenType kind);

    static MonoClass* Register(MonoImage* image);
};
} // namespace VqGUI::ItemGui
