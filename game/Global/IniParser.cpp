/*
 * Reads INI text into an ordered list of settings, lets it be changed in memory and writes it
 * back. The constructor decodes the bytes and Parse fills two members that must agree: m_Entries
 * holds the settings in order, and m_Index maps a section and key to the position in that list.
 * Each change has to update both.
 */
#include "game/Global/IniParser.h"

#include "Runtime/Utilities/UTF8.h"
#include "game/Global/LogModule.h"
#include "game/Global/TextSplit.h"

#include <cstdio>
#include <stdexcept>

namespace
{
// A fixed set of ASCII characters, so the bytes of multi-byte UTF-8 characters are never trimmed,
// whatever the locale.
bool IsIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

std::string TrimIniLine(const std::string& line)
{
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && IsIniSpace(line[begin]))
        ++begin;
    while (end > begin && IsIniSpace(line[end - 1]))
        --end;
    return line.substr(begin, end - begin);
}

// UTF-8 unless a byte-order mark says UTF-16; an odd last byte and unpaired surrogates become
// U+FFFD.
std::string DecodeIniText(const std::vector<uint8_t>& data)
{
    const size_t size = data.size();
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return std::string(data.begin() + 3, data.end());
    const bool little = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    const bool big = size >= 2 && data[0] == 0xFE && data[1] == 0xFF;
    if (!little && !big)
        return std::string(data.begin(), data.end());
    std::string out;
    auto unit = [&](size_t at)
    { return static_cast<uint32_t>(little ? data[at] | (data[at + 1] << 8) : (data[at] << 8) | data[at + 1]); };
    size_t at = 2;
    for (; at + 1 < size; at += 2)
    {
        uint32_t code = unit(at);
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < size)
        {
            const uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000)
            {
                // Joins the two halves into one code point: D83D and DE00 give 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. The extra step skips the low half.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (code >= 0xD800 && code < 0xE000)
            code = 0xFFFD;
        AppendUTF8(out, code);
    }
    if (at < size)
        AppendUTF8(out, 0xFFFD);
    return out;
}
} // namespace

// A failure does not leave the constructor: the settings parsed before it stay usable.
IniParser::IniParser(std::string path, const std::vector<uint8_t>& data) : m_Path(std::move(path))
{
    try
    {
        Parse(DecodeIniText(data));
    }
    catch (const std::exception& failure)
    {
        LogModule::Error("IniParser: the settings text of {0} stops here: {1}", m_Path, failure.what());
    }
    LogModule::LogDebug("IniParser: {0} settings read from {1}", Count(), m_Path);
}

void IniParser::Parse(const std::string& text)
{
    std::string section = kIniDefaultSection;
    for (const std::string& raw : SplitLines(text))
    {
        const std::string line = TrimIniLine(raw);
        if (line.empty())
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        // Only the first '=' separates, so "a=b=c" has the key "a" and the value "b=c". Without
        // one the whole line is the key and the value stays unset, which differs from the empty
        // value of "a=". Spaces around the '=' are kept.
        Pair pair{section, line.substr(0, equals)};
        if (m_Index.count(pair) != 0)
            throw std::runtime_error("the setting [" + pair.first + "] " + pair.second + " is given twice");
        std::optional<std::string> value;
        if (equals != std::string::npos)
            value = line.substr(equals + 1);
        m_Index.emplace(pair, m_Entries.size());
        m_Entries.push_back({std::move(pair), std::move(value)});
    }
}

// An absent setting and a key without a value both answer nullopt.
std::optional<std::string> IniParser::GetSetting(const std::string& section, const std::string& key) const
{
    const auto found = m_Index.find(Pair{section, key});
    return found == m_Index.end() ? std::nullopt : m_Entries[found->second].value;
}

std::vector<std::string> IniParser::EnumSection(const std::string& section) const
{
    std::vector<std::string> keys;
    for (const Entry& entry : m_Entries)
    {
        if (entry.pair.first == section)
            keys.push_back(entry.pair.second);
    }
    return keys;
}

void IniParser::DeleteSetting(const std::string& section, const std::string& key)
{
    const auto found = m_Index.find(Pair{section, key});
    if (found == m_Index.end())
        return;
    const size_t position = found->second;
    m_Index.erase(found);
    m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(position));
    // Erasing moves the later entries down by one, so their positions must follow: after removing
    // position 1 of three, the index 2 becomes 1.
    for (auto& [pair, index] : m_Index)
    {
        if (index > position)
            --index;
    }
}

void IniParser::AddSetting(const std::string& section, const std::string& key, std::optional<std::string> value)
{
    // Removing first keeps the pair unique and makes the size below the right position. A replaced
    // setting therefore moves to the end of the list.
    DeleteSetting(section, key);
    Pair pair{section, key};
    m_Index.emplace(pair, m_Entries.size());
    m_Entries.push_back({std::move(pair), std::move(value)});
}

bool IniParser::SaveSettings(const std::string& path) const
{
    // Sections are written in the order of their first entry, each once, so entries of a section
    // that were scattered are gathered under one header.
    std::vector<std::string> sections;
    for (const Entry& entry : m_Entries)
    {
        bool known = false;
        for (const std::string& section : sections)
            known = known || section == entry.pair.first;
        if (!known)
            sections.push_back(entry.pair.first);
    }
    std::string text;
    for (const std::string& section : sections)
    {
        text += "[" + section + "]\n";
        for (const Entry& entry : m_Entries)
        {
            if (entry.pair.first != section)
                continue;
            text += entry.pair.second;
            if (entry.value)
                text += "=" + *entry.value;
            text += '\n';
        }
        text += '\n';
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that it runs even after a failed write.
    if (file != nullptr)
        written = std::fclose(file) == 0 && written;
    if (!written)
        LogModule::Error("IniParser: the settings cannot be written to {0}", path);
    return written;
}
