// The net-manager sample's player: one line per change of its id or of its being this process's
// own player, none for a player without an id and none repeated by later messages.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/samples/SampleNetPlayer.h"

#include <gtest/gtest.h>

namespace SampleNetPlayerTests
{
namespace
{
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

class SampleNetPlayerTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        m_Player = Samples::RegisterSampleNetPlayer(m_TestImage);
    }
    MonoClass* m_Player = nullptr;
};

TEST_F(SampleNetPlayerTest, EachPlayerSaysOnceWhetherItIsLocalAndAgainWhenThatChanges)
{
    CapturedLog log;
    Networked remote = MakeNetworked("Remote", {m_Player});
    remote.identity->OnStartClient();
    EXPECT_EQ(log.Count("net-sample:"), 0u) << "no id yet: " << log.Text();

    remote.identity->SetNetworkInstanceId(NetworkInstanceId(7));
    remote.identity->OnStartClient();
    EXPECT_TRUE(log.Contains("net-sample: player netId=7 local=0 frame=")) << log.Text();

    Networked own = MakeNetworked("Own", {m_Player});
    own.identity->SetNetworkInstanceId(NetworkInstanceId(8));
    own.identity->OnStartClient();
    own.identity->SetLocalPlayer(0);
    EXPECT_TRUE(log.Contains("net-sample: player netId=8 local=0 frame=")) << log.Text();
    EXPECT_TRUE(log.Contains("net-sample: player netId=8 local=1 frame=")) << log.Text();

    // Start in the next frame finds nothing changed.
    Frame();
    EXPECT_EQ(log.Count("net-sample:"), 3u) << log.Text();
}
} // namespace
} // namespace SampleNetPlayerTests
