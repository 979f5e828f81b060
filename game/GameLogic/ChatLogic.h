// The chat state the message handlers share: the last private talk, kept so that it can be
// sent again as an offline message when the receiver turns out to be away; the numbering of
// channels on the client and on the game server; channel names and colours; and the check
// that refuses characters the game's servers and fonts do not carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace GameLogic
{
class ChatHistoryItem;

class ChatLogic
{
public:
    // Client channels by number.
    enum ChannelType : int32_t
    {
        Local = 0,
        System = 1,
        Notice = 2,
        World = 3,
        Talk = 4,
        Private = 5,
        Legion = 6,
        Other = 7,
    };
    // Server channels as the talk message carries them.
    enum ServerChatChannelType : int32_t
    {
        SvrNone = 0,
        SvrPrivate = 2001,
        SvrTeam = 2002,
        SvrFriend = 2003,
        SvrLegion = 2004,
        SvrSystem = 2005,
        SvrTalk = 2009,
        SvrWorldPost = 2017,
        SvrOffline = 2110,
    };

    std::string LastTalkTarget;
    std::string LasttTalkMsg;

    static int32_t GetClientChannelBySvrChannel(uint32_t serverChannel);
    static int32_t GetSvrChannelByClientChannel(int32_t channel);
    // Empty for channels without a name.
    static std::string GetChannelName(int32_t channel);
    static std::string GetChannelColor(const ChatHistoryItem& item);
    static std::string GetLinkColor(const ChatHistoryItem& item, int linkType);

    // Event 26 for a private record, then event 27.
    void RecChatMsg(const ChatHistoryItem& item);
    // Events 23 and 24: an item link or a position to insert into the chat input.
    static void InsertItem(uint32_t itemId);
    static void InsertPos(const std::string& text);

    static bool IsContainChatLink(std::string_view text);
    // True as soon as one UTF-16 unit of the text is outside the accepted set; text that is not
    // valid UTF-8 is refused too.
    static bool isContainEmojiCharacter(std::string_view text);
    // True for an accepted unit.
    static bool isEmojiCharacter(char16_t c);
};
} // namespace GameLogic
