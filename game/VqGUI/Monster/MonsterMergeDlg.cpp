/*
 * Drives the pet merge window: the player picks a main pet, then a sub pet, and confirms a merge
 * that is requested from the server. Cell events enter through ChildCallBack and server notices
 * through FlushNetwork; FlushInfo and FlushPackage redraw from the pets chosen so far. For two of
 * the three merge kinds a sub pet is ignored until the main pet's conditions have arrived. A pet
 * that needs feeding first goes to the feeding steps, which hand their choice to OnFeed in
 * feedType, feedPetId and feedItemId. A luck switch and a press-and-hold help text are separate
 * small components.
 */
#include "game/VqGUI/Monster/MonsterMergeDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Data/VqXmlData.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/GameLogic/PetMgr.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/MsgAction2.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/SquareCells.h"
#include "game/VqGUI/Monster/PetWindowParts.h"
#include "game/VqGUI/Monster/WndMonsterTipMini.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;
using GameLogic::ItemContainer;
using Network::StructMsg::MsgAction;
using Network::StructMsg::MsgAction2;
using Network::StructMsg::MsgItem;
using Network::StructMsg::MsgName;
using OrvaneEngine::FormatArgument;
namespace Merge = GameLogic::MonsterMergeDlg;

namespace
{
using MergeNotice = ::MonsterMergeDlg::NoticeInfo;
using MergeNoticeHandler = MessageHandler<MergeNotice>;

GameLogic::GameManager& Game()
{
    return *Singleton<GameLogic::GameManager>::Instance();
}

GameLogic::PetMgr& Pets()
{
    return Game().GetPetMgr();
}

ItemContainer* PetPackage()
{
    return PetHero().GetItemContainer(ItemContainer::PetPackage);
}

// Callers test the result for null and treat a missing bag as an empty one.
ItemContainer* Backpack()
{
    return PetHero().GetItemContainer(ItemContainer::Package);
}

std::string Str(int id, const std::vector<FormatArgument>& args = {})
{
    return ZQ::Format(ZQ::GET_STR(id), args);
}

// A hero without user info counts as level 0, which BtnPetEatSoul turns away as too low.
uint32_t HeroLevel()
{
    return PetHero().HeroUserInfo ? PetHero().HeroUserInfo->ucLevel : 0;
}

uint32_t HeroProfession()
{
    return PetHero().HeroUserInfo ? PetHero().HeroUserInfo->ucProfession : 0;
}

// From this quality on, a sub pet that is not of the common type needs an extra confirmation
// before it is accepted.
constexpr uint32_t kMergeNeededQuality = 1000;
constexpr int kAskStrongerSub = 30112, kAskRareSub = 30113, kAskMerge = 30151;
constexpr int kTitleName = 30104, kTitleLevel = 30105, kQuality = 30106, kTokenMoney = 30107, kEMoney = 30108;
constexpr int kGodRank = 30135, kRangeText = 30137, kLuckRangeText = 30138, kSubQuality = 30648;
// One limit serves two counters: the pet's own feed times in Expcrystal and the feeding counter of
// the crystal steps in FlushNetwork.
constexpr uint32_t kFeedTimesLimit = 10;
constexpr int32_t kSpecialBallLeast = 1000000;
// The first is what one currency must hold before feeding by money is offered; the second is the
// amount sent with the request.
constexpr uint32_t kFeedMoneyLeast = 20, kFeedMoneyAmount = 3000;
constexpr uint32_t kSoulFeedLevel = 50, kSoulMainFull = 30000;
constexpr int64_t kSoulItemValue = 6000;
constexpr uint32_t kMainSoulItem = 751280;
} // namespace

// ---- LuckItem ----

bool LuckItem::IsLuckItem()
{
    return LuckItemAmount() > 0;
}

// Counts matching bag entries, one for each whatever its stack size. The && binds tighter than the
// ?:, so an empty slot adds 0 without being read.
int LuckItem::LuckItemAmount()
{
    ItemContainer* bag = Backpack();
    int count = 0;
    if (bag != nullptr)
        for (const auto& item : bag->Items())
            count += item && item->IsRebuildLuckGrass() ? 1 : 0;
    return count;
}

// Luck starts switched on exactly when a luck item is in the bag. Money alone leaves it off until
// the player clicks. The callback is not run from here.
void LuckItem::Init()
{
    useLuck = IsLuckItem();
    Flush();
}

// Switching off needs nothing; switching on needs a luck item or enough of one currency. The
// callback comes last, even if nothing changed, so the dialog reads the settled state through
// UseLuck.
void LuckItem::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (useLuck)
        useLuck = false;
    else if (IsLuckItem() || PetHero().m_EMoney >= kLuckMoney || PetHero().m_TokenMoney >= kLuckMoney)
        useLuck = true;
    Flush();
    if (callback)
        callback();
}

// Starts with all parts hidden, then shows one picture, one mark and at most one label. Without a
// luck item the label is for token money if that covers kLuckMoney, else for e-money, else for no
// money. With a luck item the owned label appears while luck is off.
void LuckItem::Flush()
{
    for (const ScriptRef<MonoObject>* part : {&ownedPicture, &noLuckPicture, &checkedMark, &uncheckedMark,
                                              &tokenMoneyLabel, &eMoneyLabel, &noMoneyLabel, &ownedLabel})
        SetShown(*part, false);
    if (IsLuckItem())
    {
        SetShown(ownedPicture, true);
        SetShown(ownedLabel, !useLuck);
    }
    else
    {
        SetShown(noLuckPicture, true);
        if (PetHero().m_TokenMoney >= kLuckMoney)
            SetShown(tokenMoneyLabel, true);
        else if (PetHero().m_EMoney >= kLuckMoney)
            SetShown(eMoneyLabel, true);
        else
            SetShown(noMoneyLabel, true);
    }
    SetShown(useLuck ? checkedMark : uncheckedMark, true);
    SetPartText(countText, std::to_string(LuckItemAmount()));
}

