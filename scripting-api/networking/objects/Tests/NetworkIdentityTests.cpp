// The networked object: net ids, start-up on server and client, authority, dispatch of received
// calls by hash, and the behaviour's invoker table, dirty bits and sending.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <gtest/gtest.h>

namespace NetworkIdentityTests
{
using namespace OrvaneEngine::Networking;
using namespace OrvaneEngine::Networking::Testing;
using Lines = std::vector<std::string>;
using OrvaneEngine::GameObjectRef;

// Wraps a message body only, with no length or id in front, as invokers receive it. The bytes move
// into shared storage handed to the reader, so the argument may be a temporary.
NetworkReader ReaderOf(std::vector<uint8_t> bytes)
{
    return NetworkReader(std::make_shared<std::vector<uint8_t>>(std::move(bytes)));
}

class NetworkIdentityTest : public NetworkObjectsTest
{
};

// Ids are given out at the server start and not at creation: the first object started gets 1, the
// next 2. AddNetworkId(10) lifts the counter so that the next id is 11; AddNetworkId(5) is below
// it and changes nothing, so 12 follows.
TEST_F(NetworkIdentityTest, NetIdsCountFromOneAndAddNetworkIdOnlyRaisesTheCounter)
{
    NetworkServer::SetActiveForTests(true);
    Networked first = MakeNetworked("First", {m_Classes.a});
    Networked second = MakeNetworked("Second", {m_Classes.a});
    first.identity->OnStartServer(false);
    second.identity->OnStartServer(false);
    EXPECT_EQ(first.identity->get_netId().get_Value(), 1u);
    EXPECT_EQ(second.identity->get_netId().get_Value(), 2u);
    NetworkIdentity::AddNetworkId(10);
    EXPECT_EQ(NetworkIdentity::GetNextNetworkId().get_Value(), 11u);
    NetworkIdentity::AddNetworkId(5);
    EXPECT_EQ(NetworkIdentity::GetNextNetworkId().get_Value(), 12u);
    // The last id would bring the counter round to the empty id: refused, the counter stays.
    CapturedLog log;
    NetworkIdentity::AddNetworkId(4294967295u);
    EXPECT_TRUE(log.Contains("4294967295 refused")) << log.Text();
    EXPECT_EQ(NetworkIdentity::GetNextNetworkId().get_Value(), 13u);
    // The server's scene holds the started objects.
    EXPECT_EQ(NetworkServer::FindLocalObject(NetworkInstanceId(1)), first.identity);
}

// The flag passed to OnStartServer says whether an id set beforehand is accepted. With false, id 7
// is refused and no behaviour hears of the start; with true, the object keeps 7 and starts as
// usual.
TEST_F(NetworkIdentityTest, StartOnServerWithAnIdAlreadySet)
{
    NetworkServer::SetActiveForTests(true);
    Networked refused = MakeNetworked("Refused", {m_Classes.a});
    refused.identity->SetNetworkInstanceId(NetworkInstanceId(7));
    CapturedLog log;
    refused.identity->OnStartServer(false);
    EXPECT_TRUE(log.Contains("net id 7 already set on Refused")) << log.Text();
    EXPECT_TRUE(TestCalls().lines.empty());
    // The server flag is set although the id was refused, so the object still counts as started.
    // That is why the next call, even with true, does nothing.
    EXPECT_TRUE(refused.identity->get_isServer());
    refused.identity->OnStartServer(true); // the flag is set: returns at once
    EXPECT_TRUE(TestCalls().lines.empty());

    Networked migrated = MakeNetworked("Migrated", {m_Classes.a});
    migrated.identity->SetNetworkInstanceId(NetworkInstanceId(7));
    migrated.identity->OnStartServer(true);
    EXPECT_EQ(migrated.identity->get_netId().get_Value(), 7u);
    // No local player authority: the server has authority and tells the behaviours.
    EXPECT_EQ(TestCalls().lines, (Lines{"A.OnStartServer", "A.OnStartAuthority"}));
    TestCalls().lines.clear();
    migrated.identity->OnStartServer(true);
    EXPECT_TRUE(TestCalls().lines.empty());
}

// get_isServer needs three things at once: the object's own started flag, a running server and a
// non-zero net id. The flag outlives the stopped server, so the role returns at once when the
// server is active again.
TEST_F(NetworkIdentityTest, ServerRoleFollowsTheIdAndTheServer)
{
    NetworkServer::SetActiveForTests(true);
    Networked object = MakeNetworked("Object", {m_Classes.a});
    object.identity->OnStartServer(false);
    EXPECT_TRUE(object.identity->get_isServer());
    NetworkServer::SetActiveForTests(false);
    EXPECT_FALSE(object.identity->get_isServer());
    NetworkServer::SetActiveForTests(true);
    EXPECT_TRUE(object.identity->get_isServer());
    object.identity->SetNetworkInstanceId(NetworkInstanceId(0));
    EXPECT_FALSE(object.identity->get_isServer());
}

// What one behaviour throws is caught and logged, and the pass goes on. Starting and authority are
// two passes over the behaviours, so both start lines come before the first authority line, and
// the one that failed still gets its authority call.
TEST_F(NetworkIdentityTest, AFailingBehaviourDoesNotStopTheNextOnes)
{
    NetworkServer::SetActiveForTests(true);
    Networked object = MakeNetworked("Object", {m_Classes.a, m_Classes.a});
    object.Get<TestBehaviourA>(0).raiseOnStartServer = true;
    object.Get<TestBehaviourA>(1).tag = "A2";
    CapturedLog log;
    object.identity->OnStartServer(false);
    EXPECT_TRUE(log.Contains("OnStartServer raised InvalidOperationException: start failed")) << log.Text();
    EXPECT_EQ(TestCalls().lines,
              (Lines{"A.OnStartServer", "A2.OnStartServer", "A.OnStartAuthority", "A2.OnStartAuthority"}));
}

// The client start has no guard against a second call, unlike the server start: both callbacks run
// again, PreStartClient before OnStartClient in each round.
TEST_F(NetworkIdentityTest, StartClientRunsTwiceAndLocalPlayerAuthority)
{
    Networked object = MakeNetworked("Object", {m_Classes.a});
    object.identity->OnStartClient();
    object.identity->OnStartClient();
    EXPECT_EQ(TestCalls().lines, (Lines{"A.PreStartClient", "A.OnStartClient", "A.PreStartClient", "A.OnStartClient"}));
    TestCalls().lines.clear();

    object.identity->set_localPlayerAuthority(true);
    object.identity->ForceAuthority(true);
    // Clears what ForceAuthority may have added, so that only the lines from SetLocalPlayer are
    // compared.
    TestCalls().lines.clear();
    object.identity->SetLocalPlayer(2);
    // Authority held already: only the local player start.
    EXPECT_EQ(TestCalls().lines, (Lines{"A.OnStartLocalPlayer"}));
    EXPECT_EQ(object.identity->get_playerControllerId(), 2);

    Networked fresh = MakeNetworked("Fresh", {m_Classes.a});
    fresh.identity->set_localPlayerAuthority(true);
    // Nothing has started this object yet, so its behaviours are gathered by hand; SetLocalPlayer
    // then has someone to tell. Authority comes after the local player callback.
    fresh.identity->CacheBehaviours();
    TestCalls().lines.clear();
    fresh.identity->SetLocalPlayer(0);
    EXPECT_EQ(TestCalls().lines, (Lines{"A.OnStartLocalPlayer", "A.OnStartAuthority"}));
    EXPECT_TRUE(fresh.identity->get_hasAuthority());
    fresh.identity->SetNotLocalPlayer();
    EXPECT_FALSE(fresh.identity->get_isLocalPlayer());
    EXPECT_FALSE(fresh.identity->get_hasAuthority());
}

TEST_F(NetworkIdentityTest, AssignClientAuthoritySendsIdFifteenToTheOwner)
{
    NetworkServer::SetActiveForTests(true);
    auto owner = MakeConnection(3, true);
    Networked object = MakeNetworked("Object", {m_Classes.a});
    object.identity->set_localPlayerAuthority(true);
    object.identity->OnStartServer(false);
    std::vector<bool> callbacks;
    NetworkIdentity::clientAuthorityCallback =
        [&](const std::shared_ptr<NetworkConnection>& c, NetworkIdentity& i, bool state)
    {
        EXPECT_EQ(c, owner);
        EXPECT_EQ(&i, object.identity);
        callbacks.push_back(state);
    };
    ASSERT_TRUE(object.identity->AssignClientAuthority(owner));
    EXPECT_EQ(object.identity->get_clientAuthorityOwner(), owner);
    ASSERT_EQ(SentFrames().size(), 1u);
    // SentFrames builds a new vector on each call, so the frame is copied out and not kept as a
    // reference into a temporary.
    const SentFrame frame = SentFrames()[0];
    EXPECT_EQ(frame.connectionId, 3);
    EXPECT_EQ(frame.msgType, MsgType::ClientAuthority);
    EXPECT_EQ(frame.body, (std::vector<uint8_t>{1, 1})); // net id 1, authority true
    // Again to the same owner repeats the assignment; to another is refused.
    EXPECT_TRUE(object.identity->AssignClientAuthority(owner));
    auto other = MakeConnection(4, true);
    CapturedLog log;
    // While an owner is set, another connection is refused; the current owner has to be removed
    // first, and only by naming that owner. Null is refused as well.
    EXPECT_FALSE(object.identity->AssignClientAuthority(other));
    EXPECT_FALSE(object.identity->AssignClientAuthority(nullptr));
    EXPECT_FALSE(object.identity->RemoveClientAuthority(other));
    EXPECT_TRUE(object.identity->RemoveClientAuthority(owner));
    // Once the client has lost authority the server holds it again, and the old owner is told with
    // net id 1 and authority false.
    EXPECT_TRUE(object.identity->get_hasAuthority());
    EXPECT_EQ(SentFrames().back().body, (std::vector<uint8_t>{1, 0}));
    // The two accepted assignments and the removal called back; the three refused calls did not.
    EXPECT_EQ(callbacks, (std::vector<bool>{true, true, false}));
}

TEST_F(NetworkIdentityTest, AuthorityRefusals)
{
    NetworkServer::SetActiveForTests(true);
    auto owner = MakeConnection(3, true);
    Networked notLocal = MakeNetworked("NotLocal", {m_Classes.a});
    notLocal.identity->OnStartServer(false);
    CapturedLog log;
    EXPECT_FALSE(notLocal.identity->AssignClientAuthority(owner));
    EXPECT_TRUE(log.Contains("no local player authority")) << log.Text();

    Networked player = MakeNetworked("Player", {m_Classes.a});
    player.identity->set_localPlayerAuthority(true);
    player.identity->OnStartServer(false);
    player.identity->SetConnectionToClient(owner, 0);
    // An object that is the connection's player cannot lose its client authority this way, even
    // when the right owner is named.
    EXPECT_FALSE(player.identity->RemoveClientAuthority(owner));
    EXPECT_TRUE(log.Contains("player object")) << log.Text();

    Networked unstarted = MakeNetworked("Unstarted", {m_Classes.a});
    unstarted.identity->set_localPlayerAuthority(true);
    EXPECT_FALSE(unstarted.identity->AssignClientAuthority(owner));
    EXPECT_TRUE((*m_Fake)->sent.empty());

    unstarted.identity->SetClientOwner(nullptr);
    EXPECT_TRUE(log.Contains("SetClientOwner without a connection")) << log.Text();
    EXPECT_EQ(unstarted.identity->get_clientAuthorityOwner(), nullptr);

    unstarted.identity->set_localPlayerAuthority(false);
    unstarted.identity->HandleClientAuthority(true);
    EXPECT_FALSE(unstarted.identity->get_hasAuthority());
}

// One received call: which handler of the identity takes it, the hash and the body, then the lines
// the behaviours should add. A null logged means the log is not checked.
struct DispatchCase
{
    const char* what;
    int kind; // 0 command, 1 rpc, 2 event, 3 list
    int32_t hash;
    std::vector<uint8_t> body;
    Lines calls;
    const char* logged;
};

TEST_F(NetworkIdentityTest, DispatchByHashReachesTheFirstBehaviourOfTheClass)
{
    // Plain first, then B (a subclass of A), then A: commands reach B, list operations A.
    Networked object = MakeNetworked("Object", {m_Classes.plain, m_Classes.b, m_Classes.a});
    object.Get<TestBehaviourA>(1).tag = "B";
    object.identity->SetNetworkInstanceId(NetworkInstanceId(9));
    object.identity->CacheBehaviours();
    // The identity takes the first cached behaviour that is of the invoker's class or derives from
    // it. Plain does not fit and B does, so the command, the remote call and the list operation
    // all carry the tag B. The last two rows run nothing: one hash is of another kind, the other
    // is not in the table.
    const std::vector<DispatchCase> cases = {
        {"command", 0, kCmdSetValueHash, {42}, {"B.CmdSetValue 42"}, nullptr},
        {"remote call", 1, kRpcShowHash, {7}, {"B.RpcShow 7"}, nullptr},
        {"event", 2, kEventFiredHash, {5, 0, 0, 0}, {"EventFired 5"}, nullptr},
        {"list", 3, kListChangedHash, {1, 3}, {"B.ListChanged 1 3"}, nullptr},
        {"command hash as a remote call",
         1,
         kCmdSetValueHash,
         {1},
         {},
         "No ClientRpc invoker for Command:RunCmdSetValue"},
        {"unknown hash", 0, -77, {1}, {}, "No Command invoker for -77 on Object, net id 9"},
    };
    for (const DispatchCase& c : cases)
    {
        TestCalls().lines.clear();
        CapturedLog log;
        NetworkReader reader = ReaderOf(c.body);
        switch (c.kind)
        {
        case 0:
            object.identity->HandleCommand(c.hash, reader);
            break;
        case 1:
            object.identity->HandleRPC(c.hash, reader);
            break;
        case 2:
            object.identity->HandleSyncEvent(c.hash, reader);
            break;
        default:
            object.identity->HandleSyncList(c.hash, reader);
            break;
        }
        EXPECT_EQ(TestCalls().lines, c.calls) << c.what;
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        }
    }
}

