#pragma once
// NetworkLobbyPlayer: the networked behaviour on a player's lobby object. It carries the
// player's slot and ready flag from the server to every client, enters its client's lobby slots,
// sends the player's ready state and scene-loaded report, and draws a small panel per player.
// It works with a lobby manager as the network manager's singleton. Main thread only.
#include "scripting-api/networking/components/NetworkGUIControls.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include <cstdint>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkLobbyManager;

class NetworkLobbyPlayer : public NetworkBehaviour
{
public:
    bool showLobbyGUI = true;
    uint8_t slot = 0;
    bool readyToBegin = false;

    virtual void OnClientEnterLobby() {}
    virtual void OnClientExitLobby() {}
    virtual void OnClientReady(bool) {}

    void OnStartClient() override;
    bool OnSerialize(NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(NetworkReader& reader, bool initialState) override;

    void SendReadyToBeginMessage();
    void SendNotReadyToBeginMessage();
    void SendSceneLoadedMessage();
    void RemovePlayer();

    void Start();
    void OnLevelWasLoaded();
    void OnGUI();
    std::vector<NetworkGUIControl> Layout();

    static MonoClass* Register(MonoImage* image);
    static MonoClass* ManagedClass();

private:
    void SendReadyState(bool ready);
};

// The network manager's singleton when it is a lobby manager; none otherwise.
NetworkLobbyManager* SingletonLobby();
} // namespace OrvaneEngine::Networking
