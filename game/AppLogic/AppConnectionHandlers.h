// How the application-server message handlers join the application manager's connection: one
// delegate per message id on the connection's handler table, with a debug line naming the
// handler so a start-up can be read back in the log. Before the manager has its connection
// there is nothing to join; that is a warning, not a failure.
#pragma once

#include "game/Network/MessageHandlerMgr.h"

#include <cstdint>
#include <memory>

namespace Network
{
class NetWorkLogic;
}

namespace AppLogic
{
// The application manager's connection; null before AppManager::Initialize.
Network::NetWorkLogic* AppConnection();
// The connection's handler table, or null (with a warning naming owner) when there is none.
Network::MessageHandlerMgr* AppConnectionTable(const char* owner);
// Notes in the log that owner now hears message id.
void NoteHandlerJoined(const char* owner, int16_t id);

// Joins F for message id of class T; registering the same function again changes nothing.
template<class T, void (*F)(std::shared_ptr<T>)>
bool JoinAppConnection(const char* owner, int16_t id)
{
    Network::MessageHandlerMgr* table = AppConnectionTable(owner);
    if (table == nullptr)
        return false;
    table->RegisterDelegate<T>(id, Network::HandleMsgDelegate<T>::template Bind<F>());
    NoteHandlerJoined(owner, id);
    return true;
}
} // namespace AppLogic
