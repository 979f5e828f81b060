// The pet merge rules: the server's merge conditions, whether a pet may be the main or the
// consumed pet of a merge, a god merge or a god-soul merge, whether it may be fed, and the tip
// and blood (soul) texts of the merge window. A refused check says why in an ok dialog when the
// caller asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GameLogic
{
class Item;

// The answer to a merge query: its kind, the numbers it names, its result.
struct MonsterMergeData
{
    uint32_t kind = 0;
    int32_t numbers[3] = {};
    int32_t result = 0;
    int32_t fifth = 0;
    // Keeps the saved value: the lower end of a result range arrives with the first of the two
    // answers, and the second answer clears the rest before it fills it.
    void Clear()
    {
        const int32_t saved = fifth;
        *this = MonsterMergeData();
        fifth = saved;
    }
};

namespace MonsterMergeDlg
{
enum eCheckState : int
{
    kMerge = 0,
    kGodMerge = 1,
    kGodSoulMerge = 2,
};
} // namespace MonsterMergeDlg

namespace LogicObj
{
class PetMgr
{
public:
    // Entries: 0 pet level, 1 quality (0 none), 2 fidelity, 3 damage type (0 none, 5 any),
    // 4 god level (read from the god list only).
    std::vector<int64_t> PetRebuildCondition = std::vector<int64_t>(6, 0);
    std::vector<int64_t> GodPetRebuildCondition = std::vector<int64_t>(6, 0);
    MonsterMergeData m_MonsterMergeData;
    uint32_t m_unMonsterFullLevel = 0;
    uint32_t m_unMonsterFullGodLevel = 0;
    uint32_t m_idFeedingTimes = 0;
    uint32_t m_usUpLevNum = 0;

    void SetRebuildCondition(const std::vector<int64_t>& conditions, bool god);

    bool CheckMainState(const Item* pet, bool& levelShort, bool showTip, bool god);
    bool CheckSubState(const Item* sub, const Item* main, bool& levelShort, bool showTip, bool god);
    bool CheckMainStateByGodSoul(const Item* pet, bool& levelShort, bool showTip);
    bool CheckSubStateByGodSoul(const Item* sub, const Item* main, bool& levelShort, bool showTip);
    // Always says why not.
    bool IsCanFeedMonster(const Item* pet);
    // Among the best pets of the hero's pet package.
    bool IsTopQualityPet(const Item* pet) const;

    std::string GetTips(const Item* pet, bool isMain, MonsterMergeDlg::eCheckState state, const Item* main);
    int32_t GetBloodNeed(const Item* pet, MonsterMergeDlg::eCheckState state) const;
    std::string GetBloodNeedString(const Item* pet, MonsterMergeDlg::eCheckState state) const;
    std::string GetCurBloodString(const Item* pet, MonsterMergeDlg::eCheckState state) const;
    bool IsBloodValid(const Item* pet, MonsterMergeDlg::eCheckState state) const;

    // The string ids of the damage-type names 0 to 5.
    static constexpr int kDamageTypeNames[6] = {30652, 30653, 30654, 30655, 30656, 30657};

private:
    // Entry i of the normal or the god list; a missing entry reads 0 and is logged once.
    int64_t Condition(bool god, size_t index);
    // The line check of a consumed pet against the main pet in the merge window.
    bool TipLineMet(const Item& sub, const Item& main, bool god) const;
    bool m_WarnedShortList = false;
};
} // namespace LogicObj

using LogicObj::PetMgr;
} // namespace GameLogic
