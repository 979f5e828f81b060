// The hero's legion: its attribute record as the legion-attributes message last reported it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace GameLogic
{
// One field per field of the legion-attributes message; the leader's name decoded.
struct SyndicateAttrInfo
{
    std::string szLeader;
    uint32_t idSyndicate = 0;
    int32_t nProffer = 0;
    int64_t n64SyndicateFund = 0;
    uint32_t dwGodFieldCrystal = 0;
    uint32_t dwSynEmoney = 0;
    uint32_t dwSyndicatePopulation = 0;
    uint32_t dwSyndicateFamer = 0;
    uint16_t usMantle = 0;
    uint16_t usRank = 0;
    uint8_t ucSynRank = 0;
    uint8_t ucLevel = 0;
    uint8_t ucMemberTitle = 0;
    uint8_t ucMemorialLev = 0;
    uint32_t dwEarth = 0;
    uint32_t dwFire = 0;
    uint32_t dwWater = 0;
    uint32_t dwWind = 0;
    uint32_t dwExpSpar = 0;
    uint8_t ucReqSynTvrType = 0;
    uint8_t ucSynTvrExist = 0;
    uint32_t idOriginalSyn = 0;
    int32_t nDesignation = 0;
    uint64_t u64SacredTitleMask = 0;
    uint32_t idAltarTvrCnnMonsterType = 0;
    uint16_t usAltarUnlockMask = 0;
    uint8_t ucAltarLev = 0;
};

class SyndicateData
{
public:
    // Null until the first legion attributes arrive.
    std::shared_ptr<SyndicateAttrInfo> m_AttrInfo;
    int32_t m_Number = 0;
    std::string m_Text;

    // The legion's member count; 0 before any attributes.
    uint32_t MemberCount() const { return m_AttrInfo ? m_AttrInfo->dwSyndicatePopulation : 0; }
    void Reset()
    {
        m_Number = 0;
        m_Text.clear();
    }
};
} // namespace GameLogic