// The hash is known and of the right kind, but no behaviour here is of the class it was registered
// for, so the call is logged and dropped.
TEST_F(NetworkIdentityTest, AnObjectWithoutABehaviourOfTheClassRefusesTheCall)
{
    Networked object = MakeNetworked("Object", {m_Classes.plain});
    object.identity->CacheBehaviours();
    CapturedLog log;
    NetworkReader reader = ReaderOf({42});
    object.identity->HandleCommand(kCmdSetValueHash, reader);
    EXPECT_TRUE(TestCalls().lines.empty());
    EXPECT_TRUE(log.Contains("No behaviour of the invoker's class for Command:RunCmdSetValue")) << log.Text();
    EXPECT_TRUE(log.Contains("no behaviour to run it")) << log.Text();
}

// The invoker wants four bytes and finds none. Unlike a start callback's exception, this one is
// not caught by the identity, so whoever dispatches messages must be ready for it.
TEST_F(NetworkIdentityTest, AnInvokerReadingPastItsMessageRaisesToTheCaller)
{
    Networked object = MakeNetworked("Object", {m_Classes.a});
    object.identity->CacheBehaviours();
    NetworkReader reader = ReaderOf({});
    EXPECT_THROW(object.identity->HandleSyncEvent(kEventFiredHash, reader), MonoException);
}

