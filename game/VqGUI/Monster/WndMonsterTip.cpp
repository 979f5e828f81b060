/*
 * Fills and sizes the large creature tip from one pet. FlushItem is the entry: it hides the tip
 * for a null pet, otherwise shows it, decides which sections apply, fills the common texts through
 * FlushDefault and ends with FlushSize. The pet is not kept, so a later change to it appears after
 * another FlushItem. Parts are looked up at each use, and a missing section or picture is skipped
 * without stopping the rest of the fill.
 */
#include "game/VqGUI/Monster/WndMonsterTip.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/ItemTipBase.h"
#include "game/VqGUI/Item/TipText.h"
#include "game/VqGUI/Monster/CreatureTexts.h"
#include "game/VqGUI/Monster/WndMonsterMarks.h"
#include "game/VqGUI/Monster/WndMonsterTipSections.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;
using OrvaneEngine::FormatArgument;

namespace
{
// Shows and fills the section, or hides it.
void ShowSection(const ScriptRef<MonoObject>& part, const std::shared_ptr<GameLogic::Item>& pet, bool shown)
{
    // The part is handled through the TipSection base, so one helper serves different section
    // types; a part that is not there is skipped.
    auto* section = LivePart<TipSection>(part);
    if (section == nullptr)
        return;
    if (!shown)
    {
        // A closed section is not refilled. Its old texts stay in it unseen until the next pet
        // that needs it.
        section->OnClose();
        return;
    }
    section->OnShow();
    section->FlushItem(pet);
}
} // namespace

bool WndMonsterTip::CheckIsRebornOrEvolve(const std::shared_ptr<GameLogic::Item>& pet)
{
    return IsRebornOrEvolved(pet.get());
}

bool WndMonsterTip::IsOpen() const
{
    // The cast is there because IsOwnShown is called from a const method; the state is just read
    // here.
    return IsOwnShown(const_cast<WndMonsterTip*>(this));
}

void WndMonsterTip::FlushItem(const std::shared_ptr<GameLogic::Item>& pet)
{
    if (!pet)
    {
        SetOwnShown(this, false);
        return;
    }
    SetOwnShown(this, true);
    // The current attributes appear for reborn or evolved pets and the god attributes for god
    // pets. The two tests are independent, so a pet can show both sections, one or neither.
    ShowSection(info, pet, CheckIsRebornOrEvolve(pet));
    ShowSection(godInfo, pet, pet->IsGodMonster);
    // The initial attributes and the talents are filled for each pet without touching their
    // visibility, so this method neither shows nor hides those two sections.
    if (auto* section = LivePart<TipSection>(initInfo))
        section->FlushItem(pet);
    if (auto* section = LivePart<TipSection>(skillInfo))
        section->FlushItem(pet);
    FlushDefault(pet);
    // Sizing comes last because the height depends on which sections are open and on the texts
    // just set; measured earlier, the backdrop would fit the previous pet.
    FlushSize();
}

void WndMonsterTip::FlushDefault(const std::shared_ptr<GameLogic::Item>& pet)
{
    if (!pet)
        return;
    if (GameLogic::ImageLoading* loader = PartIcon(picture))
        loader->SetPetImage(pet->TypeId());
    FlushCreatureMarks(element, marks, pet);
    SetPartText(nameText, CreatureName(*pet));
    SetPartText(levelText, CreatureLevel(*pet));
    // These pets show neither life nor loyalty. The texts are emptied instead of skipped,
    // otherwise the values of the pet shown before would remain.
    if (pet->IsBloodSould)
    {
        SetPartText(lifeText, std::string());
        SetPartText(loyaltyText, std::string());
    }
    else
    {
        SetPartText(lifeText, CreatureLife(*pet));
        SetPartText(loyaltyText, CreatureLoyalty(*pet));
    }
    SetPartText(speciesText, CreatureSpecies(*pet));
    SetPartText(qualityText, TipStr(30649, {FormatArgument(static_cast<int32_t>(pet->QualityLev))}));
    // Card 0 means an empty text; any other card number is put into text 30289.
    SetPartText(cardText, pet->MonsterCard != 0 ? TipStr(30289, {FormatArgument(pet->MonsterCard)}) : std::string());
    SetPartText(qualityLevelText, ValidUtf8(pet->GetMonsterQualityLevName()));
}

