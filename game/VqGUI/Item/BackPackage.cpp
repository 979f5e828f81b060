/*
 * Draws the hero's bag and storage as one window with two tabs, where mode decides which container
 * is read. Flush is the central redraw: it drops the selection, then rewrites the capacity and
 * money texts, refills the cells and picks a first item. A tap on a cell runs SelectCallBack,
 * which moves the selection and lets FlushBtnState choose the buttons. The button handlers act on
 * selectedItem, check what can be checked locally and send a request. The result comes back as an
 * ItemPackageReceived message, which FlushNetwork turns into another Flush.
 */
#include "game/VqGUI/Item/BackPackage.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/ItemTipBase.h"
#include "game/VqGUI/Item/PackageCells.h"
#include "game/VqGUI/Item/SquareCells.h"
#include "game/VqGUI/Item/TipText.h"
#include "game/VqGUI/Item/VqText.h"
#include "game/VqGUI/Monster/PetWindowParts.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::ItemGui
{
using GameLogic::ItemContainer;
using Network::StructMsg::MsgItem;
using Network::StructMsg::MsgPackage;
using OrvaneEngine::FormatArgument;

namespace
{
using ContainerChangedHandler = MessageHandler<int>;

GameLogic::HeroData& BagHero()
{
    return Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
}

// Text ids, resolved by ZQ::GET_STR or ZQ::ADD_MSG. The four count texts are formatted with the
// item amount and the container size, and kLevelTooLow with the required level.
constexpr int kBagTab1 = 30170, kBagTab2 = 30173, kStorageTab1 = 30171, kStorageTab2 = 30172;
constexpr int kBagCount = 30161, kBagFullCount = 30163, kStorageCount = 30162, kStorageFullCount = 30164;
constexpr int kLevelTooLow = 30178, kBoundNoStore = 30145, kStorageFull = 30144, kBackpackFull = 30146;
constexpr uint16_t kUseAction = 4;
// Passed to TestMonoplyItem; an item that tests true is refused by CheckIn, and FlushBtnState
// disables its store button.
constexpr uint32_t kMonopolyNoStore = 2;
} // namespace

// ---- ItemInfo ----

std::string ItemInfo::Compose(const GameLogic::Item& item)
{
    using F = TipFormat;
    // Builds the text from top to bottom: name, owner mark, bound line, amount line, then the
    // description.
    const DataConfig::ItemType& row = item.Row();
    std::string name;
    // Bit 0x2 of the status forces the plain name even on equipment: a status of 3 gives 3 & 2 = 2
    // and takes this branch. Otherwise the quality colour string serves as the format and the
    // quality name as its argument.
    if ((!item.IsEquipment() && !item.IsNewMount()) || (item.GetStatus() & 0x2u) != 0)
        name = Wrap(F::plainNameFormat, PlainName(row.szName.value_or(std::string())));
    else
        name = ZQ::Format(item.GetQualityNameColor(),
                          {FormatArgument(PlainName(item.GetQualityName(false, false, row.ucMagic3 > 0)))});
    // Added after the name has been formatted, so the mark stays outside the colour of the name.
    if (IsOwnerMarked(item))
        name += TipStr(30139);
    std::string text = TipStr(30155, {FormatArgument(name)}) + F::lineBreak;
    if (item.IsMonopolyItem() || item.TestMonoplyItem(16))
        text += TipStr(30140) + F::lineBreak;
    if (item.IsNumberAble())
    {
        // Tested before the limit check below, so coupons get an amount line whatever their limit.
        // Their amount is halved as a float, so 5 reads as 2.5, while the limit is passed
        // unchanged. Other countable items get the line only from a limit of 2 up.
        if (item.IsXoMonsterCoupons())
            text += TipStr(30141, {FormatArgument(static_cast<float>(item.GetAmount()) / 2.0f),
                                   FormatArgument(item.GetAmountLimit())}) +
                    F::lineBreak;
        else if (item.GetAmountLimit() >= 2)
            text +=
                TipStr(30141, {FormatArgument(item.GetAmount()), FormatArgument(item.GetAmountLimit())}) + F::lineBreak;
    }
    // The text already ends in a line break here, so the extra one leaves an empty line before the
    // description.
    text +=
        std::string(F::lineBreak) + TipStr(30157) + F::lineBreak + TipStr(30156, {FormatArgument(item.GetItemInfo())});
    return ValidUtf8(text);
}

// Switches the panel between two states: the placeholder alone for a null item, or icon, frame and
// text for a real one.
void ItemInfo::Flush(const std::shared_ptr<GameLogic::Item>& item)
{
    // May be null when the part is missing; the icon, frame and placeholder are still switched in
    // that case.
    auto* body = LivePart<VqText>(text);
    if (!item)
    {
        if (body != nullptr)
            body->set_text(std::string());
        SetShown(icon, false);
        SetShown(frame, false);
        SetShown(placeholder, true);
        return;
    }
    SetShown(icon, true);
    SetShown(frame, true);
    SetShown(placeholder, false);
    if (GameLogic::ImageLoading* loader = PartIcon(icon))
        loader->SetItemImage(item->TypeId());
    if (body != nullptr)
        body->set_text(Compose(*item));
}

// The text part is stored as a plain Component and narrowed to VqText only in Flush, so a part of
// another type simply shows no text.
MonoClass* ItemInfo::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "ItemInfo");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<ItemInfo>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("placeholder", "Component", ORVANE_SCRIPT_FIELD_OFFSET(ItemInfo, placeholder));
    fields.Engine("frame", "Component", ORVANE_SCRIPT_FIELD_OFFSET(ItemInfo, frame));
    fields.Class("icon", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(ItemInfo, icon));
    fields.Engine("text", "Component", ORVANE_SCRIPT_FIELD_OFFSET(ItemInfo, text));
    return builder;
}

