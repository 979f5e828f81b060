#include "LogicCpp/AppLogic/MainScene/MsgRegisterDeviceTokenHandler.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "Login.pb.h"

namespace LogicCpp
{

void MsgRegisterDeviceTokenHandler::Register()
{
    if (NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork())
        network->RegisterOwnedHandler(kMsgId, std::make_unique<MsgRegisterDeviceTokenHandler>());
}

void MsgRegisterDeviceTokenHandler::Send(const std::string& token)
{
    NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork();
    if (network == nullptr)
        return;
    MsgRegisterDeviceTokenC2S request;
    request.set_devicetoken(token);
    request.set_devicename(Singleton<AppLoginMgr>::Instance()->GetDeviceName());
    network->SendPacket(kMsgId, &request, false);
}

} // namespace LogicCpp
