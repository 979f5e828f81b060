#include "game/Data/VqXmlData.h"

namespace Data
{
VqXmlData& VqXmlData::Instance()
{
    static VqXmlData data;
    return data;
}

void VqXmlData::AddLoginRecord(const std::string& first, uint32_t look, const std::string& second,
                               const std::string& heroName, int number1, int number2, const std::string& timeStamp)
{
    const LoginRecord record{first, look, second, heroName, number1, number2, timeStamp};
    for (LoginRecord& old : m_Records)
    {
        if (old.first == first && old.second == second && old.heroName == heroName)
        {
            old = record;
            return;
        }
    }
    m_Records.push_back(record);
}

void VqXmlData::ResetForTests()
{
    m_Records.clear();
    m_LastServer = 0;
}
} // namespace Data