// ---- BackPackage ----

void BackPackage::Awake()
{
    // The handler holds a raw pointer to this window, so OnDestroy must remove it before the
    // object goes; otherwise the next package message would call into freed memory.
    MessageHelper::AddListener(MessageName::ItemPackageReceived,
                               ContainerChangedHandler::Bind<&BackPackage::FlushNetwork>(this));
    m_Listening = true;
    cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kCellPrefab);
    SetShown(popup, false);
}

void BackPackage::OnDestroy()
{
    // Without a completed Awake there is no listener to remove. Clearing the flag afterwards makes
    // a second call do nothing.
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::ItemPackageReceived,
                                  ContainerChangedHandler::Bind<&BackPackage::FlushNetwork>(this));
    m_Listening = false;
}

// Neither argument is read, so the window starts on the backpack tab however it is opened.
void BackPackage::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    SetShown(popup, false);
    mode = 0;
    FlushTop();
    // Called although the backpack is shown first; switching to the storage tab calls it again.
    BagHero().OpenStorage();
    Flush();
}

void BackPackage::Leave()
{
    ZQ::CloseTips();
}

// Returns null for a mode other than 0 or 1, and may pass on a null from the hero data, so callers
// test the result before using it.
ItemContainer* BackPackage::GetItemContainer() const
{
    if (mode == 0)
        return BagHero().GetItemContainer(ItemContainer::Package);
    if (mode == 1)
        return BagHero().GetItemContainer(ItemContainer::Storage);
    return nullptr;
}

void BackPackage::FlushTop()
{
    if (mode > 1)
        return;
    const bool bag = mode == 0;
    Monster::SetPartEnabled(bagTabMark, bag);
    Monster::SetPartEnabled(storageTabMark, !bag);
    SetPartText(tabLabel1, ZQ::GET_STR(bag ? kBagTab1 : kStorageTab1));
    SetPartText(tabLabel2, ZQ::GET_STR(bag ? kBagTab2 : kStorageTab2));
}

