/*
 * Checks how a view's transform state is packed, sent and applied. The first tests need no
 * connection: Pack writes a message to a bit stream, SkipHeader reads past its header, and Unpack
 * applies the body to a second view, or a hand-made body goes straight to Unpack. The last two
 * tests join managers through real sockets and wait with StepUntil until the state shows up in the
 * clients' copies. One network manager at a time sits in the manager context, so the helpers swap
 * it around whatever has to happen on a particular peer's behalf.
 */
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePackers.h"
#include "Runtime/Network/Testing/LegacyNetFixture.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace NetworkViewStateTests
{
namespace
{
using NetworkViewStateTest = LegacyNetTesting::LegacyNetTest;

// The view and the transform of one game object, as plain pointers; nothing here deletes them.
struct Viewed
{
    NetworkView* view;
    Transform* transform;
};

Viewed MakeViewed(const char* name, uint32_t sceneID)
{
    Orvane::GameObject& object = LegacyNetTesting::MakeSceneView(name, sceneID);
    return {&ObjectModelTesting::Get<NetworkView>(object), object.QueryComponentTransform()};
}

// A peer's copy of a scene view, made while that peer's manager sits in the context (as a loaded
// scene's view would be); the first manager is put back after.
Viewed MakeViewedOn(NetworkManager& peer, NetworkManager& first, const char* name, uint32_t sceneID)
{
    // MakeViewed takes no manager, so the context is the only place to say which peer the view is
    // made for.
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &peer);
    Viewed viewed = MakeViewed(name, sceneID);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &first);
    return viewed;
}

// A client of `server`'s that has joined; it joins while sitting in the context.
void Join(NetworkManager& client, NetworkManager& server)
{
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &client);
    // A result of 0 does not show that any state has come across yet, so callers go on to wait
    // with StepUntil.
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetPort(), 0, ""), 0);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &server);
}

// The state message's header as the manager reads it: stamp, message byte, view ID.
void SkipHeader(PeerKit::BitStream& stream)
{
    uint8_t id = 0;
    uint64_t stamp = 0;
    NetworkViewID view;
    // The && keeps `id` from being compared when the read failed. The variable is then reused for
    // the message byte, whose value is not checked.
    ASSERT_TRUE(stream.Read(id) && id == PeerKit::ID_TIMESTAMP);
    ASSERT_TRUE(stream.Read(stamp) && stream.Read(id));
    // The ID is read only to move the stream on; afterwards it stands at the body, which is where
    // Unpack starts.
    ASSERT_TRUE(view.Read(stream));
}

// A hand-made update without delta: position, rotation and scale.
PeerKit::BitStream PlainUpdate(const float (&values)[10])
{
    // The order is position x y z, rotation x y z w, scale x y z. {4, 0, 0, 0, 0, 0, 1, 1, 1, 1}
    // is thus position (4, 0, 0), no rotation and scale (1, 1, 1). More than ten values do not
    // compile, while fewer would be filled up with zeros.
    PeerKit::BitStream stream;
    for (float value : values)
        stream.Write(value);
    return stream;
}
} // namespace

TEST_F(NetworkViewStateTest, AnInitialStateThenDeltaUpdatesMoveTheReceiversTransform)
{
    MakeManager("server");
    Viewed from = MakeViewed("from", 1);
    Viewed to = MakeViewed("to", 1);
    from.transform->SetLocalPosition(Vector3f(2, 0, 0));

    std::vector<uint8_t> sent;
    PeerKit::BitStream stream;
    // With null and 0 there is no earlier state to compare against. `sent` receives the packed
    // state and serves as the base for the updates below.
    from.view->Pack(stream, &sent, nullptr, 0, kInitialState);
    SkipHeader(stream);
    to.view->Unpack(stream, NetworkMessageInfo(), kInitialState);
    EXPECT_EQ(to.transform->GetLocalPosition(), Vector3f(2, 0, 0));
    // Both ends must hold the same bytes, because the next update is packed as a difference from
    // `sent`.
    EXPECT_EQ(to.view->GetLastReceivedState(), sent);

    // Nothing changed: nothing to send. A move goes as a delta.
    std::vector<uint8_t> next;
    // The same stream is used again below, so a refused Pack must leave nothing in it, or
    // SkipHeader would begin at the wrong place.
    EXPECT_FALSE(from.view->Pack(stream, &next, sent.data(), static_cast<int>(sent.size()), kStateUpdate));
    from.transform->SetLocalPosition(Vector3f(2, 5, 0));
    // Whatever the refused Pack may have put here must not mix with the state compared at the end.
    next.clear();
    ASSERT_TRUE(from.view->Pack(stream, &next, sent.data(), static_cast<int>(sent.size()), kStateUpdate));
    SkipHeader(stream);
    to.view->Unpack(stream, NetworkMessageInfo(), kStateUpdate);
    EXPECT_EQ(to.transform->GetLocalPosition(), Vector3f(2, 5, 0));
    EXPECT_EQ(to.view->GetLastReceivedState(), next);
}

