/*
 * Draws one pet cell of a scrolling grid and turns presses on it into reports to whoever filled
 * it. The fill methods share one base step that resets the cell, stores pet, position and
 * callback, and draws picture, stars and badges; the package fills then add a lifeless mask, while
 * the merge fill adds a main or sub label, a feed marker and a mask taken from the pet manager's
 * checks. Pointer handlers only feed the touch tracker; the per-frame update reads it and calls
 * the stored callback, so a cell without a callback stays silent.
 */
#include "game/VqGUI/Monster/PetItemGrid.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;
namespace Merge = GameLogic::MonsterMergeDlg;

// Hides every part that Register exposes, but leaves the stored pet, callback and flags alone. A
// part added to the cell belongs in this list too, or it would stay visible when the cell is
// reused.
void PetItemGrid::ClearImg()
{
    for (const ScriptRef<MonoObject>* part :
         {&selectedFrame, &normalFrame, &picture, &rankBadge, &starBackground, &starText, &labelBackground, &labelText,
          &unusableMask, &feedMarker, &soulBadge})
        SetShown(*part, false);
}

// An empty cell keeps its plain frame, whereas FillCommon given a null pet leaves even that
// hidden.
void PetItemGrid::FlushNone()
{
    ClearImg();
    SetShown(normalFrame, true);
}

void PetItemGrid::SetSelectState(bool selected)
{
    SetShown(selectedFrame, selected);
    SetShown(normalFrame, !selected);
}

// Common first step of the fills. It does not reset m_bMainItem or m_bSubItem, so those survive a
// refill.
void PetItemGrid::FillCommon(const std::shared_ptr<GameLogic::Item>& pet, int position, PetItemCallBack report)
{
    ClearImg();
    index = position;
    callback = std::move(report);
    item = pet;
    unusable = false;
    labelled = false;
    if (!item)
        return;
    GameLogic::ImageLoading* loader = PartIcon(picture);
    if (ZQ::GetItemInfoByTypeId(item->TypeId()) != nullptr)
    {
        SetPartText(starText, ZQ::Format(ZQ::GET_STR(30110), {OrvaneEngine::FormatArgument(item->GetStarLev())}));
        SetShown(starBackground, true);
        SetShown(starText, true);
        SetShown(picture, true);
        SetShown(normalFrame, true);
        if (loader != nullptr)
        {
            if (item->GetPackageType() == 1)
                loader->SetPetImage(item->TypeId());
            else
                loader->SetItemImage(item->TypeId());
        }
    }
    else
    {
        // With no type record the raw type id stands in for the star text, and the picture and
        // frame stay hidden from ClearImg.
        SetPartText(starText, std::to_string(item->TypeId()));
        SetShown(starBackground, true);
        SetShown(starText, true);
        if (loader != nullptr)
            loader->SetNull();
    }
    SetShown(rankBadge, item->DynamicRank == 1);
    SetShown(soulBadge, item->GetIsSouldMainPet());
}

void PetItemGrid::FillPackage()
{
    SetShown(feedMarker, false);
    // The mask here means zero life; an empty cell gets none.
    SetShown(unusableMask, item && item->MonsterLife == 0);
}

void PetItemGrid::FlushItem(const std::shared_ptr<GameLogic::Item>& pet, int position, PetItemCallBack report,
                            int packageFlushState)
{
    // The same integer field also holds eMergeFlushState values from the merge overload, so the
    // number can only be read knowing which fill ran last.
    flushState = packageFlushState;
    owner = nullptr;
    FillCommon(pet, position, std::move(report));
    FillPackage();
}

void PetItemGrid::FlushItemNew(const std::shared_ptr<GameLogic::Item>& pet, int position, PetItemCallBack report)
{
    if (!pet)
    {
        // This path bypasses FillCommon, so index, callback and item are set by hand. The callback
        // is kept, but Update disallows taps while item is null.
        index = position;
        callback = std::move(report);
        item = nullptr;
        FlushNone();
        return;
    }
    FillCommon(pet, position, std::move(report));
    FillPackage();
}

