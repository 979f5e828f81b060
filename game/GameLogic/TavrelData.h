// The hero's counsellor creatures.
#pragma once

#include <cstdint>
#include <vector>

namespace GameLogic
{
class TavrelData
{
public:
    struct COUNSELLOR_INFO
    {
        uint32_t idTavrel = 0;
        uint32_t idItemType = 0;
        int32_t nType = 0;
    };

    void Add(const COUNSELLOR_INFO& info) { m_Counsellors.push_back(info); }
    const std::vector<COUNSELLOR_INFO>& Counsellors() const { return m_Counsellors; }
    void Reset() { m_Counsellors.clear(); }

private:
    std::vector<COUNSELLOR_INFO> m_Counsellors;
};
} // namespace GameLogic
