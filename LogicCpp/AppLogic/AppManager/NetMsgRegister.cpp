#include "LogicCpp/AppLogic/AppManager/NetMsgRegister.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/MainScene/MsgRegisterDeviceTokenHandler.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/Network/NetWorkLogic.h"

namespace LogicCpp
{

void NetMsgRegister::RegisterAppMsg()
{
    NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork();
    if (network == nullptr)
        return;
    // The key-exchange, login, passport and QR-code reply handlers register first.
    MsgRegisterDeviceTokenHandler::Register();
}

void NetMsgRegister::RegisterGameMsg()
{
    NetWorkLogic* network = Singleton<GameManager>::Instance()->GameNetwork();
    if (network == nullptr)
        return;
    // The game-server record handlers register here.
}

void NetMsgRegister::OnAppConnected()
{
    // The key exchange starts here.
}

} // namespace LogicCpp