TEST_F(NetworkIdentityTest, DestroyingAServerObjectTakesItOutOfTheServer)
{
    NetworkServer::SetActiveForTests(true);
    auto observer = MakeConnection(2, true);
    Networked object = MakeNetworked("Object", {m_Classes.a});
    object.identity->OnStartServer(false);
    object.identity->AddObserver(observer);
    ASSERT_EQ(NetworkServer::FindLocalObject(NetworkInstanceId(1)), object.identity);
    // The engine finds OnDestroy by name, as for any script.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(object.gameObject);
    // Asked by id, since object.identity is not to be used once its game object is destroyed. The
    // observer's list is emptied too, so it keeps no pointer to the dead object.
    EXPECT_EQ(NetworkServer::FindLocalObject(NetworkInstanceId(1)), nullptr);
    EXPECT_TRUE(observer->get_visList().empty());
}

// Asset id, scene id and the two settings travel with a copy; what OnStartServer gave the original
// does not. A copied net id would make two objects answer to the same number.
TEST_F(NetworkIdentityTest, ACopyKeepsWhatThePrefabSaysOfItselfButNotTheSessionsRoles)
{
    NetworkServer::SetActiveForTests(true);
    Networked prefab = MakeNetworked("Prefab", {m_Classes.a});
    prefab.identity->SetDynamicAssetId(NetworkHash128::Parse("0123456789abcdef00112233445566ff"));
    prefab.identity->ForceSceneId(42);
    prefab.identity->set_serverOnly(true);
    prefab.identity->set_localPlayerAuthority(true);
    prefab.identity->OnStartServer(false);
    ASSERT_TRUE(prefab.identity->get_netId().get_Value() != 0);

    const GameObjectRef copy(OrvaneEngine::ObjectRefBase::Instantiate(prefab.gameObject).GetWrapper());
    NetworkIdentity* made = NetworkIdentity::FindOn(copy);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, prefab.identity);
    EXPECT_EQ(made->get_assetId().ToString(), "0123456789abcdef00112233445566ff");
    EXPECT_EQ(made->get_sceneId().get_Value(), 42u);
    EXPECT_TRUE(made->get_serverOnly());
    EXPECT_TRUE(made->get_localPlayerAuthority());
    // The copy is a new object of no session yet: no net id, no server role.
    EXPECT_EQ(made->get_netId().get_Value(), 0u);
    EXPECT_FALSE(made->get_isServer());
    EXPECT_FALSE(made->get_isClient());
}

