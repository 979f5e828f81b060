#include "game/AppLogic/AppConnectionHandlers.h"

#include "game/AppLogic/AppManager.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"

namespace AppLogic
{
Network::NetWorkLogic* AppConnection()
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr ? app->AppNetwork() : nullptr;
}

Network::MessageHandlerMgr* AppConnectionTable(const char* owner)
{
    Network::NetWorkLogic* connection = AppConnection();
    if (connection == nullptr)
    {
        LogModule::Warn("{0}: no application connection to join yet", owner);
        return nullptr;
    }
    return &connection->GetMsgHandlerMgr();
}

Network::MessageHandlerMgr& HandlerTableOf(Network::NetWorkLogic& connection)
{
    return connection.GetMsgHandlerMgr();
}

void NoteHandlerJoined(const char* owner, int16_t id)
{
    LogModule::LogDebug("{0} hears message {1}", owner, static_cast<int>(id));
}
} // namespace AppLogic
