/*
 * Runs the brooder window, where eggs are put in to hatch and taken out as eggs or pets. The
 * window keeps no item lists of its own: it draws the hero's brood and egg containers into two
 * grids of cells and holds just the selected item and its side. A click on a cell comes back
 * through ChildCallBack, which moves the selection and refreshes the detail area and buttons. The
 * button methods check for room and send requests without touching the containers; the server's
 * answer changes those, and a notice of kind 2 then redraws the window. Between notices OnUpdate
 * refreshes the remaining time about once a second.
 */
#include "game/VqGUI/Monster/WndBrooder.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/TavrelMsgs.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/SquareCells.h"
#include "game/VqGUI/Monster/PetWindowParts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;
using GameLogic::ItemContainer;
using Network::StructMsg::MsgTvrPackage;

namespace
{
ItemContainer* Container(int type)
{
    // May be null, so callers test the result before using it.
    return PetHero().GetItemContainer(type);
}

// Decides where a checked-out egg goes: with no time left it leaves as a pet and needs room in the
// pet package, otherwise it returns to the egg package.
bool HatchDone(const GameLogic::Item& item)
{
    return item.GetEggHatchTime() < 1;
}

// The texts come in pairs, one for a grid with room and one for a full grid. Both take the count
// first and the capacity second.
constexpr int kBroodCountText = 30450, kBroodFullCountText = 30512;
constexpr int kEggCountText = 30451, kEggFullCountText = 30513;
constexpr int kOwnedMarkText = 30139, kStatusText = 30401, kTimeText = 30400;
constexpr int kBroodFull = 30403, kAskTakeBack = 30404, kPetPackageFull = 30405, kNoEggs = 30406,
              kNothingHatched = 30407, kEggPackageFull = 30408;

std::string CountText(int id, int count, int capacity)
{
    return ZQ::Format(ZQ::GET_STR(id), {OrvaneEngine::FormatArgument(count), OrvaneEngine::FormatArgument(capacity)});
}
} // namespace

// ---- WndEggGrid ----

void WndEggGrid::ClearImg()
{
    // Hides the selection frame as well, so redrawing a cell drops its highlight and SetSelect has
    // to come after the redraw. Starting from nothing shown lets the Flush methods switch on just
    // the parts of their own state.
    for (const ScriptRef<MonoObject>* part :
         {&selectedFrame, &emptyFrame, &itemFrame, &picture, &lockPicture, &hatchedMarker})
        SetShown(*part, false);
}

void WndEggGrid::FlushNone()
{
    ClearImg();
    SetShown(emptyFrame, true);
    // With the item gone, a click still reaches the owner but carries null, and ChildCallBack
    // ignores it. Locked cells work the same way.
    item = nullptr;
}

void WndEggGrid::FlushLock()
{
    ClearImg();
    SetShown(lockPicture, true);
    item = nullptr;
}

void WndEggGrid::FlushItem(const std::shared_ptr<GameLogic::Item>& shown, WndBrooder* owner, bool hatched)
{
    // The owner is what makes a cell clickable. The detail cell is filled with a null owner, so
    // clicking it does nothing.
    ownerWindow = owner;
    item = shown;
    if (!item)
    {
        FlushNone();
        return;
    }
    ClearImg();
    SetShown(itemFrame, true);
    SetShown(picture, true);
    if (GameLogic::ImageLoading* loader = PartIcon(picture))
        loader->SetItemImage(item->TypeId());
    Hatch(hatched);
}

void WndEggGrid::SetSelect()
{
    SetShown(selectedFrame, true);
}

void WndEggGrid::SetNoneSelect()
{
    SetShown(selectedFrame, false);
}

void WndEggGrid::Hatch(bool hatched)
{
    // OnUpdate calls this every second for the brood cells, so the marker is written only when its
    // state really changes.
    if (IsShown(hatchedMarker) != hatched)
        SetShown(hatchedMarker, hatched);
}

void WndEggGrid::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData&)
{
    // The owner is a raw pointer, so the window is checked to be still alive before the click is
    // passed on.
    if (ownerWindow != nullptr && OrvaneEngine::UI::AliveScript(ownerWindow))
        ownerWindow->ChildCallBack(item, this);
}

