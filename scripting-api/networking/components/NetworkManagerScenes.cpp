// The network manager's scene changes, its handlers of the built-in system messages, the
// callbacks' default bodies, player creation and the start positions.
#include "Runtime/Utilities/Format.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Random.h"
#include "scripting-api/SceneManager.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/components/NetworkMigrationManager.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <algorithm>
#include <utility>

namespace OrvaneEngine::Networking
{
// While this holds a value, Scenes returns it in place of the engine's own access, so scene loads
// can be driven without the engine.
std::optional<NetworkSceneAccess> NetworkManager::s_SceneAccessForTests;

namespace
{
// Adapts the engine's asynchronous operation to the interface that UpdateScene polls. The
// operation is dereferenced without a test, so it must not be null; the load function below
// returns null instead of wrapping a missing one.
class EngineSceneLoad final : public NetworkSceneLoad
{
public:
    explicit EngineSceneLoad(ScriptRef<OrvaneEngine::AsyncOperation> operation) : m_Operation(std::move(operation)) {}
    bool IsDone() const override { return m_Operation->get_isDone(); }
    void AllowSceneActivation() override { m_Operation->set_allowSceneActivation(true); }

private:
    ScriptRef<OrvaneEngine::AsyncOperation> m_Operation;
};

NetworkSceneAccess EngineSceneAccess()
{
    NetworkSceneAccess access;
    access.loadedSceneName = []() -> std::string {
        // With no scene loaded there is no index 0 to ask for. The empty name returned here cannot
        // equal a non-empty onlineScene, so OnClientConnectInternal then waits for a load.
        if (SceneManager::get_sceneCount() < 1)
            return std::string();
        ScriptRef<MonoString> name = SceneManager::GetSceneAt(0).get_name();
        return name ? name->text : std::string();
    };
    access.load = [](const std::string& sceneName) -> std::unique_ptr<NetworkSceneLoad> {
        ScriptRef<OrvaneEngine::AsyncOperation> operation = SceneManager::LoadSceneAsync(sceneName);
        // A refused load is passed on as null, which ClientChangeScene takes to mean that the name
        // is not a scene of the build.
        if (!operation)
            return nullptr;
        return std::make_unique<EngineSceneLoad>(std::move(operation));
    };
    return access;
}
} // namespace

// The engine's access is built once, on the first call, and kept for the life of the process. The
// returned reference may point into the test override, so it should not be held across a call to
// SetSceneAccessForTests.
const NetworkSceneAccess& NetworkManager::Scenes()
{
    static const NetworkSceneAccess engine = EngineSceneAccess();
    return s_SceneAccessForTests.has_value() ? *s_SceneAccessForTests : engine;
}

void NetworkManager::SetSceneAccessForTests(std::optional<NetworkSceneAccess> access)
{
    s_SceneAccessForTests = std::move(access);
}

// ---- scenes --------------------------------------------------------------------------------

void NetworkManager::ServerChangeScene(const std::string& newSceneName)
{
    if (newSceneName.empty())
    {
        if (LogFilter::get_logError())
            Debug::LogError("ServerChangeScene empty scene name");
        return;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("ServerChangeScene %s", newSceneName.c_str()));
    // Clients lose their ready state before the load starts; they become ready again through
    // OnClientSceneChanged once their own load is done.
    NetworkServer::SetAllClientsNotReady();
    // The name is stored for later arrivals too: OnServerConnectInternal sends it to clients that
    // connect after the broadcast below.
    s_NetworkSceneName = newSceneName;
    s_LoadingSceneOperation = Scenes().load(newSceneName);
    NetworkSystem::StringMessage msg(s_NetworkSceneName);
    NetworkServer::SendToAll(MsgType::Scene, msg);
    // The registered positions belong to the scene being left. Clearing the list and the index
    // lets the new scene's positions start the rotation from the first.
    s_StartPositionIndex = 0;
    s_StartPositions.clear();
}

// Ends in one of four ways: an empty name is refused, the current scene is finished again without
// a load, an unknown name leaves the state as it was, or a load starts and UpdateScene completes
// it later.
void NetworkManager::ClientChangeScene(const std::string& newSceneName, bool forceReload)
{
    if (newSceneName.empty())
    {
        if (LogFilter::get_logError())
            Debug::LogError("ClientChangeScene empty scene name");
        return;
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("ClientChangeScene newSceneName:%s networkSceneName:%s", newSceneName.c_str(),
                          s_NetworkSceneName.c_str()));
    // If "Arena" is current and asked for again without forceReload, no load runs and the
    // finishing steps are done at once. With forceReload it is loaded anew, unless a migration
    // manager is set, which rules out the reload.
    if (newSceneName == s_NetworkSceneName && (m_MigrationManager != nullptr || !forceReload))
    {
        FinishLoadScene();
        return;
    }
    // The result stays in a local until it is known to be good, so a failure leaves both a load in
    // progress and the current scene name untouched.
    std::unique_ptr<NetworkSceneLoad> load = Scenes().load(newSceneName);
    if (load == nullptr)
    {
        // A name that is not a scene of the build changes nothing.
        if (LogFilter::get_logError())
            Debug::LogError(Format("ClientChangeScene: \"%s\" is not a scene of the build", newSceneName.c_str()));
        return;
    }
    // Assigning drops the handle of a load still pending, so UpdateScene finishes the latest
    // request alone.
    s_LoadingSceneOperation = std::move(load);
    s_NetworkSceneName = newSceneName;
}

// Made to be polled: calls return at once until the pending load reports done. The call that sees
// it done moves the operation out, so one load is finished once.
void NetworkManager::UpdateScene()
{
    if (s_Singleton == nullptr || s_LoadingSceneOperation == nullptr || !s_LoadingSceneOperation->IsDone())
        return;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("ClientChangeScene done readyCon:%s", s_ClientReadyConnection != nullptr ? "yes" : "none"));
    // The operation is taken first: FinishLoadScene may start the next load.
    std::unique_ptr<NetworkSceneLoad> finished = std::move(s_LoadingSceneOperation);
    s_Singleton->FinishLoadScene();
    // Called on the local handle, so it reaches the load that was just completed even if
    // FinishLoadScene has stored a new one.
    finished->AllowSceneActivation();
}

