// The net-sync sample's mover: the owner's copy goes 2 units along x from where it stood over 60
// fixed steps, its turret turning with it, and says once that it rests; a copy it does not own
// is never moved and says so once within 0.01 of its end, not before.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/components/NetworkTransformChild.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/samples/SampleNetMover.h"

#include <gtest/gtest.h>

namespace SampleNetMoverTests
{
namespace
{
using OrvaneEngine::Quaternion;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkTransform;
using OrvaneEngine::Networking::NetworkTransformChild;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

// Builds players with the sample's behaviours and drives FixedUpdate by hand, so a test decides
// the exact number of steps.
class SampleNetMoverTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        // The class must be registered before MakePlayer passes it to MakeNetworked.
        m_Mover = Samples::RegisterSampleNetMover(m_TestImage);
    }

    // One player and the parts a test reads: the object, its mover and the turret the mover turns.
    struct Player
    {
        Networked object;
        // Not owned: it points at the behaviour held by object.
        Samples::SampleNetMover* mover = nullptr;
        TransformRef turret;
    };
    // A player at the place: its network transform, a transform child over a turret (whose root
    // must hold a network transform), then its mover.
    Player MakePlayer(const char* name, const Vector3& at, uint32_t netId)
    {
        Player player;
        // The order sets the behaviour indices: the child transform is fetched as 1 and the mover
        // as 2 below.
        player.object =
            MakeNetworked(name, {mono_orvane_class_for_cpp_type(typeid(NetworkTransform)),
                                 mono_orvane_class_for_cpp_type(typeid(NetworkTransformChild)), m_Mover});
        player.object.identity->SetNetworkInstanceId(NetworkInstanceId(netId));
        // Placed before any FixedUpdate, because the mover's first call takes this position as its
        // start.
        TransformRef(player.object.gameObject.get_transform()).set_position(at);
        player.turret = TransformRef(MakePlainObject("Turret").get_transform());
        // Parented first, so that the turret's root is the player by the time it becomes the
        // target.
        player.turret.set_parent(TransformRef(player.object.gameObject.get_transform()));
        player.object.Get<NetworkTransformChild>(1).set_target(player.turret);
        player.mover = &player.object.Get<Samples::SampleNetMover>(2);
        return player;
    }
    // In degrees; 0 means the turret has not turned.
    static float TurretAngle(const Player& player)
    {
        return Quaternion::Angle(player.turret.get_localRotation(), Quaternion::get_identity());
    }
    static Vector3 PositionOf(const Player& player)
    {
        return TransformRef(player.object.gameObject.get_transform()).get_position();
    }
    MonoClass* m_Mover = nullptr;
};

TEST_F(SampleNetMoverTest, TheOwnersPlayerGoesTwoUnitsAlongXInSixtyStepsTurningItsTurretAndSaysOnceItRests)
{
    CapturedLog log;
    Player own = MakePlayer("Own", Vector3(-3.0f, 0.0f, 1.0f), 8);
    own.object.identity->OnStartClient();
    // Makes this copy the one the mover steers; without it get_isLocalPlayer stays false and
    // nothing moves.
    own.object.identity->SetLocalPlayer(0);
    // Half the steps give half the way: -3 + 2 * 30 / 60 = -2 in x, and 90 * 0.5 = 45 degrees.
    for (int step = 0; step < 30; ++step)
        own.mover->FixedUpdate();
    EXPECT_NEAR(PositionOf(own).x, -2.0f, 1e-4f);
    EXPECT_NEAR(PositionOf(own).z, 1.0f, 1e-4f);
    EXPECT_NEAR(TurretAngle(own), 45.0f, 0.01f);
    for (int step = 30; step < 60; ++step)
        own.mover->FixedUpdate();
    EXPECT_NEAR(PositionOf(own).x, -1.0f, 1e-4f);
    EXPECT_NEAR(TurretAngle(own), 90.0f, 0.01f);
    EXPECT_EQ(log.Count("net-sample: at rest frame="), 0u) << "the last step moves: " << log.Text();
    // The first of these five calls logs the rest; the other four must neither log nor move.
    for (int step = 0; step < 5; ++step)
        own.mover->FixedUpdate();
    EXPECT_EQ(log.Count("net-sample: at rest frame="), 1u) << log.Text();
    EXPECT_NEAR(PositionOf(own).x, -1.0f, 1e-4f) << "the owner stops at its end";
}

TEST_F(SampleNetMoverTest, ACopyOfAnotherOwnersPlayerIsNotMovedAndSaysItRestsOnlyWithinAHundredthOfItsEnd)
{
    CapturedLog log;
    Player remote = MakePlayer("Remote", Vector3(), 7);
    remote.object.identity->OnStartClient();
    // This first call fixes the start at the origin, and so the end at (2, 0, 0), before the test
    // moves the copy.
    remote.mover->FixedUpdate();
    EXPECT_NEAR(PositionOf(remote).x, 0.0f, 1e-6f) << "only the owner steers";
    EXPECT_NEAR(TurretAngle(remote), 0.0f, 1e-4f);

    const TransformRef transform(remote.object.gameObject.get_transform());
    // What the network transform would do: the copy glides toward (2, 0, 0).
    for (const float x : {1.0f, 1.985f, 2.0f - 0.0101f})
    {
        // The distances left are 1, 0.015 and 0.0101, each still over the 0.01 limit.
        transform.set_position(Vector3(x, 0.0f, 0.0f));
        remote.mover->FixedUpdate();
        EXPECT_EQ(log.Count("net-sample: at rest frame="), 0u) << "at x = " << x << ": " << log.Text();
    }
    // Being 0.009 off in y alone counts as rest, since the distance is taken over all three axes;
    // the second call, at distance 0, must not log again.
    transform.set_position(Vector3(2.0f, 0.009f, 0.0f));
    remote.mover->FixedUpdate();
    transform.set_position(Vector3(2.0f, 0.0f, 0.0f));
    remote.mover->FixedUpdate();
    EXPECT_EQ(log.Count("net-sample: at rest frame="), 1u) << log.Text();
}
} // namespace
} // namespace SampleNetMoverTests