MonoClass* WndEggGrid::Register(MonoImage* image)
{
    // Ties the C++ fields to the names the managed runtime knows them by. The offset macro takes
    // the member itself, so a string and its member must be kept in step by hand.
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "WndEggGrid");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<WndEggGrid>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("selectedFrame", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEggGrid, selectedFrame));
    fields.Engine("emptyFrame", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEggGrid, emptyFrame));
    fields.Engine("itemFrame", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEggGrid, itemFrame));
    fields.Class("picture", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(WndEggGrid, picture));
    fields.Engine("lockPicture", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEggGrid, lockPicture));
    fields.Engine("hatchedMarker", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEggGrid, hatchedMarker));
    return builder;
}

// ---- WndBrooder ----

std::string WndBrooder::TimeText(uint32_t t)
{
    // Splits seconds into hours, minutes and seconds. For t = 3725 the arguments are 3725 / 3600 =
    // 1, 125 / 60 = 2 and 3725 % 60 = 5. Hours are not wrapped into days, so 90000 gives 25.
    return ZQ::Format(ZQ::GET_STR(kTimeText),
                      {OrvaneEngine::FormatArgument(t / 3600), OrvaneEngine::FormatArgument((t % 3600) / 60),
                       OrvaneEngine::FormatArgument(t % 60)});
}

void WndBrooder::Awake()
{
    // The prefab must be loaded before LoadGrid, which makes the cells from it.
    cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kCellPrefab);
    LoadGrid();
}

WndEggGrid* WndBrooder::Cell(const std::vector<ScriptRef<MonoObject>>& list, size_t i) const
{
    // An index past the end and a cell that no longer lives both give null, so callers can skip a
    // missing cell without checking the list's size.
    return i < list.size() ? LivePart<WndEggGrid>(list[i]) : nullptr;
}

void WndBrooder::MakeCells(std::vector<ScriptRef<MonoObject>>& list, const ScriptRef<MonoObject>& grid)
{
    // A filled list is left alone, which lets FlushPackage call LoadGrid on every redraw without
    // building the cells twice.
    if (!list.empty())
        return;
    for (size_t i = 0; i < kCells; ++i)
        if (CellAt<WndEggGrid>(list, i, cellPrefab, grid) == nullptr)
        {
            // It is all or nothing: if one cell cannot be made, the list is emptied, so the next
            // LoadGrid tries again and the Flush methods, which require exactly kCells entries, do
            // not draw a partial grid.
            list.clear();
            return;
        }
}

void WndBrooder::LoadGrid()
{
    MakeCells(broodCells, broodGrid);
    MakeCells(eggCells, eggGrid);
}

void WndBrooder::OpenDialog()
{
    // Asks for the brood list instead of drawing; the content arrives later with the server's
    // answer.
    PetHero().OpenTvrBrood(true);
}

void WndBrooder::Flush()
{
    FlushPackage();
}

void WndBrooder::AdpterSize()
{
    auto* brood = LivePart<OrvaneEngine::UI::GridLayoutGroup>(broodGrid);
    // The side is worked out once from the brood grid and the panel, then copied to the egg grid
    // so both show cells of equal size. Without a brood grid there is no side to copy, and the egg
    // grid keeps its own.
    const float side = FitSquareCells(brood, PartRect(panel));
    if (auto* eggs = LivePart<OrvaneEngine::UI::GridLayoutGroup>(eggGrid); eggs != nullptr && brood != nullptr)
        eggs->set_cellSize(OrvaneEngine::Vector2(side, side));
}

void WndBrooder::FlushPackage()
{
    AdpterSize();
    // A redraw always starts the selection over, as the selected item may have left its container.
    // The first brood egg is preferred, then the first egg in the package; with neither, the
    // selection stays null and both buttons are hidden.
    selectedItem = nullptr;
    LoadGrid();
    FlushBroodPackage();
    FlushEggPackage();
    // Must follow the two grid redraws and precede SetSelect. It also clears the highlight of
    // cells that were not redrawn because their container's size differs from kCells.
    DeselectAll();
    ItemContainer* brood = Container(ItemContainer::TvrBrood);
    ItemContainer* eggs = Container(ItemContainer::EggPackage);
    if (brood != nullptr && brood->GetItemAmount() > 0)
    {
        selectedItem = brood->GetItemByIndex(0);
        selectedSide = 0;
        if (WndEggGrid* cell = Cell(broodCells, 0))
            cell->SetSelect();
    }
    else if (eggs != nullptr && eggs->GetItemAmount() > 0)
    {
        selectedItem = eggs->GetItemByIndex(0);
        selectedSide = 1;
        if (WndEggGrid* cell = Cell(eggCells, 0))
            cell->SetSelect();
    }
    FlushSelectItem();
    FlushBtnState();
}

