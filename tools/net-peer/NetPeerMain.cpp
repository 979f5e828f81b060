// net-peer --role server|client --address 127.0.0.1 --port N --scenario echo|hold|command|spawn --frames N
//          [--short-timeouts] [--max-delay SECONDS] [--min-update-timeout MS]
// A headless peer of the high-level library on 127.0.0.1: the server listens with a simple
// server and echoes every frame of id 100 back on its channel; the client connects, and in the
// echo scenario sends 100 frames of id 100 on each of its two channels (reliable 0, unreliable
// 1), counts the echoes, then disconnects; in the hold scenario it stays connected until the
// connection ends. Each frame runs the transport's pass, then the server's Update or the
// clients' update. One JSON line per event on standard output; --frames bounds the run.
// --short-timeouts gives both sides one configuration with short time-outs (the transport
// refuses a peer whose configuration differs). --max-delay is every connection's channel delay
// (0.01 s by default); --min-update-timeout the transport's send interval and --spin frames
// without a pause (both for the benchmark). The command scenario is one networked object on
// both sides; the spawn scenario (SpawnScenario.cpp) a game server with its players and spawns;
// the world scenario (WorldScenario.cpp, --role host for its server) a host with its own client
// and remote clients through the client scene; the discovery scenario (DiscoveryScenario.cpp,
// --key for the broadcast key) a server announcing itself and a client joining what it heard;
// the migration scenario (MigrationScenario.cpp) a host and clients that carry the game over, and
// migration-thief a client of it that also claims the old host's player (--forge-first: before
// its own); --address may be a peer's own address on a private test network;
// the lobby scenario (LobbyScenario.cpp) a lobby host and clients that start and return together;
// the sync scenarios (SyncScenario.cpp, --role host for sync-host) replicate moving players;
// --sample makes the sync host the net-sync sample's host for the app as its client.
#include "Classes/ShellHosts.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/WebRequest/WebConnectionHost.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Networking/ZarnetManager.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkServerSimple.h"
#include "scripting-api/networking/transport/TransportCalls.h"
#include "tools/net-peer/NetPeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
volatile std::sig_atomic_t s_Stop = 0;
void OnStop(int)
{
    s_Stop = 1;
}
} // namespace

