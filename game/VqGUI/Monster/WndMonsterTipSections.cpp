/*
 * Fills the four sections of the creature tips: current attributes, god attributes, initial
 * attributes and talents. All share the TipSection base for showing and hiding, and each has its
 * own FlushItem that turns the pet's numbers into formatted texts or icons. Filling and visibility
 * are separate: FlushItem does not open a section, so the owning tip calls OnShow or OnClose where
 * that matters. A null pet leaves a section's contents untouched instead of clearing them.
 */
#include "game/VqGUI/Monster/WndMonsterTipSections.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/ItemTipBase.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;
using OrvaneEngine::FormatArgument;

namespace
{
// Registers a list of name and offset pairs as UI text fields. It suits sections made of texts
// alone; the talent section holds image loaders and registers its fields itself.
template<class T>
void TextFields(ManagedClassBuilder& builder, std::initializer_list<std::pair<const char*, int>> parts)
{
    OrvaneEngine::UI::StoredFields fields(builder);
    for (const auto& [name, offset] : parts)
        fields.Class(name, UITextClass(), offset);
}

// Does the registration steps the sections have in common: parent class, C++ type, and OnShow and
// OnClose bound by name. The builder is returned still open, so the caller can add its own fields
// and methods before handing it back as the class.
template<class T>
ManagedClassBuilder SectionBuilder(MonoImage* image, const char* name)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, name);
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .template CppType<T>()
        .template Method<&T::OnShow>("OnShow")
        .template Method<&T::OnClose>("OnClose");
    return builder;
}
} // namespace

void TipSection::OnShow()
{
    // The state is tested first, so showing a section that is already open changes nothing;
    // OnClose does the same the other way round.
    if (!IsOwnShown(this))
        SetOwnShown(this, true);
}

void TipSection::OnClose()
{
    if (IsOwnShown(this))
        SetOwnShown(this, false);
}

// ---- Current attributes ----

void WndMonsterTipInfo::FlushItem(const std::shared_ptr<GameLogic::Item>& pet)
{
    // The old texts stay on a null pet, so the caller has to hide the section or the tip itself.
    if (!pet)
        return;
    // Minimum and maximum attack go into one text, in that order; the magic attack below does the
    // same.
    SetPartText(attackText, TipStr(30292, {FormatArgument(pet->GetMinAttack()), FormatArgument(pet->GetMaxAttack())}));
    SetPartText(magicAttackText,
                TipStr(30293, {FormatArgument(pet->MonsterMagicMinAtk), FormatArgument(pet->GetMaxMagicAttack())}));
    SetPartText(defenceText, TipStr(30294, {FormatArgument(pet->GetDefense())}));
    SetPartText(magicDefenceText, TipStr(30295, {FormatArgument(pet->GetMagicDefence())}));
    SetPartText(luckText, TipStr(30296, {FormatArgument(pet->GetMonsterLuck())}));
    SetPartText(rebornText, TipStr(30297, {FormatArgument(pet->GetMonsterRebornTimes()),
                                           FormatArgument(pet->GetMaxRebornTimes())}));
    // Level 0 empties the text instead of printing a zero, which also removes the level of an
    // earlier pet. The next line follows the same rule.
    SetPartText(neiDanText, pet->NeiDanLev != 0 ? TipStr(30298, {FormatArgument(pet->NeiDanLev)}) : std::string());
    SetPartText(lianDanText, pet->LianDanLev != 0 ? TipStr(30299, {FormatArgument(pet->LianDanLev)}) : std::string());
}

MonoClass* WndMonsterTipInfo::Register(MonoImage* image)
{
    using T = WndMonsterTipInfo;
    ManagedClassBuilder builder = SectionBuilder<T>(image, "WndMonsterTipInfo");
    TextFields<T>(builder, {{"attackText", ORVANE_SCRIPT_FIELD_OFFSET(T, attackText)},
                            {"magicAttackText", ORVANE_SCRIPT_FIELD_OFFSET(T, magicAttackText)},
                            {"defenceText", ORVANE_SCRIPT_FIELD_OFFSET(T, defenceText)},
                            {"magicDefenceText", ORVANE_SCRIPT_FIELD_OFFSET(T, magicDefenceText)},
                            {"luckText", ORVANE_SCRIPT_FIELD_OFFSET(T, luckText)},
                            {"rebornText", ORVANE_SCRIPT_FIELD_OFFSET(T, rebornText)},
                            {"neiDanText", ORVANE_SCRIPT_FIELD_OFFSET(T, neiDanText)},
                            {"lianDanText", ORVANE_SCRIPT_FIELD_OFFSET(T, lianDanText)}});
    return builder;
}

