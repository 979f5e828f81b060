#include "game/AppLogic/MainScene/Integral/IntegralData.h"

#include "game/Global/LogModule.h"

#include <limits>

namespace AppLogic::MainScene::Integral
{
void IntegralData::ApplyChange(int64_t change, int64_t total)
{
    // The smallest value has no magnitude of its own type; it stays the largest one.
    m_LastChange = change == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                   : change < 0                                  ? -change
                                                                 : change;
    m_TotalPoints = total;
}

void IntegralData::ClearAll()
{
    m_TotalPoints = 0;
    m_LastChange = 0;
    LogModule::LogDebug("IntegralData: cleared");
}
} // namespace AppLogic::MainScene::Integral
