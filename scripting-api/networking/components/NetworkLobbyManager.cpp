/*
 * Runs both ends of the lobby around lobbySlots, whose index is the slot number that ready
 * broadcasts carry. On the server, a ready message leads to CheckReadyToBegin, which may change to
 * the play scene; scene-loaded reports then lead to SceneLoadedForPlayer, which swaps in game
 * players or, while the lobby scene is still loaded, parks the report in pendingPlayers.
 * ServerChangeScene undoes the swap when the target is the lobby scene. On the client, handlers
 * update ready flags and call the lobby hooks. OnStartServer and OnStartClient have to run first,
 * because they size the slots and register the handlers.
 */
#include "scripting-api/networking/components/NetworkLobbyManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkLobbyPlayer.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <algorithm>

namespace OrvaneEngine::Networking
{
namespace
{
// Null until Register has run; ManagedClass returns it as it stands.
MonoClass* g_LobbyManagerClass = nullptr;

// An id of -1 marks an unused entry in the connection's list, so entries with ids 0, -1 and 2
// count as two players, not three.
int ValidPlayers(const NetworkConnection& conn)
{
    int count = 0;
    for (const PlayerController& player : conn.get_playerControllers())
        if (player.playerControllerId != -1)
            ++count;
    return count;
}
} // namespace

// The static messages are shared by all managers and overwritten by each read, so a handler must
// use the values before another message is read into the same object.
NetworkSystem::LobbyReadyToBeginMessage NetworkLobbyManager::s_ReadyToBeginMessage;
NetworkSystem::IntegerMessage NetworkLobbyManager::s_SceneLoadedMessage;
// Serves both directions: SendNotReadyToAll fills it for sending, and OnClientReadyToBegin reads
// into it.
NetworkSystem::LobbyReadyToBeginMessage NetworkLobbyManager::s_LobbyReadyToBeginMessage;

NetworkLobbyManager::NetworkLobbyManager() = default;

void NetworkLobbyManager::set_lobbyScene(const std::string& value)
{
    m_LobbyScene = value;
    offlineScene = value;
}

// Goes by the loaded scene's name alone, so callers that must also rule out a change under way
// test IsLoadingScene as well.
bool NetworkLobbyManager::InLobbyScene() const
{
    return LoadedSceneName() == m_LobbyScene;
}

// Null stands for both an empty reference and an object without the component, so callers need
// only one test.
NetworkLobbyPlayer* NetworkLobbyManager::LobbyPlayerOf(const GameObjectRef& gameObject) const
{
    if (!gameObject)
        return nullptr;
    const ObjectRef<NetworkLobbyPlayer> found = gameObject.GetComponent<NetworkLobbyPlayer>();
    return found ? found.GetWrapper() : nullptr;
}

// maxPlayers is settled first because the other two limits are bounded by it. With maxPlayers 0,
// maxPlayersPerConnection 2 and minPlayers 3, the first becomes 1 and then both others are cut to
// 1.
void NetworkLobbyManager::OnValidate()
{
    if (maxPlayers < 1)
        maxPlayers = 1;
    // Slots are numbered by a byte and 255 means none.
    if (maxPlayers > kMaxSlots)
        maxPlayers = kMaxSlots;
    if (maxPlayersPerConnection < 1)
        maxPlayersPerConnection = 1;
    if (maxPlayersPerConnection > maxPlayers)
        maxPlayersPerConnection = maxPlayers;
    if (minPlayers < 0)
        minPlayers = 0;
    if (minPlayers > maxPlayers)
        minPlayers = maxPlayers;
    // A prefab without an identity is cleared, not just reported, so later code meets an empty
    // reference and takes its missing-prefab path.
    if (lobbyPlayerPrefab && NetworkIdentity::FindOn(ComponentRef(lobbyPlayerPrefab.GetWrapper()).get_gameObject()) ==
                                 nullptr)
    {
        lobbyPlayerPrefab = ObjectRef<NetworkLobbyPlayer>();
        Debug::LogWarning("LobbyPlayer prefab must have a NetworkIdentity component.");
    }
    if (gamePlayerPrefab && NetworkIdentity::FindOn(gamePlayerPrefab) == nullptr)
    {
        gamePlayerPrefab = GameObjectRef();
        Debug::LogWarning("GamePlayer prefab must have a NetworkIdentity component.");
    }
}

// Slots that already match maxPlayers are kept with their contents, so a second call, as when
// server and client start on one manager, does not empty them. With 6 stored slots and maxPlayers
// 4, the 6 are discarded, occupants included, and 4 empty ones are made.
void NetworkLobbyManager::MakeSlots()
{
    // maxPlayers is a public field and may have changed since OnValidate. A negative value would
    // turn into a huge size in the casts below.
    maxPlayers = std::clamp(maxPlayers, 1, kMaxSlots);
    if (!lobbySlots.empty() && lobbySlots.size() != static_cast<size_t>(maxPlayers))
    {
        Debug::LogWarning(Format("NetworkLobbyManager: %zu stored lobby slots for maxPlayers %d; replaced",
                                 lobbySlots.size(), maxPlayers));
        lobbySlots.clear();
    }
    if (lobbySlots.empty())
        lobbySlots.resize(static_cast<size_t>(maxPlayers));
}

// Returns the lowest empty slot, so a freed number is reused first: with slots 0 and 2 taken, the
// result is 1. The scan stops at the shorter of the list and maxPlayers, and the cap of 255 keeps
// the highest result at 254, apart from kNoSlot.
uint8_t NetworkLobbyManager::FindSlot() const
{
    const size_t count = std::min(lobbySlots.size(), static_cast<size_t>(std::clamp(maxPlayers, 0, kMaxSlots)));
    for (size_t slot = 0; slot < count; ++slot)
        if (!lobbySlots[slot])
            return static_cast<uint8_t>(slot);
    return kNoSlot;
}

// ---- server ----------------------------------------------------------------------------------

void NetworkLobbyManager::OnServerConnect(NetworkConnection& conn)
{
    // Joining is possible only while the lobby scene is loaded and a place is free; a refused
    // connection is dropped without OnLobbyServerConnect being called.
    if (get_numPlayers() >= maxPlayers || !InLobbyScene())
    {
        conn.Disconnect();
        return;
    }
    OnLobbyServerConnect(conn);
}

// The base handles the disconnect first, and the slots are swept afterwards for lobby players that
// still belong to this connection. The loop goes on after a match because one connection may hold
// several slots, up to maxPlayersPerConnection.
void NetworkLobbyManager::OnServerDisconnect(NetworkConnection& conn)
{
    NetworkManager::OnServerDisconnect(conn);
    for (ObjectRef<NetworkLobbyPlayer>& entry : lobbySlots)
    {
        if (!entry || entry.GetWrapper()->get_connectionToClient().get() != &conn)
            continue;
        // The object is fetched before the entry is cleared, since the entry is the only way to
        // reach it here.
        const GameObjectRef gameObject = ComponentRef(entry.GetWrapper()).get_gameObject();
        entry = ObjectRef<NetworkLobbyPlayer>();
        NetworkServer::Destroy(gameObject);
    }
    OnLobbyServerDisconnect(conn);
}

// Checks the connection's limit and then the free slots before anything is created, so a refusal
// for either reason leaves nothing to clean up. Both refusals send LobbyAddPlayerFailed; a request
// outside the lobby scene is dropped without an answer.
void NetworkLobbyManager::OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId)
{
    if (!InLobbyScene())
        return;
    NetworkSystem::EmptyMessage refusal;
    if (ValidPlayers(conn) >= maxPlayersPerConnection)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("NetworkLobbyManager no more players for this connection.");
        conn.Send(MsgType::LobbyAddPlayerFailed, refusal);
        return;
    }
    const uint8_t slot = FindSlot();
    if (slot == kNoSlot)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("NetworkLobbyManager no space for more players");
        conn.Send(MsgType::LobbyAddPlayerFailed, refusal);
        return;
    }
    // The hook has the first say; the prefab is needed only when the hook returns nothing, so a
    // manager whose hook makes the players can do without one.
    GameObjectRef player = OnLobbyServerCreateLobbyPlayer(conn, playerControllerId);
    if (!player)
    {
        if (!lobbyPlayerPrefab)
        {
            if (LogFilter::get_logError())
                Debug::LogError("NetworkLobbyManager has no lobby player prefab");
            return;
        }
        player = InstantiateNetworked(ComponentRef(lobbyPlayerPrefab.GetWrapper()).get_gameObject());
    }
    NetworkLobbyPlayer* lobbyPlayer = LobbyPlayerOf(player);
    if (lobbyPlayer == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkLobbyManager: the lobby player has no NetworkLobbyPlayer");
        ObjectRefBase::Destroy(player);
        return;
    }
    // The number is stored on the player and the player in the list, and the two must agree:
    // OnServerRemovePlayer finds the entry to clear through the player's own slot.
    lobbyPlayer->slot = slot;
    lobbySlots[slot] = ObjectRef<NetworkLobbyPlayer>(lobbyPlayer);
    if (!NetworkServer::AddPlayerForConnection(conn.shared_from_this(), player, playerControllerId))
    {
        // A refused player must not hold its slot.
        lobbySlots[slot] = ObjectRef<NetworkLobbyPlayer>();
        ObjectRefBase::Destroy(player);
    }
}

