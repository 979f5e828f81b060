// The hero's companion-creature counters that the server reports with a feeding.
#pragma once

#include <cstdint>

namespace GameLogic
{
class PetMgr
{
public:
    uint32_t m_FeedCount = 0;
    uint32_t m_LevelUpCount = 0;
};
} // namespace GameLogic
