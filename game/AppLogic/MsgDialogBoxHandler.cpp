#include "game/AppLogic/MsgDialogBoxHandler.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/Global/LogModule.h"

namespace AppLogic
{
void MsgDialogBoxHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgDialogBox, &MsgDialogBoxHandler::HandleStructMsg>("MsgDialogBoxHandler", kMessageId);
}

void MsgDialogBoxHandler::HandleStructMsg(std::shared_ptr<NetMsg::MsgDialogBox> msg)
{
    if (msg != nullptr)
        LogModule::LogDebug("the application server asks for a message box of kind {0}", static_cast<int>(msg->dlType));
}
} // namespace AppLogic
