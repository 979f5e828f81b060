/*
 * Builds the text of an equipment tip from an item, its type row and the hero's own values, then
 * puts it into the tip's widgets. FlushItem drives it: Compose returns title, body and experience
 * bar values as one EquipTipText without touching a widget, and FlushItem then hands these out and
 * finishes with time and size. The body grows strictly in the order of the Append calls, so moving
 * a call moves its lines in the tip. WndEquipQuality shows the quality mark beside it.
 */
#include "game/VqGUI/Item/WndEquipTip.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/TipText.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace VqGUI::ItemGui
{
namespace
{
using OrvaneEngine::FormatArgument;
using F = TipFormat;

// Bit 1 of the type's status: the item's attributes are concealed.
constexpr uint32_t kConcealed = 1;
// Bit 4: the item shows no durability.
constexpr uint32_t kNoDurability = 4;
// Values of the god requirement above this are no requirement the tip knows.
constexpr uint32_t kReqGodLimit = 300;

// A null wrapper adds the line uncoloured. The break comes after the wrapper, so it stays outside
// the colour tags.
void Line(std::string& text, const char* wrapper, const std::string& line)
{
    text += Wrap(wrapper, line);
    text += F::lineBreak;
}

// What the requirements compare with.
struct HeroFacts
{
    // The zeros also stand for a hero without HeroUserInfo: profession and level requirements are
    // printed only when nonzero, so they then show as unmet.
    uint32_t sex = 0, profession = 0, level = 0, demonLevel = 0, godLevel = 0, force = 0;
    bool IsGod() const { return godLevel != 0; }
};

// Reads the hero anew on each call, so requirement colours match the hero's state when the tip is
// composed and do not follow later changes.
HeroFacts Hero()
{
    GameLogic::HeroData& hero = Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
    HeroFacts facts;
    facts.sex = hero.m_Sex;
    facts.force = hero.GetForce();
    if (const auto& info = hero.HeroUserInfo)
    {
        facts.profession = info->ucProfession;
        facts.level = info->ucLevel;
        facts.demonLevel = info->ucDemonLev;
        facts.godLevel = info->ucGodLevel;
    }
    return facts;
}

// Sorts 1 to 5 have two texts, chosen by whether the row has an equip type; the other listed sorts
// ignore that flag. 0 means that there is no kind text, and AppendKindLine then leaves it out.
int KindTextId(int sort, bool equipTypeSet)
{
    switch (sort)
    {
    case 1:
        return equipTypeSet ? 30202 : 30190;
    case 2:
        return equipTypeSet ? 30205 : 30191;
    case 3:
        return equipTypeSet ? 30201 : 30192;
    case 4:
    case 5:
        return equipTypeSet ? 30203 : 30193;
    case 6:
        return 30194;
    case 8:
        return 30197;
    case 10:
        return 30198;
    case 12:
        return 30196;
    case 14:
        return 30200;
    case 20:
        return 30206;
    default:
        return 0;
    }
}

std::string TypeName(uint64_t typeId)
{
    // An id over 32 bits is refused before the cast, which would otherwise cut it down to a
    // different type: 4294967297 would become 1. Unknown types also give an empty name.
    if (typeId > UINT32_MAX)
        return std::string();
    const DataConfig::ItemType* row = ZQ::GetItemInfoByTypeId(static_cast<uint32_t>(typeId));
    return row != nullptr ? PlainName(row->szName.value_or(std::string())) : std::string();
}
} // namespace

// ---- Quality marks ----

void WndEquipQuality::FlushItem(const std::shared_ptr<GameLogic::Item>& shown)
{
    // All marks go off first, so a widget used for one item after another never keeps the previous
    // mark. A missing or concealed item, or a quality outside 5 to 7, ends with none.
    SetShown(qualityMark5, false);
    SetShown(qualityMark6, false);
    SetShown(qualityMark7, false);
    if (!shown || shown->TestStatus(kConcealed))
        return;
    switch (shown->GetQuality())
    {
    case 5:
        SetShown(qualityMark5, true);
        break;
    case 6:
        SetShown(qualityMark6, true);
        break;
    case 7:
        SetShown(qualityMark7, true);
        break;
    default:
        break;
    }
}

MonoClass* WndEquipQuality::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "WndEquipQuality");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<WndEquipQuality>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("qualityMark5", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEquipQuality, qualityMark5));
    fields.Engine("qualityMark6", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEquipQuality, qualityMark6));
    fields.Engine("qualityMark7", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndEquipQuality, qualityMark7));
    return builder;
}

