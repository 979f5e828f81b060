/*
 * Sends the hero's chat lines and sorts incoming ones by server channel. HandleStructMsg decodes
 * the four texts once and hands them to the branch for the channel. Talk lines and world pigeons
 * become a history item that is stored before the broadcasts go out, while notices and tips are
 * passed on without being stored. SendMsg runs its checks in a fixed order and returns the first
 * that fails, so a line goes out only when the result is Sent.
 */
#include "game/Network/StructMsg/MsgTalk.h"

#include "GameMessages.h"
#include "game/Base/IpTranslate.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/PigeonText.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace Network::StructMsg
{
namespace
{
constexpr uint32_t kTalkStyle = 64;
constexpr const char* kNoReceiver = "ALL";
// The chat windows' link marks: a typed one would forge a link in every reader's window.
constexpr const char* kForbiddenTalkMarks[] = {GameLogic::ChatMarkup::kLinkNameOpen,
                                               GameLogic::ChatMarkup::kLinkNameClose};

// One mark is enough to refuse a text; an opening mark without its closing one counts too.
bool HasForbiddenTalkMark(const std::string& text)
{
    for (const char* mark : kForbiddenTalkMarks)
    {
        if (text.find(mark) != std::string::npos)
            return true;
    }
    return false;
}

// --- incoming lines ---

// A server time stamp below this is no time at all.
constexpr uint32_t kMinTimeTick = 10000;
constexpr uint32_t kLookFaceBase = 10000;

// The member order is a rule: HandleStructMsg fills this by position from szBufs 0 to 3, and
// SendMsg writes its four texts in the same order, with extra left empty.
struct TalkTexts
{
    std::string sender, receiver, extra, text;
};

// Compares whole texts by content, so a notice with one more character or another letter case does
// not match.
bool IsOneOf(const std::string& text, const char* const* first, const char* const* last)
{
    return std::any_of(first, last, [&text](const char* t) { return text == t; });
}

std::string TrimSpace(const std::string& text)
{
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // bytes above 127 would give where char is signed.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto begin = std::find_if(text.begin(), text.end(), notSpace);
    const auto end = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    // In a text of spaces only, begin stops at the end and end at the start; the test turns that
    // reversed range into an empty string.
    return begin < end ? std::string(begin, end) : std::string();
}

// The offline date "yyyyMMddHHmm..." as a suffix " [MM-dd HH:mm]"; false when the text is too
// short or the digits are not digits.
bool OfflineDateSuffix(const std::string& date, std::string& suffix)
{
    // The offsets of month, day, hour and minute: "202403051530" gives 3, 5, 15 and 30, and so "
    // [03-05 15:30]".
    constexpr size_t kPositions[] = {4, 6, 8, 10};
    int values[4] = {};
    // The last pair is read at 10 and 11, so 12 characters are the least that keeps every index in
    // range.
    if (date.size() < 12)
        return false;
    for (size_t i = 0; i < std::size(kPositions); ++i)
    {
        const char a = date[kPositions[i]];
        const char b = date[kPositions[i] + 1];
        if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b)))
            return false;
        values[i] = (a - '0') * 10 + (b - '0');
    }
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), " [%02d-%02d %02d:%02d]", values[0], values[1], values[2], values[3]);
    // Written only after all four pairs have passed, so on false the caller's suffix is unchanged.
    suffix = buffer;
    return true;
}

GameLogic::ChatHistory& History()
{
    return *Singleton<GameLogic::ChatHistory>::Instance();
}

// One line for every chat line the server sends, naming the client channel it is filed in and
// whether it is the hero's own line coming back: what a scripted run waits on for the server's
// answer, whatever the machine's speed. The text itself is not logged.
void LogReceived(int channelType, const std::string& sender)
{
    static constexpr const char* kChannelNames[] = {"Local", "System",  "Notice", "World",
                                                    "Talk",  "Private", "Legion", "Other"};
    // Guards the array index; a type outside 0 to 7 is logged as "Other".
    const bool named = channelType >= 0 && channelType < static_cast<int>(std::size(kChannelNames));
    const char* channel = named ? kChannelNames[channelType] : "Other";
    if (sender == Hero().HeroName)
        LogModule::Info("MsgTalk: a chat line received on channel {0}, the hero's own", channel);
    else
        LogModule::Info("MsgTalk: a chat line received on channel {0}", channel);
}

