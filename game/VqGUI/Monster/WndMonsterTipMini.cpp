/*
 * Drives two small pet panels: the compact pet summary and the hint tip of the merge dialog. The
 * summary remembers the pet it was filled with, so that ShowDetail can open the full tip for it,
 * and marks its size as stale for Update to settle later. The hint tip takes its text from PetMgr
 * in Flush and is then positioned by OnShow, which measures that text through GetWidth. Flush
 * therefore has to come before OnShow when the tip opens to the left.
 */
#include "game/VqGUI/Monster/WndMonsterTipMini.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/TipText.h"
#include "game/VqGUI/Monster/CreatureTexts.h"
#include "game/VqGUI/Monster/WndMonsterMarks.h"
#include "game/VqGUI/Monster/WndMonsterTipSections.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/RectOffset.h"
#include "scripting-api/UI/HorizontalOrVerticalLayoutGroup.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/LayoutUtility.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;
using OrvaneEngine::FormatArgument;

// ---- Mini tip ----

bool WndMonsterTipMini::CheckIsRebornOrEvolve(const std::shared_ptr<GameLogic::Item>& pet)
{
    return IsRebornOrEvolved(pet.get());
}

void WndMonsterTipMini::FlushItem(const std::shared_ptr<GameLogic::Item>& pet)
{
    // Set on each fill, even an empty one, so that the next Update measures again.
    sizeDirty = true;
    if (!pet)
    {
        // Dropping the pet releases this panel's share of it and turns ShowDetail into a no-op
        // until the next fill.
        item = nullptr;
        SetOwnShown(this, false);
        return;
    }
    item = pet;
    SetOwnShown(this, true);
    if (auto* detail = LivePart<TipSection>(info))
    {
        // The section is opened before it is filled, and closed for a pet that is neither reborn
        // nor evolved, so attributes of an earlier pet do not stay visible.
        if (CheckIsRebornOrEvolve(pet))
        {
            detail->OnShow();
            detail->FlushItem(pet);
        }
        else
            detail->OnClose();
    }
    FlushDefault(pet);
}

void WndMonsterTipMini::FlushDefault(const std::shared_ptr<GameLogic::Item>& pet)
{
    if (!pet)
        return;
    // Package type 1 selects the pet picture and shows the two pet parts. Any other type takes the
    // item picture and hides them, while the marks and texts below are still filled.
    const bool isPet = pet->GetPackageType() == 1;
    if (GameLogic::ImageLoading* loader = PartIcon(picture))
    {
        if (isPet)
            loader->SetPetImage(pet->TypeId());
        else
            loader->SetItemImage(pet->TypeId());
    }
    SetShown(petPanel, isPet);
    SetShown(petObject, isPet);
    FlushCreatureMarks(element, marks, pet);
    SetPartText(nameText, CreatureName(*pet));
    SetPartText(levelText, CreatureLevel(*pet));
    SetPartText(lifeText, CreatureLife(*pet));
    SetPartText(typeNameText, CreatureSpecies(*pet));
    SetPartText(fidelityText, CreatureLoyalty(*pet));
    // The bare number is shown here, whereas the large tip wraps it in text 30289; card 0 gives an
    // empty text in both.
    SetPartText(cardText, pet->MonsterCard != 0 ? std::to_string(pet->MonsterCard) : std::string());
    SetPartText(qualityText, ValidUtf8(pet->GetMonsterQualityLevName()));
}

void WndMonsterTipMini::FlushSize()
{
    const OrvaneEngine::RectTransformRef laidOut = PartRect(content);
    const OrvaneEngine::RectTransformRef backdrop = PartRect(background);
    if (!laidOut || !backdrop)
        return;
    // The content's height is what its layout wants for the texts of this fill.
    OrvaneEngine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(laidOut);
    // The content's vertical offset is added to its preferred height, because a position below its
    // anchor is negative: 300 preferred at y = -20 gives 320, so the backdrop also covers the gap
    // above the content.
    const float h = OrvaneEngine::UI::LayoutUtility::GetPreferredHeight(laidOut) - laidOut.get_anchoredPosition().y;
    // The width is written back unchanged; just the height follows the content.
    backdrop.set_sizeDelta(OrvaneEngine::Vector2(backdrop.get_sizeDelta().x, h));
}

void WndMonsterTipMini::ShowDetail()
{
    if (item)
        ZQ::OpenTip(item);
}

void WndMonsterTipMini::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (IsOwnShown(this))
        SetOwnShown(this, false);
}

void WndMonsterTipMini::OnClose()
{
    SetOwnShown(this, false);
}

void WndMonsterTipMini::Update()
{
    // Without a new fill the update stops here, which keeps the forced layout rebuild out of
    // ordinary frames.
    if (!sizeDirty)
        return;
    // Once after each fill, when the texts are in: the backdrop follows the content.
    FlushSize();
    // The flag is cleared even when FlushSize returned early for a missing part, so there is no
    // retry until the next fill.
    sizeDirty = false;
}

