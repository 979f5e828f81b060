#pragma once
// NetworkPlayer: a legacy network peer's player as scripts hold it, its index alone (-1 for
// none, 0 for the server, -2 for the relay proxy a server uses). Addresses and GUIDs are asked
// of the network manager each time, so a player value never goes stale.
#include <cstdint>
#include <string>

struct MonoObject;

namespace OrvaneEngine
{
struct NetworkPlayer
{
    int32_t index = 0;

    NetworkPlayer() = default;
    constexpr NetworkPlayer(int32_t playerIndex) : index(playerIndex) {}
    // Players are never found by address: this logs and gives the server's player.
    NetworkPlayer(const std::string& ip, int port);

    static NetworkPlayer get_unassigned() { return NetworkPlayer(-1); }
    // This peer's own player answers from the machine and the peer, which have no player entry
    // for themselves on a server; any other asks the manager's table.
    std::string get_ipAddress() const;
    int get_port() const;
    std::string get_guid() const;
    // This peer's address as the peers it is connected to see it, whichever player asks.
    std::string get_externalIP() const;
    int get_externalPort() const;

    std::string ToString() const { return std::to_string(index); }
    int GetHashCode() const { return index; }
    // True only for a boxed player of the same index.
    bool Equals(MonoObject* other) const;
    friend bool operator==(const NetworkPlayer& a, const NetworkPlayer& b) { return a.index == b.index; }
    friend bool operator!=(const NetworkPlayer& a, const NetworkPlayer& b) { return a.index != b.index; }

private:
    bool IsThisPeer() const;
};
} // namespace OrvaneEngine
