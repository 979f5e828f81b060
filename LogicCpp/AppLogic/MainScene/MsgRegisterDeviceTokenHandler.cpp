#include "LogicCpp/AppLogic/MainScene/MsgRegisterDeviceTokenHandler.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/MainScene/AppRequest.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "Login.pb.h"

namespace LogicCpp
{

void MsgRegisterDeviceTokenHandler::Register()
{
    RegisterAppHandler<MsgRegisterDeviceTokenHandler>();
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