// ---- the behaviour ----

class NetworkBehaviourTest : public NetworkObjectsTest
{
};

// The table has one entry per hash, whatever the kind, so a later registration cannot take over or
// change the kind of an existing one.
TEST_F(NetworkBehaviourTest, InvokerTableFirstRegistrationWinsAndNames)
{
    // Registered again as a remote call: the command stays.
    NetworkBehaviour::RegisterRpcDelegate(m_Classes.a, kCmdSetValueHash, CmdDelegate(&InvokeRpcShow, "RunRpcOther"));
    MonoClass* klass = nullptr;
    CmdDelegate func;
    CapturedLog log;
    // A lookup for another kind fails, logs, and leaves klass null. The hash is logged in decimal:
    // 0x1001 is 4097.
    EXPECT_FALSE(NetworkBehaviour::GetInvokerForHashClientRpc(kCmdSetValueHash, klass, func));
    EXPECT_TRUE(log.Contains("hash 4097 is of another kind")) << log.Text();
    EXPECT_EQ(klass, nullptr);
    EXPECT_TRUE(NetworkBehaviour::GetInvokerForHashCommand(kCmdSetValueHash, klass, func));
    EXPECT_EQ(klass, m_Classes.a);
    EXPECT_EQ(func.get_MethodName(), "RunCmdSetValue");
    EXPECT_EQ(NetworkBehaviour::InvokerCount(), 6u); // the test behaviours register six

    EXPECT_EQ(NetworkBehaviour::GetInvoker(kRpcShowHash), "ClientRpc:Tests.TestBehaviourA:RunRpcShow");
    EXPECT_EQ(NetworkBehaviour::GetInvoker(-1), "");
    EXPECT_EQ(NetworkBehaviour::GetCmdHashHandlerName(kListChangedHash), "SyncList:RunListChanged");
    EXPECT_EQ(NetworkBehaviour::GetCmdHashHandlerName(-12345), "-12345");
    EXPECT_EQ(NetworkBehaviour::GetCmdHashCmdName(kCmdSetValueHash), "SetValue");
    EXPECT_EQ(NetworkBehaviour::GetCmdHashEventName(kEventFiredHash), "Fired");
    EXPECT_EQ(NetworkBehaviour::GetCmdHashListName(kCmdSetValueHash), "RunCmdSetValue");
    // The prefix found in the middle strips as many leading characters as it has.
    NetworkBehaviour::RegisterCommandDelegate(m_Classes.a, 77, CmdDelegate(&InvokeCmdSetValue, "DoRunCmdX"));
    // The prefix RunCmd has six characters, so the first six of DoRunCmdX, DoRunC, are cut and mdX
    // is left.
    EXPECT_EQ(NetworkBehaviour::GetCmdHashCmdName(77), "mdX");
    EXPECT_TRUE(NetworkBehaviour::ContainsCommandDelegate(77));
    EXPECT_FALSE(NetworkBehaviour::ContainsCommandDelegate(78));
}

