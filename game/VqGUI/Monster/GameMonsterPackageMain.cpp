/*
 * Runs a pet dialog with two pages, of which one is shown at a time. The outer window keeps the
 * current page number, redraws the top bar from it and initialises the page it shows. The backpack
 * page has its own tab number, which InitInfo reads to show either the pet grid or the brooder.
 * Clicks and presses in the grid come back through ChildCallBack with a cell index, which is
 * looked up again in the hero's pet container. Package notices enter at the outer window's
 * FlushNetwork and are handed to both pages.
 */
#include "game/VqGUI/Monster/GameMonsterPackageMain.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/SquareCells.h"
#include "game/VqGUI/Monster/GameMonsterRepository.h"
#include "game/VqGUI/Monster/PetWindowParts.h"
#include "game/VqGUI/Monster/WndBrooder.h"
#include "game/VqGUI/Monster/WndMonsterTipMini.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;
using GameLogic::ItemContainer;

namespace
{
using PackageNotice = ::GameMonsterPackageMain::NoticeInfo;
using PackageNoticeHandler = MessageHandler<PackageNotice>;

// This format takes two arguments in order: the pets held, then the container's size.
constexpr int kCountText = 30161;
constexpr int kBagTitle = 20042, kBagOther = 20045, kStorageTitle = 20043, kStorageOther = 20044;
} // namespace

// ---- MonsterBackpack ----

void MonsterBackpack::Awake()
{
    // Loaded once here, because FlushPackage hands the prefab to CellAt for every cell it asks
    // for.
    cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kCellPrefab);
    SetToggleOn(petsToggle, true);
    SetToggleOn(brooderToggle, false);
}

// Both arguments are ignored, so each opening starts on the pets tab whichever tab was left open.
void MonsterBackpack::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    // The toggles raise their handlers; tab 0 first keeps those from switching pages.
    tab = 0;
    SetToggleOn(petsToggle, true);
    SetToggleOn(brooderToggle, false);
    tab = 0;
    InitInfo();
    CloseTip();
}

// Shows the page for the current tab and refreshes it, so tab must be set before the call.
void MonsterBackpack::InitInfo()
{
    auto* brooderPage = LivePart<WndBrooder>(brooder);
    if (tab == 1)
    {
        SetShown(petPanel, false);
        if (brooderPage != nullptr)
        {
            SetOwnShown(brooderPage, true);
            brooderPage->OpenDialog();
            brooderPage->Flush();
        }
        // The pet grid is not refreshed while the brooder covers it; returning to tab 0 comes
        // through here again and rebuilds it.
        return;
    }
    SetShown(petPanel, true);
    if (brooderPage != nullptr)
        SetOwnShown(brooderPage, false);
    // FlushPackage shows the mini tip again only when it finds a pet, so an empty package leaves
    // it hidden.
    ClearImg();
    FlushPackage();
}

// The tabs are plain toggles: choosing one switches the other off (its handler then ignores it).
void MonsterBackpack::CheckMain(bool on)
{
    // Ignores the switch-off event and a repeated choice of the current tab, so InitInfo runs once
    // per real change.
    if (!on || tab == 0)
        return;
    tab = 0;
    SetToggleOn(brooderToggle, false);
    InitInfo();
}

void MonsterBackpack::CheckGod(bool on)
{
    if (!on || tab == 1)
        return;
    // Choosing the brooder from tab 0 sets tab to 1 and then switches the pets toggle off. The
    // CheckMain(false) this raises returns at once, and InitInfo then opens the brooder.
    tab = 1;
    SetToggleOn(petsToggle, false);
    InitInfo();
}

void MonsterBackpack::ClearImg()
{
    if (auto* tip = LivePart<WndMonsterTipMini>(miniTip))
        SetOwnShown(tip, false);
}