// ---- The tip ----

const char* WndEquipTip::DurabilityFormat(uint32_t current, uint32_t maximum)
{
    // The worn colours start below the larger of a fifth of the maximum and 1000 points, so a
    // small maximum (below 1000, or below 500 for the stronger colour) is already worn.
    const uint32_t fifth = maximum / 5;
    const uint32_t tenth = maximum / 10;
    // With a maximum of 10000 the limit is 2000, the fifth. With 3000 the fifth is only 600, so
    // 1000 decides.
    if (current >= std::max(fifth, 1000u))
        return F::metFormat;
    if (current == 0)
        return F::highlightFormat;
    const char* wrapper = F::metFormat;
    // For a maximum of 3000, 800 points keep the met colour, 500 get the worn one, and 250, below
    // the tenth of 300, the worn-out one. The second test must stay last because it overrides the
    // first. With a maximum of 900, even full durability is shown as worn.
    if (current < fifth || maximum < 1000)
        wrapper = F::wornFormat;
    if (current < tenth || maximum < 500)
        wrapper = F::wornOutFormat;
    return wrapper;
}

// The result depends on whether deadLine is visible at the time of the call, so its visibility has
// to be settled first.
float WndEquipTip::TimeLineShare(float lineHeight) const
{
    return IsShown(deadLine) ? lineHeight : lineHeight / 2.0f;
}

