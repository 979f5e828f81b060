// The points of the companion application's login, as far as the framework keeps them today:
// the balance and the size of its last change. The mall goods and consignees join with the
// points-mall screens.
#pragma once

#include <cstdint>

namespace AppLogic::MainScene::Integral
{
class IntegralData
{
public:
    IntegralData() = default;

    int64_t TotalPoints() const { return m_TotalPoints; }
    int64_t LastChange() const { return m_LastChange; }
    void SetTotal(int64_t total) { m_TotalPoints = total; }
    // A change as the server reports it: its size (kept as a magnitude) and the new balance.
    void ApplyChange(int64_t change, int64_t total);
    // A logout: balance and last change back to 0.
    void ClearAll();

private:
    int64_t m_TotalPoints = 0;
    int64_t m_LastChange = 0;
};
} // namespace AppLogic::MainScene::Integral