// Rebuilds the grid from the hero's pet container and selects the first pet found, so an earlier
// selection does not survive a refresh.
void MonsterBackpack::FlushPackage()
{
    FitSquareCells(LivePart<OrvaneEngine::UI::GridLayoutGroup>(grid), PartRect(view));
    // Hiding all cells first keeps leftovers of a longer earlier list from showing. This comes
    // before the null check, so with no container the grid is blank and the count text keeps its
    // last value.
    HideCells(cells);
    ItemContainer* pets = PetHero().GetItemContainer(ItemContainer::PetPackage);
    if (pets == nullptr)
        return;
    // Sorting must come before any index is used: cells store positions in the container, and
    // ChildCallBack looks pets up by those same positions.
    pets->Sort();
    // Covers free slots as well as any excess: size 20 with 5 pets gives 20 cells, size 20 with 23
    // pets gives 23.
    const int32_t count = std::max(pets->ContainerSize, pets->GetItemAmount());
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        PetItemGrid* cell = CellAt<PetItemGrid>(cells, static_cast<size_t>(i), cellPrefab, grid);
        // Without a cell the rest of the grid is skipped, but the count below is still written.
        if (cell == nullptr)
            break;
        const std::shared_ptr<GameLogic::Item> pet = pets->GetItemByIndex(i);
        if (!pet)
        {
            cell->FlushNone();
            continue;
        }
        // The cell receives its index along with the pet, and its events return to this object,
        // which must therefore outlive the cells' use of the callback.
        cell->FlushItem(pet, i,
                        PetItemGrid::PetItemCallBack([this](int index, PetItemGrid::ePetItemEvenType event)
                                                     { ChildCallBack(index, event); }),
                        flushState);
        // This is the first occupied slot, not always slot 0: if slot 0 is empty and slot 1 holds
        // a pet, slot 1 is selected.
        if (first)
        {
            // The old cell is deselected before the new one is selected. They can be the same
            // cell, and the reverse order would then leave it unselected.
            if (auto* previous = LivePart<PetItemGrid>(selectedCell))
                previous->SetSelectState(false);
            cell->SetSelectState(true);
            selectedCell = cell;
            if (auto* tip = LivePart<WndMonsterTipMini>(miniTip))
            {
                SetOwnShown(tip, true);
                tip->FlushItem(pet);
            }
            first = false;
        }
    }
    const int32_t held = pets->GetItemAmount();
    SetPartText(countText, ZQ::Format(ZQ::GET_STR(kCountText), {OrvaneEngine::FormatArgument(held),
                                                                OrvaneEngine::FormatArgument(pets->ContainerSize)}));
    // The full colour starts at equality: 19 of 20 still has room, 20 of 20 is full.
    SetPartColor(countText, held < pets->ContainerSize ? kCountRoomColor : kCountFullColor);
}

// Empties the merge data held by the shared pet manager; nothing on this page is redrawn.
void MonsterBackpack::FlushMainInfo()
{
    Singleton<GameLogic::GameManager>::Instance()->GetPetMgr().m_MonsterMergeData.Clear();
}

void MonsterBackpack::ChildCallBack(int index, PetItemGrid::ePetItemEvenType event)
{
    ItemContainer* pets = PetHero().GetItemContainer(ItemContainer::PetPackage);
    // The pet is fetched afresh at the time of the event. A missing container, a negative index or
    // an empty slot all end as null, which just closes the tip.
    const std::shared_ptr<GameLogic::Item> pet = pets != nullptr && index >= 0 ? pets->GetItemByIndex(index) : nullptr;
    if (!pet)
    {
        CloseTip();
        return;
    }
    switch (event)
    {
    case PetItemGrid::ePetItemEvenType::Press:
        ShowTip(pet);
        break;
    case PetItemGrid::ePetItemEvenType::Release:
        CloseTip();
        break;
    case PetItemGrid::ePetItemEvenType::Click:
    {
        // The cast cannot wrap, since a negative index has already given a null pet and returned
        // above. The upper bound still needs its check, because cells and container are separate
        // lists.
        PetItemGrid* cell = static_cast<size_t>(index) < cells.size()
                                ? LivePart<PetItemGrid>(cells[static_cast<size_t>(index)])
                                : nullptr;
        if (cell == nullptr)
            break;
        // Same order as in FlushPackage, so clicking the selected cell again leaves it selected.
        if (auto* previous = LivePart<PetItemGrid>(selectedCell))
            previous->SetSelectState(false);
        cell->SetSelectState(true);
        selectedCell = cell;
        if (auto* tip = LivePart<WndMonsterTipMini>(miniTip))
        {
            SetOwnShown(tip, true);
            tip->FlushItem(pet);
        }
        break;
    }
    }
}