namespace
{
// Puts up to three pieces side by side on one line. The break is added even if none of them
// applies, so a wearable item's body may start with an empty line.
void AppendKindLine(const GameLogic::Item* item, std::string& text)
{
    const DataConfig::ItemType& row = item->Row();
    const int sort = item->GetSort();
    const int kind = KindTextId(sort, row.ucEquipType > 0);
    if (kind != 0)
        text += Wrap(F::highlightFormat, TipStr(kind));
    // Sorts 16 to 18 map onto three consecutive string ids: 17 gives 30209.
    if (sort >= 16 && sort <= 18)
        text += Wrap(F::metFormat, TipStr(30208 + (sort - 16)));
    if (item->TestSpecialFlag2(0x100))
        text += Wrap(F::refineFormat, TipStr(30207));
    text += F::lineBreak;
}

void AppendRequirements(const GameLogic::Item* item, std::string& text)
{
    const DataConfig::ItemType& row = item->Row();
    const HeroFacts hero = Hero();
    if (row.ucRequiredProfession != 0)
    {
        // Profession and sex share one line and one colour, so the right profession with the wrong
        // sex is highlighted as a whole.
        std::string line =
            TipStr(30213, {FormatArgument(GameLogic::VqGameData::GetProfessionalName(row.ucRequiredProfession))});
        bool met = hero.profession == row.ucRequiredProfession;
        if (row.ucRequiredSex != 0)
        {
            line += TipStr(row.ucRequiredSex == 1 ? 30211 : 30212);
            met = met && hero.sex == row.ucRequiredSex;
        }
        Line(text, met ? F::metFormat : F::highlightFormat, line);
    }
    else if (row.ucRequiredSex != 0 && !item->IsGoddessEatItem())
    {
        const int sexName = row.ucRequiredSex == 1 ? 30211 : row.ucRequiredSex == 2 ? 30212 : 0;
        Line(text, hero.sex == row.ucRequiredSex ? F::metFormat : F::highlightFormat,
             TipStr(30220, {FormatArgument(ZQ::GET_STR(sexName))}));
    }
    if (row.ucRequiredLevel != 0 && item->GetPackageType() != 2)
    {
        // usDemon decides which hero level is compared; the printed text is the same for both.
        const bool demon = row.usDemon == 1;
        const bool unmet = demon ? hero.demonLevel < row.ucRequiredLevel : hero.level < row.ucRequiredLevel;
        Line(text, unmet ? F::highlightFormat : F::metFormat, TipStr(30221, {FormatArgument(row.ucRequiredLevel)}));
    }
}

void AppendAttributes(const GameLogic::Item* item, std::string& text)
{
    const DataConfig::ItemType& row = item->Row();
    const HeroFacts hero = Hero();
    const int sort = item->GetSort();
    const uint32_t reqGod = row.nReqGod;
    // Values 1 to 3 are special cases: 1 always shows as met, 2 is met only by a hero who is no
    // god, and 3 is always highlighted. 0 and 4 to 9 print nothing. From 10 on the value carries a
    // god level: 25 asks for level 15. Even 10, which asks for level 0, needs a hero who is a god.
    if (sort == 14 && reqGod <= kReqGodLimit)
    {
        if (reqGod == 1)
            Line(text, F::metFormat, TipStr(30224));
        else if (reqGod == 2)
            Line(text, hero.IsGod() ? F::highlightFormat : F::metFormat, TipStr(30222));
        else if (reqGod == 3)
            Line(text, F::highlightFormat, TipStr(30225));
        else if (reqGod >= 10)
        {
            const uint32_t godLevel = reqGod - 10;
            Line(text, hero.IsGod() && hero.godLevel >= godLevel ? F::metFormat : F::highlightFormat,
                 TipStr(30223, {FormatArgument(godLevel)}));
        }
    }
    // For sort 14 the thousands act as a marker and the rest is the number shown: 1250 prints 250,
    // while 2250 prints nothing here. The plain nHitarte line further down leaves sort 14 out.
    if (sort == 14 && row.nHitarte > 0 && row.nHitarte / 1000 == 1)
        Line(text, F::bonusFormat, TipStr(30226, {FormatArgument(row.nHitarte % 1000)}));
    if (row.usRequiredForce > 0)
        Line(text, hero.force >= row.usRequiredForce ? F::metFormat : F::highlightFormat,
             TipStr(30227, {FormatArgument(row.usRequiredForce)}));
    if (item->IsSoulDrug() && row.dwSoulValue > 0)
        Line(text, nullptr, TipStr(30228, {FormatArgument(row.dwSoulValue)}));
    if (row.dwMaxAttack > 0)
        Line(text, nullptr, TipStr(30229, {FormatArgument(row.dwMinAttack), FormatArgument(row.dwMaxAttack)}));
    if (row.dwDefense > 0)
        Line(text, nullptr, TipStr(30230, {FormatArgument(row.dwDefense)}));
    // Only dwMagicAttack decides whether the line appears; usDexterity is printed as its first
    // number even when it is 0.
    if (row.dwMagicAttack > 0)
        Line(text, nullptr, TipStr(30233, {FormatArgument(row.usDexterity), FormatArgument(row.dwMagicAttack)}));
    if (row.dwMagicDefence > 0)
        Line(text, nullptr, TipStr(30232, {FormatArgument(row.dwMagicDefence)}));
    if (row.sLife > 0)
        Line(text, nullptr, TipStr(30235, {FormatArgument(row.sLife)}));
    if (row.sMana > 0)
        Line(text, nullptr, TipStr(item->IsNecromancerJieJieUplev() ? 30237 : 30236, {FormatArgument(row.sMana)}));
    if (row.usDodge > 0)
        Line(text, nullptr, TipStr(30234, {FormatArgument(row.usDodge)}));
    // Values from 1080000 to 1089999 are left out.
    if (row.nHitarte > 0 && row.nHitarte / 10000 != 108 && sort != 14)
        Line(text, nullptr, TipStr(30238, {FormatArgument(row.nHitarte)}));
    if (row.usRange > 0)
        Line(text, nullptr, TipStr(30239, {FormatArgument(row.usRange)}));
    if (row.usAttackSpeed > 0 && row.usAttackSpeed != 800 && sort == 4)
    {
        // Signed: a speed above 800 is a slower weapon, not a huge number.
        const int64_t v = (800 - static_cast<int64_t>(row.usAttackSpeed)) / 10;
        // A speed of 600 gives 20 and text 30240; 1000 gives -20 and text 30241. The division
        // drops the remainder, so 795 gives 0 and also takes 30241.
        Line(text, nullptr, TipStr(v > 0 ? 30240 : 30241, {FormatArgument(v)}));
    }
    const uint32_t current = row.usAmount;
    const uint32_t maximum = row.usAmountLimit;
    // Durability is stored in hundredths of what is shown: 2550 prints as 25. A maximum below 100
    // would print as 0, so it gets no line. The colour is chosen from the raw values, so 50 of
    // 5000 prints 0 but has the worn-out colour, not the highlight kept for a true 0.
    if (!item->IsNumberAble() && sort != 5 && maximum / 100 > 0 && !item->TestStatus(kNoDurability))
        Line(text, WndEquipTip::DurabilityFormat(current, maximum),
             TipStr(30242, {FormatArgument(current / 100), FormatArgument(maximum / 100)}));
    if (!item->GetItemForgeName().empty() && !item->IsMarryRingItem())
        Line(text, nullptr, TipStr(30243, {FormatArgument(PlainName(item->GetItemForgeName()))}));
}

// Takes the whole EquipTipText, not just the body, because the god addition experience also feeds
// the bar. Without that experience the bar fields keep their initial values.
void AppendBonuses(const GameLogic::Item* item, EquipTipText& shown)
{
    std::string& text = shown.body;
    const DataConfig::ItemType& row = item->Row();
    const bool equipment = item->IsEquipment();
    const uint32_t refine = row.ucMagic3;
    // A trump gets its line even at 0, while other equipment needs a value above 0.
    if (equipment && item->IsTrump())
        Line(text, F::refineFormat, TipStr(30244, {FormatArgument(refine)}));
    else if (equipment && refine > 0)
        Line(text, F::refineFormat, TipStr(30246, {FormatArgument(refine)}));
    if (equipment && item->GetGodAddition() > 0 && !item->IsMarryRingItem())
        Line(text, F::refineFormat, TipStr(30249, {FormatArgument(item->GetGodAddition())}));
    // Shared by the three experience queries below. Each pair may be used only after its own query
    // has returned true.
    uint32_t cur = 0, need = 0;
    if (item->GetGodAdditionExp(cur, need))
    {
        Line(text, F::bonusFormat, TipStr(30250, {FormatArgument(cur), FormatArgument(need)}));
        shown.expBar = true;
        // The bar takes a share, so 30 of 120 gives 0.25. A need of 0 gives an empty bar instead
        // of a division by zero.
        shown.expValue = need != 0 ? static_cast<float>(cur) / static_cast<float>(need) : 0.0f;
        shown.expText = TipStr(30284, {FormatArgument(cur), FormatArgument(need)});
    }
    if (item->GetTrumpAdditionExp(cur, need))
        Line(text, F::bonusFormat, TipStr(30251, {FormatArgument(cur), FormatArgument(need)}));
    GameLogic::ItemAdditionInfo info;
    if (Singleton<GameLogic::GameManager>::Instance()->GetGameData().GetItemAdditionInfo(
            item->TypeId(), static_cast<int32_t>(item->GetGodAddition()), static_cast<int32_t>(refine), info))
    {
        // Two of the lines print a pair, and there the second printed number decides: a[1] for
        // a[2] and a[1], a[4] for a[5] and a[4].
        const int32_t* a = info.values;
        if (a[0] >= 1)
            Line(text, F::bonusFormat, TipStr(30252, {FormatArgument(a[0])}));
        if (a[1] >= 1)
            Line(text, F::bonusFormat, TipStr(30253, {FormatArgument(a[2]), FormatArgument(a[1])}));
        if (a[3] >= 1)
            Line(text, F::bonusFormat, TipStr(30254, {FormatArgument(a[3])}));
        if (a[4] >= 1)
            Line(text, F::bonusFormat, TipStr(30255, {FormatArgument(a[5]), FormatArgument(a[4])}));
        if (a[6] >= 1)
            Line(text, F::bonusFormat, TipStr(30256, {FormatArgument(a[6])}));
        if (a[7] >= 1)
            Line(text, F::bonusFormat, TipStr(30257, {FormatArgument(a[7])}));
        if (a[8] >= 1)
            Line(text, F::bonusFormat, TipStr(30258, {FormatArgument(a[8])}));
        const int sort = item->GetSort();
        // Tested against 0 and not for at least 1, so a negative value is printed too. Sort 18
        // takes text 30261.
        if (a[9] != 0 && sort >= 16 && sort <= 18)
            Line(text, F::bonusFormat, TipStr(30259 + (sort - 16), {FormatArgument(a[9])}));
    }
    // The row's existence decides, not its name, because TypeName returns an empty string both for
    // an unknown type and for a nameless one.
    if (equipment && item->GemAtkType > 0)
        if (const std::string gem = TypeName(item->GemAtkType); ZQ::GetItemInfoByTypeId(item->GemAtkType) != nullptr)
            Line(text, F::bonusFormat, TipStr(30262, {FormatArgument(gem)}));
    const uint32_t gems[3] = {item->GetGem(1), item->GetGem(2), item->GetGem(3)};
    // On sort 14 the first gem alone does not open this block. If another gem opens it, the first
    // is counted and listed like the rest.
    if (equipment && (gems[1] > 0 || gems[2] > 0 || (gems[0] > 0 && item->GetSort() != 14)))
    {
        // Counts every nonzero socket, including those holding 255, which the loop below prints
        // with the empty-socket text.
        const int used = static_cast<int>(std::count_if(gems, gems + 3, [](uint32_t g) { return g > 0; }));
        Line(text, F::refineFormat, TipStr(30263, {FormatArgument(used)}));
        for (int socket = 1; socket <= 3; ++socket)
        {
            const uint32_t g = gems[socket - 1];
            if (g == 0)
                continue;
            if (g == 255)
            {
                Line(text, F::emptySocketFormat,
                     TipStr(30264, {FormatArgument(socket), FormatArgument(ZQ::GET_STR(30265))}));
                continue;
            }
            // Gem numbers become item types in steps of ten: 1 gives 1038000, 2 gives 1038010. The
            // sum is done in 64 bits so that a large number cannot wrap round to a valid type; the
            // next line checks the range before narrowing it. A gem without a row is skipped,
            // though it was counted above.
            const uint64_t gemType = (static_cast<uint64_t>(g) - 1) * 10 + 1038000;
            if (gemType <= UINT32_MAX && ZQ::GetItemInfoByTypeId(static_cast<uint32_t>(gemType)) != nullptr)
                Line(text, F::bonusFormat, TipStr(30264, {FormatArgument(socket), FormatArgument(TypeName(gemType))}));
        }
        if (item->GetQuality() >= 5 && item->GetGem3Exp(cur, need))
            Line(text, F::bonusFormat, TipStr(30266, {FormatArgument(cur), FormatArgument(need)}));
    }
    // The order matters: the index picks the text, so the third value uses 30270 and
    // ItemSpecialEffect uses 30272.
    const uint32_t extras[5] = {item->ItemTavrelAttack1, item->ItemTavrelAttack2, item->ItemTavrelAttack3,
                                item->ItemTavrelAttack4, item->ItemSpecialEffect};
    if (std::any_of(extras, extras + 5, [](uint32_t v) { return v != 0; }))
    {
        Line(text, F::refineFormat, TipStr(30267));
        for (int i = 0; i < 5; ++i)
            if (extras[i] != 0)
                Line(text, F::bonusFormat, TipStr(30268 + i, {FormatArgument(extras[i])}));
    }
}

} // namespace