namespace NetPeer
{
void Line(const std::string& json)
{
    std::printf("%s\n", json.c_str());
    std::fflush(stdout);
}

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Frame()
{
    if (Zarnet::NetLibraryManager* manager = ZarnetManager::GetIfExists())
        manager->Update();
}

void ZarnetSlot()
{
    if (gPlayerLoopCallbacks.ZarnetUpdate != nullptr)
        gPlayerLoopCallbacks.ZarnetUpdate();
}

bool StopRequested()
{
    return s_Stop != 0;
}

void EndClient(OrvaneEngine::Networking::NetworkClient& client)
{
    if (client.get_connection() != nullptr)
        client.get_connection()->Disconnect();
    for (int i = 0; i < 20; ++i)
    {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client.Disconnect();
    Line("{\"event\":\"done\"}");
}

void SendSetValueCommand(OrvaneEngine::Networking::NetworkClient& client,
                         OrvaneEngine::Networking::NetworkInstanceId netId, int32_t value)
{
    using namespace OrvaneEngine::Networking;
    NetworkWriter writer;
    writer.StartMessage(MsgType::Command);
    writer.WritePackedUInt32(static_cast<uint32_t>(Testing::kCmdSetValueHash));
    writer.Write(netId);
    writer.WritePackedUInt32(static_cast<uint32_t>(value));
    writer.FinishMessage();
    client.SendWriter(writer, 0);
}

int ListenPortOf(int hostId, int asked)
{
    if (Zarnet::NetLibraryManager* manager = ZarnetManager::GetIfExists())
        if (Zarnet::VirtualUserHost* user = manager->GetHostForTests(hostId))
            return user->GetHost()->GetPort();
    return asked;
}
} // namespace NetPeer

namespace
{
using namespace OrvaneEngine::Networking;
using namespace NetPeer;

constexpr int16_t kEchoId = 100;
constexpr int kFramesPerChannel = 100;

bool Parse(int argc, char** argv, Arguments& a)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (name == "--short-timeouts" || name == "--spin" || name == "--sample" || name == "--forge-first")
        {
            (name == "--spin"          ? a.spin
             : name == "--sample"      ? a.sample
             : name == "--forge-first" ? a.forgeFirst
                                       : a.shortTimeouts) = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        char* end = nullptr;
        if (name == "--role" && (value == "server" || value == "client" || value == "host"))
        {
            a.server = value != "client";
            a.host = value == "host";
        }
        else if (name == "--address")
        {
            // 127.0.0.1, or a peer's own address on a private test network.
            in_addr parsed{};
            if (value != "localhost" && inet_pton(AF_INET, value.c_str(), &parsed) != 1)
                return false;
            a.address = value;
        }
        else if (name == "--port")
        {
            a.port = static_cast<int>(std::strtol(value.c_str(), &end, 10));
            if (*end != '\0' || a.port < 0 || a.port > 65535)
                return false;
        }
        else if (name == "--scenario" &&
                 (value == "echo" || value == "hold" || value == "command" || value == "spawn" || value == "world" ||
                  value == "manager" || value == "manager-flood" || value == "match" || value == "discovery" ||
                  value == "migration" || value == "migration-thief" || value == "lobby" || value == "sync-host" ||
                  value == "sync-owner" || value == "sync-observer" || value == "sync-forger"))
            a.scenario = value;
        else if (name == "--match-port")
        {
            a.matchPort = static_cast<int>(std::strtol(value.c_str(), &end, 10));
            if (*end != '\0' || a.matchPort <= 0 || a.matchPort > 65535)
                return false;
        }
        else if (name == "--key")
        {
            const long number = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || number < 0 || number > 0x7FFFFFFF)
                return false;
            a.broadcastKey = static_cast<int>(number);
        }
        else if (name == "--clients" || name == "--command-value")
        {
            const long number = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || number < 0 || number > 1000)
                return false;
            (name == "--clients" ? a.clients : a.commandValue) = static_cast<int>(number);
        }
        else if (name == "--frames")
        {
            a.frames = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || a.frames <= 0)
                return false;
        }
        else if (name == "--min-update-timeout")
        {
            const long ms = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || ms < 1 || ms > 1000)
                return false;
            a.minUpdateTimeout = static_cast<unsigned>(ms);
        }
        else if (name == "--max-delay")
        {
            a.maxDelay = std::strtof(value.c_str(), &end);
            if (*end != '\0' || !(a.maxDelay >= 0.0f) || a.maxDelay > 1.0f)
                return false;
        }
        else
            return false;
    }
    // The discovery scenario runs a server or a client, and the client learns its port.
    if (a.scenario == "discovery")
        return !a.host && (a.server ? a.port != 0 : true);
    // The manager scenarios run a host or a client.
    if (a.scenario == "manager" || a.scenario == "manager-flood" || a.scenario == "migration" ||
        a.scenario == "lobby")
        return !a.server || a.host;
    // The thief is one of the migration game's clients; only it forges.
    if (a.forgeFirst && a.scenario != "migration-thief")
        return false;
    if (a.scenario == "migration-thief")
        return !a.server;
    // The match scenario runs a host or a client, both asking the service.
    if (a.scenario == "match")
        return (!a.server || a.host) && a.matchPort != 0;
    // The sync host is a host; the other sync scenarios are clients of it. Only the sync host
    // plays the sample.
    if (a.sample && a.scenario != "sync-host")
        return false;
    if (a.scenario.rfind("sync-", 0) == 0)
        return a.scenario == "sync-host" ? a.host : (!a.server && a.port != 0);
    // A host runs the world scenario only, and the world scenario has no plain server.
    if (a.host != (a.scenario == "world" && a.server))
        return false;
    return a.server || a.port != 0;
}

