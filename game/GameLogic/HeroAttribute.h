// The hero's contributions to the legion, six values by kind.
#pragma once

#include <array>
#include <cstdint>

namespace GameLogic
{
// The hero's six contribution values to the legion.
class HeroAttribute
{
public:
    static constexpr size_t kProfferCount = 6;
    std::array<int32_t, kProfferCount> m_SyndicateProffer = {};

    // The sum in 64 bits: six full contributions do not overflow it.
    int64_t GetSyndicateProfferTotal() const
    {
        int64_t total = 0;
        for (int32_t v : m_SyndicateProffer)
            total += v;
        return total;
    }
};
} // namespace GameLogic