MonoClass* LuckItem::Register(MonoImage* image)
{
    // Registered as a plain MonoBehaviour, since it is a component inside the window and not a
    // window itself. No method is exposed by name.
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "LuckItem");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<LuckItem>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("countText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(LuckItem, countText));
#define ORVANE_LUCK_PART(name) fields.Engine(#name, "Component", ORVANE_SCRIPT_FIELD_OFFSET(LuckItem, name))
    ORVANE_LUCK_PART(ownedPicture);
    ORVANE_LUCK_PART(noLuckPicture);
    ORVANE_LUCK_PART(checkedMark);
    ORVANE_LUCK_PART(uncheckedMark);
    ORVANE_LUCK_PART(tokenMoneyLabel);
    ORVANE_LUCK_PART(eMoneyLabel);
    ORVANE_LUCK_PART(noMoneyLabel);
    ORVANE_LUCK_PART(ownedLabel);
#undef ORVANE_LUCK_PART
    return builder;
}

// ---- HelpTextBtn ----

void HelpTextBtn::Start()
{
    // The help text is visible between pointer down and pointer up, so it has to start hidden.
    SetShown(helpText, false);
}

void HelpTextBtn::OnPointerDown(OrvaneEngine::EventSystems::PointerEventData&)
{
    SetShown(helpText, true);
}

void HelpTextBtn::OnPointerUp(OrvaneEngine::EventSystems::PointerEventData&)
{
    SetShown(helpText, false);
}

MonoClass* HelpTextBtn::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "HelpTextBtn");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<HelpTextBtn>()
        .Method<&HelpTextBtn::Start>("Start");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("helpText", "Component", ORVANE_SCRIPT_FIELD_OFFSET(HelpTextBtn, helpText));
    return builder;
}

// ---- MonsterMergeDlg ----

void MonsterMergeDlg::Awake()
{
    cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kCellPrefab);
    SetToggleOn(mainToggle, true);
    SetToggleOn(godToggle, false);
    SetToggleOn(petToggle, false);
    // The listener lives from Awake to OnDestroy, not just while the window is open, which is why
    // FlushNetwork tests for the active window itself.
    MessageHelper::AddListener(MessageName::PetMergeChanged,
                               MergeNoticeHandler::Bind<&MonsterMergeDlg::FlushNetwork>(this));
    m_Listening = true;
    // A luck click changes which result applies, so it is routed to LuckItemFunction to ask again
    // and redraw.
    if (auto* luck = LivePart<LuckItem>(luckItem))
        luck->callback = [this] { LuckItemFunction(); };
}

// Removes a handler bound to the same method and object as the one added in Awake. The flag makes
// a second call, or a call without a prior Awake, do nothing.
void MonsterMergeDlg::OnDestroy()
{
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::PetMergeChanged,
                                  MergeNoticeHandler::Bind<&MonsterMergeDlg::FlushNetwork>(this));
    m_Listening = false;
}

void MonsterMergeDlg::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    // The toggles raise their handlers: the kind is set first so they find nothing to change.
    checkState = Merge::kMerge;
    SetToggleOn(mainToggle, true);
    SetToggleOn(godToggle, false);
    SetToggleOn(petToggle, false);
    // Set once more so that InitInfo works on the ordinary merge whatever the toggle handlers did.
    checkState = Merge::kMerge;
    const bool ordinaryOnly = Data::VqXmlData::Instance().Mode == Data::VqXmlData::kOrdinaryMergeOnlyMode;
    SetShown(godToggle, !ordinaryOnly);
    SetShown(petToggle, !ordinaryOnly);
    InitInfo();
    CloseTip();
}

void MonsterMergeDlg::Leave()
{
    ZQ::CloseTips();
}

// Changes the merge kind and starts over without pets, since the checks on them differ by kind.
// checkState is stored before the toggles move: their handlers can call back in here, and the
// equality test then ends the recursion.
void MonsterMergeDlg::SetKind(eCheckState kind)
{
    if (kind == checkState)
        return;
    checkState = kind;
    // The kind toggles are plain toggles: the chosen one switches the others off.
    SetToggleOn(mainToggle, kind == Merge::kMerge);
    SetToggleOn(godToggle, kind == Merge::kGodMerge);
    SetToggleOn(petToggle, kind == Merge::kGodSoulMerge);
    InitInfo();
}

void MonsterMergeDlg::CheckMain(bool on)
{
    if (on)
        SetKind(Merge::kMerge);
}

void MonsterMergeDlg::CheckGod(bool on)
{
    if (on)
        SetKind(Merge::kGodMerge);
}

void MonsterMergeDlg::CheckPet(bool on)
{
    if (on)
        SetKind(Merge::kGodSoulMerge);
}

// A missing luck switch counts as luck not used.
bool MonsterMergeDlg::UseLuck() const
{
    const auto* luck = LivePart<LuckItem>(luckItem);
    return luck != nullptr && luck->IsUseLuck();
}

// Hides the pet pictures and markers and locks the merge button. FlushInfo decides about the
// button again once a main pet is set.
void MonsterMergeDlg::ClearImg()
{
    for (const ScriptRef<MonoObject>* part : {&mainPicture, &subPicture, &badge1, &badge2, &badge3, &badge4, &badge5,
                                              &soulMarker, &bloodPanel1, &bloodPanel2})
        SetShown(*part, false);
    SetPartText(subQualityText, std::string());
    SetInteractable(mergeButton, false);
}

