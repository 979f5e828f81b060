// Object references on the wire: written as the packed net id, read back through the server's
// or the client's scene.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <gtest/gtest.h>

namespace NetworkReferenceTests
{
using namespace OrvaneEngine::Networking;
using namespace OrvaneEngine::Networking::Testing;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::TransformRef;
using Bytes = std::vector<uint8_t>;

Bytes Written(const NetworkWriter& writer)
{
    // ToArray gives a pointer-like handle, so the bytes are copied into a plain vector that
    // EXPECT_EQ can compare by content.
    const ByteArray bytes = writer.ToArray();
    return Bytes(bytes->begin(), bytes->end());
}

class NetworkReferenceTest : public NetworkObjectsTest
{
};

TEST_F(NetworkReferenceTest, WritingReferences)
{
    Networked object = MakeNetworked("Object", {});
    // Above 240 the packed form needs more than one byte, so 300 exercises the two-byte case.
    object.identity->SetNetworkInstanceId(NetworkInstanceId(300));
    GameObjectRef bare = MakePlainObject("Bare");
    CapturedLog log;
    NetworkWriter writer;
    writer.Write(static_cast<const NetworkIdentity*>(nullptr));
    writer.Write(GameObjectRef());
    writer.Write(TransformRef());
    writer.Write(object.identity);
    writer.Write(object.gameObject);
    // Checked before the bare object is written: null and empty references must not log this
    // warning.
    EXPECT_FALSE(log.Contains("has no NetworkIdentity"));
    writer.Write(bare);
    EXPECT_TRUE(log.Contains("Bare has no NetworkIdentity")) << log.Text();
    // One zero for each of the three empty references, then 300 twice as 0xF1 0x3C (241, then 300
    // - 240 = 60), then a zero for the bare object, which is warned about but still takes its
    // byte.
    EXPECT_EQ(Written(writer), (Bytes{0, 0, 0, 0xF1, 0x3C, 0xF1, 0x3C, 0}));
}

TEST_F(NetworkReferenceTest, ReadingReferences)
{
    LogFilter::set_currentLogLevel(LogFilter::Debug);
    Networked onClient = MakeNetworked("OnClient", {});
    Networked onServer = MakeNetworked("OnServer", {});
    ClientScene::SetLocalObject(NetworkInstanceId(4), onClient.gameObject);
    // Both scenes hold id 4 but for different objects, so the object read back shows which scene
    // answered.
    NetworkServer::get_instance().SetLocalObjectOnServer(NetworkInstanceId(4), onServer.gameObject);
    auto reader = [](Bytes bytes) { return NetworkReader(std::make_shared<Bytes>(std::move(bytes))); };

    CapturedLog log;
    // One byte for each of the three reads below, which share this reader and advance through it.
    NetworkReader zero = reader({0, 0, 0});
    EXPECT_EQ(zero.ReadNetworkIdentity(), nullptr);
    EXPECT_FALSE(static_cast<bool>(zero.ReadGameObject()));
    EXPECT_FALSE(static_cast<bool>(zero.ReadTransform()));
    EXPECT_EQ(log.Text(), ""); // no look-up, no line

    // Id 9 is registered in neither scene: the read logs it and returns an empty reference instead
    // of throwing.
    NetworkReader unknown = reader({9});
    EXPECT_FALSE(static_cast<bool>(unknown.ReadGameObject()));
    EXPECT_TRUE(log.Contains("netId:9 not found")) << log.Text();

    // The server is not yet active, so its own entry for id 4 is ignored.
    NetworkReader client = reader({4, 4});
    EXPECT_TRUE(client.ReadGameObject() == onClient.gameObject);
    EXPECT_EQ(client.ReadNetworkIdentity(), onClient.identity);

    // While the server is active its scene answers, except for transforms.
    NetworkServer::SetActiveForTests(true);
    NetworkReader server = reader({4, 4, 4});
    EXPECT_TRUE(server.ReadGameObject() == onServer.gameObject);
    EXPECT_EQ(server.ReadNetworkIdentity(), onServer.identity);
    const TransformRef transform = server.ReadTransform();
    ASSERT_TRUE(static_cast<bool>(transform));
    // The transform still comes from the client's scene, although the same id has just given the
    // server's object.
    EXPECT_TRUE(transform.get_gameObject() == onClient.gameObject);

    // 0xF1 promises a second byte, so running out of data raises, unlike an unknown id.
    NetworkReader cut = reader({0xF1}); // a two-byte id cut short
    EXPECT_THROW(cut.ReadGameObject(), MonoException);
}
} // namespace NetworkReferenceTests