// The selection does not survive a redraw. It is cleared before FlushPackage runs, because that
// call sets the new one and ends by updating the buttons from it.
void BackPackage::Flush()
{
    if (auto* info = LivePart<ItemInfo>(itemInfo))
        info->Flush(nullptr);
    // The grid is fitted to the viewport before the cells are filled in.
    FitSquareCells(LivePart<OrvaneEngine::UI::GridLayoutGroup>(grid), PartRect(viewport));
    selectedCell = nullptr;
    selectedItem = nullptr;
    if (ItemContainer* container = GetItemContainer())
    {
        const bool full = container->IsFull();
        // A full container uses its own text id: mode 0 with room left gives kBagCount, mode 1
        // when full gives kStorageFullCount.
        const int id = mode == 0 ? (full ? kBagFullCount : kBagCount) : (full ? kStorageFullCount : kStorageCount);
        SetPartText(capacityText, ZQ::Format(ZQ::GET_STR(id), {FormatArgument(container->GetItemAmount()),
                                                               FormatArgument(container->ContainerSize)}));
    }
    FlushMoney();
    FlushPackage();
}

// The rows are visible on the backpack tab only, but the three amounts are written in both modes.
void BackPackage::FlushMoney()
{
    for (const ScriptRef<MonoObject>* row : {&moneyRow1, &moneyRow2, &moneyRow3})
        SetShown(*row, mode == 0);
    SetPartText(moneyText, std::to_string(BagHero().m_Money));
    SetPartText(eMoneyText, std::to_string(BagHero().m_EMoney));
    SetPartText(tokenMoneyText, std::to_string(BagHero().m_TokenMoney));
}

void BackPackage::FlushPackage()
{
    ItemContainer* container = GetItemContainer();
    if (container != nullptr)
    {
        // Fills the cells from the container and returns the one to select first. Each cell
        // receives a callback that captures this window by raw pointer, so a cell must not report
        // taps after the window is gone.
        WndItemGrid* first = FillPackageCells<WndItemGrid>(
            *container, cells, cellPrefab, grid,
            [this](WndItemGrid& cell, const std::shared_ptr<GameLogic::Item>& item, int i)
            {
                cell.FlushItem(item, i,
                               WndItemGrid::WndItemCallBack([this](int index, WndItemGrid* tapped)
                                                            { SelectCallBack(index, tapped); }));
            },
            [](WndItemGrid& cell, bool on) { cell.SetSelect(on); });
        // This first choice bypasses SelectCallBack, so item, cell and info panel are set here by
        // hand. With no cell returned the selection stays as it was, which after Flush means none.
        if (first != nullptr)
        {
            selectedCell = first;
            selectedItem = first->GetItem();
            if (auto* info = LivePart<ItemInfo>(itemInfo))
                info->Flush(selectedItem);
        }
    }
    // Runs even without a container, so that no button stays visible from an earlier selection.
    FlushBtnState();
}

void BackPackage::SelectCallBack(int index, WndItemGrid* cell)
{
    // The old mark is removed before the new one is set, so tapping the chosen cell again goes off
    // and then on and leaves it marked.
    if (auto* previous = LivePart<WndItemGrid>(selectedCell))
        previous->SetSelect(false);
    if (cell == nullptr)
        return;
    ItemContainer* container = GetItemContainer();
    if (container == nullptr)
        return;
    // The item is looked up by index at the moment of the tap, not remembered from when the cell
    // was drawn.
    const std::shared_ptr<GameLogic::Item> item = container->GetItemByIndex(index);
    if (!item)
    {
        selectedCell = cell;
        return;
    }
    cell->SetSelect(true);
    if (auto* info = LivePart<ItemInfo>(itemInfo))
        info->Flush(item);
    selectedItem = item;
    FlushBtnState();
    selectedCell = cell;
}

// Hides all four buttons first and then shows those that suit the tab, so with nothing selected
// they all stay hidden.
void BackPackage::FlushBtnState()
{
    for (const ScriptRef<MonoObject>* button : {&btnCheckIn, &btnUse, &btnCheckOut, &btnCompose})
        SetShown(*button, false);
    if (!selectedItem)
        return;
    // On the storage tab the only action is taking the item out.
    if (mode != 0)
    {
        SetShown(btnCheckOut, true);
        Monster::SetInteractable(btnCheckOut, true);
        return;
    }
    SetShown(btnCheckIn, true);
    SetShown(btnUse, true);
    SetShown(btnCompose, true);
    const bool usable = Singleton<GameLogic::GameManager>::Instance()->GetGameData().IsUseItem(selectedItem->TypeId());
    const bool bound = selectedItem->TestMonoplyItem(kMonopolyNoStore);
    // A usable item is blocked from storage only when bound; any other item also when IsNullItem
    // holds. An unbound item with IsNullItem true can thus be stored if it is usable, but not if
    // it is unusable.
    const bool blocked = usable ? bound : (bound || selectedItem->IsNullItem());
    // The use button stays visible for an item that cannot be used and is merely disabled.
    Monster::SetInteractable(btnUse, usable);
    Monster::SetInteractable(btnCheckIn, !blocked);
}

