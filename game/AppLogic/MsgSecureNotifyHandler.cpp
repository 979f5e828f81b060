#include "game/AppLogic/MsgSecureNotifyHandler.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/Global/LogModule.h"

namespace AppLogic
{
void MsgSecureNotifyHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgSecureNotifyS2C, &MsgSecureNotifyHandler::HandleStructMsg>("MsgSecureNotifyHandler",
                                                                                            kMessageId);
}

void MsgSecureNotifyHandler::HandleStructMsg(std::shared_ptr<NetMsg::MsgSecureNotifyS2C> msg)
{
    if (msg != nullptr)
        LogModule::LogDebug("security notices: {0} arrived", msg->info.size());
}
} // namespace AppLogic