// Returns to the empty start for the current kind. The pets and flushState are cleared before the
// redraw because FlushInfo and FlushPackage draw from them. The feeding fields are not touched, so
// a feed under way keeps its pet and item.
void MonsterMergeDlg::InitInfo()
{
    mainPet = nullptr;
    subPet = nullptr;
    flushState = eMergeFlushState::NoMain;
    conditionsReady = false;
    ClearImg();
    SetShown(mainFrame, true);
    SetShown(subFrame, true);
    FlushInfo();
    FlushPackage();
    if (auto* luck = LivePart<LuckItem>(luckItem))
    {
        // A god soul merge sends no luck choice, so the switch is hidden and not restarted for it.
        SetOwnShown(luck, checkState != Merge::kGodSoulMerge);
        if (checkState != Merge::kGodSoulMerge)
            luck->Init();
    }
}

// Maps a cell number to a pet. A blood soul, if the hero has one, takes cell 0 and pushes the
// package down by one: cell 3 is then package index 2, and index 3 without it. FlushPackage adds a
// cell for the same reason, so the two must change together.
std::shared_ptr<GameLogic::Item> MonsterMergeDlg::PetAt(int index)
{
    if (index < 0)
        return nullptr;
    const std::shared_ptr<GameLogic::Item> blood = PetHero().GetBloodSoul();
    if (blood)
    {
        if (index == 0)
            return blood;
        --index;
    }
    ItemContainer* pets = PetPackage();
    return pets != nullptr ? pets->GetItemByIndex(index) : nullptr;
}

// An index without a live cell simply clears the selection.
void MonsterMergeDlg::SelectCell(int index)
{
    if (auto* previous = LivePart<PetItemGrid>(selectedCell))
        previous->SetSelectState(false);
    PetItemGrid* cell = index >= 0 && static_cast<size_t>(index) < cells.size()
                            ? LivePart<PetItemGrid>(cells[static_cast<size_t>(index)])
                            : nullptr;
    if (cell != nullptr)
        cell->SetSelectState(true);
    selectedCell = cell;
}

// Picks the main pet first and the sub pet second. Press and release serve the tip, and the
// remaining events choose. When a check fails and sets needsFeed, the pet is offered food instead
// of being chosen.
void MonsterMergeDlg::ChildCallBack(int index, PetItemGrid::ePetItemEvenType event)
{
    const std::shared_ptr<GameLogic::Item> pet = PetAt(index);
    if (!pet)
    {
        CloseTip();
        return;
    }
    if (event == PetItemGrid::ePetItemEvenType::Press)
    {
        ShowTip(pet);
        return;
    }
    if (event == PetItemGrid::ePetItemEvenType::Release)
    {
        CloseTip();
        return;
    }
    const bool beast = checkState == Merge::kGodSoulMerge;
    const bool god = checkState == Merge::kGodMerge;
    bool needsFeed = false;
    if (!mainPet)
    {
        if (beast)
        {
            // A god soul merge sends no condition query, so the main pet is taken over at once and
            // conditionsReady plays no part.
            if (Pets().CheckMainStateByGodSoul(pet.get(), needsFeed, true))
            {
                mainPet = pet;
                FlushMainInfo();
                SelectCell(index);
                return;
            }
        }
        else if (Pets().CheckMainState(pet.get(), needsFeed, true, god))
        {
            // Provisional: the picture appears, but FlushMainInfo and the choice of a sub pet wait
            // for the conditions, which arrive as notice kind 1.
            mainPet = pet;
            conditionsReady = false;
            SetShown(mainPicture, true);
            if (GameLogic::ImageLoading* loader = PartIcon(mainPicture))
                loader->SetPetImage(pet->TypeId());
            MsgAction::QueryRebuildCondition(pet->Id(), PetHero().HeroIdLow(), god);
            SelectCell(index);
            return;
        }
    }
    else
    {
        // No second sub pet is accepted while one is held, which also covers the time its
        // confirmation is open.
        if (subPet || (!beast && !conditionsReady))
            return;
        const bool passed = beast ? Pets().CheckSubStateByGodSoul(pet.get(), mainPet.get(), needsFeed, true)
                                  : Pets().CheckSubState(pet.get(), mainPet.get(), needsFeed, true, god);
        if (passed)
        {
            // Stored before a question is asked, because the answer handlers work on subPet and
            // clear it on refusal. Over a main pet of quality 1100, a sub of 1200 first asks about
            // the stronger pet, a sub of 1050 that is not common goes straight to the rare
            // question, and one of 900 is taken without asking.
            subPet = pet;
            if (pet->QualityLev > mainPet->QualityLev)
                Confirm(ZQ::GET_STR(kAskStrongerSub), [this](CommonDlg::EnumCommonDlgResult r) { OnInputSub(r); });
            else if (pet->QualityLev >= kMergeNeededQuality && !pet->IsMonsterCommonType())
                Confirm(ZQ::GET_STR(kAskRareSub), [this](CommonDlg::EnumCommonDlgResult r) { OnInputSubEx(r); });
            else
            {
                FlushSubInfo();
                SelectCell(index);
            }
            return;
        }
    }
    if (needsFeed)
    {
        feedPetId = pet->Id();
        Expcrystal(pet);
    }
}

// Accepting the stronger pet can lead to the rare question: a sub of 1200 over a main of 1100
// needs both answers unless it is of the common type. A refusal frees the place for another sub
// pet.
void MonsterMergeDlg::OnInputSub(CommonDlg::EnumCommonDlgResult result)
{
    if (result != CommonDlg::EnumCommonDlgResult::Ok)
    {
        subPet = nullptr;
        return;
    }
    // A notice can run InitInfo and drop the pet while the question is open.
    if (!subPet)
        return;
    if (subPet->QualityLev >= kMergeNeededQuality && !subPet->IsMonsterCommonType())
        Confirm(ZQ::GET_STR(kAskRareSub), [this](CommonDlg::EnumCommonDlgResult r) { OnInputSubEx(r); });
    else
        FlushSubInfo();
}

void MonsterMergeDlg::OnInputSubEx(CommonDlg::EnumCommonDlgResult result)
{
    if (result != CommonDlg::EnumCommonDlgResult::Ok)
    {
        subPet = nullptr;
        return;
    }
    if (subPet)
        FlushSubInfo();
}