// Runs three steps, each under its own condition: deliver a parked client connection, spawn the
// server's objects, tell the client its scene changed. A host can pass through all of them. For a
// client that waited for the online scene, the default OnClientConnect returns early here and
// OnClientSceneChanged, last, makes the connection ready and asks for the player.
void NetworkManager::FinishLoadScene()
{
    if (client != nullptr)
    {
        if (s_ClientReadyConnection != nullptr)
        {
            // Set before the callback, because the default OnClientConnect reads it to decide
            // whether readiness is left to OnClientSceneChanged.
            clientLoadedScene = true;
            // The connection is taken out of the static before the callback runs, so a nested
            // scene change cannot deliver it twice, and the local keeps it alive during the call.
            const std::shared_ptr<NetworkConnection> pending = std::move(s_ClientReadyConnection);
            s_ClientReadyConnection.reset();
            OnClientConnect(*pending);
        }
    }
    else if (LogFilter::get_logDev())
    {
        Debug::Log("FinishLoadScene client is null");
    }
    if (NetworkServer::get_active())
    {
        // The scene's objects are spawned first, so a server callback runs with spawning already
        // done.
        NetworkServer::SpawnObjects();
        OnServerSceneChanged(s_NetworkSceneName);
    }
    // The client is tested afresh because the callbacks above may have stopped it.
    if (IsClientConnected() && client != nullptr)
    {
        RegisterClientMessages(*client);
        if (client->get_connection() != nullptr)
            OnClientSceneChanged(*client->get_connection());
    }
}

// ---- handler tables ------------------------------------------------------------------------

