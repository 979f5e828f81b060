// The hero's pigeon data: how many pigeons can still be paid with token money and how many a
// VIP player posts free. The composer window adds its link state here.
#pragma once

#include <cstdint>

namespace GameLogic
{
class PigeonSend
{
public:
    void SetPigeonTimesByToken(int32_t times) { m_TimesByToken = times; }
    int32_t PigeonTimesByToken() const { return m_TimesByToken; }
    void SetVipFreePigeonTimes(int32_t times) { m_VipFreeTimes = times; }
    int32_t VipFreePigeonTimes() const { return m_VipFreeTimes; }

private:
    int32_t m_TimesByToken = 0;
    int32_t m_VipFreeTimes = 0;
};
} // namespace GameLogic