void MonsterBackpack::ShowTip(const std::shared_ptr<GameLogic::Item>& pet)
{
    // Clears the dialog's own tip first, so that it does not stay up beside the shared one opened
    // next.
    CloseTip();
    ZQ::OpenTip(pet);
}

void MonsterBackpack::CloseTip()
{
    // Only the dialog's own tip: the shared tip window stays open after the release.
    if (auto* tip = LivePart<PetTip>(petTip))
        tip->OnClose();
}

void MonsterBackpack::FlushNetwork(::GameMonsterPackageMain::NoticeInfo notice)
{
    // While the brooder tab is chosen the notice goes to that page alone, before this window's own
    // active check.
    if (tab == 1)
    {
        if (auto* brooderPage = LivePart<WndBrooder>(brooder))
            brooderPage->FlushNetwork(notice);
        return;
    }
    if (!IsActiveWindow(this))
        return;
    // Kind 0 refreshes the grid only; kind 1 goes through InitInfo, which also sets the panels and
    // hides the mini tip first. Other kinds are ignored.
    if (notice.kind == 0)
        FlushPackage();
    else if (notice.kind == 1)
        InitInfo();
}

void MonsterBackpack::Leave()
{
    // Closes the shared tips, which CloseTip deliberately leaves open.
    ZQ::CloseTips();
}

// Exposes the methods and fields by string name, with fields located by member offset. Renaming a
// member therefore leaves its registered name unchanged. Only the references are stored fields;
// tab, cells, selectedCell, cellPrefab and flushState are run-time state.
MonoClass* MonsterBackpack::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "MonsterBackpack");
    builder.Parent(GUIBaseWindow::ClassIn(image))
        .CppType<MonsterBackpack>()
        .Method<&MonsterBackpack::Awake>("Awake")
        .Method<&MonsterBackpack::CheckMain>("CheckMain")
        .Method<&MonsterBackpack::CheckGod>("CheckGod");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("petsToggle", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, petsToggle));
    fields.Engine("brooderToggle", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, brooderToggle));
    fields.Engine("petPanel", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, petPanel));
    fields.Engine("brooder", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, brooder));
    fields.Class("grid", UIClass("GridLayoutGroup"), ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, grid));
    fields.Engine("view", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, view));
    fields.Engine("miniTip", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, miniTip));
    fields.Class("countText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, countText));
    fields.Engine("petTip", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MonsterBackpack, petTip));
    return builder;
}

// ---- GameMonsterPackageMain ----

void GameMonsterPackageMain::Awake()
{
    MessageHelper::AddListener(MessageName::PetPackageChanged,
                               PackageNoticeHandler::Bind<&GameMonsterPackageMain::FlushNetwork>(this));
    // Records that the listener was added, so OnDestroy removes it once and does nothing if Awake
    // never ran.
    m_Listening = true;
}

void GameMonsterPackageMain::OnDestroy()
{
    if (!m_Listening)
        return;
    // The binding names the same method and object as in Awake, so it identifies the listener
    // added there.
    MessageHelper::RemoveListener(MessageName::PetPackageChanged,
                                  PackageNoticeHandler::Bind<&GameMonsterPackageMain::FlushNetwork>(this));
    m_Listening = false;
}

