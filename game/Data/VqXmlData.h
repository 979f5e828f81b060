// The recent-login list and the last server number of the XML data. Its file comes with the
// XML data; until then the records are kept in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Data
{
struct LoginRecord
{
    std::string first;
    uint32_t look = 0;
    std::string second;
    std::string heroName;
    int number1 = 0;
    int number2 = 0;
    std::string timeStamp;
};

class VqXmlData
{
public:
    static VqXmlData& Instance();

    // Adds the record, or updates the one with the same three texts.
    void AddLoginRecord(const std::string& first, uint32_t look, const std::string& second, const std::string& heroName,
                        int number1, int number2, const std::string& timeStamp);
    const std::vector<LoginRecord>& LoginRecords() const { return m_Records; }

    int m_LastServer = 0;

    void ResetForTests();

private:
    std::vector<LoginRecord> m_Records;
};
} // namespace Data
