/*
 * Runs the pet storage page: it draws the carried pets and one storage as two cell grids, keeps a
 * single selected pet across both, and asks the server to move it in or out. A tab change goes
 * through ToggleStorage to InitInfo, which clears the selection, opens the storage and refills
 * both grids; a cell click goes through CellEvent to Select, which decides the visible move
 * button. CheckIn and CheckOut raise a waiting flag that blocks another move until a notice or a
 * time-out clears it. SetButtonsInteractive must run after the grids are filled, since filling
 * sets what it reads.
 */
#include "game/VqGUI/Monster/GameMonsterRepository.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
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
#include "game/VqGUI/Monster/WndMonsterTipMini.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;
using GameLogic::ItemContainer;
using Network::StructMsg::MsgTvrPackage;

namespace
{
// Returns 0 while the hero has no user info. SetButtonsInteractive takes that as no VIP, so moves
// stay disabled.
uint32_t VipLevel()
{
    const auto& info = PetHero().HeroUserInfo;
    return info ? info->dwVipLevel : 0;
}

constexpr int kPackageCountText = 30161, kStorageCountText = 30162;
constexpr int kWaitText = 10156, kPackageFull = 20040, kStorageFull = 20041, kStudying = 20048, kSoulDestroying = 20049;
// Both are layout lengths: the margin comes off the strip's width before it is split into tabs,
// and the extra is added to the tab width for one ScrollRight step.
constexpr float kTabStripMargin = 60.0f, kScrollStepExtra = 30.0f;
} // namespace

// The order matches kStorageIds, so index i means the same storage in both; ToggleStorage relies
// on that. The pointers refer to members of this object and must not outlive it.
std::vector<ScriptRef<MonoObject>*> GameMonsterRepository::Tabs()
{
    return {&storageToggle1, &storageToggle2, &storageToggle3, &storageToggle4, &storageToggle5};
}

void GameMonsterRepository::Awake()
{
    cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kCellPrefab);
    const std::vector<ScriptRef<MonoObject>*> tabs = Tabs();
    bool haveTabs = false;
    for (ScriptRef<MonoObject>* tab : tabs)
        haveTabs = haveTabs || ToggleOf(*tab) != nullptr;
    // A layout with no ordinary tabs but a VIP toggle starts on the VIP storage. The tab sizing
    // below is skipped, which leaves tabLimit and tabWidth at 0.
    if (!haveTabs)
    {
        if (ToggleOf(vipToggle) != nullptr)
        {
            SetToggleOn(vipToggle, true);
            storageId = kVipStorageId;
            storageKind = kVipStorageKind;
        }
        return;
    }
    for (size_t i = 0; i < tabs.size(); ++i)
        SetToggleOn(*tabs[i], i == 0);
    SetToggleOn(vipToggle, false);
    const OrvaneEngine::RectTransformRef strip = PartRect(tabStrip);
    // Three tabs share the strip after the margin: a strip 660 wide gives a tabLimit of 600 and a
    // tabWidth of 200. Without a strip the values become -60 and -20, which is why the preferred
    // width is clamped to 0 below.
    tabLimit = (strip ? strip.get_rect().get_width() : 0.0f) - kTabStripMargin;
    tabWidth = tabLimit / 3.0f;
    std::vector<ScriptRef<MonoObject>*> all = tabs;
    // The VIP toggle is not part of Tabs(), but it gets the same width as the ordinary tabs.
    all.push_back(&vipToggle);
    for (ScriptRef<MonoObject>* tab : all)
        if (const OrvaneEngine::GameObjectRef go = PartObject(*tab))
            if (auto* element = go.GetComponent<OrvaneEngine::UI::LayoutElement>().GetWrapper())
                element->set_preferredWidth(std::max(tabWidth, 0.0f));
}

void GameMonsterRepository::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    for (const ScriptRef<MonoObject>* scroll : {&packageScroll, &storageScroll})
        if (auto* rect = LivePart<OrvaneEngine::UI::ScrollRect>(*scroll))
            rect->set_verticalNormalizedPosition(1.0f);
    const std::vector<ScriptRef<MonoObject>*> tabs = Tabs();
    for (size_t i = 0; i < tabs.size(); ++i)
        SetToggleOn(*tabs[i], i == 0);
    SetToggleOn(vipToggle, false);
    InitInfo();
    // If the first storage is already current, this merely resets storageKind. If another one is,
    // it switches to the first and runs InitInfo again for it.
    ToggleStorage1(true);
}