// Both updates are compared with the same `sent`, as a refused update does not become the new
// base.
TEST_F(NetworkViewStateTest, ARotationChangeBelowItsDifferenceIsNotSentButTheSamePositionChangeIs)
{
    MakeManager("server");
    Viewed from = MakeViewed("from", 1);
    std::vector<uint8_t> sent;
    PeerKit::BitStream stream;
    from.view->Pack(stream, &sent, nullptr, 0, kInitialState);
    Quaternionf rotation = from.transform->GetLocalRotation();
    rotation.x += 0.00005f;
    // Written to the field itself, so that the tiny offset is not passed through a setter first.
    from.transform->GetLocalRotationField() = rotation;
    std::vector<uint8_t> next;
    EXPECT_FALSE(from.view->Pack(stream, &next, sent.data(), static_cast<int>(sent.size()), kStateUpdate));
    // The rotation offset still stands, but it was just shown to be too small alone. The added
    // 0.00005 in position therefore tips the result, which means position is compared more finely
    // than rotation.
    from.transform->GetLocalPositionField().x += 0.00005f;
    EXPECT_TRUE(from.view->Pack(stream, &next, sent.data(), static_cast<int>(sent.size()), kStateUpdate));
}

TEST_F(NetworkViewStateTest, TheStoredFormKeepsModeObservedAndViewIDAndALoadTakesTheLevelPrefix)
{
    NetworkManager& manager = MakeManager("server");
    Viewed written = MakeViewed("written", 5);
    written.view->SetStateSynchronization(2);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*written.view, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.emplace_back(std::string(child.Name()) + ":" + child.Type());
    // The comparison covers order, names and types of the root's direct children, so adding,
    // moving, renaming or retyping a stored field fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                               "m_StateSynchronization:int", "m_Observed:PPtr<Component>",
                                               "m_ViewID:NetworkViewID"}));
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*written.view);

    // Made with scene ID 0, so the 5 expected at the end can only have come from the stored bytes.
    Viewed read = MakeViewed("read", 0);
    ObjectTransferTesting::ReadObject<false>(*read.view, bytes);
    EXPECT_EQ(read.view->GetStateSynchronization(), 2);
    // The stored reference still names the first object's transform; reading does not turn it to
    // the reader's own.
    EXPECT_EQ(read.view->GetObserved(), written.transform);
    // Set after the bytes were written, so the prefix 3 comes from the manager and not from the
    // stored form.
    manager.SetLevelPrefix(3);
    read.view->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read.view->GetViewID().ToString(), "SceneID: 5 Level Prefix: 3");
}

// A synchronization mode, and whether an update is applied under it when no initial state came
// first.
struct OrderCase
{
    int synchronization;
    bool applied;
};

TEST_F(NetworkViewStateTest, AnUpdateBeforeAnyInitialStateIsAppliedOnlyWhenUnreliable)
{
    MakeManager("server");
    const OrderCase cases[] = {{1, false}, {2, true}};
    for (const OrderCase& c : cases)
    {
        // A new view for each case, since one that had already taken a state would no longer test
        // the missing initial state.
        Viewed to = MakeViewed("to", 3);
        to.view->SetStateSynchronization(c.synchronization);
        PeerKit::BitStream stream = PlainUpdate({4, 0, 0, 0, 0, 0, 1, 1, 1, 1});
        CapturedLog log;
        to.view->Unpack(stream, NetworkMessageInfo(), kStateUpdate);
        EXPECT_EQ(to.transform->GetLocalPosition() == Vector3f(4, 0, 0), c.applied) << c.synchronization;
        // Exactly one of two things happens: the update is applied, or it is dropped with this
        // message.
        EXPECT_EQ(log.Contains("but no initial state has ever been sent. Ignoring message."), !c.applied);
    }
}

