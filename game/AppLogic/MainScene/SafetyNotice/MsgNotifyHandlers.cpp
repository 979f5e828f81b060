#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifyHandlers.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifysInfoC2SHandler.h"
#include "game/Global/LogModule.h"

namespace AppLogic::MainScene::SafetyNotice
{
void MsgNewNotifyS2CHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgNewNotifyS2C, &MsgNewNotifyS2CHandler::HandleStructMsg>("MsgNewNotifyS2CHandler",
                                                                                         kMessageId);
}

void MsgNewNotifyS2CHandler::HandleStructMsg(std::shared_ptr<NetMsg::MsgNewNotifyS2C>)
{
    MsgNotifysInfoC2SHandler::SendQueryMsg();
}

void MsgNotifysInfoS2CHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgNotifysInfoS2C, &MsgNotifysInfoS2CHandler::HandleStructMsg>("MsgNotifysInfoS2CHandler",
                                                                                             kMessageId);
}

void MsgNotifysInfoS2CHandler::HandleStructMsg(std::shared_ptr<NetMsg::MsgNotifysInfoS2C> msg)
{
    if (msg != nullptr)
        LogModule::LogDebug("notices: {0} arrived; the notice store keeps them with its screens",
                            msg->listNotifysInfo.size());
}
} // namespace AppLogic::MainScene::SafetyNotice
