// The numbered-action message: the requests of the merge window, the pigeon pages, the logout
// and the player queries, and the answers by action number.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgMsgAction;
}
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgAction : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1010;

    // The action numbers this program sends or acts on.
    enum actionType : uint16_t
    {
        LoginSucceeded = 9541,
        OfflineMsgsArrived = 9561,
        QueryPlayerEquipment = 9576,
        Logout = 9629,
        PigeonPage = 9698,
        Disillusion = 9742,
        AskDepotPass = 9755,
        RebuildCondition = 9756,
        PetRank = 9765,
        GodDisillusion = 9807,
        GodRebuildCondition = 9809,
        Beast = 9810,
        ChaterPlayerInfo = 9837,
    };

    static void RegisterHandler();
    static void SendMsg(uint32_t userId, uint16_t action, uint16_t direction, uint32_t timeStamp, uint32_t target);
    static void QueryRebuildCondition(uint32_t npcId, uint32_t userId, bool god);
    static void DisillusionTavrel(uint32_t userId, uint32_t target, bool god, bool keep, int mode);
    static void BeastTavrel(uint32_t userId, uint32_t target, int mode);
    static void RequirePigeon(uint16_t page);
    static void RequestLogout(uint32_t userId);
    static void QueryEquipment(uint32_t userId, uint32_t playerId);
    static void QueryChaterPlayerInfo(uint32_t playerId);
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgMsgAction> msg);
    // The password dialog's answer: only a confirmed one is sent, an empty one is refused.
    static void OnVertifyDepotPass(int result, const std::string& text);

    // A purchased creature's rank from the server's position number.
    static uint32_t PetRankOf(uint32_t posY);
};
} // namespace Network::StructMsg
