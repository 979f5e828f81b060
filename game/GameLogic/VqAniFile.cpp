#include "game/GameLogic/VqAniFile.h"

#include "game/Global/GameLog.h"
#include "game/Network/StringEncodingConvert.h"

#include <algorithm>
#include <string_view>

namespace GameLogic
{
namespace
{
// The next line of `text` from `pos`, ending at "\n", "\r" or "\r\n" as a text reader does.
bool NextLine(std::string_view text, size_t& pos, std::string_view& line)
{
    if (pos >= text.size())
        return false;
    // A plain scan: find_first_of tests every byte against its set with a call of its own.
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        ++end;
    if (end == text.size())
    {
        line = text.substr(pos);
        pos = text.size();
        return true;
    }
    line = text.substr(pos, end - pos);
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
        ++pos;
    return true;
}
} // namespace

bool VqAniFile::LoadIniFile(const std::vector<uint8_t>* stream, std::string* error)
{
    m_Table.clear();
    m_Order.clear();
    m_Entries.clear();
    m_Text.clear();
    m_Loaded = false;
    if (stream == nullptr)
    {
        m_Loaded = true;
        return true;
    }
    m_Text = Network::StringEncodingConvert::GetUniStr(stream->data(), stream->size());
    const std::string_view text = m_Text;
    // At most one section per '[' and one entry per '=': nothing grows while the file is read.
    const size_t headers = static_cast<size_t>(std::count(text.begin(), text.end(), '['));
    m_Table.reserve(headers);
    m_Order.reserve(headers);

    // The lines are read first; the entries are then laid out section by section in one array,
    // so a section is a view of it (a repeated section's entries join the first in file order).
    struct Entry
    {
        size_t slot; // the section's index in first-appearance order; kDefault before any header
        IniValue value;
    };
    constexpr size_t kDefault = static_cast<size_t>(-1);
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '=')));
    std::vector<Section*> sections;
    std::vector<size_t> counts;
    sections.reserve(headers);
    counts.reserve(headers);
    std::unordered_map<const Section*, size_t> slotOf;
    size_t current = kDefault;
    size_t defaultCount = 0;
    bool ok = true;
    size_t pos = 0;
    size_t lineNumber = 0;
    std::string_view line;
    while (NextLine(text, pos, line))
    {
        ++lineNumber;
        if (line.empty() || line[0] == ';' || line[0] == '/')
            continue;
        const size_t open = line.find('[');
        if (open != std::string_view::npos)
        {
            const size_t close = line.find(']');
            if (close == std::string_view::npos || close < open)
            {
                const std::string message =
                    "VqAniFile: line " + std::to_string(lineNumber) + " opens a section without its ']'";
                GameLog(GameLogLevel::Error, message);
                if (error != nullptr)
                    *error = message;
                ok = false;
                break;
            }
            std::string name(line.substr(open + 1, close - open - 1));
            auto [found, added] = m_Table.try_emplace(name);
            if (added)
            {
                current = sections.size();
                sections.push_back(&found->second);
                counts.push_back(0);
                if (!slotOf.empty())
                    slotOf.emplace(&found->second, current);
                m_Order.push_back(std::move(name));
                continue;
            }
            GameLog(GameLogLevel::Info, "VqAniFile: section [" + name + "] appears again; its entries are joined");
            // A repeated header is rare: the slot of each section is indexed at the first one.
            if (slotOf.empty())
                for (size_t i = 0; i < sections.size(); ++i)
                    slotOf.emplace(sections[i], i);
            current = slotOf.at(&found->second);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        entries.push_back({current, {line.substr(0, equals), line.substr(equals + 1)}});
        ++(current == kDefault ? defaultCount : counts[current]);
    }

    // Entries before any header count only in a file without headers.
    const bool keepDefault = ok && sections.empty() && defaultCount > 0;
    std::vector<size_t> offsets(sections.size());
    size_t total = 0;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        offsets[i] = total;
        total += counts[i];
    }
    const size_t defaultOffset = total;
    m_Entries.resize(total + (keepDefault ? defaultCount : 0));
    size_t defaultFill = 0;
    for (const Entry& entry : entries)
    {
        if (entry.slot != kDefault)
            m_Entries[offsets[entry.slot]++] = entry.value;
        else if (keepDefault)
            m_Entries[defaultOffset + defaultFill++] = entry.value;
    }
    for (size_t i = 0; i < sections.size(); ++i)
        *sections[i] = Section(m_Entries.data() + offsets[i] - counts[i], counts[i]);
    if (keepDefault)
    {
        m_Table.emplace(std::string(), Section(m_Entries.data() + defaultOffset, defaultCount));
        m_Order.emplace_back();
    }
    m_Loaded = ok;
    return ok;
}

const VqAniFile::Section* VqAniFile::Find(const std::string& name) const
{
    const auto found = m_Table.find(name);
    return found == m_Table.end() ? nullptr : &found->second;
}
} // namespace GameLogic
