/*
 * Shows the hero's Package container as a grid of cells and redraws it when a package message
 * arrives. Awake loads the cell prefab and starts listening, and OnDestroy ends that. The message
 * handler calls Flush for one kind only, while FlushPackage binds items to cells and takes over
 * the selection. Taps travel back from a cell through its callback to SelectCallBack, which hands
 * them to the SelectCell inherited from PackageBase.
 */
#include "game/VqGUI/Item/VqItemPackage.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/PackageCells.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::ItemGui
{
namespace
{
using ContainerChangedHandler = MessageHandler<int>;
} // namespace

void VqItemPackage::Awake()
{
    cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kCellPrefab);
    // The handler is bound to this object, so OnDestroy has to remove it with the same method and
    // instance.
    MessageHelper::AddListener(MessageName::ItemPackageReceived,
                               ContainerChangedHandler::Bind<&VqItemPackage::FlushNetwork>(this));
    m_Listening = true;
}

void VqItemPackage::OnDestroy()
{
    // m_Listening is set only at the end of Awake, so an object destroyed without Awake has
    // nothing to remove.
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::ItemPackageReceived,
                                  ContainerChangedHandler::Bind<&VqItemPackage::FlushNetwork>(this));
    m_Listening = false;
}

GameLogic::ItemContainer* VqItemPackage::GetItemContainer() const
{
    return Singleton<GameLogic::GameManager>::Instance()->GetHeroData().GetItemContainer(
        GameLogic::ItemContainer::Package);
}

void VqItemPackage::FlushNetwork(int kind)
{
    // Messages for a kind other than 0 leave the grid as it is.
    if (kind == 0)
        Flush();
}

void VqItemPackage::FlushPackage()
{
    GameLogic::ItemContainer* container = GetItemContainer();
    if (container == nullptr)
        return;
    WndItemGrid* first = FillPackageCells<WndItemGrid>(
        *container, cells, cellPrefab, grid,
        [this](WndItemGrid& cell, const std::shared_ptr<GameLogic::Item>& item, int i)
        {
            cell.FlushItem(
                item, i,
                WndItemGrid::WndItemCallBackEx([this](int index, WndItemGrid* tapped, WndItemGrid::eItemEvenType kind)
                                               { SelectCallBack(index, tapped, kind); }));
        },
        [](WndItemGrid& cell, bool on) { cell.SetSelect(on); });
    // A null result keeps the earlier selectedCell and selectedItem.
    if (first != nullptr)
    {
        selectedCell = first;
        selectedItem = first->GetItem();
    }
}

void VqItemPackage::SelectCallBack(int index, WndItemGrid* cell, WndItemGrid::eItemEvenType kind)
{
    // The cell's enum goes on as an int because SelectCell also serves the pet package, whose
    // cells have another enum.
    SelectCell(index, cell, static_cast<int>(kind), [](WndItemGrid& shown, bool on) { shown.SetSelect(on); });
}

MonoClass* VqItemPackage::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "VqItemPackage");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<VqItemPackage>()
        .Method<&VqItemPackage::Awake>("Awake")
        .Method<&VqItemPackage::OnDestroy>("OnDestroy");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("viewport", "Component", ORVANE_SCRIPT_FIELD_OFFSET(VqItemPackage, viewport));
    fields.Class("grid", UIClass("GridLayoutGroup"), ORVANE_SCRIPT_FIELD_OFFSET(VqItemPackage, grid));
    return builder;
}
} // namespace VqGUI::ItemGui