// Here the behaviour itself checks the class, and the kinds differ: a command runs on the class or
// a subclass, a list operation on exactly the class, and an event without a class check. The
// result tells whether something ran.
TEST_F(NetworkBehaviourTest, InvokeDelegatesCheckKindAndClass)
{
    Networked object = MakeNetworked("Object", {m_Classes.b, m_Classes.plain});
    NetworkBehaviour& derived = *object.behaviours[0];
    NetworkBehaviour& plain = *object.behaviours[1];
    struct Case
    {
        const char* what;
        NetworkBehaviour* target;
        int kind;
        int32_t hash;
        std::vector<uint8_t> body;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"command on a subclass", &derived, 0, kCmdSetValueHash, {3}, true},
        {"command on another class", &plain, 0, kCmdSetValueHash, {3}, false},
        {"remote call of the command's hash", &derived, 1, kCmdSetValueHash, {3}, false},
        {"list operation on a subclass", &derived, 3, kListChangedHash, {1, 1}, false},
        {"event on any class", &plain, 2, kEventFiredHash, {1, 0, 0, 0}, true},
        {"unknown", &derived, 0, 999, {}, false},
    };
    for (const Case& c : cases)
    {
        NetworkReader reader = ReaderOf(c.body);
        bool ran = false;
        switch (c.kind)
        {
        case 0:
            ran = c.target->InvokeCommand(c.hash, reader);
            break;
        case 1:
            ran = c.target->InvokeRPC(c.hash, reader);
            break;
        case 2:
            ran = c.target->InvokeSyncEvent(c.hash, reader);
            break;
        default:
            ran = c.target->InvokeSyncList(c.hash, reader);
            break;
        }
        EXPECT_EQ(ran, c.runs) << c.what;
    }
}