void NetworkManager::RegisterServerMessages()
{
    using D = NetworkMessageDelegate;
    // Messages go to the Internal methods, which check the connection, decode the payload and do
    // the fixed work, then call the callback of the same event. The handlers are bound to this
    // manager.
    NetworkServer::RegisterHandler(MsgType::Connect,
                                   D::Bind<&NetworkManager::OnServerConnectInternal>(this, "OnServerConnectInternal"));
    NetworkServer::RegisterHandler(
        MsgType::Disconnect, D::Bind<&NetworkManager::OnServerDisconnectInternal>(this, "OnServerDisconnectInternal"));
    NetworkServer::RegisterHandler(
        MsgType::Ready, D::Bind<&NetworkManager::OnServerReadyMessageInternal>(this, "OnServerReadyMessageInternal"));
    NetworkServer::RegisterHandler(MsgType::AddPlayer,
                                   D::Bind<&NetworkManager::OnServerAddPlayerMessageInternal>(
                                       this, "OnServerAddPlayerMessageInternal"));
    NetworkServer::RegisterHandler(MsgType::RemovePlayer,
                                   D::Bind<&NetworkManager::OnServerRemovePlayerMessageInternal>(
                                       this, "OnServerRemovePlayerMessageInternal"));
    NetworkServer::RegisterHandler(MsgType::Error,
                                   D::Bind<&NetworkManager::OnServerErrorInternal>(this, "OnServerErrorInternal"));
}

// Registers on the client it is given rather than on the member. FinishLoadScene calls it again
// after a scene load, so it has to bear repetition.
void NetworkManager::RegisterClientMessages(NetworkClient& target)
{
    using D = NetworkMessageDelegate;
    target.RegisterHandler(MsgType::Connect,
                           D::Bind<&NetworkManager::OnClientConnectInternal>(this, "OnClientConnectInternal"));
    target.RegisterHandler(MsgType::Disconnect,
                           D::Bind<&NetworkManager::OnClientDisconnectInternal>(this, "OnClientDisconnectInternal"));
    target.RegisterHandler(MsgType::NotReady, D::Bind<&NetworkManager::OnClientNotReadyMessageInternal>(
                                                  this, "OnClientNotReadyMessageInternal"));
    target.RegisterHandler(MsgType::Error, D::Bind<&NetworkManager::OnClientErrorInternal>(this, "OnClientErrorInternal"));
    target.RegisterHandler(MsgType::Scene, D::Bind<&NetworkManager::OnClientSceneInternal>(this, "OnClientSceneInternal"));
    if (playerPrefab)
        ClientScene::RegisterPrefab(playerPrefab);
    // Empty slots in the spawn list are skipped.
    for (const GameObjectRef& prefab : m_SpawnPrefabs)
        if (prefab)
            ClientScene::RegisterPrefab(prefab);
}

// ---- server handlers -----------------------------------------------------------------------

std::shared_ptr<NetworkConnection> NetworkManager::SharedOf(NetworkConnection& conn) const
{
    // Shares ownership with the existing holders. The connection must already be owned by a
    // shared_ptr; since C++17 shared_from_this throws std::bad_weak_ptr otherwise.
    return conn.shared_from_this();
}

void NetworkManager::OnServerConnectInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnServerConnectInternal");
    if (netMsg.conn == nullptr)
        return;
    // The delay is set before the scene message, the first thing this handler sends on the
    // connection.
    netMsg.conn->SetMaxDelay(maxDelay);
    // A newcomer is told the scene unless there is none or it is the offline one. With
    // offlineScene "Lobby", a server in "Arena" sends "Arena" and a server still in "Lobby" sends
    // nothing.
    if (!s_NetworkSceneName.empty() && s_NetworkSceneName != offlineScene)
    {
        NetworkSystem::StringMessage msg(s_NetworkSceneName);
        netMsg.conn->Send(MsgType::Scene, msg);
    }
    if (m_MigrationManager != nullptr)
        m_MigrationManager->SendPeerInfo();
    OnServerConnect(*netMsg.conn);
}

void NetworkManager::OnServerDisconnectInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnServerDisconnectInternal");
    // Peer information is sent before the callback and without regard to the connection; the
    // default callback then destroys the connection's players.
    if (m_MigrationManager != nullptr)
        m_MigrationManager->SendPeerInfo();
    if (netMsg.conn != nullptr)
        OnServerDisconnect(*netMsg.conn);
}

void NetworkManager::OnServerReadyMessageInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnServerReadyMessageInternal");
    if (netMsg.conn != nullptr)
        OnServerReady(*netMsg.conn);
}

void NetworkManager::OnServerAddPlayerMessageInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnServerAddPlayerMessageInternal");
    if (netMsg.conn == nullptr)
        return;
    // Decoded into a static message that is reused for later requests, so its fields hold for the
    // current message only.
    netMsg.ReadMessage(s_AddPlayerMessage);
    // Both a size and a buffer are needed to pick the overload with a reader; a request without
    // extra data takes the shorter one.
    if (s_AddPlayerMessage.extraMessageSize != 0 && s_AddPlayerMessage.extraMessageBytes != nullptr)
    {
        // The reader sees exactly the extra bytes the message carried.
        NetworkReader extraReader(s_AddPlayerMessage.extraMessageBytes);
        OnServerAddPlayer(*netMsg.conn, s_AddPlayerMessage.playerControllerId, extraReader);
    }
    else
    {
        OnServerAddPlayer(*netMsg.conn, s_AddPlayerMessage.playerControllerId);
    }
    // Sent after the callback, which is where the player gets created.
    if (m_MigrationManager != nullptr)
        m_MigrationManager->SendPeerInfo();
}

void NetworkManager::OnServerRemovePlayerMessageInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnServerRemovePlayerMessageInternal");
    if (netMsg.conn == nullptr)
        return;
    netMsg.ReadMessage(s_RemovePlayerMessage);
    PlayerController player;
    // The lookup has to come before the removal, because the callback needs the player's object in
    // order to destroy it. An id with no controller gives the callback null. The pointer refers to
    // a local and ends with this handler.
    const bool found = netMsg.conn->GetPlayerController(s_RemovePlayerMessage.playerControllerId, player);
    OnServerRemovePlayer(*netMsg.conn, found ? &player : nullptr);
    // Removes the controller entry itself; the default callback destroys just the game object.
    netMsg.conn->RemovePlayerController(s_RemovePlayerMessage.playerControllerId);
    if (m_MigrationManager != nullptr)
        m_MigrationManager->SendPeerInfo();
}

void NetworkManager::OnServerErrorInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnServerErrorInternal");
    if (netMsg.conn == nullptr)
        return;
    // This static message is shared with OnClientErrorInternal; the error code is passed on by
    // value.
    netMsg.ReadMessage(s_ErrorMessage);
    OnServerError(*netMsg.conn, s_ErrorMessage.errorCode);
}

// ---- client handlers -----------------------------------------------------------------------

void NetworkManager::OnClientConnectInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnClientConnectInternal");
    if (netMsg.conn == nullptr)
        return;
    netMsg.conn->SetMaxDelay(maxDelay);
    // Asks which scene is really loaded, not which was last requested, since s_NetworkSceneName
    // changes as soon as a load begins.
    const std::string loadedScene = Scenes().loadedSceneName();
    // No load is awaited if there is no online scene, if it equals the offline one or if it is
    // already loaded. With onlineScene "Arena", a client in "Arena" connects now, while one in
    // "Lobby" is parked until FinishLoadScene.
    if (onlineScene.empty() || onlineScene == offlineScene || onlineScene == loadedScene)
    {
        // False tells the default OnClientConnect to make the connection ready itself, clearing
        // what an earlier scene load may have set.
        clientLoadedScene = false;
        OnClientConnect(*netMsg.conn);
    }
    else
    {
        // Ready only once the online scene has loaded (FinishLoadScene).
        s_ClientReadyConnection = SharedOf(*netMsg.conn);
    }
}

void NetworkManager::OnClientDisconnectInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnClientDisconnectInternal");
    if (netMsg.conn == nullptr)
        return;
    // When the migration manager takes over the lost host, neither the offline scene nor the
    // disconnect callback follows, so the default StopClient does not run.
    if (m_MigrationManager != nullptr && m_MigrationManager->LostHostOnClient(*netMsg.conn))
        return;
    // Without forceReload, a client already in the offline scene does not load it again. This
    // precedes the callback, whose default stops the client.
    if (!offlineScene.empty())
        ClientChangeScene(offlineScene, false);
    OnClientDisconnect(*netMsg.conn);
}

void NetworkManager::OnClientNotReadyMessageInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnClientNotReadyMessageInternal");
    // The client scene is marked not ready even if the message has no connection; just the
    // callback depends on one.
    ClientScene::SetNotReady();
    if (netMsg.conn != nullptr)
        OnClientNotReady(*netMsg.conn);
}

