#include "game/AppLogic/MainScene/Info/MsgAutoLoginUrlHandler.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/Global/LogModule.h"

namespace AppLogic::MainScene::Info
{
void MsgAutoLoginUrlHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgQueryAuthTokenS2C, &MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg>(
        "MsgAutoLoginUrlHandler", kMessageId);
}

void MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg(std::shared_ptr<NetMsg::MsgQueryAuthTokenS2C> msg)
{
    // The token is a credential: it never reaches the log.
    if (msg != nullptr)
        LogModule::LogDebug("portal token answer {0} for one passport", static_cast<int>(msg->rtCode));
}
} // namespace AppLogic::MainScene::Info