void GameMonsterRepository::ClearImg()
{
    if (auto* tip = LivePart<WndMonsterTipMini>(miniTip))
        SetOwnShown(tip, false);
}

// Resets the page for the current storageId and storageKind. Both grids select their first pet
// while filling, so the storage, filled last, wins: with pets on both sides the first stored pet
// ends up selected and check-out is visible; with an empty storage it is the first carried pet and
// check-in.
void GameMonsterRepository::InitInfo()
{
    // Both are hidden and disabled up front because SetButtonsInteractive leaves a hidden button
    // untouched. If neither grid holds a pet, Select is not called and both stay hidden.
    for (const ScriptRef<MonoObject>* button : {&checkInButton, &checkOutButton})
    {
        SetShown(*button, false);
        SetInteractable(*button, false);
    }
    SetPartColor(checkInLabel, kLabelGreyColor);
    SetPartColor(checkOutLabel, kLabelGreyColor);
    selectedItem = nullptr;
    if (auto* cell = LivePart<PetItemGrid>(selectedCell))
        cell->SetSelectState(false);
    selectedCell = nullptr;
    ClearImg();
    // The storage is opened before its container is read. If its list changes later, a notice of
    // kind 0 refills the grids.
    PetHero().OpenTvrPackage(storageId, storageKind);
    FlushInfo();
    FlushPackage();
    FlushRepoPackage();
    SetButtonsInteractive();
}

// Common path of the six tab handlers. A tab that is being switched off arrives with on false and
// stops at once, so the reload comes from the chosen tab alone.
void GameMonsterRepository::ToggleStorage(bool on, uint32_t id, uint32_t kind)
{
    if (!on)
        return;
    storageKind = kind;
    if (id == storageId)
        return;
    // Stored before the other toggles change, so a handler raised for the same id in the meantime
    // finds nothing to do and cannot run InitInfo twice.
    storageId = id;
    // The storage tabs are plain toggles: the chosen one switches the others off.
    const std::vector<ScriptRef<MonoObject>*> tabs = Tabs();
    for (size_t i = 0; i < tabs.size(); ++i)
        if (kStorageIds[i] != id)
            SetToggleOn(*tabs[i], false);
    if (id != kVipStorageId)
        SetToggleOn(vipToggle, false);
    InitInfo();
}

void GameMonsterRepository::ToggleStorage1(bool on)
{
    ToggleStorage(on, kStorageIds[0], kStorageKind);
}
void GameMonsterRepository::ToggleStorage2(bool on)
{
    ToggleStorage(on, kStorageIds[1], kStorageKind);
}
void GameMonsterRepository::ToggleStorage3(bool on)
{
    ToggleStorage(on, kStorageIds[2], kStorageKind);
}
void GameMonsterRepository::ToggleStorage4(bool on)
{
    ToggleStorage(on, kStorageIds[3], kStorageKind);
}
void GameMonsterRepository::ToggleStorage5(bool on)
{
    ToggleStorage(on, kStorageIds[4], kStorageKind);
}
void GameMonsterRepository::ToggleStorageVIP(bool on)
{
    ToggleStorage(on, kVipStorageId, kVipStorageKind);
}

// With a tabLimit of 600 the arrow stays while the content's x is -600 or more, and goes once it
// is further left, such as -690.
void GameMonsterRepository::ScrollViewRepoCallback(OrvaneEngine::Vector2)
{
    const OrvaneEngine::RectTransformRef content = PartRect(tabContent);
    if (content)
        SetShown(rightArrow, content.get_anchoredPosition().x >= -tabLimit);
}

// Moves the content left by one tab plus the extra: with tabs 200 wide, x goes from 0 to -230,
// -460 and -690.
void GameMonsterRepository::ScrollRight()
{
    const OrvaneEngine::RectTransformRef content = PartRect(tabContent);
    if (!content)
        return;
    const OrvaneEngine::Vector2 at = content.get_anchoredPosition();
    content.set_anchoredPosition(OrvaneEngine::Vector2(at.x - (tabWidth + kScrollStepExtra), at.y));
}