void NetworkManager::OnClientErrorInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnClientErrorInternal");
    if (netMsg.conn == nullptr)
        return;
    netMsg.ReadMessage(s_ErrorMessage);
    OnClientError(*netMsg.conn, s_ErrorMessage.errorCode);
}

void NetworkManager::OnClientSceneInternal(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkManager:OnClientSceneInternal");
    const std::string newSceneName = netMsg.ReadMessage<NetworkSystem::StringMessage>().value;
    // Taken only from this client's own server connection.
    if (client == nullptr || client->get_connection().get() != netMsg.conn)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Scene message refused: it did not come from this client's server");
        return;
    }
    // A host ignores the message because ServerChangeScene has already started the load in this
    // process. On a pure client forceReload is true, so a server that reloads its current scene
    // makes the client reload too, unless a migration manager is set.
    if (IsClientConnected() && !NetworkServer::get_active())
        ClientChangeScene(newSceneName, true);
}

// ---- callbacks' defaults -------------------------------------------------------------------

void NetworkManager::OnServerConnect(NetworkConnection&) {}

void NetworkManager::OnServerDisconnect(NetworkConnection& conn)
{
    NetworkServer::DestroyPlayersForConnection(conn);
}

void NetworkManager::OnServerReady(NetworkConnection& conn)
{
    // An empty player list is merely logged; the connection is made ready either way.
    if (conn.get_playerControllers().empty() && LogFilter::get_logDebug())
        Debug::Log("Ready with no player object");
    NetworkServer::SetClientReady(conn);
}

// The default ignores the extra data and creates the same player as the overload without it.
void NetworkManager::OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId, NetworkReader&)
{
    CreatePlayer(conn, playerControllerId);
}

void NetworkManager::OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId)
{
    CreatePlayer(conn, playerControllerId);
}

void NetworkManager::OnServerRemovePlayer(NetworkConnection&, const PlayerController* player)
{
    // The player is null if the id matched no controller, and its object may be gone already; in
    // both cases there is nothing to destroy.
    if (player != nullptr && player->gameObject)
        NetworkServer::Destroy(player->gameObject);
}

void NetworkManager::OnServerError(NetworkConnection&, int) {}

void NetworkManager::OnServerSceneChanged(const std::string&) {}

void NetworkManager::OnClientConnect(NetworkConnection& conn)
{
    // After a scene load OnClientSceneChanged does the work below, so going on here would make the
    // connection ready and request a player twice.
    if (clientLoadedScene)
        return;
    const std::shared_ptr<NetworkConnection> shared = SharedOf(conn);
    // Readiness comes before the player request, the same order as in OnClientSceneChanged.
    ClientScene::Ready(shared);
    if (autoCreatePlayer)
        ClientScene::AddPlayer(shared, 0);
}

void NetworkManager::OnClientDisconnect(NetworkConnection&)
{
    StopClient();
}

void NetworkManager::OnClientError(NetworkConnection&, int) {}

void NetworkManager::OnClientNotReady(NetworkConnection&) {}

void NetworkManager::OnClientSceneChanged(NetworkConnection& conn)
{
    const std::shared_ptr<NetworkConnection> shared = SharedOf(conn);
    ClientScene::Ready(shared);
    if (!autoCreatePlayer)
        return;
    const std::vector<PlayerController>& players = ClientScene::get_localPlayers();
    // Controllers count only while their object exists. One whose object vanished with the old
    // scene does not stop a new request, whereas a player that survived the change does.
    const bool hasPlayer = std::any_of(players.begin(), players.end(),
                                       [](const PlayerController& player) { return bool(player.gameObject); });
    if (!hasPlayer)
        ClientScene::AddPlayer(shared, 0);
}

// ---- players -------------------------------------------------------------------------------

GameObjectRef NetworkManager::InstantiateAtStart(const GameObjectRef& prefab)
{
    // With no start position left, the clone goes to the origin without rotation through
    // InstantiateNetworked.
    const ObjectRef<> start = GetStartPosition();
    GameObjectRef made;
    if (start)
    {
        const TransformRef transform(start);
        made = GameObjectRef(
            ObjectRefBase::Instantiate(prefab, transform.get_position(), transform.get_rotation()).GetWrapper());
    }
    else
    {
        made = InstantiateNetworked(prefab);
    }
    return made;
}