// ---- God attributes ----

void WndMonsterTipGodInfo::FlushItem(const std::shared_ptr<GameLogic::Item>& pet)
{
    if (!pet)
        return;
    SetPartText(godLevelText, TipStr(30300, {FormatArgument(pet->GodMonsterLev)}));
    // Rank 0 has a text of its own, 30301, which takes no number; other ranks are put into 30302.
    SetPartText(godRankText, pet->GodRank != 0 ? TipStr(30302, {FormatArgument(pet->GodRank)}) : TipStr(30301));
    // The stored value is in hundredths. The cast to float comes before the division so that the
    // fraction survives: 250 gives 2.5, where an integer division would give 2.
    SetPartText(secKillText, TipStr(30303, {FormatArgument(static_cast<float>(pet->SecKill) / 100.0f)}));
    // Sagacity and wisdom are kept in thousandths, so 1500 is shown from the value 1.5.
    SetPartText(sagacityText, TipStr(30304, {FormatArgument(static_cast<float>(pet->Sagacity) / 1000.0f)}));
    SetPartText(wisdomText, TipStr(30305, {FormatArgument(static_cast<float>(pet->Wisdom) / 1000.0f)}));
    // With a non-zero soul value the text gets that value and 200 times the god rank, so rank 3
    // gives 600. The rank is widened to 64 bits before the multiplication, so the product cannot
    // wrap at 32 bits. A soul value of 0 uses text 30306, without numbers.
    SetPartText(godSoulText, pet->GodRankSoul != 0
                                 ? TipStr(30307, {FormatArgument(pet->GodRankSoul),
                                                  FormatArgument(static_cast<uint64_t>(pet->GodRank) * 200u)})
                                 : TipStr(30306));
}

MonoClass* WndMonsterTipGodInfo::Register(MonoImage* image)
{
    using T = WndMonsterTipGodInfo;
    ManagedClassBuilder builder = SectionBuilder<T>(image, "WndMonsterTipGodInfo");
    TextFields<T>(builder, {{"godLevelText", ORVANE_SCRIPT_FIELD_OFFSET(T, godLevelText)},
                            {"godRankText", ORVANE_SCRIPT_FIELD_OFFSET(T, godRankText)},
                            {"secKillText", ORVANE_SCRIPT_FIELD_OFFSET(T, secKillText)},
                            {"godSoulText", ORVANE_SCRIPT_FIELD_OFFSET(T, godSoulText)},
                            {"sagacityText", ORVANE_SCRIPT_FIELD_OFFSET(T, sagacityText)},
                            {"wisdomText", ORVANE_SCRIPT_FIELD_OFFSET(T, wisdomText)}});
    return builder;
}

// ---- Initial attributes ----

void WndMonsterTipInitInfo::FlushItem(const std::shared_ptr<GameLogic::Item>& pet)
{
    if (!pet)
        return;
    // The initial values are formatted without special cases, so a zero is passed to the text like
    // any other number.
    SetPartText(initLifeText, TipStr(30308, {FormatArgument(pet->GetInitLife())}));
    SetPartText(initPhyText,
                TipStr(30309, {FormatArgument(pet->GetInitMinPhy()), FormatArgument(pet->GetInitMaxPhy())}));
    SetPartText(initMagicText,
                TipStr(30310, {FormatArgument(pet->GetInitMinMagic()), FormatArgument(pet->GetInitMaxMagic())}));
    SetPartText(initPhyDefText, TipStr(30311, {FormatArgument(pet->GetInitPhyDef())}));
    SetPartText(initMagicDefText, TipStr(30312, {FormatArgument(pet->GetInitMangicDef())}));
}

