// The chat lines the hero has seen, kept across game sessions for the chat windows.
#pragma once

#include <cstdint>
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

class ChatHistory
{
public:
    void AddChatHistoryItem(const ChatHistoryItem& item) { m_Items.push_back(item); }
    // Drops the world channel's pigeons that are still queued.
    void ClearUnPostPigeonMsg();
    void ClearWorldChannelMsg();
    const std::vector<ChatHistoryItem>& Items() const { return m_Items; }

private:
    std::vector<ChatHistoryItem> m_Items;
};

// What outlives one game session.
class GameDataPool
{
public:
    ChatHistory m_ChatHistory;
};
} // namespace GameLogic
