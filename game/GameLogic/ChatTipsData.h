// The tips the chat shows in turn, one line each from a game-data text asset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GameLogic
{
class ChatTipsData
{
public:
    static constexpr const char* kTipAsset = "group/gamedata/ChatTips.txt";

    // Reads the tip asset of the game data again; without it there are no tips.
    void LoadTipFile();
    // Appends every line of the text to the tips.
    void ParseData(const std::vector<uint8_t>& bytes);
    // The tips in turn, back to the first after the last; empty while there are none.
    std::string GetNextTip();
    bool IsLoaded() const { return m_Loaded; }

private:
    std::vector<std::string> m_Tips;
    size_t m_Next = 0;
    bool m_Loaded = false;
};
} // namespace GameLogic
