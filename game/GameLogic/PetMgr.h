// The hero's companion-creature counters that the server reports with a feeding, and the
// rebuild conditions of the merge window.
#pragma once

#include <cstdint>
#include <vector>

namespace GameLogic
{
// The answer to a merge query: its kind, the numbers it names, its result.
struct MonsterMergeData
{
    uint32_t kind = 0;
    int32_t numbers[3] = {};
    int32_t result = 0;
    int32_t fifth = 0;
    void Clear() { *this = MonsterMergeData(); }
};

class PetMgr
{
public:
    uint32_t m_FeedCount = 0;
    uint32_t m_LevelUpCount = 0;
    uint32_t m_unMonsterFullLevel = 0;
    uint32_t m_unMonsterFullGodLevel = 0;
    MonsterMergeData m_MonsterMergeData;

    void SetRebuildCondition(const std::vector<int64_t>& conditions, bool god)
    {
        (god ? m_GodRebuildCondition : m_RebuildCondition) = conditions;
    }
    const std::vector<int64_t>& RebuildCondition(bool god) const
    {
        return god ? m_GodRebuildCondition : m_RebuildCondition;
    }

private:
    std::vector<int64_t> m_RebuildCondition;
    std::vector<int64_t> m_GodRebuildCondition;
};
} // namespace GameLogic
