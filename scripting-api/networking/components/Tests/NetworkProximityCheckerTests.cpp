// The proximity checker: which connections may observe an object (hidden, without a player, a
// player inside, exactly at and beyond the range), the observers a rebuild gives when hidden,
// and no observers without a physics world to find players in.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/components/NetworkProximityChecker.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <gtest/gtest.h>

#include <memory>

namespace NetworkProximityCheckerTests
{
namespace
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::ConnectionSet;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkProximityChecker;
using OrvaneEngine::Networking::PlayerController;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

class NetworkProximityCheckerTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        object = MakeNetworked("Guarded", {mono_orvane_class_for_cpp_type(typeid(NetworkProximityChecker))});
        checker = &object.Get<NetworkProximityChecker>(0);
    }
    static void Place(const GameObjectRef& go, float x)
    {
        TransformRef(go.get_transform()).set_position(Vector3(x, 0.0f, 0.0f));
    }
    Networked object;
    NetworkProximityChecker* checker = nullptr;
};

TEST_F(NetworkProximityCheckerTest, AConnectionObservesOnlyWithAPlayerStrictlyInsideTheRange)
{
    EXPECT_EQ(checker->visibilityRange, 10);
    EXPECT_FLOAT_EQ(checker->visibilityUpdateInterval, 1.0f);
    EXPECT_EQ(checker->checkMethod, NetworkProximityChecker::CheckMethod::Physics3D);
    std::shared_ptr<NetworkConnection> alice = MakeConnection(1, true);
    EXPECT_FALSE(checker->OnCheckObserver(*alice)) << "no player";

    const GameObjectRef player = MakePlainObject("Player");
    alice->SetPlayerController(PlayerController(player, 0));
    struct Case
    {
        float x;
        bool hidden;
        bool sees;
    };
    const Case cases[] = {{9.99f, false, true}, {10.0f, false, false}, {10.01f, false, false}, {0.0f, true, false}};
    for (const Case& c : cases)
    {
        Place(player, c.x);
        checker->forceHidden = c.hidden;
        EXPECT_EQ(checker->OnCheckObserver(*alice), c.sees) << c.x << (c.hidden ? " hidden" : "");
    }
}

TEST_F(NetworkProximityCheckerTest, AHiddenObjectIsObservedByItsOwnerOnlyAndNoWorldFindsNoOne)
{
    checker->forceHidden = true;
    ConnectionSet serverOwned;
    EXPECT_TRUE(checker->OnRebuildObservers(serverOwned, true));
    EXPECT_EQ(serverOwned.size(), 0u);

    std::shared_ptr<NetworkConnection> owner = MakeConnection(2, true);
    object.identity->SetConnectionToClient(owner, 0);
    ConnectionSet owned;
    EXPECT_TRUE(checker->OnRebuildObservers(owned, false));
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_TRUE(owned.Contains(owner.get()));

    // Without a physics world nothing overlaps; the checker still decides.
    checker->forceHidden = false;
    for (auto method : {NetworkProximityChecker::CheckMethod::Physics3D, NetworkProximityChecker::CheckMethod::Physics2D})
    {
        checker->checkMethod = method;
        ConnectionSet none;
        EXPECT_TRUE(checker->OnRebuildObservers(none, false));
        EXPECT_EQ(none.size(), 0u);
    }
    checker->checkMethod = static_cast<NetworkProximityChecker::CheckMethod>(7);
    ConnectionSet unknown;
    EXPECT_FALSE(checker->OnRebuildObservers(unknown, false));
}
} // namespace
} // namespace NetworkProximityCheckerTests