MonoClass* WndMonsterTipMini::Register(MonoImage* image)
{
    using T = WndMonsterTipMini;
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "WndMonsterTipMini");
    // Update must stay bound under this name, since the backdrop is fitted from there and not from
    // FlushItem.
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<T>()
        .Method<&T::Update>("Update")
        .Method<&T::ShowDetail>("ShowDetail")
        .Method<&T::OnClose>("OnClose");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("info", mono_orvane_class_for_cpp_type(typeid(WndMonsterTipInfo)),
                 ORVANE_SCRIPT_FIELD_OFFSET(T, info));
    fields.Class("element", mono_orvane_class_for_cpp_type(typeid(WndXiangxing)),
                 ORVANE_SCRIPT_FIELD_OFFSET(T, element));
    fields.Class("marks", mono_orvane_class_for_cpp_type(typeid(WndMonsterIco)), ORVANE_SCRIPT_FIELD_OFFSET(T, marks));
    fields.Class("picture", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(T, picture));
    fields.Engine("petPanel", "Component", ORVANE_SCRIPT_FIELD_OFFSET(T, petPanel));
    fields.Engine("petObject", "Component", ORVANE_SCRIPT_FIELD_OFFSET(T, petObject));
    for (const auto& [name, offset] : std::initializer_list<std::pair<const char*, int>>{
             {"nameText", ORVANE_SCRIPT_FIELD_OFFSET(T, nameText)},
             {"levelText", ORVANE_SCRIPT_FIELD_OFFSET(T, levelText)},
             {"lifeText", ORVANE_SCRIPT_FIELD_OFFSET(T, lifeText)},
             {"typeNameText", ORVANE_SCRIPT_FIELD_OFFSET(T, typeNameText)},
             {"fidelityText", ORVANE_SCRIPT_FIELD_OFFSET(T, fidelityText)},
             {"cardText", ORVANE_SCRIPT_FIELD_OFFSET(T, cardText)},
             {"qualityText", ORVANE_SCRIPT_FIELD_OFFSET(T, qualityText)}})
        fields.Class(name, UITextClass(), offset);
    fields.Engine("content", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(T, content));
    fields.Engine("background", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(T, background));
    return builder;
}

// ---- Merge tip ----

void PetTip::Awake()
{
    // A layout group that is already set is kept. Otherwise it is taken from the panel's own
    // object; with no panel, layout stays as it was and GetWidth counts the text alone.
    if (LivePart<OrvaneEngine::UI::VerticalLayoutGroup>(layout) != nullptr)
        return;
    if (const OrvaneEngine::GameObjectRef go = PartObject(panel))
        layout = go.GetComponent<OrvaneEngine::UI::VerticalLayoutGroup>().GetWrapper();
}

void PetTip::Flush(const std::shared_ptr<GameLogic::Item>& pet, bool isMain,
                   GameLogic::MonsterMergeDlg::eCheckState state, const std::shared_ptr<GameLogic::Item>& other)
{
    // The wording depends on the pet, on whether it is the main one, on the check state and on the
    // other pet. An empty pointer is passed on to GetTips as null.
    GameLogic::PetMgr& pets = Singleton<GameLogic::GameManager>::Instance()->GetPetMgr();
    SetPartText(text, ValidUtf8(pets.GetTips(pet.get(), isMain, state, other.get())));
}

float PetTip::GetWidth()
{
    // The width is computed from the text's preferred width plus the left and right padding, not
    // read from the panel's rectangle: a text of 120 with paddings of 10 and 10 gives 140. A
    // missing label counts as 0, and so does missing padding.
    auto* label = LivePart<OrvaneEngine::UI::Text>(text);
    const float textWidth = label != nullptr ? label->get_preferredWidth() : 0.0f;
    auto* group = LivePart<OrvaneEngine::UI::VerticalLayoutGroup>(layout);
    if (group == nullptr)
        return textWidth;
    group->CalculateLayoutInputHorizontal();
    const ScriptRef<OrvaneEngine::RectOffset>& padding = group->get_padding();
    const float paddings = padding ? static_cast<float>(padding->get_left() + padding->get_right()) : 0.0f;
    return textWidth + paddings;
}

void PetTip::OnShow(const OrvaneEngine::Vector3& position, bool toLeft)
{
    // The panel is shown before its rectangle is looked up.
    SetShown(panel, true);
    const OrvaneEngine::RectTransformRef rect = PartRect(panel);
    if (!rect)
        return;
    // Opening to the left moves the panel by its whole width: at position x = 300 with a width of
    // 140 it is placed at x = 160. Opening to the right leaves x alone.
    const float x = toLeft ? -GetWidth() : 0.0f;
    // The panel is raised by its own height: y = 50 with a height of 80 gives 130.
    const float y = rect.get_rect().get_height();
    const OrvaneEngine::Vector3 local(position.x + x, position.y + y, position.z);
    // The position is in the panel parent's space; the panel is placed in world space.
    const OrvaneEngine::TransformRef parent = rect.get_parent();
    // Without a parent there is no space to convert from, so the computed position is used as the
    // world position directly.
    rect.set_position(parent ? parent.TransformPoint(local) : local);
}

void PetTip::OnClose()
{
    SetShown(panel, false);
}

MonoClass* PetTip::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "PetTip");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<PetTip>()
        .Method<&PetTip::Awake>("Awake")
        .Method<&PetTip::OnClose>("OnClose");
    // Only the text and the panel are registered as stored fields. The layout is not among them,
    // which is why Awake has to find it.
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("text", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(PetTip, text));
    fields.Engine("panel", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(PetTip, panel));
    return builder;
}
} // namespace VqGUI::Monster