TEST_F(NetworkViewStateTest, NonFiniteStateIsNotAppliedAndIsLogged)
{
    MakeManager("server");
    // Keeps the log line expected at the end from depending on tests that ran earlier in the
    // process.
    ResetNonFiniteStateLogForTests();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Viewed to = MakeViewed("to", 3);
    // Under mode 1 the updates would be dropped for want of an initial state, before their values
    // mattered.
    to.view->SetStateSynchronization(2);
    to.transform->SetLocalPosition(Vector3f(1, 2, 3));
    CapturedLog log;
    PeerKit::BitStream first = PlainUpdate({nan, 0, 0, 0, 0, 0, 1, 1, 1, 1});
    to.view->Unpack(first, NetworkMessageInfo(), kStateUpdate);
    // Only the scale's y is bad here; the position (0, 0, 0) is a good one.
    PeerKit::BitStream second = PlainUpdate({0, 0, 0, 0, 0, 0, 1, 1, inf, 1});
    to.view->Unpack(second, NetworkMessageInfo(), kStateUpdate);
    // The position is still (1, 2, 3), so the second update was refused whole: its good position
    // was not applied either.
    EXPECT_EQ(to.transform->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(to.transform->GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_TRUE(log.Contains("values that are not finite numbers"));
}

TEST_F(NetworkViewStateTest, AViewIDNoWireFormCarriesIsNotSent)
{
    MakeManager("server");
    // One past the largest scene ID, the smallest value that has to be refused.
    Viewed viewed = MakeViewed("far", NetworkViewID::kMaxSceneID + 1);
    CapturedLog log;
    viewed.view->Send(PeerKit::UNASSIGNED_SYSTEM_ADDRESS, true);
    EXPECT_TRUE(log.Contains("is beyond what a state message can carry"));
}

TEST_F(NetworkViewStateTest, UnsupportedOrMissingObservedComponentsPackNothing)
{
    MakeManager("server");
    Viewed viewed = MakeViewed("odd", 1);
    // The view observes itself: a real component, but of a type whose state cannot be packed.
    viewed.view->SetObserved(viewed.view);
    PeerKit::BitStream stream;
    CapturedLog log;
    EXPECT_FALSE(viewed.view->Pack(stream, nullptr, nullptr, 0, kInitialState));
    // The two spaces belong to the text being matched.
    EXPECT_TRUE(log.Contains("Network View synchronization of  NetworkView is not supported."));
    viewed.view->SetObserved(nullptr);
    EXPECT_FALSE(viewed.view->Pack(stream, nullptr, nullptr, 0, kInitialState));
    // The stream has no body, so Unpack gets nothing to read when the observed component is
    // missing.
    PeerKit::BitStream empty;
    viewed.view->Unpack(empty, NetworkMessageInfo(), kInitialState);
    EXPECT_TRUE(log.Contains("the observed object no longer exists"));
}

// ---- Real peers on 127.0.0.1 ----

TEST_F(NetworkViewStateTest, TheServersViewReachesAClientAndAClientCannotDriveIt)
{
    // Server and client share one process and one context, so it matters which of them sits there
    // while each is stepped.
    m_StepEachInContext = true;
    NetworkManager& server = MakeManager("server");
    NetworkManager& client = MakeManager("client");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    Viewed served = MakeViewed("served", 7);
    served.transform->SetLocalPosition(Vector3f(2, 0, 0));

    // The client's copy of the scene view exists before it joins, as a loaded scene's does.
    Viewed mirror = MakeViewedOn(client, server, "mirror", 7);
    Join(client, server);

    // The initial state arrives without any change on the server.
    ASSERT_TRUE(StepUntil([&] { return mirror.view->HasReceivedInitialState(); }));
    EXPECT_EQ(mirror.transform->GetLocalPosition(), Vector3f(2, 0, 0));
    served.transform->SetLocalPosition(Vector3f(2, 3, 0));
    ASSERT_TRUE(StepUntil([&] { return mirror.transform->GetLocalPosition() == Vector3f(2, 3, 0); }));

    // The client pushes state into the server's view: refused and logged, the server unmoved.
    CapturedLog log;
    mirror.transform->SetLocalPosition(Vector3f(9, 9, 9));
    // Send takes no manager either, so the client has to sit in the context for the message to go
    // out as its own.
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &client);
    mirror.view->Send(client.GetServerAddress(), false);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, &server);
    // Waiting for the refusal comes first: without it the position check could pass merely because
    // the message had not arrived.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("the player does not own the view"); }));
    EXPECT_EQ(served.transform->GetLocalPosition(), Vector3f(2, 3, 0));
}

// A second joiner gets the full initial state though nothing changed; then both follow a move.
TEST_F(NetworkViewStateTest, ALateJoinerGetsTheInitialStateWithoutAChange)
{
    m_StepEachInContext = true;
    NetworkManager& server = MakeManager("server");
    NetworkManager& first = MakeManager("first");
    NetworkManager& second = MakeManager("second");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    Viewed served = MakeViewed("served", 4);
    served.transform->SetLocalPosition(Vector3f(2, 0, 0));
    // Both copies carry the served view's scene ID, 4, which ties the three together across the
    // peers.
    Viewed mirror1 = MakeViewedOn(first, server, "mirror1", 4);
    Viewed mirror2 = MakeViewedOn(second, server, "mirror2", 4);
    Join(first, server);
    // The first client must be done before the second joins, so that the server has already sent
    // this state once.
    ASSERT_TRUE(StepUntil([&] { return mirror1.view->HasReceivedInitialState(); }));
    EXPECT_EQ(mirror1.transform->GetLocalPosition(), Vector3f(2, 0, 0));

    Join(second, server);
    ASSERT_TRUE(StepUntil([&] { return mirror2.view->HasReceivedInitialState(); }));
    EXPECT_EQ(mirror2.transform->GetLocalPosition(), Vector3f(2, 0, 0));

    served.transform->SetLocalPosition(Vector3f(2, 3, 0));
    // The order of the two waits does not matter, since a copy that has reached the position stays
    // there.
    ASSERT_TRUE(StepUntil([&] { return mirror2.transform->GetLocalPosition() == Vector3f(2, 3, 0); }));
    ASSERT_TRUE(StepUntil([&] { return mirror1.transform->GetLocalPosition() == Vector3f(2, 3, 0); }));
}
} // namespace NetworkViewStateTests