// The sync scenarios carry the transforms on a sequenced reliable channel 1: an owner sends only
// when it has moved, so over a lossy link its last move could otherwise be lost for good. Their
// channel 0 is sequenced too: a plain reliable channel delivers in arrival order, so through the
// lossy relay a message about an object (the lamp's trigger) could overtake the object's spawn
// when the spawn was lost and resent, and a client drops a message for an object it does not
// have. The sample's host takes the network manager's channels (reliable, unreliable), which its
// app client configures, on a link that loses nothing (127.0.0.1 without a relay).
ConnectionConfig MakeConfig(bool shortTimeouts, unsigned minUpdateTimeout, bool sequencedChannel)
{
    ConnectionConfig config;
    config.AddChannel(sequencedChannel ? Zarnet::kQosReliableSequenced : Zarnet::kQosReliable);
    config.AddChannel(sequencedChannel ? Zarnet::kQosReliableSequenced : Zarnet::kQosUnreliable);
    // Their relay drops a tenth of the datagrams. A peer reporting more loss than the threshold
    // (5 % by default) slows the other side's sends a little at every ping and, once the send
    // interval passes the disconnect timeout, closes the connection: a few seconds into a run
    // the link would end, sooner the slower the machine. The threshold sits above the relay's loss.
    // And a peer left without the processor for two seconds (the default disconnect timeout) on a
    // loaded machine would find its links timed out on waking; ten seconds stays far above that.
    if (sequencedChannel)
    {
        config.NetworkDropThreshold = 50;
        config.DisconnectTimeout = 10000;
    }
    if (minUpdateTimeout != 0)
        config.set_MinUpdateTimeout(minUpdateTimeout);
    if (shortTimeouts)
    {
        config.ConnectTimeout = 200;
        config.DisconnectTimeout = 600;
        config.PingTimeout = 100;
    }
    return config;
}

// The default calls, remembering the error of the last event taken: the server's disconnect
// callback does not carry it.
class EventErrorTap : public TransportCalls
{
public:
    int ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                        int& receivedSize, uint8_t& error) override
    {
        const int kind =
            TransportCalls::ReceiveFromHost(hostId, connectionId, channelId, buffer, bufferSize, receivedSize, error);
        if (kind != 3)
            lastError = error;
        return kind;
    }
    int lastError = 0;
};
EventErrorTap s_Tap;

struct Server
{
    float maxDelay = 0.01f;
    void OnConnect(NetworkMessage& m)
    {
        m.conn->SetMaxDelay(maxDelay);
        Line("{\"event\":\"connect\",\"conn\":" + std::to_string(m.conn->connectionId) + "}");
    }
    void OnDisconnect(NetworkMessage& m)
    {
        Line("{\"event\":\"disconnect\",\"conn\":" + std::to_string(m.conn->connectionId) +
             ",\"error\":" + std::to_string(s_Tap.lastError) + "}");
    }
    void OnEcho(NetworkMessage& m)
    {
        // The body back as it came, on its channel.
        NetworkWriter writer;
        writer.StartMessage(kEchoId);
        while (m.reader->Remaining() > 0)
            writer.Write(m.reader->ReadByte());
        writer.FinishMessage();
        m.conn->SendWriter(writer, m.channelId);
    }
};

struct Client
{
    NetworkClient* client = nullptr;
    bool connected = false;
    bool disconnected = false;
    int sent = 0;
    std::vector<int> echoes[2];

    void OnConnect(NetworkMessage&)
    {
        connected = true;
        Line("{\"event\":\"connect\"}");
    }
    void OnDisconnect(NetworkMessage&)
    {
        disconnected = true;
        Line("{\"event\":\"disconnect\"}");
    }
    void OnError(NetworkMessage& m)
    {
        NetworkSystem::ErrorMessage error;
        m.ReadMessage(error);
        Line("{\"event\":\"error\",\"code\":" + std::to_string(error.errorCode) + "}");
    }
    void OnEcho(NetworkMessage& m)
    {
        const uint32_t sequence = m.reader->ReadPackedUInt32();
        if (m.channelId == 0 || m.channelId == 1)
            echoes[m.channelId].push_back(static_cast<int>(sequence));
    }
    void SendAll()
    {
        for (; sent < kFramesPerChannel; ++sent)
            for (int channel = 0; channel < 2; ++channel)
            {
                NetworkWriter writer;
                writer.StartMessage(kEchoId);
                writer.WritePackedUInt32(static_cast<uint32_t>(sent));
                writer.Write(std::string_view("thirty-two bytes of echo text"));
                writer.FinishMessage();
                client->SendWriter(writer, channel);
            }
    }
};

