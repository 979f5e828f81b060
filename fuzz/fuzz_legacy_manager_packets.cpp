// Fuzzes the legacy network manager's dispatch of packets from its peer. The first byte picks the
// role (bits 0-1: server, client, connecting client, disconnected; bit 2: the relay proxy in
// use; bit 3: a relay port was asked of the proxy), the second the sender (server, proxy,
// facilitator, tester, master server, stranger); the rest is the packet, handled as the peer's
// packets are (the master server's go to the master-server interface). Handshake, relay, NAT and state messages are
// read in every role from every sender: none may crash or read past the packet, a refused message changes no player
// table it should not, and a server never holds more players than init requests it saw.
#include "FuzzRequire.h"

#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LegacyManagerPacketsFuzz
{
const PeerKit::SystemAddress kMaster("127.0.0.1", 23466);

NetworkManager& FuzzManagerOnce()
{
    static NetworkManager* s_Manager = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        auto* manager = static_cast<NetworkManager*>(
            Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
        auto* master = static_cast<MasterServerInterface*>(
            Object::Produce(MasterServerInterface::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        master->SetMasterServerAddress(kMaster);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
        return manager;
    }();
    return *s_Manager;
}

const PeerKit::SystemAddress kSenders[] = {
    PeerKit::SystemAddress("127.0.0.1", 25000), // server
    PeerKit::SystemAddress("127.0.0.1", 10746), // proxy
    PeerKit::SystemAddress("127.0.0.1", 50005), // facilitator
    PeerKit::SystemAddress("127.0.0.1", 10737), // tester
    PeerKit::SystemAddress("127.0.0.1", 23466), // master server
    PeerKit::SystemAddress("127.0.0.9", 31000), // stranger
};
} // namespace LegacyManagerPacketsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LegacyManagerPacketsFuzz;
    using FuzzRequire::Require;
    if (size < 3)
        return 0;
    NetworkManager& manager = FuzzManagerOnce();
    manager.Disconnect(0, true);
    // A redirect of an earlier input moved it.
    GetMasterServerInterface().SetMasterServerAddress(kMaster);
    const uint8_t role = data[0];
    const PeerKit::SystemAddress& sender = kSenders[data[1] % 6];
    manager.SetUseProxy((role & 4) != 0);
    manager.SetProxyAddress(kSenders[1]);
    manager.SetConnTesterAddress(kSenders[3]);
    switch (role & 3)
    {
    case 0:
        manager.SetRoleForTests(NetworkManager::kServer, PeerKit::UNASSIGNED_SYSTEM_ADDRESS, false);
        break;
    case 1:
        manager.SetRoleForTests(NetworkManager::kClient, kSenders[0], false);
        break;
    case 2:
        manager.SetRoleForTests(NetworkManager::kDisconnected, kSenders[0], true);
        break;
    default:
        break;
    }
    manager.SetProxyInitRequestedForTests((role & 8) != 0);
    const int typeBefore = manager.GetPeerType();
    const int playersBefore = manager.GetConnectionCount();

    std::vector<uint8_t> bytes(data + 2, data + size);
    PeerKit::Packet packet;
    packet.systemAddress = sender;
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    manager.HandlePacket(packet);
    // Dispatch it again: a repeat of a handshake message must be refused.
    manager.HandlePacket(packet);

    if (typeBefore == NetworkManager::kServer)
        Require(manager.GetConnectionCount() <= playersBefore + 1);
    if (typeBefore == NetworkManager::kDisconnected && (role & 3) == 3)
        Require(manager.GetConnectionCount() == 0);
    // Only a ClientInit from the server (or the proxy) makes a connecting peer a client, once.
    if (manager.GetPeerType() == NetworkManager::kClient && typeBefore != NetworkManager::kClient)
    {
        Require((role & 3) == 2);
        Require(manager.GetConnectionCount() == 1);
        Require(sender == kSenders[0] || ((role & 4) != 0 && sender == kSenders[1]));
    }
    return 0;
}
