// The hero's contributions to the legion, six values by kind.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace GameLogic
{
// The hero's six contribution values to the legion.
class HeroAttribute
{
public:
    static constexpr size_t kProfferCount = 6;
    std::array<int32_t, kProfferCount> m_SyndicateProffer = {};

    // The sum, capped at the largest signed 32-bit value (and at the smallest, for debts).
    int32_t GetSyndicateProfferTotal() const
    {
        int64_t total = 0;
        for (int32_t v : m_SyndicateProffer)
            total += v;
        total = std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        return static_cast<int32_t>(total);
    }
};
} // namespace GameLogic
