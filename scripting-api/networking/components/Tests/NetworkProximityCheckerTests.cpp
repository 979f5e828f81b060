// The proximity checker: which connections may observe an object (hidden, without a player, a
// player inside, exactly at and beyond the range), the observers a rebuild gives when hidden,
// no observers without a physics world to find players in, and the local visibility reaching
// every renderer of the object's hierarchy.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/components/NetworkProximityChecker.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// Asks a proximity checker who may observe its object while no physics world is set up. Distances
// come from placing plain game objects along the x axis, and the base fixture must be ready before
// the guarded object and its script can be made. One path puts a single connection and its player
// to the checker, another has it fill a whole observer set, and the last switches renderers, which
// are read through the native objects behind the managed references. Tests change the checker's
// public fields between calls, so every answer depends on the values set just before it.
class NetworkProximityCheckerTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        object = MakeNetworked("Guarded", {mono_orvane_class_for_cpp_type(typeid(NetworkProximityChecker))});
        // Index 0 matches the one class in the list above. The pointer is a shortcut into the
        // object and owns nothing.
        checker = &object.Get<NetworkProximityChecker>(0);
    }
    static void Place(const GameObjectRef& go, float x)
    {
        // With y and z at zero, x alone is the distance to the guarded object, which no test
        // moves.
        TransformRef(go.get_transform()).set_position(Vector3(x, 0.0f, 0.0f));
    }
    Networked object;
    NetworkProximityChecker* checker = nullptr;
};

TEST_F(NetworkProximityCheckerTest, AConnectionObservesOnlyWithAPlayerStrictlyInsideTheRange)
{
    // The cases further down lean on these defaults: their boundary of 10 is this range.
    EXPECT_EQ(checker->visibilityRange, 10);
    EXPECT_FLOAT_EQ(checker->visibilityUpdateInterval, 1.0f);
    EXPECT_EQ(checker->checkMethod, NetworkProximityChecker::CheckMethod::Physics3D);
    std::shared_ptr<NetworkConnection> alice = MakeConnection(1, true);
    // Asked before a player controller is set, so the checker has no position to measure and must
    // refuse.
    EXPECT_FALSE(checker->OnCheckObserver(*alice)) << "no player";

    const GameObjectRef player = MakePlainObject("Player");
    alice->SetPlayerController(PlayerController(player, 0));
    struct Case
    {
        float x;
        bool hidden;
        bool sees;
    };
    // The comparison is strict: 9.99 is below 10 and sees, while 10.0 and 10.01 do not. The last
    // case stands at distance 0, where range alone would allow it, so only the hidden flag can
    // explain the refusal.
    const Case cases[] = {{9.99f, false, true}, {10.0f, false, false}, {10.01f, false, false}, {0.0f, true, false}};
    for (const Case& c : cases)
    {
        Place(player, c.x);
        // Written on each pass, so that no case inherits the flag from the one before it.
        checker->forceHidden = c.hidden;
        EXPECT_EQ(checker->OnCheckObserver(*alice), c.sees) << c.x << (c.hidden ? " hidden" : "");
    }
}

TEST_F(NetworkProximityCheckerTest, AHiddenObjectIsObservedByItsOwnerOnlyAndNoWorldFindsNoOne)
{
    checker->forceHidden = true;
    ConnectionSet serverOwned;
    // True with an empty set means that the checker has decided and nobody observes. The object
    // has no client connection yet, so the hidden branch has no owner to add.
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
    // The owner set above is still in place, yet both sets stay empty: hiding is what adds the
    // owner, and once the object is shown only an overlap can add a connection.
    for (auto method : {NetworkProximityChecker::CheckMethod::Physics3D, NetworkProximityChecker::CheckMethod::Physics2D})
    {
        checker->checkMethod = method;
        ConnectionSet none;
        EXPECT_TRUE(checker->OnRebuildObservers(none, false));
        EXPECT_EQ(none.size(), 0u);
    }
    // 7 is neither of the methods used above. The rebuild then returns false, in contrast to the
    // empty but decided sets before it.
    checker->checkMethod = static_cast<NetworkProximityChecker::CheckMethod>(7);
    ConnectionSet unknown;
    EXPECT_FALSE(checker->OnRebuildObservers(unknown, false));
}

TEST_F(NetworkProximityCheckerTest, LocalVisibilitySwitchesEveryRendererOfTheHierarchy)
{
    // The checker's object, a child and a grandchild, each drawn; a drawn object beside them.
    auto native = [](const GameObjectRef& go) -> Orvane::GameObject&
    { return *static_cast<Orvane::GameObject*>(go.GetCachedPtr()); };
    const GameObjectRef child = MakePlainObject("Child");
    const GameObjectRef grandchild = MakePlainObject("Grandchild");
    const GameObjectRef beside = MakePlainObject("Beside");
    // The grandchild hangs below the child, so a walk that stopped at direct children would miss
    // it.
    native(child).GetComponentTransform().SetParent(&native(object.gameObject).GetComponentTransform());
    native(grandchild).GetComponentTransform().SetParent(&native(child).GetComponentTransform());
    std::vector<Renderer*> renderers;
    for (const GameObjectRef& go : {object.gameObject, child, grandchild, beside})
    {
        AddComponents(native(go), "MeshRenderer", nullptr);
        renderers.push_back(native(go).QueryComponent<Renderer>());
        ASSERT_NE(renderers.back(), nullptr);
        // Renderers must start enabled, or the checks after hiding would pass without the checker
        // having done anything.
        ASSERT_TRUE(renderers.back()->GetEnabled());
    }
    checker->OnSetLocalVisibility(false);
    for (int level = 0; level < 3; ++level)
        EXPECT_FALSE(renderers[size_t(level)]->GetEnabled()) << "level " << level;
    EXPECT_TRUE(renderers[3]->GetEnabled()) << "outside the hierarchy";
    // Showing again also proves that renderers are still found while they are disabled.
    checker->OnSetLocalVisibility(true);
    for (int level = 0; level < 3; ++level)
        EXPECT_TRUE(renderers[size_t(level)]->GetEnabled()) << "level " << level;
}
} // namespace
} // namespace NetworkProximityCheckerTests
