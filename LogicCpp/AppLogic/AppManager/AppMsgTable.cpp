#include "LogicCpp/AppLogic/AppManager/AppMsgTable.h"

#include "LogicCpp/AppLogic/MainScene/MsgRegisterDeviceTokenHandler.h"

namespace LogicCpp
{

namespace
{
// Handlers of the key exchange, login, passport, game-login and QR-code replies get their
// register functions with their classes.
const AppMsgRow kRows[] = {
    {2, "MsgKeyExchangeHandler", nullptr},
    {9, "MsgHandLoginHandler", nullptr},
    {12, "MsgReqHandLoginVeriCodeHandler", nullptr},
    {8, "MsgKickHandler", nullptr},
    {11, "MsgLogoutHandler", nullptr},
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
