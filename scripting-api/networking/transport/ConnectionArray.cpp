/*
 * Keeps two lists of shared connections behind one signed id: ids from 0 up index one list, and
 * ids from -1 down index the other. Since a slot's position is its id, neither list is compacted.
 * A removed connection leaves null, which lookups can return and the player search skips.
 */
#include "scripting-api/networking/transport/ConnectionArray.h"

#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

namespace OrvaneEngine::Networking
{
int ConnectionArray::Add(int connId, const std::shared_ptr<NetworkConnection>& conn)
{
    if (connId < 0 || connId > kMaxConnectionId)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Connection array refused id %d", connId));
        return -1;
    }
    // Only an occupied slot is refused, so an id freed by Remove can be added again.
    if (connId < get_Count() && m_Connections[static_cast<size_t>(connId)] != nullptr)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Connection array already holds id %d", connId));
        return -1;
    }
    // Growth fills the gap with null: a first Add with id 5 makes the count 6 and leaves slots 0
    // to 4 null.
    if (m_Connections.size() <= static_cast<size_t>(connId))
        m_Connections.resize(static_cast<size_t>(connId) + 1);
    m_Connections[static_cast<size_t>(connId)] = conn;
    return connId;
}

int ConnectionArray::AddLocal(const std::shared_ptr<NetworkConnection>& conn)
{
    m_LocalConnections.push_back(conn);
    // Taken after the push, so the first local connection gets -1 and the second -2. Remove does
    // not shrink the list, so a number is not handed out twice.
    const int index = -static_cast<int>(m_LocalConnections.size());
    // A null connection still uses up a slot and an id.
    if (conn != nullptr)
        conn->connectionId = index;
    return index;
}

std::shared_ptr<NetworkConnection> ConnectionArray::Get(int connId) const
{
    if (connId < 0)
    {
        // -k is the k-th local connection; ids past them name nothing.
        const long local = -static_cast<long>(connId);
        if (local <= static_cast<long>(m_LocalConnections.size()))
            return m_LocalConnections[static_cast<size_t>(local - 1)];
    }
    else if (connId < get_Count())
        return m_Connections[static_cast<size_t>(connId)];
    if (LogFilter::get_logWarn())
        Debug::LogWarning(Format("Connection array has no id %d", connId));
    return nullptr;
}

std::shared_ptr<NetworkConnection> ConnectionArray::GetUnsafe(int connId) const
{
    if (connId < 0 || connId >= get_Count())
        return nullptr;
    return m_Connections[static_cast<size_t>(connId)];
}

void ConnectionArray::Remove(int connId)
{
    if (connId < 0)
    {
        // Id -2 becomes local 2 and slot 1. Widening before the negation keeps the lowest int from
        // overflowing where long has 64 bits.
        const long local = -static_cast<long>(connId);
        if (local <= static_cast<long>(m_LocalConnections.size()))
        {
            m_LocalConnections[static_cast<size_t>(local - 1)].reset();
            return;
        }
    }
    else if (connId < get_Count())
    {
        m_Connections[static_cast<size_t>(connId)].reset();
        return;
    }
    if (LogFilter::get_logWarn())
        Debug::LogWarning(Format("Connection array cannot remove id %d", connId));
}

// The caller should read conn only after true: it is overwritten at each slot visited, so after
// false it holds whatever the last slot held.
bool ConnectionArray::ContainsPlayer(const GameObjectRef& player, std::shared_ptr<NetworkConnection>& conn) const
{
    if (!player)
        return false;
    // With two local connections and three others, i runs -2, -1, 0, 1, 2, and -2 reads local slot
    // 1.
    for (int i = get_LocalIndex(); i < get_Count(); ++i)
    {
        conn = i < 0 ? m_LocalConnections[static_cast<size_t>(-i - 1)] : m_Connections[static_cast<size_t>(i)];
        if (conn == nullptr)
            continue;
        for (const PlayerController& controller : conn->get_playerControllers())
            if (controller.IsValid() && controller.gameObject == player)
                return true;
    }
    return false;
}
} // namespace OrvaneEngine::Networking