void WndBrooder::FlushBroodPackage()
{
    ItemContainer* brood = Container(ItemContainer::TvrBrood);
    if (broodCells.size() != kCells || brood == nullptr)
    {
        // Without a complete grid or a container the count is blanked, so no old number remains on
        // screen.
        SetPartText(broodCountText, std::string());
        return;
    }
    const int held = brood->GetItemAmount();
    if (brood->ContainerSize == kCells)
    {
        // Capping at kCells keeps the opened count inside the grid. Held eggs come first, then
        // opened empty slots, then locks: with 2 held and 4 opened, slots 0 and 1 show eggs, 2 and
        // 3 are empty, and those from 4 on are locked.
        const int opened = static_cast<int>(std::min<uint32_t>(PetHero().TvrBroodPackSize(), kCells));
        for (int i = 0; i < kCells; ++i)
        {
            WndEggGrid* cell = Cell(broodCells, static_cast<size_t>(i));
            if (cell == nullptr)
                continue;
            if (i < held)
            {
                const std::shared_ptr<GameLogic::Item> egg = brood->GetItemByIndex(i);
                cell->FlushItem(egg, this, egg && HatchDone(*egg));
            }
            else if (i < opened)
                cell->FlushNone();
            else
                cell->FlushLock();
        }
    }
    // The count is written even when the cells were skipped. Its capacity is the grid size kCells,
    // not the number of opened slots.
    SetPartText(broodCountText, CountText(held < kCells ? kBroodCountText : kBroodFullCountText, held, kCells));
}

void WndBrooder::FlushEggPackage()
{
    ItemContainer* eggs = Container(ItemContainer::EggPackage);
    if (eggCells.size() != kCells || eggs == nullptr)
    {
        SetPartText(eggCountText, std::string());
        return;
    }
    const int held = eggs->GetItemAmount();
    // Unlike the brood grid this one has no locked slots, and its eggs never show the hatched
    // marker.
    if (eggs->ContainerSize == kCells)
        for (int i = 0; i < kCells; ++i)
            if (WndEggGrid* cell = Cell(eggCells, static_cast<size_t>(i)))
            {
                if (i < held)
                    cell->FlushItem(eggs->GetItemByIndex(i), this, false);
                else
                    cell->FlushNone();
            }
    SetPartText(eggCountText, CountText(held < kCells ? kEggCountText : kEggFullCountText, held, kCells));
}

void WndBrooder::FlushSelectItem()
{
    // The texts are cleared first, so the early return for an empty selection leaves nothing of
    // the previous item behind.
    SetPartText(nameText, std::string());
    SetPartText(statusText, std::string());
    SetPartText(timeText, std::string());
    auto* detail = LivePart<WndEggGrid>(detailCell);
    if (!selectedItem)
    {
        if (detail != nullptr)
            detail->FlushNone();
        return;
    }
    std::string name = selectedItem->GetMonsterName();
    // The four tests are joined by "or", so the mark is added once even if several of them hold.
    if (selectedItem->TestOwnMonopolyType(1) || selectedItem->TestOwnMonopolyType(0x1000000) ||
        selectedItem->TestOwnMonopolyType(2) || selectedItem->TestOwnMonopolyType(0x2000000))
        name += ZQ::GET_STR(kOwnedMarkText);
    SetPartText(nameText, name);
    if (detail != nullptr)
        detail->FlushItem(selectedItem, nullptr, HatchDone(*selectedItem));
    SetPartText(statusText, ZQ::GET_STR(kStatusText));
    FlushTime();
}

void WndBrooder::FlushTime()
{
    if (!selectedItem)
        return;
    // Reads the remaining time from the item at every call, so calling again is enough to move the
    // countdown on.
    SetPartText(timeText, TimeText(selectedItem->GetEggHatchTime()));
    if (auto* detail = LivePart<WndEggGrid>(detailCell))
        detail->FlushItem(selectedItem, nullptr, selectedItem->IsBeenHatch());
}

void WndBrooder::FlushBtnState()
{
    SetShown(checkInButton, false);
    SetShown(checkOutButton, false);
    if (!selectedItem)
        return;
    // Side 0 is the brood, whose eggs can be taken out; side 1 is the egg package, whose eggs can
    // be put in. At most one of the two buttons is visible.
    SetShown(selectedSide == 0 ? checkOutButton : checkInButton, true);
}

