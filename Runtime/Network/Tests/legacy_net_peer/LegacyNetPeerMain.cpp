// legacy_net_peer --server PORT [--register TYPE NAME --master 127.0.0.1:PORT] [--facilitator ADDR]
// legacy_net_peer --connect HOST:PORT
// legacy_net_peer --guid GUID --facilitator 127.0.0.1:PORT
// legacy_net_peer --list TYPE --master 127.0.0.1:PORT
// Any form may add --proxy 127.0.0.1:PORT (the relay proxy). A server with --facilitator uses
// NAT punch-through and prints "legacy_net_peer: guid GUID" for its clients.
// One network manager (and master-server interface) with no rendering, stepped once a
// millisecond until SIGTERM or Ctrl-C. A server takes 4 players and prints "legacy_net_peer:
// listening on 127.0.0.1:NNNN" once it is up, then registers with the master server when asked.
// --list asks the master server for the hosts of a game type, prints each as "host: TYPE NAME
// PLAYERS/LIMIT ADDRESS:PORT" and joins the first. Every engine event is printed as "event NAME
// [VALUE]" and every log entry of the layer as its text (the informational level is on). On the
// stop signal the peer disconnects with notice; it ends with status 0.
// --cube (server or client) lists a prefab, a cube with a network view observing its transform,
// in the manager's prefab map. A server instantiates it across the network at (2, 0, 0) when its
// first player connects, printing "legacy_net_peer: instantiated view ID", holds it there until
// SIGUSR1 (so a client shows where its clone was made, however late it runs) and then moves it
// along x to 3 by 0.01 a step. A client prints "legacy_net_peer: cube view ID at X" for a clone that
// arrives and "legacy_net_peer: cube view ID reached 3" once the state brought it to x = 3.
// So that a cube that never arrives explains itself, the server prints its state decisions for
// each player whenever one changes ("legacy_net_peer: state VIEW to player N: ..."), and a
// client prints every position the state brings ("legacy_net_peer: cube VIEW now at X").
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
volatile std::sig_atomic_t s_Stop = 0;
void OnStop(int)
{
    s_Stop = 1;
}

volatile std::sig_atomic_t s_Move = 0;
void OnMove(int)
{
    s_Move = 1;
}

bool PrintLogEntry(LogType, const char* format, va_list args)
{
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

void PrintEvent(NetworkManager&, const char* name, int value, bool hasValue)
{
    if (hasValue)
        std::printf("event %s %d\n", name, value);
    else
        std::printf("event %s\n", name);
    std::fflush(stdout);
}

bool ParsePort(const char* text, int& port)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<int>(value);
    return true;
}

// The peers of this program run on this machine only: a server lists itself at 127.0.0.1.
int LoopbackOnly(char addresses[10][16])
{
    std::strcpy(addresses[0], "127.0.0.1");
    return 1;
}

// What the server's state pass decides for one player and the cube's view, as one line: a
// change is printed, so the output shows why a client got state or why it did not.
std::string StateDecision(const NetworkManager& manager, const NetworkView& view, const PlayerTable& player)
{
    std::string line = "legacy_net_peer: state " + view.GetViewID().ToString() + " to player " +
                       std::to_string(player.playerIndex) + ": init index " + std::to_string(player.initIndex);
    line += manager.MaySend(view.GetGroup()) ? ", sending on" : ", sending off";
    line += manager.MaySendToPlayer(player.address, view.GetGroup()) ? ", group open" : ", group closed";
    line += view.IsInScope(player.initIndex) ? ", in scope" : ", out of scope";
    line += view.HasInitState(player.initIndex) ? ", initial sent" : ", initial not sent";
    if (player.disconnecting)
        line += ", disconnecting";
    const std::vector<uint8_t>& sent = view.GetLastSentState();
    if (sent.size() >= sizeof(float))
    {
        // The transform's packed state starts with the position's x.
        float x = 0;
        std::memcpy(&x, sent.data(), sizeof(x));
        char text[32];
        std::snprintf(text, sizeof(text), ", last sent x %.9g", static_cast<double>(x));
        line += text;
    }
    return line;
}

int Usage(const char* error)
{
    std::fprintf(stderr,
                 "legacy_net_peer: %s\nusage: legacy_net_peer --server PORT [--register TYPE NAME --master ADDR] | "
                 "--connect HOST:PORT | --guid GUID --facilitator ADDR | --list TYPE --master ADDR [--proxy ADDR]\n",
                 error);
    return 2;
}

bool ParseAddress(const char* text, std::string& host, int& port)
{
    const char* colon = std::strrchr(text, ':');
    if (colon == nullptr || !ParsePort(colon + 1, port) || port == 0)
        return false;
    host.assign(text, static_cast<size_t>(colon - text));
    return true;
}