void NetworkLobbyManager::OnServerAddPlayer(NetworkConnection& conn, int16_t playerControllerId, NetworkReader&)
{
    // Extra bytes make no other lobby player.
    OnServerAddPlayer(conn, playerControllerId);
}

// Sends one message per occupied slot, so each client can clear the flag of each lobby player. The
// server's own flags are reset in the same pass, otherwise CheckReadyToBegin would still count
// them.
void NetworkLobbyManager::SendNotReadyToAll()
{
    for (ObjectRef<NetworkLobbyPlayer>& entry : lobbySlots)
    {
        if (!entry)
            continue;
        NetworkLobbyPlayer& player = *entry.GetWrapper();
        player.readyToBegin = false;
        s_LobbyReadyToBeginMessage.slotId = player.slot;
        s_LobbyReadyToBeginMessage.readyState = false;
        NetworkServer::SendToReady(GameObjectRef(), MsgType::LobbyReadyToBegin, s_LobbyReadyToBeginMessage);
    }
}

// The slot is freed before the base removes the player, while the player's object can still be
// looked up. After a removal everyone has to declare ready again.
void NetworkLobbyManager::OnServerRemovePlayer(NetworkConnection& conn, const PlayerController* player)
{
    // Taken before the base call, so the callback below does not need to read the player
    // afterwards; -1 tells it that there was no player.
    const int16_t id = player != nullptr ? player->playerControllerId : int16_t{-1};
    if (player != nullptr)
        if (NetworkLobbyPlayer* lobbyPlayer = LobbyPlayerOf(player->gameObject))
            if (lobbyPlayer->slot < lobbySlots.size())
                lobbySlots[lobbyPlayer->slot] = ObjectRef<NetworkLobbyPlayer>();
    NetworkManager::OnServerRemovePlayer(conn, player);
    SendNotReadyToAll();
    OnLobbyServerPlayerRemoved(conn, id);
}

