#include "game/AppLogic/MainScene/Login/MsgSynDeviceInfoHandler.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/Network/NetWorkLogic.h"
#include "scripting-api/SystemInfo.h"

namespace AppLogic::MainScene::Login
{
void MsgSynDeviceInfoHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgSynDeviceInfo, &MsgSynDeviceInfoHandler::HandleNetMsg>("MsgSynDeviceInfoHandler",
                                                                                        kMessageId);
}

void MsgSynDeviceInfoHandler::HandleNetMsg(std::shared_ptr<NetMsg::MsgSynDeviceInfo> msg)
{
    Network::NetWorkLogic* connection = AppConnection();
    if (msg == nullptr || connection == nullptr)
        return;
    msg->deviceModel = OrvaneEngine::SystemInfo::get_deviceModel();
    msg->deviceOS = OrvaneEngine::SystemInfo::get_operatingSystem();
    connection->SendPacket(msg.get(), kMessageId);
}
} // namespace AppLogic::MainScene::Login