// Takes over the accepted main pet, from the click in a god soul merge or from notice kind 1
// otherwise. Old result data is dropped even without a main pet. A sub pet already held is given
// up, so it must be picked again under the new conditions.
void MonsterMergeDlg::FlushMainInfo()
{
    Pets().m_MonsterMergeData.Clear();
    if (!mainPet)
        return;
    subPet = nullptr;
    flushState = eMergeFlushState::MainChosen;
    ClearImg();
    SetShown(mainSlot, true);
    SetShown(mainFrame, true);
    SetShown(mainPicture, true);
    if (GameLogic::ImageLoading* loader = PartIcon(mainPicture))
        loader->SetPetImage(mainPet->TypeId());
    const ScriptRef<MonoObject>* badges[] = {&badge1, &badge2, &badge3, &badge4, &badge5};
    const uint32_t damage = mainPet->MonsterDamageType;
    // Types 1 to 5 map to array places 0 to 4, so type 3 shows badge3. Other values show no badge,
    // and the test keeps them from reading outside the array.
    if (damage >= 1 && damage <= 5)
        SetShown(*badges[damage - 1], true);
    for (const ScriptRef<MonoObject>* hint : {&subHint1, &subHint2, &subHint3})
        SetShown(*hint, true);
    FlushInfo();
    FlushPackage();
}

void MonsterMergeDlg::FlushSubInfo()
{
    flushState = eMergeFlushState::SubChosen;
    // Comes before FlushInfo because it clears the previous result data, which would otherwise be
    // drawn for the new pair.
    QueryMergeResult();
    SetShown(subSlot, true);
    SetShown(subPicture, true);
    if (GameLogic::ImageLoading* loader = PartIcon(subPicture); loader != nullptr && subPet)
        loader->SetPetImage(subPet->TypeId());
    for (const ScriptRef<MonoObject>* hint : {&subHint1, &subHint2, &subHint3})
        SetShown(*hint, false);
    SetInteractable(mergeButton, mainPet && Pets().IsBloodValid(mainPet.get(), checkState));
    FlushInfo();
    FlushPackage();
}

// Drops the old result and asks for a new one; a god soul merge or an incomplete pair asks
// nothing. With luck one request goes out and FlushInfo shows a single figure. Without luck two go
// out and it shows a low and a high one.
void MonsterMergeDlg::QueryMergeResult()
{
    Pets().m_MonsterMergeData.Clear();
    if (checkState == Merge::kGodSoulMerge || !mainPet || !subPet)
        return;
    const bool god = checkState == Merge::kGodMerge;
    if (UseLuck())
    {
        MsgName::QueryMergeResult(mainPet->Id(), subPet->Id(), 1, god);
        return;
    }
    MsgName::QueryMergeResult(mainPet->Id(), subPet->Id(), 2, god);
    MsgName::QueryMergeResult(mainPet->Id(), subPet->Id(), 1, god);
}

// Redraws texts and panels from the current pets and result data. Everything is blanked first, so
// a branch that is not taken leaves no old text behind.
void MonsterMergeDlg::FlushInfo()
{
    for (const ScriptRef<MonoObject>* text : {&titleText, &bloodText, &qualityText, &subQualityText, &godRankText,
                                              &resultText, &eMoneyText, &tokenMoneyText})
        SetPartText(*text, std::string());
    for (const ScriptRef<MonoObject>* panel : {&soulMarker, &bloodPanel1, &bloodPanel2, &resultPanel1, &resultPanel2})
        SetShown(*panel, false);
    if (mainPet)
    {
        const GameLogic::Item& main = *mainPet;
        SetPartText(titleText, Str(kTitleName, {FormatArgument(main.GetMonsterName())}) + kTitleSeparator +
                                   Str(kTitleLevel, {FormatArgument(main.MonsterLev)}));
        SetShown(soulMarker, main.GetIsSouldMainPet());
        if (main.IsBloodSould || main.GetIsSouldMainPet() || main.TestSpecialFlag2(1))
        {
            // The special flag opens the first panel but keeps the second one shut, whichever of
            // the other conditions hold. The text gives the blood needed once a sub pet is set,
            // and the current blood before that.
            SetShown(bloodPanel1, true);
            SetShown(bloodPanel2, !main.TestSpecialFlag2(1));
            SetPartText(bloodText, subPet ? Pets().GetBloodNeedString(&main, checkState)
                                          : Pets().GetCurBloodString(&main, checkState));
        }
        const int64_t q = main.QualityLev;
        SetPartText(qualityText, Str(kQuality, {FormatArgument(main.QualityLev)}));
        if (checkState == Merge::kGodSoulMerge)
        {
            if (subPet)
            {
                SetShown(resultPanel1, true);
                SetShown(resultPanel2, true);
                // The sum is formed in 64 bits so that adding the two cannot wrap. With a merge
                // figure of 8 and 2 added times the limit is 10: a MonsterReborTimes of 9 shows 6,
                // and 10 shows 5.
                const int64_t limit = static_cast<int64_t>(Game().GetGameData().GetMergeInfo(main.TypeId())) +
                                      static_cast<int64_t>(main.MonsterAddReborTimes);
                SetPartText(resultText,
                            Str(kLuckRangeText,
                                {FormatArgument(static_cast<int64_t>(main.MonsterReborTimes) < limit ? 6 : 5)}));
            }
            SetPartText(godRankText, Str(kGodRank, {FormatArgument(main.GodRankSoul),
                                                    FormatArgument(main.CurrentNeedGodRankSoul())}));
        }
        else if (Pets().m_MonsterMergeData.kind != 0 && subPet)
        {
            // A kind of 0 counts as no result yet, so the range stays blank until data for the
            // pair is there.
            const GameLogic::MonsterMergeData& data = Pets().m_MonsterMergeData;
            SetShown(resultPanel1, true);
            // Figures are shown relative to the main pet's quality, in signed 64 bits so that a
            // lower one turns negative instead of wrapping. For quality 1500 with numbers[2] at
            // 1560 and fifth at 1520, luck shows 60, and no luck shows 20 and 60.
            const int64_t high = static_cast<int64_t>(data.numbers[2]) - q;
            const int64_t low = static_cast<int64_t>(data.fifth) - q;
            if (UseLuck())
                SetPartText(resultText, Str(kLuckRangeText, {FormatArgument(high)}));
            else
                SetPartText(resultText, Str(kRangeText, {FormatArgument(low), FormatArgument(high)}));
        }
        if (subPet)
            SetPartText(subQualityText, Str(kSubQuality, {FormatArgument(subPet->QualityLev)}));
    }
    SetPartText(tokenMoneyText, Str(kTokenMoney, {FormatArgument(PetHero().m_TokenMoney)}));
    SetPartText(eMoneyText, Str(kEMoney, {FormatArgument(PetHero().m_EMoney)}));
    int first = 0, second = 0;
    // The two counts go unused here; what matters is the return value and that the call refills
    // the id lists the batch buttons send. At most one button is shown, and the second appears
    // once the first list is empty.
    const int batch = ProcessBatchEvo(first, second);
    SetShown(evoBatchButton, batch == 1);
    SetShown(evo2BatchButton, batch == 2);
    // This can enable the button with just a main pet; BtnDisillusionTavrel still does nothing
    // until there is a sub pet too.
    if (mainPet)
        SetInteractable(mergeButton, Pets().IsBloodValid(mainPet.get(), checkState));
}