void PetItemGrid::FlushItem(const std::shared_ptr<GameLogic::Item>& pet, int position, PetItemCallBack report,
                            eMergeFlushState state, PetMergeOwner* mergeOwner)
{
    flushState = static_cast<int>(state);
    owner = mergeOwner;
    FillCommon(pet, position, std::move(report));
    if (!item)
        return;
    // Both flags must be set before this call, since the label is chosen here. If both are set,
    // the main label wins.
    if (m_bMainItem || m_bSubItem)
    {
        SetShown(selectedFrame, true);
        SetShown(labelBackground, true);
        SetShown(labelText, true);
        SetPartText(labelText, ZQ::GET_STR(m_bMainItem ? 30089 : 30090));
        labelled = true;
    }
    bool needsFeed = false;
    // Without an owner the cell is judged as an ordinary merge.
    const Merge::eCheckState kind = owner != nullptr ? owner->GetCheckState() : Merge::kMerge;
    const bool god = kind == Merge::kGodMerge;
    GameLogic::PetMgr& pets = Singleton<GameLogic::GameManager>::Instance()->GetPetMgr();
    switch (state)
    {
    case eMergeFlushState::NoMain:
        // God soul merging has its own check; the other kinds share CheckMainState, told apart
        // only by the god flag. needsFeed starts false and is left to the check to raise.
        unusable = kind == Merge::kGodSoulMerge ? !pets.CheckMainStateByGodSoul(item.get(), needsFeed, false)
                                                : !pets.CheckMainState(item.get(), needsFeed, false, god);
        break;
    case eMergeFlushState::MainChosen:
    case eMergeFlushState::SubChosen:
    {
        // A sub pet is judged against the chosen main pet, which is passed as null when there is
        // no owner or no choice yet.
        const std::shared_ptr<GameLogic::Item> main = owner != nullptr ? owner->GetMainPet() : nullptr;
        unusable = kind == Merge::kGodSoulMerge ? !pets.CheckSubStateByGodSoul(item.get(), main.get(), needsFeed, false)
                                                : !pets.CheckSubState(item.get(), main.get(), needsFeed, false, god);
        break;
    }
    default:
        unusable = false;
        needsFeed = false;
        break;
    }
    SetShown(feedMarker, needsFeed);
    // A labelled cell is never masked: a chosen main pet with unusable true still shows clearly,
    // though its feed marker can appear.
    SetShown(unusableMask, unusable && !labelled);
}

void PetItemGrid::OnPointerDown(OrvaneEngine::EventSystems::PointerEventData&)
{
    // Uses the same clock as Update, so the tracker compares like with like when it measures a
    // press.
    if (callback)
        touch.Down(Clock().TouchTime());
}

void PetItemGrid::OnPointerUp(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (callback)
        touch.Up();
}

void PetItemGrid::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (callback)
        touch.Tap();
}

void PetItemGrid::Update()
{
    if (!callback)
        return;
    // The merge dialog's main and sub pets, and an empty cell, are never tapped.
    const bool clickAllowed = item && !m_bMainItem && !m_bSubItem;
    touch.Update(Clock().TouchTime(), clickAllowed,
                 [this](TouchEvent event)
                 {
                     // The callback may refill this very cell and replace the member while it
                     // runs; the local copy keeps the running function alive.
                     const PetItemCallBack report = callback;
                     // The cast carries the number across unchanged, so TouchEvent and
                     // ePetItemEvenType must keep matching values.
                     if (report)
                         report(index, static_cast<ePetItemEvenType>(event));
                 });
}

// Binds Update by name and maps each part to its member offset. The picture and the two texts are
// registered with their specific classes, the remaining parts as plain Component.
MonoClass* PetItemGrid::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "PetItemGrid");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<PetItemGrid>()
        .Method<&PetItemGrid::Update>("Update");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("selectedFrame", "Component", ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, selectedFrame));
    fields.Engine("normalFrame", "Component", ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, normalFrame));
    fields.Class("picture", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, picture));
    fields.Engine("rankBadge", "Component", ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, rankBadge));
    fields.Engine("starBackground", "Component", ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, starBackground));
    fields.Class("starText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, starText));
    fields.Engine("labelBackground", "Component", ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, labelBackground));
    fields.Class("labelText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, labelText));
    fields.Engine("unusableMask", "Component", ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, unusableMask));
    fields.Engine("feedMarker", "Component", ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, feedMarker));
    fields.Engine("soulBadge", "Component", ORVANE_SCRIPT_FIELD_OFFSET(PetItemGrid, soulBadge));
    return builder;
}
} // namespace VqGUI::Monster