// The incoming slotId is a player controller id on the sending connection, while the outgoing one
// is the lobby slot. Player 0 of a connection sitting in slot 3 arrives as 0 and is broadcast as
// 3.
void NetworkLobbyManager::OnServerReadyToBeginMessage(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkLobbyManager OnServerReadyToBeginMessage");
    netMsg.ReadMessage(s_ReadyToBeginMessage);
    if (netMsg.conn == nullptr)
        return;
    // The lookup goes through the sender's own connection, so a client can change the ready state
    // of its own players only.
    PlayerController player;
    if (!netMsg.conn->GetPlayerController(static_cast<int16_t>(s_ReadyToBeginMessage.slotId), player))
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("NetworkLobbyManager OnServerReadyToBeginMessage invalid playerControllerId %d",
                                   s_ReadyToBeginMessage.slotId));
        return;
    }
    NetworkLobbyPlayer* lobbyPlayer = LobbyPlayerOf(player.gameObject);
    if (lobbyPlayer == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkLobbyManager OnServerReadyToBeginMessage: the player is no lobby player");
        return;
    }
    lobbyPlayer->readyToBegin = s_ReadyToBeginMessage.readyState;
    NetworkSystem::LobbyReadyToBeginMessage outMsg;
    outMsg.slotId = lobbyPlayer->slot;
    outMsg.readyState = s_ReadyToBeginMessage.readyState;
    NetworkServer::SendToReady(GameObjectRef(), MsgType::LobbyReadyToBegin, outMsg);
    CheckReadyToBegin();
}