void MonsterMergeDlg::FlushPackage()
{
    FitSquareCells(LivePart<OrvaneEngine::UI::GridLayoutGroup>(grid), PartRect(scrollView));
    HideCells(cells);
    ItemContainer* pets = PetPackage();
    if (pets == nullptr)
        return;
    pets->Sort();
    // The extra cell is for the blood soul that PetAt puts first: a package of size 10 holding 8
    // pets gives 10 cells, or 11 with a blood soul. An overfull package makes the grid grow
    // instead of losing pets.
    const int32_t count = std::max(pets->ContainerSize, pets->GetItemAmount()) + (PetHero().GetBloodSoul() ? 1 : 0);
    for (int32_t i = 0; i < count; ++i)
    {
        PetItemGrid* cell = CellAt<PetItemGrid>(cells, static_cast<size_t>(i), cellPrefab, grid);
        if (cell == nullptr)
            break;
        const std::shared_ptr<GameLogic::Item> pet = PetAt(i);
        if (!pet)
        {
            // Cells are reused between redraws, so the marks of an earlier pet are taken off an
            // empty one.
            cell->set_m_bMainItem(false);
            cell->set_m_bSubItem(false);
            cell->FlushNone();
            continue;
        }
        // Pets are compared by object, not by id, and the marks are set before FlushItem draws the
        // cell.
        cell->set_m_bMainItem(pet == mainPet);
        cell->set_m_bSubItem(pet == subPet);
        cell->FlushItem(pet, i,
                        PetItemGrid::PetItemCallBack([this](int index, PetItemGrid::ePetItemEvenType event)
                                                     { ChildCallBack(index, event); }),
                        flushState, this);
    }
}

// Sorts the package's pets into two id lists by the last digit of GetResisterBeforeTypeID: 0 needs
// level 20, 1 needs level 40 and a card, and both need life left. A pet with digit 1 at level 35
// goes into neither. The return value prefers the first list: 3 and 2 entries give 1, 0 and 2 give
// 2, and two empty lists give 0.
int MonsterMergeDlg::ProcessBatchEvo(int& count1, int& count2)
{
    evoBatchIds.clear();
    evo2BatchIds.clear();
    count1 = 0;
    count2 = 0;
    if (ItemContainer* pets = PetPackage())
        for (const auto& pet : pets->Items())
        {
            if (!pet)
                continue;
            const uint32_t t = pet->GetResisterBeforeTypeID() % 10;
            if (t == 0 && pet->MonsterLev >= 20 && pet->MonsterLife > 0)
            {
                evoBatchIds.push_back(pet->Id());
                ++count1;
            }
            else if (t == 1 && pet->MonsterLev >= 40 && pet->MonsterLife > 0 && pet->MonsterCard != 0)
            {
                evo2BatchIds.push_back(pet->Id());
                ++count2;
            }
        }
    return count1 > 0 ? 1 : (count2 > 0 ? 2 : 0);
}

// Takes the ids out of the member before sending, so a second press sends nothing until FlushInfo
// has rebuilt the list, and a rebuild during the loop cannot disturb it.
void MonsterMergeDlg::BtnEvoBatch()
{
    const std::vector<uint32_t> ids = std::move(evoBatchIds);
    evoBatchIds.clear();
    for (uint32_t id : ids)
        MsgItem::EvoluveTavrel(id, 1);
}

void MonsterMergeDlg::BtnEvo2Batch()
{
    const std::vector<uint32_t> ids = std::move(evo2BatchIds);
    evo2BatchIds.clear();
    for (uint32_t id : ids)
        MsgItem::EvoluveTavrel(id, 2);
}

void MonsterMergeDlg::BtnDisillusionTavrel()
{
    if (!mainPet || !subPet)
        return;
    // The text takes the sub pet's name first and the main pet's second.
    Confirm(Str(kAskMerge, {FormatArgument(subPet->GetMonsterName()), FormatArgument(mainPet->GetMonsterName())}),
            [this](CommonDlg::EnumCommonDlgResult r) { OnDisillusionTavrel(r); });
}

