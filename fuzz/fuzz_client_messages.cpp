// Fuzzes a remote client's scene: the receive loop of its connection to the server dispatches
// frames of ids 1, 2, 3, 4, 7, 8, 9, 10, 12, 13 and 15 to the client scene's handlers, with a
// registered prefab (asset byte0 = 1), a spawn handler (asset byte0 = 2), a waiting scene object
// (scene id 7) and the test behaviour with its int and string lists. The input is a list of
// frames, each [id selector][length, 16 bits][body]. After every frame: the object table holds
// at most 65,536 entries, the local players at most 33 slots, and every live networked object
// the spawns made is in the table (a failed spawn leaves nothing behind).
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Resources.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/objects/Testing/TestBehaviours.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ClientMessagesFuzz
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::GameObjectRef;

bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

constexpr int kMaxFrames = 64;
constexpr int16_t kIds[] = {1, 2, 3, 4, 7, 8, 9, 10, 12, 13, 15};

NetworkHash128 Asset(uint8_t first)
{
    NetworkHash128 id;
    id.byte0 = first;
    return id;
}

struct World
{
    Testing::HeadlessNetworkWorld world;
    Testing::HeadlessNetworkWorld::Made prefab;
    Testing::HeadlessNetworkWorld::Made sceneObject;
    std::shared_ptr<NetworkConnection> connection;
    std::unique_ptr<NetworkClient> client;

    World()
    {
        prefab = world.MakeNetworked("FuzzPrefab", {world.classes.a});
        prefab.gameObject.SetActive(false);
        sceneObject = world.MakeNetworked("FuzzScene", {world.classes.a});
        sceneObject.identity->ForceSceneId(7);
        sceneObject.gameObject.SetActive(false);
        connection = std::make_shared<NetworkConnection>();
        connection->connectionId = 1;
        client = std::make_unique<NetworkClient>(connection);
    }
    void Register()
    {
        ClientScene::RegisterPrefab(prefab.gameObject, Asset(1));
        ClientScene::RegisterSpawnHandler(
            Asset(2),
            SpawnDelegate([this](const OrvaneEngine::Vector3&, const NetworkHash128&)
                          { return world.MakeNetworked("FuzzHandled", {world.classes.a}).gameObject; },
                          "MakeHandled"),
            UnSpawnDelegate([](const GameObjectRef& g) { OrvaneEngine::ObjectRefBase::DestroyImmediate(g); },
                            "DropHandled"));
    }
};

// Every live identity other than the prefab and the scene object came from a spawn, and must
// be in the client's table.
bool SpawnedObjectsAreListed(const World& w)
{
    const ScriptRef<MonoArray> found = OrvaneEngine::Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    const intptr_t count = mono_array_length_safe(found.Get());
    for (intptr_t i = 0; i < count; ++i)
    {
        auto* identity =
            static_cast<NetworkIdentity*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(found.Get(), i));
        if (!OrvaneEngine::ObjectRef<NetworkIdentity>(identity) || identity == w.prefab.identity ||
            identity == w.sceneObject.identity)
            continue;
        // A destroyed object is disabled at once and goes with a later frame.
        if (!OrvaneEngine::BehaviourRef(static_cast<OrvaneEngine::Object*>(identity)).get_enabled())
            continue;
        const auto listed = ClientScene::get_objects().find(identity->get_netId());
        if (listed == ClientScene::get_objects().end() || listed->second.GetWrapper() != identity)
            return false;
    }
    return true;
}
} // namespace
} // namespace ClientMessagesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvaneEngine::Networking;
    using namespace ClientMessagesFuzz;
    static World* s_World = new World();
    SetLogEntryHandler(&QuietLog);
    s_World->Register();
    ClientScene::SetReady(s_World->connection);

    NetworkWriter writer;
    size_t at = 0;
    for (int frame = 0; frame < kMaxFrames && at + 3 <= size; ++frame)
    {
        const int16_t msgType = kIds[data[at] % (sizeof(kIds) / sizeof(kIds[0]))];
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at)
            length = size - at;
        writer.StartMessage(msgType);
        for (size_t i = 0; i < length; ++i)
            writer.Write(data[at + i]);
        writer.FinishMessage();
        at += length;
        const ByteArray bytes = writer.ToArray();
        s_World->connection->HandleBytes(bytes, static_cast<int>(bytes->size()), 0);
        s_World->world.Frame();
        if (ClientScene::get_objects().size() > ClientScene::kMaxLocalObjects ||
            ClientScene::get_localPlayers().size() > 33 || !SpawnedObjectsAreListed(*s_World))
            std::abort();
    }
    // The next input starts from the same world: spawned objects go, the scene object waits.
    for (const auto& [netId, reference] : ClientScene::get_objects())
        if (reference && reference.GetWrapper() != s_World->sceneObject.identity)
            OrvaneEngine::ObjectRefBase::DestroyImmediate(reference.GetWrapper()->get_gameObject());
    // What destroy messages left for a later frame goes too.
    const ScriptRef<MonoArray> found = OrvaneEngine::Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    for (intptr_t i = 0, n = mono_array_length_safe(found.Get()); i < n; ++i)
    {
        auto* identity =
            static_cast<NetworkIdentity*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(found.Get(), i));
        if (OrvaneEngine::ObjectRef<NetworkIdentity>(identity) && identity != s_World->prefab.identity &&
            identity != s_World->sceneObject.identity)
            OrvaneEngine::ObjectRefBase::DestroyImmediate(identity->get_gameObject());
    }
    ClientScene::ResetForTests();
    ClientScene::ClearSpawners();
    s_World->sceneObject.gameObject.SetActive(false);
    SetLogEntryHandler(nullptr);
    return 0;
}