// Counts ready players, not connections: two ready players on one connection add 2 to the total.
// Unused entries and entries without an object are skipped.
int NetworkLobbyManager::CheckConnectionIsReadyToBegin(const NetworkConnection& conn)
{
    int count = 0;
    for (const PlayerController& player : conn.get_playerControllers())
    {
        if (player.playerControllerId == -1 || !player.gameObject)
            continue;
        const ObjectRef<NetworkLobbyPlayer> lobbyPlayer = player.gameObject.GetComponent<NetworkLobbyPlayer>();
        if (lobbyPlayer && lobbyPlayer.GetWrapper()->readyToBegin)
            ++count;
    }
    return count;
}

// Starts the game once enough players are ready. With minPlayers 2, one ready player is not enough
// and two are; with minPlayers 0, one is enough. Players who are not ready do not hold the start
// back.
void NetworkLobbyManager::CheckReadyToBegin()
{
    // A load already on its way is not started again by a late ready message.
    if (!InLobbyScene() || IsLoadingScene())
        return;
    int ready = 0;
    for (const std::shared_ptr<NetworkConnection>& conn : NetworkServer::get_connections())
        if (conn != nullptr)
            ready += CheckConnectionIsReadyToBegin(*conn);
    // Without a minimum the first ready player starts the game; a "not ready" one does not.
    if (minPlayers > 0 ? ready < minPlayers : ready == 0)
        return;
    // Reports left from before are dropped here, ahead of the scene change, so
    // OnServerSceneChanged replays only those that arrive after this point.
    pendingPlayers.clear();
    OnLobbyServerPlayersReady();
}

// An override that does not call this version has to start the scene change itself, since
// CheckReadyToBegin does nothing further.
void NetworkLobbyManager::OnLobbyServerPlayersReady()
{
    ServerChangeScene(m_PlayScene);
}

// The message value is a player controller id, looked up on the sender's connection, so a client
// can report only for its own players.
void NetworkLobbyManager::OnServerSceneLoadedMessage(NetworkMessage& netMsg)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkLobbyManager OnSceneLoadedMessage");
    netMsg.ReadMessage(s_SceneLoadedMessage);
    if (netMsg.conn == nullptr)
        return;
    PlayerController player;
    if (!netMsg.conn->GetPlayerController(static_cast<int16_t>(s_SceneLoadedMessage.value), player))
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("NetworkLobbyManager OnServerSceneLoadedMessage invalid playerControllerId %d",
                                   s_SceneLoadedMessage.value));
        return;
    }
    SceneLoadedForPlayer(*netMsg.conn, player.gameObject);
}