// The pets are tested again because a notice may have reset the window while the question was
// open. Nothing changes locally after the request; FlushNetwork starts the window over when an
// outcome notice comes.
void MonsterMergeDlg::OnDisillusionTavrel(CommonDlg::EnumCommonDlgResult result)
{
    if (result != CommonDlg::EnumCommonDlgResult::Ok || !mainPet || !subPet)
        return;
    const int blood = mainPet->IsBloodSould ? 1 : 0;
    if (checkState == Merge::kGodSoulMerge)
        MsgAction::BeastTavrel(mainPet->Id(), subPet->Id(), blood);
    else
        MsgAction::DisillusionTavrel(mainPet->Id(), subPet->Id(), checkState == Merge::kGodMerge, UseLuck(), blood);
}

// The query clears the old data first, so the redraw does not keep figures that belong to the
// other luck setting.
void MonsterMergeDlg::LuckItemFunction()
{
    QueryMergeResult();
    FlushInfo();
}

// Kinds 0 and 6 redraw, 1 completes the main pet, 2 continues a crystal feeding, 3 to 5 report an
// outcome and start over, and 7 starts over without a message. Other kinds are ignored.
void MonsterMergeDlg::FlushNetwork(::MonsterMergeDlg::NoticeInfo notice)
{
    if (!IsActiveWindow(this))
        return;
    switch (notice.kind)
    {
    case 0:
        FlushInfo();
        FlushPackage();
        break;
    case 1:
        conditionsReady = true;
        FlushMainInfo();
        break;
    case 2:
    {
        // The crystal continuation: another step while the server's counter is below ten,
        // bounded here as well.
        ItemContainer* pets = PetPackage();
        ItemContainer* bag = Backpack();
        const std::shared_ptr<GameLogic::Item> pet = pets != nullptr ? pets->GetItemById(feedPetId) : nullptr;
        if (Pets().m_idFeedingTimes < kFeedTimesLimit && crystalResends < kMaxCrystalResends)
        {
            // If the pet or the crystal is gone, the steps end here without a message.
            if (!pet || bag == nullptr || !bag->GetItemById(feedItemId))
                return;
            // Counted up here and set back in OnFeed, so the local bound applies to one feeding at
            // a time.
            ++crystalResends;
            MsgItem::FeedTvrByCrystal(feedPetId, feedItemId, false);
            return;
        }
        ZQ::ShowOk(30069, {FormatArgument(pet ? pet->GetMonsterName() : std::string())});
        break;
    }
    case 3:
        // The text is picked before InitInfo, because InitInfo restarts the luck switch and
        // UseLuck would then answer for the next merge. A value of 0 or less has its own text; a
        // positive one depends on luck.
        ZQ::ADD_MSG(notice.value <= 0 ? 30129 : (UseLuck() ? 30128 : 30127));
        InitInfo();
        break;
    case 4:
        ZQ::ADD_MSG(notice.value <= 0 ? 30132 : (UseLuck() ? 30131 : 30130));
        InitInfo();
        break;
    case 5:
        ZQ::ADD_MSG(30133);
        InitInfo();
        break;
    case 6:
        FlushInfo();
        break;
    case 7:
        InitInfo();
        break;
    default:
        break;
    }
}

void MonsterMergeDlg::ShowTip(const std::shared_ptr<GameLogic::Item>& pet)
{
    CloseTip();
    ZQ::OpenTip(pet);
}

void MonsterMergeDlg::CloseTip()
{
    if (auto* tip = LivePart<PetTip>(petTip))
        tip->OnClose();
}

// ---- Feeding ----

void MonsterMergeDlg::Expcrystal(const std::shared_ptr<GameLogic::Item>& pet)
{
    // Looks for food for a pet that a check turned down. At 10 feeds or more just the special ball
    // or its gift is tried; below that a crystal comes first, then a ball, then money. The
    // searches open their own confirmation, so the messages here are for finding nothing.
    if (!pet || !Pets().IsCanFeedMonster(pet.get()))
        return;
    feedPetId = pet->Id();
    if (pet->MonsterFeedTimes >= kFeedTimesLimit)
    {
        if (!CheckSpecialExball())
            ZQ::ShowOk(30063, {FormatArgument(static_cast<int>(kFeedTimesLimit))});
        return;
    }
    if (!CheckExpcrystal() && !CheckExpball())
        ZQ::ShowOk(30064);
}

// Takes the first special ball with at least 1000000 in Data, even if a gift lies before it in the
// bag. A gift is the fallback, and the last one found is used.
bool MonsterMergeDlg::CheckSpecialExball()
{
    feedItemId = 0;
    ItemContainer* bag = Backpack();
    uint32_t gift = 0;
    if (bag != nullptr)
        for (const auto& item : bag->Items())
        {
            if (!item)
                continue;
            if (item->IsSpecialExpBall() && item->Data >= kSpecialBallLeast)
            {
                feedItemId = item->Id();
                ShowConfirm(FeedType::SpecialExpBall);
                return true;
            }
            if (item->IsSpecialExpBallGift())
                gift = item->Id();
        }
    if (gift == 0)
        return false;
    feedItemId = gift;
    ShowConfirm(FeedType::SpecialExpBallGift);
    return true;
}

// Searches like CheckSpecialExball, but for crystals. Full ones and those with 0 in Data are
// passed over.
bool MonsterMergeDlg::CheckExpcrystal()
{
    feedItemId = 0;
    ItemContainer* bag = Backpack();
    uint32_t gift = 0;
    if (bag != nullptr)
        for (const auto& item : bag->Items())
        {
            if (!item)
                continue;
            const bool usable = item->IsExpCrystal() && !item->IsFullExpCrystal() && item->Data != 0;
            if (usable)
            {
                feedItemId = item->Id();
                ShowConfirm(FeedType::ExpCrystal);
                return true;
            }
            if (item->IsExpCrystalGift())
                gift = item->Id();
        }
    if (gift == 0)
        return false;
    feedItemId = gift;
    ShowConfirm(FeedType::ExpCrystalGift);
    return true;
}