// An item that is neither equipment nor a new mount gets no title and no kind line, but still gets
// its requirements and the other body parts. A concealed item keeps its requirements too, while
// one fixed text replaces its attributes and bonuses.
EquipTipText WndEquipTip::Compose(const GameLogic::Item& shown)
{
    const GameLogic::Item* item = &shown;
    EquipTipText out;
    const DataConfig::ItemType& row = item->Row();
    const bool concealed = item->TestStatus(kConcealed);
    const bool wearable = item->IsEquipment() || item->IsNewMount();
    if (wearable)
    {
        out.hasTitle = true;
        // A concealed item shows its bare row name in the plain colour, so the title does not give
        // away the quality through its name or colour.
        out.title = concealed
                        ? Wrap(F::plainNameFormat, PlainName(row.szName.value_or(std::string())))
                        : ZQ::Format(item->GetQualityNameColor(),
                                     {FormatArgument(PlainName(item->GetQualityName(false, false, row.ucMagic3 > 0)))});
        if (IsOwnerMarked(*item))
            out.title += TipStr(30139);
        out.title = ValidUtf8(out.title);
    }
    std::string& text = out.body;
    if (wearable)
        AppendKindLine(item, text);
    if (item->IsNewMount() && !concealed)
        text += TipStr(30244, {FormatArgument(row.usWeight)}) + F::lineBreak;
    AppendRequirements(item, text);
    if (concealed)
        text += TipStr(30650) + F::lineBreak;
    else
    {
        AppendAttributes(item, text);
        text += F::lineBreak;
        AppendBonuses(item, out);
    }
    text += F::lineBreak + item->GetItemInfo();
    // Done after the last append, so that it also covers pieces that did not pass through
    // PlainName, such as the item info.
    out.body = ValidUtf8(out.body);
    return out;
}

