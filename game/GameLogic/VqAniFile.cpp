#include "game/GameLogic/VqAniFile.h"

#include "game/Global/GameLog.h"
#include "game/Network/StringEncodingConvert.h"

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
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos)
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
    m_Loaded = false;
    if (stream == nullptr)
    {
        m_Loaded = true;
        return true;
    }
    const std::string text = Network::StringEncodingConvert::GetUniStr(stream->data(), stream->size());
    Section defaultList;
    Section* current = &defaultList;
    bool anyHeader = false;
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
                return false;
            }
            std::string name(line.substr(open + 1, close - open - 1));
            anyHeader = true;
            auto [found, added] = m_Table.try_emplace(name);
            if (added)
                m_Order.push_back(name);
            else
                GameLog(GameLogLevel::Info, "VqAniFile: section [" + name + "] appears again; its entries are joined");
            current = &found->second;
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        current->push_back({std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))});
    }
    if (!anyHeader && !defaultList.empty())
    {
        m_Table.emplace(std::string(), std::move(defaultList));
        m_Order.emplace_back();
    }
    m_Loaded = true;
    return true;
}

const VqAniFile::Section* VqAniFile::Find(const std::string& name) const
{
    const auto found = m_Table.find(name);
    return found == m_Table.end() ? nullptr : &found->second;
}
} // namespace GameLogic
