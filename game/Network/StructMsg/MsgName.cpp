#include "game/Network/StructMsg/MsgName.h"

#include "GameMessages.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/LoginMsgs.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/MsgTalk.h"

#include <algorithm>
#include <iterator>

namespace Network::StructMsg
{
namespace
{
// The packed values of a request text, as the server splits them.
constexpr const char* kNameTextSeparator = " ";
constexpr uint32_t kSynMemberPageKind = 4;

struct NameRequest
{
    uint16_t type = 0;
    uint32_t data = 0;
    uint32_t target = 0;
    bool hasText = false;
    std::string text{};
    bool secret = false; // a password: no copy of it is left behind
};

void SendNameRequest(const NameRequest& r)
{
    CppMsg::CppMsgName msg;
    msg.usType = r.type;
    msg.dwData = r.data;
    msg.idTarget = r.target;
    if (r.hasText)
        msg.szBufs.push_back(EncodeGbText(r.text));
    SendStructMsg(msg, MsgName::kId, r.secret);
    if (r.secret)
    {
        for (std::string& text : msg.szBufs)
            std::fill(text.begin(), text.end(), '\0');
    }
}

std::string JoinNameParts(const std::vector<std::string>& parts)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i != 0)
            text += kNameTextSeparator;
        text += parts[i];
    }
    return text;
}
// --- answers ---

constexpr const char* kOfflineResentTip = "The player is offline; the message was left for later.";

constexpr size_t kMergeFullParts = 7;
constexpr size_t kMergeShortParts = 13;
constexpr size_t kTitleParts = 3;
constexpr size_t kChaterDetailParts = 13;

void SkipNameText(uint32_t type, const std::string& why)
{
    LogModule::LogDebug("name message " + std::to_string(type) + " text skipped: " + why);
}

// A part of more than two characters without its first one; empty otherwise.
std::string TailAfterMarker(const std::string& part)
{
    return part.size() > 2 ? part.substr(1) : std::string();
}

void ApplyMergeResult(const CppMsg::CppMsgName& msg)
{
    GameLogic::MonsterMergeData& merge = Game().GetPetMgr().m_MonsterMergeData;
    merge.Clear();
    const std::vector<std::string> p = SplitNameText(TextAt(msg.szBufs, 0));
    const bool full = msg.dwData == MsgName::kMergeDataFull && p.size() == kMergeFullParts;
    const bool brief = msg.dwData == MsgName::kMergeDataShort && p.size() == kMergeShortParts;
    if (!full && !brief)
        return;
    int32_t numbers[3] = {};
    int32_t result = 0;
    if (!ParseInt32(p[0], numbers[0]) || !ParseInt32(p[1], numbers[1]) || !ParseInt32(p[2], numbers[2]) ||
        !ParseInt32(p[full ? 5 : 11], result))
    {
        SkipNameText(msg.usType, "merge result not numeric");
        return;
    }
    merge.kind = msg.dwData;
    std::copy(std::begin(numbers), std::end(numbers), std::begin(merge.numbers));
    merge.result = result;
    if (result == 1)
        RaiseMergeNotice(6, 0);
    else
        merge.fifth = numbers[2];
}

void ApplyTitle(const CppMsg::CppMsgName& msg)
{
    Hero().m_TitleId = 0;
    const std::vector<std::string> p = SplitNameText(TextAt(msg.szBufs, 0));
    int32_t title = 0;
    if (p.size() == kTitleParts)
    {
        if (ParseInt32(p[0], title))
            Hero().m_TitleId = static_cast<uint32_t>(title);
        else
            SkipNameText(msg.usType, "title not numeric");
    }
    RaisePlayerWindow(1);
}

void ApplyViewedLegionName(const CppMsg::CppMsgName& msg)
{
    GameLogic::Dummy& viewed = Hero().GetDummy();
    if (!msg.szBufs.empty() && viewed.LegionId == msg.dwData)
        viewed.LegionName = TextAt(msg.szBufs, 0);
    RaisePlayerWindow(1);
}

