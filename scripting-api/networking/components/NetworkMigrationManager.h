#pragma once
// NetworkMigrationManager: the component that carries a game over to a new host when the old one
// leaves. Only the calls the network manager makes exist yet, and they change nothing: peers are
// not told of each other and a lost host is not taken over.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace OrvaneEngine::Networking
{
class MatchInfo;
class NetworkClient;
class NetworkConnection;

class NetworkMigrationManager : public OrvaneEngine::MonoBehaviour
{
public:
    void Initialize(NetworkClient* newClient, const MatchInfo* newMatchInfo);
    void SendPeerInfo() {}
    void LostHostOnHost() {}
    // Whether migration took the lost connection over; never yet.
    bool LostHostOnClient(NetworkConnection&) { return false; }

    static MonoClass* Register(MonoImage* image);

    NetworkClient* client = nullptr;
};
} // namespace OrvaneEngine::Networking
