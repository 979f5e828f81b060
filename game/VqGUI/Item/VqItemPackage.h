// The backpack as a scrollable grid of item cells sized to the grid's width, with one selected
// cell; a long press opens the item's tip, a tap tells the owner. It refreshes itself on every
// backpack change while it is shown.
#pragma once
#include "game/VqGUI/Item/PackageCells.h"
#include "game/VqGUI/Item/WndItemGrid.h"

struct MonoImage;
struct MonoClass;

namespace VqGUI::ItemGui
{
class VqItemPackage : public PackageBase
{
public:
    static constexpr const char* kCellPrefab = "group/gui/item/WndItemGrid.prefab";

    void Awake();
    void OnDestroy();
    GameLogic::ItemContainer* GetItemContainer() const override;
    void FlushNetwork(int kind);
    void FlushPackage() override;
    void SelectCallBack(int index, WndItemGrid* cell, WndItemGrid::eItemEvenType kind);

    static MonoClass* Register(MonoImage* image);

private:
    bool m_Listening = false;
};
} // namespace VqGUI::ItemGui