void WndBrooder::OnUpdate()
{
    if (!selectedItem)
        return;
    // Frame times add up until a full second is reached. The counter then restarts from zero, so
    // any excess is dropped: at 1.02 the 0.02 is lost. That does not affect the countdown, since
    // the time shown is read from the item.
    elapsed += Clock().FrameDeltaTime();
    if (elapsed < 1.0f)
        return;
    elapsed = 0.0f;
    if (ItemContainer* brood = Container(ItemContainer::TvrBrood))
        for (int i = 0; i < brood->GetItemAmount() && i < kCells; ++i)
            if (WndEggGrid* cell = Cell(broodCells, static_cast<size_t>(i)))
                if (const std::shared_ptr<GameLogic::Item> egg = brood->GetItemByIndex(i))
                    cell->Hatch(egg->GetEggHatchTime() == 0);
    FlushTime();
}

void WndBrooder::DeselectAll()
{
    for (const auto* list : {&broodCells, &eggCells})
        for (size_t i = 0; i < list->size(); ++i)
            if (WndEggGrid* cell = Cell(*list, i))
                cell->SetNoneSelect();
}

void WndBrooder::ChildCallBack(const std::shared_ptr<GameLogic::Item>& chosen, WndEggGrid* cell)
{
    if (!chosen || cell == nullptr)
        return;
    DeselectAll();
    selectedSide = 1;
    // The side is found by looking for the cell among the brood cells; one that is not there
    // counts as an egg cell. The null check above matters here too, because Cell returns null for
    // a missing entry and would match a null cell.
    for (size_t i = 0; i < broodCells.size(); ++i)
        if (Cell(broodCells, i) == cell)
            selectedSide = 0;
    selectedItem = chosen;
    cell->SetSelect();
    FlushSelectItem();
    FlushBtnState();
}

void WndBrooder::CheckInTvrItem()
{
    if (!selectedItem)
        return;
    ItemContainer* brood = Container(ItemContainer::TvrBrood);
    // The limit is the number of slots the hero has opened, not the size of the grid. A missing
    // container is reported as a full brood.
    if (brood == nullptr || static_cast<uint32_t>(brood->GetItemAmount()) >= PetHero().TvrBroodPackSize())
    {
        ZQ::ADD_MSG(kBroodFull);
        return;
    }
    MsgTvrPackage::CheckInTvrItem(kBroodKind, PetHero().HeroIdLow(), selectedItem->Id());
}

void WndBrooder::CheckOutTvrItem()
{
    if (!selectedItem)
        return;
    // An unhatched egg is taken back only after the player confirms, and OnCheckOut then checks
    // the egg package. A hatched one skips the question and needs room among the pets.
    if (!HatchDone(*selectedItem))
    {
        Confirm(ZQ::GET_STR(kAskTakeBack), [this](CommonDlg::EnumCommonDlgResult result) { OnCheckOut(result); });
        return;
    }
    ItemContainer* pets = Container(ItemContainer::PetPackage);
    if (pets == nullptr || pets->IsFull())
    {
        ZQ::ADD_MSG(kPetPackageFull);
        return;
    }
    MsgTvrPackage::CheckOutTvrItem(kBroodKind, PetHero().HeroIdLow(), selectedItem->Id());
}

void WndBrooder::OnCheckOut(CommonDlg::EnumCommonDlgResult result)
{
    // The selection is tested again because a redraw may have cleared it while the dialog was
    // open.
    if (result != CommonDlg::EnumCommonDlgResult::Ok || !selectedItem)
        return;
    ItemContainer* eggs = Container(ItemContainer::EggPackage);
    if (eggs == nullptr || eggs->IsFull())
    {
        ZQ::ADD_MSG(kEggPackageFull);
        return;
    }
    MsgTvrPackage::CheckOutTvrItem(kBroodKind, PetHero().HeroIdLow(), selectedItem->Id());
}

