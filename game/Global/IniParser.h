// Small INI-style settings texts: "[section]" headers, "key=value" lines (a line without '='
// is a key without value), settings before any header in kIniDefaultSection. No comments, no
// quoting, no trimming around '='. A repeated setting ends the reading with an error line;
// what was read before it stays.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class IniParser
{
public:
    IniParser(std::string path, const std::vector<uint8_t>& data);

    // Null for a missing pair and for a key without value.
    std::optional<std::string> GetSetting(const std::string& section, const std::string& key) const;
    // The section's keys in the order they were added.
    std::vector<std::string> EnumSection(const std::string& section) const;
    void AddSetting(const std::string& section, const std::string& key, std::optional<std::string> value);
    void AddSetting(const std::string& section, const std::string& key) { AddSetting(section, key, std::nullopt); }
    void DeleteSetting(const std::string& section, const std::string& key);
    // Writes every section, its settings and an empty line; false, with an error line, when
    // the file cannot be written.
    bool SaveSettings(const std::string& path) const;
    bool SaveSettings() const { return SaveSettings(m_Path); }
    size_t Count() const { return m_Index.size(); }

private:
    using Pair = std::pair<std::string, std::string>;
    struct Entry
    {
        Pair pair;
        std::optional<std::string> value;
    };
    void Parse(const std::string& text);

    std::string m_Path;
    // Insertion order, and the pair's position in it.
    std::vector<Entry> m_Entries;
    std::map<Pair, size_t> m_Index;
};

constexpr const char* kIniDefaultSection = "ROOT";
