#include "game/Network/StructMsg/MsgAction.h"

#include "GameMessages.h"

namespace Network::StructMsg
{
void MsgAction::SendMsg(uint32_t userId, uint16_t action, uint16_t direction, uint32_t timeStamp, uint32_t target)
{
    CppMsg::CppMsgMsgAction msg;
    msg.idUser = userId;
    msg.usAction = action;
    msg.unDir = direction;
    msg.dwTimeStamp = timeStamp;
    msg.idTarget = target;
    SendStructMsg(msg, kId);
}
} // namespace Network::StructMsg
