/*
 * Translates channel numbers between client and server, gives channels their names and colours,
 * announces chat events and tests texts. No function here reads or writes a member, so results
 * depend on the arguments and on constant tables alone. The event functions hand over to
 * MessageHelper broadcasts and keep nothing themselves.
 */
#include "game/GameLogic/ChatLogic.h"

#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/Global/MessageHelper.h"

namespace GameLogic
{
// Not reversible: 2001 and 2110 both become Private, which maps back to 2001, so the offline
// distinction is lost. Unlisted numbers, 2017 among them, become Other.
int32_t ChatLogic::GetClientChannelBySvrChannel(uint32_t serverChannel)
{
    switch (serverChannel)
    {
    case SvrPrivate:
    case SvrOffline:
        return Private;
    case SvrLegion:
        return Legion;
    case SvrSystem:
        return System;
    case SvrTalk:
        return Talk;
    default:
        return Other;
    }
}

int32_t ChatLogic::GetSvrChannelByClientChannel(int32_t channel)
{
    switch (channel)
    {
    case System:
        return SvrSystem;
    case Talk:
        return SvrTalk;
    case Private:
        return SvrPrivate;
    case Legion:
        return SvrLegion;
    default:
        return SvrNone;
    }
}

std::string ChatLogic::GetChannelName(int32_t channel)
{
    static const char* const kNames[] = {"Local", "System", "Notice", "World", "General", "Private", "Legion"};
    // The channel number is the index, so the table must keep the order of ChannelType; Other (7)
    // falls past its end and yields an empty name.
    if (channel < 0 || channel >= static_cast<int32_t>(std::size(kNames)))
        return std::string();
    return kNames[channel];
}

std::string ChatLogic::GetChannelColor(const ChatHistoryItem& item)
{
    // A letter after each '#', so that a colour never reads as an emotion token.
    static const char* const kColours[] = {"#e0e0e0", "#ff9060", "#c0f0a0", "#ffe080"};
    if (item.ChannelType < 0 || item.ChannelType >= static_cast<int>(std::size(kColours)))
        return std::string();
    return kColours[item.ChannelType];
}

std::string ChatLogic::GetLinkColor(const ChatHistoryItem&, int)
{
    return "#f0c040";
}

void ChatLogic::RecChatMsg(const ChatHistoryItem& item)
{
    if (item.ChannelType == Private)
        MessageHelper::Broadcast<>(MessageName::PrivateChatRecorded);
    MessageHelper::Broadcast<>(MessageName::NormalChannelChatRecorded);
}

void ChatLogic::InsertItem(uint32_t itemId)
{
    MessageHelper::Broadcast<uint32_t>(MessageName::ChatInsertItem, itemId);
}

void ChatLogic::InsertPos(const std::string& text)
{
    MessageHelper::Broadcast<std::string>(MessageName::ChatInsertPosition, text);
}

bool ChatLogic::IsContainChatLink(std::string_view text)
{
    return text.find(ChatMarkup::kLinkOpenMark) != std::string_view::npos &&
           text.find(ChatMarkup::kLinkCloseTag) != std::string_view::npos;
}

// The gap from 0xD800 to 0xDFFF refuses surrogates, so a character above U+FFFF fails: U+1F600
// arrives as 0xD83D and 0xDE00.
bool ChatLogic::isEmojiCharacter(char16_t c)
{
    return c == 0 || c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

bool ChatLogic::isContainEmojiCharacter(std::string_view text)
{
    if (text.empty())
        return false;
    // The round trip must reproduce the exact bytes, because the unit check below would accept a
    // replacement character such as U+FFFD.
    const std::u16string units = UTF8ToUTF16Units(text);
    if (UTF16UnitsToUTF8(units) != text)
        return true; // not valid UTF-8: nothing the servers could carry
    for (const char16_t c : units)
    {
        if (!isEmojiCharacter(c))
            return true;
    }
    return false;
}
} // namespace GameLogic