// Contacts come from other players' names through the server: a text without the parts read is
// skipped and the rest of the list goes on.
void ApplyContactList(const CppMsg::CppMsgName& msg)
{
    for (size_t i = 0; i < msg.szBufs.size(); ++i)
    {
        const std::vector<std::string> p = SplitNameText(TextAt(msg.szBufs, i));
        auto contact = std::make_shared<GameLogic::Contact>();
        if (p.size() < 3 || !ParseUInt32(p[2], contact->Id) || (p.size() > 4 && !ParseUInt32(p[4], contact->fifth)))
        {
            SkipNameText(msg.usType, "contact " + std::to_string(i) + " malformed");
            continue;
        }
        contact->OnlineFlag = p[0] == MsgName::kContactOnline ? 1 : 0;
        contact->Name = p[1];
        Game().GetContactData().AddData(contact);
    }
}

void ApplyContactOnline(const CppMsg::CppMsgName& msg)
{
    const std::vector<std::string> p = SplitNameText(TextAt(msg.szBufs, 0));
    uint32_t id = 0;
    uint32_t third = 0;
    if (p.size() < 2 || !ParseUInt32(p[0], id) || (p.size() >= 3 && !ParseUInt32(p[2], third)))
    {
        SkipNameText(msg.usType, "contact state malformed");
        return;
    }
    Game().GetContactData().UpdateOnlineFlag(id, p[1] == MsgName::kContactOnline, third != 0);
}

// A legion member text: p0 index, p1 name, then the numbers; nine parts at least.
constexpr size_t kSynMemberParts = 9;

bool ParseSynMember(const std::vector<std::string>& p, GameLogic::SynMember& member)
{
    if (p.size() < kSynMemberParts)
        return false;
    member.Name = p[1];
    return ParseInt32(p[0], member.m_Index) && ParseUInt32(p[2], member.m_RefId) && ParseInt32(p[5], member.m_Rank) &&
           ParseInt32(p[3], member.m_OnlineState) && ParseUInt32(p[6], member.m_Value4) &&
           ParseInt32(p[7], member.m_Value5) && ParseInt32(p[8], member.m_Value6);
}

// Member names come from other players through the server: a text without the parts read is
// skipped and the rest of the page goes on.
void ApplySynMemberPage(const CppMsg::CppMsgName& msg)
{
    GameLogic::SynMemberData& members = Game().GetSynMemberData();
    bool offlineSeen = false;
    if (!msg.szBufs.empty())
    {
        for (size_t i = 0; i < msg.szBufs.size(); ++i)
        {
            GameLogic::SynMember member;
            if (!ParseSynMember(SplitNameText(TextAt(msg.szBufs, i)), member))
            {
                SkipNameText(msg.usType, "member " + std::to_string(i) + " malformed");
                continue;
            }
            offlineSeen = offlineSeen || member.m_OnlineState == 0;
            members.UpdateSynList(member);
        }
        MessageHelper::Broadcast<>(MessageName::LegionMemberChanged);
    }
    if (msg.usType != MsgName::SynMemberPage)
        return;
    if (!members.IsFirst2PagesDataReceived())
        members.ContinueSendQuestIf2PagesDataReceiveNotFinished();
    if (members.IsPagingUntilPage())
        members.ContinueSendRequestUntilLastOnlinePlayer(offlineSeen);
}

// A world-channel line: its number, the sender, the sender's id between two marker characters on
// each side, then the text: "12 Name ab1234cd text". Split by hand (a pattern engine for this one
// pattern cost more to compile than the file): the number is ASCII digits, the sender has no
// space, the id no white space and ASCII digits between its two pairs of markers, a space or the
// end follows it, and the text holds no line break or carriage return.
struct WorldChannelLine
{
    std::string number;
    std::string sender;
    std::string guid;
    size_t textAt = 0;
};

