// An INI-format text asset in the game's GB code page, read into sections of ordered key/value
// entries. The game tables read their animation description, trump and booth assets with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace GameLogic
{
class VqAniFile
{
public:
    // Key and value are views of the file's decoded text: they live as long as the file holds
    // that text (until its next load or its end).
    class IniValue
    {
    public:
        std::string_view strKey;   // the text left of the first '=', untrimmed
        std::string_view strValue; // the text right of it, untrimmed
    };
    // The entries of one section in file order (a view of the file's one entry array).
    class Section
    {
    public:
        Section() = default;
        Section(const IniValue* begin, size_t size) : m_Begin(begin), m_Size(size) {}
        size_t size() const { return m_Size; }
        bool empty() const { return m_Size == 0; }
        const IniValue& operator[](size_t i) const { return m_Begin[i]; }
        const IniValue* begin() const { return m_Begin; }
        const IniValue* end() const { return m_Begin + m_Size; }

    private:
        const IniValue* m_Begin = nullptr;
        size_t m_Size = 0;
    };

    VqAniFile() = default;
    // The sections point into the file's own text and entries.
    VqAniFile(const VqAniFile&) = delete;
    VqAniFile& operator=(const VqAniFile&) = delete;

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
    std::string m_Text;
    std::vector<IniValue> m_Entries;
    std::unordered_map<std::string, Section> m_Table;
    std::vector<std::string> m_Order;
    bool m_Loaded = false;
};
} // namespace GameLogic