// Swaps a lobby player for a game player, or postpones the swap while the server itself still has
// the lobby scene loaded, which happens when a client finishes loading first. An object that is
// not a lobby player, such as a game player already swapped in, is ignored.
void NetworkLobbyManager::SceneLoadedForPlayer(NetworkConnection& conn, const GameObjectRef& lobbyPlayerGameObject)
{
    if (LobbyPlayerOf(lobbyPlayerGameObject) == nullptr)
        return;
    if (LogFilter::get_logDebug())
        Debug::Log(Format("NetworkLobby SceneLoadedForPlayer scene:%s conn:%d", LoadedSceneName().c_str(),
                          conn.connectionId));
    if (InLobbyScene())
    {
        // A repeated report waits once: the list stays as long as the players are.
        const bool waiting = std::any_of(pendingPlayers.begin(), pendingPlayers.end(), [&](const PendingPlayer& p) {
            return p.conn.get() == &conn && p.lobbyPlayer == lobbyPlayerGameObject;
        });
        if (!waiting)
            pendingPlayers.push_back(PendingPlayer{conn.shared_from_this(), lobbyPlayerGameObject});
        return;
    }
    // The game player takes over the lobby player's controller id, so the connection keeps the
    // same numbering; without an identity, id 0 is used.
    NetworkIdentity* identity = NetworkIdentity::FindOn(lobbyPlayerGameObject);
    const int16_t id = identity != nullptr ? identity->get_playerControllerId() : int16_t{0};
    GameObjectRef gamePlayer = OnLobbyServerCreateGamePlayer(conn, id);
    if (!gamePlayer)
    {
        if (!gamePlayerPrefab)
        {
            if (LogFilter::get_logError())
                Debug::LogError("NetworkLobbyManager has no game player prefab");
            return;
        }
        gamePlayer = InstantiateAtStart(gamePlayerPrefab);
    }
    // The hook gets both objects before the swap, to carry settings from one to the other;
    // returning false leaves the lobby player in place.
    if (!OnLobbyServerSceneLoadedForPlayer(lobbyPlayerGameObject, gamePlayer))
        return;
    NetworkServer::ReplacePlayerForConnection(conn.shared_from_this(), gamePlayer, id);
}

// Replays the reports that came in before the server had the new scene. In the lobby scene there
// is nothing to swap, so the list is left alone.
void NetworkLobbyManager::OnServerSceneChanged(const std::string& sceneName)
{
    if (sceneName != m_LobbyScene)
    {
        // The list is moved out first because SceneLoadedForPlayer may append to pendingPlayers,
        // which would invalidate an iteration over it.
        std::vector<PendingPlayer> waiting = std::move(pendingPlayers);
        pendingPlayers.clear();
        for (const PendingPlayer& pending : waiting)
            if (pending.conn != nullptr)
                SceneLoadedForPlayer(*pending.conn, pending.lobbyPlayer);
    }
    OnLobbyServerSceneChanged(sceneName);
}

// Going to the lobby scene first makes each slot's lobby player its connection's player again, and
// only then starts the change. Any other scene goes straight to the base.
void NetworkLobbyManager::ServerChangeScene(const std::string& sceneName)
{
    if (sceneName == m_LobbyScene)
    {
        for (ObjectRef<NetworkLobbyPlayer>& entry : lobbySlots)
        {
            if (!entry)
                continue;
            NetworkLobbyPlayer& lobbyPlayer = *entry.GetWrapper();
            const GameObjectRef lobbyObject = ComponentRef(&lobbyPlayer).get_gameObject();
            NetworkIdentity* identity = NetworkIdentity::FindOn(lobbyObject);
            if (identity == nullptr)
                continue;
            // A lobby player with no connection has nobody to be handed back to, so its slot is
            // passed over.
            const std::shared_ptr<NetworkConnection> conn = identity->get_connectionToClient();
            if (conn == nullptr)
                continue;
            const int16_t id = identity->get_playerControllerId();
            PlayerController current;
            // The connection's current player is destroyed unless it still is the lobby player.
            if (conn->GetPlayerController(id, current) && current.gameObject && current.gameObject != lobbyObject)
                NetworkServer::Destroy(current.gameObject);
            if (NetworkServer::get_active())
            {
                // Cleared so that the ready state of the last round is not counted by
                // CheckReadyToBegin once the lobby is loaded again.
                lobbyPlayer.readyToBegin = false;
                NetworkServer::ReplacePlayerForConnection(conn, lobbyObject, id);
            }
        }
    }
    NetworkManager::ServerChangeScene(sceneName);
}