std::string Bool(bool value)
{
    return value ? "true" : "false";
}

// ---- the command scenario: a networked object on both sides ---------------------------------
// The server starts object 1 and gives the connecting client authority over it; the client's
// command sets its value on the server, whose state update brings the value back.

constexpr int32_t kCommandArgument = 42;

struct CommandServer
{
    Testing::HeadlessNetworkWorld* world = nullptr;
    NetworkServerSimple* server = nullptr;
    NetworkIdentity* identity = nullptr;
    float maxDelay = 0.0f;

    void OnConnect(NetworkMessage& m)
    {
        m.conn->SetMaxDelay(maxDelay);
        Line("{\"event\":\"connect\",\"conn\":" + std::to_string(m.conn->connectionId) + "}");
        // Readiness and observers as the server's ready message would give them.
        const std::shared_ptr<NetworkConnection> connection = server->FindConnection(m.conn->connectionId);
        if (connection == nullptr)
            return;
        connection->isReady = true;
        identity->AddObserver(connection);
        identity->AssignClientAuthority(connection);
    }
    void OnDisconnect(NetworkMessage& m)
    {
        Line("{\"event\":\"disconnect\",\"conn\":" + std::to_string(m.conn->connectionId) +
             ",\"error\":" + std::to_string(s_Tap.lastError) + "}");
        if (NetworkConnection* connection = m.conn)
            identity->RemoveObserver(*connection);
    }
    // The command message: packed hash, net id, then the arguments.
    void OnCommand(NetworkMessage& m)
    {
        const int32_t hash = static_cast<int32_t>(m.reader->ReadPackedUInt32());
        const NetworkInstanceId netId = m.reader->ReadNetworkId();
        NetworkIdentity* target = NetworkServer::FindLocalObject(netId);
        if (target == nullptr || target->get_clientAuthorityOwner().get() != m.conn)
        {
            Line("{\"event\":\"refused\",\"netId\":" + netId.ToString() + "}");
            return;
        }
        target->HandleCommand(hash, *m.reader);
        const auto& behaviours = *target->get_cachedBehaviours();
        const auto* a = static_cast<Testing::TestBehaviourA*>(behaviours.at(0).GetWrapper());
        Line("{\"event\":\"command\",\"netId\":" + netId.ToString() + ",\"arg\":" + std::to_string(a->value) + "}");
    }
};

struct CommandClient
{
    NetworkClient* client = nullptr;
    NetworkIdentity* identity = nullptr;
    bool connected = false;
    bool sent = false;
    bool updated = false;

