// The discovery scenario: a server's network manager announces itself on the local network and a
// client's finds it and joins it through the discovery controls' join button. The host listens on
// its port and broadcasts "orvane-net:127.0.0.1:PORT" with its key to the broadcast port; the
// client listens with its own key, reports each new announcement it hears and who sent it, joins
// the first one through the button's action and reports when it is ready; after that it keeps
// listening until it has heard ten more broadcasts, so that a server with another key had the time
// to be heard, and reports them. Broadcasts leave the machine, so the test runs every peer in a
// private network.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkDiscovery.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "tools/net-peer/NetPeer.h"

#include <set>
#include <string>

namespace NetPeer
{
namespace
{
using namespace OrvaneEngine::Networking;

// Hears every announcement: the client reports each new one and counts them all.
class ListeningDiscovery : public NetworkDiscovery
{
public:
    std::set<std::string> heard;
    int count = 0;
    void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) override
    {
        ++count;
        const std::string text = data.substr(0, data.find('\0'));
        if (heard.insert(text).second)
            Line("{\"event\":\"heard\",\"from\":\"" + fromAddress + "\",\"data\":\"" + text + "\"}");
    }
};

MonoClass* ListeningClass()
{
    static MonoClass* klass = ManagedClassBuilder(mono_orvane_register_image("NetPeer.dll"), "NetPeer",
                                                  "ListeningDiscovery")
                                  .Parent(mono_orvane_class_for_cpp_type(typeid(NetworkDiscovery)))
                                  .CppType<ListeningDiscovery>();
    return klass;
}

NetworkManager& MakeManager(Testing::HeadlessNetworkWorld& world, const Arguments& a)
{
    NetworkSceneAccess scenes;
    scenes.loadedSceneName = [] { return std::string(); };
    scenes.load = [](const std::string&) -> std::unique_ptr<NetworkSceneLoad> { return nullptr; };
    NetworkManager::SetSceneAccessForTests(scenes);
    auto* manager = static_cast<NetworkManager*>(world.MakeWithScript("Manager", NetworkManager::ManagedClass()));
    manager->networkPort = a.port;
    manager->maxDelay = a.maxDelay;
    manager->autoCreatePlayer = false;
    return *manager;
}
} // namespace

int RunDiscoveryHost(const Arguments& a, Testing::HeadlessNetworkWorld& world)
{
    NetworkManager& manager = MakeManager(world, a);
    manager.networkAddress = "127.0.0.1";
    if (!manager.StartServer())
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        return 1;
    }
    Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(NetworkServer::get_serverHostId(), a.port)) +
         "}");
    auto& discovery = *static_cast<NetworkDiscovery*>(world.MakeWithScript(
        "Discovery", mono_orvane_class_for_cpp_type(typeid(NetworkDiscovery))));
    discovery.broadcastKey = a.broadcastKey;
    discovery.broadcastInterval = 100;
    if (!discovery.Initialize() || !discovery.StartAsServer())
    {
        Line("{\"event\":\"error\",\"what\":\"broadcast\"}");
        return 1;
    }
    Line("{\"event\":\"broadcasting\",\"port\":" + std::to_string(discovery.broadcastPort) + "}");
    std::set<int> joined;
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        for (const std::shared_ptr<NetworkConnection>& conn : NetworkServer::get_connections())
            if (conn != nullptr && conn->isReady && joined.insert(conn->connectionId).second)
                Line("{\"event\":\"joined\",\"conn\":" + std::to_string(conn->connectionId) + "}");
        Pause();
    }
    discovery.StopBroadcast();
    NetworkManager::Shutdown();
    return 0;
}

int RunDiscoveryClient(const Arguments& a, Testing::HeadlessNetworkWorld& world)
{
    NetworkManager& manager = MakeManager(world, a);
    manager.networkAddress.clear();
    auto& discovery = *static_cast<ListeningDiscovery*>(world.MakeWithScript("Discovery", ListeningClass()));
    discovery.broadcastKey = a.broadcastKey;
    if (!discovery.Initialize() || !discovery.StartAsClient())
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        return 1;
    }
    Line("{\"event\":\"listening\",\"port\":" + std::to_string(discovery.broadcastPort) + "}");
    bool joined = false;
    bool ready = false;
    int countAtReady = 0;
    for (long frame = 0; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        ZarnetSlot();
        discovery.Update();
        if (!joined)
        {
            // The controls' join button, as a press would run it.
            for (const NetworkGUIControl& control : discovery.Layout())
            {
                if (control.text.rfind("Game at ", 0) != 0 || !control.pressed)
                    continue;
                control.pressed();
                joined = manager.client != nullptr;
                if (joined)
                    Line("{\"event\":\"join\",\"address\":\"" + manager.networkAddress +
                         "\",\"port\":" + std::to_string(manager.networkPort) + "}");
                break;
            }
        }
        if (!ready && joined && manager.IsClientConnected() && ClientScene::get_ready())
        {
            ready = true;
            countAtReady = discovery.count;
            Line("{\"event\":\"ready\"}");
        }
        if (ready && discovery.count >= countAtReady + 10)
        {
            Line("{\"event\":\"listened\",\"broadcasts\":" + std::to_string(discovery.count - countAtReady) + "}");
            break;
        }
        Pause();
    }
    const int status = ready ? 0 : 1;
    discovery.StopBroadcast();
    if (manager.client != nullptr)
        EndClient(*manager.client);
    NetworkManager::Shutdown();
    NetworkClient::ShutdownAll();
    return status;
}
} // namespace NetPeer