void WndMonsterTip::FlushSize()
{
    const OrvaneEngine::RectTransformRef laidOut = PartRect(content);
    const OrvaneEngine::RectTransformRef backdrop = PartRect(background);
    // Both the measured content and the backdrop are required, so with either one missing the
    // backdrop keeps its present size.
    if (!laidOut || !backdrop)
        return;
    const float h = LaidOutHeight(laidOut);
    PlaceBackdrop(backdrop, OwnRect(this), PartRect(anchor), h);
}

void WndMonsterTip::OnClose()
{
    SetOwnShown(this, false);
}

void WndMonsterTip::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (IsOpen())
        SetOwnShown(this, false);
}

MonoClass* WndMonsterTip::Register(MonoImage* image)
{
    using T = WndMonsterTip;
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "WndMonsterTip");
    // OnClose is the one method bound by name here; the tap arrives through the
    // IPointerClickHandler override instead.
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<T>()
        .Method<&T::OnClose>("OnClose");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("info", mono_orvane_class_for_cpp_type(typeid(WndMonsterTipInfo)),
                 ORVANE_SCRIPT_FIELD_OFFSET(T, info));
    fields.Class("godInfo", mono_orvane_class_for_cpp_type(typeid(WndMonsterTipGodInfo)),
                 ORVANE_SCRIPT_FIELD_OFFSET(T, godInfo));
    fields.Class("initInfo", mono_orvane_class_for_cpp_type(typeid(WndMonsterTipInitInfo)),
                 ORVANE_SCRIPT_FIELD_OFFSET(T, initInfo));
    fields.Class("skillInfo", mono_orvane_class_for_cpp_type(typeid(WndMonsterTipSkillInfo)),
                 ORVANE_SCRIPT_FIELD_OFFSET(T, skillInfo));
    fields.Class("element", mono_orvane_class_for_cpp_type(typeid(WndXiangxing)),
                 ORVANE_SCRIPT_FIELD_OFFSET(T, element));
    fields.Class("marks", mono_orvane_class_for_cpp_type(typeid(WndMonsterIco)), ORVANE_SCRIPT_FIELD_OFFSET(T, marks));
    // The eight texts share one class, so a table registers them. Each row must pair a name with
    // the offset of the same member, or a text would land in the wrong place.
    for (const auto& [name, offset] : std::initializer_list<std::pair<const char*, int>>{
             {"nameText", ORVANE_SCRIPT_FIELD_OFFSET(T, nameText)},
             {"levelText", ORVANE_SCRIPT_FIELD_OFFSET(T, levelText)},
             {"speciesText", ORVANE_SCRIPT_FIELD_OFFSET(T, speciesText)},
             {"lifeText", ORVANE_SCRIPT_FIELD_OFFSET(T, lifeText)},
             {"loyaltyText", ORVANE_SCRIPT_FIELD_OFFSET(T, loyaltyText)},
             {"cardText", ORVANE_SCRIPT_FIELD_OFFSET(T, cardText)},
             {"qualityLevelText", ORVANE_SCRIPT_FIELD_OFFSET(T, qualityLevelText)},
             {"qualityText", ORVANE_SCRIPT_FIELD_OFFSET(T, qualityText)}})
        fields.Class(name, UITextClass(), offset);
    fields.Class("picture", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(T, picture));
    fields.Engine("content", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(T, content));
    fields.Engine("background", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(T, background));
    fields.Engine("anchor", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(T, anchor));
    return builder;
}
} // namespace VqGUI::Monster
