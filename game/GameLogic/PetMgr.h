// The hero's companion-creature counters that the server reports with a feeding, and the
// rebuild conditions of the merge window.
#pragma once

#include <cstdint>
#include <vector>

namespace GameLogic
{
class PetMgr
{
public:
    uint32_t m_FeedCount = 0;
    uint32_t m_LevelUpCount = 0;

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