bool SplitWorldChannelLine(const std::string& line, WorldChannelLine& out)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isWhite = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t at = 0;
    while (at < line.size() && isDigit(line[at]))
        ++at;
    if (at == 0 || at == line.size() || line[at] != ' ')
        return false;
    const size_t senderAt = at + 1;
    const size_t senderEnd = line.find(' ', senderAt);
    if (senderEnd == std::string::npos || senderEnd == senderAt)
        return false;
    const size_t guidAt = senderEnd + 1;
    size_t guidEnd = guidAt;
    while (guidEnd < line.size() && !isWhite(line[guidEnd]))
        ++guidEnd;
    if (guidEnd < line.size() && line[guidEnd] != ' ')
        return false;
    if (guidEnd - guidAt < 5 || !std::all_of(line.begin() + guidAt + 2, line.begin() + guidEnd - 2, isDigit))
        return false;
    const size_t textAt = guidEnd < line.size() ? guidEnd + 1 : guidEnd;
    if (line.find_first_of("\n\r", textAt) != std::string::npos)
        return false;
    out.number = line.substr(0, at);
    out.sender = line.substr(senderAt, senderEnd - senderAt);
    out.guid = line.substr(guidAt, guidEnd - guidAt);
    out.textAt = textAt;
    return true;
}

void ApplyWorldChannelRefresh(const CppMsg::CppMsgName& msg)
{
    LogModule::LogDebug("world channel refreshed");
    auto& history = *Singleton<GameLogic::ChatHistory>::Instance();
    if (!msg.szBufs.empty())
        history.ClearWorldChannelMsg();
    for (size_t i = 0; i < msg.szBufs.size(); ++i)
    {
        const std::string line = TextAt(msg.szBufs, i);
        WorldChannelLine parts;
        if (!SplitWorldChannelLine(line, parts))
            continue;
        const std::string& guid = parts.guid;
        uint32_t number = 0;
        uint64_t sender = 0;
        if (!ParseUInt32(parts.number, number) || !ParseUInt64(guid.substr(2, guid.size() - 4), sender))
            continue;
        GameLogic::ChatHistoryItem item;
        item.AccountPlayerName = Hero().HeroName;
        item.ChannelType = GameLogic::ChatHistoryItem::kWorldChannel;
        item.SenderName = parts.sender;
        item.TimeTick = DateTimeEx::GetCreatetime();
        item.SenderGuid = sender;
        item.ParseText(line.substr(parts.textAt));
        history.AddChatHistoryItem(item);
    }
    MessageHelper::Broadcast<>(MessageName::NameMsgWorldChannel);
}

void ApplyChaterDetail(const CppMsg::CppMsgName& msg)
{
    GameLogic::Dummy& viewed = Hero().GetDummy();
    viewed.Name.clear();
    viewed.MateName.clear();
    viewed.LegionName.clear();
    viewed.FamilyText.clear();
    viewed.Number = 0;
    if (msg.szBufs.size() < 2)
        return;
    const std::string name = TextAt(msg.szBufs, 0);
    const std::string details = TextAt(msg.szBufs, 1);
    LogModule::LogDebug("chat partner details: " + details);
    const std::vector<std::string> p = SplitNameText(details);
    if (p.size() != kChaterDetailParts)
        return;
    uint32_t id = 0;
    uint32_t number = 0;
    if (!ParseUInt32(p[0], id) || !ParseUInt32(p[2], number))
    {
        SkipNameText(msg.usType, "partner details not numeric");
        return;
    }
    const bool known = viewed.Id != 0;
    viewed.Name = name;
    viewed.Id = id;
    viewed.Number = number;
    viewed.LegionName = TailAfterMarker(p[5]);
    viewed.FamilyText = TailAfterMarker(p[6]);
    viewed.MateName = p[11];
    if (known)
    {
        RaisePlayerWindow(1);
        return;
    }
    MsgAction::QueryChaterPlayerInfo(id);
    MsgAction::QueryEquipment(Hero().HeroIdLow(), id);
}
} // namespace

void MsgName::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgName, &MsgName::HandleStructMsg>(kId);
}