// Redraws one side. Cell i shows container index i, and the callback hands that index back to
// CellEvent, so the container is sorted before the loop reads it. A null container leaves the
// cells hidden and the count text as it was, and reports no pet.
bool GameMonsterRepository::FillGrid(ItemContainer* container, std::vector<ScriptRef<MonoObject>>& cells,
                                     const ScriptRef<MonoObject>& grid, const ScriptRef<MonoObject>& view,
                                     const ScriptRef<MonoObject>& countText, int countTextId, bool storage)
{
    FitSquareCells(LivePart<OrvaneEngine::UI::GridLayoutGroup>(grid), PartRect(view));
    HideCells(cells);
    if (container == nullptr)
        return false;
    container->Sort();
    // The larger number is used so that an overfull container still shows its pets: size 20 with
    // 23 pets gives 23 cells, and size 20 with 12 pets gives 20.
    const int32_t count = std::max(container->ContainerSize, container->GetItemAmount());
    bool any = false;
    for (int32_t i = 0; i < count; ++i)
    {
        PetItemGrid* cell = CellAt<PetItemGrid>(cells, static_cast<size_t>(i), cellPrefab, grid);
        if (cell == nullptr)
            break;
        const std::shared_ptr<GameLogic::Item> pet = container->GetItemByIndex(i);
        if (!pet)
        {
            cell->FlushNone();
            continue;
        }
        cell->FlushItem(pet, i,
                        PetItemGrid::PetItemCallBack([this, storage](int index, PetItemGrid::ePetItemEvenType event)
                                                     { CellEvent(index, event, storage); }),
                        0);
        // The flag turns true right after the first pet, so later pets do not take the selection
        // from it.
        if (!any)
            Select(cell, pet, storage);
        any = true;
    }
    const int32_t held = container->GetItemAmount();
    SetPartText(countText,
                ZQ::Format(ZQ::GET_STR(countTextId), {OrvaneEngine::FormatArgument(held),
                                                      OrvaneEngine::FormatArgument(container->ContainerSize)}));
    // The colour changes at equality: 19 of 20 still counts as room, 20 of 20 as full.
    SetPartColor(countText, held < container->ContainerSize ? kCountRoomColor : kCountFullColor);
    return any;
}

// Moves the one selection that both grids share; the previous cell may belong to the other grid,
// so it is unmarked first. This picks which move button is visible but not whether it can be
// pressed, so SetButtonsInteractive has to follow.
void GameMonsterRepository::Select(PetItemGrid* cell, const std::shared_ptr<GameLogic::Item>& pet, bool storage)
{
    if (auto* previous = LivePart<PetItemGrid>(selectedCell))
        previous->SetSelectState(false);
    cell->SetSelectState(true);
    selectedCell = cell;
    selectedItem = pet;
    if (auto* tip = LivePart<WndMonsterTipMini>(miniTip))
    {
        SetOwnShown(tip, true);
        tip->FlushItem(pet);
    }
    if (storage)
        ShowCheckOutButton();
    else
        ShowCheckInButton();
}

void GameMonsterRepository::FlushPackage()
{
    packageEmpty = !FillGrid(PetHero().GetItemContainer(ItemContainer::PetPackage), packageCells, packageGrid,
                             packageView, packageCountText, kPackageCountText, false);
}

void GameMonsterRepository::FlushRepoPackage()
{
    storageEmpty = !FillGrid(PetHero().GetTvrItemContainer(storageId), storageCells, storageGrid, storageView,
                             storageCountText, kStorageCountText, true);
}

// The pet is read from the container again at click time, so a click on a cell whose pet has since
// gone does nothing. The index is checked against the cell list before it is used on it.
void GameMonsterRepository::CellEvent(int index, PetItemGrid::ePetItemEvenType event, bool storage)
{
    if (event != PetItemGrid::ePetItemEvenType::Click || index < 0)
        return;
    ItemContainer* container =
        storage ? PetHero().GetTvrItemContainer(storageId) : PetHero().GetItemContainer(ItemContainer::PetPackage);
    const std::shared_ptr<GameLogic::Item> pet = container != nullptr ? container->GetItemByIndex(index) : nullptr;
    const std::vector<ScriptRef<MonoObject>>& cells = storage ? storageCells : packageCells;
    PetItemGrid* cell =
        static_cast<size_t>(index) < cells.size() ? LivePart<PetItemGrid>(cells[static_cast<size_t>(index)]) : nullptr;
    if (!pet || cell == nullptr)
        return;
    Select(cell, pet, storage);
    SetButtonsInteractive();
}