    void OnConnect(NetworkMessage&)
    {
        connected = true;
        ClientScene::SetReady(client->get_connection());
        Line("{\"event\":\"connect\"}");
    }
    void OnDisconnect(NetworkMessage&) { Line("{\"event\":\"disconnect\"}"); }
    // The object exists here already (made in code); its spawn message has nothing to add.
    void OnSpawn(NetworkMessage&) {}
    void OnAuthority(NetworkMessage& m)
    {
        NetworkSystem::ClientAuthorityMessage message;
        m.ReadMessage(message);
        const OrvaneEngine::GameObjectRef found = ClientScene::FindLocalObject(message.netId);
        if (NetworkIdentity* target = NetworkIdentity::FindOn(found))
            target->HandleClientAuthority(message.authority);
        Line("{\"event\":\"authority\",\"netId\":" + message.netId.ToString() +
             ",\"authority\":" + (message.authority ? "true" : "false") + "}");
    }
    void OnUpdateVars(NetworkMessage& m)
    {
        const NetworkInstanceId netId = m.reader->ReadNetworkId();
        NetworkIdentity* target = NetworkIdentity::FindOn(ClientScene::FindLocalObject(netId));
        if (target == nullptr)
            return;
        target->OnUpdateVars(*m.reader, false);
        const auto* a = static_cast<Testing::TestBehaviourA*>(target->get_cachedBehaviours()->at(0).GetWrapper());
        Line("{\"event\":\"updateVars\",\"netId\":" + netId.ToString() + ",\"value\":" + std::to_string(a->value) +
             "}");
        updated = true;
    }
    void SendCommand()
    {
        auto* a = static_cast<Testing::TestBehaviourA*>(identity->get_cachedBehaviours()->at(0).GetWrapper());
        NetworkWriter writer;
        writer.StartMessage(MsgType::Command);
        writer.WritePackedUInt32(static_cast<uint32_t>(Testing::kCmdSetValueHash));
        writer.Write(identity->get_netId());
        writer.WritePackedUInt32(static_cast<uint32_t>(kCommandArgument));
        a->SendCommandInternal(writer, 0, "CmdSetValue");
        sent = true;
    }
};

int RunCommandServer(const Arguments& a, const ConnectionConfig& config, Testing::HeadlessNetworkWorld& world)
{
    Testing::HeadlessNetworkWorld::Made object = world.MakeNetworked("Shared", {world.classes.a});
    object.identity->set_localPlayerAuthority(true);
    // What hosting would set: an active server with the configuration's channels.
    NetworkServer::SetActiveForTests(true);
    NetworkServer::SetConfigurationForTests(config.get_ChannelCount(), config.PacketSize);
    object.identity->OnStartServer(false);
    NetworkServerSimple server;
    CommandServer handlers{&world, &server, object.identity, a.maxDelay};
    server.Configure(config, 8);
    server.RegisterHandlerSafe(MsgType::Connect,
                               NetworkMessageDelegate::Bind<&CommandServer::OnConnect>(&handlers, "OnConnect"));
    server.RegisterHandlerSafe(MsgType::Disconnect,
                               NetworkMessageDelegate::Bind<&CommandServer::OnDisconnect>(&handlers, "OnDisconnect"));
    server.RegisterHandlerSafe(MsgType::Command,
                               NetworkMessageDelegate::Bind<&CommandServer::OnCommand>(&handlers, "OnCommand"));
    if (!server.Listen(a.address, a.port))
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        return 1;
    }
    Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(server.get_serverHostId(), a.port)) + "}");
    for (long frame = 0; frame < a.frames && s_Stop == 0; ++frame)
    {
        world.Frame();
        Frame();
        server.Update();
        object.identity->ZarnetUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.Stop();
    NetworkServer::SetActiveForTests(false);
    return 0;
}