struct Arguments
{
    std::string mode;
    int port = 0;
    std::string host;
    std::string gameType;
    std::string gameName;
    std::string masterHost;
    int masterPort = 0;
    std::string guid;
    std::string facilitatorHost;
    int facilitatorPort = 0;
    std::string proxyHost;
    int proxyPort = 0;
    bool cube = false;
};

bool Parse(int argc, char** argv, Arguments& a, const char*& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (name == "--cube")
        {
            a.cube = true;
            continue;
        }
        const int values = name == "--register" ? 2 : 1;
        if (i + values >= argc)
        {
            error = "an option misses its value";
            return false;
        }
        if (name == "--server")
        {
            a.mode = "server";
            if (!ParsePort(argv[++i], a.port))
                return (error = "bad port"), false;
        }
        else if (name == "--connect")
        {
            a.mode = "connect";
            if (!ParseAddress(argv[++i], a.host, a.port))
                return (error = "expected HOST:PORT"), false;
        }
        else if (name == "--list")
        {
            a.mode = "list";
            a.gameType = argv[++i];
        }
        else if (name == "--register")
        {
            a.gameType = argv[++i];
            a.gameName = argv[++i];
        }
        else if (name == "--guid")
        {
            a.mode = "guid";
            a.guid = argv[++i];
        }
        else if (name == "--facilitator")
        {
            if (!ParseAddress(argv[++i], a.facilitatorHost, a.facilitatorPort))
                return (error = "expected the facilitator as HOST:PORT"), false;
        }
        else if (name == "--proxy")
        {
            if (!ParseAddress(argv[++i], a.proxyHost, a.proxyPort))
                return (error = "expected the proxy as HOST:PORT"), false;
        }
        else if (name == "--master")
        {
            if (!ParseAddress(argv[++i], a.masterHost, a.masterPort))
                return (error = "expected the master server as HOST:PORT"), false;
        }
        else
            return (error = "unknown option"), false;
    }
    if (a.mode.empty())
        return (error = "expected --server, --connect or --list"), false;
    if ((a.mode == "list" || !a.gameName.empty()) && a.masterPort == 0)
        return (error = "expected --master"), false;
    if (a.mode == "guid" && a.facilitatorPort == 0)
        return (error = "expected --facilitator"), false;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    Arguments a;
    const char* error = nullptr;
    if (!Parse(argc, argv, a, error))
        return Usage(error);

    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    std::signal(SIGUSR1, OnMove);
    SetLogEntryHandler(&PrintLogEntry);
    InitializeObjectModel(nullptr);
    auto* manager = static_cast<NetworkManager*>(
        Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    manager->SetDebugLevel(1);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    auto* master = static_cast<MasterServerInterface*>(
        Object::Produce(MasterServerInterface::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    if (a.masterPort != 0)
        master->SetMasterServerAddress(
            PeerKit::SystemAddress(a.masterHost.c_str(), static_cast<uint16_t>(a.masterPort)));
    MasterServerInterface::SetAddressSourceForTests(&LoopbackOnly);
    NetworkManager::SetEventListener(&PrintEvent);

    if (a.facilitatorPort != 0)
        manager->SetFacilitatorAddress(
            PeerKit::SystemAddress(a.facilitatorHost.c_str(), static_cast<uint16_t>(a.facilitatorPort)));
    if (a.proxyPort != 0)
    {
        manager->SetUseProxy(true);
        manager->SetProxyAddress(PeerKit::SystemAddress(a.proxyHost.c_str(), static_cast<uint16_t>(a.proxyPort)));
    }
    int result = 0;
    if (a.mode == "server")
        result = manager->InitializeServer(4, a.port, a.facilitatorPort != 0);
    else if (a.mode == "connect")
        result = manager->Connect(a.host, a.port, 0, "");
    else if (a.mode == "guid")
    {
        PeerKit::RakNetGUID server;
        if (!server.FromString(a.guid.c_str()))
            return Usage("bad GUID");
        result = manager->Connect(server, 0, "");
    }
    if (result != 0)
    {
        std::printf("legacy_net_peer: start failed with %d\n", result);
        return 1;
    }
    if (a.mode == "server")
    {
        std::printf("legacy_net_peer: listening on 127.0.0.1:%d\n", manager->GetPort());
        std::printf("legacy_net_peer: guid %s\n", manager->GetGUID().c_str());
        std::fflush(stdout);
        if (!a.gameName.empty())
            master->RegisterHost(a.gameType, a.gameName, "");
    }
    if (a.mode == "list")
        master->QueryHostList(a.gameType);
    Orvane::GameObject* prefab = nullptr;
    if (a.cube)
    {
        // An asset, as a loaded prefab is: never active itself, so only its clones take part.
        prefab = &CreateGameObjectWithHideFlags("Cube", false, 0, "Transform", "NetworkView", nullptr);
        prefab->QueryComponent<NetworkView>()->Reset();
        prefab->SetIsPersistent(true);
        for (int i = 0; i < prefab->GetComponentCount(); ++i)
            prefab->GetComponentAtIndex(i).SetIsPersistent(true);
        prefab->SetSelfActive(true);
        manager->SetAssetToPrefab(OrvaneGUID(1, 2, 3, 4), prefab);
    }
    Transform* moving = nullptr;
    int step = 0;                                       // the server's moves of the cube so far
    std::vector<std::pair<NetworkViewID, float>> seen;  // a client's clones and the last x printed of each
    std::vector<std::pair<int, std::string>> decisions; // the server's last printed decision per player
    bool registered = false;
    bool joined = false;
    while (s_Stop == 0)
    {
        manager->NetworkUpdate();
        master->NetworkUpdate();
        if (prefab != nullptr && a.mode == "server" && moving == nullptr && manager->GetConnectionCount() > 0)
        {
            Object* clone = manager->Instantiate(*prefab, Vector3f(2, 0, 0), Quaternionf(0, 0, 0, 1), 0);
            auto* object = dynamic_object_cast<Orvane::GameObject>(clone);
            if (object != nullptr)
            {
                moving = object->QueryComponentTransform();
                std::printf("legacy_net_peer: instantiated %s\n",
                            object->QueryComponent<NetworkView>()->GetViewID().ToString().c_str());
                std::fflush(stdout);
            }
        }
        if (moving != nullptr)
        {
            const NetworkView& view = *moving->GetGameObject().QueryComponent<NetworkView>();
            for (const PlayerTable& player : manager->GetPlayerAddresses())
            {
                std::string line = StateDecision(*manager, view, player);
                auto last = std::find_if(decisions.begin(), decisions.end(),
                                         [&](const auto& d) { return d.first == player.playerIndex; });
                if (last == decisions.end())
                    last = decisions.insert(decisions.end(), {player.playerIndex, std::string()});
                if (last->second == line)
                    continue;
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
                last->second = std::move(line);
            }
            // Counted in whole hundredths: adding 0.01 to x each step drifts to 2.99999905, and
            // the final clamp to 3 is then a change below the position's maximum difference, so
            // the state pass never sends it when a pass falls on the step before.
            if (s_Move != 0 && step < 100)
                moving->SetPosition(Vector3f(static_cast<float>(200 + ++step) / 100.0f, 0, 0));
        }
        if (prefab != nullptr && a.mode != "server")
        {
            dynamic_array<Object*> views;
            Object::FindObjectsOfType(NetworkView::kClassID, views, true);
            for (Object* object : views)
            {
                auto* view = static_cast<NetworkView*>(object);
                if (view->GetViewID() == NetworkViewID() || view->GetGameObjectPtr() == prefab)
                    continue;
                const std::string id = view->GetViewID().ToString();
                const float x = view->GetGameObject().QueryComponentTransform()->GetPosition().x;
                auto entry =
                    std::find_if(seen.begin(), seen.end(), [&](const auto& e) { return e.first == view->GetViewID(); });
                if (entry == seen.end())
                {
                    std::printf("legacy_net_peer: cube %s at %.2f\n", id.c_str(), static_cast<double>(x));
                    seen.emplace_back(view->GetViewID(), x);
                }
                else if (entry->second != x)
                {
                    std::printf("legacy_net_peer: cube %s now at %.9g\n", id.c_str(), static_cast<double>(x));
                    entry->second = x;
                }
                else
                    continue;
                if (x == 3.0f)
                    std::printf("legacy_net_peer: cube %s reached 3\n", id.c_str());
                std::fflush(stdout);
            }
        }
        if (!registered && master->GetRowIdentifier() != -1)
        {
            registered = true;
            std::printf("legacy_net_peer: registered as row %d\n", master->GetRowIdentifier());
            std::fflush(stdout);
        }
        if (a.mode == "list" && !joined)
        {
            const std::vector<HostData> hosts = master->PollHostList();
            for (const HostData& host : hosts)
                std::printf("host: %s %s %d/%d %s:%d\n", host.gameType.c_str(), host.gameName.c_str(),
                            host.connectedPlayers, host.playerLimit, host.IP.empty() ? "" : host.IP[0].c_str(),
                            host.port);
            if (!hosts.empty() && !hosts.front().IP.empty())
            {
                joined = true;
                std::fflush(stdout);
                const int joinResult = manager->Connect(hosts.front().IP[0], hosts.front().port, 0, "");
                std::printf("legacy_net_peer: joining %s:%d (%d)\n", hosts.front().IP[0].c_str(), hosts.front().port,
                            joinResult);
                std::fflush(stdout);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    manager->Disconnect(200, true);
    NetworkManager::SetEventListener(nullptr);
    std::printf("legacy_net_peer: stopped\n");
    std::fflush(stdout);
    return 0;
}