// Kind 0 redraws on either tab, kind 1 only while storage is shown, and other kinds are ignored. A
// message of kind 1 on the backpack tab therefore leaves the current selection alone.
void BackPackage::FlushNetwork(int kind)
{
    if (kind == 0 || (kind == 1 && mode == 1))
        Flush();
}

void BackPackage::OnBtnBgPackage()
{
    mode = 0;
    FlushTop();
    Flush();
}

void BackPackage::OnBtnStorgePackage()
{
    // The mode must change first, since both FlushTop and Flush read it to choose what they show.
    mode = 1;
    FlushTop();
    BagHero().OpenStorage();
    Flush();
}

void BackPackage::UseItem()
{
    if (!selectedItem)
        return;
    const uint32_t required = selectedItem->GetLevelRequired();
    const auto& info = BagHero().HeroUserInfo;
    // Missing hero info counts as level 0, so an item with a level requirement is then refused. A
    // requirement equal to the level passes: 40 is refused at level 39 and accepted at 40.
    const uint32_t level = info ? info->ucLevel : 0;
    if (required != 0 && required > level)
    {
        ZQ::ADD_MSG(kLevelTooLow, {std::to_string(required)});
        return;
    }
    // Only sends the request; the cells change when the package message arrives.
    MsgItem::CreateForUseItem(selectedItem->Id(), 0, kUseAction, 0, 0);
}

// The tests run in a fixed order, so a bound item with full storage reports the full storage. A
// missing storage container is reported as full too.
void BackPackage::CheckIn()
{
    if (!selectedItem)
        return;
    ItemContainer* storage = BagHero().GetItemContainer(ItemContainer::Storage);
    if (storage == nullptr || storage->IsFull())
    {
        ZQ::ADD_MSG(kStorageFull);
        return;
    }
    if (selectedItem->TestMonoplyItem(kMonopolyNoStore))
    {
        ZQ::ADD_MSG(kBoundNoStore);
        return;
    }
    MsgPackage::CheckInItem(selectedItem->Id());
}

void BackPackage::CheckOut()
{
    if (!selectedItem)
        return;
    // The backpack is the target here, so its room is what counts, not that of the storage on
    // screen.
    ItemContainer* backpack = BagHero().GetItemContainer(ItemContainer::Package);
    if (backpack == nullptr || backpack->IsFull())
    {
        ZQ::ADD_MSG(kBackpackFull);
        return;
    }
    MsgPackage::CheckoutItem(selectedItem->Id());
}

std::shared_ptr<GameLogic::Item> BackPackage::MergePartner(const ItemContainer& backpack,
                                                           const GameLogic::Item& selected)
{
    for (const std::shared_ptr<GameLogic::Item>& other : backpack.Items())
    {
        // Skips empty slots and the selected stack itself, recognised by pointer or by id, so that
        // a second object for the same item is not taken as a partner.
        if (!other || other.get() == &selected || other->Id() == selected.Id())
            continue;
        // The partner needs free room: with a limit of 10, a stack of 9 qualifies and one of 10 is
        // passed over.
        if (other->TypeId() != selected.TypeId() || other->GetAmount() >= other->GetAmountLimit())
            continue;
        // Binding, lock state and deadline must all match, so a merge does not join stacks that
        // differ in them.
        if (other->GetOwnMonopolyType() != selected.GetOwnMonopolyType() ||
            other->EquipmentLockedStatus != selected.EquipmentLockedStatus ||
            other->DeadLineTimes != selected.DeadLineTimes)
            continue;
        // Items with status bits merge only with items of the same status.
        if (other->GetStatus() != selected.GetStatus())
            continue;
        return other;
    }
    return nullptr;
}