bool MonsterMergeDlg::CheckExpball()
{
    feedItemId = 0;
    ItemContainer* bag = Backpack();
    uint32_t gift = 0;
    if (bag != nullptr)
        for (const auto& item : bag->Items())
        {
            if (!item)
                continue;
            // Special balls are left out even when full; CheckSpecialExball handles those.
            if (item->IsFullExpBall() && !item->IsSpecialExpBall())
            {
                feedItemId = item->Id();
                ShowConfirm(FeedType::ExpBall);
                return true;
            }
            if (item->IsExpBallGift())
                gift = item->Id();
        }
    if (gift != 0)
    {
        feedItemId = gift;
        ShowConfirm(FeedType::ExpBallGift);
        return true;
    }
    // Money comes last and uses no item, so feedItemId stays 0. One currency must reach 20 by
    // itself: 15 of each is not enough.
    if (PetHero().m_EMoney >= kFeedMoneyLeast || PetHero().m_TokenMoney >= kFeedMoneyLeast)
    {
        ShowConfirm(FeedType::Emoney);
        return true;
    }
    return false;
}

// Records the type for OnFeed and asks the player, naming the pet and, unless money is used, the
// item. If either can no longer be found, no question appears.
void MonsterMergeDlg::ShowConfirm(FeedType type)
{
    ZQ::CloseOk();
    feedType = type;
    ItemContainer* pets = PetPackage();
    const std::shared_ptr<GameLogic::Item> pet = pets != nullptr ? pets->GetItemById(feedPetId) : nullptr;
    if (!pet)
        return;
    std::string text;
    if (type == FeedType::Emoney)
        text = Str(30068, {FormatArgument(pet->GetMonsterName())});
    else
    {
        ItemContainer* bag = Backpack();
        const std::shared_ptr<GameLogic::Item> item = bag != nullptr ? bag->GetItemById(feedItemId) : nullptr;
        if (!item)
            return;
        text = Str(30065,
                   {FormatArgument(item->Row().szName.value_or(std::string())), FormatArgument(pet->GetMonsterName())});
    }
    Confirm(text, [this](CommonDlg::EnumCommonDlgResult r) { OnFeed(r); });
}

// Works from feedType, feedPetId and feedItemId as they stand when the answer comes, so they must
// keep their values while the question is open. The two balls share one request, and so do the
// three gifts.
void MonsterMergeDlg::OnFeed(CommonDlg::EnumCommonDlgResult result)
{
    if (result != CommonDlg::EnumCommonDlgResult::Ok)
        return;
    switch (feedType)
    {
    case FeedType::SpecialExpBall:
    case FeedType::ExpBall:
        MsgItem::FeedTvrByExpBall(feedPetId, feedItemId);
        break;
    case FeedType::SpecialExpBallGift:
    case FeedType::ExpCrystalGift:
    case FeedType::ExpBallGift:
        MsgItem::FeedTvrByGift(feedPetId, feedItemId);
        break;
    case FeedType::ExpCrystal:
        // A new feeding gets its full number of further steps. This first one is sent with true,
        // the ones from FlushNetwork with false.
        crystalResends = 0;
        MsgItem::FeedTvrByCrystal(feedPetId, feedItemId, true);
        break;
    case FeedType::Emoney:
        MsgItem::FeedTvrByEmoney(feedPetId, kFeedMoneyAmount);
        break;
    case FeedType::SoulItem:
        // The main pet may have been cleared while the question was open; the soul is then not
        // fed.
        if (mainPet)
            MsgItem::CreateForUseItem(feedItemId, 0, 4, 0, 0);
        break;
    case FeedType::SoulEmoney:
        if (mainPet)
            MsgAction2::FeedSoulByEmoney(mainPet->GetIsSouldMainPet() ? 1 : 0, feedPetId);
        break;
    }
}

// Feeds the main pet's soul: it checks the hero's level and the room left, looks for the fitting
// soul item in the bag, and otherwise offers to pay that item's price. Both ways end in OnFeed
// through the same confirmation. A pet that is both a soul main pet and a blood soul is handled as
// the former.
void MonsterMergeDlg::BtnPetEatSoul()
{
    if (!mainPet || (!mainPet->GetIsSouldMainPet() && !mainPet->IsBloodSould))
        return;
    if (HeroLevel() < kSoulFeedLevel)
    {
        ZQ::ADD_MSG(30651);
        return;
    }
    const bool soulMain = mainPet->GetIsSouldMainPet();
    uint32_t soulItemType = 0;
    int prompt = 0;
    if (soulMain)
    {
        if (mainPet->GetEuAttSoulValue() >= kSoulMainFull)
        {
            ZQ::ADD_MSG(30601);
            return;
        }
        soulItemType = kMainSoulItem;
        prompt = 30602;
    }
    else
    {
        struct Row
        {
            uint32_t profession, item;
            int prompt, full;
        };
        // A row ties a profession to its soul item, the question text and the text for a full
        // soul. A profession without a row leaves soulItemType at 0, and the method later ends
        // without a message.
        static constexpr Row kRows[] = {
            {50, 746006, 30606, 30603}, {60, 748389, 30607, 30604}, {70, 749993, 30608, 30605}};
        const uint32_t profession = HeroProfession();
        // Food has to fit whole: with a maximum of 30000, a soul value of 24000 passes because
        // 30000 is not above it, and 24001 is refused.
        for (const Row& row : kRows)
            if (row.profession == profession)
            {
                // 64-bit: a soul value near the top of its range must not wrap past the maximum.
                if (static_cast<int64_t>(PetHero().SoulValue()) + kSoulItemValue >
                    static_cast<int64_t>(PetHero().MaxSoulValue()))
                {
                    ZQ::ADD_MSG(row.full);
                    return;
                }
                soulItemType = row.item;
                prompt = row.prompt;
            }
    }
    // Doubles as the found flag: if it is still 0 after the search, the bag has no matching item
    // and money is tried.
    feedItemId = 0;
    feedPetId = mainPet->Id();
    std::string text;
    if (soulItemType != 0)
        if (ItemContainer* bag = Backpack())
            for (const auto& item : bag->Items())
                if (item && item->TypeId() == soulItemType)
                {
                    feedItemId = item->Id();
                    feedType = FeedType::SoulItem;
                    text = Str(prompt, {FormatArgument(item->Row().szName.value_or(std::string())),
                                        FormatArgument(mainPet->GetMonsterName())});
                    break;
                }
    if (feedItemId == 0)
    {
        const DataConfig::ItemType* row = soulItemType != 0 ? ZQ::GetItemInfoByTypeId(soulItemType) : nullptr;
        if (row == nullptr)
            return;
        const uint32_t price = row->uEPrice;
        const std::string name = row->szName.value_or(std::string());
        // One currency must cover the price by itself: at a price of 100, holding 60 of each is
        // refused.
        if (PetHero().m_EMoney < price && PetHero().m_TokenMoney < price)
        {
            ZQ::ADD_MSG(30609, {name});
            return;
        }
        // Picks between two texts by whether token money covers the price. At a price of 100 with
        // 50 token money and 200 e-money this is true, so 30611 or 30613 is used.
        const bool tokenShort = PetHero().m_TokenMoney < price;
        if (mainPet->IsBloodSould && !soulMain)
            text = Str(tokenShort ? 30611 : 30610, {FormatArgument(price), FormatArgument(name)});
        else
            text = Str(tokenShort ? 30613 : 30612,
                       {FormatArgument(price), FormatArgument(name), FormatArgument(mainPet->GetMonsterName())});
        feedType = FeedType::SoulEmoney;
    }
    Confirm(text, [this](CommonDlg::EnumCommonDlgResult r) { OnFeed(r); });
}

