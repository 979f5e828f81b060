// The scene registry: local objects by net id, and the shared prefab and spawn-handler tables.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/client/NetworkScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <gtest/gtest.h>

namespace NetworkSceneTests
{
using namespace OrvaneEngine::Networking;
using namespace OrvaneEngine::Networking::Testing;

// Sets only byte0, so each distinct nonzero argument gives a distinct id that also differs from
// the default one, which these tests use as the invalid id.
NetworkHash128 Asset(uint8_t first)
{
    NetworkHash128 id;
    id.byte0 = first;
    return id;
}

// Adds nothing to the base fixture, which supplies the object makers and Frame(). The prefab and
// handler tables are static, so the size check in PrefabRegistration holds only when a test starts
// with them empty.
class NetworkSceneTest : public NetworkObjectsTest
{
};

TEST_F(NetworkSceneTest, LocalObjects)
{
    NetworkScene scene;
    Networked first = MakeNetworked("First", {});
    Networked second = MakeNetworked("Second", {});
    // No object: the key stays with an empty entry.
    scene.SetLocalObject(NetworkInstanceId(1), OrvaneEngine::GameObjectRef(), false, false);
    // The key counts as present even though neither lookup below can resolve it, so a key in the
    // map does not prove there is an object.
    EXPECT_EQ(scene.get_localObjects().count(NetworkInstanceId(1)), 1u);
    NetworkIdentity* found = nullptr;
    EXPECT_FALSE(scene.GetNetworkIdentity(NetworkInstanceId(1), found));
    EXPECT_FALSE(static_cast<bool>(scene.FindLocalObject(NetworkInstanceId(1))));

    // A live stored identity stays even when another object is passed; the flags are ORed.
    scene.SetLocalObject(NetworkInstanceId(2), first.gameObject, true, false);
    // Passing false for the client flag must not clear it: true from the first call ORed with
    // false stays true. The flags go to the stored identity, so the second object's identity is
    // left untouched.
    scene.SetLocalObject(NetworkInstanceId(2), second.gameObject, false, true);
    ASSERT_TRUE(scene.GetNetworkIdentity(NetworkInstanceId(2), found));
    EXPECT_EQ(found, first.identity);
    EXPECT_TRUE(first.identity->get_isClient());
    EXPECT_FALSE(second.identity->get_isClient());
    EXPECT_TRUE(scene.FindLocalObject(NetworkInstanceId(2)) == first.gameObject);

    EXPECT_TRUE(scene.RemoveLocalObject(NetworkInstanceId(2)));
    // The first removal erased the key, so a repeat reports false.
    EXPECT_FALSE(scene.RemoveLocalObject(NetworkInstanceId(2)));
}

TEST_F(NetworkSceneTest, DestroyAllClientObjectsDeactivatesSceneObjects)
{
    NetworkScene scene;
    Networked spawned = MakeNetworked("Spawned", {});
    Networked placed = MakeNetworked("Placed", {});
    // A nonzero scene id marks the object as placed in the scene. That makes the sweep deactivate
    // it and keep it alive, while the object without one is destroyed.
    placed.identity->ForceSceneId(3);
    scene.SetLocalObject(NetworkInstanceId(1), spawned.gameObject, true, false);
    scene.SetLocalObject(NetworkInstanceId(2), placed.gameObject, true, false);
    // An entry without an object has to survive the sweep too: there is nothing to destroy or
    // deactivate, only a key to drop.
    scene.SetLocalObject(NetworkInstanceId(3), OrvaneEngine::GameObjectRef(), true, false);
    scene.DestroyAllClientObjects();
    EXPECT_TRUE(scene.get_localObjects().empty());
    EXPECT_TRUE(static_cast<bool>(placed.gameObject));
    EXPECT_FALSE(placed.gameObject.get_activeSelf());
    Frame(); // the delayed destroy happens at the frame's end
    EXPECT_FALSE(static_cast<bool>(spawned.gameObject));
}

TEST_F(NetworkSceneTest, PrefabRegistration)
{
    LogFilter::set_currentLogLevel(LogFilter::Debug);
    Networked invalid = MakeNetworked("Invalid", {});
    CapturedLog log;
    NetworkScene::RegisterPrefab(invalid.gameObject);
    EXPECT_EQ(NetworkScene::get_guidToPrefab().size(), 1u); // stored even with an invalid id
    OrvaneEngine::GameObjectRef prefab;
    // The entry counted above cannot be fetched, because the lookup refuses the invalid id itself.
    EXPECT_FALSE(NetworkScene::GetPrefab(NetworkHash128(), prefab));

    Networked valid = MakeNetworked("Valid", {});
    NetworkScene::RegisterPrefab(valid.gameObject, Asset(7));
    // Unregistering by prefab leaves the prefab table alone, so the id still resolves below. What
    // it removes is the spawn handlers, as SpawnHandlers checks.
    NetworkScene::UnregisterPrefab(valid.gameObject);
    EXPECT_TRUE(NetworkScene::GetPrefab(Asset(7), prefab));
    EXPECT_TRUE(prefab == valid.gameObject);
    // A different valid id is refused: the old one stays and the prefab is stored under it.
    NetworkScene::RegisterPrefab(valid.gameObject, Asset(8));
    EXPECT_TRUE(log.Contains("already has asset id")) << log.Text();
    // The refused id gets no entry of its own; the prefab stays reachable only through Asset(7).
    EXPECT_FALSE(NetworkScene::GetPrefab(Asset(8), prefab));

    OrvaneEngine::GameObjectRef bare = MakePlainObject("Bare");
    NetworkScene::RegisterPrefab(bare);
    EXPECT_TRUE(log.Contains("Prefab Bare not registered: it has no NetworkIdentity")) << log.Text();
    NetworkScene::UnregisterPrefab(bare);
    EXPECT_TRUE(log.Contains("Prefab Bare not unregistered")) << log.Text();
    // Only a prefab: no unspawn handler.
    EXPECT_FALSE(NetworkScene::InvokeUnSpawnHandler(Asset(7), valid.gameObject));
}

TEST_F(NetworkSceneTest, SpawnHandlers)
{
    // Both delegates capture this by reference, so it has to outlive each call made through the
    // tables.
    std::vector<std::string> calls;
    const SpawnDelegate spawn(
        [&](const OrvaneEngine::Vector3&, const NetworkHash128&)
        {
            calls.push_back("spawn");
            return OrvaneEngine::GameObjectRef();
        },
        "Spawn");
    const UnSpawnDelegate unspawn([&](const OrvaneEngine::GameObjectRef&) { calls.push_back("unspawn"); }, "Unspawn");
    CapturedLog log;
    // Both delegates are required, so a spawn handler without its unspawn partner is reported.
    NetworkScene::RegisterSpawnHandler(Asset(1), spawn, UnSpawnDelegate());
    EXPECT_TRUE(log.Contains("one is missing")) << log.Text();
    NetworkScene::RegisterSpawnHandler(Asset(1), spawn, unspawn);
    SpawnDelegate got;
    EXPECT_TRUE(NetworkScene::GetSpawnHandler(Asset(1), got));
    EXPECT_TRUE(NetworkScene::InvokeUnSpawnHandler(Asset(1), OrvaneEngine::GameObjectRef()));
    // Fetching the spawn handler does not run it, so only the unspawn call is recorded.
    EXPECT_EQ(calls, (std::vector<std::string>{"unspawn"}));

    Networked noAsset = MakeNetworked("NoAsset", {});
    NetworkScene::RegisterPrefab(noAsset.gameObject, spawn, unspawn);
    EXPECT_TRUE(log.Contains("its asset id is not valid")) << log.Text();
    Networked withAsset = MakeNetworked("WithAsset", {});
    // This overload takes the id from the prefab's identity, so the id must be set before
    // registering.
    withAsset.identity->SetDynamicAssetId(Asset(2));
    NetworkScene::RegisterPrefab(withAsset.gameObject, spawn, unspawn);
    EXPECT_TRUE(NetworkScene::GetSpawnHandler(Asset(2), got));
    // A prefab registered with handlers goes to the handler tables alone and gets no prefab entry.
    EXPECT_EQ(NetworkScene::get_guidToPrefab().count(Asset(2)), 0u);
    NetworkScene::UnregisterPrefab(withAsset.gameObject);
    EXPECT_FALSE(NetworkScene::GetSpawnHandler(Asset(2), got));

    // The tables are shared: the client scene's shutdown empties what the server's scene sees.
    NetworkScene::RegisterPrefab(withAsset.gameObject);
    NetworkServer::get_instance();
    ClientScene::Scene().Shutdown();
    OrvaneEngine::GameObjectRef prefab;
    EXPECT_FALSE(NetworkScene::GetPrefab(Asset(2), prefab));
    // The handlers registered for Asset(1) were never removed by hand, so only the shutdown can
    // have cleared them.
    EXPECT_FALSE(NetworkScene::GetSpawnHandler(Asset(1), got));
}
} // namespace NetworkSceneTests
