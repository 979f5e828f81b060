/*
 * Decides whether a pet may lead a merge or be consumed by one, and builds the soul and tip texts
 * of the merge window. SetRebuildCondition supplies the limits for plain and god merges, and the
 * checks on the consumed pet and the tips read them through Condition. Each check runs its rules
 * in a fixed order and stops at the first one broken, so that order decides which refusal the
 * player sees. A separate levelShort flag tells the caller when a low level was the reason. The
 * text functions open no dialogs; they pick a different text for a requirement that is not met.
 */
#include "game/GameLogic/PetMgr.h"

#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/GameText.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

namespace GameLogic::LogicObj
{
namespace
{
// Lines of the monster family that never become the main pet of a plain merge.
constexpr uint32_t kNoMergeLines[] = {1071070, 1071860};
constexpr int kStrTipName = 30154;

HeroData& Hero()
{
    return Singleton<GameManager>::Instance()->GetHeroData();
}

uint32_t HeroLevel()
{
    // Without user info the level counts as 0, which IsCanFeedMonster refuses.
    const auto& info = Hero().HeroUserInfo;
    return info ? info->ucLevel : 0;
}

uint32_t HeroProfession()
{
    // 0 matches no profession in ByProfession, so the text that depends on it stays empty.
    const auto& info = Hero().HeroUserInfo;
    return info ? info->ucProfession : 0;
}

// A refusal: the reason in an ok dialog when asked for, and false.
bool Refuse(bool showTip, int id, const std::vector<OrvaneEngine::FormatArgument>& args = {})
{
    // The result is false with or without the dialog, so a rule can return this call directly.
    if (showTip)
        ZQ::ShowOk(id, args);
    return false;
}

bool IsChild(const Item& pet)
{
    return pet.IsChildren();
}

bool IsCommon(const Item& pet)
{
    return pet.IsMonsterCommonType();
}

bool IsGodCommon(const Item& pet)
{
    return pet.IsGodMonsterCommonType();
}

// The consumed pet is of the main pet's line (against the main's type before registration).
bool SameLine(const Item& sub, const Item& main)
{
    return Item::IsSameMonsterItemType(sub.TypeId(), main.GetResisterBeforeTypeID());
}

// The level a pet of this quality needs to be a main pet.
uint32_t MainLevelFor(uint32_t quality)
{
    // Quality 499 needs level 40, 500 needs 50, and 1000 or more needs 70.
    return quality >= 1000 ? 70 : (quality >= 500 ? 50 : 40);
}

// The attack soul a child or soul pet of this quality needs for a plain merge.
int32_t SoulNeedFor(uint32_t quality)
{
    // The bounds are inclusive: quality 510 needs 2000, 511 needs 3000, 1010 still 3000, and 1011
    // needs 6000.
    return quality <= 510 ? 2000 : (quality <= 1010 ? 3000 : 6000);
}

bool IsCounsellor(const Item& pet)
{
    return Hero().m_TavrelData.IsCounsellor(pet.Id());
}

std::string CounsellorName(const Item& pet)
{
    return Hero().m_TavrelData.GetCounsellorNameByID(pet.Id());
}

// Soul pets, common god pets and pets without life never lead a merge.
bool CanLeadAMerge(const Item& pet, bool showTip)
{
    if (pet.IsSoulPet())
        return Refuse(showTip, 30075);
    if (IsGodCommon(pet))
        return Refuse(showTip, 30076);
    if (pet.MonsterLife == 0)
        return Refuse(showTip, 30077);
    return true;
}

// The kinds of pet never consumed, or consumed only into a main pet of the same kind; a
// god-soul merge takes no soul pet at all.
bool PassesKindRules(const Item& sub, const Item& main, bool showTip, bool godSoul)
{
    if (sub.GetIsSouldMainPet())
        return Refuse(showTip, 30073);
    if (sub.IsSoulPet() && !main.GetIsSouldMainPet())
        return Refuse(showTip, 30114);
    if (IsChild(sub))
        return Refuse(showTip, 30617);
    // Reached only when the main pet is a soul main pet, since the rule above has already refused
    // soul pets for other mains.
    if (godSoul && sub.IsSoulPet())
        return Refuse(showTip, 30079);
    if (sub.IsRawTavrel())
        return Refuse(showTip, 30080);
    // One-way, like the bind rule below: a sealed pet needs a sealed main pet, but an unsealed pet
    // may go into a sealed one.
    if (sub.IsSealItem() && !main.IsSealItem())
        return Refuse(showTip, 30081);
    if (sub.IsNewBind() && !main.IsNewBind())
        return Refuse(showTip, 30082);
    return true;
}
} // namespace

void PetMgr::SetRebuildCondition(const std::vector<int64_t>& conditions, bool god)
{
    (god ? GodPetRebuildCondition : PetRebuildCondition) = conditions;
    // New lists may warn again. The flag is shared, so the two lists together give one warning
    // until the next call.
    m_WarnedShortList = false;
}

// The entries by index are the consumed pet's least level (0), least quality (1), least fidelity
// (2), damage type (3) and, in the god list, least god level (4). A missing entry reads as 0,
// which switches off the quality and damage rules and asks nothing of a minimum.
int64_t PetMgr::Condition(bool god, size_t index)
{
    const std::vector<int64_t>& list = god ? GodPetRebuildCondition : PetRebuildCondition;
    if (index < list.size())
        return list[index];
    if (!m_WarnedShortList)
    {
        m_WarnedShortList = true;
        GameLog(GameLogLevel::Warning, "PetMgr: a merge condition list has " + std::to_string(list.size()) +
                                           " entries; the missing ones count as 0");
    }
    return 0;
}

bool PetMgr::CheckMainState(const Item* pet, bool& levelShort, bool showTip, bool god)
{
    // Cleared before the null test, so no early return leaves the caller with an old value.
    levelShort = false;
    if (pet == nullptr)
        return false;
    const uint32_t level = pet->MonsterLev;
    const uint32_t quality = pet->QualityLev;
    if (god && !pet->IsGodMonster)
        return Refuse(showTip, 30078);
    // Soul main pets are settled here by level alone and never reach the soul pet, life and line
    // rules further down.
    if (pet->GetIsSouldMainPet())
    {
        const uint32_t need = god ? 70 : 40;
        if (level < need)
        {
            levelShort = true;
            return Refuse(showTip, 30614, {need});
        }
        return true;
    }
    if (IsChild(*pet) || pet->IsBloodSould)
    {
        // A child of quality 600 needs level 50 and 3000 attack soul for a plain merge, but level
        // 70 and 6000 for a god merge.
        const uint32_t need = god ? 70 : MainLevelFor(quality);
        if (level < need)
        {
            // For a blood-soul pet a low level is refused without setting the flag; only a child
            // reports it.
            levelShort = IsChild(*pet);
            return Refuse(showTip, 30615, {need});
        }
        // A blood-soul pet has no attack soul test here; IsBloodValid measures it against the
        // hero's soul value instead.
        if (!IsChild(*pet))
            return true;
        const int32_t soulNeed = god ? 6000 : SoulNeedFor(quality);
        if (static_cast<int64_t>(pet->GetEuAttSoulValue()) < soulNeed)
            return Refuse(showTip, 30616, {soulNeed});
        return true;
    }
    if (!CanLeadAMerge(*pet, showTip))
        return false;
    // The excluded lines are barred from plain merges only, and are compared by the type before
    // registration.
    if (!god)
        for (uint32_t line : kNoMergeLines)
            if (Item::IsSameMonsterItemType(pet->GetResisterBeforeTypeID(), line))
                return Refuse(showTip, 30153);
    // For the remaining pets the needed level follows from quality in both kinds of merge.
    const uint32_t need = MainLevelFor(quality);
    if (level < need)
    {
        levelShort = true;
        // Each of the three possible levels has its own text, so no number is passed along.
        return Refuse(showTip, need == 70 ? 30070 : (need == 50 ? 30071 : 30072));
    }
    return true;
}

bool PetMgr::CheckSubState(const Item* sub, const Item* main, bool& levelShort, bool showTip, bool god)
{
    levelShort = false;
    if (sub == nullptr || main == nullptr)
        return false;
    // Passed as no god-soul merge, so a soul pet can still be consumed by a soul main pet.
    if (!PassesKindRules(*sub, *main, showTip, false))
        return false;
    if (sub->TestStatus(64))
        return Refuse(showTip, 30152);
    if (sub->IsMonsterLocked())
        return Refuse(showTip, 30618);
    if (sub->IsMonsterBindDown())
        return Refuse(showTip, 30619);
    if (sub->MonsterLife == 0)
        return Refuse(showTip, 30077);
    if (IsTopQualityPet(sub))
        return Refuse(showTip, 30111);
    if (!god && IsGodCommon(*sub))
        return Refuse(showTip, 30083);
    if (sub->IsTokemRank())
        return Refuse(showTip, 30084);
    if (IsCounsellor(*sub))
        return Refuse(showTip, 30633, {CounsellorName(*sub)});

    const bool sameLine = SameLine(*sub, *main);
    // Stricter than the line test: two pets can share a line and still differ in type.
    const bool typesDiffer = sub->TypeId() != main->GetResisterBeforeTypeID();
    // The main pet's kind selects one set of rules about what it may consume. The numeric
    // conditions after these branches apply to every kind.
    if (IsChild(*main) || main->IsBloodSould)
    {
        if (god && !(sameLine || IsGodCommon(*sub)))
            return Refuse(showTip, 30620);
        if (!god && sub->IsGodMonster)
            return Refuse(showTip, 30621);
    }
    else if (main->GetIsSouldMainPet())
    {
        if (god && !(IsGodCommon(*sub) || sameLine))
            return Refuse(showTip, 30622);
        if (!god)
        {
            // In a plain merge a soul main pet takes soul pets, common pets and its own line, but
            // none that is a god pet.
            if (!(sub->IsSoulPet() || IsCommon(*sub) || sameLine))
                return Refuse(showTip, 30085);
            if (sub->IsGodMonster)
                return Refuse(showTip, 30621);
        }
    }
    else if (!god)
    {
        // A common pet may go into any main pet that gets here, except a common one of another
        // type without mask 2. Other pets must share the line, unless both are necromancers.
        if (IsCommon(*sub))
        {
            if (IsCommon(*main) && typesDiffer && !main->TestMonsterAlbeMask(2))
                return Refuse(showTip, 30085);
        }
        else if (!(sub->IsNecromancer() && main->IsNecromancer()) && !sameLine)
            return Refuse(showTip, 30085);
    }
    else
    {
        // The god merge counterpart: a god common pet is barred only from a god common main pet of
        // another type, a plain common pet is refused outright, and the rest must share the line.
        if (IsGodCommon(*sub))
        {
            if (IsGodCommon(*main) && typesDiffer)
                return Refuse(showTip, 30085);
        }
        else if (IsCommon(*sub))
            return Refuse(showTip, 30115);
        else if (!sameLine)
            return Refuse(showTip, 30085);
    }

    const int64_t godLevel = Condition(true, 4);
    if (god && static_cast<int64_t>(sub->GodMonsterLev) < godLevel)
        return Refuse(showTip, 30119, {godLevel});
    const int64_t quality = Condition(god, 1);
    if (quality != 0 && static_cast<int64_t>(sub->QualityLev) < quality)
        return Refuse(showTip, 30116, {quality});
    const int64_t fidelity = Condition(god, 2);
    if (static_cast<int64_t>(sub->MonsterFidelity) < fidelity)
        return Refuse(showTip, 30118, {fidelity});
    const int64_t damage = Condition(god, 3);
    const int64_t subDamage = sub->MonsterDamageType;
    // 0 asks for no type, and 5 on either side matches everything: with condition 2, a pet of type
    // 3 is refused while types 2 and 5 pass.
    if (damage != 0 && damage != subDamage && damage != 5 && subDamage != 5)
        return Refuse(showTip, 30117, {damage});
    // Tested last and without a dialog, so levelShort set here means that every other rule was
    // met.
    if (static_cast<int64_t>(sub->MonsterLev) < Condition(god, 0))
    {
        levelShort = true;
        return false;
    }
    return true;
}

bool PetMgr::CheckMainStateByGodSoul(const Item* pet, bool& levelShort, bool showTip)
{
    levelShort = false;
    if (pet == nullptr)
        return false;
    if (!CanLeadAMerge(*pet, showTip))
        return false;
    if (pet->GodMonsterLev < 15)
        return Refuse(showTip, 30121, {pet->GetMonsterName()});
    if (pet->GodRank == 0)
        return Refuse(showTip, 30122);
    if (pet->GodRankSoul >= 2000)
        return Refuse(showTip, 30123);
    // The limit is 200 soul per god rank: at rank 3, 599 may still grow and 600 is refused. From
    // rank 10 on, the 2000 limit above is reached first. The 64-bit product cannot wrap.
    if (static_cast<uint64_t>(pet->GodRankSoul) >= static_cast<uint64_t>(pet->GodRank) * 200u)
        return Refuse(showTip, 30124);
    if (pet->MonsterLev < 70)
    {
        levelShort = true;
        return Refuse(showTip, 30120);
    }
    if (IsChild(*pet) && pet->GetEuAttSoulValue() < 6000)
        return Refuse(showTip, 30616, {6000});
    return true;
}

bool PetMgr::CheckSubStateByGodSoul(const Item* sub, const Item* main, bool& levelShort, bool showTip)
{
    levelShort = false;
    if (sub == nullptr || main == nullptr)
        return false;
    const auto bloodSoul = Hero().GetBloodSoul();
    // The pet now serving as the hero's blood soul cannot be consumed; it is recognised by id.
    if (bloodSoul && bloodSoul->Id() == sub->Id())
        return Refuse(showTip, 30623);
    // The god-soul flag makes this refuse every soul pet, whatever the main pet is.
    if (!PassesKindRules(*sub, *main, showTip, true))
        return false;
    if (sub->MonsterLife == 0)
        return Refuse(showTip, 30077);
    if (IsTopQualityPet(sub))
        return Refuse(showTip, 30111);
    if (IsGodCommon(*sub))
        return Refuse(showTip, 30083);
    if (!sub->IsBeastSoulMonster())
        return Refuse(showTip, 30125);
    if (sub->IsTokemRank())
        return Refuse(showTip, 30084);
    if (sub->TestStatus(64))
        return Refuse(showTip, 30152);
    if (sub->IsMonsterLocked())
        return Refuse(showTip, 30618);
    if (sub->IsMonsterBindDown())
        return Refuse(showTip, 30619);
    if (IsCounsellor(*sub))
        return Refuse(showTip, 30633, {CounsellorName(*sub)});
    // Also the last rule, but unlike CheckSubState it shows a dialog as well as setting the flag.
    if (sub->MonsterLev < 40)
    {
        levelShort = true;
        return Refuse(showTip, 30126);
    }
    return true;
}

// Takes no tip switch: for a pet that is given, each refusal opens its dialog.
bool PetMgr::IsCanFeedMonster(const Item* pet)
{
    if (pet == nullptr)
        return false;
    const uint32_t heroLevel = HeroLevel();
    if (heroLevel < 20)
        return Refuse(true, 30060);
    if (pet->MonsterLev == m_unMonsterFullLevel)
        return Refuse(true, 30061);
    // A pet may be fed up to two levels above the hero: with a hero of level 20, a pet at 22
    // passes and one at 23 does not.
    if (static_cast<uint64_t>(pet->MonsterLev) >= static_cast<uint64_t>(heroLevel) + 3)
        return Refuse(true, 30062, {pet->GetMonsterName()});
    return true;
}

bool PetMgr::IsTopQualityPet(const Item* pet) const
{
    const ItemContainer* pets = Hero().GetContainer(ItemContainer::PetPackage);
    // Without a pet container no pet counts as top quality, so the merge checks let it pass this
    // rule.
    return pets != nullptr && pets->IsTopQualityPet(pet);
}

int32_t PetMgr::GetBloodNeed(const Item* pet, MonsterMergeDlg::eCheckState state) const
{
    // Only these three kinds pay with soul; for other pets the need is 0.
    if (pet == nullptr || !(pet->GetIsSouldMainPet() || pet->IsBloodSould || IsChild(*pet)))
        return 0;
    switch (state)
    {
    case MonsterMergeDlg::kMerge:
        return SoulNeedFor(pet->QualityLev);
    case MonsterMergeDlg::kGodSoulMerge:
        // At god rank 3 the need is 6000 while the rank soul is below 600, and 0 once it reaches
        // 600. Rank 0 skips this test and gets 6000 below.
        if (static_cast<uint64_t>(pet->GodRankSoul) < static_cast<uint64_t>(pet->GodRank) * 200u)
            return 6000;
        return pet->GodRank != 0 && pet->GodRankSoul <= 2000 ? 0 : 6000;
    default:
        return 6000;
    }
}

bool PetMgr::IsBloodValid(const Item* pet, MonsterMergeDlg::eCheckState state) const
{
    if (pet == nullptr)
        return false;
    const int64_t need = GetBloodNeed(pet, state);
    // A blood-soul pet draws on the hero's soul value, the other two kinds on their own attack
    // soul.
    if (pet->IsBloodSould)
        return static_cast<int64_t>(Hero().SoulValue()) >= need;
    if (!pet->GetIsSouldMainPet() && !IsChild(*pet))
        return true;
    return static_cast<int64_t>(pet->GetEuAttSoulValue()) >= need;
}

namespace
{
// The profession's text of a blood-soul line (professions 50, 60 and 70), or 0.
int ByProfession(int first)
{
    // The three texts have consecutive ids, so with 30624 as the first, profession 60 gets 30625
    // and 70 gets 30626.
    switch (HeroProfession())
    {
    case 50:
        return first;
    case 60:
        return first + 1;
    case 70:
        return first + 2;
    default:
        return 0;
    }
}
} // namespace

std::string PetMgr::GetBloodNeedString(const Item* pet, MonsterMergeDlg::eCheckState state) const
{
    if (pet == nullptr)
        return std::string();
    const int32_t need = GetBloodNeed(pet, state);
    std::string text;
    if (pet->IsBloodSould)
    {
        if (const int id = ByProfession(30624))
            text = StrFormat(id, need);
    }
    else if (pet->GetIsSouldMainPet() || IsChild(*pet))
        text = StrFormat(30627, need);
    // When the soul falls short, the finished line is placed inside text 30628. Pets that pay no
    // soul keep the empty text.
    return IsBloodValid(pet, state) ? text : StrFormat(30628, text);
}

std::string PetMgr::GetCurBloodString(const Item* pet, MonsterMergeDlg::eCheckState state) const
{
    if (pet == nullptr)
        return std::string();
    std::string text;
    if (pet->IsBloodSould)
    {
        // Same structure as the need text, but with the amount held and its maximum.
        if (const int id = ByProfession(30629))
            text = StrFormat(id, Hero().SoulValue(), Hero().MaxSoulValue());
    }
    else if (pet->GetIsSouldMainPet() || IsChild(*pet))
        text = StrFormat(30632, pet->GetEuAttSoulValue(), pet->GetMaxEuAttSoulValue());
    return IsBloodValid(pet, state) ? text : StrFormat(30628, text);
}

bool PetMgr::TipLineMet(const Item& sub, const Item& main, bool god) const
{
    const bool sameLine = Item::IsSameMonsterItemType(sub.TypeId(), main.TypeId());
    const bool typesDiffer = sub.TypeId() != main.TypeId();
    if (!god)
    {
        // Ruled out first, because the next line would accept any common pet.
        if (IsCommon(sub) && IsCommon(main) && typesDiffer)
            return false;
        return IsCommon(sub) || (sub.IsNecromancer() && main.IsNecromancer()) || sameLine;
    }
    if (IsGodCommon(sub) && IsGodCommon(main) && typesDiffer)
        return false;
    // True for a god common pet, and otherwise only for a pet of the same line that is not common.
    return IsGodCommon(sub) || !(IsCommon(sub) || !sameLine);
}

std::string PetMgr::GetTips(const Item* pet, bool isMain, MonsterMergeDlg::eCheckState state, const Item* main)
{
    if (pet == nullptr)
        return std::string();
    const uint32_t level = pet->MonsterLev;
    const uint32_t quality = pet->QualityLev;
    const uint32_t damageType = pet->MonsterDamageType;
    // Everything starts as met, so a state without a branch below shows the plain texts.
    bool lineMet = true;
    bool levelMet = true;
    bool qualityMet = true;
    bool damageMet = true;
    if (isMain)
    {
        if (state == MonsterMergeDlg::kMerge || state == MonsterMergeDlg::kGodMerge)
            levelMet = level >= MainLevelFor(quality);
        else if (state == MonsterMergeDlg::kGodSoulMerge)
            levelMet = level >= 70;
    }
    else if (state == MonsterMergeDlg::kMerge || state == MonsterMergeDlg::kGodMerge)
    {
        const bool god = state == MonsterMergeDlg::kGodMerge;
        // While no main pet is chosen there is no line to compare with, so it counts as met.
        lineMet = main == nullptr || TipLineMet(*pet, *main, god);
        levelMet = static_cast<int64_t>(level) >= Condition(god, 0);
        const int64_t needQuality = Condition(god, 1);
        qualityMet = needQuality == 0 || static_cast<int64_t>(quality) >= needQuality;
        const int64_t needDamage = Condition(god, 3);
        // The same matching as in CheckSubState: 0 asks for nothing and 5 fits any type.
        damageMet = needDamage == 0 || needDamage == damageType || needDamage == 5 || damageType == 5;
    }
    else if (state == MonsterMergeDlg::kGodSoulMerge)
        levelMet = level >= 40;

    const std::string typeName = pet->Row().szName.value_or("");
    // A damage type outside the table has no name.
    const std::string damageName = damageType < std::size(kDamageTypeNames) ? Str(kDamageTypeNames[damageType]) : "";
    std::string tips;
    // Five lines in a fixed order: name, type, level, quality and damage type. All but the name
    // have a second text id for a requirement that is not met, and each line, the last included,
    // ends with a line break.
    for (const std::string& line :
         {StrFormat(kStrTipName, pet->GetMonsterName()), StrFormat(lineMet ? 30091 : 30150, typeName),
          StrFormat(levelMet ? 30092 : 30093, level), StrFormat(qualityMet ? 30094 : 30095, quality),
          StrFormat(damageMet ? 30096 : 30097, damageName)})
        tips += line + "\n";
    return tips;
}
} // namespace GameLogic::LogicObj
