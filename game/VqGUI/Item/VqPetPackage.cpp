/*
 * Shows the hero's PetPackage container as a grid of pet cells with one selection. Awake loads the
 * prefab that FlushPackage needs, and FlushPackage binds each item and its index to a cell. A cell
 * reports only its index and the event, so ChildCallBack finds the cell again before
 * SelectCallBack passes both to the inherited SelectCell.
 */
#include "game/VqGUI/Item/VqPetPackage.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/PackageCells.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::ItemGui
{
using Monster::PetItemGrid;

void VqPetPackage::Awake()
{
    cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kCellPrefab);
}

GameLogic::ItemContainer* VqPetPackage::GetItemContainer() const
{
    return Singleton<GameLogic::GameManager>::Instance()->GetHeroData().GetItemContainer(
        GameLogic::ItemContainer::PetPackage);
}

void VqPetPackage::FlushPackage()
{
    GameLogic::ItemContainer* container = GetItemContainer();
    if (container == nullptr)
        return;
    // The first lambda fills a cell and the second switches its selection mark. The callback keeps
    // a plain this, so it may run only while the package exists.
    PetItemGrid* first = FillPackageCells<PetItemGrid>(
        *container, cells, cellPrefab, grid,
        [this](PetItemGrid& cell, const std::shared_ptr<GameLogic::Item>& item, int i)
        {
            cell.FlushItemNew(item, i,
                              PetItemGrid::PetItemCallBack([this](int index, PetItemGrid::ePetItemEvenType kind)
                                                           { ChildCallBack(index, kind); }));
        },
        [](PetItemGrid& cell, bool on) { cell.SetSelectState(on); });
    // The selected cell and the selected item change together, and both stay as they were when no
    // cell comes back.
    if (first != nullptr)
    {
        selectedCell = first;
        selectedItem = first->item;
    }
}

void VqPetPackage::ChildCallBack(int index, PetItemGrid::ePetItemEvenType kind)
{
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. An index
    // outside cells gives a null cell.
    PetItemGrid* cell = index >= 0 && static_cast<size_t>(index) < cells.size()
                            ? LivePart<PetItemGrid>(cells[static_cast<size_t>(index)])
                            : nullptr;
    // The event is forwarded even when the cell is null.
    SelectCallBack(index, cell, kind);
}

void VqPetPackage::SelectCallBack(int index, PetItemGrid* cell, PetItemGrid::ePetItemEvenType kind)
{
    SelectCell(index, cell, static_cast<int>(kind), [](PetItemGrid& shown, bool on) { shown.SetSelectState(on); });
}

MonoClass* VqPetPackage::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "VqPetPackage");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<VqPetPackage>()
        .Method<&VqPetPackage::Awake>("Awake");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("viewport", "Component", ORVANE_SCRIPT_FIELD_OFFSET(VqPetPackage, viewport));
    fields.Class("grid", UIClass("GridLayoutGroup"), ORVANE_SCRIPT_FIELD_OFFSET(VqPetPackage, grid));
    return builder;
}
} // namespace VqGUI::ItemGui