void GameMonsterRepository::ChildCallBack(int index, PetItemGrid::ePetItemEvenType event)
{
    CellEvent(index, event, false);
}

void GameMonsterRepository::RepoChildCallBack(int index, PetItemGrid::ePetItemEvenType event)
{
    CellEvent(index, event, true);
}

void GameMonsterRepository::ShowCheckInButton()
{
    SetShown(checkInButton, true);
    SetShown(checkOutButton, false);
}

void GameMonsterRepository::ShowCheckOutButton()
{
    SetShown(checkInButton, false);
    SetShown(checkOutButton, true);
}

// An ordinary storage asks for any VIP level above 0, the VIP storage for 5: at level 3 pets move
// in and out of ordinary storages while the VIP tab stays disabled. An empty source grid disables
// its button as well.
void GameMonsterRepository::SetButtonsInteractive()
{
    const uint32_t vip = VipLevel();
    const bool allowed = storageId == kVipStorageId ? vip >= kVipLevelNeeded : vip != 0;
    if (ItemGui::IsShown(checkInButton))
    {
        const bool usable = allowed && !packageEmpty;
        SetInteractable(checkInButton, usable);
        SetPartColor(checkInLabel, usable ? kLabelUsableColor : kLabelGreyColor);
    }
    if (ItemGui::IsShown(checkOutButton))
    {
        const bool usable = allowed && !storageEmpty;
        SetInteractable(checkOutButton, usable);
        SetPartColor(checkOutLabel, usable ? kLabelUsableColor : kLabelGreyColor);
    }
    const bool vipOpen = vip >= kVipLevelNeeded;
    SetInteractable(vipToggle, vipOpen);
    SetPartColor(vipLabel, vipOpen ? kCountRoomColor : kLabelGreyColor);
}

void GameMonsterRepository::CheckIn()
{
    // The wait dialog covers the buttons while a move is out; a press that still arrives
    // (a second tap in the same frame) must not send a second request.
    if (!selectedItem || waiting)
        return;
    // A missing container is reported with the same message as a full one.
    ItemContainer* storage = PetHero().GetTvrItemContainer(storageId);
    if (storage == nullptr || storage->IsFull())
    {
        ZQ::ADD_MSG(kStorageFull);
        return;
    }
    ZQ::ShowWaitWithTimeoutCallback(ZQ::GET_STR(kWaitText),
                                    [this](CommonDlg::EnumCommonDlgResult result) { checkTimeOutCallBack(result); });
    // Raised before the request goes out, so FlushInfo finds it set however soon the reply is
    // handled.
    waiting = true;
    const int result = MsgTvrPackage::CheckInItem(*selectedItem, storageKind, storageId);
    // A sent request keeps the wait open until FlushInfo or the time-out ends it. After a refusal
    // there is no reply to wait for, so the flag and the dialog are taken back before the reason
    // is shown.
    if (result == MsgTvrPackage::kCheckInSent)
        return;
    waiting = false;
    ZQ::CloseWait();
    ZQ::ShowOk(result == MsgTvrPackage::kCheckInStudying ? kStudying : kSoulDestroying);
}

// Mirrors CheckIn, but the room check is on the carried pets, the side that receives. No result is
// read from CheckOutItem, so the wait ends through a notice or the time-out.
void GameMonsterRepository::CheckOut()
{
    if (!selectedItem || waiting)
        return;
    ItemContainer* pets = PetHero().GetItemContainer(ItemContainer::PetPackage);
    if (pets == nullptr || pets->GetItemAmount() >= pets->ContainerSize)
    {
        ZQ::ADD_MSG(kPackageFull);
        return;
    }
    ZQ::ShowWaitWithTimeoutCallback(ZQ::GET_STR(kWaitText),
                                    [this](CommonDlg::EnumCommonDlgResult result) { checkTimeOutCallBack(result); });
    waiting = true;
    MsgTvrPackage::CheckOutItem(selectedItem->Id(), storageKind, storageId);
}

