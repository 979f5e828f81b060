// The hero's counsellor creatures: which companion creature holds which office, and the names
// of the thirteen offices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GameLogic
{
class TavrelData
{
public:
    struct COUNSELLOR_INFO
    {
        // The office code; the office is nType div 10.
        int32_t nType = 0;
        uint32_t idTavrel = 0;
        uint32_t idItemType = 0;
    };

    static constexpr int32_t kTypeNameCount = 13;

    void Reset() { m_Counsellors.clear(); }
    void Add(const std::shared_ptr<COUNSELLOR_INFO>& info);
    const std::vector<std::shared_ptr<COUNSELLOR_INFO>>& Counsellors() const { return m_Counsellors; }
    std::shared_ptr<COUNSELLOR_INFO> GetCounsellorByID(uint32_t id) const;
    bool IsCounsellor(uint32_t id) const { return GetCounsellorByID(id) != nullptr; }
    void LoadCounsellorTypeName();
    // Offices 1 to 13; any other gives the "no office" text.
    std::string GetCounsellorTypeName(int32_t type);
    // Empty when the creature holds no office.
    std::string GetCounsellorNameByID(uint32_t id);

private:
    std::vector<std::shared_ptr<COUNSELLOR_INFO>> m_Counsellors;
    std::vector<std::string> m_TypeNames;
};
} // namespace GameLogic
