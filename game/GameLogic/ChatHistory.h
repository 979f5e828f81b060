// The chat lines the hero has seen, kept across game sessions for the chat windows.
#pragma once

#include "game/GameLogic/IGameData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GameLogic
{
class ChatHistoryItem
{
public:
    static constexpr int kWorldChannel = 3;

    std::string AccountPlayerName;
    int ChannelType = 0;
    std::string SenderName;
    std::string ReceiverName;
    uint64_t SenderGuid = 0;
    uint64_t TimeTick = 0;
    uint32_t LookFace = 0;
    uint32_t Cost = 0;
    bool IsUnPost = false;
    bool IsOffLineMsg = false;

    // The line's text as the chat windows show it.
    void ParseText(const std::string& text) { m_Content = text; }
    const std::string& Content() const { return m_Content; }

private:
    std::string m_Content;
};

// One store for the whole process (the game data pool initialises it); histories survive the
// pool's reset.
class ChatHistory : public IGameData
{
public:
    static constexpr int kHistoryLimit = 999;

    // Every channel but the private one (2) keeps at most kHistoryLimit lines.
    void GameInit() override;
    void GameReset() override {}
    const std::map<int, int>& ChannelLimits() const { return m_ChannelLimits; }

    void AddChatHistoryItem(const ChatHistoryItem& item) { m_Items.push_back(item); }
    // Drops the world channel's pigeons that are still queued.
    void ClearUnPostPigeonMsg();
    void ClearWorldChannelMsg();
    const std::vector<ChatHistoryItem>& Items() const { return m_Items; }

private:
    std::vector<ChatHistoryItem> m_Items;
    std::map<int, int> m_ChannelLimits;
};
} // namespace GameLogic
