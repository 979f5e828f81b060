// Fuzzes the network manager's handlers of the built-in messages on a host with one remote
// connection: the input is a list of messages, each [selector byte][length, 16 bits][body]; the
// selector picks error (34), ready (35), add-player (37) or remove-player (38) from the remote
// connection to the server, or error (34), not-ready (36) or scene (39) from the server to the
// host's own client. After every message the remote connection holds at most 33 players and no
// clone of the player prefab is left without an owner.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "fuzz/FuzzRequire.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ManagerMessagesFuzz
{
namespace
{
using FuzzRequire::Require;

bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

constexpr int kMaxMessages = 48;
constexpr int16_t kServerIds[4] = {34, 35, 37, 38};
constexpr const char* kPrefabName = "FuzzPlayer";

struct World
{
    OrvaneEngine::Networking::Testing::HeadlessNetworkWorld world;
    OrvaneEngine::Networking::NetworkManager* manager = nullptr;
    OrvaneEngine::GameObjectRef prefab;
    World()
    {
        using namespace OrvaneEngine::Networking;
        using OrvaneEngine::Networking::NetworkManager; // not the legacy layer's manager
        prefab = world.MakeNetworked(kPrefabName, {}).gameObject;
        // Scenes of this build: "NetArena" alone, each load done at once.
        NetworkSceneAccess scenes;
        scenes.loadedSceneName = [] { return std::string("NetOffline"); };
        scenes.load = [](const std::string& name) -> std::unique_ptr<NetworkSceneLoad> {
            struct Done final : NetworkSceneLoad
            {
                bool IsDone() const override { return true; }
                void AllowSceneActivation() override {}
            };
            if (name != "NetArena")
                return nullptr;
            return std::make_unique<Done>();
        };
        NetworkManager::SetSceneAccessForTests(scenes);
    }
};

// Live clones of the prefab that no connection owns as a player.
int OwnerlessClones()
{
    using namespace OrvaneEngine::Networking;
    using OrvaneEngine::Networking::NetworkManager; // not the legacy layer's manager
    dynamic_array<Object*> all;
    Object::FindObjectsOfType(kClassGameObject, all, false);
    const std::string cloneName = std::string(kPrefabName) + "(Clone)";
    int ownerless = 0;
    for (Object* object : all)
    {
        auto* go = static_cast<Orvane::GameObject*>(object);
        if (go == nullptr || cloneName != go->GetName())
            continue;
        const OrvaneEngine::GameObjectRef ref(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(go)));
        NetworkIdentity* identity = NetworkIdentity::FindOn(ref);
        if (identity == nullptr || identity->get_connectionToClient() == nullptr)
            ++ownerless;
    }
    return ownerless;
}

int PlayersOf(const OrvaneEngine::Networking::NetworkConnection& conn)
{
    int count = 0;
    for (const OrvaneEngine::Networking::PlayerController& player : conn.get_playerControllers())
        if (player.IsValid())
            ++count;
    return count;
}
} // namespace
} // namespace ManagerMessagesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvaneEngine::Networking;
    using OrvaneEngine::Networking::NetworkManager; // not the legacy layer's manager
    using namespace ManagerMessagesFuzz;
    static World* s_World = new World();
    SetLogEntryHandler(&QuietLog);

    if (s_World->manager == nullptr)
        s_World->manager = static_cast<NetworkManager*>(
            s_World->world.MakeWithScript("FuzzManager", NetworkManager::ManagedClass()));
    NetworkManager& manager = *s_World->manager;
    manager.playerPrefab = s_World->prefab;
    manager.autoCreatePlayer = false;
    // A server fed only by the connection below: no transport host.
    NetworkServer::set_dontListen(true);
    NetworkClient* local = manager.StartHost();
    Require(local != nullptr);
    auto remote = std::make_shared<NetworkConnection>();
    remote->connectionId = 1;
    NetworkServer::AddConnectionForTests(remote);

    size_t at = 0;
    for (int index = 0; index < kMaxMessages && at + 3 <= size; ++index)
    {
        const uint8_t selector = static_cast<uint8_t>(data[at] % 7);
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at)
            length = size - at;
        if (selector < 4)
        {
            // Framed as the transport delivers it: length, id, body.
            ByteArray bytes = MakeByteArray(length + 4);
            (*bytes)[0] = static_cast<uint8_t>(length & 0xFF);
            (*bytes)[1] = static_cast<uint8_t>(length >> 8);
            (*bytes)[2] = static_cast<uint8_t>(kServerIds[selector] & 0xFF);
            (*bytes)[3] = static_cast<uint8_t>(kServerIds[selector] >> 8);
            if (length > 0)
                std::memcpy(bytes->data() + 4, data + at, length);
            remote->TransportRecieve(bytes, static_cast<int>(length + 4), 0);
        }
        else if (manager.client != nullptr && manager.client->get_connection() != nullptr)
        {
            ByteArray body = MakeByteArray(length);
            if (length > 0)
                std::memcpy(body->data(), data + at, length);
            NetworkReader reader(body);
            NetworkMessage message;
            message.conn = manager.client->get_connection().get();
            message.reader = &reader;
            try
            {
                if (selector == 4)
                    manager.OnClientErrorInternal(message);
                else if (selector == 5)
                    manager.OnClientNotReadyMessageInternal(message);
                else
                    manager.OnClientSceneInternal(message);
            }
            catch (...)
            {
                // A body too short for its message raises to the receive loop, which logs it.
            }
            NetworkManager::UpdateScene();
        }
        at += length;
        s_World->world.Frame();
        Require(PlayersOf(*remote) <= 33);
        Require(OwnerlessClones() == 0);
    }
    NetworkServer::DestroyPlayersForConnection(*remote);
    manager.StopHost();
    NetworkServer::ResetForTests();
    ClientScene::ResetForTests();
    s_World->world.Frame();
    SetLogEntryHandler(nullptr);
    return 0;
}