// Needs a running server; elsewhere it only logs, and a client asks through SendReturnToLobby
// instead.
void NetworkLobbyManager::ServerReturnToLobby()
{
    if (!NetworkServer::get_active())
    {
        Debug::Log("ServerReturnToLobby called on client");
        return;
    }
    ServerChangeScene(m_LobbyScene);
}

void NetworkLobbyManager::OnServerReturnToLobbyMessage(NetworkMessage&)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkLobbyManager OnServerReturnToLobbyMessage");
    // Only a game in progress returns: no client can make the server reload the lobby in a loop.
    if (InLobbyScene() || IsLoadingScene())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning("NetworkLobbyManager: a return request in the lobby or during a load is ignored");
        return;
    }
    ServerReturnToLobby();
}

// Both scene names must be set. If one is empty, the method returns before slots are made,
// handlers registered or OnLobbyStartServer called, so the lobby does not work although the server
// was started.
void NetworkLobbyManager::OnStartServer()
{
    if (m_LobbyScene.empty())
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkLobbyManager LobbyScene is empty. Set the LobbyScene in the inspector for the "
                            "NetworkLobbyMangaer");
        return;
    }
    if (m_PlayScene.empty())
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkLobbyManager PlayScene is empty. Set the PlayScene in the inspector for the "
                            "NetworkLobbyMangaer");
        return;
    }
    // Slots come before the handlers and the hook, so code reached from either finds the list at
    // its full size.
    MakeSlots();
    using D = NetworkMessageDelegate;
    NetworkServer::RegisterHandler(MsgType::LobbyReadyToBegin,
                                   D::Bind<&NetworkLobbyManager::OnServerReadyToBeginMessage>(
                                       this, "OnServerReadyToBeginMessage"));
    NetworkServer::RegisterHandler(MsgType::LobbySceneLoaded,
                                   D::Bind<&NetworkLobbyManager::OnServerSceneLoadedMessage>(
                                       this, "OnServerSceneLoadedMessage"));
    NetworkServer::RegisterHandler(MsgType::LobbyReturnToLobby,
                                   D::Bind<&NetworkLobbyManager::OnServerReturnToLobbyMessage>(
                                       this, "OnServerReturnToLobbyMessage"));
    OnLobbyStartServer();
}

void NetworkLobbyManager::OnStartHost()
{
    OnLobbyStartHost();
}

void NetworkLobbyManager::OnStopHost()
{
    OnLobbyStopHost();
}

// ---- client ----------------------------------------------------------------------------------

void NetworkLobbyManager::OnStartClient(NetworkClient& lobbyClient)
{
    // The client needs its own list at full size, because OnClientReadyToBegin refuses a slot
    // number beyond it.
    MakeSlots();
    // A missing prefab is logged but does not stop the start: the handlers below are still
    // registered and the hook still runs.
    if (!lobbyPlayerPrefab)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkLobbyManager no LobbyPlayer prefab is registered. Please add a LobbyPlayer "
                            "prefab.");
    }
    else
    {
        ClientScene::RegisterPrefab(ComponentRef(lobbyPlayerPrefab.GetWrapper()).get_gameObject());
    }
    if (!gamePlayerPrefab)
    {
        if (LogFilter::get_logError())
            Debug::LogError("NetworkLobbyManager no GamePlayer prefab is registered. Please add a GamePlayer "
                            "prefab.");
    }
    else
    {
        ClientScene::RegisterPrefab(gamePlayerPrefab);
    }
    using D = NetworkMessageDelegate;
    lobbyClient.RegisterHandler(MsgType::LobbyReadyToBegin,
                                D::Bind<&NetworkLobbyManager::OnClientReadyToBegin>(this, "OnClientReadyToBegin"));
    lobbyClient.RegisterHandler(MsgType::LobbyAddPlayerFailed,
                                D::Bind<&NetworkLobbyManager::OnClientAddPlayerFailedMessage>(
                                    this, "OnClientAddPlayerFailedMessage"));
    OnLobbyStartClient(lobbyClient);
}

