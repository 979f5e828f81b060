#include "game/GameLogic/ChatTipsData.h"

#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/Singleton.h"

namespace GameLogic
{
void ChatTipsData::LoadTipFile()
{
    m_Loaded = false;
    if (const auto bytes = Singleton<GameManager>::Instance()->GetGameData().Read(kTipAsset))
        ParseData(*bytes);
    m_Loaded = true;
}

void ChatTipsData::ParseData(const std::vector<uint8_t>& bytes)
{
    // Lines end with a line feed, a carriage return or both, as a text reader splits them.
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\n' || c == '\r')
        {
            m_Tips.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        }
        else
            line += c;
    }
    if (!line.empty())
        m_Tips.push_back(line);
}

std::string ChatTipsData::GetNextTip()
{
    if (m_Tips.empty())
        return std::string();
    if (m_Next >= m_Tips.size())
        m_Next = 0;
    return m_Tips[m_Next++];
}
} // namespace GameLogic