MonoClass* WndMonsterTipInitInfo::Register(MonoImage* image)
{
    using T = WndMonsterTipInitInfo;
    ManagedClassBuilder builder = SectionBuilder<T>(image, "WndMonsterTipInitInfo");
    TextFields<T>(builder, {{"initLifeText", ORVANE_SCRIPT_FIELD_OFFSET(T, initLifeText)},
                            {"initPhyText", ORVANE_SCRIPT_FIELD_OFFSET(T, initPhyText)},
                            {"initMagicText", ORVANE_SCRIPT_FIELD_OFFSET(T, initMagicText)},
                            {"initPhyDefText", ORVANE_SCRIPT_FIELD_OFFSET(T, initPhyDefText)},
                            {"initMagicDefText", ORVANE_SCRIPT_FIELD_OFFSET(T, initMagicDefText)}});
    return builder;
}

// ---- Talents ----

void WndMonsterTipSkillInfo::Awake()
{
    // Gathers the five separate fields into one list so that FlushItem can go through them by
    // index. FlushItem reads just this list, so Awake has to run before the first fill.
    talentIcons = {talentIcon1, talentIcon2, talentIcon3, talentIcon4, talentIcon5};
}

// Sorts the talents into three groups without changing the order inside a group: 1 to 254 first,
// then 255, then the zeros. For example {0, 255, 7, 0, 12} becomes {7, 12, 255, 0, 0}, so the
// empty places gather at the end of the row.
std::vector<uint32_t> WndMonsterTipSkillInfo::DisplayOrder(const std::array<uint32_t, 5>& talents)
{
    std::vector<uint32_t> order;
    for (const uint32_t v : talents)
        if (v > 0 && v < 255)
            order.push_back(v);
    for (const uint32_t v : talents)
        if (v == 255)
            order.push_back(v);
    for (const uint32_t v : talents)
        if (v == 0)
            order.push_back(v);
    return order;
}

void WndMonsterTipSkillInfo::FlushItem(const std::shared_ptr<GameLogic::Item>& pet)
{
    if (!pet)
        return;
    const std::vector<uint32_t> order =
        DisplayOrder({pet->GetMonsterTalent1(), pet->GetMonsterTalent2(), pet->GetMonsterTalent3(), pet->MonsterTalent4,
                      pet->MonsterTalent5});
    // Both lengths bound the loop, so neither the sorted talents nor the icon list can be read
    // past its end.
    for (size_t i = 0; i < order.size() && i < talentIcons.size(); ++i)
    {
        GameLogic::ImageLoading* icon = PartIcon(talentIcons[i]);
        // One missing icon does not stop the others; its talent is skipped and later talents keep
        // their own places.
        if (icon == nullptr)
            continue;
        // Zero marks an empty place and gets the fixed empty sprite. The value 255 is handled like
        // an ordinary talent number here and goes to the talent icon lookup.
        if (order[i] != 0)
            icon->SetPetTantleIcon(order[i]);
        else
            icon->SetImage(kEmptyTalentSprite);
    }
}

MonoClass* WndMonsterTipSkillInfo::Register(MonoImage* image)
{
    using T = WndMonsterTipSkillInfo;
    ManagedClassBuilder builder = SectionBuilder<T>(image, "WndMonsterTipSkillInfo");
    // Awake is bound in addition to the common methods, because this section alone has a list to
    // prepare before it is filled.
    builder.Method<&T::Awake>("Awake");
    OrvaneEngine::UI::StoredFields fields(builder);
    MonoClass* loader = ImageLoadingClass(image);
    fields.Class("talentIcon1", loader, ORVANE_SCRIPT_FIELD_OFFSET(T, talentIcon1));
    fields.Class("talentIcon2", loader, ORVANE_SCRIPT_FIELD_OFFSET(T, talentIcon2));
    fields.Class("talentIcon3", loader, ORVANE_SCRIPT_FIELD_OFFSET(T, talentIcon3));
    fields.Class("talentIcon4", loader, ORVANE_SCRIPT_FIELD_OFFSET(T, talentIcon4));
    fields.Class("talentIcon5", loader, ORVANE_SCRIPT_FIELD_OFFSET(T, talentIcon5));
    return builder;
}
} // namespace VqGUI::Monster
