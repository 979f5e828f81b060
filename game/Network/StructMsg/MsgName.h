// The general text message: its requests. A numeric type says what the texts mean; texts that
// pack several values separate them with spaces.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgName;
}
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgName : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1015;

    enum enNameAct : uint16_t
    {
        ViewedLegionName = 3,
        SynMemberPage = 11,
        SynMemberPageB = 38,
        Mate = 16,
        Pigeon = 28,
        ChaterDetail = 30,
        DepotPass = 31,
        ResendOffline = 25,
        RoleSelect = 60,
        Title = 113,
        ViewOtherBattleLev = 121,
        BoothName = 125,
        MonsterFullLevel = 300,
        Unchanged = 308,
        VipFreePigeon = 628,
        MergeResult = 641,
        WorldChannelRefresh = 662,
        ContactList = 190,
        ContactOnline = 191,
    };
    // The first part of a contact text that marks the contact online.
    static constexpr const char* kContactOnline = "online";
    // The merge kinds that ask for the full result.
    static constexpr uint32_t kMergeDataFull = 8;
    static constexpr uint32_t kMergeDataShort = 1;

    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgName> msg);

    static void SendMsg(uint16_t action, const std::string& text);
    // The password goes only into the request; nothing of it is logged.
    static void VertifyDepotPass(const std::string& password);
    static void QueryMergeResult(uint32_t firstId, uint32_t secondId, uint32_t kind, bool flag);
    static void QueryMate(uint32_t playerId);
    static void QueryChaterDetaiInfo(const std::string& playerName);
    static void SendSynMemberListRequest(uint32_t page);
    static void SendFirst2PagesSynMemberListRequest() {}
    static void SendMsgViewOtherBattleLev(uint8_t value);
    static void SendPigeon(const std::string& text);
};
} // namespace Network::StructMsg
