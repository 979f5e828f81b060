#pragma once
// What the net-peer scenarios share: the parsed command line, one JSON line per event, the
// transport's pass and the engine's networking slot, and the stop flag a signal sets.
#include "scripting-api/Transport/ConnectionConfig.h"

#include <cstdint>
#include <string>

namespace OrvaneEngine::Networking
{
class NetworkClient;
class NetworkInstanceId;
namespace Testing
{
class HeadlessNetworkWorld;
}
} // namespace OrvaneEngine::Networking

namespace NetPeer
{
struct Arguments
{
    bool server = false;
    bool host = false;    // a server with its own local client (the world scenario)
    int clients = 2;      // the host's remote players before it changes the world
    int commandValue = 0; // a world client's command for its player; 0: none
    std::string address = "127.0.0.1";
    int port = 0;
    std::string scenario = "echo";
    long frames = 20000;
    bool shortTimeouts = false;
    float maxDelay = 0.01f;
    unsigned minUpdateTimeout = 0; // 0: the configuration's default
    bool spin = false;             // frames back to back, for the benchmark
    int broadcastKey = 7241;       // the discovery scenario's key
    bool sample = false;           // sync-host: the net-sync sample's players, the app its client
    int matchPort = 0;             // the match scenario's service, on 127.0.0.1
    bool forgeFirst = false;       // migration-thief: the forged claim goes before its own
};

// One line on standard output, flushed at once: the tests read it while the peer runs.
void Line(const std::string& json);
// The transport's pass on this thread.
void Frame();
// A millisecond's rest between the passes of a loop that waits for the peers.
void Pause();
// The engine's slot 36: the transport's updater calls the identity's per-frame entry.
void ZarnetSlot();
// Set by SIGTERM or SIGINT; the scenario ends its loop cleanly.
bool StopRequested();
// Ends a connected client cleanly and prints the done line: the connection's disconnect goes out
// with a later transport pass, so the connection ends a few passes before the client's host.
void EndClient(OrvaneEngine::Networking::NetworkClient& client);
// The test behaviour's set-value command for an object, sent on the reliable channel.
void SendSetValueCommand(OrvaneEngine::Networking::NetworkClient& client,
                         OrvaneEngine::Networking::NetworkInstanceId netId, int32_t value);
// The port the transport chose for a listening host (port 0 asks it to choose).
int ListenPortOf(int hostId, int asked);

// The spawn scenario: a game server giving each client its player and two spawned objects.
int RunSpawnServer(const Arguments& a, const OrvaneEngine::Networking::ConnectionConfig& config,
                   OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
int RunSpawnClient(const Arguments& a, const OrvaneEngine::Networking::ConnectionConfig& config,
                   OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
// The world scenario: a host and remote clients through the client scene.
int RunWorldHost(const Arguments& a, const OrvaneEngine::Networking::ConnectionConfig& config,
                 OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
int RunWorldClient(const Arguments& a, const OrvaneEngine::Networking::ConnectionConfig& config,
                   OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
// The manager scenarios: a host's network manager and a client's, through the online scene.
int RunManagerHost(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
// A flood client asks for a player under every id from 1 to 40 once it is ready.
int RunManagerClient(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world, bool flood);
// The match scenario: the manager scenario's host and client, placed through the match-making
// service instead of a given address, and connected through the relay it names.
int RunMatchHost(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
int RunMatchClient(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
// The discovery scenario: a server announcing itself, a client finding and joining it.
int RunDiscoveryHost(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
int RunDiscoveryClient(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
// The migration scenario: a host, and clients that carry the game over when it goes. A thief
// (migration-thief) is such a client that, once its own player is back (or, with --forge-first,
// before it claims its own), also claims the old host's player at the new host.
int RunMigrationHost(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
int RunMigrationClient(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world, bool thief);
// The lobby scenario: a lobby host and clients that gather, start the game and return.
int RunLobbyHost(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
int RunLobbyClient(const Arguments& a, OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
// The sync scenarios: a host whose players carry the transform components, and clients that
// own one (sync-owner), watch (sync-observer) or forge another's moves (sync-forger).
int RunSyncHost(const Arguments& a, const OrvaneEngine::Networking::ConnectionConfig& config,
                OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
int RunSyncClient(const Arguments& a, const OrvaneEngine::Networking::ConnectionConfig& config,
                  OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world);
} // namespace NetPeer