void WndBrooder::CheckInTvrItemAll()
{
    ItemContainer* eggs = Container(ItemContainer::EggPackage);
    ItemContainer* brood = Container(ItemContainer::TvrBrood);
    const int64_t eggCount = eggs != nullptr ? eggs->GetItemAmount() : 0;
    if (eggCount <= 0)
    {
        ZQ::ADD_MSG(kNoEggs);
        return;
    }
    // Signed 64-bit arithmetic keeps the result negative when more eggs are held than slots are
    // opened: 2 - 3 gives -1 and the full message, where an unsigned result would wrap to a huge
    // number of free slots.
    const int64_t free =
        static_cast<int64_t>(PetHero().TvrBroodPackSize()) - (brood != nullptr ? brood->GetItemAmount() : 0);
    if (free <= 0)
    {
        ZQ::ADD_MSG(kBroodFull);
        return;
    }
    // The ids first: the replies may change the egg package while the requests go out.
    std::vector<uint32_t> ids;
    // Takes eggs from the front until slots or eggs run out: 2 free slots and 5 eggs send 2
    // requests. A positive eggCount already proves that eggs is not null.
    for (int64_t i = 0; i < std::min(free, eggCount); ++i)
        if (const std::shared_ptr<GameLogic::Item> egg = eggs->GetItemByIndex(static_cast<int32_t>(i)))
            ids.push_back(egg->Id());
    for (uint32_t id : ids)
        MsgTvrPackage::CheckInTvrItem(kBroodKind, PetHero().HeroIdLow(), id);
}

void WndBrooder::CheckOutTvrItemAll()
{
    ItemContainer* brood = Container(ItemContainer::TvrBrood);
    std::vector<uint32_t> hatched;
    if (brood != nullptr)
        for (int i = 0; i < brood->GetItemAmount(); ++i)
        {
            const std::shared_ptr<GameLogic::Item> egg = brood->GetItemByIndex(i);
            if (!egg)
                continue;
            // Ids are gathered before anything is sent, so the requests do not depend on positions
            // in the brood. Eggs still waiting get their marker switched off on the way.
            if (egg->GetEggHatchTime() == 0)
                hatched.push_back(egg->Id());
            else if (WndEggGrid* cell = Cell(broodCells, static_cast<size_t>(i)))
                cell->Hatch(false);
        }
    if (hatched.empty())
    {
        ZQ::ADD_MSG(kNothingHatched);
        return;
    }
    ItemContainer* pets = Container(ItemContainer::PetPackage);
    // A missing pet package counts as no room and ends in the full message.
    const int64_t free = pets != nullptr ? static_cast<int64_t>(pets->ContainerSize) - pets->GetItemAmount() : 0;
    if (free <= 0)
    {
        ZQ::ADD_MSG(kPetPackageFull);
        return;
    }
    // Requests stop at the free places: 3 hatched eggs with 2 places send the first 2, and the
    // third stays in the brood for another try.
    for (size_t i = 0; i < hatched.size() && static_cast<int64_t>(i) < free; ++i)
        MsgTvrPackage::CheckOutTvrItem(kBroodKind, PetHero().HeroIdLow(), hatched[i]);
}

void WndBrooder::FlushNetwork(::GameMonsterPackageMain::NoticeInfo notice)
{
    // A window that is not active skips the redraw, and so do notices of other kinds.
    if (IsActiveWindow(this) && notice.kind == 2)
        Flush();
}

MonoClass* WndBrooder::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "WndBrooder");
    // Awake and the four button actions are bound by name so that the runtime can call them. Those
    // strings and the field names below must match what the runtime's side uses.
    builder.Parent(GUIBaseWindow::ClassIn(image))
        .CppType<WndBrooder>()
        .Method<&WndBrooder::Awake>("Awake")
        .Method<&WndBrooder::CheckInTvrItem>("CheckInTvrItem")
        .Method<&WndBrooder::CheckOutTvrItem>("CheckOutTvrItem")
        .Method<&WndBrooder::CheckInTvrItemAll>("CheckInTvrItemAll")
        .Method<&WndBrooder::CheckOutTvrItemAll>("CheckOutTvrItemAll");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("panel", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, panel));
    fields.Class("broodGrid", UIClass("GridLayoutGroup"), ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, broodGrid));
    fields.Class("eggGrid", UIClass("GridLayoutGroup"), ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, eggGrid));
    fields.Engine("detailCell", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, detailCell));
    fields.Class("nameText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, nameText));
    fields.Class("statusText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, statusText));
    fields.Class("timeText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, timeText));
    fields.Class("broodCountText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, broodCountText));
    fields.Class("eggCountText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, eggCountText));
    fields.Engine("checkInButton", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, checkInButton));
    fields.Engine("checkOutButton", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndBrooder, checkOutButton));
    return builder;
}
} // namespace VqGUI::Monster