// Sends a merge request when the selected backpack stack has room and a partner exists. That path
// returns without drawing, because the reply triggers the redraw; every other case falls through
// to Flush.
void BackPackage::BtnComItem()
{
    if (mode == 0 && selectedItem && selectedItem->IsCountAble() &&
        selectedItem->GetAmount() < selectedItem->GetAmountLimit())
        if (ItemContainer* backpack = BagHero().GetItemContainer(ItemContainer::Package))
            if (const std::shared_ptr<GameLogic::Item> partner = MergePartner(*backpack, *selectedItem))
            {
                MsgItem::CombinItem(selectedItem->Id(), partner->Id());
                return;
            }
    Flush();
}

void BackPackage::OpenTips()
{
    if (selectedItem)
        ZQ::OpenTip(selectedItem);
    else
        ZQ::ADD_MSG(std::string(kNoSelectionText));
}

// The method names are the strings by which the managed side finds these handlers, so a renamed
// C++ method should keep its string.
MonoClass* BackPackage::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "BackPackage");
    builder.Parent(GUIBaseWindow::ClassIn(image))
        .CppType<BackPackage>()
        .Method<&BackPackage::Awake>("Awake")
        .Method<&BackPackage::OnDestroy>("OnDestroy")
        .Method<&BackPackage::OnBtnBgPackage>("OnBtnBgPackage")
        .Method<&BackPackage::OnBtnStorgePackage>("OnBtnStorgePackage")
        .Method<&BackPackage::UseItem>("UseItem")
        .Method<&BackPackage::CheckIn>("CheckIn")
        .Method<&BackPackage::CheckOut>("CheckOut")
        .Method<&BackPackage::BtnComItem>("BtnComItem")
        .Method<&BackPackage::OpenTips>("OpenTips");
    OrvaneEngine::UI::StoredFields fields(builder);
// Takes the stored name and the offset from one token, so the two cannot drift apart. State made
// at run time, such as cells, selectedCell and cellPrefab, is not registered as a stored field.
#define ORVANE_BAG_PART(name) fields.Engine(#name, "Component", ORVANE_SCRIPT_FIELD_OFFSET(BackPackage, name))
    ORVANE_BAG_PART(popup);
    ORVANE_BAG_PART(itemInfo);
    ORVANE_BAG_PART(bagTabMark);
    ORVANE_BAG_PART(storageTabMark);
    ORVANE_BAG_PART(moneyRow1);
    ORVANE_BAG_PART(moneyRow2);
    ORVANE_BAG_PART(moneyRow3);
    ORVANE_BAG_PART(viewport);
    ORVANE_BAG_PART(btnCheckIn);
    ORVANE_BAG_PART(btnUse);
    ORVANE_BAG_PART(btnCheckOut);
    ORVANE_BAG_PART(btnCompose);
#undef ORVANE_BAG_PART
    fields.Class("grid", UIClass("GridLayoutGroup"), ORVANE_SCRIPT_FIELD_OFFSET(BackPackage, grid));
    // These labels are typed as UI Text, the type SetPartText looks for.
    for (const auto& [name, offset] :
         {std::pair{"tabLabel1", ORVANE_SCRIPT_FIELD_OFFSET(BackPackage, tabLabel1)},
          std::pair{"tabLabel2", ORVANE_SCRIPT_FIELD_OFFSET(BackPackage, tabLabel2)},
          std::pair{"capacityText", ORVANE_SCRIPT_FIELD_OFFSET(BackPackage, capacityText)},
          std::pair{"moneyText", ORVANE_SCRIPT_FIELD_OFFSET(BackPackage, moneyText)},
          std::pair{"eMoneyText", ORVANE_SCRIPT_FIELD_OFFSET(BackPackage, eMoneyText)},
          std::pair{"tokenMoneyText", ORVANE_SCRIPT_FIELD_OFFSET(BackPackage, tokenMoneyText)}})
        fields.Class(name, UITextClass(), offset);
    return builder;
}
} // namespace VqGUI::ItemGui
