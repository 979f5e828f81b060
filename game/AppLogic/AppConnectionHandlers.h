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
Network::MessageHandlerMgr& HandlerTableOf(Network::NetWorkLogic& connection);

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

// F for message id of class T on one connection it keeps: the application manager's unless
// another is given, for messages whose requests go out on the connection that hears their
// replies. Joining another connection leaves the first.
template<class T, void (*F)(std::shared_ptr<T>)>
class JoinedHandler
{
public:
    JoinedHandler(const char* owner, int16_t id) : m_Owner(owner), m_Id(id) {}

    void Join(Network::NetWorkLogic* connection)
    {
        if (connection == nullptr)
            connection = AppConnection();
        if (connection == m_Connection)
            return;
        Leave();
        if (connection == nullptr)
            return;
        m_Connection = connection;
        HandlerTableOf(*m_Connection).template RegisterDelegate<T>(m_Id, Delegate());
        NoteHandlerJoined(m_Owner, m_Id);
    }
    // With a connection, only when it is the one joined (a connection about to go calls it).
    // False when nothing was left.
    bool Leave(Network::NetWorkLogic* connection = nullptr)
    {
        if (m_Connection == nullptr || (connection != nullptr && connection != m_Connection))
            return false;
        HandlerTableOf(*m_Connection).template RemoveDelegate<T>(m_Id, Delegate());
        m_Connection = nullptr;
        return true;
    }
    // Null when not joined.
    Network::NetWorkLogic* Connection() const { return m_Connection; }

private:
    static auto Delegate() { return Network::HandleMsgDelegate<T>::template Bind<F>(); }

    const char* m_Owner;
    int16_t m_Id;
    Network::NetWorkLogic* m_Connection = nullptr;
};
} // namespace AppLogic