void HandleAddressNotice(const CppMsg::CppMsgTalk& msg, const std::string& text)
{
    const auto first = std::begin(MsgTalk::kAddressNotices);
    if (!IsOneOf(text, first, std::end(MsgTalk::kAddressNotices)))
        return;
    std::string region;
    // Only the first notice reads dwWordsColor as an address and looks up its region; the others
    // are broadcast with an empty region.
    if (text == *first)
        region = Base::IpTranslate::GetIpRegion(Base::IpTranslate::TranUintToIp(msg.dwWordsColor));
    MessageHelper::Broadcast<std::string, std::string>(MessageName::TalkMsgTwoTexts, text, region);
}

// Files a world message under its sender's id. A text that ParsePigeonText rejects is logged as an
// error, but the item is still stored and broadcast, with neither SenderGuid nor parsed text set
// here.
void HandleWorldPigeon(const CppMsg::CppMsgTalk& msg, const TalkTexts& t)
{
    GameLogic::ChatHistoryItem item;
    item.AccountPlayerName = Hero().HeroName;
    item.ChannelType = GameLogic::ChatHistoryItem::kWorldChannel;
    item.SenderName = t.sender;
    item.TimeTick = msg.dwTime;
    uint64_t sender = 0;
    std::string body;
    if (ParsePigeonText(t.text, sender, body))
    {
        item.SenderGuid = sender;
        item.ParseText(TrimSpace(body));
    }
    else
    {
        LogModule::Error("world pigeon without a sender id or body");
    }
    History().AddChatHistoryItem(item);
    LogReceived(item.ChannelType, item.SenderName);
    MessageHelper::Broadcast<>(MessageName::TalkMsgReceived);
    MessageHelper::Broadcast<>(MessageName::TalkMsgKindB);
}

// Turns a private, legion, system, talk or offline line into a history item. The item is stored
// first, then passed to ChatLogic and announced, so the history has been given the line before
// listeners are told of it.
void HandleTalkLine(const CppMsg::CppMsgTalk& msg, const TalkTexts& t)
{
    GameLogic::ChatHistoryItem item;
    item.AccountPlayerName = Hero().HeroName;
    std::string text = t.text;
    if (msg.unTxtAttribute == MsgTalk::kOfflineChannel)
    {
        item.IsOffLineMsg = true;
        std::string suffix;
        // For an offline line the extra text holds the date. A readable one is appended to the
        // text and answered with OfflineMsgsArrived; with an unreadable one the line is still
        // filed, but without suffix or answer.
        if (OfflineDateSuffix(t.extra, suffix))
        {
            text += suffix;
            MsgAction::SendMsg(Hero().HeroIdLow(), MsgAction::OfflineMsgsArrived, 0, 0, 0);
        }
        else
        {
            LogModule::Error("offline message without a readable date");
        }
    }
    item.ChannelType = GameLogic::ChatLogic::GetClientChannelBySvrChannel(msg.unTxtAttribute);
    item.SenderName = t.sender;
    // The item holds the look shifted by the base, so 12 becomes 10012, while the last broadcast
    // below passes the unshifted number.
    item.LookFace = msg.dwLookFace + kLookFaceBase;
    item.ReceiverName = t.receiver;
    // A stamp of 9999 is replaced by the client's current time; 10000 is kept.
    item.TimeTick = msg.dwTime < kMinTimeTick ? DateTimeEx::GetCreatetime() : msg.dwTime;
    item.ParseText(text);
    History().AddChatHistoryItem(item);
    LogReceived(item.ChannelType, item.SenderName);
    if (item.ChannelType == GameLogic::ChatLogic::System)
        Game().SysTalkShowTip(item.Content());
    Singleton<GameLogic::ChatLogic>::Instance()->RecChatMsg(item);
    MessageHelper::Broadcast<>(MessageName::TalkMsgKindA);
    // The hero's own line coming back does not raise this broadcast.
    if (Hero().HeroName != item.SenderName)
        MessageHelper::Broadcast<std::string, uint32_t>(MessageName::TalkMsgNameNumber, item.SenderName,
                                                        msg.dwLookFace);
}
} // namespace