void WndEquipTip::FlushItem(const std::shared_ptr<GameLogic::Item>& shown)
{
    if (!Begin(shown))
        return;
    // Works on the stored item and not on the argument, so it must stay behind a successful Begin.
    const EquipTipText text = Compose(*item);
    if (text.hasTitle)
        SetPartText(title, text.title);
    // Set on every flush, so a tip reused for an item without this experience hides the old bar.
    SetShown(expBar, text.expBar);
    if (text.expBar)
    {
        if (auto* bar = LivePart<OrvaneEngine::UI::Slider>(expBar))
            bar->set_value(text.expValue);
        SetPartText(expBarText, text.expText);
    }
    if (auto* marks = LivePart<WndEquipQuality>(quality))
        marks->FlushItem(item);
    SetBody(text.body);
    FlushTime();
    // Comes before FlushSize because TimeLineShare gives a full line height when this is visible
    // and half of it otherwise.
    SetShown(deadLine, item->DeadLineStatus != GameLogic::ITEM_DEADLINE_NONE);
    FlushSize();
}

MonoClass* WndEquipTip::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "WndEquipTip");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<WndEquipTip>()
        .Method<&WndEquipTip::Update>("Update")
        .Method<&WndEquipTip::OnClose>("OnClose");
    // The fields every tip shares are bound here by offset; the bar and the quality marks belong
    // to this tip alone and follow below.
    RegisterShared(builder, image, ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, title),
                   ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, body), ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, deadLine),
                   ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, background), ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, anchor),
                   ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, icon));
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("quality", mono_orvane_class_for_cpp_type(typeid(WndEquipQuality)),
                 ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, quality));
    fields.Class("expBar", UIClass("Slider"), ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, expBar));
    fields.Class("expBarText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndEquipTip, expBarText));
    return builder;
}
} // namespace VqGUI::ItemGui