int RunCommandClient(const Arguments& a, const ConnectionConfig& config, Testing::HeadlessNetworkWorld& world)
{
    Testing::HeadlessNetworkWorld::Made object = world.MakeNetworked("Shared", {world.classes.a});
    object.identity->set_localPlayerAuthority(true);
    object.identity->SetNetworkInstanceId(NetworkInstanceId(1));
    ClientScene::SetLocalObject(NetworkInstanceId(1), object.gameObject);
    object.identity->OnStartClient();
    NetworkClient client;
    CommandClient handlers{&client, object.identity};
    client.Configure(config, 8);
    client.RegisterHandler(MsgType::Connect,
                           NetworkMessageDelegate::Bind<&CommandClient::OnConnect>(&handlers, "OnConnect"));
    client.RegisterHandler(MsgType::Disconnect,
                           NetworkMessageDelegate::Bind<&CommandClient::OnDisconnect>(&handlers, "OnDisconnect"));
    // The client scene's handlers for these ids come with the client world; until then the tool's.
    client.RegisterHandlerSafe(MsgType::ClientAuthority,
                               NetworkMessageDelegate::Bind<&CommandClient::OnAuthority>(&handlers, "OnAuthority"));
    client.RegisterHandlerSafe(MsgType::UpdateVars,
                               NetworkMessageDelegate::Bind<&CommandClient::OnUpdateVars>(&handlers, "OnUpdateVars"));
    client.RegisterHandlerSafe(MsgType::ObjectSpawn,
                               NetworkMessageDelegate::Bind<&CommandClient::OnSpawn>(&handlers, "OnSpawn"));
    client.Connect(a.address, a.port);
    int status = 1;
    for (long frame = 0; frame < a.frames && s_Stop == 0; ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        if (handlers.connected && !handlers.sent && object.identity->get_hasAuthority())
        {
            client.SetMaxDelay(a.maxDelay);
            handlers.SendCommand();
        }
        if (handlers.updated)
        {
            EndClient(client);
            status = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    client.Shutdown();
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    Arguments a;
    if (!Parse(argc, argv, a))
    {
        std::fprintf(stderr,
                     "usage: net-peer --role server|client|host --address 127.0.0.1 --port N "
                     "[--scenario echo|hold|command|spawn|world|manager|manager-flood|match|discovery|migration|"
                     "migration-thief|lobby|"
                     "sync-host|sync-owner|sync-observer|sync-forger] [--key N] [--clients N] "
                     "[--command-value N] [--match-port N] [--frames "
                     "N] [--short-timeouts] [--max-delay S] "
                     "[--min-update-timeout MS] [--spin] [--sample] [--forge-first]\n");
        return 2;
    }
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    LogFilter::set_currentLogLevel(LogFilter::Error);
    // The match scenarios reach the match service over the shell's URL connections, as the app
    // does once it has launched.
    SetWebConnectionHost(&GetShellWebConnectionHost());
    // The networked objects' world first: the transport's updater looks up the identity's
    // per-frame entry when it starts.
    Testing::HeadlessNetworkWorld* world = nullptr;
    if (a.scenario == "command" || a.scenario == "spawn" || a.scenario == "world" || a.scenario == "manager" ||
        a.scenario == "manager-flood" || a.scenario == "match" || a.scenario == "discovery" || a.scenario == "migration" ||
        a.scenario == "migration-thief" || a.scenario == "lobby" || a.scenario.rfind("sync-", 0) == 0)
        world = new Testing::HeadlessNetworkWorld();
    // The transport's pass runs on this thread, once a frame.
    ZarnetGlobalProfile profile;
    profile.ReactorModel = 2;
    if (a.minUpdateTimeout != 0)
        profile.ThreadAwakeTimeout = a.minUpdateTimeout; // the reactor's pause follows the send interval
    ZarnetManager::InitializeClass(&profile);
    SetTransportCalls(&s_Tap);
    const ConnectionConfig config =
        MakeConfig(a.shortTimeouts, a.minUpdateTimeout, a.scenario.rfind("sync-", 0) == 0 && !a.sample);

    int status = 0;
    if (a.scenario.rfind("sync-", 0) == 0)
        status = a.host ? RunSyncHost(a, config, *world) : RunSyncClient(a, config, *world);
    else if (a.scenario == "discovery")
        status = a.server ? RunDiscoveryHost(a, *world) : RunDiscoveryClient(a, *world);
    else if (a.scenario == "lobby")
        status = a.host ? RunLobbyHost(a, *world) : RunLobbyClient(a, *world);
    else if (a.scenario == "migration")
        status = a.host ? RunMigrationHost(a, *world) : RunMigrationClient(a, *world, false);
    else if (a.scenario == "migration-thief")
        status = RunMigrationClient(a, *world, true);
    else if (a.scenario == "match")
        status = a.host ? RunMatchHost(a, *world) : RunMatchClient(a, *world);
    else if (a.scenario == "manager" || a.scenario == "manager-flood")
        status = a.host ? RunManagerHost(a, *world) : RunManagerClient(a, *world, a.scenario == "manager-flood");
    else if (a.scenario == "world")
        status = a.host ? RunWorldHost(a, config, *world) : RunWorldClient(a, config, *world);
    else if (a.scenario == "spawn")
        status = a.server ? RunSpawnServer(a, config, *world) : RunSpawnClient(a, config, *world);
    else if (world != nullptr)
        status = a.server ? RunCommandServer(a, config, *world) : RunCommandClient(a, config, *world);
    else if (a.server)
    {
        Server handlers;
        handlers.maxDelay = a.maxDelay;
        NetworkServerSimple server;
        server.Configure(config, 8);
        server.RegisterHandlerSafe(MsgType::Connect,
                                   NetworkMessageDelegate::Bind<&Server::OnConnect>(&handlers, "OnConnect"));
        server.RegisterHandlerSafe(MsgType::Disconnect,
                                   NetworkMessageDelegate::Bind<&Server::OnDisconnect>(&handlers, "OnDisconnect"));
        server.RegisterHandler(kEchoId, NetworkMessageDelegate::Bind<&Server::OnEcho>(&handlers, "OnEcho"));
        if (!server.Listen(a.address, a.port))
        {
            Line("{\"event\":\"error\",\"what\":\"listen\"}");
            return 1;
        }
        Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(server.get_serverHostId(), a.port)) + "}");
        for (long frame = 0; frame < a.frames && s_Stop == 0; ++frame)
        {
            Frame();
            server.Update();
            if (!a.spin)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        server.Stop();
    }
    else
    {
        Client handlers;
        NetworkClient client;
        handlers.client = &client;
        client.Configure(config, 8);
        client.RegisterHandler(MsgType::Connect,
                               NetworkMessageDelegate::Bind<&Client::OnConnect>(&handlers, "OnConnect"));
        client.RegisterHandler(MsgType::Disconnect,
                               NetworkMessageDelegate::Bind<&Client::OnDisconnect>(&handlers, "OnDisconnect"));
        client.RegisterHandler(MsgType::Error, NetworkMessageDelegate::Bind<&Client::OnError>(&handlers, "OnError"));
        client.RegisterHandler(kEchoId, NetworkMessageDelegate::Bind<&Client::OnEcho>(&handlers, "OnEcho"));
        client.Connect(a.address, a.port);
        long settle = -1; // frames left for late unreliable echoes once the reliable ones are in
        status = 1;
        for (long frame = 0; frame < a.frames && s_Stop == 0; ++frame)
        {
            Frame();
            NetworkClient::UpdateClients();
            if (handlers.connected && client.get_connection() != nullptr && settle < 0 && handlers.sent == 0)
            {
                client.SetMaxDelay(a.maxDelay);
                handlers.SendAll();
            }
            if (a.scenario == "hold")
            {
                if (handlers.disconnected)
                {
                    status = 0;
                    break;
                }
            }
            else if (settle < 0 && handlers.echoes[0].size() >= kFramesPerChannel)
                settle = 200;
            else if (settle > 0 && --settle == 0)
            {
                bool inOrder = true;
                for (size_t i = 0; i < handlers.echoes[0].size(); ++i)
                    inOrder = inOrder && handlers.echoes[0][i] == static_cast<int>(i);
                std::vector<int> unreliable = handlers.echoes[1];
                std::sort(unreliable.begin(), unreliable.end());
                const bool duplicates = std::adjacent_find(unreliable.begin(), unreliable.end()) != unreliable.end();
                Line("{\"event\":\"echo\",\"channel\":0,\"count\":" + std::to_string(handlers.echoes[0].size()) +
                     ",\"inOrder\":" + Bool(inOrder) + "}");
                Line("{\"event\":\"echo\",\"channel\":1,\"count\":" + std::to_string(handlers.echoes[1].size()) +
                     ",\"duplicates\":" + Bool(duplicates) + "}");
                EndClient(client);
                status = 0;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        client.Shutdown();
    }
    SetTransportCalls(nullptr);
    ZarnetManager::Cleanup();
    return status;
}
