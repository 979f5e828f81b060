// The server's spawning: refusals, spawn messages to ready observers (asset objects, id 3),
// server-only objects, hide, unspawn and destroy with their destroy messages, and spawning with
// client authority; the scene objects spawned with the server.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace NetworkServerSpawningTests
{
namespace
{
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

class NetworkServerSpawningTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        ready = MakeConnection(1, true);
        notReady = MakeConnection(2, false);
        NetworkServer::AddConnectionForTests(ready);
        NetworkServer::AddConnectionForTests(notReady);
    }
    std::vector<int16_t> Ids(int connectionId) const
    {
        std::vector<int16_t> ids;
        for (const SentFrame& frame : SentFrames())
            if (frame.connectionId == connectionId)
                ids.push_back(frame.msgType);
        return ids;
    }
    std::shared_ptr<NetworkConnection> ready;
    std::shared_ptr<NetworkConnection> notReady;
};

TEST_F(NetworkServerSpawningTest, SpawnIsRefusedWhileInactiveOrWithoutIdentity)
{
    Networked object = MakeNetworked("Object", {m_Classes.a});
    Networked plain = MakeNetworked("Plain", {m_Classes.a}, false);
    CapturedLog log;
    NetworkServer::SetActiveForTests(false);
    NetworkServer::Spawn(object.gameObject);
    EXPECT_TRUE(log.Contains("Spawn of Object: the server is not active")) << log.Text();
    EXPECT_TRUE(object.identity->get_netId().IsEmpty());
    NetworkServer::SetActiveForTests(true);
    NetworkServer::Spawn(plain.gameObject);
    EXPECT_TRUE(log.Contains("Spawn of Plain: the object has no NetworkIdentity")) << log.Text();
    EXPECT_TRUE(NetworkServer::get_objects().empty());
    EXPECT_TRUE(SentFrames().empty());
}

TEST_F(NetworkServerSpawningTest, ASpawnReachesReadyObserversAndDestroyTellsEveryObserver)
{
    Networked object = MakeNetworked("Object", {m_Classes.a});
    NetworkServer::Spawn(object.gameObject);
    ASSERT_FALSE(object.identity->get_netId().IsEmpty());
    EXPECT_EQ(NetworkServer::FindLocalObject(object.identity->get_netId()), object.identity);
    // The initial rebuild adds both connections; only the ready one is shown the object.
    EXPECT_EQ(Ids(1), std::vector<int16_t>{MsgType::ObjectSpawn});
    EXPECT_TRUE(Ids(2).empty());

    // Hiding sends 13 whether or not the connection is ready.
    NetworkServer::HideForConnection(*object.identity, *notReady);
    EXPECT_EQ(Ids(2), std::vector<int16_t>{MsgType::ObjectHide});

    // Unspawn: destroy message to the observers, out of the table, the object stays.
    (*m_Fake)->sent.clear();
    NetworkServer::UnSpawn(object.gameObject);
    EXPECT_EQ(Ids(1), std::vector<int16_t>{MsgType::ObjectDestroy});
    EXPECT_TRUE(NetworkServer::get_objects().empty());
    EXPECT_TRUE(static_cast<bool>(object.gameObject));
    EXPECT_FALSE(object.identity->get_isServer());
}

TEST_F(NetworkServerSpawningTest, ServerOnlyObjectsAreNeverSpawnedOnClients)
{
    Networked object = MakeNetworked("ServerOnly", {m_Classes.a});
    object.identity->set_serverOnly(true);
    NetworkServer::Spawn(object.gameObject);
    EXPECT_FALSE(object.identity->get_netId().IsEmpty());
    EXPECT_TRUE(Ids(1).empty());
}

TEST_F(NetworkServerSpawningTest, SpawningWithAuthorityGivesTheConnectionTheObject)
{
    Networked object = MakeNetworked("Owned", {m_Classes.a});
    object.identity->set_localPlayerAuthority(true);
    EXPECT_TRUE(NetworkServer::SpawnWithClientAuthority(object.gameObject, ready));
    EXPECT_EQ(object.identity->get_clientAuthorityOwner(), ready);
    Networked refused = MakeNetworked("Refused", {m_Classes.a});
    refused.identity->set_localPlayerAuthority(true);
    NetworkServer::SetActiveForTests(false);
    EXPECT_FALSE(NetworkServer::SpawnWithClientAuthority(refused.gameObject, ready));
    CapturedLog log;
    Networked player = MakeNetworked("PlayerWithoutConnection", {m_Classes.a});
    EXPECT_FALSE(NetworkServer::SpawnWithClientAuthority(refused.gameObject, player.gameObject));
    EXPECT_TRUE(log.Contains("the player has no connection")) << log.Text();
}

TEST_F(NetworkServerSpawningTest, SceneObjectsAreActivatedAndSpawnedOnceWhileTheServerIsActive)
{
    struct Case
    {
        const char* name;
        int sceneId;
        int hideFlags;
        bool spawned;
    };
    // Hide flags are compared whole: 9 carries the bit of 8 and is still a scene object.
    const std::vector<Case> cases = {
        {"Scene", 1, 0, true},     {"SceneWithFlags9", 2, 9, true}, {"KeptOut8", 3, 8, false},
        {"KeptOut61", 4, 61, false}, {"MadeAtRunTime", 0, 0, false},
    };
    std::vector<Networked> objects;
    for (const Case& c : cases)
    {
        Networked object = MakeNetworked(c.name, {m_Classes.a});
        object.identity->ForceSceneId(c.sceneId);
        object.gameObject.set_hideFlags(c.hideFlags);
        object.gameObject.SetActive(false);
        objects.push_back(object);
    }

    NetworkServer::SetActiveForTests(false);
    EXPECT_TRUE(NetworkServer::SpawnObjects());
    for (const Networked& object : objects)
    {
        EXPECT_FALSE(object.gameObject.get_activeSelf()) << object.gameObject.get_name();
        EXPECT_TRUE(object.identity->get_netId().IsEmpty()) << object.gameObject.get_name();
    }
    EXPECT_TRUE(SentFrames().empty());

    NetworkServer::SetActiveForTests(true);
    EXPECT_TRUE(NetworkServer::SpawnObjects());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(objects[i].gameObject.get_activeSelf(), cases[i].spawned);
        EXPECT_EQ(objects[i].identity->get_isServer(), cases[i].spawned);
        EXPECT_EQ(objects[i].identity->get_hasAuthority(), cases[i].spawned);
        EXPECT_EQ(NetworkServer::FindLocalObject(objects[i].identity->get_netId()) == objects[i].identity,
                  cases[i].spawned);
    }
    // Scene objects reach the ready connection as scene spawns (10), never as asset spawns.
    EXPECT_EQ(Ids(1), (std::vector<int16_t>{MsgType::ObjectSpawnScene, MsgType::ObjectSpawnScene}));
    EXPECT_TRUE(Ids(2).empty());

    // A second call leaves the serving objects as they are.
    const auto firstId = objects[0].identity->get_netId();
    (*m_Fake)->sent.clear();
    EXPECT_TRUE(NetworkServer::SpawnObjects());
    EXPECT_EQ(objects[0].identity->get_netId(), firstId);
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(NetworkServer::get_objects().size(), 2u);
}
} // namespace
} // namespace NetworkServerSpawningTests
