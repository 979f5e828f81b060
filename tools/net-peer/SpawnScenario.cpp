// The spawn scenario: a game server and a client joining it.
// The server hosts with the script check on, spawns two objects of the test prefab and answers
// the add-player message with a player of the same prefab. Its own command handler runs only
// what a sender has authority over; the tool reports each command that ran and each that the
// server refused (from the server's warning line). The client joins through the client scene
// (ready, then add-player), reports the script table, the spawn bracket, every spawn and its
// ownership before the client scene handles them, then sends one command for its player and
// one for an object it does not own.
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "tools/net-peer/ClientPeer.h"
#include "tools/net-peer/GameServerPeer.h"
#include "tools/net-peer/NetPeer.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace NetPeer
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;

constexpr int32_t kPlayerCommandArgument = 42;
constexpr int32_t kForeignCommandArgument = 7;

// The behaviour's tag becomes the object's net id once spawned, so its command lines name it.
void TagWithNetId(const Testing::HeadlessNetworkWorld::Made& made)
{
    static_cast<Testing::TestBehaviourA*>(made.behaviours.at(0))->tag = made.identity->get_netId().ToString();
}

// The server's refusal is a warning line; the tool turns it into an event, every other entry
// goes to standard error.
bool ServerLogEntry(LogType, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    unsigned netId = 0;
    int conn = 0;
    if (std::sscanf(text, "Command for object %u refused: connection %d has no authority", &netId, &conn) == 2)
        Line("{\"event\":\"commandRefused\",\"netId\":" + std::to_string(netId) + ",\"conn\":" + std::to_string(conn) +
             "}");
    else
        std::fprintf(stderr, "%s\n", text);
    return false;
}

// Each command that ran, from the test behaviour's record ("<net id>.CmdSetValue <value>").
void ReportCommands()
{
    std::vector<std::string>& lines = Testing::TestCalls().lines;
    for (const std::string& call : lines)
    {
        unsigned netId = 0;
        int value = 0;
        if (std::sscanf(call.c_str(), "%u.CmdSetValue %d", &netId, &value) == 2)
            Line("{\"event\":\"command\",\"netId\":" + std::to_string(netId) + ",\"arg\":" + std::to_string(value) +
                 "}");
    }
    lines.clear();
}

// The script table and ownership lines; the rest is the shared client's.
struct SpawnClient
{
    NetworkInstanceId player;

    void OnCrc(NetworkMessage& m)
    {
        NetworkSystem::CRCMessage message;
        m.ReadMessage(message);
        Line("{\"event\":\"crc\"}");
    }
    void OnOwner(NetworkMessage& m)
    {
        NetworkSystem::OwnerMessage message;
        m.ReadMessage(message);
        Line("{\"event\":\"owner\",\"netId\":" + message.netId.ToString() +
             ",\"player\":" + std::to_string(message.playerControllerId) + "}");
        if (message.playerControllerId == 0)
            player = message.netId;
        m.reader->SeekZero();
        ClientScene::OnOwnerMessage(m);
    }
};
} // namespace

int RunSpawnServer(const Arguments& a, const ConnectionConfig& config, Testing::HeadlessNetworkWorld& world)
{
    LogFilter::set_currentLogLevel(LogFilter::Warn);
    SetLogEntryHandler(&ServerLogEntry);
    NetworkCRC::set_scriptCRCCheck(true);
    Testing::RegisterTestBehaviourACRC();
    GameServerHandlers handlers;
    handlers.world = &world;
    handlers.onPlayer = [](Made& player, NetworkConnection&) { TagWithNetId(player); };
    NetworkServer::set_maxDelay(a.maxDelay);
    NetworkServer::Configure(config, 8);
    handlers.Register();
    if (!NetworkServer::Listen(a.address, a.port))
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        SetLogEntryHandler(nullptr);
        return 1;
    }
    for (const char* name : {"First", "Second"})
    {
        Testing::HeadlessNetworkWorld::Made object = MakeFromPrefab(world, name);
        NetworkServer::Spawn(object.gameObject);
        TagWithNetId(object);
    }
    Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(NetworkServer::get_serverHostId(), a.port)) +
         "}");
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        NetworkServer::Update();
        ReportCommands();
        Pause();
    }
    NetworkServer::Shutdown();
    SetLogEntryHandler(nullptr);
    return 0;
}

int RunSpawnClient(const Arguments& a, const ConnectionConfig& config, Testing::HeadlessNetworkWorld& world)
{
    Testing::HeadlessNetworkWorld::Made prefab = world.MakeNetworked("Prefab", {world.classes.a});
    prefab.gameObject.SetActive(false);
    ClientScene::RegisterPrefab(prefab.gameObject, NetworkHash128::Parse(kPrefabAssetId));
    NetworkClient client;
    client.Configure(config, 8);
    client.Connect(a.address, a.port);
    ClientPeer peer;
    peer.client = &client;
    peer.Register();
    SpawnClient handlers;
    client.UnregisterHandler(MsgType::CRC);
    client.RegisterHandlerSafe(MsgType::CRC, NetworkMessageDelegate::Bind<&SpawnClient::OnCrc>(&handlers, "OnCrc"));
    client.UnregisterHandler(MsgType::Owner);
    client.RegisterHandlerSafe(MsgType::Owner,
                               NetworkMessageDelegate::Bind<&SpawnClient::OnOwner>(&handlers, "OnOwner"));
    bool commandsSent = false;
    int status = 1;
    // Runs until the test stops it (after the server has answered both commands) or the
    // connection ends.
    for (long frame = 0; frame < a.frames && !StopRequested() && !peer.disconnected; ++frame)
    {
        world.Frame();
        Frame();
        NetworkClient::UpdateClients();
        if (!commandsSent && !handlers.player.IsEmpty() && client.get_connection() != nullptr)
        {
            client.SetMaxDelay(a.maxDelay);
            SendSetValueCommand(client, handlers.player, kPlayerCommandArgument);
            SendSetValueCommand(client, NetworkInstanceId(1), kForeignCommandArgument);
            commandsSent = true;
        }
        Pause();
    }
    if (StopRequested() && client.get_connection() != nullptr)
    {
        EndClient(client);
        status = 0;
    }
    client.Shutdown();
    return status;
}
} // namespace NetPeer