// GetDirtyChannel gives the behaviour's channel when something is dirty and more than the send
// interval, 0.1 here, has passed since the last send; otherwise -1. ClearAllDirtyBits also stamps
// the send time, so clearing starts a new wait.
TEST_F(NetworkBehaviourTest, DirtyChannelOnTheHandClock)
{
    Networked object = MakeNetworked("Object", {m_Classes.a});
    auto& a = object.Get<TestBehaviourA>(0);
    a.channel = 2;
    EXPECT_EQ(a.GetDirtyChannel(), -1); // nothing dirty
    SetClock(5.0f);
    a.set_value(3);
    EXPECT_EQ(a.GetDirtyChannel(), 2);
    a.ClearAllDirtyBits();
    EXPECT_EQ(a.get_lastSendTime(), 5.0f);
    a.SetDirtyBit(1);
    EXPECT_EQ(a.GetDirtyChannel(), -1); // right after a send
    SetClock(5.1f);
    // 5.1f is stored as about 5.0999999, so the gap from 5 is about 0.0999999 and still under 0.1.
    // At 5.11 it is about 0.11 and the channel is given.
    EXPECT_EQ(a.GetDirtyChannel(), -1); // not strictly beyond the interval in double precision
    SetClock(5.11f);
    EXPECT_EQ(a.GetDirtyChannel(), 2);
}

// Setters mark their bit only on a change. A game object variable is compared by net id, so an
// object without an identity counts as 0, the same as an empty field, and the assignment is
// dropped altogether.
TEST_F(NetworkBehaviourTest, SyncVariables)
{
    Networked object = MakeNetworked("Object", {m_Classes.a});
    Networked other = MakeNetworked("Other", {});
    other.identity->SetNetworkInstanceId(NetworkInstanceId(6));
    GameObjectRef bare = MakePlainObject("Bare");
    auto& a = object.Get<TestBehaviourA>(0);
    a.set_value(0);
    EXPECT_EQ(a.get_syncVarDirtyBits(), 0u); // equal value: nothing
    a.set_value(8);
    EXPECT_EQ(a.get_syncVarDirtyBits(), 1u);
    // No identity on the new object and an empty field: both ids 0, nothing changes.
    a.set_target(bare);
    EXPECT_EQ(a.get_syncVarDirtyBits(), 1u);
    EXPECT_FALSE(static_cast<bool>(a.target));
    // With the hook guard up the setter does nothing, not even assign. With it down the same call
    // stores the object, records net id 6 and adds bit 2 to bit 1, giving 3.
    a.set_syncVarHookGuard(true);
    a.set_target(other.gameObject);
    EXPECT_FALSE(static_cast<bool>(a.target));
    a.set_syncVarHookGuard(false);
    a.set_target(other.gameObject);
    EXPECT_EQ(a.get_syncVarDirtyBits(), 3u);
    EXPECT_EQ(a.targetNetId.get_Value(), 6u);
}

