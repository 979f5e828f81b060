#pragma once
// NetworkLobbyManager: a network manager with a lobby in front of the game. Players join in the
// lobby scene, each gets a lobby player in a numbered slot and says whether it is ready; once
// enough are ready the server changes to the play scene and, as each client reports that scene
// loaded, replaces its lobby player by a game player. Returning to the lobby puts the lobby
// players back. Ready states, scene-loaded reports, refusals and return requests travel as the
// lobby's own messages. Slots are bytes: at most 255 (0 to 254), 255 meaning none. Main thread only.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/networking/components/NetworkGUIControls.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/SystemMessages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkLobbyPlayer;

class NetworkLobbyManager : public NetworkManager
{
public:
    static constexpr uint8_t kNoSlot = 255;
    static constexpr int kMaxSlots = 255;

    struct PendingPlayer
    {
        std::shared_ptr<NetworkConnection> conn;
        GameObjectRef lobbyPlayer;
    };

    NetworkLobbyManager();

    // ---- settings ----
    ObjectRef<NetworkLobbyPlayer> lobbyPlayerPrefab;
    GameObjectRef gamePlayerPrefab;
    const std::string& get_lobbyScene() const { return m_LobbyScene; }
    // Also the manager's offline scene.
    void set_lobbyScene(const std::string& value);
    const std::string& get_playScene() const { return m_PlayScene; }
    void set_playScene(const std::string& value) { m_PlayScene = value; }
    bool showLobbyGUI = true;
    int maxPlayers = 4;
    int maxPlayersPerConnection = 1;
    int minPlayers = 0;

    // ---- state ----
    std::vector<PendingPlayer> pendingPlayers;
    std::vector<ObjectRef<NetworkLobbyPlayer>> lobbySlots;

    // ---- overrides of the manager ----
    void OnValidate() override;
    void OnServerConnect(NetworkConnection& conn) override;
    void OnServerDisconnect(NetworkConnection& conn) override;
    void OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId) override;
    void OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId,
                           NetworkReader& extraMessageReader) override;
    void OnServerRemovePlayer(NetworkConnection& conn, const PlayerController* player) override;
    void ServerChangeScene(const std::string& sceneName) override;
    void OnServerSceneChanged(const std::string& sceneName) override;
    void OnStartServer() override;
    void OnStartHost() override;
    void OnStopHost() override;
    void OnStartClient(NetworkClient& lobbyClient) override;
    void OnClientConnect(NetworkConnection& conn) override;
    void OnClientDisconnect(NetworkConnection& conn) override;
    void OnStopClient() override;
    void OnClientSceneChanged(NetworkConnection& conn) override;

    // ---- own operations ----
    uint8_t FindSlot() const;
    void SceneLoadedForPlayer(NetworkConnection& conn, const GameObjectRef& lobbyPlayerGameObject);
    static int CheckConnectionIsReadyToBegin(const NetworkConnection& conn);
    void CheckReadyToBegin();
    void ServerReturnToLobby();
    bool SendReturnToLobby();
    void CallOnClientEnterLobby();
    void CallOnClientExitLobby();
    void TryToAddPlayer();
    void OnGUI();
    std::vector<NetworkGUIControl> Layout();

    // ---- message handlers ----
    void OnServerReadyToBeginMessage(NetworkMessage& netMsg);
    void OnServerSceneLoadedMessage(NetworkMessage& netMsg);
    void OnServerReturnToLobbyMessage(NetworkMessage& netMsg);
    void OnClientReadyToBegin(NetworkMessage& netMsg);
    void OnClientAddPlayerFailedMessage(NetworkMessage& netMsg);

    // ---- lobby callbacks ----
    virtual void OnLobbyStartHost() {}
    virtual void OnLobbyStopHost() {}
    virtual void OnLobbyStartServer() {}
    virtual void OnLobbyServerConnect(NetworkConnection&) {}
    virtual void OnLobbyServerDisconnect(NetworkConnection&) {}
    virtual void OnLobbyServerSceneChanged(const std::string&) {}
    // None: the prefab is cloned.
    virtual GameObjectRef OnLobbyServerCreateLobbyPlayer(NetworkConnection&, int16_t) { return GameObjectRef(); }
    virtual GameObjectRef OnLobbyServerCreateGamePlayer(NetworkConnection&, int16_t) { return GameObjectRef(); }
    virtual void OnLobbyServerPlayerRemoved(NetworkConnection&, int16_t) {}
    virtual bool OnLobbyServerSceneLoadedForPlayer(const GameObjectRef&, const GameObjectRef&) { return true; }
    virtual void OnLobbyServerPlayersReady();
    virtual void OnLobbyClientEnter() {}
    virtual void OnLobbyClientExit() {}
    virtual void OnLobbyClientConnect(NetworkConnection&) {}
    virtual void OnLobbyClientDisconnect(NetworkConnection&) {}
    virtual void OnLobbyStartClient(NetworkClient&) {}
    virtual void OnLobbyStopClient() {}
    virtual void OnLobbyClientSceneChanged(NetworkConnection&) {}
    virtual void OnLobbyClientAddPlayerFailed() {}

    static MonoClass* Register(MonoImage* image);
    static MonoClass* ManagedClass();

protected:
    void SaveStored() override;
    bool LoadStored() override;

private:
    static void RegisterStoredFields(ManagedClassBuilder& builder);
    bool InLobbyScene() const;
    void MakeSlots();
    NetworkLobbyPlayer* LobbyPlayerOf(const GameObjectRef& gameObject) const;
    void SendNotReadyToAll();

    std::string m_LobbyScene;
    std::string m_PlayScene;
    ScriptRef<MonoString> m_StoredLobbyScene, m_StoredPlayScene;
    ScriptRef<MonoArray> m_StoredLobbySlots;

    static NetworkSystem::LobbyReadyToBeginMessage s_ReadyToBeginMessage;
    static NetworkSystem::IntegerMessage s_SceneLoadedMessage;
    static NetworkSystem::LobbyReadyToBeginMessage s_LobbyReadyToBeginMessage;
};
} // namespace OrvaneEngine::Networking