void MsgName::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgName> msg)
{
    if (!msg)
        return;
    AddLoginLogLine("name", msg->usType);
    switch (msg->usType)
    {
    case ResendOffline:
    {
        LogModule::LogDebug("private talk resent as an offline message");
        const auto* chat = Singleton<GameLogic::ChatLogic>::Instance();
        MsgTalk::SendMsg(MsgTalk::kOfflineChannel, Hero().HeroName, chat->LastTalkTarget, chat->LasttTalkMsg);
        MessageHelper::Broadcast<std::string>(MessageName::NameMsgSystemTip, kOfflineResentTip);
        break;
    }
    case RoleSelect:
        MsgRoleSelect::SendMsg(Hero().HeroAccountId, Hero().HeroAccountId);
        break;
    case MonsterFullLevel:
        Game().GetPetMgr().m_unMonsterFullLevel = msg->usPosX;
        Game().GetPetMgr().m_unMonsterFullGodLevel = msg->usPosY;
        break;
    case MergeResult:
        ApplyMergeResult(*msg);
        break;
    case WorldChannelRefresh:
        ApplyWorldChannelRefresh(*msg);
        break;
    case ContactList:
        ApplyContactList(*msg);
        break;
    case ContactOnline:
        ApplyContactOnline(*msg);
        break;
    case SynMemberPage:
    case SynMemberPageB:
        ApplySynMemberPage(*msg);
        break;
    case Mate:
        Hero().GetDummy().MateName = TextAt(msg->szBufs, 0);
        break;
    case Title:
        ApplyTitle(*msg);
        break;
    case ViewedLegionName:
        ApplyViewedLegionName(*msg);
        break;
    case ChaterDetail:
        ApplyChaterDetail(*msg);
        break;
    case VipFreePigeon:
        Hero().m_PigeonSend.SetVipFreePigeonTimes(static_cast<int32_t>(msg->dwData));
        break;
    case BoothName:
        MessageHelper::Broadcast<std::shared_ptr<CppMsg::CppMsgName>>(MessageName::BoothName, msg);
        break;
    default:
        break;
    }
}

void MsgName::SendMsg(uint16_t action, const std::string& text)
{
    SendNameRequest({.type = action, .hasText = true, .text = text});
}

void MsgName::VertifyDepotPass(const std::string& password)
{
    SendNameRequest({.type = DepotPass, .hasText = true, .text = password, .secret = true});
}

void MsgName::QueryMergeResult(uint32_t firstId, uint32_t secondId, uint32_t kind, bool flag)
{
    const std::string k = std::to_string(kind);
    const std::string text =
        JoinNameParts({std::to_string(firstId), std::to_string(secondId), k, "0", k, "0", k, "0", k, "0", k});
    SendNameRequest(
        {.type = MergeResult, .data = flag ? kMergeDataFull : kMergeDataShort, .hasText = true, .text = text});
}

void MsgName::QueryMate(uint32_t playerId)
{
    SendNameRequest({.type = Mate, .data = playerId});
}

void MsgName::QueryChaterDetaiInfo(const std::string& playerName)
{
    SendNameRequest({.type = ChaterDetail, .hasText = true, .text = playerName});
}

void MsgName::SendSynMemberListRequest(uint32_t page)
{
    const std::string text = JoinNameParts(
        {std::to_string(page), std::to_string(Hero().HeroIdSyndicate), std::to_string(kSynMemberPageKind)});
    SendNameRequest({.type = SynMemberPage, .target = 0, .hasText = true, .text = text});
}

void MsgName::SendMsgViewOtherBattleLev(uint8_t value)
{
    SendNameRequest(
        {.type = ViewOtherBattleLev, .target = Hero().HeroIdLow(), .hasText = true, .text = std::to_string(value)});
}

void MsgName::SendPigeon(const std::string& text)
{
    SendNameRequest({.type = Pigeon, .data = 0, .hasText = true, .text = text});
}
} // namespace Network::StructMsg