TEST_F(NetworkBehaviourTest, BaseSerialisationAndForwardedProperties)
{
    Networked object = MakeNetworked("Object", {m_Classes.plain});
    NetworkWriter writer;
    EXPECT_FALSE(object.behaviours[0]->OnSerialize(writer, false));
    // An update writes one byte even with nothing to say, while the initial form writes none: the
    // position goes from 0 to 1 and stays there. Both return false.
    EXPECT_EQ(writer.get_FullPosition(), 1u);
    EXPECT_FALSE(object.behaviours[0]->OnSerialize(writer, true));
    EXPECT_EQ(writer.get_FullPosition(), 1u);
    object.identity->SetNetworkInstanceId(NetworkInstanceId(4));
    EXPECT_EQ(object.behaviours[0]->get_netId().get_Value(), 4u);
    EXPECT_EQ(object.behaviours[0]->get_myView(), object.identity);

    Networked lone = MakeNetworked("Lone", {m_Classes.plain}, false);
    CapturedLog log;
    // Without an identity the forwarded properties log the lack and give null or false, so a
    // caller has no exception to expect but must check the pointer.
    EXPECT_EQ(lone.behaviours[0]->get_myView(), nullptr);
    EXPECT_FALSE(lone.behaviours[0]->get_isServer());
    EXPECT_TRUE(log.Contains("has no NetworkIdentity")) << log.Text();
}

TEST_F(NetworkBehaviourTest, SendingChecksRolesAndServer)
{
    Networked object = MakeNetworked("Object", {m_Classes.a});
    auto observer = MakeConnection(2, true);
    NetworkBehaviour& a = *object.behaviours[0];
    auto message = []
    {
        NetworkWriter writer;
        writer.StartMessage(MsgType::Rpc);
        writer.WritePackedUInt32(1);
        return writer;
    };
    CapturedLog log;
    NetworkWriter early = message();
    a.SendCommandInternal(early, 0, "SetValue");
    EXPECT_TRUE(log.Contains("no authority")) << log.Text();
    // Not started on the server: the remote call is refused, the event goes out while a server runs.
    NetworkServer::SetActiveForTests(true);
    NetworkWriter rpc = message();
    // A running server is not enough for a remote call: the object itself must have been started
    // on it.
    a.SendRPCInternal(rpc, 0, "Show");
    EXPECT_TRUE(log.Contains("not started on the server")) << log.Text();
    object.identity->OnStartServer(false);
    object.identity->AddObserver(observer);
    // Showing the object to a ready observer sent its spawn message.
    const size_t shown = SentFrames().size();
    // Net id 0 takes away the object's server role, yet the event still goes out, which shows that
    // sending one asks for an active server and not for that role. The count rises by one for the
    // single observer.
    object.identity->SetNetworkInstanceId(NetworkInstanceId(0));
    NetworkWriter event = message();
    a.SendEventInternal(event, 0, "Fired");
    EXPECT_EQ(SentFrames().size(), shown + 1);

    // A command needs authority (the server's start gave it) and a ready connection.
    NetworkWriter command = message();
    a.SendCommandInternal(command, 0, "SetValue");
    // Authority alone does not let a command out. The refused writer is used again below once the
    // client scene has a ready connection.
    EXPECT_TRUE(log.Contains("no ready connection")) << log.Text();
    ClientScene::SetReady(observer);
    a.SendCommandInternal(command, 0, "SetValue");
    EXPECT_EQ(SentFrames().size(), shown + 2);
}
} // namespace NetworkIdentityTests