// The lobby hooks run before the base handles the connection, so an override of them must not
// count on work the base does here.
void NetworkLobbyManager::OnClientConnect(NetworkConnection& conn)
{
    OnLobbyClientConnect(conn);
    CallOnClientEnterLobby();
    NetworkManager::OnClientConnect(conn);
}

void NetworkLobbyManager::OnClientDisconnect(NetworkConnection& conn)
{
    OnLobbyClientDisconnect(conn);
    NetworkManager::OnClientDisconnect(conn);
}

void NetworkLobbyManager::OnStopClient()
{
    OnLobbyStopClient();
    CallOnClientExitLobby();
}

// Entering the lobby is announced only while the client is still connected, whereas leaving it is
// announced regardless. In both cases the base runs next and the lobby's scene hook last.
void NetworkLobbyManager::OnClientSceneChanged(NetworkConnection& conn)
{
    if (InLobbyScene())
    {
        if (client != nullptr && client->get_isConnected())
            CallOnClientEnterLobby();
    }
    else
    {
        CallOnClientExitLobby();
    }
    NetworkManager::OnClientSceneChanged(conn);
    OnLobbyClientSceneChanged(conn);
}

// The manager's hook runs before those of the players. Each flag is reset before its player is
// told, so OnClientEnterLobby does not see a ready state from an earlier round.
void NetworkLobbyManager::CallOnClientEnterLobby()
{
    OnLobbyClientEnter();
    for (ObjectRef<NetworkLobbyPlayer>& entry : lobbySlots)
    {
        if (!entry)
            continue;
        entry.GetWrapper()->readyToBegin = false;
        entry.GetWrapper()->OnClientEnterLobby();
    }
}

void NetworkLobbyManager::CallOnClientExitLobby()
{
    OnLobbyClientExit();
    for (ObjectRef<NetworkLobbyPlayer>& entry : lobbySlots)
        if (entry)
            entry.GetWrapper()->OnClientExitLobby();
}

// True means only that the request was sent; the server ignores it in the lobby scene or during a
// load.
bool NetworkLobbyManager::SendReturnToLobby()
{
    if (client == nullptr || !client->get_isConnected())
        return false;
    NetworkSystem::EmptyMessage msg;
    client->Send(MsgType::LobbyReturnToLobby, msg);
    return true;
}

// The slot number comes from the network, so it is checked against the list's size and then for an
// occupant before use. With 4 slots, number 4 is refused as invalid, and number 3 is refused if
// nobody sits there.
void NetworkLobbyManager::OnClientReadyToBegin(NetworkMessage& netMsg)
{
    netMsg.ReadMessage(s_LobbyReadyToBeginMessage);
    const uint8_t slot = s_LobbyReadyToBeginMessage.slotId;
    if (slot >= lobbySlots.size())
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("NetworkLobbyManager OnClientReadyToBegin invalid lobby slot %d", slot));
        return;
    }
    if (!lobbySlots[slot])
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("NetworkLobbyManager OnClientReadyToBegin no player at lobby slot %d", slot));
        return;
    }
    NetworkLobbyPlayer& player = *lobbySlots[slot].GetWrapper();
    player.readyToBegin = s_LobbyReadyToBeginMessage.readyState;
    player.OnClientReady(s_LobbyReadyToBeginMessage.readyState);
}

