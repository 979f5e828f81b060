#include "LogicCpp/AppLogic/AppManager/AppMsgTable.h"

#include "LogicCpp/AppLogic/MainScene/MsgHandLoginHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgKeyExchangeHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgLoginGameHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgLogoutHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgQrCodeAuthHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgRegisterDeviceTokenHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgReqPassportHandler.h"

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
    {MsgPassportKickBindHandler::kMsgId, "MsgPassportKickBindHandler", &MsgPassportKickBindHandler::Register},
    {MsgReqPassportHandler::kMsgId, "MsgReqPassportHandler", &MsgReqPassportHandler::Register},
    {MsgPassportLoginHandler::kMsgId, "MsgPassportLoginHandler", &MsgPassportLoginHandler::Register},
    {MsgCheckPassportVeriCodeHandler::kMsgId, "MsgCheckPassportVeriCodeHandler",
     &MsgCheckPassportVeriCodeHandler::Register},
    {MsgReqBindVeriCodeHandler::kMsgId, "MsgReqBindVeriCodeHandler", &MsgReqBindVeriCodeHandler::Register},
    {MsgUnbindPassportHandler::kMsgId, "MsgUnbindPassportHandler", &MsgUnbindPassportHandler::Register},
    {MsgReqUnbindVeriCodeHandler::kMsgId, "MsgReqUnbindVeriCodeHandler", &MsgReqUnbindVeriCodeHandler::Register},
    {MsgCheckUnbindCodeHandler::kMsgId, "MsgCheckUnbindCodeHandler", &MsgCheckUnbindCodeHandler::Register},
    {MsgPassportUpdateHandler::kMsgId, "MsgPassportUpdateHandler", &MsgPassportUpdateHandler::Register},
    {MsgPassportUnbindHandler::kMsgId, "MsgPassportUnbindHandler", &MsgPassportUnbindHandler::Register},
    {-1, "MsgQueryLockStatusHandler", nullptr},
    {-1, "MsgLockGameHandler", nullptr},
    {-1, "MsgUnlockGameHandler", nullptr},
    {MsgLoginGameHandler::kMsgId, "MsgLoginGameHandler", &MsgLoginGameHandler::Register},
    {MsgChangeDefaultPassportHandler::kMsgId, "MsgChangeDefaultPassportHandler",
     &MsgChangeDefaultPassportHandler::Register},
    {MsgQrCodeAuthHandler::kMsgId, "MsgQrCodeAuthHandler", &MsgQrCodeAuthHandler::Register},
    {MsgQrCodeLoginHandler::kMsgId, "MsgQrCodeLoginHandler", &MsgQrCodeLoginHandler::Register},
    {MsgRegisterDeviceTokenHandler::kMsgId, "MsgRegisterDeviceTokenHandler", &MsgRegisterDeviceTokenHandler::Register},
};
} // namespace

const AppMsgRow* AppMsgRows(size_t& count)
{
    count = sizeof(kRows) / sizeof(kRows[0]);
    return kRows;
}

} // namespace LogicCpp
