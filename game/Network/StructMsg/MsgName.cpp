#include "game/Network/StructMsg/MsgName.h"

#include "GameMessages.h"
#include "game/GameLogic/HeroData.h"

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
    std::string text;
};

void SendNameRequest(const NameRequest& r)
{
    CppMsg::CppMsgName msg;
    msg.usType = r.type;
    msg.dwData = r.data;
    msg.idTarget = r.target;
    if (r.hasText)
        msg.szBufs.push_back(EncodeGbText(r.text));
    SendStructMsg(msg, MsgName::kId);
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
} // namespace

void MsgName::SendMsg(uint16_t action, const std::string& text)
{
    SendNameRequest({.type = action, .hasText = true, .text = text});
}

void MsgName::VertifyDepotPass(const std::string& password)
{
    SendNameRequest({.type = DepotPass, .hasText = true, .text = password});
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
