#pragma once
// ConnectionArray: connections by id, with the local connections under negative ids (the k-th
// added is -k). Lists only grow; removing leaves an absent slot.
#include <memory>
#include <vector>

namespace OrvaneEngine
{
class GameObjectRef;
}

namespace OrvaneEngine::Networking
{
class NetworkConnection;

class ConnectionArray
{
public:
    // Ids the array keeps a slot for: the transport's ids are 16 bits.
    static constexpr int kMaxConnectionId = 65535;

    // The id, or -1 (warned) for a negative or too large id or an occupied slot.
    int Add(int connId, const std::shared_ptr<NetworkConnection>& conn);
    int AddLocal(const std::shared_ptr<NetworkConnection>& conn);
    // Negative ids past the local connections and ids from Count on give absent and a warning.
    std::shared_ptr<NetworkConnection> Get(int connId) const;
    // Ids 0 to Count - 1 only, no log.
    std::shared_ptr<NetworkConnection> GetUnsafe(int connId) const;
    void Remove(int connId);
    bool ContainsPlayer(const GameObjectRef& player, std::shared_ptr<NetworkConnection>& conn) const;

    int get_Count() const { return static_cast<int>(m_Connections.size()); }
    int get_LocalIndex() const { return -static_cast<int>(m_LocalConnections.size()); }
    const std::vector<std::shared_ptr<NetworkConnection>>& get_connections() const { return m_Connections; }
    const std::vector<std::shared_ptr<NetworkConnection>>& get_localConnections() const { return m_LocalConnections; }

private:
    std::vector<std::shared_ptr<NetworkConnection>> m_LocalConnections;
    std::vector<std::shared_ptr<NetworkConnection>> m_Connections;
};
} // namespace OrvaneEngine::Networking