// The message is empty, so the hook cannot tell a full lobby from the limit per connection.
void NetworkLobbyManager::OnClientAddPlayerFailedMessage(NetworkMessage&)
{
    if (LogFilter::get_logDebug())
        Debug::Log("NetworkLobbyManager Add Player failed.");
    OnLobbyClientAddPlayerFailed();
}

// Picks a controller id and asks for a player on the first client's connection. The server still
// decides, and may answer with LobbyAddPlayerFailed.
void NetworkLobbyManager::TryToAddPlayer()
{
    if (!NetworkClient::get_active() || NetworkClient::get_allClients().empty())
    {
        if (LogFilter::get_logDebug())
            Debug::Log("NetworkLobbyManager NetworkClient not active!");
        return;
    }
    const std::shared_ptr<NetworkConnection> conn = NetworkClient::get_allClients().front()->get_connection();
    if (conn == nullptr)
        return;
    const std::vector<PlayerController>& players = conn->get_playerControllers();
    int16_t id = -1;
    // While the list is shorter than maxPlayers the next index is used, even if an earlier entry
    // is free; only a full list is searched for an unused one. With maxPlayers 4, two entries give
    // id 2, and four entries with the second at -1 give id 1.
    if (static_cast<int>(players.size()) < maxPlayers)
    {
        id = static_cast<int16_t>(players.size());
    }
    else
    {
        for (int i = 0; i < maxPlayers && i < static_cast<int>(players.size()); ++i)
        {
            if (players[static_cast<size_t>(i)].playerControllerId == -1)
            {
                id = static_cast<int16_t>(i);
                break;
            }
        }
    }
    if (LogFilter::get_logDebug())
        Debug::Log(Format("NetworkLobbyManager TryToAddPlayer controllerId %d ready:%d", id,
                          ClientScene::get_ready() ? 1 : 0));
    if (id == -1)
    {
        if (LogFilter::get_logDebug())
            Debug::Log("NetworkLobbyManager No Space!");
        return;
    }
    // When the client scene is not ready yet, the connection has to be passed along with the id.
    if (ClientScene::get_ready())
        ClientScene::AddPlayer(id);
    else
        ClientScene::AddPlayer(conn, id);
}

// Returns an empty page when the GUI is switched off or another scene is loaded, so OnGUI then
// draws nothing.
std::vector<NetworkGUIControl> NetworkLobbyManager::Layout()
{
    using Kind = NetworkGUIControl::Kind;
    std::vector<NetworkGUIControl> page;
    if (!showLobbyGUI || !InLobbyScene())
        return page;
    AddControl(page, Kind::Box, 90, 180, 500, 150, "Players:");
    // The action captures this, so a page must not be used after its manager is gone.
    if (NetworkClient::get_active())
        AddControl(page, Kind::Button, 100, 300, 120, 20, "Add Player").pressed = [this] { TryToAddPlayer(); };
    return page;
}

void NetworkLobbyManager::OnGUI()
{
    DrawControls(Layout());
}

// The parent is read from NetworkManager::ManagedClass() at this moment, so the base's class has
// to be registered before this one. OnGUI is bound by name for the managed side to call, and the
// stored fields are added before the finished class is taken from the builder.
MonoClass* NetworkLobbyManager::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkLobbyManager");
    builder.Parent(NetworkManager::ManagedClass())
        .CppType<NetworkLobbyManager>()
        .Method<&NetworkLobbyManager::OnGUI>("OnGUI", METHOD_ATTRIBUTE_PRIVATE);
    RegisterStoredFields(builder);
    g_LobbyManagerClass = builder.Get();
    return g_LobbyManagerClass;
}

MonoClass* NetworkLobbyManager::ManagedClass()
{
    return g_LobbyManagerClass;
}
} // namespace OrvaneEngine::Networking
