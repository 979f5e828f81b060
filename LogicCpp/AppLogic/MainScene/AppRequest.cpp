#include "LogicCpp/AppLogic/MainScene/AppRequest.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"

namespace LogicCpp
{

void RegisterAppHandler(short id, std::unique_ptr<IMsgHandlerBase> handler)
{
    if (NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork())
        network->RegisterOwnedHandler(id, std::move(handler));
}

void SendAppRequest(short id, const google::protobuf::MessageLite& request, bool connectionMessage)
{
    if (NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork())
        network->SendPacket(id, &request, connectionMessage);
}

} // namespace LogicCpp