MonoClass* MonsterMergeDlg::Register(MonoImage* image)
{
    // Methods listed here can be reached by name from managed code. FlushNetwork and the answer
    // handlers are bound in C++ and need no entry.
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "MonsterMergeDlg");
    builder.Parent(GUIBaseWindow::ClassIn(image))
        .CppType<MonsterMergeDlg>()
        .Method<&MonsterMergeDlg::Awake>("Awake")
        .Method<&MonsterMergeDlg::OnDestroy>("OnDestroy")
        .Method<&MonsterMergeDlg::CheckMain>("CheckMain")
        .Method<&MonsterMergeDlg::CheckGod>("CheckGod")
        .Method<&MonsterMergeDlg::CheckPet>("CheckPet")
        .Method<&MonsterMergeDlg::InitInfo>("InitInfo")
        .Method<&MonsterMergeDlg::FlushMainInfo>("FlushMainInfo")
        .Method<&MonsterMergeDlg::BtnDisillusionTavrel>("BtnDisillusionTavrel")
        .Method<&MonsterMergeDlg::BtnEvoBatch>("BtnEvoBatch")
        .Method<&MonsterMergeDlg::BtnEvo2Batch>("BtnEvo2Batch")
        .Method<&MonsterMergeDlg::BtnPetEatSoul>("BtnPetEatSoul");
    OrvaneEngine::UI::StoredFields fields(builder);
#define ORVANE_MERGE_PART(name) fields.Engine(#name, "Component", ORVANE_SCRIPT_FIELD_OFFSET(MonsterMergeDlg, name))
    ORVANE_MERGE_PART(mainToggle);
    ORVANE_MERGE_PART(godToggle);
    ORVANE_MERGE_PART(petToggle);
    ORVANE_MERGE_PART(mainSlot);
    ORVANE_MERGE_PART(mainFrame);
    ORVANE_MERGE_PART(subSlot);
    ORVANE_MERGE_PART(subFrame);
    ORVANE_MERGE_PART(badge1);
    ORVANE_MERGE_PART(badge2);
    ORVANE_MERGE_PART(badge3);
    ORVANE_MERGE_PART(badge4);
    ORVANE_MERGE_PART(badge5);
    ORVANE_MERGE_PART(soulMarker);
    ORVANE_MERGE_PART(subHint1);
    ORVANE_MERGE_PART(subHint2);
    ORVANE_MERGE_PART(subHint3);
    ORVANE_MERGE_PART(bloodPanel1);
    ORVANE_MERGE_PART(bloodPanel2);
    ORVANE_MERGE_PART(resultPanel1);
    ORVANE_MERGE_PART(resultPanel2);
    ORVANE_MERGE_PART(evoBatchButton);
    ORVANE_MERGE_PART(evo2BatchButton);
    ORVANE_MERGE_PART(mergeButton);
    ORVANE_MERGE_PART(scrollView);
    ORVANE_MERGE_PART(petTip);
    ORVANE_MERGE_PART(luckItem);
#undef ORVANE_MERGE_PART
    // These two are registered as image loaders, the type the dialog gets from PartIcon to set a
    // pet's picture.
    fields.Class("mainPicture", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(MonsterMergeDlg, mainPicture));
    fields.Class("subPicture", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(MonsterMergeDlg, subPicture));
    fields.Class("grid", UIClass("GridLayoutGroup"), ORVANE_SCRIPT_FIELD_OFFSET(MonsterMergeDlg, grid));
#define ORVANE_MERGE_TEXT(name) fields.Class(#name, UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(MonsterMergeDlg, name))
    ORVANE_MERGE_TEXT(titleText);
    ORVANE_MERGE_TEXT(bloodText);
    ORVANE_MERGE_TEXT(qualityText);
    ORVANE_MERGE_TEXT(subQualityText);
    ORVANE_MERGE_TEXT(godRankText);
    ORVANE_MERGE_TEXT(resultText);
    ORVANE_MERGE_TEXT(eMoneyText);
    ORVANE_MERGE_TEXT(tokenMoneyText);
#undef ORVANE_MERGE_TEXT
    return builder;
}
} // namespace VqGUI::Monster