void GameMonsterRepository::checkTimeOutCallBack()
{
    waiting = false;
}

// Ends the wait whatever the dialog's result is. The selection is kept, so the same move can be
// tried again.
void GameMonsterRepository::checkTimeOutCallBack(CommonDlg::EnumCommonDlgResult)
{
    waiting = false;
}

// Ends a pending move and drops the selected pet, which may have changed sides, before the grids
// are refilled and select anew. With no move pending, the selection is left alone.
void GameMonsterRepository::FlushInfo()
{
    if (!waiting)
        return;
    waiting = false;
    ZQ::CloseWait();
    selectedItem = nullptr;
}

// Kind 0 redraws from the containers as they are; kind 1 also clears the selection and opens the
// storage again. Both end a pending wait through FlushInfo. Notices for an inactive page are
// dropped, as Init rebuilds it on opening.
void GameMonsterRepository::FlushNetwork(::GameMonsterPackageMain::NoticeInfo notice)
{
    if (!IsActiveWindow(this))
        return;
    if (notice.kind == 0)
    {
        FlushInfo();
        FlushPackage();
        FlushRepoPackage();
        SetButtonsInteractive();
    }
    else if (notice.kind == 1)
        InitInfo();
}

void GameMonsterRepository::Leave()
{
    ZQ::CloseTips();
}

MonoClass* GameMonsterRepository::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "GameMonsterRepository");
    builder.Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GameMonsterRepository>()
        .Method<&GameMonsterRepository::Awake>("Awake")
        .Method<&GameMonsterRepository::ToggleStorage1>("ToggleStorage1")
        .Method<&GameMonsterRepository::ToggleStorage2>("ToggleStorage2")
        .Method<&GameMonsterRepository::ToggleStorage3>("ToggleStorage3")
        .Method<&GameMonsterRepository::ToggleStorage4>("ToggleStorage4")
        .Method<&GameMonsterRepository::ToggleStorage5>("ToggleStorage5")
        .Method<&GameMonsterRepository::ToggleStorageVIP>("ToggleStorageVIP")
        .Method<&GameMonsterRepository::ScrollRight>("ScrollRight")
        .Method<&GameMonsterRepository::CheckIn>("CheckIn")
        .Method<&GameMonsterRepository::CheckOut>("CheckOut");
    OrvaneEngine::UI::StoredFields fields(builder);
// The member's name doubles as the managed field name, so renaming a member here renames the
// managed field too.
#define ORVANE_REPO_PART(name)                                                                                         \
    fields.Engine(#name, "Component", ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterRepository, name))
    ORVANE_REPO_PART(packageView);
    ORVANE_REPO_PART(storageView);
    ORVANE_REPO_PART(tabStrip);
    ORVANE_REPO_PART(tabContent);
    ORVANE_REPO_PART(rightArrow);
    ORVANE_REPO_PART(checkInButton);
    ORVANE_REPO_PART(checkOutButton);
    ORVANE_REPO_PART(checkInLabel);
    ORVANE_REPO_PART(checkOutLabel);
    ORVANE_REPO_PART(storageToggle1);
    ORVANE_REPO_PART(storageToggle2);
    ORVANE_REPO_PART(storageToggle3);
    ORVANE_REPO_PART(storageToggle4);
    ORVANE_REPO_PART(storageToggle5);
    ORVANE_REPO_PART(vipToggle);
    ORVANE_REPO_PART(vipLabel);
    ORVANE_REPO_PART(packageScroll);
    ORVANE_REPO_PART(storageScroll);
    ORVANE_REPO_PART(miniTip);
#undef ORVANE_REPO_PART
    // Grids and count texts are registered with their own UI classes instead of as plain
    // components.
    fields.Class("packageGrid", UIClass("GridLayoutGroup"),
                 ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterRepository, packageGrid));
    fields.Class("storageGrid", UIClass("GridLayoutGroup"),
                 ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterRepository, storageGrid));
    fields.Class("packageCountText", UITextClass(),
                 ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterRepository, packageCountText));
    fields.Class("storageCountText", UITextClass(),
                 ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterRepository, storageCountText));
    return builder;
}
} // namespace VqGUI::Monster
