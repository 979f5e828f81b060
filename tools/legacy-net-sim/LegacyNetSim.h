#pragma once
// The services of the legacy multiplayer layer, simulated on 127.0.0.1 for tests: a NAT
// facilitator that introduces a client to a server by GUID, and a connection tester that
// reports a configured NAT type and connects back to a server's listen port. Each has its own
// peer and does its work in Step, so a test can run it in-process beside the peers it serves.
#include "Platform/Transport/SystemAddress.h"
#include "Platform/Transport/TableSerializer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace PeerKit
{
class Peer;
}

namespace LegacyNetSim
{
class Service
{
public:
    Service();
    virtual ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Listens on 127.0.0.1:port (0: any free port); the bound port, or 0 on failure.
    uint16_t Start(uint16_t port);
    // Handles what has arrived.
    void Step();
    PeerKit::SystemAddress GetAddress() const;

protected:
    virtual void OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID& guid, const uint8_t* data,
                          uint32_t length) = 0;
    PeerKit::Peer& GetPeer() { return *m_Peer; }

private:
    PeerKit::Peer* m_Peer;
};

// facilitator: 70 (u64 target GUID) from a client gives 74 to both sides, or 69 with the GUID
// when no peer with it is connected.
class Facilitator : public Service
{
protected:
    void OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID& guid, const uint8_t* data,
                  uint32_t length) override;

private:
    std::map<uint64_t, PeerKit::SystemAddress> m_Peers;
};

// tester: 107 gives 108 with the NAT type; 253 (i32 listen port) gives 254 and a connection
// back to that port.
class Tester : public Service
{
public:
    explicit Tester(uint8_t natType) : m_NatType(natType) {}

protected:
    void OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID& guid, const uint8_t* data,
                  uint32_t length) override;

private:
    uint8_t m_NatType;
};

// proxy: relays between servers and clients that cannot reach each other. A server's 136
// (i32 1) gets 136 back with the proxy version and a relay port (0 without one); a client's 132
// names its server and makes it a proxied client, announced to the server as 135 around an init
// request; 133 from a client goes to its server as 135 with the client's address; 134 from a
// server goes, without its header, to the client it names; a proxied client's leaving reaches
// its server as 135 around 19. A password, when set, is the one peers must connect with.
class Proxy : public Service
{
public:
    Proxy(const std::string& password, bool relayPort) : m_Password(password), m_RelayPort(relayPort) {}
    uint16_t StartProxy(uint16_t port);

protected:
    void OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID& guid, const uint8_t* data,
                  uint32_t length) override;

private:
    void ToServer(const PeerKit::SystemAddress& client, const uint8_t* inner, uint32_t length);
    std::string m_Password;
    bool m_RelayPort;
    std::map<PeerKit::SystemAddress, PeerKit::SystemAddress> m_ServerOf; // client to server
};

// master: a table per game type, four columns of its own first ("Row", "Address", "Updates",
// "Protocol"), then the row's eight cells, then "GUID". 75 adds a row (answered with 200 and its
// identifier; also for an identifier it does not know) or updates one; 76 answers 78 with the table or 79; 77 removes a
// row. A row whose address cell is empty gets the sender's address. With a text, each new connection gets it in 202;
// with a redirect, the request after the first `after` ones is answered with 201 instead.
class Master : public Service
{
public:
    void SetText(const std::string& text) { m_Text = text; }
    void SetRedirect(const PeerKit::SystemAddress& master, const PeerKit::SystemAddress& facilitator, int after);
    // Requests handled (tests wait on it).
    int GetRequestCount() const { return m_Requests; }

protected:
    void OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID& guid, const uint8_t* data,
                  uint32_t length) override;

private:
    struct Tables;
    std::shared_ptr<Tables> m_Tables;
    std::string m_Text;
    bool m_Redirect = false;
    PeerKit::SystemAddress m_RedirectMaster;
    PeerKit::SystemAddress m_RedirectFacilitator;
    int m_RedirectAfter = 0;
    int m_Requests = 0;
    uint32_t m_NextRow = 1;
};

// The columns of the master's host tables as a query lists them (no rows): its own four, the
// eight a host registers, the GUID.
PeerKit::Table HostListTable();

// What the simulator prints for each thing it does ("legacy-net-sim: ..."); null: nothing.
using Journal = void (*)(const std::string& line);
void SetJournal(Journal journal);
} // namespace LegacyNetSim