GameObjectRef NetworkManager::InstantiateNetworked(const GameObjectRef& prefab)
{
    return GameObjectRef(
        ObjectRefBase::Instantiate(prefab, Vector3::get_zero(), Quaternion::get_identity()).GetWrapper());
}

// All the checks come before the clone, so a refusal leaves no object behind: the prefab must
// exist and carry a NetworkIdentity, the id must be acceptable, and its slot must be free.
void NetworkManager::CreatePlayer(NetworkConnection& conn, int16_t playerControllerId)
{
    if (!playerPrefab)
    {
        if (LogFilter::get_logError())
            Debug::LogError("The PlayerPrefab is empty on the NetworkManager");
        return;
    }
    if (NetworkIdentity::FindOn(playerPrefab) == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("The PlayerPrefab does not have a NetworkIdentity");
        return;
    }
    // A hostile id is refused before anything is cloned.
    if (!NetworkServer::CheckPlayerControllerIdForConnection(conn, playerControllerId))
        return;
    const std::vector<PlayerController>& players = conn.get_playerControllers();
    // The id doubles as an index, so the size is compared first. In a list of two, id 5 has no
    // entry and passes; id 1 is refused only if its entry's id is not -1 and its object still
    // exists. An entry whose object was destroyed can be filled again.
    if (playerControllerId < static_cast<int>(players.size()) &&
        players[static_cast<size_t>(playerControllerId)].playerControllerId != -1 &&
        players[static_cast<size_t>(playerControllerId)].gameObject)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("There is already a player at that playerControllerId %d for this connection",
                                   playerControllerId));
        return;
    }
    const GameObjectRef player = InstantiateAtStart(playerPrefab);
    // A clone the server refuses would be left without an owner.
    if (!NetworkServer::AddPlayerForConnection(SharedOf(conn), player, playerControllerId))
        ObjectRefBase::Destroy(player);
}

// ---- start positions -----------------------------------------------------------------------

void NetworkManager::RegisterStartPosition(const ObjectRef<>& start)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("RegisterStartPosition: %s", start.ToString().c_str()));
    // Duplicates are kept: a position registered twice gets two turns in the rotation and must be
    // unregistered twice.
    s_StartPositions.push_back(start);
}

void NetworkManager::UnRegisterStartPosition(const ObjectRef<>& start)
{
    if (LogFilter::get_logDebug())
        Debug::Log(Format("UnRegisterStartPosition: %s", start.ToString().c_str()));
    // Removes the first match and quietly ignores a position that was not registered.
    const auto found = std::find(s_StartPositions.begin(), s_StartPositions.end(), start);
    if (found != s_StartPositions.end())
        s_StartPositions.erase(found);
}

// Drops destroyed positions, then picks one at random or in turn. An empty result means none are
// left, and InstantiateAtStart handles that case.
ObjectRef<> NetworkManager::GetStartPosition()
{
    // Walks backwards so that an erase shifts only entries already visited. With A, two dead
    // entries and B, index 2 goes first and then index 1, and none is skipped.
    for (size_t i = s_StartPositions.size(); i > 0; --i)
        if (!s_StartPositions[i - 1])
            s_StartPositions.erase(s_StartPositions.begin() + static_cast<std::ptrdiff_t>(i - 1));
    const int count = static_cast<int>(s_StartPositions.size());
    if (count == 0)
        return ObjectRef<>();
    // The result is used directly as an index, so this depends on the upper bound being exclusive.
    if (playerSpawnMethod == PlayerSpawnMethod::Random)
        return s_StartPositions[static_cast<size_t>(Random::Range(0, count))];
    // The index is checked before use because the list may have shrunk since the last call. Three
    // positions give 0, 1, 2; the index is then 3 and wraps to 0, as it also would with two
    // positions left.
    if (s_StartPositionIndex >= count)
        s_StartPositionIndex = 0;
    return s_StartPositions[static_cast<size_t>(s_StartPositionIndex++)];
}
} // namespace OrvaneEngine::Networking