void MsgTalk::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgTalk, &MsgTalk::HandleStructMsg>(kId);
}

// Channels not listed in the switch end in the default branch and have no effect beyond the login
// log line.
void MsgTalk::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgTalk> msg)
{
    if (!msg)
        return;
    AddLoginLogLine("talk", msg->unTxtAttribute);
    const TalkTexts t{TextAt(msg->szBufs, 0), TextAt(msg->szBufs, 1), TextAt(msg->szBufs, 2), TextAt(msg->szBufs, 3)};
    switch (msg->unTxtAttribute)
    {
    case SystemNotice:
        // The empty second text keeps the two-text form that address notices share, where it
        // carries the region.
        if (!IsOneOf(t.text, std::begin(kIgnoredNotices), std::end(kIgnoredNotices)))
            MessageHelper::Broadcast<std::string, std::string>(MessageName::TalkMsgTwoTexts, t.text, std::string());
        break;
    case AddressNotice:
        HandleAddressNotice(*msg, t.text);
        break;
    case WorldPigeon:
        HandleWorldPigeon(*msg, t);
        break;
    case kPrivateChannel:
    case LegionChannel:
    case SystemChannel:
    case TalkChannel:
    case kOfflineChannel:
        HandleTalkLine(*msg, t);
        break;
    case Announcement:
    case AnnouncementB:
        MessageHelper::Broadcast<std::string>(MessageName::SocialViewText, t.text);
        break;
    case SystemTip:
    case TipChannelB:
        MessageHelper::Broadcast<>(MessageName::BoothRefresh);
        ZQ::ADD_MSG(t.text);
        break;
    default:
        break;
    }
}

// Checks and sends one line. The private channel needs a receiver other than the hero; on other
// channels an empty receiver is sent as "ALL".
int MsgTalk::SendMsg(uint16_t channel, const std::string& sender, const std::string& receiver, const std::string& text)
{
    if (text.empty())
        return EmptyText;
    if (channel == kPrivateChannel && receiver.empty())
        return NoReceiver;
    if (channel == kPrivateChannel && receiver == Hero().HeroName)
        return ReceiverIsHero;

    CppMsg::CppMsgTalk msg;
    msg.unTxtAttribute = channel;
    msg.unTxtStyle = kTalkStyle;
    msg.dwTime = static_cast<uint32_t>(DateTimeEx::GetCreatetime());
    // The limit applies to the encoded bytes, not to characters: 50 two-byte characters make 100
    // bytes and pass, 51 make 102 and are refused.
    const std::string gbText = EncodeGbText(text);
    msg.szBufs = {EncodeGbText(sender), EncodeGbText(receiver.empty() ? kNoReceiver : receiver), std::string(), gbText};
    if (gbText.size() >= kMaxTextBytes)
    {
        LogModule::LogDebug("chat line refused: too long");
        return TooLong;
    }
    // Searches the text as typed, before encoding, because the marks are compared in that form.
    if (HasForbiddenTalkMark(text))
    {
        LogModule::LogDebug("chat line refused: forbidden text");
        return Forbidden;
    }
    SendStructMsg(msg, kId);
    // Reached only after sending, so a refused line leaves the remembered target and text as they
    // were. The text is kept unencoded.
    if (channel == kPrivateChannel)
    {
        auto* chat = Singleton<GameLogic::ChatLogic>::Instance();
        chat->LastTalkTarget = receiver;
        chat->LasttTalkMsg = text;
    }
    return Sent;
}
} // namespace Network::StructMsg
