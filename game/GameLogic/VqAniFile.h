// An INI-format text asset in the game's GB code page, read into sections of ordered key/value
// entries. The game tables read their animation description, trump and booth assets with it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace GameLogic
{
class VqAniFile
{
public:
    class IniValue
    {
    public:
        std::string strKey;   // the text left of the first '=', untrimmed
        std::string strValue; // the text right of it, untrimmed
    };
    using Section = std::vector<IniValue>;

    VqAniFile() = default;

    // Clears the table and parses `stream` (GB bytes); a null stream only marks the file loaded.
    // A header line without its ']' stops the load: false, `bLoad` stays false, the sections
    // read so far stay and `error` (when given) says which line.
    bool LoadIniFile(const std::vector<uint8_t>* stream, std::string* error = nullptr);

    const std::unordered_map<std::string, Section>& hashTable() const { return m_Table; }
    bool bLoad() const { return m_Loaded; }
    // The entries of a section; null when the file has no section of that name.
    const Section* Find(const std::string& name) const;
    // Section names in the order they first appear in the file (the table's enumeration order).
    const std::vector<std::string>& SectionNames() const { return m_Order; }

private:
    std::unordered_map<std::string, Section> m_Table;
    std::vector<std::string> m_Order;
    bool m_Loaded = false;
};
} // namespace GameLogic
