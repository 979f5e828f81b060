#include "LogicCpp/AppLogic/AppManager/AppMsgTable.h"

#include "LogicCpp/AppLogic/MainScene/MsgHandLoginHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgKeyExchangeHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgLogoutHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgRegisterDeviceTokenHandler.h"

namespace LogicCpp
{

namespace
{
// Handlers of the key exchange, login, passport, game-login and QR-code replies get their
// register functions with their classes.
const AppMsgRow kRows[] = {
    {MsgKeyExchangeHandler::kMsgId, "MsgKeyExchangeHandler", &MsgKeyExchangeHandler::Register},
    {MsgHandLoginHandler::kMsgId, "MsgHandLoginHandler", &MsgHandLoginHandler::Register},
    {MsgReqHandLoginVeriCodeHandler::kMsgId, "MsgReqHandLoginVeriCodeHandler",
     &MsgReqHandLoginVeriCodeHandler::Register},
    {MsgKickHandler::kMsgId, "MsgKickHandler", &MsgKickHandler::Register},
    {MsgLogoutHandler::kMsgId, "MsgLogoutHandler", &MsgLogoutHandler::Register},
    {21, "MsgPassportKickBindHandler", nullptr},
    {14, "MsgReqPassportHandler", nullptr},
    {16, "MsgPassportLoginHandler", nullptr},
    {20, "MsgCheckPassportVeriCodeHandler", nullptr},
    {23, "MsgReqBindVeriCodeHandler", nullptr},
    {25, "MsgUnbindPassportHandler", nullptr},
    {27, "MsgReqUnbindVeriCodeHandler", nullptr},
    {29, "MsgCheckUnbindCodeHandler", nullptr},
    {30, "MsgPassportUpdateHandler", nullptr},
    {31, "MsgPassportUnbindHandler", nullptr},
    {-1, "MsgQueryLockStatusHandler", nullptr},
    {-1, "MsgLockGameHandler", nullptr},
    {-1, "MsgUnlockGameHandler", nullptr},
    {33, "MsgLoginGameHandler", nullptr},
    {35, "MsgChangeDefaultPassportHandler", nullptr},
    {37, "MsgQrCodeAuthHandler", nullptr},
    {39, "MsgQrCodeLoginHandler", nullptr},
    {MsgRegisterDeviceTokenHandler::kMsgId, "MsgRegisterDeviceTokenHandler", &MsgRegisterDeviceTokenHandler::Register},
};
} // namespace

const AppMsgRow* AppMsgRows(size_t& count)
{
    count = sizeof(kRows) / sizeof(kRows[0]);
    return kRows;
}

} // namespace LogicCpp