void GameMonsterPackageMain::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    OnBtnBgPackage();
}

void GameMonsterPackageMain::OnBtnBgPackage()
{
    // The page must be set first, because FlushTop and Flush both read it.
    page = 0;
    FlushTop();
    Flush();
}

void GameMonsterPackageMain::OnBtnStorgePackage()
{
    page = 1;
    FlushTop();
    Flush();
}

// Page 0 shows texts 20042 and 20045 with bagTab enabled; page 1 shows 20043 and 20044 with
// storageTab enabled.
void GameMonsterPackageMain::FlushTop()
{
    const bool bag = page == 0;
    SetPartEnabled(bagTab, bag);
    SetPartEnabled(storageTab, !bag);
    SetPartText(topText1, ZQ::GET_STR(bag ? kBagTitle : kStorageTitle));
    SetPartText(topText2, ZQ::GET_STR(bag ? kBagOther : kStorageOther));
}

// Initialises the current page again rather than just redrawing it, so on page 0 the backpack also
// falls back to its pets tab.
void GameMonsterPackageMain::Flush()
{
    if (page == 0)
        SwitchToBackpack(nullptr, false);
    else
        SwitchToRepository();
}

// Each page is checked separately, so a missing repository does not keep the backpack from
// opening. The backpack is shown before Init fills it.
void GameMonsterPackageMain::SwitchToBackpack(const CppMsg::CppMsgStrInfo* info, bool isReturn)
{
    auto* bag = LivePart<MonsterBackpack>(backpack);
    auto* repo = LivePart<GameMonsterRepository>(repository);
    if (repo != nullptr)
        SetOwnShown(repo, false);
    if (bag != nullptr)
    {
        SetOwnShown(bag, true);
        bag->Init(info, isReturn);
    }
}

void GameMonsterPackageMain::SwitchToRepository()
{
    auto* bag = LivePart<MonsterBackpack>(backpack);
    auto* repo = LivePart<GameMonsterRepository>(repository);
    if (bag != nullptr)
        SetOwnShown(bag, false);
    if (repo != nullptr)
    {
        SetOwnShown(repo, true);
        repo->Init(nullptr, false);
    }
}

void GameMonsterPackageMain::FlushNetwork(::GameMonsterPackageMain::NoticeInfo notice)
{
    // Both pages receive the notice whichever is shown; each one decides for itself whether to
    // act.
    if (auto* bag = LivePart<MonsterBackpack>(backpack))
        bag->FlushNetwork(notice);
    if (auto* repo = LivePart<GameMonsterRepository>(repository))
        repo->FlushNetwork(notice);
}

void GameMonsterPackageMain::Leave()
{
    if (auto* repo = LivePart<GameMonsterRepository>(repository))
        repo->Leave();
}

// Registers the two tab button handlers by name beside the lifetime methods. The page number and
// the listening flag are not stored fields, so they start from their initialisers.
MonoClass* GameMonsterPackageMain::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "GameMonsterPackageMain");
    builder.Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GameMonsterPackageMain>()
        .Method<&GameMonsterPackageMain::Awake>("Awake")
        .Method<&GameMonsterPackageMain::OnDestroy>("OnDestroy")
        .Method<&GameMonsterPackageMain::OnBtnBgPackage>("OnBtnBgPackage")
        .Method<&GameMonsterPackageMain::OnBtnStorgePackage>("OnBtnStorgePackage");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("backpack", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterPackageMain, backpack));
    fields.Engine("repository", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterPackageMain, repository));
    fields.Engine("bagTab", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterPackageMain, bagTab));
    fields.Engine("storageTab", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterPackageMain, storageTab));
    fields.Class("topText1", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterPackageMain, topText1));
    fields.Class("topText2", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(GameMonsterPackageMain, topText2));
    return builder;
}
} // namespace VqGUI::Monster
